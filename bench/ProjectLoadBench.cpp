// Opening a big project: the project workbook's table into the state, the species' indicator
// values (reference database and sheet 3), and the vegetation-type values after a run (sheet 4).
//
//   build/bench/bench_projectload
//   build/bench/bench_projectload --benchmark_filter=Text20000   one case, for its own peak
//
// The table: 2,000 species with 1 % of the covers present, one in 200 of them written "r" or
// "+", four header rows. An xlsx sheet has at most 16,384 columns and the project workbook keeps
// one column per plot, so a project workbook holds at most 16,380 plots:
//   Xlsx16000  16,000 plots (320,000 covers), saved with the workbook password, with 60 map
//              elements on sheet 2, saved user values on sheet 3, a few types on sheet 4 and
//              every 100th plot deleted on sheet 5;
//   Text20000  20,000 plots (400,000 covers) as TAB-separated text (one sheet, no password),
//              which the same loader reads, to show the state at the full size.
// The files are written once by a child process, so that this process's peak memory
// (ru_maxrss, peak_MB) is that of opening, not of building them; it is a high-water mark of the
// whole process, so run one case with a filter to see that case's own peak. retained_MB is what
// the state keeps after loading (heap memory in use after minus before).

#include "BenchSupport.h"
#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenProjectState.h"
#include "SqlCipher.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

const int XlsxPlots = 16000;
const int TextPlots = 20000;
const int Species = 2000;
const int HeaderRows = 4;
const int Types = 60;
const int P = 6;

uint32_t Next(uint32_t &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

TWorkbook MakeWorkbook(int plots, bool allSheets)
{
    TWorkbook workbook;
    TSheet &table = workbook.AddSheet(QStringLiteral("Tabel"));
    const QStringList labels = {"Releve nr", "* Loc_type", "Landelijke type (ZQ)", "Landelijk type (DS)"};
    for (int r = 1; r <= HeaderRows; ++r) {
        table.SetText(r, 1, labels.at(r - 1));
        for (int k = 1; k <= plots; ++k) {
            if (r == 1)
                table.SetNumber(r, k + 2, k);
            else
                table.SetText(r, k + 2, QStringLiteral("T%1").arg((k * 7 + r) % Types));
        }
    }
    table.SetText(HeaderRows + 1, 1, QStringLiteral("_KORVALEN2_"));
    uint32_t state = 4711;
    const TPackedCell r = table.PackText(QStringLiteral("r"));
    const TPackedCell plus = table.PackText(QStringLiteral("+"));
    for (int s = 0; s < Species; ++s) {
        const int row = HeaderRows + 2 + s;
        std::vector<TPackedCell> cells(size_t(plots) + 4, TPackedCell::Empty());
        cells[0] = table.PackText(QStringLiteral("Species number %1").arg(s));
        for (int k = 0; k < plots; ++k) {
            if (Next(state) % 100 != 0)
                continue;
            const uint32_t x = Next(state);
            cells[size_t(k) + 2] = x % 200 == 0 ? (x % 400 == 0 ? r : plus) : TPackedCell::Number(1 + x % 9);
        }
        cells[size_t(plots) + 2] = TPackedCell::Number(10000 + s);
        cells[size_t(plots) + 3] = table.PackText(QStringLiteral("Soort %1").arg(s));
        table.SetRowCells(row, std::move(cells));
    }
    if (!allSheets)
        return workbook;

    TSheet &map = workbook.AddSheet();
    map.SetText(1, 1, QStringLiteral("elmid"));
    for (int t = 0; t < Types; ++t) {
        map.SetNumber(t + 2, 1, t + 1);
        map.SetText(t + 2, 2, QStringLiteral("T%1").arg(t));
        map.SetNumber(t + 2, 3, 100);
        map.SetText(t + 2, 4, QStringLiteral("Type %1").arg(t));
        map.SetText(t + 2, 5, QStringLiteral("16B2"));
        map.SetNumber(t + 2, 9, 1.5);
    }

    TSheet &user = workbook.AddSheet();
    for (int s = 0; s < Species; ++s) {
        user.SetNumber(s + 1, 1, s);
        user.SetText(s + 1, 2, QString::number(10000 + s));
        for (int j = 0; j < P; ++j) {
            const bool fixed = s % 5 == 0;
            user.SetBoolean(s + 1, 3 * j + 3, fixed);
            user.SetNumber(s + 1, 3 * j + 4, fixed ? 4.0 + j : -9999);
            user.SetNumber(s + 1, 3 * j + 5, 33);
        }
    }

    TSheet &types = workbook.AddSheet();
    for (int t = 0; t < 5; ++t) {
        types.SetText(t + 1, 1, QStringLiteral("U%1").arg(t));
        for (int j = 0; j < P; ++j)
            types.SetNumber(t + 1, j + 2, 5);
    }

    TSheet &deleted = workbook.AddSheet();
    for (int k = 0; k < plots; ++k)
        if (k % 100 == 0)
            deleted.SetNumber(k + 1, 1, k);
        else
            deleted.SetText(k + 1, 1, QString());
    return workbook;
}

void MakeDatabase(const QString &path)
{
    InitKorvalenResources();
    TSqlCipherDatabase db;
    db.Open(path, QString(), true);
    db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
    db.Exec(QStringLiteral("INSERT INTO versie VALUES ('1.0');"
                           "INSERT INTO vegetatietypen VALUES ('16B2', 'Lolio', 'Raaigras', 'DORN');"));
    TEcoParams eco;
    eco.Load(TEcoSystem::esTerrestrisch);
    db.BeginTransaction();
    for (int i = 0; i < eco.ItemCount(); ++i) {
        const QString table = eco[i].DbTableName.isEmpty() ? QString::fromLatin1(PHTables[1]) : eco[i].DbTableName;
        TSqlStatement insert = db.Prepare(
            QStringLiteral("INSERT INTO %1 VALUES (?, 'x', 'x', ?, 20, ?)").arg(TSqlCipherDatabase::QuoteIdentifier(table)));
        for (int s = 0; s < Species; s += 2) {
            insert.BindInt(1, 10000 + s);
            insert.BindInt(2, s % 10 == 0 ? -1 : 0);
            insert.BindDouble(3, 3.0 + i);
            insert.Step();
            insert.Reset();
        }
    }
    db.Commit();
}

struct TFiles
{
    QTemporaryDir Dir;
    QString Xlsx;
    QString Text;
};

const TFiles &Files()
{
    static TFiles files;
    static bool made = false;
    if (!made) {
        files.Xlsx = files.Dir.filePath(QStringLiteral("groot.xlsx"));
        files.Text = files.Dir.filePath(QStringLiteral("groot.txt"));
        const pid_t child = fork();
        if (child == 0) {
            SaveWorkbook(MakeWorkbook(XlsxPlots, true), files.Xlsx, WorkbookPassword());
            SaveWorkbook(MakeWorkbook(TextPlots, false), files.Text);
            MakeDatabase(files.Dir.filePath(DatabaseFileName));
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "could not write the benchmark files\n");
            std::exit(1);
        }
        made = true;
    }
    return files;
}

