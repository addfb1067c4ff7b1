/*
 * Checks the SQLCipher wrapper against files on disk and against independent readers. The stock
 * sqlite3 tool, which knows no key, shows whether a file is encrypted, and OpenSSL's PBKDF2 checks
 * the key derivation done here. SqlCipherFileTest gives each test an empty temporary folder and a
 * path in it. Its helpers build a plain database of three species and can encrypt it with Rekey,
 * so the tests can open, rekey, close and reconnect it. SqlCipherStatementTest opens an encrypted
 * database with table x before each test, for binding, typed columns, error texts and
 * transactions. The last test loads the system SQLite globally before checking that SQLCipher
 * still works beside it.
 */
#include "SqlCipher.h"

#include "KorvalenError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cmath>
#include <dlfcn.h>
#include <limits>

namespace {

// ExitCode stays -1 when sqlite3 did not start or did not exit normally, so no test can mistake
// such a run for success.
struct TCliResult
{
    int ExitCode = -1;
    QString Output; // stdout and stderr together
};

// The stock sqlite3 command-line tool: an independent reader that knows no key.
TCliResult RunSqlite3(const QString &file, const QString &sql)
{
    // Merging the channels puts sqlite3's error text into Output, where the tests look for "file
    // is not a database".
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sqlite3"), {file, sql});
    TCliResult result;
    if (!process.waitForStarted(10000)) {
        result.Output = QStringLiteral("sqlite3 did not start");
        return result;
    }
    process.waitForFinished(30000);
    // A crashed run counts as -1 rather than whatever exit code Qt reports for it.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Output = QString::fromUtf8(process.readAll());
    return result;
}

// Returns the message of an EKorvalenError the action throws, or an empty string when it
// completes; any other exception goes on to the test.
QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EKorvalenError &e) {
        return e.Message();
    }
    return QString();
}

class SqlCipherFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        // An ASSERT in SetUp ends the test before its body, with the reason the library could not
        // be loaded.
        ASSERT_TRUE(TSqlCipherDatabase::LibraryAvailable(&why)) << why.toStdString();
        ASSERT_TRUE(FDir.isValid());
        FPath = FDir.filePath(QStringLiteral("ref.db3"));
    }

    // A plain database with one table of three species.
    void MakePlainDatabase()
    {
        TSqlCipherDatabase db;
        // The third argument true lets Open create the file; OpenFailuresSayWhichFileAndWhy shows
        // that without it a missing file is not created.
        db.Open(FPath, QString(), true);
        db.Exec(QStringLiteral("CREATE TABLE soort (nummer INTEGER, naam TEXT);"
                               "INSERT INTO soort VALUES (1, 'Riet'), (2, 'Zegge'), (3, 'Mos');"));
    }

    // The same database encrypted with key by the program.
    void MakeEncryptedDatabase(const QString &key)
    {
        MakePlainDatabase();
        TSqlCipherDatabase db;
        // Opened again without a key, so that Rekey turns the plain file into an encrypted one.
        db.Open(FPath, QString());
        db.Rekey(key);
    }

    // Step is only expected, so a missing row is reported and ColumnInt then throws instead of
    // returning a made-up count.
    static int CountRows(TSqlCipherDatabase &db, const QString &table)
    {
        TSqlStatement q = db.Prepare(QStringLiteral("SELECT count(*) FROM ") + table);
        EXPECT_TRUE(q.Step());
        return q.ColumnInt(0);
    }

    // Constructed with the fixture before SetUp runs; the folder and everything in it go away with
    // the fixture.
    QTemporaryDir FDir;
    QString FPath;
};

// --- encryption of the whole file ------------------------------------------------------

