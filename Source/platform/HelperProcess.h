#pragma once
// A helper program run for one request in a process of its own, so that a damaged file that
// drives a library into endless allocation, a loop or a crash ends only that process and the
// program says why. The helper's standard output is its answer (limited in size); of what it
// prints on standard error only the start is kept.
//
// Limits on memory and processor time are set either by the helper itself (it is given them
// among its arguments, as the Access reader is: it knows how to watch itself under a sanitizer)
// or on its process before the program starts (LimitInChild): address space, processor time,
// the size of any file it writes, and no core files. A wall-clock limit ends it in any case.
//
// Without a watcher the caller waits, blocked, as a batch run or a test wants; with one, the wait
// runs the thread's event loop, so a window keeps painting and can stop the helper.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

struct THelperLimits
{
    int MemoryMb = 512;     // address space of the helper
    int CpuSeconds = 60;    // processor time of the helper
    int WallSeconds = 120;  // then it is stopped, whatever it is doing
    int AnswerMb = 256;     // its standard output
    int FileMb = 0;         // any one file it writes (LimitInChild only); 0: no limit
};

// What a helper printed on its standard error: a library's complaints, GLib's last words, a
// sanitizer's report. Only the start is kept; the rest is counted.
class THelperChatter
{
public:
    void Add(const QByteArray &bytes);
    void Finish();

    bool Mentions(const char *text) const { return FAll.contains(QByteArray(text)); }
    QString FirstLine() const { return QString::fromUtf8(FFirst); }
    // "<speaker> meldde: '<first line>' (en nog <n> meldingen)." for a message; empty when the
    // helper printed nothing.
    QString Summary(const QString &speaker) const;

private:
    void EndLine();

    QByteArray FLine;
    QByteArray FFirst;
    QByteArray FAll;
    qint64 FLines = 0;
};

struct THelperRequest
{
    QString Program;
    QStringList Arguments;
    QString Subject;              // what it reads, for messages: "'kaart.mdb'"
    THelperLimits Limits;
    bool LimitInChild = false;    // set the limits on the process before the program runs
    // A helper that cannot allocate ends with this code (the Access reader's convention); -1: none.
    int OutOfMemoryExitCode = -1;
    bool OwnEnvironment = false;  // run with Environment instead of the program's own
    QProcessEnvironment Environment;
    QString WorkingDirectory;     // empty: the program's own
    // Called as the helper starts and then about every 50 ms until it ends, with the time since
    // it started; between calls the thread's event loop runs. True stops the helper.
    std::function<bool(qint64 elapsedMs)> Watch;
};

struct THelperRun
{
    QByteArray Answer;
    THelperChatter Chatter;
    // Why the run is not to be believed, as a clause without a full stop ("het lezen van
    // 'kaart.mdb' duurde langer dan 60 seconden; het bestand is waarschijnlijk beschadigd");
    // empty when the helper ended by itself within its limits, whatever its exit code.
    QString Failure;
    int ExitCode = 0;             // when Failure is empty
    bool Stopped = false;         // at the watcher's request; the helper has been ended
};

THelperRun RunHelper(const THelperRequest &request);
