// The in-memory workbook: cell kinds and displayed texts, sizes, inserted rows, sorting.
#include "Workbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace {

TEST(WorkbookSheet, NumbersShowInTheShortestTextThatReadsBackTheSameDouble)
{
    // Each case overwrites cell (1,1) in turn: -0.0 loses its sign, 1/3 needs 16 digits and 0.1 +
    // 0.2 needs 17 to read back as the same double, while 1.5e-7 stays in fixed notation and 1e20
    // and 1.5e-15 switch to an exponent.
    const struct { double Value; const char *Text; } cases[] = {
        {3, "3"},           {-7, "-7"},           {0, "0"},           {-0.0, "0"},
        {0.1, "0.1"},       {-2.5, "-2.5"},       {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},       {5.125, "5.125"},   {123456789012.0, "123456789012"},
        {-9999, "-9999"},   {0.00012, "0.00012"}, {1e20, "1e+20"},    {1.5e-7, "0.00000015"},
        // Every number a text table writes plainly (at most 15 digits) shows as written.
        {0.000001, "0.000001"}, {-0.00000000000001, "-0.00000000000001"}, {1.5e-15, "1.5e-15"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    TSheet sheet;
    for (const auto &c : cases) {
        sheet.SetNumber(1, 1, c.Value);
        EXPECT_EQ(sheet.CellText(1, 1), QString::fromLatin1(c.Text)) << c.Text;
    }
    // Whatever the value, the text reads back as the same double.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int k = 0; k < 2000; ++k) {
        const double value = spread(random) / double(1 + k % 97);
        sheet.SetNumber(2, 2, value);
        EXPECT_EQ(sheet.CellText(2, 2).toDouble(), value) << sheet.CellText(2, 2).toStdString();
    }
}

TEST(WorkbookSheet, CellsKeepTheirKindAndValue)
{
    // The four-byte UTF-8 character is two UTF-16 units, and the text with a leading null unit is
    // also two, so both take the inline path; "abcd", at four units, is the shortest text that
    // goes to the table.
    TSheet sheet(QStringLiteral("Blad"));
    // Texts of up to three units are stored inside the cell, longer ones in the sheet's table:
    // both paths, with characters beyond Latin-1 and beyond the basic plane.
    const QString texts[] = {QStringLiteral("r"), QStringLiteral("é+"), QStringLiteral("2a\u0151"),
                             QStringLiteral("Calluna vulgaris"), QString::fromUtf8("\xF0\x9D\x94\xB8"),
                             QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("abcd")};
    int col = 1;
    for (const QString &text : texts)
        sheet.SetText(1, col++, text);
    sheet.SetNumber(2, 1, 42);
    sheet.SetBoolean(2, 2, true);
    sheet.SetBoolean(2, 3, false);
    sheet.SetText(3, 3, QStringLiteral("abcd")); // the same long text again

    col = 1;
    for (const QString &text : texts) {
        EXPECT_EQ(sheet.Kind(1, col), TCellKind::Text);
        EXPECT_EQ(sheet.Text(1, col), text);
        EXPECT_EQ(sheet.CellText(1, col), text);
        ++col;
    }
    EXPECT_EQ(sheet.Text(3, 3), QStringLiteral("abcd"));
    EXPECT_EQ(sheet.Kind(2, 1), TCellKind::Number);
    EXPECT_EQ(sheet.Number(2, 1), 42);
    // The typed getters do not convert between kinds: Text of a number is empty and Number of a
    // Boolean is 0, while CellText shows every kind.
    EXPECT_EQ(sheet.Text(2, 1), QString()) << "a number is no text";
    EXPECT_EQ(sheet.CellText(2, 2), QStringLiteral("TRUE"));
    EXPECT_EQ(sheet.CellText(2, 3), QStringLiteral("FALSE"));
    EXPECT_TRUE(sheet.Boolean(2, 2));
    EXPECT_EQ(sheet.Number(2, 2), 0) << "a Boolean is no number";
    EXPECT_TRUE(sheet.IsEmpty(2, 4));
    EXPECT_EQ(sheet.CellText(99, 99), QString());

    // A cell changes kind when written again; an empty text empties it.
    sheet.SetNumber(1, 4, 1.5);
    EXPECT_EQ(sheet.Value(1, 4).Kind, TCellKind::Number);
    // An empty text clears the cell rather than storing an empty text, so IsEmpty holds.
    sheet.SetText(2, 1, QString());
    EXPECT_TRUE(sheet.IsEmpty(2, 1));

    // Values copy between sheets through TCellValue.
    TSheet other;
    // Column 4 now holds a number and the other columns hold texts, so the copy covers both kinds.
    for (int c = 1; c <= 7; ++c)
        other.SetValue(5, c, sheet.Value(1, c));
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(other.CellText(5, c), sheet.CellText(1, c));
}

TEST(WorkbookSheet, RowAndColumnCountFollowTheLastValueOnly)
{
    TSheet sheet;
    EXPECT_EQ(sheet.RowCount(), 0);
    EXPECT_EQ(sheet.ColCount(), 0);
    sheet.SetNumber(3, 2, 1);
    sheet.SetText(5, 7, QStringLiteral("x"));
    // A filled format at (9,12), beyond every value, must not widen the counts.
    TCellFormat red;
    red.HasFillColor = true;
    red.FillColor = 0xFF0000;
    sheet.SetFormat(9, 12, red);
    EXPECT_EQ(sheet.RowCount(), 5);
    EXPECT_EQ(sheet.ColCount(), 7) << "a format alone does not make a cell used";

    // Clearing the farthest cell shrinks both counts to the next farthest value at (3,2), not by
    // one; emptying that last value brings them to 0, while the format at (9,12) stays.
    sheet.Clear(5, 7);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.ColCount(), 2);
    sheet.SetText(3, 2, QString());
    EXPECT_EQ(sheet.RowCount(), 0);
    EXPECT_EQ(sheet.ColCount(), 0);
    EXPECT_EQ(sheet.Format(9, 12), red);
}

