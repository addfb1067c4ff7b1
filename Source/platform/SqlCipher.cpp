#include "SqlCipher.h"

#include "KorvalenError.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <limits>

#include <nettle/pbkdf2.h>

// The few declarations of the SQLite C interface that this file needs, written out here so that
// no sqlite3.h is included: the handles stay opaque (void *) and every function is reached
// through a pointer taken from the run-time loaded library.
namespace {

const char *const SqlCipherLibraryName = "libsqlcipher.so.0";

constexpr int SQLITE_OK = 0;
constexpr int SQLITE_ROW = 100;
constexpr int SQLITE_DONE = 101;
constexpr int SQLITE_INTEGER = 1;
constexpr int SQLITE_FLOAT = 2;
constexpr int SQLITE_TEXT = 3;
constexpr int SQLITE_BLOB = 4;
constexpr int SQLITE_OPEN_READWRITE = 0x00000002;
constexpr int SQLITE_OPEN_CREATE = 0x00000004;
// How SQLCipher 3 keys a file from a password: PBKDF2 with HMAC-SHA1 of the password and the
// file's first 16 bytes (the salt) gives the 32-byte key of AES-256.
constexpr int SqlCipherSaltBytes = 16;
constexpr int SqlCipherKdfRounds = 64000;
constexpr int SqlCipherKeyBytes = 32;
const char *const SqlCipherKdfAlgorithm = "PBKDF2_HMAC_SHA1";
// SQLITE_TRANSIENT: SQLite copies a bound text before the call returns.
void (*const SqliteTransient)(void *) = reinterpret_cast<void (*)(void *)>(-1);

} // namespace

struct TSqlCipherApi
{
    int (*open_v2)(const char *, void **, int, const char *) = nullptr;
    int (*close_v2)(void *) = nullptr;
    int (*key)(void *, const void *, int) = nullptr;
    const char *(*errmsg)(void *) = nullptr;
    int (*prepare_v2)(void *, const char *, int, void **, const char **) = nullptr;
    int (*step)(void *) = nullptr;
    int (*finalize)(void *) = nullptr;
    int (*reset)(void *) = nullptr;
    int (*clear_bindings)(void *) = nullptr;
    int (*bind_parameter_count)(void *) = nullptr;
    int (*bind_int64)(void *, int, long long) = nullptr;
    int (*bind_double)(void *, int, double) = nullptr;
    int (*bind_text)(void *, int, const char *, int, void (*)(void *)) = nullptr;
    int (*bind_null)(void *, int) = nullptr;
    int (*column_count)(void *) = nullptr;
    const char *(*column_name)(void *, int) = nullptr;
    int (*column_type)(void *, int) = nullptr;
    long long (*column_int64)(void *, int) = nullptr;
    double (*column_double)(void *, int) = nullptr;
    const unsigned char *(*column_text)(void *, int) = nullptr;
    int (*column_bytes)(void *, int) = nullptr;
    int (*exec)(void *, const char *, int (*)(void *, int, char **, char **), void *,
                char **) = nullptr;
    void (*free)(void *) = nullptr;
    int (*get_autocommit)(void *) = nullptr;
    void *(*db_handle)(void *) = nullptr;
    const char *(*libversion)() = nullptr;
};

