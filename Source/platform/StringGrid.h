#pragma once
// The string grid the program reads and writes by cell position (the vegetation table, the
// statistics grids and their side grids). It is a model only: a thin Qt view shows it.
//
// Cells are addressed (col, row) from 0, like the tables the program was designed around.
// A big table must not hold one string per cover cell, so a row stores its text densely only up
// to the last "dense" column written; further cells live in a small per-row map, and a cell that
// was never written is asked of the cell provider (e.g. derived from the cover matrix).

#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Attributes that only a few cells carry; stored apart from the texts.
struct TCellAttr
{
    bool HasColor = false;
    uint32_t Color = 0;          // background, 0x00RRGGBB
    bool HasFontColor = false;
    uint32_t FontColor = 0;      // 0x00RRGGBB
    uint8_t FontStyle = 0;       // TFontStyle bits
    int SpanCols = 1;            // merged cells: this cell spans SpanCols x SpanRows
    int SpanRows = 1;
    QString Comment;             // cell hint
    int CheckState = -1;         // -1 no check box, 0 unchecked, 1 checked
    int ImageIndex = -1;         // -1 no image
    int Alignment = 0;           // 0 left, 1 right, 2 centre
    int Rotation = 0;            // degrees of rotated text, 0 for none
};

class TStringGrid
{
public:
    using CellProvider = std::function<bool(int col, int row, QString &text)>;
    // col and row are -1 for "everything changed" (after a batch update or a resize).
    using ChangeListener = std::function<void(int col, int row)>;

    TStringGrid() = default;

    int RowCount() const { return int(FRows.size()); }
    void SetRowCount(int rows);
    int ColCount() const { return FColCount; }
    void SetColCount(int cols);

    int FixedRows = 0;
    int FixedCols = 0;
    int DefaultColWidth = 64;
    int DefaultRowHeight = 24;

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    // In rows from fromRow on, texts of columns below cols are stored densely and others
    // sparsely; rows above fromRow are always dense.
    void SetDenseColumnLimit(int cols, int fromRow = 0)
    {
        FDenseLimit = cols;
        FDenseFromRow = fromRow;
    }
    void SetCellProvider(CellProvider provider);
    // Every non-empty text written into the row from column `from` on, in no particular order;
    // not the texts the cell provider gives.
    void ForEachWrittenCell(int row, int from, const std::function<void(int col, const QString &text)> &fn) const;

    // Attributes: nullptr when the cell has none.
    const TCellAttr *Attr(int col, int row) const;
    TCellAttr &EditAttr(int col, int row);
    // Room for this many more cells with attributes, for a caller about to give them to a
    // whole row of hundreds of thousands of columns.
    void ReserveAttrs(size_t more) { FAttrs.reserve(FAttrs.size() + more); }
    void ClearAttr(int col, int row);
    void ClearAllAttrs();

    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);
    bool ColHidden(int col) const;
    void SetColHidden(int col, bool hidden);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);

    // Empties every cell, attribute, size and hidden flag; keeps the dimensions.
    void ClearCells();
    // Empties everything and sets the grid to 0 x 0.
    void Clear();

    // No change notifications between BeginUpdate and the matching EndUpdate; the last EndUpdate
    // sends one "everything changed" when anything changed meanwhile.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void SetChangeListener(ChangeListener listener) { FListener = std::move(listener); }

private:
    struct TRow
    {
        std::vector<QString> Dense;
        std::unordered_map<int, QString> Sparse;
    };
    static uint64_t Key(int col, int row) { return (uint64_t(uint32_t(row)) << 32) | uint32_t(col); }
    void CheckCell(int col, int row) const;
    void Changed(int col, int row);

    std::vector<TRow> FRows;
    int FColCount = 0;
    int FDenseLimit = 1 << 30;
    int FDenseFromRow = 0;
    CellProvider FProvider;
    std::unordered_map<uint64_t, TCellAttr> FAttrs;
    std::vector<bool> FHiddenRows, FHiddenCols;
    std::vector<int> FColWidths, FRowHeights; // -1 = default
    int FUpdateCount = 0;
    bool FPendingChange = false;
    ChangeListener FListener;
};

// A batch update of a grid for the lifetime of the object, ended also when an error leaves.
class TGridUpdate
{
public:
    explicit TGridUpdate(TStringGrid &grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TGridUpdate() { FGrid.EndUpdate(); }
    TGridUpdate(const TGridUpdate &) = delete;
    TGridUpdate &operator=(const TGridUpdate &) = delete;

private:
    TStringGrid &FGrid;
};
