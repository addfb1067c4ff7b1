#pragma once
// Legacy .xls workbooks for the tests. No Debian program writes .xls, so the files are built byte
// by byte: BIFF8 records, and a compound file around the "Workbook" stream.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace Biff {

inline void Put16(QByteArray &b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void Put32(QByteArray &b, uint32_t v) { Put16(b, uint16_t(v & 0xFFFF)); Put16(b, uint16_t(v >> 16)); }

inline void Record(QByteArray &stream, uint16_t type, const QByteArray &data)
{
    Put16(stream, type);
    Put16(stream, uint16_t(data.size()));
    stream.append(data);
}

inline QByteArray Bof(uint16_t kind)
{
    QByteArray d;
    Put16(d, 0x0600);   // BIFF8
    Put16(d, kind);     // 0x0005 workbook globals, 0x0010 worksheet
    Put16(d, 0x0DBB);
    Put16(d, 0x07CC);
    Put32(d, 0);
    Put32(d, 0x06);
    return d;
}

inline QByteArray CellHead(uint16_t row, uint16_t col)
{
    QByteArray d;
    Put16(d, row);
    Put16(d, col);
    Put16(d, 0x0F);     // the default cell XF
    return d;
}

// A version-3 compound file: header, one FAT sector, one directory sector, then the stream in
// 512-byte sectors. Streams under 4096 bytes would belong in the mini stream, so the workbook
// stream is padded with zero bytes past its last EOF record up to that size.
inline QByteArray CompoundFile(QByteArray stream)
{
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const int streamSectors = (stream.size() + 511) / 512;
    stream.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));

    QByteArray header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.append(QByteArray(16, '\0'));
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9);           // 512-byte sectors
    Put16(header, 6);           // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    Put32(header, 0);           // directory sectors (version 3: 0)
    Put32(header, 1);           // FAT sectors
    Put32(header, 1);           // first directory sector
    Put32(header, 0);
    Put32(header, 4096);        // mini stream cut-off
    Put32(header, 0xFFFFFFFE);  // no mini FAT
    Put32(header, 0);
    Put32(header, 0xFFFFFFFE);  // no DIFAT sectors
    Put32(header, 0);
    Put32(header, 0);           // the FAT is sector 0
    for (int k = 1; k < 109; ++k)
        Put32(header, 0xFFFFFFFF);

    QByteArray fat;
    Put32(fat, 0xFFFFFFFD);     // sector 0: FAT
    Put32(fat, 0xFFFFFFFE);     // sector 1: directory, one sector
    for (int k = 0; k < streamSectors; ++k)
        Put32(fat, k + 1 < streamSectors ? uint32_t(k + 3) : 0xFFFFFFFE);
    while (fat.size() < 512)
        Put32(fat, 0xFFFFFFFF);

    auto entry = [](const QString &name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        QByteArray e;
        for (QChar ch : name)
            Put16(e, ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        Put16(e, name.isEmpty() ? 0 : uint16_t((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));      // black
        Put32(e, 0xFFFFFFFF);   // left sibling
        Put32(e, 0xFFFFFFFF);   // right sibling
        Put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    QByteArray directory;
    directory.append(entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0));
    directory.append(entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, uint32_t(stream.size())));
    directory.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));
    directory.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));

    return header + fat + directory + stream;
}

} // namespace Biff
