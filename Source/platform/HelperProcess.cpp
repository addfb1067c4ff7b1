#include "HelperProcess.h"

#include "SystemErrorText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// A process whose limits are set between fork and exec. Only system calls run there: the values
// are computed before the start.
class TLimitedProcess : public QProcess
{
public:
    void LimitTo(const THelperLimits &limits)
    {
        FApply = true;
        FCpu = Within(RLIMIT_CPU, rlim_t(limits.CpuSeconds) + 1) - 1;
        FMemory = Within(RLIMIT_AS, rlim_t(limits.MemoryMb) * 1024 * 1024);
        FFile = Within(RLIMIT_FSIZE, limits.FileMb > 0 ? rlim_t(limits.FileMb) * 1024 * 1024 : RLIM_INFINITY);
    }

protected:
    void setupChildProcess() override
    {
        if (!FApply)
            return;
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
        // Past the soft limit the kernel sends SIGXCPU, which ends the process.
        const rlimit cpu{FCpu, FCpu + 1};
        const rlimit memory{FMemory, FMemory};
        const rlimit file{FFile, FFile};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_AS, &memory) != 0 || setrlimit(RLIMIT_FSIZE, &file) != 0)
            _exit(126);
    }

private:
    // A limit cannot rise above the one this process has been given.
    static rlim_t Within(int resource, rlim_t wanted)
    {
        rlimit current{};
        if (getrlimit(resource, &current) != 0 || current.rlim_max == RLIM_INFINITY)
            return wanted;
        return wanted == RLIM_INFINITY ? current.rlim_max : std::min(wanted, current.rlim_max);
    }

    bool FApply = false;
    rlim_t FCpu = 0;
    rlim_t FMemory = 0;
    rlim_t FFile = 0;
};

// The address space of a running process, 0 when it cannot be read (it has ended).
qint64 AddressSpace(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (pid <= 0 || !statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool ok = false;
    const qint64 pages = fields.isEmpty() ? 0 : fields.first().toLongLong(&ok);
    return ok ? pages * sysconf(_SC_PAGESIZE) : 0;
}

QString CannotRun(const QString &program, const QString &why)
{
    return QStringLiteral("het leesprogramma '%1' kan niet worden uitgevoerd: %2").arg(QDir::toNativeSeparators(program), why);
}

// Why the helper cannot be started, found before trying; empty when it can be tried.
QString StartProblem(const QString &program)
{
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists())
        return QStringLiteral("het leesprogramma '%1' ontbreekt").arg(QDir::toNativeSeparators(program));
    if (info.isDir())
        return CannotRun(program, QStringLiteral("het is een map"));
    if (!info.isExecutable())
        return CannotRun(program, QStringLiteral("het bestand mag niet als programma worden uitgevoerd (geen uitvoerrecht)"));
    return QString();
}

// The system's reason for not starting it, as QProcess gives it ("execvp: Exec format error").
QString StartFailure(const QString &program, QString reason)
{
    const int colon = reason.indexOf(QStringLiteral(": "));
    if (reason.startsWith(QLatin1String("exec")) && colon > 0)
        reason = reason.mid(colon + 2);
    if (reason.contains(QLatin1String("Exec format error")))
        reason = QStringLiteral("het is geen programma voor dit systeem (%1)").arg(reason);
    return CannotRun(program, WithDutchSystemErrors(reason));
}

// Until the helper writes or ends, at most ms: blocked, or with the thread's event loop running
// (windows paint, timers fire, a button can be pressed).
void WaitForHelper(QProcess &helper, int ms, bool runEvents)
{
    if (!runEvents) {
        helper.waitForReadyRead(ms);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&helper, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&helper, &QProcess::readyReadStandardError, &loop, &QEventLoop::quit);
    QObject::connect(&helper, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

} // namespace

// ---- THelperChatter -----------------------------------------------------------------------------

void THelperChatter::Add(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (c == '\n') {
            EndLine();
            continue;
        }
        if (FLine.size() < 400)
            FLine.append(c);
    }
}

void THelperChatter::Finish() { EndLine(); }

QString THelperChatter::Summary(const QString &speaker) const
{
    if (FFirst.isEmpty())
        return QString();
    QString text = QStringLiteral("%1 meldde: '%2'").arg(speaker, QString::fromUtf8(FFirst));
    if (FLines > 1)
        text += QStringLiteral(" (en nog %1 meldingen)").arg(FLines - 1);
    return text + QLatin1Char('.');
}

void THelperChatter::EndLine()
{
    const QByteArray line = FLine.trimmed();
    FLine.clear();
    if (line.isEmpty())
        return;
    ++FLines;
    if (FFirst.isEmpty())
        FFirst = line;
    if (FAll.size() < 65536)
        FAll += line + '\n';
}

// ---- RunHelper ----------------------------------------------------------------------------------

