/*
 * Stores a workbook as a list of named sheets, each keeping its cells as 64-bit packed values.
 * Numbers keep their own double bits, while empty cells, booleans and texts are tagged NaN
 * patterns; texts of up to three UTF-16 units sit inline and longer ones go into a per-sheet
 * string table. A sheet stores only rows that hold a value, sorted by row number. Each row is
 * either a run of cells from column 1 or parallel vectors of columns and cells, and Put switches
 * between the two by the RunFits rule. The widest column is cached and kept current by
 * LastColChanged, and cell formats are kept as a table of distinct formats plus a position-to-id
 * map that sorting moves along with the values.
 */
#include "Workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace {

// Tags in the top 16 bits of a packed cell. All of them are negative quiet NaNs with a payload,
// which no arithmetic produces: x86 makes 0xFFF8000000000000 and numbers that are NaN are
// stored as the positive quiet NaN anyway.
constexpr uint64_t TagEmpty = 0xFFF9;
constexpr uint64_t TagBoolean = 0xFFFA;
constexpr uint64_t TagTextIndex = 0xFFFB;
constexpr uint64_t TagInline1 = 0xFFFC;  // 1..3 UTF-16 units inline: 0xFFFC..0xFFFE
constexpr uint64_t TagInline3 = 0xFFFE;
// The one bit pattern every NaN is stored as; its top 16 bits are below TagEmpty, so Kind reads it
// as a number.
constexpr uint64_t CanonicalNaN = 0x7FF8000000000000ULL;

// Far beyond what any file format holds, but small enough that a wrong index cannot make a row
// of gigabytes.
constexpr int MaxRows = 1 << 24;
constexpr int MaxCols = 1 << 20;

// Returns the top 16 bits, the part of a packed cell that tells its kind apart.
uint64_t Tag(uint64_t bits) { return bits >> 48; }

// A row keeps its cells as one run from column 1 while the run is at most about twice as long as
// the cells it holds; a row whose cells lie further apart keeps them with their columns.
constexpr size_t RunSlack = 32;
// Example: a run of 40 cells holding 4 values fits, since 40 <= 2 * 4 + 32 = 40, but a run of 41
// with the same 4 values does not.
bool RunFits(size_t length, size_t cells) { return length <= 2 * cells + RunSlack; }

} // namespace

// ---- TPackedCell --------------------------------------------------------------------------------

TPackedCell TPackedCell::Empty() { return TPackedCell{TagEmpty << 48}; }

// Any NaN, whatever its sign or payload, is replaced by CanonicalNaN, so a number can never carry
// one of the tag patterns.
TPackedCell TPackedCell::Number(double v)
{
    if (std::isnan(v))
        return TPackedCell{CanonicalNaN};
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return TPackedCell{bits};
}

TPackedCell TPackedCell::Boolean(bool b) { return TPackedCell{(TagBoolean << 48) | (b ? 1u : 0u)}; }

TCellKind TPackedCell::Kind() const
{
    // Any tag outside TagEmpty..TagInline3 is a plain double: negative infinity has tag 0xFFF0 and
    // CanonicalNaN has 0x7FF8, both below TagEmpty, so both read as numbers.
    const uint64_t tag = Tag(Bits);
    if (tag < TagEmpty || tag > TagInline3)
        return TCellKind::Number;
    if (tag == TagEmpty)
        return TCellKind::Empty;
    if (tag == TagBoolean)
        return TCellKind::Boolean;
    // Both the string-table tag and the three inline tags land here.
    return TCellKind::Text;
}

// Compares the whole 64 bits, so only the exact pattern made by Empty() counts as empty.
bool TPackedCell::IsEmpty() const { return Bits == (TagEmpty << 48); }

double TPackedCell::AsNumber() const
{
    double v;
    std::memcpy(&v, &Bits, sizeof v);
    return v;
}

// Only the low bit carries the value, matching how Boolean() packs it.
bool TPackedCell::AsBoolean() const { return (Bits & 1u) != 0; }

// ---- TSheet -------------------------------------------------------------------------------------

TSheet::TSheet(const QString &name) : FName(name) {}

// Rows are kept in ascending order and a row with no cells is erased, so the number of the last
// stored row is the last row holding a value.
int TSheet::RowCount() const { return FRows.empty() ? 0 : FRows.back().Number; }

int TSheet::ColCount() const
{
    // The cached width is rebuilt by a full scan only after LastColChanged has marked it stale.
    if (!FColCountValid) {
        int widest = 0;
        for (const auto &row : FRows)
            widest = std::max(widest, row.LastCol());
        FColCount = widest;
        FColCountValid = true;
    }
    return FColCount;
}

void TSheet::CheckPosition(int row1, int col1) const
{
    // Rejects positions below 1 and beyond MaxRows or MaxCols before any storage is touched.
    if (row1 < 1 || col1 < 1 || row1 > MaxRows || col1 > MaxCols)
        throw std::out_of_range("cell position outside the sheet: row " + std::to_string(row1)
                                + ", column " + std::to_string(col1));
}

