// The vegetation table's layout, the shown site factors, clicks, edits and the derived look.
// The project state is filled by hand here, so these cases need no workbook or database.

#include "KorvalenProjectState.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each test builds a TProject, which fills a TProjectState by hand, calls BuildTableHeaders and
// writes species names and plot numbers into the grid. The test then drives one entry point of the
// state and checks the Vegtable and Plot grids, the Controls and the hook counters. The entry
// points are the check-group handlers, SetDefaultParameters, VegtableClickCell, ShowPlot, the edit
// queries and the two look queries. VegtableClickCell takes the row before the column, unlike the
// grid's Cells and Attr, which take the column first. Column and row numbers throughout come from
// P site factors and H header rows.
constexpr TColor GrayText = RGBColor(109, 109, 109); // weights
constexpr TColor Gray = RGBColor(128, 128, 128);     // a deleted plot's column

// The fixture owns the state under test and stores the layout numbers derived from P and H, so
// that tests name plots and species rather than raw grid indexes.
struct TProject
{
    TProjectState State;
    // P is the factor count and H the header-row count. R is the first species row, H + P + 1,
    // where the extra row is the plot state row.
    int P = 0, H = 0, R = 0;
    // Plot columns come after number, index, a value and weight pair per factor, and the two name
    // columns: for 6 factors that gives 2*6+4 = 16.
    int FirstPlotCol = 0;
    int LabelCol = 0;
    // StateRow is the single row between the factor rows and the species rows. It holds each
    // plot's in-use or deleted icon.
    int StateRow = 0;
    // Counters incremented by the three hooks, so tests can check how often the state asked the
    // side panel to open or close, or reported changed controls.
    int Opened = 0, Closed = 0, ControlsChanged = 0;

    // A project as the opening leaves it just before the table is filled: site factors loaded
    // (the first three selected), the check groups interactive, the grid built.
    TProject(TEcoSystem eco, int headerRows, uint32_t plots, uint16_t species,
             const QString &shapefile = QString())
    {
        TProjectState &s = State;
        s.FEcoParams.Load(eco);
        P = s.FEcoParams.Count();
        H = headerRows;
        R = H + P + 1;
        FirstPlotCol = 2 * P + 4;
        LabelCol = 2 * P + 2;
        StateRow = H + P;
        // These fields must agree with P and H before BuildTableHeaders runs, because it sizes and
        // merges the grid from them.
        s.FParamCount = uint8_t(P);
        s.FZQHeaderRows = uint8_t(H);
        s.FTableHeaderRows = uint8_t(R);
        s.FPlots = plots;
        s.FSpecies = species;
        s.FShapefile = shapefile;
        s.FZQHeaders.clear();
        for (int k = 0; k < H; ++k)
            s.FZQHeaders << QStringLiteral("Kop %1").arg(k);
        s.FDeletedPlots.assign(plots, false);
        TSpeciesIndicators record;
        // Every species starts with a missing value, weight 33 and no fixed flag. Both the
        // reference and the working list get the same record, so no cell begins as changed.
        record.Indicators.assign(size_t(P), TIndicator{float(MissingValue), 33.0f, false});
        for (uint16_t n = 0; n < species; ++n) {
            record.SpeciesNr = QString::number(1000 + n);
            s.FSpeciesIndicatorsOrig.push_back(record);
            s.FSpeciesIndicatorsUDF.push_back(record);
        }
        // The check groups mirror the factors that Load left selected, the first three. The
        // project state does not keep them in step on its own here.
        s.Controls.Terrestrisch = {true, true, true, false, false, false};
        s.Controls.Aquatisch1 = {true, true, true, false, false, false, false};
        s.FUpdateControls = true;
        s.Hooks.OpenSidePanel = [this] { ++Opened; };
        s.Hooks.CloseSidePanel = [this] { ++Closed; };
        s.Hooks.ControlsChanged = [this] { ++ControlsChanged; };

        s.BuildTableHeaders();
        for (int n = 0; n < species; ++n) {
            // Column 0 holds a species number and column 1 its index into the indicator lists. The
            // look queries read the index back from column 1.
            s.Vegtable.SetCells(0, R + n, QString::number(1000 + n));
            s.Vegtable.SetCells(1, R + n, QString::number(n));
            s.Vegtable.SetCells(LabelCol, R + n, QStringLiteral("Species %1").arg(n));
            s.Vegtable.SetCells(LabelCol + 1, R + n, QStringLiteral("Soort %1").arg(n));
        }
        for (uint32_t p = 0; p < plots; ++p) {
            s.Vegtable.SetCells(FirstPlotCol + int(p), 0, QString::number(p + 1));
            // Each plot's state row cell starts with the in-use icon, as an opened project would
            // show it. A click on that cell swaps the icon.
            TCellAttr &icon = s.Vegtable.EditAttr(FirstPlotCol + int(p), StateRow);
            icon.ImageIndex = TProjectState::ImagePlotInUse;
            icon.Alignment = 2;
        }
        // Setup may have fired hooks. The counters are reset so each test sees only the calls its
        // own actions cause.
        Opened = Closed = ControlsChanged = 0;
    }

    int Row(int species) const { return R + species; }
    int Col(int plot) const { return FirstPlotCol + plot; }
    // Work and Ref return the working and reference indicators of one species and factor. The look
    // queries compare these two records to decide underlining.
    TIndicator &Work(int species, int factor) { return State.FSpeciesIndicatorsUDF[size_t(species)].Indicators[size_t(factor)]; }
    TIndicator &Ref(int species, int factor) { return State.FSpeciesIndicatorsOrig[size_t(species)].Indicators[size_t(factor)]; }
};

} // namespace

