/*
 * Tests the reference database: opening it with in-place encryption and decryption, failures on a
 * missing or foreign file, and opening on a worker thread through TDatabaseOpening. It also covers
 * loading national vegetation types, species indicator queries per species and per whole table,
 * the table browser, and importing indicator tables from workbooks. The fixture builds a plain
 * Korvalen.db3 in a temporary directory from the compiled-in schema. It turns a program end into a
 * TTerminated throw, serves workbooks from an in-memory map keyed by bare file name, and records
 * every user message in FUi. Tests that need a file call MakeDatabase first, and the missing-file
 * tests rely on not calling it. The stock sqlite3 tool acts as an outside check of whether the
 * file on disk is still plain.
 */
#include "KorvalenDatabase.h"

#include "GeneralFunctions.h"
#include "KorvalenProjectState.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"
#include "Workbook.h"
#include "WorkbookFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

namespace {

// Empty exception thrown by the fixture's OnTerminate, so a program end becomes something a test
// can catch and OpenDatabase stops where the program would have ended.
struct TTerminated
{
};

// The stock sqlite3 tool, which knows no key: exit code 0 when it could read the file.
int Sqlite3ExitCode(const QString &file, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sqlite3"),
                  {file, QStringLiteral("select count(*) from sqlite_master;")});
    // -1 when the tool cannot be started within ten seconds.
    if (!process.waitForStarted(10000))
        return -1;
    process.waitForFinished(30000);
    if (output)
        *output = QString::fromUtf8(process.readAll());
    // A crash or kill counts as -1, so only a normal exit with code 0 reads as a successful plain
    // read.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A reference workbook's active sheet: rows of cell texts, row 1 the heading.
class TFakeSheet : public ISheetCells
{
public:
    // Rows are taken as given and may have different lengths; row and column arguments below are
    // 1-based.
    explicit TFakeSheet(std::vector<QStringList> rows) : FRows(std::move(rows)) {}
    int RowCount() const override { return int(FRows.size()); }
    // The widest row sets the column count, e.g. rows of 6 and 2 cells give 6.
    int ColCount() const override
    {
        int cols = 0;
        for (const QStringList &row : FRows)
            cols = std::max(cols, int(row.size()));
        return cols;
    }
    QString CellText(int row1, int col1) const override
    {
        // A row past the end throws std::out_of_range from at(); callers stay within RowCount.
        const QStringList &row = FRows.at(size_t(row1 - 1));
        // A column past a short row gives an empty text, e.g. column 3 of {"a","b"} is "".
        return col1 <= row.size() ? row.at(col1 - 1) : QString();
    }

private:
    std::vector<QStringList> FRows;
};

// Heading row of every fake workbook, matching the six columns of an indicator table and the
// column order read back by Rows().
const QStringList Heading = {"nummer", "wet_naam", "ned_naam", "vast", "gewicht", "IN"};

class KorvalenDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a usable temporary directory none of the file paths below would exist.
        ASSERT_TRUE(FDir.isValid());
        FPath = FDir.filePath(DatabaseFileName);
        // The database works on its directory; the file inside it is what MakeDatabase writes and
        // Sqlite3ExitCode inspects.
        FDb = std::make_unique<TReferenceDatabase>(FDir.path());
        // Throwing here keeps a test from ending the test run while still leaving OpenDatabase at
        // the point of termination.
        FDb->OnTerminate = [] { throw TTerminated(); };
        // Only the bare file name is looked up, so any folder works; an unknown name throws the
        // same kind of error as an unreadable workbook, which the rollback tests rely on.
        FDb->SheetLoader = [this](const QString &fileName) -> std::unique_ptr<ISheetCells> {
            const auto found = FSheets.find(QFileInfo(fileName).fileName());
            if (found == FSheets.end())
                throw EKorvalenError(QStringLiteral("Werkmap onleesbaar: %1").arg(fileName));
            return std::make_unique<TFakeSheet>(found->second);
        };
    }

    // A plain Korvalen.db3 from the compiled-in schema, with a little data.
    void MakeDatabase(const QStringList &versions = {"1.0", "2.0"})
    {
        // Resources must be initialised before LoadResourceText can find schema.sql.
        InitKorvalenResources();
        TSqlCipherDatabase db;
        // An empty password leaves the file plain, which the first open then has to encrypt.
        db.Open(FPath, QString(), true);
        db.Exec(LoadResourceText(QStringLiteral("schema.sql")));
        // One prepared statement inserts every version: Reset after each Step lets it run again
        // with a new binding. An empty list leaves the versie table empty.
        TSqlStatement version = db.Prepare(QStringLiteral("INSERT INTO versie VALUES (?)"));
        for (const QString &v : versions) {
            version.BindText(1, v);
            version.Step();
            version.Reset();
        }
        // The padded '  09A1  ' tests trimming and the 'ANDERS' row tests which types count as
        // national. Species 12 has one unfixed (vast 0) and one fixed (vast -1) trophic row, and
        // species 13 has a NULL IN.
        db.Exec(QStringLiteral(
            "INSERT INTO vegetatietypen VALUES ('  09A1  ', 'Caricetum', 'Zeggenveen', 'DORN'),"
            " ('16B2', 'Lolio', 'Raaigras', 'DORN'), ('X1', 'Lokaal', 'Lokaal type', 'ANDERS');"
            "INSERT INTO Trofie_Heel_Nederland VALUES (12, 'Carex nigra', 'Zwarte zegge', 0, 20, 5.4),"
            " (12, 'Carex nigra', 'Zwarte zegge', -1, 25, 3.5), (13, 'Mos', 'Mos', -1, 10, NULL);"
            "INSERT INTO GVG_Heel_Nederland VALUES (12, 'Carex nigra', 'Zwarte zegge', -1, 30, 40);"
            "INSERT INTO soortcodes VALUES ('CARNIG', 'Carex nigra', 'Zwarte zegge', 12);"
            "INSERT INTO covercodes VALUES ('2a', 8);"));
    }

    int CountRows(const QString &table)
    {
        // Runs on the database's own connection, so it sees uncommitted state and needs the
        // database opened by a test or by an earlier call that reconnected.
        TSqlStatement q = FDb->SQLite3Db().Prepare(QStringLiteral("SELECT count(*) FROM ")
                                                   + TSqlCipherDatabase::QuoteIdentifier(table));
        EXPECT_TRUE(q.Step());
        return q.ColumnInt(0);
    }

    // Rows of an indicator table as "nummer|wet_naam|ned_naam|vast|gewicht|IN", in rowid order.
    QStringList Rows(const QString &table)
    {
        // IN is an SQL keyword and so is double-quoted; rowid order keeps rows in insertion order
        // for comparison.
        TSqlStatement q = FDb->SQLite3Db().Prepare(
            QStringLiteral("SELECT nummer, wet_naam, ned_naam, vast, gewicht, \"IN\" FROM %1 ORDER BY rowid")
                .arg(TSqlCipherDatabase::QuoteIdentifier(table)));
        QStringList rows;
        while (q.Step()) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << (q.IsNull(c) ? QStringLiteral("NULL") : q.ColumnText(c));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The text of the first warning shown, empty when none.
    QString FirstWarning() const
    {
        // Only the first warning is returned, which suits tests that expect exactly one.
        for (const auto &call : FUi.Calls)
            if (call.Kind == QStringLiteral("warning"))
                return call.Text;
        return QString();
    }

    // Path inside the temporary directory; for the fake sheet loader only its file name matters.
    QString Import(const QString &fileName) { return FDir.filePath(fileName); }

    // Declared before FDb so that the database is destroyed before the directory holding its file
    // is removed.
    QTemporaryDir FDir;
    QString FPath;
    std::unique_ptr<TReferenceDatabase> FDb;
    std::map<QString, std::vector<QStringList>> FSheets; // by file name
    TRecordingInteraction FUi;
    // Declared after FUi so it is built after and removed before it; while it lives, messages go
    // to FUi.
    TScopedInteraction FScope{FUi};
};

