#pragma once
// A writer's finished file damaged just before it is read back, as a failing driver or disk
// would leave it: installed as the read-back's opener for as long as it lives.

#include "VectorReadBack.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <gdal_priv.h>

#include <functional>
#include <utility>

class TReadBackDamage : public IReadBackOpener
{
public:
    using TDamage = std::function<void(const QString &path)>;

    explicit TReadBackDamage(TDamage damage) : FDamage(std::move(damage)) {}

    // A damage to the file's text.
    static TDamage InText(std::function<void(QByteArray &)> damage)
    {
        return [damage](const QString &path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite))
                return;
            QByteArray text = file.readAll();
            damage(text);
            file.resize(0);
            file.write(text);
        };
    }

    GDALDataset *Open(const QString &path, const char *const *drivers) override
    {
        FDamage(path);
        Drivers.clear();
        for (const char *const *driver = drivers; *driver; ++driver)
            Drivers << QString::fromLatin1(*driver);
        return GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                 nullptr, nullptr);
    }

    // The drivers the last file was to be read with.
    QStringList Drivers;

private:
    TDamage FDamage;
    TScopedReadBackOpener FScope{*this};
};
