#pragma once
// The difference grid of two result maps: square cells of G metres anchored at the multiples of
// G in map coordinates, over the area both maps cover and one cell beyond it on every side. A
// cell exists where its centre lies in a polygon of each map (the polygon of the lowest feature
// id when polygons overlap) and each of these two polygons has at least one value.
//
// Only the candidate cells are visited, column by column in ascending x and within a column in
// ascending y, which is the order in which a walk over every whole metre of the area would meet
// them. Per column each map's polygons are found by a sweep over their boxes and their outlines
// are cut with the column's centre line; a cell centre that lies on or within a hair of an
// outline, or in a column that passes exactly through a vertex, is decided by the exact
// point-in-polygon test instead. So the cells are those of the exact test at every cell centre.

#include <QString>
#include <QtGlobal>

#include <qgsrectangle.h>

#include <cstdint>
#include <functional>
#include <vector>

class TComparisonMap;

// One cell: its lower-left corner and the polygon (index in its map) under its centre on each
// side.
struct TDifferenceCell
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Left = -1;
    int32_t Right = -1;
};

// The area both maps cover: the intersection of the extents when both are valid and they overlap
// (touching counts); otherwise a rectangle with all four coordinates 0.
QgsRectangle CommonExtent(const QgsRectangle &a, const QgsRectangle &b);

// The whole metres the scan reaches: the common extent truncated towards zero, widened by one
// grid size on every side. In 64 bits: a map's coordinates are checked against the national
// grid's area (TComparisonMap), but the bounds must not wrap whatever they are given.
struct TScanBounds
{
    qint64 XStart = 0;
    qint64 XEnd = 0;
    qint64 YStart = 0;
    qint64 YEnd = 0;
};
TScanBounds ScanBounds(const QgsRectangle &common, int gridSize);

// The candidate cells of the scan: every cell whose corner lies within the bounds, whether or
// not it comes to hold values. That is what the scan walks, and at worst what it keeps.
qint64 CandidateCells(const TScanBounds &bounds, int gridSize);

// The most cells a scan may hold on this computer: a quarter of its memory at 32 bytes a cell (a
// cell takes 16, and the store may double while it grows), never fewer than a million.
qint64 MaxDifferenceCells();

class TDifferenceScan
{
public:
    TDifferenceScan(const TComparisonMap &left, const TComparisonMap &right, int gridSize);

    // Called after the first column and then about every TickMs milliseconds with the share
    // done so far (per cent); returning
    // false stops the scan. Empty: the scan runs to its end without pause.
    std::function<bool(int percent)> Tick;
    static constexpr int TickMs = 50;

    // Runs the scan. False when Tick stopped it. Throws EKorvalenError when a polygon under a
    // cell centre has a factor field without a number (the first map's polygon is looked at
    // first, the second map's only when the first has a value). Cells keeps the cells found
    // before an early end.
    bool Run();

    QgsRectangle Common;
    TScanBounds Bounds;
    std::vector<TDifferenceCell> Cells;

private:
    const TComparisonMap &FLeft;
    const TComparisonMap &FRight;
    int FGridSize;
};