// --- opening ---------------------------------------------------------------------------

TEST_F(KorvalenDatabaseTest, FirstOpenEncryptsAPlainFileAndShowsTheLastVersion)
{
    MakeDatabase();
    // Before the first open, the keyless tool can read the file, proving it is plain.
    ASSERT_EQ(Sqlite3ExitCode(FPath), 0);

    FDb->OpenDatabase(false);
    EXPECT_TRUE(FDb->Connected());
    EXPECT_TRUE(FUi.Has(QStringLiteral("status"), QStringLiteral("databaseversie: 2.0")));
    EXPECT_TRUE(FDb->IsDatabaseEncrypted());
    QString output;
    // After the open the keyless tool fails, so the file was encrypted in place.
    EXPECT_NE(Sqlite3ExitCode(FPath, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("file is not a database"))) << output.toStdString();

    // Opened again, now as an encrypted file, with the program's key: the raw key derived from
    // it, not the password, which would take SQLCipher's own slower derivation.
    FDb->CloseDatabase();
    // Cleared so the status check below sees only the second open's text.
    FUi.Clear();
    FDb->OpenDatabase(false);
    EXPECT_TRUE(FUi.Has(QStringLiteral("status"), QStringLiteral("databaseversie: 2.0")));
    EXPECT_EQ(FDb->SQLite3Db().OpenedWith(), TSqlOpenedWith::DerivedKey);
    TSqlCipherDatabase byKey;
    // The file must also open through the password itself, so both routes lead to the same key.
    EXPECT_NO_THROW(byKey.Open(FPath, DatabasePassword()));

    // Nothing happens while connected: no second status text.
    FUi.Clear();
    // A third open while still connected must do nothing, shown by no new status text.
    FDb->OpenDatabase(false);
    EXPECT_EQ(FUi.Count(QStringLiteral("status")), 0);
}

TEST_F(KorvalenDatabaseTest, EmptyVersionTableShowsThePrefixAlone)
{
    MakeDatabase({});
    QString shown = QStringLiteral("nothing");
    // Once OnShowVersion is set it receives the version text instead of the status line.
    FDb->OnShowVersion = [&](const QString &text) { shown = text; };
    FDb->OpenDatabase(false);
    // With no versie rows the version part is empty and only the prefix remains.
    EXPECT_EQ(shown, QStringLiteral("databaseversie: "));
    EXPECT_EQ(FUi.Count(QStringLiteral("status")), 0) << "the window's pane took the text";
}

TEST_F(KorvalenDatabaseTest, DecryptLeavesThePlainFileUntilTheNextOrdinaryOpen)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    FDb->CloseDatabase();
    // Confirms the first open encrypted the file before decryption is tried.
    ASSERT_NE(Sqlite3ExitCode(FPath), 0);

    // Passing true decrypts; the version query shows the data is still reachable.
    FDb->OpenDatabase(true);
    EXPECT_EQ(FDb->GetDatabaseVersion(), QStringLiteral("2.0"));
    FDb->CloseDatabase();
    EXPECT_EQ(Sqlite3ExitCode(FPath), 0) << "readable without a key after decryption";

    // Decrypting a file that is already plain keeps it plain.
    FDb->OpenDatabase(true);
    FDb->CloseDatabase();
    EXPECT_EQ(Sqlite3ExitCode(FPath), 0);

    // An ordinary open encrypts again whatever the file's prior state.
    FDb->OpenDatabase(false);
    FDb->CloseDatabase();
    EXPECT_NE(Sqlite3ExitCode(FPath), 0) << "encrypted again by the ordinary open";
}

