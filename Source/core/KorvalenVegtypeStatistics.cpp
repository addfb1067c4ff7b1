// Vegetation-type statistics per site factor, the user's own values per type, and the side grid
// of the plots of one group. Everything but the remembered sort is rebuilt from the project state.

#include "KorvalenVegtypeStatistics.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenSpeciesStatistics.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace VegtypeStatistics;

namespace {

struct TColumnHeader
{
    const char *Text;
    const char *Comment;
    int Width;
};

// Columns 1 and 2 depend on the grouping row; see WriteHeaders.
const TColumnHeader ColumnHeaders[ColumnCount] = {
    {"", "", 16},
    {"Lokaal vegetatietype", "", 250},
    {"Landelijk vegetatietype", "", 150},
    {"Aantal", "", 50},
    {"Min", "", 50},
    {"Max", "", 50},
    {"Gemiddeld", "", 50},
    {"StdDev", "Standaarddeviatie", 50},
    {"v", "Absolute verschil tussen Min en Max", 50},
    {"Opp.(ha)", "", 50},
};

const char *const SpeciesStatHeaders[SpeciesStatCols] = {"Vast", "Gewicht", "IN", "UIT", "v", "StdDev", "Breedte"};

constexpr int InitialRows = 10;
constexpr int PlotsDefaultColWidth = 32;
constexpr int SpeciesStatWidth = 50;
const QString NameSeparator = QStringLiteral(" - ");

QString Fixed2(double value)
{
    return NumberFormat::FormatFixed(value, 2);
}


// Entries of a new record of type values: one per site factor of the ecosystem.
size_t EntryCount(const TProjectState &state)
{
    return size_t(std::max<int>(state.FEcoParams.ItemCount(), state.FParamCount));
}

float &ValueOf(TIndicators &record, int factor, size_t entries)
{
    if (record.ValueAvg.size() <= size_t(factor))
        record.ValueAvg.resize(std::max(entries, size_t(factor) + 1), float(MissingValue));
    return record.ValueAvg[size_t(factor)];
}

// The computed record of a type, made when the type has none yet (a project without a map has no
// computed type values at all): each factor the mean of the type's plots.
TIndicators &ComputedEntry(TProjectState &state, const QString &code)
{
    auto found = state.FVegtypeIndicators.find(code);
    if (found != state.FVegtypeIndicators.end())
        return found->second;
    TIndicators record;
    record.ValueAvg.assign(EntryCount(state), float(MissingValue));
    for (int i = 0; i < state.FParamCount; ++i)
        record.ValueAvg[size_t(i)] = ComputedVegtypeValue(state, code, i);
    return state.FVegtypeIndicators.emplace(code, std::move(record)).first->second;
}

// The user's value of a type for one factor, -9999 when there is none.
float UserValue(const TProjectState &state, const QString &code, int factor)
{
    const auto found = state.FVegtypeIndicatorsUdf.find(code);
    if (found == state.FVegtypeIndicatorsUdf.end() || size_t(factor) >= found->second.ValueAvg.size())
        return float(MissingValue);
    return found->second.ValueAvg[size_t(factor)];
}

void WriteHeaders(TStringGrid &grid, bool localTypes)
{
    for (int c = 0; c < ColumnCount; ++c) {
        const TColumnHeader &header = ColumnHeaders[c];
        QString text = QString::fromUtf8(header.Text);
        int width = header.Width;
        if (c == ColName && !localTypes)
            text = QStringLiteral("Vegetatietype");
        if (c == ColNationalType && !localTypes) {
            text.clear();
            width = 0;
        }
        grid.SetCells(c, 0, text);
        if (header.Comment[0] != '\0')
            grid.EditAttr(c, 0).Comment = QString::fromUtf8(header.Comment);
        grid.SetColWidth(c, width);
    }
}

} // namespace

// --- type values --------------------------------------------------------------------------------

