// Loading the project workbook: the vegetation table of sheet 1 into the grid and the cover
// matrix, the map elements of sheet 2, the deleted plots of sheet 5, and what each failure
// shows and leaves behind.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

using namespace ProjectFixture;

namespace {

// The table of the examples: four header rows (marker in row 5), `plots` plots, `species` species
// numbered 1000.. with a cover of (s + k) % 4 in plot k, so some cells hold 0.
TWorkbook Table(int plots, int species, int sheets = 1)
{
    // Header labels go in column 1; FillSheet1 then puts the marker in row 5 and one species row
    // per species below it.
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Tabel"));
    std::vector<QStringList> headers(4);
    headers[0] << QStringLiteral("Releve nr");
    headers[1] << QStringLiteral("* Loc_type");
    headers[2] << QStringLiteral("Landelijke type (ZQ)");
    headers[3] << QStringLiteral("Landelijke type (DS)");
    for (int k = 0; k < plots; ++k) {
        headers[0] << QString::number(k + 1);
        // Local types cycle through T0, T1 and T2, so plot 9 gets "T0" (9 % 3 = 0).
        headers[1] << QStringLiteral("T%1").arg(k % 3);
        headers[2] << QStringLiteral("ZQ%1").arg(k);
        headers[3] << QStringLiteral("DS%1").arg(k);
    }
    std::vector<TSpeciesRow> rows;
    for (int s = 0; s < species; ++s) {
        // Species numbers 1000 + s are whole, so FillSheet1 stores them as number cells.
        TSpeciesRow row{QStringLiteral("Species %1").arg(s), {}, QString::number(1000 + s),
                        QStringLiteral("Soort %1").arg(s)};
        // With cover (s + k) % 4, species 119 gets 3 in plot 0 and 0 in plot 1.
        for (int k = 0; k < plots; ++k)
            row.Covers << QString::number((s + k) % 4);
        rows.push_back(row);
    }
    FillSheet1(sheet, headers, rows, plots);
    // Extra sheets stay empty, so sheets 1 to n exist; the map and deleted-plot tests need sheets
    // 2 and 5 to be present.
    for (int n = 2; n <= sheets; ++n)
        workbook.AddSheet();
    return workbook;
}

bool ShowedCounts(const TProject &project, uint32_t plots, uint16_t species)
{
    // True only if the ShowCounts hook ran exactly once and with these counts; a failed load must
    // also report once, with 0 and 0.
    return project.CountsShown == 1 && project.ShownPlots == plots && project.ShownSpecies == species;
}

} // namespace

// --- sheet 1 ----------------------------------------------------------------------------------

struct TEcoCase
{
    TEcoSystem Eco;
    // The grid's expected header row count, which depends on the ecosystem and is not the four
    // header rows of sheet 1.
    int TableHeaderRows;
};

// Lets gtest print the parameter by its ecosystem instead of as raw bytes.
void PrintTo(const TEcoCase &c, std::ostream *os)
{
    *os << (c.Eco == TEcoSystem::esTerrestrisch ? "terrestrial" : "aquatic");
}

class ProjectTableDimensions : public ::testing::TestWithParam<TEcoCase>
{
};

