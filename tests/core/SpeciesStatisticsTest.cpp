// Species statistics: the numbers per species and site factor, the statistics grid with its
// columns, colours and remembered sort, and the side grid of the selected species' plots.

#include "KorvalenSpeciesStatistics.h"

#include "GeneralFunctions.h"
#include "KorvalenProjectState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Plot values and indicator values equal to this count as absent; the "-9999" plot values in the
// cases below are skipped as missing.
constexpr float Missing = float(MissingValue);

// A terrestrial project as loading and one run leave it: two plot header rows (plot numbers
// 101.., local types T0/T1), every value missing and every weight 33.
class SpeciesStatisticsTest : public ::testing::Test
{
protected:
    // Builds the state by hand: the grid's header rows are the two plot header rows, one row per
    // site factor and one blank row, so species rows start at 2 + P + 1. For the terrestrial set P
    // is 6, which is why factor 6 is out of range further down.
    void Make(int plots, int species)
    {
        S.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        S.FParamCount = S.FEcoParams.Count();
        S.FZQHeaderRows = 2;
        S.FZQHeaders = QStringList{"Opnamenummer", "Lokaal type"};
        S.FTableHeaderRows = uint8_t(2 + S.FParamCount + 1);
        S.FPlots = uint32_t(plots);
        S.FSpecies = uint16_t(species);
        // The headers are built first; the plot numbers and local types then go into rows 0 and 1
        // of each plot column.
        S.BuildTableHeaders();
        for (int k = 0; k < plots; ++k) {
            S.Vegtable.SetCells(S.PlotColumn(uint32_t(k)), 0, QString::number(101 + k));
            // Plots alternate T0, T1, T0, and so on; the side grid's second row shows this order
            // after sorting.
            S.Vegtable.SetCells(S.PlotColumn(uint32_t(k)), 1, QStringLiteral("T%1").arg(k % 2));
        }
        S.FData.Reset(size_t(species), uint32_t(plots));
        S.FDeletedPlots.assign(size_t(plots), false);
        for (int s = 0; s < species; ++s) {
            // Species row layout: column 0 holds the species number, column 1 the index, columns 2
            // + 2i and 3 + 2i the value and weight of factor i, and 2P + 2 and 2P + 3 the two
            // names. With P = 6 the names are in columns 14 and 15.
            const int row = S.SpeciesRow(s);
            S.Vegtable.SetCells(0, row, QString::number(1000 + s));
            S.Vegtable.SetCells(1, row, QString::number(s));
            S.Vegtable.SetCells(2 * P() + 2, row, QStringLiteral("Species %1").arg(s));
            S.Vegtable.SetCells(2 * P() + 3, row, QStringLiteral("Soort %1").arg(s));
            // The reference and working lists start out equal, with no value, weight 33 and
            // nothing fixed, as a load without user values leaves them.
            TSpeciesIndicators ind;
            ind.SpeciesNr = QString::number(1000 + s);
            ind.Indicators.assign(size_t(P()), TIndicator{Missing, 33, false});
            for (int i = 0; i < P(); ++i)
                S.Vegtable.SetCells(3 + 2 * i, row, QStringLiteral("33"));
            S.FSpeciesIndicatorsOrig.push_back(ind);
            S.FSpeciesIndicatorsUDF.push_back(ind);
        }
        // Every plot value is missing until Value sets one, so a factor nobody sets counts no
        // plots.
        S.FPlotIndicators.assign(size_t(plots), TIndicators{std::vector<float>(size_t(P()), Missing)});
        // ComputeSpeciesStatistics leaves its output untouched while no round has been done, so
        // the fixture pretends one run.
        S.FRoundsDone = 1;
    }

