// Classes of plot values: bounds, the class of a value, what a species or a group of plots shows
// per class, and the class columns added to the statistics grids.

#include "KorvalenGrouping.h"

#include "KorvalenProjectState.h"
#include "KorvalenSpeciesStatistics.h"
#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Grouping;

namespace {

constexpr float Missing = float(MissingValue);

// A terrestrial project after a run: plot header rows "Opnamenummer" and "Lokaal type", every
// plot value missing until a case sets it.
class GroupingTest : public ::testing::Test
{
protected:
    void Make(int plots, int species)
    {
        S.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        S.FParamCount = S.FEcoParams.Count();
        S.FZQHeaderRows = 2;
        S.FZQHeaders = QStringList{"Opnamenummer", "Lokaal type"};
        S.FTableHeaderRows = uint8_t(2 + S.FParamCount + 1);
        S.FPlots = uint32_t(plots);
        S.FSpecies = uint16_t(species);
        S.Vegtable.SetColCount(S.PlotColumn(uint32_t(plots)));
        S.Vegtable.SetRowCount(S.SpeciesRow(species));
        S.FData.Reset(size_t(species), uint32_t(plots));
        S.FDeletedPlots.assign(size_t(plots), false);
        S.FPlotIndicators.assign(size_t(plots), TIndicators{std::vector<float>(size_t(S.FParamCount), Missing)});
        S.FRoundsDone = 1;
    }
    void Value(int p, float v, int factor = 0) { S.FPlotIndicators[size_t(p)].ValueAvg[size_t(factor)] = v; }
    void Type(int p, const QString &code) { S.Vegtable.SetCells(S.PlotColumn(uint32_t(p)), 1, code); }

    // A species statistics grid with one row per species, the species index in column 1.
    void SpeciesGrid(int species)
    {
        TStringGrid &g = S.StatSpeciesTable;
        g.SetColCount(SpeciesStatistics::ColumnCount);
        g.SetRowCount(species + 1);
        for (int s = 0; s < species; ++s)
            g.SetCells(1, s + 1, QString::number(s));
    }

    static QString Texts(const std::vector<std::optional<double>> &values, int decimals)
    {
        QStringList texts;
        for (const auto &v : values)
            texts << ClassCellText(v, decimals);
        return texts.join(QLatin1Char(','));
    }
    static QString Row(const TStringGrid &g, int row, int from)
    {
        QStringList texts;
        for (int c = from; c < g.ColCount(); ++c)
            texts << g.Cells(c, row);
        return texts.join(QLatin1Char(','));
    }

    TProjectState S;
};

class GroupingClasses : public GroupingTest {};
class GroupingSpecies : public GroupingTest {};
class GroupingPlots : public GroupingTest {};

QString Bounds(const std::vector<TClass> &classes)
{
    QStringList texts;
    for (const TClass &c : classes)
        texts << NumberFormat::FormatFixed(c.Minimum, 2) + "-" + NumberFormat::FormatFixed(c.Maximum, 2);
    return texts.join(QLatin1Char(' '));
}

} // namespace

// --- bounds and the class of a value ------------------------------------------------------------

TEST_F(GroupingClasses, BoundsOfEqualWidthWithTheLastEndingAtTheMaximum)
{
    struct TCase
    {
        float Min, Max;
        int Count;
        const char *Bounds;
    };
    const TCase cases[] = {
        {4.0f, 6.0f, 4, "4.00-4.50 4.50-5.00 5.00-5.50 5.50-6.00"},
        {4.0f, 6.0f, 1, "4.00-6.00"},
        {-40.5f, -10.0f, 3, "-40.50--30.33 -30.33--20.17 -20.17--10.00"},
        {5.0f, 5.0f, 3, "5.00-5.00 5.00-5.00 5.00-5.00"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Bounds);
        Make(3, 0);
        Value(0, c.Max);
        Value(1, Missing);
        Value(2, c.Min);
        double lo = 0;
        double hi = 0;
        ASSERT_TRUE(GetMinMax(S, 0, true, lo, hi));
        EXPECT_EQ(lo, double(c.Min));
        EXPECT_EQ(hi, double(c.Max));
        EXPECT_EQ(Bounds(MakeClasses(lo, hi, c.Count)), QString::fromLatin1(c.Bounds));
    }
    EXPECT_THROW(MakeClasses(0, 1, 0), std::out_of_range);
    EXPECT_THROW(MakeClasses(0, 1, 11), std::out_of_range);
}

