// Reading a TAB-separated batch vegetation table, and optionally an additional table whose plots
// are appended and whose species are merged by species number, straight into the vegetation
// table and the cover matrix.
//
// Batch tables reach 50,000 plots by 3,000 species: a few hundred megabytes of text, nearly all
// of it empty or "0" cover fields. The file is therefore read in large blocks and split by hand,
// only the fields that become text (names, numbers, header values, covers that are no plain whole
// number) are decoded from the system code page, and no cover cell gets a string of its own: the
// covers go into the sparse cover matrix and a cell provider on the table derives their texts
// from it, as the project-workbook loader does.
//
// Nothing of the project state changes until both tables have been read completely: a broken
// table throws EBatchFatal and leaves the state as it was.

#include "KorvalenBatchTable.h"

#include "KorvalenCoverCheck.h"
#include "KorvalenCoverTexts.h"

#include "KorvalenDatabase.h"
#include "KorvalenProjectState.h"
#include "NumberFormat.h"
#include "UserInteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString StatusLoading = QStringLiteral("Tabel wordt geladen...");
const QByteArray MarkerText = QByteArrayLiteral("_KORVALEN2_");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int MarkerSearchLines = 10;
constexpr size_t BlockSize = size_t(8) << 20;
constexpr size_t MaxSpecies = 65535;

QString NotFound(const QString &path)
{
    return QStringLiteral("Bestand '%1' niet aangetroffen!").arg(path);
}

QString BrokenFile(const QString &path)
{
    return QStringLiteral("Fout in '%1'").arg(path);
}

// A broken table: the message names the file, as every broken table is reported, and says what
// is wrong with it.
[[noreturn]] void Broken(const QString &path, const QString &detail)
{
    throw EBatchFatal(BrokenFile(path) + QStringLiteral(": ") + detail);
}

bool FileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Species numbers are matched without regard to case or surrounding blanks: " 123" in one table
// is the species "123" of the other and of the growth-form list.
QString SpeciesKey(const QString &number)
{
    return number.trimmed().toLower();
}

// Field bytes to text: the system code page, or UTF-8 when the file starts with its byte-order
// mark. Plain ASCII, by far the most common, skips the codec.
class TDecoder
{
public:
    TDecoder() : FCodec(QTextCodec::codecForName("Windows-1252"))
    {
        if (!FCodec)
            throw EKorvalenError(QStringLiteral("Tekenset Windows-1252 is niet beschikbaar"));
    }
    void SetUtf8() { FUtf8 = true; }

    QString operator()(const char *begin, const char *end) const
    {
        const int n = int(end - begin);
        if (FUtf8)
            return QString::fromUtf8(begin, n);
        for (const char *p = begin; p < end; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80)
                return FCodec->toUnicode(begin, n);
        return QString::fromLatin1(begin, n);
    }

private:
    QTextCodec *FCodec;
    bool FUtf8 = false;
};

// The lines of a file, read in large blocks. A line is handed out without its line end ("\n" or
// "\r\n") and stays valid until the next call. The empty text after a final line end is no line.
class TLineReader
{
public:
    explicit TLineReader(const QString &path) : FPath(path), FFile(path), FBuffer(BlockSize)
    {
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            Broken(FPath, QStringLiteral("het bestand kan niet worden gelezen (%1)").arg(FFile.errorString()));
    }

    bool Next(const char *&begin, const char *&end)
    {
        for (;;) {
            if (FScan < FLen) {
                const void *found = std::memchr(FBuffer.data() + FScan, '\n', FLen - FScan);
                if (found) {
                    const char *newline = static_cast<const char *>(found);
                    Hand(FBuffer.data() + FPos, newline, begin, end);
                    FPos = FScan = size_t(newline - FBuffer.data()) + 1;
                    return true;
                }
                FScan = FLen;
            }
            if (FEof) {
                if (FPos == FLen)
                    return false;
                Hand(FBuffer.data() + FPos, FBuffer.data() + FLen, begin, end);
                FPos = FScan = FLen;
                return true;
            }
            Fill();
        }
    }

    qint64 LineNumber() const { return FLineNumber; }

private:
    void Hand(const char *from, const char *to, const char *&begin, const char *&end)
    {
        if (to > from && to[-1] == '\r')
            --to;
        begin = from;
        end = to;
        ++FLineNumber;
    }

