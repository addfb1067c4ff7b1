// Reading .xls workbooks: files that Gnumeric wrote from small xlsx workbooks (tests/data/
// workbooks, see its README) with formula results of every kind, error values, dates, elapsed
// times and the 1904 date system, in the Excel 97-2003 and the Excel 5.0/95 format; files built
// here byte by byte where no program writes them (a bare Excel 2.x stream, an encrypted
// workbook); and the converter's process, its surroundings and its limits.
#include "BiffFixture.h"
#include "CompoundFile.h"
#include "KorvalenError.h"
#include "OfficeCrypto.h"
#include "WorkbookFile.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace Biff;

QString DataDir(const char *folder)
{
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../data/%1/").arg(QLatin1String(folder)));
}

QString Fixture(const char *name) { return DataDir("workbooks") + QString::fromLatin1(name); }

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The message of the error fn throws, empty when it throws none.
QString Failure(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const EKorvalenError &e) {
        return e.Message();
    }
    return QString();
}

QString CannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(path, reason);
}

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

// A BIFF8 workbook stream with two sheets, a shared string table (8-bit and UTF-16 strings), and
// NUMBER, RK and LABELSST cells.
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

// The cells of WorkbookStream().
void ExpectHandMadeCells(const TWorkbook &workbook)
{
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

// An Excel 2.x worksheet: a bare stream of BIFF2 records (no compound file), with its font and
// cell format, a number, a text, an error value and a formula whose last result was 7.
QByteArray Biff2Stream()
{
    auto head = [](uint16_t row, uint16_t col) {
        QByteArray d;
        Put16(d, row);
        Put16(d, col);
        d.append(QByteArray(3, '\0')); // cell attributes
        return d;
    };
    QByteArray s;
    QByteArray bof;
    Put16(bof, 0x0002);
    Put16(bof, 0x0010); // a worksheet
    Record(s, 0x0009, bof);
    QByteArray font;
    Put16(font, 200);   // 10 points
    Put16(font, 0);
    font.append(char(5)).append("Arial");
    Record(s, 0x0031, font);
    Record(s, 0x0043, QByteArray(4, '\0')); // the cells' format: font 0, general
    QByteArray number = head(0, 0);
    PutDouble(number, 2.5);
    Record(s, 0x0003, number);
    QByteArray label = head(0, 1);
    label.append(char(7)).append("Calluna");
    Record(s, 0x0004, label);
    QByteArray error = head(1, 0);
    error.append(char(0x2A)).append(char(1)); // #N/A, an error
    Record(s, 0x0005, error);
    QByteArray formula = head(1, 1);
    PutDouble(formula, 7);
    formula.append(char(0));                  // recalculate: no
    formula.append(char(3));                  // three bytes of tokens: the number 7
    formula.append(char(0x1E)).append(char(7)).append(char(0));
    Record(s, 0x0006, formula);
    Record(s, 0x000A, QByteArray());
    return s;
}

// ---- what the cells hold ----------------------------------------------------------------------

struct TExpectedCell
{
    int Row, Col;
    TCellKind Kind;
    double Number;     // for numbers
    const char *Text;  // for texts; "TRUE"/"FALSE" for Booleans
    bool Date;         // the cell's format shows a date
};

void ExpectCells(const TSheet &sheet, const std::vector<TExpectedCell> &cells)
{
    for (const TExpectedCell &c : cells) {
        SCOPED_TRACE(testing::Message() << sheet.Name().toStdString() << " row " << c.Row << " column " << c.Col);
        EXPECT_EQ(int(sheet.Kind(c.Row, c.Col)), int(c.Kind));
        if (c.Kind == TCellKind::Number)
            EXPECT_DOUBLE_EQ(sheet.Number(c.Row, c.Col), c.Number);
        else
            EXPECT_EQ(sheet.CellText(c.Row, c.Col), QString::fromUtf8(c.Text));
        EXPECT_EQ(sheet.Format(c.Row, c.Col).Date, c.Date);
    }
}

const TCellKind N = TCellKind::Number;
const TCellKind T = TCellKind::Text;
const TCellKind B = TCellKind::Boolean;
const TCellKind E = TCellKind::Empty;

// formules.xlsx and the .xls files made from it (make_fixtures.py).
const std::vector<TExpectedCell> FormulaCells = {
    {1, 1, N, 2, "", false},
    {1, 2, N, 3, "", false},
    {1, 3, N, 5, "", false},                    // =A1+B1
    {1, 4, N, 0.1, "", false},
    {1, 5, N, -1234.5678, "", false},
    {1, 6, N, 1e-5, "", false},
    {2, 1, T, 0, "Calluna vulgaris", false},
    {2, 2, T, 0, "Erica tetralix", false},      // ="Erica"&" tetralix"
    {2, 3, T, 0, "Grève € à l'été", false},
    {3, 1, B, 0, "FALSE", false},               // =A1>B1
    {3, 2, B, 0, "TRUE", false},
    {4, 1, T, 0, "#DIV/0!", false},             // =1/0
    {4, 2, T, 0, "#N/A", false},                // =NA()
    {4, 3, T, 0, "#VALUE!", false},
    {4, 4, T, 0, "#NUM!", false},               // =SQRT(-1)
    {4, 5, T, 0, "#REF!", false},
    {4, 6, T, 0, "#NAME?", false},
    {4, 7, T, 0, "#NULL!", false},
    {5, 1, N, 44197, "", true},                 // 2021-01-01
    {5, 2, N, 10.632060185185185, "", false},   // [hh]:mm:ss, 255:10:10: the days stay
    {5, 3, N, 0.5625, "", false},               // hh:mm, 13:30
    {5, 4, N, 44198, "", true},                 // =A5+1
    {6, 1, E, 0, "", false},                    // =""
    {6, 2, N, 123456789012, "", false},
};

TEST(WorkbookXls, FormulaResultsErrorValuesDatesAndTimesReadAsTheyStand)
{
    for (const char *file : {"formules-97.xls", "formules-95.xls", "formules.xlsx"}) {
        SCOPED_TRACE(file);
        const TWorkbook workbook = LoadWorkbook(Fixture(file));
        ASSERT_EQ(workbook.SheetCount(), 2);
        EXPECT_EQ(workbook.Sheet(1).Name(), QStringLiteral("Waarden"));
        EXPECT_EQ(workbook.Sheet(2).Name(), QStringLiteral("Tweede"));
        EXPECT_EQ(workbook.Sheet(1).RowCount(), 6);
        EXPECT_EQ(workbook.Sheet(1).ColCount(), 7);
        ExpectCells(workbook.Sheet(1), FormulaCells);
        EXPECT_EQ(workbook.Sheet(2).CellText(1, 1), QStringLiteral("tweede blad"));
    }
}

// 42735 days from 1 January 1904 is 1 January 2021, which the workbook keeps as day 44197 from
// 1899; a number without a date format and an elapsed time stay as they are.
TEST(WorkbookXls, DatesOfThe1904SystemReadAsTheDaysTheyMean)
{
    const TSheet sheet = LoadWorkbook(Fixture("datum-1904.xls")).Sheet(1);
    ExpectCells(sheet, {{1, 1, N, 44197, "", true},
                        {1, 2, N, 42735, "", false},
                        {1, 3, N, 44197.5, "", true},
                        {2, 1, N, 1.5, "", false}});
}

// Excel 2.x wrote a worksheet as a bare stream; a compound file may spell its stream names in any
// case.
TEST(WorkbookXls, WorkbooksOfEveryExcelVersionAreRead)
{
    QTemporaryDir dir;
    const QString biff2 = dir.filePath(QStringLiteral("excel2.xls"));
    WriteFile(biff2, Biff2Stream());
    const TWorkbook old = LoadWorkbook(biff2);
    ASSERT_EQ(old.SheetCount(), 1);
    ExpectCells(old.Sheet(1), {{1, 1, N, 2.5, "", false},
                               {1, 2, T, 0, "Calluna", false},
                               {2, 1, T, 0, "#N/A", false},
                               {2, 2, N, 7, "", false}});

    const QString capitals = dir.filePath(QStringLiteral("hoofdletters.xls"));
    WriteFile(capitals, CompoundFile(WorkbookStream(), QStringLiteral("WORKBOOK")));
    ExpectHandMadeCells(LoadWorkbook(capitals));
    ExpectHandMadeCells(TXlsReader::ReadFile(capitals));
}

// Excel encrypts a workbook with its built-in password when the user protects its structure: it
// opens without a word. Under a password of the user's own, the file is said to be protected.
// That the encrypted files are what Excel writes, msoffcrypto-tool (written independently of
// this program) confirms by decrypting them.
TEST(WorkbookXls, AWorkbookUnderAPasswordIsSaidToBeOne)
{
    QTemporaryDir dir;
    const QString builtIn = dir.filePath(QStringLiteral("structuur.xls"));
    WriteFile(builtIn, CompoundFile(EncryptWorkbookStream(WorkbookStream(), QStringLiteral("VelvetSweatshop"))));
    ExpectHandMadeCells(LoadWorkbook(builtIn));

    const QString own = dir.filePath(QStringLiteral("geheim.xls"));
    WriteFile(own, CompoundFile(EncryptWorkbookStream(WorkbookStream(), QStringLiteral("geheim"))));
    for (const QString &password : {QString(), QStringLiteral("geheim")}) {
        EXPECT_EQ(Failure([&] { LoadWorkbook(own, password); }),
                  CannotRead(own, QStringLiteral("de werkmap is met een wachtwoord beveiligd")));
    }

    QString python;
    for (const QString &exe : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(exe, {QStringLiteral("-c"), QStringLiteral("import msoffcrypto")});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
            python = exe;
            break;
        }
    }
    ASSERT_FALSE(python.isEmpty()) << "python3-msoffcrypto-tool is not installed (scripts/install-deps.sh)";
    const QString decrypted = dir.filePath(QStringLiteral("ontsleuteld.xls"));
    QProcess p;
    p.start(python, {Fixture("msoffcrypto_decrypt_xls.py"), own, decrypted});
    p.write("geheim");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ExpectHandMadeCells(LoadWorkbook(decrypted));
}