TEST(WorkbookSheet, PositionsOutsideTheSheetAreRefusedOnWriteAndEmptyOnRead)
{
    TSheet sheet;
    // Rows and columns start at 1; column 1 << 21 (2,097,152) is refused, though the sheet itself
    // takes columns far past 16384, as column 1048576 written in a test below shows.
    EXPECT_THROW(sheet.SetNumber(0, 1, 1), std::out_of_range);
    EXPECT_THROW(sheet.SetText(1, 0, QStringLiteral("x")), std::out_of_range);
    EXPECT_THROW(sheet.SetNumber(1, 1 << 21, 1), std::out_of_range);
    // Reads never throw: any position outside the sheet reads as an empty cell.
    EXPECT_TRUE(sheet.IsEmpty(0, 0));
    EXPECT_EQ(sheet.CellText(-1, 3), QString());
    EXPECT_EQ(sheet.RowCount(), 0);
}

TEST(WorkbookSheet, InsertRowMovesCellsAndFormatsDown)
{
    TSheet sheet;
    TCellFormat bold;
    bold.Bold = true;
    for (int r = 1; r <= 4; ++r)
        sheet.SetNumber(r, 1, r);
    sheet.SetFormat(2, 1, bold);
    sheet.SetFormat(4, 3, bold);

    // InsertRow(3) leaves rows 1 and 2, empties row 3 and moves old rows 3 and 4 to 4 and 5,
    // formats with them, so the bold at (4,3) ends up at (5,3).
    sheet.InsertRow(3);
    EXPECT_EQ(sheet.RowCount(), 5);
    EXPECT_EQ(sheet.CellText(2, 1), QStringLiteral("2"));
    EXPECT_TRUE(sheet.IsEmpty(3, 1));
    EXPECT_EQ(sheet.CellText(4, 1), QStringLiteral("3"));
    EXPECT_EQ(sheet.CellText(5, 1), QStringLiteral("4"));
    EXPECT_TRUE(sheet.Format(2, 1).Bold) << "a format above the new row stays";
    EXPECT_TRUE(sheet.Format(5, 3).Bold) << "a format below it moves with its row";
    EXPECT_FALSE(sheet.Format(4, 3).Bold);

    sheet.InsertRow(20); // below the last row: nothing moves
    EXPECT_EQ(sheet.RowCount(), 5);
}

