#pragma once
// Where the program keeps a secret (the password of the mapping service): the system's secret
// service through qtkeychain when one answers, and nowhere otherwise. A secret never goes into
// the settings file. The tests install an in-memory store instead.

#include "ScopedInstall.h"

#include <QString>

class ISecretStore
{
public:
    virtual ~ISecretStore() = default;
    // The stored secret; empty when there is none or the store does not answer.
    virtual QString Read(const QString &key) = 0;
    // False when the store does not answer: the secret is then not kept anywhere.
    virtual bool Write(const QString &key, const QString &secret) = 0;
    virtual bool Remove(const QString &key) = 0;
};

// The store in use: the system's secret service unless another one is installed.
ISecretStore &SecretStore();
// Installs a store (not owned); nullptr returns to the system's secret service.
void SetSecretStore(ISecretStore *store);

// Installs a store for the lifetime of this object and puts the previous one back.
class TScopedSecretStore : public TScopedInstall<ISecretStore *>
{
public:
    explicit TScopedSecretStore(ISecretStore &store);
};