TEST(WorkbookXls, SheetsNumbersAndSharedStringsAreRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabel.xls"));
    WriteFile(path, CompoundFile(WorkbookStream()));
    ExpectHandMadeCells(TXlsReader::ReadFile(path));
}

// A file that nothing can read is named with what is wrong with it, in words; no library's code.
TEST(WorkbookXls, AFileThatCannotBeReadIsNamedWithWhatIsWrong)
{
    QTemporaryDir dir;
    QByteArray damaged = WorkbookStream();
    for (int k = 30; k < damaged.size(); ++k)
        damaged[k] = char(0xA5);
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Reason;
    } cases[] = {
        {"tekst.xls", "geen werkmap maar tekst\n", "het is geen werkmap"},
        {"document.xls", CompoundFile(WorkbookStream(), QStringLiteral("WordDocument")), "het bestand bevat geen werkmap"},
        {"kapot.xls", CompoundFile(damaged), "de werkmap is beschadigd of heeft een vorm die niet kan worden gelezen"},
        {"leeg.xls", QByteArray(), "het is geen werkmap"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath(QString::fromLatin1(c.Name));
        WriteFile(path, c.Bytes);
        EXPECT_EQ(Failure([&] { LoadWorkbook(path); }), CannotRead(path, QString::fromUtf8(c.Reason)));
    }
    const QString missing = dir.filePath(QStringLiteral("ontbreekt.xls"));
    EXPECT_EQ(Failure([&] { LoadWorkbook(missing); }), CannotRead(missing, QStringLiteral("het bestand bestaat niet")));
    EXPECT_EQ(Failure([&] { TXlsReader::ReadFile(missing); }),
              CannotRead(missing, QStringLiteral("het bestand bestaat niet")));
}