TPackedCell TSheet::TRowStore::At(int col1) const
{
    // In a run, column c is at c - 1, and columns past the run's end are empty.
    if (!Apart())
        return size_t(col1) <= Cells.size() ? Cells[size_t(col1 - 1)] : TPackedCell::Empty();
    // Cols stays ascending, so a binary search finds the column or shows it is absent.
    const auto found = std::lower_bound(Cols.begin(), Cols.end(), col1);
    return found != Cols.end() && *found == col1 ? Cells[size_t(found - Cols.begin())] : TPackedCell::Empty();
}

size_t TSheet::RowPosition(int row1) const
{
    // Most sheets hold every row from 1: then row r is stored at r - 1.
    if (row1 >= 1 && size_t(row1) <= FRows.size() && FRows[size_t(row1 - 1)].Number == row1)
        return size_t(row1 - 1);
    // Otherwise this is where the row is or would be inserted. Example: with rows 1, 2 and 5
    // stored, row 5 fails the fast path and gets position 2, and row 3 gets position 2 as well,
    // where FindRow then sees row 5 and answers null.
    return size_t(std::lower_bound(FRows.begin(), FRows.end(), row1,
                                   [](const TRowStore &row, int number) { return row.Number < number; })
                  - FRows.begin());
}

const TSheet::TRowStore *TSheet::FindRow(int row1) const
{
    const size_t at = RowPosition(row1);
    // Null means no stored row, which readers treat as a row of empty cells.
    return at < FRows.size() && FRows[at].Number == row1 ? &FRows[at] : nullptr;
}

TPackedCell TSheet::CellAt(int row1, int col1) const
{
    // Column 0 or below would index before a run's start, so it reads as empty.
    if (col1 < 1)
        return TPackedCell::Empty();
    const TRowStore *row = FindRow(row1);
    return row ? row->At(col1) : TPackedCell::Empty();
}

void TSheet::LastColChanged(int before, int after)
{
    // A row that grew can only widen the sheet, so the cache is raised without a rescan.
    if (after > before) {
        if (FColCountValid && after > FColCount)
            FColCount = after;
    } else if (after < before && before >= FColCount) {
        // A row that shrank from the widest column may no longer be the widest, but another row
        // could still be. Example: row 3 was 10 wide and shrinks to 4, so the next ColCount
        // rescans.
        FColCountValid = false;
    }
}

// Fills a row from a run of cells from column 1 (trailing empty cells already cut off), as a run
// or, when its cells lie far apart, with their columns.
void TSheet::StoreRow(TRowStore &row, std::vector<TPackedCell> &&cells)
{
    // Counts the non-empty cells to weigh the run's length against them.
    size_t present = 0;
    for (const TPackedCell cell : cells)
        present += cell.IsEmpty() ? 0 : 1;
    // Clearing Cols first makes the row a run in both branches unless the loop below refills it.
    row.Cols.clear();
    if (RunFits(cells.size(), present)) {
        row.Cells = std::move(cells);
        return;
    }
    row.Cells.clear();
    row.Cells.reserve(present);
    row.Cols.reserve(present);
    // Keeps each non-empty cell with its 1-based column, in ascending column order.
    for (size_t k = 0; k < cells.size(); ++k) {
        if (!cells[k].IsEmpty()) {
            row.Cells.push_back(cells[k]);
            row.Cols.push_back(int(k + 1));
        }
    }
}

void TSheet::PutInDense(TRowStore &row, int col1, TPackedCell cell)
{
    const size_t col = size_t(col1);
    if (col <= row.Cells.size()) {
        row.Cells[col - 1] = cell;
        // Clearing the last cell trims every trailing empty cell and frees the memory, so a run
        // never ends in an empty cell and LastCol drops to the last value.
        if (cell.IsEmpty() && col == row.Cells.size()) {
            size_t n = col - 1;
            while (n > 0 && row.Cells[n - 1].IsEmpty())
                --n;
            row.Cells.resize(n);
            row.Cells.shrink_to_fit();
        }
        return;
    }
    // Clearing beyond the run's end changes nothing.
    if (cell.IsEmpty())
        return;
    // Example: a run of 5 cells and a write to column 30 gives RunFits(30, 6), 30 <= 44, so the
    // run is padded with empty cells up to column 30.
    if (RunFits(col, row.Cells.size() + 1)) {
        row.Cells.resize(col, TPackedCell::Empty());
        row.Cells[col - 1] = cell;
        return;
    }
    // Far to the right of the run: the row keeps its cells apart from now on.
    std::vector<TPackedCell> run = std::move(row.Cells);
    run.resize(col, TPackedCell::Empty());
    run[col - 1] = cell;
    // StoreRow counts the cells actually present and stores the row apart; at column 50 the check
    // above already failed, since 50 > 44.
    StoreRow(row, std::move(run));
}

