#pragma once
// A first look, in this process, at the records of an .xls workbook before the converter reads
// it (XlsReader): whether the file holds a workbook at all, which version of the format, and
// whether it is encrypted. Only the record headers at the start of the workbook are read; the
// records themselves are left to the converter.
//
// An .xls file is an OLE2 compound file with a "Workbook" stream (Excel 97 to 2003) or a "Book"
// stream (Excel 5.0/95); Excel 2.x to 4.0 wrote the stream bare, without the compound file.

#include <QByteArray>

struct TBiffLook
{
    bool Workbook = false;   // the workbook stream is there and starts with a beginning-of-file record
    int Version = 0;         // 2, 3, 4, 5 or 8 (Excel 97 to 2003)
    bool Encrypted = false;  // a FILEPASS record: the rest of the stream is encrypted or obfuscated
};

// file: the whole file. A compound file must have passed CompoundFileDefect.
TBiffLook LookAtBiff(const QByteArray &file);

// Whether the file is a bare workbook stream: it starts with a beginning-of-file record.
bool IsBareBiff(const QByteArray &file);
