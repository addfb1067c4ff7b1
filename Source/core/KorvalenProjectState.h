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

class TAveragingPlan;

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
    // Called first by ExecuteRounds: the window shows the table page, leaves the editing mode
    // and collapses the side panel of the table page.
    std::function<void()> OnRunStart;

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
    // Writes the plot values into the plot-value rows, or empties those rows.
    void ShowPlotIndicators(bool aClear);
    // Vegetation-type values after a run.
    void ComputeVegtypeIndicators();

    // Text of a value in a table cell: whole numbers for factors 2 and 3, one decimal otherwise.
    static QString FormatFactorValue(int factor, double value);

private:
    friend class TAveragingPlan;
    void RunRound(TAveragingPlan &plan, bool aLastRound);
};
