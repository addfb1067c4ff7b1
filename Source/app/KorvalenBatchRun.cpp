#include "KorvalenBatchRun.h"

#include "GeneralFunctions.h"
#include "KorvalenCommandLine.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenExports.h"
#include "KorvalenProjectState.h"
#include "KorvalenSettings.h"
#include "WorkerPool.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Thrown where the message has already been shown: only the exit code is left to decide.
struct TBatchAborted
{
};

const char *const DesktopNotAvailable =
    "Korvalen: geen batchopdracht; zonder parameters opent het bureaubladvenster.\n"
    "Start een batchrun met: korvalen <tabel.csv> <landschap 1-7> [<aanvullende tabel>] [<groeivorm>]\n";


bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// Every output name of a batch on this table; none of them may be one of the inputs.
QStringList OutputPaths(const QString &table)
{
    QStringList paths = {BatchPlotValuesPath(table), BatchSpeciesValuesPath(table)};
    for (const QString &caption : BatchStatisticsCaptions())
        paths << BatchStatisticsPath(table, caption);
    return paths;
}

// Adds the time spent in its scope to one phase.
class TPhase
{
public:
    TPhase(TBatchTimings *timings, double TBatchTimings::*phase) : FTimings(timings), FPhase(phase)
    {
        FTimer.start();
    }
    ~TPhase()
    {
        if (FTimings)
            FTimings->*FPhase += double(FTimer.nsecsElapsed()) * 1e-9;
    }
    TPhase(const TPhase &) = delete;
    TPhase &operator=(const TPhase &) = delete;

private:
    TBatchTimings *FTimings;
    double TBatchTimings::*FPhase;
    QElapsedTimer FTimer;
};

// Opens the table as a new terrestrial project and computes it, as opening a project does in
// a batch run. Fatal errors are thrown.
void OpenAndCompute(TProjectState &state, TReferenceDatabase &database, const TBatch &batch,
                    TBatchTimings *timings)
{
    state.FBatch = batch;
    state.Database = &database;
    state.FLandscapeIdx = int32_t(batch.LandscapeIdx) - 1;
    state.FKorvalenVegTable = batch.Vegtable;
    state.FShapefile.clear();
    state.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    state.FParamCount = state.FEcoParams.Count();

    {
        // A missing table is reported before anything else is touched (the database is
        // encrypted on its first opening).
        if (!QFileInfo(batch.Vegtable).isFile()) {
            ShowError(QStringLiteral("Bestand '%1' niet aangetroffen!").arg(batch.Vegtable));
            throw TBatchAborted();
        }
        if (!batch.AddVegtable.isEmpty() && !QFileInfo(batch.AddVegtable).isFile()) {
            ShowError(QStringLiteral("Bestand '%1' niet aangetroffen!").arg(batch.AddVegtable));
            throw TBatchAborted();
        }
        TGridUpdate update(state.Vegtable);
        // Deriving the key of the encrypted database takes about as long as reading a table of
        // 20,000 plots on all cores: it is opened meanwhile.
        TDatabaseOpening opening(database);
        opening.Start();
        state.Hooks.WaitForDatabase = [&opening] { opening.Wait(); };
        try {
            TPhase phase(timings, &TBatchTimings::Reading);
            state.ImportVegetationTable(batch.Vegtable, batch.AddVegtable);
        } catch (...) {
            state.Hooks.WaitForDatabase = nullptr;
            opening.Wait();
            throw;
        }
        state.Hooks.WaitForDatabase = nullptr;
        TPhase phase(timings, &TBatchTimings::Reference);
        opening.Wait();
        state.LoadSpeciesIndicators(true);
    }

    {
        TPhase phase(timings, &TBatchTimings::Computing);
        state.FRoundsDone = 0;
        state.NumOfRounds = BatchRounds;
        state.ExecuteRounds();
    }
    if (timings) {
        timings->Plan += state.LastRunTimes.Plan;
        timings->Rounds += state.LastRunTimes.Rounds;
    }
}

} // namespace

int RunCommandLine(const QStringList &args, const QString &applicationPath)
{
    const TCommandLine commandLine(args);
    if (!commandLine.Batch().Active) {
        std::fputs(DesktopNotAvailable, stderr);
        std::fflush(stderr);
        return BatchExitNoDesktop;
    }
    if (!commandLine.Valid()) {
        ShowError(QString::fromLatin1(ParametersNotCorrect));
        return BatchExitFailed;
    }
    TProjectState state;
    TReferenceDatabase database(applicationPath);
    return RunBatch(state, database, commandLine.Batch(), applicationPath);
}