TEST(WorkbookSheet, WorkbookSheetsByPositionAndName)
{
    TWorkbook workbook;
    EXPECT_EQ(workbook.SheetCount(), 0);
    EXPECT_EQ(workbook.ActiveSheetIndex(), 0);
    // An unnamed sheet is named after its position: the third is Sheet3 even though the second has
    // a name of its own; SheetIndex matches names without regard to case and gives 0 when none
    // matches.
    workbook.AddSheet();
    workbook.AddSheet(QStringLiteral("pH - H2O"));
    workbook.AddSheet();
    EXPECT_EQ(workbook.SheetCount(), 3);
    EXPECT_EQ(workbook.Sheet(1).Name(), QStringLiteral("Sheet1"));
    EXPECT_EQ(workbook.Sheet(3).Name(), QStringLiteral("Sheet3"));
    EXPECT_EQ(workbook.SheetIndex(QStringLiteral("PH - h2o")), 2);
    EXPECT_EQ(workbook.SheetIndex(QStringLiteral("Kwel")), 0);
    EXPECT_EQ(workbook.ActiveSheetIndex(), 1) << "the first sheet is active";
    workbook.SetActiveSheet(2);
    EXPECT_EQ(&workbook.ActiveSheet(), &workbook.Sheet(2));
    // Indices start at 1, so 0 and anything past the count throw std::out_of_range.
    EXPECT_THROW(workbook.Sheet(4), std::out_of_range);
    EXPECT_THROW(workbook.SetActiveSheet(0), std::out_of_range);

    // A copy is independent of its original.
    workbook.Sheet(2).SetNumber(1, 1, 5);
    // The copy keeps the active index but shares no cells: writing 6 into it leaves 5 in the
    // original.
    TWorkbook copy = workbook;
    copy.Sheet(2).SetNumber(1, 1, 6);
    EXPECT_EQ(workbook.Sheet(2).Number(1, 1), 5);
    EXPECT_EQ(copy.ActiveSheetIndex(), 2);
}

TEST(WorkbookSheet, AutofitTakesTheLongestDisplayedTextTimesTheFactor)
{
    TSheet sheet;
    sheet.SetText(1, 2, QStringLiteral("Soortnummer"));
    sheet.SetNumber(2, 2, 0.125);
    // "Soortnummer" has 11 characters and 0.125 shows as 5, so the width is 11 × 1.2 = 13.2.
    sheet.AutofitColumn(2, 1.2);
    EXPECT_DOUBLE_EQ(sheet.ColumnWidth(2), 11 * 1.2);
    sheet.AutofitColumn(3, 1.2);
    EXPECT_LT(sheet.ColumnWidth(3), 0) << "an empty column keeps the default width";
}

// ---- sorting --------------------------------------------------------------------------------

// Column 1 is the key, column 2 the original position of the row.
TSheet KeyedRows(const std::vector<TCellValue> &keys)
{
    TSheet sheet;
    for (size_t k = 0; k < keys.size(); ++k) {
        sheet.SetValue(int(k) + 1, 1, keys[k]);
        sheet.SetNumber(int(k) + 1, 2, double(k + 1));
    }
    return sheet;
}

