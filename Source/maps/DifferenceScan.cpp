#include "DifferenceScan.h"

#include "ComparisonMap.h"
#include "KorvalenError.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

// A cell centre this close to an outline (in metres, along the column) is left to the exact
// test. The cut of an outline with a column is computed to about 1e-10 m in the national grid.
constexpr double Hair = 1e-6;

// The smallest multiple of g at or above v.
qint64 FirstMultiple(qint64 v, qint64 g)
{
    const qint64 m = v % g;
    if (m == 0)
        return v;
    return v > 0 ? v + (g - m) : v - m;
}

bool IsValid(const QgsRectangle &r)
{
    return !r.isNull() && r.xMinimum() <= r.xMaximum() && r.yMinimum() <= r.yMaximum();
}

// One map's polygons under the columns of the grid, column after column from west to east.
class TColumnSweep
{
public:
    TColumnSweep(const TComparisonMap &map, double firstCentreY, int rows, int gridSize)
        : FMap(map)
        , FFirstCentreY(firstCentreY)
        , FRows(rows)
        , FGridSize(gridSize)
    {
        FOrder.resize(size_t(map.Count()));
        for (int i = 0; i < map.Count(); ++i)
            FOrder[size_t(i)] = i;
        std::sort(FOrder.begin(), FOrder.end(), [&map](int a, int b) {
            return map.Polygon(a).Box.xMinimum() < map.Polygon(b).Box.xMinimum();
        });
    }

    // Ids[j]: the polygon of the lowest index that holds the centre of row j at x = cx, -1 for
    // none. Columns must come in ascending cx.
    void Column(double cx, std::vector<int32_t> &ids)
    {
        ids.assign(size_t(FRows), -1);
        while (FNext < FOrder.size() && FMap.Polygon(FOrder[FNext]).Box.xMinimum() <= cx)
            FActive.push_back(FOrder[FNext++]);
        FActive.erase(std::remove_if(FActive.begin(), FActive.end(),
                                     [this, cx](int p) { return FMap.Polygon(p).Box.xMaximum() < cx; }),
                      FActive.end());
        for (int p : FActive)
            Cut(p, cx, ids);
    }

private:
    double CentreY(int row) const { return FFirstCentreY + double(row) * FGridSize; }
    int RowAtOrAbove(double y) const { return int(std::ceil((y - FFirstCentreY) / FGridSize)); }
    int RowAtOrBelow(double y) const { return int(std::floor((y - FFirstCentreY) / FGridSize)); }

    void Claim(std::vector<int32_t> &ids, int row, int p, double cx, bool exact)
    {
        int32_t &id = ids[size_t(row)];
        if (id >= 0 && id < p)
            return; // a polygon of a lower id holds it already
        if (!exact || FMap.Contains(p, cx, CentreY(row)))
            id = p;
    }

    void Cut(int p, double cx, std::vector<int32_t> &ids)
    {
        const TComparisonPolygon &polygon = FMap.Polygon(p);
        const int low = std::max(0, RowAtOrAbove(polygon.Box.yMinimum() - Hair));
        const int high = std::min(FRows - 1, RowAtOrBelow(polygon.Box.yMaximum() + Hair));
        if (low > high)
            return;

        // Where the outline crosses the column, ring by ring; a vertex on the column itself
        // leaves the whole column of this polygon to the exact test.
        bool exact = false;
        FCuts.clear();
        for (size_t r = 0; r + 1 < polygon.RingStart.size() && !exact; ++r) {
            for (int k = polygon.RingStart[r]; k + 1 < polygon.RingStart[r + 1]; ++k) {
                const double x0 = polygon.X[size_t(k)], x1 = polygon.X[size_t(k) + 1];
                if (x0 == cx) {
                    exact = true;
                    break;
                }
                if ((x0 < cx) != (x1 < cx)) {
                    const double y0 = polygon.Y[size_t(k)], y1 = polygon.Y[size_t(k) + 1];
                    FCuts.push_back(y0 + (cx - x0) * (y1 - y0) / (x1 - x0));
                }
            }
        }
        if (exact || FCuts.size() % 2 != 0) {
            for (int row = low; row <= high; ++row)
                Claim(ids, row, p, cx, true);
            return;
        }
        // Inside lies between the first and second cut, the third and fourth, and so on (holes
        // and further parts included).
        std::sort(FCuts.begin(), FCuts.end());
        for (size_t k = 0; k + 1 < FCuts.size(); k += 2) {
            const double a = FCuts[k], b = FCuts[k + 1];
            const int from = std::max(low, RowAtOrAbove(a - Hair));
            const int to = std::min(high, RowAtOrBelow(b + Hair));
            for (int row = from; row <= to; ++row) {
                const double cy = CentreY(row);
                Claim(ids, row, p, cx, cy - a <= Hair || b - cy <= Hair);
            }
        }
    }

    const TComparisonMap &FMap;
    const double FFirstCentreY;
    const int FRows;
    const int FGridSize;
    std::vector<int> FOrder; // by the west edge of the box
    size_t FNext = 0;
    std::vector<int> FActive;
    std::vector<double> FCuts;
};

} // namespace