// Compound files that made an earlier .xls library read outside its buffers or made libraries
// lose memory: refused before any library sees them (the checked build shows that nothing is
// overrun or lost), whichever way the file is opened.
TEST(WorkbookXls, DamagedCompoundFilesNeverReachTheLibraries)
{
    const QString folder = DataDir("bad-inputs");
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
            EXPECT_EQ(Failure([&] { LoadWorkbook(path, QStringLiteral("123456")); }),
                      CannotRead(path, QString::fromLatin1(c.Reason)))
                << c.File;
        }
        EXPECT_EQ(Failure([&] { TXlsReader::ReadFile(source); }), CannotRead(source, QString::fromLatin1(c.Reason)))
            << c.File;
    }
}

// ---- the converter's process ------------------------------------------------------------------

// Puts another converter and other limits in place for one test.
class TConverter
{
public:
    explicit TConverter(const QString &script = QString()) : FLimits(TXlsReader::ConverterLimits())
    {
        if (script.isEmpty())
            return;
        const QString program = FDir.filePath(QStringLiteral("omzetter"));
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        TXlsReader::SetConverterProgram(program);
    }
    ~TConverter()
    {
        TXlsReader::SetConverterProgram(QString());
        TXlsReader::ConverterLimits() = FLimits;
    }

private:
    QTemporaryDir FDir;
    TXlsConverterLimits FLimits;
};

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The converter gets a copy in a private folder of its own, a home folder there instead of the
// user's, settings kept in memory and no display; the folder goes when it is done, and nothing
// appears beside the user's file.
TEST(WorkbookXlsConverter, RunsOnACopyInAFolderOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabel.xls"));
    WriteFile(path, CompoundFile(WorkbookStream()));
    const QString answer = Fixture("formules.xlsx");
    const TConverter converter(
        QStringLiteral("here=$(pwd -P)\n"
                       "case \"$(cd \"$HOME\" && pwd -P)\" in \"$here\"/*) ;; *) echo \"HOME $HOME\" >&2; exit 3;; esac\n"
                       "case \"$(cd \"$XDG_CONFIG_HOME\" && pwd -P)\" in \"$here\"/*) ;; *) exit 4;; esac\n"
                       "[ -z \"$DISPLAY\" ] && [ -z \"$WAYLAND_DISPLAY\" ] && [ -z \"$DBUS_SESSION_BUS_ADDRESS\" ] || exit 5\n"
                       "[ \"$GSETTINGS_BACKEND\" = memory ] || exit 6\n"
                       "[ \"$(stat -c %a .)\" = 700 ] || exit 7\n"
                       "[ \"$1\" = --import-type=Gnumeric_Excel:excel ] && [ \"$3\" = werkmap.xls ] && cmp -s werkmap.xls '%1' "
                       "|| exit 8\n"
                       "cp '%2' \"$4\"")
            .arg(path, answer));
    const QString tempBefore = Entries(QDir::tempPath()).join(QLatin1Char('|'));
    const TWorkbook workbook = LoadWorkbook(path);
    EXPECT_EQ(workbook.Sheet(1).Name(), QStringLiteral("Waarden"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("tabel.xls")});
    EXPECT_EQ(Entries(QDir::tempPath()).join(QLatin1Char('|')), tempBefore);
}