void TSheet::PutApart(TRowStore &row, int col1, TPackedCell cell)
{
    const auto found = std::lower_bound(row.Cols.begin(), row.Cols.end(), col1);
    const size_t k = size_t(found - row.Cols.begin());
    // The column already holds a cell: clearing removes it from both vectors at the same index,
    // and anything else overwrites it.
    if (found != row.Cols.end() && *found == col1) {
        if (cell.IsEmpty()) {
            row.Cols.erase(found);
            row.Cells.erase(row.Cells.begin() + std::ptrdiff_t(k));
        } else {
            row.Cells[k] = cell;
        }
    } else if (!cell.IsEmpty()) {
        // A new column is inserted at its sorted place in both vectors, so Cols stays ascending
        // and aligned with Cells.
        row.Cols.insert(found, col1);
        row.Cells.insert(row.Cells.begin() + std::ptrdiff_t(k), cell);
    }
    // Example: cells at columns 1 and 60; clearing column 60 leaves column 1 with RunFits(1, 1),
    // so the row turns back into a run of one cell. When every cell is cleared, Cols is empty and
    // Put erases the row.
    if (!row.Cols.empty() && RunFits(size_t(row.Cols.back()), row.Cols.size())) {
        // Filled in closely enough to be one run again.
        std::vector<TPackedCell> run(size_t(row.Cols.back()), TPackedCell::Empty());
        for (size_t n = 0; n < row.Cols.size(); ++n)
            run[size_t(row.Cols[n] - 1)] = row.Cells[n];
        row.Cols.clear();
        row.Cells = std::move(run);
    }
}

// Each single-cell write goes through here; a cleared cell never creates a row, and a row left
// with no cells is erased.
void TSheet::Put(int row1, int col1, TPackedCell cell)
{
    CheckPosition(row1, col1);
    const size_t at = RowPosition(row1);
    const bool exists = at < FRows.size() && FRows[at].Number == row1;
    // Clearing a cell in a row that is not stored has nothing to do.
    if (!exists) {
        if (cell.IsEmpty())
            return;
        TRowStore row;
        row.Number = row1;
        // Inserting at RowPosition keeps FRows sorted by row number, and at then indexes the new
        // row.
        FRows.insert(FRows.begin() + std::ptrdiff_t(at), std::move(row));
    }
    TRowStore &row = FRows[at];
    // The row's last column is taken before the write so LastColChanged can tell whether the
    // sheet's width may have changed.
    const int before = row.LastCol();
    if (row.Apart())
        PutApart(row, col1, cell);
    else
        PutInDense(row, col1, cell);
    LastColChanged(before, row.LastCol());
    // Both row forms end up with no cells once their last value is cleared, and the row is dropped
    // so RowCount stays the last row with a value.
    if (row.Cells.empty())
        FRows.erase(FRows.begin() + std::ptrdiff_t(at));
}

TCellKind TSheet::Kind(int row1, int col1) const { return CellAt(row1, col1).Kind(); }

double TSheet::Number(int row1, int col1) const
{
    const TPackedCell c = CellAt(row1, col1);
    // Non-number cells, empty ones included, read as 0.
    return c.Kind() == TCellKind::Number ? c.AsNumber() : 0.0;
}

QString TSheet::Text(int row1, int col1) const
{
    const TPackedCell c = CellAt(row1, col1);
    // Non-text cells read as an empty string.
    return c.Kind() == TCellKind::Text ? TextOf(c) : QString();
}

bool TSheet::Boolean(int row1, int col1) const
{
    const TPackedCell c = CellAt(row1, col1);
    // Only a boolean cell holding true reads as true.
    return c.Kind() == TCellKind::Boolean && c.AsBoolean();
}

TCellValue TSheet::Value(int row1, int col1) const
{
    const TPackedCell c = CellAt(row1, col1);
    switch (c.Kind()) {
    case TCellKind::Number: return TCellValue::FromNumber(c.AsNumber());
    case TCellKind::Text: return TCellValue::FromText(TextOf(c));
    case TCellKind::Boolean: return TCellValue::FromBoolean(c.AsBoolean());
    case TCellKind::Empty: break;
    }
    return TCellValue();
}

QString TSheet::CellText(int row1, int col1) const { return DisplayText(CellAt(row1, col1)); }

QString TSheet::TextOf(TPackedCell cell) const
{
    const uint64_t tag = Tag(cell.Bits);
    // The low 32 bits index FStrings, as PackText packs them.
    if (tag == TagTextIndex)
        return FStrings[size_t(uint32_t(cell.Bits))];
    if (tag >= TagInline1 && tag <= TagInline3) {
        // The tag gives the length. Example: "ab" has tag TagInline1 + 1, so length 2, with 'a' in
        // bits 0..15 and 'b' in bits 16..31.
        const int length = int(tag - TagInline1) + 1;
        QChar units[3];
        for (int k = 0; k < length; ++k)
            units[k] = QChar(ushort((cell.Bits >> (16 * k)) & 0xFFFF));
        return QString(units, length);
    }
    return QString();
}

