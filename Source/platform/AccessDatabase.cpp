#include "AccessDatabase.h"

#include "AccessExchange.h"
#include "AccessExchangeFormat.h"
#include "SystemErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace {

const QString CannotOpen = QStringLiteral("De Accessdatabase kan niet worden geopend!");
const QString ReaderName = QStringLiteral("korvalen_access_reader");

QString &ReaderOverride()
{
    static QString path;
    return path;
}

// What the reader printed on its standard error: libmdb's complaints, GLib's last words, a
// sanitizer's report. Only the start is kept; the rest is counted.
class TChatter
{
public:
    void Add(const QByteArray &bytes)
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
    void Finish() { EndLine(); }

    bool Mentions(const char *text) const { return FAll.contains(QByteArray(text)); }
    QString FirstLine() const { return QString::fromUtf8(FFirst); }

    // The first line and how many followed, for a message; empty when there was nothing.
    QString Summary() const
    {
        if (FFirst.isEmpty())
            return QString();
        QString text = QStringLiteral("De Access-bibliotheek meldde: '%1'").arg(QString::fromUtf8(FFirst));
        if (FLines > 1)
            text += QStringLiteral(" (en nog %1 meldingen)").arg(FLines - 1);
        return text + QLatin1Char('.');
    }

private:
    void EndLine()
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

    QByteArray FLine;
    QByteArray FFirst;
    QByteArray FAll;
    qint64 FLines = 0;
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

struct TReaderRun
{
    QByteArray Answer;
    TChatter Chatter;
    QString Failure; // the reason the run is not to be believed; empty when it ended normally
    TAccessAnswer Parsed; // the answer, read when the run ended normally
};

// The reader's text as a sentence of its own: a capital first, a full stop after it.
QString Sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text + QLatin1Char('.');
}

QString Sentences(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QLatin1Char(' '));
}

QString CannotRun(const QString &program, const QString &why)
{
    return QStringLiteral("Het leesprogramma '%1' kan niet worden uitgevoerd: %2.")
        .arg(QDir::toNativeSeparators(program), why);
}

