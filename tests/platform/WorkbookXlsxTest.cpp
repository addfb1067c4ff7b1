// xlsx writing and reading: round trips through our own writer, a package made by hand the way
// other programs write them, the atomic save, and damaged input.
#include "KorvalenError.h"
#include "Workbook.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the fill flag together with the colour, so a fill of 0x000000 still counts as a fill rather
// than as no colour at all.
TCellFormat Fill(uint32_t rgb)
{
    TCellFormat f;
    f.HasFillColor = true;
    f.FillColor = rgb;
    return f;
}

// Three sheets holding every kind of cell, texts that XML must escape, formats, widths.
TWorkbook SampleWorkbook()
{
    // The cells are placed out of order and leave gaps, so the round trip checks positions and
    // empty cells as well as values.
    TWorkbook workbook;
    // Sheets are compared by index and by name, so the name's spaces and hyphens must come back
    // unchanged.
    TSheet &stats = workbook.AddSheet(QStringLiteral("pH - H2O"));
    stats.SetText(1, 1, QStringLiteral("Soortnummer"));
    stats.SetText(1, 2, QStringLiteral("Naam"));
    stats.SetNumber(2, 1, 1234);
    stats.SetText(2, 2, QStringLiteral("Achillea millefolium"));
    stats.SetNumber(2, 3, 5.125);
    stats.SetNumber(2, 4, -9999);
    stats.SetNumber(2, 5, 0.1);
    // A very small and a fifteen-digit number check that the writer keeps every significant digit,
    // since ExpectSameWorkbook compares doubles exactly.
    stats.SetNumber(2, 6, 1e-9);
    stats.SetNumber(2, 7, 123456789012345.0);
    stats.SetBoolean(3, 1, true);
    stats.SetBoolean(3, 2, false);
    // Cell (3,3) stays empty between two filled cells, and it must read back as Empty, not as an
    // empty text.
    stats.SetText(3, 4, QStringLiteral("x"));
    stats.SetText(4, 1, QStringLiteral("<a & b> \"c\" 'd'"));
    stats.SetText(4, 2, QStringLiteral("  spaties rond  "));
    stats.SetText(4, 3, QStringLiteral("regel 1\nregel 2\ttab"));
    stats.SetText(4, 4, QStringLiteral("Zoutgehalte é ë ő €"));
    // Text that already looks like an _xHHHH_ escape must be written so that the reader gives back
    // the literal characters rather than decoding them.
    stats.SetText(4, 5, QStringLiteral("_x0041_ blijft letterlijk, _x_ ook"));
    // A carriage return with line feed and a control character below 0x20 have to survive both
    // writing and reading.
    stats.SetText(4, 7, QStringLiteral("cr\r\nen \x01 stuurteken"));
    // A 40-character text is longer than the 31 characters a sheet name may hold; as cell text it
    // must be kept whole.
    stats.SetText(4, 6, QString(40, QLatin1Char('w')));
    // The far cell (7,9) makes RowCount 7 and ColCount 9, so rows 5 and 6 and the columns between
    // are checked as empty.
    stats.SetText(7, 9, QStringLiteral("na een gat"));
    // Characters XML forbids even as references, and one beyond the 16-bit range.
    stats.SetText(5, 1, QStringLiteral("geen teken: ") + QChar(0xFFFE) + QChar(0xFFFF) + QString::fromUtf8(" \xF0\x9F\x8C\xBF"));

    // Fill and font share one colour and the alignment is centred, so all three attributes of one
    // format must come back together.
    TCellFormat greenZero = Fill(0xCCFFCC);       // a 0 that should not show
    greenZero.HasFontColor = true;
    greenZero.FontColor = 0xCCFFCC;
    greenZero.Alignment = THorizontalAlignment::Center;
    // The value 0 is a real number with a format, not an empty cell, and must read back as Number.
    stats.SetNumber(2, 13, 0);
    stats.SetFormat(2, 13, greenZero);
    TCellFormat dark = Fill(0x008000);
    dark.Alignment = THorizontalAlignment::Right;
    // Column 14 lies past the last value column, so only ExpectSameWorkbook's LastFormattedCol
    // reach makes this format part of the comparison.
    stats.SetFormat(2, 14, dark);                  // a coloured empty cell
    TCellFormat blackBold = Fill(0x000000);       // black is a colour too
    blackBold.Bold = true;
    blackBold.HasFontColor = true;
    blackBold.FontColor = 0xFFFFFF;
    blackBold.Alignment = THorizontalAlignment::Left;
    stats.SetFormat(1, 1, blackBold);
    // A format with only Date set, put on a fractional serial number, checks that the writer emits
    // a date number format and the reader recognises it.
    TCellFormat date;                             // a date stays a date
    date.Date = true;
    stats.SetNumber(2, 8, 43599.5);
    stats.SetFormat(2, 8, date);
    TCellFormat greenDate = Fill(0x00FF00);
    greenDate.Date = true;
    // Date and fill on one cell check that the writer combines a number format with a fill in a
    // single style.
    stats.SetNumber(3, 8, 1);
    stats.SetFormat(3, 8, greenDate);
    // Column 2 between the two set widths stays unset; the comparison skips it because its width
    // is negative.
    stats.SetColumnWidth(1, 12);
    stats.SetColumnWidth(3, 30);

    TSheet &second = workbook.AddSheet(QStringLiteral("Kwel - Hogere zandgronden"));
    // 50 rows by 20 columns give 1000 numbers from 0 to 6, for example r=3, c=5 gives 15 % 7 = 1,
    // which is enough rows to exercise the row writer.
    for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 20; ++c)
            second.SetNumber(r, c, (r * c) % 7);

    workbook.AddSheet(QStringLiteral("Leeg"));
    // The index is 1-based, as ActiveSheetIndex is compared, so the second sheet is active, not
    // the first.
    workbook.SetActiveSheet(2);
    return workbook;
}

