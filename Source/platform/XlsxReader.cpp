/*
 * Reads an xlsx package, a zip of XML parts, into a TWorkbook. ReadFile and ReadBuffer open it
 * with libzip, and ReadArchive wraps the archive in a TPackage, runs a TWorkbookReader and turns
 * every TReadFailure, std::bad_alloc or std::out_of_range into an EKorvalenError that names the
 * file. The reader follows the root relationships to the workbook part and reads its sheet list,
 * date system and active tab with QXmlStreamReader. The shared strings and cell formats are read
 * next, because sheet cells refer to them by index. Each worksheet is then streamed through
 * TXmlStream, a small tokenizer over a buffer that grows on demand, so a large sheet is never held
 * whole. Cells gather per row in TRowCells before they move into the TSheet, and column widths are
 * applied once the cells are known.
 */
#include "XlsxReader.h"

#include "KorvalenError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTime>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- failures -----------------------------------------------------------------------------------

// Thrown inside the reader with the reason only; ReadFile/ReadBuffer add the file name.
struct TReadFailure
{
    // The reason alone; the file name is added only in ReadArchive, where every TReadFailure is
    // caught.
    QString Reason;
};

// Every failure inside the reader leaves through here, so callers may go on as if the step
// succeeded; ReadArchive catches it.
[[noreturn]] void Fail(const QString &reason) { throw TReadFailure{reason}; }

// The limits of the format: a cell beyond them is no cell of a spreadsheet.
constexpr int MaxSheetRows = 1048576;
// Column XFD; ColumnOfReference caps longer letter runs at one past this, so such a cell still
// fails with this limit in its message.
constexpr int MaxSheetCols = 16384;
// No tag, text or cell value of a real workbook comes near this (a cell holds at most 32,767
// characters); a package that pretends otherwise is refused before it fills the memory.
constexpr size_t MaxTokenBytes = size_t(64) << 20;
// Far more sheets than anyone keeps in one workbook, but a limit: every sheet costs memory,
// also when it is empty.
constexpr size_t MaxSheets = 4096;
// The parts read whole (workbook, relationships, styles) are small in any real workbook.
constexpr qint64 MaxWholePartBytes = qint64(64) << 20;

// Whole megabytes, rounded down by the shift: 64 << 20 bytes gives "64 MB".
QString SizeText(size_t bytes) { return QStringLiteral("%1 MB").arg(bytes >> 20); }

// ---- the zip package ----------------------------------------------------------------------------

class TPackage
{
public:
    // Takes ownership of the archive: from here on only this object discards it.
    explicit TPackage(zip_t *archive) : FArchive(archive) {}
    // Discard, not close: the archive is opened read-only, so there is nothing to write back.
    ~TPackage() { zip_discard(FArchive); }
    // Not copyable, so the archive is discarded exactly once.
    TPackage(const TPackage &) = delete;
    TPackage &operator=(const TPackage &) = delete;

    // Index of the part, or a negative value when it is absent; an exact match is tried first,
    // then a case-insensitive one, so "XL/Workbook.xml" is found when "xl/workbook.xml" is asked
    // for.
    zip_int64_t Locate(const QString &name) const
    {
        const QByteArray utf8 = name.toUtf8();
        zip_int64_t index = zip_name_locate(FArchive, utf8.constData(), 0);
        if (index < 0) // part names are case-insensitive in the packaging rules
            index = zip_name_locate(FArchive, utf8.constData(), ZIP_FL_NOCASE);
        return index;
    }
    bool Has(const QString &name) const { return Locate(name) >= 0; }

