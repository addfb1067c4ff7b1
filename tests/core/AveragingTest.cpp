/*
 * Runs TProjectState's averaging rounds on randomly generated projects, both through the state's
 * own ExecuteRounds with its Threads setting and through PlainAveraging's reference loop, and
 * requires the plot values, species values, table cells and round counts to match bit for bit. The
 * SmallProject fixture builds tiny hand-made projects to check single behaviours with worked
 * numbers: spreading of fixed values, weighting, missing and zero weights, deleted plots, freeing
 * fixed values in the last round, number formatting, progress reporting, clean-up after
 * exceptions, and range errors. Iterate is only called after InitPlotIndicators, while
 * ExecuteRounds carries on from earlier state and adds to FRoundsDone.
 */
#include "KorvalenProjectState.h"
#include "PlainAveraging.h"
#include "RecordingInteraction.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Bitwise comparison: equal floats that differ in their bits (never expected here) and NaNs
// would slip through ==.
bool SameBits(float a, float b)
{
    // memcmp compares object representations, so +0 and -0 count as different and a NaN equals a
    // NaN with the same bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Sizes are asserted before each loop so indexing stays inside a's vectors; a failed ASSERT here
// returns from this helper only.
void ExpectSameResults(const TProjectState &a, const TProjectState &b)
{
    ASSERT_EQ(a.FPlotIndicators.size(), b.FPlotIndicators.size());
    for (size_t p = 0; p < a.FPlotIndicators.size(); ++p)
        for (size_t i = 0; i < a.FPlotIndicators[p].ValueAvg.size(); ++i)
            ASSERT_TRUE(SameBits(a.FPlotIndicators[p].ValueAvg[i], b.FPlotIndicators[p].ValueAvg[i]))
                << "plot " << p << " factor " << i << ": " << a.FPlotIndicators[p].ValueAvg[i]
                << " vs " << b.FPlotIndicators[p].ValueAvg[i];
    ASSERT_EQ(a.FSpeciesIndicatorsUDF.size(), b.FSpeciesIndicatorsUDF.size());
    for (size_t s = 0; s < a.FSpeciesIndicatorsUDF.size(); ++s)
        for (size_t i = 0; i < a.FSpeciesIndicatorsUDF[s].Indicators.size(); ++i)
            ASSERT_TRUE(SameBits(a.FSpeciesIndicatorsUDF[s].Indicators[i].Value,
                                 b.FSpeciesIndicatorsUDF[s].Indicators[i].Value))
                << "species " << s << " factor " << i;
    ASSERT_EQ(a.Vegtable.RowCount(), b.Vegtable.RowCount());
    ASSERT_EQ(a.Vegtable.ColCount(), b.Vegtable.ColCount());
    for (int r = 0; r < a.Vegtable.RowCount(); ++r)
        for (int c = 0; c < a.Vegtable.ColCount(); ++c)
            ASSERT_EQ(a.Vegtable.Cells(c, r), b.Vegtable.Cells(c, r)) << "cell " << c << "," << r;
    // EXPECT rather than ASSERT, so a round-count mismatch is still reported after all values have
    // matched.
    EXPECT_EQ(a.FRoundsDone, b.FRoundsDone);
}

// One row of the bit-identity table: Name goes to SCOPED_TRACE, Rounds becomes NumOfRounds,
// NoFixedLastRound becomes NoFixedValueLastRound, and Threads is applied only to the state run by
// ExecuteRounds.
struct TIdentityCase
{
    const char *Name;
    PlainAveraging::TRandomProject Project;
    int Rounds;
    bool NoFixedLastRound;
    int Threads;
};

// Sets only the five basic generator parameters; the other TRandomProject fields keep their
// defaults unless a case overrides them. Each case passes its own seed, so each case gets
// different data.
PlainAveraging::TRandomProject Project(uint32_t plots, int species, int factors, double fill, uint32_t seed)
{
    PlainAveraging::TRandomProject r;
    r.Plots = plots;
    r.Species = species;
    r.Factors = factors;
    r.Fill = fill;
    r.Seed = seed;
    return r;
}

std::vector<TIdentityCase> IdentityCases()
{
    std::vector<TIdentityCase> cases;
    cases.push_back({"plain", Project(60, 40, 6, 0.2, 1), 10, false, 1});
    {
        auto r = Project(80, 50, 6, 0.15, 2);
        r.Deleted = 0.2;
        r.MissingValue = 0.3;
        r.MissingWeight = 0.1;
        r.ZeroWeight = 0.15;
        cases.push_back({"deleted, missing and zero weights", r, 12, false, 1});
    }
    {
        auto r = Project(70, 45, 8, 0.25, 3);
        r.FixedShare = 0.5;
        cases.push_back({"aquatic, fixed values freed in the last round", r, 7, true, 1});
    }
    {
        auto r = Project(400, 120, 6, 0.05, 4);
        r.Deleted = 0.1;
        r.ZeroWeight = 0.1;
        // 400 plots spread across three threads, with fixed values freed in the last of 15 rounds.
        cases.push_back({"split over three threads", r, 15, true, 3});
    }
    {
        auto r = Project(300, 90, 6, 0.08, 5);
        r.MissingWeight = 0.2;
        // 64 threads for 300 plots checks that asking for more workers than are needed still gives
        // identical results.
        cases.push_back({"split over more threads than needed", r, 5, false, 64});
    }
    {
        auto r = Project(40, 30, 6, 0.3, 6);
        r.FixedShare = 0.0;
        cases.push_back({"nothing fixed", r, 4, false, 1});
    }
    cases.push_back({"one round", Project(30, 20, 6, 0.3, 7), 1, true, 1});
    {
        // Long enough to converge, so that unchanged plots and species are skipped, then the
        // fixed values freed in the last round must still be computed.
        auto r = Project(40, 25, 6, 0.3, 8);
        r.FixedShare = 0.6;
        // The same generated project is run with two settings: fixed values freed on two threads,
        // and fixed values kept on one thread.
        cases.push_back({"converging run", r, 200, true, 2});
        cases.push_back({"converging run, fixed values kept", r, 200, false, 1});
    }
    return cases;
}

} // namespace