float ComputedVegtypeValue(const TProjectState &state, const QString &aCode, int aFactor)
{
    const TStringGrid &table = state.Vegtable;
    if (aFactor < 0 || table.RowCount() < 2)
        return float(MissingValue);
    // The same single-precision sum in plot order as the computation after a run, so that a
    // restored value is the one the next run gives.
    float sum = 0;
    uint32_t n = 0;
    for (uint32_t p = 0; p < state.FPlots && state.PlotColumn(p) < table.ColCount(); ++p) {
        if (table.Cells(state.PlotColumn(p), 1) != aCode)
            continue;
        const float v = state.FPlotIndicators.at(p).ValueAvg.at(size_t(aFactor));
        if (IsMissing(v))
            continue;
        sum += v;
        ++n;
    }
    return n == 0 ? float(MissingValue) : sum / float(n);
}

double TProjectState::MapElementArea(const QString &aCode) const
{
    double area = 0;
    for (const auto &[id, elements] : FMapElements) {
        (void)id;
        for (const TMapElement &element : elements)
            if (element.LocType == aCode)
                area += element.Area;
    }
    return area;
}

void TProjectState::ClearVegtypeStatistics()
{
    StatVegtypesTable.Clear();
    StatVegtypesTablePlots.Clear();
    StatVegtypesTableRow = 1;
    FVegtypeUdfRead = false;
}

// --- the statistics grid ------------------------------------------------------------------------