    // As the package states it; it may lie, so it is only a hint.
    zip_uint64_t UncompressedSize(const QString &name) const
    {
        zip_stat_t st;
        // Clears the valid flags, so a stat that fails leaves no stale size behind.
        zip_stat_init(&st);
        const zip_int64_t index = Locate(name);
        // All ones stands for a size that is not known.
        if (index < 0 || zip_stat_index(FArchive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return zip_uint64_t(-1);
        return st.size;
    }

    // Throws instead of returning null; the caller must zip_fclose the handle it gets.
    zip_file_t *Open(const QString &name) const
    {
        const zip_int64_t index = Locate(name);
        if (index < 0)
            Fail(QStringLiteral("onderdeel '%1' ontbreekt").arg(name));
        zip_file_t *file = zip_fopen_index(FArchive, zip_uint64_t(index), 0);
        if (!file)
            Fail(QStringLiteral("onderdeel '%1' kan niet worden geopend: %2")
                     .arg(name, QString::fromUtf8(zip_strerror(FArchive))));
        return file;
    }

    // Reads in 64 KB chunks instead of trusting the stated size, so a false header cannot make it
    // reserve memory; it fails once the part would pass MaxWholePartBytes.
    QByteArray ReadAll(const QString &name) const
    {
        zip_file_t *file = Open(name);
        QByteArray data;
        // Closes the handle before Fail leaves the function, so the handle is not left open by the
        // throw.
        const auto tooLarge = [&] {
            zip_fclose(file);
            Fail(QStringLiteral("onderdeel '%1' is groter dan %2").arg(name, SizeText(size_t(MaxWholePartBytes))));
        };
        char chunk[65536];
        for (;;) {
            // A negative count is a read error, such as a checksum that does not match or broken
            // deflate data; zero is the end of the part.
            const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
            if (n < 0) {
                const QString reason = QString::fromUtf8(zip_file_strerror(file));
                zip_fclose(file);
                Fail(QStringLiteral("onderdeel '%1' is beschadigd: %2").arg(name, reason));
            }
            if (n == 0)
                break;
            // Checked before appending: a part of 64 MB minus 10 bytes followed by a full
            // 65,536-byte chunk fails here.
            if (data.size() + n > MaxWholePartBytes)
                tooLarge();
            // n is at most 65,536, so it fits an int.
            data.append(chunk, int(n));
        }
        zip_fclose(file);
        return data;
    }

private:
    zip_t *FArchive;
};

// ---- a streaming tokenizer for the large parts (sheets, shared strings) ------------------------

size_t GScanBufferSize = size_t(1) << 20;

// Done only when the part has no bytes left; a Tag span includes its angle brackets, and a CData
// span holds only the content.
enum class TTokenKind { Tag, Text, CData, Done };

// Tokenizes one zip part without a validating parser: the unread bytes lie in FBuffer from FPos to
// FEnd, and every token is a span into that buffer. Fill moves the bytes to the front, so a span
// stays valid only until the next call. Nesting is not checked here; callers track elements
// themselves.
class TXmlStream
{
public:
    // Open throws when the part is absent, so a stream always has an open file.
    TXmlStream(const TPackage &package, const QString &name)
        : FName(name), FFile(package.Open(name)), FBuffer(BufferSize(package, name))
    {
    }
    // The one place the part's file handle is closed.
    ~TXmlStream() { zip_fclose(FFile); }
    TXmlStream(const TXmlStream &) = delete;
    TXmlStream &operator=(const TXmlStream &) = delete;

    // The next tag ("<...>", including the brackets), text run or CDATA content. The span stays
    // valid until the next call.
    TTokenKind Next(const char *&begin, const char *&end)
    {
        // Done only when the buffer is empty and Fill finds no more data.
        if (FPos == FEnd && !Fill())
            return TTokenKind::Done;
        // A text run goes up to the next '<', which may lie several refills ahead.
        if (FBuffer[FPos] != '<') {
            // Offset from which the next search starts, so bytes already scanned are not searched
            // again.
            size_t scanFrom = FPos;
            for (;;) {
                const void *lt = std::memchr(FBuffer.data() + scanFrom, '<', FEnd - scanFrom);
                if (lt) {
                    begin = FBuffer.data() + FPos;
                    end = static_cast<const char *>(lt);
                    FPos = size_t(end - FBuffer.data());
                    return TTokenKind::Text;
                }
                // Bytes already searched without a '<'; Fill moves FPos to 0, so the search
                // resumes that far past the new FPos. For example, 300 bytes of text at FPos 700
                // of a full 1,000-byte buffer resume at offset 300 after the refill.
                const size_t scanned = FEnd - FPos;
                // Text that runs to the end of the part is returned as the last token.
                if (!Fill()) {
                    begin = FBuffer.data() + FPos;
                    end = FBuffer.data() + FEnd;
                    FPos = FEnd;
                    return TTokenKind::Text;
                }
                scanFrom = FPos + scanned;
            }
        }
        // A tag: comments and CDATA have their own ends. Near the end of the part fewer than
        // nine bytes may remain; then only a short ordinary tag can follow.
        Ensure(9);
        // Taken after Ensure, since Ensure may move the bytes.
        const char *p = FBuffer.data() + FPos;
        const size_t available = FEnd - FPos;
        // A comment comes back whole as a Tag; SplitTag marks it Special because of the '!'.
        if (available >= 4 && std::memcmp(p, "<!--", 4) == 0)
            return Special("-->", 4, TTokenKind::Tag, begin, end, true);
        // CDATA comes back as its content alone, without "<![CDATA[" and "]]>".
        if (available >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0)
            return Special("]]>", 9, TTokenKind::CData, begin, end, false);
        // Ordinary tag: '>' may stand inside a quoted attribute value.
        size_t k = FPos + 1;
        // The open quote character, or 0 outside quotes; in <c a="x>y"> the '>' inside the quotes
        // does not end the tag.
        char quote = 0;
        for (;;) {
            // At the end of the bytes, refill; the offset from FPos survives the move that Fill
            // makes.
            if (k == FEnd) {
                const size_t offset = k - FPos;
                // A part that ends inside a tag is damaged.
                if (!Fill())
                    Fail(QStringLiteral("onvolledige XML in '%1'").arg(FName));
                k = FPos + offset;
                continue;
            }
            const char ch = FBuffer[k];
            if (quote) {
                if (ch == quote)
                    quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                break;
            }
            ++k;
        }
        // The span runs from '<' through '>', and the stream stands just after it.
        begin = FBuffer.data() + FPos;
        end = FBuffer.data() + k + 1;
        FPos = k + 1;
        return TTokenKind::Tag;
    }

private:
    // A small part gets a buffer of its own size: a workbook of many small sheets must not cost
    // a megabyte per sheet.
    static size_t BufferSize(const TPackage &package, const QString &name)
    {
        // A small part gets its own size plus 16 bytes, at least 16: a 2,000-byte sheet gets 2,016
        // bytes. Fill doubles the buffer whenever a token does not fit.
        const zip_uint64_t size = package.UncompressedSize(name);
        return std::max<size_t>(std::min<zip_uint64_t>(GScanBufferSize, size + 16), 16);
    }

    // Reads more, keeping the bytes from FPos on (moved to the front). False at the end.
    bool Fill()
    {
        // Sticky: once the end is seen, zip_fread is not called again.
        if (FEof)
            return false;
        // Moves the unread bytes to the front; this is why a span returned earlier goes stale.
        if (FPos > 0) {
            std::memmove(FBuffer.data(), FBuffer.data() + FPos, FEnd - FPos);
            FEnd -= FPos;
            FPos = 0;
        }
        // The buffer is full of one unfinished token: it doubles, from 1 MiB to 2 MiB and so on,
        // up to MaxTokenBytes; a token still longer fails.
        if (FEnd == FBuffer.size()) {
            // A token longer than the buffer.
            if (FBuffer.size() >= MaxTokenBytes)
                Fail(QStringLiteral("een tag of tekst in '%1' is langer dan %2").arg(FName, SizeText(MaxTokenBytes)));
            FBuffer.resize(std::min(FBuffer.size() * 2, MaxTokenBytes));
        }
        // Fills all the free room after FEnd in one call.
        const zip_int64_t n = zip_fread(FFile, FBuffer.data() + FEnd, FBuffer.size() - FEnd);
        if (n < 0)
            Fail(QStringLiteral("onderdeel '%1' is beschadigd: %2").arg(FName, QString::fromUtf8(zip_file_strerror(FFile))));
        if (n == 0) {
            FEof = true;
            return false;
        }
        FEnd += size_t(n);
        return true;
    }

    // True once at least count unread bytes are in the buffer; false at the end of the part with
    // fewer.
    bool Ensure(size_t count)
    {
        while (FEnd - FPos < count)
            if (!Fill())
                return false;
        return true;
    }

    // Finds the terminator of a comment or CDATA section; `whole` decides whether the span
    // includes the opener and terminator (comments) or only the content between them (CDATA).
    TTokenKind Special(const char *terminator, size_t openLength, TTokenKind kind, const char *&begin,
                       const char *&end, bool whole)
    {
        const size_t termLength = std::strlen(terminator);
        // The search starts after the opener, so "<!-->" does not end on the dashes of its own
        // opener.
        size_t from = FPos + openLength;
        for (;;) {
            const char *first = FBuffer.data() + from;
            const char *last = FBuffer.data() + FEnd;
            // Searches only what has been read so far; a miss leads to a refill.
            const char *hit = std::search(first, last, terminator, terminator + termLength);
            if (hit != last) {
                begin = FBuffer.data() + (whole ? FPos : FPos + openLength);
                end = whole ? hit + termLength : hit;
                FPos = size_t(hit - FBuffer.data()) + termLength;
                return kind;
            }
            // The terminator may straddle the refill: search again from its possible start.
            const size_t searched = FEnd - FPos;
            // Example: 10 bytes searched with a 3-byte terminator resume at offset 8 from FPos,
            // never before the end of the opener.
            const size_t resume = std::max(openLength, searched >= termLength ? searched - termLength + 1 : 0);
            // A part that ends inside a comment or CDATA section is damaged.
            if (!Fill())
                Fail(QStringLiteral("onvolledige XML in '%1'").arg(FName));
            from = FPos + resume;
        }
    }

    QString FName;
    zip_file_t *FFile;
    // Holds FPos <= FEnd <= FBuffer.size(); only the bytes from FPos to FEnd are unread.
    std::vector<char> FBuffer;
    size_t FPos = 0;
    size_t FEnd = 0;
    bool FEof = false;
};

// ---- small helpers on tag spans -----------------------------------------------------------------

struct TTag
{
    // Points into the token's span, so it is valid only as long as that span is.
    const char *Name = nullptr;   // local name, prefix removed
    size_t NameLength = 0;
    bool Closing = false;         // </x>
    bool Empty = false;           // <x/>
    // When set, no name or attributes are filled in.
    bool Special = false;         // <?...?>, <!...>
    const char *Attributes = nullptr;
    const char *AttributesEnd = nullptr;

    // Compares the local name only, so "x:row" matches "row".
    bool Is(const char *name, size_t length) const { return NameLength == length && std::memcmp(Name, name, length) == 0; }
};

// The four whitespace characters of XML.
inline bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Splits a whole tag as Next returns it. For example, <x:c r="A1"/> gives Name "c", NameLength 1,
// attributes from the space before r up to the '/', and Empty set.
TTag SplitTag(const char *begin, const char *end)
{
    TTag tag;
    const char *p = begin + 1;
    if (p < end && (*p == '?' || *p == '!')) {
        tag.Special = true;
        return tag;
    }
    if (p < end && *p == '/') {
        tag.Closing = true;
        ++p;
    }
    const char *nameStart = p;
    while (p < end && !IsSpace(*p) && *p != '>' && *p != '/')
        ++p;
    tag.Name = nameStart;
    // The last ':' wins, so any namespace prefix is dropped.
    for (const char *q = nameStart; q < p; ++q)
        if (*q == ':')
            tag.Name = q + 1;
    tag.NameLength = size_t(p - tag.Name);
    tag.Attributes = p;
    // AttributesEnd excludes the '>' and, for an empty element, the '/' before it.
    tag.AttributesEnd = end - 1; // the '>'
    if (tag.AttributesEnd > p && tag.AttributesEnd[-1] == '/') {
        tag.Empty = true;
        --tag.AttributesEnd;
    }
    return tag;
}

// Walks the attributes of a tag; calls visit(localName, nameLength, valueBegin, valueEnd).
template <typename Visit>
void ForEachAttribute(const TTag &tag, Visit visit)
{
    // Passes the raw bytes of each value, with entities left as they are; the walk ends at the
    // first attribute without '=' or without an opening quote, and the attributes after it are not
    // visited.
    const char *p = tag.Attributes;
    const char *end = tag.AttributesEnd;
    while (p < end) {
        while (p < end && IsSpace(*p))
            ++p;
        const char *name = p;
        while (p < end && *p != '=' && !IsSpace(*p))
            ++p;
        const char *nameEnd = p;
        while (p < end && IsSpace(*p))
            ++p;
        if (p >= end || *p != '=')
            return;
        ++p;
        while (p < end && IsSpace(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\''))
            return;
        const char quote = *p++;
        const char *value = p;
        // A value without its closing quote runs to AttributesEnd.
        while (p < end && *p != quote)
            ++p;
        // The name loses its prefix as tag names do, so "r:id" arrives as "id".
        const char *local = name;
        for (const char *q = name; q < nameEnd; ++q)
            if (*q == ':')
                local = q + 1;
        visit(local, size_t(nameEnd - local), value, p);
        ++p;
    }
}

// Encodes one code point in 1 to 4 bytes: U+00E9 becomes C3 A9. Callers pass at most 0x10FFFF.
void AppendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// XML character data to UTF-8: entities and character references resolved, line ends
// normalised to LF as an XML parser does.
void AppendXmlText(std::string &out, const char *p, const char *end)
{
    while (p < end) {
        const char *special = p;
        // Copies the plain run up to the next '&' or CR in one append.
        while (special < end && *special != '&' && *special != '\r')
            ++special;
        out.append(p, size_t(special - p));
        p = special;
        if (p == end)
            break;
        // CR and CRLF both become LF: "a\r\nb" gives "a\nb".
        if (*p == '\r') {
            out += '\n';
            ++p;
            if (p < end && *p == '\n')
                ++p;
            continue;
        }
        // An '&' with no ';' within 12 bytes is kept as it is, so "R&D" survives.
        const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(end - p)));
        if (!semicolon || semicolon - p > 12) {
            out += '&';
            ++p;
            continue;
        }
        // The name between '&' and ';', such as "amp" or "#x41".
        const std::string entity(p + 1, size_t(semicolon - p - 1));
        if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "amp") out += '&';
        else if (entity == "quot") out += '"';
        else if (entity == "apos") out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // Numeric references: "&#233;" gives U+00E9 and "&#x41;" gives 'A'. All the digits
            // must parse and the value must be at most 0x10FFFF; otherwise the reference is kept
            // as written.
            uint32_t cp = 0;
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const char *digits = entity.data() + (hex ? 2 : 1);
            const auto result = std::from_chars(digits, entity.data() + entity.size(), cp, hex ? 16 : 10);
            if (result.ec == std::errc() && result.ptr == entity.data() + entity.size() && cp <= 0x10FFFF)
                AppendUtf8(out, cp);
            else
                out.append(p, size_t(semicolon - p + 1));
        } else {
            // Names other than the five predefined entities, such as "&nbsp;", are kept as
            // written.
            out.append(p, size_t(semicolon - p + 1));
        }
        p = semicolon + 1;
    }
}