TEST(Averaging, MatchesThePlainLoopBitForBit)
{
    for (const TIdentityCase &tc : IdentityCases()) {
        SCOPED_TRACE(tc.Name);
        TProjectState fast, plain;
        // Both states come from the same parameters and seed, so they start out identical.
        PlainAveraging::MakeRandomProject(fast, tc.Project);
        PlainAveraging::MakeRandomProject(plain, tc.Project);
        for (TProjectState *st : {&fast, &plain}) {
            st->NumOfRounds = tc.Rounds;
            st->NoFixedValueLastRound = tc.NoFixedLastRound;
        }
        // Only fast receives a thread count; the reference loop is run without one.
        fast.Threads = tc.Threads;
        fast.ExecuteRounds();
        PlainAveraging::ExecuteRounds(plain);
        ExpectSameResults(fast, plain);

        // A second run continues from the species values of the first.
        fast.ExecuteRounds();
        PlainAveraging::ExecuteRounds(plain);
        ExpectSameResults(fast, plain);
    }
}

TEST(Averaging, SingleIterateMatchesThePlainLoop)
{
    auto r = Project(50, 30, 6, 0.2, 11);
    r.Deleted = 0.1;
    TProjectState fast, plain;
    PlainAveraging::MakeRandomProject(fast, r);
    PlainAveraging::MakeRandomProject(plain, r);
    // Iterate needs the plot indicators set up first; ExecuteRounds does this itself, but a direct
    // Iterate call does not.
    fast.InitPlotIndicators();
    plain.InitPlotIndicators();
    for (int k = 0; k < 3; ++k) {
        // Only the third call passes true, as the final round of a run would.
        fast.Iterate(k == 2);
        PlainAveraging::Iterate(plain, k == 2);
    }
    ExpectSameResults(fast, plain);
}