void TProjectState::StatisticsVegtypes()
{
    if (FPlotIndicators.empty())
        return;
    const int P = FParamCount;
    const int t = StatsVegtypesTab;
    if (t >= P)
        throw std::out_of_range("tab " + std::to_string(t) + " hoort bij geen standplaatsfactor");
    const bool localTypes = FHeaderDataRow == 1;

    // Only the computation of the type values after a run reads the user's saved values, and a
    // project without a map never runs it: read them once here, or they would be neither shown
    // nor used after the project is opened again. Values entered meanwhile win.
    if (t >= 0 && FShapefile.isEmpty() && !FVegtypeUdfRead && !FKorvalenVegTable.isEmpty() && !FBatch.Active) {
        FVegtypeUdfRead = true;
        try {
            ReadUserVegtypeIndicators();
        } catch (const std::exception &e) {
            ShowError(ErrorText(e));
        }
    }

    TStringGrid &grid = StatVegtypesTable;
    {
        TGridUpdate update(grid);
        grid.Clear();
        grid.SetColCount(ColumnCount);
        grid.SetRowCount(InitialRows);
        grid.FixedRows = 1;
        grid.FixedCols = 1;
        WriteHeaders(grid, localTypes);

        if (t >= 0) {
            if (FHeaderDataRow < 1 || FHeaderDataRow >= FZQHeaderRows)
                throw std::out_of_range("kopregel " + std::to_string(FHeaderDataRow) + " is geen opnamekopregel");
            // Every code of the grouping row is a group, also one without any plot value for t.
            std::map<QString, std::vector<double>> groups;
            for (uint32_t p = 0; p < FPlots; ++p) {
                const QString code = Vegtable.Cells(PlotColumn(p), FHeaderDataRow).trimmed();
                if (code.isEmpty())
                    continue;
                std::vector<double> &values = groups[code];
                const float v = FPlotIndicators.at(p).ValueAvg.at(size_t(t));
                if (!IsMissing(v))
                    values.push_back(double(v));
            }

            // Mapped local types without any plot, which only the local grouping knows.
            std::vector<QString> unplotted;
            if (localTypes)
                for (const auto &[code, values] : FVegtypeIndicators) {
                    (void)values;
                    const QString trimmed = code.trimmed();
                    if (!trimmed.isEmpty() && groups.count(trimmed) == 0)
                        unplotted.push_back(code);
                }

            grid.SetRowCount(int(groups.size() + unplotted.size()) + 1);
            auto writeNames = [&](int row, const QString &code) {
                grid.SetCells(ColCode, row, code);
                QString name = code;
                const auto local = FLocalTypes.find(code);
                const auto national = FNationalTypes.find(code);
                if (localTypes && local != FLocalTypes.end())
                    name += NameSeparator + local->second;
                else if (national != FNationalTypes.end())
                    name += NameSeparator + national->second;
                grid.SetCells(ColName, row, name);
                const auto nat = FLocalNatTypes.find(code);
                if (localTypes && nat != FLocalNatTypes.end())
                    grid.SetCells(ColNationalType, row, nat->second);
                grid.SetCells(ColArea, row, Fixed2(MapElementArea(code)));
            };

            int row = 1;
            for (auto &[code, values] : groups) {
                writeNames(row, code);
                int count = 0;
                double mean = 0;
                double stdDev = 0;
                double minimum = 0;
                double maximum = 0;
                MeanStdDevMinMax(values, count, mean, stdDev, minimum, maximum);
                grid.SetCells(ColCount, row, QString::number(count));
                if (count > 0) {
                    grid.SetCells(ColMin, row, Fixed2(minimum));
                    grid.SetCells(ColMax, row, Fixed2(maximum));
                    grid.SetCells(ColMean, row, Fixed2(mean));
                }
                if (count > 1) {
                    grid.SetCells(ColStdDev, row, Fixed2(stdDev));
                    grid.SetCells(ColSpread, row, Fixed2(std::fabs(maximum - minimum)));
                }
                ++row;
            }
            for (const QString &code : unplotted) {
                writeNames(row, code);
                grid.SetCells(ColCount, row, QStringLiteral("0"));
                const std::vector<float> &computed = FVegtypeIndicators.at(code).ValueAvg;
                if (size_t(t) < computed.size() && !IsMissing(computed[size_t(t)]))
                    grid.SetCells(ColMean, row, Fixed2(double(computed[size_t(t)])));
                ++row;
            }

            // The user's values win over the means, on the page and in the type values of the
            // active factor (the map reads those). They are values of local types: a group of
            // another header row is no type and keeps its mean.
            if (localTypes) {
                const size_t entries = EntryCount(*this);
                for (int r = 1; r < grid.RowCount(); ++r) {
                    const QString code = grid.Cells(ColCode, r);
                    const float user = UserValue(*this, code, t);
                    if (IsMissing(user))
                        continue;
                    ValueOf(ComputedEntry(*this, code), t, entries) = user;
                    grid.SetCells(ColMean, r, Fixed2(double(user)));
                }
            }
            SortStatVegtypesTable(*this);
        }
    }

    if (t < 0) {
        // No factor, nothing to list: the side grid must not keep the plots of another one.
        StatVegtypesTablePlots.Clear();
        return;
    }
    if (StatVegtypesTableRow < 1 || StatVegtypesTableRow >= grid.RowCount())
        StatVegtypesTableRow = 1;
    if (StatVegtypesTableRow < grid.RowCount())
        StatVegtypesTableRowChanging(*this, StatVegtypesTableRow);
}

void SortStatVegtypesTable(TProjectState &state)
{
    SortGridRows(state.StatVegtypesTable, 1, state.FVegtypeSortSettings.Column,
                 state.FVegtypeSortSettings.Descending);
}

void StatVegtypesTableClickSort(TProjectState &state, int aCol, bool aDescending)
{
    if (aCol < 0 || aCol > 255)
        return;
    TStringGrid &grid = state.StatVegtypesTable;
    const int selected = state.StatVegtypesTableRow;
    const QString code =
        selected >= 1 && selected < grid.RowCount() && grid.ColCount() > ColCode ? grid.Cells(ColCode, selected) : QString();
    state.FVegtypeSortSettings.Column = uint8_t(aCol);
    state.FVegtypeSortSettings.Descending = aDescending;
    SortStatVegtypesTable(state);
    // Codes are unique in the grid: the selected group is found again wherever it went.
    int row = selected;
    if (!code.isEmpty())
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(ColCode, r) == code) {
                row = r;
                break;
            }
    if (row >= 1 && row < grid.RowCount())
        StatVegtypesTableRowChanging(state, row);
}