// Value of one hex digit, or -1.
int HexValue(QChar ch)
{
    const ushort u = ch.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Office escapes characters XML cannot carry as _xHHHH_ (and a literal "_x" as _x005F_).
QString DecodeOfficeEscapes(const QString &text)
{
    // Fast path: text without "_x" is returned without copying.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int k = 0; k < text.size(); ++k) {
        // An escape is seven characters, "_x" plus four hex digits and "_", so k + 6 must be
        // inside the text: "_x000D_" gives a CR.
        if (text.at(k) == QLatin1Char('_') && k + 6 < text.size() && text.at(k + 1) == QLatin1Char('x')
            && text.at(k + 6) == QLatin1Char('_')) {
            int value = 0;
            bool ok = true;
            for (int d = 2; d < 6 && ok; ++d) {
                const int h = HexValue(text.at(k + d));
                ok = h >= 0;
                // A bad digit sets ok to false, so the value built from it is never used.
                value = value * 16 + h;
            }
            if (ok) {
                // "_x005F_" gives '_', which is how a literal "_x" is written.
                out += QChar(ushort(value));
                k += 6;
                continue;
            }
        }
        out += text.at(k);
    }
    return out;
}

// A cell's text. The texts are at most MaxTokenBytes long (CheckTextLength), so their length fits
// an int. A NUL character, which no spreadsheet cell holds and XML cannot carry, would silently
// end a species name or a cover further on: such a file is refused.
QString XmlTextToString(const std::string &utf8)
{
    // Escapes are decoded after the UTF-8, so "_x0000_" also yields a NUL and is refused below.
    const QString text = DecodeOfficeEscapes(QString::fromUtf8(utf8.data(), int(utf8.size())));
    if (text.contains(QChar(0)))
        Fail(QStringLiteral("een cel bevat een NUL-teken; het bestand is beschadigd"));
    return text;
}

