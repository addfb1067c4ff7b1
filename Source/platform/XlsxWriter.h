#pragma once
// Writes a TWorkbook as an xlsx package (libxlsxwriter): values, fills, font colours, bold,
// horizontal alignment, column widths, sheet names and the active sheet.
//
// A file is written beside its target under a temporary name (TSafeSave), read back and renamed
// over the target only when complete, so a failed save leaves the previous file as it was.
// Failures throw EKorvalenError.

#include "Workbook.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct TXlsxWriteOptions
{
    // From this many cells on, rows are streamed to disk as they are written (libxlsxwriter's
    // constant-memory mode, texts then go inline instead of into a shared table); below it the
    // package is built in memory, which gives smaller files for repetitive texts.
    qint64 ConstantMemoryFromCells = 1000000;
    // Deflate level (1 fastest .. 9 smallest) of the sheets whose number texts are put right
    // after libxlsxwriter wrote them (TXlsxNumberTexts): the bulk of a statistics workbook. The
    // other parts keep libxlsxwriter's own level. On the sheet of a statistics workbook of 2,000
    // species level 4 deflates about as fast as level 1 and 15 % smaller, within 6 % of level 6
    // at a third of its time; 8 and 9 take five times level 6 for 4 % less (bench_batchrun,
    // XlsxLevel).
    int CompressionLevel = DefaultCompressionLevel;
    static constexpr int DefaultCompressionLevel = 4;
};

// What a sheet of a package holds, as counted while it was written: the rows that have a cell,
// the cells, and the characters of the texts in its cells (Unicode characters as the XML holds
// them once its escapes are read: "&amp;" is one; the same count whether a text is written inline
// or into the shared strings).
struct TXlsxSheetCounts
{
    qint64 Rows = 0;
    qint64 Cells = 0;
    qint64 Characters = 0;
    bool operator==(const TXlsxSheetCounts &o) const
    {
        return Rows == o.Rows && Cells == o.Cells && Characters == o.Characters;
    }
};
// Per sheet, in workbook order.
using TXlsxContents = QVector<TXlsxSheetCounts>;

class TXlsxWriter
{
public:
    // Returns what the saved file holds.
    static TXlsxContents WriteFile(const TWorkbook &workbook, const QString &path,
                                   const TXlsxWriteOptions &options = TXlsxWriteOptions());
    // The package bytes, e.g. for the encryption of password-protected workbooks.
    static QByteArray WriteBuffer(const TWorkbook &workbook,
                                  const TXlsxWriteOptions &options = TXlsxWriteOptions());
    // Whether a package written by libxlsxwriter is whole: it opens as a zip, every part reads
    // back with a good checksum, every XML part parses whole (TXmlPartCheck), the workbook and its
    // sheets are there and every sheet holds the rows, cells and text characters written into it
    // (its inline texts and the shared strings its cells use). An empty text, or what is wrong.
    static QString CheckPackage(const QString &path, const TXlsxContents &written);
};
