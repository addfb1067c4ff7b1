#pragma once
// Whether a package that libxlsxwriter wrote is whole, read back once it is on the disk: it opens
// as a zip, every part reads back with a good checksum, every XML part parses whole
// (TXmlPartCheck), the workbook and its sheets are there and every sheet holds the rows, cells and
// text characters written into it (its inline texts and the shared strings its cells use).

#include <QString>
#include <QVector>

#include <cstddef>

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

// The Unicode characters of a UTF-8 text: every byte but those that continue a character. The
// writer counts what it writes this way, the check what it reads back.
qint64 CharactersOf(const char *utf8, size_t size);

// An empty text when the package at path holds what was written into it, otherwise what is wrong.
QString CheckXlsxPackage(const QString &path, const TXlsxContents &written);