    // Writes the cover both to FData and to the grid cell. The side grid shows the cell text, so
    // the two can differ on purpose, as with the "r" for species 1 further down.
    void Cover(int s, int p, int c)
    {
        S.FData.Set(size_t(s), uint32_t(p), uint8_t(c));
        S.Vegtable.SetCells(S.PlotColumn(uint32_t(p)), S.SpeciesRow(s), QString::number(c));
    }
    void Value(int p, int factor, float v) { S.FPlotIndicators[size_t(p)].ValueAvg[size_t(factor)] = v; }
    // Only the working list is fixed; the weight cell is written as well, and the statistics
    // grid's weight column shows 200 after Fix(1, 0, 4, 200).
    void Fix(int s, int factor, float value, float weight)
    {
        S.FSpeciesIndicatorsUDF[size_t(s)].Indicators[size_t(factor)] = TIndicator{value, weight, true};
        S.Vegtable.SetCells(3 + 2 * factor, S.SpeciesRow(s), QString::number(double(weight)));
    }
    // The tab picks the site factor whose statistics are built; -1 means no factor.
    void Rebuild(int tab)
    {
        S.StatsSpeciesTab = tab;
        S.StatisticsSpecies();
    }

    int P() const { return S.FParamCount; }
    QString Stat(int col, int row) const { return S.StatSpeciesTable.Cells(col, row); }
    // One column of the statistics grid, rows 1.., joined by ",".
    QString Column(int col) const
    {
        QStringList texts;
        for (int r = 1; r < S.StatSpeciesTable.RowCount(); ++r)
            texts << Stat(col, r);
        return texts.join(QLatin1Char(','));
    }

    TProjectState S;
};

// --- one species ----------------------------------------------------------------------------

struct TStatsCase
{
    const char *Name;
    std::vector<float> Values; // plot values of the factor, one per plot
    // A cover of 0 sets nothing, so that plot is not counted for the species.
    std::vector<int> Covers;
    std::vector<bool> Deleted;
    bool Fixed;
    float FixedValue;
    int Count;
    double Mean, StdDev, Min, Max;
};

class SpeciesStatisticsCompute : public SpeciesStatisticsTest, public ::testing::WithParamInterface<TStatsCase>
{
};

void PrintTo(const TStatsCase &c, std::ostream *os)
{
    *os << c.Name;
}

TEST_P(SpeciesStatisticsCompute, CountedPlotsMeanDeviationAndRange)
{
    const TStatsCase &c = GetParam();
    // Factor 1 is used so that a factor other than the first is exercised.
    const int factor = 1;
    Make(int(c.Values.size()), 1);
    for (size_t p = 0; p < c.Values.size(); ++p) {
        Value(int(p), factor, c.Values[p]);
        if (c.Covers[p] > 0)
            Cover(0, int(p), c.Covers[p]);
        S.FDeletedPlots[p] = c.Deleted[p];
    }
    if (c.Fixed)
        Fix(0, factor, c.FixedValue, 7);

    TSpeciesStatistics st;
    // Checked again below when nothing is counted: EndValue must then still be 123.
    st.EndValue = 123; // a species without counted plots leaves the value fields as they were
    S.ComputeSpeciesStatistics(0, factor, st);

    EXPECT_EQ(st.Count, c.Count);
    EXPECT_EQ(st.Fixed, c.Fixed);
    EXPECT_EQ(st.Weight, c.Fixed ? 7.0f : 33.0f);
    // With no counted plot, Min and Max keep their starting extremes of 9999 and -9999.
    if (c.Count == 0) {
        EXPECT_EQ(st.Min, 9999.0);
        EXPECT_EQ(st.Max, -9999.0);
        EXPECT_EQ(st.EndValue, 123);
        return;
    }
    EXPECT_DOUBLE_EQ(st.EndValue, c.Mean);
    EXPECT_NEAR(st.StdDev, c.StdDev, 1e-9);
    EXPECT_EQ(st.Min, c.Min);
    EXPECT_EQ(st.Max, c.Max);
    EXPECT_EQ(st.Range, c.Max - c.Min);
    // A fixed species starts from its fixed value, any other species from the mean. In the fixed
    // case, values 5 and 7 give a mean of 6 against a start of 4, so the difference is 2.
    const double start = c.Fixed ? double(c.FixedValue) : c.Mean;
    EXPECT_DOUBLE_EQ(st.StartValue, start);
    EXPECT_DOUBLE_EQ(st.Difference, c.Mean - start);
}

const bool F = false;
const bool T = true;

