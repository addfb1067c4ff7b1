// The vegetation table's layout, its derived look and what clicks and edits in it do.
// Everything here works on the project state only; the widgets show what it decides.

#include "KorvalenProjectState.h"
#include "NumberFormat.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The cell looks name two greys: the system's grey text for weights and the plain grey of a
// deleted plot's column.
constexpr TColor clGrayText = RGBColor(109, 109, 109);
constexpr TColor clGray = RGBColor(128, 128, 128);

constexpr int VegtableRowHeight = 22;
constexpr int SpeciesNrColWidth = 16;
constexpr int ScientificNameColWidth = 200;
constexpr int DutchNameColWidth = 150;
constexpr int PlotLabelColWidth = 200;
constexpr int PlotValueColWidth = 40;
// The side grid is made this long and trimmed to what was filled.
constexpr int PlotInitialRows = 300;

const QString IndicatorCaption = QStringLiteral("Indicatiewaarden en gewichten");

// Restores FUpdateControls whatever happens in between.
class TUpdateControlsOff
{
public:
    explicit TUpdateControlsOff(bool &flag) : FFlag(flag) { FFlag = false; }
    ~TUpdateControlsOff() { FFlag = true; }
    TUpdateControlsOff(const TUpdateControlsOff &) = delete;
    TUpdateControlsOff &operator=(const TUpdateControlsOff &) = delete;

private:
    bool &FFlag;
};

// Sets the items of one check group to the wanted states; only items that change state go
// through the group's handler, as a click would.
template <typename Handler>
void SetGroup(const std::vector<bool> &current, const std::vector<bool> &wanted, Handler handler)
{
    for (size_t j = 0; j < wanted.size() && j < current.size(); ++j)
        if (current[j] != wanted[j])
            handler(int(j), bool(wanted[j]));
}

} // namespace

// --- layout -----------------------------------------------------------------------------------

void TProjectState::BuildTableHeaders()
{
    const int P = FParamCount;
    const int H = FZQHeaderRows;
    const int R = FTableHeaderRows;
    const int labelCol = 2 * P + 2;

    if (Hooks.CloseSidePanel)
        Hooks.CloseSidePanel();
    PlotCol = -1;
    {
        TGridUpdate plotUpdate(Plot);
        if (Plot.ColCount() < 2)
            Plot.SetColCount(2);
        Plot.SetColWidth(0, 200);
        Plot.SetColWidth(1, 40);
    }

    TGridUpdate update(Vegtable);
    // Nothing of an earlier project may survive: a merge or a picture left in row 0 or 1 by a
    // table with another number of site factors would land in the middle of the new one.
    Vegtable.SetRowCount(2);
    Vegtable.ClearCells();
    Vegtable.SetRowCount(R + FSpecies);
    Vegtable.SetColCount(2 * P + 4 + int(FPlots));
    Vegtable.DefaultRowHeight = VegtableRowHeight;
    // Species rows keep only their fixed columns as stored texts; covers come from the cover
    // matrix through the cell provider, or sparsely when written.
    Vegtable.SetDenseColumnLimit(2 * P + 4, R);

    Vegtable.SetColWidth(0, SpeciesNrColWidth);
    Vegtable.SetColWidth(1, 0);
    Vegtable.FixedRows = R;

    if (P > 0 && H > 0) {
        TCellAttr &indicators = Vegtable.EditAttr(2, 0);
        indicators.SpanCols = 2 * P;
        indicators.SpanRows = H;
    }

    const int labelRows = std::min<int>(FZQHeaders.size(), Vegtable.RowCount());
    for (int k = 0; k < labelRows; ++k)
        Vegtable.SetCells(labelCol, k, FZQHeaders.at(k));
    for (int i = 0; i < P; ++i)
        Vegtable.SetCells(labelCol, H + i, FEcoParams.Items(i).CaptionShort);
    for (int r = 0; r < H + P; ++r)
        Vegtable.EditAttr(labelCol, r).SpanCols = 2;

    if (P > 0)
        Vegtable.SetCells(2, 0, QString(H, QLatin1Char('\n')) + IndicatorCaption);
    Vegtable.SetColWidth(labelCol, ScientificNameColWidth);
    Vegtable.SetColWidth(labelCol + 1, DutchNameColWidth);

    for (int c = 2; c <= 2 * P + 1; ++c) {
        TCellAttr &caption = Vegtable.EditAttr(c, H);
        caption.SpanRows = P + 1;
        caption.Rotation = 90;
        const int i = c / 2 - 1;
        const QString suffix = (c % 2 == 0) ? QStringLiteral(" - ind.") : QStringLiteral(" - gew.");
        Vegtable.SetCells(c, H, FEcoParams.Items(i).CaptionShort + suffix);
        Vegtable.SetColWidth(c, PlotValueColWidth);
    }

    ShowParameterColumns();
    Vegtable.FixedCols = 2 * P + 4;
}

