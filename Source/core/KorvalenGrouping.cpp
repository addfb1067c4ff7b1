// Classes of plot values and the class columns of the statistics grids.

#include "KorvalenGrouping.h"

#include "NumberFormat.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace Grouping {

namespace {

// The value of factor t of plot p when the plot takes part in the grouping.
bool PlotValue(const TProjectState &state, uint32_t p, int t, bool skipDeleted, double &v)
{
    // A plot is skipped as deleted only when the caller asks for it and FDeletedPlots reaches that
    // far; a plot beyond the flags counts as not deleted.
    if (skipDeleted && p < state.FDeletedPlots.size() && state.FDeletedPlots[p])
        return false;
    // at() throws std::out_of_range for a plot past FPlotIndicators, which is why every caller
    // stops at PlotCount.
    const TIndicators &plot = state.FPlotIndicators.at(p);
    // A factor the plot has no values for throws instead of returning false, so a wrong tab index
    // stops the grouping rather than showing empty classes.
    if (t < 0 || size_t(t) >= plot.ValueAvg.size())
        throw std::out_of_range("standplaatsfactor " + std::to_string(t) + " heeft geen opnamewaarden");
    v = double(plot.ValueAvg[size_t(t)]);
    // A missing value leaves the plot out of the grouping; it is not counted as zero.
    return !IsMissing(v);
}

uint32_t PlotCount(const TProjectState &state)
{
    // The smaller of the two, so plots without an indicator row are never read.
    return uint32_t(std::min<size_t>(state.FPlots, state.FPlotIndicators.size()));
}

void WriteClassCells(TStringGrid &grid, int row, int firstCol, const std::vector<std::optional<double>> &values,
                     int decimals)
{
    for (size_t k = 0; k < values.size(); ++k)
        grid.SetCells(firstCol + int(k), row, ClassCellText(values[k], decimals));
}

} // namespace

bool GetMinMax(const TProjectState &state, int t, bool aSkipDeleted, double &aMin, double &aMax)
{
    // The extremes start from the first value: plot values of some factors lie beyond 9999.
    bool any = false;
    aMin = 0;
    aMax = 0;
    const uint32_t plots = PlotCount(state);
    for (uint32_t p = 0; p < plots; ++p) {
        double v = 0;
        if (!PlotValue(state, p, t, aSkipDeleted, v))
            continue;
        if (!any) {
            aMin = v;
            aMax = v;
            any = true;
        } else {
            aMin = std::min(aMin, v);
            aMax = std::max(aMax, v);
        }
    }
    // When false, both extremes are still 0, for example when every plot is deleted or has no
    // value.
    return any;
}

std::vector<TClass> MakeClasses(double aMin, double aMax, int aCount)
{
    // A count of 0 would also divide by zero below.
    if (aCount < MinClasses || aCount > MaxClasses)
        throw std::out_of_range("aantal klassen " + std::to_string(aCount) + " buiten 1..10");
    // Example: aMin 2, aMax 7 and aCount 5 give width 1 and classes 2-3, 3-4, 4-5, 5-6, 6-7; when
    // aMin equals aMax the width is 0 and every class is that single point.
    const double width = (aMax - aMin) / aCount;
    std::vector<TClass> classes(static_cast<size_t>(aCount));
    for (int i = 0; i < aCount; ++i) {
        classes[size_t(i)].Minimum = aMin + i * width;
        classes[size_t(i)].Maximum = i == aCount - 1 ? aMax : aMin + (i + 1) * width;
    }
    return classes;
}

std::vector<double> Thresholds(const std::vector<TClass> &classes)
{
    std::vector<double> bounds;
    bounds.reserve(classes.size());
    // Only the upper bounds are kept, because the bound of the class before a class is its lower
    // limit.
    for (const TClass &c : classes)
        bounds.push_back(c.Maximum);
    return bounds;
}

int ClassOfValue(const std::vector<double> &thresholds, double x)
{
    // The bounds are scanned from the lowest class and the first one that is at least x wins, so a
    // value on a bound goes to the lower class: with bounds 3, 4, 5, x = 4 gives class 1.
    for (size_t i = 0; i < thresholds.size(); ++i)
        if (thresholds[i] >= x)
            return int(i);
    return -1;
}

