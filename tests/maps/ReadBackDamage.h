#pragma once
// A writer's finished file damaged just before it is read back, as a failing driver or disk
// would leave it: passed to a save as the read-back's opener.

#include "ReadBackOpener.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <gdal_priv.h>

#include <functional>
#include <memory>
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

    GDALDataset *OpenDataset(const QString &path, const char *const *drivers) override
    {
        FDamage(path);
        Readers.clear();
        for (const char *const *driver = drivers; *driver; ++driver)
            Readers << QString::fromLatin1(*driver);
        return GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                 nullptr, nullptr);
    }

    std::unique_ptr<QIODevice> OpenFile(const QString &path) override
    {
        FDamage(path);
        Readers = QStringList{QStringLiteral("bytes")};
        auto file = std::make_unique<QFile>(path);
        file->open(QIODevice::ReadOnly);
        return file;
    }

    // How the last file was to be read: the GDAL drivers named, or "bytes" for the program's own
    // reader.
    QStringList Readers;

private:
    TDamage FDamage;
};
