#include "XlsxWriter.h"

#include "KorvalenError.h"
#include "SafeSave.h"
#include "XlsxNumberTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <ctime>
#include <unordered_map>
#include <vector>

namespace {

const int MaxSheetNameLength = 31;

QString ErrorText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// Characters that XML cannot carry in a cell text, or that it would not give back as they are:
// control characters (CR included, which a parser turns into LF), U+FFFE and U+FFFF. (A lone
// surrogate reaches the package as "?", as every UTF-8 text of the program does.)
bool XmlCannotCarry(QChar ch)
{
    const ushort u = ch.unicode();
    return (u < 0x20 && u != '\t' && u != '\n') || u == 0xFFFE || u == 0xFFFF;
}

// Excel refuses some sheet names; a caption such as "GVG / GLG" must not make an export fail,
// so the name is made acceptable instead: forbidden characters become "_", the length is cut to
// 31 and a repeated name gets a number.
QString AcceptableSheetName(const QString &wanted, int position, QSet<QString> &used)
{
    QString name = wanted;
    for (QChar &ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20 || XmlCannotCarry(ch))
            ch = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.left(MaxSheetNameLength);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet%1").arg(position);
    QString candidate = name;
    for (int n = 2; used.contains(candidate.toCaseFolded()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        candidate = name.left(MaxSheetNameLength - suffix.size()) + suffix;
    }
    used.insert(candidate.toCaseFolded());
    return candidate;
}

bool IsHex(QChar ch)
{
    const ushort u = ch.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Cell texts travel as XML, and readers turn "_xHHHH_" into the character HHHH. libxlsxwriter
// does neither escape, so a text such as "_x0041_" would come back as "A": escape both the Office
// way (the "_" of a literal "_xHHHH_" becomes "_x005F_"; what XML cannot carry becomes "_xHHHH_").
QString EscapeForXlsx(const QString &text)
{
    bool needed = false;
    for (const QChar ch : text)
        if (XmlCannotCarry(ch) || ch == QLatin1Char('_'))
            needed = true;
    if (!needed)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (int k = 0; k < text.size(); ++k) {
        const QChar ch = text.at(k);
        if (XmlCannotCarry(ch)) {
            out += QStringLiteral("_x%1_").arg(QString::number(ch.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        } else if (ch == QLatin1Char('_') && k + 6 < text.size() && text.at(k + 1) == QLatin1Char('x')
                   && IsHex(text.at(k + 2)) && IsHex(text.at(k + 3)) && IsHex(text.at(k + 4)) && IsHex(text.at(k + 5))
                   && text.at(k + 6) == QLatin1Char('_')) {
            out += QLatin1String("_x005F_");
        } else {
            out += ch;
        }
    }
    return out;
}

lxw_color_t LxwColor(uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    // 0 means "no colour" to libxlsxwriter; black has its own code.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb);
}

class TPackageBuilder
{
public:
    TPackageBuilder(const TWorkbook &workbook, const TXlsxWriteOptions &options)
        : FWorkbook(workbook), FOptions(options)
    {
    }

    // Writes the package to path; returns an empty text or the reason it failed. Streamed rows
    // are buffered in temporary files in tempFolder.
    QString Write(const QString &path, const QString &tempFolder)
    {
        FWritten.clear();
        qint64 cells = 0;
        for (int s = 1; s <= FWorkbook.SheetCount(); ++s) {
            const TSheet &sheet = FWorkbook.Sheet(s);
            cells += qint64(sheet.RowCount()) * sheet.ColCount();
        }
        const QByteArray fileName = QFile::encodeName(path);
        const QByteArray tempDir = QFile::encodeName(tempFolder);
        lxw_workbook_options options{};
        options.constant_memory = cells >= FOptions.ConstantMemoryFromCells ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = const_cast<char *>(tempDir.constData());
        // Zip64 only where the sheet XML could pass 4 GB: older readers do not know it.
        options.use_zip64 = cells > 100000000 ? LXW_TRUE : LXW_FALSE;
        FBook = workbook_new_opt(fileName.constData(), &options);
        if (!FBook)
            return QStringLiteral("libxlsxwriter kon geen werkmap aanmaken");

        const QString failure = AddSheets();
        if (!failure.isEmpty()) {
            lxw_workbook_free(FBook);
            FBook = nullptr;
            return failure;
        }
        const lxw_error error = workbook_close(FBook);
        FBook = nullptr;
        if (error != LXW_NO_ERROR)
            return ErrorText(error);
        return FNumberTexts.Apply(path, FOptions.CompressionLevel);
    }

    ~TPackageBuilder()
    {
        if (FBook)
            lxw_workbook_free(FBook);
    }

    // What the package holds, sheet by sheet, once Write succeeded.
    const TXlsxContents &Written() const { return FWritten; }

private:
    QString AddSheets()
    {
        QSet<QString> used;
        for (int s = 1; s <= FWorkbook.SheetCount(); ++s) {
            const TSheet &sheet = FWorkbook.Sheet(s);
            const QByteArray name = AcceptableSheetName(sheet.Name(), s, used).toUtf8();
            lxw_worksheet *ws = workbook_add_worksheet(FBook, name.constData());
            if (!ws)
                return QStringLiteral("werkblad '%1' kan niet worden toegevoegd").arg(sheet.Name());
            if (s == FWorkbook.ActiveSheetIndex())
                worksheet_activate(ws);
            FWritten.append(TXlsxSheetCounts());
            const QString failure = WriteSheet(sheet, s, ws, FWritten.back());
            if (!failure.isEmpty())
                return failure;
        }
        return QString();
    }

    lxw_format *FormatFor(const TSheet &sheet, int formatId)
    {
        if (formatId == 0)
            return nullptr;
        auto &cache = FFormats[&sheet];
        auto found = cache.find(formatId);
        if (found != cache.end())
            return found->second;
        const TCellFormat &f = sheet.FormatById(formatId);
        lxw_format *format = workbook_add_format(FBook);
        if (f.HasFillColor) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, LxwColor(f.FillColor));
        }
        if (f.HasFontColor)
            format_set_font_color(format, LxwColor(f.FontColor));
        if (f.Bold)
            format_set_bold(format);
        // In the program's own date form, so a date read from a workbook stays a date when saved;
        // the slashes escaped, or a spreadsheet would show the date separator of its locale.
        if (f.Date)
            format_set_num_format(format, "yyyy\\/mm\\/dd");
        switch (f.Alignment) {
        case THorizontalAlignment::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
        case THorizontalAlignment::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
        case THorizontalAlignment::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
        case THorizontalAlignment::General: break;
        }
        cache.emplace(formatId, format);
        return format;
    }

    QString WriteSheet(const TSheet &sheet, int sheetNumber, lxw_worksheet *ws, TXlsxSheetCounts &counts)
    {
        // Formatted empty cells are written too (a coloured blank is still coloured).
        const int lastRow = std::max(sheet.RowCount(), sheet.LastFormattedRow());
        const int lastCol = std::max(sheet.ColCount(), sheet.LastFormattedCol());
        if (lastRow > LXW_ROW_MAX || lastCol > LXW_COL_MAX)
            return QStringLiteral("werkblad '%1' is te groot voor een xlsx-bestand (%2 rijen, %3 kolommen; "
                                  "hoogstens %4 rijen en %5 kolommen)")
                .arg(sheet.Name()).arg(lastRow).arg(lastCol).arg(LXW_ROW_MAX).arg(LXW_COL_MAX);

        for (int c = 1; c <= sheet.ColumnWidthCount(); ++c) {
            const double width = sheet.ColumnWidth(c);
            if (width >= 0)
                worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), width, nullptr);
        }

        QByteArray utf8;
        for (int r = 1; r <= lastRow; ++r) {
            const qint64 cellsBefore = counts.Cells;
            const auto &cells = sheet.RowCells(r);
            const auto formats = sheet.RowFormats(r);
            size_t f = 0;
            const int rowEnd = std::max(int(cells.size()), formats.empty() ? 0 : formats.back().first);
            for (int c = 1; c <= rowEnd; ++c) {
                int formatId = 0;
                if (f < formats.size() && formats[f].first == c)
                    formatId = formats[f++].second;
                const TPackedCell cell = size_t(c) <= cells.size() ? cells[size_t(c - 1)] : TPackedCell::Empty();
                const lxw_row_t row0 = lxw_row_t(r - 1);
                const lxw_col_t col0 = lxw_col_t(c - 1);
                lxw_format *format = FormatFor(sheet, formatId);
                lxw_error error = LXW_NO_ERROR;
                qint64 characters = 0;
                // libxlsxwriter leaves out a blank without a format, and an empty text too: they
                // are not counted as written.
                switch (cell.Kind()) {
                case TCellKind::Empty:
                    if (!format)
                        continue;
                    error = worksheet_write_blank(ws, row0, col0, format);
                    break;
                case TCellKind::Number: {
                    const double v = cell.AsNumber();
                    if (std::isfinite(v)) {
                        error = worksheet_write_number(ws, row0, col0, v, format);
                        FNumberTexts.Note(sheetNumber, row0, col0, v);
                    } else {
                        // An xlsx number cannot be NaN or infinite; keep what the sheet shows.
                        utf8 = sheet.DisplayText(cell).toUtf8();
                        if (utf8.isEmpty() && !format)
                            continue;
                        error = worksheet_write_string(ws, row0, col0, utf8.constData(), format);
                        characters = CharactersOf(utf8.constData(), size_t(utf8.size()));
                    }
                    break;
                }
                case TCellKind::Text:
                    utf8 = EscapeForXlsx(sheet.TextOf(cell)).toUtf8();
                    if (utf8.isEmpty() && !format)
                        continue;
                    error = worksheet_write_string(ws, row0, col0, utf8.constData(), format);
                    characters = CharactersOf(utf8.constData(), size_t(utf8.size()));
                    break;
                case TCellKind::Boolean:
                    error = worksheet_write_boolean(ws, row0, col0, cell.AsBoolean() ? 1 : 0, format);
                    break;
                }
                if (error != LXW_NO_ERROR)
                    return QStringLiteral("cel %1 van werkblad '%2', rij %3: %4")
                        .arg(c).arg(sheet.Name()).arg(r).arg(ErrorText(error));
                ++counts.Cells;
                counts.Characters += characters;
            }
            if (counts.Cells != cellsBefore)
                ++counts.Rows;
        }
        return QString();
    }

    const TWorkbook &FWorkbook;
    const TXlsxWriteOptions &FOptions;
    lxw_workbook *FBook = nullptr;
    std::unordered_map<const TSheet *, std::unordered_map<int, lxw_format *>> FFormats;
    TXlsxNumberTexts FNumberTexts;
    TXlsxContents FWritten;
};

} // namespace

