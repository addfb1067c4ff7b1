/*
 * Supplies the text of each cover cell in the vegetation table. InstallCoverTextProvider hooks a
 * callback into the table that reads the cover from the state's matrix. For an absent cover, the
 * callback asks TAbsentCoverTexts whether that plot shows "0". The stretches of each species row
 * are built from runs of plots with AddRun and MakeStretch, then stored with SetRow.
 */
#include "KorvalenCoverTexts.h"

#include "KorvalenProjectState.h"

#include <algorithm>

void TAbsentCoverTexts::SetRow(size_t species, std::vector<TAbsentStretch> stretches)
{
    if (species >= FRows.size())
        FRows.resize(species + 1);
    FRows[species] = std::move(stretches);
}

void TAbsentCoverTexts::AddRun(TRuns &runs, uint32_t plot, uint32_t count)
{
    // Merges with the last run when the new plots continue it: (10,3) plus plot 13 becomes (10,4).
    if (!runs.empty() && runs.back().first + runs.back().second == plot)
        runs.back().second += count;
    else
        runs.emplace_back(plot, count);
}

bool TAbsentCoverTexts::MakeStretch(uint32_t begin, uint32_t end, const TRuns &zeros, const TRuns &empties,
                                    TAbsentStretch &stretch)
{
    const auto count = [](const TRuns &runs) {
        size_t n = 0;
        for (const auto &run : runs)
            n += run.second;
        return n;
    };
    stretch.Begin = begin;
    stretch.End = end;
    // The more frequent form becomes the stretch's default, and only the other form's plots are
    // listed; on a tie the stretch reads empty. Run starts count from begin, so begin is added to
    // store absolute plots in Others.
    stretch.Zero = count(zeros) > count(empties);
    const TRuns &others = stretch.Zero ? empties : zeros;
    stretch.Others.clear();
    stretch.Others.reserve(count(others));
    for (const auto &run : others)
        for (uint32_t k = 0; k < run.second; ++k)
            stretch.Others.push_back(begin + run.first + k);
    // A stretch where every absent cover is empty says nothing the provider does not assume.
    return stretch.Zero || !stretch.Others.empty();
}

bool TAbsentCoverTexts::ShowsZero(size_t species, uint32_t plot) const
{
    if (species >= FRows.size())
        return false;
    for (const TAbsentStretch &s : FRows[species]) {
        if (plot < s.Begin || plot >= s.End)
            continue;
        // Only the first stretch that contains the plot counts. A plot listed in Others flips that
        // stretch's default.
        return s.Zero != std::binary_search(s.Others.begin(), s.Others.end(), plot);
    }
    return false;
}

const std::array<QString, 256> &CoverTexts()
{
    // Built once on first use; the lambda fills the array with the decimal texts.
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = QString::number(c);
        return t;
    }();
    return texts;
}

void InstallCoverTextProvider(TProjectState &state, std::shared_ptr<const TAbsentCoverTexts> absent)
{
    TProjectState *st = &state;
    state.Vegtable.SetCellProvider([st, absent](int col, int row, QString &text) {
        // Species rows start below the header rows, and plots start at column 2*FParamCount+4. For
        // any other cell the callback returns false, so the table keeps its own text.
        const int firstPlot = 2 * st->FParamCount + 4;
        if (col < firstPlot || row < st->FTableHeaderRows)
            return false;
        const size_t s = size_t(row - st->FTableHeaderRows);
        const uint32_t p = uint32_t(col - firstPlot);
        if (s >= st->FData.Species() || p >= st->FData.Plots())
            return false;
        const uint8_t cover = st->FData.Get(s, p);
        // A present cover shows its number. An absent one shows "0" only where the stretches say
        // so, and otherwise stays empty.
        if (cover != 0 || (absent && absent->ShowsZero(s, p))) {
            text = CoverTexts()[cover];
            return true;
        }
        return false;
    });
}
