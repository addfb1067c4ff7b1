#include "KorvalenBatchRun.h"

#include "GeneralFunctions.h"
#include "KorvalenCommandLine.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenExports.h"
#include "KorvalenProjectState.h"
#include "KorvalenSettings.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <functional>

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
        {
            TPhase phase(timings, &TBatchTimings::Reference);
            database.OpenDatabase(false);
        }
        TGridUpdate update(state.Vegtable);
        {
            TPhase phase(timings, &TBatchTimings::Reading);
            state.ImportVegetationTable(batch.Vegtable, batch.AddVegtable);
        }
        TPhase phase(timings, &TBatchTimings::Reference);
        state.LoadSpeciesIndicators(true);
    }

    TPhase phase(timings, &TBatchTimings::Computing);
    state.FRoundsDone = 0;
    state.NumOfRounds = BatchRounds;
    state.ExecuteRounds();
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
    // written; the run then ends with a failure.
    bool failed = false;
    auto attempt = [&failed](const std::function<void()> &output) {
        try {
            output();
        } catch (const std::exception &e) {
            ShowError(ErrorText(e));
            failed = true;
        }
    };

    TExportContext context;
    context.ApplicationPath = applicationPath;
    context.Project = project;
    attempt([&] {
        TPhase phase(timings, &TBatchTimings::Writing);
        TKorvalenExports(state, context).ExportIndicatorValuesPerPlot();
    });
    attempt([&] {
        TPhase phase(timings, &TBatchTimings::Writing);
        TKorvalenExports(state, context).ExportSpeciesIndicatorValues();
    });

    // The first three site factors, all six when the class bounds are there to group them.
    const QStringList &captions = BatchStatisticsCaptions();
    const int lastTab = FindGroepenFile(applicationPath).isEmpty() ? 2 : 5;
    for (int tab = 0; tab <= lastTab && tab < captions.size() && tab < state.FParamCount; ++tab) {
        attempt([&] {
            {
                TPhase phase(timings, &TBatchTimings::Statistics);
                state.StatsSpeciesTab = tab;
                state.Controls.StatsSpecies.Active = tab;
                state.StatisticsSpecies();
            }
            TPhase phase(timings, &TBatchTimings::Writing);
            TExportContext tabContext = context;
            tabContext.StatsSpeciesTabCaption = captions.at(tab);
            TKorvalenExports(state, tabContext).ExportTable(state.StatSpeciesTable, 2);
        });
    }

    if (!TKorvalenSettings::SaveOnExit(state.NumOfRounds, project))
        ShowWarning(QStringLiteral("De instellingen konden niet worden opgeslagen"));
    database.CloseDatabase();
    return failed ? BatchExitFailed : BatchExitOk;
}
