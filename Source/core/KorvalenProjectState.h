#pragma once
// The state of the open project: cover matrix, species indicator lists, plot and
// vegetation-type results, map elements, and the vegetation table grid. The main window owns
// exactly one; the batch run and the tests use it without any window.

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenCoverMatrix.h"
#include "KorvalenEcoParams.h"
#include "StringGrid.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TAbsentCoverTexts;
class TWorkbook;

// What the state asks of the window around it. Every hook may stay empty (batch runs, tests).
struct TStateHooks
{
    std::function<void()> ShowTablePage;     // make " Opnamentabel " the active page
    std::function<void()> LeaveEditMode;     // uncheck "Waarden aanpassen"
    std::function<void()> CloseSidePanel;    // collapse the side grid of the table page
    std::function<void()> OpenSidePanel;     // open it (splitter at its width minus 250)
    std::function<void(uint32_t plots, uint16_t species)> ShowCounts; // "%u opnamen", "%u soorten"
    std::function<void()> ControlsChanged;   // check groups, tabs or pages changed: refresh them
    // Width in pixels of a table text as the table draws it (bold, the widest way it is drawn);
    // without it a width of 6 pixels per character is assumed.
    std::function<int(const QString &text)> TextWidth;
    // The reference database is about to be used: a run that opens it on another thread waits
    // here until it is open.
    std::function<void()> WaitForDatabase;
};

// The on/off state of the site-factor check groups, the three tab controls that follow the site
// factors, and the statistics and map pages. The window shows what this says.
struct TSiteFactorControls
{
    static constexpr int TabCount = 14;
    std::vector<bool> Terrestrisch = std::vector<bool>(6, false); // chkGrpTerrestrisch
    std::vector<bool> Aquatisch1 = std::vector<bool>(7, false);   // chkGrpAquatisch1 " Oppervlaktewater "
    std::vector<bool> Aquatisch2 = std::vector<bool>(1, false);   // chkGrpAquatisch2 " Poriewater "
    struct TTabs
    {
        std::vector<bool> Visible = std::vector<bool>(TabCount, false);
        std::vector<QString> Captions = std::vector<QString>(TabCount);
        int Active = -1;
    };
    TTabs StatsSpecies, StatsVegtypes, Maps;
    bool StatsSpeciesPageVisible = false;
    bool StatsVegtypesPageVisible = false;
    bool MapsPageVisible = false;
};

// Editors the table offers for a cell.
enum class TVegtableEditor { Default, Float };

// How a table cell is drawn, derived from the state (not stored per cell).
struct TVegtableCellLook
{
    bool HasBackground = false;
    TColor Background = clWhite;
    bool HasFontColor = false;
    TColor FontColor = clBlack;
    uint8_t FontStyle = 0; // TFontStyle bits
    int Alignment = 0;     // 0 left, 1 right, 2 centre
    bool AlignBottom = false;
};

class TReferenceDatabase;
class TWorkerPool;
struct TSpeciesStatistics;

// Column and direction of a remembered sort.
struct TSortSettings
{
    uint8_t Column = 0;
    bool Descending = false;
};

class TProjectState
{
public:
    TProjectState();
    ~TProjectState();
    TProjectState(const TProjectState &) = delete;
    TProjectState &operator=(const TProjectState &) = delete;

    // --- project data -------------------------------------------------------------------
    TEcoParams FEcoParams{true};
    uint8_t FParamCount = 0;              // P, the number of site factors
    TCoverMatrix FData;                   // cover of species s in plot p, 0 = absent
    std::vector<bool> FDeletedPlots;      // plot p takes no part in any computation
    uint32_t FPlots = 0;
    uint16_t FSpecies = 0;                // number of species rows
    uint8_t FZQHeaderRows = 3;            // plot header rows at the top of the table
    uint8_t FTableHeaderRows = 0;         // first species row: FZQHeaderRows + P + 1
    uint8_t FHeaderDataRow = 1;           // header row the vegetation-type statistics group by
    QStringList FZQHeaders;               // names of the plot header rows
    uint16_t FRoundsDone = 0;             // rounds run since the species values were loaded
    std::vector<TIndicators> FPlotIndicators;           // one per plot, in plot order
    std::vector<TSpeciesIndicators> FSpeciesIndicatorsOrig; // reference values by species index
    std::vector<TSpeciesIndicators> FSpeciesIndicatorsUDF;  // working values by species index
    std::map<QString, TIndicators> FVegtypeIndicators;      // computed, by type code
    std::map<QString, TIndicators> FVegtypeIndicatorsUdf;   // entered by the user, by type code
    std::map<int, std::vector<TMapElement>> FMapElements;   // by polygon element id
    std::map<QString, QString> FLocalTypes;    // local type code -> name
    std::map<QString, QString> FNationalTypes; // national type code -> Dutch name
    std::map<QString, QString> FLocalNatTypes; // local type code -> "code - name" of the national type
    bool FChanged = false;
    QString FShapefile;
    QString FKeyField;
    int32_t FLandscapeIdx = -1;
    QString FKorvalenVegTable;
    TBatch FBatch;