THelperRun RunHelper(const THelperRequest &request)
{
    const THelperLimits &limits = request.Limits;
    const QString &subject = request.Subject;
    const QString &program = request.Program;
    THelperRun run;
    run.Failure = StartProblem(program);
    if (!run.Failure.isEmpty())
        return run;

    TLimitedProcess helper;
    if (request.LimitInChild)
        helper.LimitTo(limits);
    if (request.OwnEnvironment)
        helper.setProcessEnvironment(request.Environment);
    if (!request.WorkingDirectory.isEmpty())
        helper.setWorkingDirectory(request.WorkingDirectory);
    // Nothing to read: a helper that would ask a question gets an end of file at once.
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setReadChannel(QProcess::StandardOutput);
    helper.start(program, request.Arguments, QIODevice::ReadOnly);
    if (!helper.waitForStarted(30000)) {
        run.Failure = StartFailure(program, helper.errorString());
        helper.kill();
        helper.waitForFinished(5000);
        return run;
    }

    const qint64 answerLimit = qint64(limits.AnswerMb) * 1024 * 1024;
    // Not every library checks every allocation: at its address-space limit a helper may as well
    // crash as report, so the largest size it reached tells what stopped it.
    const qint64 pid = helper.processId();
    qint64 peakBytes = 0;
    auto measure = [&] { peakBytes = std::max(peakBytes, AddressSpace(pid)); };
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool tooLarge = false;
    auto collect = [&] {
        const QByteArray out = helper.readAllStandardOutput();
        if (!tooLarge && run.Answer.size() + qint64(out.size()) > answerLimit)
            tooLarge = true;
        if (!tooLarge)
            run.Answer += out;
        run.Chatter.Add(helper.readAllStandardError());
    };
    auto stop = [&] {
        helper.kill();
        helper.waitForFinished(10000);
    };
    while (helper.state() != QProcess::NotRunning) {
        measure();
        if (request.Watch && request.Watch(clock.elapsed())) {
            stop();
            run.Stopped = true;
            return run;
        }
        WaitForHelper(helper, 50, bool(request.Watch));
        collect();
        if (tooLarge || clock.elapsed() > qint64(limits.WallSeconds) * 1000) {
            timedOut = !tooLarge;
            stop();
            break;
        }
    }
    collect();
    run.Chatter.Finish();

    const bool crashed = helper.exitStatus() == QProcess::CrashExit;
    const int code = helper.exitCode(); // the signal's number after a crash
    // Memory runs out in GLib (which aborts), in the helper's own code (its exit code) or under a
    // sanitizer; a SIGKILL the program did not send comes from the system's out-of-memory killer.
    const qint64 memoryLimit = qint64(limits.MemoryMb) * 1024 * 1024;
    bool outOfMemory = (!crashed && request.OutOfMemoryExitCode >= 0 && code == request.OutOfMemoryExitCode)
                       || (crashed && code == SIGKILL && !timedOut);
#ifndef KORVALEN_SANITIZED
    // (Under AddressSanitizer a helper built with it has an address space that is mostly shadow
    // memory and tells nothing.)
    outOfMemory = outOfMemory || (crashed && peakBytes >= memoryLimit / 10 * 9);
#else
    Q_UNUSED(memoryLimit)
#endif
    // The dynamic loader ends a program whose libraries are missing or do not fit before any of
    // it runs, with code 127 and its own words ("<program>: error while loading shared
    // libraries: libmdb.so.3: cannot open shared object file: ...").
    if (!crashed && code == 127
        && (run.Chatter.Mentions("error while loading shared libraries") || run.Chatter.Mentions("symbol lookup error"))) {
        QString loader = run.Chatter.FirstLine();
        if (loader.startsWith(program + QStringLiteral(": ")))
            loader = loader.mid(program.size() + 2);
        run.Failure = CannotRun(program, QStringLiteral("een bibliotheek die het nodig heeft ontbreekt of past niet (%1)")
                                             .arg(loader));
        run.Chatter = THelperChatter(); // the loader's words, not the helper's
        return run;
    }
    for (const char *sign : {"failed to allocate", "Cannot allocate memory", "out of memory", "onvoldoende geheugen",
                             "rss limit", "allocation-size-too-big", "allocator is out of memory"})
        outOfMemory = outOfMemory || run.Chatter.Mentions(sign);
    if (tooLarge)
        run.Failure = QStringLiteral("het leesprogramma gaf bij %1 meer dan %2 MB gegevens; het bestand is "
                                     "waarschijnlijk beschadigd")
                          .arg(subject)
                          .arg(limits.AnswerMb);
    else if (timedOut || (crashed && code == SIGXCPU))
        run.Failure = QStringLiteral("het lezen van %1 duurde langer dan %2 seconden; het bestand is waarschijnlijk "
                                     "beschadigd")
                          .arg(subject)
                          .arg(timedOut ? limits.WallSeconds : limits.CpuSeconds);
    else if (crashed && code == SIGXFSZ && request.LimitInChild && limits.FileMb > 0)
        run.Failure = QStringLiteral("het lezen van %1 gaf een bestand van meer dan %2 MB; het bestand is "
                                     "waarschijnlijk beschadigd")
                          .arg(subject)
                          .arg(limits.FileMb);
    else if (outOfMemory && (crashed || code != 0))
        run.Failure = QStringLiteral("het lezen van %1 vroeg meer dan %2 MB geheugen; het bestand is waarschijnlijk "
                                     "beschadigd")
                          .arg(subject)
                          .arg(limits.MemoryMb);
    else if (crashed)
        run.Failure = QStringLiteral("het leesprogramma is bij %1 afgebroken (signaal %2); het bestand is "
                                     "waarschijnlijk beschadigd")
                          .arg(subject)
                          .arg(code);
    else
        run.ExitCode = code;
    return run;
}
