/*
 * Tests TCoverMatrix, which Reset sizes to rows by plots: Set, SetRow and TakeRow fill it, and
 * Get, Row and DenseRow read it back, while indices beyond those sizes throw.
 */
#include "KorvalenCoverMatrix.h"

#include <gtest/gtest.h>

TEST(CoverMatrix, SetGetInAnyOrder)
{
    TCoverMatrix m;
    m.Reset(2, 10);
    // Out of order, overwrite, and removal by 0.
    const struct { uint32_t Plot; uint8_t Cover; } steps[] = {{5, 3}, {1, 7}, {9, 2}, {5, 4}, {1, 0}, {0, 1}};
    for (const auto &st : steps)
        m.Set(0, st.Plot, st.Cover);
    // Plot 5 ends with its overwrite 4, plot 1's 7 is removed by 0, and plots 0 and 9 keep 1 and
    // 2.
    const TByteArray expected = {1, 0, 0, 0, 0, 4, 0, 0, 0, 2};
    EXPECT_EQ(m.DenseRow(0), expected);
    // Row keeps only the plots with a nonzero cover, in plot order, whatever order they were set
    // in.
    EXPECT_EQ(m.Row(0).Plot, (std::vector<uint32_t>{0, 5, 9}));
    EXPECT_EQ(m.Get(0, 5), 4);
    EXPECT_EQ(m.Get(1, 5), 0);
    // Counts the stored covers of the whole matrix, so the removed plot 1 is not counted.
    EXPECT_EQ(m.CoverCount(), 3u);

    m.SetRow(1, expected);
    EXPECT_EQ(m.DenseRow(1), expected);
}

TEST(CoverMatrix, OutsideTheMatrixThrows)
{
    TCoverMatrix m;
    m.Reset(2, 3);
    EXPECT_THROW(m.Get(2, 0), std::out_of_range);
    EXPECT_THROW(m.Get(0, 3), std::out_of_range);
    EXPECT_THROW(m.Set(0, 3, 1), std::out_of_range);
    EXPECT_THROW(m.Row(5), std::out_of_range);
}

TEST(CoverMatrix, TakenRowsMustBeInPlotOrder)
{
    TCoverMatrix m;
    m.Reset(2, 5);
    m.TakeRow(0, {1, 4}, {7, 9});
    EXPECT_EQ(m.DenseRow(0), TByteArray({0, 7, 0, 0, 9}));
    struct TCase
    {
        std::vector<uint32_t> Plots;
        std::vector<uint8_t> Covers;
    };
    // The rejected cases are descending plots, a repeated plot, plot 5 of a five-plot row, a zero
    // cover and lists of unequal length.
    const TCase bad[] = {{{3, 1}, {1, 1}}, {{2, 2}, {1, 1}}, {{5}, {1}}, {{1}, {0}}, {{1, 2}, {1}}};
    for (const TCase &c : bad) {
        auto plots = c.Plots;
        auto covers = c.Covers;
        EXPECT_THROW(m.TakeRow(1, std::move(plots), std::move(covers)), std::invalid_argument);
    }
    // Only row 0's two covers count, so every rejected TakeRow left row 1 empty.
    EXPECT_EQ(m.CoverCount(), 2u);
}
