// Speed of reading a batch vegetation table into the project state (ImportVegetationTable).
//
//   build/bench/bench_batchtable                                  both tables
//   build/bench/bench_batchtable --benchmark_filter=Zeros         only the "0"-filled table
//
// The tables: 50,000 plots x 3,000 species, about 1 % of the covers present (1.5 million, one in
// a hundred written "r"), two plot header rows, CR LF line ends, TAB-separated. "Zeros" writes
// every absent cover as "0" (about 300 MB), "Empties" leaves it empty (about 150 MB). Each is
// generated once per process into a temporary folder. The counters give the table's size, the
// reading speed and the peak memory of the process (a high-water mark: filter on one case to see
// that case's own peak).

#include "BatchInputs.h"
#include "BenchSupport.h"
#include "KorvalenBatchTable.h"
#include "KorvalenProjectState.h"
#include "RecordingInteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr uint32_t Plots = 50000;
constexpr int Species = 3000;
constexpr double Fill = 0.01;

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString WriteTable(bool zeros)
{
    const QString path = Folder().filePath(zeros ? QStringLiteral("nullen.csv") : QStringLiteral("leeg.csv"));
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        std::abort();
    std::string line = BatchInputs::TableHeader(Plots);
    std::fwrite(line.data(), 1, line.size(), f);

    std::mt19937 random(20261214);
    std::geometric_distribution<uint32_t> gap(Fill);
    std::uniform_int_distribution<int> cover(1, 100);
    std::uniform_int_distribution<int> rare(0, 99);
    const char *absent = zeros ? "0\t" : "\t";
    const size_t absentLength = zeros ? 2 : 1;
    for (int s = 0; s < Species; ++s) {
        line = "Species " + std::to_string(s) + "\t\t";
        uint32_t next = gap(random);
        for (uint32_t p = 0; p < Plots; ++p) {
            if (p == next) {
                line += rare(random) == 0 ? std::string("r") : std::to_string(cover(random));
                line += '\t';
                next = p + 1 + gap(random);
            } else {
                line.append(absent, absentLength);
            }
        }
        line += std::to_string(100000 + s) + "\tSoort \xEB" + std::to_string(s) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    return path;
}

const QString &Table(bool zeros)
{
    static std::map<bool, QString> tables;
    auto it = tables.find(zeros);
    if (it == tables.end())
        it = tables.emplace(zeros, WriteTable(zeros)).first;
    return it->second;
}

void Import(benchmark::State &state, bool zeros)
{
    const QString &path = Table(zeros);
    const qint64 bytes = QFileInfo(path).size();
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    auto st = std::make_unique<TProjectState>();
    st->FEcoParams.Load(TEcoSystem::esTerrestrisch);
    st->FParamCount = st->FEcoParams.Count();
    for (auto _ : state) {
        st->ImportVegetationTable(path, QString());
        benchmark::DoNotOptimize(st->FSpecies);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["table_MB"] = double(bytes) / 1e6;
    state.counters["MB_per_s"] =
        benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["covers"] = double(st->FData.CoverCount());
    BenchSupport::PeakMemory(state);
}

void Zeros(benchmark::State &state)
{
    Import(state, true);
}
BENCHMARK(Zeros)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void Empties(benchmark::State &state)
{
    Import(state, false);
}
BENCHMARK(Empties)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The species statistics of one tab after reading a table (plot values random, no species fixed):
// the grid rebuild plus the side grid of the first species, which reads the cover text of every
// species in every plot of that species. In the "0"-filled table every species shows a text there.
void Statistics(benchmark::State &state, bool zeros)
{
    const QString &path = Table(zeros);
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    auto st = std::make_unique<TProjectState>();
    st->FEcoParams.Load(TEcoSystem::esTerrestrisch);
    st->FParamCount = st->FEcoParams.Count();
    st->ImportVegetationTable(path, QString());
    const size_t P = st->FParamCount;
    TSpeciesIndicators missing;
    missing.Indicators.assign(P, TIndicator{float(MissingValue), 33, false});
    st->FSpeciesIndicatorsUDF.assign(st->FSpecies, missing);
    st->FSpeciesIndicatorsOrig = st->FSpeciesIndicatorsUDF;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(1, 9);
    st->FPlotIndicators.resize(st->FPlots);
    for (TIndicators &plot : st->FPlotIndicators) {
        plot.ValueAvg.resize(P);
        for (float &v : plot.ValueAvg)
            v = value(random);
    }
    st->FRoundsDone = 25;
    st->StatsSpeciesTab = 0;
    for (auto _ : state) {
        st->StatisticsSpecies();
        benchmark::DoNotOptimize(st->StatSpeciesTablePlots.RowCount());
    }
    state.counters["side_grid_rows"] = double(st->StatSpeciesTablePlots.RowCount());
}
void StatisticsZeros(benchmark::State &state)
{
    Statistics(state, true);
}
BENCHMARK(StatisticsZeros)->Unit(benchmark::kMillisecond)->UseRealTime();

void StatisticsEmpties(benchmark::State &state)
{
    Statistics(state, false);
}
BENCHMARK(StatisticsEmpties)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