// --- layout -------------------------------------------------------------------------------------

TEST(VegtableLayout, TerrestrialTableWithFourHeaderRowsAndTenPlots)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    const TStringGrid &g = t.State.Vegtable;

    // 16 fixed columns plus 10 plot columns. ColToPlotIndex maps the first plot column 16 to plot
    // 0 and the last, 25, to plot 9.
    EXPECT_EQ(g.ColCount(), 26);
    EXPECT_EQ(t.FirstPlotCol, 16);
    EXPECT_EQ(t.State.ColToPlotIndex(16), 0u);
    EXPECT_EQ(t.State.ColToPlotIndex(25), 9u);
    // Rows run 4 header rows, 6 factor rows, 1 state row, and then one row per species. The 11
    // rows above the species are all fixed.
    EXPECT_EQ(g.RowCount(), 11 + 3);
    EXPECT_EQ(g.FixedRows, 11);
    EXPECT_EQ(g.FixedCols, 16);
    EXPECT_EQ(t.StateRow, 10);

    // The merged caption over the value and weight columns.
    ASSERT_NE(g.Attr(2, 0), nullptr);
    // The caption spans all 2*P value and weight columns and the H header rows. Its text starts
    // with four line breaks.
    EXPECT_EQ(g.Attr(2, 0)->SpanCols, 12);
    EXPECT_EQ(g.Attr(2, 0)->SpanRows, 4);
    EXPECT_EQ(g.Cells(2, 0), QStringLiteral("\n\n\n\nIndicatiewaarden en gewichten"));

    // Header and plot-value labels, each merged with the Dutch-name column.
    for (int r = 0; r < 10; ++r) {
        // Rows 0..9 (headers and factor rows) merge the scientific and Dutch name columns. The
        // state row at 10 gets no attribute.
        ASSERT_NE(g.Attr(14, r), nullptr) << r;
        EXPECT_EQ(g.Attr(14, r)->SpanCols, 2) << r;
    }
    EXPECT_EQ(g.Attr(14, 10), nullptr);
    EXPECT_EQ(g.Cells(14, 0), QStringLiteral("Kop 0"));
    EXPECT_EQ(g.Cells(14, 3), QStringLiteral("Kop 3"));
    EXPECT_EQ(g.Cells(14, 4), t.State.FEcoParams.Items(0).CaptionShort);
    EXPECT_EQ(g.Cells(14, 9), t.State.FEcoParams.Items(5).CaptionShort);

    // Rotated captions from row H over the plot-value rows and the state row.
    for (int c = 2; c <= 13; ++c) {
        const TCellAttr *a = g.Attr(c, 4);
        ASSERT_NE(a, nullptr) << c;
        // Each rotated caption starts at row H and spans the 6 factor rows plus the state row, 7
        // in all.
        EXPECT_EQ(a->SpanRows, 7) << c;
        EXPECT_EQ(a->Rotation, 90) << c;
    }
    EXPECT_EQ(g.Cells(2, 4), t.State.FEcoParams.Items(0).CaptionShort + " - ind.");
    EXPECT_EQ(g.Cells(3, 4), t.State.FEcoParams.Items(0).CaptionShort + " - gew.");
    EXPECT_EQ(g.Cells(13, 4), t.State.FEcoParams.Items(5).CaptionShort + " - gew.");

    // Widths: factors 0..2 selected on loading, 3..5 not.
    EXPECT_EQ(g.ColWidth(0), 16);
    // Column 1, the species index, has width zero, so it takes no space on screen.
    EXPECT_EQ(g.ColWidth(1), 0);
    // Selected factors 0..2 occupy columns 2..7 at width 40. Unselected factors 3..5 occupy
    // columns 8..13 at width zero, and their factor rows get height zero.
    for (int c = 2; c <= 7; ++c)
        EXPECT_EQ(g.ColWidth(c), 40) << c;
    for (int c = 8; c <= 13; ++c)
        EXPECT_EQ(g.ColWidth(c), 0) << c;
    EXPECT_EQ(g.ColWidth(14), 200);
    EXPECT_EQ(g.ColWidth(15), 150);
    EXPECT_EQ(g.RowHeight(0), 22);
    EXPECT_EQ(g.RowHeight(10), 22);
    EXPECT_EQ(g.RowHeight(11), 22);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g.RowHeight(4 + i), i < 3 ? 20 : 0) << i;

    // The side grid has two columns: a 200-wide label column and a 40-wide value column.
    EXPECT_EQ(t.State.Plot.ColCount(), 2);
    EXPECT_EQ(t.State.Plot.ColWidth(0), 200);
    EXPECT_EQ(t.State.Plot.ColWidth(1), 40);
}

TEST(VegtableLayout, ColumnsBeforeThePlotsHaveNoPlotIndex)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 1);
    // Column 15 is the last fixed column. Any column left of 16, including a negative one, throws
    // rather than returning a plot index.
    EXPECT_THROW(t.State.ColToPlotIndex(15), std::out_of_range);
    EXPECT_THROW(t.State.ColToPlotIndex(0), std::out_of_range);
    EXPECT_THROW(t.State.ColToPlotIndex(-1), std::out_of_range);
}

