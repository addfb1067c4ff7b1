// Map elements of a "Vrij formaat" project: the shapefile's attribute table (written here with
// OGR), and the workbook beside the shapefile; both through the table import as the project
// dialog runs it.

#include "MapSourcesFixture.h"

#include "KorvalenFreeFormatMap.h"
#include "KorvalenVegtableImport.h"
#include "MapsFixture.h"
#include "WorkbookPassword.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace MapSourcesFixture;
using namespace VegtableFixture;

namespace {

using T = TVectorFieldType;

// Sheet 2 as rows of "key|type|cover|date"; the first row is the header.
QStringList MapRows(const TSheet &sheet)
{
    QStringList rows;
    // Cells are 1-based and row 1 is the header, so the loop runs up to RowCount inclusive. Only
    // columns 1, 2, 3 and 8 are taken, so a row without a date ends in "|", as in "7|T05|1|".
    for (int r = 1; r <= sheet.RowCount(); ++r)
        rows << QStringList{sheet.CellText(r, 1), sheet.CellText(r, 2), sheet.CellText(r, 3), sheet.CellText(r, 8)}.join(
            QLatin1Char('|'));
    return rows;
}

// The header row a shapefile import writes; only the key column varies, and it is lower case even
// for a field spelled "VlakNr", as Header("vlaknr") gives
// "vlaknr|vegetatietype|Bedekking_num|VeldSituatieDatum".
QString Header(const QString &key = QStringLiteral("elmid"))
{
    return key + QStringLiteral("|vegetatietype|Bedekking_num|VeldSituatieDatum");
}

} // namespace

