// The repeated two-way weighted averaging.
//
// One round: phase 1 sets each plot's value to the cover-and-weight weighted mean of the values
// of its species; phase 2 sets each non-fixed species' value to the cover-weighted mean of the
// values of its plots. The rounds run on a plan built once per run (KorvalenAveragingPlan.h),
// visiting only the covers that are present. Every sum is formed by one thread in table-row order
// (phase 1) or plot order (phase 2), with the same arithmetic as the plain loop over all cells,
// so the results are the same bit for bit whatever the number of threads:
//  - phase 1: w = c * W * 0.01 in extended precision; each sum is added in extended precision
//    and stored back as a double; the mean is taken in extended precision and rounded to float;
//  - phase 2: double sums of c and c * value; the mean is rounded to float. A plot without a
//    value adds +0.0 to both sums instead of being passed over, which leaves them as they are
//    (neither sum is ever -0.0), so all site factors of a cover are added together.
// A plot none of whose species changed since its last computation would get the same value
// again, and so would a species none of whose plots changed: both are skipped. Long runs
// converge, and then most of a round is skipped.

#include "KorvalenAveragingPlan.h"
#include "KorvalenProjectState.h"

#include "NumberFormat.h"
#include "UserInteraction.h"
#include "WorkerPool.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr float Missing = float(MissingValue);
constexpr uint32_t Lanes = 8;

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Phase 2 for eight site factors at once: for each cover c in plot p (plots ascending), adds c and
// c * value of p to the sums of every lane where p has a value, and +0.0 where it has none. Lanes
// past the last site factor read the next plot's values and their sums are never used. The plot
// values are far apart in memory, so each is asked for a few covers ahead.
void AddCovers(const uint32_t *plot, const uint8_t *cover, uint32_t count, const float *plotValue,
               uint32_t stride, double *sumW, double *sumWV)
{
    constexpr uint32_t Ahead = 16;
#ifdef __SSE2__
    __m128d w[4], wv[4];
    for (int h = 0; h < 4; ++h) {
        w[h] = _mm_loadu_pd(sumW + 2 * h);
        wv[h] = _mm_loadu_pd(sumWV + 2 * h);
    }
    const __m128d missing = _mm_set1_pd(double(Missing));
    for (uint32_t k = 0; k < count; ++k) {
        if (k + Ahead < count)
            __builtin_prefetch(plotValue + size_t(plot[k + Ahead]) * stride);
        const float *pv = plotValue + size_t(plot[k]) * stride;
        const __m128d c = _mm_set1_pd(double(cover[k]));
        const __m128 lo = _mm_loadu_ps(pv);
        const __m128 hi = _mm_loadu_ps(pv + 4);
        const __m128d v[4] = {_mm_cvtps_pd(lo), _mm_cvtps_pd(_mm_movehl_ps(lo, lo)), _mm_cvtps_pd(hi),
                              _mm_cvtps_pd(_mm_movehl_ps(hi, hi))};
        for (int h = 0; h < 4; ++h) {
            const __m128d present = _mm_cmpneq_pd(v[h], missing);
            w[h] = _mm_add_pd(w[h], _mm_and_pd(present, c));
            wv[h] = _mm_add_pd(wv[h], _mm_and_pd(present, _mm_mul_pd(c, v[h])));
        }
    }
    for (int h = 0; h < 4; ++h) {
        _mm_storeu_pd(sumW + 2 * h, w[h]);
        _mm_storeu_pd(sumWV + 2 * h, wv[h]);
    }
#else
    for (uint32_t k = 0; k < count; ++k) {
        if (k + Ahead < count)
            __builtin_prefetch(plotValue + size_t(plot[k + Ahead]) * stride);
        const float *v = plotValue + size_t(plot[k]) * stride;
        const double c = cover[k];
        for (uint32_t l = 0; l < Lanes; ++l) {
            const bool present = v[l] != Missing;
            sumW[l] = sumW[l] + (present ? c : 0.0);
            sumWV[l] = sumWV[l] + (present ? c * double(v[l]) : 0.0);
        }
    }
#endif
}

// Threads only pay off on big tables.
constexpr uint64_t CoversPerThread = 200000;

} // namespace