TEST(VegtableLayout, RebuildingForAnotherEcosystemLeavesNothingBehind)
{
    // An aquatic project has 8 factors, so with 3 header rows its label column is 2*8+2 = 18.
    TProject t(TEcoSystem::esAquatisch, 3, 12, 2);
    ASSERT_NE(t.State.Vegtable.Attr(18, 0), nullptr); // aquatic label column, merged

    // The same state opens a terrestrial project: column 18 is now a plot column.
    TProjectState &s = t.State;
    // FZQHeaderRows stays 3, so the terrestrial rebuild has R = 3+6+1 = 10. Its plot columns start
    // at 16, which makes column 18 plot 2.
    s.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    s.FParamCount = 6;
    s.FTableHeaderRows = uint8_t(3 + 6 + 1);
    s.BuildTableHeaders();
    EXPECT_EQ(s.Vegtable.ColCount(), 16 + 12);
    // The merge and text left at column 18 by the aquatic layout must be gone, or plot 2 would
    // draw as a label.
    EXPECT_EQ(s.Vegtable.Attr(18, 0), nullptr);
    EXPECT_EQ(s.Vegtable.Attr(18, 1), nullptr);
    EXPECT_TRUE(s.Vegtable.Cells(18, 0).isEmpty());
    EXPECT_EQ(s.Vegtable.Attr(2, 0)->SpanCols, 12);
}

TEST(VegtableLayout, SpeciesRowsLeaveTheCoversToTheProvider)
{
    TProject t(TEcoSystem::esTerrestrisch, 2, 50, 4);
    TStringGrid &g = t.State.Vegtable;
    QString cover = QStringLiteral("7");
    // The provider answers for every cover cell at or below row R in a plot column. Cells that
    // were written keep their own text.
    g.SetCellProvider([&cover, &t](int col, int row, QString &text) {
        if (col < t.FirstPlotCol || row < t.R)
            return false;
        text = cover;
        return true;
    });
    const int row = t.Row(1);
    // Writing column 30 must not store the columns before it. Changing the provider's answer
    // afterwards shows that column 29 still asks the provider.
    g.SetCells(t.Col(30), row, QStringLiteral("3")); // one cover written by hand
    cover = QStringLiteral("9");
    // A dense row would have frozen the provider's earlier answer into columns before 30.
    EXPECT_EQ(g.Cells(t.Col(29), row), QStringLiteral("9"));
    EXPECT_EQ(g.Cells(t.Col(30), row), QStringLiteral("3"));
}

// --- the shown site factors --------------------------------------------------------------------

TEST(VegtableFactors, DeselectingAndReselectingAFactor)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    TStringGrid &g = t.State.Vegtable;

    // Factor 2's value and weight columns are 2+2*2 = 6 and 7, and its factor row is H+2.
    t.State.chkGrpTerrestrischChange(2, false); // "GVG - landelijk"
    EXPECT_FALSE(t.State.FEcoParams.Items(2).Selected);
    EXPECT_FALSE(t.State.Controls.Terrestrisch[2]);
    EXPECT_EQ(g.ColWidth(6), 0);
    EXPECT_EQ(g.ColWidth(7), 0);
    EXPECT_EQ(g.RowHeight(t.H + 2), 0);
    EXPECT_FALSE(t.State.Controls.StatsSpecies.Visible[2]);
    // A single deselection raises ControlsChanged exactly once.
    EXPECT_EQ(t.ControlsChanged, 1);

    t.State.chkGrpTerrestrischChange(2, true);
    EXPECT_EQ(g.ColWidth(6), 40);
    EXPECT_EQ(g.ColWidth(7), 40);
    EXPECT_EQ(g.RowHeight(t.H + 2), 20);
    EXPECT_TRUE(t.State.Controls.StatsSpecies.Visible[2]);
    // Reselecting restores the tab caption: the factor's full caption padded with one space on
    // each side.
    EXPECT_EQ(t.State.Controls.StatsSpecies.Captions[2],
              " " + t.State.FEcoParams.Items(2).Caption + " ");
}

TEST(VegtableFactors, NothingShownWhileControlsAreNotUpdated)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    // With FUpdateControls off, the handler still records the selection but leaves widths, tabs
    // and the hook untouched.
    t.State.FUpdateControls = false;
    t.State.chkGrpTerrestrischChange(0, false);
    EXPECT_FALSE(t.State.FEcoParams.Items(0).Selected);
    EXPECT_EQ(t.State.Vegtable.ColWidth(2), 40);
    EXPECT_TRUE(t.State.Controls.StatsSpecies.Visible[0]);
    EXPECT_EQ(t.ControlsChanged, 0);
}

TEST(VegtableFactors, NoFactorSelectedHidesEveryTab)
{
    // A shapefile is given, so the map tabs would otherwise be visible. Their hiding here comes
    // from having no factor selected.
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2, QStringLiteral("kaart.shp"));
    for (int j = 0; j < 3; ++j)
        t.State.chkGrpTerrestrischChange(j, false);
    const TSiteFactorControls &c = t.State.Controls;
    for (const TSiteFactorControls::TTabs *tabs : {&c.StatsSpecies, &c.StatsVegtypes, &c.Maps}) {
        for (int i = 0; i < TSiteFactorControls::TabCount; ++i)
            EXPECT_FALSE(tabs->Visible[size_t(i)]) << i;
        // Active is -1 when no tab is visible, for the statistics tabs and the map tabs alike.
        EXPECT_EQ(tabs->Active, -1);
    }
}