// Each case writes a shapefile, answers the type question with Chosen, imports the attribute table
// and compares the map rows, or the thrown error's message, with Expected. In the first case the
// covers 0 and 0.4 give no row, 0.5 becomes 1, 99.5 and 100 become 100, and 120 gives no row.
TEST(FreeFormatShapefile, KeysCoversDatesAndTheFirstTypeField)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    // A year is accepted only after 1950 and up to the current year, so the year that must be
    // refused is taken from today's date; a fixed year would come into range as the years pass.
    const int nextYear = QDate::currentDate().year() + 1;
    struct TCase
    {
        const char *Name;
        QVector<TVectorField> Fields;
        std::vector<QVariantList> Rows;
        QString Chosen;
        // A single line so that a thrown error compares against the same field as the rows of a
        // good import.
        QStringList Expected; // sheet 2, or the error as the only line
    };
    // In the date case, row 1 (year 1950) keeps the date field, row 2 (1951) takes 1951/01/01 over
    // it, row 3 (next year) falls back to the date field, and row 5, with neither a date nor a
    // valid year, has no date. In the vlaknr case, "A1" picks field "a1", types are upper-cased,
    // and a cover of 0 gives no row.
    const TCase cases[] = {
        {"key ELMID, covers around the limits",
         {Field("ELMID", T::Integer, 9), Field("T0", T::Real, 8, 2), Field("T04", T::Real, 8, 2), Field("T05", T::Real, 8, 2),
          Field("T995", T::Real, 8, 2), Field("T100", T::Integer, 4), Field("T120", T::Integer, 4)},
         {{7, 0.0, 0.4, 0.5, 99.5, 100, 120}},
         "T0",
         {Header(), "7|T05|1|", "7|T995|100|", "7|T100|100|"}},
        {"key vlaknr (another case), a field before the chosen one is no type",
         {Field("VlakNr", T::Integer, 9), Field("Opp", T::Real, 10, 1), Field("a1", T::Integer, 4), Field("b2", T::Integer, 4)},
         {{3, 50.0, 60, 40}, {4, 20.0, 100, 0}},
         "A1",
         {Header("vlaknr"), "3|A1|60|", "3|B2|40|", "4|A1|100|"}},
        {"key as text",
         {Field("elmid", T::String, 10), Field("A1", T::Integer, 4)},
         {{"12", 80}},
         "A1",
         {Header(), "12|A1|80|"}},
        {"the key field after the chosen field is no type; OPP holding a cover is read as one",
         {Field("A1", T::Integer, 4), Field("ElmId", T::Integer, 9), Field("OPP", T::Real, 12, 2),
          Field("Shape_Area", T::Real, 12, 2), Field("NAAM", T::String, 10)},
         {{70, 5, 35.0, 2500.0, "x"}},
         "A1",
         {Header(), "5|A1|70|", "5|OPP|35|"}},
        {"dates: a date field, then a year after 1950 and not after this year",
         {Field("elmid", T::Integer, 9), Field("DATUM", T::Date), Field("jaar", T::Integer, 4), Field("A1", T::Integer, 4)},
         {{1, QDate(2020, 6, 1), 1950, 50},
          {2, QDate(2020, 6, 1), 1951, 50},
          {3, QDate(2020, 6, 1), nextYear, 50},
          {4, QVariant(), 1951, 50},
          {5, QVariant(), 1950, 50}},
         "A1",
         {Header(), "1|A1|50|2020/06/01", "2|A1|50|1951/01/01", "3|A1|50|2020/06/01", "4|A1|50|1951/01/01",
          "5|A1|50|"}},
        {"no key field",
         {Field("ID", T::Integer, 9), Field("A1", T::Integer, 4)},
         {{1, 50}},
         "A1",
         {"Veld 'ElmdID' noch veld 'VlakNr' is aanwezig in de attribuuttabel"}},
        {"no type chosen",
         {Field("elmid", T::Integer, 9), Field("A1", T::Integer, 4)},
         {{1, 50}},
         "",
         {"Er is geen type geselecteerd"}},
        {"a key that is no whole number",
         {Field("elmid", T::String, 10), Field("A1", T::Integer, 4)},
         {{"V12", 50}},
         "A1",
         {"Veld 'elmid' van de shapefile bevat 'V12'; dat is geen geheel getal van -2147483648 tot en met 2147483647."}},
        {"a whole number beyond the element ids",
         {Field("elmid", T::Integer64, 12), Field("A1", T::Integer, 4)},
         {{qlonglong(4294967297), 50}},
         "A1",
         {"Veld 'elmid' van de shapefile bevat '4294967297'; dat is geen geheel getal van -2147483648 tot en met "
          "2147483647."}},
    };
    // A fresh project for each case, so its combo answers and recorded calls do not carry over
    // into the next case's counts.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMapProject project;
        const QString shp = project.PathOf(QStringLiteral("vlakken.shp"));
        WriteShapefile(shp, c.Fields, c.Rows);
        // The answer the import gets when it asks for the first type field; an empty answer yields
        // the "no type" error.
        project.Ui.ComboAnswers = {c.Chosen};
        const auto reader = KorvalenMaps().OpenVector(shp);
        TSheet sheet;
        QStringList got;
        // A thrown EKorvalenError replaces the rows with its message, so failing cases are checked
        // like the others.
        try {
            TFreeFormatMap::ImportShapefile(*reader, sheet);
            got = MapRows(sheet);
        } catch (const EKorvalenError &e) {
            got = QStringList{e.Message()};
        }
        // Str turns the lists into text, so a failure prints both lists whole. The combo count
        // below is 1 in every case except the missing key, where the key check comes before the
        // question.
        EXPECT_EQ(Str(got), Str(c.Expected));
        // The user chose among the field names, in field order.
        EXPECT_EQ(project.Ui.Count(QStringLiteral("combo")), c.Expected.first().startsWith(QLatin1String("Veld 'ElmdID'")) ? 0 : 1);
    }
}