TEST_F(KorvalenDatabaseTest, MissingDatabaseNamesTheBareFileAndEndsTheProgram)
{
    // MakeDatabase was not called, so no file exists; the open reports the error and then ends the
    // program through OnTerminate.
    EXPECT_THROW(FDb->OpenDatabase(false), TTerminated);
    ASSERT_EQ(FUi.Count(QStringLiteral("error")), 1);
    EXPECT_TRUE(FUi.Has(QStringLiteral("error"), QStringLiteral("De database 'Korvalen.db3' ontbreekt.")));
    // The open must not leave behind an empty database that SQLite would create on demand.
    EXPECT_FALSE(QFile::exists(FPath)) << "nothing was created in its place";

    // Should the program not end, the open still fails rather than going on without a file.
    FDb->OnTerminate = [] {};
    // With a termination that returns, the open still throws instead of carrying on without a
    // file.
    EXPECT_THROW(FDb->OpenDatabase(false), EKorvalenError);
}

TEST_F(KorvalenDatabaseTest, ForeignFileFailsWithTheDatabaseError)
{
    QFile f(FPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of one letter carry no SQLite header, so neither the key nor a plain read can
    // open them.
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        FDb->OpenDatabase(false);
        // FAIL returns from the test, so reaching this line means the open wrongly succeeded.
        FAIL() << "a foreign file must not open";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("file is encrypted or is not a database")))
            << e.Message().toStdString();
    }
    // A failed open must leave no half-open connection.
    EXPECT_FALSE(FDb->Connected());
}

// --- opening on a thread of its own ------------------------------------------------------

// The interaction of the tests, remembering besides on which thread each message was shown.
class TThreadRecordingInteraction : public TRecordingInteraction
{
public:
    // Thread of each showError and setStatus call, in call order; only these two are recorded.
    std::vector<std::thread::id> Threads;
    void showError(const QString &text) override
    {
        Threads.push_back(std::this_thread::get_id());
        TRecordingInteraction::showError(text);
    }
    void setStatus(const QString &text) override
    {
        Threads.push_back(std::this_thread::get_id());
        TRecordingInteraction::setStatus(text);
    }
};

// The thread that opens the database says nothing and ends nothing: the thread that waits for it
// shows the version, or reports its failure as an ordinary opening would.
TEST_F(KorvalenDatabaseTest, OpeningOnAThreadLeavesEveryWordAndTheEndToTheWaitingThread)
{
    TThreadRecordingInteraction ui;
    // Installed over the fixture's FUi for this test, so messages land in ui.
    TScopedInteraction scope(ui);
    std::vector<std::thread::id> terminated;
    FDb->OnTerminate = [&terminated] {
        terminated.push_back(std::this_thread::get_id());
        throw TTerminated();
    };
    // The test thread's id; every message and termination must come from it alone.
    const std::vector<std::thread::id> here = {std::this_thread::get_id()};
    // Place to move the database file aside and back.
    const QString aside = FPath + QStringLiteral(".weg");
    MakeDatabase();

    {
        SCOPED_TRACE("the file removed between the check and the opening");
        {
            // Construction checks the file, so it must exist here; the rename afterwards makes the
            // worker find it gone.
            TDatabaseOpening opening(*FDb);
            ASSERT_TRUE(QFile::rename(FPath, aside));
            opening.Start();
            // The first Wait reports the worker's failure on this thread and ends the program
            // there.
            EXPECT_THROW(opening.Wait(), TTerminated);
            // A second Wait finds the failure already reported and must neither show nor throw it
            // again.
            EXPECT_NO_THROW(opening.Wait()) << "reported once";
        }
        EXPECT_EQ(ui.Calls.size(), 1u);
        EXPECT_TRUE(ui.Has(QStringLiteral("error"), QStringLiteral("De database 'Korvalen.db3' ontbreekt.")));
        // Exactly one message, shown on the waiting thread, none on the worker.
        EXPECT_EQ(ui.Threads, here);
        EXPECT_EQ(terminated, here);
        EXPECT_FALSE(FDb->Connected());
        EXPECT_FALSE(QFile::exists(FPath)) << "nothing was made in its place";
    }
    {
        SCOPED_TRACE("missing at the check");
        ui.Calls.clear();
        ui.Threads.clear();
        terminated.clear();
        // With the file already missing, the constructor itself reports and terminates before any
        // thread starts.
        EXPECT_THROW(TDatabaseOpening opening(*FDb), TTerminated);
        EXPECT_EQ(ui.Calls.size(), 1u);
        EXPECT_EQ(ui.Threads, here);
        EXPECT_EQ(terminated, here);
        // Restores the file for the remaining cases.
        ASSERT_TRUE(QFile::rename(aside, FPath));
    }
    {
        SCOPED_TRACE("opened");
        ui.Calls.clear();
        ui.Threads.clear();
        terminated.clear();
        TDatabaseOpening opening(*FDb);
        opening.Start();
        // On success Wait shows the version status, again from this thread only.
        opening.Wait();
        EXPECT_TRUE(FDb->Connected());
        EXPECT_EQ(ui.Calls.size(), 1u);
        EXPECT_TRUE(ui.Has(QStringLiteral("status"), QStringLiteral("databaseversie: 2.0")));
        EXPECT_EQ(ui.Threads, here);
        // Closed so the next case opens afresh.
        FDb->CloseDatabase();
    }
    {
        SCOPED_TRACE("a damaged file");
        ui.Calls.clear();
        ui.Threads.clear();
        QFile f(FPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Overwrites the database with bytes that are no database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        TDatabaseOpening opening(*FDb);
        opening.Start();
        try {
            opening.Wait();
            // ADD_FAILURE keeps the test going so the checks after the catch still run.
            ADD_FAILURE() << "a damaged file must not open";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("file is encrypted or is not a database")))
                << e.Message().toStdString();
        }
        // Unlike a missing file, a damaged file is neither shown nor terminated; the error goes to
        // Wait's caller.
        EXPECT_TRUE(ui.Calls.empty()) << "the waiting thread's caller reports it";
        EXPECT_TRUE(terminated.empty());
        EXPECT_FALSE(FDb->Connected());
    }
}

