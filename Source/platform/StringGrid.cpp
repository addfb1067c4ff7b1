/*
 * Keeps a grid of texts in which each row has a dense vector for its leading columns and a map for
 * cells written past the dense limit, while attributes, hidden flags and sizes sit in separate
 * containers. A read falls through dense, then sparse, then the cell provider, so a cell never
 * written can still show derived text. Every change ends in Changed, which calls the listener at
 * once or, between BeginUpdate and EndUpdate, only marks a pending change that the outermost
 * EndUpdate reports once as (-1, -1).
 */
#include "StringGrid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || col >= FColCount || row < 0 || row >= int(FRows.size()))
        throw std::out_of_range("grid cell (" + std::to_string(col) + ", " + std::to_string(row)
                                + ") outside " + std::to_string(FColCount) + " x "
                                + std::to_string(FRows.size()));
}

void TStringGrid::Changed(int col, int row)
{
    // Inside an update the cell position is dropped: the flag only records that something changed.
    if (FUpdateCount > 0) {
        FPendingChange = true;
        return;
    }
    if (FListener)
        FListener(col, row);
}

void TStringGrid::SetRowCount(int rows)
{
    if (rows < 0)
        rows = 0;
    // New rows start with no stored text, not hidden, and with height -1, which reads as
    // DefaultRowHeight.
    FRows.resize(size_t(rows));
    FHiddenRows.resize(size_t(rows), false);
    FRowHeights.resize(size_t(rows), -1);
    // Key puts the row in the high 32 bits, so the shift recovers it: with rows = 3, an attribute
    // of row 5 is dropped.
    for (auto it = FAttrs.begin(); it != FAttrs.end();) {
        if (int(it->first >> 32) >= rows)
            it = FAttrs.erase(it);
        else
            ++it;
    }
    Changed(-1, -1);
}

void TStringGrid::SetColCount(int cols)
{
    if (cols < 0)
        cols = 0;
    // Only shrinking needs trimming; after growing, the missing columns read from sparse storage
    // or the provider.
    if (cols < FColCount) {
        for (TRow &r : FRows) {
            if (int(r.Dense.size()) > cols)
                r.Dense.resize(size_t(cols));
            for (auto it = r.Sparse.begin(); it != r.Sparse.end();) {
                if (it->first >= cols)
                    it = r.Sparse.erase(it);
                else
                    ++it;
            }
        }
        for (auto it = FAttrs.begin(); it != FAttrs.end();) {
            // The low 32 bits of a key hold the column.
            if (int(uint32_t(it->first)) >= cols)
                it = FAttrs.erase(it);
            else
                ++it;
        }
    }
    FColCount = cols;
    FHiddenCols.resize(size_t(cols), false);
    FColWidths.resize(size_t(cols), -1);
    Changed(-1, -1);
}

QString TStringGrid::Cells(int col, int row) const
{
    CheckCell(col, row);
    const TRow &r = FRows[size_t(row)];
    // A dense slot wins even when its text is empty, so a cell written as empty never falls back
    // to the provider.
    if (col < int(r.Dense.size()))
        return r.Dense[size_t(col)];
    if (!r.Sparse.empty()) {
        const auto it = r.Sparse.find(col);
        if (it != r.Sparse.end())
            return it->second;
    }
    QString text;
    // The provider is asked only for cells in neither store; without one, or when it declines, the
    // cell is empty.
    if (FProvider && FProvider(col, row, text))
        return text;
    return QString();
}

void TStringGrid::ForEachWrittenCell(int row, int from,
                                     const std::function<void(int col, const QString &text)> &fn) const
{
    if (row < 0 || row >= int(FRows.size()))
        throw std::out_of_range("grid row " + std::to_string(row) + " outside " + std::to_string(FRows.size()));
    const TRow &r = FRows[size_t(row)];
    for (int col = std::max(from, 0); col < int(r.Dense.size()); ++col)
        if (!r.Dense[size_t(col)].isEmpty())
            fn(col, r.Dense[size_t(col)]);
    // Sparse entries below the dense size are skipped so that no column is reported twice.
    for (const auto &[col, text] : r.Sparse)
        if (col >= from && col >= int(r.Dense.size()) && !text.isEmpty())
            fn(col, text);
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    CheckCell(col, row);
    TRow &r = FRows[size_t(row)];
    // Dense storage grows when col is under the limit or the row lies above FDenseFromRow: with
    // limit 10 and fromRow 2, col 15 goes dense in row 1 and sparse in row 3.
    if (col < int(r.Dense.size())) {
        r.Dense[size_t(col)] = text;
    } else if (col < FDenseLimit || row < FDenseFromRow) {
        // Cells between the old end and col were never written: keep what the provider says.
        const int oldSize = int(r.Dense.size());
        // Each gap slot takes its sparse text or the provider's text, so cells in the gap read the
        // same after they become dense.
        r.Dense.resize(size_t(col) + 1);
        for (int c = oldSize; c < col; ++c) {
            const auto it = r.Sparse.find(c);
            if (it != r.Sparse.end()) {
                r.Dense[size_t(c)] = it->second;
                // The entry is moved, not copied, so the column lives in one store only.
                r.Sparse.erase(it);
            } else if (FProvider) {
                QString provided;
                if (FProvider(c, row, provided))
                    r.Dense[size_t(c)] = provided;
            }
        }
        // A sparse entry for col itself would otherwise remain as a stale second copy.
        r.Sparse.erase(col);
        r.Dense[size_t(col)] = text;
    } else {
        r.Sparse[col] = text;
    }
    Changed(col, row);
}

