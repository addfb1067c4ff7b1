#include "XlsxNumberTexts.h"

#include <QFile>

#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace {

uint64_t Key(uint32_t row0, uint32_t col0) { return (uint64_t(row0) << 32) | col0; }

QByteArray Upper(const char *begin, const char *end)
{
    QByteArray text(begin, int(end - begin));
    for (char &ch : text)
        if (ch == 'e')
            ch = 'E';
    return text;
}

// "B12" -> row 11, column 1; false for anything else.
bool ParseReference(const char *p, const char *end, uint32_t &row0, uint32_t &col0)
{
    uint32_t col = 0;
    const char *q = p;
    for (; q < end && *q >= 'A' && *q <= 'Z'; ++q)
        col = col * 26 + uint32_t(*q - 'A' + 1);
    uint32_t row = 0;
    const char *digits = q;
    for (; q < end && *q >= '0' && *q <= '9'; ++q)
        row = row * 10 + uint32_t(*q - '0');
    if (q == p || digits == q || q != end || col == 0 || row == 0)
        return false;
    row0 = row - 1;
    col0 = col - 1;
    return true;
}

// The sheet XML with the noted cells' values replaced. libxlsxwriter writes a number cell as
// <c r="B12"[ s="3"]><v>text</v></c>.
QByteArray Patched(const QByteArray &xml, const std::unordered_map<uint64_t, QByteArray> &texts)
{
    static const QByteArray cellStart = QByteArrayLiteral("<c r=\"");
    QByteArray out;
    out.reserve(xml.size() + 64);
    int copied = 0;
    for (int at = xml.indexOf(cellStart); at >= 0; at = xml.indexOf(cellStart, at + 1)) {
        const int refStart = at + cellStart.size();
        const int refEnd = xml.indexOf('"', refStart);
        if (refEnd < 0)
            break;
        uint32_t row0 = 0, col0 = 0;
        if (!ParseReference(xml.constData() + refStart, xml.constData() + refEnd, row0, col0))
            continue;
        const auto found = texts.find(Key(row0, col0));
        if (found == texts.end())
            continue;
        const int cellEnd = xml.indexOf("</c>", refEnd);
        const int valueStart = xml.indexOf("<v>", refEnd);
        const int valueEnd = valueStart < 0 ? -1 : xml.indexOf("</v>", valueStart);
        if (cellEnd < 0 || valueStart < 0 || valueEnd < 0 || valueEnd > cellEnd)
            continue;
        out.append(xml.constData() + copied, valueStart + 3 - copied);
        out.append(found->second);
        copied = valueEnd;
    }
    out.append(xml.constData() + copied, xml.size() - copied);
    return out;
}

QString ZipError(zip_t *archive) { return QString::fromUtf8(zip_strerror(archive)); }

} // namespace

QByteArray TXlsxNumberTexts::ShortestText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Upper(buffer, result.ptr);
}

QByteArray TXlsxNumberTexts::PrintfText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    return Upper(buffer, result.ptr);
}

void TXlsxNumberTexts::Note(int sheet, uint32_t row0, uint32_t col0, double value)
{
    // Whole numbers below 10^15 are written digit for digit either way.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return;
    QByteArray shortest = ShortestText(value);
    if (shortest != PrintfText(value))
        FSheets[sheet].emplace(Key(row0, col0), std::move(shortest));
}

QString TXlsxNumberTexts::Apply(const QString &path) const
{
    if (FSheets.empty())
        return QString();
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return QStringLiteral("het pakket kan niet worden heropend (%1)").arg(reason);
    }
    // The new sheet texts must live until the archive is closed, which is when libzip reads them.
    std::vector<std::unique_ptr<QByteArray>> sheets;
    for (const auto &[sheet, texts] : FSheets) {
        const QByteArray name = QByteArrayLiteral("xl/worksheets/sheet") + QByteArray::number(sheet) + ".xml";
        const zip_int64_t index = zip_name_locate(archive, name.constData(), 0);
        zip_stat_t stat;
        zip_file_t *file = index < 0 || zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0
                               ? nullptr
                               : zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!file) {
            const QString reason = ZipError(archive);
            zip_discard(archive);
            return QStringLiteral("werkblad %1 ontbreekt in het pakket (%2)").arg(sheet).arg(reason);
        }
        QByteArray xml(int(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, xml.data(), stat.size);
        zip_fclose(file);
        if (read != zip_int64_t(stat.size)) {
            const QString reason = ZipError(archive);
            zip_discard(archive);
            return QStringLiteral("werkblad %1 kan niet worden gelezen (%2)").arg(sheet).arg(reason);
        }
        sheets.push_back(std::make_unique<QByteArray>(Patched(xml, texts)));
        const QByteArray &patched = *sheets.back();
        zip_source_t *source = zip_source_buffer(archive, patched.constData(), zip_uint64_t(patched.size()), 0);
        if (!source || zip_file_replace(archive, zip_uint64_t(index), source, 0) != 0) {
            if (source)
                zip_source_free(source);
            const QString reason = ZipError(archive);
            zip_discard(archive);
            return QStringLiteral("werkblad %1 kan niet worden bijgewerkt (%2)").arg(sheet).arg(reason);
        }
    }
    if (zip_close(archive) != 0) {
        const QString reason = ZipError(archive);
        zip_discard(archive);
        return QStringLiteral("het pakket kan niet worden geschreven (%1)").arg(reason);
    }
    return QString();
}