int RunBatch(TProjectState &state, TReferenceDatabase &database, const TBatch &batch,
             const QString &applicationPath, TBatchTimings *timings)
{
    // A missing database ends the run after its message, with a failure; never the process
    // itself, since the run may be one step of a longer-lived program (or test).
    database.OnTerminate = [] { throw TBatchAborted(); };
    const QString project = QFileInfo(batch.Vegtable).completeBaseName();

    try {
        if (!TCommandLine::IsBatchTableName(batch.Vegtable) || batch.LandscapeIdx < 1
            || batch.LandscapeIdx > 7) {
            ShowError(QString::fromLatin1(ParametersNotCorrect));
            return BatchExitFailed;
        }
        // The outputs carry their own suffixes, so only an additional table can share a name with
        // one of them; it must survive the run.
        for (const QString &output : OutputPaths(batch.Vegtable)) {
            for (const QString &input : {batch.Vegtable, batch.AddVegtable}) {
                if (!input.isEmpty() && SameFile(output, input)) {
                    ShowError(QStringLiteral("Het uitvoerbestand '%1' zou de invoertabel '%2' overschrijven")
                                  .arg(output, input));
                    return BatchExitFailed;
                }
            }
        }
        OpenAndCompute(state, database, batch, timings);
    } catch (const TBatchAborted &) {
        database.CloseDatabase();
        return BatchExitFailed;
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
        database.CloseDatabase();
        return BatchExitFailed;
    }

    // Each output stands on its own: one that fails is reported and the others are still
    // written; the run then ends with a failure. The outputs are written side by side, each by
    // one thread into its own file; their failures are reported afterwards in output order. The
    // exports only read the state, and each statistics workbook has its own grid.
    const QStringList &captions = BatchStatisticsCaptions();
    // The first three site factors, all six when the class bounds are there to group them.
    const int lastTab = FindGroepenFile(applicationPath).isEmpty() ? 2 : 5;
    int tabs = 0;
    while (tabs <= lastTab && tabs < captions.size() && tabs < state.FParamCount)
        ++tabs;
    const int outputs = 2 + tabs;
    std::vector<QString> failures(static_cast<size_t>(outputs));
    auto attempt = [&failures](int output, const std::function<void()> &write) {
        try {
            write();
        } catch (const std::exception &e) {
            failures[size_t(output)] = ErrorText(e);
        }
    };

    TExportContext context;
    context.ApplicationPath = applicationPath;
    context.Project = project;
    // The plot values and the species list need no statistics: they are written meanwhile. The
    // statistics of the tabs are computed one tab after the other, each on all threads, and each
    // tab's workbook is saved on a thread of its own as soon as its statistics are there, beside
    // the statistics of the next tab. Every output thread is joined before anything leaves.
    TWorkerPool pool(TWorkerPool::ThreadsFor(state.Threads));
    std::vector<TStringGrid> grids(static_cast<size_t>(tabs));
    std::vector<std::thread> writers;
    struct TJoinAll
    {
        std::vector<std::thread> &Threads;
        ~TJoinAll()
        {
            for (std::thread &thread : Threads)
                if (thread.joinable())
                    thread.join();
        }
    } joinAll{writers};
    writers.reserve(size_t(tabs) + 1);
    writers.emplace_back([&] {
        attempt(0, [&] { TKorvalenExports(state, context).ExportIndicatorValuesPerPlot(); });
        attempt(1, [&] { TKorvalenExports(state, context).ExportSpeciesIndicatorValues(); });
    });

    {
        TPhase phase(timings, &TBatchTimings::Statistics);
        for (int tab = 0; tab < tabs; ++tab) {
            const int output = 2 + tab;
            attempt(output, [&] { state.BuildStatisticsSpecies(grids[size_t(tab)], tab, &pool); });
            if (!failures[size_t(output)].isEmpty())
                continue;
            writers.emplace_back([&, tab, output] {
                TExportContext tabContext = context;
                tabContext.StatsSpeciesTabCaption = captions.at(tab);
                tabContext.StatsSpeciesFactor = tab;
                attempt(output, [&] { TKorvalenExports(state, tabContext).ExportTable(grids[size_t(tab)], 2); });
            });
        }
    }
    {
        TPhase phase(timings, &TBatchTimings::Writing);
        for (std::thread &writer : writers)
            writer.join();
    }
    bool failed = false;
    for (const QString &failure : failures) {
        if (!failure.isEmpty()) {
            ShowError(failure);
            failed = true;
        }
    }
    // The page is left on the last tab exported, as selecting the tabs one by one leaves it.
    if (tabs > 0) {
        state.StatsSpeciesTab = tabs - 1;
        state.Controls.StatsSpecies.Active = tabs - 1;
        state.StatSpeciesTable = std::move(grids.back());
    }

    if (!TKorvalenSettings::SaveOnExit(state.NumOfRounds, project))
        ShowWarning(QStringLiteral("De instellingen konden niet worden opgeslagen"));
    database.CloseDatabase();
    return failed ? BatchExitFailed : BatchExitOk;
}
