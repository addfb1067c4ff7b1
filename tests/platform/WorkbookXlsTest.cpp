// Reading legacy .xls workbooks. No Debian program writes .xls, so the fixture is built here
// byte by byte: a compound file holding a BIFF8 "Workbook" stream with two sheets, a shared
// string table (8-bit and UTF-16 strings), and NUMBER, RK and LABELSST cells.
#include "KorvalenError.h"
#include "XlsReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Put16(QByteArray &b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
void Put32(QByteArray &b, uint32_t v) { Put16(b, uint16_t(v & 0xFFFF)); Put16(b, uint16_t(v >> 16)); }
void PutDouble(QByteArray &b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(b, uint32_t(bits));
    Put32(b, uint32_t(bits >> 32));
}

void Record(QByteArray &stream, uint16_t type, const QByteArray &data)
{
    Put16(stream, type);
    Put16(stream, uint16_t(data.size()));
    stream.append(data);
}

QByteArray Bof(uint16_t kind)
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

QByteArray Dimensions(uint32_t rows, uint16_t cols)
{
    QByteArray d;
    Put32(d, 0);
    Put32(d, rows);     // last row + 1
    Put16(d, 0);
    Put16(d, cols);     // last column + 1
    Put16(d, 0);
    return d;
}

QByteArray CellHead(uint16_t row, uint16_t col)
{
    QByteArray d;
    Put16(d, row);
    Put16(d, col);
    Put16(d, 0x0F);     // the default cell XF
    return d;
}

void LabelSst(QByteArray &s, uint16_t row, uint16_t col, uint32_t index)
{
    QByteArray d = CellHead(row, col);
    Put32(d, index);
    Record(s, 0x00FD, d);
}

void Number(QByteArray &s, uint16_t row, uint16_t col, double value)
{
    QByteArray d = CellHead(row, col);
    PutDouble(d, value);
    Record(s, 0x0203, d);
}

void Rk(QByteArray &s, uint16_t row, uint16_t col, uint32_t rk)
{
    QByteArray d = CellHead(row, col);
    Put32(d, rk);
    Record(s, 0x027E, d);
}

QByteArray SheetName(const char *name)
{
    QByteArray d;
    d.append(char(std::strlen(name)));
    d.append(char(0));  // 8-bit characters
    d.append(name);
    return d;
}

QByteArray WorkbookStream()
{
    // Globals, with the sheet offsets patched in once the sheets are placed.
    QByteArray globals;
    Record(globals, 0x0809, Bof(0x0005));
    QByteArray codepage;
    Put16(codepage, 1200);
    Record(globals, 0x0042, codepage);
    const int firstOffsetAt = globals.size() + 4;
    QByteArray bound1;
    Put32(bound1, 0);
    Put16(bound1, 0);
    bound1.append(SheetName("Vegetatie"));
    Record(globals, 0x0085, bound1);
    const int secondOffsetAt = globals.size() + 4;
    QByteArray bound2;
    Put32(bound2, 0);
    Put16(bound2, 0);
    bound2.append(SheetName("Tweede"));
    Record(globals, 0x0085, bound2);

    QByteArray sst;
    Put32(sst, 3);
    Put32(sst, 3);
    for (const char *text : {"_KORVALEN2_", "Calluna vulgaris"}) {
        Put16(sst, uint16_t(std::strlen(text)));
        sst.append(char(0));
        sst.append(text);
    }
    const QString wide = QStringLiteral("Grève ő");
    Put16(sst, uint16_t(wide.size()));
    sst.append(char(1));  // UTF-16
    for (QChar ch : wide)
        Put16(sst, ch.unicode());
    Record(globals, 0x00FC, sst);
    Record(globals, 0x000A, QByteArray());

    QByteArray first;
    Record(first, 0x0809, Bof(0x0010));
    Record(first, 0x0200, Dimensions(3, 3));
    LabelSst(first, 0, 0, 0);
    LabelSst(first, 1, 0, 1);
    Number(first, 1, 1, 5.125);
    Rk(first, 1, 2, (42u << 2) | 2u);       // whole number
    LabelSst(first, 2, 0, 2);
    Rk(first, 2, 2, (1234u << 2) | 3u);     // whole number / 100
    Record(first, 0x000A, QByteArray());

    QByteArray second;
    Record(second, 0x0809, Bof(0x0010));
    Record(second, 0x0200, Dimensions(1, 1));
    Number(second, 0, 0, -9999);
    Record(second, 0x000A, QByteArray());

    QByteArray stream = globals;
    const uint32_t firstAt = uint32_t(stream.size());
    stream.append(first);
    const uint32_t secondAt = uint32_t(stream.size());
    stream.append(second);
    for (int k = 0; k < 4; ++k) {
        stream[firstOffsetAt + k] = char((firstAt >> (8 * k)) & 0xFF);
        stream[secondOffsetAt + k] = char((secondAt >> (8 * k)) & 0xFF);
    }
    return stream;
}

// A version-3 compound file: header, one FAT sector, one directory sector, then the stream in
// 512-byte sectors. Streams under 4096 bytes would belong in the mini stream, so the workbook
// stream is padded with zero bytes past its last EOF record up to that size.
QByteArray CompoundFile(QByteArray stream)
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

TEST(WorkbookXls, SheetsNumbersAndSharedStringsAreRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabel.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CompoundFile(WorkbookStream()));
    }
    const TWorkbook workbook = TXlsReader::ReadFile(path);
    ASSERT_EQ(workbook.SheetCount(), 2);
    const TSheet &s = workbook.Sheet(1);
    EXPECT_EQ(s.Name(), QStringLiteral("Vegetatie"));
    EXPECT_EQ(s.RowCount(), 3);
    EXPECT_EQ(s.ColCount(), 3);
    EXPECT_EQ(s.Text(1, 1), QStringLiteral("_KORVALEN2_"));
    EXPECT_EQ(s.Text(2, 1), QStringLiteral("Calluna vulgaris"));
    EXPECT_EQ(s.Text(3, 1), QStringLiteral("Grève ő"));
    EXPECT_EQ(s.Number(2, 2), 5.125);
    EXPECT_EQ(s.Kind(2, 3), TCellKind::Number);
    EXPECT_EQ(s.CellText(2, 3), QStringLiteral("42"));
    EXPECT_EQ(s.CellText(3, 3), QStringLiteral("12.34"));
    EXPECT_TRUE(s.IsEmpty(1, 2));
    EXPECT_EQ(workbook.Sheet(2).Name(), QStringLiteral("Tweede"));
    EXPECT_EQ(workbook.Sheet(2).CellText(1, 1), QStringLiteral("-9999"));
}

TEST(WorkbookXls, AFileThatIsNoXlsWorkbookFailsWithAMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nep.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("geen werkmap maar tekst\n");
    }
    for (const QString &p : {path, dir.filePath(QStringLiteral("ontbreekt.xls"))}) {
        try {
            TXlsReader::ReadFile(p);
            ADD_FAILURE() << "read should fail";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bestand '%1' kan niet worden gelezen: ").arg(p)))
                << e.Message().toStdString();
        }
    }
}

} // namespace