TEST_F(SqlCipherFileTest, EncryptedFileIsUnreadableWithoutKeyAndReadableAfterDecryption)
{
    MakePlainDatabase();
    const QString key = QStringLiteral("Moerasveen Heidebloem");
    ASSERT_FALSE(TSqlCipherDatabase::IsEncryptedFile(FPath));
    // Before encrypting, the independent reader must open the file, so its later failure comes
    // from the encryption.
    ASSERT_EQ(RunSqlite3(FPath, QStringLiteral("select count(*) from soort;")).ExitCode, 0);

    {
        TSqlCipherDatabase db;
        db.Open(FPath, QString());
        db.Rekey(key);
        // Rekey keeps the connection open under the new key rather than closing it.
        EXPECT_TRUE(db.Connected()) << "the connection goes on with the new key";
        EXPECT_EQ(db.Key(), key);
        EXPECT_EQ(CountRows(db, QStringLiteral("soort")), 3);
    }
    EXPECT_TRUE(TSqlCipherDatabase::IsEncryptedFile(FPath));
    const TCliResult locked =
        RunSqlite3(FPath, QStringLiteral("select count(*) from sqlite_master;"));
    EXPECT_NE(locked.ExitCode, 0);
    // sqlite3 fails on the encrypted file the way it fails on a file that is no database at all.
    EXPECT_TRUE(locked.Output.contains(QStringLiteral("file is not a database")))
        << locked.Output.toStdString();
    // Rekey must not leave its side file, the database path plus ".rekey.tmp", behind.
    EXPECT_FALSE(QFile::exists(FPath + QStringLiteral(".rekey.tmp")));

    {
        TSqlCipherDatabase db;
        db.Open(FPath, key);
        TSqlStatement q = db.Prepare(QStringLiteral("SELECT naam FROM soort ORDER BY nummer"));
        QStringList names;
        while (q.Step())
            names << q.ColumnText(0);
        EXPECT_EQ(names, QStringList({"Riet", "Zegge", "Mos"}));
        // An empty key decrypts the file again, which sqlite3 then reads back by itself.
        db.Rekey(QString());
        EXPECT_TRUE(db.Key().isEmpty());
    }
    EXPECT_FALSE(TSqlCipherDatabase::IsEncryptedFile(FPath));
    const TCliResult open = RunSqlite3(FPath, QStringLiteral("select naam from soort where nummer=2;"));
    EXPECT_EQ(open.ExitCode, 0) << open.Output.toStdString();
    EXPECT_EQ(open.Output.trimmed(), QStringLiteral("Zegge"));
}

// Keys are bound, never pasted into SQL: quotes, semicolons and non-ASCII letters are just bytes
// of the key.
TEST_F(SqlCipherFileTest, KeysWithQuotesAndAccentsRoundTrip)
{
    // A quote, text that would end a quoted key and start other SQL, and double quotes with
    // accented letters: each must round-trip as a plain key.
    const QString keys[] = {QStringLiteral("it's"), QStringLiteral("x'; DETACH rekeyed; --"),
                            QStringLiteral("\"dubbel\" \u00e9\u00e8n")};
    for (const QString &key : keys) {
        // Removed each round so that MakeEncryptedDatabase creates the file anew under the next
        // key.
        QFile::remove(FPath);
        MakeEncryptedDatabase(key);
        TSqlCipherDatabase db;
        db.Open(FPath, key);
        EXPECT_EQ(CountRows(db, QStringLiteral("soort")), 3) << key.toStdString();
        // The key with one extra character must fail, so a key that merely starts right does not
        // open the file.
        EXPECT_FALSE(MessageOf([&] {
                         TSqlCipherDatabase other;
                         other.Open(FPath, key + QStringLiteral("x"));
                     }).isEmpty())
            << "a longer key must not open it: " << key.toStdString();
    }
}

// The key of an encrypted file is derived here from its password, as SQLCipher would derive it:
// PBKDF2 with HMAC-SHA1 as the standard gives it, for any length of password and key, with the
// password, salt and lengths handed to the library in their places.
TEST(SqlCipherKeyDerivation, Pbkdf2GivesTheStandardKeys)
{
    // Known-answer cases with password, salt, rounds, key length in bytes and the expected key in
    // hex; 25 bytes need a second 20-byte SHA-1 block.
    const struct
    {
        QByteArray Password, Salt;
        int Rounds, Length;
        const char *Hex;
    } cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    // Pbkdf2Sha1 gives raw bytes; toHex makes them comparable with the hex in each case.
    for (const auto &c : cases)
        EXPECT_EQ(TSqlCipherDatabase::Pbkdf2Sha1(c.Password, c.Salt, c.Rounds, c.Length).toHex(), QByteArray(c.Hex))
            << c.Password.toStdString() << " " << c.Rounds;
    // A password longer than a hash block is hashed first; a key longer than a hash takes two
    // blocks: the same as OpenSSL's own derivation.
    const QByteArray longPassword(150, 'w');
    // 150 bytes is more than SHA-1's 64-byte block, and 32 bytes of key needs two 20-byte blocks;
    // OpenSSL's result is the reference.
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    unsigned char expected[32];
    // PKCS5_PBKDF2_HMAC_SHA1 returns 1 on success; only then is expected filled.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(longPassword.constData(), longPassword.size(),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), 1000,
                                     sizeof expected, expected),
              1);
    EXPECT_EQ(TSqlCipherDatabase::Pbkdf2Sha1(longPassword, salt, 1000, 32),
              QByteArray(reinterpret_cast<const char *>(expected), sizeof expected));
}

