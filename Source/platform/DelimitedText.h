#pragma once
// Delimited text in and out of a sheet.
//
// Reading: the file's byte-order mark (UTF-8, UTF-16, UTF-32) decides the encoding, else the
// given code page (Windows-1252 unless told otherwise); CR LF, LF or CR end a line; a field in
// double quotes may hold the delimiter, line breaks and doubled quotes. A line longer than
// MaxLineBytes, or one holding a NUL character, is refused with the file and the line named: no
// table has such lines, and a file that does is damaged or no text. Fields that are plain
// decimal numbers ("-12", "0.5"; "." as separator, no exponent, no leading zeros, at most 15
// digits, so the number shows again exactly as written apart from trailing zeros) become numbers
// unless they were quoted or stand in a column kept as text; every other field is text.
//
// Writing: one line per row up to the sheet's last column, fields quoted only when they hold the
// delimiter, a quote or a line break. The file is replaced only when completely written.
// Failures throw EKorvalenError.

#include "Workbook.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

struct TDelimitedReadOptions
{
    QByteArray CodecName = "Windows-1252";  // without a byte-order mark
    int TextColumns = 0;                     // columns 1..TextColumns stay text; -1: every column
};

struct TDelimitedWriteOptions
{
    QChar Delimiter = QLatin1Char('\t');
    QByteArray CodecName = "UTF-8";
    bool ByteOrderMark = false;
    QString LineEnd = QStringLiteral("\r\n");
    bool QuoteFields = true;  // false writes every field as it stands
    int Threads = 0;          // that turn rows into text; 0: one per core. The file is the same.
};

class TDelimitedText
{
public:
    // The code page the program uses where a Windows system would use its ANSI code page.
    static const char *SystemCodePage() { return "Windows-1252"; }

    // The longest line a text table may have: room for a million plots, and far below what a
    // QString or an int can hold. Every reader of text tables keeps to it.
    static constexpr qint64 MaxLineBytes = qint64(64) << 20;
    // What is wrong with such a line, for the readers' own messages.
    static QString LineTooLong(qint64 line);
    static QString LineWithNul(qint64 line);

    // Replaces the contents of sheet (its name is kept).
    static void Read(const QString &path, QChar delimiter, TSheet &sheet,
                     const TDelimitedReadOptions &options = TDelimitedReadOptions());
    static void Write(const TSheet &sheet, const QString &path,
                      const TDelimitedWriteOptions &options = TDelimitedWriteOptions());
    // A sheet too big to be built by one thread, built in parts: the rows of the parts one after
    // the other, as one sheet holding them would be written (every line as wide as the widest
    // part).
    static void Write(const std::vector<const TSheet *> &parts, const QString &path,
                      const TDelimitedWriteOptions &options = TDelimitedWriteOptions());
    // TAB between cells, UTF-8 without a byte-order mark.
    static void WriteTabUtf8(const TSheet &sheet, const QString &path) { Write(sheet, path); }

    // True for the plain decimal numbers described above.
    static bool IsPlainNumber(const QChar *text, int length, double &value);
};
