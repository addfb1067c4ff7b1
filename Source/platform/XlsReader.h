#pragma once
// Reads an .xls workbook (Excel 2.x to 2003) into a TWorkbook, as the xlsx reader reads an xlsx
// one: every sheet in order with its name, numbers, texts, Booleans, the results of formulas,
// error values as their text ("#N/A"), dates as day numbers with a date format, elapsed times as
// the number of days they are, the 1904 date system, formats and column widths.
//
// No library of this system reads all of that, so the file goes through Gnumeric's converter
// ssconvert, in a process of its own under limits on memory, processor time and the size of what
// it writes (HelperProcess): a damaged file ends only that process. It converts a copy of the
// file to xlsx in a private temporary folder, with a home folder of its own there (it must not
// touch the user's settings) and no display, and the xlsx reader reads the result. What this
// process does with the file itself is only a first look at its records (BiffLook): whether it
// holds a workbook, and whether the workbook is encrypted.
//
// A workbook encrypted with a password of its own is refused with that reason; one that Excel
// encrypted with its built-in password (a protected workbook structure) is read. Failures throw
// EKorvalenError naming the file and what is wrong.

#include "BiffLook.h"
#include "HelperProcess.h"
#include "Workbook.h"

#include <QByteArray>
#include <QString>

// What one conversion may cost: a base plus an allowance per megabyte of the file. ssconvert
// converts about 150,000 cells a second in 30 MB plus about 150 bytes a cell, and a .xls sheet
// holds at most 65,536 x 256 cells; a converter that loops or allocates without end is stopped.
struct TXlsConverterLimits
{
    int MemoryMb = 4096;
    int CpuSeconds = 60;
    int CpuSecondsPerMb = 2;
    int WallSeconds = 120;
    int WallSecondsPerMb = 10;
    int FileMb = 1024;          // the xlsx it writes
};

class TXlsReader
{
public:
    static TWorkbook ReadFile(const QString &path);
    // The bytes of the file at path, as the caller read them; path names the file in messages.
    static TWorkbook ReadBytes(const QByteArray &file, const QString &path);
    // What this process reads of the file before the converter runs: the compound file's header
    // and the first records of the workbook. Throws when the file holds no workbook.
    static TBiffLook FirstLook(const QByteArray &file, const QString &path);

    // The converter: ssconvert on the search path unless a test names another (empty: back to
    // the default); empty when there is none.
    static QString ConverterProgram();
    static void SetConverterProgram(const QString &path);
    static TXlsConverterLimits &ConverterLimits();
};
