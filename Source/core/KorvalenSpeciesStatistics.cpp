// Species statistics per site factor, the statistics grid, its side grid of plots and the
// page's event logic. Everything is recomputed from the project state on every rebuild; the only
// thing the page remembers is the sort the user chose.

#include "KorvalenSpeciesStatistics.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SpeciesStatistics;

namespace {

struct TColumnHeader
{
    const char *Text;
    const char *Comment;
    int Width;
};

const TColumnHeader ColumnHeaders[ColumnCount] = {
    {"", "", 16},
    {"Idx", "", 0}, // hidden: the species index is for the program, not the user
    {"Wetenschappelijke naam", "", 200},
    {"Nederlandse naam", "", 120},
    {"Grafiek", "", 50},
    {"Vast", "", 50},
    {"Gewicht", "", 50},
    {"IN", "Startwaarde", 50},
    {"UIT", "Eindwaarde na berekening", 50},
    {"v", "Absolute verschil tussen IN en UIT", 50},
    {"Aantal", "Aaantal waarnemingen van een soort", 50},
    {"StdDev", "Standaarddeviatie", 50},
    {"Breedte", "Verschil tussen de hoogste en laagste waarde", 50},
};

// Above this difference between IN and UIT a heavily weighted, frequent species is marked red,
// by tab. The aquatic factors 6 and 7 have no threshold and are never marked.
const double RedThresholds[] = {0.3, 0.5, 10.0, 10.0, 9999.0, 0.5};

constexpr int PlotsDefaultColWidth = 40;

QString Fixed2(double value)
{
    return NumberFormat::FormatFixed(value, 2);
}

bool CellInt(const TStringGrid &grid, int col, int row, int &value)
{
    if (col >= grid.ColCount() || row >= grid.RowCount())
        return false;
    return NumberFormat::ParseInt(grid.Cells(col, row), value);
}

bool CellNumber(const TStringGrid &grid, int col, int row, double &value)
{
    if (col >= grid.ColCount() || row >= grid.RowCount())
        return false;
    return NumberFormat::ParseDouble(grid.Cells(col, row), value) && std::isfinite(value);
}

// The species index in a row of the vegetation table or the statistics grid.
int SpeciesIndexAt(const TStringGrid &grid, int row)
{
    int s = -1;
    if (!NumberFormat::ParseInt(grid.Cells(ColIdx, row), s) || s < 0)
        throw EKorvalenError(QStringLiteral("Rij %1 heeft geen soortindex").arg(row));
    return s;
}

// The order of two cells as a header click sorts them: empty cells first, then numbers by value,
// then texts without regard to case; a picture or a tick counts only between equal texts.
int CompareCells(const TStringGrid &grid, int col, int rowA, int rowB)
{
    const QString a = grid.Cells(col, rowA);
    const QString b = grid.Cells(col, rowB);
    const bool emptyA = a.isEmpty();
    const bool emptyB = b.isEmpty();
    int result = 0;
    if (emptyA || emptyB) {
        result = emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
    } else {
        double x = 0;
        double y = 0;
        const bool numberA = NumberFormat::ParseDouble(a, x) && std::isfinite(x);
        const bool numberB = NumberFormat::ParseDouble(b, y) && std::isfinite(y);
        if (numberA && numberB)
            result = x < y ? -1 : (x > y ? 1 : 0);
        else if (numberA != numberB)
            result = numberA ? -1 : 1;
        else {
            result = QString::compare(a, b, Qt::CaseInsensitive);
            if (result == 0)
                result = QString::compare(a, b, Qt::CaseSensitive);
            result = result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
    }
    if (result != 0)
        return result;
    auto mark = [&grid, col](int row) {
        const TCellAttr *attr = grid.Attr(col, row);
        return attr ? (attr->ImageIndex >= 0 ? 2 : 0) + (attr->CheckState > 0 ? 1 : 0) : 0;
    };
    const int ma = mark(rowA);
    const int mb = mark(rowB);
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}

} // namespace

// Texts and cell attributes move with their row.
void SortGridRows(TStringGrid &grid, int firstRow, int col, bool descending)
{
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    if (col < 0 || col >= cols || rows - firstRow < 2)
        return;
    std::vector<int> order(size_t(rows - firstRow));
    std::iota(order.begin(), order.end(), firstRow);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareCells(grid, col, a, b);
        return descending ? c > 0 : c < 0;
    });
    bool moved = false;
    for (size_t n = 0; n < order.size() && !moved; ++n)
        moved = order[n] != firstRow + int(n);
    if (!moved)
        return;

    struct TRowCopy
    {
        std::vector<QString> Texts;
        std::vector<std::optional<TCellAttr>> Attrs;
    };
    std::vector<TRowCopy> copies(order.size());
    for (size_t n = 0; n < order.size(); ++n) {
        TRowCopy &copy = copies[n];
        copy.Texts.resize(size_t(cols));
        copy.Attrs.resize(size_t(cols));
        for (int c = 0; c < cols; ++c) {
            copy.Texts[size_t(c)] = grid.Cells(c, firstRow + int(n));
            if (const TCellAttr *attr = grid.Attr(c, firstRow + int(n)))
                copy.Attrs[size_t(c)] = *attr;
        }
    }
    TGridUpdate update(grid);
    for (size_t n = 0; n < order.size(); ++n) {
        const TRowCopy &copy = copies[size_t(order[n] - firstRow)];
        const int row = firstRow + int(n);
        for (int c = 0; c < cols; ++c) {
            grid.SetCells(c, row, copy.Texts[size_t(c)]);
            if (copy.Attrs[size_t(c)])
                grid.EditAttr(c, row) = *copy.Attrs[size_t(c)];
            else
                grid.ClearAttr(c, row);
        }
    }
}

