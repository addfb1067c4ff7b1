#pragma once
// The secret store of the tests: a map in memory, installed for the lifetime of the object, so
// no test reaches the system's secret service. Answering can be switched off to play a computer
// without a secret service.

#include "KorvalenSecretStore.h"

#include <QMap>

class TMemorySecretStore : public ISecretStore
{
public:
    TMemorySecretStore() : FScope(*this) {}

    QMap<QString, QString> Secrets;
    bool Answers = true; // false: a computer without a secret service

    QString Read(const QString &key) override { return Answers ? Secrets.value(key) : QString(); }
    bool Write(const QString &key, const QString &secret) override
    {
        if (Answers)
            Secrets[key] = secret;
        return Answers;
    }
    bool Remove(const QString &key) override
    {
        if (Answers)
            Secrets.remove(key);
        return Answers;
    }

private:
    TScopedSecretStore FScope;
};
