#pragma once
// The averaging written as a plain loop over every cell, straight from its description, and a
// generator of random projects. The tests compare the program's averaging with it bit for bit;
// the benchmarks time both.

#include "KorvalenProjectState.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace PlainAveraging {

// One round over every cell. speciesOfRow(n) gives the species index of table row n and
// coverOf(s, p) the cover of species s in plot p, so the benchmarks can feed plain arrays.
template <typename SpeciesOfRow, typename CoverOf>
void IterateWith(TProjectState &st, bool aLastRound, SpeciesOfRow speciesOfRow, CoverOf coverOf)
{
    const int P = st.FParamCount;
    const int R = st.FTableHeaderRows;
    if (st.FPlots == 0 || P == 0)
        throw std::out_of_range("no plots or no site factors");
    std::vector<double> sumW(static_cast<size_t>(P)), sumWV(static_cast<size_t>(P));

    // Phase 1, species to plots.
    for (uint32_t p = 0; p < st.FPlots; ++p) {
        for (int i = 0; i < P; ++i) {
            sumW[size_t(i)] = 0;
            sumWV[size_t(i)] = 0;
        }
        for (int n = 0; n < st.FSpecies; ++n) {
            const int s = speciesOfRow(n);
            if (st.FDeletedPlots.at(p) || coverOf(s, p) == 0)
                continue;
            const uint8_t c = coverOf(s, p);
            for (int i = 0; i < P; ++i) {
                const TIndicator &ind = st.FSpeciesIndicatorsUDF.at(size_t(s)).Indicators.at(size_t(i));
                if (ind.Value == float(MissingValue) || ind.Weight == float(MissingValue))
                    continue;
                const long double w = (long double)c * (long double)ind.Weight * 0.01L;
                sumW[size_t(i)] = double(sumW[size_t(i)] + w);
                sumWV[size_t(i)] = double(sumWV[size_t(i)] + w * (long double)ind.Value);
            }
        }
        for (int i = 0; i < P; ++i)
            if (sumW[size_t(i)] != 0)
                st.FPlotIndicators.at(p).ValueAvg.at(size_t(i)) =
                    float((long double)sumWV[size_t(i)] / (long double)sumW[size_t(i)]);
    }

    // Phase 2, plots to species.
    for (int n = 0; n < st.FSpecies; ++n) {
        const int s = speciesOfRow(n);
        for (int i = 0; i < P; ++i) {
            sumW[size_t(i)] = 0;
            sumWV[size_t(i)] = 0;
        }
        for (int i = 0; i < P; ++i) {
            TIndicator &ind = st.FSpeciesIndicatorsUDF.at(size_t(s)).Indicators.at(size_t(i));
            if (ind.Fixed && !(st.NoFixedValueLastRound && aLastRound))
                continue;
            for (uint32_t p = 0; p < st.FPlots; ++p) {
                const uint8_t c = coverOf(s, p);
                const float v = st.FPlotIndicators[p].ValueAvg[size_t(i)];
                if (st.FDeletedPlots[p] || c == 0 || v == float(MissingValue))
                    continue;
                sumW[size_t(i)] = sumW[size_t(i)] + c;
                sumWV[size_t(i)] = sumWV[size_t(i)] + c * double(v);
            }
            if (sumW[size_t(i)] != 0) {
                ind.Value = float(sumWV[size_t(i)] / sumW[size_t(i)]);
                st.Vegtable.SetCells(2 + 2 * i, R + n, TProjectState::FormatFactorValue(i, ind.Value));
            }
        }
    }
}

// The round exactly as described: every cell visited, the species index read from the table
// for every cell.
inline void Iterate(TProjectState &st, bool aLastRound)
{
    IterateWith(
        st, aLastRound,
        [&st](int n) { return st.Vegtable.Cells(1, st.FTableHeaderRows + n).toInt(); },
        [&st](int s, uint32_t p) { return st.FData.Get(size_t(s), p); });
}

// A run as the execute action does it, with the plain loop.
inline void ExecuteRounds(TProjectState &st)
{
    st.InitPlotIndicators();
    for (int k = 1; k <= st.NumOfRounds; ++k)
        Iterate(st, k == st.NumOfRounds);
    st.ShowPlotIndicators(false);
    st.FRoundsDone = uint16_t(st.FRoundsDone + st.NumOfRounds);
}