QString SpeciesStatistics::SpeciesNameComment()
{
    return QStringLiteral("Dubbelklik voor statistische info soort");
}

// --- statistics of one species ----------------------------------------------------------------

namespace {

// The values of one site factor by plot as the statistics count them: a deleted plot counts as
// one without a value. One array per factor instead of a look into every plot's own record, which
// at hundreds of thousands of plots would miss the cache at nearly every cover. Empty when some
// plot lacks the factor: the statistics then look per plot, and fail where they always did.
std::vector<float> CountedPlotValues(const TProjectState &state, uint8_t factor)
{
    const size_t plots = state.FPlotIndicators.size();
    std::vector<float> values(plots, float(MissingValue));
    for (size_t p = 0; p < plots; ++p) {
        const std::vector<float> &avg = state.FPlotIndicators[p].ValueAvg;
        if (factor >= avg.size() || p >= state.FDeletedPlots.size())
            return {};
        if (!state.FDeletedPlots[p])
            values[p] = avg[factor];
    }
    return values;
}

// ComputeSpeciesStatistics on the values of CountedPlotValues (or, when empty, those of the
// plots' own records), the counted values collected into `values`.
void SpeciesStatisticsOf(const TProjectState &state, int aIndex, uint8_t aParam, TSpeciesStatistics &aStats,
                         const std::vector<float> &counted, std::vector<double> &values)
{
    if (state.FRoundsDone == 0)
        return;
    if (aIndex < 0)
        throw std::out_of_range("soortindex " + std::to_string(aIndex) + " buiten de soortenlijst");
    const TIndicator &working = state.FSpeciesIndicatorsUDF.at(size_t(aIndex)).Indicators.at(aParam);
    aStats.Fixed = working.Fixed;
    aStats.Weight = working.Weight;
    aStats.Count = 0;
    aStats.Min = 9999.0;
    aStats.Max = -9999.0;

    // Only the plots in which the species has a cover: the matrix keeps exactly those.
    const TCoverMatrix::TRow &covers = state.FData.Row(size_t(aIndex));
    values.clear();
    values.reserve(covers.Plot.size());
    for (const uint32_t p : covers.Plot) {
        double v = 0;
        if (!counted.empty()) {
            v = double(counted.at(p));
        } else {
            if (state.FDeletedPlots.at(p))
                continue;
            v = double(state.FPlotIndicators.at(p).ValueAvg.at(aParam));
        }
        if (IsMissing(v))
            continue;
        if (values.empty()) {
            aStats.Min = v;
            aStats.Max = v;
        } else {
            aStats.Min = std::min(aStats.Min, v);
            aStats.Max = std::max(aStats.Max, v);
        }
        values.push_back(v);
    }
    aStats.Count = int32_t(values.size());
    if (aStats.Count == 0)
        return;

    int count = 0;
    double mean = 0;
    double stdDev = 0;
    MeanAndStdDev(values, count, mean, stdDev);
    aStats.EndValue = mean;
    aStats.StdDev = stdDev;
    aStats.StartValue = working.Fixed ? double(working.Value) : aStats.EndValue;
    aStats.Range = aStats.Max - aStats.Min;
    aStats.Difference = aStats.EndValue - aStats.StartValue;
}

} // namespace