// --- national types and the reconnect after closing ---------------------------------------

TEST_F(KorvalenDatabaseTest, NationalTypesAreTrimmedAndTheConnectionIsClosedAfterwards)
{
    MakeDatabase();
    TProjectState state;
    // A stale entry shows that loading replaces the map rather than adding to it.
    state.FNationalTypes[QStringLiteral("oud")] = QStringLiteral("weg");
    FDb->LoadNationalTypes(state);
    // Codes are trimmed ('  09A1  ' becomes 09A1) and X1, of type ANDERS, is left out.
    const std::map<QString, QString> expected = {{"09A1", "Zeggenveen"}, {"16B2", "Raaigras"}};
    EXPECT_EQ(state.FNationalTypes, expected);
    // Loading closes the connection when done.
    EXPECT_FALSE(FDb->Connected());

    // Later queries reconnect by themselves, with the key.
    EXPECT_EQ(FDb->GetDatabaseVersion(), QStringLiteral("2.0"));
    EXPECT_TRUE(FDb->Connected());
}

TEST_F(KorvalenDatabaseTest, DuplicateNationalCodeFailsAndStillCloses)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    // '09A1 ' trims to the same code as the existing '  09A1  ', so the load meets a duplicate.
    FDb->SQLite3Db().Exec(QStringLiteral(
        "INSERT INTO vegetatietypen VALUES ('09A1 ', 'Ander', 'Tweede', 'DORN')"));
    TProjectState state;
    EXPECT_THROW(FDb->LoadNationalTypes(state), EKorvalenError);
    // The connection is closed on the failing path too.
    EXPECT_FALSE(FDb->Connected());
}

// --- species indicator values ------------------------------------------------------------

TEST_F(KorvalenDatabaseTest, SpeciesNumberIsBoundNeverPastedIntoTheQuery)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    const QString table = QStringLiteral("Trofie_Heel_Nederland");

    // Both rows of species 12 in table order: first vast 0 (not fixed), then vast -1 (fixed, value
    // 3.5).
    const std::vector<TIndicatorRow> rows = FDb->QuerySpeciesIndicators(table, QStringLiteral("12"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].Fixed());
    EXPECT_EQ(rows[0].Gewicht, 20);
    EXPECT_TRUE(rows[1].Fixed());
    EXPECT_EQ(rows[1].Vast, -1);
    EXPECT_EQ(rows[1].Value, 3.5);
    const std::vector<TIndicatorRow> noValue = FDb->QuerySpeciesIndicators(table, QStringLiteral("13"));
    ASSERT_EQ(noValue.size(), 1u);
    // Species 13's NULL IN surfaces as ValueNull rather than a zero value.
    EXPECT_TRUE(noValue[0].ValueNull);

    struct TCase
    {
        const char *SpeciesNr;
        size_t Rows;
    };
    // Each species number is bound as a value, so text meant as SQL matches nothing and an empty
    // number finds nothing.
    const TCase cases[] = {
        {" 12 ", 2}, // blanks around a number still find it
        {"999", 0},
        {"1'; DROP TABLE Trofie_Heel_Nederland; --", 0},
        {"12 OR 1=1", 0},
        {"", 0},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(FDb->QuerySpeciesIndicators(table, QString::fromUtf8(c.SpeciesNr)).size(), c.Rows)
            << c.SpeciesNr;
    // Three rows remain, so no number ran as SQL.
    EXPECT_EQ(CountRows(table), 3) << "the table survived every species number";

    // One prepared statement serves every species: bind, step, bind again.
    TSqlStatement query = FDb->PrepareSpeciesIndicatorQuery(QStringLiteral("GVG_Heel_Nederland"));
    TReferenceDatabase::BindSpeciesNr(query, QStringLiteral("12"));
    ASSERT_TRUE(query.Step());
    // Species 12's only GVG row has IN 40.
    EXPECT_EQ(TReferenceDatabase::ReadIndicatorRow(query).Value, 40);
    TReferenceDatabase::BindSpeciesNr(query, QStringLiteral("13"));
    // Species 13 has no GVG row, so the rebound query yields none.
    EXPECT_FALSE(query.Step());

    // A quote in the table name stays part of one quoted identifier, naming a table that does not
    // exist, so it fails instead of running the DROP.
    EXPECT_THROW(FDb->QuerySpeciesIndicators(QStringLiteral("Trofie\"; DROP TABLE versie; --"),
                                             QStringLiteral("12")),
                 EKorvalenError)
        << "a table name is one quoted identifier";
    // versie still answers, so the DROP never ran.
    EXPECT_EQ(FDb->GetDatabaseVersion(), QStringLiteral("2.0"));
}

