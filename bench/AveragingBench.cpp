// Speed of the repeated averaging.
//
//   build/bench/bench_averaging                      all cases
//   build/bench/bench_averaging --benchmark_filter=Big   only the 700,000 x 4,000 table
//
// Tables: 20,000 plots x 2,000 species at 1 % filled (400,000 covers) and 700,000 x 4,000 with
// 14 million covers, 6 site factors. The plain loops are timed on the smaller table only.
//
// On the big table: building the run's plan, one round that skips nothing (as before a run
// converges) on 1 and 8 threads, whole runs of one and of 200 rounds (plan, rounds, and the plot
// values written into the table), and the memory: the cover matrix and the plan in bytes per
// cover, and the process's peak (run one case with a filter to see that case's own peak).

#include "BenchSupport.h"
#include "KorvalenAveragingPlan.h"
#include "KorvalenProjectState.h"
#include "PlainAveraging.h"

#include <benchmark/benchmark.h>

namespace {

PlainAveraging::TRandomProject Table(uint32_t plots, int species, double fill)
{
    PlainAveraging::TRandomProject r;
    r.Plots = plots;
    r.Species = species;
    r.Factors = 6;
    r.Fill = fill;
    r.Deleted = 0.01;
    r.FixedShare = 0.4;
    r.TableCells = false;
    return r;
}

TProjectState &Small()
{
    static TProjectState st;
    static bool made = false;
    if (!made) {
        PlainAveraging::MakeRandomProject(st, Table(20000, 2000, 0.01));
        made = true;
    }
    return st;
}

using BenchSupport::PeakMemory;

// One round as a run does it: the plan built once per run is outside the timing, so this is
// the per-round cost; the run cost with building is in the 200-round cases.
void SmallRound(benchmark::State &state)
{
    TProjectState &st = Small();
    st.Threads = int(state.range(0));
    st.InitPlotIndicators();
    st.NumOfRounds = 1;
    for (auto _ : state)
        st.ExecuteRounds();
    state.counters["covers"] = 400000;
    PeakMemory(state);
}
BENCHMARK(SmallRound)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void SmallRoundsPlain(benchmark::State &state)
{
    TProjectState &st = Small();
    st.InitPlotIndicators();
    for (auto _ : state)
        PlainAveraging::Iterate(st, false);
    PeakMemory(state);
}
BENCHMARK(SmallRoundsPlain)->Iterations(1)->Unit(benchmark::kMillisecond);

// The plain loop again, but over plain arrays: the species index read once, the covers one byte
// per cell, every cell visited. The fairer yardstick for the sparse rounds.
void SmallRoundPlainArrays(benchmark::State &state)
{
    TProjectState &st = Small();
    std::vector<int> rowSpecies(st.FSpecies);
    for (int n = 0; n < st.FSpecies; ++n)
        rowSpecies[size_t(n)] = st.Vegtable.Cells(1, st.SpeciesRow(n)).toInt();
    std::vector<TByteArray> dense;
    for (size_t s = 0; s < st.FData.Species(); ++s)
        dense.push_back(st.FData.DenseRow(s));
    st.InitPlotIndicators();
    for (auto _ : state)
        PlainAveraging::IterateWith(
            st, false, [&rowSpecies](int n) { return rowSpecies[size_t(n)]; },
            [&dense](int s, uint32_t p) { return dense[size_t(s)][p]; });
    PeakMemory(state);
}
BENCHMARK(SmallRoundPlainArrays)->Unit(benchmark::kMillisecond);

void SmallTwoHundredRounds(benchmark::State &state)
{
    TProjectState &st = Small();
    st.Threads = int(state.range(0));
    st.NumOfRounds = 200;
    for (auto _ : state)
        st.ExecuteRounds();
    PeakMemory(state);
}
BENCHMARK(SmallTwoHundredRounds)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

// The largest projects: 700,000 plots x 4,000 species with 14 million covers. One run of 200
// rounds including building the run's arrays and writing the plot values into the table.
TProjectState &Big()
{
    static TProjectState st;
    static bool made = false;
    if (!made) {
        PlainAveraging::MakeRandomProject(st, Table(700000, 4000, 0.005));
        made = true;
    }
    return st;
}

// Bytes the cover matrix holds per cover: a plot number and a cover.
double MatrixBytesPerCover(const TProjectState &st)
{
    uint64_t bytes = 0;
    for (size_t s = 0; s < st.FData.Species(); ++s) {
        const TCoverMatrix::TRow &row = st.FData.Row(s);
        bytes += row.Plot.capacity() * sizeof(uint32_t) + row.Cover.capacity();
    }
    return double(bytes) / double(st.FData.CoverCount());
}

void BigPlanBuild(benchmark::State &state)
{
    TProjectState &st = Big();
    st.Threads = int(state.range(0));
    st.InitPlotIndicators();
    double planBytes = 0;
    for (auto _ : state) {
        TAveragingPlan plan(st);
        planBytes = double(plan.Bytes());
        benchmark::DoNotOptimize(plan.Covers());
    }
    const double covers = double(st.FData.CoverCount());
    state.counters["covers_M"] = covers / 1e6;
    state.counters["plan_B_per_cover"] = planBytes / covers;
    state.counters["matrix_B_per_cover"] = MatrixBytesPerCover(st);
    PeakMemory(state);
}
BENCHMARK(BigPlanBuild)->Arg(8)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One round in which every plot and species is computed, as in the rounds before a run settles.
void RoundNoSkipping(benchmark::State &state, TProjectState &st)
{
    st.Threads = int(state.range(0));
    st.InitPlotIndicators();
    TAveragingPlan plan(st);
    plan.Skipping = false;
    plan.Round(false); // the species values of a run under way
    for (auto _ : state)
        plan.Round(false);
    state.counters["threads"] = plan.Threads();
    state.counters["ns_per_cover"] =
        benchmark::Counter(double(plan.Covers()) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    PeakMemory(state);
}
void SmallRoundNoSkipping(benchmark::State &state)
{
    RoundNoSkipping(state, Small());
}
BENCHMARK(SmallRoundNoSkipping)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BigRoundNoSkipping(benchmark::State &state)
{
    RoundNoSkipping(state, Big());
}
BENCHMARK(BigRoundNoSkipping)->Arg(8)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BigTwoHundredRounds(benchmark::State &state)
{
    TProjectState &st = Big();
    st.Threads = int(state.range(0));
    st.NumOfRounds = 200;
    for (auto _ : state)
        st.ExecuteRounds();
    state.counters["covers_M"] = double(st.FData.CoverCount()) / 1e6;
    PeakMemory(state);
}
// One round with nothing to skip: the cost of a round before a run converges.
void BigOneRound(benchmark::State &state)
{
    TProjectState &st = Big();
    st.Threads = int(state.range(0));
    st.NumOfRounds = 1;
    for (auto _ : state)
        st.ExecuteRounds();
    PeakMemory(state);
}
BENCHMARK(BigOneRound)->Arg(8)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BigTwoHundredRounds)->Arg(8)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