void TProjectState::ComputeSpeciesStatistics(int aIndex, uint8_t aParam, TSpeciesStatistics &aStats) const
{
    std::vector<double> values;
    SpeciesStatisticsOf(*this, aIndex, aParam, aStats, std::vector<float>(), values);
}

// --- the statistics grid ----------------------------------------------------------------------

void TProjectState::StatisticsSpecies()
{
    if (FPlotIndicators.empty())
        return;
    BuildStatisticsSpecies(StatSpeciesTable, StatsSpeciesTab);
    // The grid keeps its selected row over a rebuild, as long as that row still exists.
    if (StatSpeciesTableRow < 1 || StatSpeciesTableRow >= StatSpeciesTable.RowCount())
        StatSpeciesTableRow = 1;
    if (StatSpeciesTableRow < StatSpeciesTable.RowCount())
        StatSpeciesTableRowChanging(*this, StatSpeciesTableRow);
}

void TProjectState::BuildStatisticsSpecies(TStringGrid &aGrid, int aTab, TWorkerPool *aPool) const
{
    if (FPlotIndicators.empty())
        return;
    const int P = FParamCount;
    const int t = aTab;
    TStringGrid &grid = aGrid;
    TGridUpdate update(grid);
    // A rebuild starts from nothing: the ticks and the grouping columns go.
    grid.Clear();
    grid.SetColCount(ColumnCount);
    grid.SetRowCount(int(FSpecies) + 1);
    grid.FixedRows = 1;
    grid.FixedCols = 2;
    for (int c = 0; c < ColumnCount; ++c) {
        const TColumnHeader &header = ColumnHeaders[c];
        grid.SetCells(c, 0, QString::fromUtf8(header.Text));
        if (header.Comment[0] != '\0')
            grid.EditAttr(c, 0).Comment = QString::fromUtf8(header.Comment);
        grid.SetColWidth(c, header.Width);
    }
    if (t < 0)
        return;
    if (t >= P)
        throw std::out_of_range("tab " + std::to_string(t) + " hoort bij geen standplaatsfactor");

    // The species' statistics first, each computed whole by one thread; the grid, which is no
    // place for threads, is filled afterwards in row order. A failing row ends its chunk, and the
    // pool reports the lowest failing chunk: the first failing row in row order is reported,
    // whichever thread met it.
    const int species = int(FSpecies);
    std::vector<int> index(static_cast<size_t>(species), -1);
    std::vector<TSpeciesStatistics> stats(static_cast<size_t>(species));
    const std::vector<float> counted = FRoundsDone == 0 ? std::vector<float>() : CountedPlotValues(*this, uint8_t(t));
    const auto compute = [&](uint32_t begin, uint32_t end) {
        std::vector<double> values;
        for (uint32_t i = begin; i < end; ++i) {
            const int s = SpeciesIndexAt(Vegtable, FTableHeaderRows + int(i));
            index[i] = s;
            SpeciesStatisticsOf(*this, s, uint8_t(t), stats[i], counted, values);
        }
    };
    if (aPool)
        aPool->Run(uint32_t(species), 16, compute);
    else
        compute(0, uint32_t(species));

    for (int i = 0; i < species; ++i) {
        const int vrow = FTableHeaderRows + i;
        const int row = i + 1;
        const int s = index[size_t(i)];
        grid.SetCells(ColIdx, row, Vegtable.Cells(ColIdx, vrow));
        grid.SetCells(ColScientificName, row, Vegtable.Cells(2 * P + 2, vrow));
        grid.SetCells(ColDutchName, row, Vegtable.Cells(2 * P + 3, vrow));
        TCellAttr &check = grid.EditAttr(ColGraph, row);
        check.CheckState = 0;
        check.Alignment = 2;
        if (FSpeciesIndicatorsUDF.at(size_t(s)).Indicators.at(size_t(t)).Fixed) {
            TCellAttr &icon = grid.EditAttr(ColFixed, row);
            icon.ImageIndex = ImageFixedValue;
            icon.Alignment = 2;
        }
        grid.SetCells(ColWeight, row, Vegtable.Cells(2 * t + 3, vrow));

        const TSpeciesStatistics &st = stats[size_t(i)];
        if (st.Count > 0) {
            grid.SetCells(ColIn, row, Fixed2(st.StartValue));
            grid.SetCells(ColOut, row, Fixed2(st.EndValue));
            grid.SetCells(ColDifference, row, Fixed2(st.Difference));
        }
        grid.SetCells(ColCount, row, QString::number(st.Count));
        if (st.Count > 1) {
            grid.SetCells(ColStdDev, row, Fixed2(st.StdDev));
            grid.SetCells(ColRange, row, Fixed2(st.Range));
        }
    }
    SortGridRows(grid, 1, FSpeciesSortSettings.Column, FSpeciesSortSettings.Descending);
}