void TProjectState::ShowParameterColumns()
{
    if (!FUpdateControls)
        return;
    const int P = FParamCount;
    const int H = FZQHeaderRows;
    {
        TGridUpdate update(Vegtable);
        for (int i = 0; i < P && i < FEcoParams.ItemCount(); ++i) {
            const bool selected = FEcoParams.Items(i).Selected;
            // A grid not built yet has no columns to size.
            for (int c = 2 + 2 * i; c <= 3 + 2 * i; ++c)
                if (c < Vegtable.ColCount())
                    Vegtable.SetColWidth(c, selected ? ValueColumnWidth(c) : 0);
            if (H + i < Vegtable.RowCount())
                Vegtable.SetRowHeight(H + i, selected ? ParamRowHeight : 0);
        }
    }

    const bool hasMap = !FShapefile.isEmpty();
    Controls.StatsSpeciesPageVisible = true;
    Controls.StatsVegtypesPageVisible = FZQHeaderRows > 1;
    Controls.MapsPageVisible = FZQHeaderRows > 1 && hasMap;

    const int factors = std::min<int>(FEcoParams.ItemCount(), TSiteFactorControls::TabCount);
    int first = -1;
    for (int i = 0; i < factors && first < 0; ++i)
        if (FEcoParams.Items(i).Selected)
            first = i;

    auto showTabs = [&](TSiteFactorControls::TTabs &tabs) {
        std::fill(tabs.Visible.begin(), tabs.Visible.end(), false);
        for (int i = 0; i < factors; ++i) {
            const TItem &item = FEcoParams.Items(i);
            tabs.Captions[size_t(i)] = QStringLiteral(" ") + item.Caption + QStringLiteral(" ");
            tabs.Visible[size_t(i)] = item.Selected;
        }
        tabs.Active = first;
    };
    showTabs(Controls.StatsSpecies);
    showTabs(Controls.StatsVegtypes);
    if (hasMap) {
        showTabs(Controls.Maps);
    } else {
        std::fill(Controls.Maps.Visible.begin(), Controls.Maps.Visible.end(), false);
        // With every tab hidden no tab can be the active one.
        Controls.Maps.Active = -1;
    }

    if (Hooks.ControlsChanged)
        Hooks.ControlsChanged();
}

void TProjectState::SetDefaultParameters()
{
    {
        TUpdateControlsOff off(FUpdateControls);
        auto checks = [](size_t count) {
            std::vector<bool> wanted(count, false);
            for (size_t j = 0; j < count && j < 3; ++j)
                wanted[j] = true;
            return wanted;
        };
        if (FEcoParams.EcoSystem() == TEcoSystem::esTerrestrisch) {
            SetGroup(Controls.Terrestrisch, checks(Controls.Terrestrisch.size()),
                     [this](int j, bool on) { chkGrpTerrestrischChange(j, on); });
        } else {
            SetGroup(Controls.Aquatisch1, checks(Controls.Aquatisch1.size()),
                     [this](int j, bool on) { chkGrpAquatisch1Change(j, on); });
            SetGroup(Controls.Aquatisch2, std::vector<bool>(Controls.Aquatisch2.size(), false),
                     [this](int j, bool on) { chkGrpAquatisch2Change(j, on); });
        }
    }
    // The check groups changed while nothing was told.
    if (Hooks.ControlsChanged)
        Hooks.ControlsChanged();
}

