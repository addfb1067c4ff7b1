// The vegetation-table import of the project dialog: tables in every form a user brings them,
// the order of plots, header rows and species, the merge of additional tables, the species
// check against the reference list, and the encrypted project workbook it saves.

#include "VegtableFixture.h"
#include "FailureText.h"

#include "KorvalenError.h"
#include "KorvalenVegtableImport.h"
#include "WorkbookPassword.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace VegtableFixture;

namespace {

// Every test sets up its sources this way, with project format 1. Tests that need another format
// overwrite ProjectFormat afterwards, as the refusal test does. The additional tables are passed
// as a single string whose parts are separated by ';'.
TVegtableSources Sources(const QString &table, const QString &additional = QString())
{
    TVegtableSources sources;
    sources.VegTable = table;
    sources.AddVegTables = additional;
    sources.ProjectFormat = 1;
    return sources;
}

// Only recorded calls of kind "error" are kept, so warnings and other calls never count here. They
// stay in the order they were recorded, so the tests that compare these lists also check their
// order.
QStringList Errors(const TRecordingInteraction &ui)
{
    QStringList errors;
    for (const auto &call : ui.Calls)
        if (call.Kind == QLatin1String("error"))
            errors << call.Text;
    return errors;
}

// A species row of a merged sheet: label, empty, the given plot cells, number and name.
QString Merged(const QString &name, const QStringList &covers, const QString &nr, const QString &dutch)
{
    // Builds a row in the same layout that Rows() gives: label, empty column, one cell per plot,
    // then number and name. Unlike Rows(), nothing is trimmed, so covers must hold exactly one
    // entry per plot column. For example, Nardus stricta with "1" only in column 9 of nine plot
    // columns gives "Nardus stricta||||||||1||||1007|Borstelgras".
    QStringList cells = {name, QString()};
    cells << covers << nr << dutch;
    return cells.join(QLatin1Char('|'));
}

} // namespace

// --- reading and ordering -------------------------------------------------------------------

TEST(VegtableImportRead, EveryTableFormGivesTheSameProjectSheet)
{
    // One way of writing the table. The file name's extension is what the import goes by;
    // "tabel.CSV" checks that an upper-case extension is accepted too.
    struct TCase
    {
        const char *Name;
        QString File;
        std::function<void(const QString &)> Write;
    };
    // The same table is written in five forms, and every one of them must give MainTableImported()
    // and the same two remarks.
    const TTable table = MainTable();
    const TCase cases[] = {
        {"semicolons, Windows-1252", QStringLiteral("tabel.csv"),
         [&](const QString &p) { WriteText(p, table, QLatin1Char(';')); }},
        {"TABs, UTF-8 with byte-order mark", QStringLiteral("tabel.csv"),
         [&](const QString &p) { WriteText(p, table, QLatin1Char('\t'), "UTF-8", true); }},
        {"commas, UTF-8 with byte-order mark", QStringLiteral("tabel.CSV"),
         [&](const QString &p) { WriteText(p, table, QLatin1Char(','), "UTF-8", true); }},
        {"xlsx, table on the first sheet, second active", QStringLiteral("tabel.xlsx"),
         [&](const QString &p) { WriteXlsx(p, table, 1, 2); }},
        {"xls", QStringLiteral("tabel.xls"), [&](const QString &p) { WriteXls(p, table); }},
    };
    // Each case gets a fresh project, so the folder and the database start out new and the
    // closed-connection check applies to this case only.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TImportProject project;
        const QString path = project.PathOf(c.File);
        c.Write(path);
        TVegtableImport import(*project.Db);
        const TWorkbook workbook = import.Build(Sources(path));
        ASSERT_EQ(workbook.SheetCount(), 1);
        // In the xlsx case the stored active sheet is the decoy, which also holds the marker. The
        // expected rows show the import must take the sheet with the table and still make its
        // single sheet the active one.
        EXPECT_EQ(workbook.ActiveSheetIndex(), 1);
        EXPECT_EQ(Str(Rows(workbook.Sheet(1))), Str(MainTableImported()));
        EXPECT_EQ(import.Remarks(), MainTableRemarks());
        EXPECT_TRUE(Errors(project.Ui).isEmpty());
        // The species check closes the reference database again.
        EXPECT_FALSE(project.Db->Connected());
    }
}

