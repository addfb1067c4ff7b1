#include "XlsxNumberTexts.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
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

QString ZipError(zip_error_t &error)
{
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// A part deflated at a chosen level, handed to another archive compressed, so that libzip copies
// it as it stands. libzip would otherwise deflate a replaced part at level 9 whatever it is told:
// it drops the level when the method of a part it already holds stays deflate. A part new to an
// archive does take its level, so the part is deflated as the one part of an archive in memory.
class TDeflatedPart
{
public:
    TDeflatedPart() = default;
    ~TDeflatedPart()
    {
        if (FArchive)
            zip_discard(FArchive);
        if (FBuffer)
            zip_source_free(FBuffer);
    }
    TDeflatedPart(const TDeflatedPart &) = delete;
    TDeflatedPart &operator=(const TDeflatedPart &) = delete;

    // An empty text, or why the part could not be deflated.
    QString Deflate(const QByteArray &data, int level)
    {
        zip_error_t error;
        zip_error_init(&error);
        FBuffer = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!FBuffer)
            return ZipError(error);
        zip_t *built = zip_open_from_source(FBuffer, ZIP_TRUNCATE, &error);
        if (!built)
            return ZipError(error);
        // The archive owns the buffer now; one more reference keeps it after the archive closes.
        zip_source_keep(FBuffer);
        zip_source_t *part = zip_source_buffer(built, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = part ? zip_file_add(built, "part", part, 0) : -1;
        if (part && index < 0)
            zip_source_free(part);
        if (index < 0 || zip_set_file_compression(built, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0
            || zip_close(built) != 0) {
            const QString reason = ZipError(built);
            zip_discard(built);
            return reason;
        }
        FArchive = zip_open_from_source(FBuffer, ZIP_RDONLY, &error);
        if (!FArchive)
            return ZipError(error);
        FBuffer = nullptr; // the archive read from it owns it
        return QString();
    }

    // The deflated part as a source for `target`; this object must outlive that archive's close.
    zip_source_t *Source(zip_t *target) const
    {
        return zip_source_zip(target, FArchive, 0, ZIP_FL_COMPRESSED, 0, -1);
    }

private:
    zip_source_t *FBuffer = nullptr;
    zip_t *FArchive = nullptr;
};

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

QString TXlsxNumberTexts::Apply(const QString &path, int level) const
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
    // The deflated sheets must live until the archive is closed, which is when libzip reads them.
    std::vector<std::unique_ptr<TDeflatedPart>> parts;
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
        parts.push_back(std::make_unique<TDeflatedPart>());
        QString reason = parts.back()->Deflate(Patched(xml, texts), std::clamp(level, 1, 9));
        zip_source_t *source = reason.isEmpty() ? parts.back()->Source(archive) : nullptr;
        if (source && zip_file_replace(archive, zip_uint64_t(index), source, 0) != 0) {
            zip_source_free(source); // the archive takes it only when the replacement succeeds
            source = nullptr;
        }
        if (!source) {
            if (reason.isEmpty())
                reason = ZipError(archive);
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
