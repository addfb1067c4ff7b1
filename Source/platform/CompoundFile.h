#pragma once
// A first look at an OLE2 compound file (an .xls workbook, a password-protected workbook) before a
// library reads it. libgsf trusts the header of a damaged file further than is safe and leaves
// memory behind on such a file. The checks here cost little (the header and one directory
// sector) and refuse what no compound file that a spreadsheet program wrote looks like.

#include <QByteArray>
#include <QString>

// Empty when the bytes may be read as a compound file; otherwise what is wrong, in Dutch.
QString CompoundFileDefect(const QByteArray &file);
