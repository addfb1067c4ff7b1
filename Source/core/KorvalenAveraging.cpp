// The repeated two-way weighted averaging.
//
// One round: phase 1 sets each plot's value to the cover-and-weight weighted mean of the values
// of its species; phase 2 sets each non-fixed species' value to the cover-weighted mean of the
// values of its plots. The rounds run on flat arrays built once per run, visiting only the
// covers that are present, and split over threads by plots (phase 1) and by species rows
// (phase 2). Every sum is still formed by one thread in table-row order (phase 1) or plot order
// (phase 2), with the same arithmetic as the plain loop over all cells, so the results are the
// same bit for bit whatever the number of threads:
//  - phase 1: w = c * W * 0.01 in extended precision; each sum is added in extended precision
//    and stored back as a double; the mean is taken in extended precision and rounded to float;
//  - phase 2: double sums of c and c * value; the mean is rounded to float.
// A plot none of whose species changed since its last computation would get the same value
// again, and so would a species none of whose plots changed: both are skipped. Long runs
// converge, and then most of a round is skipped.

#include "KorvalenProjectState.h"

#include "NumberFormat.h"
#include "UserInteraction.h"

#include "WorkerPool.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <cstring>
#include <thread>

namespace {

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Splits [0, n) into `parts` ranges of about equal work, from the prefix sums of the work.
std::vector<uint32_t> SplitByWork(const std::vector<uint64_t> &start, int parts)
{
    const uint32_t n = uint32_t(start.size() - 1);
    std::vector<uint32_t> bounds(size_t(parts) + 1, n);
    bounds[0] = 0;
    const uint64_t total = start.back();
    for (int k = 1; k < parts; ++k) {
        const uint64_t target = total * uint64_t(k) / uint64_t(parts);
        bounds[size_t(k)] = uint32_t(std::lower_bound(start.begin(), start.end(), target) - start.begin());
        bounds[size_t(k)] = std::max(bounds[size_t(k)], bounds[size_t(k) - 1]);
        bounds[size_t(k)] = std::min(bounds[size_t(k)], n);
    }
    return bounds;
}

} // namespace

// Everything one run needs, built once: the species index of every row, the covers by plot (in
// row order) and by row (in plot order) without deleted plots and zero covers, and flat copies
// of the working values and the plot values.
class TAveragingPlan
{
public:
    explicit TAveragingPlan(TProjectState &state);
    // Copies the values back into the state and writes the changed species cells.
    void Store(TProjectState &state);

    int P = 0;
    uint32_t Plots = 0;
    uint32_t Rows = 0;
    int Parts = 1;
    std::vector<uint32_t> RowSpecies;

    std::vector<uint64_t> PlotStart;      // covers of plot p: [PlotStart[p], PlotStart[p+1])
    std::vector<uint32_t> PlotEntryRow;   //   the row n of each cover, rows ascending
    std::vector<uint8_t> PlotEntryCover;
    std::vector<uint64_t> RowStart;       // covers of row n: [RowStart[n], RowStart[n+1])
    std::vector<uint32_t> RowEntryPlot;   //   the plot of each cover, plots ascending
    std::vector<uint8_t> RowEntryCover;

    std::vector<float> Value, Weight;     // working values by species index, s * P + i
    std::vector<uint8_t> Fixed;
    std::vector<uint8_t> Counts;          // value and weight present, s * P + i
    std::vector<float> PlotValue;         // p * P + i
    std::vector<float> RowResult;         // phase 2 result per row, n * P + i
    std::vector<uint8_t> RowHasResult;
    std::vector<uint8_t> CellChanged;     // species cell (n, i) needs writing
    std::vector<uint32_t> PlotBounds, RowBounds;

    // What changed since the last computation of a plot or species (see the file comment).
    bool First = true;
    bool LastUpdateFixed = false;
    std::vector<uint8_t> PlotChanged;   // by plot, set by phase 1
    std::vector<uint8_t> SpeciesChanged; // by species index, set by phase 2
    std::unique_ptr<TWorkerPool> Pool;
};

