/*
 * Stores the species-by-plot covers sparsely. Each row keeps two parallel vectors: the plot
 * indices, strictly ascending, and their non-zero covers at the same positions. Get and Set find a
 * plot by binary search, and Set appends directly when the plot lies past the row's last one.
 * DenseRow and SetRow convert between a row and one byte per plot. TakeRow adopts prebuilt vectors
 * after checking the same rule.
 */
#include "KorvalenCoverMatrix.h"

#include <algorithm>
#include <stdexcept>
#include <string>

void TCoverMatrix::Reset(size_t species, uint32_t plots)
{
    // Clearing first makes every row start empty; resize alone would keep the covers of the rows
    // that already existed.
    FRows.clear();
    FRows.resize(species);
    FPlots = plots;
}

uint64_t TCoverMatrix::CoverCount() const
{
    uint64_t n = 0;
    for (const TRow &r : FRows)
        n += r.Plot.size();
    return n;
}

void TCoverMatrix::Check(size_t species, uint32_t plot) const
{
    if (species >= FRows.size() || plot >= FPlots)
        throw std::out_of_range("cover (" + std::to_string(species) + ", " + std::to_string(plot)
                                + ") outside the cover matrix of " + std::to_string(FRows.size())
                                + " x " + std::to_string(FPlots));
}

uint8_t TCoverMatrix::Get(size_t species, uint32_t plot) const
{
    Check(species, plot);
    const TRow &r = FRows[species];
    // The binary search relies on Plot staying ascending. A plot that is not found is absent and
    // reads 0.
    const auto it = std::lower_bound(r.Plot.begin(), r.Plot.end(), plot);
    if (it == r.Plot.end() || *it != plot)
        return 0;
    return r.Cover[size_t(it - r.Plot.begin())];
}

void TCoverMatrix::Set(size_t species, uint32_t plot, uint8_t cover)
{
    Check(species, plot);
    TRow &r = FRows[species];
    // Fast path: a non-zero cover for a plot past the row's last one is appended, so plots {3,7}
    // plus plot 9 give {3,7,9} without a search.
    if (cover != 0 && (r.Plot.empty() || r.Plot.back() < plot)) {
        r.Plot.push_back(plot);
        r.Cover.push_back(cover);
        return;
    }
    const auto it = std::lower_bound(r.Plot.begin(), r.Plot.end(), plot);
    const size_t k = size_t(it - r.Plot.begin());
    const bool present = it != r.Plot.end() && *it == plot;
    // A zero erases the entry, so no row ever stores a 0 cover. Plot and Cover lose the same index
    // k and stay parallel.
    if (cover == 0) {
        if (present) {
            r.Plot.erase(it);
            r.Cover.erase(r.Cover.begin() + ptrdiff_t(k));
        }
    } else if (present) {
        r.Cover[k] = cover;
    } else {
        r.Plot.insert(it, plot);
        r.Cover.insert(r.Cover.begin() + ptrdiff_t(k), cover);
    }
}

const TCoverMatrix::TRow &TCoverMatrix::Row(size_t species) const
{
    if (species >= FRows.size())
        throw std::out_of_range("species " + std::to_string(species) + " outside the cover matrix");
    return FRows[species];
}

TByteArray TCoverMatrix::DenseRow(size_t species) const
{
    const TRow &r = Row(species);
    TByteArray dense(FPlots, 0);
    for (size_t k = 0; k < r.Plot.size(); ++k)
        dense[r.Plot[k]] = r.Cover[k];
    return dense;
}

void TCoverMatrix::SetRow(size_t species, const TByteArray &covers)
{
    if (species >= FRows.size())
        throw std::out_of_range("species " + std::to_string(species) + " outside the cover matrix");
    TRow &r = FRows[species];
    r.Plot.clear();
    r.Cover.clear();
    // Covers beyond Plots() are dropped, and a shorter array leaves the remaining plots absent.
    const uint32_t n = uint32_t(std::min<size_t>(covers.size(), FPlots));
    for (uint32_t p = 0; p < n; ++p)
        if (covers[p] != 0) {
            r.Plot.push_back(p);
            r.Cover.push_back(covers[p]);
        }
}

void TCoverMatrix::TakeRow(size_t species, std::vector<uint32_t> &&plots, std::vector<uint8_t> &&covers)
{
    if (species >= FRows.size())
        throw std::out_of_range("species " + std::to_string(species) + " outside the cover matrix");
    bool valid = plots.size() == covers.size();
    for (size_t k = 0; valid && k < plots.size(); ++k)
        valid = plots[k] < FPlots && (k == 0 || plots[k - 1] < plots[k]) && covers[k] != 0;
    if (!valid)
        throw std::invalid_argument("covers of species " + std::to_string(species) + " not in plot order");
    TRow &r = FRows[species];
    r.Plot = std::move(plots);
    r.Cover = std::move(covers);
    // Vectors that are moved in may still carry spare capacity from whoever built them.
    r.Plot.shrink_to_fit();
    r.Cover.shrink_to_fit();
}

void TCoverMatrix::ShrinkToFit()
{
    for (TRow &r : FRows) {
        r.Plot.shrink_to_fit();
        r.Cover.shrink_to_fit();
    }
}