TEST_P(ProjectTableDimensions, TenPlotsAndHundredTwentySpecies)
{
    TProject project(GetParam().Eco);
    // Saves the table in the temporary directory and loads it the way the opening does.
    project.Open(project.Save(Table(10, 120)));
    const TProjectState &s = project.State;
    const int P = project.P();

    EXPECT_TRUE(project.Errors().empty());
    EXPECT_EQ(s.FPlots, 10u);
    EXPECT_EQ(s.FSpecies, 120);
    // FZQHeaderRows counts the workbook's header rows (4). FTableHeaderRows counts the grid's
    // header rows, 11 or 13 depending on the ecosystem.
    EXPECT_EQ(s.FZQHeaderRows, 4);
    EXPECT_EQ(s.FTableHeaderRows, GetParam().TableHeaderRows);
    EXPECT_EQ(s.FZQHeaders, QStringList({"Releve nr", "* Loc_type", "Landelijke type (ZQ)", "Landelijke type (DS)"}));
    EXPECT_TRUE(ShowedCounts(project, 10, 120));

    // The grid has 2 * P + 4 leading columns and then one column per plot, which is what PlotCol
    // computes. Its rows are the grid's header rows plus one per species.
    ASSERT_EQ(s.Vegtable.ColCount(), 2 * P + 4 + 10);
    ASSERT_EQ(s.Vegtable.RowCount(), s.FTableHeaderRows + 120);
    // Header values, one per plot; the labels beside them.
    EXPECT_EQ(s.Vegtable.Cells(project.PlotCol(0), 0), "1");
    EXPECT_EQ(s.Vegtable.Cells(project.PlotCol(9), 1), "T0");
    EXPECT_EQ(s.Vegtable.Cells(project.PlotCol(9), 3), "DS9");
    // Column 2 * P + 2 holds the header labels and, in species rows, the scientific name; the
    // column after it holds the Dutch name.
    EXPECT_EQ(s.Vegtable.Cells(2 * P + 2, 1), "* Loc_type");
    // Species rows: number, index, names, covers; matrix beside them.
    const int last = s.FTableHeaderRows + 119;
    // Column 0 shows the species number (1000 + 119) and column 1 its zero-based index.
    EXPECT_EQ(s.Vegtable.Cells(0, last), "1119");
    EXPECT_EQ(s.Vegtable.Cells(1, last), "119");
    EXPECT_EQ(s.Vegtable.Cells(2 * P + 2, last), "Species 119");
    EXPECT_EQ(s.Vegtable.Cells(2 * P + 3, last), "Soort 119");
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(s.FData.Get(119, uint32_t(k)), (119 + k) % 4);
        EXPECT_EQ(s.Vegtable.Cells(project.PlotCol(k), last), QString::number((119 + k) % 4));
        // Each plot column is 35 wide, and the last header row carries the in-use icon with
        // alignment 2.
        EXPECT_EQ(s.Vegtable.ColWidth(project.PlotCol(k)), 35);
        const TCellAttr *icon = s.Vegtable.Attr(project.PlotCol(k), s.FTableHeaderRows - 1);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->ImageIndex, TProjectState::ImagePlotInUse);
        EXPECT_EQ(icon->Alignment, 2);
    }
    // Without sheet 5 no plot is deleted, but the list still has one entry per plot.
    EXPECT_EQ(s.FDeletedPlots, std::vector<bool>(10, false));
    // National types from the reference database.
    EXPECT_EQ(s.FNationalTypes.at(QStringLiteral("16B2")), "Raaigras");

    // Status text and progress while loading, both cleared at the end.
    EXPECT_TRUE(project.Ui.Has("status", "Tabel wordt geladen..."));
    EXPECT_TRUE(project.Ui.Has("progress", "100"));
    // The last three calls reset progress to 0, hide the progress bar and clear the status, in
    // that order.
    ASSERT_GE(project.Ui.Calls.size(), 3u);
    const auto &calls = project.Ui.Calls;
    EXPECT_EQ(calls[calls.size() - 3].Kind, "progress");
    EXPECT_EQ(calls[calls.size() - 3].Text, "0");
    EXPECT_EQ(calls[calls.size() - 2].Kind, "progressvisible");
    EXPECT_EQ(calls[calls.size() - 2].Text, "0");
    EXPECT_EQ(calls.back().Kind, "status");
    EXPECT_EQ(calls.back().Text, "");
}

INSTANTIATE_TEST_SUITE_P(ProjectTable, ProjectTableDimensions,
                         ::testing::Values(TEcoCase{TEcoSystem::esTerrestrisch, 11},
                                           TEcoCase{TEcoSystem::esAquatisch, 13}),
                         [](const ::testing::TestParamInfo<TEcoCase> &info) {
                             // Gives the two instances readable names instead of numbers.
                             return info.param.Eco == TEcoSystem::esTerrestrisch ? "Terrestrial" : "Aquatic";
                         });

