#include "XlsxPackageCheck.h"

#include "XmlPartCheck.h"
#include "ZipWriter.h"

#include <QSet>
#include <QStringList>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Whether an element's name is the one given.
template <size_t N> bool Named(const std::string &name, const char (&literal)[N])
{
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// A reader of the cell texts in one part of a package, with what it found wrong itself.
class TTextReader : public IXmlPartReader
{
public:
    QString Problem() const { return FProblem; }

protected:
    QString FProblem;
};

// The text of a sheet's cells as it reads back: the characters of its inline texts, and how often
// each shared string is used (<c t="s"><v>index</v></c>).
class TSheetText : public TTextReader
{
public:
    // mostStrings: more shared strings than this cannot be (one at least per cell written).
    explicit TSheetText(qint64 mostStrings) : FMostStrings(mostStrings) {}

    bool Opened(const std::string &parent, const std::string &name, const char **attributes) override
    {
        if (Named(name, "c")) {
            FCell = TCell::Other;
            for (const char **a = attributes; *a; a += 2)
                if (std::strcmp(a[0], "t") == 0)
                    FCell = std::strcmp(a[1], "s") == 0           ? TCell::Shared
                            : std::strcmp(a[1], "inlineStr") == 0 ? TCell::Inline
                                                                  : TCell::Other;
            return false;
        }
        if (FCell == TCell::Shared && Named(parent, "c") && Named(name, "v")) {
            FInIndex = true;
            FIndex = 0;
            FDigits = 0;
            FIndexBad = false;
            return true;
        }
        return FCell == TCell::Inline && Named(name, "t") && (Named(parent, "is") || Named(parent, "r"));
    }

    void Text(const char *data, int size) override
    {
        if (!FInIndex) {
            FInline += CharactersOf(data, size_t(size));
            return;
        }
        for (int k = 0; k < size && !FIndexBad; ++k) {
            const char ch = data[k];
            // Checked before it grows, so that no run of digits can overflow it.
            if (ch < '0' || ch > '9' || FIndex >= FMostStrings) {
                FIndexBad = true;
                return;
            }
            FIndex = FIndex * 10 + (ch - '0');
            ++FDigits;
        }
    }

    void Closed(const char *name) override
    {
        if (FInIndex && std::strcmp(name, "v") == 0) {
            FInIndex = false;
            if (FIndexBad || FDigits == 0 || FIndex >= FMostStrings) {
                if (FProblem.isEmpty())
                    FProblem = QStringLiteral("een cel verwijst naar een gedeelde tekst die er niet kan zijn");
                return;
            }
            if (size_t(FIndex) >= FUses.size())
                FUses.resize(size_t(FIndex) + 1, 0);
            ++FUses[size_t(FIndex)];
        } else if (std::strcmp(name, "c") == 0) {
            FCell = TCell::None;
        }
    }

    qint64 Inline() const { return FInline; }
    const std::vector<qint64> &Uses() const { return FUses; }

private:
    enum class TCell { None, Shared, Inline, Other };
    const qint64 FMostStrings;
    TCell FCell = TCell::None;
    bool FInIndex = false;
    qint64 FIndex = 0;
    int FDigits = 0;
    bool FIndexBad = false;
    qint64 FInline = 0;
    std::vector<qint64> FUses;
};

// The characters of every shared string (<si>, its text in <t> or in runs <r><t>), in order.
class TSharedStrings : public TTextReader
{
public:
    bool Opened(const std::string &parent, const std::string &name, const char **) override
    {
        if (Named(name, "si")) {
            FInString = true;
            FLength = 0;
            return false;
        }
        return FInString && Named(name, "t") && (Named(parent, "si") || Named(parent, "r"));
    }
    void Text(const char *data, int size) override { FLength += CharactersOf(data, size_t(size)); }
    void Closed(const char *name) override
    {
        if (std::strcmp(name, "si") == 0) {
            FInString = false;
            FLengths.push_back(FLength);
        }
    }
    const std::vector<qint64> &Lengths() const { return FLengths; }

private:
    bool FInString = false;
    qint64 FLength = 0;
    std::vector<qint64> FLengths;
};

const QLatin1String SharedStringsPart("xl/sharedStrings.xml");

QString SheetPart(int sheet) { return QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet); }

// The text of a whole package's cells. libxlsxwriter puts the shared strings after the sheets,
// so a sheet's shared texts are added up once every part is read.
class TPackageText
{
public:
    explicit TPackageText(const TXlsxContents &written) : FWritten(written)
    {
        qint64 cells = 0;
        for (const TXlsxSheetCounts &sheet : written)
            cells += sheet.Cells;
        for (int s = 0; s < written.size(); ++s)
            FSheets.push_back(std::make_unique<TSheetText>(cells));
    }

    TSheetText *Sheet(int sheet) { return FSheets[size_t(sheet - 1)].get(); }
    TSharedStrings *SharedStrings()
    {
        FSharedSeen = true;
        return &FShared;
    }