// The deviation divides by the count. For -3, -1 and -2 the mean is -2 and the deviation is
// sqrt((1 + 1 + 0) / 3) = sqrt(2/3). Values beyond ±9999, as in the third and fourth cases, still
// move Min and Max.
INSTANTIATE_TEST_SUITE_P(
    SpeciesStatistics, SpeciesStatisticsCompute,
    ::testing::Values(
        TStatsCase{"TwoPlots", {5, 7}, {1, 1}, {F, F}, false, 0, 2, 6, 1, 5, 7},
        TStatsCase{"Negative", {-3, -1, -2}, {1, 9, 1}, {F, F, F}, false, 0, 3, -2, std::sqrt(2.0 / 3.0), -3, -1},
        TStatsCase{"BelowMinus9999", {-20000, -10000}, {1, 1}, {F, F}, false, 0, 2, -15000, 5000, -20000, -10000},
        TStatsCase{"Above9999", {10000, 30000, 20000}, {3, 3, 3}, {F, F, F}, false, 0, 3, 20000,
                   std::sqrt(2e8 / 3.0), 10000, 30000},
        TStatsCase{"MissingValueSkipped", {-9999, 4}, {1, 1}, {F, F}, false, 0, 1, 4, 0, 4, 4},
        TStatsCase{"NoCoverAndDeletedSkipped", {1, 2, 3}, {0, 5, 5}, {F, F, T}, false, 0, 1, 2, 0, 2, 2},
        TStatsCase{"NothingCounted", {-9999, 8}, {1, 1}, {F, T}, false, 0, 0, 0, 0, 0, 0},
        TStatsCase{"FixedSpeciesStartsFromItsValue", {5, 7}, {1, 1}, {F, F}, true, 4, 2, 6, 1, 5, 7}),
    [](const ::testing::TestParamInfo<TStatsCase> &info) { return std::string(info.param.Name); });

// With FRoundsDone at 0 nothing is written, so Count 42 and Min 1 survive. Afterwards a species
// index of 1 (only one species exists), an index of -1 and factor 6 each throw std::out_of_range.
TEST_F(SpeciesStatisticsTest, NothingBeforeTheFirstRunAndRangeChecksOn)
{
    Make(2, 1);
    Cover(0, 0, 1);
    Value(0, 0, 5);
    S.FRoundsDone = 0;
    TSpeciesStatistics st;
    st.Count = 42;
    st.Min = 1;
    S.ComputeSpeciesStatistics(0, 0, st);
    EXPECT_EQ(st.Count, 42);
    EXPECT_EQ(st.Min, 1);

    S.FRoundsDone = 1;
    EXPECT_THROW(S.ComputeSpeciesStatistics(1, 0, st), std::out_of_range);
    EXPECT_THROW(S.ComputeSpeciesStatistics(-1, 0, st), std::out_of_range);
    EXPECT_THROW(S.ComputeSpeciesStatistics(0, 6, st), std::out_of_range);
}

// --- the statistics grid --------------------------------------------------------------------

