#pragma once
// Legacy .xls workbooks for the tests, built byte by byte where a test needs what no program here
// writes: BIFF8 records, a compound file around the workbook stream, and a workbook stream
// encrypted with a password (RC4, as Excel 97 to 2003 encrypt, and a FILEPASS record).

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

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
// stream is padded with zero bytes past its last EOF record up to that size (as Excel pads it),
// in whole empty records.
inline QByteArray CompoundFile(QByteArray stream, const QString &streamName = QStringLiteral("Workbook"))
{
    if (stream.size() < 4096)
        stream.append(QByteArray((4096 - stream.size() + 3) / 4 * 4, '\0'));
    const uint32_t streamSize = uint32_t(stream.size());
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
    directory.append(entry(streamName, 2, 0xFFFFFFFF, 2, streamSize));
    directory.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));
    directory.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));

    return header + fat + directory + stream;
}

// ---- encryption ---------------------------------------------------------------------------

// RC4 with the given key; the key stream from its start.
inline QByteArray Rc4(const QByteArray &key, int length)
{
    uint8_t state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + uint8_t(key[i % key.size()])) & 0xFF;
        std::swap(state[i], state[j]);
    }
    QByteArray stream(length, '\0');
    for (int k = 0, i = 0, j = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        stream[k] = char(state[(state[i] + state[j]) & 0xFF]);
    }
    return stream;
}

inline QByteArray Md5(const QByteArray &data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

// The key of one 1024-byte block of the stream: MD5 of the password's UTF-16, five bytes of it
// with the salt sixteen times over, MD5, five bytes of that with the block number, MD5.
inline QByteArray Rc4BlockKey(const QString &password, const QByteArray &salt, uint32_t block)
{
    QByteArray utf16;
    for (QChar ch : password)
        Put16(utf16, ch.unicode());
    const QByteArray truncated = Md5(utf16).left(5);
    QByteArray repeated;
    for (int k = 0; k < 16; ++k)
        repeated += truncated + salt;
    QByteArray blockKey = Md5(repeated).left(5);
    Put32(blockKey, block);
    return Md5(blockKey);
}

// The workbook stream as Excel 97 to 2003 write it under an open password: a FILEPASS record
// (RC4, its salt and the encrypted password verifier) after the first BOF record, the sheets'
// stream offsets moved by it, and the data of every record encrypted with the key stream of its
// position in the stream, except the records that stay readable (BOF, FILEPASS, INTERFACEHDR,
// the shared-workbook records) and the offset at the start of each BOUNDSHEET. "VelvetSweatshop"
// is the password Excel uses when the user gave none (a protected workbook structure).
inline QByteArray EncryptWorkbookStream(const QByteArray &plain, const QString &password)
{
    auto word = [](const QByteArray &b, int at) { return uint16_t(uchar(b[at]) | uchar(b[at + 1]) << 8); };
    const QByteArray salt = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    const QByteArray verifier = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray sealed = [&] {
        const QByteArray key = Rc4(Rc4BlockKey(password, salt, 0), 32);
        QByteArray v = verifier + Md5(verifier);
        for (int k = 0; k < v.size(); ++k)
            v[k] = char(v[k] ^ key[k]);
        return v;
    }();
    QByteArray filePass;
    Put16(filePass, 1);  // RC4
    Put16(filePass, 1);  // version 1.1
    Put16(filePass, 1);
    filePass += salt + sealed;
    QByteArray record;
    Record(record, 0x002F, filePass);

    const int afterBof = 4 + word(plain, 2);
    QByteArray stream = plain.left(afterBof) + record + plain.mid(afterBof);
    std::vector<QByteArray> keyStreams;
    auto keyByte = [&](int at) {
        const size_t block = size_t(at / 1024);
        while (keyStreams.size() <= block)
            keyStreams.push_back(Rc4(Rc4BlockKey(password, salt, uint32_t(keyStreams.size())), 1024));
        return char(keyStreams[block][at % 1024]);
    };
    for (int at = 0; at + 4 <= stream.size();) {
        const uint16_t id = word(stream, at);
        const int length = word(stream, at + 2);
        int from = at + 4;
        if (id == 0x0085) {
            // BOUNDSHEET: the sheet's offset moves with the inserted record and stays readable.
            uint32_t offset = uint32_t(uchar(stream[from])) | uint32_t(uchar(stream[from + 1])) << 8
                              | uint32_t(uchar(stream[from + 2])) << 16 | uint32_t(uchar(stream[from + 3])) << 24;
            offset += uint32_t(record.size());
            for (int k = 0; k < 4; ++k)
                stream[from + k] = char((offset >> (8 * k)) & 0xFF);
            from += 4;
        }
        const bool readable = id == 0x0809 || id == 0x002F || id == 0x0194 || id == 0x0195 || id == 0x00E1
                              || id == 0x0196 || id == 0x0138;
        if (!readable)
            for (int k = from; k < at + 4 + length; ++k)
                stream[k] = char(stream[k] ^ keyByte(k));
        at += 4 + length;
    }
    return stream;
}

} // namespace Biff