// A whole table read once must give every species what its own query gives, also where SQLite
// compares in its own way: rows of a species spread over the table, texts and reals in nummer,
// numbers beyond 32 bits, and a weight that fits no integer on a species nobody asks for.
TEST_F(KorvalenDatabaseTest, TableReadOnceFindsWhatThePerSpeciesQueryFinds)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    TSqlCipherDatabase &db = FDb->SQLite3Db();
    // Numbers spreads species 12 over rows 1, 3 and 7, holds a number beyond 32 bits, a NULL
    // nummer, and a vast of 5000000000 on species 8. Mixed has an untyped nummer holding an
    // integer, the texts '12' and '12a', and the reals 12.0 and 12.5.
    db.Exec(QStringLiteral(
        "CREATE TABLE Numbers (nummer INTEGER, wet_naam TEXT, ned_naam TEXT, vast INTEGER, gewicht INTEGER, \"IN\" REAL);"
        "INSERT INTO Numbers VALUES (12, 'a', 'a', 0, 20, 1.5), (7, 'b', 'b', -1, 5, NULL),"
        " (12, 'a', 'a', -1, 30, 2.5), (99999999999, 'c', 'c', 1, 9, 4), (-3, 'd', 'd', 1, 2, -1),"
        " (NULL, 'e', 'e', 1, 1, 1), (12, 'a', 'a', 0, 40, 3.5), (8, 'f', 'f', 5000000000, 1, 1);"
        "CREATE TABLE Mixed (nummer, wet_naam TEXT, ned_naam TEXT, vast INTEGER, gewicht REAL, \"IN\" REAL);"
        "INSERT INTO Mixed VALUES (12, 'a', 'a', -1, 1.5, 2), ('12', 'b', 'b', 0, 2, 3), ('12a', 'c', 'c', 1, 3, 4),"
        " (12.0, 'd', 'd', 1, 4, 5), (12.5, 'e', 'e', 0, 5, 6), (13, 'f', 'f', 1, 6, 7);"));
    // Includes padded, signed, non-numeric and SQL-like numbers, all compared against the
    // per-species query. 8 is left out because its query throws, which is checked on its own
    // below.
    const QStringList numbers = {"12", " 12 ", "7", "13", "-3", "999", "12a", "12.0", "12.5",
                                 "99999999999", "", "12 OR 1=1", "+12"};
    for (const QString &table : {QStringLiteral("Numbers"), QStringLiteral("Mixed")}) {
        // Reads the whole table once; Find then answers each number from the rows in memory.
        TIndicatorTableRows once(*FDb, table);
        std::vector<TIndicatorRow> found;
        for (const QString &nr : numbers) {
            SCOPED_TRACE(table.toStdString() + " / '" + nr.toStdString() + "'");
            const std::vector<TIndicatorRow> expected = FDb->QuerySpeciesIndicators(table, nr);
            // Find fills the given vector for this number, so its size must equal the per-species
            // result's.
            once.Find(nr, found);
            ASSERT_EQ(found.size(), expected.size());
            for (size_t k = 0; k < found.size(); ++k) {
                EXPECT_EQ(found[k].Vast, expected[k].Vast);
                EXPECT_EQ(found[k].Gewicht, expected[k].Gewicht);
                EXPECT_EQ(found[k].Value, expected[k].Value);
                EXPECT_EQ(found[k].ValueNull, expected[k].ValueNull);
            }
        }
    }
    TIndicatorTableRows numbersOnce(*FDb, QStringLiteral("Numbers"));
    std::vector<TIndicatorRow> found;
    // Three rows for 12 in table order: weights 20, 30, 40.
    numbersOnce.Find(QStringLiteral("12"), found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].Gewicht, 40) << "the table's order";
    // The weight that fits no integer fails for its own species only, as its query does.
    try {
        // Only species 8 carries the vast too big for an integer, so only its lookup fails.
        numbersOnce.Find(QStringLiteral("8"), found);
        FAIL() << "no error";
    } catch (const EKorvalenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Waarde 5000000000 in kolom vast past niet in een geheel getal"));
    }
    // The per-species query fails on the same row.
    EXPECT_THROW(FDb->QuerySpeciesIndicators(QStringLiteral("Numbers"), QStringLiteral("8")), EKorvalenError);

    // A missing table or column fails as the per-species query fails.
    db.Exec(QStringLiteral("CREATE TABLE NoWeight (nummer INTEGER, vast INTEGER, \"IN\" REAL)"));
    for (const QString &table : {QStringLiteral("Absent"), QStringLiteral("NoWeight")}) {
        QString expected, actual;
        try {
            // The per-species prepare's error text is the reference the whole-table read must
            // match word for word.
            FDb->PrepareSpeciesIndicatorQuery(table);
        } catch (const EKorvalenError &e) {
            expected = e.Message();
        }
        try {
            TIndicatorTableRows rows(*FDb, table);
        } catch (const EKorvalenError &e) {
            actual = e.Message();
        }
        // Guards against two empty texts passing the comparison.
        EXPECT_FALSE(expected.isEmpty()) << table.toStdString();
        EXPECT_EQ(actual, expected) << table.toStdString();
    }
}

// --- table browser -----------------------------------------------------------------------