TAveragingPlan::TAveragingPlan(TProjectState &state)
{
    P = state.FParamCount;
    Plots = state.FPlots;
    Rows = state.FSpecies;
    NoFixedValueLastRound = state.NoFixedValueLastRound;
    if (P == 0 || Plots == 0)
        throw std::out_of_range("averaging needs at least one plot and one site factor");
    if (state.FPlotIndicators.size() < Plots)
        throw std::out_of_range("plot values missing: initialise them before a round");
    if (state.FDeletedPlots.size() < Plots)
        throw std::out_of_range("deleted-plot flags shorter than the number of plots");
    if (state.FData.Plots() < Plots)
        throw std::out_of_range("cover matrix has fewer plots than the project");
    SumLanes = (uint32_t(P) + Lanes - 1) / Lanes * Lanes;

    // The species index of every row, read from the table once, and its covers in the matrix.
    RowSpecies.resize(Rows);
    RowCovers.resize(Rows);
    const size_t speciesCount = std::min(state.FData.Species(), state.FSpeciesIndicatorsUDF.size());
    uint64_t covers = 0;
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
        const TCoverMatrix::TRow &row = state.FData.Row(size_t(s));
        TRowCovers &rc = RowCovers[n];
        rc.Plot = row.Plot.data();
        rc.Cover = row.Cover.data();
        rc.Count = uint32_t(std::lower_bound(row.Plot.begin(), row.Plot.end(), Plots) - row.Plot.begin());
        covers += rc.Count;
    }

    // Without a choice of the state a small table is averaged on one thread.
    FThreads = state.Threads <= 0 && covers < CoversPerThread ? 1 : TWorkerPool::ThreadsFor(state.Threads);
    if (FThreads > 1)
        Pool = std::make_unique<TWorkerPool>(FThreads);

    BuildPlotLists(state);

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
    for (uint32_t p = 0; p < Plots; ++p)
        if (state.FPlotIndicators[p].ValueAvg.size() < size_t(P))
            throw std::out_of_range("plot values shorter than the number of site factors");
    // Phase 2 reads the lanes of a plot eight at a time, up to seven past its last: the padding
    // keeps that inside the array.
    PlotValue.assign(size_t(Plots) * size_t(P) + Lanes, 0.0f);
    Run(Plots, 4096, [this, &state](uint32_t begin, uint32_t end) {
        for (uint32_t p = begin; p < end; ++p) {
            float *pv = PlotValue.data() + size_t(p) * size_t(P);
            std::fill(pv, pv + P, Missing);
            if (!state.FDeletedPlots[p])
                std::copy_n(state.FPlotIndicators[p].ValueAvg.begin(), P, pv);
        }
    });
    RowList.resize(Rows);
    RowNext.resize(Rows);
    RowSums.resize(size_t(Rows) * SumLanes * 2);
    RowResult.assign(size_t(Rows) * size_t(P), 0.0f);
    RowHasResult.assign(size_t(Rows) * size_t(P), 0);
    CellChanged.assign(size_t(Rows) * size_t(P), 0);
    PlotChanged.assign(Plots, 1);
    SpeciesChanged.assign(species, 1);
}

TAveragingPlan::~TAveragingPlan() = default;

uint64_t TAveragingPlan::Bytes() const
{
    const uint64_t entries = Covers();
    return entries * (sizeof(uint16_t) + sizeof(uint8_t)) + FPlotStart.size() * sizeof(uint64_t)
           + RowSpecies.size() * sizeof(uint32_t) + RowCovers.size() * sizeof(TRowCovers)
           + (Value.size() + Weight.size() + PlotValue.size() + RowResult.size()) * sizeof(float)
           + (RowList.size() + RowNext.size()) * sizeof(uint32_t) + RowSums.size() * sizeof(double)
           + Fixed.size() + Counts.size() + RowHasResult.size() + CellChanged.size() + PlotChanged.size()
           + SpeciesChanged.size();
}

// Chunks of [0, count) to whichever thread asks first (see TWorkerPool).
void TAveragingPlan::Run(uint32_t count, uint32_t chunk, const std::function<void(uint32_t, uint32_t)> &job)
{
    if (Pool)
        Pool->Run(count, chunk, job);
    else
        job(0, count);
}