    void Fill()
    {
        // The unfinished line moves to the front; a line longer than the buffer grows it.
        const size_t keep = FLen - FPos;
        if (FPos > 0) {
            std::memmove(FBuffer.data(), FBuffer.data() + FPos, keep);
            FScan -= FPos;
            FLen = keep;
            FPos = 0;
        }
        if (FLen == FBuffer.size())
            FBuffer.resize(FBuffer.size() * 2);
        const qint64 n = FFile.read(FBuffer.data() + FLen, qint64(FBuffer.size() - FLen));
        if (n < 0)
            Broken(FPath, QStringLiteral("het bestand kan niet worden gelezen (%1)").arg(FFile.errorString()));
        if (n == 0)
            FEof = true;
        FLen += size_t(n);
    }

    QString FPath;
    QFile FFile;
    std::vector<char> FBuffer;
    size_t FPos = 0;  // start of the next line
    size_t FScan = 0; // searched for a line end up to here
    size_t FLen = 0;  // bytes in the buffer
    bool FEof = false;
    qint64 FLineNumber = 0;
};

// The TAB-separated fields of one line, taken from the left.
struct TFields
{
    TFields(const char *begin, const char *end) : P(begin), E(end) {}

    // The next field; false when the line has no more.
    bool Next(const char *&begin, const char *&end)
    {
        if (Done)
            return false;
        begin = P;
        const void *tab = std::memchr(P, '\t', size_t(E - P));
        if (tab) {
            end = static_cast<const char *>(tab);
            P = end + 1;
        } else {
            end = E;
            P = E;
            Done = true;
        }
        return true;
    }
    bool Skip()
    {
        const char *b = nullptr;
        const char *e = nullptr;
        return Next(b, e);
    }

    const char *P; // start of the next field
    const char *E; // end of the line
    bool Done = false;
};

int FieldCount(const char *begin, const char *end)
{
    return 1 + int(std::count(begin, end, '\t'));
}

// The covers of one line, plots counted within their table from 0.
struct TCoverLine
{
    std::vector<uint32_t> Plots; // present covers, ascending
    std::vector<uint8_t> Covers;
    std::vector<std::pair<uint32_t, QString>> Texts; // cells whose text the matrix cannot give
    std::vector<uint32_t> Zeros;   // absent covers written "0"
    std::vector<uint32_t> Empties; // absent covers left empty
    // The first cover outside 0 .. 255. Reported only when the line is kept: an excluded species
    // or a header line of the additional table is never read as covers.
    bool OutOfRange = false;
    uint32_t BadPlot = 0;
    QString BadText;

    void Clear()
    {
        Plots.clear();
        Covers.clear();
        Texts.clear();
        Zeros.clear();
        Empties.clear();
        OutOfRange = false;
        BadText.clear();
    }
    void Bad(uint32_t plot, const QString &text)
    {
        if (!OutOfRange) {
            OutOfRange = true;
            BadPlot = plot;
            BadText = text;
        }
    }
};

// Reads `plots` cover fields. False when the line ends first. A cover is a whole number from 0 to
// 255; any other text counts as absent but is kept to be shown unchanged.
bool ReadCovers(TFields &fields, uint32_t plots, const TDecoder &decode, TCoverLine &line)
{
    const char *p = fields.P;
    const char *const e = fields.E;
    bool done = fields.Done;
    for (uint32_t k = 0; k < plots; ++k) {
        if (done) {
            fields.P = p;
            fields.Done = true;
            return false;
        }
        if (p == e) {
            line.Empties.push_back(k);
            done = true;
            continue;
        }
        const unsigned c = static_cast<unsigned char>(*p);
        if (c == '\t') {
            line.Empties.push_back(k);
            ++p;
            continue;
        }
        if (c - '0' < 10u) {
            // Up to three digits without a leading zero: the number's own text, which the matrix
            // gives back.
            unsigned v = c - '0';
            const char *q = p + 1;
            if (v != 0) {
                for (int n = 0; n < 2 && q < e && unsigned(static_cast<unsigned char>(*q) - '0') < 10u; ++n, ++q)
                    v = v * 10 + unsigned(*q - '0');
            }
            if (q == e || *q == '\t') {
                if (v > 255) {
                    line.Bad(k, QString::fromLatin1(p, int(q - p)));
                } else if (v == 0) {
                    line.Zeros.push_back(k);
                } else {
                    line.Plots.push_back(k);
                    line.Covers.push_back(uint8_t(v));
                }
                if (q == e) {
                    p = e;
                    done = true;
                } else {
                    p = q + 1;
                }
                continue;
            }
        }
        // Anything else ("r", "+", "03", " 5"): read as the tables read whole numbers, and kept.
        const void *tab = std::memchr(p, '\t', size_t(e - p));
        const char *fieldEnd = tab ? static_cast<const char *>(tab) : e;
        QString text = decode(p, fieldEnd);
        int v = 0;
        if (NumberFormat::ParseInt(text, v)) {
            if (v < 0 || v > 255) {
                line.Bad(k, text);
            } else if (v != 0) {
                line.Plots.push_back(k);
                line.Covers.push_back(uint8_t(v));
            }
        }
        line.Texts.emplace_back(k, std::move(text));
        if (tab) {
            p = fieldEnd + 1;
        } else {
            p = e;
            done = true;
        }
    }
    fields.P = p;
    fields.Done = done;
    return true;
}