void SortStatSpeciesTable(TProjectState &state)
{
    SortGridRows(state.StatSpeciesTable, 1, state.FSpeciesSortSettings.Column,
                 state.FSpeciesSortSettings.Descending);
}

void StatTableSpeciesClickSort(TProjectState &state, int aCol, bool aDescending)
{
    if (aCol < 0 || aCol > 255)
        return;
    state.FSpeciesSortSettings.Column = uint8_t(aCol);
    state.FSpeciesSortSettings.Descending = aDescending;
    SortStatSpeciesTable(state);
}

void TabControlStatsSpeciesChange(TProjectState &state, int aTab)
{
    state.StatsSpeciesTab = aTab;
    state.Controls.StatsSpecies.Active = aTab;
    state.StatisticsSpecies();
}

TStatEditor StatSpeciesTableGetEditorType(int aCol, int aRow)
{
    return aCol == ColGraph && aRow >= 1 ? TStatEditor::CheckBox : TStatEditor::None;
}

TVegtableCellLook StatSpeciesTableGetCellLook(const TProjectState &state, int aCol, int aRow)
{
    TVegtableCellLook look;
    if (aRow == 0 && aCol >= ColGraph)
        look.Alignment = 2;
    if (aCol == ColGraph || aCol == ColFixed)
        look.Alignment = 2;
    else if (aRow >= 1 && aCol >= ColWeight)
        look.Alignment = 1;

    const TStringGrid &grid = state.StatSpeciesTable;
    if (aCol <= 0 || aRow < 0 || aCol >= grid.ColCount() || aRow >= grid.RowCount())
        return look;

    int count = 0;
    if (aRow >= 1 && aCol >= ColumnCount) {
        look.HasBackground = true;
        look.Background = GroupingCellBackground(grid, ColCount, aCol, aRow);
    }

    const int t = state.StatsSpeciesTab;
    if (aCol >= ColGraph && aCol <= ColRange && t >= 0
        && size_t(t) < sizeof RedThresholds / sizeof RedThresholds[0]) {
        int weight = 0;
        double difference = 0;
        if (CellInt(grid, ColWeight, aRow, weight) && weight >= 200 && CellInt(grid, ColCount, aRow, count)
            && count >= 10 && CellNumber(grid, ColDifference, aRow, difference)
            && difference > RedThresholds[t]) {
            look.HasBackground = true;
            look.Background = LightenColor(clRed, 75);
        }
    }
    return look;
}