TEST_F(SpeciesStatisticsTest, GridColumnsHeadersAndCells)
{
    // Species 0 gets 5, 6 and 7: mean 6, deviation sqrt(2/3), about 0.82, and width 2. Species 1
    // is counted in plot 0 only, with value 5 against a fixed 4, so v is 1.00. A single counted
    // plot leaves StdDev and Breedte empty.
    Make(6, 4);
    // Species 0: not fixed, plots 0..2 at 5, 6, 7.
    for (int p = 0; p < 3; ++p) {
        Cover(0, p, 10);
        Value(p, 0, float(5 + p));
    }
    // Species 1: fixed at 4 with weight 200, counted in plot 0 only (plot 3 has no value).
    Fix(1, 0, 4, 200);
    Cover(1, 0, 1);
    Cover(1, 3, 1);
    // Species 2: only in the deleted plot 4; species 3 nowhere.
    Cover(2, 4, 3);
    S.FDeletedPlots[4] = true;

    Rebuild(0);
    const TStringGrid &g = S.StatSpeciesTable;
    ASSERT_EQ(g.ColCount(), 13);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedRows, 1);
    EXPECT_EQ(g.FixedCols, 2);
    const QStringList headers = {"", "Idx", "Wetenschappelijke naam", "Nederlandse naam", "Grafiek", "Vast",
                                 "Gewicht", "IN", "UIT", "v", "Aantal", "StdDev", "Breedte"};
    // The Idx column has width 0, so it is hidden but still holds each row's species index.
    const std::vector<int> widths = {16, 0, 200, 120, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    for (int c = 0; c < 13; ++c) {
        EXPECT_EQ(g.Cells(c, 0), headers[c]) << c;
        EXPECT_EQ(g.ColWidth(c), widths[size_t(c)]) << c;
    }
    const QStringList comments = {"Startwaarde", "Eindwaarde na berekening", "Absolute verschil tussen IN en UIT",
                                  "Aaantal waarnemingen van een soort", "Standaarddeviatie",
                                  "Verschil tussen de hoogste en laagste waarde"};
    for (int c = 7; c <= 12; ++c) {
        ASSERT_NE(g.Attr(c, 0), nullptr) << c;
        EXPECT_EQ(g.Attr(c, 0)->Comment, comments[c - 7]);
    }

    EXPECT_EQ(Column(1), "0,1,2,3");
    EXPECT_EQ(Column(2), "Species 0,Species 1,Species 2,Species 3");
    EXPECT_EQ(Column(3), "Soort 0,Soort 1,Soort 2,Soort 3");
    EXPECT_EQ(Column(6), "33,200,33,33");
    EXPECT_EQ(Column(7), "6.00,4.00,,");
    EXPECT_EQ(Column(8), "6.00,5.00,,");
    EXPECT_EQ(Column(9), "0.00,1.00,,");
    EXPECT_EQ(Column(10), "3,1,0,0");
    EXPECT_EQ(Column(11), "0.82,,,");
    EXPECT_EQ(Column(12), "2.00,,,");
    // Column 4 is an unchecked box in every species row; only row 2 (species 1, the fixed one)
    // shows the fixed picture in column 5.
    for (int r = 1; r <= 4; ++r) {
        const TCellAttr *check = g.Attr(4, r);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->CheckState, 0);
        const TCellAttr *icon = g.Attr(5, r);
        EXPECT_EQ(icon ? icon->ImageIndex : -1, r == 2 ? SpeciesStatistics::ImageFixedValue : -1) << r;
    }
    EXPECT_EQ(StatSpeciesTableGetEditorType(4, 1), TStatEditor::CheckBox);
    EXPECT_EQ(StatSpeciesTableGetEditorType(5, 1), TStatEditor::None);
    EXPECT_EQ(StatSpeciesTableGetEditorType(4, 0), TStatEditor::None);

    // The side grid of the species in deleted plots only still lists them, without a value.
    StatSpeciesTableRowChanging(S, 3);
    const TStringGrid &side = S.StatSpeciesTablePlots;
    ASSERT_EQ(side.ColCount(), 4);
    EXPECT_EQ(side.Cells(3, 0), "105");
    EXPECT_EQ(side.Cells(3, 2), "");
}

TEST_F(SpeciesStatisticsTest, NoSiteFactorShowsOnlyHeadersAndNoRunChangesNothing)
{
    Make(2, 2);
    Cover(0, 0, 1);
    Value(0, 0, 5);
    // With no factor the rows are made (header plus two species) but stay blank, and the side grid
    // stays empty even on a row change.
    Rebuild(-1);
    EXPECT_EQ(S.StatSpeciesTable.RowCount(), 3);
    EXPECT_EQ(Stat(2, 0), "Wetenschappelijke naam");
    EXPECT_EQ(Column(2), ",");
    EXPECT_EQ(Column(10), ",");
    EXPECT_EQ(S.StatSpeciesTablePlots.RowCount(), 0);
    StatSpeciesTableRowChanging(S, 1);
    EXPECT_EQ(S.StatSpeciesTablePlots.RowCount(), 0);

    Rebuild(0);
    ASSERT_EQ(Stat(10, 1), "1");
    // Without plot values a rebuild leaves the grid as it was, so the count from factor 0 remains.
    S.FPlotIndicators.clear();
    Rebuild(1);
    EXPECT_EQ(Stat(10, 1), "1");
}

