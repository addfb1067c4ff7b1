#pragma once
// Vegetation-type statistics: the plots grouped by the code they carry in one plot header row
// (normally the local vegetation type), per group the spread of their values for one site factor
// and the mapped area, the user's own value per type in the editable "Gemiddeld" column, and the
// plots of the selected group with their species beside it. The grids are state; the page's
// widgets show them and forward their events to the functions below.

#include "KorvalenProjectState.h"
#include "KorvalenSpeciesStatistics.h"

#include <QString>

namespace VegtypeStatistics {

// Columns of StatVegtypesTable; the class columns of a grouping follow from ColumnCount on.
enum TColumn : int {
    ColCode = 0,
    ColName = 1,
    ColNationalType = 2,
    ColCount = 3,
    ColMin = 4,
    ColMax = 5,
    ColMean = 6,
    ColStdDev = 7,
    ColSpread = 8,
    ColArea = 9,
    ColumnCount = 10
};

// The side grid: the fixed columns of every side grid of plots, one per plot, then the seven
// species columns.
using SpeciesStatistics::PlotsFixedCols;
constexpr int SpeciesStatCols = 7;

// The system's button face, in which the codes of column 0 are written: they are there for the
// program and the exports, not for reading.
constexpr TColor clBtnFace = RGBColor(240, 240, 240);

} // namespace VegtypeStatistics

// The "Gemiddeld" column takes numbers while the plots are grouped by the local type.
enum class TVegtypeEditor { None, Float };
TVegtypeEditor StatVegtypesTableGetEditorType(const TProjectState &state, int aCol, int aRow);

// An edit of "Gemiddeld" has been written into the cell: a number becomes the type's user value
// and its value for the active site factor; an empty cell (or -9999) removes the user value and
// gives the type the mean of its plots again. A text that is no number raises EKorvalenError
// before anything changes. Marks the project changed.
void StatVegtypesTableCellValidate(TProjectState &state, int aCol, int aRow);

// Alignment and colours of a cell of StatVegtypesTable.
TVegtableCellLook StatVegtypesTableGetCellLook(const TProjectState &state, int aCol, int aRow);

// The selected row changes: the side grid follows.
void StatVegtypesTableRowChanging(TProjectState &state, int aNewRow);
// The user sorted by a click on a column header: remembered for every later rebuild. The
// selected group stays selected (its row may move) and its side grid is shown again.
void StatVegtypesTableClickSort(TProjectState &state, int aCol, bool aDescending);
// Sorts the rows of StatVegtypesTable by FVegtypeSortSettings.
void SortStatVegtypesTable(TProjectState &state);
// Another site-factor tab (-1: none).
void TabControlStatsVegtypesChange(TProjectState &state, int aTab);

// The mean of the plot values of a type for one factor as the type values are computed after a
// run: plots whose cell in plot header row 1 equals the code exactly, -9999 when none has a value.
float ComputedVegtypeValue(const TProjectState &state, const QString &aCode, int aFactor);