TEST(VegtableFactors, FirstSelectedFactorIsTheActiveTab)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2, QStringLiteral("kaart.shp"));
    t.State.chkGrpTerrestrischChange(0, false);
    t.State.chkGrpTerrestrischChange(1, false);
    // Active is the lowest selected factor. Selecting factor 5 afterwards makes tab 5 visible but
    // leaves Active at 2.
    EXPECT_EQ(t.State.Controls.StatsSpecies.Active, 2);
    EXPECT_EQ(t.State.Controls.StatsVegtypes.Active, 2);
    EXPECT_EQ(t.State.Controls.Maps.Active, 2);
    t.State.chkGrpTerrestrischChange(5, true);
    EXPECT_TRUE(t.State.Controls.Maps.Visible[5]);
    EXPECT_EQ(t.State.Controls.StatsSpecies.Active, 2);
}

TEST(VegtableFactors, PagesFollowHeaderRowsAndMap)
{
    struct TCase
    {
        int HeaderRows;
        const char *Shapefile;
        bool Vegtypes, Maps;
    };
    // One header row hides the vegetation-type statistics page. The maps page shows only in the
    // case with a shapefile and three header rows; one header row hides it even with a shapefile.
    const TCase cases[] = {
        {1, "", false, false},
        {1, "kaart.shp", false, false},
        {2, "", true, false},
        {3, "kaart.shp", true, true},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(std::to_string(tc.HeaderRows) + " header rows, shapefile '" + tc.Shapefile + "'");
        TProject t(TEcoSystem::esTerrestrisch, tc.HeaderRows, 5, 1, QString::fromUtf8(tc.Shapefile));
        const TSiteFactorControls &c = t.State.Controls;
        EXPECT_TRUE(c.StatsSpeciesPageVisible);
        EXPECT_EQ(c.StatsVegtypesPageVisible, tc.Vegtypes);
        EXPECT_EQ(c.MapsPageVisible, tc.Maps);
        // The statistics tabs follow the factors; the map tabs only with a map.
        EXPECT_TRUE(c.StatsSpecies.Visible[0]);
        EXPECT_TRUE(c.StatsVegtypes.Visible[0]);
        const bool hasMap = *tc.Shapefile != '\0';
        // Map tabs depend on the shapefile alone, even when the maps page itself is hidden. The
        // case with one header row and a shapefile shows this.
        EXPECT_EQ(c.Maps.Visible[0], hasMap);
        EXPECT_EQ(c.Maps.Active, hasMap ? 0 : -1);
    }
}

TEST(VegtableFactors, AquaticProjectUsesEightTabsAndPoreWaterIsFactorSeven)
{
    TProject t(TEcoSystem::esAquatisch, 3, 6, 2, QStringLiteral("kaart.shp"));
    ASSERT_EQ(t.P, 8);
    TStringGrid &g = t.State.Vegtable;
    // With 8 factors, factor 7 owns columns 2+2*7 = 16 and 17. It is not selected on loading.
    EXPECT_EQ(g.ColWidth(16), 0);
    EXPECT_EQ(g.ColWidth(17), 0);

    // Item 0 of the second aquatic group selects factor 7, so the group index is not the factor
    // index.
    t.State.chkGrpAquatisch2Change(0, true); // " Poriewater ": "P-totaal (µmol/l)"
    EXPECT_TRUE(t.State.FEcoParams.Items(7).Selected);
    EXPECT_TRUE(t.State.Controls.Aquatisch2[0]);
    EXPECT_EQ(g.ColWidth(16), 40);
    EXPECT_EQ(g.ColWidth(17), 40);
    EXPECT_EQ(g.RowHeight(t.H + 7), 20);
    for (int i = 0; i < TSiteFactorControls::TabCount; ++i) {
        // Tabs 0..2 come from the loaded selection and tab 7 from the new one. Any other tab up to
        // TabCount stays hidden in both tab sets.
        const bool shown = i < 3 || i == 7;
        EXPECT_EQ(t.State.Controls.StatsSpecies.Visible[size_t(i)], shown) << i;
        EXPECT_EQ(t.State.Controls.Maps.Visible[size_t(i)], shown) << i;
    }
    // Tabs beyond the factor list keep no caption.
    EXPECT_TRUE(t.State.Controls.StatsSpecies.Captions[8].isEmpty());

    // " Oppervlaktewater " item 6 is "pH-veld", factor 6.
    t.State.chkGrpAquatisch1Change(6, true);
    EXPECT_TRUE(t.State.FEcoParams.Items(6).Selected);
    EXPECT_EQ(g.ColWidth(14), 40);
}

