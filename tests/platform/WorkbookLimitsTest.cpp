// Workbooks made to hurt: cells beyond the last row or column of a sheet, values that are no
// numbers, oversized texts, more sheets than anyone keeps. Each is refused with a message naming
// the file, or read as what it is, never as gigabytes of empty cells.
#include "KorvalenError.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "XlsxReader.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Fixture files are located relative to this source file's folder through __FILE__, under
// ../data/bad-inputs.
QString BadInput(const char *name)
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/bad-inputs/"))
           + QString::fromLatin1(name);
}

// A package of one sheet whose sheetData is `cells`, or of the given sheet entries.
void WriteSheetPackage(const QString &path, const std::string &sheetData, int sheets = 1)
{
    // Every sheet entry gets its own rId and relationship, but all of them point at the same
    // worksheets/sheet1.xml, so thousands of sheets cost one part; the package holds just these
    // three entries.
    std::string entries;
    std::string rels;
    for (int s = 1; s <= sheets; ++s) {
        entries += "<sheet name=\"S" + std::to_string(s) + "\" sheetId=\"" + std::to_string(s) + "\" r:id=\"rId"
                   + std::to_string(s) + "\"/>";
        rels += "<Relationship Id=\"rId" + std::to_string(s)
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet1.xml\"/>";
    }
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on and then
    // fails when it reads the file.
    ASSERT_TRUE(WriteZip(path, {{"xl/workbook.xml",
                     "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                     "<sheets>" + entries + "</sheets></workbook>"},
                    {"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"},
                    {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}}));
}

// The workbook of one sheet holding sheetData, as the reader gives it.
TWorkbook ReadSheetData(const std::string &sheetData)
{
    // The temporary folder is removed when this returns; the workbook returned is already in
    // memory and needs no file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blad.xlsx"));
    WriteSheetPackage(path, sheetData);
    return LoadWorkbook(path);
}

// Returns an empty string when the load succeeds, so a test that expects an error fails on the
// comparison instead of on an uncaught exception.
QString ReadFailure(const QString &path)
{
    try {
        LoadWorkbook(path);
    } catch (const EKorvalenError &e) {
        return e.Message();
    }
    return QString();
}

TEST(WorkbookLimits, CellsBeyondTheLastRowOrColumnAreRefused)
{
    const struct
    {
        const char *File;
        const char *Reason;
    } cases[] = {
        {"lastrow-1sheet.xlsx", "'xl/worksheets/s1.xml' heeft een cel in rij 16777216; een werkblad heeft hoogstens "
                                "1048576 rijen"},
        {"lastrow-8sheets.xlsx", "'xl/worksheets/s1.xml' heeft een cel in rij 16777216; een werkblad heeft hoogstens "
                                 "1048576 rijen"},
        {"widerows-100.xlsx", "'xl/worksheets/s1.xml' heeft een cel voorbij kolom 16384, de laatste van een werkblad"},
        {"widerows-300.xlsx", "'xl/worksheets/s1.xml' heeft een cel voorbij kolom 16384, de laatste van een werkblad"},
    };
    // The whole message is compared: the path as given, then the reason naming the sheet part
    // inside the fixture.
    for (const auto &c : cases) {
        const QString path = BadInput(c.File);
        EXPECT_EQ(ReadFailure(path),
                  QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(path, QString::fromUtf8(c.Reason)));
    }

    QTemporaryDir dir;
    const QString oneTooFar = dir.filePath(QStringLiteral("xfe.xlsx"));
    // XFE is one column past XFD, column 16384; the second package has a cell with no r attribute
    // in row 1048577, one row past the limit, so the row element alone must trigger the refusal.
    WriteSheetPackage(oneTooFar, "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
    EXPECT_TRUE(ReadFailure(oneTooFar).endsWith(QStringLiteral("voorbij kolom 16384, de laatste van een werkblad")));
    const QString rowTooFar = dir.filePath(QStringLiteral("rij.xlsx"));
    WriteSheetPackage(rowTooFar, "<row r=\"1048577\"><c><v>1</v></c></row>");
    EXPECT_TRUE(ReadFailure(rowTooFar).endsWith(QStringLiteral("een werkblad heeft hoogstens 1048576 rijen")));
}

TEST(WorkbookLimits, TheCornersOfASheetAreReadWithoutFillingWhatLiesBetween)
{
    // One value sits in each corner of the largest sheet: the counts follow the farthest cells,
    // every position between reads as empty, and RowCells of the last row spans all 16384 columns.
    const TWorkbook workbook =
        ReadSheetData("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFD1\"><v>2</v></c></row>"
                      "<row r=\"1048576\"><c r=\"A1048576\"><v>3</v></c><c r=\"XFD1048576\" t=\"inlineStr\">"
                      "<is><t>laatste</t></is></c></row>");
    const TSheet &sheet = workbook.Sheet(1);
    EXPECT_EQ(sheet.RowCount(), 1048576);
    EXPECT_EQ(sheet.ColCount(), 16384);
    EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("1"));
    EXPECT_EQ(sheet.CellText(1, 16384), QStringLiteral("2"));
    EXPECT_EQ(sheet.CellText(1048576, 1), QStringLiteral("3"));
    EXPECT_EQ(sheet.CellText(1048576, 16384), QStringLiteral("laatste"));
    EXPECT_TRUE(sheet.IsEmpty(2, 1));
    EXPECT_TRUE(sheet.IsEmpty(1, 16383));
    const TSheet::TRowView last = sheet.RowCells(1048576);
    ASSERT_EQ(last.size(), 16384u);
    EXPECT_EQ(last[0].AsNumber(), 3);
    EXPECT_TRUE(last[8000].IsEmpty());
    EXPECT_EQ(sheet.TextOf(last[16383]), QStringLiteral("laatste"));
}

TEST(WorkbookLimits, ValuesThatAreNoNumbersKeepTheirText)
{
    // nan, inf and -INF are not finite numbers and 1e999 overflows a double, so each stays a text
    // cell with its text as written; 1E+300 fits and stays a number.
    const TWorkbook workbook =
        ReadSheetData("<row r=\"1\"><c r=\"A1\"><v>nan</v></c><c r=\"B1\"><v>inf</v></c>"
                      "<c r=\"C1\"><v>-INF</v></c><c r=\"D1\"><v>1e999</v></c><c r=\"E1\"><v>1E+300</v></c>"
                      "<c r=\"F1\"><v>-0.25</v></c></row>");
    const TSheet &sheet = workbook.Sheet(1);
    const char *texts[] = {"nan", "inf", "-INF", "1e999"};
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(sheet.Kind(1, c), TCellKind::Text) << c;
        EXPECT_EQ(sheet.CellText(1, c), QString::fromLatin1(texts[c - 1]));
    }
    // Large, but a number a spreadsheet holds.
    EXPECT_EQ(sheet.Kind(1, 5), TCellKind::Number);
    EXPECT_EQ(sheet.Number(1, 5), 1e300);
    EXPECT_EQ(sheet.Number(1, 6), -0.25);
}

