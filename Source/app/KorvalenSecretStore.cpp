#include "KorvalenSecretStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace {

const QString ServiceName = QStringLiteral("Korvalen");

// A secret service that is there answers at once; one that hangs must not hold the program.
constexpr int JobTimeoutMs = 10000;

// The system's secret service. Its jobs are asynchronous; each one runs in a local event loop
// that ignores user input. Without a service every job fails and nothing is kept: the
// plain-file fallback of qtkeychain stays off.
class TKeychainSecretStore : public ISecretStore
{
public:
    QString Read(const QString &key) override
    {
        auto *job = new QKeychain::ReadPasswordJob(ServiceName);
        job->setKey(key);
        QString secret;
        Run(job, [&secret](QKeychain::Job *done) {
            secret = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        });
        return secret;
    }

    bool Write(const QString &key, const QString &secret) override
    {
        auto *job = new QKeychain::WritePasswordJob(ServiceName);
        job->setKey(key);
        job->setTextData(secret);
        return Run(job, [](QKeychain::Job *) {});
    }

    bool Remove(const QString &key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(ServiceName);
        job->setKey(key);
        return Run(job, [](QKeychain::Job *) {});
    }

private:
    template <typename Fn> static bool Run(QKeychain::Job *job, Fn &&onSuccess)
    {
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        QPointer<QKeychain::Job> guard(job);
        QEventLoop loop;
        bool ok = false;
        bool finished = false;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
            finished = true;
            ok = done->error() == QKeychain::NoError;
            if (ok)
                onSuccess(done);
            loop.quit();
        });
        QTimer::singleShot(JobTimeoutMs, &loop, &QEventLoop::quit);
        job->start();
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A job still running when the time is up deletes itself later; nobody listens then.
        if (!finished && guard)
            QObject::disconnect(guard, nullptr, &loop, nullptr);
        return ok;
    }
};

ISecretStore &DefaultStore()
{
    static TKeychainSecretStore keychain;
    return keychain;
}

ISecretStore *Installed = nullptr;

} // namespace

ISecretStore &SecretStore()
{
    return Installed ? *Installed : DefaultStore();
}

void SetSecretStore(ISecretStore *store)
{
    Installed = store;
}

TScopedSecretStore::TScopedSecretStore(ISecretStore &store) : TScopedInstall(Installed, &store) {}