TEST(VegtableFactors, DefaultParametersCheckTheFirstThreeItems)
{
    // A bare state with no fixture: no grid has been built and no table fields are set apart from
    // the factor count.
    TProjectState s;
    s.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    s.FParamCount = 6;
    // Left over from an earlier project: items 0..2 off, item 3 on.
    s.Controls.Terrestrisch = {false, false, false, true, false, false};
    s.FEcoParams.Items(3).Selected = true;
    int changed = 0;
    s.Hooks.ControlsChanged = [&] { ++changed; };

    // SetDefaultParameters resets the group to its first three items and clears Selected on every
    // other factor, here factor 3. It turns FUpdateControls on and fires ControlsChanged once.
    s.SetDefaultParameters();
    EXPECT_EQ(s.Controls.Terrestrisch, (std::vector<bool>{true, true, true, false, false, false}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.FEcoParams.Items(i).Selected, i < 3) << i;
    EXPECT_TRUE(s.FUpdateControls);
    EXPECT_EQ(changed, 1);
    // The columns are shown later, when the table is built.
    EXPECT_EQ(s.Vegtable.ColCount(), 0);
}

TEST(VegtableFactors, DefaultParametersOfAnAquaticProject)
{
    TProjectState s;
    s.FEcoParams.Load(TEcoSystem::esAquatisch);
    s.FParamCount = 8;
    s.Controls.Aquatisch1 = {false, true, false, false, true, false, false};
    // Leftovers in both aquatic groups and in the terrestrial group. Defaults must reset both
    // aquatic groups and leave the terrestrial one alone.
    s.Controls.Aquatisch2 = {true};
    s.FEcoParams.Items(4).Selected = true;
    s.FEcoParams.Items(7).Selected = true;
    s.Controls.Terrestrisch = {false, false, false, false, false, true};

    s.SetDefaultParameters();
    EXPECT_EQ(s.Controls.Aquatisch1, (std::vector<bool>{true, true, true, false, false, false, false}));
    // The second aquatic group's only item, factor 7, is switched off.
    EXPECT_EQ(s.Controls.Aquatisch2, (std::vector<bool>{false}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.FEcoParams.Items(i).Selected, i < 3) << i;
    // The terrestrial group is not an aquatic project's business.
    EXPECT_TRUE(s.Controls.Terrestrisch[5]);
    EXPECT_TRUE(s.FUpdateControls);
}

// --- clicks -------------------------------------------------------------------------------------

TEST(VegtableClick, StateRowTogglesThePlotTwice)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    TProjectState &s = t.State;
    const int col = t.Col(0);
    // Every cell of the column changes its look, so a view must hear about the whole column.
    std::vector<std::pair<int, int>> told;
    // The listener records each change notice. Column -1 or row -1 in a notice stands for a whole
    // row or column.
    s.Vegtable.SetChangeListener([&told](int c, int r) { told.emplace_back(c, r); });

    // Clicking a plot's state cell toggles that plot's deleted flag and marks the project changed.
    // The look of the whole column then follows from the flag.
    s.VegtableClickCell(t.StateRow, col);
    EXPECT_NE(std::find(told.begin(), told.end(), std::make_pair(col, -1)), told.end());
    EXPECT_TRUE(s.FDeletedPlots[0]);
    EXPECT_TRUE(s.FChanged);
    ASSERT_NE(s.Vegtable.Attr(col, t.StateRow), nullptr);
    EXPECT_EQ(s.Vegtable.Attr(col, t.StateRow)->ImageIndex, TProjectState::ImagePlotDeleted);
    EXPECT_EQ(s.Vegtable.Attr(col, t.StateRow)->Alignment, 2);
    // Header, factor, caption and species rows of a deleted plot all draw grey with
    // strike-through. The neighbouring plot is unaffected.
    for (int row : {0, 1, t.H, t.Row(0), t.Row(2)}) {
        const TVegtableCellLook look = s.VegtableGetCellLook(col, row);
        EXPECT_TRUE(look.HasFontColor) << row;
        EXPECT_EQ(look.FontColor, Gray) << row;
        EXPECT_TRUE(look.FontStyle & fsStrikeOut) << row;
    }
    EXPECT_FALSE(s.VegtableGetCellLook(t.Col(1), t.Row(0)).FontStyle & fsStrikeOut);

    s.FChanged = false;
    // A second click restores the plot and the in-use icon but still marks the project changed.
    // The look drops the colour altogether rather than keeping grey.
    s.VegtableClickCell(t.StateRow, col);
    EXPECT_FALSE(s.FDeletedPlots[0]);
    EXPECT_TRUE(s.FChanged);
    EXPECT_EQ(s.Vegtable.Attr(col, t.StateRow)->ImageIndex, TProjectState::ImagePlotInUse);
    const TVegtableCellLook look = s.VegtableGetCellLook(col, t.Row(0));
    EXPECT_FALSE(look.FontStyle & fsStrikeOut);
    EXPECT_FALSE(look.HasFontColor);
}

TEST(VegtableClick, ClicksOutsideThePlotsChangeNothing)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    struct TCase
    {
        const char *Name;
        int Row, Col;
    };
    // Each case lies outside the plot columns, outside the grid, or on row 0 of a plot. None may
    // toggle a plot, mark a change or touch the side panel.
    const TCase cases[] = {
        {"row 0 of a plot", 0, t.Col(2)},
        {"species name", t.Row(1), t.LabelCol},
        {"state row, value column", t.StateRow, 5},
        {"state row, name column", t.StateRow, t.LabelCol + 1},
        {"plot-value row, label", t.H + 1, t.LabelCol},
        {"beyond the last column", t.StateRow, 26},
        {"beyond the last row", t.Row(3), t.Col(0)},
    };
    // The cases share one fixture, so each must leave the state as it found it for the next check
    // to mean anything.
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        t.State.VegtableClickCell(tc.Row, tc.Col);
        EXPECT_EQ(t.State.FDeletedPlots, std::vector<bool>(10, false));
        EXPECT_FALSE(t.State.FChanged);
        EXPECT_EQ(t.Opened, 0);
        EXPECT_EQ(t.Closed, 0);
    }
}

TEST(VegtableClick, HeaderRowsOpenTheSideGridAndCoversCloseIt)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    // Row 1 lies between row 0 and the state row, so the click opens the side panel and fills the
    // Plot grid with plot 4, whose number is 5.
    t.State.VegtableClickCell(1, t.Col(4));
    EXPECT_EQ(t.Opened, 1);
    EXPECT_EQ(t.State.Plot.Cells(1, 0), QStringLiteral("5")); // plot number of plot 4
    // Factor 5 is unselected, so its row has height zero, yet a click there still opens the panel.
    t.State.VegtableClickCell(t.H + 5, t.Col(4)); // a hidden plot-value row still counts
    EXPECT_EQ(t.Opened, 2);
    // A click on a cover cell closes the panel without opening it again, and no click here marks
    // the project changed.
    t.State.VegtableClickCell(t.Row(0), t.Col(4));
    EXPECT_EQ(t.Closed, 1);
    EXPECT_EQ(t.Opened, 2);
    EXPECT_FALSE(t.State.FChanged);
}

