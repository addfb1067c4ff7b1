// The Access reader's answer as the program takes it apart (every broken stream refused with its
// reason, none read past its end), and the reader process as the program watches it: stand-in
// readers that crash, run out of memory or time, say too much or too little, each give the
// message the user reads, and the program goes on.

#include "AccessDatabase.h"
#include "AccessExchange.h"
#include "AccessExchangeFormat.h"
#include "FailureText.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>

using namespace AccessExchange;

namespace {

// Converting to std::string makes gtest compare by content and print both texts in full when they
// differ.
std::string Str(const QString &text) { return text.toStdString(); }

// Builds the bytes a reader would send: body writes through a TWriter whose sink appends each
// chunk to a std::string, and the inner block ends the writer before those bytes are returned.
QByteArray Stream(const std::function<void(TWriter &)> &body)
{
    std::string bytes;
    {
        TWriter out([&bytes](const char *data, size_t size) { bytes.append(data, size); });
        body(out);
        // Called while the writer still lives, so whatever it has not yet handed to the sink ends
        // up in bytes before the block closes.
        out.Flush();
    }
    return QByteArray::fromStdString(bytes);
}

// Names are written as Text fields with a limit of 1 << 30 bytes, far above any name used here, so
// the writer's limit plays no part in these tests.
void Name(TWriter &out, const char *text) { out.Text(text, std::strlen(text), 1u << 30); }

// Element with three columns and two rows, as the reader sends a table.
void Header(TWriter &out, uint32_t statedRows = 2, uint16_t columns = 3)
{
    // A table header is: tag, table name, stated row count, column count, then a name and a type
    // per column.
    out.U8(tagTable);
    Name(out, "Element");
    out.U32(statedRows);
    out.U16(columns);
    const char *names[] = {"elmid", "Naam", "Datum"};
    const uint8_t types[] = {ctLongInt, ctText, ctDateTime};
    // Names and types repeat by i % 3, so column 4 is again "elmid" of ctLongInt; this is how a
    // 300-column header is built from three entries.
    for (uint16_t i = 0; i < columns; ++i) {
        Name(out, names[i % 3]);
        out.U8(types[i % 3]);
    }
}

// The values come in column order for the default three-column header: one row with an integer, a
// text and a date, then one row of three nulls.
void Rows(TWriter &out)
{
    out.U8(tagRow);
    out.U8(vkInteger);
    out.I64(-7);
    out.U8(vkText);
    Name(out, "Heide");
    out.U8(vkDate);
    out.F64(43599.5); // 14 May 2019, noon
    out.U8(tagRow);
    out.U8(vkNull);
    out.U8(vkNull);
    out.U8(vkNull);
}

// Complete answer: a header stating 2 rows, both rows, and Done(2) matching the rows actually
// sent.
QByteArray GoodTable()
{
    return Stream([](TWriter &out) {
        Header(out);
        Rows(out);
        out.Done(2);
    });
}

} // namespace