// True only when the whole text, less surrounding XML whitespace, is a finite number.
bool ParseNumber(const char *p, const char *end, double &value)
{
    while (p < end && IsSpace(*p))
        ++p;
    while (end > p && IsSpace(end[-1]))
        --end;
    if (p == end)
        return false;
    // Most cells of a project table are small whole numbers: no need for the general parser.
    const char *q = p;
    // One leading sign is allowed on the fast path.
    const bool negative = *q == '-';
    if (negative || *q == '+')
        ++q;
    // At most 15 digits: any such number is below 10^15, less than 2^53, so both int64_t and
    // double hold it exactly.
    if (q < end && end - q <= 15) {
        int64_t whole = 0;
        const char *d = q;
        while (d < end && *d >= '0' && *d <= '9')
            whole = whole * 10 + (*d++ - '0');
        // Taken only when every character after the sign is a digit: "-42" gives -42, and "4.5"
        // falls through to from_chars.
        if (d == end && d > q) {
            value = negative ? -double(whole) : double(whole);
            return true;
        }
    }
    // std::from_chars accepts '-' but not '+', so "+1.5" has its '+' removed here.
    if (*p == '+')
        ++p;
    // General format: "1.5E3" and "1e-05" are accepted.
    const auto result = std::from_chars(p, end, value);
    // "nan", "inf" and "1e999" are no numbers a spreadsheet holds: the cell keeps its text.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// "AB12" -> column 28 (row part ignored); 0 when there is no column, MaxSheetCols + 1 for any
// column beyond the last.
int ColumnOfReference(const char *p, const char *end)
{
    // Letters in either case; the first character that is no letter ends the column: in "AB12", A
    // gives 1 and B gives 1 * 26 + 2 = 28.
    int column = 0;
    for (; p < end; ++p) {
        char ch = *p;
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        // The cap keeps a long letter run such as "ZZZZZZZZ" from overflowing an int.
        column = std::min(column * 26 + (ch - 'A' + 1), MaxSheetCols + 1);
    }
    return column;
}

// The leading integer, or -1 when there is none or it overflows an int; characters after the
// digits are not checked, so "12x" gives 12.
int ParsePositiveInt(const char *p, const char *end)
{
    int value = 0;
    const auto result = std::from_chars(p, end, value);
    return result.ec == std::errc() ? value : -1;
}

// Days from 30 December 1899 (the day numbers the workbook keeps) to 1 January 1904, where the
// 1904 date system counts from.
constexpr double Days1904 = 1462;

// The value of a cell typed as an ISO 8601 date ("2021-01-01", "2021-01-01T13:30:00.5",
// "13:30:00") as a day number from 30 December 1899, and whether it names a calendar day. A time
// zone is left aside: a spreadsheet's dates have none.
bool IsoDateSerial(const QString &value, double &serial, bool &hasDate)
{
    const QString text = value.trimmed();
    // A 'T' splits the date from the time.
    const int t = text.indexOf(QLatin1Char('T'));
    QString datePart = t >= 0 ? text.left(t) : text;
    QString timePart = t >= 0 ? text.mid(t + 1) : QString();
    // Without 'T', a ':' makes the text a time of day alone: "13:30:00" has no date part.
    if (t < 0 && text.contains(QLatin1Char(':'))) {
        timePart = text;
        datePart.clear();
    }
    hasDate = !datePart.isEmpty();
    double days = 0;
    if (hasDate) {
        const QDate date = QDate::fromString(datePart, Qt::ISODate);
        if (!date.isValid())
            return false;
        // Days from 30 December 1899: 2021-01-01 gives 44197.
        days = double(QDate(1899, 12, 30).daysTo(date));
    }
    if (!timePart.isEmpty()) {
        // The zone is dropped, not applied: "13:30:00+02:00" becomes "13:30:00". Only a sign after
        // the first character counts as a zone.
        if (timePart.endsWith(QLatin1Char('Z')))
            timePart.chop(1);
        const int zone = std::max(timePart.lastIndexOf(QLatin1Char('+')), timePart.lastIndexOf(QLatin1Char('-')));
        if (zone > 0)
            timePart = timePart.left(zone);
        // ISODateWithMs accepts a fraction such as ".5".
        const QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
        if (!time.isValid())
            return false;
        // 13:30:00.5 is 48,600,500 ms, so "2021-01-01T13:30:00.5" gives 44197.5625058.
        days += time.msecsSinceStartOfDay() / 86400000.0;
    } else if (!hasDate) {
        return false;
    }
    serial = days;
    return true;
}

// Lets a text grow at most one token past the limit before it fails.
void CheckTextLength(const std::string &text)
{
    if (text.size() > MaxTokenBytes)
        Fail(QStringLiteral("de tekst van een cel is langer dan %1").arg(SizeText(MaxTokenBytes)));
}

// Gathers the text of a rich or plain string (<si> or <is>): the <t> elements, leaving out
// the phonetic runs (<rPh>). The stream stands just after the opening tag.
std::string ReadStringItem(TXmlStream &xml, const char *endName, size_t endLength)
{
    std::string text;
    bool inText = false;
    // Depth of nested <rPh> elements; the text of their <t> elements is skipped.
    int phonetic = 0;
    const char *b, *e;
    for (;;) {
        const TTokenKind kind = xml.Next(b, e);
        // A part that ends inside the string item is damaged.
        if (kind == TTokenKind::Done)
            Fail(QStringLiteral("onvolledige tekst in een cel"));
        if (kind == TTokenKind::Tag) {
            const TTag tag = SplitTag(b, e);
            if (tag.Special)
                continue;
            if (tag.Is("t", 1)) {
                // Only the text between an opening <t> and its </t> counts; <t/> contributes
                // nothing.
                inText = !tag.Closing && !tag.Empty;
            } else if (tag.Is("rPh", 3)) {
                if (!tag.Empty)
                    phonetic += tag.Closing ? -1 : 1;
            } else if (tag.Closing && tag.Is(endName, endLength)) {
                return text;
            }
        } else if (inText && phonetic == 0) {
            if (kind == TTokenKind::CData)
                text.append(b, size_t(e - b));
            else
                AppendXmlText(text, b, e);
            CheckTextLength(text);
        }
    }
}

// ---- package structure --------------------------------------------------------------------------

struct TRelationship
{
    // The full relationship type URI; FindByType matches it by suffix.
    QString Type;
    // Already resolved to a part name within the package.
    QString Target;
};

// "xl/workbook.xml" gives "xl/"; a name without a slash gives an empty folder.
QString PartFolder(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// "worksheets/sheet1.xml" from "xl/workbook.xml" gives "xl/worksheets/sheet1.xml";
// "/xl/styles.xml" is absolute and gives "xl/styles.xml". cleanPath resolves "..".
QString ResolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(PartFolder(sourcePart) + target);
}

QHash<QString, TRelationship> ReadRelationships(const TPackage &package, const QString &sourcePart)
{
    QHash<QString, TRelationship> result;
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for an empty sourcePart, the
    // package itself, it is "_rels/.rels".
    const QString relsPart = PartFolder(sourcePart) + QStringLiteral("_rels/")
                             + sourcePart.mid(sourcePart.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".rels");
    // A part without relationships is no failure: the result is empty.
    if (!package.Has(relsPart))
        return result;
    QXmlStreamReader xml(package.ReadAll(relsPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const auto attributes = xml.attributes();
        // External targets (links, web addresses) are no parts of the package.
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        TRelationship rel;
        rel.Type = attributes.value(QLatin1String("Type")).toString();
        rel.Target = ResolveTarget(sourcePart, attributes.value(QLatin1String("Target")).toString());
        // Keyed by Id; a later relationship with the same Id replaces the earlier one.
        result.insert(attributes.value(QLatin1String("Id")).toString(), rel);
    }
    if (xml.hasError())
        Fail(QStringLiteral("'%1' is geen geldige XML: %2").arg(relsPart, xml.errorString()));
    return result;
}

// Matches by the end of the type URI, so "/styles" finds the style part whatever namespace the URI
// begins with; the target of one match is returned, or an empty text when there is none.
QString FindByType(const QHash<QString, TRelationship> &rels, const QString &typeSuffix)
{
    for (const auto &rel : rels)
        if (rel.Type.endsWith(typeSuffix))
            return rel.Target;
    return QString();
}

// One <sheet> of the workbook, in workbook order.
struct TSheetEntry
{
    QString Name;
    // Also empty when the relationship is missing; such a sheet is added without cells.
    QString Part;      // empty for sheets that are no worksheets (chart sheets)
};

// "FF1F4E79" (ARGB) and "1F4E79" (RGB) both give 0x1F4E79: the alpha byte is dropped. ok stays
// false for other lengths and for non-hex text.
uint32_t ParseColour(const QStringRef &rgb, bool &ok)
{
    ok = false;
    if (rgb.size() != 8 && rgb.size() != 6)
        return 0;
    const uint32_t value = rgb.toUInt(&ok, 16);
    return value & 0xFFFFFF;
}

// Whether a number format code shows a calendar date. Quoted texts, bracketed parts (colours,
// locales; elapsed time such as "[h]" marks a time), escaped characters and the characters after
// "_" and "*" are no placeholders. A day or a year makes a date; "m" alone is a month unless
// hours or seconds make it minutes ("mm:ss" is a time).
bool FormatCodeShowsDate(const QString &code)
{
    bool month = false;
    bool time = false;
    // Examples: "dd-mm-yyyy" is a date; "mm:ss" and "[h]:mm" are times; "mmm" is a month alone and
    // therefore a date; "0.00" is no date.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote ends the scan; the answer then rests on what came before it.
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            // Elapsed time ("[h]", "[mm]", "[ss]") makes the format a time.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // "[Red]" and locale codes such as "[$-413]" pass; only a unit letter repeated
            // throughout marks elapsed time.
            const QChar unit = inside.isEmpty() ? QChar() : inside.at(0);
            if ((unit == QLatin1Char('h') || unit == QLatin1Char('m') || unit == QLatin1Char('s'))
                && std::all_of(inside.begin(), inside.end(), [unit](QChar u) { return u == unit; }))
                time = true;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Skips the next character: "\d" is a literal d, "_)" leaves room for ')', and "*-"
            // repeats '-'.
            ++i;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y')) {
            // Returns at once, so "yyyy-mm-dd hh:mm", a date with a time, still counts as a date.
            return true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        }
    }
    return month && !time;
}