std::vector<int> OrderOf(const TSheet &sheet, int rows)
{
    std::vector<int> order;
    for (int r = 1; r <= rows; ++r)
        order.push_back(int(sheet.Number(r, 2)));
    return order;
}

TEST(WorkbookSort, RowsOrderNumbersTextsBooleansAndKeepEmptyKeysLast)
{
    const std::vector<TCellValue> keys = {
        TCellValue::FromText(QStringLiteral("b")),      // 1
        TCellValue::FromNumber(10),                     // 2
        TCellValue(),                                   // 3 empty
        TCellValue::FromText(QStringLiteral("B")),      // 4 equal to 1 without case
        TCellValue::FromBoolean(true),                  // 5
        TCellValue::FromNumber(-1.5),                   // 6
        TCellValue::FromText(QStringLiteral("* Loc_type")), // 7
        TCellValue::FromText(QStringLiteral("a")),      // 8
        TCellValue::FromNumber(10),                     // 9 equal to 2
        TCellValue::FromBoolean(false),                 // 10
    };
    TSheet ascending = KeyedRows(keys);
    // SortRows takes first row, last row, first column, last column, key column and direction.
    // Ascending puts numbers first (-1.5, then the two 10s in their original order 2, 9), then
    // texts without regard to case ("* Loc_type", "a", then "b" and "B" kept as 1, 4), then false
    // and true, and the empty key 3 last.
    ascending.SortRows(1, 10, 1, 2, 1, true);
    EXPECT_EQ(OrderOf(ascending, 10), (std::vector<int>{6, 2, 9, 7, 8, 1, 4, 10, 5, 3}));

    TSheet descending = KeyedRows(keys);
    // Descending reverses kinds and values but not ties: Booleans come first (true 5, false 10),
    // "b" and "B" are still 1, 4, the 10s are still 2, 9, and the empty key is still last.
    descending.SortRows(1, 10, 1, 2, 1, false);
    EXPECT_EQ(OrderOf(descending, 10), (std::vector<int>{5, 10, 1, 4, 8, 7, 2, 9, 6, 3}))
        << "equal keys keep their order and the empty key stays last in either direction";
}

TEST(WorkbookSort, OnlyTheBlockMovesAndFormatsTravelWithTheirCells)
{
    TSheet sheet;
    const char *names[] = {"Urtica dioica", "Achillea millefolium", "Poa annua"};
    TCellFormat green;
    green.HasFillColor = true;
    green.FillColor = 0x008000;
    for (int k = 0; k < 3; ++k) {
        sheet.SetText(k + 2, 1, QString::fromLatin1(names[k]));
        sheet.SetNumber(k + 2, 2, k + 1);       // inside the block
        sheet.SetNumber(k + 2, 4, 100 + k);     // outside the block
    }
    sheet.SetText(1, 1, QStringLiteral("Kop"));
    sheet.SetFormat(2, 2, green);               // on Urtica's cell

    // The block is rows 2 to 4 and columns 1 and 2: the header in row 1 and the numbers in column
    // 4 stay, and Urtica's row carries its green format from (2,2) to (4,2).
    sheet.SortRows(2, 4, 1, 2, 1);
    EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("Kop"));
    EXPECT_EQ(sheet.CellText(2, 1), QStringLiteral("Achillea millefolium"));
    EXPECT_EQ(sheet.CellText(3, 1), QStringLiteral("Poa annua"));
    EXPECT_EQ(sheet.CellText(4, 1), QStringLiteral("Urtica dioica"));
    EXPECT_EQ(sheet.CellText(4, 2), QStringLiteral("1"));
    EXPECT_EQ(sheet.Format(4, 2), green);
    EXPECT_TRUE(sheet.Format(2, 2).IsDefault());
    EXPECT_EQ(sheet.CellText(2, 4), QStringLiteral("100")) << "cells right of the block stay";

    // Whole rows, the block reaching past the last column.
    sheet.SortRows(2, 4, 1, 100, 1, false);
    EXPECT_EQ(sheet.CellText(2, 1), QStringLiteral("Urtica dioica"));
    EXPECT_EQ(sheet.CellText(2, 4), QStringLiteral("102"));
    EXPECT_EQ(sheet.Format(2, 2), green);
}