namespace {

void SelectFactor(TEcoParams &params, int factor, bool checked)
{
    // An item of the other ecosystem's group may point past the loaded list.
    if (factor >= 0 && factor < params.ItemCount())
        params.Items(factor).Selected = checked;
}

void SetItem(std::vector<bool> &group, int item, bool checked)
{
    if (item >= 0 && size_t(item) < group.size())
        group[size_t(item)] = checked;
}

} // namespace

void TProjectState::chkGrpTerrestrischChange(int item, bool checked)
{
    SetItem(Controls.Terrestrisch, item, checked);
    SelectFactor(FEcoParams, item, checked);
    ShowParameterColumns();
}

void TProjectState::chkGrpAquatisch1Change(int item, bool checked)
{
    SetItem(Controls.Aquatisch1, item, checked);
    SelectFactor(FEcoParams, item, checked);
    ShowParameterColumns();
}

void TProjectState::chkGrpAquatisch2Change(int item, bool checked)
{
    SetItem(Controls.Aquatisch2, item, checked);
    // Pore water follows the surface-water factors in the list.
    SelectFactor(FEcoParams, item + int(Controls.Aquatisch1.size()), checked);
    ShowParameterColumns();
}

uint32_t TProjectState::ColToPlotIndex(int col) const
{
    const int first = 2 * FParamCount + 4;
    if (col < first)
        throw std::out_of_range("kolom " + std::to_string(col) + " is geen opnamekolom");
    return uint32_t(col - first);
}

// --- column widths ---------------------------------------------------------------------------

namespace {

// Room around a text in a table cell.
constexpr int CellPadding = 10;

} // namespace

int TProjectState::ValueColumnWidth(int aCol) const
{
    // Numbers are as wide as their characters: only the longest text of the column is measured.
    QString longest;
    for (int r = FTableHeaderRows; r < Vegtable.RowCount(); ++r) {
        const QString text = Vegtable.Cells(aCol, r);
        if (text.size() > longest.size())
            longest = text;
    }
    return longest.isEmpty() ? ParamColWidth : std::max<int>(ParamColWidth, CellTextWidth(longest));
}

int TProjectState::CellTextWidth(const QString &text) const
{
    return (Hooks.TextWidth ? Hooks.TextWidth(text) : 6 * int(text.size())) + CellPadding;
}

void TProjectState::FitValueColumns()
{
    const int P = FParamCount;
    const int H = FZQHeaderRows;
    if (P == 0 || Vegtable.ColCount() < 2 * P + 4)
        return;
    TGridUpdate update(Vegtable);
    for (int i = 0; i < P && i < FEcoParams.ItemCount(); ++i) {
        if (!FEcoParams.Items(i).Selected)
            continue;
        for (int c = 2 + 2 * i; c <= 3 + 2 * i; ++c) {
            const int width = ValueColumnWidth(c);
            if (width != Vegtable.ColWidth(c))
                Vegtable.SetColWidth(c, width);
        }
    }
    for (int c = 2 * P + 4; c < Vegtable.ColCount(); ++c) {
        QString longest;
        for (int i = 0; i < P && i < FEcoParams.ItemCount() && H + i < Vegtable.RowCount(); ++i) {
            if (!FEcoParams.Items(i).Selected)
                continue;
            const QString text = Vegtable.Cells(c, H + i);
            if (text.size() > longest.size())
                longest = text;
        }
        const int width = longest.isEmpty() ? PlotColWidth : std::max(PlotColWidth, CellTextWidth(longest));
        if (width != Vegtable.ColWidth(c))
            Vegtable.SetColWidth(c, width);
    }
}

// --- the side grid ---------------------------------------------------------------------------

