#pragma once
// The in-memory workbook: sheets of cells that are empty, a number, a text or a Boolean, with the
// few cell formats the exports use (fill, font colour, bold, horizontal alignment), whether a
// number is a date, and column widths. Rows, columns and sheets are counted from 1, as in a
// spreadsheet.
//
// A project table can hold 20,000 x 2,000 cells, nearly all small numbers, so a cell is one
// 8-byte word: a double, or a tagged NaN that carries the other kinds (a text of up to three
// UTF-16 units inline, a longer text as an index into the sheet's string table, a Boolean, or
// empty). Formats are rare and live in a sparse map. Nothing here allocates per cell.
//
// Memory follows the cells that are there, not the largest row or column number: only rows that
// hold a cell are kept, and a row whose cells lie far apart keeps them with their column numbers
// instead of as one run from column 1. A file of a few bytes with one cell in the last row or
// column of a sheet therefore stays a few bytes.
//
// Like Qt's containers, a sheet is not to be used from several threads at once without a lock:
// even ColCount() may update a cached value.

#include "SheetCells.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

enum class TCellKind : uint8_t { Empty, Number, Text, Boolean };

enum class THorizontalAlignment : uint8_t { General, Left, Center, Right };

// A cell's value as the callers see it (the packed form stays inside the sheet).
struct TCellValue
{
    TCellKind Kind = TCellKind::Empty;
    double Number = 0;
    QString Text;
    bool Boolean = false;

    static TCellValue FromNumber(double v) { TCellValue c; c.Kind = TCellKind::Number; c.Number = v; return c; }
    static TCellValue FromText(const QString &t) { TCellValue c; c.Kind = t.isEmpty() ? TCellKind::Empty : TCellKind::Text; c.Text = t; return c; }
    static TCellValue FromBoolean(bool b) { TCellValue c; c.Kind = TCellKind::Boolean; c.Boolean = b; return c; }
};

// Colours are 0x00RRGGBB.
struct TCellFormat
{
    bool HasFillColor = false;
    uint32_t FillColor = 0;      // solid fill
    bool HasFontColor = false;
    uint32_t FontColor = 0;
    bool Bold = false;
    THorizontalAlignment Alignment = THorizontalAlignment::General;
    // The number format shows a calendar date: the cell's number is a day count from
    // 30 December 1899, not a number the user typed. Of all number formats only this one
    // changes what a cell means, so it is the only one kept.
    bool Date = false;

    bool IsDefault() const
    {
        return !HasFillColor && !HasFontColor && !Bold && Alignment == THorizontalAlignment::General && !Date;
    }
    bool operator==(const TCellFormat &o) const
    {
        return HasFillColor == o.HasFillColor && (!HasFillColor || FillColor == o.FillColor)
            && HasFontColor == o.HasFontColor && (!HasFontColor || FontColor == o.FontColor)
            && Bold == o.Bold && Alignment == o.Alignment && Date == o.Date;
    }
    bool operator!=(const TCellFormat &o) const { return !(*this == o); }
};

// One packed cell. Public so that the file readers can fill whole rows at once
// (TSheet::SetRowCells); everyone else uses the typed accessors of TSheet.
struct TPackedCell
{
    uint64_t Bits;

    static TPackedCell Empty();
    static TPackedCell Number(double v);
    static TPackedCell Boolean(bool b);

    TCellKind Kind() const;
    bool IsEmpty() const;
    double AsNumber() const;   // only for Kind() == Number
    bool AsBoolean() const;    // only for Kind() == Boolean
};

class TSheet : public ISheetCells
{
public:
    explicit TSheet(const QString &name = QString());

    QString Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }

    // Last row and column holding a value (formats alone do not count); 0 for an empty sheet.
    int RowCount() const override;
    int ColCount() const override;

    // Displayed text: numbers with "." decimals in the shortest form that reads back as the
    // same double (0.1 -> "0.1", 3 -> "3"), Booleans "TRUE"/"FALSE", empty cells "".
    QString CellText(int row1, int col1) const override;

    TCellKind Kind(int row1, int col1) const;
    bool IsEmpty(int row1, int col1) const { return Kind(row1, col1) == TCellKind::Empty; }
    double Number(int row1, int col1) const;  // 0 unless the cell is a number
    QString Text(int row1, int col1) const;   // "" unless the cell is a text
    bool Boolean(int row1, int col1) const;   // false unless the cell is a Boolean
    TCellValue Value(int row1, int col1) const;

    void SetNumber(int row1, int col1, double value);
    void SetText(int row1, int col1, const QString &text);  // "" empties the cell
    void SetBoolean(int row1, int col1, bool value);
    void SetValue(int row1, int col1, const TCellValue &value);
    void Clear(int row1, int col1);

    // Shifts rows row1.. (cells and formats) down by one; the new row is empty.
    void InsertRow(int row1);

    // Stable sorts. Key order: numbers (by value), then texts (case-insensitive), then Booleans
    // (FALSE before TRUE); empty keys go last in either direction. Only the cells (and their
    // formats) inside the block move.
    void SortRows(int firstRow, int lastRow, int firstCol, int lastCol, int keyCol, bool ascending = true);
    void SortColumns(int firstRow, int lastRow, int firstCol, int lastCol, int keyRow, bool ascending = true);

    // Formats.
    TCellFormat Format(int row1, int col1) const;
    void SetFormat(int row1, int col1, const TCellFormat &format);
    bool HasFormats() const { return !FFormats.empty(); }
    int LastFormattedRow() const;  // 0 without formats
    int LastFormattedCol() const;

    // Column widths in characters of the default font; negative when not set.
    double ColumnWidth(int col1) const;
    void SetColumnWidth(int col1, double width);
    int ColumnWidthCount() const { return int(FColumnWidths.size()); }  // columns 1..n may have a width
    // Width from the longest displayed text of the column times factor; a column without any
    // text keeps its width.
    void AutofitColumn(int col1, double factor = 1.0);

    static QString NumberText(double value);

    // ---- bulk access for the file readers and writers ----