TEST_F(GroupingClasses, MinMaxTakesThePlotsWithAValue)
{
    Make(4, 0);
    double lo = 1;
    double hi = 1;
    EXPECT_FALSE(GetMinMax(S, 0, true, lo, hi)) << "no plot has a value";
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    Value(0, 12000.0f); // aquatic values exceed the 9999 a search could start from
    Value(1, 11000.0f);
    Value(2, 1.0f);
    S.FDeletedPlots[2] = true; // deleted after the run: it still has its value
    ASSERT_TRUE(GetMinMax(S, 0, true, lo, hi));
    EXPECT_EQ(lo, 11000.0);
    EXPECT_EQ(hi, 12000.0);
    ASSERT_TRUE(GetMinMax(S, 0, false, lo, hi));
    EXPECT_EQ(lo, 1.0);
}

TEST_F(GroupingClasses, EveryValueOfTheRangeHasAClass)
{
    struct TCase
    {
        double Min, Max;
        int Count;
        double X;
        int Class;
    };
    // -40.5 .. -10 in 7 classes: min + 7 x width comes out at -10.000000000000004, below the
    // maximum, so a bound computed that way would leave the largest plot without a class.
    const TCase cases[] = {
        {4.0, 6.0, 4, 4.0, 0},   {4.0, 6.0, 4, 4.5, 0},     {4.0, 6.0, 4, 4.5000001, 1},
        {4.0, 6.0, 4, 5.75, 3},  {4.0, 6.0, 4, 6.0, 3},     {4.0, 6.0, 1, 5.3, 0},
        {-40.5, -10.0, 7, -10.0, 6}, {-40.5, -10.0, 7, -40.5, 0}, {5.0, 5.0, 3, 5.0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " in " << c.Count << ", x " << c.X);
        EXPECT_EQ(ClassOfValue(Thresholds(MakeClasses(c.Min, c.Max, c.Count)), c.X), c.Class);
    }
    EXPECT_LT(-40.5 + 7 * ((-10.0 - -40.5) / 7), -10.0) << "the case above no longer shows the rounding";

    // Only an upper bound edited below the largest value leaves values outside.
    EXPECT_EQ(ClassOfValue({4.5, 5.0}, 5.2), -1);
    EXPECT_EQ(ClassOfValue({}, 1.0), -1);
    EXPECT_EQ(OutsideMessage(5.2), QStringLiteral("EIV=5.20"));
    EXPECT_EQ(OutsideMessage(-12.345), QStringLiteral("EIV=-12.35"));
}

TEST_F(GroupingClasses, CellTextsAndHeaders)
{
    EXPECT_EQ(ClassCellText(std::nullopt, 0), QString());
    EXPECT_EQ(ClassCellText(0.0, 0), QString());
    EXPECT_EQ(ClassCellText(0.49, 0), QString()) << "a share below 0.5 leaves the cell empty";
    EXPECT_EQ(ClassCellText(0.5, 0), QStringLiteral("1"));
    EXPECT_EQ(ClassCellText(66.666, 0), QStringLiteral("67"));
    EXPECT_EQ(ClassCellText(2.25, 1), QStringLiteral("2.3"));
    EXPECT_EQ(ClassHeader(QStringLiteral("4.00"), QStringLiteral("4.50")), QStringLiteral("4.00 - 4.50"));
}

// --- species ----------------------------------------------------------------------------------