void StatVegtypesTableRowChanging(TProjectState &state, int aNewRow)
{
    if (aNewRow < 0 || aNewRow > 0xFFFF)
        return;
    state.StatVegtypesTableRow = aNewRow;
    state.ShowStatVegtypePlots(uint16_t(aNewRow));
}

void TabControlStatsVegtypesChange(TProjectState &state, int aTab)
{
    state.StatsVegtypesTab = aTab;
    state.Controls.StatsVegtypes.Active = aTab;
    state.StatisticsVegtypes();
}

// --- user values --------------------------------------------------------------------------------

TVegtypeEditor StatVegtypesTableGetEditorType(const TProjectState &state, int aCol, int aRow)
{
    const TStringGrid &grid = state.StatVegtypesTable;
    const bool editable = aCol == ColMean && aRow >= 1 && aRow < grid.RowCount() && aCol < grid.ColCount()
                          && state.FHeaderDataRow == 1 && state.StatsVegtypesTab >= 0
                          && !grid.Cells(ColCode, aRow).isEmpty();
    return editable ? TVegtypeEditor::Float : TVegtypeEditor::None;
}

void StatVegtypesTableCellValidate(TProjectState &state, int aCol, int aRow)
{
    const int t = state.StatsVegtypesTab;
    if (t < 0 || StatVegtypesTableGetEditorType(state, aCol, aRow) != TVegtypeEditor::Float)
        return;
    if (t >= state.FParamCount)
        throw std::out_of_range("tab " + std::to_string(t) + " hoort bij geen standplaatsfactor");
    const TStringGrid &grid = state.StatVegtypesTable;
    const QString code = grid.Cells(ColCode, aRow);
    const QString text = grid.Cells(aCol, aRow).trimmed();

    bool clear = text.isEmpty();
    double value = 0;
    if (!clear) {
        if (!NumberFormat::ParseDouble(text, value) || !std::isfinite(float(value)))
            throw EKorvalenError(QStringLiteral("'%1' is geen geldig getal").arg(text));
        // -9999 means "no value" to every reader: typing it is clearing the cell.
        clear = IsMissing(float(value));
    }

    const size_t entries = EntryCount(state);
    if (!clear) {
        auto found = state.FVegtypeIndicatorsUdf.find(code);
        if (found == state.FVegtypeIndicatorsUdf.end()) {
            TIndicators record;
            record.ValueAvg.assign(entries, float(MissingValue));
            found = state.FVegtypeIndicatorsUdf.emplace(code, std::move(record)).first;
        }
        ValueOf(found->second, t, entries) = float(value);
        ValueOf(ComputedEntry(state, code), t, entries) = float(value);
    } else {
        const auto user = state.FVegtypeIndicatorsUdf.find(code);
        if (user != state.FVegtypeIndicatorsUdf.end())
            ValueOf(user->second, t, entries) = float(MissingValue);
        // Without the user's value the type has the mean of its plots again, as the next run
        // would compute it, rather than no value at all until then.
        const auto computed = state.FVegtypeIndicators.find(code);
        if (computed != state.FVegtypeIndicators.end())
            ValueOf(computed->second, t, entries) = ComputedVegtypeValue(state, code, t);
    }
    state.FChanged = true;
}

// --- look ---------------------------------------------------------------------------------------

TVegtableCellLook StatVegtypesTableGetCellLook(const TProjectState &state, int aCol, int aRow)
{
    TVegtableCellLook look;
    // Centred from "Aantal" on.
    if (aCol >= ColCount)
        look.Alignment = 2;
    const TStringGrid &grid = state.StatVegtypesTable;
    if (aCol < 0 || aRow < 0 || aCol >= grid.ColCount() || aRow >= grid.RowCount())
        return look;

    if (aRow >= 1 && aCol >= ColumnCount) {
        look.HasBackground = true;
        look.Background = GroupingCellBackground(grid, ColCount, aCol, aRow);
    }
    if (aCol == ColMean && aRow >= 1 && state.FHeaderDataRow == 1) {
        look.HasBackground = true;
        look.Background = LightenColor(clYellow, 80);
    }
    if (aCol == ColCode) {
        look.HasFontColor = true;
        look.FontColor = clBtnFace;
    }
    return look;
}