TColor GroupingCellBackground(const TStringGrid &grid, int countCol, int aCol, int aRow)
{
    // Green, the darker the larger the share of a group with enough plots behind it.
    int count = 0;
    double share = 0;
    if (CellInt(grid, countCol, aRow, count) && count >= 4 && CellNumber(grid, aCol, aRow, share) && share >= 50) {
        // A share above 100 takes the darkest shade rather than an impossible lightening.
        const int percent = 100 - int(std::trunc(std::min(share, 100.0)));
        return LightenColor(clGreen, uint8_t(percent));
    }
    return LightenColor(clGreen, 90);
}

// --- the side grid ----------------------------------------------------------------------------

void ShowSpeciesChart(TProjectState &state, uint16_t aRow)
{
    if (state.OnShowSpeciesChart)
        state.OnShowSpeciesChart(aRow);
}

void StatSpeciesTableRowChanging(TProjectState &state, int aNewRow)
{
    if (aNewRow < 0 || aNewRow > 0xFFFF)
        return;
    state.StatSpeciesTableRow = aNewRow;
    ShowSpeciesChart(state, uint16_t(aNewRow));
    state.ShowStatSpeciesPlots(uint16_t(aNewRow));
}

void StatSpeciesTableCheckBoxClick(TProjectState &state)
{
    ShowSpeciesChart(state, uint16_t(std::clamp(state.StatSpeciesTableRow, 0, 0xFFFF)));
}

void TProjectState::ShowStatSpeciesPlots(uint16_t aRow)
{
    // A batch run has no window to show the side grid in, and it would cost more than reading
    // the table does on big tables.
    if (FBatch.Active)
        return;
    // Without a selected site factor the rows are empty and there is nothing to show.
    const int t = StatsSpeciesTab;
    if (t < 0 || aRow >= StatSpeciesTable.RowCount())
        return;
    int s = -1;
    if (!NumberFormat::ParseInt(StatSpeciesTable.Cells(ColIdx, aRow), s) || s < 0)
        return;

    TStringGrid &grid = StatSpeciesTablePlots;
    TGridUpdate update(grid);
    ResetSideGrid(grid, PlotsDefaultColWidth);

    // GetPlots: every plot with a cover, deleted ones included, by value; a plot without a value
    // (-9999) comes first. Plots of equal value keep their plot order.
    std::vector<TPlotEIV> plots;
    for (const uint32_t p : FData.Row(size_t(s)).Plot)
        plots.push_back(TPlotEIV{p + 1, double(FPlotIndicators.at(p).ValueAvg.at(size_t(t)))});
    if (plots.empty())
        return;
    const std::vector<int> tableCols = FillSideGridPlots(*this, grid, plots, t, 0, false);
    FillSideGridSpecies(*this, grid, FZQHeaderRows + 1, tableCols);
}

TVegtableCellLook StatPlotsGetCellLook(const TStringGrid &grid, int aCol, int aRow)
{
    TVegtableCellLook look;
    if (aCol >= PlotsFixedCols) {
        look.Alignment = 2;
        if (aRow == grid.FixedRows - 1) {
            look.HasFontColor = true;
            look.FontColor = clMaroon;
        }
    }
    return look;
}

QString StatPlotsSpeciesName(const TStringGrid &grid, int aCol, int aRow)
{
    if (aCol < 0 || aRow < 0 || aCol >= grid.ColCount() || aRow >= grid.RowCount())
        return QString();
    const TCellAttr *attr = grid.Attr(aCol, aRow);
    if (!attr || attr->Comment.isEmpty())
        return QString();
    return grid.ColCount() > 1 ? grid.Cells(1, aRow) : QString();
}

int FindStatSpeciesRow(const TProjectState &state, const QString &scientificName)
{
    const TStringGrid &grid = state.StatSpeciesTable;
    if (grid.ColCount() <= ColScientificName)
        return -1;
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.Cells(ColScientificName, row) == scientificName)
            return row;
    return -1;
}