TEST_F(GroupingSpecies, ValuesPerClassByMode)
{
    // Plots 0..5 with values in class 0 (4.0..5.0) or class 1 (5.0..6.0]; plot 4 is deleted and
    // plot 5 has no value: neither counts.
    const std::vector<double> thresholds = {5.0, 6.0};
    struct TCase
    {
        const char *Name;
        std::vector<int> Covers; // per plot
        TMode Mode;
        const char *Expected;
    };
    const TCase cases[] = {
        {"presence 3 + 1", {1, 2, 3, 4, 9, 9}, TMode::Presence, "75,25"},
        {"total cover", {1, 2, 3, 4, 9, 9}, TMode::TotalCover, "60,40"},
        {"mean cover", {1, 2, 4, 4, 9, 9}, TMode::MeanCover, "2.3,4.0"},
        {"only class 1", {0, 0, 0, 7, 0, 0}, TMode::Presence, ",100"},
        {"mean leaves empty classes empty", {0, 0, 0, 7, 0, 0}, TMode::MeanCover, ",7.0"},
        {"no counted plot", {0, 0, 0, 0, 5, 5}, TMode::Presence, ","},
        {"no counted plot, total", {0, 0, 0, 0, 5, 5}, TMode::TotalCover, ","},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Make(6, 1);
        const float values[] = {4.0f, 4.5f, 5.0f, 5.5f, 4.2f, Missing};
        for (int p = 0; p < 6; ++p) {
            Value(p, values[p]);
            if (c.Covers[size_t(p)])
                S.FData.Set(0, uint32_t(p), uint8_t(c.Covers[size_t(p)]));
        }
        S.FDeletedPlots[4] = true;
        TOutside outside;
        const auto result = SpeciesClassValues(S, 0, 0, thresholds, c.Mode, outside);
        EXPECT_EQ(Texts(result, c.Mode == TMode::MeanCover ? 1 : 0), QString::fromLatin1(c.Expected));
        EXPECT_EQ(outside.Count, 0u);
    }
}

TEST_F(GroupingSpecies, CountersDoNotOverflowOnLargeTables)
{
    // 100,000 plots of cover 1 below 5 and 100,000 of cover 2 above: 16-bit counters would wrap
    // (the total cover is 300,000).
    const int half = 100000;
    Make(2 * half, 1);
    for (int p = 0; p < 2 * half; ++p) {
        Value(p, p < half ? 4.0f : 6.0f);
        S.FData.Set(0, uint32_t(p), p < half ? 1 : 2);
    }
    const std::vector<double> thresholds = {5.0, 6.0};
    TOutside outside;
    EXPECT_EQ(Texts(SpeciesClassValues(S, 0, 0, thresholds, TMode::Presence, outside), 0), QStringLiteral("50,50"));
    EXPECT_EQ(Texts(SpeciesClassValues(S, 0, 0, thresholds, TMode::TotalCover, outside), 0), QStringLiteral("33,67"));
    EXPECT_EQ(Texts(SpeciesClassValues(S, 0, 0, thresholds, TMode::MeanCover, outside), 1), QStringLiteral("1.0,2.0"));
}

TEST_F(GroupingSpecies, ValuesAboveAnEditedLastBoundAreReportedAndCountInTheTotal)
{
    Make(4, 1);
    const float values[] = {4.0f, 4.5f, 5.5f, 6.0f};
    for (int p = 0; p < 4; ++p) {
        Value(p, values[p]);
        S.FData.Set(0, uint32_t(p), 1);
    }
    TOutside outside;
    const auto result = SpeciesClassValues(S, 0, 0, {4.5, 5.0}, TMode::Presence, outside);
    EXPECT_EQ(Texts(result, 0), QStringLiteral("50,"));
    EXPECT_EQ(outside.Count, 2u);
    EXPECT_EQ(outside.First, 5.5);
}

TEST_F(GroupingSpecies, ClassColumnsOfTheStatisticsGrid)
{
    Make(4, 3);
    const float values[] = {4.0f, 4.4f, 4.5f, 6.0f};
    for (int p = 0; p < 4; ++p)
        Value(p, values[p]);
    S.FData.Set(0, 0, 3); // species 0: 3 plots in class 0, 1 in the last
    S.FData.Set(0, 1, 3);
    S.FData.Set(0, 2, 3);
    S.FData.Set(0, 3, 1);
    S.FData.Set(2, 3, 5); // species 1 has no plot, species 2 one in the last class
    SpeciesGrid(3);
    TStringGrid &g = S.StatSpeciesTable;
    g.SetCells(2, 1, QStringLiteral("Carex nigra"));

    ApplySpeciesGrouping(S, g, 0, {4.5, 5.0, 5.5, 6.0}, {"4.00 - 4.50", "4.50 - 5.00", "5.00 - 5.50", "5.50 - 6.00"},
                         TMode::Presence);
    ASSERT_EQ(g.ColCount(), 13 + 4);
    EXPECT_EQ(g.Cells(13, 0), QStringLiteral("4.00 - 4.50"));
    EXPECT_EQ(g.Cells(16, 0), QStringLiteral("5.50 - 6.00"));
    EXPECT_EQ(g.ColWidth(13), 50);
    EXPECT_EQ(Row(g, 1, 13), QStringLiteral("75,,,25"));
    EXPECT_EQ(Row(g, 2, 13), QStringLiteral(",,,"));
    EXPECT_EQ(Row(g, 3, 13), QStringLiteral(",,,100"));
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("Carex nigra")) << "the grid's own columns stay";

    // A second grouping with fewer classes leaves only its own columns.
    g.EditAttr(14, 1).HasColor = true;
    ApplySpeciesGrouping(S, g, 0, {6.0}, {"4.00 - 6.00"}, TMode::MeanCover);
    ASSERT_EQ(g.ColCount(), 14);
    EXPECT_EQ(g.Cells(13, 0), QStringLiteral("4.00 - 6.00"));
    EXPECT_EQ(Row(g, 1, 13), QStringLiteral("2.5"));
    EXPECT_EQ(Row(g, 3, 13), QStringLiteral("5.0"));
    ApplySpeciesGrouping(S, g, 0, {5.0, 6.0}, {"a", "b"}, TMode::TotalCover);
    EXPECT_EQ(g.Attr(14, 1), nullptr) << "nothing of an earlier class column survives";
    EXPECT_EQ(Row(g, 1, 13), QStringLiteral("90,10"));
}

