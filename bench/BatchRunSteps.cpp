// The batch job on a table made by hand (build/bench/make_batch_inputs), in this process, as the
// program runs it, with the wall time of each step, the process's CPU time and its peak memory:
//
//   build/bench/make_batch_inputs /data/nl 700000 4000
//   build/bench/batch_run_steps /data/nl/tabel.csv [landscape 1-7]
//
// Korvalen.db3 is taken from the folder of the table (encrypted on the first run). The outputs go
// beside the table, as in a batch run; the settings go to a temporary folder.

#include "BenchSupport.h"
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
#include <cstdlib>

#include <sys/resource.h>

namespace {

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
        std::fprintf(stderr, "usage: %s <table.csv> [landscape 1-7]\n", argv[0]);
        return 2;
    }
    const int landscape = argc > 2 ? std::atoi(argv[2]) : 2;
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QFileInfo table(QString::fromLocal8Bit(argv[1]));
    const QString folder = table.absolutePath() + QLatin1Char('/');

    BenchSupport::TQuietInteraction quiet;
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
    std::printf("  plan            %8.3f s\n", t.Plan);
    std::printf("  rounds          %8.3f s\n", t.Rounds);
    std::printf("statistics        %8.3f s\n", t.Statistics);
    std::printf("writing           %8.3f s\n", t.Writing);
    std::printf("whole run         %8.3f s\n", run);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("user + sys        %8.3f s\n", Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
    std::printf("peak memory       %8.0f MB\n", BenchSupport::PeakMB());
    return code;
}
