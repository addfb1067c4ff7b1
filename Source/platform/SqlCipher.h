#pragma once
// A connection to an SQLite file encrypted page by page, through SQLCipher loaded at run time.
//
// The process also holds the system SQLite (through QGIS/GDAL), and SQLCipher exports the same
// sqlite3_* symbols: linking both crashes. So libsqlcipher is opened here, and only here, with
// dlopen(RTLD_LOCAL | RTLD_DEEPBIND), which makes it resolve its own symbols first, and every
// function this program needs is taken with dlsym. Nothing else may include an sqlite3 header
// for this library or link it.
//
// DEEPBIND does not work under AddressSanitizer; build the tests without it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TSqlCipherApi;

// How the loaded library derives a file's key from its password when nothing else is asked for,
// in its own answers to the PRAGMAs cipher_version, cipher_default_kdf_iter and, from version 4
// on (empty before), cipher_default_kdf_algorithm and cipher_default_plaintext_header_size.
struct TSqlCipherKdf
{
    QString Version;
    QString Rounds;
    QString Algorithm;
    QString PlaintextHeader;
    // True when they are the settings the key derivation here assumes: PBKDF2 with HMAC-SHA1
    // (named so, or the only choice of version 3), 64,000 rounds, and the salt in the file's
    // first 16 bytes (no plain header before it). The key is 32 bytes in every version.
    bool MatchesOwnDerivation() const;
};

// What opened a connection: no key, the raw key derived here from the password (the fast path),
// or the password itself, from which SQLCipher derives the raw key.
enum class TSqlOpenedWith { NotOpen, NoKey, DerivedKey, Password };

// Kind of value in a result column, as SQLite reports it for the current row.
enum class TSqlColumnType { ctInteger, ctFloat, ctText, ctBlob, ctNull };

// One prepared statement. Move-only; finalised when the last copy goes or when its connection
// is closed (after which every use raises an error instead of touching a freed handle).
class TSqlStatement
{
public:
    TSqlStatement();
    ~TSqlStatement();
    TSqlStatement(TSqlStatement &&) noexcept;
    TSqlStatement &operator=(TSqlStatement &&) noexcept;
    TSqlStatement(const TSqlStatement &) = delete;
    TSqlStatement &operator=(const TSqlStatement &) = delete;

    bool IsValid() const;

    // Parameters are numbered from 1, as in SQLite.
    int ParameterCount() const;
    void BindInt(int index1, int64_t value);
    void BindDouble(int index1, double value);
    void BindText(int index1, const QString &value); // stored as UTF-8; a null QString too is ''
    void BindNull(int index1);

    // True when a row is available; false when the statement is done.
    bool Step();
    // Ready to run again; the bound values stay.
    void Reset();
    void ClearBindings();

    // Columns of the current row, numbered from 0.
    int ColumnCount() const;
    QString ColumnName(int index0) const;
    TSqlColumnType ColumnType(int index0) const;
    bool IsNull(int index0) const;
    int64_t ColumnInt64(int index0) const;
    // Raises an error when the value does not fit a 32-bit integer.
    int ColumnInt(int index0) const;
    // The same check for a value read earlier from the column named columnName.
    static int CheckedInt(int64_t value, const QString &columnName);
    double ColumnDouble(int index0) const;
    QString ColumnText(int index0) const; // from UTF-8; empty for NULL

    struct TImpl;

private:
    friend class TSqlCipherDatabase;
    explicit TSqlStatement(std::shared_ptr<TImpl> impl);
    TImpl &Live() const;
    std::shared_ptr<TImpl> FImpl;
};

class TSqlCipherDatabase
{
public:
    TSqlCipherDatabase();
    ~TSqlCipherDatabase();
    TSqlCipherDatabase(const TSqlCipherDatabase &) = delete;
    TSqlCipherDatabase &operator=(const TSqlCipherDatabase &) = delete;

    // Loads the library on first use. False (with the reason) when it cannot be loaded.
    static bool LibraryAvailable(QString *errorText = nullptr);
    // The SQLCipher library's SQLite version, e.g. "3.15.2".
    static QString LibraryVersion();
    // The loaded library's key derivation, asked once per process.
    static TSqlCipherKdf LibraryKdf();

