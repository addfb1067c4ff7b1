#pragma once
// Species statistics: for one site factor, how the plots in which each species occurs lie after
// the averaging. The statistics grid StatSpeciesTable (one row per species), the side grid
// StatSpeciesTablePlots (the plots of the selected species, ordered by their value) and what the
// page's events do to them are all state: the page's widgets only show these grids and forward
// their events to the functions below.

#include "KorvalenProjectState.h"

#include <QString>

// What ComputeSpeciesStatistics fills for one species and one site factor.
struct TSpeciesStatistics
{
    double StartValue = 0; // "IN": the working value when fixed, else EndValue
    double EndValue = 0;   // "UIT": mean of the counted plot values
    double Difference = 0; // EndValue - StartValue
    double StdDev = 0;     // population standard deviation of the counted plot values
    double Range = 0;      // "Breedte": Max - Min
    // Smallest and largest counted plot value. They start from the first counted value (values
    // of aquatic factors exceed 9999); with no counted plot they stay at 9999 and -9999.
    double Min = 9999.0;
    double Max = -9999.0;
    int32_t Count = 0;     // plots with a cover, not deleted, with a value
    bool Fixed = false;    // the working Fixed flag
    float Weight = 0;      // the working weight
};

namespace SpeciesStatistics {

// Columns of StatSpeciesTable; grouping columns follow from ColumnCount on.
enum TColumn : int {
    ColIdx = 1,
    ColScientificName = 2,
    ColDutchName = 3,
    ColGraph = 4,
    ColFixed = 5,
    ColWeight = 6,
    ColIn = 7,
    ColOut = 8,
    ColDifference = 9,
    ColCount = 10,
    ColStdDev = 11,
    ColRange = 12,
    ColumnCount = 13
};

// The fixed-value picture of the main window's image list.
constexpr int ImageFixedValue = 70;

// The hint of a species name in a side grid; only cells that carry it react to a double click.
QString SpeciesNameComment();

// The fixed columns of both side grids of plots: index, scientific name, Dutch name.
constexpr int PlotsFixedCols = 3;

// Empties a side grid of plots down to its first row ("Opnamenummer") with the given default
// width of the plot columns.
void ResetSideGrid(TStringGrid &grid, int plotColWidth);

// The plot part of a side grid: the plots sorted by value (a plot without a value first, equal
// values in plot order), one column each from PlotsFixedCols on, extraCols more columns after
// them, the plot header rows and, in row H, the values of site factor t (missing values shown
// only with showMissing). Returns the vegetation-table column of each plot column.
std::vector<int> FillSideGridPlots(const TProjectState &state, TStringGrid &grid,
                                   std::vector<TPlotEIV> &plots, int t, int extraCols, bool showMissing);

// The species rows of a side grid of plots: every species row of the vegetation table with a
// cover text in one of the table columns tableCols, in the table's row order, from grid row
// firstRow on: names in columns 1 and 2, the cover texts from PlotsFixedCols on. The grid grows
// once. Returns the vegetation-table row of each species, one per grid row.
std::vector<int> FillSideGridSpecies(const TProjectState &state, TStringGrid &grid, int firstRow,
                                     const std::vector<int> &tableCols);

} // namespace SpeciesStatistics

// Reorders the rows of a statistics grid from firstRow on by one column, as a click on its header
// sorts: empty cells first, then numbers by value, then texts without regard to case. Rows that
// compare equal keep their order.
void SortGridRows(TStringGrid &grid, int firstRow, int col, bool descending);

// Background of a class column that a grouping added to a statistics grid: green lightened by 90
// per cent, darker when the row's count (column countCol) is at least 4 and the cell holds a
// share of at least 50.
TColor GroupingCellBackground(const TStringGrid &grid, int countCol, int aCol, int aRow);

// Editors of the statistics grid: the "Grafiek" check boxes only.
enum class TStatEditor { None, CheckBox };
TStatEditor StatSpeciesTableGetEditorType(int aCol, int aRow);

// Alignment and colours of a cell of StatSpeciesTable, for the active tab.
TVegtableCellLook StatSpeciesTableGetCellLook(const TProjectState &state, int aCol, int aRow);

// Alignment and colours of a cell of either side grid (StatSpeciesTablePlots and the
// vegetation-type statistics' side grid): plot columns centred, the site-factor value row maroon.
TVegtableCellLook StatPlotsGetCellLook(const TStringGrid &grid, int aCol, int aRow);

// The selected row of StatSpeciesTable changes: the chart (when open) and the side grid follow.
void StatSpeciesTableRowChanging(TProjectState &state, int aNewRow);
// A tick toggled in the "Grafiek" column: an open chart redraws for the selected row.
void StatSpeciesTableCheckBoxClick(TProjectState &state);
// Calls the chart window's ShowChart when one is open (OnShowSpeciesChart set); never opens one.
void ShowSpeciesChart(TProjectState &state, uint16_t aRow);

// The user sorted by a click on a column header: the sort is remembered for every later rebuild
// and applied to the grid as it stands (grouping columns included); nothing is recomputed.
void StatTableSpeciesClickSort(TProjectState &state, int aCol, bool aDescending);
// Sorts the species rows of StatSpeciesTable by FSpeciesSortSettings.
void SortStatSpeciesTable(TProjectState &state);

// Another site-factor tab (-1: none). The window closes the chart window first.
void TabControlStatsSpeciesChange(TProjectState &state, int aTab);

// Double click in a side grid: the scientific name of the species whose name cell was clicked,
// empty for any other cell. FindStatSpeciesRow gives the first row of StatSpeciesTable (from 1)
// with that name, -1 when none; the window brings the page forward before looking.
QString StatPlotsSpeciesName(const TStringGrid &grid, int aCol, int aRow);
int FindStatSpeciesRow(const TProjectState &state, const QString &scientificName);
