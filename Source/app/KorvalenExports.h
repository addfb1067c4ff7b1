#pragma once
// Exports of the open project's tables and statistics, and the files a batch run leaves beside
// its vegetation table T ("<naam>.csv"):
//
//   1  <naam>_Indicatiewaarden.csv           plot values, TAB-separated UTF-8
//   2  <naam>_Indicatorwaarden_Soorten.csv   species values, comma-separated, Windows-1252
//   3+ <naam>_Stats_<tab caption>.xlsx       species statistics of a site factor
//
// Only the ".csv" extension of T is replaced, so an output never lands on T, whatever the
// folder names hold. Interactive exports ask for a file through the interaction seam; cancelling
// writes nothing. Every file is written beside its target under a temporary name and renamed
// into place, so a failed export leaves no half-written file. Failures throw EKorvalenError.
//
// The exports only read the project state.

#include "KorvalenProjectState.h"
#include "Workbook.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>

// Captions of the species-statistics tabs of a batch run, in site-factor order. They name the
// statistics workbooks and the sheets of "Groepen.xlsx".
const QStringList &BatchStatisticsCaptions();

// The output names of a batch table. Throw EKorvalenError when the table does not end in ".csv".
QString BatchPlotValuesPath(const QString &table);
QString BatchSpeciesValuesPath(const QString &table);
QString BatchStatisticsPath(const QString &table, const QString &caption);

// "Groepen.xlsx" in the program folder, its name compared without regard to case; empty when
// there is none.
QString FindGroepenFile(const QString &applicationPath);

// The eleven ascending class bounds b0 .. b10 of one sheet of "Groepen.xlsx". Class k (1 .. 10)
// holds the values above b(k-1) up to and including bk.
struct TClassBounds
{
    std::array<double, 11> Bound{};
    QString FileName;
    QString SheetName;
};

// Reads cells A1 to A11 of the sheet named sheetName (compared without regard to case). A
// missing sheet, a cell that holds no number or bounds that do not ascend raise EKorvalenError
// naming the file and the sheet.
TClassBounds ReadClassBounds(const QString &fileName, const QString &sheetName);

// 0 for x at most b0, k for b(k-1) < x <= bk, 11 above b10.
uint8_t ClassOf(double x, const TClassBounds &bounds);

// What the exports need of the window around the state.
struct TExportContext
{
    QString ApplicationPath;        // program folder; "Groepen.xlsx" is looked for there
    QString Project;                // the open project's name (FProject)
    QString SaveFolder;             // where the save dialog starts; empty for the default
    QString ActivePageCaption;      // caption of the active page, e.g. " Statistiek soorten "
    QString StatsSpeciesTabCaption; // caption of the selected species-statistics tab
    // The site factor of the statistics grid being exported, whose plot values the class
    // grouping counts; -1: the state's selected tab.
    int StatsSpeciesFactor = -1;
};

class TKorvalenExports
{
public:
    TKorvalenExports(const TProjectState &state, TExportContext context);

    // A grid into a workbook from grid column aStartCol on. In a batch run the workbook of the
    // selected statistics tab is written beside the table; otherwise the user chooses the file
    // (aGridName containing "Plots", the side grids, adds "-opnamen" to the proposed name).
    // Returns the file written, empty when the user cancelled.
    QString ExportTable(const TStringGrid &aGrid, int aStartCol, const QString &aGridName = QString());
    // The workbook of ExportTable under aFileName. In a batch run with "Groepen.xlsx" present,
    // aSheetName selects the class bounds and the class columns are added.
    void ExportTableToWorkbook(const TStringGrid &aGrid, int aStartCol, const QString &aFileName,
                               const QString &aSheetName);
    // The sheet itself, for the callers that save it elsewhere.
    TWorkbook TableWorkbook(const TStringGrid &aGrid, int aStartCol, const QString &aSheetName);

    // Computed values per plot: the batch text file, or a workbook the user chooses. Returns the
    // file written, empty when cancelled.
    QString ExportIndicatorValuesPerPlot();
    TWorkbook PlotValuesWorkbook();

    // The batch species list. Returns the file written.
    QString ExportSpeciesIndicatorValues();

private:
    // Summed cover per class (1 .. 10 at index 0 .. 9) by scientific name.
    using TClassCounters = std::map<QString, std::array<uint64_t, 10>>;
    TClassCounters CountClasses(const TClassBounds &bounds, int factor, const QString &outputName) const;
    void AddClassColumns(TSheet &sheet, int firstCol, const TClassBounds &bounds,
                         const TClassCounters &counters) const;
    void AddSpeciesNumbers(TSheet &sheet) const;
    // Row 1 of the plot values: the label of the plot-number row and the site factors' captions.
    void AddPlotValuesHeader(TSheet &sheet) const;
    // The rows of plots [first, last) from `row` on, plots of an additional table left out;
    // returns the last row written. A plot without a number throws.
    int AddPlotValueRows(TSheet &sheet, int row, uint32_t first, uint32_t last) const;
    // The batch file of the plot values, its rows made on all threads.
    void WritePlotValuesText(const QString &file) const;

    const TProjectState &FState;
    TExportContext FContext;
    QString FOutputName; // the file being written, for the messages
};