TEST(AccessExchange, AWholeAnswerIsRead)
{
    TAccessAnswer answer;
    QString error;
    // true asks for a table; the name list at 169 is parsed with false, and the wrong kind of
    // answer is refused.
    ASSERT_TRUE(ParseAccessAnswer(GoodTable(), true, answer, error)) << Str(error);
    // Failure stays 0 when the answer carries no failure record.
    EXPECT_EQ(answer.Failure, 0);
    EXPECT_EQ(answer.StatedRows, 2u);
    EXPECT_EQ(Str(answer.Table.Name), "Element");
    EXPECT_EQ(Str(answer.Table.Columns.join(',')), "elmid,Naam,Datum");
    ASSERT_EQ(answer.Table.Rows.size(), 2u);
    EXPECT_EQ(answer.Table.Rows[0].at(0).toLongLong(), -7);
    EXPECT_EQ(Str(answer.Table.Rows[0].at(1).toString()), "Heide");
    EXPECT_EQ(answer.Table.Rows[0].at(2).toDateTime(), QDateTime(QDate(2019, 5, 14), QTime(12, 0)));
    // Nulls arrive as invalid QVariants, not as zero or empty text.
    for (const QVariant &value : answer.Table.Rows[1])
        EXPECT_FALSE(value.isValid());

    const QByteArray list = Stream([](TWriter &out) {
        out.U8(tagTables);
        out.U32(2);
        Name(out, "Element");
        Name(out, "VegetatieType");
        out.Done(2);
    });
    // The same answer and error objects are reused; the names land in Tables.
    ASSERT_TRUE(ParseAccessAnswer(list, false, answer, error)) << Str(error);
    EXPECT_EQ(Str(answer.Tables.join(',')), "Element,VegetatieType");

    // A header followed by the reader's own failure record parses successfully: the kind and text
    // are handed over instead of being refused as a broken stream.
    const QByteArray failure = Stream([](TWriter &out) {
        Header(out);
        out.Failure(fkTableUnreadable, "een waarde van rij 1 ligt buiten haar pagina");
    });
    ASSERT_TRUE(ParseAccessAnswer(failure, true, answer, error)) << Str(error);
    EXPECT_EQ(answer.Failure, int(fkTableUnreadable));
    EXPECT_EQ(Str(answer.FailureText), "een waarde van rij 1 ligt buiten haar pagina");
}

// A reader that dies half-way leaves a stream without its end, wherever it stopped.
TEST(AccessExchange, EveryCutAnswerIsRefused)
{
    const QByteArray whole = GoodTable();
    // Every prefix from 0 up to one byte short of the whole is tried; each must be refused and
    // leave no rows, so rows read before the cut are never handed over.
    for (int length = 0; length < whole.size(); ++length) {
        TAccessAnswer answer;
        QString error;
        EXPECT_FALSE(ParseAccessAnswer(whole.left(length), true, answer, error)) << "cut at " << length;
        EXPECT_TRUE(answer.Table.Rows.empty());
    }
}