TAveragingPlan::TAveragingPlan(TProjectState &state)
{
    P = state.FParamCount;
    Plots = state.FPlots;
    Rows = state.FSpecies;
    if (P == 0 || Plots == 0)
        throw std::out_of_range("averaging needs at least one plot and one site factor");
    if (state.FPlotIndicators.size() < Plots)
        throw std::out_of_range("plot values missing: initialise them before a round");
    if (state.FDeletedPlots.size() < Plots)
        throw std::out_of_range("deleted-plot flags shorter than the number of plots");

    // The species index of every row, read from the table once.
    RowSpecies.resize(Rows);
    const size_t speciesCount = std::min(state.FData.Species(), state.FSpeciesIndicatorsUDF.size());
    if (state.FData.Plots() < Plots)
        throw std::out_of_range("cover matrix has fewer plots than the project");
    for (uint32_t n = 0; n < Rows; ++n) {
        const QString text = state.Vegtable.Cells(1, state.SpeciesRow(int(n)));
        int s = 0;
        if (!NumberFormat::ParseInt(text, s))
            throw std::invalid_argument("'" + text.toStdString() + "' is geen geldig geheel getal");
        if (s < 0 || size_t(s) >= speciesCount)
            throw std::out_of_range("soortindex " + std::to_string(s) + " buiten bereik");
        if (state.FSpeciesIndicatorsUDF[size_t(s)].Indicators.size() < size_t(P))
            throw std::out_of_range("soortindex " + std::to_string(s) + ": te weinig indicatiewaarden");
        RowSpecies[n] = uint32_t(s);
    }

    // Covers by row, in plot order, and the number of covers per plot.
    std::vector<uint64_t> perPlot(Plots, 0);
    RowStart.assign(size_t(Rows) + 1, 0);
    for (uint32_t n = 0; n < Rows; ++n) {
        const TCoverMatrix::TRow &row = state.FData.Row(RowSpecies[n]);
        uint64_t count = 0;
        for (size_t k = 0; k < row.Plot.size(); ++k) {
            const uint32_t p = row.Plot[k];
            if (p < Plots && !state.FDeletedPlots[p]) {
                ++count;
                ++perPlot[p];
            }
        }
        RowStart[n + 1] = RowStart[n] + count;
    }
    RowEntryPlot.resize(RowStart[Rows]);
    RowEntryCover.resize(RowStart[Rows]);
    PlotStart.assign(size_t(Plots) + 1, 0);
    for (uint32_t p = 0; p < Plots; ++p)
        PlotStart[p + 1] = PlotStart[p] + perPlot[p];
    perPlot.clear();
    perPlot.shrink_to_fit();
    PlotEntryRow.resize(PlotStart[Plots]);
    PlotEntryCover.resize(PlotStart[Plots]);
    std::vector<uint64_t> fill(PlotStart.begin(), PlotStart.end() - 1);
    for (uint32_t n = 0; n < Rows; ++n) {
        const TCoverMatrix::TRow &row = state.FData.Row(RowSpecies[n]);
        uint64_t k = RowStart[n];
        for (size_t j = 0; j < row.Plot.size(); ++j) {
            const uint32_t p = row.Plot[j];
            if (p < Plots && !state.FDeletedPlots[p]) {
                const uint8_t c = row.Cover[j];
                RowEntryPlot[k] = p;
                RowEntryCover[k] = c;
                ++k;
                const uint64_t f = fill[p]++;
                PlotEntryRow[f] = n;
                PlotEntryCover[f] = c;
            }
        }
    }

    // Flat copies of the working values and the plot values.
    const size_t species = state.FSpeciesIndicatorsUDF.size();
    Value.resize(species * size_t(P));
    Weight.resize(species * size_t(P));
    Fixed.resize(species * size_t(P));
    Counts.resize(species * size_t(P));
    for (size_t s = 0; s < species; ++s) {
        const auto &ind = state.FSpeciesIndicatorsUDF[s].Indicators;
        for (int i = 0; i < P && size_t(i) < ind.size(); ++i) {
            const size_t k = s * size_t(P) + size_t(i);
            Value[k] = ind[size_t(i)].Value;
            Weight[k] = ind[size_t(i)].Weight;
            Fixed[k] = ind[size_t(i)].Fixed;
            Counts[k] = !IsMissing(Value[k]) && !IsMissing(Weight[k]);
        }
    }
    PlotValue.resize(size_t(Plots) * size_t(P));
    for (uint32_t p = 0; p < Plots; ++p) {
        const auto &avg = state.FPlotIndicators[p].ValueAvg;
        if (avg.size() < size_t(P))
            throw std::out_of_range("plot values shorter than the number of site factors");
        std::copy(avg.begin(), avg.begin() + P, PlotValue.begin() + ptrdiff_t(p) * P);
    }
    RowResult.assign(size_t(Rows) * size_t(P), 0.0f);
    RowHasResult.assign(size_t(Rows) * size_t(P), 0);
    CellChanged.assign(size_t(Rows) * size_t(P), 0);

    // Threads only pay off on big tables.
    int threads = state.Threads;
    if (threads <= 0) {
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
        if (RowStart[Rows] < 200000)
            threads = 1;
    }
    Parts = std::max(1, std::min(threads, 64));
    PlotBounds = SplitByWork(PlotStart, Parts);
    RowBounds = SplitByWork(RowStart, Parts);
    PlotChanged.assign(Plots, 1);
    SpeciesChanged.assign(species, 1);
    if (Parts > 1)
        Pool = std::make_unique<TWorkerPool>(Parts);
}