TEST(VegtableClick, ShowPlotListsThePlotsSpecies)
{
    struct TCase
    {
        const char *Name;
        int Present;
    };
    const TCase cases[] = {{"five species", 5}, {"no species", 0}, {"more species than 300 rows", 320}};
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        // At least 8 species, and 3 more than are present, so the gaps in rows 2..4 and the last
        // present row fit in the grid.
        TProject t(TEcoSystem::esTerrestrisch, 4, 10, uint16_t(std::max(8, tc.Present + 3)));
        TProjectState &s = t.State;
        const int col = t.Col(3);
        s.Vegtable.SetCells(col, 1, QStringLiteral("ZA12"));
        s.Vegtable.SetCells(col, t.H, QStringLiteral("5.2"));
        // Present species in rows 0, 1, 5, 6, 7 ...; the rows between leave the cell empty.
        for (int n = 0; n < tc.Present; ++n)
            s.Vegtable.SetCells(col, t.Row(n + (n >= 2 ? 3 : 0)), QString::number(10 + n));

        // ShowPlot copies the header and factor rows of the plot column and then lists only
        // species whose cover cell is non-empty. The list is not cut off at 300.
        s.ShowPlot(col);
        const TStringGrid &p = s.Plot;
        EXPECT_EQ(p.FixedRows, 11);
        EXPECT_EQ(p.RowCount(), 11 + tc.Present);
        EXPECT_EQ(p.Cells(0, 0), QStringLiteral("Kop 0"));
        // Row 0 of the side grid shows the plot number from the table, 4 for the fourth plot
        // column.
        EXPECT_EQ(p.Cells(1, 0), QStringLiteral("4"));
        EXPECT_EQ(p.Cells(1, 1), QStringLiteral("ZA12"));
        EXPECT_EQ(p.Cells(0, t.H), s.FEcoParams.Items(0).CaptionShort);
        EXPECT_EQ(p.Cells(1, t.H), QStringLiteral("5.2"));
        EXPECT_EQ(p.RowHeight(t.H), 20);
        EXPECT_EQ(p.RowHeight(t.H + 4), 0); // factor 4 not shown
        // The state row is left blank in the side grid.
        EXPECT_TRUE(p.Cells(0, t.StateRow).isEmpty());
        EXPECT_TRUE(p.Cells(1, t.StateRow).isEmpty());
        if (tc.Present > 0) {
            EXPECT_EQ(p.Cells(0, 11), QStringLiteral("Species 0"));
            EXPECT_EQ(p.Cells(1, 11), QStringLiteral("10"));
            // The third listed species lands at side row 11+2 = 13. Its table row is 2+3 = 5, so
            // it shows species 5.
            EXPECT_EQ(p.Cells(0, 13), QStringLiteral("Species 5"));
            EXPECT_EQ(p.Cells(1, 11 + tc.Present - 1), QString::number(10 + tc.Present - 1));
        }
    }
}

TEST(VegtableClick, ShowPlotEmptiesTheSideGridFirst)
{
    // With H = 2 and P = 6, R = 9. Plot 0 has six species, and plot 1 has only species 4.
    TProject t(TEcoSystem::esTerrestrisch, 2, 4, 6);
    TProjectState &s = t.State;
    for (int n = 0; n < 6; ++n)
        s.Vegtable.SetCells(t.Col(0), t.Row(n), QStringLiteral("1"));
    s.Vegtable.SetCells(t.Col(1), t.Row(4), QStringLiteral("2"));
    s.ShowPlot(t.Col(0));
    // Styling a row that only the earlier plot filled. Showing plot 1 must shrink the grid to R+1
    // rows rather than keep the earlier plot's rows.
    s.Plot.EditAttr(1, t.R + 3).FontStyle = fsBold;
    s.ShowPlot(t.Col(1));
    EXPECT_EQ(s.Plot.RowCount(), t.R + 1);
    EXPECT_EQ(s.Plot.Cells(0, t.R), QStringLiteral("Species 4"));
    // The rebuild also restores the label column's width.
    EXPECT_EQ(s.Plot.ColWidth(0), 200);
}

// --- edits --------------------------------------------------------------------------------------

TEST(VegtableEdit, EditorTypes)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    struct TCase
    {
        int Col, Row;
        TVegtableEditor Editor;
    };
    // Only the value and weight columns 2..13 get the Float editor, and only at row 3 (one above
    // the factor rows) and the species rows. Row 2, the names, plot columns and the row past the
    // last species all get Default.
    const TCase cases[] = {
        {2, 3, TVegtableEditor::Float},       {13, t.Row(2), TVegtableEditor::Float},
        {2, 2, TVegtableEditor::Default},     {14, t.Row(0), TVegtableEditor::Default},
        {1, t.Row(0), TVegtableEditor::Default}, {t.Col(0), t.Row(0), TVegtableEditor::Default},
        {2, t.Row(3), TVegtableEditor::Default},
    };
    for (const TCase &tc : cases)
        EXPECT_EQ(t.State.VegtableGetEditorType(tc.Col, tc.Row), tc.Editor) << tc.Col << "," << tc.Row;
}

