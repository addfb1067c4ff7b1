// The species' indicator values: the reference list from the reference database, the working
// list from sheet 3 or a copy, their table cells, and the user's edits.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProjectFixture;

namespace {

// Landscape 1 takes pH from the higher sands. Species 100 has no row anywhere; 200 is fixed for
// pH (5.4, weight 25) and GVG (5.4, weight 30) and not fixed for trophic level (weight 20);
// 300 has two trophic rows, fixed then not fixed.
const QString Inserts = QStringLiteral(
    "INSERT INTO pH_H2O_Hogere_zandgronden VALUES (200, 'B', 'b', -1, 25, 5.4);"
    "INSERT INTO Trofie_Heel_Nederland VALUES (200, 'B', 'b', 0, 20, 5.4),"
    " (300, 'C', 'c', -1, 10, 3.5), (300, 'C', 'c', 0, 15, 9.9);"
    "INSERT INTO GVG_Heel_Nederland VALUES (200, 'B', 'b', -1, 30, 5.4);"
    "INSERT INTO Aqua_Cl_W_indics_R2 VALUES (200, 'B', 'b', -1, 7, 120);");

// Four species over three plots; the last species number would match every row if it were
// pasted into the SQL.
TWorkbook Table(int sheets = 1)
{
    TWorkbook workbook;
    FillSheet1(workbook.AddSheet(), {{"Releve nr", "1", "2", "3"}},
               {{"A", {"5", "5", "5"}, "100", "a"},
                {"B", {"3", "3", "0"}, "200", "b"},
                {"C", {"0", "0", "4"}, "300", "c"},
                {"D", {"1", "", ""}, "400 OR 1=1", "d"}},
               3);
    while (workbook.SheetCount() < sheets)
        workbook.AddSheet();
    return workbook;
}

class TSpeciesProject : public TProject
{
public:
    explicit TSpeciesProject(TEcoSystem eco = TEcoSystem::esTerrestrisch) : TProject(eco, Inserts) {}

    // Opens the workbook and loads the values with the user's values, as the opening does.
    void Load(const TWorkbook &workbook, const QString &name = QStringLiteral("project.xlsx"))
    {
        Open(Save(workbook, name));
        State.ClearSpeciesIndicatorsUDF();
        State.LoadSpeciesIndicators(true);
    }

    QString Cell(int col, int species) const { return State.Vegtable.Cells(col, R() + species); }
    const TIndicator &Work(int species, int factor) const
    {
        return State.FSpeciesIndicatorsUDF.at(size_t(species)).Indicators.at(size_t(factor));
    }
    const TIndicator &Ref(int species, int factor) const
    {
        return State.FSpeciesIndicatorsOrig.at(size_t(species)).Indicators.at(size_t(factor));
    }

    // The working list holds exactly the reference values.
    void ExpectWorkingIsReference() const
    {
        const auto &work = State.FSpeciesIndicatorsUDF;
        const auto &ref = State.FSpeciesIndicatorsOrig;
        ASSERT_EQ(work.size(), ref.size());
        ASSERT_EQ(ref.size(), size_t(State.FSpecies));
        for (size_t s = 0; s < ref.size(); ++s) {
            EXPECT_EQ(work[s].SpeciesNr, ref[s].SpeciesNr);
            for (int i = 0; i < P(); ++i) {
                EXPECT_EQ(work[s].Indicators[size_t(i)].Value, ref[s].Indicators[size_t(i)].Value) << s << "/" << i;
                EXPECT_EQ(work[s].Indicators[size_t(i)].Weight, ref[s].Indicators[size_t(i)].Weight) << s << "/" << i;
                EXPECT_EQ(work[s].Indicators[size_t(i)].Fixed, ref[s].Indicators[size_t(i)].Fixed) << s << "/" << i;
            }
        }
    }
};

void ExpectIndicator(const TIndicator &ind, float value, float weight, bool fixed)
{
    EXPECT_EQ(ind.Value, value);
    EXPECT_EQ(ind.Weight, weight);
    EXPECT_EQ(ind.Fixed, fixed);
}

constexpr float Missing = float(MissingValue);

} // namespace

// --- reference values ---------------------------------------------------------------------------

