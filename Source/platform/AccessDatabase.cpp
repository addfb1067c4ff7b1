/*
 * Runs the external reader program once per request: once in the constructor for the table list,
 * then once per ReadTable. RunReader builds the helper request from the shared limits, relays
 * progress to the watcher and parses the piped answer. Each failure then becomes an EKorvalenError
 * sentence, built from the Dutch messages and the library's chatter. The reader path and the
 * limits are process-wide statics, so changing them affects every later request of every database.
 */
#include "AccessDatabase.h"

#include "AccessExchange.h"
#include "AccessExchangeFormat.h"
#include "HelperProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString CannotOpen = QStringLiteral("De Accessdatabase kan niet worden geopend!");
const QString ReaderName = QStringLiteral("korvalen_access_reader");

QString &ReaderOverride()
{
    // An empty override means the reader is looked for beside the program.
    static QString path;
    return path;
}

struct TReaderRun
{
    THelperRun Run;
    // Filled in order of precedence: a helper failure, then a nonzero exit code, then an answer
    // that does not parse.
    QString Failure;      // as a sentence; empty when the reader's answer can be believed
    TAccessAnswer Parsed; // the answer, read when the run ended normally
};

// The reader's text as a sentence of its own: a capital first, a full stop after it.
QString Sentence(QString text)
{
    // An empty text gives just ".", so callers with nothing to say pass an empty QString instead.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text + QLatin1Char('.');
}

QString Sentences(const QStringList &parts)
{
    QStringList kept;
    // Empty parts are dropped, so a missing reason or an empty chatter summary leaves no double
    // space.
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QLatin1Char(' '));
}

QString LibrarySaid(const THelperChatter &chatter)
{
    return chatter.Summary(QStringLiteral("De Access-bibliotheek"));
}

// One request: the reader started, watched and its answer collected within the limits.
TReaderRun RunReader(const QString &path, const QString &table, const TAccessReadProgress &request,
                     IAccessReadWatcher *watcher)
{
    const TAccessReaderLimits limits = TAccessDatabase::ReaderLimits();
    TReaderRun reader;
    THelperRequest helper;
    helper.Program = TAccessDatabase::ReaderProgram();
    // ReaderProgram is empty only when no override is set and no QCoreApplication exists.
    if (helper.Program.isEmpty()) {
        reader.Failure = QStringLiteral("Het leesprogramma '%1' ontbreekt.").arg(ReaderName);
        return reader;
    }
    // The reader limits itself, watching its resident memory under a sanitizer.
    helper.Arguments = QStringList{QString::number(limits.MemoryMb), QString::number(limits.CpuSeconds), path};
    // The name goes as hexadecimal UTF-8: it arrives as the database spells it, whatever the
    // locale's encoding of arguments.
    if (!table.isEmpty())
        helper.Arguments << QString::fromLatin1(table.toUtf8().toHex());
    helper.Subject = request.Subject;
    helper.Limits.MemoryMb = limits.MemoryMb;
    helper.Limits.CpuSeconds = limits.CpuSeconds;
    helper.Limits.WallSeconds = limits.WallSeconds;
    helper.Limits.AnswerMb = limits.AnswerMb;
    helper.OutOfMemoryExitCode = 4;
    if (watcher) {
        // The lambda keeps its own copy of the request and fills in the elapsed time and limit on
        // each tick. Returning true asks RunHelper to stop the reader.
        helper.Watch = [watcher, progress = request, limits](qint64 elapsedMs) mutable {
            progress.ElapsedMs = elapsedMs;
            progress.LimitSeconds = limits.WallSeconds;
            watcher->Reading(progress);
            return watcher->StopRequested();
        };
    }
    reader.Run = RunHelper(helper);
    // A stop takes precedence over everything else, so a stopped read never reports a failure.
    if (reader.Run.Stopped)
        throw EAccessReadStopped();
    if (!reader.Run.Failure.isEmpty())
        reader.Failure = Sentence(reader.Run.Failure);
    else if (reader.Run.ExitCode != 0)
        reader.Failure =
            QStringLiteral("Het leesprogramma is bij %1 gestopt met code %2.").arg(request.Subject).arg(reader.Run.ExitCode);
    QString error;
    // The answer is parsed only when the run itself succeeded; otherwise Parsed stays empty.
    if (reader.Failure.isEmpty() && !ParseAccessAnswer(reader.Run.Answer, !table.isEmpty(), reader.Parsed, error))
        reader.Failure =
            QStringLiteral("Het leesprogramma gaf een onbruikbaar antwoord over %1: %2.").arg(request.Subject, error);
    return reader;
}