// Counts are ASSERTed first so that a mismatch stops before the cell loops read positions the
// actual sheet may not have.
void ExpectSameWorkbook(const TWorkbook &expected, const TWorkbook &actual)
{
    ASSERT_EQ(actual.SheetCount(), expected.SheetCount());
    EXPECT_EQ(actual.ActiveSheetIndex(), expected.ActiveSheetIndex());
    for (int s = 1; s <= expected.SheetCount(); ++s) {
        const TSheet &e = expected.Sheet(s);
        const TSheet &a = actual.Sheet(s);
        EXPECT_EQ(a.Name(), e.Name());
        ASSERT_EQ(a.RowCount(), e.RowCount()) << "sheet " << s;
        ASSERT_EQ(a.ColCount(), e.ColCount()) << "sheet " << s;
        // The loops reach past the last value to the last formatted cell, so formats on empty
        // cells such as (2,14) are compared too.
        const int lastRow = std::max(e.RowCount(), e.LastFormattedRow());
        const int lastCol = std::max(e.ColCount(), e.LastFormattedCol());
        for (int r = 1; r <= lastRow; ++r) {
            for (int c = 1; c <= lastCol; ++c) {
                const TCellValue ev = e.Value(r, c);
                const TCellValue av = a.Value(r, c);
                EXPECT_EQ(int(av.Kind), int(ev.Kind)) << "sheet " << s << " cell " << r << "," << c;
                EXPECT_EQ(a.CellText(r, c), e.CellText(r, c)) << "sheet " << s << " cell " << r << "," << c;
                if (ev.Kind == TCellKind::Number) {
                    // Doubles are compared exactly: the writer's text for each number must read
                    // back as the same bit pattern.
                    EXPECT_EQ(av.Number, ev.Number);
                }
                EXPECT_EQ(a.Format(r, c), e.Format(r, c)) << "sheet " << s << " cell " << r << "," << c;
            }
        }
        // Only widths the expected sheet set (zero or more) are compared; unset columns report a
        // negative width and are skipped.
        for (int c = 1; c <= e.ColumnWidthCount(); ++c) {
            if (e.ColumnWidth(c) >= 0) {
                // Widths pass through a unit conversion, so a tolerance of 0.15 of a character is
                // allowed instead of exact equality.
                EXPECT_NEAR(a.ColumnWidth(c), e.ColumnWidth(c), 0.15) << "column " << c;
            }
        }
    }
}

// Both ways of building the package: in memory (shared strings) and streamed row by row
// (inline strings), as large sheets are written.
class WorkbookXlsxRoundTrip : public ::testing::TestWithParam<qint64>
{
};

TEST_P(WorkbookXlsxRoundTrip, EveryCellFormatWidthAndSheetComesBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    TXlsxWriteOptions options;
    // The test parameter is the cell count from which the writer streams; 0 streams every
    // workbook, while 2^40 is never reached, so the build stays in memory.
    options.ConstantMemoryFromCells = GetParam();
    const TWorkbook written = SampleWorkbook();
    // The file path and the buffer path are each round-tripped, so both writer entry points and
    // both reader entry points are covered.
    TXlsxWriter::WriteFile(written, path, options);
    ExpectSameWorkbook(written, TXlsxReader::ReadFile(path));

    // Every zip archive begins with the "PK" signature, which shows that WriteBuffer returns the
    // package itself and not something wrapping it.
    const QByteArray package = TXlsxWriter::WriteBuffer(written, options);
    EXPECT_TRUE(package.startsWith("PK"));
    ExpectSameWorkbook(written, TXlsxReader::ReadBuffer(package));
}

// The name generator maps the two parameters to readable suffixes, so a failure shows which build
// of the package broke.
INSTANTIATE_TEST_SUITE_P(Workbook, WorkbookXlsxRoundTrip, ::testing::Values(qint64(0), qint64(1) << 40),
                         [](const ::testing::TestParamInfo<qint64> &info) {
                             return info.param == 0 ? std::string("Streamed") : std::string("InMemory");
                         });

// The read-back holds each sheet to the characters of the texts written into it, inline or
// shared, with every escape the sample holds read as the character it stands for: the counts
// written pass, one character more or less does not, and names the part that holds the texts.
TEST_P(WorkbookXlsxRoundTrip, TheReadBackCountsTheCharactersOfEverySheetsTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tekst.xlsx"));
    TXlsxWriteOptions options;
    options.ConstantMemoryFromCells = GetParam();
    // WriteFile returns one entry per sheet, in sheet order, holding the number of text characters
    // written to that sheet.
    const TXlsxContents written = TXlsxWriter::WriteFile(SampleWorkbook(), path, options);
    ASSERT_EQ(written.size(), 3);
    // Sheet 1 holds all the sample's texts; sheet 2 holds only numbers, so its count must be
    // exactly zero.
    EXPECT_GT(written[0].Characters, 200);
    EXPECT_EQ(written[1].Characters, 0);
    // An empty message means the package on disk holds exactly the character counts the writer
    // reported.
    EXPECT_EQ(TXlsxWriter::CheckPackage(path, written), QString());

    // Streamed packages keep texts inline in the sheet part; in-memory packages keep them in the
    // shared-strings part, so the message names a different part.
    const QString part = GetParam() == 0 ? QStringLiteral("xl/worksheets/sheet1.xml") : QStringLiteral("xl/sharedStrings.xml");
    // Counts one below and one above the true count must both be reported, so the check is exact
    // equality and not a lower bound.
    for (const int off : {-1, 1}) {
        TXlsxContents wrong = written;
        wrong[0].Characters += off;
        // In the message, the first number is what was found in the package and the second is what
        // was claimed, so the true count comes before the altered one.
        EXPECT_EQ(TXlsxWriter::CheckPackage(path, wrong),
                  QStringLiteral("onderdeel '%1' van het weggeschreven bestand is onvolledig: de teksten van werkblad 1 "
                                 "hebben %2 van de %3 tekens (is de schijf vol?)")
                      .arg(part).arg(written[0].Characters).arg(wrong[0].Characters));
    }
    // Sheet 3 is empty; claiming one character there must produce a message even though no text
    // part for it exists.
    TXlsxContents third = written;
    third[2].Characters = 1;
    EXPECT_TRUE(TXlsxWriter::CheckPackage(path, third).contains(QStringLiteral("werkblad 3 hebben 0 van de 1 tekens")));
}

