// The whole batch run on a generated table: reading the table, the reference values, 25 rounds,
// the species statistics and every output file; and what the statistics workbooks cost to save.
//
//   build/bench/bench_batchrun                                    every case
//   build/bench/bench_batchrun --benchmark_filter=/20000/         the 20,000 x 2,000 table
//   build/bench/bench_batchrun --benchmark_filter=Xlsx            saving a statistics workbook
//
// Tables (BatchInputs.h, also written by build/bench/make_batch_inputs): 20,000 plots x 2,000
// species and 50,000 x 3,000, about 1 % of the covers present, absent covers written "0"; a
// reference database with a row in every terrestrial indicator table for every species, 40 % of
// them fixed, encrypted by a first opening before the timing starts (as after a program's first
// run). They are generated once per process into a temporary folder. The counters give the wall
// time of each step: reading the table (the reference database opens meanwhile on a thread of its
// own), the reference values (what is left of the opening, and the species' values), the
// averaging (its plan, its rounds, and the values into the table), the species statistics of the
// exported tabs, writing the outputs side by side; the table's size, and the process's peak
// memory (a high-water mark of the whole process: run one case with a filter to see that case's
// own peak). The whole program, its start included, is timed as a process with
// build/bench/make_batch_inputs and /usr/bin/time.
//
// XlsxLevel saves the statistics workbook of the first tab of the 20,000 x 2,000 run with its
// sheet deflated at each level (time against size, the choice behind
// TXlsxWriteOptions::DefaultCompressionLevel); XlsxReadBack times the read-back check of the
// saved workbook on its own.

#include "BatchInputs.h"
#include "BenchSupport.h"
#include "GeneralFunctions.h"
#include "KorvalenBatchRun.h"
#include "KorvalenDatabase.h"
#include "KorvalenExports.h"
#include "KorvalenProjectState.h"
#include "SqlCipher.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Value ranges per site factor, for the class bounds of Groepen.xlsx.
const double High[6] = {8.0, 9, 150, 200, 3, 3};

struct TInputs
{
    QTemporaryDir Dir;
    QString App, Data, Table;
    qint64 TableBytes = 0;
    uint64_t Covers = 0;
};

TInputs &Inputs(uint32_t plots, int species)
{
    static std::map<std::pair<uint32_t, int>, std::unique_ptr<TInputs>> made;
    std::unique_ptr<TInputs> &in = made[{plots, species}];
    if (!in) {
        in = std::make_unique<TInputs>();
        QDir(in->Dir.path()).mkpath(QStringLiteral("app"));
        QDir(in->Dir.path()).mkpath(QStringLiteral("data"));
        in->App = in->Dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        in->Data = in->Dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        in->Table = in->Data + QStringLiteral("groot.csv");
        in->Covers = BatchInputs::WriteTable(in->Table, plots, species, 0.01);
        in->TableBytes = QFileInfo(in->Table).size();
        BatchInputs::WriteReferenceDatabase(in->App, species);
        TReferenceDatabase encrypt(in->App);
        encrypt.OpenDatabase(false);
    }
    return *in;
}

// The batch run of the table in landscape 2, as the command line gives it.
TBatch BatchOf(const TInputs &in)
{
    TBatch batch;
    batch.Active = true;
    batch.Vegtable = in.Table;
    batch.LandscapeIdx = 2;
    return batch;
}

void RemoveOutputs(const TInputs &in)
{
    for (const QString &name : QDir(in.Data).entryList(QDir::Files))
        if (in.Data + name != in.Table)
            QFile::remove(in.Data + name);
}

