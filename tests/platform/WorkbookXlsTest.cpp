// Reading legacy .xls workbooks. No Debian program writes .xls, so the fixture is built here
// byte by byte: a compound file holding a BIFF8 "Workbook" stream with two sheets, a shared
// string table (8-bit and UTF-16 strings), and NUMBER, RK and LABELSST cells.
#include "BiffFixture.h"
#include "CompoundFile.h"
#include "KorvalenError.h"
#include "OfficeCrypto.h"
#include "WorkbookFile.h"
#include "XlsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Biff;

void PutDouble(QByteArray &b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Put32(b, uint32_t(bits));
    Put32(b, uint32_t(bits >> 32));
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

// Compound files that made freexl read outside its buffers or made freexl and libgsf lose memory:
// refused before either library sees them (the checked build shows that nothing is overrun or
// lost), whichever way the file is opened.
TEST(WorkbookXls, DamagedCompoundFilesNeverReachTheLibraries)
{
    const QString folder =
        QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/bad-inputs/"));
    const struct
    {
        const char *File;
        const char *Reason;
    } cases[] = {
        {"repro-stack-underflow-freexl.xls", "het bestand is beschadigd (onmogelijke indeling)"},
        {"repro-leak-freexl.xls", "het bestand is beschadigd (een onderdeel is groter dan het bestand)"},
        {"repro-leak-gsf.bin", "het bestand is beschadigd (onmogelijke indeling)"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString source = folder + QString::fromLatin1(c.File);
        QFile in(source);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << c.File;
        const QByteArray bytes = in.readAll();
        EXPECT_EQ(CompoundFileDefect(bytes), QString::fromLatin1(c.Reason)) << c.File;
        EXPECT_FALSE(IsEncryptedPackage(bytes)) << c.File;
        EXPECT_THROW(DecryptPackage(bytes, QStringLiteral("123456")), EKorvalenError) << c.File;
        // As an .xls, and as a password-protected workbook would be opened.
        for (const char *name : {"werkmap.xls", "project.xlsx"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(source, path));
            try {
                LoadWorkbook(path, QStringLiteral("123456"));
                ADD_FAILURE() << c.File << " was read";
            } catch (const EKorvalenError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Bestand '%1' kan niet worden gelezen: %2")
                                           .arg(path, QString::fromLatin1(c.Reason)))
                    << c.File;
            }
        }
        EXPECT_THROW(TXlsReader::ReadFile(source), EKorvalenError) << c.File;
    }
}

} // namespace