// --- the side grid ------------------------------------------------------------------------------

void TProjectState::ShowStatVegtypePlots(uint16_t aRow)
{
    if (FBatch.Active)
        return;
    const int t = StatsVegtypesTab;
    if (t < 0 || aRow >= StatVegtypesTable.RowCount() || StatVegtypesTable.ColCount() <= ColCode)
        return;
    QString code = StatVegtypesTable.Cells(ColCode, aRow);
    if (code.isEmpty())
        return;

    const int H = FZQHeaderRows;
    TStringGrid &grid = StatVegtypesTablePlots;
    TGridUpdate update(grid);
    SpeciesStatistics::ResetSideGrid(grid, PlotsDefaultColWidth);
    const int separator = code.indexOf(NameSeparator);
    if (separator >= 0)
        code = code.left(separator);

    // GetPlots: the plots whose cell holds the code as it stands, deleted ones included, by value;
    // a plot without a value (-9999) comes first, plots of equal value keep their plot order.
    std::vector<TPlotEIV> plots;
    for (uint32_t p = 0; p < FPlots; ++p)
        if (Vegtable.Cells(PlotColumn(p), FHeaderDataRow) == code)
            plots.push_back(TPlotEIV{p + 1, double(FPlotIndicators.at(p).ValueAvg.at(size_t(t)))});
    if (plots.empty())
        return;
    // Every listed plot shows its value, -9999 included: the group's plots are all listed.
    const std::vector<int> tableCols =
        SpeciesStatistics::FillSideGridPlots(*this, grid, plots, t, SpeciesStatCols, true);
    const int n = int(plots.size());
    const int statCol = n + PlotsFixedCols;
    for (int c = 0; c < SpeciesStatCols; ++c) {
        grid.SetCells(statCol + c, 0, QString::fromUtf8(SpeciesStatHeaders[c]));
        grid.SetColWidth(statCol + c, SpeciesStatWidth);
    }

    // Every species found in one of these plots, in the table's row order, with its cover texts
    // and its own statistics for the factor.
    const std::vector<int> found = SpeciesStatistics::FillSideGridSpecies(*this, grid, H + 1, tableCols);
    for (size_t m = 0; m < found.size(); ++m) {
        const int row = H + 1 + int(m);
        const int vrow = found[m];
        if (FRoundsDone == 0)
            continue;
        int s = -1;
        if (!NumberFormat::ParseInt(Vegtable.Cells(SpeciesStatistics::ColIdx, vrow), s) || s < 0)
            throw EKorvalenError(QStringLiteral("Rij %1 heeft geen soortindex").arg(vrow));
        TSpeciesStatistics stats;
        ComputeSpeciesStatistics(s, uint8_t(t), stats);
        if (stats.Fixed) {
            TCellAttr &icon = grid.EditAttr(statCol, row);
            icon.ImageIndex = SpeciesStatistics::ImageFixedValue;
            icon.Alignment = 2;
        }
        QString weight = NumberFormat::FormatFixed(double(stats.Weight), 0);
        if (weight == QLatin1String("-9999"))
            weight.clear();
        grid.SetCells(statCol + 1, row, weight);
        if (stats.Count >= 1) {
            grid.SetCells(statCol + 2, row, Fixed2(stats.StartValue));
            grid.SetCells(statCol + 3, row, Fixed2(stats.EndValue));
            grid.SetCells(statCol + 4, row, Fixed2(stats.Difference));
        }
        if (stats.Count > 1) {
            grid.SetCells(statCol + 5, row, Fixed2(stats.StdDev));
            grid.SetCells(statCol + 6, row, Fixed2(stats.Range));
        }
    }
}