TEST_F(SpeciesStatisticsTest, RememberedSortOutlivesRebuildsAndTabChanges)
{
    Make(4, 4);
    // Factor 0 counts 1, 3, 0, 2 plots per species; factor 1 counts 2, 2, 1, 2.
    const int covers[4][4] = {{1, 0, 0, 1}, {1, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 0, 0}};
    for (int s = 0; s < 4; ++s)
        for (int p = 0; p < 4; ++p)
            if (covers[s][p])
                Cover(s, p, 1);
    const float factor0[] = {0, 1, 2, Missing};
    const float factor1[] = {8, 7, Missing, 9};
    for (int p = 0; p < 4; ++p) {
        Value(p, 0, factor0[p]);
        Value(p, 1, factor1[p]);
    }
    Rebuild(0);
    EXPECT_EQ(Column(10), "1,3,0,2");

    // Sorting by count descending reorders whole rows; the Idx column shows the species order 1,
    // 3, 0, 2.
    StatTableSpeciesClickSort(S, SpeciesStatistics::ColCount, true);
    EXPECT_EQ(S.FSpeciesSortSettings.Column, SpeciesStatistics::ColCount);
    EXPECT_TRUE(S.FSpeciesSortSettings.Descending);
    EXPECT_EQ(Column(10), "3,2,1,0");
    EXPECT_EQ(Column(1), "1,3,0,2");
    // Ticks and pictures move with their rows.
    S.StatSpeciesTable.EditAttr(4, 1).CheckState = 1;
    StatTableSpeciesClickSort(S, 2, false);
    EXPECT_EQ(Column(2), "Species 0,Species 1,Species 2,Species 3");
    EXPECT_EQ(S.StatSpeciesTable.Attr(4, 2)->CheckState, 1);

    // A grouping column and a tick: the next rebuild drops both and sorts as remembered.
    StatTableSpeciesClickSort(S, SpeciesStatistics::ColCount, true);
    // A fourteenth column stands for a grouping column. The tab change rebuilds with 13 columns,
    // clears the ticks and applies the remembered descending count sort. Ties keep species order,
    // giving Idx 0, 1, 3, 2.
    S.StatSpeciesTable.SetColCount(14);
    TabControlStatsSpeciesChange(S, 1);
    EXPECT_EQ(S.StatsSpeciesTab, 1);
    EXPECT_EQ(S.StatSpeciesTable.ColCount(), 13);
    // Equal counts keep the table's order.
    EXPECT_EQ(Column(10), "2,2,2,1");
    EXPECT_EQ(Column(1), "0,1,3,2");
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(S.StatSpeciesTable.Attr(4, r)->CheckState, 0);
}

// --- colours and alignment ------------------------------------------------------------------

TEST_F(SpeciesStatisticsTest, GroupingColumnsTurnDarkerGreenWithTheShareOfFrequentSpecies)
{
    Make(1, 1);
    Cover(0, 0, 1);
    Value(0, 0, 1);
    Rebuild(0);
    TStringGrid &g = S.StatSpeciesTable;
    g.SetColCount(14);
    struct TCase
    {
        const char *Count;
        const char *Share;
        int Percent;
    };
    // For the grouping column the lightening percent is 100 minus the share when the count is a
    // whole number of at least 4 and the share is at least 50, and never below 0. Every other case
    // gets 90. For example, count 5 with share 60 gives 40, and count "4.5" or share "abc" gives
    // 90.
    const TCase cases[] = {
        {"5", "60", 40},  {"4", "50", 50},   {"5", "49.9", 90}, {"3", "60", 90}, {"4.5", "60", 90},
        {"4", "100", 0},  {"4", "120", 0},   {"4", "1e300", 0}, {"4", "abc", 90}, {"4", "", 90},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Count) + " / " + c.Share);
        g.SetCells(SpeciesStatistics::ColCount, 1, QString::fromLatin1(c.Count));
        g.SetCells(13, 1, QString::fromLatin1(c.Share));
        const TVegtableCellLook look = StatSpeciesTableGetCellLook(S, 13, 1);
        EXPECT_TRUE(look.HasBackground);
        EXPECT_EQ(look.Background, LightenColor(clGreen, uint8_t(c.Percent)));
    }
    EXPECT_FALSE(StatSpeciesTableGetCellLook(S, 13, 0).HasBackground);
}