namespace {

struct TLoadedApi
{
    TSqlCipherApi Api;
    QString Error; // empty when loaded
};

template <typename F>
bool Resolve(void *handle, const char *name, F &target, QString &error)
{
    void *symbol = dlsym(handle, name);
    if (!symbol) {
        error = QStringLiteral("Functie '%1' ontbreekt in '%2'")
                    .arg(QString::fromLatin1(name), QString::fromLatin1(SqlCipherLibraryName));
        return false;
    }
    target = reinterpret_cast<F>(symbol);
    return true;
}

TLoadedApi LoadApi()
{
    TLoadedApi loaded;
    // The handle is kept for the life of the process: statements and connections may outlive
    // any single owner, and unloading a library with OpenSSL inside is not worth the risk.
#ifdef KORVALEN_SANITIZED
    // AddressSanitizer cannot run a library loaded with RTLD_DEEPBIND. Without it SQLCipher
    // binds its own calls to itself only as long as no other SQLite is in the process: the
    // checked builds load no map code, and refuse the library when one is there anyway.
    if (void *other = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(other);
        loaded.Error = QStringLiteral("De SQLCipher-bibliotheek '%1' kan in deze gecontroleerde bouw niet naast "
                                      "de gewone SQLite worden geladen")
                           .arg(QString::fromLatin1(SqlCipherLibraryName));
        return loaded;
    }
    void *handle = dlopen(SqlCipherLibraryName, RTLD_NOW | RTLD_LOCAL);
#else
    void *handle = dlopen(SqlCipherLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
#endif
    if (!handle) {
        const char *why = dlerror();
        loaded.Error = QStringLiteral("De SQLCipher-bibliotheek '%1' kan niet worden geladen: %2")
                           .arg(QString::fromLatin1(SqlCipherLibraryName),
                                QString::fromLocal8Bit(why ? why : ""));
        return loaded;
    }
    TSqlCipherApi &a = loaded.Api;
    QString &e = loaded.Error;
    const bool ok = Resolve(handle, "sqlite3_open_v2", a.open_v2, e)
        && Resolve(handle, "sqlite3_close_v2", a.close_v2, e)
        && Resolve(handle, "sqlite3_key", a.key, e)
        && Resolve(handle, "sqlite3_errmsg", a.errmsg, e)
        && Resolve(handle, "sqlite3_prepare_v2", a.prepare_v2, e)
        && Resolve(handle, "sqlite3_step", a.step, e)
        && Resolve(handle, "sqlite3_finalize", a.finalize, e)
        && Resolve(handle, "sqlite3_reset", a.reset, e)
        && Resolve(handle, "sqlite3_clear_bindings", a.clear_bindings, e)
        && Resolve(handle, "sqlite3_bind_parameter_count", a.bind_parameter_count, e)
        && Resolve(handle, "sqlite3_bind_int64", a.bind_int64, e)
        && Resolve(handle, "sqlite3_bind_double", a.bind_double, e)
        && Resolve(handle, "sqlite3_bind_text", a.bind_text, e)
        && Resolve(handle, "sqlite3_bind_null", a.bind_null, e)
        && Resolve(handle, "sqlite3_column_count", a.column_count, e)
        && Resolve(handle, "sqlite3_column_name", a.column_name, e)
        && Resolve(handle, "sqlite3_column_type", a.column_type, e)
        && Resolve(handle, "sqlite3_column_int64", a.column_int64, e)
        && Resolve(handle, "sqlite3_column_double", a.column_double, e)
        && Resolve(handle, "sqlite3_column_text", a.column_text, e)
        && Resolve(handle, "sqlite3_column_bytes", a.column_bytes, e)
        && Resolve(handle, "sqlite3_exec", a.exec, e)
        && Resolve(handle, "sqlite3_free", a.free, e)
        && Resolve(handle, "sqlite3_get_autocommit", a.get_autocommit, e)
        && Resolve(handle, "sqlite3_db_handle", a.db_handle, e)
        && Resolve(handle, "sqlite3_libversion", a.libversion, e);
    if (!ok)
        dlclose(handle);
    return loaded;
}

const TLoadedApi &LoadedApi()
{
    static const TLoadedApi loaded = LoadApi();
    return loaded;
}

const TSqlCipherApi *Api()
{
    const TLoadedApi &loaded = LoadedApi();
    if (!loaded.Error.isEmpty())
        throw EKorvalenError(loaded.Error);
    return &loaded.Api;
}

QString FromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

// --- TSqlStatement -----------------------------------------------------------------------

struct TSqlStatement::TImpl
{
    const TSqlCipherApi *Api = nullptr;
    void *Stmt = nullptr; // sqlite3_stmt *
    QString Sql;
    bool HasRow = false;

    ~TImpl() { Finalize(); }
    void Finalize()
    {
        if (Stmt)
            Api->finalize(Stmt);
        Stmt = nullptr;
        HasRow = false;
    }
    QString Error() const { return FromUtf8(Api->errmsg(Api->db_handle(Stmt))); }
    [[noreturn]] void Fail(const QString &what) const
    {
        throw EKorvalenError(QStringLiteral("%1: %2\n%3").arg(what, Error(), Sql));
    }
    void CheckBind(int rc, int index1) const
    {
        if (rc != SQLITE_OK)
            Fail(QStringLiteral("Parameter %1 kan niet worden gezet").arg(index1));
    }
    void CheckColumn(int index0) const
    {
        if (!HasRow)
            throw EKorvalenError(QStringLiteral("Geen rij beschikbaar\n%1").arg(Sql));
        if (index0 < 0 || index0 >= Api->column_count(Stmt))
            throw EKorvalenError(
                QStringLiteral("Kolom %1 bestaat niet in het resultaat\n%2").arg(index0).arg(Sql));
    }
};

TSqlStatement::TSqlStatement() = default;
TSqlStatement::TSqlStatement(std::shared_ptr<TImpl> impl) : FImpl(std::move(impl)) {}
TSqlStatement::~TSqlStatement() = default;
TSqlStatement::TSqlStatement(TSqlStatement &&) noexcept = default;
TSqlStatement &TSqlStatement::operator=(TSqlStatement &&) noexcept = default;

bool TSqlStatement::IsValid() const
{
    return FImpl && FImpl->Stmt;
}

TSqlStatement::TImpl &TSqlStatement::Live() const
{
    if (!FImpl)
        throw EKorvalenError(QStringLiteral("Geen voorbereide SQL-opdracht"));
    if (!FImpl->Stmt)
        throw EKorvalenError(
            QStringLiteral("De SQL-opdracht is gesloten met haar verbinding\n%1").arg(FImpl->Sql));
    return *FImpl;
}

int TSqlStatement::ParameterCount() const
{
    TImpl &s = Live();
    return s.Api->bind_parameter_count(s.Stmt);
}

void TSqlStatement::BindInt(int index1, int64_t value)
{
    TImpl &s = Live();
    s.CheckBind(s.Api->bind_int64(s.Stmt, index1, static_cast<long long>(value)), index1);
}

void TSqlStatement::BindDouble(int index1, double value)
{
    TImpl &s = Live();
    s.CheckBind(s.Api->bind_double(s.Stmt, index1, value), index1);
}

void TSqlStatement::BindText(int index1, const QString &value)
{
    TImpl &s = Live();
    // QByteArray::constData() is never null, so an empty text binds '' and not NULL, which
    // matters for ATTACH ... KEY, where NULL would mean "the main database's key".
    const QByteArray utf8 = value.toUtf8();
    s.CheckBind(s.Api->bind_text(s.Stmt, index1, utf8.constData(), utf8.size(), SqliteTransient),
                index1);
}

void TSqlStatement::BindNull(int index1)
{
    TImpl &s = Live();
    s.CheckBind(s.Api->bind_null(s.Stmt, index1), index1);
}

bool TSqlStatement::Step()
{
    TImpl &s = Live();
    const int rc = s.Api->step(s.Stmt);
    s.HasRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return s.HasRow;
    // With prepare_v2 the statement's own error is in the connection; reset keeps it readable.
    const QString error = s.Error();
    s.Api->reset(s.Stmt);
    throw EKorvalenError(
        QStringLiteral("Fout bij het uitvoeren van de SQL-opdracht: %1\n%2").arg(error, s.Sql));
}

void TSqlStatement::Reset()
{
    TImpl &s = Live();
    s.HasRow = false;
    s.Api->reset(s.Stmt); // its code repeats the last step's error, which Step already raised
}

void TSqlStatement::ClearBindings()
{
    TImpl &s = Live();
    s.Api->clear_bindings(s.Stmt);
}

int TSqlStatement::ColumnCount() const
{
    TImpl &s = Live();
    return s.Api->column_count(s.Stmt);
}

QString TSqlStatement::ColumnName(int index0) const
{
    TImpl &s = Live();
    if (index0 < 0 || index0 >= s.Api->column_count(s.Stmt))
        throw EKorvalenError(
            QStringLiteral("Kolom %1 bestaat niet in het resultaat\n%2").arg(index0).arg(s.Sql));
    return FromUtf8(s.Api->column_name(s.Stmt, index0));
}

TSqlColumnType TSqlStatement::ColumnType(int index0) const
{
    TImpl &s = Live();
    s.CheckColumn(index0);
    switch (s.Api->column_type(s.Stmt, index0)) {
    case SQLITE_INTEGER:
        return TSqlColumnType::ctInteger;
    case SQLITE_FLOAT:
        return TSqlColumnType::ctFloat;
    case SQLITE_TEXT:
        return TSqlColumnType::ctText;
    case SQLITE_BLOB:
        return TSqlColumnType::ctBlob;
    default:
        return TSqlColumnType::ctNull;
    }
}

bool TSqlStatement::IsNull(int index0) const
{
    return ColumnType(index0) == TSqlColumnType::ctNull;
}

int64_t TSqlStatement::ColumnInt64(int index0) const
{
    TImpl &s = Live();
    s.CheckColumn(index0);
    return static_cast<int64_t>(s.Api->column_int64(s.Stmt, index0));
}

int TSqlStatement::ColumnInt(int index0) const
{
    const int64_t value = ColumnInt64(index0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return CheckedInt(value, ColumnName(index0));
    return static_cast<int>(value);
}

int TSqlStatement::CheckedInt(int64_t value, const QString &columnName)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw EKorvalenError(QStringLiteral("Waarde %1 in kolom %2 past niet in een geheel getal")
                                 .arg(value)
                                 .arg(columnName));
    return static_cast<int>(value);
}

double TSqlStatement::ColumnDouble(int index0) const
{
    TImpl &s = Live();
    s.CheckColumn(index0);
    return s.Api->column_double(s.Stmt, index0);
}

QString TSqlStatement::ColumnText(int index0) const
{
    TImpl &s = Live();
    s.CheckColumn(index0);
    const unsigned char *text = s.Api->column_text(s.Stmt, index0);
    if (!text)
        return QString();
    // column_bytes after column_text gives the length of the UTF-8 form just produced.
    const int bytes = s.Api->column_bytes(s.Stmt, index0);
    return QString::fromUtf8(reinterpret_cast<const char *>(text), bytes);
}

// --- TSqlCipherDatabase ------------------------------------------------------------------

TSqlCipherDatabase::TSqlCipherDatabase() = default;

TSqlCipherDatabase::~TSqlCipherDatabase()
{
    Close();
}

bool TSqlCipherDatabase::LibraryAvailable(QString *errorText)
{
    const TLoadedApi &loaded = LoadedApi();
    if (errorText)
        *errorText = loaded.Error;
    return loaded.Error.isEmpty();
}

QString TSqlCipherDatabase::LibraryVersion()
{
    return FromUtf8(Api()->libversion());
}

namespace {

// The library's one-row answer to a PRAGMA; empty when it gives none (a PRAGMA it does not know).
QString PragmaAnswer(const TSqlCipherApi &api, void *db, const char *pragma)
{
    void *stmt = nullptr;
    QString answer;
    if (api.prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK && stmt && api.step(stmt) == SQLITE_ROW)
        answer = FromUtf8(reinterpret_cast<const char *>(api.column_text(stmt, 0))).trimmed();
    if (stmt)
        api.finalize(stmt);
    return answer;
}

TSqlCipherKdf ReadLibraryKdf()
{
    const TSqlCipherApi &api = *Api();
    void *db = nullptr;
    const int rc = api.open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    TSqlCipherKdf kdf;
    if (rc == SQLITE_OK) {
        kdf.Version = PragmaAnswer(api, db, "PRAGMA cipher_version;");
        kdf.Rounds = PragmaAnswer(api, db, "PRAGMA cipher_default_kdf_iter;");
        kdf.Algorithm = PragmaAnswer(api, db, "PRAGMA cipher_default_kdf_algorithm;");
        kdf.PlaintextHeader = PragmaAnswer(api, db, "PRAGMA cipher_default_plaintext_header_size;");
    }
    // Without answers the settings match nothing, and files are opened with their password.
    if (db)
        api.close_v2(db);
    return kdf;
}

} // namespace

bool TSqlCipherKdf::MatchesOwnDerivation() const
{
    bool ok = false;
    const int rounds = Rounds.toInt(&ok);
    if (!ok || rounds != SqlCipherKdfRounds)
        return false;
    if (!PlaintextHeader.isEmpty() && PlaintextHeader != QLatin1String("0"))
        return false;
    if (!Algorithm.isEmpty())
        return Algorithm == QLatin1String(SqlCipherKdfAlgorithm);
    // Before version 4 the library names no algorithm: version 3 has HMAC-SHA1 only.
    const int major = Version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && major == 3;
}

TSqlCipherKdf TSqlCipherDatabase::LibraryKdf()
{
    static const TSqlCipherKdf kdf = ReadLibraryKdf();
    return kdf;
}

bool TSqlCipherDatabase::IsEncryptedFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(QStringLiteral("Database '%1' kan niet worden gelezen: %2")
                                 .arg(fileName, file.errorString()));
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    const QByteArray head = file.read(plainHeader.size());
    if (head.isEmpty() && file.atEnd())
        return false;
    return head != plainHeader;
}

bool TSqlCipherDatabase::Connected() const
{
    return FDb != nullptr;
}

QString TSqlCipherDatabase::ErrorText() const
{
    return FDb ? FromUtf8(FApi->errmsg(FDb)) : QString();
}

void TSqlCipherDatabase::Check(int rc, const QString &what) const
{
    if (rc != SQLITE_OK)
        throw EKorvalenError(QStringLiteral("%1: %2").arg(what, ErrorText()));
}

void TSqlCipherDatabase::Open(const QString &fileName, const QString &key, bool aCreate)
{
    Close();
    ConnectTo(fileName, key, aCreate);
}

void TSqlCipherDatabase::Connect()
{
    if (FDb)
        return;
    if (FFileName.isEmpty())
        throw EKorvalenError(QStringLiteral("Geen database opgegeven om mee te verbinden"));
    ConnectTo(FFileName, FKey, false);
}

void TSqlCipherDatabase::EnsureConnected()
{
    Connect();
}

QByteArray TSqlCipherDatabase::Pbkdf2Sha1(const QByteArray &password, const QByteArray &salt, int rounds, int length)
{
    // nettle asserts what it needs rather than reporting it.
    if (rounds < 1 || length < 1)
        throw EKorvalenError(QStringLiteral("Sleutelafleiding met %1 ronden en %2 bytes is niet mogelijk")
                                 .arg(rounds)
                                 .arg(length));
    QByteArray key(length, Qt::Uninitialized);
    pbkdf2_hmac_sha1(size_t(password.size()), reinterpret_cast<const uint8_t *>(password.constData()),
                     unsigned(rounds), size_t(salt.size()), reinterpret_cast<const uint8_t *>(salt.constData()),
                     size_t(length), reinterpret_cast<uint8_t *>(key.data()));
    return key;
}

QByteArray TSqlCipherDatabase::DerivedKey(const QString &fileName, const QString &key)
{
    if (!(FKdf ? *FKdf : LibraryKdf()).MatchesOwnDerivation())
        return QByteArray();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray salt = file.read(SqlCipherSaltBytes);
    if (salt.size() != SqlCipherSaltBytes || salt == QByteArray("SQLite format 3\0", SqlCipherSaltBytes))
        return QByteArray();
    if (salt != FDerivedSalt || key != FDerivedFrom) {
        const QByteArray derived = Pbkdf2Sha1(key.toUtf8(), salt, SqlCipherKdfRounds, SqlCipherKeyBytes);
        FDerivedKey = "x'" + derived.toHex() + "'";
        FDerivedSalt = salt;
        FDerivedFrom = key;
        ++FKeyDerivations;
    }
    return FDerivedKey;
}

bool TSqlCipherDatabase::OpenKeyed(const QString &fileName, const QByteArray &key, int flags, QString &error)
{
    void *db = nullptr;
    const int rc = FApi->open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = db ? FromUtf8(FApi->errmsg(db)) : QStringLiteral("geen geheugen");
        if (db)
            FApi->close_v2(db);
        throw EKorvalenError(
            QStringLiteral("Database '%1' kan niet worden geopend: %2").arg(fileName, reason));
    }
    FDb = db;
    try {
        // sqlite3_key takes the key as bytes, so it needs no quoting in a PRAGMA.
        if (!key.isEmpty())
            Check(FApi->key(FDb, key.constData(), key.size()),
                  QStringLiteral("Sleutel van database '%1' kan niet worden gezet").arg(fileName));
        // SQLCipher reads (and so checks the key against) the first page only when asked for
        // something; ask now, so a wrong key or a foreign file fails at the open.
        void *stmt = nullptr;
        int stepRc = FApi->prepare_v2(FDb, "SELECT count(*) FROM sqlite_master;", -1, &stmt, nullptr);
        if (stepRc == SQLITE_OK) {
            stepRc = FApi->step(stmt);
            if (stepRc == SQLITE_ROW)
                stepRc = SQLITE_OK;
        }
        error = ErrorText();
        if (stmt)
            FApi->finalize(stmt);
        if (stepRc == SQLITE_OK)
            return true;
    } catch (...) {
        FApi->close_v2(FDb);
        FDb = nullptr;
        throw;
    }
    FApi->close_v2(FDb);
    FDb = nullptr;
    return false;
}