TEST(ProjectTableCovers, CellTextsAndCoverMatrix)
{
    TProject project;
    TWorkbook workbook;
    // With one header row the marker lands in row 2 and the species in row 3; plot k sits in
    // column k + 3.
    TSheet &sheet = workbook.AddSheet();
    // Plots: "3", "r", "+", "0", empty, "03", 2.5 (a number), 7 (a number), "255".
    FillSheet1(sheet, {{"Releve nr", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
               {{"Carex nigra", {"3", "r", "+", "0", "", "03", "", "", "255"}, "12", "Zwarte zegge"}}, 9);
    // Columns 9 and 10 are plots 7 and 8 (indices 6 and 7); these number cells replace the empty
    // texts FillSheet1 wrote there.
    sheet.SetNumber(3, 9, 2.5);
    sheet.SetNumber(3, 10, 7);
    project.Open(project.Save(workbook));
    const TProjectState &s = project.State;
    ASSERT_TRUE(project.Errors().empty());
    ASSERT_EQ(s.FPlots, 9u);

    // The grid keeps each cell's own text, and a number cell shows in its shortest form. The cover
    // matrix counts "r", "+" and 2.5 as 0, reads "03" as 3 and accepts 255, the top of the range.
    const QStringList shown = {"3", "r", "+", "0", "", "03", "2.5", "7", "255"};
    const std::vector<int> covers = {3, 0, 0, 0, 0, 3, 0, 7, 255};
    const int row = project.R();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(s.Vegtable.Cells(project.PlotCol(k), row), shown.at(k)) << "plot " << k;
        EXPECT_EQ(s.FData.Get(0, uint32_t(k)), covers[size_t(k)]) << "plot " << k;
    }
}

TEST(ProjectTableCovers, AbsentCoversKeepTheirOwnText)
{
    // One row writes absence as "0" with one empty cell among them, the other the other way round.
    TProject project;
    TWorkbook workbook;
    FillSheet1(workbook.AddSheet(), {{"Releve nr", "1", "2", "3", "4", "5"}},
               {{"A", {"0", "0", "", "5", "0"}, "12", "a"}, {"B", {"", "0", "", "", "5"}, "13", "b"}}, 5);
    project.Open(project.Save(workbook));
    const TStringGrid &grid = project.State.Vegtable;
    const QStringList a = {"0", "0", "", "5", "0"};
    const QStringList b = {"", "0", "", "", "5"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(grid.Cells(project.PlotCol(k), project.R()), a.at(k)) << "plot " << k;
        EXPECT_EQ(grid.Cells(project.PlotCol(k), project.R() + 1), b.at(k)) << "plot " << k;
    }
    // The side grid lists what the table shows: a "0" is a row there, an empty cell is not.
    project.State.ShowPlot(project.PlotCol(0));
    EXPECT_EQ(project.State.Plot.Cells(0, project.R()), "A");
    EXPECT_EQ(project.State.Plot.RowCount(), project.R() + 1);
}

// A cover out of range fails the whole table: the covers of the rows before it would count and
// those from it down would be missing. The message names the species and the plot, not the row
// of the project workbook, which the user's table was sorted into.
TEST(ProjectTableCovers, CoverAboveTwoHundredFiftyFiveFailsTheWholeTableNamingSpeciesAndPlot)
{
    TProject project;
    TWorkbook workbook;
    FillSheet1(workbook.AddSheet(), {{"Releve nr", "31", "32"}},
               {{"A", {"4", "5"}, "12", "a"}, {"B", {"6", "300"}, "13", "b"}, {"C", {"1", "1"}, "14", "c"}}, 2);
    project.Open(project.Save(workbook));
    const TProjectState &s = project.State;

    EXPECT_EQ(project.LoadFailure, "De bedekking 300 van B in opname 32 ligt niet tussen 0 en 255.");
    EXPECT_TRUE(project.Errors().empty()) << "the caller shows the message, once";
    // All counts are zeroed and the grid is emptied, yet ShowCounts still reports once, with 0 and
    // 0.
    EXPECT_EQ(s.FPlots, 0u);
    EXPECT_EQ(s.FSpecies, 0);
    EXPECT_EQ(s.FData.Species(), 0u);
    EXPECT_EQ(s.Vegtable.RowCount(), 0);
    EXPECT_TRUE(ShowedCounts(project, 0, 0));

    // Without plot numbers the plot is named by its position.
    TWorkbook bare;
    // Without header rows the marker is in row 1, and the plot is named by its 1-based position,
    // so the second column gives "opname 2".
    FillSheet1(bare.AddSheet(), {}, {{"A", {"4", "-1"}, "12", "a"}}, 2);
    project.Open(project.Save(bare, "kaal.xlsx"));
    EXPECT_EQ(project.LoadFailure, "De bedekking -1 van A in opname 2 ligt niet tussen 0 en 255.");
}

TEST(ProjectTableCovers, NumericDutchNameOfTheFirstSpeciesCountsAsItsNumber)
{
    TProject project;
    TWorkbook workbook;
    // With 10 plots the numbers land in column 13 and the Dutch names in column 14. The first
    // row's Dutch name "123" is a whole number, so it is read as that species' number. Column 13
    // then becomes an eleventh plot whose cover is the 12 from the number column.
    std::vector<TSpeciesRow> rows = {{"A", {}, "12", "123"}, {"B", {}, "13", "b"}};
    for (TSpeciesRow &row : rows)
        for (int k = 0; k < 10; ++k)
            row.Covers << "1";
    FillSheet1(workbook.AddSheet(), {{"Releve nr"}}, rows, 10);
    project.Open(project.Save(workbook));
    EXPECT_EQ(project.State.FPlots, 11u);
    EXPECT_EQ(project.State.Vegtable.Cells(0, project.R()), "123");
    EXPECT_EQ(project.State.Vegtable.Cells(project.PlotCol(10), project.R()), "12");
}

// --- sheet 2: map elements ----------------------------------------------------------------------

namespace {

// Sheet 2 with its header row and the rows given (columns 1 .. 9 as texts).
void FillSheet2(TSheet &sheet, const std::vector<QStringList> &rows)
{
    // The header of column 1, "elmid", becomes the key field name.
    const QStringList header = {"elmid", "Vegetatietype", "Bedekking_num", "Gemeenschap", "Syntaxon",
                                "LandTypeNed", "LandTypeWet", "VeldSituatieDatum", "Oppervlakte (ha)"};
    for (int c = 0; c < header.size(); ++c)
        sheet.SetText(1, c + 1, header.at(c));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.SetText(int(r) + 2, c + 1, rows[r].at(c));
}

// Row 1 has padded texts and cover 59.5, row 2 has area "x", row 3 has id "x" and no area, and row
// 4 reuses code A under element 8 with another name.
const std::vector<QStringList> Elements = {
    {"7", " A ", "59.5", " Nat grasland ", " 16B2 ", "Raaigras", "Lolio", "2020/05/01", "1.5"},
    {"7", "B", "40", "Ruigte", "09A1", "Zeggenveen", "Caricetum", "", "x"},
    {"x", "C", "10", "Zonder element", "33A", "Heide", "Ericetum"},
    {"8", "A", "100", "Andere naam", "99Z", "Anders", "Aliud", "", "2"},
};

} // namespace

TEST(ProjectTableMapElements, ElementsAndLocalTypes)
{
    TProject project(TEcoSystem::esTerrestrisch, QString(), QStringLiteral("kaart.shp"));
    TWorkbook workbook = Table(3, 2, 2);
    FillSheet2(workbook.Sheet(2), Elements);
    project.Open(project.Save(workbook));
    const TProjectState &s = project.State;

    EXPECT_TRUE(project.Errors().empty());
    EXPECT_EQ(s.FKeyField, "elmid");
    // Only elements 7 and 8 are kept: the row with id "x" makes no element.
    ASSERT_EQ(s.FMapElements.size(), 2u);
    const std::vector<TMapElement> &seven = s.FMapElements.at(7);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0].LocType, "A");
    // A cover of 59.5 is rounded to 60, and the code and name are trimmed.
    EXPECT_EQ(seven[0].CoverPerc, 60);
    EXPECT_EQ(seven[0].LocTypeName, "Nat grasland");
    // The DORN code keeps its spaces here, while FLocalNatTypes below holds it trimmed to "16B2".
    EXPECT_EQ(seven[0].DORNTypeCode, " 16B2 ");
    EXPECT_EQ(seven[0].DORNTypeNameNED, "Raaigras");
    EXPECT_EQ(seven[0].DornTypeNameWET, "Lolio");
    EXPECT_DOUBLE_EQ(seven[0].Area, 1.5);
    EXPECT_EQ(seven[1].LocType, "B");
    EXPECT_EQ(seven[1].CoverPerc, 40);
    // An area that is no number reads as 0 without failing, unlike a cover.
    EXPECT_DOUBLE_EQ(seven[1].Area, 0);
    // Local types: the first row of a code wins; a row without element id still counts.
    EXPECT_EQ(s.FLocalTypes, (std::map<QString, QString>{{"A", "Nat grasland"}, {"B", "Ruigte"}, {"C", "Zonder element"}}));
    // A local national type is the trimmed code and the Dutch landscape name joined by " - ".
    EXPECT_EQ(s.FLocalNatTypes.at("A"), "16B2 - Raaigras");
    EXPECT_EQ(s.FLocalNatTypes.at("C"), "33A - Heide");
}

