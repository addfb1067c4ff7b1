/*
 * Checks the header and the first directory sector of an OLE2 compound file and returns, in Dutch,
 * the first defect it finds, or an empty string. In order, it checks the signature, the byte order
 * mark 0xFFFE, major version 3 with 512-byte sectors or version 4 with 4096-byte sectors, and mini
 * sector shift 6. It then checks that the FAT sector count and the 109 header DIFAT entries point
 * inside the file, that the directory's first entry is the root storage, and that no stream in
 * that sector is larger than the file.
 */
#include "CompoundFile.h"

#include <cstdint>
#include <cstring>

namespace {

const unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t FreeSector = 0xFFFFFFFFu;
constexpr int DifatInHeader = 109;
constexpr int Stream = 2;
constexpr int RootStorage = 5;

uint16_t Word(const QByteArray &b, int at)
{
    return uint16_t(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

// Takes a qint64 offset but indexes with int; every caller passes an offset already checked to lie
// inside the file.
uint32_t Long(const QByteArray &b, qint64 at)
{
    const int i = int(at);
    return uint32_t(uchar(b[i])) | uint32_t(uchar(b[i + 1])) << 8 | uint32_t(uchar(b[i + 2])) << 16
           | uint32_t(uchar(b[i + 3])) << 24;
}

} // namespace

QString CompoundFileDefect(const QByteArray &file)
{
    const QString damaged = QStringLiteral("het bestand is beschadigd (%1)");
    if (file.size() < 512 || std::memcmp(file.constData(), Signature, sizeof Signature) != 0)
        return QStringLiteral("het is geen werkmap");
    const uint16_t major = Word(file, 0x1A);
    const uint16_t sectorShift = Word(file, 0x1E);
    if (Word(file, 0x1C) != 0xFFFE || !((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12))
        || Word(file, 0x20) != 6)
        return damaged.arg(QStringLiteral("onbekende opbouw"));

    // Sectors follow a header that takes one sector.
    const qint64 sectorSize = qint64(1) << sectorShift;
    // The number of whole or partial sectors after the header, rounded up: a 1536-byte file with
    // 512-byte sectors gives (1536 - 512 + 511) / 512 = 2, and a 512-byte file gives 0, which is
    // refused just below.
    const qint64 sectors = (qint64(file.size()) - sectorSize + sectorSize - 1) / sectorSize;
    const uint32_t fatSectors = Long(file, 0x2C);
    if (sectors < 1 || fatSectors < 1 || fatSectors > uint64_t(sectors))
        return damaged.arg(QStringLiteral("onmogelijke indeling"));
    for (int k = 0; k < DifatInHeader; ++k) {
        const uint32_t sector = Long(file, 0x4C + 4 * k);
        const bool used = uint32_t(k) < fatSectors;
        // The first fatSectors entries must name a sector inside the file; the rest may also be
        // FreeSector.
        if (used ? sector >= uint64_t(sectors) : (sector != FreeSector && sector >= uint64_t(sectors)))
            return damaged.arg(QStringLiteral("onmogelijke indeling"));
    }
    // The directory starts with the root storage.
    const uint32_t directory = Long(file, 0x30);
    // Sector n starts at (n + 1) × sectorSize because the header fills sector-sized space, so
    // directory sector 0 with 512-byte sectors starts at byte 512.
    const qint64 rootEntry = (qint64(directory) + 1) * sectorSize;
    if (directory >= uint64_t(sectors) || rootEntry + sectorSize > file.size()
        || uchar(file[int(rootEntry + 0x42)]) != RootStorage)
        return damaged.arg(QStringLiteral("geen inhoudsopgave"));
    // No stream of the first directory sector (where the workbook stream stands) is larger than
    // the whole file.
    for (qint64 entry = rootEntry; entry + 128 <= rootEntry + sectorSize; entry += 128) {
        // Directory entries are 128 bytes, 4 per 512-byte sector and 32 per 4096-byte one; byte
        // 0x42 is the object type and 0x78 the low 32 bits of the stream size.
        if (uchar(file[int(entry + 0x42)]) == Stream && Long(file, entry + 0x78) > uint64_t(file.size()))
            return damaged.arg(QStringLiteral("een onderdeel is groter dan het bestand"));
    }
    return QString();
}