// The built-in number formats that show a date: 14 to 17 and 22 everywhere, 27 to 36 and 50 to
// 58 the date formats of East Asian locales. 18 to 21 and 45 to 47 show times only.
bool BuiltInFormatShowsDate(int id)
{
    // Ids 18 to 21 and 45 to 47 fall outside every range here, so those time formats give false.
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// The cell formats by style index (cellXfs), reduced to what TCellFormat holds.
std::vector<TCellFormat> ReadStyles(const TPackage &package, const QString &part)
{
    std::vector<TCellFormat> result;
    if (part.isEmpty() || !package.Has(part))
        return result;
    // Only what TCellFormat takes from fonts and fills; the position in these vectors is the
    // fontId or fillId that an xf names.
    struct TFont { bool Bold = false; bool HasColor = false; uint32_t Color = 0; };
    struct TFill { bool Solid = false; bool HasColor = false; uint32_t Color = 0; };
    std::vector<TFont> fonts;
    std::vector<TFill> fills;
    struct TXf
    {
        int Font = 0;
        int Fill = 0;
        int NumFmt = 0;
        THorizontalAlignment Align = THorizontalAlignment::General;
    };
    std::vector<TXf> xfs;
    // Filled from <numFmts>; ReadStyles reads a workbook's own code before the built-in list.
    QHash<int, bool> customDates; // numFmtId -> shows a date, for the workbook's own formats

    // The section decides what an element means: the <xf> elements of cellStyleXfs and the <font>
    // elements of dxfs fall in no section and are ignored.
    enum { None, NumFmts, Fonts, Fills, CellXfs } section = None;
    QXmlStreamReader xml(package.ReadAll(part));
    while (!xml.atEnd()) {
        xml.readNext();
        // Closing one of the four sections returns to None.
        if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("numFmts") || name == QLatin1String("fonts") || name == QLatin1String("fills")
                || name == QLatin1String("cellXfs"))
                section = None;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (name == QLatin1String("numFmts")) section = NumFmts;
        else if (name == QLatin1String("fonts")) section = Fonts;
        else if (name == QLatin1String("fills")) section = Fills;
        else if (name == QLatin1String("cellXfs")) section = CellXfs;
        else if (section == NumFmts) {
            if (name == QLatin1String("numFmt")) {
                bool ok = false;
                const int id = attributes.value(QLatin1String("numFmtId")).toInt(&ok);
                const QString code = attributes.value(QLatin1String("formatCode")).toString();
                // An id that is no number is skipped.
                if (ok)
                    customDates.insert(id, FormatCodeShowsDate(code));
            }
        } else if (section == Fonts) {
            if (name == QLatin1String("font")) {
                fonts.emplace_back();
            } else if (!fonts.empty() && name == QLatin1String("b")) {
                const auto val = attributes.value(QLatin1String("val"));
                // <b/> with no val is bold; val "0" or "false" is not.
                fonts.back().Bold = val.isEmpty() || (val != QLatin1String("0") && val != QLatin1String("false"));
            } else if (!fonts.empty() && name == QLatin1String("color") && attributes.hasAttribute(QLatin1String("rgb"))) {
                bool ok;
                const uint32_t colour = ParseColour(attributes.value(QLatin1String("rgb")), ok);
                if (ok) {
                    fonts.back().HasColor = true;
                    fonts.back().Color = colour;
                }
            }
        } else if (section == Fills) {
            if (name == QLatin1String("fill")) {
                fills.emplace_back();
            } else if (!fills.empty() && name == QLatin1String("patternFill")) {
                // Only a solid pattern counts; its fgColor is the colour of the fill.
                fills.back().Solid = attributes.value(QLatin1String("patternType")) == QLatin1String("solid");
            } else if (!fills.empty() && name == QLatin1String("fgColor") && attributes.hasAttribute(QLatin1String("rgb"))) {
                bool ok;
                const uint32_t colour = ParseColour(attributes.value(QLatin1String("rgb")), ok);
                if (ok) {
                    fills.back().HasColor = true;
                    fills.back().Color = colour;
                }
            }
        } else if (section == CellXfs) {
            if (name == QLatin1String("xf")) {
                TXf xf;
                // A missing or invalid attribute reads as 0: font 0, fill 0 and number format 0.
                xf.Font = attributes.value(QLatin1String("fontId")).toInt();
                xf.Fill = attributes.value(QLatin1String("fillId")).toInt();
                xf.NumFmt = attributes.value(QLatin1String("numFmtId")).toInt();
                xfs.push_back(xf);
            } else if (!xfs.empty() && name == QLatin1String("alignment")) {
                const auto h = attributes.value(QLatin1String("horizontal"));
                if (h == QLatin1String("left")) xfs.back().Align = THorizontalAlignment::Left;
                else if (h == QLatin1String("center")) xfs.back().Align = THorizontalAlignment::Center;
                else if (h == QLatin1String("right")) xfs.back().Align = THorizontalAlignment::Right;
            }
        }
    }
    // An XML error ends the loop above through atEnd, so it is checked here.
    if (xml.hasError())
        Fail(QStringLiteral("opmaak ('%1') is geen geldige XML: %2").arg(part, xml.errorString()));

    // The position in the result is the cellXfs index, which is what a cell's s attribute names.
    for (const TXf &xf : xfs) {
        TCellFormat format;
        // An id outside the tables leaves the default format.
        if (xf.Font >= 0 && size_t(xf.Font) < fonts.size()) {
            const TFont &font = fonts[size_t(xf.Font)];
            format.Bold = font.Bold;
            // Font 0 is the workbook's default font: its colour is no format of the cell.
            format.HasFontColor = xf.Font != 0 && font.HasColor;
            format.FontColor = font.Color;
        }
        if (xf.Fill >= 0 && size_t(xf.Fill) < fills.size()) {
            const TFill &fill = fills[size_t(xf.Fill)];
            if (fill.Solid && fill.HasColor) {
                format.HasFillColor = true;
                format.FillColor = fill.Color;
            }
        }
        format.Alignment = xf.Align;
        // A workbook may give a built-in id a code of its own; that code is what it shows.
        const auto custom = customDates.constFind(xf.NumFmt);
        format.Date = custom != customDates.constEnd() ? custom.value() : BuiltInFormatShowsDate(xf.NumFmt);
        result.push_back(format);
    }
    return result;
}

// Column width as stored (characters plus padding, in units of the widest digit) back to the
// width in characters that the writer was given: Excel rounds to whole pixels of a 7-pixel digit
// with 5 pixels of padding.
double WidthInCharacters(double stored)
{
    // Stored 10.7109375 gives 74.98 + 0.5, which rounds down to 75 pixels, so (75 - 5) / 7 = 10
    // characters; stored 1 gives 7 pixels, under 12, so 7 / 12 = 0.58.
    const double pixels = std::floor(stored * 7.0 + 0.5);
    return pixels < 12.0 ? pixels / 12.0 : (pixels - 5.0) / 7.0;
}

// ---- the reader ---------------------------------------------------------------------------------

// The cells of the row being read: as a run from column 1 while they lie close together, as
// (column, cell) pairs once one lies far to the right, so that a cell in column 16,384 costs
// what one cell costs.
class TRowCells
{
public:
    // Columns count from 1; a later cell in the same column replaces the earlier one in both
    // modes.
    void Add(int column, TPackedCell cell)
    {
        if (!FApart) {
            if (size_t(column) <= FRun.size()) {
                // Counts a column only when it is first filled, so a column given twice is not
                // counted twice.
                FPresent += FRun[size_t(column - 1)].IsEmpty() ? 1 : 0;
                FRun[size_t(column - 1)] = cell;
                return;
            }
            // TSheet::KeepsAsRun gets the length the run would have and the number of cells it
            // would hold, and decides whether the row stays a run.
            if (TSheet::KeepsAsRun(size_t(column), FPresent + 1)) {
                // The gap before the new column is filled with empty cells.
                FRun.resize(size_t(column), TPackedCell::Empty());
                FRun[size_t(column - 1)] = cell;
                ++FPresent;
                return;
            }
            // Only the filled cells of the run move, in column order, so the pairs start out
            // sorted.
            for (size_t k = 0; k < FRun.size(); ++k)
                if (!FRun[k].IsEmpty())
                    FPairs.emplace_back(int(k + 1), FRun[k]);
            FRun.clear();
            FApart = true;
        }
        // Turns false as soon as a column is not beyond the last one, whether out of order or
        // repeated.
        FInOrder = FInOrder && (FPairs.empty() || FPairs.back().first < column);
        FPairs.emplace_back(column, cell);
    }