TEST_F(SpeciesStatisticsTest, HeavyFrequentSpeciesFarFromTheirValueAreMarkedRed)
{
    Make(1, 1);
    Cover(0, 0, 1);
    Value(0, 0, 1);
    Rebuild(0);
    TStringGrid &g = S.StatSpeciesTable;
    struct TCase
    {
        int Tab;
        const char *Weight;
        const char *Count;
        const char *Difference;
        bool Red;
    };
    // Red needs a weight of at least 200 as a whole number, a count of at least 10, and a
    // difference above the threshold of the current tab. For tab 0, 0.31 is red and 0.30 is not.
    // In these cases tabs 4, 6 and -1 stay uncoloured even for large differences.
    const TCase cases[] = {
        {0, "200", "10", "0.31", true},  {0, "200", "10", "0.30", false}, {0, "199", "10", "5", false},
        {0, "200", "9", "5", false},     {0, "200.5", "10", "5", false},  {1, "300", "12", "0.51", true},
        {2, "200", "10", "10.5", true},  {3, "200", "10", "10", false},   {4, "200", "10", "5000", false},
        {5, "200", "10", "0.6", true},   {6, "200", "10", "1000000", false}, {-1, "200", "10", "5", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.Tab) + " " + c.Weight + " " + c.Count + " " + c.Difference);
        S.StatsSpeciesTab = c.Tab;
        g.SetCells(SpeciesStatistics::ColWeight, 1, QString::fromLatin1(c.Weight));
        g.SetCells(SpeciesStatistics::ColCount, 1, QString::fromLatin1(c.Count));
        g.SetCells(SpeciesStatistics::ColDifference, 1, QString::fromLatin1(c.Difference));
        for (int col = 0; col < 13; ++col) {
            const TVegtableCellLook look = StatSpeciesTableGetCellLook(S, col, 1);
            // Only columns 4 to 12 turn red; the index and name columns keep no background.
            const bool red = c.Red && col >= 4 && col <= 12;
            EXPECT_EQ(look.HasBackground, red) << col;
            if (red) {
                EXPECT_EQ(look.Background, LightenColor(clRed, 75));
            }
        }
    }
}