TEST(ProjectTableMapElements, ProjectWithoutMapNeverReadsSheetTwo)
{
    TProject project;
    TWorkbook workbook = Table(3, 2, 2);
    // The cover "veel" fails a map project (see SheetTwoCoverNoNumber). Without a shapefile sheet
    // 2 is skipped, so loading succeeds and reads nothing from it.
    FillSheet2(workbook.Sheet(2), {{"7", "A", "veel", "Naam"}});
    project.Open(project.Save(workbook));
    EXPECT_TRUE(project.Errors().empty());
    EXPECT_TRUE(project.State.FMapElements.empty());
    EXPECT_TRUE(project.State.FLocalTypes.empty());
    EXPECT_TRUE(project.State.FKeyField.isEmpty());
}

// --- sheet 5: deleted plots ---------------------------------------------------------------------

TEST(ProjectTableDeletedPlots, IndexInAnyRowMarksThatPlot)
{
    TProject project;
    TWorkbook workbook = Table(5, 2, 5);
    // Row 4 of sheet 5 holds 3, the zero-based index of the fourth plot; the empty text in row 2
    // is skipped without error.
    workbook.Sheet(5).SetNumber(4, 1, 3);
    workbook.Sheet(5).SetText(2, 1, "");
    project.Open(project.Save(workbook));
    const TProjectState &s = project.State;
    EXPECT_TRUE(project.Errors().empty());
    EXPECT_EQ(s.FDeletedPlots, std::vector<bool>({false, false, false, true, false}));
    // The deleted plot's header icon becomes the deleted image, and the others keep the in-use
    // image.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(s.Vegtable.Attr(project.PlotCol(k), project.R() - 1)->ImageIndex,
                  k == 3 ? TProjectState::ImagePlotDeleted : TProjectState::ImagePlotInUse);
}