QString OutsideMessage(double value)
{
    return QStringLiteral("EIV=") + NumberFormat::Format("%.2f", value);
}

std::vector<std::optional<double>> SpeciesClassValues(const TProjectState &state, int aSpecies, int t,
                                                      const std::vector<double> &thresholds, TMode aMode,
                                                      TOutside &outside)
{
    const size_t n = thresholds.size();
    std::vector<double> sums(n, 0.0);
    // counts is used only by MeanCover; total is the denominator of Presence and TotalCover.
    std::vector<uint64_t> counts(n, 0);
    double total = 0;

    // Only the plots listed in the species' row are visited, and entries with cover 0 are skipped
    // below.
    const TCoverMatrix::TRow &covers = state.FData.Row(size_t(aSpecies));
    const uint32_t plots = PlotCount(state);
    for (size_t j = 0; j < covers.Plot.size(); ++j) {
        const uint32_t p = covers.Plot[j];
        const uint8_t c = covers.Cover[j];
        double v = 0;
        // Skips zero cover, plots beyond PlotCount, deleted plots and plots without a value for
        // factor t.
        if (c == 0 || p >= plots || !PlotValue(state, p, t, true, v))
            continue;
        const int k = ClassOfValue(thresholds, v);
        if (k < 0) {
            // Counted in the total as the plots grouping counts it: the shares of the classes
            // then show that part of the species lies outside them.
            outside.Add(v);
            // MeanCover never reads total, so in that mode an outside plot is only reported
            // through outside.
            total += aMode == TMode::TotalCover ? double(c) : 1.0;
            continue;
        }
        switch (aMode) {
        case TMode::Presence:
            sums[size_t(k)] += 1;
            total += 1;
            break;
        case TMode::TotalCover:
            sums[size_t(k)] += c;
            total += c;
            break;
        case TMode::MeanCover:
            sums[size_t(k)] += c;
            ++counts[size_t(k)];
            break;
        }
    }

    std::vector<std::optional<double>> values(n);
    // Example (Presence): 3 plots in class 0, 1 in class 1 and 1 outside give a total of 5 and
    // shares 60 and 20, which sum to 80; a class without plots gets 0, shown empty.
    for (size_t k = 0; k < n; ++k) {
        if (aMode == TMode::MeanCover) {
            // MeanCover example: covers 10 and 30 in a class give 20; a class without plots stays
            // empty.
            if (counts[k] > 0)
                values[k] = sums[k] / double(counts[k]);
        } else if (total > 0) {
            values[k] = sums[k] * 100.0 / total;
        }
    }
    return values;
}

std::vector<std::optional<double>> ClassShares(const std::vector<double> &values,
                                               const std::vector<double> &thresholds, TOutside &outside)
{
    std::vector<uint64_t> counts(thresholds.size(), 0);
    for (const double v : values) {
        const int k = ClassOfValue(thresholds, v);
        if (k < 0)
            outside.Add(v);
        else
            ++counts[size_t(k)];
    }
    // Shares of all the group's values: one outside every class lowers the others' shares
    // rather than vanishing from the count.
    std::vector<std::optional<double>> shares(thresholds.size());
    // With no values every count is 0, and returning the empty shares avoids dividing by zero.
    if (values.empty())
        return shares;
    for (size_t k = 0; k < counts.size(); ++k)
        shares[k] = double(counts[k]) * 100.0 / double(values.size());
    return shares;
}

QString ClassCellText(const std::optional<double> &value, int decimals)
{
    // The negated comparison also catches NaN, which compares false; zero shares and shares under
    // 0.5 show as empty cells.
    if (!value || !(*value >= 0.5))
        return QString();
    return NumberFormat::FormatFixed(*value, decimals);
}

QString ClassHeader(const QString &minimumText, const QString &maximumText)
{
    return minimumText + QStringLiteral(" - ") + maximumText;
}