// A 20-round run split into two 10-round runs must give bit-identical values, and its round count
// adds up to 20; only 6 factors are compared because Project was given 6.
TEST(Averaging, TenRoundsTwiceEqualTwentyOnce)
{
    auto r = Project(60, 40, 6, 0.2, 21);
    TProjectState twice, once;
    PlainAveraging::MakeRandomProject(twice, r);
    PlainAveraging::MakeRandomProject(once, r);
    twice.NumOfRounds = 10;
    twice.ExecuteRounds();
    twice.ExecuteRounds();
    once.NumOfRounds = 20;
    once.ExecuteRounds();
    EXPECT_EQ(twice.FRoundsDone, 20);
    for (size_t p = 0; p < once.FPlotIndicators.size(); ++p)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(SameBits(twice.FPlotIndicators[p].ValueAvg[i], once.FPlotIndicators[p].ValueAvg[i]));
    for (size_t s = 0; s < once.FSpeciesIndicatorsUDF.size(); ++s)
        for (size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(SameBits(twice.FSpeciesIndicatorsUDF[s].Indicators[i].Value,
                                 once.FSpeciesIndicatorsUDF[s].Indicators[i].Value));
}

// Small hand-made projects: one factor shown as "%.1f" unless told otherwise.
class SmallProject : public ::testing::Test
{
protected:
    // species: rows of covers over the plots; index order = row order.
    void Make(const std::vector<std::vector<int>> &covers, int factors = 1)
    {
        const int P = factors;
        const int S = int(covers.size());
        const uint32_t plots = uint32_t(covers.front().size());
        st.FParamCount = uint8_t(P);
        st.FPlots = plots;
        st.FSpecies = uint16_t(S);
        // Header rows are the ZQ header rows plus one row per factor plus one; species rows
        // follow, so species n sits in row FTableHeaderRows + n.
        st.FTableHeaderRows = uint8_t(st.FZQHeaderRows + P + 1);
        st.FDeletedPlots.assign(plots, false);
        // The cover matrix has one row per species and one column per plot; each cover is stored
        // as a byte.
        st.FData.Reset(size_t(S), plots);
        for (int s = 0; s < S; ++s) {
            TByteArray b;
            for (int c : covers[size_t(s)])
                b.push_back(uint8_t(c));
            st.FData.SetRow(size_t(s), b);
        }
        st.FSpeciesIndicatorsUDF.assign(size_t(S), TSpeciesIndicators());
        for (auto &sp : st.FSpeciesIndicatorsUDF)
            sp.Indicators.assign(size_t(P), TIndicator{float(MissingValue), 1, false});
        st.Vegtable.SetRowCount(st.FTableHeaderRows + S);
        // SpeciesCell reads column 2 + 2i, so each factor takes two columns; plot columns come
        // from PlotColumn.
        st.Vegtable.SetColCount(2 * P + 4 + int(plots));
        for (int n = 0; n < S; ++n)
            st.Vegtable.SetCells(1, st.FTableHeaderRows + n, QString::number(n));
    }
    TIndicator &Ind(int s, int i = 0) { return st.FSpeciesIndicatorsUDF[size_t(s)].Indicators[size_t(i)]; }
    float Plot(uint32_t p, int i = 0) const { return st.FPlotIndicators[p].ValueAvg[size_t(i)]; }
    QString PlotCell(uint32_t p, int i = 0) const { return st.Vegtable.Cells(st.PlotColumn(p), st.PlotValueRow(i)); }
    QString SpeciesCell(int n, int i = 0) const { return st.Vegtable.Cells(2 + 2 * i, st.SpeciesRow(n)); }

    TProjectState st;
};

// With no fixed value anywhere, no plot or species ever gets a value, even after 25 rounds, and
// the cells stay empty.
TEST_F(SmallProject, NothingFixedLeavesEveryValueMissing)
{
    Make({{10, 20, 0}, {0, 5, 7}});
    st.NumOfRounds = 25;
    st.ExecuteRounds();
    for (uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(Plot(p), float(MissingValue));
        EXPECT_EQ(PlotCell(p), QString());
    }
    EXPECT_EQ(Ind(0).Value, float(MissingValue));
    EXPECT_EQ(Ind(1).Value, float(MissingValue));
    EXPECT_EQ(SpeciesCell(0), QString());
}

TEST_F(SmallProject, FixedValueSpreadsOneStepPerRound)
{
    // Species 0 fixed at 6.0 (weight 5), only in plot 0; species 1 free, in plots 0 and 1.
    Make({{10, 0}, {10, 10}});
    Ind(0) = TIndicator{6.0f, 5, true};
    Ind(1).Weight = 5;
    st.InitPlotIndicators();
    // First Iterate: plot 0 gets 6.0 from fixed species 0, because missing species 1 adds nothing;
    // plot 1 has only the missing species and stays missing; species 1 then averages plot 0 alone
    // and gets 6.0.
    st.Iterate(false);
    EXPECT_EQ(Plot(0), 6.0f);
    EXPECT_EQ(Plot(1), float(MissingValue));
    EXPECT_EQ(Ind(1).Value, 6.0f);
    EXPECT_EQ(SpeciesCell(1), QStringLiteral("6.0"));
    // Second Iterate: plot 1 now sees species 1 at 6.0 and takes that value.
    st.Iterate(false);
    EXPECT_EQ(Plot(1), 6.0f);
    EXPECT_EQ(Ind(0).Value, 6.0f);
}

// Both covers are 50 and the weights are 1 and 3: (4·50·1 + 8·50·3) / (50·1 + 50·3) = 1400 / 200 =
// 7.0.
TEST_F(SmallProject, PlotValueWeighsCoverAndWeight)
{
    Make({{50}, {50}});
    Ind(0) = TIndicator{4.0f, 1, true};
    Ind(1) = TIndicator{8.0f, 3, true};
    st.NumOfRounds = 1;
    st.ExecuteRounds();
    EXPECT_EQ(Plot(0), 7.0f);
    EXPECT_EQ(PlotCell(0), QStringLiteral("7.0"));
}

TEST_F(SmallProject, MissingAndZeroWeights)
{
    // Plot 0: a species without weight and one with weight 0; plot 1 gets a real value.
    Make({{10, 0}, {10, 0}, {0, 10}});
    Ind(0) = TIndicator{9.0f, float(MissingValue), true};
    Ind(1) = TIndicator{3.0f, 0, true};
    Ind(2) = TIndicator{5.0f, 2, true};
    st.InitPlotIndicators();
    // Plot 0 holds a value before the iteration so the test can see whether it is kept.
    st.FPlotIndicators[0].ValueAvg[0] = 1.5f; // a value from before
    st.Iterate(false);
    // In plot 0 one weight is missing and the other is 0, so there is nothing to average over and
    // the earlier 1.5 is kept; plot 1 has only species 2, so it gets 5.0.
    EXPECT_EQ(Plot(0), 1.5f) << "all contributing weights 0: the plot keeps its value";
    EXPECT_EQ(Plot(1), 5.0f);
}

TEST_F(SmallProject, DeletedPlotTakesNoPart)
{
    Make({{10, 10}, {10, 40}});
    Ind(0) = TIndicator{2.0f, 1, true};
    Ind(1).Weight = 1;
    // Plot 1 is marked deleted and its cell is given text, so the test can check that the run
    // writes neither a value nor an empty cell there.
    st.FDeletedPlots[1] = true;
    st.Vegtable.SetCells(st.PlotColumn(1), st.PlotValueRow(0), QStringLiteral("oud"));
    st.NumOfRounds = 3;
    st.ExecuteRounds();
    EXPECT_EQ(Plot(1), float(MissingValue));
    EXPECT_EQ(PlotCell(1), QStringLiteral("oud")) << "a deleted plot's cell keeps its text";
    EXPECT_EQ(Ind(1).Value, 2.0f) << "only plot 0 counts for the free species";
}

TEST_F(SmallProject, FixedValuesFreedOnlyInTheLastRound)
{
    // Species 0 fixed at 10 in plots 0 and 1; species 1 fixed at 20 in plot 1 only.
    for (bool freeLast : {true, false}) {
        SCOPED_TRACE(freeLast ? "checked" : "unchecked");
        Make({{10, 10}, {0, 10}});
        Ind(0) = TIndicator{10.0f, 1, true};
        Ind(1) = TIndicator{20.0f, 1, true};
        st.NoFixedValueLastRound = freeLast;
        st.NumOfRounds = 4;
        // Plot 0 has only species 0, giving 10; plot 1 has equal covers of 10 and 20, giving 15.
        // Once freed, species 1 takes plot 1's value, 15, and species 0 averages the two plots to
        // (10 + 15) / 2 = 12.5.
        st.ExecuteRounds();
        EXPECT_EQ(Ind(1).Value, freeLast ? 15.0f : 20.0f);
        EXPECT_EQ(Ind(0).Value, freeLast ? 12.5f : 10.0f);
        // Make does not touch FRoundsDone, so it is zeroed here to start the next pass the same
        // way as the first.
        st.FRoundsDone = 0;
    }
    // Rounds before the last do not change fixed values.
    Make({{10, 10}, {0, 10}});
    Ind(0) = TIndicator{10.0f, 1, true};
    Ind(1) = TIndicator{20.0f, 1, true};
    st.NoFixedValueLastRound = true;
    st.InitPlotIndicators();
    for (int k = 1; k <= 4; ++k) {
        st.Iterate(false);
        EXPECT_EQ(Ind(0).Value, 10.0f);
        EXPECT_EQ(Ind(1).Value, 20.0f);
    }
    // Only an Iterate called with true changes fixed species, here to 12.5 from plot values 10 and
    // 15.
    st.Iterate(true);
    EXPECT_EQ(Ind(0).Value, 12.5f);
}

TEST_F(SmallProject, GroundwaterFactorsShowWholeNumbers)
{
    for (int factors : {6, 8}) {
        SCOPED_TRACE(factors);
        Make({{10, 0}, {10, 10}}, factors);
        for (int i = 0; i < factors; ++i) {
            Ind(0, i) = TIndicator{12.25f, 1, true};
            Ind(1, i).Weight = 1;
        }
        st.NumOfRounds = 2;
        st.ExecuteRounds();
        for (int i = 0; i < factors; ++i) {
            // Factors 2 and 3 are shown as whole numbers and the others with one decimal, so 12.25
            // appears as "12" or "12.3".
            const QString expected = (i == 2 || i == 3) ? QStringLiteral("12") : QStringLiteral("12.3");
            EXPECT_EQ(SpeciesCell(1, i), expected) << "factor " << i;
            EXPECT_EQ(PlotCell(0, i), expected) << "factor " << i;
        }
    }
}

TEST_F(SmallProject, RunReportsProgressAndAlwaysCleansUp)
{
    Make({{10}, {10}});
    Ind(0) = TIndicator{4.0f, 1, true};
    TRecordingInteraction rec;
    // While scoped is alive, the run reports its status, progress and cursor calls to rec.
    TScopedInteraction scoped(rec);
    st.NumOfRounds = 4;
    st.ExecuteRounds();
    EXPECT_TRUE(rec.Has("status", "Iteraties uitvoeren..."));
    // Progress "25" is reported after the first of 4 rounds, and "100" after the last.
    EXPECT_TRUE(rec.Has("progress", "25"));
    EXPECT_TRUE(rec.Has("progress", "100"));
    EXPECT_EQ(rec.Calls.back().Kind, QStringLiteral("status"));
    EXPECT_EQ(rec.Calls.back().Text, QString());
    EXPECT_EQ(st.FRoundsDone, 4);

    // A species row whose index is no number ends the run; the clean-up still runs.
    rec.Clear();
    // A non-number index in column 1 makes the run throw; the checks below show the update count
    // back at 0, the progress bar hidden, the cursor reset, the status cleared and FRoundsDone
    // unchanged.
    st.Vegtable.SetCells(1, st.SpeciesRow(1), QStringLiteral("x"));
    EXPECT_ANY_THROW(st.ExecuteRounds());
    EXPECT_EQ(st.Vegtable.UpdateCount(), 0);
    EXPECT_TRUE(rec.Has("progressvisible", "0"));
    EXPECT_TRUE(rec.Has("cursor", "0"));
    EXPECT_EQ(rec.Calls.back().Kind, QStringLiteral("status"));
    EXPECT_EQ(rec.Calls.back().Text, QString());
    EXPECT_EQ(st.FRoundsDone, 4);

    // So does a species index outside the cover matrix.
    st.Vegtable.SetCells(1, st.SpeciesRow(1), QStringLiteral("7"));
    // Index 7 is beyond the two rows of the cover matrix and throws std::out_of_range.
    EXPECT_THROW(st.ExecuteRounds(), std::out_of_range);
    EXPECT_EQ(st.Vegtable.UpdateCount(), 0);
}

TEST_F(SmallProject, RoundsOutOfRangeAndEmptyTablesFail)
{
    Make({{10}});
    Ind(0) = TIndicator{4.0f, 1, true};
    // A request for 256 rounds is refused with std::range_error.
    st.NumOfRounds = 256;
    EXPECT_THROW(st.ExecuteRounds(), std::range_error);

    TProjectState empty;
    empty.FParamCount = 6;
    // A state with a parameter count but no plots or species throws std::out_of_range when
    // iterated.
    EXPECT_THROW(empty.Iterate(false), std::out_of_range);
}

TEST_F(SmallProject, ShowPlotIndicatorsClearsAndSkipsMissing)
{
    Make({{10, 0}});
    Ind(0) = TIndicator{4.0f, 1, true};
    st.NumOfRounds = 1;
    st.ExecuteRounds();
    EXPECT_EQ(PlotCell(0), QStringLiteral("4.0"));
    st.Vegtable.SetCells(st.PlotColumn(1), st.PlotValueRow(0), QStringLiteral("x"));
    // Passing false leaves the cell of plot 1, whose value is missing, untouched; passing true
    // empties every plot value cell, including plot 0's "4.0".
    st.ShowPlotIndicators(false);
    EXPECT_EQ(PlotCell(1), QStringLiteral("x")) << "a missing value leaves the cell as it is";
    st.ShowPlotIndicators(true);
    EXPECT_EQ(PlotCell(0), QString());
    EXPECT_EQ(PlotCell(1), QString());
}