// --- failures -----------------------------------------------------------------------------------

struct TFailureCase
{
    const char *Name;
    // A shapefile name makes the project a map project, so sheet 2 is read and required.
    QString Shapefile;
    // Builds the workbook; empty path: none is saved and the path names a missing file.
    std::function<TWorkbook()> Make;
    QString Message; // exact; empty: any message
};

void PrintTo(const TFailureCase &c, std::ostream *os)
{
    *os << c.Name;
}

class ProjectTableFailures : public ::testing::TestWithParam<TFailureCase>
{
};

// Whatever fails, in whichever sheet, nothing of the workbook stays: a table without its map
// elements or with some of its deleted plots forgotten would compute as if it were whole.
TEST_P(ProjectTableFailures, NothingOfTheWorkbookStaysAndTheReasonIsGiven)
{
    const TFailureCase &c = GetParam();
    TProject project(TEcoSystem::esTerrestrisch, QString(), c.Shapefile);
    // A case without Make opens a path that was never written.
    const QString path = c.Make ? project.Save(c.Make()) : project.Dir.filePath("ontbreekt.xlsx");
    project.Open(path);
    TProjectState &s = project.State;

    if (!c.Message.isEmpty())
        EXPECT_EQ(project.LoadFailure, c.Message);
    else
        EXPECT_FALSE(project.LoadFailure.isEmpty());
    // The loader only throws, and the message reaches the user once through the caller, not
    // through an error call here.
    EXPECT_TRUE(project.Errors().empty()) << "the caller shows the message, once";
    // The status is cleared however the loading ends.
    EXPECT_EQ(project.Ui.Calls.back().Kind, "status");
    EXPECT_EQ(project.Ui.Calls.back().Text, "");

    // Whichever sheet failed, every part of the state filled from the workbook is empty again.
    EXPECT_EQ(s.FPlots, 0u);
    EXPECT_EQ(s.FSpecies, 0);
    EXPECT_TRUE(s.FZQHeaders.isEmpty());
    EXPECT_EQ(s.Vegtable.RowCount(), 0);
    EXPECT_EQ(s.FData.Species(), 0u);
    EXPECT_TRUE(s.FDeletedPlots.empty());
    EXPECT_TRUE(s.FMapElements.empty());
    EXPECT_TRUE(s.FLocalTypes.empty());
    EXPECT_TRUE(ShowedCounts(project, 0, 0));
}