// Two of the four polygons have a null key. They are left out, the others keep their order, and a
// single warning gives their count, the file name and the key field's name as written.
TEST(FreeFormatShapefile, PolygonsWithoutKeyAreLeftOutWithOneWarning)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    const QString shp = project.PathOf(QStringLiteral("vlakken.shp"));
    WriteShapefile(shp, {Field("elmid", T::Integer, 9), Field("A1", T::Integer, 4)},
                   {{1, 50}, {QVariant(), 60}, {QVariant(), 70}, {2, 80}});
    project.Ui.ComboAnswers = {QStringLiteral("A1")};
    TSheet sheet;
    // The reader is a temporary and lives until the end of this full expression, which is long
    // enough for the import to read it.
    TFreeFormatMap::ImportShapefile(*KorvalenMaps().OpenVector(shp), sheet);
    EXPECT_EQ(Str(MapRows(sheet)), Str(QStringList{Header(), "1|A1|50|", "2|A1|80|"}));
    EXPECT_TRUE(project.Ui.Has(QStringLiteral("warning"),
                               QStringLiteral("2 vlak(ken) van 'vlakken.shp' zonder waarde in veld 'elmid' zijn overgeslagen.")));
}

// The workbook is copied as it is, all nine columns; Rows compares every column, unlike MapRows.
// Rows that are wholly empty or hold only spaces are dropped, while an empty key in a row with
// content is an error.
TEST(FreeFormatWorkbook, TheWorkbookBesideTheShapefileIsCopied)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    // Nine columns, A to I, with VeldSituatieDatum in column H, the column that the date warnings
    // name.
    const QStringList header = {"elmid", "Vegetatietype", "Bedekking_num", "Gemeenschap", "Syntaxon", "LandTypeNed",
                                "LandTypeWet", "VeldSituatieDatum", "Oppervlakte (ha)"};
    struct TCase
    {
        const char *Name;
        std::vector<QStringList> Rows; // after the header
        QStringList Expected;          // sheet 2 rows joined by "|", or the error
        QStringList Warnings;
    };
    // Row numbers in the messages count spreadsheet rows including the header. In the date case
    // the data sit in rows 2 to 6, row 3 is empty, and rows 2, 4 and 5 are named; row 6 holds a
    // valid date and is not.
    const TCase cases[] = {
        {"rows copied, empty rows left out, one without date",
         {{"1", "A1", "60", "Droge heide", "20A1", "Heide", "Callunetum", "2019/05/14", "0.6"},
          {"1", "B2", "40", "Grasland", "", "", "", "", "0.4"},
          {"", "", "", "", "", "", "", "", ""},
          {"2", "A1", "100", "Droge heide", "20A1", "Heide", "Callunetum", "2019/05/15", "1"},
          {"", "", "", "", "", "", "", "", ""},
          {"  ", "", "", "", "", "", "", "", ""}},
         {header.join('|'), "1|A1|60|Droge heide|20A1|Heide|Callunetum|2019/05/14|0.6", "1|B2|40|Grasland|||||0.4",
          "2|A1|100|Droge heide|20A1|Heide|Callunetum|2019/05/15|1"},
         {"In kolom H in 'vlakken.xlsx' zijn 1 record(s) aangetroffen zonder datum. Voor uitvoer naar de QVX-tool "
          "moeten deze eerst worden aangevuld!"}},
        {"an element id that is no whole number",
         {{"1", "A1", "60"}, {"x", "A1", "60"}},
         {"elmid moet een getal zijn en niet groter dan 2147483647"},
         {}},
        {"an empty element id in a row with content",
         {{"1", "A1", "60"}, {"", "A1", "60"}},
         {"elmid moet een getal zijn en niet groter dan 2147483647"},
         {}},
        {"a cover that is no number",
         {{"1", "A1", "veel"}},
         {"Rij 2 van 'vlakken.xlsx': de bedekking 'veel' in kolom C is geen getal."},
         {}},
        // The project is made all the same (it opens without the dates); the user hears which
        // rows of which file to mend before the QVX export would stop at them.
        {"dates that are no date in the form yyyy/mm/dd, named by row and text",
         {{"1", "A1", "60", "", "", "", "", "14-05-2019"},
          {"", "", "", "", "", "", "", "", ""},
          {"2", "A1", "100", "", "", "", "", "2019"},
          {"3", "A1", "100", "", "", "", "", "2019/02/30"},
          {"4", "A1", "100", "", "", "", "", "2019/05/14"}},
         {header.join('|'), "1|A1|60|||||14-05-2019", "2|A1|100|||||2019", "3|A1|100|||||2019/02/30",
          "4|A1|100|||||2019/05/14"},
         {"In kolom H in '<werkmap>' staan 3 datum(s) die geen datum in de vorm jjjj/mm/dd zijn (rij 2: '14-05-2019'; "
          "rij 4: '2019'; rij 5: '2019/02/30'). Voor uitvoer naar de QVX-tool moeten deze eerst worden verbeterd!"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMapProject project;
        // The header goes first, so data row i lands in spreadsheet row i + 1.
        TTable table = {header};
        for (const QStringList &row : c.Rows)
            table.push_back(row);
        const QString beside = project.PathOf(QStringLiteral("vlakken.xlsx"));
        WriteXlsx(beside, table);
        TSheet sheet;
        QStringList got;
        try {
            // Errors thrown here, such as a non-numeric key or cover, become the single expected
            // line.
            TFreeFormatMap::ImportWorkbook(beside, sheet);
            got = Rows(sheet);
        } catch (const EKorvalenError &e) {
            got = QStringList{e.Message()};
        }
        EXPECT_EQ(Str(got), Str(c.Expected));
        QStringList warnings;
        // Warnings are kept in call order. The workbook's full native path is replaced by
        // "<werkmap>", so the expectation does not depend on the temporary directory; a message
        // that names only the file name is left as it is.
        for (const auto &call : project.Ui.Calls)
            if (call.Kind == QLatin1String("warning"))
                warnings << QString(call.Text).replace(QDir::toNativeSeparators(beside), QStringLiteral("<werkmap>"));
        EXPECT_EQ(Str(warnings), Str(c.Warnings));
    }
}

// Only a cell whose number format shows a date is a date; any other number is the number it
// shows, and stays one in the project workbook, for the QVX export's date check to judge.
TEST(FreeFormatWorkbook, OnlyACellFormattedAsADateIsADate)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    struct TCase
    {
        const char *Name;
        TCellValue Cell;
        bool DateFormat;
        const char *Expected;
    };
    // Day number 43599 under a date format gives 2019/05/14, and the fraction .75 is dropped.
    // Without a date format, or for -3, the number stays as written, and text stays text even
    // under a date format.
    const TCase cases[] = {
        {"a date cell (14 May 2019)", TCellValue::FromNumber(43599), true, "2019/05/14"},
        {"a date-and-time cell", TCellValue::FromNumber(43599.75), true, "2019/05/14"},
        {"a year typed as a number", TCellValue::FromNumber(2019), false, "2019"},
        {"a day number without a date format", TCellValue::FromNumber(43599), false, "43599"},
        {"a date typed as text", TCellValue::FromText(QStringLiteral("2019/05/14")), false, "2019/05/14"},
        {"a text in a date format", TCellValue::FromText(QStringLiteral("mei 2019")), true, "mei 2019"},
        {"a date format on a number no calendar holds", TCellValue::FromNumber(-3), true, "-3"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMapProject project;
        TWorkbook workbook;
        // The sheet is built by hand because each case needs control over one cell's value kind
        // and its number format.
        TSheet &sheet = workbook.AddSheet();
        sheet.SetText(1, 1, QStringLiteral("elmid"));
        sheet.SetText(1, 8, QStringLiteral("VeldSituatieDatum"));
        sheet.SetNumber(2, 1, 4);
        sheet.SetText(2, 2, QStringLiteral("A1"));
        sheet.SetNumber(2, 3, 100);
        // Column 8 is the date column named in row 1; the key, type and cover in row 2 give the
        // import a valid row.
        sheet.SetValue(2, 8, c.Cell);
        if (c.DateFormat) {
            TCellFormat date;
            date.Date = true;
            sheet.SetFormat(2, 8, date);
        }
        // Through the file, as the user's workbook arrives.
        const QString beside = project.PathOf(QStringLiteral("vlakken.xlsx"));
        // Saved to a file and read back by the import, so the cell format reaches it the way it
        // does in a user's workbook.
        SaveWorkbook(workbook, beside);
        TWorkbook map;
        // The only sheet added, so it is Sheet(1) below.
        TFreeFormatMap::ImportWorkbook(beside, map.AddSheet());
        EXPECT_EQ(Str(map.Sheet(1).CellText(2, 8)), c.Expected);

        // The project workbook keeps the text: a number there would be read as a day number.
        const QString projectWorkbook = project.PathOf(QStringLiteral("Project.xlsx"));
        // A round trip through the password-protected project workbook, to check that the cell
        // comes back as Text, so "2019" or "43599" is not read back as a number.
        SaveWorkbook(map, projectWorkbook, WorkbookPassword());
        const TWorkbook saved = LoadWorkbook(projectWorkbook, WorkbookPassword());
        EXPECT_EQ(saved.Sheet(1).Kind(2, 8), TCellKind::Text);
        EXPECT_EQ(Str(saved.Sheet(1).CellText(2, 8)), c.Expected);
    }
}

// Run once without and once with a workbook beside the shapefile. Without it, fields T1 and T2
// give one row per type, upper case. With it, the workbook is copied and its lower-case "t1"
// stays.
TEST(FreeFormatProject, TheImportTakesTheWorkbookBesideTheShapefileOrElseItsFields)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    for (bool withWorkbook : {false, true}) {
        SCOPED_TRACE(withWorkbook ? "workbook beside the shapefile" : "attribute table");
        TMapProject project;
        const QString table = project.PathOf(QStringLiteral("t.csv"));
        // The local types in lower case: without a workbook they are upper-cased to match the
        // field names.
        WriteText(table,
                  {{"Releve nr", "", "1", "2"},
                   {"* Loc_type", "", "t1", "t2"},
                   {"_KORVALEN2_"},
                   {"Calluna vulgaris", "", "5", "", "1001", "Struikhei"}},
                  QLatin1Char('\t'));
        // The workbook is written under the shapefile's base name in the same folder, "kaart".
        const QString shp = project.PathOf(QStringLiteral("kaart.shp"));
        WriteShapefile(shp, {Field("elmid", T::Integer, 9), Field("T1", T::Integer, 4), Field("T2", T::Integer, 4)},
                       {{1, 70, 30}});
        if (withWorkbook)
            WriteXlsx(project.PathOf(QStringLiteral("kaart.xlsx")),
                      {{"elmid", "Vegetatietype", "Bedekking_num"}, {"1", "t1", "100"}});
        // Set in both runs. With the workbook the import never asks, which the combo count checks.
        project.Ui.ComboAnswers = {QStringLiteral("T1")};
        TVegtableImport import(*project.Db);
        import.OpenVector = [](const QString &path) { return KorvalenMaps().OpenVector(path); };
        TVegtableSources sources;
        sources.VegTable = table;
        sources.ProjectFormat = 3;
        sources.Shapefile = shp;
        sources.ProjectWorkbook = project.PathOf(QStringLiteral("Project.xlsx"));
        const TWorkbook workbook = import.Build(sources);
        // Asserted, not expected, because Sheet(2) is read below.
        ASSERT_EQ(workbook.SheetCount(), 2);
        EXPECT_EQ(Str(workbook.Sheet(1).CellText(2, 3)), withWorkbook ? "t1" : "T1");
        // The copied workbook has only three columns, so MapRows finds column 8 empty and each row
        // ends in "|".
        const QStringList expected = withWorkbook ? QStringList{"elmid|Vegetatietype|Bedekking_num|", "1|t1|100|"}
                                                  : QStringList{Header(), "1|T1|70|", "1|T2|30|"};
        EXPECT_EQ(Str(MapRows(workbook.Sheet(2))), Str(expected));
        // The user was asked for the first type only when the fields were read.
        EXPECT_EQ(project.Ui.Count(QStringLiteral("combo")), withWorkbook ? 0 : 1);
    }
}