TEST(VegtableImportRead, TheByteOrderMarkDecidesTheEncoding)
{
    // A single project serves every case here; each case writes over the same t.csv before reading
    // it.
    TImportProject project;
    const TTable table = MainTable();
    struct TCase
    {
        const char *Name;
        const char *Codec;
        bool Mark;
        QString Expected; // the Dutch name of Filipendula as read
    };
    // Reading UTF-8 bytes as Windows-1252 turns the two bytes of "é" into the two characters "Ã©",
    // which is the third expected text.
    const TCase cases[] = {
        {"Windows-1252 without mark", "Windows-1252", false, QStringLiteral("Moerasspiréa")},
        {"UTF-8 with mark", "UTF-8", true, QStringLiteral("Moerasspiréa")},
        // Without a mark UTF-8 bytes are taken for Windows-1252, as the tables are by default.
        {"UTF-8 without mark", "UTF-8", false, QStringLiteral("MoerasspirÃ©a")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = project.PathOf(QStringLiteral("t.csv"));
        WriteText(path, table, QLatin1Char(';'), c.Codec, c.Mark);
        // ReadVegetationTable only reads the file: nothing is reordered, no row is inserted and no
        // species is checked. Sheet rows are therefore the file's lines, so row 7 is Filipendula
        // and column 8 its Dutch name. Cell (5, 7) is Succisa's species number "1003".
        const TSheet sheet = TVegtableImport::ReadVegetationTable(path);
        EXPECT_EQ(sheet.CellText(7, 8), c.Expected);
        // Every field is text, numbers included, so covers keep their own spelling.
        EXPECT_EQ(sheet.Kind(5, 7), TCellKind::Text);
    }
}

TEST(VegtableImportOrder, ThePlotBlockIsThePlotsWhateverLiesBesideIt)
{
    // The sort key row names the number column too ("Nr" sorts before "T1"), and species rows
    // carry a remark after the Dutch name; or no species has a Dutch name at all. Either way the
    // plots move and the numbers and names stay.
    struct TCase
    {
        const char *Name;
        TTable Table;
        QStringList Expected;
    };
    // Plots are sorted by the local-type row, and plots of equal type keep their order. In the
    // second case the types T2, T2, T1 give plots 3, 1, 2. In every case "Landelijk type (DS)" is
    // inserted right above the marker, and species are sorted by name.
    const TCase cases[] = {
        {"labelled number column, remark column",
         {{"Releve nr", "", "1", "2", "3", "Nr", "Naam", "Opmerking"},
          {"* Loc_type", "", "T2", "T1", "T3", "Nr"},
          {"_KORVALEN2_"},
          {"Calluna vulgaris", "", "1", "2", "3", "1001", "Struikhei", "veel"},
          {"Erica tetralix", "", "4", "", "6", "1002", "Gewone dophei", "weinig"}},
         {"Releve nr||2|1|3|Nr|Naam|Opmerking", "* Loc_type||T1|T2|T3|Nr", "Landelijk type (DS)",
          "_KORVALEN2_", "Calluna vulgaris||2|1|3|1001|Struikhei|veel",
          "Erica tetralix|||4|6|1002|Gewone dophei|weinig"}},
        {"no Dutch names",
         {{"Releve nr", "", "1", "2", "3"},
          {"* Loc_type", "", "T2", "T2", "T1"},
          {"_KORVALEN2_"},
          {"Calluna vulgaris", "", "1", "2", "3", "1001"},
          {"Erica tetralix", "", "4", "", "6", "1002"}},
         {"Releve nr||3|1|2", "* Loc_type||T1|T2|T2", "Landelijk type (DS)", "_KORVALEN2_",
          "Calluna vulgaris||3|1|2|1001", "Erica tetralix||6|4||1002"}},
        {"no local-type row: plots keep their order; the marker row is row 2",
         {{"Releve nr", "", "1", "2"},
          {"_KORVALEN2_"},
          {"Erica tetralix", "", "4", "", "1002", "Gewone dophei"},
          {"Calluna vulgaris", "", "1", "2", "1001", "Struikhei"}},
         {"Releve nr||1|2", "Landelijk type (DS)", "_KORVALEN2_", "Calluna vulgaris||1|2|1001|Struikhei",
          "Erica tetralix||4||1002|Gewone dophei"}},
    };
    // Each case uses a fresh project and a TAB-delimited file; only the first sheet of the built
    // workbook is compared.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TImportProject project;
        const QString path = project.PathOf(QStringLiteral("t.csv"));
        WriteText(path, c.Table, QLatin1Char('\t'));
        TVegtableImport import(*project.Db);
        EXPECT_EQ(Str(Rows(import.Build(Sources(path)).Sheet(1))), Str(c.Expected));
    }
}

