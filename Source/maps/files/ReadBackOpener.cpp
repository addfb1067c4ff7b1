/*
 * Opens a saved file straight from the disk for the read-back, through GDAL as a read-only vector
 * data set or as a plain QFile for its bytes.
 */
#include "ReadBackOpener.h"

#include <QFile>

#include <gdal_priv.h>

namespace {

class TDiskReadBackOpener : public IReadBackOpener
{
public:
    GDALDataset *OpenDataset(const QString &path, const char *const *drivers) override
    {
        return GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                 nullptr, nullptr);
    }

    std::unique_ptr<QIODevice> OpenFile(const QString &path) override
    {
        auto file = std::make_unique<QFile>(path);
        // A failed open is not reported here; the caller gets back a device that is not open.
        file->open(QIODevice::ReadOnly);
        return file;
    }
};

} // namespace

IReadBackOpener &DiskReadBackOpener()
{
    // One instance for the whole program, made on the first call.
    static TDiskReadBackOpener disk;
    return disk;
}