std::vector<int> SpeciesStatistics::FillSideGridSpecies(const TProjectState &state, TStringGrid &grid,
                                                        int firstRow, const std::vector<int> &tableCols)
{
    const TStringGrid &table = state.Vegtable;
    const int labelCol = 2 * state.FParamCount + 2;
    const int n = int(tableCols.size());
    // The rows are collected first so that the grid grows once.
    std::vector<int> found;
    std::vector<QString> texts;
    for (int vrow = state.FTableHeaderRows; vrow < table.RowCount(); ++vrow) {
        const size_t first = texts.size();
        bool any = false;
        for (int k = 0; k < n; ++k) {
            texts.push_back(table.Cells(tableCols[size_t(k)], vrow));
            any = any || !texts.back().isEmpty();
        }
        if (any)
            found.push_back(vrow);
        else
            texts.resize(first);
    }
    grid.SetRowCount(firstRow + int(found.size()));
    for (size_t m = 0; m < found.size(); ++m) {
        const int row = firstRow + int(m);
        const int vrow = found[m];
        grid.SetCells(1, row, table.Cells(labelCol, vrow));
        grid.EditAttr(1, row).Comment = SpeciesNameComment();
        grid.SetCells(2, row, table.Cells(labelCol + 1, vrow));
        for (int k = 0; k < n; ++k) {
            const QString &text = texts[m * size_t(n) + size_t(k)];
            if (!text.isEmpty())
                grid.SetCells(k + PlotsFixedCols, row, text);
        }
    }
    return found;
}

void SpeciesStatistics::ResetSideGrid(TStringGrid &grid, int plotColWidth)
{
    grid.Clear();
    grid.DefaultColWidth = plotColWidth;
    grid.SetColCount(PlotsFixedCols);
    grid.SetRowCount(1);
    grid.FixedRows = 1;
    grid.SetColWidth(0, 16);
    grid.SetColWidth(1, 150);
    grid.SetColWidth(2, 150);
    grid.SetCells(1, 0, QStringLiteral("Opnamenummer"));
    grid.EditAttr(1, 0).SpanCols = 2;
}

std::vector<int> SpeciesStatistics::FillSideGridPlots(const TProjectState &state, TStringGrid &grid,
                                                      std::vector<TPlotEIV> &plots, int t, int extraCols,
                                                      bool showMissing)
{
    const TStringGrid &table = state.Vegtable;
    const int H = state.FZQHeaderRows;
    const int labelCol = 2 * state.FParamCount + 2;
    std::stable_sort(plots.begin(), plots.end(),
                     [](const TPlotEIV &a, const TPlotEIV &b) { return a.EIV < b.EIV; });

    const int n = int(plots.size());
    std::vector<int> tableCols(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        tableCols[size_t(k)] = state.PlotColumn(plots[size_t(k)].Col - 1);

    grid.SetColCount(n + PlotsFixedCols + extraCols);
    grid.SetRowCount(H + 1);
    grid.FixedRows = H + 1;
    grid.FixedCols = PlotsFixedCols;
    for (int k = 0; k < n; ++k)
        grid.SetCells(k + PlotsFixedCols, 0, table.Cells(tableCols[size_t(k)], 0));
    for (int r = 1; r < H; ++r) {
        grid.SetCells(1, r, table.Cells(labelCol, r));
        grid.EditAttr(1, r).SpanCols = 2;
        for (int k = 0; k < n; ++k)
            grid.SetCells(k + PlotsFixedCols, r, table.Cells(tableCols[size_t(k)], r));
    }
    grid.SetCells(1, H, table.Cells(labelCol, H + t));
    grid.EditAttr(1, H).SpanCols = 2;
    for (int k = 0; k < n; ++k) {
        const double v = plots[size_t(k)].EIV;
        if (showMissing || !IsMissing(v))
            grid.SetCells(k + PlotsFixedCols, H, TProjectState::FormatFactorValue(t, v));
    }
    return tableCols;
}
