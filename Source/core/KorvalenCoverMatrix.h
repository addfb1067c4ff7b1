#pragma once
// The cover matrix: the cover of every species in every plot, 0 = absent. Vegetation tables are
// mostly empty (a few per cent of the cells hold a cover), and the largest projects reach
// hundreds of thousands of plots by thousands of species, so each species keeps only its
// present covers, in plot order.

#include "KorvalenConstantsAndTypes.h"

#include <cstdint>
#include <vector>

class TCoverMatrix
{
public:
    // The present covers of one species, plots ascending.
    struct TRow
    {
        std::vector<uint32_t> Plot;
        std::vector<uint8_t> Cover;
    };

    // species x plots, every cover 0.
    void Reset(size_t species, uint32_t plots);
    void Clear() { Reset(0, 0); }

    size_t Species() const { return FRows.size(); }
    uint32_t Plots() const { return FPlots; }
    // Total number of present covers.
    uint64_t CoverCount() const;

    // Throws std::out_of_range outside the matrix.
    uint8_t Get(size_t species, uint32_t plot) const;
    // 0 removes the cover. Appending in plot order is cheap; other orders insert.
    void Set(size_t species, uint32_t plot, uint8_t cover);

    const TRow &Row(size_t species) const;
    // The covers of one species as one byte per plot.
    TByteArray DenseRow(size_t species) const;
    void SetRow(size_t species, const TByteArray &covers);
    // Takes over the present covers of one species (plots ascending, below Plots(), covers not
    // 0) without copying them; throws std::invalid_argument otherwise.
    void TakeRow(size_t species, std::vector<uint32_t> &&plots, std::vector<uint8_t> &&covers);
    // Gives back what the rows reserved beyond their covers while they grew.
    void ShrinkToFit();

private:
    void Check(size_t species, uint32_t plot) const;

    std::vector<TRow> FRows;
    uint32_t FPlots = 0;
};