private:
    struct TRowStore;

public:
    // The cells of one row as a run from column 1: cells[c - 1] is column c, up to size(), the
    // row's last column (may be less than ColCount). Reading it from left to right is as fast
    // as reading an array, whether the row keeps its cells as a run or apart. Valid until the
    // sheet changes.
    class TRowView
    {
    public:
        size_t size() const;
        TPackedCell operator[](size_t index0) const;

    private:
        friend class TSheet;
        explicit TRowView(const TRowStore *row) : FRow(row) {}
        const TRowStore *FRow = nullptr;
        mutable size_t FCursor = 0;
    };

    TPackedCell PackText(const QString &text);           // interns a longer text in this sheet
    void SetRowCells(int row1, std::vector<TPackedCell> &&cells);  // replaces the whole row
    // The same from (column, cell) pairs, columns ascending and each once, for a row whose cells
    // lie far apart.
    void SetRowCells(int row1, const std::vector<std::pair<int, TPackedCell>> &cells);
    // Whether cells that span `length` columns are best kept as one run (there are `cells` of
    // them); a reader may use it to choose how it gathers a row.
    static bool KeepsAsRun(size_t length, size_t cells);
    TRowView RowCells(int row1) const;
    QString TextOf(TPackedCell cell) const;                         // for Kind() == Text
    QString DisplayText(TPackedCell cell) const;
    int AddFormat(const TCellFormat &format);            // id for SetFormatId; 0 is the default
    void SetFormatId(int row1, int col1, int formatId);
    const TCellFormat &FormatById(int formatId) const { return FFormatTable[size_t(formatId)]; }
    int FormatId(int row1, int col1) const;
    // Formatted cells of one row as (column, format id), ascending by column.
    std::vector<std::pair<int, int>> RowFormats(int row1) const;

private:
    // One row that holds at least one cell. Dense: Cells[k] is column k + 1, no trailing empty
    // cell. Apart: Cols[k] is the column of Cells[k], ascending, no empty cell.
    struct TRowStore
    {
        int Number = 0;
        std::vector<TPackedCell> Cells;
        std::vector<int> Cols;

        bool Apart() const { return !Cols.empty(); }
        int LastCol() const { return Apart() ? Cols.back() : int(Cells.size()); }
        TPackedCell At(int col1) const;
    };

    static uint64_t Key(int row1, int col1) { return (uint64_t(uint32_t(row1)) << 32) | uint32_t(col1); }
    TPackedCell CellAt(int row1, int col1) const;
    void Put(int row1, int col1, TPackedCell cell);
    const TRowStore *FindRow(int row1) const;
    size_t RowPosition(int row1) const;              // first stored row numbered row1 or more
    void StoreRow(TRowStore &row, std::vector<TPackedCell> &&cells);
    void PutInDense(TRowStore &row, int col1, TPackedCell cell);
    void PutApart(TRowStore &row, int col1, TPackedCell cell);
    void LastColChanged(int before, int after);
    void CheckPosition(int row1, int col1) const;
    int CompareKeys(TPackedCell a, const QString &foldedA, TPackedCell b, const QString &foldedB, bool ascending) const;
    // The stable order of the keys (positions), as the sorts of rows and columns use it.
    std::vector<int> SortOrder(const std::vector<TPackedCell> &keys, bool ascending) const;

    QString FName;
    std::vector<TRowStore> FRows;                  // the rows holding a cell, by number
    mutable int FColCount = 0;
    mutable bool FColCountValid = true;
    std::vector<QString> FStrings;                 // texts longer than three units
    QHash<QString, uint32_t> FStringIndex;
    std::vector<TCellFormat> FFormatTable{TCellFormat()};
    std::map<uint64_t, uint16_t> FFormats;         // (row, col) -> format id, only non-default
    std::vector<double> FColumnWidths;             // index col1 - 1
};

class TWorkbook
{
public:
    TWorkbook() = default;
    TWorkbook(TWorkbook &&) = default;
    TWorkbook &operator=(TWorkbook &&) = default;
    TWorkbook(const TWorkbook &other);
    TWorkbook &operator=(const TWorkbook &other);

    int SheetCount() const { return int(FSheets.size()); }
    // A name that is empty becomes "Sheet<n>".
    TSheet &AddSheet(const QString &name = QString());
    TSheet &Sheet(int index1);
    const TSheet &Sheet(int index1) const;
    // Position of the sheet whose name equals name case-insensitively, 0 when none.
    int SheetIndex(const QString &name) const;

    int ActiveSheetIndex() const { return FActive; }   // 0 only while there are no sheets
    void SetActiveSheet(int index1);
    TSheet &ActiveSheet() { return Sheet(FActive); }
    const TSheet &ActiveSheet() const { return Sheet(FActive); }

private:
    std::vector<std::unique_ptr<TSheet>> FSheets;
    int FActive = 0;
};