struct TRandomProject
{
    uint32_t Plots = 50;
    int Species = 30;
    int Factors = 6;
    double Fill = 0.2;          // share of cells with a cover
    double Deleted = 0.0;       // share of deleted plots
    double MissingValue = 0.0;  // share of indicators without a value
    double MissingWeight = 0.0; // share without a weight
    double ZeroWeight = 0.0;    // share with weight 0
    double FixedShare = 0.3;    // share of fixed indicators (with a value)
    bool ShuffleRows = true;    // table rows in another order than the species indexes
    uint32_t Seed = 1;
    // Skips the table's cell texts for the covers (the averaging never reads them).
    bool TableCells = true;
};

// Fills a project state with a random table laid out as the program lays it out.
inline void MakeRandomProject(TProjectState &st, const TRandomProject &r)
{
    std::mt19937 rng(r.Seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int P = r.Factors;
    st.FParamCount = uint8_t(P);
    st.FPlots = r.Plots;
    st.FSpecies = uint16_t(r.Species);
    st.FZQHeaderRows = 3;
    st.FTableHeaderRows = uint8_t(st.FZQHeaderRows + P + 1);
    st.FData.Reset(size_t(r.Species), r.Plots);
    st.FDeletedPlots.assign(r.Plots, false);
    for (uint32_t p = 0; p < r.Plots; ++p)
        st.FDeletedPlots[p] = u(rng) < r.Deleted;
    // Each species gets about Fill x Plots covers in random plots, some species many more than
    // others, without touching every cell of a big table.
    std::uniform_int_distribution<uint32_t> plotPick(0, r.Plots - 1);
    std::uniform_int_distribution<int> coverPick(1, 255);
    std::vector<uint32_t> plots;
    for (int s = 0; s < r.Species; ++s) {
        const double share = r.Fill * 2.0 * u(rng);
        const uint64_t count = uint64_t(share * double(r.Plots));
        plots.clear();
        for (uint64_t k = 0; k < count; ++k)
            plots.push_back(plotPick(rng));
        std::sort(plots.begin(), plots.end());
        plots.erase(std::unique(plots.begin(), plots.end()), plots.end());
        for (uint32_t p : plots)
            st.FData.Set(size_t(s), p, uint8_t(coverPick(rng)));
    }
    st.FData.ShrinkToFit();

    st.FSpeciesIndicatorsUDF.assign(size_t(r.Species), TSpeciesIndicators());
    std::uniform_real_distribution<double> valuePick(-50.0, 150.0);
    std::uniform_int_distribution<int> weightPick(1, 9);
    for (int s = 0; s < r.Species; ++s) {
        auto &sp = st.FSpeciesIndicatorsUDF[size_t(s)];
        sp.SpeciesNr = QString::number(1000 + s);
        sp.Indicators.assign(size_t(P), TIndicator());
        for (int i = 0; i < P; ++i) {
            TIndicator &ind = sp.Indicators[size_t(i)];
            ind.Fixed = u(rng) < r.FixedShare;
            ind.Value = ind.Fixed && u(rng) >= r.MissingValue ? float(valuePick(rng)) : float(MissingValue);
            ind.Weight = float(weightPick(rng));
            const double w = u(rng);
            if (w < r.MissingWeight)
                ind.Weight = float(MissingValue);
            else if (w < r.MissingWeight + r.ZeroWeight)
                ind.Weight = 0;
        }
    }
    st.FSpeciesIndicatorsOrig = st.FSpeciesIndicatorsUDF;

    std::vector<int> order(size_t(r.Species));
    for (int s = 0; s < r.Species; ++s)
        order[size_t(s)] = s;
    if (r.ShuffleRows)
        std::shuffle(order.begin(), order.end(), rng);
    st.Vegtable.Clear();
    st.Vegtable.SetDenseColumnLimit(2 * P + 4, st.FTableHeaderRows);
    st.Vegtable.SetRowCount(st.FTableHeaderRows + r.Species);
    st.Vegtable.SetColCount(2 * P + 4 + int(r.Plots));
    for (int n = 0; n < r.Species; ++n) {
        const int row = st.FTableHeaderRows + n;
        const int s = order[size_t(n)];
        st.Vegtable.SetCells(0, row, st.FSpeciesIndicatorsUDF[size_t(s)].SpeciesNr);
        st.Vegtable.SetCells(1, row, QString::number(s));
        if (r.TableCells) {
            const TCoverMatrix::TRow &covers = st.FData.Row(size_t(s));
            for (size_t k = 0; k < covers.Plot.size(); ++k)
                st.Vegtable.SetCells(2 * P + 4 + int(covers.Plot[k]), row, QString::number(covers.Cover[k]));
        }
    }
    st.FPlotIndicators.clear();
    st.FRoundsDone = 0;
}

} // namespace PlainAveraging