namespace {

// Four plots, two species; sheet 5 deletes plot 2.
TWorkbook WithSheets(const std::vector<QStringList> &sheet2, bool withSheet5 = true)
{
    // The workbook has five sheets, or only two when withSheet5 is false.
    TWorkbook workbook = Table(4, 2, withSheet5 ? 5 : 2);
    if (!sheet2.empty())
        FillSheet2(workbook.Sheet(2), sheet2);
    if (withSheet5)
        workbook.Sheet(5).SetNumber(3, 1, 2);
    return workbook;
}

std::vector<TFailureCase> FailureCases()
{
    const QString map = QStringLiteral("kaart.shp");
    // The map cases give only id, code, cover and name on sheet 2. Row numbers in the messages
    // count the header row as row 1. An empty cover fails although an empty area does not, and
    // 255.5 fails although 59.5 is rounded and accepted.
    return {
        {"NoMarkerRow", QString(),
         [] {
             TWorkbook w;
             // No marker row anywhere, so the sheet is not taken as a table.
             w.AddSheet().SetText(1, 1, "Geen tabel");
             return w;
         },
         "Geen correcte vegetatietabel voor KORVALEN v2!"},
        {"MissingWorkbook", QString(), nullptr, QString()},
        {"FirstSpeciesRowWithoutNumber", QString(),
         [] {
             TWorkbook w;
             // "geen" is not a whole number, so FillSheet1 writes it as text and the first species
             // has no number.
             FillSheet1(w.AddSheet(), {{"Releve nr", "1"}}, {{"A", {"r"}, "geen", "a"}}, 1);
             return w;
         },
         "De eerste soort ('A') heeft geen soortnummer."},
        {"MoreThan255FixedRows", QString(),
         [] {
             // 250 header rows and six site factors: 257 fixed rows.
             TWorkbook w;
             // Each header row carries one plot value, "x".
             std::vector<QStringList> headers(250, QStringList({"Kop", "x"}));
             FillSheet1(w.AddSheet(), headers, {{"A", {"1"}, "12", "a"}}, 1);
             return w;
         },
         QString()},
        {"MapProjectWithOneSheet", map, [] { return Table(4, 2, 1); }, "De interne tabel bevat maar één sheet!"},
        {"NoElementIds", map, [] { return WithSheets({{"x", "A", "50", "Naam A"}, {"", "B", "50", "Naam B"}}); },
         "De interne tabel bevat geen informatie over de elementID's."},
        {"SheetTwoCoverNoNumber", map,
         [] { return WithSheets({{"7", "A", "50", "Naam A"}, {"8", "B", "veel", "Naam B"}, {"9", "C", "5", "Naam C"}}); },
         "Sheet 2, rij 3: 'veel' is geen geldig getal"},
        {"SheetTwoEmptyCover", map, [] { return WithSheets({{"7", "A", "", "Naam A"}}); },
         "Sheet 2, rij 2: '' is geen geldig getal"},
        {"ElementCoverAbove255", map, [] { return WithSheets({{"7", "A", "255.5", "Naam A"}}); }, QString()},
        {"DeletedPlotThatIsNoPlot", QString(),
         [] {
             // With four plots only indices 0 to 3 exist, so the 4 in row 4 fails, and the message
             // names that row and the plot count.
             TWorkbook w = WithSheets({});
             w.Sheet(5).SetNumber(4, 1, 4);
             w.Sheet(5).SetNumber(5, 1, 1);
             return w;
         },
         "Sheet 5, rij 4: opname 4 bestaat niet (4 opnamen)"},
    };
}

} // namespace