TEST(WorkbookLimits, WidthsForEveryColumnCostNothingWithoutCells)
{
    // 30,000 column elements, each over all 16,384 columns, and no cell.
    const TWorkbook workbook = LoadWorkbook(BadInput("cols-30000.xlsx"));
    ASSERT_EQ(workbook.SheetCount(), 1);
    EXPECT_EQ(workbook.Sheet(1).RowCount(), 0);
    EXPECT_EQ(workbook.Sheet(1).ColumnWidthCount(), 0);

    // With cells the widths of the used columns stay.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("breed.xlsx"));
    // The col element spans all 16384 columns, but only columns up to C, the last used one, keep a
    // width, so the count is 3; the width read back lies within 0.01 of 20 rather than the 20.71
    // in the file, so the reader changes the stored value.
    ASSERT_TRUE(WriteZip(path, {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
                    {"xl/_rels/workbook.xml.rels",
                     "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                     "</Relationships>"},
                    {"xl/worksheets/sheet1.xml", "<worksheet><cols><col min=\"1\" max=\"16384\" width=\"20.7109375\"/>"
                                                 "</cols><sheetData><row r=\"1\"><c r=\"C1\"><v>1</v></c></row>"
                                                 "</sheetData></worksheet>"}}));
    const TWorkbook wide = LoadWorkbook(path);
    const TSheet &sheet = wide.Sheet(1);
    EXPECT_EQ(sheet.ColumnWidthCount(), 3);
    EXPECT_NEAR(sheet.ColumnWidth(3), 20, 0.01);
}

TEST(WorkbookLimits, OversizedTextsAndEndlessSheetListsAreRefused)
{
    QTemporaryDir dir;
    const QString manySheets = dir.filePath(QStringLiteral("bladen.xlsx"));
    // 4097 sheet entries are refused and 4096 are read, so the limit of 4096 includes its bound;
    // all the sheets share the empty sheet1.xml.
    WriteSheetPackage(manySheets, std::string(), 4097);
    EXPECT_TRUE(ReadFailure(manySheets).endsWith(QStringLiteral("de werkmap heeft meer dan 4096 werkbladen")));
    const QString enough = dir.filePath(QStringLiteral("genoeg.xlsx"));
    WriteSheetPackage(enough, std::string(), 4096);
    EXPECT_EQ(LoadWorkbook(enough).SheetCount(), 4096);

    // A cell text of 65 MB, where a cell holds 32,767 characters.
    const QString longText = dir.filePath(QStringLiteral("tekst.xlsx"));
    // 65u << 20 is 68,157,440 characters, 65 MB, just past the 64 MB that the message names.
    WriteSheetPackage(longText, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + std::string(65u << 20, 'a')
                                    + "</t></is></c></row>");
    // The streamed message loads the file again, but gtest evaluates it only when the expectation
    // fails.
    EXPECT_TRUE(ReadFailure(longText).contains(QStringLiteral("langer dan 64 MB"))) << ReadFailure(longText).toStdString();
}

} // namespace
