// Reading a TAB-separated batch vegetation table, and optionally an additional table whose plots
// are appended and whose species are merged by species number, straight into the vegetation
// table and the cover matrix.
//
// Batch tables reach 700,000 plots by 4,000 species: gigabytes of text, nearly all of it empty
// or "0" cover fields. The file is therefore read in large blocks and split by hand, only the
// fields that become text (names, numbers, header values, covers that are no plain whole number)
// are decoded from the system code page, and no cover cell gets a string of its own: the covers
// go into the sparse cover matrix and a cell provider on the table derives their texts from it,
// as the project-workbook loader does.
//
// The species lines of the main table are read in stretches of the file on all cores: each
// stretch takes the lines that start in it. What is wrong with a line is only noted there; the
// lines are then taken in file order, so the first broken line is reported with its number, and
// the growth form is left out, as one reader going through the file would do.
//
// Nothing of the project state changes until both tables have been read completely: a broken
// table throws EBatchFatal and leaves the state as it was.

#include "KorvalenBatchTable.h"

#include "KorvalenCoverCheck.h"
#include "KorvalenCoverTexts.h"

#include "DelimitedText.h"
#include "KorvalenDatabase.h"
#include "KorvalenProjectState.h"
#include "NumberFormat.h"
#include "UserInteraction.h"
#include "WorkerPool.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString StatusLoading = QStringLiteral("Tabel wordt geladen...");
const QByteArray MarkerText = QByteArrayLiteral("_KORVALEN2_");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int MarkerSearchLines = 10;
// Reads go in blocks of this size; a line that does not fit grows the buffer. Bigger blocks cost
// more than they save: fresh memory costs a page fault per page, and a reader of the head of a
// table needs only its first lines.
constexpr size_t BlockSize = size_t(1) << 20;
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