TEST(AccessExchange, BrokenAnswersAreRefusedWithTheirReason)
{
    struct TCase
    {
        const char *Name;
        bool TableRequest;
        std::function<void(TWriter &)> Body;
        // The exact error text expected, compared in full.
        const char *Reason;
    };
    const TCase cases[] = {
        {"a text longer than a value can be", true,
         [](TWriter &out) {
             // Header(out, 1, 2) gives one stated row of elmid and Naam; the text length 70000 is
             // followed by no bytes, yet the reason is the length limit, so the length is checked
             // before its bytes are read.
             Header(out, 1, 2);
             out.U8(tagRow);
             out.U8(vkInteger);
             out.I64(1);
             out.U8(vkText);
             out.U32(70000);
         },
         "een tekst van 70000 bytes (hooguit 65536)"},
        {"a length beyond the bytes sent", true,
         [](TWriter &out) {
             // A name length of 200 followed by a single byte: the stream ends inside the name.
             out.U8(tagTable);
             out.U32(200);
             out.U8('E');
         },
         "het antwoord houdt halverwege op"},
        {"a long integer out of its range", true,
         [](TWriter &out) {
             // One elmid column of ctLongInt; 1 << 40 is 1099511627776, which the reason reports
             // as outside that column's range.
             Header(out, 1, 1);
             out.U8(tagRow);
             out.U8(vkInteger);
             out.I64(int64_t(1) << 40);
             out.Done(1);
         },
         "een geheel getal 1099511627776 buiten het bereik van zijn kolom"},
        {"a text in a number column", true,
         [](TWriter &out) {
             // A text value in the ctLongInt column is refused by its kind, even though "7" reads
             // as a number.
             Header(out, 1, 1);
             out.U8(tagRow);
             out.U8(vkText);
             Name(out, "7");
             out.Done(1);
         },
         "een waarde van soort 4 in een kolom van type 4"},
        {"a kind no value has", true,
         [](TWriter &out) {
             Header(out, 1, 1);
             out.U8(tagRow);
             // Kind 9 matches no value kind and gets the same message form as a wrong kind: kind
             // 9, column type 4.
             out.U8(9);
             out.Done(1);
         },
         "een waarde van soort 9 in een kolom van type 4"},
        {"more rows announced done than sent", true,
         [](TWriter &out) {
             Header(out);
             Rows(out);
             // Done must match the rows actually sent: 2 rows followed by Done(3) is refused.
             out.Done(3);
         },
         "2 gegevens gestuurd en 3 gemeld"},
        {"bytes after the end", true,
         [](TWriter &out) {
             Header(out);
             Rows(out);
             out.Done(2);
             // Trailing bytes after Done are counted and refused: here 1 byte.
             out.U8(tagRow);
         },
         "er volgen nog 1 bytes na het einde"},
        {"a row before its table", true, [](TWriter &out) { Rows(out); }, "een onverwacht teken 82"},
        {"a second table", true,
         [](TWriter &out) {
             Header(out);
             Header(out);
         },
         "een onverwacht teken 67"},
        {"a table without columns", true, [](TWriter &out) { Header(out, 0, 0); }, "0 kolommen"},
        {"more columns than Access has", true, [](TWriter &out) { Header(out, 0, 300); }, "300 kolommen"},
        {"a done without anything", true, [](TWriter &out) { out.Done(0); }, "het antwoord is leeg"},
        {"a table where names were asked for", false,
         [](TWriter &out) {
             // A full, valid table answer is refused when names were asked for, at its very first
             // tag.
             Header(out);
             Rows(out);
             out.Done(2);
         },
         "een onverwacht teken 67"},
        {"a count of names the bytes cannot hold", false,
         [](TWriter &out) {
             out.U8(tagTables);
             // A count of 1000000 names with bytes for only one is refused from the count itself,
             // before the names are read.
             out.U32(1000000);
             Name(out, "Element");
         },
         "1000000 tabelnamen, meer dan het antwoord kan bevatten"},
        {"a failure of an unknown kind", true, [](TWriter &out) { out.Failure(TFailureKind(9), "?"); },
         "een onbekende soort fout 9"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TAccessAnswer answer;
        QString error;
        // Each case gets a fresh answer and error, so no case's leftovers can satisfy the next.
        EXPECT_FALSE(ParseAccessAnswer(Stream(c.Body), c.TableRequest, answer, error));
        EXPECT_EQ(Str(error), c.Reason);
    }
    // Another start, another version.
    TAccessAnswer answer;
    QString error;
    // Two distinct refusals: a beginning that is not recognised at all, and a recognised beginning
    // from another version.
    EXPECT_FALSE(ParseAccessAnswer(QByteArray("MZ\x90\x00\x03", 5), true, answer, error));
    EXPECT_EQ(Str(error), "het begin van het antwoord is onbekend");
    EXPECT_FALSE(ParseAccessAnswer(QByteArray("KVAX\x02Z", 6), true, answer, error));
    EXPECT_EQ(Str(error), "een andere versie van het antwoord");
}

// --- the reader process -----------------------------------------------------------------------

namespace {

// Stand-in readers: shell scripts in the reader's place, and limits put back afterwards.
class TAccessReaderTest : public ::testing::Test
{
public:
    // The reader program and limits are process-wide and tests change them, so they are saved here
    // and put back in TearDown.
    void SetUp() override
    {
        FProgram = TAccessDatabase::ReaderProgram();
        FLimits = TAccessDatabase::ReaderLimits();
        Database = Dir.filePath(QStringLiteral("kaart.mdb"));
        QFile file(Database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A small file at the database path, so every failure comes from the reader and not from a
        // missing file.
        file.write("Standard Jet DB");
    }
    void TearDown() override
    {
        TAccessDatabase::SetReaderProgram(FProgram);
        // ReaderLimits() hands out a reference; writing the saved copy back through it undoes
        // changes such as those at 395.
        TAccessDatabase::ReaderLimits() = FLimits;
    }

    // Wraps a shell script as an executable file in Dir, so it can stand in for the reader.
    QString Reader(const QString &name, const QByteArray &script)
    {
        return Program(name, "#!/bin/sh\n" + script + "\n");
    }
    QString Program(const QString &name, const QByteArray &bytes,
                    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // By default owner read, write and execute are set so the script can run;
        // AReaderThatCannotBeRunSaysWhy passes permissions without execute.
        file.setPermissions(permissions);
        return path;
    }

    // The scripts and the database live here and go with the fixture.
    QTemporaryDir Dir;
    QString Database;

private:
    QString FProgram;
    TAccessReaderLimits FLimits;
};

} // namespace

// The limits left at their defaults appear in the texts as 512 MB and 60 seconds. SIGKILL is
// reported as the memory limit and SIGXCPU as the time limit. 3000 stderr lines are reduced to the
// first plus "nog 2999". The loop continuing case after case is the program going on.
TEST_F(TAccessReaderTest, AReaderThatFailsGivesTheReasonAndTheProgramGoesOn)
{
    const QString open = QStringLiteral("De Accessdatabase kan niet worden geopend! ");
    struct TCase
    {
        const char *Name;
        QByteArray Script;
        QString Message;
    };
    const TCase cases[] = {
        {"a crash", "kill -SEGV $$",
         open + "Het leesprogramma is bij 'kaart.mdb' afgebroken (signaal 11); het bestand is waarschijnlijk beschadigd."},
        {"memory runs out in GLib",
         "echo 'GLib-ERROR **: failed to allocate 4096 bytes' >&2\nkill -ABRT $$",
         open + "Het lezen van 'kaart.mdb' vroeg meer dan 512 MB geheugen; het bestand is waarschijnlijk beschadigd. "
                "De Access-bibliotheek meldde: 'GLib-ERROR **: failed to allocate 4096 bytes'."},
        {"killed by the system", "kill -KILL $$",
         open + "Het lezen van 'kaart.mdb' vroeg meer dan 512 MB geheugen; het bestand is waarschijnlijk beschadigd."},
        {"out of processor time", "kill -XCPU $$",
         open + "Het lezen van 'kaart.mdb' duurde langer dan 60 seconden; het bestand is waarschijnlijk beschadigd."},
        {"thousands of complaints, then a crash",
         "i=0\nwhile [ $i -lt 3000 ]; do echo \"offset $i is beyond EOF\" >&2; i=$((i+1)); done\nkill -SEGV $$",
         open + "Het leesprogramma is bij 'kaart.mdb' afgebroken (signaal 11); het bestand is waarschijnlijk beschadigd. "
                "De Access-bibliotheek meldde: 'offset 0 is beyond EOF' (en nog 2999 meldingen)."},
        {"an exit code", "exit 7", open + "Het leesprogramma is bij 'kaart.mdb' gestopt met code 7."},
        {"nothing said", "exit 0",
         open + "Het leesprogramma gaf een onbruikbaar antwoord over 'kaart.mdb': het antwoord houdt halverwege op."},
        {"half an answer", "printf 'KVAX\\001N\\002\\000\\000\\000'",
         open + "Het leesprogramma gaf een onbruikbaar antwoord over 'kaart.mdb': 2 tabelnamen, meer dan het antwoord "
                "kan bevatten."},
        {"the reader's own refusal", "printf 'KVAX\\001E\\001\\032\\000\\000\\000de catalogus is onleesbaar'\necho 'Unrecognized format.' >&2",
         open + "De catalogus is onleesbaar. De Access-bibliotheek meldde: 'Unrecognized format.'."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case writes the same lezer.sh over the previous one.
        TAccessDatabase::SetReaderProgram(Reader(QStringLiteral("lezer.sh"), c.Script));
        // Each time, the message is compared with what Failure returns for constructing the
        // database.
        EXPECT_EQ(Str(Failure([&] { TAccessDatabase database(Database); })), Str(c.Message));
    }
}

TEST_F(TAccessReaderTest, AReaderIsStoppedAtTheLimitsTheProgramSets)
{
    // Both limits are lowered to 1 so the hanging and the flooding reader hit them quickly;
    // TearDown restores them.
    TAccessDatabase::ReaderLimits().WallSeconds = 1;
    TAccessDatabase::ReaderLimits().AnswerMb = 1;
    struct TCase
    {
        const char *Name;
        QByteArray Script;
        const char *Message;
    };
    // The scripts use exec so the shell itself becomes sleep or cat: the watched process is the
    // one that hangs or floods.
    const TCase cases[] = {
        {"a reader that hangs", "exec sleep 60",
         "De Accessdatabase kan niet worden geopend! Het lezen van 'kaart.mdb' duurde langer dan 1 seconden; het "
         "bestand is waarschijnlijk beschadigd."},
        {"a reader that does not stop talking", "exec cat /dev/zero",
         "De Accessdatabase kan niet worden geopend! Het leesprogramma gaf bij 'kaart.mdb' meer dan 1 MB gegevens; het "
         "bestand is waarschijnlijk beschadigd."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TAccessDatabase::SetReaderProgram(Reader(QStringLiteral("lezer.sh"), c.Script));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(Str(Failure([&] { TAccessDatabase database(Database); })), c.Message);
        // 20 seconds is far above the 1-second limit but well below the 60-second sleep, so a
        // reader that was not stopped in time makes this fail.
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

TEST_F(TAccessReaderTest, AMissingReaderOrFileIsNamed)
{
    // The folder "weg" does not exist, so neither does the reader.
    const QString reader = Dir.filePath(QStringLiteral("weg/korvalen_access_reader"));
    TAccessDatabase::SetReaderProgram(reader);
    EXPECT_EQ(Str(Failure([&] { TAccessDatabase database(Database); })),
              Str(QStringLiteral("De Accessdatabase kan niet worden geopend! Het leesprogramma '%1' ontbreekt.").arg(reader)));
    const QString missing = Dir.filePath(QStringLiteral("weg.mdb"));
    // The reader is still missing here, yet the message names the file, so the file is checked
    // before the reader.
    EXPECT_EQ(Str(Failure([&] { TAccessDatabase database(missing); })),
              Str(QStringLiteral("De Accessdatabase kan niet worden geopend! Het bestand '%1' bestaat niet.").arg(missing)));
}

// A reader that is there but cannot be run is not called missing: the message says why.
TEST_F(TAccessReaderTest, AReaderThatCannotBeRunSaysWhy)
{
    // The real reader asking for a library that is not there, as a broken installation leaves it.
    QFile real(QStringLiteral(KORVALEN_ACCESS_READER));
    // KORVALEN_ACCESS_READER is the path to the real reader; its bytes are copied and changed
    // below.
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    QByteArray withoutLibrary = real.readAll();
    const int library = withoutLibrary.indexOf("libmdb.so");
    ASSERT_GE(library, 0);
    // Changes one byte inside "libmdb.so" (the character after "libmd"). The file keeps its size
    // and stays a program, but it now asks for a library that is not there.
    withoutLibrary[library + 5] = 'X';
    // Takes the name up to its NUL, so any suffix after ".so" is in the expected loader message as
    // well.
    const QByteArray libraryName(withoutLibrary.constData() + library); // up to its terminating NUL
    QDir(Dir.path()).mkdir(QStringLiteral("map"));

    const QString cannot = QStringLiteral("De Accessdatabase kan niet worden geopend! Het leesprogramma '%1' kan niet "
                                          "worden uitgevoerd: %2.");
    struct TCase
    {
        const char *Name;
        QString Program;
        QString Why;
    };
    // The cases are a file without execute permission, a folder, text that is not a program, the
    // first 100 bytes of the real program, and the real program missing its library.
    const TCase cases[] = {
        {"without permission to run it",
         Program(QStringLiteral("lezer"), "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::WriteOwner),
         QStringLiteral("het bestand mag niet als programma worden uitgevoerd (geen uitvoerrecht)")},
        {"a folder", Dir.filePath(QStringLiteral("map")), QStringLiteral("het is een map")},
        {"no program", Program(QStringLiteral("tekst"), "Dit is geen programma.\n"),
         QStringLiteral("het is geen programma voor dit systeem (Exec format error)")},
        {"a program cut short", Program(QStringLiteral("kort"), withoutLibrary.left(100)),
         QStringLiteral("het is geen programma voor dit systeem (Exec format error)")},
        {"a library missing", Program(QStringLiteral("zonder-bibliotheek"), withoutLibrary),
         QStringLiteral("een bibliotheek die het nodig heeft ontbreekt of past niet (error while loading shared "
                        "libraries: %1: cannot open shared object file: No such file or directory)")
             .arg(QString::fromLatin1(libraryName))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TAccessDatabase::SetReaderProgram(c.Program);
        // cannot.arg fills %1 with the program path and %2 with the reason.
        EXPECT_EQ(Str(Failure([&] { TAccessDatabase database(Database); })), Str(cannot.arg(c.Program, c.Why)));
    }
}

// --- waiting for the reader with a window open ---------------------------------------------------

namespace {

// A window's part: keeps what it was shown and stops when told to.
class TWatcher : public IAccessReadWatcher
{
public:
    // Stores every progress report in order; StopRequested only reads Stop, which the test sets
    // from a timer.
    void Reading(const TAccessReadProgress &progress) override { Seen.push_back(progress); }
    bool StopRequested() override { return Stop; }

    std::vector<TAccessReadProgress> Seen;
    bool Stop = false;
};

// Signal 0 only checks that the process exists. Any error other than ESRCH, such as lacking
// permission, still counts as running. A pid of 0 or less is never checked, since kill would then
// address a whole process group.
bool Running(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH); }

} // namespace

// While a slow reader works, the event loop runs (a timer fires: a window would paint and take
// clicks) and the watcher sees what is read and for how long; the answer is then taken as ever.
TEST_F(TAccessReaderTest, WhileTheReaderWorksTheEventLoopRuns)
{
    // The script sleeps 1 second before it answers, so the wait is long enough to measure.
    TAccessDatabase::SetReaderProgram(Reader(QStringLiteral("lezer.sh"),
                                             "sleep 1\nprintf 'KVAX\\001N\\001\\000\\000\\000\\007\\000\\000\\000"
                                             "ElementZ\\001\\000\\000\\000\\000\\000\\000\\000'"));
    // The timer fires every 20 ms; at least 10 ticks means the event loop ran for about 200 ms or
    // more during the reader's 1-second sleep.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    TWatcher watcher;
    // Constructing with a watcher runs the reader and reports progress to it; TableNames is read
    // from the finished object.
    const TAccessDatabase database(Database, &watcher);
    EXPECT_EQ(Str(database.TableNames().join(',')), "Element");
    EXPECT_GE(ticks, 10);

    // At least two reports: one at the start and at least one later.
    ASSERT_GE(watcher.Seen.size(), 2u);
    for (const TAccessReadProgress &progress : watcher.Seen) {
        EXPECT_EQ(Str(progress.Subject), "'kaart.mdb'");
        EXPECT_EQ(progress.Request, 1);
        EXPECT_EQ(progress.LimitSeconds, 120);
    }
    // The first report comes as the reader starts, not once it is done.
    EXPECT_LT(watcher.Seen.front().ElapsedMs, 500);
    // The last report comes after the reader's 1-second sleep: at least 900 ms.
    EXPECT_GE(watcher.Seen.back().ElapsedMs, 900);
}

// Stop ends the reader at once, whatever it is doing, and the request says it was stopped.
TEST_F(TAccessReaderTest, AStoppedReadingEndsTheReader)
{
    const QString pidFile = Dir.filePath(QStringLiteral("pid"));
    // $$ is written before exec, and exec keeps that pid for sleep, so the file names the very
    // process that must be ended.
    TAccessDatabase::SetReaderProgram(Reader(QStringLiteral("lezer.sh"), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60"));
    TWatcher watcher;
    // The stop comes from the event loop, as a click on "Stoppen" would.
    QTimer::singleShot(300, [&watcher] { watcher.Stop = true; });
    // A stop gives its own message, without the "kan niet worden geopend" prefix that the failures
    // carry.
    EXPECT_EQ(Str(Failure([&] { TAccessDatabase database(Database, &watcher); })),
              "Het lezen van de Accessdatabase is gestopt.");
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    EXPECT_FALSE(Running(pid.readAll().trimmed().toLongLong()));
    // The last report comes well before the 60-second sleep would have ended by itself.
    EXPECT_LT(watcher.Seen.back().ElapsedMs, 60000);
}
