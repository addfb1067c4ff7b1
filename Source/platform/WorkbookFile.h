#pragma once
// Loading and saving a workbook in the format its file name selects:
//   ".xlsx", ".xltx"  an xlsx workbook;
//   ".xls", ".xlt"    read as an xls workbook (writing .xls is refused: nothing here writes it);
//   ".csv", ".txt"    TAB-delimited text; written in UTF-8 without a byte-order mark, read as
//                     Windows-1252 unless a byte-order mark names another encoding.
// When loading, any extension that starts with ".xls" or ".xlt" is accepted and the contents
// decide: a zip package is read as xlsx whatever the extension says, an OLE2 file as xls or, when
// it holds an encrypted package, as a password-protected xlsx workbook, and a bare BIFF stream
// (Excel 2.x to 4.0) as xls.
//
// With a password, xlsx workbooks are saved encrypted (OfficeCrypto) and encrypted ones are
// opened with it; an unencrypted workbook opens whatever password is given. Failures throw
// EKorvalenError; a failed save leaves an existing file unchanged.

#include "Workbook.h"

#include <QString>

TWorkbook LoadWorkbook(const QString &path, const QString &password = QString());
void SaveWorkbook(const TWorkbook &workbook, const QString &path, const QString &password = QString());
