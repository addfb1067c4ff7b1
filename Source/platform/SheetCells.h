#pragma once
// The cells of one sheet as text, rows and columns counted from 1. The workbook layer implements
// it; searches that only need the displayed texts take this.

#include <QString>

class ISheetCells
{
public:
    virtual ~ISheetCells() = default;
    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual QString CellText(int row1, int col1) const = 0;
};