TEST(VegtableImportOrder, FreeFormatUpperCasesTheLocalTypesUnlessAWorkbookLiesBesideTheShapefile)
{
    TImportProject project;
    const QString path = project.PathOf(QStringLiteral("t.csv"));
    WriteText(path, {{"Releve nr", "", "1", "2"}, {"*Type", "", "b2", "a1"}, {"_KORVALEN2_"},
                     {"Calluna vulgaris", "", "1", "2", "1001", "Struikhei"}},
              QLatin1Char('\t'));
    // The false pass must come first. The beside-workbook is written only in the true pass and
    // stays in the folder, so running the passes the other way round would leave it there for the
    // false pass.
    for (bool besides : {false, true}) {
        SCOPED_TRACE(besides);
        // The table is read again in each pass so that the first pass's upper-casing does not
        // carry over into the second.
        TSheet sheet = TVegtableImport::ReadVegetationTable(path);
        const QString shapefile = project.PathOf(QStringLiteral("vlakken.shp"));
        if (besides)
            WriteXlsx(project.PathOf(QStringLiteral("vlakken.xlsx")), {{"elmid"}});
        // Format 3 is the one the refusal test below calls Vrij formaat. The shapefile itself is
        // never written; in the true pass only vlakken.xlsx, with the same base name, exists.
        TVegtableImport::OrderTable(sheet, 3, shapefile);
        // Row index 1 is the type row. Plot 2 (a1) sorts before plot 1 (b2) in both passes; only
        // the case of the letters differs.
        EXPECT_EQ(Str(Rows(sheet)[1]), Str(besides ? QStringLiteral("*Type||a1|b2") : QStringLiteral("*Type||A1|B2")));
    }
}

// --- tables that cannot become a project ----------------------------------------------------

