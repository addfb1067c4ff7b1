// Fuzz entry for the ArcView legend reader: any bytes as a legend file. The reader must either
// read them or throw its own error; a crash, a hang or an out-of-range access is a finding.
#include "Avl.h"
#include "KorvalenError.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader takes a file name, so every input goes through one file in a private folder.
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.avl"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        TAvl avl;
        avl.Read(path);
    } catch (const EKorvalenError &) {
    }
    return 0;
}