TEST_F(KorvalenDatabaseTest, BrowserOffersTheTablesButTheFourAndReadsOneByItsName)
{
    MakeDatabase();
    // Opened from a closed database, so the call reconnects by itself.
    const QStringList names = FDb->BrowseTableNames();
    // Compared case-insensitively, so no spelling of these four may appear.
    for (const char *hidden : {"versie", "vegetatietypen", "levensengroeivormen", "storingssoorten"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(hidden), Qt::CaseInsensitive)) << hidden;
    for (const QString &table : IndicatorTableNames())
        EXPECT_TRUE(names.contains(table)) << table.toStdString();
    // A table outside the indicator list is still offered.
    EXPECT_TRUE(names.contains(QStringLiteral("uris_Floranld2017")));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Names must already be sorted.
    EXPECT_EQ(names, sorted);

    const TBrowseTable all = FDb->ReadBrowseTable(QStringLiteral("Trofie_Heel_Nederland"), false);
    EXPECT_EQ(all.Columns, QStringList({"nummer", "wet_naam", "ned_naam", "vast", "gewicht", "IN"}));
    ASSERT_EQ(all.Rows.size(), 3u);
    // Rows come ordered by name: the two Carex nigra rows first, then Mos.
    EXPECT_EQ(all.Rows[0].at(1).toString(), QStringLiteral("Carex nigra")) << "ordered by name";
    EXPECT_EQ(all.Rows[2].at(1).toString(), QStringLiteral("Mos"));
    // The NULL IN of Mos becomes an invalid QVariant, not zero or empty text.
    EXPECT_FALSE(all.Rows[2].at(5).isValid()) << "NULL stays NULL";

    // With true, only rows whose vast is -1 are read: two of the three.
    const TBrowseTable fixed = FDb->ReadBrowseTable(QStringLiteral("Trofie_Heel_Nederland"), true);
    ASSERT_EQ(fixed.Rows.size(), 2u);
    for (const QVariantList &row : fixed.Rows)
        EXPECT_EQ(row.at(3).toInt(), -1);

    // An empty name reaches the database and fails there.
    EXPECT_THROW(FDb->ReadBrowseTable(QString(), true), EKorvalenError)
        << "no table chosen yet: the database's error";
    // The whole text is one table name, so no such table exists and versie keeps its two rows.
    EXPECT_THROW(FDb->ReadBrowseTable(QStringLiteral("versie WHERE 1=1; DROP TABLE versie"), false),
                 EKorvalenError);
    EXPECT_EQ(CountRows(QStringLiteral("versie")), 2);
}

// --- management import -------------------------------------------------------------------

TEST_F(KorvalenDatabaseTest, ImportReplacesATableRowByRowAsTheWorkbookSays)
{
    MakeDatabase();
    // Numbers are truncated toward zero (102.9 to 102, -103.5 to -103, 12.7 to 12). An empty IN
    // becomes 0.0, and rows whose first cell is no number, including the blank row, are skipped.
    FSheets["Trofie_Heel_Nederland.xlsx"] = {
        Heading,
        {"101", "Carex acuta", "Scherpe zegge", "1", "30", "4.5"},
        {"102.9", "Carex 'x'; --", "\u00c9\u00e9n", "0", "12.7", ""}, // truncated; empty IN is 0
        {"-103.5", "Fixed leeg", "Vast zonder waarde", "1", "-3.5", ""},
        {"geen nummer", "Kop", "", "x", "x", "x"}, // skipped: column 1 holds no number
        {"", "", "", "", "", ""},
        {"104", "Laatste", "Laatste", "2", "5", "-1.25"},
    };
    // The database was not opened first; the import works on a closed one.
    FDb->ImportMotherTables({Import("Trofie_Heel_Nederland.xlsx")});

    // In the expected rows a vast of 1 is stored as -1, while 0 and 2 are kept.
    EXPECT_EQ(Rows(QStringLiteral("Trofie_Heel_Nederland")),
              QStringList({"101|Carex acuta|Scherpe zegge|-1|30|4.5",
                           "102|Carex 'x'; --|\u00c9\u00e9n|0|12|0.0",
                           "-103|Fixed leeg|Vast zonder waarde|-1|-3|0.0",
                           "104|Laatste|Laatste|2|5|-1.25"}));
    // The fixed row without a value is named by its table, once; the unfixed one is not.
    EXPECT_EQ(FUi.Count(QStringLiteral("warning")), 1);
    EXPECT_TRUE(FUi.Has(QStringLiteral("warning"), QStringLiteral("Trofie_Heel_Nederland")));
    EXPECT_TRUE(FUi.Has(QStringLiteral("info"), QStringLiteral("Klaar")));
    // The import must leave no transaction open.
    EXPECT_FALSE(FDb->SQLite3Db().InTransaction());
    QStringList cursor;
    for (const auto &call : FUi.Calls)
        if (call.Kind == QStringLiteral("cursor"))
            cursor << call.Text;
    // Busy cursor on ("1") before importing, off ("0") afterwards, nothing else.
    EXPECT_EQ(cursor, QStringList({"1", "0"})) << "busy while importing, restored afterwards";
}

