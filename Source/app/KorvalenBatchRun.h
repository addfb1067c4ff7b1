#pragma once
// The batch run: open a TAB-separated vegetation table as a terrestrial project, compute it and
// write the batch outputs beside it, without any window and without a display.
//
//   korvalen <tabel.csv> <landschap 1-7> [<aanvullende tabel>] [<groeivorm>]
//
// Every message goes through the interaction seam (stderr unless something else is installed);
// nothing ever waits for an answer. Every fatal error is reported and ends the run with a
// non-zero exit code.

#include <QString>
#include <QStringList>

class TProjectState;
class TReferenceDatabase;
struct TBatch;

enum TBatchExitCode : int {
    BatchExitOk = 0,
    BatchExitFailed = 1,    // a fatal error, or an output that could not be written
    BatchExitNoDesktop = 2, // no batch job, and no desktop window can be opened here
};

// The number of averaging rounds of every batch run.
constexpr int BatchRounds = 25;

// Wall time of the phases of one run, in seconds.
struct TBatchTimings
{
    double Reading = 0;    // the vegetation table (and the growth form's species list)
    double Reference = 0;  // opening the reference database, the species' indicator values
    double Computing = 0;  // the averaging run: its plan, its rounds, the values into the table
    double Plan = 0;       //   of which the plan of the run
    double Rounds = 0;     //   and the rounds
    double Statistics = 0; // species statistics of the exported tabs
    double Writing = 0;    // the output files
};

// The program's entry without its window: args are the parameters without the program name,
// applicationPath the program folder (Korvalen.db3 and "Groepen.xlsx" lie there). Runs the
// batch job of a command line with two or more parameters; without one it says on stderr how a
// batch run is started and returns BatchExitNoDesktop (the desktop start goes through
// RunDesktop instead).
int RunCommandLine(const QStringList &args, const QString &applicationPath);

// The batch job itself on an empty project state and a reference database of the program
// folder. batch must have been checked (TCommandLine::Valid). Leaves the number of rounds and the
// project's name in the settings once the table has been computed.
int RunBatch(TProjectState &state, TReferenceDatabase &database, const TBatch &batch,
             const QString &applicationPath, TBatchTimings *timings = nullptr);