TEST_F(SpeciesStatisticsTest, Alignment)
{
    Make(1, 1);
    Rebuild(0);
    S.StatSpeciesTable.SetColCount(14);
    // 0 left, 1 right, 2 centre; per column 0..13, in the header row and in a species row.
    const int header[] = {0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    const int species[] = {0, 0, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(StatSpeciesTableGetCellLook(S, c, 0).Alignment, header[c]) << c;
        EXPECT_EQ(StatSpeciesTableGetCellLook(S, c, 1).Alignment, species[c]) << c;
    }
}

// --- the side grid --------------------------------------------------------------------------

TEST_F(SpeciesStatisticsTest, SideGridListsThePlotsByValueWithTheSpeciesFoundInThem)
{
    Make(5, 3);
    // Species 0 in every plot; plot 1 is deleted and has no value; plots 2 and 4 tie.
    const float values[] = {7, Missing, 3, 5.5f, 3};
    for (int p = 0; p < 5; ++p) {
        Cover(0, p, 10 + p);
        Value(p, 0, values[p]);
        Value(p, 2, values[p] == Missing ? Missing : values[p] * 10 + 0.6f);
    }
    S.FDeletedPlots[1] = true;
    // Species 1: a cover text without a cover in plot 0 and a cover in plot 4; species 2 nowhere.
    S.Vegtable.SetCells(S.PlotColumn(0), S.SpeciesRow(1), QStringLiteral("r"));
    Cover(1, 4, 2);

    int chartRow = -1;
    // A rebuild selects the first species row and reports it, so the chart is asked for row 1.
    S.OnShowSpeciesChart = [&](uint16_t row) { chartRow = row; };
    Rebuild(0);
    EXPECT_EQ(chartRow, 1);

    const TStringGrid &side = S.StatSpeciesTablePlots;
    // Three fixed columns (blank, two names) plus five plot columns. The rows are two plot
    // headers, the value row and one row per species found in the plots; species 2 is in none, so
    // it gets no row.
    ASSERT_EQ(side.ColCount(), 8);
    ASSERT_EQ(side.RowCount(), 5);
    EXPECT_EQ(side.FixedRows, 3);
    EXPECT_EQ(side.FixedCols, 3);
    EXPECT_EQ(side.ColWidth(0), 16);
    EXPECT_EQ(side.ColWidth(1), 150);
    EXPECT_EQ(side.ColWidth(2), 150);
    EXPECT_EQ(side.ColWidth(5), 40);
    EXPECT_EQ(side.Cells(1, 0), "Opnamenummer");
    // The plot-number caption spans both name columns.
    EXPECT_EQ(side.Attr(1, 0)->SpanCols, 2);

    auto row = [&side](int r) {
        QStringList texts;
        for (int c = 1; c < side.ColCount(); ++c)
            texts << side.Cells(c, r);
        return texts.join(QLatin1Char('|'));
    };
    const QString caption = S.FEcoParams.Items(0).CaptionShort;
    EXPECT_EQ(row(0), "Opnamenummer||102|103|105|104|101");
    EXPECT_EQ(row(1), "Lokaal type||T1|T0|T0|T1|T0");
    EXPECT_EQ(row(2), caption + "|||3.0|3.0|5.5|7.0");
    EXPECT_EQ(row(3), "Species 0|Soort 0|11|12|14|13|10");
    EXPECT_EQ(row(4), "Species 1|Soort 1|||2||r");
    EXPECT_EQ(side.Attr(1, 3)->Comment, "Dubbelklik voor statistische info soort");

    // Factors 2 and 3 show whole numbers.
    TabControlStatsSpeciesChange(S, 2);
    EXPECT_EQ(row(2), S.FEcoParams.Items(2).CaptionShort + "|||31|31|56|71");

    // Only the name cells answer a double click; the statistics grid finds the species by name.
    EXPECT_EQ(StatPlotsSpeciesName(side, 1, 4), "Species 1");
    EXPECT_EQ(StatPlotsSpeciesName(side, 3, 4), "");
    EXPECT_EQ(StatPlotsSpeciesName(side, 1, 0), "");
    EXPECT_EQ(StatPlotsSpeciesName(side, 40, 40), "");
    EXPECT_EQ(FindStatSpeciesRow(S, QStringLiteral("Species 1")), 2);
    EXPECT_EQ(FindStatSpeciesRow(S, QStringLiteral("Species 9")), -1);

    // Look of the side grid: plot columns centred, the value row maroon.
    EXPECT_EQ(StatPlotsGetCellLook(side, 3, 2).Alignment, 2);
    EXPECT_TRUE(StatPlotsGetCellLook(side, 3, 2).HasFontColor);
    EXPECT_EQ(StatPlotsGetCellLook(side, 3, 2).FontColor, clMaroon);
    EXPECT_FALSE(StatPlotsGetCellLook(side, 3, 1).HasFontColor);
    EXPECT_FALSE(StatPlotsGetCellLook(side, 2, 2).HasFontColor);
    EXPECT_EQ(StatPlotsGetCellLook(side, 2, 2).Alignment, 0);
}

TEST_F(SpeciesStatisticsTest, SelectedRowDrivesTheSideGridAndTheChart)
{
    Make(3, 3);
    Cover(0, 0, 1);
    Cover(1, 1, 1);
    Cover(1, 2, 1);
    for (int p = 0; p < 3; ++p)
        Value(p, 0, float(p));
    std::vector<int> chartRows;
    S.OnShowSpeciesChart = [&](uint16_t row) { chartRows.push_back(row); };

    // Each rebuild, row change and checkbox click reports the selected row to the chart: 1 after
    // the first rebuild, then 2 three times, since a rebuild keeps the selected row.
    Rebuild(0);
    StatSpeciesTableRowChanging(S, 2);
    EXPECT_EQ(S.StatSpeciesTableRow, 2);
    // Species 1 is in plots 1 and 2, so two plot columns follow the three fixed ones.
    EXPECT_EQ(S.StatSpeciesTablePlots.ColCount(), 5); // species 1: plots 2 and 3
    StatSpeciesTableCheckBoxClick(S);
    // The selected row stays selected over a rebuild.
    Rebuild(0);
    EXPECT_EQ(chartRows, std::vector<int>({1, 2, 2, 2}));
    EXPECT_EQ(S.StatSpeciesTablePlots.ColCount(), 5);
    // A species without any plot leaves the side grid with its first cell only.
    StatSpeciesTableRowChanging(S, 3);
    EXPECT_EQ(S.StatSpeciesTablePlots.ColCount(), 3);
    EXPECT_EQ(S.StatSpeciesTablePlots.RowCount(), 1);
    EXPECT_EQ(S.StatSpeciesTablePlots.Cells(1, 0), "Opnamenummer");
}

} // namespace