void TSqlCipherDatabase::ConnectTo(const QString &fileName, const QString &key, bool aCreate)
{
    FApi = Api();
    FFileName = fileName;
    FKey = key;
    // Without CREATE a missing file is an error instead of a new empty database.
    const int flags = SQLITE_OPEN_READWRITE | (aCreate ? SQLITE_OPEN_CREATE : 0);
    QString error;
    // An encrypted file is first opened with its key derived here: SQLCipher would derive it
    // from the password itself, at three times the cost, on every connection. A file whose key
    // is derived otherwise (other rounds, another hash) is then opened with the password, as
    // always, and a wrong password fails there with SQLCipher's own words.
    if (!key.isEmpty()) {
        const QByteArray derived = DerivedKey(fileName, key);
        if (!derived.isEmpty() && OpenKeyed(fileName, derived, flags, error)) {
            FOpenedWith = TSqlOpenedWith::DerivedKey;
            return;
        }
    }
    if (!OpenKeyed(fileName, key.toUtf8(), flags, error))
        throw EKorvalenError(QStringLiteral("Database '%1' kan niet worden geopend%2: %3")
                                 .arg(fileName,
                                      key.isEmpty() ? QStringLiteral(" zonder sleutel")
                                                    : QStringLiteral(" met deze sleutel"),
                                      error));
    FOpenedWith = key.isEmpty() ? TSqlOpenedWith::NoKey : TSqlOpenedWith::Password;
}

