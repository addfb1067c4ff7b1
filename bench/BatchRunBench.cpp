// The whole batch run on a big table: reading the table and the indicator values, 25 rounds, the
// species statistics and every output file.
//
//   build/bench/bench_batchrun                                  both cases
//   build/bench/bench_batchrun --benchmark_filter=Groepen       six workbooks with class columns
//
// The table: 50,000 plots x 3,000 species, about 1 % of the covers present (1.5 million), two
// plot header rows, TAB-separated, about 150 MB; a reference database with a row in every
// terrestrial indicator table for every species, 40 % of them fixed. Both are generated once per
// process into a temporary folder. The counters split the run into reading (database, table,
// indicator values), computing (the 25 rounds, and the species statistics of each exported tab)
// and writing (the output files), give the table's size and the reading speed, and the process's
// peak memory (a high-water mark of the whole process: run one case with a filter to see that
// case's own peak).

#include "BenchSupport.h"
#include "BatchInteraction.h"
#include "GeneralFunctions.h"
#include "KorvalenBatchRun.h"
#include "KorvalenDatabase.h"
#include "KorvalenExports.h"
#include "KorvalenProjectState.h"
#include "SqlCipher.h"
#include "Workbook.h"
#include "WorkbookFile.h"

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
#include <random>
#include <string>

namespace {

constexpr uint32_t Plots = 50000;
constexpr int Species = 3000;
constexpr double Fill = 0.01;

// Status lines of a run would only clutter the benchmark's report; errors still show.
class TQuietInteraction : public TBatchInteraction
{
public:
    void setStatus(const QString &) override {}
};

const char *const Tables[6] = {"pH_H2O_Hogere_zandgronden", "Trofie_Heel_Nederland", "GVG_Heel_Nederland",
                               "GLG_Hoogveen", "Zout_Wadden", "Kwel_hogere_zandgronden"};
// Value ranges per site factor, wide enough for the class bounds below.
const double Low[6] = {3.5, 1, 0, 10, 0, 0};
const double High[6] = {8.0, 9, 150, 200, 3, 3};

struct TInputs
{
    QTemporaryDir Dir;
    QString App, Data, Table;
    qint64 TableBytes = 0;
    uint64_t Covers = 0;
};

void WriteTable(TInputs &in)
{
    std::FILE *f = std::fopen(QFile::encodeName(in.Table).constData(), "wb");
    if (!f)
        std::abort();
    std::string line = BenchSupport::BatchTableHeader(Plots);
    std::fwrite(line.data(), 1, line.size(), f);

    std::mt19937_64 random(20240601);
    std::geometric_distribution<uint32_t> gap(Fill);
    std::uniform_int_distribution<int> cover(1, 9);
    for (int s = 1; s <= Species; ++s) {
        line = "Species " + std::to_string(s) + "\t";
        uint32_t next = gap(random);
        for (uint32_t p = 0; p < Plots; ++p) {
            line += '\t';
            if (p == next) {
                line += char('0' + cover(random));
                ++in.Covers;
                next = p + 1 + gap(random);
            }
        }
        line += "\t" + std::to_string(s) + "\tSoort " + std::to_string(s) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    in.TableBytes = QFileInfo(in.Table).size();
}

void WriteDatabase(const QString &folder)
{
    InitKorvalenResources();
    TSqlCipherDatabase db;
    db.Open(QDir(folder).filePath(DatabaseFileName), QString(), true);
    db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
    db.Exec(QStringLiteral("INSERT INTO versie VALUES ('bench')"));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    db.BeginTransaction();
    for (int i = 0; i < 6; ++i) {
        TSqlStatement row = db.Prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?)")
                                           .arg(TSqlCipherDatabase::QuoteIdentifier(QString::fromLatin1(Tables[i]))));
        for (int s = 1; s <= Species; ++s) {
            row.BindInt(1, s);
            row.BindText(2, QStringLiteral("Species %1").arg(s));
            row.BindText(3, QStringLiteral("Soort %1").arg(s));
            row.BindInt(4, unit(random) < 0.4 ? -1 : 0);
            row.BindInt(5, 1 + int(unit(random) * 30));
            row.BindDouble(6, Low[i] + unit(random) * (High[i] - Low[i]));
            row.Step();
            row.Reset();
        }
    }
    db.Commit();
    db.Close();
}

TInputs &Inputs()
{
    static TInputs in;
    static bool made = false;
    if (!made) {
        QDir(in.Dir.path()).mkpath(QStringLiteral("app"));
        QDir(in.Dir.path()).mkpath(QStringLiteral("data"));
        in.App = in.Dir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        in.Data = in.Dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        in.Table = in.Data + QStringLiteral("groot.csv");
        WriteTable(in);
        WriteDatabase(in.App);
        made = true;
    }
    return in;
}

void RemoveOutputs(const TInputs &in)
{
    for (const QString &name : QDir(in.Data).entryList(QDir::Files))
        if (in.Data + name != in.Table)
            QFile::remove(in.Data + name);
}

void BatchRun(benchmark::State &state)
{
    TInputs &in = Inputs();
    const bool groepen = state.range(0) != 0;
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

    TQuietInteraction quiet;
    TScopedInteraction scope(quiet);
    TBatch batch;
    batch.Active = true;
    batch.Vegtable = in.Table;
    batch.LandscapeIdx = 2;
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
        sum.Computing += t.Computing;
        sum.Statistics += t.Statistics;
        sum.Writing += t.Writing;
    }
    const double n = double(state.iterations());
    state.counters["read_s"] = sum.Reading / n;
    state.counters["rounds_s"] = sum.Computing / n;
    state.counters["stats_s"] = sum.Statistics / n;
    state.counters["write_s"] = sum.Writing / n;
    state.counters["table_MB"] = double(in.TableBytes) / 1e6;
    state.counters["read_MB_per_s"] = double(in.TableBytes) / 1e6 / (sum.Reading / n);
    state.counters["covers"] = double(in.Covers);
    state.counters["outputs"] = double(QDir(in.Data).entryList(QDir::Files).size() - 1);
    BenchSupport::PeakMemory(state);
}
BENCHMARK(BatchRun)->ArgName("Groepen")->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
