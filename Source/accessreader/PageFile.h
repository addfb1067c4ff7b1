#pragma once
// The database file read page by page beside libmdb, for what libmdb takes on trust: that the
// file ends on a page boundary, and that a page it is sent to is the kind of page it should be.
// Pages hold their type in their first byte and, for a data page, the page of its owner (a
// table's definition, or "LVAL" for the long values) in bytes 4 to 7; the row count and the row
// offsets follow at an offset that depends on the version of the format.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TPageFile
{
public:
    // pageSize: 2048 for Jet 3, 4096 for Jet 4 and later (as the header's version says).
    // rowCountOffset: where a data page keeps its row count (8 for Jet 3, 12 for Jet 4).
    TPageFile(const char *path, size_t pageSize, size_t rowCountOffset);
    ~TPageFile();
    TPageFile(const TPageFile &) = delete;
    TPageFile &operator=(const TPageFile &) = delete;

    // Empty when the file is a whole number of pages; otherwise what is wrong with its size.
    std::string SizeDamage() const;

    // A row of a data page as its offset table places it.
    struct TRow
    {
        size_t Start = 0;
        size_t Length = 0;
    };
    // Empty when page holds a data page of long values with that row; otherwise why not. The
    // page is read once and kept for the next call.
    std::string LongValueRow(uint32_t page, unsigned row, TRow &found);
    // The bytes of the page last read by LongValueRow.
    const unsigned char *Bytes() const { return FPage.data(); }

private:
    int FFile = -1;
    int FOpenError = 0;
    size_t FPageSize;
    size_t FRowCountOffset;
    uint64_t FSize = 0;
    std::vector<unsigned char> FPage;
    int64_t FPageNumber = -1; // the page in FPage; -1 for none
};