TEST(VegtableEdit, OnlyValuesAndWeightsOfSpeciesInEditMode)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    struct TCase
    {
        const char *Name;
        int Col, Row;
        bool Editable;
    };
    const TCase cases[] = {
        {"first value", 2, t.Row(0), true},
        {"last weight", 13, t.Row(2), true},
        {"species number", 0, t.Row(0), false},
        {"species index", 1, t.Row(0), false},
        {"scientific name", 14, t.Row(0), false},
        {"Dutch name", 15, t.Row(0), false},
        {"cover", t.Col(0), t.Row(0), false},
        {"state row", 2, t.StateRow, false},
        {"rotated caption", 2, t.H, false},
        {"plot value", t.Col(0), t.H, false},
        {"beyond the rows", 2, t.Row(3), false},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        // Edit mode is checked first. With it off, no cell is editable, whatever its place.
        t.State.EditMode = false;
        EXPECT_FALSE(t.State.VegtableCellEditable(tc.Col, tc.Row));
        t.State.EditMode = true;
        EXPECT_EQ(t.State.VegtableCellEditable(tc.Col, tc.Row), tc.Editable);
    }
}

TEST(VegtableEdit, ValidationKeepsTheTypedTextAndIgnoresOtherCells)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    TProjectState &s = t.State;
    s.EditMode = true;
    const struct
    {
        int Col, Row;
    } others[] = {{14, t.Row(0)}, {t.Col(0), t.Row(0)}, {2, t.H}, {1, t.Row(1)}, {2, t.Row(3)}};
    for (const auto &cell : others) {
        EXPECT_NO_THROW(s.VegtableCellValidate(cell.Col, cell.Row)) << cell.Col << "," << cell.Row;
        EXPECT_FALSE(s.FChanged) << cell.Col << "," << cell.Row;
    }
    s.Vegtable.SetCells(2, t.Row(1), QStringLiteral("4.50"));
    // Validation leaves the typed text as typed: "4.50" is not reformatted and an empty weight
    // stays empty.
    s.VegtableCellValidate(2, t.Row(1));
    EXPECT_EQ(s.Vegtable.Cells(2, t.Row(1)), QStringLiteral("4.50"));
    s.Vegtable.SetCells(3, t.Row(1), QString());
    s.VegtableCellValidate(3, t.Row(1));
    EXPECT_EQ(s.Vegtable.Cells(3, t.Row(1)), QString());
}

// --- look ---------------------------------------------------------------------------------------

TEST(VegtableLook, FixedValuesAreMaroonBoldAndUnderlinedWhenChanged)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    TProjectState &s = t.State;
    // Column 4 is factor 1's value. Species 0 is fixed and equal to its reference, species 1 is
    // fixed but differs, and species 2 differs but is not fixed.
    t.Ref(0, 1) = t.Work(0, 1) = TIndicator{5.5f, 33, true};
    t.Ref(1, 1) = TIndicator{5.5f, 33, true};
    t.Work(1, 1) = TIndicator{6.0f, 33, true};
    t.Work(2, 1) = TIndicator{6.0f, 33, false};

    struct TCase
    {
        const char *Name;
        int Species;
        bool Maroon;
        uint8_t Style;
    };
    const TCase cases[] = {
        {"fixed as in the reference", 0, true, fsBold},
        {"fixed, differs from the reference", 1, true, fsBold | fsUnderline},
        {"not fixed", 2, false, 0},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        // Fixed values draw maroon and bold, and a difference from the reference adds an
        // underline. A value that is not fixed gets neither, even when it differs.
        const TVegtableCellLook look = s.VegtableGetCellLook(4, t.Row(tc.Species)); // value of factor 1
        EXPECT_EQ(look.HasFontColor, tc.Maroon);
        if (tc.Maroon) {
            EXPECT_EQ(look.FontColor, clMaroon);
        }
        EXPECT_EQ(look.FontStyle, tc.Style);
        EXPECT_EQ(look.Alignment, 2);
    }
}

TEST(VegtableLook, WeightsAreGreyAndUnderlinedWhenChanged)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    TProjectState &s = t.State;
    // Column 3 is factor 0's weight. Species 1's weight 12 differs from the reference 33, while
    // species 0 keeps 33.
    t.Work(1, 0).Weight = 12;
    TVegtableCellLook same = s.VegtableGetCellLook(3, t.Row(0));
    EXPECT_TRUE(same.HasFontColor);
    EXPECT_EQ(same.FontColor, GrayText);
    EXPECT_EQ(same.FontStyle, 0);
    TVegtableCellLook changed = s.VegtableGetCellLook(3, t.Row(1));
    EXPECT_EQ(changed.FontColor, GrayText);
    // Every weight draws in the grey text colour, and changed ones are underlined as well.
    EXPECT_EQ(changed.FontStyle, fsUnderline);
    // The rotated caption's rows hold no species index.
    EXPECT_FALSE(s.VegtableGetCellLook(3, t.H).HasFontColor);
}

TEST(VegtableLook, SpeciesNumbersVanishAndPlotValuesAreMaroon)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    TProjectState &s = t.State;
    // Species numbers draw in white, so they are invisible on a white cell. When the cell has its
    // own colour, the number takes that colour instead.
    const TVegtableCellLook number = s.VegtableGetCellLook(0, t.Row(0));
    EXPECT_TRUE(number.HasFontColor);
    EXPECT_EQ(number.FontColor, clWhite);
    s.Vegtable.EditAttr(0, t.Row(1)).HasColor = true;
    s.Vegtable.EditAttr(0, t.Row(1)).Color = clYellow;
    EXPECT_EQ(s.VegtableGetCellLook(0, t.Row(1)).FontColor, clYellow);

    for (int i = 0; i < t.P; ++i) {
        // Every factor row of a plot column draws maroon, selected or not. The state row and the
        // cover rows do not.
        const TVegtableCellLook value = s.VegtableGetCellLook(t.Col(2), t.H + i);
        EXPECT_TRUE(value.HasFontColor);
        EXPECT_EQ(value.FontColor, clMaroon);
    }
    EXPECT_FALSE(s.VegtableGetCellLook(t.Col(2), t.StateRow).HasFontColor);
    EXPECT_FALSE(s.VegtableGetCellLook(t.Col(2), t.Row(0)).HasFontColor);
}