void TProjectState::ShowPlot(int aCol)
{
    const int labelCol = 2 * FParamCount + 2;
    const int fixedRows = std::min(Vegtable.FixedRows, Vegtable.RowCount());

    TGridUpdate update(Plot);
    PlotCol = aCol;
    if (Plot.ColCount() < 2)
        Plot.SetColCount(2);
    Plot.SetRowCount(0); // empties texts, heights and attributes, keeps the column widths
    Plot.SetRowCount(std::max(PlotInitialRows, fixedRows + 1));
    Plot.FixedRows = fixedRows;

    int lastFilled = -1;
    for (int r = 0; r + 1 < fixedRows; ++r) {
        Plot.SetCells(0, r, Vegtable.Cells(labelCol, r));
        Plot.SetCells(1, r, Vegtable.Cells(aCol, r));
        Plot.SetRowHeight(r, Vegtable.RowHeight(r));
        lastFilled = r;
    }

    int next = fixedRows;
    for (int r = std::max(fixedRows - 1, 0); r < Vegtable.RowCount(); ++r) {
        const QString cover = Vegtable.Cells(aCol, r);
        if (cover.isEmpty())
            continue;
        // More species than the side grid was made for: it grows instead of overflowing.
        if (next >= Plot.RowCount())
            Plot.SetRowCount(Plot.RowCount() * 2);
        Plot.SetCells(0, next, Vegtable.Cells(labelCol, r));
        Plot.SetCells(1, next, cover);
        lastFilled = next++;
    }
    // The (empty) state row stays, so the fixed rows never outnumber the rows.
    Plot.SetRowCount(std::max(lastFilled + 1, fixedRows));
}

// --- clicks and edits ------------------------------------------------------------------------

void TProjectState::VegtableClickCell(int aRow, int aCol)
{
    const int P = FParamCount;
    const int H = FZQHeaderRows;
    if (aCol < 2 * P + 4 || aCol >= Vegtable.ColCount() || aRow <= 0 || aRow >= Vegtable.RowCount())
        return;

    if (aRow < H + P) {
        if (Hooks.OpenSidePanel)
            Hooks.OpenSidePanel();
        ShowPlot(aCol);
    } else if (aRow == H + P) {
        const uint32_t plot = ColToPlotIndex(aCol);
        if (plot >= FDeletedPlots.size())
            return; // no flag to toggle; the loaders keep one per plot
        const bool deleted = !FDeletedPlots[plot];
        FDeletedPlots[plot] = deleted;
        TCellAttr &state = Vegtable.EditAttr(aCol, aRow);
        state.ImageIndex = deleted ? ImagePlotDeleted : ImagePlotInUse;
        state.Alignment = 2;
        // The whole column's look follows the flag: announce the column, not just this cell.
        Vegtable.SetColHidden(aCol, Vegtable.ColHidden(aCol));
        FChanged = true;
    } else {
        if (Hooks.CloseSidePanel)
            Hooks.CloseSidePanel();
    }
}

void TProjectState::VegtableCellValidate(int aCol, int aRow)
{
    const int P = FParamCount;
    if (aCol < 2 || aCol > 2 * P + 1 || aCol >= Vegtable.ColCount())
        return;
    if (aRow < FTableHeaderRows || aRow >= Vegtable.RowCount() || aRow > 0xFFFF)
        return;
    const QString typed = Vegtable.Cells(aCol, aRow);
    EditIndicatorCell(uint16_t(aRow), uint16_t(aCol));
    // The editor's text is what the user sees afterwards, also over a reload of the values.
    Vegtable.SetCells(aCol, aRow, typed);
    FitValueColumns();
}

TVegtableEditor TProjectState::VegtableGetEditorType(int aCol, int aRow) const
{
    const int P = FParamCount;
    if (aRow >= 3 && aRow < Vegtable.RowCount() && aCol >= 2 && aCol <= 2 * P + 1)
        return TVegtableEditor::Float;
    return TVegtableEditor::Default;
}

