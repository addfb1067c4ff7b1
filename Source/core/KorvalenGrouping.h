#pragma once
// Grouping of the statistics grids into classes of plot values: the range of the plot values of
// one site factor is cut into classes of equal width, and one column per class is added to the
// species statistics (how each species' plots spread over the classes) or to the
// vegetation-type statistics (which share of a group's plots falls into each class). The two
// grouping dialogs only collect the user's choices and call these.
//
// A grouping counts the plots that the statistics columns beside its classes count: plots with a
// value for the factor, and on the species page only those that are not deleted (a plot deleted
// after a run keeps its value until the next run).

#include "KorvalenProjectState.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace Grouping {

constexpr int MinClasses = 1;
constexpr int MaxClasses = 10;
constexpr int DefaultClasses = 5;
// The first class column of each statistics grid: right after its own columns.
constexpr int SpeciesFirstClassColumn = 13;
constexpr int PlotsFirstClassColumn = 10;
constexpr int ClassColumnWidth = 50;

// What the species grouping shows per class ("Presentie", "Totale bedekking",
// "Gemiddelde bedekking"), in the order of the dialog's choices.
enum class TMode : int { Presence = 0, TotalCover = 1, MeanCover = 2 };

// Smallest and largest value of site factor t over the plots that take part (aSkipDeleted: not
// the deleted ones). False, with both left at 0, when no plot has a value.
bool GetMinMax(const TProjectState &state, int t, bool aSkipDeleted, double &aMin, double &aMax);

// One class: the values above Minimum up to and including Maximum (the first class also holds
// Minimum itself).
struct TClass
{
    double Minimum = 0;
    double Maximum = 0;
};

// aCount classes of equal width from aMin to aMax. The last class ends at aMax exactly, not at
// aMin + n * width, which can come out just below it: the largest value always has a class.
std::vector<TClass> MakeClasses(double aMin, double aMax, int aCount);

// The upper bounds of the classes, which alone decide the class of a value.
std::vector<double> Thresholds(const std::vector<TClass> &classes);

// The first class (from 0) whose upper bound is at least x; -1 when x lies above every bound,
// which only an upper bound edited below the largest value can cause.
int ClassOfValue(const std::vector<double> &thresholds, double x);

// Values that fell into no class while a grouping was applied; they are counted nowhere.
struct TOutside
{
    uint64_t Count = 0;
    double First = 0; // the first one met
    void Add(double v)
    {
        if (Count++ == 0)
            First = v;
    }
};

// The information message that reports a value outside every class: "EIV=%.2f".
QString OutsideMessage(double value);

// Per class the value one species row shows, or nothing for an empty cell: the share of the
// species' plots ("Presentie") or of its total cover ("Totale bedekking") in per cent, or its
// mean cover in the plots of the class ("Gemiddelde bedekking"). The counters are 64 bits wide
// and the cover sums doubles, whatever the size of the table.
std::vector<std::optional<double>> SpeciesClassValues(const TProjectState &state, int aSpecies, int t,
                                                      const std::vector<double> &thresholds, TMode aMode,
                                                      TOutside &outside);

// Per class the share in per cent of the values that fall into it; nothing for every class when
// there are no values.
std::vector<std::optional<double>> ClassShares(const std::vector<double> &values,
                                               const std::vector<double> &thresholds, TOutside &outside);

// The text of a class cell: empty below 0.5, else the value with the given decimals.
QString ClassCellText(const std::optional<double> &value, int decimals);

// The header of a class column: its two bounds as the class table shows them, "min - max".
QString ClassHeader(const QString &minimumText, const QString &maximumText);

// Sets the grid to aFirstClassCol + headers.size() columns, which drops the class columns of an
// earlier grouping, and writes the new class headers.
void SetClassColumns(TStringGrid &grid, int aFirstClassCol, const QStringList &headers);

// The species grouping: class columns from column 13 of StatSpeciesTable, every species row
// (species index in column 1) filled by the mode. t is the site factor of the page's tab.
TOutside ApplySpeciesGrouping(TProjectState &state, TStringGrid &grid, int t,
                              const std::vector<double> &thresholds, const QStringList &headers, TMode aMode);

// The plots of every group, by the code in plot header row aHeaderRow (trimmed, as the
// vegetation-type statistics group them): the values of site factor t of its plots that have
// one, deleted plots included as the vegetation-type statistics include them.
std::vector<std::pair<QString, std::vector<double>>> GroupPlotValues(const TProjectState &state, int t,
                                                                     int aHeaderRow);

// The plots grouping: class columns from column 10 of the vegetation-type statistics grid; each
// row whose code (column 0) has plots gets the share of its plots per class; other rows keep
// empty class cells.
TOutside ApplyPlotsGrouping(TProjectState &state, TStringGrid &grid, int t, int aHeaderRow,
                            const std::vector<double> &thresholds, const QStringList &headers);

} // namespace Grouping