// The texts of the <v> elements of a sheet of a package, by cell reference.
std::map<std::string, std::string> NumberTexts(const QString &path, int sheet)
{
    std::map<std::string, std::string> texts;
    int error = 0;
    // The package is opened read-only with libzip so that the raw XML can be inspected directly,
    // without going through the reader.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return texts;
    const std::string name = "xl/worksheets/sheet" + std::to_string(sheet) + ".xml";
    zip_stat_t stat;
    EXPECT_EQ(zip_stat(zip, name.c_str(), 0, &stat), 0);
    zip_file_t *file = zip_fopen(zip, name.c_str(), 0);
    // The buffer is sized from zip_stat's uncompressed size, so a single zip_fread reads the whole
    // part.
    std::string xml(stat.size, '\0');
    EXPECT_EQ(zip_fread(file, xml.data(), stat.size), zip_int64_t(stat.size));
    zip_fclose(file);
    zip_discard(zip);
    // A plain substring scan of each <c r="..."> element, with the cell reference taken between
    // the quotes.
    for (size_t at = xml.find("<c r=\""); at != std::string::npos; at = xml.find("<c r=\"", at + 1)) {
        // 6 is the length of `<c r="`, so ref points at the first character of the reference, such
        // as the B of B3.
        const size_t ref = at + 6;
        const size_t end = xml.find('"', ref);
        const size_t close = xml.find("</c>", end);
        const size_t v = xml.find("<v>", end);
        // Only a <v> that comes before this cell's </c> counts, so cells with inline strings,
        // which have no <v>, are left out of the map.
        if (v != std::string::npos && v < close)
            texts[xml.substr(ref, end - ref)] = xml.substr(v + 3, xml.find("</v>", v) - v - 3);
    }
    return texts;
}

// Every number is written as the shortest text that reads back as the same double, in both ways
// of building the package and on any sheet: no 0.9399999999999999 for 0.94.
TEST_P(WorkbookXlsxRoundTrip, NumbersAreWrittenAsTheirShortestText)
{
    // Each case pairs a double with the exact text expected in <v>, exponents included, written
    // uppercase with a sign and at least two digits.
    const struct
    {
        double Value;
        const char *Text;
    } cases[] = {
        {0.94, "0.94"},           {-0.94, "-0.94"},        {0.1 + 0.2, "0.30000000000000004"},
        {2.675, "2.675"},         {5.12, "5.12"},          {1e-05, "1E-05"},
        {123456.789, "123456.789"}, {1e20, "1E+20"},       {42, "42"},
        {-9999, "-9999"},         {4.9e-324, "5E-324"},    {1.7976931348623157e308, "1.7976931348623157E+308"},
        {double(6.3f), "6.300000190734863"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("getallen.xlsx"));
    TXlsxWriteOptions options;
    options.ConstantMemoryFromCells = GetParam();
    TWorkbook workbook;
    // Sheet 1 holds a text that looks like a number; it must stay text, and the numbers under test
    // sit on sheet 2.
    workbook.AddSheet(QStringLiteral("eerste")).SetText(1, 1, QStringLiteral("0.94"));
    TSheet &sheet = workbook.AddSheet(QStringLiteral("getallen"));
    TCellFormat centred;
    centred.Alignment = THorizontalAlignment::Center;
    // Every second case gets a centred format, so numbers with a style index and numbers without
    // one are both checked.
    for (size_t k = 0; k < std::size(cases); ++k) {
        sheet.SetNumber(int(k) + 1, 2, cases[k].Value);
        if (k % 2)
            sheet.SetFormat(int(k) + 1, 2, centred);
    }
    TXlsxWriter::WriteFile(workbook, path, options);

    // The raw <v> texts are read before ReadFile, to check the written text itself and not merely
    // that the value reads back equal.
    const std::map<std::string, std::string> texts = NumberTexts(path, 2);
    const TWorkbook read = TXlsxReader::ReadFile(path);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string ref = "B" + std::to_string(k + 1);
        EXPECT_EQ(texts.count(ref) ? texts.at(ref) : std::string("<none>"), std::string(cases[k].Text)) << ref;
        // The read-back must equal the original double exactly, including the float-widened 6.3f
        // and the smallest subnormal.
        EXPECT_EQ(read.Sheet(2).Number(int(k) + 1, 2), cases[k].Value) << ref;
    }
    EXPECT_EQ(read.Sheet(1).Text(1, 1), QStringLiteral("0.94"));
    // B2 is case index 1, which is odd, so it received the centred format, and that format must
    // survive.
    EXPECT_EQ(read.Sheet(2).Format(2, 2).Alignment, THorizontalAlignment::Center);

    // Through the buffer of a protected workbook as well.
    EXPECT_EQ(TXlsxReader::ReadBuffer(TXlsxWriter::WriteBuffer(workbook, options)).Sheet(2).Number(1, 2), 0.94);
}

// Every part of a package in its order: its name, its unpacked bytes and its compressed size.
struct TPart
{
    // Part name as stored in the zip directory, kept in directory order so that two packages can
    // be compared part by part.
    std::string Name;
    // Uncompressed content; for docProps/core.xml the timestamps are removed, so that two saves
    // can compare equal.
    std::string Bytes;
    // Compressed size from zip_stat, which is the only field expected to vary with the compression
    // level.
    zip_uint64_t Packed = 0;
};

// Reads every part of a package into memory, in directory order, for a byte-by-byte comparison
// between packages.
std::vector<TPart> Parts(const QString &path)
{
    std::vector<TPart> parts;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        // stat.name points into libzip's archive, so it is copied into a std::string before the
        // archive is discarded.
        TPart part{stat.name, std::string(stat.size, '\0'), stat.comp_size};
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, part.Bytes.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        // The one thing that changes from save to save: the time the package was made.
        if (part.Name == "docProps/core.xml")
            part.Bytes = std::regex_replace(part.Bytes, std::regex("<dcterms:(created|modified)[^<]*</dcterms:\\w+>"), "");
        parts.push_back(std::move(part));
    }
    zip_discard(zip);
    return parts;
}