void TSqlCipherDatabase::Close()
{
    if (!FDb)
        return;
    for (const std::weak_ptr<TSqlStatement::TImpl> &weak : FStatements)
        if (std::shared_ptr<TSqlStatement::TImpl> impl = weak.lock())
            impl->Finalize();
    FStatements.clear();
    // Every statement is finalised above, so this closes at once.
    FApi->close_v2(FDb);
    FDb = nullptr;
    FOpenedWith = TSqlOpenedWith::NotOpen;
}

TSqlStatement TSqlCipherDatabase::Prepare(const QString &sql)
{
    EnsureConnected();
    const QByteArray utf8 = sql.toUtf8();
    void *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = FApi->prepare_v2(FDb, utf8.constData(), utf8.size(), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString error = ErrorText();
        if (stmt)
            FApi->finalize(stmt);
        throw EKorvalenError(QStringLiteral("Fout in SQL-opdracht: %1\n%2").arg(error, sql));
    }
    // Only the first statement is compiled; anything after it would silently never run.
    const QByteArray rest = tail ? QByteArray(tail).trimmed() : QByteArray();
    if (!stmt || (!rest.isEmpty() && rest != ";")) {
        if (stmt)
            FApi->finalize(stmt);
        throw EKorvalenError(
            QStringLiteral("Precies één SQL-opdracht verwacht\n%1").arg(sql));
    }
    auto impl = std::make_shared<TSqlStatement::TImpl>();
    impl->Api = FApi;
    impl->Stmt = stmt;
    impl->Sql = sql;
    // Forget the statements that are gone, so the list does not grow with every query.
    std::vector<std::weak_ptr<TSqlStatement::TImpl>> live;
    for (const auto &weak : FStatements)
        if (!weak.expired())
            live.push_back(weak);
    live.push_back(impl);
    FStatements.swap(live);
    return TSqlStatement(std::move(impl));
}

