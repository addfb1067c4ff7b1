#pragma once
// Writes a TWorkbook as an xlsx package (libxlsxwriter): values, fills, font colours, bold,
// horizontal alignment, column widths, sheet names and the active sheet.
//
// A file is written beside its target under a temporary name (TSafeSave), read back and renamed
// over the target only when complete, so a failed save leaves the previous file as it was.
// Failures throw EKorvalenError.

#include "Workbook.h"
#include "XlsxPackageCheck.h"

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

class TXlsxWriter
{
public:
    // Returns what the saved file holds.
    static TXlsxContents WriteFile(const TWorkbook &workbook, const QString &path,
                                   const TXlsxWriteOptions &options = TXlsxWriteOptions());
    // The package bytes, e.g. for the encryption of password-protected workbooks.
    static QByteArray WriteBuffer(const TWorkbook &workbook,
                                  const TXlsxWriteOptions &options = TXlsxWriteOptions());
    // Whether a package written by libxlsxwriter is whole (CheckXlsxPackage): an empty text, or
    // what is wrong.
    static QString CheckPackage(const QString &path, const TXlsxContents &written);
};