// The key derived here is the very key SQLCipher derives from the password: handed over as a
// raw key it opens a file that SQLCipher itself encrypted with the password.
TEST_F(SqlCipherFileTest, KeyDerivedHereOpensAFileEncryptedWithItsPassword)
{
    const QString password = QStringLiteral("Veenmos \u00e9\u00e9n");
    MakeEncryptedDatabase(password);
    QFile file(FPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first 16 bytes of a file encrypted by SQLCipher are its salt, the input the derivation
    // below needs.
    const QByteArray salt = file.read(16);
    file.close();
    // 64000 rounds of SHA-1 into 32 bytes, the settings the KDF tests below treat as SQLCipher 3's
    // defaults; the password goes in as UTF-8.
    const QByteArray raw = TSqlCipherDatabase::Pbkdf2Sha1(password.toUtf8(), salt, 64000, 32);
    TSqlCipherDatabase db;
    // The x'hex' form hands SQLCipher a raw key, which it uses without deriving anything.
    db.Open(FPath, QStringLiteral("x'") + QString::fromLatin1(raw.toHex()) + QStringLiteral("'"));
    EXPECT_EQ(CountRows(db, QStringLiteral("soort")), 3);
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::Password) << "a raw key is handed on as given";
    // A raw key one bit off does not open it.
    QByteArray wrong = raw;
    // Flipping the lowest bit of the first byte makes a key that differs in one bit only.
    wrong[0] = char(wrong[0] ^ 1);
    EXPECT_FALSE(MessageOf([&] {
                     TSqlCipherDatabase other;
                     other.Open(FPath, QStringLiteral("x'") + QString::fromLatin1(wrong.toHex()) + QStringLiteral("'"));
                 }).isEmpty());
}

// The fast path: a file the program encrypted opens with the key derived here, which is derived
// once per file and password; a wrong derivation would still open the file, with the password,
// only slower, so which key opened it is what shows a fault.
TEST_F(SqlCipherFileTest, FileEncryptedHereOpensWithTheKeyDerivedHereOncePerFile)
{
    // LibraryKdf asks the loaded library how it derives keys; when that differs from the
    // derivation here, the fast path is not taken and this test cannot show it.
    const TSqlCipherKdf library = TSqlCipherDatabase::LibraryKdf();
    ASSERT_TRUE(library.MatchesOwnDerivation())
        << "SQLCipher " << library.Version.toStdString() << " derives keys in " << library.Rounds.toStdString()
        << " rounds of '" << library.Algorithm.toStdString() << "'";
    const QString password = QStringLiteral("Veenmos \u00e9\u00e9n");
    MakePlainDatabase();

    TSqlCipherDatabase db;
    db.Open(FPath, QString());
    // A plain file opened without a key reports NoKey.
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::NoKey);
    db.Rekey(password);
    // Encrypting derives the key once here and reconnects with it rather than with the password.
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::DerivedKey) << "the connection after encrypting";
    EXPECT_EQ(db.KeyDerivations(), 1);
    db.Close();
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::NotOpen);
    // CountRows on the closed connection reconnects with the key already derived, so the count
    // stays at 1.
    EXPECT_EQ(CountRows(db, QStringLiteral("soort")), 3) << "reconnected by the query";
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::DerivedKey);
    EXPECT_EQ(db.KeyDerivations(), 1) << "a connection made again derives nothing";

    TSqlCipherDatabase other;
    other.Open(FPath, password);
    // A second object opening the same file with the password also takes the derived key.
    EXPECT_EQ(other.OpenedWith(), TSqlOpenedWith::DerivedKey);
    other.Close();

    // Encrypting anew gives the file a new salt, and so a new key.
    db.Rekey(password);
    // A second Rekey with the same password gives the file a new salt, so a second derivation is
    // needed.
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::DerivedKey);
    EXPECT_EQ(db.KeyDerivations(), 2);
}

