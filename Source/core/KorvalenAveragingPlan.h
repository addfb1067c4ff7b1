#pragma once
// What one averaging run needs, built once from the project state, and the rounds on it.
//
// Phase 1 (species to plots) walks, per plot, the species rows present in it in table-row order;
// those lists are the one array made here (a row number of 16 bits and the cover per entry).
// Phase 2 (plots to species) walks each row's covers in plot order, and the cover matrix holds
// exactly that already, so it reads the matrix itself. Phase 2 adds all site factors of one cover
// at once, eight lanes at a time; deleted plots hold the missing value for every site factor,
// which phase 2 skips as it skips any plot without a value.
//
// Threads take plots (phase 1) and rows (phase 2) in small chunks; each sum is still formed by
// one thread in the prescribed order, so the results do not depend on the number of threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TProjectState;
class TWorkerPool;

class TAveragingPlan
{
public:
    // Takes the rows' species indexes from the table, the covers from the cover matrix (which
    // must not change while the plan lives), and copies of the working values and the plot
    // values. Threads: state.Threads (0: one per core on big tables).
    explicit TAveragingPlan(TProjectState &state);
    ~TAveragingPlan();
    TAveragingPlan(const TAveragingPlan &) = delete;
    TAveragingPlan &operator=(const TAveragingPlan &) = delete;

    // One round of both phases; aLastRound only in the last round of a run.
    void Round(bool aLastRound);
    // Copies the values back into the state and writes the changed species cells.
    void Store(TProjectState &state);

    // A plot none of whose species changed since its last computation would get the same value
    // again, and so would a species none of whose plots changed: both are skipped. Off, every
    // round computes everything (for measuring a round before a run converges).
    bool Skipping = true;

    int Threads() const { return FThreads; }
    uint64_t Covers() const { return FPlotStart.empty() ? 0 : FPlotStart.back(); }
    // Bytes of the plan's own arrays.
    uint64_t Bytes() const;

private:
    struct TRowCovers
    {
        const uint32_t *Plot = nullptr; // the species' covers in the cover matrix, plots ascending
        const uint8_t *Cover = nullptr;
        uint32_t Count = 0;             // those in plots of the project
    };

    void Run(uint32_t count, uint32_t chunk, const std::function<void(uint32_t, uint32_t)> &job);
    void BuildPlotLists(const TProjectState &state);
    void PhaseOne(bool allPlots);
    void PhaseTwo(bool allRows, bool updateFixed);
    void ApplyRowResults();

    int P = 0;
    uint32_t SumLanes = 0; // phase 2 sums per row and kind: P rounded up to a multiple of 8
    uint32_t Plots = 0;
    uint32_t Rows = 0;
    bool NoFixedValueLastRound = false;
    int FThreads = 1;
    std::unique_ptr<TWorkerPool> Pool;

    std::vector<uint32_t> RowSpecies;
    std::vector<TRowCovers> RowCovers;
    std::vector<uint64_t> FPlotStart;   // entries of plot p: [FPlotStart[p], FPlotStart[p + 1])
    std::unique_ptr<uint16_t[]> EntryRow; //   the row of each entry, rows ascending
    std::unique_ptr<uint8_t[]> EntryCover;

    std::vector<float> Value, Weight;   // working values by species index, s * P + i
    std::vector<uint8_t> Fixed;
    std::vector<uint8_t> Counts;        // value and weight present, s * P + i
    std::vector<float> PlotValue;       // p * P + i, then padding
    std::vector<uint32_t> RowList, RowNext; // phase 2: the rows taking part, their next cover
    std::vector<double> RowSums;        //   and their sums, SumLanes of each kind per row
    std::vector<float> RowResult;       // phase 2 result per row, n * P + i
    std::vector<uint8_t> RowHasResult;
    std::vector<uint8_t> CellChanged;   // species cell (n, i) needs writing

    bool First = true;
    bool LastUpdateFixed = false;
    std::vector<uint8_t> PlotChanged;    // by plot, set by phase 1
    std::vector<uint8_t> SpeciesChanged; // by species index, set by phase 2
};
