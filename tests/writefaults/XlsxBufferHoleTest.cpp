// libxlsxwriter buffers each sheet in a temporary file and does not look at what its writes into
// it return. On a disk that fills up while a neighbour's failed save frees room again, a write
// into the buffer fails and the next ones succeed: the sheet loses a piece from its middle, the
// package around it is a valid zip and its parts end as they should. Here the C library's writes
// into the buffers fail on purpose (StdioFaults.h), always at the same bytes, and the save must
// fail with the old file untouched, whether the piece leaves broken markup or whole rows missing.

#include "KorvalenError.h"
#include "StdioFaults.h"
#include "Workbook.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A remark of 20,000 characters, the first text of its sheet.
const int LongTextLength = 20000;

// 300 rows of a number, a text of its own and a Boolean: some 100 KB of sheet XML and as many
// shared strings. With a long text, that text takes the first cell, so that it comes first in
// the sheet's buffer and in the shared strings.
TWorkbook Statistics(int version, bool longText = false)
{
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Statistiek"));
    for (int r = 1; r <= 300; ++r) {
        for (int c = 1; c <= 10; ++c)
            sheet.SetNumber(r, c, version * 100000 + r * 0.25 + c);
        sheet.SetText(r, 11, QStringLiteral("soort %1 versie %2").arg(r).arg(version));
        sheet.SetBoolean(r, 12, r % 2 == 0);
    }
    if (longText) {
        QString remark;
        while (remark.size() < LongTextLength)
            remark += QStringLiteral("opname %1 versie %2; ").arg(remark.size()).arg(version);
        sheet.SetText(1, 1, remark.left(LongTextLength));
    }
    return workbook;
}

struct TDisarm
{
    ~TDisarm() { StdioFaultDisarm(); }
};

struct THoleCase
{
    const char *Name;
    bool Streamed;      // libxlsxwriter's constant-memory mode: rows go to a buffer as written
    TStdioFault Fault;
    const char *Part;   // the part the message must name
    bool LongText = false;
    const char *Says = ""; // and what else it must say
};

void PrintTo(const THoleCase &hole, std::ostream *out) { *out << hole.Name; }

class XlsxBufferHole : public ::testing::TestWithParam<THoleCase>
{
};

TEST_P(XlsxBufferHole, TheSaveFailsAndTheOldFileStays)
{
    const THoleCase &hole = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.xlsx"));
    TXlsxWriteOptions options;
    options.ConstantMemoryFromCells = hole.Streamed ? 1 : 1000000000;
    TXlsxWriter::WriteFile(Statistics(1, hole.LongText), path, options);
    const QByteArray old = ReadBytes(path);

    QString message;
    {
        TDisarm disarm;
        StdioFaultArm(&hole.Fault);
        try {
            TXlsxWriter::WriteFile(Statistics(2, hole.LongText), path, options);
        } catch (const EKorvalenError &e) {
            message = e.Message();
        }
        ASSERT_GT(StdioFaultFailedWrites(), 0) << "the fault never reached libxlsxwriter's buffer";
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("Bestand '%1' kan niet worden opgeslagen: onderdeel '%2' van het "
                                                  "weggeschreven bestand is onvolledig")
                                       .arg(QDir::toNativeSeparators(path), QString::fromLatin1(hole.Part))))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(hole.Says))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("(is de schijf vol?)"))) << message.toStdString();
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stats.xlsx")});
}

const char *const Sheet = "xl/worksheets/sheet1.xml";

INSTANTIATE_TEST_SUITE_P(
    Holes, XlsxBufferHole,
    ::testing::Values(
        // A piece of a buffer's size cut out of the middle: broken markup.
        THoleCase{"SheetBytes", false, {"worksheet", 20000, 4096, nullptr}, Sheet},
        THoleCase{"StreamedRowBytes", true, {"row", 20000, 4096, nullptr}, Sheet},
        // Whole rows gone: the sheet is still well formed, but short.
        THoleCase{"SheetRows", false, {"worksheet", 20000, 4096, "row"}, Sheet},
        THoleCase{"StreamedRows", true, {"row", 20000, 4096, "row"}, Sheet},
        // Shared strings gone: well formed, fewer than it says it holds.
        THoleCase{"SharedStrings", false, {"sst", 3000, 2000, "si"}, "xl/sharedStrings.xml"},
        // A piece from the middle of one long text: the markup around it stays whole, as do the
        // rows, the cells and the number of shared strings; only the text is short.
        THoleCase{"InsideAnInlineText", true, {"row", 1000, 4096, nullptr}, Sheet, true,
                  "de teksten van werkblad 1 hebben 21196 van de 25292 tekens"},
        THoleCase{"InsideASharedString", false, {"sst", 1000, 4096, nullptr}, "xl/sharedStrings.xml", true,
                  "de teksten van werkblad 1 hebben 21196 van de 25292 tekens"}),
    [](const ::testing::TestParamInfo<THoleCase> &info) { return std::string(info.param.Name); });

TEST(XlsxBufferHoleControl, AFaultBeyondTheEndOfTheBufferChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.xlsx"));
    TDisarm disarm;
    const TStdioFault never{"worksheet", qint64(1) << 40, 4096, nullptr};
    StdioFaultArm(&never);
    const TXlsxContents written = TXlsxWriter::WriteFile(Statistics(1), path);
    EXPECT_EQ(StdioFaultFailedWrites(), 0);
    ASSERT_EQ(written.size(), 1);
    // The texts "soort 1 versie 1" to "soort 300 versie 1": 300 of 15 characters and their digits.
    EXPECT_EQ(written[0], (TXlsxSheetCounts{300, 3600, 300 * 15 + 9 * 1 + 90 * 2 + 201 * 3}));
    EXPECT_EQ(TXlsxWriter::CheckPackage(path, written), QString());
}

} // namespace