QString TSheet::DisplayText(TPackedCell cell) const
{
    switch (cell.Kind()) {
    case TCellKind::Number: return NumberText(cell.AsNumber());
    case TCellKind::Text: return TextOf(cell);
    case TCellKind::Boolean: return cell.AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TCellKind::Empty: break;
    }
    return QString();
}

QString TSheet::NumberText(double value)
{
    // NaN and the infinities get fixed words, since the integer path below cannot take them.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const double magnitude = std::fabs(value);
    // Whole numbers below 1e15 print as integers, so 3.0 shows as "3".
    if (magnitude < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value)); // also turns -0 into "0"
    char buffer[64];
    // Plain decimals where a table would show them, down to the smallest number a text of 15
    // digits writes plainly (0.00000000000001), so such a number shows as it was written; the
    // exponent form only for the extremes, where the plain form would run to hundreds of digits.
    const auto result = (magnitude >= 1e-14 && magnitude < 1e15)
                            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes only ASCII and reports the end in result.ptr. Example: 2.5 gives "2.5" in
    // fixed form, while 1e20 falls outside the fixed range and gives "1e+20".
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

TPackedCell TSheet::PackText(const QString &text)
{
    const int length = text.size();
    // An empty text packs as an empty cell, so setting "" clears the cell.
    if (length == 0)
        return TPackedCell::Empty();
    if (length <= 3) {
        // Short texts take no string-table entry; the tag carries the length and the units fill
        // the low 48 bits, first unit lowest.
        uint64_t bits = (TagInline1 + uint64_t(length - 1)) << 48;
        for (int k = 0; k < length; ++k)
            bits |= uint64_t(text.at(k).unicode()) << (16 * k);
        return TPackedCell{bits};
    }
    // Equal texts share one index, so a text repeated in many cells is kept once.
    auto found = FStringIndex.constFind(text);
    uint32_t index;
    if (found != FStringIndex.constEnd()) {
        index = found.value();
    } else {
        // Indexes must fit in the 32 bits the cell packs them into.
        if (FStrings.size() >= 0xFFFFFFFFu)
            throw std::length_error("too many different texts in one sheet");
        // Entries are only appended, so an index already handed out keeps pointing at its text.
        index = uint32_t(FStrings.size());
        FStrings.push_back(text);
        FStringIndex.insert(text, index);
    }
    return TPackedCell{(TagTextIndex << 48) | index};
}

void TSheet::SetNumber(int row1, int col1, double value) { Put(row1, col1, TPackedCell::Number(value)); }

void TSheet::SetText(int row1, int col1, const QString &text)
{
    // The position is checked before PackText, so a call with a bad position throws before its
    // text is added to the string table.
    CheckPosition(row1, col1);
    Put(row1, col1, PackText(text));
}

void TSheet::SetBoolean(int row1, int col1, bool value) { Put(row1, col1, TPackedCell::Boolean(value)); }

void TSheet::Clear(int row1, int col1) { Put(row1, col1, TPackedCell::Empty()); }

// Each kind goes through the setter for that kind, and an empty value clears the cell.
void TSheet::SetValue(int row1, int col1, const TCellValue &value)
{
    switch (value.Kind) {
    case TCellKind::Number: SetNumber(row1, col1, value.Number); break;
    case TCellKind::Text: SetText(row1, col1, value.Text); break;
    case TCellKind::Boolean: SetBoolean(row1, col1, value.Boolean); break;
    case TCellKind::Empty: Clear(row1, col1); break;
    }
}

// cells[0] is column 1; the whole row is replaced and any earlier cells of the row are dropped.
void TSheet::SetRowCells(int row1, std::vector<TPackedCell> &&cells)
{
    CheckPosition(row1, 1);
    size_t n = cells.size();
    // Trailing empty cells are cut first, as StoreRow expects, and this also gives the row's true
    // length for the MaxCols check.
    while (n > 0 && cells[n - 1].IsEmpty())
        --n;
    if (n > size_t(MaxCols))
        throw std::out_of_range("row longer than a sheet can hold");
    cells.resize(n);
    const size_t at = RowPosition(row1);
    const bool exists = at < FRows.size() && FRows[at].Number == row1;
    const int before = exists ? FRows[at].LastCol() : 0;
    // A row of only empty cells removes the stored row, if there is one.
    if (n == 0) {
        if (exists)
            FRows.erase(FRows.begin() + std::ptrdiff_t(at));
        LastColChanged(before, 0);
        return;
    }
    if (!exists) {
        TRowStore row;
        row.Number = row1;
        FRows.insert(FRows.begin() + std::ptrdiff_t(at), std::move(row));
    }
    StoreRow(FRows[at], std::move(cells));
    LastColChanged(before, FRows[at].LastCol());
}