void BatchRun(benchmark::State &state)
{
    TInputs &in = Inputs(uint32_t(state.range(0)), int(state.range(1)));
    const bool groepen = state.range(2) != 0;
    const QString groepenFile = in.App + QStringLiteral("Groepen.xlsx");
    QFile::remove(groepenFile);
    if (groepen) {
        TWorkbook wb;
        for (int i = 0; i < 6; ++i) {
            TSheet &sheet = wb.AddSheet(BatchStatisticsCaptions().at(i));
            for (int k = 0; k <= 10; ++k)
                sheet.SetNumber(k + 1, 1, -1 + k * (High[i] + 2) / 10.0);
        }
        SaveWorkbook(wb, groepenFile);
    }

    BenchSupport::TQuietInteraction quiet;
    TScopedInteraction scope(quiet);
    TBatch batch = BatchOf(in);
    TBatchTimings sum;
    for (auto _ : state) {
        RemoveOutputs(in);
        TBatchTimings t;
        TProjectState project;
        TReferenceDatabase database(in.App);
        const int code = RunBatch(project, database, batch, in.App, &t);
        if (code != 0)
            state.SkipWithError("the batch run failed");
        sum.Reading += t.Reading;
        sum.Reference += t.Reference;
        sum.Computing += t.Computing;
        sum.Plan += t.Plan;
        sum.Rounds += t.Rounds;
        sum.Statistics += t.Statistics;
        sum.Writing += t.Writing;
    }
    const double n = double(state.iterations());
    state.counters["read_s"] = sum.Reading / n;
    state.counters["reference_s"] = sum.Reference / n;
    state.counters["averaging_s"] = sum.Computing / n;
    state.counters["plan_s"] = sum.Plan / n;
    state.counters["rounds_s"] = sum.Rounds / n;
    state.counters["stats_s"] = sum.Statistics / n;
    state.counters["write_s"] = sum.Writing / n;
    state.counters["table_MB"] = double(in.TableBytes) / 1e6;
    state.counters["read_MB_per_s"] = double(in.TableBytes) / 1e6 / (sum.Reading / n);
    state.counters["covers"] = double(in.Covers);
    state.counters["outputs"] = double(QDir(in.Data).entryList(QDir::Files).size() - 1);
    BenchSupport::PeakMemory(state);
}
BENCHMARK(BatchRun)
    ->ArgNames({"plots", "species", "Groepen"})
    ->Args({20000, 2000, 0})
    ->Args({20000, 2000, 1})
    ->Args({50000, 3000, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The statistics workbook of the first tab of the 20,000 x 2,000 run, as the batch run writes it.
const TWorkbook &StatisticsWorkbook()
{
    static const TWorkbook workbook = [] {
        TInputs &in = Inputs(20000, 2000);
        QFile::remove(in.App + QStringLiteral("Groepen.xlsx"));
        BenchSupport::TQuietInteraction quiet;
        TScopedInteraction scope(quiet);
        TBatch batch = BatchOf(in);
        TProjectState project;
        TReferenceDatabase database(in.App);
        if (RunBatch(project, database, batch, in.App) != 0)
            throw std::runtime_error("the batch run failed");
        RemoveOutputs(in);
        TStringGrid grid;
        project.BuildStatisticsSpecies(grid, 0);
        TExportContext context;
        context.ApplicationPath = in.App;
        context.StatsSpeciesTabCaption = BatchStatisticsCaptions().at(0);
        context.StatsSpeciesFactor = 0;
        return TKorvalenExports(project, context).TableWorkbook(grid, 2, context.StatsSpeciesTabCaption);
    }();
    return workbook;
}

// Saving that workbook (libxlsxwriter's package, its number texts put right, the read-back,
// the rename) with its sheet deflated at each level: time against size.
void XlsxLevel(benchmark::State &state)
{
    const TWorkbook &workbook = StatisticsWorkbook();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.xlsx"));
    TXlsxWriteOptions options;
    options.CompressionLevel = int(state.range(0));
    for (auto _ : state)
        TXlsxWriter::WriteFile(workbook, path, options);
    state.counters["file_KB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(XlsxLevel)->ArgName("level")->DenseRange(1, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read-back of such a workbook on its own: every part inflated, its checksum checked and its
// XML parsed whole by expat, the rows, cells and text characters of the sheet counted.
void XlsxReadBack(benchmark::State &state)
{
    const TWorkbook &workbook = StatisticsWorkbook();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.xlsx"));
    const TXlsxContents written = TXlsxWriter::WriteFile(workbook, path);
    for (auto _ : state) {
        const QString problem = TXlsxWriter::CheckPackage(path, written);
        if (!problem.isEmpty())
            state.SkipWithError(problem.toUtf8().constData());
    }
}
BENCHMARK(XlsxReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The run leaves its settings behind; keep them out of the user's own.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