// The level decides how small the sheets whose number texts are put right become, and nothing of
// what is in them. libzip keeps the level of a part it already holds unless the part is handed
// over compressed, which the fast levels therefore show.
TEST(WorkbookXlsx, TheCompressionLevelChangesOnlyTheSizeOfTheSheets)
{
    // One sheet with 3000 rows of a text and seven numbers is large enough that the compression
    // levels give clearly different sizes.
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Stats"));
    // For example, r=47 and c=2 give 94 % 1000 = 94, so the cell holds 94 / 100.0, which is 0.94,
    // the value checked below.
    for (int r = 1; r <= 3000; ++r) {
        sheet.SetText(r, 1, QStringLiteral("Soort %1").arg(r % 97));
        for (int c = 2; c <= 8; ++c)
            sheet.SetNumber(r, c, (r * c % 1000) / 100.0); // 0.94 and its like need their texts put right
    }
    QTemporaryDir dir;
    // The parts of each package, keyed by the compression level that wrote it.
    std::map<int, std::vector<TPart>> byLevel;
    for (const int level : {1, 4, 9}) {
        const QString path = dir.filePath(QStringLiteral("niveau%1.xlsx").arg(level));
        TXlsxWriteOptions options;
        options.CompressionLevel = level;
        TXlsxWriter::WriteFile(workbook, path, options);
        byLevel[level] = Parts(path);
        // A number whose shortest text differs from its naive printing has to read back exactly at
        // every level.
        EXPECT_EQ(TXlsxReader::ReadFile(path).Sheet(1).Number(47, 2), 0.94) << level;
    }
    const std::vector<TPart> &fast = byLevel[1];
    const std::vector<TPart> &best = byLevel[9];
    ASSERT_EQ(fast.size(), best.size());
    // Starts at fast.size(), one past any index, so the ASSERT below fails if the sheet part is
    // never found.
    size_t sheetPart = fast.size();
    for (size_t k = 0; k < fast.size(); ++k) {
        EXPECT_EQ(fast[k].Name, best[k].Name);
        // Uncompressed bytes must match for every part between levels 1, 4 and 9; only the packing
        // may differ.
        EXPECT_TRUE(fast[k].Bytes == best[k].Bytes) << fast[k].Name;
        EXPECT_TRUE(byLevel[4][k].Bytes == best[k].Bytes) << fast[k].Name;
        if (fast[k].Name == "xl/worksheets/sheet1.xml")
            sheetPart = k;
    }
    ASSERT_LT(sheetPart, fast.size());
    // The compressed size of the sheet part must strictly shrink from level 1 to 4 to 9, which
    // shows the level was really applied.
    EXPECT_GT(fast[sheetPart].Packed, byLevel[4][sheetPart].Packed);
    EXPECT_GT(byLevel[4][sheetPart].Packed, best[sheetPart].Packed);
}

TEST(WorkbookXlsx, ValuesAnXlsxCannotHoldAndSheetNamesExcelRefusesAreMadeAcceptable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.xlsx"));
    TWorkbook workbook;
    // The sheet name holds "/", ":", "[" and "]", each of which is read back as "_".
    TSheet &a = workbook.AddSheet(QStringLiteral("GVG / GLG: [cm]"));
    // NaN and infinity cannot be stored as xlsx numbers; they come back as the texts "NAN" and
    // "-INF".
    a.SetNumber(1, 1, std::numeric_limits<double>::quiet_NaN());
    a.SetNumber(1, 2, -std::numeric_limits<double>::infinity());
    workbook.AddSheet(QStringLiteral("Trofie"));
    // It differs from "Trofie" only in case, so it is seen as a duplicate and receives the suffix
    // " (2)".
    workbook.AddSheet(QStringLiteral("TROFIE"));
    // 40 characters are cut down to the 31 that a sheet name may hold.
    workbook.AddSheet(QString(40, QLatin1Char('n')));
    // The non-character U+FFFF is replaced by "_" in the name.
    workbook.AddSheet(QStringLiteral("Kwel") + QChar(0xFFFF));
    TXlsxWriter::WriteFile(workbook, path);

    const TWorkbook read = TXlsxReader::ReadFile(path);
    EXPECT_EQ(read.Sheet(1).Name(), QStringLiteral("GVG _ GLG_ _cm_"));
    EXPECT_EQ(read.Sheet(1).CellText(1, 1), QStringLiteral("NAN"));
    EXPECT_EQ(read.Sheet(1).CellText(1, 2), QStringLiteral("-INF"));
    EXPECT_EQ(read.Sheet(2).Name(), QStringLiteral("Trofie"));
    EXPECT_EQ(read.Sheet(3).Name(), QStringLiteral("TROFIE (2)"));
    EXPECT_EQ(read.Sheet(4).Name(), QString(31, QLatin1Char('n')));
    EXPECT_EQ(read.Sheet(5).Name(), QStringLiteral("Kwel_"));
}

// ---- the atomic save ------------------------------------------------------------------------

QStringList FilesIn(const QString &folder)
{
    // Hidden files are listed too, so that a leftover dot-named temporary file would fail the
    // comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Every failing save must throw, keep the previous file byte for byte, and leave only that file in
// the folder.
TEST(WorkbookXlsx, AFailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.xlsx"));
    TWorkbook good;
    good.AddSheet().SetText(1, 1, QStringLiteral("oud"));
    TXlsxWriter::WriteFile(good, path);
    // The old package's bytes, captured once, against which every failed save is compared.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    TWorkbook tooWide;   // more columns than an xlsx sheet has
    // Column 16385 is one past the 16384 columns an xlsx sheet allows.
    tooWide.AddSheet().SetNumber(1, 16385, 1);
    TWorkbook tooLong;   // a text longer than a cell holds
    // 40000 characters exceed the 32767 that Excel allows in a cell.
    tooLong.AddSheet().SetText(1, 1, QString(40000, QLatin1Char('a')));
    TXlsxWriteOptions streamed;   // the streamed mode keeps temporary files of its own
    streamed.ConstantMemoryFromCells = 0;
    // Both builds of the package are covered: the in-memory one fails on each workbook, and the
    // streamed one on the long text.
    const std::pair<const TWorkbook *, TXlsxWriteOptions> failing[] = {
        {&tooWide, TXlsxWriteOptions()}, {&tooLong, TXlsxWriteOptions()}, {&tooLong, streamed}};
    for (const auto &bad : failing) {
        try {
            // The file is only replaced after the whole package has been written, so a throw must
            // leave the old file untouched.
            TXlsxWriter::WriteFile(*bad.first, path, bad.second);
            ADD_FAILURE() << "the save should fail";
        } catch (const EKorvalenError &e) {
            // The message starts with the Dutch text "the file cannot be saved" followed by the
            // path; the reason after the colon is not checked.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ").arg(path)))
                << e.Message().toStdString();
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        // Neither the writer's temporary file nor the streamed mode's own temporary files may
        // remain after a failure.
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("project.xlsx")});
    }
    EXPECT_EQ(TXlsxReader::ReadFile(path).Sheet(1).CellText(1, 1), QStringLiteral("oud"));

    // A successful save replaces the file.
    good.Sheet(1).SetText(1, 1, QStringLiteral("nieuw"));
    // A successful streamed save must replace the file in place and also clean up after itself.
    TXlsxWriter::WriteFile(good, path, streamed);
    EXPECT_EQ(TXlsxReader::ReadFile(path).Sheet(1).CellText(1, 1), QStringLiteral("nieuw"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("project.xlsx")});

    // Saving into a folder that does not exist fails with the same error type instead of creating
    // the folder.
    EXPECT_THROW(TXlsxWriter::WriteFile(good, dir.filePath(QStringLiteral("geen/map/x.xlsx"))), EKorvalenError);
}