TEST(WorkbookSort, ColumnsSortByAKeyRowWithWholeColumnsMoving)
{
    // A vegetation table: plot columns 3..6 sorted on the local-type row (2), the species
    // number and Dutch name columns (7, 8) left alone.
    TSheet sheet;
    const char *types[] = {"16b", "06a", "16B", "06a"};
    for (int k = 0; k < 4; ++k) {
        sheet.SetNumber(1, k + 3, k + 1);                          // plot number
        sheet.SetText(2, k + 3, QString::fromLatin1(types[k]));    // local type
        sheet.SetNumber(4, k + 3, 10 * (k + 1));                   // a cover
    }
    sheet.SetText(3, 1, QStringLiteral("_KORVALEN2_"));
    sheet.SetText(4, 1, QStringLiteral("Poa annua"));
    sheet.SetNumber(4, 7, 1234);
    sheet.SetText(4, 8, QStringLiteral("Straatgras"));

    // SortColumns takes first row, last row, first column, last column and key row; ColCount is 8,
    // so the block is columns 3 to 6. Keys compare without regard to case and ties keep their
    // order: 06a (plot 2), 06a (plot 4), 16b (plot 1), 16B (plot 3).
    sheet.SortColumns(1, sheet.RowCount(), 3, sheet.ColCount() - 2, 2);
    const int plots[] = {2, 4, 1, 3};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(sheet.Number(1, k + 3), plots[k]);
        EXPECT_EQ(sheet.Number(4, k + 3), 10 * plots[k]) << "covers move with their plot";
    }
    EXPECT_EQ(sheet.Number(4, 7), 1234);
    EXPECT_EQ(sheet.Text(4, 8), QStringLiteral("Straatgras"));
    // Key row 9 lies outside rows 1 to 4, so the call throws.
    EXPECT_THROW(sheet.SortColumns(1, 4, 3, 6, 9), std::out_of_range);
}