bool TProjectState::VegtableCellEditable(int aCol, int aRow) const
{
    // Only the value and weight cells of species rows mean anything to an edit; names, numbers,
    // indexes and covers are read by position and must not change under the user's hands.
    const int P = FParamCount;
    return EditMode && P > 0 && aCol >= 2 && aCol <= 2 * P + 1 && aCol < Vegtable.ColCount()
           && aRow >= FTableHeaderRows && aRow < Vegtable.RowCount();
}

// --- look ------------------------------------------------------------------------------------

TVegtableCellLook TProjectState::VegtableGetCellLook(int aCol, int aRow) const
{
    const int P = FParamCount;
    const int H = FZQHeaderRows;
    TVegtableCellLook look;

    if (aCol == 2 * P + 2 || aCol == 2 * P + 3)
        look.Alignment = 0;
    else if (aCol >= 2)
        look.Alignment = 2;
    look.AlignBottom = aRow == H;

    // While the values are being loaded the lists do not match the rows yet.
    if (FSpeciesIndicatorsUDF.size() < FSpeciesIndicatorsOrig.size() || P == 0)
        return look;
    if (aCol < 0 || aRow < 0 || aCol >= Vegtable.ColCount() || aRow >= Vegtable.RowCount())
        return look;

    if (aCol == 0) {
        const TCellAttr *attr = Vegtable.Attr(aCol, aRow);
        look.HasFontColor = true;
        look.FontColor = (attr && attr->HasColor) ? attr->Color : clWhite;
    }

    if (aRow >= 1 && aCol >= 2 && aCol <= 2 * P + 1) {
        const int i = aCol / 2 - 1;
        if (i < FEcoParams.ItemCount()) {
            // Colour 0 is what every factor has (no list sets one); painting it would black
            // out the values, so only a colour actually given is shown.
            const TColor color = FEcoParams.Items(i).Color;
            if (color != 0) {
                look.HasBackground = true;
                look.Background = color;
            }
        }
        const QString indexText = Vegtable.Cells(1, aRow);
        int s = -1;
        if (NumberFormat::IsInteger(indexText) && NumberFormat::ParseInt(indexText, s) && s >= 0) {
            const auto indicator = [i, s](const std::vector<TSpeciesIndicators> &list) -> const TIndicator * {
                if (size_t(s) >= list.size() || size_t(i) >= list[size_t(s)].Indicators.size())
                    return nullptr;
                return &list[size_t(s)].Indicators[size_t(i)];
            };
            const TIndicator *work = indicator(FSpeciesIndicatorsUDF);
            const TIndicator *ref = indicator(FSpeciesIndicatorsOrig);
            if (aCol % 2 == 0) {
                if (aRow >= H + 1 && work && work->Fixed) {
                    look.HasFontColor = true;
                    look.FontColor = clMaroon;
                    look.FontStyle |= fsBold;
                    if (ref && work->Value != ref->Value)
                        look.FontStyle |= fsUnderline;
                }
            } else if (aRow >= 3) {
                look.HasFontColor = true;
                look.FontColor = clGrayText;
                if (work && ref && work->Weight != ref->Weight)
                    look.FontStyle |= fsUnderline;
            }
        }
    }

    const int firstPlot = 2 * P + 4;
    if (aCol >= firstPlot) {
        if (aRow >= H && aRow < H + P) {
            look.HasFontColor = true;
            look.FontColor = clMaroon;
        }
        const uint32_t plot = ColToPlotIndex(aCol);
        if (plot < FDeletedPlots.size() && FDeletedPlots[plot]) {
            look.HasFontColor = true;
            look.FontColor = clGray;
            look.FontStyle |= fsStrikeOut;
        }
    }
    return look;
}

TVegtableCellLook TProjectState::PlotGetCellLook(int aCol, int aRow) const
{
    TVegtableCellLook look;
    look.Alignment = 0;
    const int H = FZQHeaderRows;
    if (aCol == 1 && aRow >= H && aRow < H + FParamCount) {
        look.HasFontColor = true;
        look.FontColor = clMaroon;
    }
    return look;
}