// ---- a package written by another program ---------------------------------------------------

const char *ContentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

// Points the package at xl/workbook.xml, through which every other part is found.
const char *RootRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";

// activeTab is 0-based, so the second sheet is active; sheet names are entity-escaped, so
// "A&amp;B" reads as "A&B".
const char *WorkbookXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
          xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <bookViews><workbookView activeTab="1"/></bookViews>
  <sheets>
    <sheet name="Vegetatie" sheetId="1" r:id="rId7"/>
    <sheet name="A&amp;B" sheetId="2" r:id="rId8"/>
  </sheets>
</workbook>)";

// The IDs are out of order and one target is absolute from the package root, so the reader must
// resolve sheets by r:id and both kinds of path.
const char *WorkbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/second.xml"/>
  <Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/first.xml"/>
  <Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
  <Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

// Plain, rich (with a phonetic run that is no part of the text), escaped and empty items.
const char *SharedStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">
  <si><t>_KORVALEN2_</t></si>
  <si><r><rPr><b/></rPr><t>Calluna </t></r><r><t xml:space="preserve">vulgaris</t></r><rPh sb="0" eb="1"><t>KANA</t></rPh></si>
  <si><t>a &lt; b &amp;&#x20AC;&#233;_x000D_</t></si>
  <si><t/></si>
  <si><t>Struikhei</t></si>
</sst>)";

// The cell style's xf points at a bold font with an ARGB colour and a solid fill; the leading FF
// alpha byte has to be dropped when read.
const char *Styles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <fonts count="2">
    <font><sz val="11"/><color theme="1"/><name val="Calibri"/></font>
    <font><b/><sz val="11"/><color rgb="FFFF0000"/><name val="Calibri"/></font>
  </fonts>
  <fills count="3">
    <fill><patternFill patternType="none"/></fill>
    <fill><patternFill patternType="gray125"/></fill>
    <fill><patternFill patternType="solid"><fgColor rgb="FF33CC33"/><bgColor indexed="64"/></patternFill></fill>
  </fills>
  <cellStyleXfs count="1"><xf numFmtId="0" fontId="1" fillId="2"/></cellStyleXfs>
  <cellXfs count="3">
    <xf numFmtId="0" fontId="0" fillId="0" xfId="0"/>
    <xf numFmtId="0" fontId="1" fillId="2" xfId="0" applyFont="1" applyFill="1" applyAlignment="1"><alignment horizontal="center"/></xf>
    <xf numFmtId="14" fontId="0" fillId="0" xfId="0"/>
  </cellXfs>
</styleSheet>)";

// Shared and inline strings, Booleans, errors, formula results, a formula without a cached
// value, numbers in exponent form, cells and rows without positions, a comment, CDATA.
const char *FirstSheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <dimension ref="A1:E6"/>
  <cols><col min="2" max="3" width="20.7109375" customWidth="1"/></cols>
  <sheetData>
    <row r="1" spans="1:5"><c r="A1" t="s"><v>0</v></c><c r="C1" s="1"><v>12</v></c><c r="D1" t="inlineStr"><is><t>inline &amp; "tekst"</t></is></c><c r="E1" s="1"/></row>
    <row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="s"><v>3</v></c><c r="C2"><v>1.5E-3</v></c><c r="D2" t="b"><v>1</v></c><c r="E2" t="b"><v>0</v></c></row>
    <!-- a comment between rows <row r="9"> -->
    <row r="4"><c t="s"><v>2</v></c><c t="e"><f>1/0</f><v>#DIV/0!</v></c><c t="str"><f>A1&amp;"x"</f><v>_KORVALEN2_x</v></c><c><f>SUM(C1:C2)</f><v>12.0015</v></c><c><f>NOW()</f></c></row>
    <row><c r="A5" t="inlineStr"><is><r><t>rijk</t></r><r><t><![CDATA[ <ge>cdata ]]></t></r></is></c><c r="B5" s="2"><v>44377</v></c></row>
    <row r="6" customHeight="1" ht="20"><c r="AA6"><v>-0.25</v></c></row>
  </sheetData>
  <mergeCells count="1"><mergeCell ref="A1:B1"/></mergeCells>
</worksheet>)";

// Element names with a namespace prefix, as some libraries write them.
const char *SecondSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <x:sheetData>
    <x:row r="2"><x:c r="B2" t="s"><x:v>4</x:v></x:c><x:c r="C2"><x:v>7</x:v></x:c></x:row>
  </x:sheetData>
</x:worksheet>)";