    // Hands the row to the sheet; the caller clears the row afterwards (flushRow).
    void MoveTo(TSheet &sheet, int rowNumber)
    {
        if (!FApart) {
            if (!FRun.empty())
                sheet.SetRowCells(rowNumber, std::vector<TPackedCell>(FRun.begin(), FRun.end()));
            return;
        }
        // stable_sort keeps the input order among equal columns, so the loop below keeps the last:
        // (5,a), (3,b), (5,c) sorts to (3,b), (5,a), (5,c) and leaves (3,b), (5,c).
        if (!FInOrder) {
            // A column given twice keeps its last cell, as in a run.
            std::stable_sort(FPairs.begin(), FPairs.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            std::vector<std::pair<int, TPackedCell>> unique;
            for (const auto &pair : FPairs) {
                if (!unique.empty() && unique.back().first == pair.first)
                    unique.back() = pair;
                else
                    unique.push_back(pair);
            }
            FPairs.swap(unique);
        }
        sheet.SetRowCells(rowNumber, FPairs);
    }

    // Must be called between rows; it also returns the row to run mode.
    void Clear()
    {
        FRun.clear();
        FPairs.clear();
        FPresent = 0;
        FApart = false;
        FInOrder = true;
    }

private:
    std::vector<TPackedCell> FRun;
    std::vector<std::pair<int, TPackedCell>> FPairs;
    size_t FPresent = 0;
    bool FApart = false;
    bool FInOrder = true;
};

// Reads one package once: Read fills FShared and FStyles before ReadSheet, which indexes them.
class TWorkbookReader
{
public:
    explicit TWorkbookReader(const TPackage &package) : FPackage(package) {}

    TWorkbook Read()
    {
        // The root relationships are read from "_rels/.rels"; without an officeDocument
        // relationship the usual part name is tried.
        QString workbookPart = FindByType(ReadRelationships(FPackage, QString()), QStringLiteral("/officeDocument"));
        if (workbookPart.isEmpty())
            workbookPart = QStringLiteral("xl/workbook.xml");
        if (!FPackage.Has(workbookPart))
            Fail(QStringLiteral("het bestand bevat geen werkmap"));
        // The workbook's relationships lead to its sheets, shared strings and styles.
        const auto rels = ReadRelationships(FPackage, workbookPart);

        int activeTab = 0;
        std::vector<TSheetEntry> entries;
        {
            QXmlStreamReader xml(FPackage.ReadAll(workbookPart));
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                const auto attributes = xml.attributes();
                if (xml.name() == QLatin1String("workbookPr")) {
                    const auto system = attributes.value(QLatin1String("date1904")).trimmed();
                    // "1" or "true" in any case selects the 1904 system; a missing attribute means
                    // 1900.
                    FDate1904 = system == QLatin1String("1") || system.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                } else if (xml.name() == QLatin1String("workbookView")) {
                    // Counted from 0; missing or invalid gives 0.
                    activeTab = attributes.value(QLatin1String("activeTab")).toInt();
                } else if (xml.name() == QLatin1String("sheet")) {
                    // Checked before adding, so at most MaxSheets entries are kept.
                    if (entries.size() >= MaxSheets)
                        Fail(QStringLiteral("de werkmap heeft meer dan %1 werkbladen").arg(MaxSheets));
                    TSheetEntry entry;
                    entry.Name = attributes.value(QLatin1String("name")).toString();
                    QString id;
                    // name() is the local name, so the relationship id is found whatever its
                    // prefix, as with r:id.
                    for (const auto &a : attributes)
                        if (a.name() == QLatin1String("id"))
                            id = a.value().toString();
                    const auto rel = rels.constFind(id);
                    // Only a worksheet relationship gives a part; a chart sheet keeps an empty
                    // one.
                    if (rel != rels.constEnd() && rel->Type.endsWith(QLatin1String("/worksheet")))
                        entry.Part = rel->Target;
                    entries.push_back(entry);
                }
            }
            if (xml.hasError())
                Fail(QStringLiteral("werkmap ('%1') is geen geldige XML: %2").arg(workbookPart, xml.errorString()));
        }
        if (entries.empty())
            Fail(QStringLiteral("de werkmap bevat geen werkbladen"));

        // The conventional name is used when no relationship names the shared strings.
        QString sharedPart = FindByType(rels, QStringLiteral("/sharedStrings"));
        if (sharedPart.isEmpty() && FPackage.Has(QStringLiteral("xl/sharedStrings.xml")))
            sharedPart = QStringLiteral("xl/sharedStrings.xml");
        if (!sharedPart.isEmpty() && FPackage.Has(sharedPart))
            ReadSharedStrings(sharedPart);
        // With no style part the table is empty, and no cell gets a format.
        FStyles = ReadStyles(FPackage, FindByType(rels, QStringLiteral("/styles")));

        TWorkbook workbook;
        // Every entry becomes a sheet, even one without a part, so sheet numbers follow workbook
        // order.
        for (const TSheetEntry &entry : entries) {
            TSheet &sheet = workbook.AddSheet(entry.Name);
            if (!entry.Part.isEmpty())
                ReadSheet(entry.Part, sheet);
        }
        // activeTab counts from 0 and SetActiveSheet from 1: tab 2 becomes sheet 3; a tab outside
        // the sheets is ignored.
        if (activeTab >= 0 && activeTab < workbook.SheetCount())
            workbook.SetActiveSheet(activeTab + 1);
        return workbook;
    }

private:
    // The position in FShared is the index that cells give; an empty <si/> adds an empty text, so
    // the later indices stay aligned.
    void ReadSharedStrings(const QString &part)
    {
        TXmlStream xml(FPackage, part);
        const char *b, *e;
        for (;;) {
            const TTokenKind kind = xml.Next(b, e);
            if (kind == TTokenKind::Done)
                break;
            if (kind != TTokenKind::Tag)
                continue;
            const TTag tag = SplitTag(b, e);
            if (tag.Closing || tag.Special || !tag.Is("si", 2))
                continue;
            if (tag.Empty)
                FShared.push_back(QString());
            else
                FShared.push_back(XmlTextToString(ReadStringItem(xml, "si", 2)));
        }
    }

    enum class TValueType { Number, Shared, Inline, Boolean, Date, Text };

    // Style 0, the style of a cell without an s attribute, never counts as a date here; neither
    // does a style beyond the table.
    bool IsDateStyle(int style) const { return style > 0 && size_t(style) < FStyles.size() && FStyles[size_t(style)].Date; }