void SetClassColumns(TStringGrid &grid, int aFirstClassCol, const QStringList &headers)
{
    TGridUpdate update(grid);
    // Shrinking first drops every cell of an earlier grouping, attributes included.
    grid.SetColCount(aFirstClassCol);
    grid.SetColCount(aFirstClassCol + headers.size());
    for (int k = 0; k < headers.size(); ++k) {
        grid.SetCells(aFirstClassCol + k, 0, headers.at(k));
        grid.SetColWidth(aFirstClassCol + k, ClassColumnWidth);
    }
}

TOutside ApplySpeciesGrouping(TProjectState &state, TStringGrid &grid, int t, const std::vector<double> &thresholds,
                              const QStringList &headers, TMode aMode)
{
    TOutside outside;
    // Every threshold needs a header, or columns and classes would not line up.
    if (size_t(headers.size()) != thresholds.size())
        throw std::invalid_argument("klassen en kolomkoppen verschillen in aantal");
    TGridUpdate update(grid);
    SetClassColumns(grid, SpeciesFirstClassColumn, headers);
    // Mean cover is shown with one decimal and shares as whole per cents.
    const int decimals = aMode == TMode::MeanCover ? 1 : 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        int s = -1;
        // Rows whose column 1 is no non-negative integer are skipped, and their new class cells
        // stay empty.
        if (!NumberFormat::ParseInt(grid.Cells(1, row), s) || s < 0)
            continue;
        // outside accumulates over all species, so its Count counts species-plot pairs and First
        // is the first of them met.
        WriteClassCells(grid, row, SpeciesFirstClassColumn,
                        SpeciesClassValues(state, s, t, thresholds, aMode, outside), decimals);
    }
    return outside;
}

std::vector<std::pair<QString, std::vector<double>>> GroupPlotValues(const TProjectState &state, int t,
                                                                     int aHeaderRow)
{
    std::map<QString, std::vector<double>> groups;
    const uint32_t plots = PlotCount(state);
    // A header row outside the vegetation table gives no groups, and then every row keeps empty
    // class cells.
    if (aHeaderRow >= 0 && aHeaderRow < state.Vegtable.RowCount()) {
        for (uint32_t p = 0; p < plots; ++p) {
            const int col = state.PlotColumn(p);
            // The scan stops at the first plot whose column lies past the table, and later plots
            // are not looked at.
            if (col >= state.Vegtable.ColCount())
                break;
            double v = 0;
            // Deleted plots are counted here, unlike on the species page.
            if (!PlotValue(state, p, t, false, v))
                continue;
            // Trimmed, as the statistics rows are keyed: a code with a stray blank belongs to the
            // row that counts it under "Aantal".
            const QString code = state.Vegtable.Cells(col, aHeaderRow).trimmed();
            if (!code.isEmpty())
                groups[code].push_back(v);
        }
    }
    // The std::map orders the groups by their code.
    return {groups.begin(), groups.end()};
}

TOutside ApplyPlotsGrouping(TProjectState &state, TStringGrid &grid, int t, int aHeaderRow,
                            const std::vector<double> &thresholds, const QStringList &headers)
{
    TOutside outside;
    if (size_t(headers.size()) != thresholds.size())
        throw std::invalid_argument("klassen en kolomkoppen verschillen in aantal");
    const auto groups = GroupPlotValues(state, t, aHeaderRow);
    // Pointers into groups, which lives unchanged until the function returns, for lookup by the
    // grid's code.
    std::map<QString, const std::vector<double> *> byCode;
    for (const auto &group : groups)
        byCode.emplace(group.first, &group.second);

    TGridUpdate update(grid);
    SetClassColumns(grid, PlotsFirstClassColumn, headers);
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Column 0 is compared as it stands, untrimmed, against the trimmed codes.
        const auto found = byCode.find(grid.Cells(0, row));
        if (found == byCode.end())
            continue;
        WriteClassCells(grid, row, PlotsFirstClassColumn, ClassShares(*found->second, thresholds, outside), 0);
    }
    return outside;
}

} // namespace Grouping