// Every cell, format and width of the hand-made package must read back as the expectation table
// says.
TEST(WorkbookXlsx, APackageWrittenByAnotherProgramIsReadCompletely)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.xlsx"));
    // The shared strings and the sheets have names of their own, so they can only be found through
    // the relationships.
    ASSERT_TRUE(WriteZip(path, {{"[Content_Types].xml", ContentTypes}, {"_rels/.rels", RootRels},
                    {"xl/workbook.xml", WorkbookXml}, {"xl/_rels/workbook.xml.rels", WorkbookRels},
                    {"xl/strings.xml", SharedStrings}, {"xl/styles.xml", Styles},
                    {"xl/worksheets/first.xml", FirstSheet}, {"xl/worksheets/second.xml", SecondSheet}}));

    const TWorkbook workbook = TXlsxReader::ReadFile(path);
    ASSERT_EQ(workbook.SheetCount(), 2);
    // activeTab="1" is 0-based, so the active sheet is the second, which is index 2 in the 1-based
    // API.
    EXPECT_EQ(workbook.ActiveSheetIndex(), 2);
    const TSheet &s = workbook.Sheet(1);
    EXPECT_EQ(s.Name(), QStringLiteral("Vegetatie"));
    EXPECT_EQ(workbook.Sheet(2).Name(), QStringLiteral("A&B"));
    EXPECT_EQ(s.RowCount(), 6);
    // AA6 is the last cell: A to Z are 26 columns, so AA is column 27.
    EXPECT_EQ(s.ColCount(), 27);

    // A cell or row without an r attribute takes the position after the previous one; for example,
    // row 4's cells fill columns 1 to 5 in order.
    const struct { int Row, Col; TCellKind Kind; const char *Text; } cells[] = {
        {1, 1, TCellKind::Text, "_KORVALEN2_"},
        {1, 2, TCellKind::Empty, ""},
        {1, 3, TCellKind::Number, "12"},
        {1, 4, TCellKind::Text, "inline & \"tekst\""},
        {1, 5, TCellKind::Empty, ""},
        {2, 1, TCellKind::Text, "Calluna vulgaris"},
        {2, 2, TCellKind::Empty, ""},            // the empty shared string
        {2, 3, TCellKind::Number, "0.0015"},
        {2, 4, TCellKind::Boolean, "TRUE"},
        {2, 5, TCellKind::Boolean, "FALSE"},
        {3, 1, TCellKind::Empty, ""},
        {4, 1, TCellKind::Text, "a < b &\u20AC\u00E9\r"},
        {4, 2, TCellKind::Text, "#DIV/0!"},
        {4, 3, TCellKind::Text, "_KORVALEN2_x"},
        {4, 4, TCellKind::Number, "12.0015"},
        {4, 5, TCellKind::Empty, ""},            // a formula never calculated
        {5, 1, TCellKind::Text, "rijk <ge>cdata "},
        {5, 2, TCellKind::Number, "44377"},      // a date stays its serial number
        {6, 27, TCellKind::Number, "-0.25"},
    };
    // Kind is checked alongside the text so that an empty text and an Empty cell cannot be
    // mistaken for each other.
    for (const auto &c : cells) {
        EXPECT_EQ(int(s.Kind(c.Row, c.Col)), int(c.Kind)) << c.Row << "," << c.Col;
        EXPECT_EQ(s.CellText(c.Row, c.Col), QString::fromUtf8(c.Text)) << c.Row << "," << c.Col;
    }

    // The format of style 1: fill 2, font 1 (bold, with its ARGB colour minus alpha), centred
    // alignment.
    TCellFormat styled = Fill(0x33CC33);
    styled.Bold = true;
    styled.HasFontColor = true;
    styled.FontColor = 0xFF0000;
    styled.Alignment = THorizontalAlignment::Center;
    EXPECT_EQ(s.Format(1, 3), styled);
    // E1 has a style but no <v>, and it must still carry the full format.
    EXPECT_EQ(s.Format(1, 5), styled) << "a formatted empty cell keeps its format";
    TCellFormat date;
    date.Date = true;
    EXPECT_EQ(s.Format(5, 2), date) << "of the number formats only a date's is kept";
    // The stored width 20.7109375 must read back within 0.01 of 20, for both columns of the <col>
    // range from 2 to 3.
    EXPECT_NEAR(s.ColumnWidth(2), 20, 0.01);
    EXPECT_NEAR(s.ColumnWidth(3), 20, 0.01);
    // Column 1 has no <col> entry, so its width reports as unset, that is, negative.
    EXPECT_LT(s.ColumnWidth(1), 0);

    // The second sheet uses prefixed element names and still resolves shared string index 4 and
    // the number.
    EXPECT_EQ(workbook.Sheet(2).CellText(2, 2), QStringLiteral("Struikhei"));
    EXPECT_EQ(workbook.Sheet(2).Number(2, 3), 7);
}

// A package by another program whose only sheet holds the number 43599 in row 1, one cell per
// number format id, with the workbook's own format codes given as (id, code).
TSheet ReadNumberFormats(const QString &path, const std::vector<std::pair<int, QString>> &codes,
                         const std::vector<int> &ids)
{
    // Format codes are HTML-escaped, so quotes and backslashes in codes survive inside the
    // formatCode attribute.
    QString numFmts;
    for (const auto &[id, code] : codes)
        numFmts += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(id).arg(code.toHtmlEscaped());
    // xf 0 is a plain default, so the cell with s="k+1" uses the xf built for ids[k].
    QString xfs = QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\"/>");
    QString cells;
    for (size_t k = 0; k < ids.size(); ++k) {
        xfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\" fillId=\"0\" applyNumberFormat=\"1\"/>").arg(ids[k]);
        // The cells have no r attribute, so the k-th cell falls in column k+1, matching its xf.
        cells += QStringLiteral("<c s=\"%1\"><v>43599</v></c>").arg(k + 1);
    }
    const QByteArray styles =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<numFmts>%1</numFmts><fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
                       "<cellXfs>%2</cellXfs></styleSheet>")
            .arg(numFmts, xfs)
            .toUtf8();
    const QByteArray sheet =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\">%1</row></sheetData></worksheet>")
            .arg(cells)
            .toUtf8();
    // Only styles and the first sheet change; the other parts are the same as in the hand-made
    // package.
    EXPECT_TRUE(WriteZip(path, {{"[Content_Types].xml", ContentTypes}, {"_rels/.rels", RootRels},
                    {"xl/workbook.xml", WorkbookXml}, {"xl/_rels/workbook.xml.rels", WorkbookRels},
                    {"xl/strings.xml", SharedStrings}, {"xl/styles.xml", styles.toStdString()},
                    {"xl/worksheets/first.xml", sheet.toStdString()}, {"xl/worksheets/second.xml", SecondSheet}}));
    // Returns a copy of the sheet, since the workbook read here does not outlive this function.
    return TXlsxReader::ReadFile(path).Sheet(1);
}

// Which number formats make a number a date: the built-in date formats, and the workbook's own
// codes with a day, a year or a month that is no minute. Quoted and escaped texts, bracketed
// parts and the characters after "_" and "*" are no placeholders.
TEST(WorkbookXlsx, ANumberIsADateOnlyWhenItsFormatShowsOne)
{
    // For each number format, whether the reader marks the cell as a date; Id and Code match how
    // the format is declared.
    const struct
    {
        int Id;
        const char *Code; // nullptr: a built-in format
        bool Date;
    } cases[] = {
        {0, nullptr, false},       {1, nullptr, false},
        {14, nullptr, true},       {17, nullptr, true},
        {18, nullptr, false},      {20, nullptr, false},
        {22, nullptr, true},       {46, nullptr, false},
        {49, nullptr, false},      {164, "d-m-yyyy", true},
        {165, "[$-413]dddd d mmmm yyyy", true}, {166, "mmm", true},
        {167, "mm:ss", false},     {168, "[h]:mm", false},
        {169, "h:mm AM/PM", false}, {170, "0.00", false},
        {171, "\"dag \"0", false}, {172, "0\\d", false},
        {173, "[Red]#,##0", false}, {174, "General", false},
        {175, "0.00E+00", false},  {176, "_d0", false},
        {177, "@", false},         {178, "yy", true},
        {179, "yyyy\\/mm\\/dd", true},
    };
    std::vector<std::pair<int, QString>> codes;
    std::vector<int> ids;
    for (const auto &c : cases) {
        if (c.Code)
            codes.emplace_back(c.Id, QString::fromUtf8(c.Code));
        ids.push_back(c.Id);
    }
    QTemporaryDir dir;
    // All cases go into one package: the case at index k lands in column k+1 with format id Id.
    const TSheet s = ReadNumberFormats(dir.filePath(QStringLiteral("formats.xlsx")), codes, ids);
    int col = 0;
    for (const auto &c : cases) {
        ++col;
        EXPECT_EQ(s.Format(1, col).Date, c.Date) << c.Id << " " << (c.Code ? c.Code : "(built-in)");
        // The format only changes the Date flag; the value 43599 is read unchanged whatever the
        // format.
        EXPECT_EQ(s.Number(1, col), 43599) << "the number itself stays";
    }

    // A workbook may give a built-in id a code of its own; that code is what it shows.
    const TSheet own =
        ReadNumberFormats(dir.filePath(QStringLiteral("own.xlsx")), {{14, QStringLiteral("0.00")}}, {14});
    // Id 14 is a built-in date format, but a code of the workbook's own for that id overrides it.
    EXPECT_FALSE(own.Format(1, 1).Date);
}