// The length of (part of) a line. The line reader refuses lines longer than
// TDelimitedText::MaxLineBytes, so every length within a line fits an int.
static_assert(TDelimitedText::MaxLineBytes < std::numeric_limits<int>::max(), "a line length must fit an int");
int Length(const char *begin, const char *end)
{
    return int(end - begin);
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
// mark. Plain ASCII, by far the most common, skips the codec. Each thread decodes with its own
// copy: the code page goes through a decoder of its own, since a codec shared between threads
// is not promised to be safe.
class TDecoder
{
public:
    TDecoder() : FCodec(QTextCodec::codecForName("Windows-1252"))
    {
        if (!FCodec)
            throw EKorvalenError(QStringLiteral("Tekenset Windows-1252 is niet beschikbaar"));
    }
    TDecoder(const TDecoder &other) : FCodec(other.FCodec), FUtf8(other.FUtf8) {}
    TDecoder &operator=(const TDecoder &) = delete;
    void SetUtf8() { FUtf8 = true; }

    QString operator()(const char *begin, const char *end) const
    {
        const int n = Length(begin, end);
        if (FUtf8)
            return QString::fromUtf8(begin, n);
        for (const char *p = begin; p < end; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80) {
                // Windows-1252 has one byte per character: nothing carries over between calls.
                if (!FDecoder)
                    FDecoder.reset(FCodec->makeDecoder());
                return FDecoder->toUnicode(begin, n);
            }
        return QString::fromLatin1(begin, n);
    }

private:
    QTextCodec *FCodec;
    mutable std::unique_ptr<QTextDecoder> FDecoder;
    bool FUtf8 = false;
};

// The bytes a line reader reads into; left uninitialised, since every byte used is read first.
// A reader may borrow one, so that the readers of one thread share it one after the other.
struct TReadBuffer
{
    std::unique_ptr<char[]> Data;
    size_t Size = 0;

    void Reserve(size_t size)
    {
        if (size > Size) {
            Data.reset(new char[size]);
            Size = size;
        }
    }
    // Twice the size (up to `most`), keeping the first `keep` bytes.
    void Grow(size_t keep, size_t most)
    {
        const size_t size = std::min(Size * 2, most);
        std::unique_ptr<char[]> grown(new char[size]);
        std::memcpy(grown.get(), Data.get(), keep);
        Data = std::move(grown);
        Size = size;
    }
};

// What stops a line reader: a line that is too long or holds a NUL byte (Line counts the lines
// from where the reader started, that line included), or a file that cannot be read.
struct TLineFault
{
    enum TKind { TooLong, Nul, Unreadable } Kind = Unreadable;
    qint64 Line = 0;
    QString Reason; // Unreadable: the system's words

    // The message detail, lines counted from 1 after `linesBefore` lines.
    QString Detail(qint64 linesBefore = 0) const
    {
        switch (Kind) {
        case TooLong: return TDelimitedText::LineTooLong(linesBefore + Line);
        case Nul: return TDelimitedText::LineWithNul(linesBefore + Line);
        case Unreadable: break;
        }
        return QStringLiteral("het bestand kan niet worden gelezen (%1)").arg(Reason);
    }
};

// The lines of a file, read in large blocks, from byte `begin` on and starting before byte
// `limit` (-1: to the end; the last line is read whole however far it runs). A line is handed out
// without its line end ("\n" or "\r\n") and stays valid until the next call. The empty text after
// a final line end is no line. A line longer than TDelimitedText::MaxLineBytes is refused as soon
// as the reader is that far into it, and a line holding a NUL byte when it is handed out: the
// table is then damaged or no text at all, and a NUL would silently end a cover or a name. Both
// throw TLineFault.
class TLineReader
{
public:
    explicit TLineReader(const QString &path, qint64 begin = 0, qint64 limit = -1, TReadBuffer *buffer = nullptr)
        : FFile(path), FBuffer(buffer ? *buffer : FOwnBuffer), FStart(begin), FLimit(limit)
    {
        FBuffer.Reserve(BlockSize);
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || (begin > 0 && !FFile.seek(begin)))
            throw TLineFault{TLineFault::Unreadable, 0, FFile.errorString()};
    }

    bool Next(const char *&begin, const char *&end)
    {
        if (FLimit >= 0 && NextOffset() >= FLimit)
            return false;
        for (;;) {
            if (FScan < FLen) {
                const void *found = std::memchr(FBuffer.Data.get() + FScan, '\n', FLen - FScan);
                if (found) {
                    const char *newline = static_cast<const char *>(found);
                    Hand(FBuffer.Data.get() + FPos, newline, begin, end);
                    FPos = FScan = size_t(newline - FBuffer.Data.get()) + 1;
                    return true;
                }
                FScan = FLen;
                if (qint64(FLen - FPos) > TDelimitedText::MaxLineBytes)
                    throw TLineFault{TLineFault::TooLong, FLineNumber + 1, QString()};
            }
            if (FEof) {
                if (FPos == FLen)
                    return false;
                Hand(FBuffer.Data.get() + FPos, FBuffer.Data.get() + FLen, begin, end);
                FPos = FScan = FLen;
                return true;
            }
            Fill();
        }
    }

    // Passes over the rest of the line the reader started in, however long: a reader that starts
    // inside a line leaves that line to the reader before it. Not counted as a line.
    void SkipPartLine()
    {
        for (;;) {
            const void *found = std::memchr(FBuffer.Data.get() + FScan, '\n', FLen - FScan);
            if (found) {
                FPos = FScan = size_t(static_cast<const char *>(found) - FBuffer.Data.get()) + 1;
                return;
            }
            FPos = FScan = FLen;
            if (FEof)
                return;
            Fill();
        }
    }

    qint64 LineNumber() const { return FLineNumber; }
    // The file offset of the next line.
    qint64 NextOffset() const { return FStart + qint64(FPos); }

private:

    void Hand(const char *from, const char *to, const char *&begin, const char *&end)
    {
        if (to > from && to[-1] == '\r')
            --to;
        begin = from;
        end = to;
        ++FLineNumber;
        if (qint64(to - from) > TDelimitedText::MaxLineBytes)
            throw TLineFault{TLineFault::TooLong, FLineNumber, QString()};
        if (std::memchr(from, 0, size_t(to - from)))
            throw TLineFault{TLineFault::Nul, FLineNumber, QString()};
    }

    void Fill()
    {
        // The unfinished line moves to the front; a line longer than the buffer grows it.
        const size_t keep = FLen - FPos;
        if (FPos > 0) {
            std::memmove(FBuffer.Data.get(), FBuffer.Data.get() + FPos, keep);
            FStart += qint64(FPos);
            FScan -= FPos;
            FLen = keep;
            FPos = 0;
        }
        if (FLen == FBuffer.Size)
            FBuffer.Grow(FLen, size_t(TDelimitedText::MaxLineBytes) + BlockSize);
        const qint64 n = FFile.read(FBuffer.Data.get() + FLen, qint64(FBuffer.Size - FLen));
        if (n < 0)
            throw TLineFault{TLineFault::Unreadable, 0, FFile.errorString()};
        if (n == 0)
            FEof = true;
        FLen += size_t(n);
    }

    QFile FFile;
    TReadBuffer FOwnBuffer;
    TReadBuffer &FBuffer;
    qint64 FStart = 0; // file offset of the buffer's first byte
    qint64 FLimit = -1;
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
    return 1 + Length(begin, begin + std::count(begin, end, '\t'));
}