TEST(SpeciesIndicatorsReference, ValuesWeightsAndCellsFromTheDatabase)
{
    TSpeciesProject project;
    project.State.FPlotIndicators.assign(3, TIndicators{{1, 2, 3, 4, 5, 6}});
    project.Load(Table());
    ASSERT_TRUE(project.Errors().empty());
    EXPECT_TRUE(project.State.FPlotIndicators.empty());
    ASSERT_EQ(project.State.FSpeciesIndicatorsOrig.size(), 4u);

    // No row anywhere: empty values, the default weight.
    for (int i = 0; i < 6; ++i) {
        ExpectIndicator(project.Ref(0, i), Missing, 33, false);
        EXPECT_EQ(project.Cell(2 + 2 * i, 0), "");
        EXPECT_EQ(project.Cell(3 + 2 * i, 0), "33");
    }
    // Fixed: the value shows with one decimal, for GVG (factor 2) without.
    ExpectIndicator(project.Ref(1, 0), 5.4f, 25, true);
    EXPECT_EQ(project.Cell(2, 1), "5.4");
    EXPECT_EQ(project.Cell(3, 1), "25");
    ExpectIndicator(project.Ref(1, 2), 5.4f, 30, true);
    EXPECT_EQ(project.Cell(6, 1), "5");
    // Not fixed: weight only.
    ExpectIndicator(project.Ref(1, 1), Missing, 20, false);
    EXPECT_EQ(project.Cell(4, 1), "");
    EXPECT_EQ(project.Cell(5, 1), "20");
    // Two rows: the last decides flag and weight, the value is the last fixed row's.
    ExpectIndicator(project.Ref(2, 1), 3.5f, 15, false);
    EXPECT_EQ(project.Cell(4, 2), "");
    EXPECT_EQ(project.Cell(5, 2), "15");
    // The species number is a bound value: "400 OR 1=1" matches nothing.
    EXPECT_EQ(project.State.FSpeciesIndicatorsOrig[3].SpeciesNr, "400 OR 1=1");
    for (int i = 0; i < 6; ++i)
        ExpectIndicator(project.Ref(3, i), Missing, 33, false);

    project.ExpectWorkingIsReference();
}

