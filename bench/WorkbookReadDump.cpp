// What the program's workbook reader (LoadWorkbook) makes of workbooks, printed cell by cell so
// that two builds can be compared (a change to the readers must leave every cell as it was read
// before), and set beside what Gnumeric's own text export of the same file says.
//
//   build/bench/workbook_read_dump <folder or workbook> [...] [--summary] [--check]
//
// Per file: its name, then per sheet its name and size, every cell as "<sheet>!<cell> <type>
// <value>" (type number, date, text, error or boolean; numbers in their shortest text, dates as
// yyyy-mm-dd with the day number), and a count of the cells by type. --summary leaves the cells
// out. --check also exports every sheet with ssconvert (raw values, and dates as it shows them)
// and counts the cells on which the two agree and differ, naming the first differences. A file
// the reader refuses prints its message. A folder gives its workbooks (.xls*, .xlt*) by name;
// totals come at the end.

#include "HelperProcess.h"
#include "KorvalenError.h"
#include "Workbook.h"
#include "WorkbookFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

void Print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

QString CellName(int row, int col)
{
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool IsErrorValue(const QString &text)
{
    static const QStringList errors = {QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                       QStringLiteral("#REF!"), QStringLiteral("#NAME?"), QStringLiteral("#NUM!"),
                                       QStringLiteral("#N/A"), QStringLiteral("#GETTING_DATA")};
    return errors.contains(text);
}

// A day number from 30 December 1899 as yyyy/MM/dd, with the time of day when it has one.
QString DayText(double days, const QString &dateFormat)
{
    const double whole = std::floor(days);
    QString text = QDate(1899, 12, 30).addDays(qint64(whole)).toString(dateFormat);
    const qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    if (ms > 0)
        text += QLatin1Char(' ') + QTime(0, 0).addMSecs(int(ms % 86400000)).toString(QStringLiteral("hh:mm:ss"));
    return text;
}

QString Quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

enum TType { tNumber, tDate, tText, tError, tBoolean, TypeCount };
const char *TypeNames[TypeCount] = {"number", "date", "text", "error", "boolean"};

TType TypeOf(const TSheet &sheet, int row, int col)
{
    switch (sheet.Kind(row, col)) {
    case TCellKind::Number: return sheet.Format(row, col).Date ? tDate : tNumber;
    case TCellKind::Boolean: return tBoolean;
    default: return IsErrorValue(sheet.Text(row, col)) ? tError : tText;
    }
}

// ---- ssconvert's text export ------------------------------------------------------------------

using TCsv = std::vector<QStringList>;

TCsv ParseCsv(const QString &text)
{
    TCsv rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (ch == QLatin1Char('\n')) {
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
        } else if (ch != QLatin1Char('\r')) {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows.push_back(row << field);
    return rows;
}

QString CsvCell(const TCsv &csv, int row, int col)
{
    return row <= int(csv.size()) && col <= csv[size_t(row - 1)].size() ? csv[size_t(row - 1)].at(col - 1) : QString();
}

// Every sheet of the file through ssconvert, as it exports with the given format option
// ("raw": values as they are kept; "automatic": as the cell's format shows them); one table per
// sheet, empty when it fails.
std::vector<TCsv> GnumericExport(const QString &path, const char *format)
{
    std::vector<TCsv> sheets;
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("home"));
    THelperRequest request;
    request.Program = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    request.Arguments = QStringList{
        QStringLiteral("-S"), QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"),
        QStringLiteral("--export-options=format=%1 separator=, quoting-mode=auto").arg(QLatin1String(format)),
        QFileInfo(path).absoluteFilePath(), work.filePath(QStringLiteral("blad.%n.csv"))};
    request.Subject = QStringLiteral("'%1'").arg(QFileInfo(path).fileName());
    request.Limits.MemoryMb = 4096;
    request.Limits.CpuSeconds = 600;
    request.Limits.WallSeconds = 1200;
    request.LimitInChild = true;
    request.OwnEnvironment = true;
    request.Environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    request.Environment.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
    request.Environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    request.Environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const THelperRun run = RunHelper(request);
    if (!run.Failure.isEmpty() || run.ExitCode != 0)
        return sheets;
    for (int n = 0;; ++n) {
        QFile f(work.filePath(QStringLiteral("blad.%1.csv").arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            break;
        sheets.push_back(ParseCsv(QString::fromUtf8(f.readAll())));
    }
    return sheets;
}

bool SameNumber(double ours, const QString &theirs)
{
    bool ok = false;
    const double v = theirs.toDouble(&ok);
    return ok && (v == ours || std::fabs(v - ours) <= 1e-14 * std::max(1.0, std::fabs(ours)));
}

struct TCheck
{
    qint64 Agree = 0;
    qint64 Differ = 0;
};

// Our cells beside ssconvert's: numbers beside its raw values, dates beside the days it shows,
// texts, error values and Booleans beside its texts; a cell only one side has differs.
TCheck Compare(const QString &path, const TWorkbook &workbook)
{
    TCheck check;
    const std::vector<TCsv> raw = GnumericExport(path, "raw");
    const std::vector<TCsv> shown = GnumericExport(path, "automatic");
    if (raw.size() != size_t(workbook.SheetCount()) || shown.size() != raw.size()) {
        Print(QStringLiteral("  check: ssconvert gave %1 sheets, the reader %2").arg(raw.size()).arg(workbook.SheetCount()));
        check.Differ = 1;
        return check;
    }
    int named = 0;
    for (int s = 1; s <= workbook.SheetCount(); ++s) {
        const TSheet &sheet = workbook.Sheet(s);
        const TCsv &values = raw[size_t(s - 1)];
        const TCsv &texts = shown[size_t(s - 1)];
        int rows = std::max(sheet.RowCount(), int(values.size()));
        int cols = sheet.ColCount();
        for (const QStringList &r : values)
            cols = std::max(cols, int(r.size()));
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                const QString value = CsvCell(values, r, c);
                if (sheet.IsEmpty(r, c) && value.isEmpty())
                    continue;
                bool same = false;
                switch (sheet.IsEmpty(r, c) ? TypeCount : TypeOf(sheet, r, c)) {
                case tNumber: same = SameNumber(sheet.Number(r, c), value); break;
                case tDate:
                    same = DayText(sheet.Number(r, c), QStringLiteral("yyyy/MM/dd")) == CsvCell(texts, r, c);
                    break;
                default: same = sheet.CellText(r, c) == value; break;
                }
                ++(same ? check.Agree : check.Differ);
                if (!same && named++ < 10)
                    Print(QStringLiteral("  differs: %1!%2 reader %3, ssconvert %4 (shown %5)")
                              .arg(s)
                              .arg(CellName(r, c), Quoted(sheet.CellText(r, c)), Quoted(value),
                                   Quoted(CsvCell(texts, r, c))));
            }
        }
    }
    return check;
}

struct TTotals
{
    int Files = 0;
    int Refused = 0;
    qint64 Types[TypeCount] = {};
    TCheck Check;
};

void Dump(const QString &path, bool cells, bool check, TTotals &totals)
{
    ++totals.Files;
    Print(QStringLiteral("file %1").arg(QFileInfo(path).fileName()));
    TWorkbook workbook;
    try {
        workbook = LoadWorkbook(path);
    } catch (const EKorvalenError &e) {
        ++totals.Refused;
        Print(QStringLiteral("  refused: ") + e.Message());
        return;
    }
    qint64 types[TypeCount] = {};
    for (int s = 1; s <= workbook.SheetCount(); ++s) {
        const TSheet &sheet = workbook.Sheet(s);
        Print(QStringLiteral("  sheet %1 %2 %3x%4").arg(s).arg(Quoted(sheet.Name())).arg(sheet.RowCount()).arg(sheet.ColCount()));
        for (int r = 1; r <= sheet.RowCount(); ++r) {
            for (int c = 1; c <= sheet.ColCount(); ++c) {
                if (sheet.IsEmpty(r, c))
                    continue;
                const TType type = TypeOf(sheet, r, c);
                ++types[type];
                if (!cells)
                    continue;
                QString value;
                switch (type) {
                case tNumber: value = TSheet::NumberText(sheet.Number(r, c)); break;
                case tDate:
                    value = DayText(sheet.Number(r, c), QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" (")
                            + TSheet::NumberText(sheet.Number(r, c)) + QLatin1Char(')');
                    break;
                case tText: value = Quoted(sheet.Text(r, c)); break;
                default: value = sheet.CellText(r, c); break;
                }
                Print(QStringLiteral("  %1!%2 %3 %4").arg(s).arg(CellName(r, c), QLatin1String(TypeNames[type]), value));
            }
        }
    }
    QStringList counts;
    for (int t = 0; t < TypeCount; ++t) {
        counts << QStringLiteral("%1 %2").arg(types[t]).arg(QLatin1String(TypeNames[t]));
        totals.Types[t] += types[t];
    }
    Print(QStringLiteral("  cells: ") + counts.join(QStringLiteral(", ")));
    if (check) {
        const TCheck c = Compare(path, workbook);
        totals.Check.Agree += c.Agree;
        totals.Check.Differ += c.Differ;
        Print(QStringLiteral("  check: %1 cells agree with ssconvert, %2 differ").arg(c.Agree).arg(c.Differ));
    }
}

bool IsWorkbookName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix.startsWith(QLatin1String("xls")) || suffix.startsWith(QLatin1String("xlt"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bool cells = true, check = false;
    QStringList paths;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--summary"))
            cells = false;
        else if (arg == QLatin1String("--check"))
            check = true;
        else
            paths << arg;
    }
    if (paths.isEmpty()) {
        std::fprintf(stderr, "usage: workbook_read_dump <folder or workbook> [...] [--summary] [--check]\n");
        return 2;
    }
    TTotals totals;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                if (IsWorkbookName(name))
                    Dump(dir.filePath(name), cells, check, totals);
        } else {
            Dump(path, cells, check, totals);
        }
    }
    QStringList counts;
    for (int t = 0; t < TypeCount; ++t)
        counts << QStringLiteral("%1 %2").arg(totals.Types[t]).arg(QLatin1String(TypeNames[t]));
    Print(QStringLiteral("total: %1 files, %2 refused; cells: %3").arg(totals.Files).arg(totals.Refused).arg(counts.join(QStringLiteral(", "))));
    if (check)
        Print(QStringLiteral("total check: %1 cells agree with ssconvert, %2 differ").arg(totals.Check.Agree).arg(totals.Check.Differ));
    return 0;
}