// Takes (column, cell) pairs with columns strictly ascending; empty cells are skipped, and a
// repeated or descending column throws.
void TSheet::SetRowCells(int row1, const std::vector<std::pair<int, TPackedCell>> &cells)
{
    CheckPosition(row1, 1);
    std::vector<int> cols;
    std::vector<TPackedCell> values;
    cols.reserve(cells.size());
    values.reserve(cells.size());
    for (const auto &cell : cells) {
        if (cell.second.IsEmpty())
            continue;
        // Every column is checked while the input is read, before the sheet is touched, so a throw
        // leaves the row as it was.
        CheckPosition(row1, cell.first);
        if (!cols.empty() && cell.first <= cols.back())
            throw std::invalid_argument("SetRowCells: columns must ascend");
        cols.push_back(cell.first);
        values.push_back(cell.second);
    }
    // Close-set or no cells: a run is built and handed to the run overload, which also erases the
    // row when there are no cells.
    if (cols.empty() || RunFits(size_t(cols.back()), cols.size())) {
        std::vector<TPackedCell> run(cols.empty() ? 0 : size_t(cols.back()), TPackedCell::Empty());
        for (size_t k = 0; k < cols.size(); ++k)
            run[size_t(cols[k] - 1)] = values[k];
        SetRowCells(row1, std::move(run));
        return;
    }
    const size_t at = RowPosition(row1);
    const bool exists = at < FRows.size() && FRows[at].Number == row1;
    const int before = exists ? FRows[at].LastCol() : 0;
    if (!exists) {
        TRowStore row;
        row.Number = row1;
        FRows.insert(FRows.begin() + std::ptrdiff_t(at), std::move(row));
    }
    // RunFits failed, so the columns and cells already are the apart form and are stored as they
    // come.
    FRows[at].Cols = std::move(cols);
    FRows[at].Cells = std::move(values);
    LastColChanged(before, FRows[at].LastCol());
}

// Applies the same rule as StoreRow and PutInDense.
bool TSheet::KeepsAsRun(size_t length, size_t cells) { return RunFits(length, cells); }

TSheet::TRowView TSheet::RowCells(int row1) const { return TRowView(FindRow(row1)); }

// The view's length is the row's last column, and a row that is not stored reads as length 0.
size_t TSheet::TRowView::size() const { return FRow ? size_t(FRow->LastCol()) : 0; }

// The index is 0-based, so index0 is column index0 + 1.
TPackedCell TSheet::TRowView::operator[](size_t index0) const
{
    if (!FRow)
        return TPackedCell::Empty();
    if (!FRow->Apart())
        return index0 < FRow->Cells.size() ? FRow->Cells[index0] : TPackedCell::Empty();
    // Cells kept apart: a cursor makes a walk from left to right cost one step per cell.
    const std::vector<int> &cols = FRow->Cols;
    const int col1 = int(index0 + 1);
    size_t k = FCursor;
    // A request at or left of the cursor's previous column restarts from the first column.
    if (k > cols.size() || (k > 0 && cols[k - 1] >= col1))
        k = 0;
    // Short steps forward are enough for a left-to-right walk. Example: with columns 2, 5, 40 and
    // cursor 0, index 4 steps once to k = 1 and finds column 5, then index 5 steps to k = 2, finds
    // column 40 and reads as empty.
    for (int steps = 0; k < cols.size() && cols[k] < col1 && steps < 8; ++steps)
        ++k;
    // A jump of more than eight stored columns falls back to a binary search from k.
    if (k < cols.size() && cols[k] < col1)
        k = size_t(std::lower_bound(cols.begin() + std::ptrdiff_t(k), cols.end(), col1) - cols.begin());
    FCursor = k;
    return k < cols.size() && cols[k] == col1 ? FRow->Cells[k] : TPackedCell::Empty();
}

void TSheet::InsertRow(int row1)
{
    CheckPosition(row1, 1);
    // Every stored row from row1 down moves one row lower; since all of them grow by one, FRows
    // stays sorted.
    for (size_t k = RowPosition(row1); k < FRows.size(); ++k)
        ++FRows[k].Number;
    if (!FFormats.empty()) {
        // Format keys hold the row in their high 32 bits and the column in their low 32 bits.
        std::map<uint64_t, uint16_t> shifted;
        for (const auto &entry : FFormats) {
            const int r = int(entry.first >> 32);
            const int c = int(uint32_t(entry.first));
            // Adding one to every row at or below row1 keeps the keys in the same order, so each
            // entry goes in at the end of the new map.
            shifted.emplace_hint(shifted.end(), r >= row1 ? Key(r + 1, c) : entry.first, entry.second);
        }
        FFormats.swap(shifted);
    }
}

// ---- sorting ------------------------------------------------------------------------------------

