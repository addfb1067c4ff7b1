#pragma once
// Reads a legacy .xls workbook (BIFF, through freexl) into a TWorkbook: every sheet in order with
// its name, numbers as numbers, texts as texts; dates and times arrive as their ISO text
// ("2021-06-30"), as freexl gives them. Formats are not read. Failures throw EKorvalenError.

#include "Workbook.h"

#include <QString>

class TXlsReader
{
public:
    static TWorkbook ReadFile(const QString &path);
};