void TStringGrid::SetCellProvider(CellProvider provider)
{
    FProvider = std::move(provider);
    Changed(-1, -1);
}

// The pointer stays valid until that attribute is erased by ClearAttr, ClearAllAttrs, a shrinking
// resize or Clear.
const TCellAttr *TStringGrid::Attr(int col, int row) const
{
    CheckCell(col, row);
    const auto it = FAttrs.find(Key(col, row));
    return it == FAttrs.end() ? nullptr : &it->second;
}

TCellAttr &TStringGrid::EditAttr(int col, int row)
{
    CheckCell(col, row);
    // The notification goes out before the caller edits the returned attribute, and operator[]
    // creates a default one when the cell has none.
    Changed(col, row);
    return FAttrs[Key(col, row)];
}

void TStringGrid::ClearAttr(int col, int row)
{
    CheckCell(col, row);
    // erase returns the number removed, so a cell without attributes sends no notification.
    if (FAttrs.erase(Key(col, row)))
        Changed(col, row);
}

void TStringGrid::ClearAllAttrs()
{
    FAttrs.clear();
    Changed(-1, -1);
}

bool TStringGrid::RowHidden(int row) const
{
    if (row < 0 || row >= int(FRows.size()))
        throw std::out_of_range("grid row outside the grid");
    return FHiddenRows[size_t(row)];
}

void TStringGrid::SetRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= int(FRows.size()))
        throw std::out_of_range("grid row outside the grid");
    FHiddenRows[size_t(row)] = hidden;
    // A column of -1 signals the whole row.
    Changed(-1, row);
}

bool TStringGrid::ColHidden(int col) const
{
    if (col < 0 || col >= FColCount)
        throw std::out_of_range("grid column outside the grid");
    return FHiddenCols[size_t(col)];
}

void TStringGrid::SetColHidden(int col, bool hidden)
{
    if (col < 0 || col >= FColCount)
        throw std::out_of_range("grid column outside the grid");
    FHiddenCols[size_t(col)] = hidden;
    Changed(col, -1);
}

int TStringGrid::ColWidth(int col) const
{
    if (col < 0 || col >= FColCount)
        throw std::out_of_range("grid column outside the grid");
    const int w = FColWidths[size_t(col)];
    // Any negative width, also one set through SetColWidth, reads as DefaultColWidth.
    return w < 0 ? DefaultColWidth : w;
}

void TStringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= FColCount)
        throw std::out_of_range("grid column outside the grid");
    FColWidths[size_t(col)] = width;
    Changed(col, -1);
}

int TStringGrid::RowHeight(int row) const
{
    if (row < 0 || row >= int(FRows.size()))
        throw std::out_of_range("grid row outside the grid");
    const int h = FRowHeights[size_t(row)];
    return h < 0 ? DefaultRowHeight : h;
}

void TStringGrid::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= int(FRows.size()))
        throw std::out_of_range("grid row outside the grid");
    FRowHeights[size_t(row)] = height;
    Changed(-1, row);
}

void TStringGrid::ClearCells()
{
    for (TRow &r : FRows) {
        r.Dense.clear();
        // shrink_to_fit frees the row's dense capacity, not just its texts.
        r.Dense.shrink_to_fit();
        r.Sparse.clear();
    }
    FAttrs.clear();
    std::fill(FHiddenRows.begin(), FHiddenRows.end(), false);
    std::fill(FHiddenCols.begin(), FHiddenCols.end(), false);
    std::fill(FColWidths.begin(), FColWidths.end(), -1);
    std::fill(FRowHeights.begin(), FRowHeights.end(), -1);
    Changed(-1, -1);
}

void TStringGrid::Clear()
{
    FRows.clear();
    FColCount = 0;
    FAttrs.clear();
    FHiddenRows.clear();
    FHiddenCols.clear();
    FColWidths.clear();
    FRowHeights.clear();
    // The provider, listener, dense limit and default sizes are kept.
    FixedRows = FixedCols = 0;
    Changed(-1, -1);
}

void TStringGrid::BeginUpdate()
{
    ++FUpdateCount;
}

void TStringGrid::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
    if (FUpdateCount == 0)
        return;
    // Only the outermost EndUpdate reports, and only when a change was held back.
    if (--FUpdateCount == 0 && FPendingChange) {
        FPendingChange = false;
        if (FListener)
            FListener(-1, -1);
    }
}