// A Braun-Blanquet table: covers such as "r", "+", "2a" and "5%" count as absent, so the import
// says so once, with their number and the first few by plot and species; whole numbers (also
// "03" and " 4") and empty cells are no such covers.
TEST(VegtableImportRead, CoversThatAreNoWholeNumbersAreCountedInOneWarning)
{
    struct TCase
    {
        const char *Name;
        // There are three species rows of four plot cells each, placed in plots 11 to 14.
        QStringList Covers[3]; // of three species in four plots
        QString Warning;       // empty: none
    };
    const QString advice = QStringLiteral(" (zoals r, +, 2a of 5%). Zulke bedekkingen tellen in de berekening als "
                                          "afwezig; zet ze om in getallen om ze mee te laten tellen.");
    // "03", " 4" and "0" are whole numbers, so the first case warns of nothing. The last case has
    // seven codes: four for Calluna, "2m" and "+" for Erica, and "2.5" for Succisa. They are
    // quoted species by species and plot by plot, only the first five are listed, and the rest are
    // counted as "en nog 2 andere".
    const TCase cases[] = {
        {"whole numbers only", {{"03", "", "1", ""}, {"", " 4", "", "0"}, {"2", "2", "", ""}}, QString()},
        {"one code",
         {{"5", "", "r", ""}, {"", "1", "", ""}, {"", "", "", "2"}},
         QStringLiteral("1 bedekking in de vegetatietabel is geen geheel getal") + advice
             + QStringLiteral("\nopname 13, Calluna vulgaris: 'r'")},
        {"more codes than are quoted",
         {{"r", "+", "2a", "5%"}, {"2m", "1", "", "+"}, {"", "", "", "2.5"}},
         QStringLiteral("7 bedekkingen in de vegetatietabel zijn geen geheel getal") + advice
             + QStringLiteral("\nopname 11, Calluna vulgaris: 'r'\nopname 12, Calluna vulgaris: '+'"
                              "\nopname 13, Calluna vulgaris: '2a'\nopname 14, Calluna vulgaris: '5%'"
                              "\nopname 11, Erica tetralix: '2m'\nen nog 2 andere")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TImportProject project;
        const QString path = project.PathOf(QStringLiteral("bb.csv"));
        // The plots are numbered 11 to 14, so the warnings name plots by these numbers and not by
        // their column. The table has no local-type row, so the plots keep their order.
        const TTable table = {
            {"Releve nr", "", "11", "12", "13", "14"},
            {"_KORVALEN2_"},
            QStringList({"Calluna vulgaris", ""}) + c.Covers[0] + QStringList({"1001", "Struikhei"}),
            QStringList({"Erica tetralix", ""}) + c.Covers[1] + QStringList({"1002", "Gewone dophei"}),
            QStringList({"Succisa pratensis", ""}) + c.Covers[2] + QStringList({"1003", "Blauwe knoop"}),
        };
        WriteText(path, table, QLatin1Char(';'));
        TVegtableImport import(*project.Db);
        const TWorkbook workbook = import.Build(Sources(path));
        // Only warnings are collected, so a covers warning and any errors are never mixed up in
        // the comparison.
        QStringList warnings;
        for (const auto &call : project.Ui.Calls)
            if (call.Kind == QLatin1String("warning"))
                warnings << call.Text;
        if (c.Warning.isEmpty())
            EXPECT_TRUE(warnings.isEmpty()) << Str(warnings.join(QLatin1Char('\n')));
        else
            EXPECT_EQ(Str(warnings), std::vector<std::string>{Str(c.Warning)});
        // The table itself is kept as it was written.
        EXPECT_EQ(workbook.Sheet(1).CellText(4, 3), c.Covers[0].at(0));
    }
}

TEST(VegtableImportRead, TablesThatCannotBecomeAProjectSayWhy)
{
    // Format is set as ProjectFormat. In Message, %1 stands for the table's path and %2 for the
    // project workbook.
    struct TCase
    {
        const char *Name;
        TTable Table;
        QString File;
        int Format;
        QString Message;
    };
    // The marker must match exactly, case included. For the species without a number, the message
    // names the row by its place in the file (row 3) and the number column found from the species
    // rows above it (column 4).
    const TCase cases[] = {
        {"no marker row", {{"Releve nr", "", "1"}, {"Calluna vulgaris", "", "1", "1001", "Struikhei"}},
         QStringLiteral("t.csv"), 1, QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!")},
        {"marker in another case", {{"_korvalen2_"}, {"Calluna vulgaris", "", "1", "1001", "Struikhei"}},
         QStringLiteral("t.csv"), 1, QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!")},
        {"no species", {{"Releve nr", "", "1"}, {"_KORVALEN2_"}}, QStringLiteral("t.csv"), 1,
         QStringLiteral("De vegetatietabel bevat geen soorten.")},
        {"a species without number", {{"_KORVALEN2_"}, {"Calluna vulgaris", "", "1", "1001", "Struikhei"},
                                      {"Erica tetralix", "", "2", "", "Gewone dophei"}},
         QStringLiteral("t.csv"), 1,
         QStringLiteral("Rij 3 van de vegetatietabel ('Erica tetralix') heeft geen soortnummer in kolom 4.")},
        {"unknown file type", {{"_KORVALEN2_"}}, QStringLiteral("t.txt"), 1,
         QStringLiteral("Bestand '%1': een vegetatietabel is een .csv-, .xlsx- of .xls-bestand.")},
        // The map sources: an Access database that is none, and a workbook beside the shapefile
        // that would be the project's own workbook.
        {"Digitale Standaard, no Access database", MainTable(), QStringLiteral("t.csv"), 0,
         QStringLiteral("De Accessdatabase kan niet worden geopend! Het bestand is geen leesbare Accessdatabase.")},
        {"Vrij formaat, the project's own workbook beside the shapefile", MainTable(), QStringLiteral("t.csv"), 3,
         QStringLiteral("De werkmap '%2' naast de shapefile is de werkmap van het project zelf. Geef het project "
                        "of de shapefile een andere naam.")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TImportProject project;
        const QString path = project.PathOf(c.File);
        // Every case writes TAB text, even the .txt one, so that refusal can only come from the
        // extension.
        WriteText(path, c.Table, QLatin1Char('\t'));
        TVegtableImport import(*project.Db);
        TVegtableSources sources = Sources(path);
        sources.ProjectFormat = c.Format;
        // The table itself is given as the Access database, which is not one. This test never
        // writes a Heide.xlsx, so the Vrij formaat refusal rests on the project workbook and the
        // shapefile sharing a base name.
        sources.AccessDatabase = path;
        sources.Shapefile = project.PathOf(QStringLiteral("Heide.shp"));
        sources.ProjectWorkbook = project.PathOf(QStringLiteral("Heide.xlsx"));
        // The table's path goes into %1 as it is, while the workbook's path goes into %2 in native
        // separators. On Windows the two forms differ.
        const QString expected = QString(c.Message)
                                     .replace(QLatin1String("%1"), path)
                                     .replace(QLatin1String("%2"), QDir::toNativeSeparators(sources.ProjectWorkbook));
        EXPECT_EQ(Failure([&] { import.Build(sources); }), expected);
    }
}

TEST(VegtableImportLimits, MorePlotsThanAWorkbookHoldsFailBeforeAnythingIsBuilt)
{
    // 16,380 plots fit beside label, empty column, number and name; one more does not.
    for (int plots : {16380, 16381}) {
        SCOPED_TRACE(plots);
        TImportProject project;
        QStringList header = {QStringLiteral("Releve nr"), QString()};
        QStringList species = {QStringLiteral("Calluna vulgaris"), QString()};
        for (int p = 1; p <= plots; ++p) {
            header << QString::number(p);
            // Every seventh plot gets cover "1", so the row is not all empty. The columns are 2 +
            // 16380 + 2 = 16384, which is the column limit of an xlsx worksheet.
            species << (p % 7 == 0 ? QStringLiteral("1") : QString());
        }
        species << QStringLiteral("1001") << QStringLiteral("Struikhei");
        const QString path = project.PathOf(QStringLiteral("breed.csv"));
        WriteText(path, {header, {QStringLiteral("_KORVALEN2_")}, species}, QLatin1Char(';'));
        TVegtableImport import(*project.Db);
        if (plots == 16380) {
            const TWorkbook workbook = import.Build(Sources(path));
            // The built sheet must use every allowed column. Its name cell sits in the last
            // column, 16384.
            EXPECT_EQ(workbook.Sheet(1).ColCount(), TVegtableImport::MaxColumns);
            const QString target = project.PathOf(QStringLiteral("breed.xlsx"));
            TVegtableImport::Save(workbook, target);
            // Save encrypts the workbook, so reading it back needs the password. Row 4 is the
            // species row, below the header, the inserted national-type row and the marker.
            EXPECT_EQ(LoadWorkbook(target, WorkbookPassword()).Sheet(1).CellText(4, 16384),
                      QStringLiteral("Struikhei"));
        } else {
            // One plot more gives 16385 columns, and the build is refused with both counts in the
            // message.
            EXPECT_EQ(Failure([&] { import.Build(Sources(path)); }),
                      QStringLiteral("De tabel heeft 16381 opnamen en 16385 kolommen; een projectwerkmap (.xlsx) "
                                     "kan hooguit 16384 kolommen bevatten, dus hooguit 16380 opnamen."));
        }
    }
}

// --- additional tables ----------------------------------------------------------------------

namespace {

// A: two plots, a species of the main table under another name (1004) and a new one (1006).
TTable AdditionalA()
{
    // Plots 11 and 12 become A1 and A2, named by letter and position rather than by their own
    // numbers. "Filipendula X" is matched by its number 1004, so its name is not used.
    return {{"Releve nr", "", "11", "12", "", ""},
            {"_KORVALEN2_"},
            {"Filipendula X", "", "3", "", "1004", "Andere naam"},
            {"Molinia caerulea", "", "", "4", "1006", "Pijpenstrootje"}};
}

// B: three plots, 1006 again (now known), a species only here (1007), one of the main table.
TTable AdditionalB()
{
    // Molinia (1006) is met again here after table A added it, so it must not be added twice.
    return {{"Releve nr", "", "21", "22", "23"},
            {"_KORVALEN2_"},
            {"Nardus stricta", "", "1", "", "", "1007", "Borstelgras"},
            {"Molinia caerulea", "", "", "2", "2", "1006", "Pijpenstrootje"},
            {"Erica tetralix", "", "", "", "5", "1002", "Gewone dophei"}};
}

} // namespace

TEST(VegtableImportMerge, TwoAdditionalTablesGetTheirLettersAndTheirSpeciesOnce)
{
    TImportProject project;
    const QString main = project.PathOf(QStringLiteral("hoofd.csv"));
    const QString a = project.PathOf(QStringLiteral("a.csv"));
    const QString b = project.PathOf(QStringLiteral("b.xlsx"));
    WriteText(main, MainTable(), QLatin1Char(';'));
    WriteText(a, AdditionalA(), QLatin1Char('\t'));
    // In b.xlsx the table is on sheet 2, which is also stored as active; the decoy with only a
    // marker is on sheet 1.
    WriteXlsx(b, AdditionalB(), 2, 2); // the sheet stored as active is the table

    TVegtableImport import(*project.Db);
    // Blanks around the parts and an empty part between them are no tables.
    const TWorkbook workbook = import.Build(Sources(main, QStringLiteral(" %1 ;; %2 ").arg(a, b)));
    EXPECT_TRUE(Errors(project.Ui).isEmpty()) << Errors(project.Ui).join(" | ").toStdString();
    // There are nine plot columns, 3 to 11: four main plots, then A1 and A2 in 8 and 9... in
    // order, the four main plots, A1 and A2, then B1 to B3. The covers lambda maps a sheet column
    // to index column minus 3.
    const QStringList none = {"", "", "", "", "", "", "", "", ""};
    auto covers = [&](std::initializer_list<std::pair<int, const char *>> set) {
        QStringList c = none;
        for (const auto &[col, text] : set)
            c[col - 3] = QString::fromLatin1(text);
        return c;
    };
    // Only the header row gains the lettered plots; the type and zone rows end at the main plots.
    // The marker row gets "Species_nr" in column 12, where the numbers now stand, with the names
    // in column 13. For Erica, "7" sits in plot columns 3 and 6 and B3's "5" in column 11.
    const QStringList expected = {
        "Releve nr||2|4|1|3|A1|A2|B1|B2|B3",
        "* Loc_type||T1|T1|T2|T2",
        "Zone||b|d|a|c",
        "Landelijk type (DS)",
        "_KORVALEN2_|||||||||||Species_nr",
        Merged("Anthoxanthum odoratum", covers({{4, "1"}, {5, "1"}}), "1005", "Gewoon reukgras"),
        Merged("Calluna vulgaris L.", covers({{3, "2"}, {5, "2"}}), "9001", "Struikhei"),
        Merged("Erica tetralix", covers({{3, "7"}, {6, "7"}, {11, "5"}}), "1002", "Gewone dophei"),
        // Already in the main table: its name and number stay, only covers are added.
        Merged("Filipendula ulmaria", covers({{4, "2"}, {6, "1"}, {7, "3"}}), "1004", QStringLiteral("Moerasspiréa")),
        Merged("Succisa pratensis", covers({{5, "5"}, {6, "3"}}), "1003", "Blauwe knoop"),
        // New species below the last one, in the order they were met, each once.
        Merged("Molinia caerulea", covers({{8, "4"}, {10, "2"}, {11, "2"}}), "1006", "Pijpenstrootje"),
        Merged("Nardus stricta", covers({{9, "1"}}), "1007", "Borstelgras"),
    };
    const TSheet &sheet = workbook.Sheet(1);
    EXPECT_EQ(Str(Rows(sheet)), Str(expected));
    // Row 6 is Anthoxanthum, and column 12 is its number 1005, which must now be a number cell.
    EXPECT_EQ(sheet.Kind(6, 12), TCellKind::Number);

    // 1006 is in the species list, so only 1007 adds a remark, after the main table's two remarks.
    std::vector<TSpeciesRemark> remarks = MainTableRemarks();
    remarks.push_back({QStringLiteral("Soortnummer 1007 (Nardus stricta) komt niet voor in de KORVALEN-database"), QString()});
    EXPECT_EQ(import.Remarks(), remarks);

    // Saved and opened as the main window opens a project.
    const QString target = project.PathOf(QStringLiteral("samen.xlsx"));
    TVegtableImport::Save(workbook, target);
    project.Open(target);
    EXPECT_TRUE(project.Errors().empty()) << project.Errors().front().toStdString();
    // The project must open with 9 plots (4 + 2 + 3) and 7 species (the five main ones plus
    // Molinia and Nardus), with the four header rows above the marker in sheet order.
    EXPECT_EQ(project.State.FPlots, 9u);
    EXPECT_EQ(project.State.FSpecies, 7);
    EXPECT_EQ(project.State.FZQHeaders,
              (QStringList{"Releve nr", "* Loc_type", "Zone", "Landelijk type (DS)"}));
}

TEST(VegtableImportMerge, AFailingTableIsReportedAndLeavesTheSheetAsItWas)
{
    TImportProject project;
    const QString main = project.PathOf(QStringLiteral("hoofd.csv"));
    WriteText(main, MainTable(), QLatin1Char(';'));
    // The missing file is never written, so its error is the file-reading one.
    const QString missing = project.PathOf(QStringLiteral("weg.csv"));
    const QString noMarker = project.PathOf(QStringLiteral("zonder.csv"));
    WriteText(noMarker, {{"Releve nr", "", "1"}, {"Calluna vulgaris", "", "1", "1001", "Struikhei"}}, QLatin1Char('\t'));
    // An additional table must be TAB-delimited: with semicolons no species row has a number.
    const QString semicolons = project.PathOf(QStringLiteral("puntkomma.csv"));
    WriteText(semicolons, AdditionalA(), QLatin1Char(';'));
    const QString good = project.PathOf(QStringLiteral("goed.csv"));
    WriteText(good, AdditionalA(), QLatin1Char('\t'));

    TVegtableImport import(*project.Db);
    // The list of tables is ';'-separated, which is why the tables themselves have to be
    // TAB-delimited.
    const TWorkbook workbook =
        import.Build(Sources(main, QStringList{missing, noMarker, semicolons, good}.join(QLatin1Char(';'))));
    const QString prefix = QStringLiteral("Aanvullende opnamentabel '%1' is niet toegevoegd.\n");
    // There is one error per refused table, each prefixed with that table's path, in list order.
    // The good table adds no error.
    EXPECT_EQ(Str(Errors(project.Ui)),
              Str((QStringList{prefix.arg(missing) + QStringLiteral("Bestand '%1' kan niet worden gelezen: het bestand bestaat niet").arg(missing),
                           prefix.arg(noMarker) + QStringLiteral("Geen correcte vegetatietabel voor KORVALEN v2!"),
                           prefix.arg(semicolons) + QStringLiteral("De tabel heeft geen soort met een soortnummer in rij 3.")})))
        << Errors(project.Ui).join(QLatin1Char('\n')).toStdString();

    // Only the fourth table was merged, with the fourth letter.
    TImportProject alone;
    const QString aloneMain = alone.PathOf(QStringLiteral("hoofd.csv"));
    WriteText(aloneMain, MainTable(), QLatin1Char(';'));
    const QString aloneGood = alone.PathOf(QStringLiteral("goed.csv"));
    WriteText(aloneGood, AdditionalA(), QLatin1Char('\t'));
    TVegtableImport aloneImport(*alone.Db);
    QStringList expected = Rows(aloneImport.Build(Sources(aloneMain, aloneGood)).Sheet(1));
    expected[0].replace(QLatin1String("A1|A2"), QLatin1String("D1|D2"));
    EXPECT_EQ(Str(Rows(workbook.Sheet(1))), Str(expected));
}

TEST(VegtableImportMerge, AMergeThatCannotBeCompletedKeepsTheNumbersAndNamesInPlace)
{
    TImportProject project;
    // The main table fills the workbook but for two columns: two more plots would not fit.
    QStringList header = {QStringLiteral("Releve nr"), QString()};
    QStringList species = {QStringLiteral("Calluna vulgaris"), QString()};
    // 16379 plots place the number in column 16382 and the name in 16383. Table A's two plots
    // would bring the count to 16381.
    for (int p = 1; p <= 16379; ++p) {
        header << QString::number(p);
        species << QString();
    }
    // Index 2 is plot 1's cover, so the species row is not empty.
    species[2] = QStringLiteral("1");
    species << QStringLiteral("1001") << QStringLiteral("Struikhei");
    // The sheet is built directly, all as text, so no file reading is involved.
    TSheet sheet;
    for (int c = 0; c < header.size(); ++c)
        sheet.SetText(1, c + 1, header[c]);
    sheet.SetText(2, 1, QStringLiteral("_KORVALEN2_"));
    for (int c = 0; c < species.size(); ++c)
        sheet.SetText(3, c + 1, species[c]);
    const QStringList before = Rows(sheet);

    const QString a = project.PathOf(QStringLiteral("a.csv"));
    WriteText(a, AdditionalA(), QLatin1Char('\t'));
    // MergeAdditionalTable is called on its own. It fails with the same column-limit message that
    // Build gives.
    EXPECT_EQ(Failure([&] { TVegtableImport::MergeAdditionalTable(sheet, a, QLatin1Char('A')); }),
              QStringLiteral("De tabel heeft 16381 opnamen en 16385 kolommen; een projectwerkmap (.xlsx) "
                             "kan hooguit 16384 kolommen bevatten, dus hooguit 16380 opnamen."));
    // After the refusal the sheet must be exactly as before, with the number and name still in
    // columns 16382 and 16383. So nothing may be moved before the limit is checked.
    EXPECT_EQ(Str(Rows(sheet)), Str(before));
    EXPECT_EQ(sheet.CellText(3, 16382), QStringLiteral("1001"));
    EXPECT_EQ(sheet.CellText(3, 16383), QStringLiteral("Struikhei"));
}

TEST(VegtableImportMerge, MoreTablesThanLettersAreRefused)
{
    TImportProject project;
    const QString main = project.PathOf(QStringLiteral("hoofd.csv"));
    WriteText(main, MainTable(), QLatin1Char(';'));
    QStringList tables;
    // The same valid table is given 27 times, so the refusal comes from the count alone: letters
    // run from A to Z, which is 26.
    for (int i = 0; i < 27; ++i)
        tables << main;
    TVegtableImport import(*project.Db);
    EXPECT_EQ(Failure([&] { import.Build(Sources(main, tables.join(QLatin1Char(';')))); }),
              QStringLiteral("Er zijn 27 aanvullende opnamentabellen opgegeven; hooguit 26 (A tot en met Z)."));
}

// --- saving -----------------------------------------------------------------------------------

TEST(VegtableImportSave, TheWorkbookIsEncryptedAndReadsBackAsBuilt)
{
    TImportProject project;
    const QString main = project.PathOf(QStringLiteral("hoofd.xls"));
    // The main table is an xls workbook this time. Its build must read back after saving equal to
    // MainTableImported().
    WriteXls(main, MainTable());
    TVegtableImport import(*project.Db);
    const TWorkbook built = import.Build(Sources(main));
    const QString target = project.PathOf(QStringLiteral("project.xlsx"));
    TVegtableImport::Save(built, target);

    // Encrypted: not a zip package, and it needs the password.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first eight bytes must be the compound-file signature. An encrypted xlsx is stored in a
    // compound file rather than as a zip package.
    EXPECT_EQ(file.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    file.close();
    // Loading without the password must throw EKorvalenError; loading with WorkbookPassword() must
    // give back the single built sheet.
    EXPECT_THROW(LoadWorkbook(target), EKorvalenError);
    const TWorkbook read = LoadWorkbook(target, WorkbookPassword());
    ASSERT_EQ(read.SheetCount(), 1);
    EXPECT_EQ(Str(Rows(read.Sheet(1))), Str(MainTableImported()));
    // Nothing but the workbook is left in the folder.
    EXPECT_EQ(Str(QDir(project.Dir.path()).entryList({QStringLiteral("project*")}, QDir::Files | QDir::Hidden)),
              Str(QStringList{QStringLiteral("project.xlsx")}));

    // The folder weg does not exist, so saving must fail. Only the start of the message, which
    // holds the path, is checked.
    EXPECT_EQ(Failure([&] { TVegtableImport::Save(built, project.PathOf(QStringLiteral("weg/p.xlsx"))); })
                  .startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen").arg(project.PathOf(QStringLiteral("weg/p.xlsx")))),
              true);
}
