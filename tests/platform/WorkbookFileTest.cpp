// Loading and saving by file name: the format each extension selects, contents that decide over
// a misleading extension, and password-protected workbooks.
#include "KorvalenError.h"
#include "OfficeCrypto.h"
#include "WorkbookFile.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty array, so every startsWith check on it fails
// instead of the test stopping.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two sheets with different contents, so a format that keeps only the active sheet can be told
// apart from one that keeps them all; row 2 leaves its second cell empty and holds a non-ASCII
// text.
TWorkbook Sample()
{
    TWorkbook workbook;
    TSheet &first = workbook.AddSheet(QStringLiteral("Tabel"));
    first.SetText(1, 1, QStringLiteral("_KORVALEN2_"));
    first.SetNumber(1, 2, 2.5);
    first.SetText(2, 1, QStringLiteral("Grève"));
    workbook.AddSheet(QStringLiteral("Elementen")).SetNumber(1, 1, 7);
    return workbook;
}

TEST(WorkbookFile, TheExtensionChoosesTheFormat)
{
    QTemporaryDir dir;
    const TWorkbook workbook = Sample();
    // Each case gives the bytes a file must begin with: xlsx and xltx are zip packages, which
    // start with "PK", and the extension is matched without regard to case; both text formats
    // separate cells by tabs and end lines with CR LF, the empty cell of row 2 leaving a trailing
    // tab and the non-ASCII text written as UTF-8.
    const struct { const char *Name; QByteArray Start; } cases[] = {
        {"a.xlsx", "PK"}, {"b.XLSX", "PK"}, {"c.xltx", "PK"},
        {"d.csv", "_KORVALEN2_\t2.5\r\nGr\xC3\xA8ve\t\r\n"}, {"e.txt", "_KORVALEN2_\t2.5\r\n"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        SaveWorkbook(workbook, path);
        EXPECT_TRUE(ReadBytes(path).startsWith(c.Start)) << c.Name;
    }
    // The xlsx files hold every sheet; the text files the active sheet.
    const TWorkbook xlsx = LoadWorkbook(dir.filePath(QStringLiteral("b.XLSX")));
    ASSERT_EQ(xlsx.SheetCount(), 2);
    EXPECT_EQ(xlsx.Sheet(1).CellText(2, 1), QStringLiteral("Grève"));
    EXPECT_EQ(xlsx.Sheet(2).Number(1, 1), 7);
    const TWorkbook text = LoadWorkbook(dir.filePath(QStringLiteral("e.txt")));
    ASSERT_EQ(text.SheetCount(), 1);
    EXPECT_EQ(text.Sheet(1).Number(1, 2), 2.5);

    // For each refused name, the error names the file with native separators, and no file may
    // exist afterwards, so a refused save leaves nothing behind.
    for (const char *refused : {"f.xls", "g.xlt", "h.pdf", "zonder"}) {
        const QString path = dir.filePath(QString::fromLatin1(refused));
        try {
            SaveWorkbook(workbook, path);
            ADD_FAILURE() << refused << " should be refused";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: ")
                                                   .arg(QDir::toNativeSeparators(path))))
                << e.Message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(path)) << refused;
    }
    EXPECT_THROW(LoadWorkbook(dir.filePath(QStringLiteral("a.pdf"))), EKorvalenError);
}

TEST(WorkbookFile, ContentsDecideOverAMisleadingWorkbookExtension)
{
    QTemporaryDir dir;
    // An xlsx package saved under ".xls" (and ".xlsm") still opens.
    for (const char *name : {"echt-xlsx.xls", "macro.xlsm"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        TXlsxWriter::WriteFile(Sample(), path);
        EXPECT_EQ(LoadWorkbook(path).Sheet(1).Number(1, 2), 2.5) << name;
    }
    const QString text = dir.filePath(QStringLiteral("tekst.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("geen werkmap");
    f.close();
    EXPECT_THROW(LoadWorkbook(text), EKorvalenError);
}

TEST(WorkbookFile, APasswordEncryptsTheWorkbookAndIsNeededToOpenIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.xlsx"));
    SaveWorkbook(Sample(), path, QStringLiteral("135791"));
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(IsEncryptedPackage(bytes));
    // The text of cell A1 must not appear anywhere in the encrypted bytes.
    EXPECT_FALSE(bytes.contains("_KORVALEN2_"));
    // Hidden files are counted too, so any plain or temporary copy left beside the encrypted file
    // would show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const TWorkbook opened = LoadWorkbook(path, QStringLiteral("135791"));
    ASSERT_EQ(opened.SheetCount(), 2);
    EXPECT_EQ(opened.Sheet(1).CellText(1, 1), QStringLiteral("_KORVALEN2_"));
    EXPECT_EQ(opened.Sheet(2).Number(1, 1), 7);

    EXPECT_THROW(LoadWorkbook(path), EKorvalenError) << "no password";
    EXPECT_THROW(LoadWorkbook(path, QStringLiteral("000000")), EKorvalenError) << "wrong password";
    // A workbook without protection opens whatever password is given.
    const QString plain = dir.filePath(QStringLiteral("open.xlsx"));
    SaveWorkbook(Sample(), plain);
    EXPECT_EQ(LoadWorkbook(plain, QStringLiteral("135791")).Sheet(1).Number(1, 2), 2.5);
    // Only the xlsx package can carry a password: saving a text format with one throws.
    EXPECT_THROW(SaveWorkbook(Sample(), dir.filePath(QStringLiteral("x.csv")), QStringLiteral("135791")),
                 EKorvalenError);
}

} // namespace