// Why the reader cannot be started, found before trying; empty when it can be tried.
QString StartProblem(const QString &program)
{
    const QFileInfo info(program);
    if (program.isEmpty() || !info.exists())
        return QStringLiteral("Het leesprogramma '%1' ontbreekt.")
            .arg(QDir::toNativeSeparators(program.isEmpty() ? ReaderName : program));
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

// Until the reader writes or ends, at most ms: blocked, or with the thread's event loop running
// (windows paint, timers fire, a button can be pressed).
void WaitForReader(QProcess &reader, int ms, bool runEvents)
{
    if (!runEvents) {
        reader.waitForReadyRead(ms);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::readyReadStandardError, &loop, &QEventLoop::quit);
    QObject::connect(&reader, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

// One request: the reader started, watched and its answer collected within the limits.
TReaderRun RunReader(const QString &path, const QString &table, const TAccessReadProgress &request,
                     IAccessReadWatcher *watcher)
{
    const TAccessReaderLimits limits = TAccessDatabase::ReaderLimits();
    const QString &subject = request.Subject;
    TReaderRun run;
    const QString program = TAccessDatabase::ReaderProgram();
    run.Failure = StartProblem(program);
    if (!run.Failure.isEmpty())
        return run;
    QStringList arguments{QString::number(limits.MemoryMb), QString::number(limits.CpuSeconds), path};
    // The name goes as hexadecimal UTF-8: it arrives as the database spells it, whatever the
    // locale's encoding of arguments.
    if (!table.isEmpty())
        arguments << QString::fromLatin1(table.toUtf8().toHex());

    QProcess reader;
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setReadChannel(QProcess::StandardOutput);
    reader.start(program, arguments, QIODevice::ReadOnly);
    if (!reader.waitForStarted(30000)) {
        run.Failure = StartFailure(program, reader.errorString());
        reader.kill();
        reader.waitForFinished(5000);
        return run;
    }

    const qint64 answerLimit = qint64(limits.AnswerMb) * 1024 * 1024;
    // libmdb does not check every allocation: at its address-space limit it may as well crash
    // as report, so the largest size the reader reached tells what stopped it.
    const qint64 pid = reader.processId();
    qint64 peakBytes = 0;
    auto measure = [&] { peakBytes = std::max(peakBytes, AddressSpace(pid)); };
    QElapsedTimer clock;
    clock.start();
    TAccessReadProgress progress = request;
    progress.LimitSeconds = limits.WallSeconds;
    bool timedOut = false;
    bool tooLarge = false;
    auto collect = [&] {
        const QByteArray out = reader.readAllStandardOutput();
        if (!tooLarge && run.Answer.size() + qint64(out.size()) > answerLimit)
            tooLarge = true;
        if (!tooLarge)
            run.Answer += out;
        run.Chatter.Add(reader.readAllStandardError());
    };
    auto stop = [&] {
        reader.kill();
        reader.waitForFinished(10000);
    };
    while (reader.state() != QProcess::NotRunning) {
        measure();
        if (watcher) {
            progress.ElapsedMs = clock.elapsed();
            watcher->Reading(progress);
            if (watcher->StopRequested()) {
                stop();
                throw EAccessReadStopped();
            }
        }
        WaitForReader(reader, 50, watcher != nullptr);
        collect();
        if (tooLarge || clock.elapsed() > qint64(limits.WallSeconds) * 1000) {
            timedOut = !tooLarge;
            stop();
            break;
        }
    }
    collect();
    run.Chatter.Finish();

    const bool crashed = reader.exitStatus() == QProcess::CrashExit;
    const int code = reader.exitCode(); // the signal's number after a crash
    // Memory runs out in GLib (which aborts), in our own code (exit code 4) or under a sanitizer;
    // a SIGKILL the program did not send comes from the system's out-of-memory killer.
    const qint64 memoryLimit = qint64(limits.MemoryMb) * 1024 * 1024;
    bool outOfMemory = (!crashed && code == 4) || (crashed && code == SIGKILL && !timedOut);
#ifndef KORVALEN_SANITIZED
    // (Under AddressSanitizer the address space is mostly shadow memory and tells nothing.)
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
        run.Chatter = TChatter(); // the loader's words, not the Access library's
        return run;
    }
    for (const char *sign : {"failed to allocate", "Cannot allocate memory", "out of memory", "onvoldoende geheugen",
                             "rss limit", "allocation-size-too-big", "allocator is out of memory"})
        outOfMemory = outOfMemory || run.Chatter.Mentions(sign);
    if (tooLarge)
        run.Failure = QStringLiteral("Het leesprogramma gaf bij %1 meer dan %2 MB gegevens; het bestand is "
                                     "waarschijnlijk beschadigd.")
                          .arg(subject)
                          .arg(limits.AnswerMb);
    else if (timedOut || (crashed && code == SIGXCPU))
        run.Failure = QStringLiteral("Het lezen van %1 duurde langer dan %2 seconden; het bestand is waarschijnlijk "
                                     "beschadigd.")
                          .arg(subject)
                          .arg(timedOut ? limits.WallSeconds : limits.CpuSeconds);
    else if (outOfMemory && (crashed || code != 0))
        run.Failure = QStringLiteral("Het lezen van %1 vroeg meer dan %2 MB geheugen; het bestand is waarschijnlijk "
                                     "beschadigd.")
                          .arg(subject)
                          .arg(limits.MemoryMb);
    else if (crashed)
        run.Failure = QStringLiteral("Het leesprogramma is bij %1 afgebroken (signaal %2); het bestand is "
                                     "waarschijnlijk beschadigd.")
                          .arg(subject)
                          .arg(code);
    else if (code != 0)
        run.Failure = QStringLiteral("Het leesprogramma is bij %1 gestopt met code %2.").arg(subject).arg(code);
    QString error;
    if (run.Failure.isEmpty() && !ParseAccessAnswer(run.Answer, !table.isEmpty(), run.Parsed, error))
        run.Failure = QStringLiteral("Het leesprogramma gaf een onbruikbaar antwoord over %1: %2.").arg(subject, error);
    return run;
}

[[noreturn]] void FailOpen(const QString &reason, const TChatter &chatter)
{
    throw EKorvalenError(Sentences({CannotOpen, reason, chatter.Summary()}));
}

} // namespace

int TAccessTable::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TAccessDatabase::ReaderProgram()
{
    if (!ReaderOverride().isEmpty())
        return ReaderOverride();
    if (!QCoreApplication::instance())
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(ReaderName);
}

void TAccessDatabase::SetReaderProgram(const QString &path)
{
    ReaderOverride() = path;
}

TAccessReaderLimits &TAccessDatabase::ReaderLimits()
{
    static TAccessReaderLimits limits;
    return limits;
}

TAccessDatabase::TAccessDatabase(const QString &path, IAccessReadWatcher *watcher) : FPath(path), FWatcher(watcher)
{
    const QString file = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile())
        FailOpen(QStringLiteral("Het bestand '%1' bestaat niet.").arg(QDir::toNativeSeparators(path)), TChatter());

    TReaderRun run = RunReader(path, QString(), Request(QStringLiteral("'%1'").arg(file)), FWatcher);
    if (!run.Failure.isEmpty())
        FailOpen(run.Failure, run.Chatter);
    const TAccessAnswer &answer = run.Parsed;
    if (answer.Failure != 0)
        FailOpen(answer.FailureText.isEmpty() ? QString() : Sentence(answer.FailureText), run.Chatter);
    FTables = answer.Tables;
}

