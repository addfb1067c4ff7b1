#pragma once
// Reads an xlsx package into a TWorkbook: every sheet in workbook order with its name, cell
// values (shared and inline strings, numbers, Booleans, the cached results of formulas, error
// values as their text), the cell formats TWorkbook knows (solid fills and font colours given as
// RGB, bold, horizontal alignment, a date), column widths and the active sheet. Dates are kept as
// days from 30 December 1899 whatever the file counts from: a workbook in the 1904 date system
// has its dates moved on by the 1,462 days between the two, and a cell typed as an ISO 8601 date
// (t="d") becomes such a day number with a date format.
//
// Sheet XML is parsed by a small streaming scanner made for it rather than by a general XML
// parser: a project table of millions of cells must load in a few seconds with little memory
// beyond the cells themselves. Failures throw EKorvalenError.

#include "Workbook.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

class TXlsxReader
{
public:
    // sourceName names the file in messages when it is not path (a converted copy); may be empty.
    static TWorkbook ReadFile(const QString &path, const QString &sourceName = QString());
    // From the package bytes (e.g. after decryption); sourceName only names it in messages.
    static TWorkbook ReadBuffer(const QByteArray &package, const QString &sourceName = QString());

    // The scanner reads large parts in pieces of this size (default 1 MB). Tests make it tiny, so
    // that tags, texts, comments and CDATA sections fall across the piece boundaries.
    static void SetScanBufferSize(size_t bytes);
};