TEST_F(KorvalenDatabaseTest, ImportRollsEverythingBackOnABadWorkbook)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    const QStringList trofieBefore = Rows(QStringLiteral("Trofie_Heel_Nederland"));
    const QStringList gvgBefore = Rows(QStringLiteral("GVG_Heel_Nederland"));
    // A valid first workbook, imported before the failing second one in each case.
    FSheets["Trofie_Heel_Nederland.xlsx"] = {Heading, {"1", "A", "a", "0", "10", "1"}};

    struct TCase
    {
        const char *Name;
        std::vector<QStringList> GvgSheet; // empty: the workbook cannot be read
        QString Warning;                   // start of the message
        QString Detail;                    // part of the error text
    };
    // Row numbers count sheet rows with the heading as row 1, so the second data row is rij 3. An
    // unreadable workbook reports rij 0.
    const TCase cases[] = {
        {"weight is text",
         {Heading, {"1", "A", "a", "0", "10", "1"}, {"2", "B", "b", "0", "zwaar", "1"}},
         QStringLiteral("Fout in tabel GVG_Heel_Nederland (rij 3)\n"),
         QStringLiteral("Kolom 5 bevat geen getal: 'zwaar'")},
        {"value is text",
         {Heading, {"1", "A", "a", "0", "10", "hoog"}},
         QStringLiteral("Fout in tabel GVG_Heel_Nederland (rij 2)\n"),
         QStringLiteral("Kolom 6")},
        {"species number too big",
         {Heading, {"1", "A", "a", "0", "10", "1"}, {"3000000000", "B", "b", "0", "1", "1"}},
         QStringLiteral("Fout in tabel GVG_Heel_Nederland (rij 3)\n"),
         QStringLiteral("32 bits")},
        {"unreadable workbook",
         {},
         QStringLiteral("Fout in tabel GVG_Heel_Nederland (rij 0)\n"),
         QStringLiteral("Werkmap onleesbaar")},
    };
    for (const TCase &c : cases) {
        FUi.Clear();
        // Removed each time so the unreadable case finds no sheet and the loader throws.
        FSheets.erase("GVG_Heel_Nederland.xlsx");
        if (!c.GvgSheet.empty())
            FSheets["GVG_Heel_Nederland.xlsx"] = c.GvgSheet;
        FDb->ImportMotherTables(
            {Import("Trofie_Heel_Nederland.xlsx"), Import("GVG_Heel_Nederland.xlsx")});

        // The first table is restored too, so one transaction spans every workbook of a call.
        EXPECT_EQ(Rows(QStringLiteral("Trofie_Heel_Nederland")), trofieBefore)
            << c.Name << ": the first workbook's table is back as it was";
        EXPECT_EQ(Rows(QStringLiteral("GVG_Heel_Nederland")), gvgBefore) << c.Name;
        // Exactly one warning, and no Klaar, for any failure.
        ASSERT_EQ(FUi.Count(QStringLiteral("warning")), 1) << c.Name;
        const QString warning = FirstWarning();
        EXPECT_TRUE(warning.startsWith(c.Warning)) << c.Name << ": " << warning.toStdString();
        EXPECT_TRUE(warning.contains(c.Detail)) << c.Name << ": " << warning.toStdString();
        EXPECT_FALSE(FUi.Has(QStringLiteral("info"), QStringLiteral("Klaar"))) << c.Name;
        EXPECT_FALSE(FDb->SQLite3Db().InTransaction()) << c.Name;
    }
}

TEST_F(KorvalenDatabaseTest, ImportSkipsWorkbooksNamedAfterOtherTables)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    FSheets["versie.xlsx"] = {Heading, {"1", "A", "a", "0", "10", "1"}};
    FSheets["vegetatietypen.xlsx"] = {Heading};
    // A lower-case file name still maps to Trofie_Heel_Nederland.
    FSheets["trofie_heel_nederland.xlsx"] = {Heading, {"7", "Z", "z", "0", "1", "2"}};
    FSheets["Geen_tabel.xlsx"] = {Heading};

    FDb->ImportMotherTables({Import("versie.xlsx"), Import("trofie_heel_nederland.xlsx"),
                             Import("vegetatietypen.xlsx"), Import("Geen_tabel.xlsx")});

    // Skipped workbooks leave their tables untouched.
    EXPECT_EQ(CountRows(QStringLiteral("versie")), 2) << "nothing deleted";
    EXPECT_EQ(CountRows(QStringLiteral("vegetatietypen")), 3);
    EXPECT_EQ(Rows(QStringLiteral("Trofie_Heel_Nederland")), QStringList({"7|Z|z|0|1|2.0"}))
        << "the known table is found whatever the case of the file name";
    // versie, vegetatietypen and Geen_tabel each give one skip warning; the indicator workbook
    // imports and Klaar still follows.
    EXPECT_EQ(FUi.Count(QStringLiteral("warning")), 3);
    EXPECT_TRUE(FUi.Has(QStringLiteral("warning"),
                        QStringLiteral("Bestand 'versie.xlsx' overgeslagen: 'versie' is geen indicatortabel.")));
    EXPECT_TRUE(FUi.Has(QStringLiteral("info"), QStringLiteral("Klaar")));
}