TAccessDatabase::~TAccessDatabase() = default;

TAccessReadProgress TAccessDatabase::Request(const QString &subject) const
{
    TAccessReadProgress request;
    request.Subject = subject;
    request.Request = ++FRequests;
    return request;
}

QStringList TAccessDatabase::TableNames() const
{
    return FTables;
}

QString TAccessDatabase::FindTable(const QString &name) const
{
    for (const QString &table : FTables)
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    return QString();
}

TAccessTable TAccessDatabase::ReadTable(const QString &name) const
{
    const QString file = QFileInfo(FPath).fileName();
    const QString spelled = FindTable(name);
    const QString missing = QStringLiteral("De tabel '%1' ontbreekt in de Accessdatabase '%2'.").arg(name, file);
    if (spelled.isEmpty())
        throw EKorvalenError(missing);
    const QString unreadable =
        QStringLiteral("De tabel '%1' van de Accessdatabase '%2' kan niet worden gelezen.").arg(spelled, file);

    TReaderRun run = RunReader(FPath, spelled, Request(QStringLiteral("de tabel '%1' van '%2'").arg(spelled, file)), FWatcher);
    if (!run.Failure.isEmpty())
        FailOpen(run.Failure, run.Chatter);
    TAccessAnswer &answer = run.Parsed;
    switch (answer.Failure) {
    case 0:
        break;
    case AccessExchange::fkNoSuchTable:
        throw EKorvalenError(missing);
    case AccessExchange::fkCannotOpen:
        FailOpen(Sentence(answer.FailureText), run.Chatter);
    default:
        throw EKorvalenError(
            Sentences({unreadable, Sentence(answer.FailureText), run.Chatter.Summary()}));
    }
    if (answer.Table.Name != spelled)
        FailOpen(QStringLiteral("Het leesprogramma las de tabel '%1' waar om '%2' was gevraagd.")
                     .arg(answer.Table.Name, spelled),
                 run.Chatter);
    // libmdb ends a table at the first row it cannot find: a zeroed page or a cut file leaves a
    // table short without a word. The definition states how many rows there are.
    const quint64 rows = answer.Table.Rows.size();
    if (rows != answer.StatedRows)
        throw EKorvalenError(Sentences({unreadable,
                                        QStringLiteral("Er zijn %1 rijen gelezen, waar de tabel er %2 telt; het "
                                                       "bestand is beschadigd.")
                                            .arg(rows)
                                            .arg(answer.StatedRows),
                                        run.Chatter.Summary()}));
    return std::move(answer.Table);
}