// One species row as read, plots counted over both tables.
struct TSpeciesEntry
{
    QString Nr;
    QString Name;
    QString Dutch;
    std::vector<uint32_t> Plots;
    std::vector<uint8_t> Covers;
    std::vector<std::pair<uint32_t, QString>> Texts;
    std::vector<TAbsentStretch> Absent;

    // Puts the covers of one line in the plots from `base` on, replacing whatever an earlier line
    // put there: the grid and the matrix always tell the same line.
    void SetLine(uint32_t base, uint32_t plots, TCoverLine &line)
    {
        auto firstAt = [base](const std::vector<uint32_t> &v) {
            return size_t(std::lower_bound(v.begin(), v.end(), base) - v.begin());
        };
        const size_t keepCovers = firstAt(Plots);
        Plots.resize(keepCovers);
        Covers.resize(keepCovers);
        Texts.erase(std::remove_if(Texts.begin(), Texts.end(),
                                   [base](const auto &t) { return t.first >= base; }),
                    Texts.end());
        Absent.erase(std::remove_if(Absent.begin(), Absent.end(),
                                    [base](const TAbsentStretch &s) { return s.Begin == base; }),
                     Absent.end());

        for (size_t n = 0; n < line.Plots.size(); ++n) {
            Plots.push_back(base + line.Plots[n]);
            Covers.push_back(line.Covers[n]);
        }
        for (auto &t : line.Texts)
            Texts.emplace_back(base + t.first, std::move(t.second));

        TAbsentStretch stretch;
        if (TAbsentCoverTexts::MakeStretch(base, base + plots, line.Zeros, line.Empties, stretch))
            Absent.push_back(std::move(stretch));
    }
};

// Both tables as read, before anything goes into the project state.
struct TBatchTable
{
    int HeaderRows = 0;                     // M: the marker line is the last header line
    uint32_t Plots = 0;                     // of the first table
    std::vector<std::vector<QString>> Headers; // [header row][plot]
    uint32_t AddedPlots = 0;                // of the additional table
    std::vector<QString> AddedLabels;       // its line-1 values
    std::vector<TSpeciesEntry> Species;
};

QString ShortLine(qint64 lineNr, int fields, int needed)
{
    return QStringLiteral("regel %1 heeft %2 velden, een soortregel heeft er minstens %3 nodig")
        .arg(lineNr)
        .arg(fields)
        .arg(needed);
}

[[noreturn]] void CoverOutOfRange(const QString &path, qint64 lineNr, const TCoverLine &line)
{
    Broken(path, QStringLiteral("bedekking '%1' in regel %2, veld %3 ligt niet tussen 0 en 255")
                     .arg(line.BadText)
                     .arg(lineNr)
                     .arg(qint64(line.BadPlot) + 3));
}

// The species numbers of the growth form the batch job leaves out, as keys. The growth form is
// bound to the statement, never pasted into it.
QSet<QString> GetExcludedSpecies(TReferenceDatabase *database, const QString &growthForm)
{
    QSet<QString> excluded;
    if (growthForm.isEmpty())
        return excluded;
    if (!database)
        throw EKorvalenError(QStringLiteral("Er is geen referentiedatabase geopend"));
    if (!database->Connected())
        database->OpenDatabase(false);
    TSqlStatement query = database->SQLite3Db().Prepare(
        QStringLiteral("SELECT species_nr FROM levensengroeivormen WHERE LOWER(groeivorm) = ?"));
    query.BindText(1, growthForm.toLower());
    while (query.Step())
        excluded.insert(SpeciesKey(query.ColumnText(0)));
    return excluded;
}