// A workbook may count its days from 1 January 1904 (Mac Excel's default for years): its day
// numbers read as the days they mean, kept as the days from 1899 that every other workbook
// counts, so that a saved workbook means the same days. A cell typed as an ISO 8601 date is a
// date whatever the system; elapsed times and numbers without a date format are no days.
TEST(WorkbookXlsx, DatesReadAsTheDaysTheyMeanInEitherDateSystem)
{
    // xf 1 uses built-in date format 14 and xf 2 an elapsed-time code, so A1 is a date while C1 is
    // not.
    const char *styles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
  <numFmts count="1"><numFmt numFmtId="164" formatCode="[h]:mm"/></numFmts>
  <fonts count="1"><font/></fonts><fills count="1"><fill/></fills>
  <cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs>
</styleSheet>)";
    // D1 to G1 are typed t="d": two ISO dates, one ISO time alone, and one date that is not ISO
    // 8601.
    const char *sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
  <row r="1"><c r="A1" s="1"><v>42735</v></c><c r="B1"><v>42735</v></c><c r="C1" s="2"><v>1.5</v></c>
    <c r="D1" t="d"><v>2021-01-01</v></c><c r="E1" t="d" s="1"><v>2021-01-01T12:00:00Z</v></c>
    <c r="F1" t="d"><v>13:30:00</v></c><c r="G1" t="d"><v>31-12-2021</v></c></row>
</sheetData></worksheet>)";
    // Each case changes only workbookPr, and with it the date system the workbook declares.
    const struct
    {
        const char *Name;
        const char *Properties; // the workbook's workbookPr element
        double FirstDay;        // A1 as read
    } cases[] = {
        {"1900, not said", "", 42735},
        {"1900, said", R"(<workbookPr date1904="0"/>)", 42735},
        {"1904 as 1", R"(<workbookPr date1904="1"/>)", 44197},
        {"1904 as true", R"(<workbookPr defaultThemeVersion="124226" date1904="true"/>)", 44197},
    };
    QTemporaryDir dir;
    // Every case rewrites the same two file names, so each read sees only the package that this
    // case wrote.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The workbook XML is built per case to insert its workbookPr; WorkbookRels also names a
        // shared-strings part that this package does not include.
        const std::string workbookXml = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
          xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)")
                                        + c.Properties + R"(<sheets><sheet name="Datums" sheetId="1" r:id="rId7"/></sheets></workbook>)";
        const QString path = dir.filePath(QStringLiteral("datums.xlsx"));
        ASSERT_TRUE(WriteZip(path, {{"[Content_Types].xml", ContentTypes}, {"_rels/.rels", RootRels},
                        {"xl/workbook.xml", workbookXml}, {"xl/_rels/workbook.xml.rels", WorkbookRels},
                        {"xl/styles.xml", styles}, {"xl/worksheets/first.xml", sheet}}));
        const QString saved = dir.filePath(QStringLiteral("opgeslagen.xlsx"));
        // The workbook is read, then written again, so that the saved copy's date system can be
        // checked against the original.
        TXlsxWriter::WriteFile(TXlsxReader::ReadFile(path), saved);
        // Read back, the saved workbook means the same days: it counts from 1899, as its day
        // numbers do (were it to say 1904, they would move four years on).
        for (const QString &file : {path, saved}) {
            // In the 1904 system, 42735 reads as 42735 + 1462 = 44197, the same day counted from
            // 1899.
            const TSheet s = TXlsxReader::ReadFile(file).Sheet(1);
            // The expected cells, the same for both files and every date system; only A1's number
            // depends on the case.
            const struct
            {
                int Col;
                TCellKind Kind;
                double Number;
                bool Date;
            } cells[] = {
                {1, TCellKind::Number, c.FirstDay, true},
                {2, TCellKind::Number, 42735, false},
                {3, TCellKind::Number, 1.5, false},
                {4, TCellKind::Number, 44197, true},
                {5, TCellKind::Number, 44197.5, true},
                {6, TCellKind::Number, 0.5625, false},
                {7, TCellKind::Text, 0, false},
            };
            for (const auto &cell : cells) {
                SCOPED_TRACE(testing::Message() << file.toStdString() << " column " << cell.Col);
                EXPECT_EQ(int(s.Kind(1, cell.Col)), int(cell.Kind));
                // The ISO cells give 44197 in every case, while E1's 12:00 adds half a day and
                // F1's 13:30 is 13.5 / 24 = 0.5625.
                EXPECT_DOUBLE_EQ(s.Number(1, cell.Col), cell.Number);
                EXPECT_EQ(s.Format(1, cell.Col).Date, cell.Date);
            }
            // A date written day-first is not ISO 8601, so it stays a text, character for
            // character.
            EXPECT_EQ(s.CellText(1, 7), QStringLiteral("31-12-2021"));
        }
    }
}