// A converter that runs past a limit is stopped there, and the message says which limit and
// that the file is probably damaged; the limits on memory, processor time and the file it writes
// hold in its own process.
TEST(WorkbookXlsConverter, AConverterThatFailsOrRunsPastALimitIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabel.xls"));
    WriteFile(path, CompoundFile(WorkbookStream()));
    const QString damaged = QStringLiteral("; het bestand is waarschijnlijk beschadigd");
    const struct
    {
        const char *Name;
        const char *Script;
        std::function<void(TXlsConverterLimits &)> Limit;
        QString Reason;
    } cases[] = {
        {"it waits", "exec sleep 30", [](TXlsConverterLimits &l) { l.WallSeconds = 1; l.WallSecondsPerMb = 0; },
         QStringLiteral("het lezen van de werkmap duurde langer dan 1 seconden") + damaged},
        {"it loops", "while :; do :; done", [](TXlsConverterLimits &l) { l.CpuSeconds = 1; l.CpuSecondsPerMb = 0; },
         QStringLiteral("het lezen van de werkmap duurde langer dan 1 seconden") + damaged},
        {"it allocates", "exec awk 'BEGIN { s = \"x\"; while (1) s = s s }'",
         [](TXlsConverterLimits &l) { l.MemoryMb = 256; },
         QStringLiteral("het lezen van de werkmap vroeg meer dan 256 MB geheugen") + damaged},
        {"it writes without end", "exec head -c 3000000 /dev/zero > \"$4\"", [](TXlsConverterLimits &l) { l.FileMb = 1; },
         QStringLiteral("het lezen van de werkmap gaf een bestand van meer dan 1 MB") + damaged},
        {"it crashes", "kill -SEGV $$",
         [](TXlsConverterLimits &) {},
         QStringLiteral("het leesprogramma is bij de werkmap afgebroken (signaal 11)") + damaged},
        {"it refuses the file", "echo 'E Unsupported file format' >&2; exit 1", [](TXlsConverterLimits &) {},
         QStringLiteral("de werkmap is beschadigd of heeft een vorm die niet kan worden gelezen")},
        {"it writes nothing", "exit 0", [](TXlsConverterLimits &) {},
         QStringLiteral("de werkmap is beschadigd of heeft een vorm die niet kan worden gelezen")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TConverter converter(QString::fromUtf8(c.Script));
        c.Limit(TXlsReader::ConverterLimits());
        EXPECT_EQ(Failure([&] { LoadWorkbook(path); }), CannotRead(path, c.Reason));
    }

    {
        const TConverter converter;
        TXlsReader::SetConverterProgram(dir.filePath(QStringLiteral("ssconvert")));
        const QString missing = Failure([&] { LoadWorkbook(path); });
        EXPECT_EQ(missing, CannotRead(path, QStringLiteral("het leesprogramma '%1' ontbreekt")
                                                .arg(dir.filePath(QStringLiteral("ssconvert")))));
    }
}

} // namespace