// Heap memory in use; freed memory that the allocator keeps for later does not count.
double HeapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

using BenchSupport::PeakMemory;

// The opening's state before the workbook is read.
struct TOpenProject
{
    TOpenProject(const QString &workbook, bool map) : Db(Files().Dir.path())
    {
        Db.OnShowVersion = [](const QString &) {};
        State.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        State.FParamCount = State.FEcoParams.Count();
        State.FLandscapeIdx = 1;
        if (map)
            State.FShapefile = QStringLiteral("kaart.shp");
        State.FKorvalenVegTable = workbook;
        State.SetDefaultParameters();
        State.Database = &Db;
    }
    TReferenceDatabase Db;
    TProjectState State;
};

TOpenProject &Project()
{
    static TOpenProject project(Files().Xlsx, true);
    return project;
}

void LoadTable(benchmark::State &state, TOpenProject &project, int plots, size_t elements)
{
    const double before = HeapInUseMB();
    for (auto _ : state)
        project.State.LoadProjectTable(project.State.FKorvalenVegTable);
    if (project.State.FPlots != uint32_t(plots) || project.State.FSpecies != Species
        || project.State.FData.CoverCount() == 0 || project.State.FMapElements.size() != elements)
        state.SkipWithError("table read wrongly");
    PeakMemory(state);
    state.counters["retained_MB"] = HeapInUseMB() - before;
    state.counters["covers"] = double(project.State.FData.CoverCount());
}

void LoadProjectTable_Xlsx16000(benchmark::State &state)
{
    Files();
    LoadTable(state, Project(), XlsxPlots, Types);
}
BENCHMARK(LoadProjectTable_Xlsx16000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadSpeciesIndicators_Xlsx16000(benchmark::State &state)
{
    TProjectState &s = Project().State;
    for (auto _ : state) {
        s.ClearSpeciesIndicatorsUDF();
        s.LoadSpeciesIndicators(true);
    }
    if (s.FSpeciesIndicatorsUDF.size() != size_t(Species))
        state.SkipWithError("values read wrongly");
    PeakMemory(state);
}
BENCHMARK(LoadSpeciesIndicators_Xlsx16000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The vegetation-type values after a run (plot values made up; the averaging has its own bench).
void ComputeVegtypeIndicators_Xlsx16000(benchmark::State &state)
{
    TProjectState &s = Project().State;
    s.InitPlotIndicators();
    for (uint32_t p = 0; p < s.FPlots; ++p)
        for (int i = 0; i < P; ++i)
            s.FPlotIndicators[p].ValueAvg[size_t(i)] = float(p % 13 + i);
    for (auto _ : state)
        s.ComputeVegtypeIndicators();
    if (s.FVegtypeIndicators.size() != size_t(Types))
        state.SkipWithError("types computed wrongly");
    PeakMemory(state);
}
BENCHMARK(ComputeVegtypeIndicators_Xlsx16000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadProjectTable_Text20000(benchmark::State &state)
{
    Files();
    TOpenProject project(Files().Text, false);
    LoadTable(state, project, TextPlots, 0);
}
BENCHMARK(LoadProjectTable_Text20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // A private settings folder: the bench reads no user's settings and leaves none behind.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