    // The vegetation table: column 0 species number, 1 species index (hidden), 2 + 2i and
    // 3 + 2i value and weight of factor i, then the two name columns, plots from 2P + 4; rows:
    // plot header rows, one plot-value row per factor, the plot-state row, the species rows.
    TStringGrid Vegtable;

    // --- settings of the run, set from the window's controls (or the batch job) ----------
    int NumOfRounds = 100;              // "Aantal iteraties", 1..200
    bool NoFixedValueLastRound = false; // "Bij laatste iteratie vaste waarden negeren"
    // Threads for one round; 0 = one per core. The results do not depend on it.
    int Threads = 0;
    // Stretches of the file in which the species lines of a batch table are read side by side,
    // however small; 0 = as the table's size and the threads decide. Nor do the results.
    int TableStretches = 0;

    // --- the window around the state -----------------------------------------------------
    TStateHooks Hooks;
    TSiteFactorControls Controls;
    bool FUpdateControls = false;
    bool EditMode = false;               // "Waarden aanpassen" checked
    TStringGrid Plot;                    // the side grid: one plot
    int PlotCol = -1;                    // the table column the side grid shows; -1: none
    TReferenceDatabase *Database = nullptr; // not owned; set by the owner before loading

    // --- vegetation-table grid (layout, look, clicks) -------------------------------------
    static constexpr int ImagePlotInUse = 62;
    static constexpr int ImagePlotDeleted = 146;
    void BuildTableHeaders();
    void ShowParameterColumns();
    void SetDefaultParameters();
    // Check-group items: Selected of the item's site factor, then ShowParameterColumns.
    void chkGrpTerrestrischChange(int item, bool checked);
    void chkGrpAquatisch1Change(int item, bool checked);
    void chkGrpAquatisch2Change(int item, bool checked);
    // Plot index of a plot column; throws std::out_of_range before the plot columns.
    uint32_t ColToPlotIndex(int col) const;
    void ShowPlot(int aCol);
    void VegtableClickCell(int aRow, int aCol);
    // The end of an edit of a cell whose text already holds the typed text.
    void VegtableCellValidate(int aCol, int aRow);
    TVegtableEditor VegtableGetEditorType(int aCol, int aRow) const;
    bool VegtableCellEditable(int aCol, int aRow) const;
    TVegtableCellLook VegtableGetCellLook(int aCol, int aRow) const;
    TVegtableCellLook PlotGetCellLook(int aCol, int aRow) const;

    // --- project workbook, species and vegetation-type values -----------------------------
    // Reads sheets 1, 2 and 5 of the project workbook into the table and the state. A workbook
    // that cannot be read whole leaves nothing of itself behind and throws EKorvalenError with
    // the reason for the user.
    void LoadProjectTable(const QString &aFileName);
    // Whether the project workbook holds changes saved by the user (sheets 3 to 5: indicator
    // values, values per vegetation type, deleted plots), which rebuilding it from its sources
    // would throw away. False when it holds none or cannot be read.
    static bool HoldsSavedChanges(const QString &aFileName);
    void LoadSpeciesIndicators(bool aUserValues);
    void ReadUserSpeciesIndicators();
    void EditIndicatorCell(uint16_t aRow, uint16_t aCol);
    // "Waarden aanpassen" switched on or off.
    void chkEditClick(bool checked);
    void ClearSpeciesIndicatorsUDF();
    void ClearSpeciesIndicatorsOrig();
    void ReadUserVegtypeIndicators();