TEST(SpeciesIndicatorsReference, AquaticDefaultWeightIsThirteen)
{
    TSpeciesProject project(TEcoSystem::esAquatisch);
    project.Load(Table());
    ASSERT_EQ(project.P(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(project.Cell(3 + 2 * i, 0), "13");
    ExpectIndicator(project.Ref(1, 0), 120, 7, true);
    EXPECT_EQ(project.Cell(2, 1), "120.0");
}

// Values of five digits and more (aquatic values in µmol/l) get the room they need in the value
// columns and in the plot columns; short values leave the designed widths; hidden factors stay
// hidden.
TEST(SpeciesIndicatorsReference, ColumnsWidenToTheirValues)
{
    for (const TEcoSystem eco : {TEcoSystem::esAquatisch, TEcoSystem::esTerrestrisch}) {
        const bool aquatic = eco == TEcoSystem::esAquatisch;
        SCOPED_TRACE(aquatic ? "aquatic" : "terrestrial");
        TSpeciesProject project(eco);
        TProjectState &s = project.State;
        s.Hooks.TextWidth = [](const QString &text) { return 8 * int(text.size()); };
        project.Load(Table());
        // Chloride of species 200: "120.0", 40 + 10 pixels; pH 5.4: "5.4", designed 40.
        EXPECT_EQ(s.Vegtable.ColWidth(2), aquatic ? 50 : ParamColWidth);
        EXPECT_EQ(s.Vegtable.ColWidth(3), ParamColWidth);
        EXPECT_EQ(s.Vegtable.ColWidth(2 + 2 * 3), 0) << "a hidden factor";

        s.NumOfRounds = 3;
        s.ExecuteRounds();
        EXPECT_EQ(s.Vegtable.ColWidth(project.PlotCol(0)), aquatic ? 50 : TProjectState::PlotColWidth);

        // A long value typed in: the column follows.
        s.EditMode = true;
        s.Vegtable.SetCells(2, project.R(), QStringLiteral("123456.5"));
        s.VegtableCellValidate(2, project.R());
        EXPECT_EQ(s.Vegtable.ColWidth(2), 8 * 8 + 10);
    }
}

TEST(SpeciesIndicatorsReference, EmptySpeciesNumberFailsTheAssertion)
{
    TSpeciesProject project;
    TWorkbook workbook;
    FillSheet1(workbook.AddSheet(), {{"Releve nr", "1"}}, {{"A", {"1"}, "100", "a"}, {"B", {"1"}, "", "b"}}, 1);
    project.Open(project.Save(workbook));
    try {
        project.State.LoadSpeciesIndicators(true);
        FAIL() << "no assertion";
    } catch (const EKorvalenError &e) {
        EXPECT_EQ(e.Message(), "Speciesnr mag niet leeg zijn");
    }
    EXPECT_EQ(project.State.FSpeciesIndicatorsOrig.size(), 1u);
}

TEST(SpeciesIndicatorsReference, WorkingRecordOfAnotherSpeciesEndsTheReload)
{
    TSpeciesProject project;
    project.Load(Table());
    project.State.FSpeciesIndicatorsUDF[1].SpeciesNr = "999";
    try {
        project.State.LoadSpeciesIndicators(false);
        FAIL() << "no error";
    } catch (const EKorvalenError &e) {
        EXPECT_EQ(e.Message(), "Verschil geconstateerd tussen originele en aangepaste tabel");
    }
}

// --- sheet 3 ------------------------------------------------------------------------------------

namespace {

// A project workbook with five sheets whose sheet 3 holds the reference values of Table() as
// saving writes them, changed by `edit`.
TWorkbook SavedTable(TSpeciesProject &project, const std::function<void(std::vector<TSpeciesIndicators> &)> &edit,
                     const std::function<void(TSheet &)> &editSheet = nullptr)
{
    project.Load(Table(), QStringLiteral("eerst.xlsx"));
    std::vector<TSpeciesIndicators> working = project.State.FSpeciesIndicatorsUDF;
    if (edit)
        edit(working);
    TWorkbook workbook = Table(5);
    FillSheet3(workbook.Sheet(3), working, project.P());
    if (editSheet)
        editSheet(workbook.Sheet(3));
    project.Ui.Clear();
    return workbook;
}

void UserEdits(std::vector<TSpeciesIndicators> &w)
{
    w[0].Indicators[0] = TIndicator{4.5f, 12, true};   // fixed by the user
    w[1].Indicators[0].Fixed = false;                   // a reference value made free
    w[0].Indicators[2] = TIndicator{40, 33, true};      // GVG, differing from the reference
    w[2].Indicators[1].Weight = Missing;                // weight emptied
}

} // namespace

TEST(SpeciesIndicatorsSheet3, SavedValuesAreReconciledWithTheReference)
{
    TSpeciesProject project;
    project.Load(SavedTable(project, UserEdits));
    ASSERT_TRUE(project.Errors().empty());

    ExpectIndicator(project.Work(0, 0), 4.5f, 12, true);
    EXPECT_EQ(project.Cell(2, 0), "4.5");
    EXPECT_EQ(project.Cell(3, 0), "12");
    ExpectIndicator(project.Work(1, 0), Missing, 25, false);
    EXPECT_EQ(project.Cell(2, 1), "");
    // A working value that differs shows one decimal, also for GVG; the reference shows none.
    EXPECT_EQ(project.Cell(6, 0), "40.0");
    EXPECT_EQ(project.Cell(6, 1), "5");
    ExpectIndicator(project.Work(2, 1), Missing, Missing, false);
    EXPECT_EQ(project.Cell(5, 2), "");
    // The reference list is the database's.
    ExpectIndicator(project.Ref(0, 0), Missing, 33, false);
    ExpectIndicator(project.Ref(1, 0), 5.4f, 25, true);
}

TEST(SpeciesIndicatorsSheet3, BatchRunNeverReadsIt)
{
    TSpeciesProject project;
    TWorkbook workbook = SavedTable(project, UserEdits);
    project.State.FBatch.Active = true;
    project.Load(workbook);
    EXPECT_TRUE(project.Errors().empty());
    project.ExpectWorkingIsReference();
}

TEST(SpeciesIndicatorsSheet3, EmptySheetOrNoSheetMeansNoUserValues)
{
    for (int sheets : {2, 5}) {
        TSpeciesProject project;
        project.Load(Table(sheets));
        EXPECT_TRUE(project.Errors().empty()) << sheets;
        project.ExpectWorkingIsReference();
    }
}

TEST(SpeciesIndicatorsSheet3, EmptiedFirstWeightSurvivesSavingAndReopening)
{
    TSpeciesProject project;
    project.Load(Table(), QStringLiteral("eerst.xlsx"));
    // The user empties the first species' first weight and fixes another value.
    project.State.Vegtable.SetCells(3, project.R(), QString());
    project.State.EditIndicatorCell(uint16_t(project.R()), 3);
    project.State.Vegtable.SetCells(4, project.R() + 1, QStringLiteral("7.5"));
    project.State.EditIndicatorCell(uint16_t(project.R() + 1), 4);

    TWorkbook saved = Table(5);
    FillSheet3(saved.Sheet(3), project.State.FSpeciesIndicatorsUDF, project.P());
    ASSERT_EQ(saved.Sheet(3).CellText(1, 5), "-9999");
    project.Load(saved);

    EXPECT_TRUE(project.Errors().empty());
    ExpectIndicator(project.Work(0, 0), Missing, Missing, false);
    EXPECT_EQ(project.Cell(3, 0), "");
    ExpectIndicator(project.Work(1, 1), 7.5f, 20, true);
    EXPECT_EQ(project.Cell(4, 1), "7.5");
}

struct TSheet3Fault
{
    const char *Name;
    std::function<void(TSheet &)> Edit;
    QString Message;
};

void PrintTo(const TSheet3Fault &c, std::ostream *os)
{
    *os << c.Name;
}

class SpeciesIndicatorsSheet3Faults : public ::testing::TestWithParam<TSheet3Fault>
{
};

TEST_P(SpeciesIndicatorsSheet3Faults, ShowTheErrorAndFallBackToTheReference)
{
    TSpeciesProject project;
    TWorkbook workbook = SavedTable(project, UserEdits, GetParam().Edit);
    EXPECT_NO_THROW(project.Load(workbook));
    ASSERT_EQ(project.Errors().size(), 1u);
    EXPECT_EQ(project.Errors()[0], GetParam().Message);
    // Not half a list: every species has its reference values, none of the saved ones.
    project.ExpectWorkingIsReference();
    EXPECT_EQ(project.Cell(2, 0), "");
    EXPECT_EQ(project.Cell(3, 0), "33");
}

INSTANTIATE_TEST_SUITE_P(
    SpeciesIndicators, SpeciesIndicatorsSheet3Faults,
    ::testing::Values(
        TSheet3Fault{"TextForFixedFlag", [](TSheet &s) { s.SetText(1, 3, "ja"); }, "Sheet 3: geen Boolean in column 3"},
        TSheet3Fault{"TextForWeight", [](TSheet &s) { s.SetText(1, 5, "veel"); }, "Sheet 3: geen getal in column 5"},
        TSheet3Fault{"EmptyFirstWeight", [](TSheet &s) { s.Clear(1, 5); }, "Sheet 3: geen getal in column 5"},
        TSheet3Fault{"EmptyValue", [](TSheet &s) { s.Clear(2, 4); }, "Sheet 3: geen getal in column 4"},
        TSheet3Fault{"LaterRowLaterFactor", [](TSheet &s) { s.SetNumber(3, 6, 1); }, "Sheet 3: geen Boolean in column 6"},
        TSheet3Fault{"NoSpeciesNumber", [](TSheet &s) { s.Clear(2, 2); }, "Sheet 3: geen soortnummer in column 2"},
        TSheet3Fault{"RowMissing",
                     [](TSheet &s) {
                         for (int c = 1; c <= s.ColCount(); ++c)
                             s.Clear(4, c);
                     },
                     "Sheet 3: 3 rijen voor 4 soorten"},
        TSheet3Fault{"OtherSpecies", [](TSheet &s) { s.SetText(2, 2, "999"); },
                     "Verschil geconstateerd tussen originele en aangepaste tabel"}),
    [](const ::testing::TestParamInfo<TSheet3Fault> &info) { return info.param.Name; });

// --- edits --------------------------------------------------------------------------------------

TEST(SpeciesIndicatorsEdit, FirstEditAfterARunStartsAfresh)
{
    TSpeciesProject project;
    project.Load(Table());
    TProjectState &s = project.State;
    s.NumOfRounds = 3;
    s.ExecuteRounds();
    ASSERT_EQ(s.FRoundsDone, 3);
    ASSERT_NE(project.Work(0, 0).Value, Missing); // species 100 took a pH from its plots
    ASSERT_NE(project.Work(2, 0).Value, Missing);
    ASSERT_EQ(s.Vegtable.Cells(project.PlotCol(0), s.FZQHeaderRows), "5.4");
    // The side grid shows plot 1, its pH among its values.
    s.ShowPlot(project.PlotCol(0));
    ASSERT_EQ(s.Plot.Cells(1, s.FZQHeaderRows), "5.4");

    s.Vegtable.SetCells(2, project.R(), QStringLiteral("4.5"));
    s.VegtableCellValidate(2, project.R());

    ExpectIndicator(project.Work(0, 0), 4.5f, 33, true);
    EXPECT_EQ(project.Work(2, 0).Value, Missing);
    EXPECT_EQ(project.Cell(2, 2), "");
    ExpectIndicator(project.Work(1, 0), 5.4f, 25, true); // fixed values stay
    EXPECT_EQ(s.FRoundsDone, 0);
    EXPECT_TRUE(s.FPlotIndicators.empty());
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < project.P(); ++i)
            EXPECT_EQ(s.Vegtable.Cells(project.PlotCol(k), s.FZQHeaderRows + i), "");
    EXPECT_EQ(project.Cell(2, 0), "4.5");
    EXPECT_TRUE(s.FChanged);
    // The side grid follows: no plot values any more, its species as they were.
    for (int i = 0; i < project.P(); ++i)
        EXPECT_EQ(s.Plot.Cells(1, s.FZQHeaderRows + i), "") << "site factor " << i;
    EXPECT_EQ(s.Plot.Cells(0, s.FTableHeaderRows), s.Vegtable.Cells(2 * project.P() + 2, project.R()));

    // The next run fills it again.
    s.ExecuteRounds();
    EXPECT_EQ(s.Plot.Cells(1, s.FZQHeaderRows), s.Vegtable.Cells(project.PlotCol(0), s.FZQHeaderRows));
    EXPECT_FALSE(s.Plot.Cells(1, s.FZQHeaderRows).isEmpty());
}

struct TEditCase
{
    const char *Name;
    int Col;       // 2 + 2i value, 3 + 2i weight
    int Species;
    QString Typed;
    float Value, Weight;
    bool Fixed;
};

void PrintTo(const TEditCase &c, std::ostream *os)
{
    *os << c.Name;
}

class SpeciesIndicatorsEdits : public ::testing::TestWithParam<TEditCase>
{
};

TEST_P(SpeciesIndicatorsEdits, ChangeTheWorkingRecordAndKeepTheTypedText)
{
    const TEditCase &c = GetParam();
    TSpeciesProject project;
    project.Load(Table());
    TProjectState &s = project.State;
    ASSERT_FALSE(s.FChanged);
    s.Vegtable.SetCells(c.Col, project.R() + c.Species, c.Typed);
    s.EditIndicatorCell(uint16_t(project.R() + c.Species), uint16_t(c.Col));
    ExpectIndicator(project.Work(c.Species, c.Col / 2 - 1), c.Value, c.Weight, c.Fixed);
    EXPECT_EQ(project.Cell(c.Col, c.Species), c.Typed);
    EXPECT_TRUE(s.FChanged);
    // The reference list never changes.
    EXPECT_EQ(project.Ref(1, 0).Value, 5.4f);
    EXPECT_EQ(project.Ref(0, 0).Weight, 33);
}

INSTANTIATE_TEST_SUITE_P(
    SpeciesIndicators, SpeciesIndicatorsEdits,
    ::testing::Values(TEditCase{"WeightWhole", 3, 0, "15", Missing, 15, false},
                      TEditCase{"WeightEmptied", 3, 0, "", Missing, Missing, false},
                      TEditCase{"WeightText", 3, 0, "abc", Missing, 33, false},
                      TEditCase{"WeightDecimal", 3, 0, "12.5", Missing, 33, false},
                      TEditCase{"ValueTyped", 4, 0, "6.25", 6.25f, 33, true},
                      TEditCase{"ValueEmptied", 2, 1, "", Missing, 25, false},
                      TEditCase{"ValueText", 2, 1, "abc", 5.4f, 25, true},
                      TEditCase{"ValueComma", 2, 1, "4,5", 5.4f, 25, true}),
    [](const ::testing::TestParamInfo<TEditCase> &info) { return info.param.Name; });

TEST(SpeciesIndicatorsEdit, EditSwitchSetsTheFixedColumns)
{
    TSpeciesProject project;
    project.Load(Table());
    project.State.chkEditClick(true);
    EXPECT_TRUE(project.State.EditMode);
    EXPECT_EQ(project.State.Vegtable.FixedCols, 2);
    project.State.chkEditClick(false);
    EXPECT_FALSE(project.State.EditMode);
    EXPECT_EQ(project.State.Vegtable.FixedCols, 2 * 6 + 3);
}

TEST(SpeciesIndicatorsEdit, ClearingEmptiesBothLists)
{
    TSpeciesProject project;
    project.Load(Table());
    project.State.ClearSpeciesIndicatorsUDF();
    project.State.ClearSpeciesIndicatorsOrig();
    EXPECT_TRUE(project.State.FSpeciesIndicatorsUDF.empty());
    EXPECT_TRUE(project.State.FSpeciesIndicatorsOrig.empty());
}