QgsRectangle CommonExtent(const QgsRectangle &a, const QgsRectangle &b)
{
    if (!IsValid(a) || !IsValid(b) || a.xMinimum() > b.xMaximum() || a.xMaximum() < b.xMinimum()
        || a.yMinimum() > b.yMaximum() || a.yMaximum() < b.yMinimum())
        return QgsRectangle(0, 0, 0, 0);
    return QgsRectangle(std::max(a.xMinimum(), b.xMinimum()), std::max(a.yMinimum(), b.yMinimum()),
                        std::min(a.xMaximum(), b.xMaximum()), std::min(a.yMaximum(), b.yMaximum()), false);
}

namespace {

// Trunc towards zero, held to what 64 bits carry with room for the widening (a map with such
// coordinates is refused before any scan; this only keeps the arithmetic defined).
qint64 Whole(double v)
{
    constexpr double Limit = 4.0e18;
    if (std::isnan(v))
        return 0;
    return qint64(std::trunc(std::clamp(v, -Limit, Limit)));
}

// The cells a scan visits: the first multiples of the grid size within the bounds, and the
// columns and rows from there to the bounds' end (none when a side holds no multiple).
struct TScanGrid
{
    qint64 FirstX = 0, FirstY = 0;
    qint64 Columns = 0, Rows = 0;
};

TScanGrid ScanGrid(const TScanBounds &bounds, qint64 g)
{
    TScanGrid grid;
    grid.FirstX = FirstMultiple(bounds.XStart, g);
    grid.FirstY = FirstMultiple(bounds.YStart, g);
    if (grid.FirstX <= bounds.XEnd)
        grid.Columns = (bounds.XEnd - grid.FirstX) / g + 1;
    if (grid.FirstY <= bounds.YEnd)
        grid.Rows = (bounds.YEnd - grid.FirstY) / g + 1;
    return grid;
}

} // namespace

TScanBounds ScanBounds(const QgsRectangle &common, int gridSize)
{
    TScanBounds bounds;
    bounds.XStart = Whole(common.xMinimum()) - gridSize;
    bounds.XEnd = Whole(common.xMaximum()) + gridSize;
    bounds.YStart = Whole(common.yMinimum()) - gridSize;
    bounds.YEnd = Whole(common.yMaximum()) + gridSize;
    return bounds;
}

qint64 CandidateCells(const TScanBounds &bounds, int gridSize)
{
    const TScanGrid grid = ScanGrid(bounds, gridSize);
    if (grid.Columns == 0 || grid.Rows == 0)
        return 0;
    // Beyond this nothing is ever scanned: the product need not be exact.
    constexpr qint64 Huge = qint64(1) << 62;
    return grid.Columns > Huge / grid.Rows ? Huge : grid.Columns * grid.Rows;
}

qint64 MaxDifferenceCells()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : qint64(4) << 30;
    return std::max<qint64>(memory / 4 / 32, 1000000);
}

TDifferenceScan::TDifferenceScan(const TComparisonMap &left, const TComparisonMap &right, int gridSize)
    : FLeft(left)
    , FRight(right)
    , FGridSize(gridSize)
{
}

bool TDifferenceScan::Run()
{
    const int g = FGridSize;
    Common = CommonExtent(FLeft.Extent(), FRight.Extent());
    Bounds = ScanBounds(Common, g);
    Cells.clear();

    // The caller weighs the cells against the memory first; this is the last guard, so that no
    // scan ever asks for a store that cannot be had.
    if (CandidateCells(Bounds, g) > MaxDifferenceCells())
        throw EKorvalenError(QStringLiteral("Het raster van %1 m over de kaarten telt te veel cellen voor het geheugen "
                                            "van deze computer.")
                                 .arg(g));
    const TScanGrid grid = ScanGrid(Bounds, g);
    const qint64 firstX = grid.FirstX, firstY = grid.FirstY;
    const int rows = int(grid.Rows);
    const double half = g / 2.0;
    TColumnSweep left(FLeft, firstY + half, rows, g);
    TColumnSweep right(FRight, firstY + half, rows, g);
    std::vector<int32_t> leftIds, rightIds;

    QElapsedTimer sinceTick;
    sinceTick.start();
    bool first = true; // the first column reports at once: the progress shows from the start
    const qint64 width = Bounds.XEnd - Bounds.XStart + 1;
    for (qint64 x = firstX; x <= Bounds.XEnd; x += g) {
        const double cx = x + half;
        left.Column(cx, leftIds);
        right.Column(cx, rightIds);
        // The second map is looked at only where the first has a value.
        auto valued = [](const TComparisonMap &map, int32_t polygon) {
            if (polygon < 0)
                return false;
            map.CheckNumbers(polygon);
            return map.Polygon(polygon).HasValue;
        };
        for (int row = 0; row < rows; ++row) {
            const int32_t l = leftIds[size_t(row)], r = rightIds[size_t(row)];
            if (valued(FLeft, l) && valued(FRight, r))
                Cells.push_back({int32_t(x), int32_t(firstY + qint64(row) * g), l, r});
        }
        if (Tick && (first || sinceTick.elapsed() >= TickMs)) {
            first = false;
            if (!Tick(int((x - Bounds.XStart + 1) * 100 / width)))
                return false;
            sinceTick.restart();
        }
    }
    return true;
}
