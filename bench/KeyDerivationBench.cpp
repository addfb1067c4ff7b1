// What opening the encrypted reference database costs: deriving its key from the password
// (PBKDF2 with HMAC-SHA1, 64,000 rounds, as SQLCipher 3 derives it), and opening a file with a
// key derived afresh, with the password alone (SQLCipher derives the key), and with the key a
// connection derived before.
//
//   build/bench/bench_keyderivation
//   build/bench/bench_keyderivation --benchmark_filter=Open    the opening cases only

#include "SqlCipher.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

const QString kPassword = QStringLiteral("Moerasveen Heidebloem");

// An encrypted database of one small table, made once for every case.
class TEncryptedFile
{
public:
    TEncryptedFile()
    {
        if (!FDir.isValid())
            throw std::runtime_error("no temporary folder");
        FPath = FDir.filePath(QStringLiteral("ref.db3"));
        TSqlCipherDatabase db;
        db.Open(FPath, QString(), true);
        db.Exec(QStringLiteral("CREATE TABLE soort (nummer INTEGER, naam TEXT);"
                               "INSERT INTO soort VALUES (1, 'Riet'), (2, 'Zegge');"));
        db.Rekey(kPassword);
    }
    const QString &Path() const { return FPath; }

private:
    QTemporaryDir FDir;
    QString FPath;
};

const TEncryptedFile &File()
{
    static const TEncryptedFile file;
    return file;
}

void BM_DeriveKey(benchmark::State &state)
{
    const QByteArray password = kPassword.toUtf8();
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    for (auto _ : state)
        benchmark::DoNotOptimize(TSqlCipherDatabase::Pbkdf2Sha1(password, salt, 64000, 32));
}
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond);

// A new connection each time: the key is derived for every opening.
void BM_OpenDerivingTheKey(benchmark::State &state)
{
    const QString path = File().Path();
    for (auto _ : state) {
        TSqlCipherDatabase db;
        db.Open(path, kPassword);
        if (db.OpenedWith() != TSqlOpenedWith::DerivedKey)
            state.SkipWithError("not opened with the key derived here");
    }
}
BENCHMARK(BM_OpenDerivingTheKey)->Unit(benchmark::kMillisecond);

// A new connection each time, told that the library derives keys otherwise: SQLCipher derives
// the key from the password itself, as every opening did before the key was derived here.
void BM_OpenWithThePassword(benchmark::State &state)
{
    const QString path = File().Path();
    for (auto _ : state) {
        TSqlCipherDatabase db;
        db.SetKdf({QStringLiteral("4"), QString(), QString(), QString()});
        db.Open(path, kPassword);
        if (db.OpenedWith() != TSqlOpenedWith::Password)
            state.SkipWithError("not opened with the password");
    }
}
BENCHMARK(BM_OpenWithThePassword)->Unit(benchmark::kMillisecond);

// One connection closed and made again: the key derived the first time serves every later one.
void BM_OpenWithTheCachedKey(benchmark::State &state)
{
    TSqlCipherDatabase db;
    db.Open(File().Path(), kPassword);
    for (auto _ : state) {
        db.Close();
        db.Connect();
    }
    if (db.KeyDerivations() != 1)
        state.SkipWithError("the key was derived again");
}
BENCHMARK(BM_OpenWithTheCachedKey)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