[[noreturn]] void FailOpen(const QString &reason, const THelperChatter &chatter)
{
    throw EKorvalenError(Sentences({CannotOpen, reason, LibrarySaid(chatter)}));
}

} // namespace

int TAccessTable::ColumnIndex(const QString &name) const
{
    // Returns the first case-insensitive match.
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
    // A single shared instance; changing its fields applies to every later request.
    static TAccessReaderLimits limits;
    return limits;
}

TAccessDatabase::TAccessDatabase(const QString &path, IAccessReadWatcher *watcher) : FPath(path), FWatcher(watcher)
{
    const QString file = QFileInfo(path).fileName();
    // Checked before any reader starts, with empty chatter, so the message holds only the missing
    // path.
    if (!QFileInfo(path).isFile())
        FailOpen(QStringLiteral("Het bestand '%1' bestaat niet.").arg(QDir::toNativeSeparators(path)), THelperChatter());

    // This is request 1 of this object: the list of tables, sent with no table name.
    TReaderRun run = RunReader(path, QString(), Request(QStringLiteral("'%1'").arg(file)), FWatcher);
    if (!run.Failure.isEmpty())
        FailOpen(run.Failure, run.Run.Chatter);
    const TAccessAnswer &answer = run.Parsed;
    if (answer.Failure != 0)
        FailOpen(answer.FailureText.isEmpty() ? QString() : Sentence(answer.FailureText), run.Run.Chatter);
    FTables = answer.Tables;
}

TAccessDatabase::~TAccessDatabase() = default;

TAccessReadProgress TAccessDatabase::Request(const QString &subject) const
{
    TAccessReadProgress request;
    request.Subject = subject;
    // The counter is mutable, so const ReadTable calls still number their requests 2, 3 and so on.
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
    // FindTable resolves the caller's spelling to the catalogue's, and that spelling is what the
    // reader receives.
    const QString spelled = FindTable(name);
    const QString missing = QStringLiteral("De tabel '%1' ontbreekt in de Accessdatabase '%2'.").arg(name, file);
    if (spelled.isEmpty())
        throw EKorvalenError(missing);
    const QString unreadable =
        QStringLiteral("De tabel '%1' van de Accessdatabase '%2' kan niet worden gelezen.").arg(spelled, file);

    TReaderRun run = RunReader(FPath, spelled, Request(QStringLiteral("de tabel '%1' van '%2'").arg(spelled, file)), FWatcher);
    if (!run.Failure.isEmpty())
        FailOpen(run.Failure, run.Run.Chatter);
    TAccessAnswer &answer = run.Parsed;
    switch (answer.Failure) {
    case 0:
        break;
    // The reader not finding the table gets the same message as a name absent from the catalogue.
    case AccessExchange::fkNoSuchTable:
        throw EKorvalenError(missing);
    case AccessExchange::fkCannotOpen:
        // FailOpen never returns, so this case does not fall into default.
        FailOpen(Sentence(answer.FailureText), run.Run.Chatter);
    default:
        throw EKorvalenError(
            Sentences({unreadable, Sentence(answer.FailureText), LibrarySaid(run.Run.Chatter)}));
    }
    // An answer about another table is refused rather than returned under the asked name.
    if (answer.Table.Name != spelled)
        FailOpen(QStringLiteral("Het leesprogramma las de tabel '%1' waar om '%2' was gevraagd.")
                     .arg(answer.Table.Name, spelled),
                 run.Run.Chatter);
    // libmdb ends a table at the first row it cannot find: a zeroed page or a cut file leaves a
    // table short without a word. The definition states how many rows there are.
    const quint64 rows = answer.Table.Rows.size();
    // Worked example: 400 rows read where the definition states 417 is refused as a damaged file.
    if (rows != answer.StatedRows)
        throw EKorvalenError(Sentences({unreadable,
                                        QStringLiteral("Er zijn %1 rijen gelezen, waar de tabel er %2 telt; het "
                                                       "bestand is beschadigd.")
                                            .arg(rows)
                                            .arg(answer.StatedRows),
                                        LibrarySaid(run.Run.Chatter)}));
    // Moves the rows out of the local run instead of copying them.
    return std::move(answer.Table);
}