// Reads lines 1 to 10 (fewer when the file is shorter) into head, up to the marker line: a line
// whose first field is exactly "_KORVALEN2_". Gives the number of the line after it (2 .. 11), or
// 0 when none of them is a marker line. A UTF-8 byte-order mark on line 1 switches the decoder.
int FindMarkerLine(TLineReader &reader, TDecoder &decode, std::vector<QByteArray> &head)
{
    head.clear();
    const char *b = nullptr;
    const char *e = nullptr;
    while (int(head.size()) < MarkerSearchLines && reader.Next(b, e)) {
        QByteArray line(b, int(e - b));
        if (head.empty() && line.startsWith(Utf8Bom)) {
            line.remove(0, Utf8Bom.size());
            decode.SetUtf8();
        }
        head.push_back(line);
        const int tab = line.indexOf('\t');
        if ((tab < 0 ? line : line.left(tab)) == MarkerText)
            return int(head.size()) + 1;
    }
    return 0;
}

void ReadMainTable(const QString &path, const QSet<QString> &excluded, TBatchTable &table)
{
    TLineReader reader(path);
    TDecoder decode;
    std::vector<QByteArray> head;
    const int afterMarker = FindMarkerLine(reader, decode, head);
    if (head.empty())
        Broken(path, QStringLiteral("het bestand is leeg"));

    // Line 1 ends with the value of the last plot; plots start in field 3.
    int last = 0;
    {
        TFields fields(head[0].constData(), head[0].constData() + head[0].size());
        const char *b = nullptr;
        const char *e = nullptr;
        for (int f = 1; fields.Next(b, e); ++f)
            if (e > b)
                last = f;
    }
    if (last < 3)
        Broken(path, QStringLiteral("regel 1 noemt geen opnamen (de opnamen staan vanaf veld 3)"));
    if (afterMarker == 0)
        Broken(path, QStringLiteral("geen regel met _KORVALEN2_ in veld 1 binnen de eerste %1 regels")
                         .arg(MarkerSearchLines));

    table.HeaderRows = afterMarker - 1;
    table.Plots = uint32_t(last - 2);
    const uint32_t plots = table.Plots;
    const int needed = last + 2; // the Dutch name follows the species number

    table.Headers.assign(size_t(table.HeaderRows), std::vector<QString>());
    for (int r = 0; r < table.HeaderRows; ++r) {
        std::vector<QString> &values = table.Headers[size_t(r)];
        values.resize(plots);
        TFields fields(head[size_t(r)].constData(), head[size_t(r)].constData() + head[size_t(r)].size());
        fields.Skip();
        fields.Skip();
        const char *b = nullptr;
        const char *e = nullptr;
        for (uint32_t k = 0; k < plots && fields.Next(b, e); ++k)
            if (e > b)
                values[k] = decode(b, e);
    }
    head.clear();

    TCoverLine line;
    qint64 emptyLine = 0; // an empty line waits: only at the end of the file is it harmless
    const char *b = nullptr;
    const char *e = nullptr;
    while (reader.Next(b, e)) {
        const qint64 lineNr = reader.LineNumber();
        if (b == e) {
            if (emptyLine == 0)
                emptyLine = lineNr;
            continue;
        }
        if (emptyLine != 0)
            Broken(path, ShortLine(emptyLine, 1, needed));

        TFields fields(b, e);
        const char *nameB = nullptr;
        const char *nameE = nullptr;
        const char *nrB = nullptr;
        const char *nrE = nullptr;
        const char *dutchB = nullptr;
        const char *dutchE = nullptr;
        line.Clear();
        if (!fields.Next(nameB, nameE) || !fields.Skip() || !ReadCovers(fields, plots, decode, line)
            || !fields.Next(nrB, nrE) || !fields.Next(dutchB, dutchE))
            Broken(path, ShortLine(lineNr, FieldCount(b, e), needed));

        QString nr = decode(nrB, nrE);
        if (excluded.contains(SpeciesKey(nr)))
            continue;
        if (line.OutOfRange)
            CoverOutOfRange(path, lineNr, line);
        if (table.Species.size() >= MaxSpecies)
            Broken(path, QStringLiteral("meer dan %1 soorten").arg(MaxSpecies));

        table.Species.emplace_back();
        TSpeciesEntry &entry = table.Species.back();
        entry.Nr = std::move(nr);
        entry.Name = decode(nameB, nameE);
        entry.Dutch = decode(dutchB, dutchE);
        entry.SetLine(0, plots, line);
    }
}