// The derivation here is that of SQLCipher 3's defaults; a library that derives keys otherwise
// (version 4, a build with other rounds, a plain header before the salt) gets the password.
TEST(SqlCipherKdfSettings, OnlyTheSettingsOfTheDerivationHereTakeTheFastPath)
{
    // TSqlCipherKdf holds the library's version, rounds, algorithm and plain-header size as text;
    // only those that match the derivation here may take the fast path.
    const struct
    {
        const char *Name;
        TSqlCipherKdf Kdf;
        bool Matches;
    } cases[] = {
        {"version 3 as built", {"3.4.1", "64000", "", ""}, true},
        {"version 3 with other rounds", {"3.4.1", "4000", "", ""}, false},
        {"version 4 as built", {"4.5.4 community", "256000", "PBKDF2_HMAC_SHA512", "0"}, false},
        {"version 4 set to version 3", {"4.5.4 community", "64000", "PBKDF2_HMAC_SHA1", "0"}, true},
        {"version 4 with a plain header", {"4.5.4 community", "64000", "PBKDF2_HMAC_SHA1", "32"}, false},
        {"version 4 naming no algorithm", {"4.5.4 community", "64000", "", ""}, false},
        {"version 2", {"2.2.1", "64000", "", ""}, false},
        {"no answers", {"", "", "", ""}, false},
        {"rounds not a number", {"3.4.1", "64000 ronden", "", ""}, false},
    };
    // Version 2, empty answers and rounds that are not a bare number all fall back to the
    // password.
    for (const auto &c : cases)
        EXPECT_EQ(c.Kdf.MatchesOwnDerivation(), c.Matches) << c.Name;
}

TEST_F(SqlCipherFileTest, LibraryThatDerivesOtherwiseOpensWithThePassword)
{
    const QString password = QStringLiteral("sleutel");
    MakeEncryptedDatabase(password);
    TSqlCipherDatabase db;
    // SetKdf replaces the settings reported by the library, so a library that derives keys
    // otherwise is simulated without loading one.
    db.SetKdf({"4.5.4 community", "256000", "PBKDF2_HMAC_SHA512", "0"});
    db.Open(FPath, password);
    // With mismatching settings the password is handed on and nothing is derived, yet the file
    // still opens.
    EXPECT_EQ(db.OpenedWith(), TSqlOpenedWith::Password);
    EXPECT_EQ(db.KeyDerivations(), 0);
    EXPECT_EQ(CountRows(db, QStringLiteral("soort")), 3);
}

TEST_F(SqlCipherFileTest, OpenFailuresSayWhichFileAndWhy)
{
    MakeEncryptedDatabase(QStringLiteral("goed"));
    struct TCase
    {
        const char *Name;
        QString File;
        QString Key;
        QString Expected; // part of the message
    };
    // Each case gives a file, a key and part of the expected message; the file name must also be
    // in the message.
    const TCase cases[] = {
        {"wrong key", FPath, QStringLiteral("fout"), QStringLiteral("file is encrypted or is not a database")},
        {"no key", FPath, QString(), QStringLiteral("file is encrypted or is not a database")},
        {"missing file", FDir.filePath(QStringLiteral("weg.db3")), QStringLiteral("goed"),
         QStringLiteral("unable to open database file")},
    };
    for (const TCase &c : cases) {
        TSqlCipherDatabase db;
        const QString message = MessageOf([&] { db.Open(c.File, c.Key); });
        EXPECT_TRUE(message.contains(c.File)) << c.Name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.Expected)) << c.Name << ": " << message.toStdString();
        // A failed Open leaves the object without a connection.
        EXPECT_FALSE(db.Connected()) << c.Name;
    }
    // Only the missing-file case could create weg.db3; it must still not exist after the loop.
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("weg.db3"))))
        << "opening must not create a missing database";
}

TEST_F(SqlCipherFileTest, QueryOnClosedConnectionReconnectsWithTheSameKey)
{
    MakePlainDatabase();
    TSqlCipherDatabase db;
    db.Open(FPath, QString());
    db.Rekey(QStringLiteral("sleutel"));
    // Prepared before Close, so it belongs to a connection that no longer exists when it steps.
    TSqlStatement stale = db.Prepare(QStringLiteral("SELECT naam FROM soort"));
    db.Close();
    EXPECT_FALSE(db.Connected());

    // A statement of the closed connection fails cleanly instead of touching a freed handle.
    EXPECT_FALSE(MessageOf([&] { stale.Step(); }).isEmpty());

    // Querying the closed object reconnects it to the same file with the key given by Rekey.
    EXPECT_EQ(CountRows(db, QStringLiteral("soort")), 3);
    EXPECT_TRUE(db.Connected());
    db.Close();
    // Connect reconnects without a query, using the file name kept from the last Open.
    db.Connect();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.FileName(), FPath);

    TSqlCipherDatabase fresh;
    // An object that was never opened has no file name to reconnect to, so Prepare throws.
    EXPECT_FALSE(MessageOf([&] { fresh.Prepare(QStringLiteral("SELECT 1")); }).isEmpty())
        << "a connection that never had a file cannot reconnect";
}