int TSheet::CompareKeys(TPackedCell a, const QString &foldedA, TPackedCell b, const QString &foldedB,
                        bool ascending) const
{
    const TCellKind ka = a.Kind();
    const TCellKind kb = b.Kind();
    // Empty keys stay at the end whatever the direction, as spreadsheets do.
    if (ka == TCellKind::Empty || kb == TCellKind::Empty)
        return (ka == TCellKind::Empty) - (kb == TCellKind::Empty);
    // Numbers come before texts, and texts before booleans, in ascending order.
    auto rank = [](TCellKind k) { return k == TCellKind::Number ? 0 : k == TCellKind::Text ? 1 : 2; };
    int result = rank(ka) - rank(kb);
    if (result == 0) {
        if (ka == TCellKind::Number) {
            const double x = a.AsNumber(), y = b.AsNumber();
            result = x < y ? -1 : (y < x ? 1 : 0);
        } else if (ka == TCellKind::Text) {
            // Texts compare case-folded, so "apple" and "Apple" count as equal keys.
            result = foldedA.compare(foldedB);
        } else {
            // false sorts before true.
            result = int(a.AsBoolean()) - int(b.AsBoolean());
        }
    }
    return ascending ? result : -result;
}

namespace {

void CheckBlock(int first, int last, const char *what)
{
    // Only the block's lower end and its order are checked here; callers clip the upper end.
    if (first < 1 || last < first)
        throw std::out_of_range(std::string("invalid block of ") + what + " to sort");
}

} // namespace

std::vector<int> TSheet::SortOrder(const std::vector<TPackedCell> &keys, bool ascending) const
{
    // Each text is folded once per key rather than on every comparison.
    std::vector<QString> folded(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        if (keys[k].Kind() == TCellKind::Text)
            folded[k] = TextOf(keys[k]).toCaseFolded();
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps rows with equal keys in their earlier order. order[k] is the original
    // offset of the key that ends up at place k.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareKeys(keys[size_t(a)], folded[size_t(a)], keys[size_t(b)], folded[size_t(b)], ascending) < 0;
    });
    return order;
}

