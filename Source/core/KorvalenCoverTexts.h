#pragma once
// The cover cells of the vegetation table are not stored as texts: a species row's cover text
// comes from the cover matrix when the table asks for it. Only two things are kept beside the
// matrix: which absent covers read "0" rather than empty (per stretch of plots the more frequent
// form plus the plots that read the other way), and, in the grid itself, the few cover texts
// that are no whole number ("r", "+").

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TProjectState;

// How the absent covers of a stretch of plots [Begin, End) of one species row read: "0" when
// Zero, else empty; the plots in Others (ascending) read the other way.
struct TAbsentStretch
{
    uint32_t Begin = 0;
    uint32_t End = 0;
    bool Zero = false;
    std::vector<uint32_t> Others;
};

// Per species row its stretches; a plot in no stretch reads empty when absent.
class TAbsentCoverTexts
{
public:
    explicit TAbsentCoverTexts(size_t species = 0) : FRows(species) {}
    void SetRow(size_t species, std::vector<TAbsentStretch> stretches);
    // Plots as runs (first, count), ascending: a big table has hundreds of thousands of absent
    // covers on a line, mostly in long runs of one form.
    using TRuns = std::vector<std::pair<uint32_t, uint32_t>>;
    // Adds `count` plots from `plot` on, which lie after every plot in runs.
    static void AddRun(TRuns &runs, uint32_t plot, uint32_t count = 1);
    // One stretch over plots [begin, end) from the runs of plots (counted from begin) that read
    // "0" and those that read empty; nothing is kept when all read empty.
    static bool MakeStretch(uint32_t begin, uint32_t end, const TRuns &zeros, const TRuns &empties,
                            TAbsentStretch &stretch);
    bool ShowsZero(size_t species, uint32_t plot) const;

private:
    std::vector<std::vector<TAbsentStretch>> FRows;
};

// The texts "0" .. "255", made once: the provider hands them out without allocating.
const std::array<QString, 256> &CoverTexts();

// Lets the state's vegetation table derive the cover cells of its species rows from the cover
// matrix and the absent-cover texts.
void InstallCoverTextProvider(TProjectState &state, std::shared_ptr<const TAbsentCoverTexts> absent);