    void ReadSheet(const QString &part, TSheet &sheet)
    {
        TXmlStream xml(FPackage, part);
        // Shared strings are interned into this sheet once each, on first use.
        const TPackedCell unset{0xFFFF000000000000ULL};
        // Per sheet, since the packed cell comes from this sheet's PackText: a shared string used
        // by 1,000 cells is packed once.
        std::vector<TPackedCell> sharedCells(FShared.size(), unset);
        // The sheet's format id for each style index, -1 until first used, so AddFormat runs once
        // per style and sheet.
        std::vector<int> formatIds(FStyles.size(), -1);

        TRowCells row;
        // Counted from 1; 0 before the first row.
        int rowNumber = 0;
        // The last column read in this row; a cell without r takes the next one.
        int column = 0;
        bool inSheetData = false;
        bool inRow = false;
        bool sheetDataClosed = false;
        std::string value;
        std::string inlineText;
        std::vector<TColumnWidth> widths;

        // Hands over the gathered cells if a row is open, then always starts a fresh one.
        auto flushRow = [&]() {
            if (inRow)
                row.MoveTo(sheet, rowNumber);
            row.Clear();
            inRow = false;
        };

        const char *b, *e;
        for (;;) {
            const TTokenKind kind = xml.Next(b, e);
            if (kind == TTokenKind::Done)
                break;
            if (kind != TTokenKind::Tag)
                continue;
            const TTag tag = SplitTag(b, e);
            if (tag.Special)
                continue;

            // Before <sheetData> only the <col> elements matter; an empty <sheetData/> ends the
            // sheet without cells.
            if (!inSheetData) {
                if (tag.Is("sheetData", 9) && !tag.Closing) {
                    inSheetData = !tag.Empty;
                    if (tag.Empty) {
                        sheetDataClosed = true;
                        break;
                    }
                } else if (tag.Is("col", 3) && !tag.Closing) {
                    ReadColumnWidth(tag, widths);
                }
                continue;
            }

            if (tag.Is("row", 3)) {
                if (tag.Closing) {
                    flushRow();
                    continue;
                }
                flushRow();
                // A row without r follows the previous one.
                int number = rowNumber + 1;
                // An r of "0", or one that is no number, leaves number below 1 and fails.
                ForEachAttribute(tag, [&](const char *n, size_t len, const char *vb, const char *ve) {
                    if (len == 1 && *n == 'r')
                        number = ParsePositiveInt(vb, ve);
                });
                if (number < 1)
                    Fail(QStringLiteral("ongeldig rijnummer in '%1'").arg(part));
                if (number > MaxSheetRows)
                    Fail(QStringLiteral("'%1' heeft een cel in rij %2; een werkblad heeft hoogstens %3 rijen")
                             .arg(part).arg(number).arg(MaxSheetRows));
                // Rows may skip numbers: r="10" after r="2" leaves rows 3 to 9 empty.
                rowNumber = number;
                column = 0;
                // An empty <row/> takes its number but has nothing to hand over.
                inRow = !tag.Empty;
                continue;
            }
            if (tag.Is("sheetData", 9) && tag.Closing) {
                sheetDataClosed = true;
                // Once </sheetData> is seen, sheetDataClosed is set, so the check after the loop
                // passes.
                break; // the rest of the sheet (merges, page set-up) holds no values
            }
            // Any tag other than an opening <c> is skipped here, such as </c> or unknown elements.
            if (!tag.Is("c", 1) || tag.Closing)
                continue;

            // A cell.
            if (!inRow) {
                // A cell outside a row element: give it a row of its own after the last.
                inRow = true;
                // A cell outside any row starts a new row after the last one.
                ++rowNumber;
                column = 0;
                if (rowNumber > MaxSheetRows)
                    Fail(QStringLiteral("'%1' heeft meer dan %2 rijen").arg(part).arg(MaxSheetRows));
            }
            // A cell without t is a number.
            TValueType type = TValueType::Number;
            int style = 0;
            int cellColumn = column + 1;
            ForEachAttribute(tag, [&](const char *n, size_t len, const char *vb, const char *ve) {
                if (len != 1)
                    return;
                // Only the column is read from r; the cell belongs to the row element around it,
                // whatever row r names.
                if (*n == 'r') {
                    const int c = ColumnOfReference(vb, ve);
                    if (c != 0)
                        cellColumn = c;
                } else if (*n == 't') {
                    const size_t vl = size_t(ve - vb);
                    // "B3"-style references were handled above; here t="s" is a shared string
                    // index, "b" a Boolean, "inlineStr" an inline string, "n" a number and "d" an
                    // ISO date.
                    if (vl == 1 && *vb == 's') type = TValueType::Shared;
                    else if (vl == 1 && *vb == 'b') type = TValueType::Boolean;
                    else if (vl == 9 && std::memcmp(vb, "inlineStr", 9) == 0) type = TValueType::Inline;
                    else if (vl == 1 && *vb == 'n') type = TValueType::Number;
                    else if (vl == 1 && *vb == 'd') type = TValueType::Date;
                    else type = TValueType::Text; // "str" (formula text), "e" (error value)
                } else if (*n == 's') {
                    // An s that is no number gives -1, which gets no format below.
                    style = ParsePositiveInt(vb, ve);
                }
            });
            if (cellColumn < 1)
                Fail(QStringLiteral("ongeldige celverwijzing in '%1'").arg(part));
            // A reference beyond XFD arrives as 16,385 and fails here.
            if (cellColumn > MaxSheetCols)
                Fail(QStringLiteral("'%1' heeft een cel voorbij kolom %2, de laatste van een werkblad")
                         .arg(part).arg(MaxSheetCols));
            // Keeps the column so that a following cell without r goes one to the right.
            column = cellColumn;

            bool hasValue = false;
            value.clear();
            inlineText.clear();
            if (!tag.Empty) {
                // Children: <v>, <is>, <f> (formula text, skipped), <extLst>.
                int depth = 0;
                for (;;) {
                    const TTokenKind k = xml.Next(b, e);
                    if (k == TTokenKind::Done)
                        Fail(QStringLiteral("onvolledige cel in '%1'").arg(part));
                    if (k != TTokenKind::Tag) {
                        continue;
                    }
                    const TTag child = SplitTag(b, e);
                    if (child.Special)
                        continue;
                    if (child.Closing) {
                        // Only the </c> at depth 0 ends the cell.
                        if (depth == 0 && child.Is("c", 1))
                            break;
                        --depth;
                        continue;
                    }
                    // An empty child such as <v/> gives no value.
                    if (child.Empty)
                        continue;
                    // Only direct children of the cell carry its value.
                    if (depth == 0 && child.Is("v", 1)) {
                        hasValue = true;
                        ReadElementText(xml, value, "v", 1);
                    } else if (depth == 0 && child.Is("is", 2)) {
                        hasValue = true;
                        inlineText = ReadStringItem(xml, "is", 2);
                    } else {
                        ++depth;
                    }
                }
            }

            // An empty cell is not stored, but its format may still be set below.
            TPackedCell cell = TPackedCell::Empty();
            bool isoDate = false;
            if (hasValue) {
                switch (type) {
                case TValueType::Number: {
                    double number;
                    // Example: in the 1904 system, day 0 with a date style is 1 January 1904 and
                    // becomes 1462; a plain number without a date style is not shifted.
                    if (ParseNumber(value.data(), value.data() + value.size(), number)) {
                        // The workbook keeps its days from 1899 whatever system the file counts in.
                        if (FDate1904 && IsDateStyle(style))
                            number += Days1904;
                        cell = TPackedCell::Number(number);
                    } else if (!value.empty()) {
                        cell = sheet.PackText(XmlTextToString(value));
                    }
                    break;
                }
                case TValueType::Date: {
                    const QString text = XmlTextToString(value);
                    double serial = 0;
                    bool day = false;
                    // The ISO text names the calendar day itself, so no 1904 shift applies here.
                    if (IsoDateSerial(text, serial, day)) {
                        cell = TPackedCell::Number(serial);
                        // Only a text with a calendar day asks for a date format; "13:30:00" gives
                        // 0.5625 and keeps its own format.
                        isoDate = day;
                    } else {
                        cell = sheet.PackText(text);
                    }
                    break;
                }
                case TValueType::Shared: {
                    const int index = ParsePositiveInt(value.data(), value.data() + value.size());
                    // An index outside the shared strings is a failure, not an empty cell.
                    if (index < 0 || size_t(index) >= FShared.size())
                        Fail(QStringLiteral("verwijzing naar een gedeelde tekst die er niet is in '%1'").arg(part));
                    if (sharedCells[size_t(index)].Bits == unset.Bits)
                        sharedCells[size_t(index)] = sheet.PackText(FShared[size_t(index)]);
                    cell = sharedCells[size_t(index)];
                    break;
                }
                case TValueType::Inline:
                    cell = sheet.PackText(XmlTextToString(inlineText));
                    break;
                case TValueType::Boolean: {
                    double number = 0;
                    // Any number other than 0, or "true" / "TRUE", is true; "0", "false" and any
                    // other text are false.
                    const bool truth = (ParseNumber(value.data(), value.data() + value.size(), number) && number != 0)
                                       || value == "true" || value == "TRUE";
                    cell = TPackedCell::Boolean(truth);
                    break;
                }
                case TValueType::Text:
                    cell = sheet.PackText(XmlTextToString(value));
                    break;
                }
            }
            if (!cell.IsEmpty())
                row.Add(column, cell);
            // The cell's own format, or a default one, is copied with Date set and added through
            // AddFormat for each such cell.
            if (isoDate && !IsDateStyle(style)) {
                // A calendar day without a date format of its own: it still means a day.
                TCellFormat format = style > 0 && size_t(style) < FStyles.size() ? FStyles[size_t(style)] : TCellFormat();
                format.Date = true;
                sheet.SetFormatId(rowNumber, column, sheet.AddFormat(format));
            } else if (style > 0 && size_t(style) < FStyles.size()) {
                int &id = formatIds[size_t(style)];
                if (id < 0)
                    id = sheet.AddFormat(FStyles[size_t(style)]);
                // An id of 0 from AddFormat is not set on the cell.
                if (id > 0)
                    sheet.SetFormatId(rowNumber, column, id);
            }
        }
        // A sheet cut off in the middle must not pass for a shorter one.
        if (inSheetData && !sheetDataClosed)
            Fail(QStringLiteral("onvolledige XML in '%1'").arg(part));
        // Hands over cells gathered since the last </row>, such as cells outside any row element
        // or a row left open at </sheetData>.
        flushRow();

        // Some writers give one <col> for all 16,384 columns; widths beyond the used columns
        // carry nothing the program needs and would cost memory for every sheet.
        const int lastCol = std::max(sheet.ColCount(), sheet.LastFormattedCol());
        // Example: <col min="1" max="16384" width="9.140625"/> on a sheet that uses five columns
        // sets only columns 1 to 5, each to (64 - 5) / 7 = 8.43 characters.
        for (const TColumnWidth &w : widths)
            for (int c = w.First; c <= std::min(w.Last, lastCol); ++c)
                sheet.SetColumnWidth(c, WidthInCharacters(w.Width));
    }