// The reader scans large parts in pieces. With tiny pieces every tag, text run, comment and
// CDATA section of the hand-made package falls across a boundary at some offset; the result
// must not change.
TEST(WorkbookXlsx, TheScannerGivesTheSameCellsWhereverItsBufferEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.xlsx"));
    // Without [Content_Types].xml, which shows that the reader does not need it to find the parts.
    ASSERT_TRUE(WriteZip(path, {{"_rels/.rels", RootRels}, {"xl/workbook.xml", WorkbookXml},
                    {"xl/_rels/workbook.xml.rels", WorkbookRels}, {"xl/strings.xml", SharedStrings},
                    {"xl/styles.xml", Styles}, {"xl/worksheets/first.xml", FirstSheet},
                    {"xl/worksheets/second.xml", SecondSheet}}));
    // The reference result, read with the default buffer size.
    const TWorkbook expected = TXlsxReader::ReadFile(path);
    // The destructor restores a 1 MiB buffer even when an ASSERT returns early, so later tests
    // never run with a tiny buffer.
    struct TRestore { ~TRestore() { TXlsxReader::SetScanBufferSize(size_t(1) << 20); } } restore;
    // Every size from 16 to 400 bytes moves the buffer's end across each construct of the small
    // parts.
    for (size_t size = 16; size <= 400; ++size) {
        TXlsxReader::SetScanBufferSize(size);
        // A new full read at this size, compared cell by cell against the reference.
        const TWorkbook small = TXlsxReader::ReadFile(path);
        for (int s = 1; s <= 2; ++s) {
            const TSheet &e = expected.Sheet(s);
            const TSheet &a = small.Sheet(s);
            // Row and column counts must match first, or the cell loop would read positions the
            // small result lacks.
            ASSERT_EQ(a.RowCount(), e.RowCount()) << size;
            ASSERT_EQ(a.ColCount(), e.ColCount()) << size;
            for (int r = 1; r <= e.RowCount(); ++r)
                for (int c = 1; c <= e.ColCount(); ++c)
                    ASSERT_EQ(a.CellText(r, c), e.CellText(r, c)) << "buffer " << size << " cell " << r << "," << c;
        }
    }
}

// Every kind of unreadable input must throw EKorvalenError with a message that starts with the
// path.
TEST(WorkbookXlsx, DamagedOrForeignInputFailsWithAMessage)
{
    QTemporaryDir dir;
    // A tab-separated text file given an xlsx name: it is not a zip archive at all.
    const QString text = dir.filePath(QStringLiteral("tekst.xlsx"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Releve nr\t1\t2\n");
    }
    // A valid zip archive with no relationship to a workbook.
    const QString noWorkbook = dir.filePath(QStringLiteral("leeg.xlsx"));
    ASSERT_TRUE(WriteZip(noWorkbook, {{"readme.txt", "niets"}}));
    // The first sheet's XML is cut after 700 bytes, in the middle of the cell data.
    const QString cutSheet = dir.filePath(QStringLiteral("afgebroken.xlsx"));
    ASSERT_TRUE(WriteZip(cutSheet, {{"_rels/.rels", RootRels}, {"xl/workbook.xml", WorkbookXml},
                        {"xl/_rels/workbook.xml.rels", WorkbookRels}, {"xl/strings.xml", SharedStrings},
                        {"xl/worksheets/first.xml", std::string(FirstSheet).substr(0, 700)},
                        {"xl/worksheets/second.xml", SecondSheet}}));
    const QString badIndex = dir.filePath(QStringLiteral("index.xlsx"));
    // Shared string index 99 points past the five items in SharedStrings.
    ASSERT_TRUE(WriteZip(badIndex, {{"_rels/.rels", RootRels}, {"xl/workbook.xml", WorkbookXml},
                        {"xl/_rels/workbook.xml.rels", WorkbookRels}, {"xl/strings.xml", SharedStrings},
                        {"xl/worksheets/first.xml", R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>99</v></c></row></sheetData></worksheet>)"},
                        {"xl/worksheets/second.xml", SecondSheet}}));

    // A missing path is included, so a failure to open counts as a read error with the same
    // message.
    const QString paths[] = {dir.filePath(QStringLiteral("bestaat-niet.xlsx")), text, noWorkbook, cutSheet, badIndex};
    for (const QString &path : paths) {
        try {
            TXlsxReader::ReadFile(path);
            ADD_FAILURE() << "read should fail: " << path.toStdString();
        } catch (const EKorvalenError &e) {
            // The message starts with the Dutch text "the file cannot be read" followed by the
            // path.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bestand '%1' kan niet worden gelezen: ").arg(path)))
                << e.Message().toStdString();
        }
    }
    // The zip local-header signature followed by garbage must also be rejected when read from a
    // buffer.
    EXPECT_THROW(TXlsxReader::ReadBuffer(QByteArray("PK\x03\x04 kapot")), EKorvalenError);
}

// Workbooks are written on several threads at once, and libxlsxwriter takes each package's
// creation time from gmtime(): the gmtime it finds must not hand two threads the same buffer.
TEST(WorkbookXlsx, TheCreationTimeOfEachThreadsWorkbookIsItsOwn)
{
    using TGmtime = struct tm *(*)(const time_t *);
    // With RTLD_DEFAULT, dlsym returns the first gmtime in the global lookup order, the same one
    // that an unqualified call from the library binds to.
    const auto libraryGmtime = reinterpret_cast<TGmtime>(dlsym(RTLD_DEFAULT, "gmtime"));
    ASSERT_NE(libraryGmtime, nullptr);
    // Two distinct times, so a shared result buffer would show as a changed tm_year.
    const time_t first = 86400 * 365;   // 1971
    const time_t second = 86400 * 3650; // 1979
    // Thread a's result pointer, read again only after thread b's call has finished.
    struct tm *firstResult = nullptr;
    int firstYearAfterwards = 0;
    // The mutex, the condition variable and step force the order: a calls, then b calls, then a
    // reads its result.
    std::mutex lock;
    std::condition_variable turn;
    int step = 0;
    std::thread a([&] {
        firstResult = libraryGmtime(&first);
        std::unique_lock<std::mutex> guard(lock);
        step = 1;
        turn.notify_all();
        turn.wait(guard, [&] { return step == 2; });
        // If the second call had reused a's buffer, this would read the second time's year.
        firstYearAfterwards = firstResult->tm_year;
    });
    std::thread b([&] {
        std::unique_lock<std::mutex> guard(lock);
        // Waits for a's call, so the two calls cannot overlap, and the check concerns buffer
        // reuse, not a race.
        turn.wait(guard, [&] { return step == 1; });
        // Every thread must get its own storage from this gmtime, so the second result may not be
        // the first thread's pointer.
        EXPECT_NE(libraryGmtime(&second), firstResult);
        step = 2;
        turn.notify_all();
    });
    a.join();
    b.join();
    // tm_year counts years from 1900, so 71 shows that a's result still holds its own time after
    // b's call.
    EXPECT_EQ(firstYearAfterwards, 71);
}

} // namespace