// Each case runs under its Name.
INSTANTIATE_TEST_SUITE_P(ProjectTable, ProjectTableFailures, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<TFailureCase> &info) { return info.param.Name; });

TEST(ProjectTableOpening, WorkbookWithAnotherPasswordIsNotOpened)
{
    TProject project;
    const QString path = project.Dir.filePath("ander.xlsx");
    // The workbook is saved with a password other than WorkbookPassword(), so loading must fail.
    SaveWorkbook(Table(4, 2), path, QStringLiteral("123456-ander"));
    project.Open(path);
    EXPECT_FALSE(project.LoadFailure.isEmpty());
    EXPECT_EQ(project.State.FPlots, 0u);
    EXPECT_EQ(project.State.Vegtable.RowCount(), 0);
}

TEST(ProjectTableOpening, NextLoadStartsClean)
{
    // A good table, then a broken one into the same state: nothing of the first survives.
    TProject project(TEcoSystem::esTerrestrisch, QString(), QStringLiteral("kaart.shp"));
    // A map project with one element and a sheet 5, so the first load fills map elements, local
    // types and deleted plots.
    TWorkbook good = WithSheets({{"7", "A", "50", "Naam A"}});
    project.Open(project.Save(good, "goed.xlsx"));
    ASSERT_TRUE(project.LoadFailure.isEmpty());
    ASSERT_EQ(project.State.FMapElements.size(), 1u);

    TWorkbook bad;
    bad.AddSheet().SetText(1, 1, "Geen tabel");
    // The second load fails on the missing marker, and the state must not keep anything the first
    // load put there.
    project.Open(project.Save(bad, "fout.xlsx"));
    EXPECT_FALSE(project.LoadFailure.isEmpty());
    EXPECT_EQ(project.State.FPlots, 0u);
    EXPECT_EQ(project.State.Vegtable.RowCount(), 0);
    EXPECT_TRUE(project.State.FMapElements.empty());
    EXPECT_TRUE(project.State.FLocalTypes.empty());
    EXPECT_TRUE(project.State.FDeletedPlots.empty());
}