// Per plot, the rows present in it (deleted plots have none), rows ascending: counted and then
// filled per range of plots, every range walking the rows in table order.
void TAveragingPlan::BuildPlotLists(const TProjectState &state)
{
    // Each range looks up where every row enters it, a cache miss per row: a few ranges per
    // thread, one when there is one thread.
    const uint32_t ranges = std::min<uint32_t>(Plots, FThreads == 1 ? 1 : uint32_t(FThreads) * 2);
    const uint32_t width = (Plots + ranges - 1) / ranges;
    const std::vector<bool> &deleted = state.FDeletedPlots;
    auto eachCover = [this, width, &deleted](uint32_t range, auto visit) {
        const uint32_t a = range * width;
        const uint32_t b = std::min(Plots, a + width);
        for (uint32_t n = 0; n < Rows; ++n) {
            const TRowCovers &rc = RowCovers[n];
            uint32_t k = a == 0 ? 0 : uint32_t(std::lower_bound(rc.Plot, rc.Plot + rc.Count, a) - rc.Plot);
            for (; k < rc.Count && rc.Plot[k] < b; ++k)
                if (!deleted[rc.Plot[k]])
                    visit(n, rc.Plot[k], rc.Cover[k]);
        }
    };

    std::vector<uint32_t> count(Plots, 0);
    Run(ranges, 1, [&](uint32_t begin, uint32_t end) {
        for (uint32_t r = begin; r < end; ++r)
            eachCover(r, [&count](uint32_t, uint32_t p, uint8_t) { ++count[p]; });
    });
    FPlotStart.resize(size_t(Plots) + 1);
    FPlotStart[0] = 0;
    for (uint32_t p = 0; p < Plots; ++p) {
        FPlotStart[p + 1] = FPlotStart[p] + count[p];
        count[p] = 0;
    }
    const uint64_t entries = FPlotStart[Plots];
    // Left uninitialised: the fill below writes every entry, from the threads that use them.
    EntryRow.reset(new uint16_t[entries]);
    EntryCover.reset(new uint8_t[entries]);
    Run(ranges, 1, [&](uint32_t begin, uint32_t end) {
        for (uint32_t r = begin; r < end; ++r)
            eachCover(r, [&](uint32_t n, uint32_t p, uint8_t c) {
                const uint64_t e = FPlotStart[p] + count[p]++;
                EntryRow[e] = uint16_t(n);
                EntryCover[e] = c;
            });
    });
}