TEST_F(SqlCipherFileTest, RekeyInsideATransactionIsRefusedAndChangesNothing)
{
    MakePlainDatabase();
    TSqlCipherDatabase db;
    db.Open(FPath, QString());
    db.BeginTransaction();
    // Rekey inside an open transaction throws before touching the file.
    EXPECT_THROW(db.Rekey(QStringLiteral("k")), EKorvalenError);
    db.Rollback();
    db.Close();
    EXPECT_FALSE(TSqlCipherDatabase::IsEncryptedFile(FPath));
    // Neither the file is encrypted nor the side file left after the refused Rekey.
    EXPECT_FALSE(QFile::exists(FPath + QStringLiteral(".rekey.tmp")));
}

TEST(SqlCipherFileHeader, PlainHeaderDecidesAndEmptyFileIsPlain)
{
    QTemporaryDir dir;
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
        bool Encrypted;
    };
    // Only a file starting with "SQLite format 3" and a NUL, or an empty file, counts as plain;
    // every other byte pattern, including one too short for the header, counts as encrypted.
    const TCase cases[] = {
        {"plain header", QByteArray("SQLite format 3\0rest", 20), false},
        {"empty file", QByteArray(), false},
        {"random bytes", QByteArray(64, '\x5a'), true},
        {"header without its NUL", QByteArray("SQLite format 3 rest"), true},
        {"too short", QByteArray("SQLite"), true},
    };
    for (const TCase &c : cases) {
        // Each case is written to a file named after the case, so the files do not overwrite each
        // other.
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        f.close();
        EXPECT_EQ(TSqlCipherDatabase::IsEncryptedFile(path), c.Encrypted) << c.Name;
    }
    // A missing file is neither plain nor encrypted: IsEncryptedFile throws instead of answering.
    EXPECT_THROW(TSqlCipherDatabase::IsEncryptedFile(dir.filePath(QStringLiteral("none"))),
                 EKorvalenError);
}

// --- statements ------------------------------------------------------------------------

class SqlCipherStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TSqlCipherDatabase::LibraryAvailable());
        ASSERT_TRUE(FDir.isValid());
        // Every statement test runs on an encrypted database created with key "k", with two rows
        // in x, the second with a NULL w.
        FDb.Open(FDir.filePath(QStringLiteral("s.db3")), QStringLiteral("k"), true);
        FDb.Exec(QStringLiteral("CREATE TABLE x (nummer INTEGER, naam TEXT, w REAL);"
                                "INSERT INTO x VALUES (1, 'Riet', 2.5), (2, 'Zegge', NULL);"));
    }
    QTemporaryDir FDir;
    TSqlCipherDatabase FDb;
};

