// The batch job on a table made by hand (build/bench/make_batch_inputs), in this process, as the
// program runs it, with the wall time of each step, the process's CPU time and its peak memory:
//
//   build/bench/make_batch_inputs /data/nl 700000 4000
//   build/bench/batch_run_steps /data/nl/tabel.csv [landscape 1-7]
//
// Korvalen.db3 is taken from the folder of the table (encrypted on the first run). The outputs go
// beside the table, as in a batch run; the settings go to a temporary folder. With --rounds-again
// the species values are loaded once more after the run and its plan and its rounds are timed on
// their own, for a build that does not time them itself.

#include "BatchInteraction.h"
#include "KorvalenAveragingPlan.h"
#include "KorvalenBatchRun.h"
#include "KorvalenDatabase.h"
#include "KorvalenProjectState.h"
#include "UserInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace {

class TQuietInteraction : public TBatchInteraction
{
public:
    void setStatus(const QString &) override {}
};

// The plan and rounds the run timed itself, where it does (-1 where not).
template <class T>
auto PlanOf(const T &t, int) -> decltype(double(t.Plan))
{
    return t.Plan;
}
template <class T>
double PlanOf(const T &, long)
{
    return -1;
}
template <class T>
auto RoundsOf(const T &t, int) -> decltype(double(t.Rounds))
{
    return t.Rounds;
}
template <class T>
double RoundsOf(const T &, long)
{
    return -1;
}

double Seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <table.csv> [landscape 1-7] [--rounds-again]\n", argv[0]);
        return 2;
    }
    bool roundsAgain = false;
    int landscape = 2;
    for (int k = 2; k < argc; ++k) {
        if (std::strcmp(argv[k], "--rounds-again") == 0)
            roundsAgain = true;
        else
            landscape = std::atoi(argv[k]);
    }
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QFileInfo table(QString::fromLocal8Bit(argv[1]));
    const QString folder = table.absolutePath() + QLatin1Char('/');

    TQuietInteraction quiet;
    TScopedInteraction scope(quiet);
    TBatch batch;
    batch.Active = true;
    batch.Vegtable = table.absoluteFilePath();
    batch.LandscapeIdx = uint8_t(landscape);
    TBatchTimings t;
    TProjectState state;
    TReferenceDatabase database(folder);
    QElapsedTimer whole;
    whole.start();
    const int code = RunBatch(state, database, batch, folder, &t);
    const double run = double(whole.nsecsElapsed()) * 1e-9;

    std::printf("exit code         %d\n", code);
    std::printf("plots x species   %u x %u, %llu covers\n", state.FPlots, unsigned(state.FSpecies),
                static_cast<unsigned long long>(state.FData.CoverCount()));
    std::printf("reading           %8.3f s\n", t.Reading);
    std::printf("reference values  %8.3f s\n", t.Reference);
    std::printf("averaging         %8.3f s\n", t.Computing);
    if (PlanOf(t, 0) >= 0) {
        std::printf("  plan            %8.3f s\n", PlanOf(t, 0));
        std::printf("  rounds          %8.3f s\n", RoundsOf(t, 0));
    }
    std::printf("statistics        %8.3f s\n", t.Statistics);
    std::printf("writing           %8.3f s\n", t.Writing);
    std::printf("whole run         %8.3f s\n", run);

    if (roundsAgain) {
        database.OpenDatabase(false);
        state.LoadSpeciesIndicators(true);
        state.InitPlotIndicators();
        QElapsedTimer timer;
        timer.start();
        TAveragingPlan plan(state);
        const double planned = double(timer.nsecsElapsed()) * 1e-9;
        for (int k = 1; k <= BatchRounds; ++k)
            plan.Round(k == BatchRounds);
        const double rounds = double(timer.nsecsElapsed()) * 1e-9 - planned;
        std::printf("again: plan       %8.3f s (%d threads)\n", planned, plan.Threads());
        std::printf("again: rounds     %8.3f s\n", rounds);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("user + sys        %8.3f s\n", Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
    std::printf("peak memory       %8.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    return code;
}