    // One <col> element: a range of columns counted from 1 and its stored width.
    struct TColumnWidth
    {
        int First;
        int Last;
        double Width;
    };

    // Character data up to the closing tag; the stream stands after the opening tag.
    static void ReadElementText(TXmlStream &xml, std::string &out, const char *name, size_t length)
    {
        const char *b, *e;
        for (;;) {
            // Checked before each token, so the text grows at most one token past the limit before
            // it fails.
            CheckTextLength(out);
            const TTokenKind kind = xml.Next(b, e);
            if (kind == TTokenKind::Done)
                Fail(QStringLiteral("onvolledige waarde in een cel"));
            if (kind == TTokenKind::Text)
                AppendXmlText(out, b, e);
            else if (kind == TTokenKind::CData)
                out.append(b, size_t(e - b));
            else {
                // Other tags are passed over, so the text of any nested element also becomes part
                // of the value.
                const TTag tag = SplitTag(b, e);
                if (tag.Closing && tag.Is(name, length))
                    return;
            }
        }
    }

    static void ReadColumnWidth(const TTag &tag, std::vector<TColumnWidth> &widths)
    {
        // The min and max columns; a missing attribute leaves 0 and the element is skipped below.
        int first = 0, last = 0;
        double width = -1;
        ForEachAttribute(tag, [&](const char *n, size_t len, const char *vb, const char *ve) {
            if (len == 3 && std::memcmp(n, "min", 3) == 0) first = ParsePositiveInt(vb, ve);
            else if (len == 3 && std::memcmp(n, "max", 3) == 0) last = ParsePositiveInt(vb, ve);
            else if (len == 5 && std::memcmp(n, "width", 5) == 0) {
                double w;
                if (ParseNumber(vb, ve, w))
                    width = w;
            }
        });
        // Skips a <col> with no width, a first column before 1 or past XFD, or a last column
        // before the first; the last column is capped at XFD.
        if (width < 0 || first < 1 || last < first || first > MaxSheetCols)
            return;
        widths.push_back(TColumnWidth{first, std::min(last, MaxSheetCols), width});
    }

    // A reference: the package must outlive the reader.
    const TPackage &FPackage;
    std::vector<QString> FShared;
    std::vector<TCellFormat> FStyles;
    bool FDate1904 = false;   // the file counts its days from 1 January 1904 (workbookPr date1904)
};

// libzip's message for the error, in UTF-8.
QString ZipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// On Windows "C:/data/a.xlsx" is shown as "C:\data\a.xlsx".
QString CannotRead(const QString &name, const QString &reason)
{
    return QStringLiteral("Bestand '%1' kan niet worden gelezen: %2").arg(QDir::toNativeSeparators(name), reason);
}

TWorkbook ReadArchive(zip_t *archive, const QString &name)
{
    // The package takes the archive before the try, so the archive is discarded on every way out,
    // throws included.
    TPackage package(archive);
    try {
        return TWorkbookReader(package).Read();
    } catch (const TReadFailure &failure) {
        // Only these three kinds of exception are translated; any other passes through unchanged.
        throw EKorvalenError(CannotRead(name, failure.Reason));
    } catch (const std::bad_alloc &) {
        throw EKorvalenError(CannotRead(name, QStringLiteral("onvoldoende geheugen")));
    } catch (const std::out_of_range &) {
        // A std::out_of_range thrown while the sheets are filled is reported as a cell outside a
        // sheet's range.
        throw EKorvalenError(CannotRead(name, QStringLiteral("een cel ligt buiten het bereik van een werkblad")));
    }
}

} // namespace

// A global: it sets the largest starting buffer of every TXmlStream made afterwards; even 0 still
// gives at least 16 bytes, and buffers grow on demand.
void TXlsxReader::SetScanBufferSize(size_t bytes) { GScanBufferSize = bytes; }

TWorkbook TXlsxReader::ReadFile(const QString &path, const QString &sourceName)
{
    // sourceName, when given, names the file in messages instead of path.
    const QString name = sourceName.isEmpty() ? path : sourceName;
    // Checked first, so a missing file gets its own message rather than libzip's.
    if (!QFile::exists(path))
        throw EKorvalenError(CannotRead(name, QStringLiteral("het bestand bestaat niet")));
    int errorCode = 0;
    // Read-only: the file is never changed.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        // A file that is no zip at all gets a plain "not an xlsx workbook" reason; other codes
        // keep libzip's text.
        const QString reason = errorCode == ZIP_ER_NOZIP ? QStringLiteral("het is geen xlsx-werkmap")
                                                         : ZipErrorText(&error);
        zip_error_fini(&error);
        throw EKorvalenError(CannotRead(name, reason));
    }
    return ReadArchive(archive, name);
}

TWorkbook TXlsxReader::ReadBuffer(const QByteArray &package, const QString &sourceName)
{
    const QString name = sourceName.isEmpty() ? QStringLiteral("(werkmap in het geheugen)") : sourceName;
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0, libzip reads the bytes in place and does not free them; they belong to the
    // caller, who keeps them until ReadArchive has returned within this call.
    zip_source_t *source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    if (!source) {
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        throw EKorvalenError(CannotRead(name, reason));
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // The source still belongs to this function when the open fails; on success the archive
        // owns it.
        zip_source_free(source);
        const QString reason = zip_error_code_zip(&error) == ZIP_ER_NOZIP ? QStringLiteral("het is geen xlsx-werkmap")
                                                                           : ZipErrorText(&error);
        zip_error_fini(&error);
        throw EKorvalenError(CannotRead(name, reason));
    }
    // Releases the error record on success as well.
    zip_error_fini(&error);
    return ReadArchive(archive, name);
}