TEST_F(SqlCipherStatementTest, BoundValuesComeBackWithTheirTypes)
{
    FDb.Exec(QStringLiteral("CREATE TABLE t (v)"));
    TSqlStatement insert = FDb.Prepare(QStringLiteral("INSERT INTO t VALUES (?)"));
    ASSERT_EQ(insert.ParameterCount(), 1);
    const QString text = QStringLiteral("Caltha palustris 'dotter' \u00eb");
    // 2^40 is 1099511627776, beyond an int's range, so ColumnInt64 returns it and ColumnInt throws
    // rather than cut it short.
    const int64_t big = int64_t(1) << 40;
    insert.BindInt(1, big);
    insert.Step();
    // Reset after each Step lets the same statement run again with a new value bound to the same
    // parameter.
    insert.Reset();
    insert.BindDouble(1, 0.1);
    insert.Step();
    insert.Reset();
    insert.BindText(1, text);
    insert.Step();
    insert.Reset();
    insert.BindNull(1);
    insert.Step();
    insert.Reset();
    insert.BindText(1, QString()); // a null QString is the empty text, not NULL
    insert.Step();

    TSqlStatement q = FDb.Prepare(QStringLiteral("SELECT v FROM t ORDER BY rowid"));
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnType(0), TSqlColumnType::ctInteger);
    EXPECT_EQ(q.ColumnInt64(0), big);
    EXPECT_THROW(q.ColumnInt(0), EKorvalenError) << "2^40 does not fit an int";
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnType(0), TSqlColumnType::ctFloat);
    EXPECT_EQ(q.ColumnDouble(0), 0.1);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnType(0), TSqlColumnType::ctText);
    EXPECT_EQ(q.ColumnText(0), text);
    ASSERT_TRUE(q.Step());
    EXPECT_TRUE(q.IsNull(0));
    // A NULL reads as empty text, so IsNull is the only way to tell it from an empty string.
    EXPECT_TRUE(q.ColumnText(0).isEmpty());
    ASSERT_TRUE(q.Step());
    // The null QString bound above comes back as text, not as NULL.
    EXPECT_EQ(q.ColumnType(0), TSqlColumnType::ctText);
    EXPECT_FALSE(q.Step());
    EXPECT_THROW(q.ColumnText(0), EKorvalenError) << "no row after the last one";
    // Parameters count from 1 and this statement has one, so index 2 throws.
    EXPECT_THROW(insert.BindInt(2, 1), EKorvalenError) << "there is no second parameter";
}

TEST_F(SqlCipherStatementTest, BoundSpeciesNumberCannotChangeTheStatement)
{
    const QString hostile = QStringLiteral("1'; DROP TABLE x; --");
    TSqlStatement q = FDb.Prepare(QStringLiteral("SELECT naam FROM x WHERE nummer = ?"));
    // The whole string is one bound value, compared with the nummer column, and matches no row.
    q.BindText(1, hostile);
    EXPECT_FALSE(q.Step());
    q.Reset();
    q.BindInt(1, 1);
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnText(0), QStringLiteral("Riet"));

    TSqlStatement count = FDb.Prepare(QStringLiteral("SELECT count(*) FROM x"));
    ASSERT_TRUE(count.Step());
    // Both rows are still there, so no DROP ran.
    EXPECT_EQ(count.ColumnInt(0), 2);
}