    // --- batch table and species statistics ---------------------------------------------
    // Reads a TAB-separated vegetation table (and an optional additional table) straight into
    // the table and the cover matrix.
    void ImportVegetationTable(const QString &aTable, const QString &aAddTable);
    TStringGrid StatSpeciesTable;
    TStringGrid StatSpeciesTablePlots;
    TSortSettings FSpeciesSortSettings;
    int StatsSpeciesTab = -1;            // active tab of the species statistics (a site factor)
    int StatSpeciesTableRow = 1;         // selected row of StatSpeciesTable
    // The chart window's ShowChart while that window exists; empty otherwise.
    std::function<void(uint16_t aRow)> OnShowSpeciesChart;
    void StatisticsSpecies();
    void ComputeSpeciesStatistics(int aIndex, uint8_t aParam, TSpeciesStatistics &aStats) const;
    // The statistics grid of site factor aTab (-1: none) as StatisticsSpecies builds it, into
    // any grid and without the side grid; only reads the state. With a pool the species are
    // computed on its threads, each by one thread, so the grid is the same whatever the count.
    void BuildStatisticsSpecies(TStringGrid &aGrid, int aTab, TWorkerPool *aPool = nullptr) const;
    void ShowStatSpeciesPlots(uint16_t aRow);

    // --- vegetation-type statistics -------------------------------------------------------
    // The plots grouped by their code in plot header row FHeaderDataRow, one row per code, and
    // the plots of the selected group with their species beside it.
    TStringGrid StatVegtypesTable;
    TStringGrid StatVegtypesTablePlots;
    TSortSettings FVegtypeSortSettings;
    int StatsVegtypesTab = -1;           // active tab of the vegetation-type statistics
    int StatVegtypesTableRow = 1;        // selected row of StatVegtypesTable
    // Sheet 4 of the project workbook has been read for a project without a map, where no
    // computation of the type values reads it; reset with the page's grids.
    bool FVegtypeUdfRead = false;
    void StatisticsVegtypes();
    void ShowStatVegtypePlots(uint16_t aRow);
    // Sum of the areas of the map elements of local type aCode, in hectares.
    double MapElementArea(const QString &aCode) const;
    // Empties both grids and forgets that sheet 4 was read (a project is closed or opened).
    void ClearVegtypeStatistics();

    // --- computation --------------------------------------------------------------------
    int PlotColumn(uint32_t plot) const { return 2 * FParamCount + 4 + int(plot); }
    int PlotValueRow(int factor) const { return FZQHeaderRows + factor; }
    int SpeciesRow(int n) const { return FTableHeaderRows + n; }

    // Fresh plot values: FPlots records with every factor missing.
    void InitPlotIndicators();
    // One round of both phases; aLastRound only in the last round of a run.
    void Iterate(bool aLastRound);
    // NumOfRounds rounds from fresh plot values, then the plot values into the table and the
    // vegetation-type values. Status, progress and cursor go through the interaction seam.
    void ExecuteRounds();
    // Wall time of the steps of the last ExecuteRounds, in seconds: building the plan of the run,
    // and the rounds.
    struct TRunTimes
    {
        double Plan = 0;
        double Rounds = 0;
    } LastRunTimes;
    // Writes the plot values into the plot-value rows, or empties those rows.
    void ShowPlotIndicators(bool aClear);
    // Vegetation-type values after a run.
    void ComputeVegtypeIndicators();

    // Text of a value in a table cell: whole numbers for factors 2 and 3, one decimal otherwise.
    static QString FormatFactorValue(int factor, double value);

    // The designed width of a plot column; the table widens a column whose texts need more.
    static constexpr int PlotColWidth = 35;
    // Widths of the value and weight columns of the shown site factors and of the plot columns:
    // the designed widths, or wider where their values need it (aquatic values in µmol/l run to
    // five digits and more).
    void FitValueColumns();
    // The width a value or weight column of a shown site factor needs for its species' values.
    int ValueColumnWidth(int aCol) const;

private:
    // The sheets of the project workbook, each throwing at the first fault.
    void ReadTableSheet(TWorkbook &workbook, TAbsentCoverTexts &absent);
    void ReadMapElementsSheet(TWorkbook &workbook);
    void ReadDeletedPlotsSheet(TWorkbook &workbook);
    // A text's width in a table cell, room around it included.
    int CellTextWidth(const QString &text) const;
};