void TAveragingPlan::Store(TProjectState &state)
{
    for (uint32_t p = 0; p < Plots; ++p) {
        auto &avg = state.FPlotIndicators[p].ValueAvg;
        std::copy(PlotValue.begin() + ptrdiff_t(p) * P, PlotValue.begin() + ptrdiff_t(p + 1) * P, avg.begin());
    }
    const size_t species = state.FSpeciesIndicatorsUDF.size();
    for (size_t s = 0; s < species; ++s) {
        auto &ind = state.FSpeciesIndicatorsUDF[s].Indicators;
        for (int i = 0; i < P && size_t(i) < ind.size(); ++i)
            ind[size_t(i)].Value = Value[s * size_t(P) + size_t(i)];
    }
    for (uint32_t n = 0; n < Rows; ++n)
        for (int i = 0; i < P; ++i)
            if (CellChanged[size_t(n) * size_t(P) + size_t(i)])
                state.Vegtable.SetCells(2 + 2 * i, state.SpeciesRow(int(n)),
                                        TProjectState::FormatFactorValue(i, Value[size_t(RowSpecies[n]) * size_t(P) + size_t(i)]));
    std::fill(CellChanged.begin(), CellChanged.end(), 0);
}

void TProjectState::RunRound(TAveragingPlan &plan, bool aLastRound)
{
    const int P = plan.P;
    const bool updateFixed = NoFixedValueLastRound && aLastRound;
    const bool allRows = plan.First || updateFixed != plan.LastUpdateFixed;
    const bool allPlots = plan.First;
    auto run = [&plan](const std::function<void(int)> &job) {
        if (plan.Pool)
            plan.Pool->Run(job);
        else
            job(0);
    };

    // Phase 1, species to plots.
    run([&plan, P, allPlots](int part) {
        std::vector<double> sumW(static_cast<size_t>(P)), sumWV(static_cast<size_t>(P));
        const float *value = plan.Value.data();
        const float *weight = plan.Weight.data();
        const uint8_t *counts = plan.Counts.data();
        for (uint32_t p = plan.PlotBounds[size_t(part)]; p < plan.PlotBounds[size_t(part) + 1]; ++p) {
            const uint64_t begin = plan.PlotStart[p], end = plan.PlotStart[p + 1];
            if (!allPlots) {
                bool inputChanged = false;
                for (uint64_t e = begin; e < end && !inputChanged; ++e)
                    inputChanged = plan.SpeciesChanged[plan.RowSpecies[plan.PlotEntryRow[e]]];
                if (!inputChanged) {
                    plan.PlotChanged[p] = 0;
                    continue;
                }
            }
            std::fill(sumW.begin(), sumW.end(), 0.0);
            std::fill(sumWV.begin(), sumWV.end(), 0.0);
            for (uint64_t e = begin; e < end; ++e) {
                const size_t base = size_t(plan.RowSpecies[plan.PlotEntryRow[e]]) * size_t(P);
                const long double c = plan.PlotEntryCover[e];
                for (int i = 0; i < P; ++i) {
                    if (!counts[base + size_t(i)])
                        continue;
                    const long double w = c * (long double)weight[base + size_t(i)] * 0.01L;
                    sumW[size_t(i)] = double(sumW[size_t(i)] + w);
                    sumWV[size_t(i)] = double(sumWV[size_t(i)] + w * (long double)value[base + size_t(i)]);
                }
            }
            float *pv = plan.PlotValue.data() + size_t(p) * size_t(P);
            bool changed = false;
            for (int i = 0; i < P; ++i)
                if (sumW[size_t(i)] != 0) {
                    const float v = float((long double)sumWV[size_t(i)] / (long double)sumW[size_t(i)]);
                    changed = changed || !SameBits(v, pv[i]);
                    pv[i] = v;
                }
            plan.PlotChanged[p] = changed;
        }
    });

    // Phase 2, plots to species. Each row's new values go to a buffer first and are applied in
    // row order afterwards, so rows sharing a species never race.
    run([&plan, P, updateFixed, allRows](int part) {
        std::vector<double> sumW(static_cast<size_t>(P)), sumWV(static_cast<size_t>(P));
        std::vector<int> active;
        active.reserve(size_t(P));
        const float *plotValue = plan.PlotValue.data();
        for (uint32_t n = plan.RowBounds[size_t(part)]; n < plan.RowBounds[size_t(part) + 1]; ++n) {
            const size_t base = size_t(plan.RowSpecies[n]) * size_t(P);
            const uint64_t begin = plan.RowStart[n], end = plan.RowStart[n + 1];
            if (!allRows) {
                bool inputChanged = false;
                for (uint64_t e = begin; e < end && !inputChanged; ++e)
                    inputChanged = plan.PlotChanged[plan.RowEntryPlot[e]];
                if (!inputChanged)
                    continue;
            }
            active.clear();
            for (int i = 0; i < P; ++i) {
                if (!plan.Fixed[base + size_t(i)] || updateFixed)
                    active.push_back(i);
                sumW[size_t(i)] = 0;
                sumWV[size_t(i)] = 0;
            }
            if (active.empty())
                continue;
            for (uint64_t e = begin; e < end; ++e) {
                const float *pv = plotValue + size_t(plan.RowEntryPlot[e]) * size_t(P);
                const double c = plan.RowEntryCover[e];
                for (int i : active) {
                    const float v = pv[i];
                    if (IsMissing(v))
                        continue;
                    sumW[size_t(i)] = sumW[size_t(i)] + c;
                    sumWV[size_t(i)] = sumWV[size_t(i)] + c * double(v);
                }
            }
            for (int i : active)
                if (sumW[size_t(i)] != 0) {
                    plan.RowResult[size_t(n) * size_t(P) + size_t(i)] = float(sumWV[size_t(i)] / sumW[size_t(i)]);
                    plan.RowHasResult[size_t(n) * size_t(P) + size_t(i)] = 1;
                }
        }
    });

    std::fill(plan.SpeciesChanged.begin(), plan.SpeciesChanged.end(), 0);
    for (uint32_t n = 0; n < plan.Rows; ++n) {
        const uint32_t s = plan.RowSpecies[n];
        const size_t base = size_t(s) * size_t(P);
        for (int i = 0; i < P; ++i) {
            const size_t k = size_t(n) * size_t(P) + size_t(i);
            if (!plan.RowHasResult[k])
                continue;
            plan.RowHasResult[k] = 0;
            const float v = plan.RowResult[k];
            if (!SameBits(v, plan.Value[base + size_t(i)]))
                plan.SpeciesChanged[s] = 1;
            plan.Value[base + size_t(i)] = v;
            plan.Counts[base + size_t(i)] = !IsMissing(plan.Weight[base + size_t(i)]) && !IsMissing(v);
            plan.CellChanged[k] = 1;
        }
    }
    plan.First = false;
    plan.LastUpdateFixed = updateFixed;
}