void TAveragingPlan::Store(TProjectState &state)
{
    Run(Plots, 4096, [this, &state](uint32_t begin, uint32_t end) {
        for (uint32_t p = begin; p < end; ++p)
            if (!state.FDeletedPlots[p])
                std::copy_n(PlotValue.begin() + ptrdiff_t(p) * P, P, state.FPlotIndicators[p].ValueAvg.begin());
    });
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

void TAveragingPlan::Round(bool aLastRound)
{
    const bool updateFixed = NoFixedValueLastRound && aLastRound;
    PhaseOne(First || !Skipping);
    PhaseTwo(First || !Skipping || updateFixed != LastUpdateFixed, updateFixed);
    ApplyRowResults();
    First = false;
    LastUpdateFixed = updateFixed;
}

// Phase 1, species to plots.
void TAveragingPlan::PhaseOne(bool allPlots)
{
    Run(Plots, 1024, [this, allPlots](uint32_t begin, uint32_t end) {
        std::vector<double> sumW(static_cast<size_t>(P)), sumWV(static_cast<size_t>(P));
        const float *value = Value.data();
        const float *weight = Weight.data();
        const uint8_t *counts = Counts.data();
        const uint32_t *rowSpecies = RowSpecies.data();
        for (uint32_t p = begin; p < end; ++p) {
            const uint64_t first = FPlotStart[p], last = FPlotStart[p + 1];
            if (!allPlots) {
                bool inputChanged = false;
                for (uint64_t e = first; e < last && !inputChanged; ++e)
                    inputChanged = SpeciesChanged[rowSpecies[EntryRow[e]]];
                if (!inputChanged) {
                    PlotChanged[p] = 0;
                    continue;
                }
            }
            std::fill(sumW.begin(), sumW.end(), 0.0);
            std::fill(sumWV.begin(), sumWV.end(), 0.0);
            for (uint64_t e = first; e < last; ++e) {
                const size_t base = size_t(rowSpecies[EntryRow[e]]) * size_t(P);
                const long double c = EntryCover[e];
                for (int i = 0; i < P; ++i) {
                    if (!counts[base + size_t(i)])
                        continue;
                    const long double w = c * (long double)weight[base + size_t(i)] * 0.01L;
                    sumW[size_t(i)] = double(sumW[size_t(i)] + w);
                    sumWV[size_t(i)] = double(sumWV[size_t(i)] + w * (long double)value[base + size_t(i)]);
                }
            }
            float *pv = PlotValue.data() + size_t(p) * size_t(P);
            bool changed = false;
            for (int i = 0; i < P; ++i)
                if (sumW[size_t(i)] != 0) {
                    const float v = float((long double)sumWV[size_t(i)] / (long double)sumW[size_t(i)]);
                    changed = changed || !SameBits(v, pv[i]);
                    pv[i] = v;
                }
            PlotChanged[p] = changed;
        }
    });
}

// Phase 2, plots to species. Each row's new values go to a buffer first and are applied in row
// order afterwards, so rows sharing a species never race. The plot values are far too many to
// stay in a core's cache, so a chunk of rows walks them in blocks: every row of the chunk adds
// its covers in one block before the next block is read. Each row still adds its covers in plot
// order.
void TAveragingPlan::PhaseTwo(bool allRows, bool updateFixed)
{
    // Rows in two chunks per thread: big enough that a block of plot values, once read, serves
    // many rows; enough of them that a thread held up by the machine leaves work to the others.
    constexpr uint32_t BlockPlots = 16384;
    const uint32_t chunks = uint32_t(FThreads) * 2;
    const uint32_t chunk = std::max<uint32_t>(8, (Rows + chunks - 1) / chunks);
    Run(Rows, chunk, [this, allRows, updateFixed](uint32_t begin, uint32_t end) {
        // The rows taking part, and per row its next cover and its sums: slices of arrays of
        // the plan, so that no round asks the system for fresh memory.
        uint32_t *const rows = RowList.data() + begin;
        uint32_t *const next = RowNext.data() + begin;
        double *const sums = RowSums.data() + size_t(begin) * SumLanes * 2;
        uint32_t active = 0;
        for (uint32_t n = begin; n < end; ++n) {
            const size_t base = size_t(RowSpecies[n]) * size_t(P);
            bool anyActive = false;
            for (int i = 0; i < P; ++i)
                anyActive = anyActive || !Fixed[base + size_t(i)] || updateFixed;
            if (!anyActive)
                continue;
            const TRowCovers &rc = RowCovers[n];
            if (!allRows) {
                bool inputChanged = false;
                for (uint32_t k = 0; k < rc.Count && !inputChanged; ++k)
                    inputChanged = PlotChanged[rc.Plot[k]];
                if (!inputChanged)
                    continue;
            }
            rows[active++] = n;
        }
        std::fill(next, next + active, 0u);
        std::fill(sums, sums + size_t(active) * SumLanes * 2, 0.0);
        for (uint32_t first = 0; first < Plots; first += BlockPlots) {
            const uint32_t last = std::min(Plots, first + BlockPlots);
            for (uint32_t r = 0; r < active; ++r) {
                const TRowCovers &rc = RowCovers[rows[r]];
                const uint32_t k = next[r];
                const uint32_t stop = uint32_t(std::lower_bound(rc.Plot + k, rc.Plot + rc.Count, last) - rc.Plot);
                double *sumW = sums + size_t(r) * SumLanes * 2;
                for (uint32_t block = 0; block < SumLanes; block += Lanes)
                    AddCovers(rc.Plot + k, rc.Cover + k, stop - k, PlotValue.data() + block, uint32_t(P),
                              sumW + block, sumW + SumLanes + block);
                next[r] = stop;
            }
        }
        for (uint32_t r = 0; r < active; ++r) {
            const uint32_t n = rows[r];
            const size_t base = size_t(RowSpecies[n]) * size_t(P);
            const double *sumW = sums + size_t(r) * SumLanes * 2;
            const double *sumWV = sumW + SumLanes;
            for (int i = 0; i < P; ++i)
                if ((!Fixed[base + size_t(i)] || updateFixed) && sumW[i] != 0) {
                    RowResult[size_t(n) * size_t(P) + size_t(i)] = float(sumWV[i] / sumW[i]);
                    RowHasResult[size_t(n) * size_t(P) + size_t(i)] = 1;
                }
        }
    });
}

void TAveragingPlan::ApplyRowResults()
{
    std::fill(SpeciesChanged.begin(), SpeciesChanged.end(), 0);
    for (uint32_t n = 0; n < Rows; ++n) {
        const uint32_t s = RowSpecies[n];
        const size_t base = size_t(s) * size_t(P);
        for (int i = 0; i < P; ++i) {
            const size_t k = size_t(n) * size_t(P) + size_t(i);
            if (!RowHasResult[k])
                continue;
            RowHasResult[k] = 0;
            const float v = RowResult[k];
            if (!SameBits(v, Value[base + size_t(i)]))
                SpeciesChanged[s] = 1;
            Value[base + size_t(i)] = v;
            Counts[base + size_t(i)] = !IsMissing(Weight[base + size_t(i)]) && !IsMissing(v);
            CellChanged[k] = 1;
        }
    }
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
    plan.Round(aLastRound);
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
        LastRunTimes = TRunTimes();
        QElapsedTimer timer;
        timer.start();
        const auto lap = [&timer]() { return double(timer.nsecsElapsed()) * 1e-9; };
        InitPlotIndicators();
        const int rounds = NumOfRounds;
        if (rounds < 0 || rounds > 255)
            throw std::range_error("aantal iteraties " + std::to_string(rounds) + " buiten bereik");
        if (rounds > 0)
            plan = std::make_unique<TAveragingPlan>(*this);
        LastRunTimes.Plan = lap();
        for (int k = 1; k <= rounds; ++k) {
            ui.setProgress(k * 100 / rounds);
            ui.processEvents();
            plan->Round(k == rounds);
        }
        LastRunTimes.Rounds = lap() - LastRunTimes.Plan;
        if (plan)
            plan->Store(*this);
        // The plan is done with; its memory is free again before the table takes the plot values.
        plan.reset();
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
    const int cols = std::max(0, Vegtable.ColCount() - first);
    if (aClear) {
        for (int col = first; col < Vegtable.ColCount(); ++col)
            for (int i = 0; i < P; ++i)
                Vegtable.SetCells(col, PlotValueRow(i), QString());
    } else {
        // The texts are made on all threads, a range of plots each, and put into the table in
        // order afterwards: the table is no place for threads. A big table has millions of plot
        // values but only a few hundred different texts ("5.6", "42"): the cells share one copy
        // of each (per range) instead of holding a string apiece. A plot without a value keeps
        // its cell as it is (an empty text here).
        std::vector<QString> text(size_t(cols) * size_t(P));
        // The first cell, in table order, whose plot has no record of that factor.
        std::atomic<size_t> failed{text.size()};
        const auto format = [&](uint32_t begin, uint32_t end) {
            QSet<QString> shared;
            for (uint32_t c = begin; c < end; ++c) {
                for (int i = 0; i < P; ++i) {
                    const size_t k = size_t(c) * size_t(P) + size_t(i);
                    if (c >= FPlotIndicators.size() || size_t(i) >= FPlotIndicators[c].ValueAvg.size()) {
                        size_t was = failed.load();
                        while (k < was && !failed.compare_exchange_weak(was, k)) {
                        }
                        return;
                    }
                    const float v = FPlotIndicators[c].ValueAvg[size_t(i)];
                    if (IsMissing(v))
                        continue;
                    const QString value = FormatFactorValue(i, v);
                    auto copy = shared.constFind(value);
                    if (copy == shared.constEnd())
                        copy = shared.insert(value);
                    text[k] = *copy;
                }
            }
        };
        const int threads = TWorkerPool::ThreadsFor(Threads);
        if (threads > 1 && cols >= 8192) {
            TWorkerPool pool(threads);
            pool.Run(uint32_t(cols), 4096, format);
        } else {
            format(0, uint32_t(cols));
        }
        const size_t stop = failed.load();
        for (size_t k = 0; k < stop; ++k)
            if (!text[k].isNull())
                Vegtable.SetCells(first + int(k / size_t(P)), PlotValueRow(int(k % size_t(P))), text[k]);
        if (stop < text.size())
            throw std::out_of_range("geen waarde van standplaatsfactor " + std::to_string(stop % size_t(P))
                                    + " voor opname " + std::to_string(stop / size_t(P) + 1));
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