// The covers of one line, plots counted within their table from 0.
struct TCoverLine
{
    std::vector<uint32_t> Plots; // present covers, ascending
    std::vector<uint8_t> Covers;
    std::vector<std::pair<uint32_t, QString>> Texts; // cells whose text the matrix cannot give
    TAbsentCoverTexts::TRuns Zeros;   // absent covers written "0", as runs of plots
    TAbsentCoverTexts::TRuns Empties; // absent covers left empty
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
            TAbsentCoverTexts::AddRun(line.Empties, k);
            done = true;
            continue;
        }
        const unsigned c = static_cast<unsigned char>(*p);
        if (c == '\t') {
            // A run of empty fields at once.
            const char *q = p + 1;
            uint32_t run = 1;
            while (k + run < plots && q < e && *q == '\t') {
                ++q;
                ++run;
            }
            TAbsentCoverTexts::AddRun(line.Empties, k, run);
            k += run - 1;
            p = q;
            continue;
        }
        if (c == '0' && e - p >= 2 && p[1] == '\t') {
            // Nearly every field of a big table is "0": a run of them at once, eight bytes at a
            // time where it can.
            const char *q = p + 2;
            uint32_t run = 1;
            static const char Zeros8[] = "0\t0\t0\t0\t";
            while (k + run + 4 <= plots && e - q >= 8 && std::memcmp(q, Zeros8, 8) == 0) {
                q += 8;
                run += 4;
            }
            while (k + run < plots && e - q >= 2 && q[0] == '0' && q[1] == '\t') {
                q += 2;
                ++run;
            }
            TAbsentCoverTexts::AddRun(line.Zeros, k, run);
            k += run - 1;
            p = q;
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
                    line.Bad(k, QString::fromLatin1(p, Length(p, q)));
                } else if (v == 0) {
                    TAbsentCoverTexts::AddRun(line.Zeros, k);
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

        // Exactly the room needed: the matrix keeps these vectors as they are, and a vector
        // grown by doubling would leave its earlier buffers free in the reading thread's heap.
        Plots.reserve(Plots.size() + line.Plots.size());
        Covers.reserve(Covers.size() + line.Covers.size());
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

[[noreturn]] void CoverOutOfRange(const QString &path, qint64 lineNr, uint32_t badPlot, const QString &badText)
{
    Broken(path, QStringLiteral("bedekking '%1' in regel %2, veld %3 ligt niet tussen 0 en 255")
                     .arg(badText)
                     .arg(lineNr)
                     .arg(qint64(badPlot) + 3));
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
        QByteArray line(b, Length(b, e));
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

// One species line of the main table as read, before the growth form is left out and before the
// checks that depend on the lines before it.
struct TReadLine
{
    qint64 Line = 0;  // counted within its stretch, from 1
    bool Empty = false;
    int Fields = -1;  // a line too short to be a species line: its number of fields
    bool OutOfRange = false;
    uint32_t BadPlot = 0;
    QString BadText;
    TSpeciesEntry Entry;
};

// The species lines that start in one stretch of the file, read by one thread. A fault of the
// reader, or a line too short, ends the stretch: the table is reported broken there at the
// latest, so nothing after it is needed.
struct TStretch
{
    qint64 Begin = 0;
    qint64 Limit = -1; // lines starting before it; -1: to the end of the file
    std::vector<TReadLine> Lines;
    qint64 LineCount = 0;
    std::optional<TLineFault> Fault;
};

void ReadStretch(const QString &path, const TDecoder &decoder, uint32_t plots, bool first, TStretch &stretch,
                 TReadBuffer &buffer)
{
    const TDecoder decode(decoder);
    try {
        // A stretch that starts inside a line leaves it to the stretch before; looking one byte
        // back tells whether the stretch starts exactly at a line.
        TLineReader reader(path, first ? stretch.Begin : stretch.Begin - 1, stretch.Limit, &buffer);
        if (!first)
            reader.SkipPartLine();
        TCoverLine line;
        const char *b = nullptr;
        const char *e = nullptr;
        while (reader.Next(b, e)) {
            TReadLine &read = stretch.Lines.emplace_back();
            read.Line = reader.LineNumber();
            stretch.LineCount = read.Line;
            if (b == e) {
                read.Empty = true;
                continue;
            }
            TFields fields(b, e);
            const char *nameB = nullptr;
            const char *nameE = nullptr;
            const char *nrB = nullptr;
            const char *nrE = nullptr;
            const char *dutchB = nullptr;
            const char *dutchE = nullptr;
            line.Clear();
            if (!fields.Next(nameB, nameE) || !fields.Skip() || !ReadCovers(fields, plots, decode, line)
                || !fields.Next(nrB, nrE) || !fields.Next(dutchB, dutchE)) {
                read.Fields = FieldCount(b, e);
                return;
            }
            read.OutOfRange = line.OutOfRange;
            read.BadPlot = line.BadPlot;
            read.BadText = line.BadText;
            TSpeciesEntry &entry = read.Entry;
            entry.Nr = decode(nrB, nrE);
            entry.Name = decode(nameB, nameE);
            entry.Dutch = decode(dutchB, dutchE);
            entry.SetLine(0, plots, line);
        }
    } catch (const TLineFault &fault) {
        stretch.Fault = fault;
    }
}

// The main table read, up to the growth form: its head, and its species lines in stretches.
struct TMainTableRead
{
    QString Path;
    int HeaderRows = 0;
    uint32_t Plots = 0;
    int Needed = 0; // fields of a species line
    std::vector<std::vector<QString>> Headers;
    std::vector<TStretch> Stretches;
};

// Stretches smaller than this are not worth a thread of their own.
constexpr qint64 MinStretchBytes = qint64(1) << 20;

// Reads the head (a broken head throws EBatchFatal) and then the species lines, in stretches side
// by side on the pool's threads (so many when stretches is not 0); what is wrong with a species
// line waits for MergeMainTable.
TMainTableRead ReadMainTable(const QString &path, TWorkerPool *pool, int stretches)
{
    TMainTableRead read;
    read.Path = path;
    TDecoder decode;
    std::vector<QByteArray> head;
    int afterMarker = 0;
    qint64 dataBegin = 0;
    try {
        TLineReader reader(path);
        afterMarker = FindMarkerLine(reader, decode, head);
        dataBegin = reader.NextOffset();
    } catch (const TLineFault &fault) {
        Broken(path, fault.Detail());
    }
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

    read.HeaderRows = afterMarker - 1;
    read.Plots = uint32_t(last - 2);
    const uint32_t plots = read.Plots;
    read.Needed = last + 2; // the Dutch name follows the species number

    // The header values: where each field lies is found in one pass, the texts are made on the
    // pool's threads (hundreds of thousands of plots make as many texts per header line).
    read.Headers.assign(size_t(read.HeaderRows), std::vector<QString>());
    for (int r = 0; r < read.HeaderRows; ++r) {
        std::vector<QString> &values = read.Headers[size_t(r)];
        values.resize(plots);
        const QByteArray &line = head[size_t(r)];
        std::vector<std::pair<int, int>> at; // each plot's field: start and length
        at.reserve(plots);
        TFields fields(line.constData(), line.constData() + line.size());
        fields.Skip();
        fields.Skip();
        const char *b = nullptr;
        const char *e = nullptr;
        for (uint32_t k = 0; k < plots && fields.Next(b, e); ++k)
            at.emplace_back(Length(line.constData(), b), Length(b, e));
        const auto decodeFields = [&](uint32_t begin, uint32_t end) {
            const TDecoder decodeHere(decode);
            for (uint32_t k = begin; k < end; ++k)
                if (at[k].second > 0)
                    values[k] = decodeHere(line.constData() + at[k].first, line.constData() + at[k].first + at[k].second);
        };
        if (pool && at.size() >= 8192)
            pool->Run(uint32_t(at.size()), 4096, decodeFields);
        else
            decodeFields(0, uint32_t(at.size()));
    }
    head.clear();

    // The species lines in stretches of about equal size, a few per thread so that a slow one
    // does not hold up the rest; the last runs to the end of the file, whatever its size now.
    const qint64 dataBytes = std::max<qint64>(0, QFileInfo(path).size() - dataBegin);
    const int threads = pool ? pool->Threads() : 1;
    const qint64 count = stretches > 0 ? stretches : std::clamp<qint64>(dataBytes / MinStretchBytes, 1, qint64(threads) * 4);
    read.Stretches.resize(size_t(count));
    for (qint64 k = 0; k < count; ++k) {
        TStretch &stretch = read.Stretches[size_t(k)];
        stretch.Begin = dataBegin + dataBytes * k / count;
        stretch.Limit = k + 1 < count ? dataBegin + dataBytes * (k + 1) / count : -1;
    }
    // The buffers go from stretch to stretch rather than being made afresh for each: fresh memory
    // costs a page fault per page.
    std::mutex buffersMutex;
    std::vector<std::unique_ptr<TReadBuffer>> buffers;
    const auto readStretches = [&](uint32_t begin, uint32_t end) {
        std::unique_ptr<TReadBuffer> buffer;
        {
            std::lock_guard<std::mutex> lock(buffersMutex);
            if (!buffers.empty()) {
                buffer = std::move(buffers.back());
                buffers.pop_back();
            }
        }
        if (!buffer)
            buffer = std::make_unique<TReadBuffer>();
        for (uint32_t k = begin; k < end; ++k)
            ReadStretch(path, decode, plots, k == 0, read.Stretches[k], *buffer);
        std::lock_guard<std::mutex> lock(buffersMutex);
        buffers.push_back(std::move(buffer));
    };
    if (pool && count > 1)
        pool->Run(uint32_t(count), 1, readStretches);
    else
        readStretches(0, uint32_t(count));
    return read;
}

// The species lines in file order, as one reader would meet them: the first broken line ends the
// reading (EBatchFatal), the growth form's species are left out, and the others become the
// species of the table in their order.
void MergeMainTable(TMainTableRead &read, const QSet<QString> &excluded, TBatchTable &table)
{
    const QString &path = read.Path;
    table.HeaderRows = read.HeaderRows;
    table.Plots = read.Plots;
    table.Headers = std::move(read.Headers);
    qint64 before = read.HeaderRows; // lines before the stretch
    qint64 emptyLine = 0; // an empty line waits: only at the end of the file is it harmless
    for (TStretch &stretch : read.Stretches) {
        for (TReadLine &line : stretch.Lines) {
            const qint64 lineNr = before + line.Line;
            if (line.Empty) {
                if (emptyLine == 0)
                    emptyLine = lineNr;
                continue;
            }
            if (emptyLine != 0)
                Broken(path, ShortLine(emptyLine, 1, read.Needed));
            if (line.Fields >= 0)
                Broken(path, ShortLine(lineNr, line.Fields, read.Needed));
            if (excluded.contains(SpeciesKey(line.Entry.Nr)))
                continue;
            if (line.OutOfRange)
                CoverOutOfRange(path, lineNr, line.BadPlot, line.BadText);
            if (table.Species.size() >= MaxSpecies)
                Broken(path, QStringLiteral("meer dan %1 soorten").arg(MaxSpecies));
            table.Species.push_back(std::move(line.Entry));
        }
        if (stretch.Fault)
            Broken(path, stretch.Fault->Detail(before));
        before += stretch.LineCount;
        // What a stretch read is no longer needed once its species have moved on.
        std::vector<TReadLine>().swap(stretch.Lines);
    }
}

// The additional table: the number of fields of line 1 fixes its layout (species number in the
// last field but one, the Dutch name in the last, covers from field 3), line 1 gives the labels of
// its plots, and every later line with a species number is a species line.
void ReadAdditionalLines(const QString &path, const QSet<QString> &excluded, TBatchTable &table)
{
    TLineReader reader(path);
    TDecoder decode;
    const char *b = nullptr;
    const char *e = nullptr;
    if (!reader.Next(b, e))
        Broken(path, QStringLiteral("het bestand is leeg"));
    QByteArray first(b, Length(b, e));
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
            CoverOutOfRange(path, lineNr, line.BadPlot, line.BadText);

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

void ReadAdditionalTable(const QString &path, const QSet<QString> &excluded, TBatchTable &table)
{
    try {
        ReadAdditionalLines(path, excluded, table);
    } catch (const TLineFault &fault) {
        Broken(path, fault.Detail());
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

    TStatusText status;
    // The table is read before the growth form's species are looked up, so that a run that opens
    // the reference database meanwhile on another thread has it ready by then. It is waited for
    // before anything of the table is reported: a database that fails to open still comes first,
    // and alone, as when it was opened before the table was read.
    TMainTableRead read;
    std::exception_ptr readFailure;
    {
        const int threads = TWorkerPool::ThreadsFor(Threads);
        std::unique_ptr<TWorkerPool> pool;
        if (threads > 1 && (QFileInfo(aTable).size() >= 2 * MinStretchBytes || TableStretches > 1))
            pool = std::make_unique<TWorkerPool>(threads);
        try {
            read = ReadMainTable(aTable, pool.get(), TableStretches);
        } catch (const EBatchFatal &) {
            readFailure = std::current_exception();
        }
    }
    if (Hooks.WaitForDatabase)
        Hooks.WaitForDatabase();
    const QSet<QString> excluded = GetExcludedSpecies(Database, FBatch.Exclude);
    if (readFailure)
        std::rethrow_exception(readFailure);

    TBatchTable table;
    MergeMainTable(read, excluded, table);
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
    Vegtable.ReserveAttrs(size_t(std::max(0, Vegtable.ColCount() - firstPlot)));
    for (int c = firstPlot; c < Vegtable.ColCount(); ++c) {
        TCellAttr &icon = Vegtable.EditAttr(c, stateRow);
        icon.ImageIndex = ImagePlotInUse;
        icon.Alignment = 2;
    }

    if (Hooks.ShowCounts)
        Hooks.ShowCounts(FPlots, FSpecies);
    covers.Report();
}