void TProjectState::InitPlotIndicators()
{
    FPlotIndicators.assign(FPlots, TIndicators());
    for (TIndicators &ind : FPlotIndicators)
        ind.ValueAvg.assign(FParamCount, float(MissingValue));
}

void TProjectState::Iterate(bool aLastRound)
{
    TAveragingPlan plan(*this);
    RunRound(plan, aLastRound);
    plan.Store(*this);
}

void TProjectState::ExecuteRounds()
{
    IUserInteraction &ui = UI();
    if (Hooks.ShowTablePage)
        Hooks.ShowTablePage();
    ui.setProgressVisible(true);
    ui.setStatus(QStringLiteral("Iteraties uitvoeren..."));
    if (Hooks.LeaveEditMode)
        Hooks.LeaveEditMode();
    ui.setBusyCursor(true);
    Vegtable.BeginUpdate();

    std::unique_ptr<TAveragingPlan> plan;
    auto cleanUp = [&]() {
        Vegtable.EndUpdate();
        ui.setProgress(0);
        ui.setProgressVisible(false);
        ui.setBusyCursor(false);
        ui.setStatus(QString());
    };
    try {
        if (Hooks.CloseSidePanel)
            Hooks.CloseSidePanel();
        ui.processEvents();
        InitPlotIndicators();
        const int rounds = NumOfRounds;
        if (rounds < 0 || rounds > 255)
            throw std::range_error("aantal iteraties " + std::to_string(rounds) + " buiten bereik");
        if (rounds > 0)
            plan = std::make_unique<TAveragingPlan>(*this);
        for (int k = 1; k <= rounds; ++k) {
            ui.setProgress(k * 100 / rounds);
            ui.processEvents();
            RunRound(*plan, k == rounds);
        }
        if (plan)
            plan->Store(*this);
        ShowPlotIndicators(false);
        ComputeVegtypeIndicators();
        FRoundsDone = uint16_t(std::min<int>(FRoundsDone + rounds, 65535));
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TProjectState::ShowPlotIndicators(bool aClear)
{
    const int P = FParamCount;
    const int first = 2 * P + 4;
    for (int col = first; col < Vegtable.ColCount(); ++col) {
        for (int i = 0; i < P; ++i) {
            const int row = PlotValueRow(i);
            if (aClear) {
                Vegtable.SetCells(col, row, QString());
                continue;
            }
            const float v = FPlotIndicators.at(size_t(col - first)).ValueAvg.at(size_t(i));
            if (!IsMissing(v))
                Vegtable.SetCells(col, row, FormatFactorValue(i, v));
        }
    }
    // The side grid copies one plot's column, plot values included: it shows them as they are.
    if (PlotCol >= first && PlotCol < Vegtable.ColCount())
        ShowPlot(PlotCol);
    FitValueColumns();
}

QString TProjectState::FormatFactorValue(int factor, double value)
{
    return NumberFormat::FormatFixed(value, (factor == 2 || factor == 3) ? 0 : 1);
}