void TSqlCipherDatabase::Exec(const QString &sql)
{
    EnsureConnected();
    char *message = nullptr;
    const int rc = FApi->exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString error = message ? QString::fromUtf8(message) : ErrorText();
        FApi->free(message);
        throw EKorvalenError(
            QStringLiteral("Fout bij het uitvoeren van de SQL-opdracht: %1\n%2").arg(error, sql));
    }
}

void TSqlCipherDatabase::BeginTransaction()
{
    Exec(QStringLiteral("BEGIN DEFERRED TRANSACTION"));
}

void TSqlCipherDatabase::Commit()
{
    Exec(QStringLiteral("COMMIT TRANSACTION"));
}

void TSqlCipherDatabase::Rollback()
{
    // SQLite may already have rolled back by itself after some errors; then there is nothing
    // left to undo and ROLLBACK would only add a second, misleading error.
    if (InTransaction())
        Exec(QStringLiteral("ROLLBACK TRANSACTION"));
}

bool TSqlCipherDatabase::InTransaction() const
{
    return FDb && FApi->get_autocommit(FDb) == 0;
}

void TSqlCipherDatabase::Rekey(const QString &newKey)
{
    EnsureConnected();
    if (InTransaction())
        throw EKorvalenError(
            QStringLiteral("Versleuteling kan niet worden aangepast tijdens een transactie"));
    const QString target = FFileName;
    const QString temp = target + QStringLiteral(".rekey.tmp");
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    auto fail = [&](const QString &error) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw EKorvalenError(QStringLiteral("Versleuteling van '%1' kan niet worden aangepast: %2")
                                 .arg(target, error));
    };

    {
        // The connection was opened without SQLITE_OPEN_CREATE (a missing database must not be
        // made up), and ATTACH inherits that; an empty file is a valid empty database.
        QFile empty(temp);
        if (!empty.open(QIODevice::WriteOnly))
            fail(empty.errorString());
    }
    try {
        // File name and key as parameters: neither needs quoting. An empty key must be bound
        // as '' (plain copy), never as NULL (which would reuse the main database's key).
        TSqlStatement attach = Prepare(QStringLiteral("ATTACH DATABASE ?1 AS rekeyed KEY ?2"));
        attach.BindText(1, temp);
        attach.BindText(2, newKey);
        attach.Step();
    } catch (const EKorvalenError &e) {
        fail(e.Message());
    }
    try {
        TSqlStatement exporter = Prepare(QStringLiteral("SELECT sqlcipher_export('rekeyed')"));
        exporter.Step();
    } catch (const EKorvalenError &e) {
        try {
            Exec(QStringLiteral("DETACH DATABASE rekeyed"));
        } catch (const EKorvalenError &) {
        }
        fail(e.Message());
    }
    try {
        Exec(QStringLiteral("DETACH DATABASE rekeyed"));
    } catch (const EKorvalenError &e) {
        fail(e.Message());
    }

    const QFile::Permissions permissions = QFileInfo(target).permissions();
    Close();
    QFile::setPermissions(temp, permissions);
    // rename(2) replaces the target in one step: readers see the old file or the new one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
        != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        ConnectTo(target, FKey, false);
        throw EKorvalenError(QStringLiteral("Versleuteling van '%1' kan niet worden aangepast: %2")
                                 .arg(target, error));
    }
    ConnectTo(target, newKey, false);
}

QString TSqlCipherDatabase::QuoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TSqlCipherDatabase::QuoteLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// --- TSqlTransaction ---------------------------------------------------------------------

TSqlTransaction::TSqlTransaction(TSqlCipherDatabase &db) : FDb(db)
{
    FDb.BeginTransaction();
}

TSqlTransaction::~TSqlTransaction()
{
    if (!FOpen)
        return;
    try {
        FDb.Rollback();
    } catch (...) {
        // A destructor must not throw; the connection reports the state on its next use.
    }
}

void TSqlTransaction::Commit()
{
    FDb.Commit();
    FOpen = false;
}

void TSqlTransaction::Rollback()
{
    FOpen = false;
    FDb.Rollback();
}
