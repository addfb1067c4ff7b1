#pragma once
// A shapefile is a set of files; a fuzz input carries the whole set: per file, in the order
// .shp, .shx, .dbf, .prj, .cpg, a 4-byte little-endian length and that many bytes (a length
// beyond what is left takes the rest). A file of length 0 is absent. scripts/fuzz.sh packs the
// seeds in the same way.

#include "FuzzSupport.h"

#include <QFile>

#include <algorithm>

namespace FuzzSupport {

// Writes the set under the base name in the private folder and gives the path of its ".shp".
inline QString ShapefileSet(const uint8_t *data, size_t size, const QString &base)
{
    static const char *const extensions[] = {"shp", "shx", "dbf", "prj", "cpg"};
    size_t pos = 0;
    for (const char *extension : extensions) {
        const QString path = Home().filePath(base + QLatin1Char('.') + QLatin1String(extension));
        uint32_t length = 0;
        for (int i = 0; i < 4 && pos < size; ++i, ++pos)
            length |= uint32_t(data[pos]) << (8 * i);
        const size_t take = std::min<size_t>(length, size - pos);
        QFile::remove(path); // nothing of the previous input stays behind
        if (take > 0) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(data + pos), qint64(take)) != qint64(take))
                std::abort();
        }
        pos += take;
    }
    return Home().filePath(base + QStringLiteral(".shp"));
}

} // namespace FuzzSupport