// libxlsxwriter stamps every package with its creation time through gmtime(), whose result lives
// in one buffer for the whole process, and the program writes workbooks on several threads at
// once. This gmtime gives each thread a buffer of its own; defined in the program, it is the one
// the library calls.
extern "C" struct tm *gmtime(const time_t *timer) noexcept
{
    thread_local struct tm result;
    return gmtime_r(timer, &result);
}

QString TXlsxWriter::CheckPackage(const QString &path, const TXlsxContents &written)
{
    return CheckXlsxPackage(path, written);
}

TXlsxContents TXlsxWriter::WriteFile(const TWorkbook &workbook, const QString &path, const TXlsxWriteOptions &options)
{
    TSafeSave file(path);
    // The streamed rows of a large sheet can take a gigabyte before compression: keep them on the
    // disk of the target rather than in a temporary folder that may live in memory.
    TPackageBuilder builder(workbook, options);
    const QString failure = builder.Write(file.TempPath(), QFileInfo(file.TempPath()).absolutePath());
    if (!failure.isEmpty())
        file.Fail(failure);
    // libxlsxwriter does not notice when a write into its own temporary files fails, and once a
    // neighbour frees room the next writes succeed: a sheet can lose a piece from its middle and
    // still end well. What it wrote is read back whole before it may replace anything.
    const TXlsxContents written = builder.Written();
    file.Commit([&written](const QString &temp) { return CheckPackage(temp, written); });
    return written;
}

QByteArray TXlsxWriter::WriteBuffer(const TWorkbook &workbook, const TXlsxWriteOptions &options)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EKorvalenError(QStringLiteral("Werkmap kan niet worden opgebouwd: geen tijdelijke map (%1)").arg(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("package.xlsx"));
    TPackageBuilder builder(workbook, options);
    QString failure = builder.Write(path, dir.path());
    if (failure.isEmpty())
        failure = CheckPackage(path, builder.Written());
    if (!failure.isEmpty())
        throw EKorvalenError(QStringLiteral("Werkmap kan niet worden opgebouwd: %1").arg(failure));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(QStringLiteral("Werkmap kan niet worden opgebouwd: %1").arg(file.errorString()));
    return file.readAll();
}
