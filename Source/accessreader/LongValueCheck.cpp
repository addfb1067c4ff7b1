/*
 * Checks a long text's header against the pages of the file itself. The first word splits into two
 * flag bits and a 30-bit length, and the second is a pointer whose low byte is a row and whose
 * other bits are a page. Rows that lie outside the row itself are fetched through
 * TPageFile::LongValueRow. For a spread text, the next pointer is read from the page that call
 * just kept, so each Bytes() read depends on the call before it.
 */
#include "LongValueCheck.h"

#include <cstdint>
#include <set>
#include <utility>

namespace {

constexpr size_t HeaderBytes = 12;
constexpr uint32_t InRow = 0x80000000u;
constexpr uint32_t OneRow = 0x40000000u;
constexpr uint32_t LengthMask = 0x3fffffffu;
constexpr size_t NextBytes = 4; // the pointer at the start of each row of a spread text

uint32_t U32(const unsigned char *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::string RowOfPage(uint32_t pointer)
{
    return "rij " + std::to_string(pointer & 0xff) + " van pagina " + std::to_string(pointer >> 8);
}

} // namespace

std::string TLongValueCheck::Check(const unsigned char *value, size_t length)
{
    if (length < HeaderBytes)
        return "is " + std::to_string(length) + " bytes, korter dan haar kop van " + std::to_string(HeaderBytes);
    // The word is little-endian: the bytes 01 00 00 80 give 0x80000001, which means flag InRow and
    // a stated length of 1.
    const uint32_t word = U32(value);
    const uint32_t flags = word & ~LengthMask;
    const size_t stated = word & LengthMask;
    uint32_t pointer = U32(value + 4);

    // Only the exact flag values match here; a header with both bits set is neither case and is
    // refused further down as an unknown kind.
    if (flags == InRow) {
        if (stated != length - HeaderBytes)
            return "telt volgens haar kop " + std::to_string(stated) + " bytes, maar haar rij bevat er "
                   + std::to_string(length - HeaderBytes);
        return std::string();
    }
    if (flags == OneRow) {
        TPageFile::TRow row;
        const std::string wrong = FFile.LongValueRow(pointer >> 8, pointer & 0xff, row);
        if (!wrong.empty())
            return "wijst naar " + RowOfPage(pointer) + ", maar " + wrong;
        if (row.Length != stated)
            return "wijst naar " + RowOfPage(pointer) + ", maar die rij telt " + std::to_string(row.Length)
                   + " bytes, waar de tekst er " + std::to_string(stated) + " telt";
        return std::string();
    }
    if (flags != 0)
        return "heeft een kop van onbekende soort";

    // Spread over rows: followed until the text is whole; a pointer seen before is a circle.
    std::set<uint32_t> seen;
    size_t collected = 0;
    // Each row adds its length less its 4-byte pointer; the loop stops as soon as the sum reaches
    // the stated length, so the last pointer read is never followed.
    while (collected < stated) {
        if (pointer == 0)
            return "houdt na " + std::to_string(collected) + " van haar " + std::to_string(stated) + " bytes op";
        // The pointer also serves as the cycle key, so a row named twice stops the walk instead of
        // looping forever.
        if (!seen.insert(pointer).second)
            return "komt na " + std::to_string(collected) + " bytes terug bij " + RowOfPage(pointer);
        TPageFile::TRow row;
        const std::string wrong = FFile.LongValueRow(pointer >> 8, pointer & 0xff, row);
        if (!wrong.empty())
            return "wijst naar " + RowOfPage(pointer) + ", maar " + wrong;
        if (row.Length < NextBytes)
            return "wijst naar " + RowOfPage(pointer) + ", maar die rij is te kort voor een deel van een tekst";
        // This must follow LongValueRow: Bytes() is the page it just read, and row.Start lies
        // inside that page.
        pointer = U32(FFile.Bytes() + row.Start);
        collected += row.Length - NextBytes;
    }
    return std::string();
}