TEST_F(KorvalenDatabaseTest, ImportAsksForTheFolderAndRemembersIt)
{
    MakeDatabase();
    const QString key = QStringLiteral("Algemeen/FolderMoederTabellen");
    // Starts without a remembered folder.
    OpenSettings()->remove(key);

    // Cancelled: nothing at all.
    FDb->ImportExcelMotherTables();
    EXPECT_EQ(FUi.Count(QStringLiteral("folder")), 1);
    EXPECT_FALSE(OpenSettings()->contains(key));
    EXPECT_EQ(FUi.Count(QStringLiteral("info")) + FUi.Count(QStringLiteral("warning")), 0);

    // A folder without workbooks: remembered, no message.
    QTemporaryDir empty;
    // An empty folder is still remembered, but gives no message.
    FUi.FolderAnswers.push_back(empty.path());
    FDb->ImportExcelMotherTables();
    EXPECT_EQ(OpenSettings()->value(key).toString(), empty.path());
    EXPECT_EQ(FUi.Count(QStringLiteral("info")) + FUi.Count(QStringLiteral("warning")), 0);

    // A folder with one workbook (and a file of another kind, which is not read).
    QTemporaryDir folder;
    for (const char *name : {"Zout_Wadden.xlsx", "Zout_Wadden.csv"}) {
        // Both files are created empty; only the .xlsx has a fake sheet, so reading the .csv would
        // throw.
        QFile f(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FSheets["Zout_Wadden.xlsx"] = {Heading, {"5", "Salicornia", "Zeekraal", "1", "40", "8"}};
    FUi.FolderAnswers.push_back(folder.path());
    FDb->ImportExcelMotherTables();
    EXPECT_EQ(OpenSettings()->value(key).toString(), folder.path());
    // vast 1 is stored as -1, as in the row-by-row import.
    EXPECT_EQ(Rows(QStringLiteral("Zout_Wadden")), QStringList({"5|Salicornia|Zeekraal|-1|40|8.0"}));
    EXPECT_TRUE(FUi.Has(QStringLiteral("info"), QStringLiteral("Klaar")));
}

// Through the real workbook layer: the active sheet is read, and only number cells count as
// numbers (a species number typed as text is no species row).
TEST_F(KorvalenDatabaseTest, ImportReadsTheActiveSheetOfARealWorkbook)
{
    MakeDatabase();
    // Without a loader, the real workbook reader is used.
    FDb->SheetLoader = nullptr;
    TWorkbook workbook;
    // The first sheet holds a number row that would import as species 999 if the first sheet were
    // read.
    TSheet &notes = workbook.AddSheet(QStringLiteral("Toelichting"));
    notes.SetNumber(2, 1, 999);
    notes.SetNumber(2, 4, 0);
    notes.SetNumber(2, 5, 1);
    TSheet &data = workbook.AddSheet(QStringLiteral("Kwel"));
    for (int c = 0; c < Heading.size(); ++c)
        data.SetText(1, c + 1, Heading.at(c));
    // 21.9 is truncated to species 21.
    data.SetNumber(2, 1, 21.9);
    data.SetText(2, 2, QStringLiteral("Menyanthes trifoliata"));
    data.SetText(2, 3, QStringLiteral("Waterdrieblad"));
    data.SetNumber(2, 4, 1);
    data.SetNumber(2, 5, 40);
    data.SetNumber(2, 6, 0.75);
    // A species number typed as text is no species row.
    data.SetText(3, 1, QStringLiteral("22")); // a text, not a number: skipped
    data.SetNumber(3, 4, 0);
    data.SetNumber(3, 5, 1);
    // Makes the data sheet, added second, the active one.
    workbook.SetActiveSheet(2);
    const QString file = Import(QStringLiteral("Kwel_hogere_zandgronden.xlsx"));
    SaveWorkbook(workbook, file);

    FDb->ImportMotherTables({file});
    EXPECT_EQ(Rows(QStringLiteral("Kwel_hogere_zandgronden")),
              QStringList({"21|Menyanthes trifoliata|Waterdrieblad|-1|40|0.75"}));
    EXPECT_TRUE(FUi.Has(QStringLiteral("info"), QStringLiteral("Klaar")));

    // A file that is no workbook at all rolls back like any other failure.
    QFile bad(Import(QStringLiteral("GLG_Hoogveen.xlsx")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("geen werkmap");
    bad.close();
    FUi.Clear();
    // The good workbook first, then one that is no workbook: the whole call rolls back.
    FDb->ImportMotherTables({Import(QStringLiteral("Kwel_hogere_zandgronden.xlsx")), bad.fileName()});
    EXPECT_EQ(FUi.Count(QStringLiteral("warning")), 1);
    // A file that cannot be read as a workbook reports rij 0.
    EXPECT_TRUE(FirstWarning().startsWith(QStringLiteral("Fout in tabel GLG_Hoogveen (rij 0)\n")))
        << FirstWarning().toStdString();
    // The first table is back to its single earlier row.
    EXPECT_EQ(Rows(QStringLiteral("Kwel_hogere_zandgronden")).size(), 1);
}

// --- schema ------------------------------------------------------------------------------

TEST_F(KorvalenDatabaseTest, SchemaHoldsEveryIndicatorTableAndTheViewsByPosition)
{
    MakeDatabase();
    FDb->OpenDatabase(false);
    const QStringList tables = IndicatorTableNames();
    // Five, seven and eight indicator tables: twenty in all.
    EXPECT_EQ(tables.size(), 5 + 7 + 8);
    for (const QString &table : tables) {
        const TBrowseTable t = FDb->ReadBrowseTable(table, true);
        // Every indicator table has the six heading columns in that order.
        EXPECT_EQ(t.Columns, Heading) << table.toStdString();
        // The lookup ignores case and returns the table's own spelling; non-indicator names give
        // an empty result.
        EXPECT_EQ(FindIndicatorTableName(table.toUpper()), table);
    }
    EXPECT_TRUE(FindIndicatorTableName(QStringLiteral("versie")).isEmpty());

    // Read by position, not name: code, scientific name, Dutch name, species number.
    TSqlStatement species = FDb->SQLite3Db().Prepare(QStringLiteral("SELECT * FROM v_soortenlijst"));
    ASSERT_TRUE(species.Step());
    EXPECT_EQ(species.ColumnText(0), QStringLiteral("CARNIG"));
    EXPECT_EQ(species.ColumnText(1), QStringLiteral("Carex nigra"));
    EXPECT_EQ(species.ColumnText(2), QStringLiteral("Zwarte zegge"));
    EXPECT_EQ(species.ColumnInt(3), 12);
    // Cover view columns by position: code, then value.
    TSqlStatement covers = FDb->SQLite3Db().Prepare(QStringLiteral("SELECT * FROM v_covercodes"));
    ASSERT_TRUE(covers.Step());
    EXPECT_EQ(covers.ColumnText(0), QStringLiteral("2a"));
    EXPECT_EQ(covers.ColumnInt(1), 8);
}

} // namespace