TEST_F(SqlCipherStatementTest, QuotingHelpersDoubleTheirQuoteCharacter)
{
    // Each helper wraps its argument in its own quote character and doubles that character inside
    // it, e.g. it's becomes 'it''s'.
    EXPECT_EQ(TSqlCipherDatabase::QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(TSqlCipherDatabase::QuoteLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    // A quoted name with a quote and a semicolon inside is one strange name, not two statements.
    FDb.Exec(QStringLiteral("CREATE TABLE %1 (a)")
                 .arg(TSqlCipherDatabase::QuoteIdentifier(QStringLiteral("x\"; DROP TABLE x; --"))));
    TSqlStatement count = FDb.Prepare(QStringLiteral("SELECT count(*) FROM x"));
    EXPECT_TRUE(count.Step());
}

TEST_F(SqlCipherStatementTest, ErrorsCarrySqliteTextAndTheStatement)
{
    const QString syntax = MessageOf([&] { FDb.Prepare(QStringLiteral("SELEKT 1")); });
    // The error text gives SQLite's reason and the statement that caused it.
    EXPECT_TRUE(syntax.contains(QStringLiteral("syntax error"))) << syntax.toStdString();
    EXPECT_TRUE(syntax.contains(QStringLiteral("SELEKT 1")));

    const QString noTable = MessageOf([&] { FDb.Exec(QStringLiteral("DELETE FROM geen_tabel")); });
    EXPECT_TRUE(noTable.contains(QStringLiteral("no such table: geen_tabel"))) << noTable.toStdString();

    // Prepare compiles one statement; a second one would silently never run.
    EXPECT_THROW(FDb.Prepare(QStringLiteral("SELECT 1; DELETE FROM x")), EKorvalenError);
    EXPECT_NO_THROW(FDb.Prepare(QStringLiteral("SELECT 1;")));

    FDb.Exec(QStringLiteral("CREATE UNIQUE INDEX x_nummer ON x (nummer)"));
    TSqlStatement dup = FDb.Prepare(QStringLiteral("INSERT INTO x (nummer) VALUES (1)"));
    // The unique index makes the duplicate fail when the statement runs, at Step, not at Prepare.
    const QString constraint = MessageOf([&] { dup.Step(); });
    EXPECT_TRUE(constraint.contains(QStringLiteral("UNIQUE constraint failed"))) << constraint.toStdString();
}

TEST_F(SqlCipherStatementTest, TransactionsCommitRollBackAndGuardAgainstExceptions)
{
    // A fresh statement for each count, so each call reads the current table.
    auto count = [&] {
        TSqlStatement q = FDb.Prepare(QStringLiteral("SELECT count(*) FROM x"));
        q.Step();
        return q.ColumnInt(0);
    };
    FDb.BeginTransaction();
    EXPECT_TRUE(FDb.InTransaction());
    FDb.Exec(QStringLiteral("DELETE FROM x"));
    FDb.Rollback();
    EXPECT_FALSE(FDb.InTransaction());
    EXPECT_EQ(count(), 2);

    FDb.BeginTransaction();
    FDb.Exec(QStringLiteral("DELETE FROM x WHERE nummer = 1"));
    FDb.Commit();
    EXPECT_EQ(count(), 1);

    try {
        // The guard begins a transaction; when the insert into a missing table throws, the guard
        // is destroyed without Commit and rolls the delete back.
        TSqlTransaction transaction(FDb);
        FDb.Exec(QStringLiteral("DELETE FROM x"));
        FDb.Exec(QStringLiteral("INSERT INTO geen_tabel VALUES (1)"));
        transaction.Commit();
    } catch (const EKorvalenError &) {
    }
    EXPECT_FALSE(FDb.InTransaction());
    EXPECT_EQ(count(), 1) << "the guard rolled the delete back";
    EXPECT_NO_THROW(FDb.Rollback()) << "rollback without a transaction is a no-op";
}

// The program also holds the system SQLite (through GDAL and QGIS), which exports the same
// symbol names. SQLCipher must keep using its own: loaded here globally first, before the
// wrapper's first use when this test runs in a process of its own (as ctest runs it).
TEST(SqlCipherCoexistence, SystemSqliteLoadedGloballyDoesNotCaptureTheWrapper)
{
#ifdef KORVALEN_SANITIZED
    // RTLD_NOLOAD only returns a handle if SQLCipher is already loaded; then the order this test
    // needs is gone, so it is skipped.
    if (void *loaded = dlopen("libsqlcipher.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(loaded);
        GTEST_SKIP() << "SQLCipher was loaded before the system SQLite in this process";
    }
#endif
    // RTLD_GLOBAL makes the system SQLite's symbols visible to libraries loaded after it, the
    // situation the wrapper must withstand.
    void *system = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(system, nullptr) << dlerror();
    // The system library's version is kept to compare with the wrapper's below.
    auto systemVersion = reinterpret_cast<const char *(*)()>(dlsym(system, "sqlite3_libversion"));
    ASSERT_NE(systemVersion, nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.db3"));
#ifdef KORVALEN_SANITIZED
    // The checked build loads SQLCipher without RTLD_DEEPBIND, and beside the system SQLite it
    // would bind to that one's functions: it refuses instead.
    try {
        TSqlCipherDatabase db;
        db.Open(path, QString(), true);
        ADD_FAILURE() << "SQLCipher was loaded beside the system SQLite";
    } catch (const EKorvalenError &e) {
        // Refusing with a message about the checked build counts as passing; the rest of the test
        // does not run in that build.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("gecontroleerde bouw"))) << e.Message().toStdString();
    }
    dlclose(system);
    return;
#endif
    {
        TSqlCipherDatabase db;
        db.Open(path, QString(), true);
        db.Exec(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (42);"));
        // Encrypting and reopening with the key only works if the wrapper calls SQLCipher's
        // functions, not the system SQLite's.
        db.Rekey(QStringLiteral("k"));
    }
    TSqlCipherDatabase db;
    db.Open(path, QStringLiteral("k"));
    TSqlStatement q = db.Prepare(QStringLiteral("SELECT a FROM t"));
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.ColumnInt(0), 42);
    EXPECT_TRUE(TSqlCipherDatabase::IsEncryptedFile(path));
    // Differing version strings show that two separate SQLite libraries are loaded in the process.
    EXPECT_NE(TSqlCipherDatabase::LibraryVersion(), QString::fromLatin1(systemVersion()))
        << "two different SQLite libraries are in the process";
    dlclose(system);
}

} // namespace
