#pragma once
// Reads an xlsx package into a TWorkbook: every sheet in workbook order with its name, cell
// values (shared and inline strings, numbers, Booleans, the cached results of formulas, error
// values as their text), the cell formats TWorkbook knows (solid fills and font colours given as
// RGB, bold, horizontal alignment), column widths and the active sheet.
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
    static TWorkbook ReadFile(const QString &path);
    // From the package bytes (e.g. after decryption); sourceName only names it in messages.
    static TWorkbook ReadBuffer(const QByteArray &package, const QString &sourceName = QString());

    // The scanner reads large parts in pieces of this size (default 1 MB). Tests make it tiny, so
    // that tags, texts, comments and CDATA sections fall across the piece boundaries.
    static void SetScanBufferSize(size_t bytes);
};