// --- groups of plots ------------------------------------------------------------------------------

TEST_F(GroupingPlots, SharesOfEachGroupsPlotsPerClass)
{
    // Types by plot: A A A A B B " B" C; plot 7 of C has no value; plot 3 of A was deleted after
    // the run and counts, as it does in the vegetation-type statistics.
    Make(8, 0);
    const char *types[] = {"A", "A", "A", "A", "B", "B", " B", "C"};
    const float values[] = {4.0f, 4.2f, 5.9f, 4.1f, 5.0f, 5.5f, 6.0f, Missing};
    for (int p = 0; p < 8; ++p) {
        Type(p, QString::fromLatin1(types[p]));
        Value(p, values[p]);
    }
    S.FDeletedPlots[3] = true;

    const auto groups = GroupPlotValues(S, 0, 1);
    ASSERT_EQ(groups.size(), 2u) << "C has no plot with a value";
    EXPECT_EQ(groups[0].first, QStringLiteral("A"));
    EXPECT_EQ(groups[0].second.size(), 4u);
    EXPECT_EQ(groups[1].first, QStringLiteral("B"));
    EXPECT_EQ(groups[1].second.size(), 3u) << "the code with a blank counts under the trimmed code";

    TStringGrid g;
    g.SetColCount(10);
    g.SetRowCount(4);
    g.SetCells(0, 1, QStringLiteral("A"));
    g.SetCells(0, 2, QStringLiteral("B"));
    g.SetCells(0, 3, QStringLiteral("C"));
    const TOutside outside = ApplyPlotsGrouping(S, g, 0, 1, {5.0, 6.0}, {"4.00 - 5.00", "5.00 - 6.00"});
    EXPECT_EQ(outside.Count, 0u);
    ASSERT_EQ(g.ColCount(), 12);
    EXPECT_EQ(g.Cells(10, 0), QStringLiteral("4.00 - 5.00"));
    EXPECT_EQ(Row(g, 1, 10), QStringLiteral("75,25"));
    EXPECT_EQ(Row(g, 2, 10), QStringLiteral("33,67"));
    EXPECT_EQ(Row(g, 3, 10), QStringLiteral(",")) << "a group without values keeps empty cells";

    // Another header row groups otherwise; a header row outside the table groups nothing.
    for (int p = 0; p < 8; ++p)
        S.Vegtable.SetCells(S.PlotColumn(uint32_t(p)), 0, QStringLiteral("A"));
    ApplyPlotsGrouping(S, g, 0, 0, {5.0, 6.0}, {"a", "b"});
    EXPECT_EQ(Row(g, 1, 10), QStringLiteral("57,43"));
    EXPECT_EQ(Row(g, 2, 10), QStringLiteral(","));
    EXPECT_TRUE(GroupPlotValues(S, 0, 99).empty());
}

TEST_F(GroupingPlots, SharesCountValuesOutsideEveryClass)
{
    TOutside outside;
    const auto shares = ClassShares({4.0, 4.5, 5.5, 9.0}, {5.0, 6.0}, outside);
    EXPECT_EQ(Texts(shares, 0), QStringLiteral("50,25"));
    EXPECT_EQ(outside.Count, 1u);
    EXPECT_EQ(outside.First, 9.0);
    EXPECT_EQ(Texts(ClassShares({}, {5.0, 6.0}, outside), 0), QStringLiteral(","));
}