TEST(WorkbookSheet, CellsFarApartReadAsIfEveryCellBetweenWereThere)
{
    // Rows whose cells lie close together and rows with a cell far to the right, built up,
    // thinned out and shifted at random; every cell must read as a plain map of cells says.
    TSheet sheet;
    std::map<std::pair<int, int>, double> model;
    std::mt19937 random(11);
    // The columns mix near neighbours with far ones up to 1048576, past the 16384 columns of an
    // xlsx sheet, so both close and widely spread rows get built.
    const int columns[] = {1, 2, 3, 5, 8, 40, 41, 300, 16384, 500000, 1048576};
    auto anyColumn = [&] { return columns[random() % (sizeof columns / sizeof columns[0])]; };
    // check compares the counts with the model's largest row and column, then each listed column
    // of rows 1 to 12, both cell by cell and through RowCells, where a column past the end of the
    // view counts as empty.
    auto check = [&](int step) {
        int rows = 0, cols = 0;
        for (const auto &cell : model) {
            rows = std::max(rows, cell.first.first);
            cols = std::max(cols, cell.first.second);
        }
        ASSERT_EQ(sheet.RowCount(), rows) << "step " << step;
        ASSERT_EQ(sheet.ColCount(), cols) << "step " << step;
        for (int r = 1; r <= 12; ++r) {
            const TSheet::TRowView view = sheet.RowCells(r);
            for (const int c : columns) {
                const auto found = model.find({r, c});
                const TPackedCell cell = size_t(c) <= view.size() ? view[size_t(c - 1)] : TPackedCell::Empty();
                if (found == model.end()) {
                    EXPECT_TRUE(sheet.IsEmpty(r, c)) << "step " << step << " cell " << r << "," << c;
                    EXPECT_TRUE(cell.IsEmpty()) << "step " << step << " cell " << r << "," << c;
                } else {
                    EXPECT_EQ(sheet.Number(r, c), found->second) << "step " << step << " cell " << r << "," << c;
                    EXPECT_EQ(cell.AsNumber(), found->second) << "step " << step << " cell " << r << "," << c;
                }
            }
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const int r = 1 + int(random() % 12);
        switch (random() % 10) {
        case 0: {
            // A whole row at once, as the readers give them.
            std::vector<TPackedCell> cells;
            for (auto it = model.begin(); it != model.end();)
                it = it->first.first == r ? model.erase(it) : std::next(it);
            const int n = int(random() % 3);
            for (int k = 0; k < n; ++k) {
                // % 400 + 1 keeps these rows short: 16384 lands on column 385 and 500000 on column
                // 1.
                const int c = anyColumn() % 400 + 1;
                if (cells.size() < size_t(c))
                    cells.resize(size_t(c), TPackedCell::Empty());
                cells[size_t(c - 1)] = TPackedCell::Number(step + k);
                model[{r, c}] = step + k;
            }
            sheet.SetRowCells(r, std::move(cells));
            break;
        }
        case 1:
            // Only rows up to 10 get an insert; every other write stays within rows 1 to 12, so
            // the shift can push a row no further than 13, which is dropped from the model and
            // emptied in the sheet to keep both within 12 rows.
            if (r <= 10) {
                sheet.InsertRow(r);
                std::map<std::pair<int, int>, double> shifted;
                for (const auto &cell : model)
                    shifted[{cell.first.first >= r ? cell.first.first + 1 : cell.first.first, cell.first.second}] =
                        cell.second;
                model.swap(shifted);
                for (auto it = model.begin(); it != model.end();)
                    it = it->first.first > 12 ? model.erase(it) : std::next(it);
                sheet.SetRowCells(13, std::vector<TPackedCell>());
            }
            break;
        case 2:
        case 3:
        case 4: {
            const int c = anyColumn();
            sheet.Clear(r, c);
            model.erase({r, c});
            break;
        }
        default: {
            const int c = anyColumn();
            sheet.SetNumber(r, c, step);
            model[{r, c}] = step;
            break;
        }
        }
        // Checked every 50 steps and once at the end, so a failure names a step near its cause.
        if (step % 50 == 0)
            check(step);
    }
    check(3000);
}

TEST(WorkbookSort, RowsWithCellsFarApartMoveWhole)
{
    TSheet sheet;
    sheet.SetNumber(2, 1, 3);
    sheet.SetText(2, 20000, QStringLiteral("drie"));
    sheet.SetNumber(4, 1, 1);
    sheet.SetText(4, 16384, QStringLiteral("een"));
    sheet.SetNumber(5, 1, 2);
    // Row 3 is empty: it sorts last.
    sheet.SortRows(2, 5, 1, sheet.ColCount(), 1);
    EXPECT_EQ(sheet.Number(2, 1), 1);
    EXPECT_EQ(sheet.Text(2, 16384), QStringLiteral("een"));
    EXPECT_EQ(sheet.Number(3, 1), 2);
    EXPECT_EQ(sheet.Number(4, 1), 3);
    EXPECT_EQ(sheet.Text(4, 20000), QStringLiteral("drie"));
    EXPECT_TRUE(sheet.IsEmpty(5, 1));
    EXPECT_EQ(sheet.RowCount(), 4);

    // In descending order on key row 2, the text in column 16384 comes before the number 1 in
    // column 1, so they land in columns 1 and 2.
    sheet.SortColumns(2, 4, 1, 20000, 2, false);
    EXPECT_EQ(sheet.Text(2, 1), QStringLiteral("een")) << "texts after numbers, descending first";
    EXPECT_EQ(sheet.Number(2, 2), 1);
}

} // namespace