void TSheet::SortRows(int firstRow, int lastRow, int firstCol, int lastCol, int keyCol, bool ascending)
{
    CheckBlock(firstRow, lastRow, "rows");
    CheckBlock(firstCol, lastCol, "columns");
    if (keyCol < firstCol || keyCol > lastCol)
        throw std::out_of_range("sort key column outside the block");
    // Rows below the last row with a value or a format are empty and already at the end.
    const int lastUsed = std::max(RowCount(), LastFormattedRow());
    // Example: sorting rows 2..1000 of a sheet whose last value or format is in row 40 sorts only
    // rows 2..40.
    lastRow = std::min(lastRow, lastUsed);
    // A block of one row or less needs no sorting.
    if (lastRow <= firstRow)
        return;

    const int n = lastRow - firstRow + 1;
    std::vector<TPackedCell> keys(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        keys[size_t(k)] = CellAt(firstRow + k, keyCol);
    const std::vector<int> order = SortOrder(keys, ascending);

    // When the block spans every column holding a value, whole stored rows are moved rather than
    // copied cell by cell.
    const bool wholeRows = firstCol == 1 && lastCol >= ColCount();
    if (wholeRows) {
        // The stored rows of the block, by their place in it; then in their new order.
        const size_t begin = RowPosition(firstRow);
        const size_t end = RowPosition(lastRow + 1);
        std::vector<int> storedAt(static_cast<size_t>(n), -1);
        for (size_t k = begin; k < end; ++k)
            storedAt[size_t(FRows[k].Number - firstRow)] = int(k);
        std::vector<TRowStore> moved;
        moved.reserve(end - begin);
        // Rows are placed in sort order and renumbered; unstored rows are skipped, so the block's
        // stored rows keep their count and refill exactly the slice from begin to end in ascending
        // row order.
        for (int k = 0; k < n; ++k) {
            const int from = storedAt[size_t(order[size_t(k)])];
            if (from < 0)
                continue;
            moved.push_back(std::move(FRows[size_t(from)]));
            moved.back().Number = firstRow + k;
        }
        std::move(moved.begin(), moved.end(), FRows.begin() + std::ptrdiff_t(begin));
    } else {
        // Columns past the widest stored column are empty in every row, so they are neither read
        // nor written.
        const int limit = std::min(lastCol, ColCount());
        // The whole block is read before any write, so no Put sees a cell that was already moved.
        std::vector<std::vector<TPackedCell>> block(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            auto &cells = block[size_t(k)];
            for (int c = firstCol; c <= limit; ++c)
                cells.push_back(CellAt(firstRow + k, c));
        }
        for (int k = 0; k < n; ++k) {
            const auto &cells = block[size_t(order[size_t(k)])];
            for (int c = firstCol; c <= limit; ++c) {
                const size_t i = size_t(c - firstCol);
                // Put makes and drops rows as needed, so empty cells moved into a row leave no
                // stored row behind.
                Put(firstRow + k, c, i < cells.size() ? cells[i] : TPackedCell::Empty());
            }
        }
    }

    if (!FFormats.empty()) {
        // newRowOf is the inverse of order: the row each original offset moves to.
        std::vector<int> newRowOf(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            newRowOf[size_t(order[size_t(k)])] = firstRow + k;
        std::vector<std::pair<uint64_t, uint16_t>> movedFormats;
        // Keys are ordered by row then column, so the scan starts at column 0 of firstRow and
        // stops after lastRow.
        for (auto it = FFormats.lower_bound(Key(firstRow, 0)); it != FFormats.end() && int(it->first >> 32) <= lastRow;) {
            const int c = int(uint32_t(it->first));
            if (c >= firstCol && c <= lastCol) {
                const int r = int(it->first >> 32);
                movedFormats.emplace_back(Key(newRowOf[size_t(r - firstRow)], c), it->second);
                it = FFormats.erase(it);
            } else {
                ++it;
            }
        }
        // Moved formats are written back only after the scan, so a new key cannot land where an
        // entry still waits to be read or erased.
        for (const auto &f : movedFormats)
            FFormats[f.first] = f.second;
    }
}

void TSheet::SortColumns(int firstRow, int lastRow, int firstCol, int lastCol, int keyRow, bool ascending)
{
    CheckBlock(firstRow, lastRow, "rows");
    CheckBlock(firstCol, lastCol, "columns");
    if (keyRow < firstRow || keyRow > lastRow)
        throw std::out_of_range("sort key row outside the block");
    // The block is clipped at the last column holding a value or a format.
    const int lastUsed = std::max(ColCount(), LastFormattedCol());
    lastCol = std::min(lastCol, lastUsed);
    if (lastCol <= firstCol)
        return;

    const int n = lastCol - firstCol + 1;
    std::vector<TPackedCell> keys(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        keys[size_t(k)] = CellAt(keyRow, firstCol + k);
    const std::vector<int> order = SortOrder(keys, ascending);

    const int rowLimit = std::min(lastRow, RowCount());
    std::vector<TPackedCell> segment(static_cast<size_t>(n));
    for (int r = firstRow; r <= rowLimit; ++r) {
        const TRowStore *row = FindRow(r);
        // Rows that are not stored or that end before firstCol have nothing to move.
        if (!row || row->LastCol() < firstCol)
            continue;
        // The segment is copied before writing, since the writes overwrite the cells being read.
        for (int k = 0; k < n; ++k)
            segment[size_t(k)] = CellAt(r, firstCol + k);
        // Writing from the right keeps the row from growing cell by cell.
        for (int k = n - 1; k >= 0; --k)
            Put(r, firstCol + k, segment[size_t(order[size_t(k)])]);
    }

    if (!FFormats.empty()) {
        // newColOf maps each original column offset to the column it moves to.
        std::vector<int> newColOf(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            newColOf[size_t(order[size_t(k)])] = firstCol + k;
        std::vector<std::pair<uint64_t, uint16_t>> movedFormats;
        for (auto it = FFormats.lower_bound(Key(firstRow, 0)); it != FFormats.end() && int(it->first >> 32) <= lastRow;) {
            const int c = int(uint32_t(it->first));
            if (c >= firstCol && c <= lastCol) {
                // Each format keeps its row and takes the new column of its value.
                movedFormats.emplace_back(Key(int(it->first >> 32), newColOf[size_t(c - firstCol)]), it->second);
                it = FFormats.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto &f : movedFormats)
            FFormats[f.first] = f.second;
    }
}

// ---- formats and widths -------------------------------------------------------------------------

int TSheet::AddFormat(const TCellFormat &format)
{
    // Id 0 stands for the default format, which no position stores; the search for an equal format
    // starts at 1.
    if (format.IsDefault())
        return 0;
    for (size_t k = 1; k < FFormatTable.size(); ++k)
        if (FFormatTable[k] == format)
            return int(k);
    // Ids must fit in the 16 bits that FFormats holds per position.
    if (FFormatTable.size() > 0xFFFF)
        throw std::length_error("too many different cell formats in one sheet");
    FFormatTable.push_back(format);
    return int(FFormatTable.size() - 1);
}

void TSheet::SetFormatId(int row1, int col1, int formatId)
{
    CheckPosition(row1, col1);
    if (formatId < 0 || size_t(formatId) >= FFormatTable.size())
        throw std::out_of_range("unknown cell format");
    // Setting id 0 removes the entry, so FFormats holds only non-default formats and
    // LastFormattedRow and LastFormattedCol see only those.
    if (formatId == 0)
        FFormats.erase(Key(row1, col1));
    else
        FFormats[Key(row1, col1)] = uint16_t(formatId);
}

void TSheet::SetFormat(int row1, int col1, const TCellFormat &format)
{
    CheckPosition(row1, col1);
    SetFormatId(row1, col1, AddFormat(format));
}

int TSheet::FormatId(int row1, int col1) const
{
    if (row1 < 1 || col1 < 1)
        return 0;
    const auto it = FFormats.find(Key(row1, col1));
    return it == FFormats.end() ? 0 : it->second;
}

// Positions without an entry read as id 0.
TCellFormat TSheet::Format(int row1, int col1) const { return FFormatTable[size_t(FormatId(row1, col1))]; }

// The row sits in a key's high bits, so the last key in the map has the largest row.
int TSheet::LastFormattedRow() const { return FFormats.empty() ? 0 : int(FFormats.rbegin()->first >> 32); }

// Columns sit in the low bits and are not ordered across rows, so every entry is scanned.
int TSheet::LastFormattedCol() const
{
    int last = 0;
    for (const auto &f : FFormats)
        last = std::max(last, int(uint32_t(f.first)));
    return last;
}

std::vector<std::pair<int, int>> TSheet::RowFormats(int row1) const
{
    std::vector<std::pair<int, int>> result;
    if (row1 < 1)
        return result;
    // Column 0 is never stored, so Key(row1, 0) sorts before the row's first entry.
    for (auto it = FFormats.lower_bound(Key(row1, 0)); it != FFormats.end() && int(it->first >> 32) == row1; ++it)
        result.emplace_back(int(uint32_t(it->first)), int(it->second));
    return result;
}

double TSheet::ColumnWidth(int col1) const
{
    // -1 means no width has been set for the column.
    if (col1 < 1 || size_t(col1) > FColumnWidths.size())
        return -1;
    return FColumnWidths[size_t(col1 - 1)];
}

void TSheet::SetColumnWidth(int col1, double width)
{
    CheckPosition(1, col1);
    if (size_t(col1) > FColumnWidths.size())
        FColumnWidths.resize(size_t(col1), -1);
    FColumnWidths[size_t(col1 - 1)] = width;
}

// Width is the longest displayed text in UTF-16 units times factor. Example: "12.5" and "TRUE"
// give 4, so a factor of 1.2 sets 4.8; a column with no values keeps its width.
void TSheet::AutofitColumn(int col1, double factor)
{
    CheckPosition(1, col1);
    int longest = 0;
    for (const auto &row : FRows) {
        const TPackedCell cell = row.At(col1);
        if (!cell.IsEmpty())
            longest = std::max(longest, DisplayText(cell).size());
    }
    if (longest > 0)
        SetColumnWidth(col1, longest * factor);
}

// ---- TWorkbook ----------------------------------------------------------------------------------

TWorkbook::TWorkbook(const TWorkbook &other) : FActive(other.FActive)
{
    // Each sheet is copied into a new object, so the copy shares no sheet with other.
    for (const auto &sheet : other.FSheets)
        FSheets.push_back(std::make_unique<TSheet>(*sheet));
}

TWorkbook &TWorkbook::operator=(const TWorkbook &other)
{
    if (this != &other) {
        // The copy is made first, so if copying throws, this workbook stays as it was; the move
        // then takes over the copied sheets.
        TWorkbook copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TSheet &TWorkbook::AddSheet(const QString &name)
{
    // A sheet with no name gets "Sheet" followed by its 1-based position. Example: a third sheet
    // becomes "Sheet3".
    const QString sheetName = name.isEmpty() ? QStringLiteral("Sheet%1").arg(FSheets.size() + 1) : name;
    FSheets.push_back(std::make_unique<TSheet>(sheetName));
    // FActive 0 means no active sheet, so the first sheet added becomes the active one.
    if (FActive == 0)
        FActive = 1;
    // Sheets are held through unique_ptr, so the returned reference stays valid when more sheets
    // are added.
    return *FSheets.back();
}

// index1 is 1-based, and anything outside 1..sheet count throws.
TSheet &TWorkbook::Sheet(int index1)
{
    if (index1 < 1 || size_t(index1) > FSheets.size())
        throw std::out_of_range("no sheet " + std::to_string(index1) + " in the workbook");
    return *FSheets[size_t(index1 - 1)];
}

const TSheet &TWorkbook::Sheet(int index1) const
{
    // Reuses the checked lookup; the non-const version changes nothing.
    return const_cast<TWorkbook *>(this)->Sheet(index1);
}

int TWorkbook::SheetIndex(const QString &name) const
{
    // Names compare case-insensitively and the first match wins; 0 means no sheet has that name.
    for (size_t k = 0; k < FSheets.size(); ++k)
        if (FSheets[k]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return int(k + 1);
    return 0;
}

void TWorkbook::SetActiveSheet(int index1)
{
    // Sheet() throws for a bad index, so FActive is only set to an index that exists.
    Sheet(index1); // range check
    FActive = index1;
}