// The additional table: the number of fields of line 1 fixes its layout (species number in the
// last field but one, the Dutch name in the last, covers from field 3), line 1 gives the labels of
// its plots, and every later line with a species number is a species line.
void ReadAdditionalTable(const QString &path, const QSet<QString> &excluded, TBatchTable &table)
{
    TLineReader reader(path);
    TDecoder decode;
    const char *b = nullptr;
    const char *e = nullptr;
    if (!reader.Next(b, e))
        Broken(path, QStringLiteral("het bestand is leeg"));
    QByteArray first(b, int(e - b));
    if (first.startsWith(Utf8Bom)) {
        first.remove(0, Utf8Bom.size());
        decode.SetUtf8();
    }
    const int F = FieldCount(first.constData(), first.constData() + first.size());
    if (F < 5)
        Broken(path, QStringLiteral("regel 1 heeft %1 velden; opnamen, soortnummer en Nederlandse naam vragen er minstens 5")
                         .arg(F));
    const uint32_t added = uint32_t(F - 4);
    const uint32_t base = table.Plots;
    table.AddedPlots = added;
    table.AddedLabels.assign(added, QString());
    {
        TFields fields(first.constData(), first.constData() + first.size());
        fields.Skip();
        fields.Skip();
        const char *fb = nullptr;
        const char *fe = nullptr;
        for (uint32_t j = 0; j < added && fields.Next(fb, fe); ++j)
            table.AddedLabels[j] = decode(fb, fe);
    }

    // The species so far by number; the first row of a number is the one the merge finds.
    QHash<QString, int> known;
    for (size_t i = 0; i < table.Species.size(); ++i) {
        const QString key = SpeciesKey(table.Species[i].Nr);
        if (!key.isEmpty() && !known.contains(key))
            known.insert(key, int(i));
    }

    TCoverLine line;
    qint64 emptyLine = 0;
    while (reader.Next(b, e)) {
        const qint64 lineNr = reader.LineNumber();
        if (b == e) {
            if (emptyLine == 0)
                emptyLine = lineNr;
            continue;
        }
        // A line without its species-number field is the broken additional table of the
        // program's own report.
        if (emptyLine != 0)
            throw EBatchFatal(BrokenFile(path));

        TFields fields(b, e);
        const char *nameB = nullptr;
        const char *nameE = nullptr;
        const char *nrB = nullptr;
        const char *nrE = nullptr;
        line.Clear();
        if (!fields.Next(nameB, nameE) || !fields.Skip() || !ReadCovers(fields, added, decode, line)
            || !fields.Next(nrB, nrE))
            throw EBatchFatal(BrokenFile(path));

        const QString nr = decode(nrB, nrE);
        const QString key = SpeciesKey(nr);
        if (key.isEmpty() || excluded.contains(key))
            continue;
        if (line.OutOfRange)
            CoverOutOfRange(path, lineNr, line);

        int d = known.value(key, -1);
        if (d < 0) {
            const char *dutchB = nullptr;
            const char *dutchE = nullptr;
            if (!fields.Next(dutchB, dutchE))
                Broken(path, QStringLiteral("regel %1 heeft %2 velden, een nieuwe soort heeft er %3 nodig")
                                 .arg(lineNr)
                                 .arg(FieldCount(b, e))
                                 .arg(F));
            if (table.Species.size() >= MaxSpecies)
                Broken(path, QStringLiteral("meer dan %1 soorten").arg(MaxSpecies));
            d = int(table.Species.size());
            known.insert(key, d);
            table.Species.emplace_back();
            TSpeciesEntry &entry = table.Species.back();
            entry.Nr = nr;
            entry.Name = decode(nameB, nameE);
            entry.Dutch = decode(dutchB, dutchE);
        }
        table.Species[size_t(d)].SetLine(base, added, line);
    }
}