TEST(VegtableLook, FactorColourIsTheBackgroundOnlyWhenOneIsGiven)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    TProjectState &s = t.State;
    EXPECT_FALSE(s.VegtableGetCellLook(2, t.Row(0)).HasBackground);
    // Giving factor 1 a colour sets the background of both its columns (4 and 5) in rows 1, H and
    // the species rows, but not in row 0 or in factor 2's columns.
    s.FEcoParams.Items(1).Color = clYellow;
    for (int col : {4, 5}) {
        for (int row : {1, t.H, t.Row(1)}) {
            const TVegtableCellLook look = s.VegtableGetCellLook(col, row);
            EXPECT_TRUE(look.HasBackground) << col << "," << row;
            EXPECT_EQ(look.Background, clYellow);
        }
    }
    EXPECT_FALSE(s.VegtableGetCellLook(4, 0).HasBackground);
    EXPECT_FALSE(s.VegtableGetCellLook(6, t.Row(1)).HasBackground);
}

TEST(VegtableLook, NothingChangesWhileTheValuesAreLoading)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 3);
    TProjectState &s = t.State;
    t.Work(0, 0).Fixed = true;
    s.FDeletedPlots[0] = true;
    // While the working list is shorter than the reference list, the look query adds no colour or
    // style anywhere. This holds for fixed values, weights, species numbers, deleted plots and
    // plot values alike.
    s.FSpeciesIndicatorsUDF.pop_back(); // the working list is still being built
    for (const auto &cell : {std::pair<int, int>{2, t.Row(0)}, {3, t.Row(0)}, {0, t.Row(0)},
                             {t.Col(0), t.Row(0)}, {t.Col(1), t.H}}) {
        const TVegtableCellLook look = s.VegtableGetCellLook(cell.first, cell.second);
        EXPECT_FALSE(look.HasFontColor) << cell.first << "," << cell.second;
        EXPECT_EQ(look.FontStyle, 0);
    }
    // Alignment is not part of the colours.
    EXPECT_EQ(s.VegtableGetCellLook(2, t.Row(0)).Alignment, 2);
    // Once the lists are the same length again, colouring returns.
    s.FSpeciesIndicatorsUDF.push_back(s.FSpeciesIndicatorsOrig.back());
    EXPECT_TRUE(s.VegtableGetCellLook(2, t.Row(0)).HasFontColor);
}

TEST(VegtableLook, IndexesOutsideTheListsAreDrawnPlainly)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    TProjectState &s = t.State;
    // The species index is read from column 1, not from the row. Index 57 is past the 2-entry
    // lists, so the value cell gets no colour.
    s.Vegtable.SetCells(1, t.Row(1), QStringLiteral("57"));
    const TVegtableCellLook value = s.VegtableGetCellLook(2, t.Row(1));
    EXPECT_FALSE(value.HasFontColor);
    const TVegtableCellLook weight = s.VegtableGetCellLook(3, t.Row(1));
    // The weight still draws grey, but without an underline, since there is no record to compare.
    EXPECT_EQ(weight.FontColor, GrayText);
    EXPECT_EQ(weight.FontStyle, 0);
}

TEST(VegtableLook, Alignment)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    struct TCase
    {
        int Col, Row, Alignment;
        bool Bottom;
    };
    // Species numbers and names use alignment 0. Values, weights and plot columns use 2. Row H,
    // where the rotated captions and factor rows start, also aligns to the bottom.
    const TCase cases[] = {
        {0, t.Row(0), 0, false}, {1, t.Row(0), 0, false},  {2, t.Row(0), 2, false},
        {13, 0, 2, false},       {14, t.Row(0), 0, false}, {15, t.H, 0, true},
        {t.Col(0), 0, 2, false}, {t.Col(9), t.H, 2, true}, {4, t.H, 2, true},
    };
    for (const TCase &tc : cases) {
        const TVegtableCellLook look = t.State.VegtableGetCellLook(tc.Col, tc.Row);
        EXPECT_EQ(look.Alignment, tc.Alignment) << tc.Col << "," << tc.Row;
        EXPECT_EQ(look.AlignBottom, tc.Bottom) << tc.Col << "," << tc.Row;
    }
}

TEST(VegtableLook, SideGridShowsPlotValuesInMaroon)
{
    TProject t(TEcoSystem::esTerrestrisch, 4, 10, 2);
    // Rows 0..13 cover headers, factor rows, the state row and three rows beyond the species.
    for (int row = 0; row < 14; ++row) {
        for (int col = 0; col < 2; ++col) {
            const TVegtableCellLook look = t.State.PlotGetCellLook(col, row);
            // In the side grid only the value column's factor rows, H..H+P-1, draw maroon. Every
            // cell uses alignment 0.
            const bool maroon = col == 1 && row >= t.H && row < t.H + t.P;
            EXPECT_EQ(look.HasFontColor, maroon) << col << "," << row;
            if (maroon) {
                EXPECT_EQ(look.FontColor, clMaroon);
            }
            EXPECT_EQ(look.Alignment, 0);
        }
    }
}