    // True when the file does not begin with the plain SQLite header "SQLite format 3\0", so it
    // cannot be read without a key. An empty file counts as plain: SQLite treats it as an empty
    // database. Raises an error when the file cannot be read.
    static bool IsEncryptedFile(const QString &fileName);

    // Connects to fileName with key (empty: no key) and checks at once that the key opens it,
    // so a wrong key fails here rather than at the first query. The file must exist unless
    // aCreate is true. Remembers file and key for Connect().
    void Open(const QString &fileName, const QString &key, bool aCreate = false);
    // Connects again with the remembered file and key; nothing when already connected.
    void Connect();
    // Disconnects; open statements are finalised. Nothing when not connected.
    void Close();
    bool Connected() const;
    // What opened the connection in use; NotOpen when there is none.
    TSqlOpenedWith OpenedWith() const { return FOpenedWith; }
    // How many raw keys this connection has derived: one per file and password, so a connection
    // made again to the same file derives none.
    int KeyDerivations() const { return FKeyDerivations; }
    // The key derivation of the library that this connection goes by: LibraryKdf() unless set.
    // Where it is not the one assumed here, every file is opened with its password.
    void SetKdf(const TSqlCipherKdf &kdf) { FKdf = kdf; }

    QString FileName() const { return FFileName; }
    QString Key() const { return FKey; }
    // For the next Connect(); the connection in use is not changed.
    void SetFileName(const QString &fileName) { FFileName = fileName; }
    void SetKey(const QString &key) { FKey = key; }

    // Re-encrypts the whole file with newKey (empty: removes the encryption): copies it into a
    // file beside it keyed with newKey, then renames that over the original in one step, so a
    // failure leaves the original as it was. The connection is open again afterwards, with
    // newKey as its remembered key. Needs a connection (or one it can make).
    void Rekey(const QString &newKey);

    // Both connect first when the connection is closed but a file name is known.
    TSqlStatement Prepare(const QString &sql);
    // Runs one or more statements without results.
    void Exec(const QString &sql);

    void BeginTransaction(); // deferred
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Texts for SQL that cannot take parameters (identifiers, PRAGMA values).
    static QString QuoteIdentifier(const QString &name); // "name" with " doubled
    static QString QuoteLiteral(const QString &text);    // 'text' with ' doubled

    // PBKDF2 with HMAC-SHA1 (nettle's), as SQLCipher 3 derives the key of a file from its
    // password and the salt at the head of the file. rounds and length must be at least 1.
    static QByteArray Pbkdf2Sha1(const QByteArray &password, const QByteArray &salt, int rounds, int length);

private:
    void EnsureConnected();
    void ConnectTo(const QString &fileName, const QString &key, bool aCreate);
    // Opens the connection, keys it with `key` (bytes as sqlite3_key takes them, none when empty)
    // and reads the first page: false with the reason when the key does not open the file.
    bool OpenKeyed(const QString &fileName, const QByteArray &key, int flags, QString &error);
    // The raw key ("x'..'") of an encrypted file for key, derived here from the salt at its head;
    // empty when the file is no encrypted file, or when the library derives keys otherwise.
    QByteArray DerivedKey(const QString &fileName, const QString &key);
    void Check(int rc, const QString &what) const;
    QString ErrorText() const;

    const TSqlCipherApi *FApi = nullptr;
    void *FDb = nullptr; // sqlite3 *
    QString FFileName;
    QString FKey;
    // The last raw key derived, and the salt and key it was derived from: a connection made
    // again to the same file needs no new derivation.
    QByteArray FDerivedSalt;
    QString FDerivedFrom;
    QByteArray FDerivedKey;
    int FKeyDerivations = 0;
    std::optional<TSqlCipherKdf> FKdf;
    TSqlOpenedWith FOpenedWith = TSqlOpenedWith::NotOpen;
    std::vector<std::weak_ptr<TSqlStatement::TImpl>> FStatements;
};

// Rolls back on destruction unless committed, so an exception never leaves a transaction open.
class TSqlTransaction
{
public:
    explicit TSqlTransaction(TSqlCipherDatabase &db);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction &) = delete;
    TSqlTransaction &operator=(const TSqlTransaction &) = delete;
    void Commit();
    void Rollback();

private:
    TSqlCipherDatabase &FDb;
    bool FOpen = true;
};
