/*
 * Reads the database file directly with POSIX calls to check what libmdb accepts without checking.
 * It checks that the size is a whole number of pages, and that a long-text pointer names an
 * existing row on a data page owned by long values. The constructor only opens and stats the file,
 * keeping errno for SizeDamage to report later. LongValueRow keeps one page in FPage, tagged by
 * FPageNumber, so successive parts of a text on the same page are read only once, and Bytes()
 * exposes that kept page.
 */
#include "PageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The page types of the format (the first byte of a page).
enum : unsigned char
{
    ptDatabase = 0x00, // page 0, the header; elsewhere a page of nothing but zeros
    ptData = 0x01,     // rows of a table, or long values when its owner is "LVAL"
    ptTableDefinition = 0x02,
    ptIndexNode = 0x03,
    ptIndexLeaf = 0x04,
    ptUsageMap = 0x05,
};

// These letters are compared with bytes 4 to 7 of a data page; a page of long values has them
// where a table's data page has its owner's page.
const unsigned char LongValueOwner[4] = {'L', 'V', 'A', 'L'};

// Row offsets keep flags (deleted, moved) in their top bits; the place is in the rest.
constexpr unsigned OffsetMask = 0x1fff;

unsigned U16(const unsigned char *bytes) { return unsigned(bytes[0]) | unsigned(bytes[1]) << 8; }

std::string PageKind(const std::vector<unsigned char> &page)
{
    switch (page[0]) {
    case ptDatabase:
        // Type 0 on a page other than the header is told apart by a full scan, only to word the
        // message.
        return std::all_of(page.begin(), page.end(), [](unsigned char b) { return b == 0; })
                   ? "een pagina met alleen nullen"
                   : "de kop van de database";
    case ptData: return "een pagina met rijen van een tabel";
    case ptTableDefinition: return "een tabeldefinitie";
    case ptIndexNode:
    case ptIndexLeaf: return "een pagina van een index";
    case ptUsageMap: return "een paginakaart";
    default: return "een pagina van onbekende soort " + std::to_string(page[0]);
    }
}

} // namespace

TPageFile::TPageFile(const char *path, size_t pageSize, size_t rowCountOffset)
    : FPageSize(pageSize), FRowCountOffset(rowCountOffset)
{
    FFile = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info{};
    // errno is taken right after the call that failed; FSize then stays 0.
    if (FFile < 0 || fstat(FFile, &info) != 0)
        FOpenError = errno;
    else
        FSize = uint64_t(info.st_size);
}

TPageFile::~TPageFile()
{
    if (FFile >= 0)
        close(FFile);
}

std::string TPageFile::SizeDamage() const
{
    if (FOpenError != 0)
        return "het bestand kan niet worden geopend om zijn pagina's na te gaan (systeemfout " + std::to_string(FOpenError) + ")";
    if (FPageSize == 0)
        return "de paginagrootte van deze versie is onbekend";
    // For example, 10000 bytes with 4096-byte pages leaves a rest of 1808: two whole pages and a
    // cut third one.
    const uint64_t rest = FSize % FPageSize;
    if (rest == 0)
        return std::string();
    return "het bestand telt " + std::to_string(FSize) + " bytes, geen geheel aantal pagina's van " + std::to_string(FPageSize)
           + " bytes: de laatste pagina houdt na " + std::to_string(rest)
           + " bytes op; het bestand is afgekapt of beschadigd";
}

std::string TPageFile::LongValueRow(uint32_t page, unsigned row, TRow &found)
{
    const std::string where = "pagina " + std::to_string(page);
    const uint64_t pages = FPageSize ? FSize / FPageSize : 0;
    // Page 0 is the header and never holds long values; pages counts whole pages only, so a cut
    // last page counts as lying beyond the end.
    if (page == 0 || page >= pages)
        return where + (page == 0 ? " is de kop van de database"
                                  : " ligt voorbij het einde van het bestand (" + std::to_string(pages) + " pagina's)");
    if (FPageNumber != int64_t(page)) {
        // The page number is reset before reading, so a failed read never leaves FPage tagged as
        // holding a valid page.
        FPageNumber = -1;
        FPage.assign(FPageSize, 0);
        size_t done = 0;
        while (done < FPageSize) {
            const ssize_t got = pread(FFile, FPage.data() + done, FPageSize - done, off_t(uint64_t(page) * FPageSize + done));
            // pread may return fewer bytes than asked for; the loop goes on from the offset
            // reached, retries interrupted calls, and treats zero as the end of the file.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return where + " kan niet worden gelezen"
                       + (got < 0 ? " (systeemfout " + std::to_string(errno) + ")" : std::string());
            done += size_t(got);
        }
        FPageNumber = page;
    }
    if (FPage[0] != ptData || std::memcmp(FPage.data() + 4, LongValueOwner, sizeof LongValueOwner) != 0)
        return where + " is " + PageKind(FPage) + ", geen pagina met lange teksten";
    const unsigned rows = U16(FPage.data() + FRowCountOffset);
    const size_t table = FRowCountOffset + 2; // the row offsets, two bytes each
    // This also makes sure the whole offset table fits in the page before any of its entries is
    // read.
    if (row >= rows || table + 2 * size_t(rows) > FPageSize)
        return where + " heeft geen rij " + std::to_string(row) + " (zij telt er " + std::to_string(rows) + ")";
    // Rows fill the page from its end: row 0 ends at the end of the page, each next one where
    // the one before it starts.
    const size_t start = U16(FPage.data() + table + 2 * row) & OffsetMask;
    // For example, with 4096-byte pages, row 0 starting at 4000 spans 96 bytes to the page's end,
    // and row 1 starting at 3900 ends at 4000, giving 100 bytes.
    const size_t end = row == 0 ? FPageSize : U16(FPage.data() + table + 2 * (row - 1)) & OffsetMask;
    // A start inside the page header or the offset table is refused; a start equal to its end
    // gives a row of length zero.
    if (start < table + 2 * size_t(rows) || start > end || end > FPageSize)
        return "rij " + std::to_string(row) + " van " + where + " ligt buiten haar pagina";
    found.Start = start;
    found.Length = end - start;
    return std::string();
}