    // After every part is read: an empty text, or the first sheet whose texts are not what was
    // written into it.
    QString Compare() const
    {
        const std::vector<qint64> &lengths = FShared.Lengths();
        for (int s = 1; s <= FWritten.size(); ++s) {
            const TSheetText &sheet = *FSheets[size_t(s - 1)];
            const std::vector<qint64> &uses = sheet.Uses();
            if (!uses.empty() && !FSharedSeen)
                return QStringLiteral("onderdeel '%1' ontbreekt in het weggeschreven bestand").arg(SharedStringsPart);
            if (uses.size() > lengths.size())
                return QStringLiteral("onderdeel '%1' van het weggeschreven bestand is onvolledig: een cel verwijst naar "
                                      "gedeelde tekst %2, maar er zijn er %3")
                    .arg(SheetPart(s)).arg(uses.size() - 1).arg(lengths.size());
            qint64 characters = sheet.Inline();
            for (size_t k = 0; k < uses.size(); ++k)
                characters += uses[k] * lengths[k];
            const qint64 expected = FWritten[s - 1].Characters;
            if (characters != expected)
                // Shared texts are whole where their cells are counted whole: what is short is
                // the strings themselves.
                return QStringLiteral("onderdeel '%1' van het weggeschreven bestand is onvolledig: de teksten van werkblad "
                                      "%2 hebben %3 van de %4 tekens")
                    .arg(uses.empty() ? SheetPart(s) : SharedStringsPart).arg(s).arg(characters).arg(expected);
        }
        return QString();
    }

private:
    const TXlsxContents &FWritten;
    std::vector<std::unique_ptr<TSheetText>> FSheets;
    TSharedStrings FShared;
    bool FSharedSeen = false;
};

// One part of a package read back: every XML part parsed whole; a sheet's rows and cells counted
// against what was written into it, and its texts (or the shared strings) read for TPackageText.
class TPartCheck : public IZipEntryCheck
{
public:
    TPartCheck(const QString &name, const TXlsxSheetCounts *sheet, TTextReader *text)
        : FName(name), FSheet(sheet), FText(text), FXml(text)
    {
        if (FSheet) {
            FRows = FXml.Watch("sheetData", "row");
            FCells = FXml.Watch("row", "c");
        }
    }

    void Data(const char *data, size_t size) override { FXml.Feed(data, size); }

    QString End() override
    {
        QString problem = FXml.Finish();
        if (problem.isEmpty() && FText)
            problem = FText->Problem();
        if (!problem.isEmpty())
            return QStringLiteral("onderdeel '%1' van het weggeschreven bestand is onvolledig (%2)").arg(FName, problem);
        if (FSheet && (FXml.Count(FRows) != FSheet->Rows || FXml.Count(FCells) != FSheet->Cells))
            return QStringLiteral("onderdeel '%1' van het weggeschreven bestand is onvolledig: %2 van de %3 rijen, "
                                  "%4 van de %5 cellen")
                .arg(FName)
                .arg(FXml.Count(FRows))
                .arg(FSheet->Rows)
                .arg(FXml.Count(FCells))
                .arg(FSheet->Cells);
        return QString();
    }

private:
    QString FName;
    const TXlsxSheetCounts *FSheet;
    TTextReader *FText;
    TXmlPartCheck FXml;
    int FRows = -1;
    int FCells = -1;
};

const QLatin1String SheetPrefix("xl/worksheets/sheet");

// The sheet a part name gives ("xl/worksheets/sheet3.xml": 3), 0 for any other part.
int SheetNumber(const QString &name)
{
    if (!name.startsWith(SheetPrefix) || !name.endsWith(QLatin1String(".xml")))
        return 0;
    bool ok = false;
    const int number = name.mid(SheetPrefix.size(), name.size() - SheetPrefix.size() - 4).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

qint64 CharactersOf(const char *utf8, size_t size)
{
    qint64 characters = 0;
    for (size_t k = 0; k < size; ++k)
        characters += (static_cast<unsigned char>(utf8[k]) & 0xC0) != 0x80;
    return characters;
}

QString CheckXlsxPackage(const QString &path, const TXlsxContents &written)
{
    QSet<QString> names;
    TPackageText text(written);
    const QString problem = ReadZipBack(
        path, QStringLiteral("het weggeschreven bestand is geen leesbare werkmap"),
        [&names, &written, &text](const QString &name) -> std::unique_ptr<IZipEntryCheck> {
            names.insert(name);
            if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
                return nullptr;
            if (name == SharedStringsPart)
                return std::make_unique<TPartCheck>(name, nullptr, text.SharedStrings());
            const int sheet = SheetNumber(name);
            if (sheet < 1 || sheet > written.size())
                return std::make_unique<TPartCheck>(name, nullptr, nullptr);
            return std::make_unique<TPartCheck>(name, &written[sheet - 1], text.Sheet(sheet));
        });
    if (!problem.isEmpty())
        return problem;
    QStringList required = {QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/workbook.xml")};
    for (int s = 1; s <= written.size(); ++s)
        required << SheetPart(s);
    for (const QString &part : required)
        if (!names.contains(part))
            return QStringLiteral("onderdeel '%1' ontbreekt in het weggeschreven bestand").arg(part) + DiskFullHint();
    const QString textProblem = text.Compare();
    return textProblem.isEmpty() ? textProblem : textProblem + DiskFullHint();
}