// The cover texts that are no whole number, each named by its plot (as the first header row or,
// for the additional table, its line 1 with the "$" of its plots names it) and species.
TNonWholeCovers NonWholeCovers(const TBatchTable &table)
{
    TNonWholeCovers covers;
    for (const TSpeciesEntry &entry : table.Species) {
        for (const auto &cell : entry.Texts) {
            if (!TNonWholeCovers::IsNonWhole(cell.second))
                continue;
            const uint32_t plot = cell.first;
            QString label;
            if (plot < table.Plots)
                label = table.Headers.empty() ? QString() : table.Headers[0][plot];
            else if (plot - table.Plots < table.AddedLabels.size())
                label = QStringLiteral("$") + table.AddedLabels[plot - table.Plots];
            if (label.trimmed().isEmpty())
                label = QString::number(qint64(plot) + 1);
            covers.Add(label, entry.Name, cell.second);
        }
    }
    return covers;
}

class TStatusText
{
public:
    TStatusText() { UI().setStatus(StatusLoading); }
    ~TStatusText() { UI().setStatus(QString()); }
    TStatusText(const TStatusText &) = delete;
    TStatusText &operator=(const TStatusText &) = delete;
};

} // namespace

void TProjectState::ImportVegetationTable(const QString &aTable, const QString &aAddTable)
{
    // Both files are looked for before anything is read, so a mistyped additional table does not
    // wait for the first table to load.
    if (!FileExists(aTable))
        throw EBatchFatal(NotFound(aTable));
    if (!aAddTable.isEmpty() && !FileExists(aAddTable))
        throw EBatchFatal(NotFound(aAddTable));

    const QSet<QString> excluded = GetExcludedSpecies(Database, FBatch.Exclude);
    TStatusText status;

    TBatchTable table;
    ReadMainTable(aTable, excluded, table);
    if (!aAddTable.isEmpty())
        ReadAdditionalTable(aAddTable, excluded, table);

    const TNonWholeCovers covers = NonWholeCovers(table);

    // Both tables are read: from here on the state takes them.
    const int P = FParamCount;
    const int H = table.HeaderRows;
    const uint32_t plots = table.Plots + table.AddedPlots;
    const size_t species = table.Species.size();
    const int firstPlot = 2 * P + 4;

    TGridUpdate update(Vegtable);
    FZQHeaders.clear();
    for (int r = 0; r < H; ++r)
        FZQHeaders << QString();
    FZQHeaderRows = uint8_t(H);
    FTableHeaderRows = uint8_t(H + P + 1);
    FPlots = plots;
    FSpecies = uint16_t(species);

    FData.Reset(species, plots);
    auto absent = std::make_shared<TAbsentCoverTexts>(species);
    for (size_t s = 0; s < species; ++s) {
        TSpeciesEntry &entry = table.Species[s];
        FData.TakeRow(s, std::move(entry.Plots), std::move(entry.Covers));
        absent->SetRow(s, std::move(entry.Absent));
    }
    FDeletedPlots.assign(plots, false);

    Vegtable.Clear();
    InstallCoverTextProvider(*this, absent);
    BuildTableHeaders();

    for (int r = 0; r < H; ++r) {
        const std::vector<QString> &values = table.Headers[size_t(r)];
        for (uint32_t k = 0; k < table.Plots; ++k)
            if (!values[k].isEmpty())
                Vegtable.SetCells(firstPlot + int(k), r, values[k]);
    }
    // The plots of the additional table are marked by a leading "$" in the first header row.
    for (uint32_t j = 0; j < table.AddedPlots; ++j)
        Vegtable.SetCells(firstPlot + int(table.Plots + j), 0,
                          QStringLiteral("$") + table.AddedLabels[j]);

    const int R = FTableHeaderRows;
    for (size_t s = 0; s < species; ++s) {
        const TSpeciesEntry &entry = table.Species[s];
        const int row = R + int(s);
        Vegtable.SetCells(0, row, entry.Nr);
        Vegtable.SetCells(1, row, QString::number(s));
        Vegtable.SetCells(2 * P + 2, row, entry.Name);
        Vegtable.SetCells(2 * P + 3, row, entry.Dutch);
        for (const auto &t : entry.Texts)
            Vegtable.SetCells(firstPlot + int(t.first), row, t.second);
    }

    const int stateRow = R - 1;
    for (int c = firstPlot; c < Vegtable.ColCount(); ++c) {
        TCellAttr &icon = Vegtable.EditAttr(c, stateRow);
        icon.ImageIndex = ImagePlotInUse;
        icon.Alignment = 2;
    }

    if (Hooks.ShowCounts)
        Hooks.ShowCounts(FPlots, FSpecies);
    covers.Report();
}
