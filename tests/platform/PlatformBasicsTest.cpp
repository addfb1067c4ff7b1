// Number formatting, the string grid, the worker pool and the Dutch meaning of system errors.
#include "NumberFormat.h"
#include "StringGrid.h"
#include "SystemErrorText.h"
#include "WorkerPool.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <gtest/gtest.h>

#include <cmath>

// Exact binary ties round away from zero in both directions, so 2.5 gives "3" and -2.5 gives "-3",
// while values stored just off a tie follow their true binary value.
TEST(NumberFormat, FixedDecimalsRoundTiesAwayFromZero)
{
    // A result that rounds to zero prints without a minus sign, as -0.4 to "0" and -0.04 to "0.0".
    // Large values print every integer digit, so 1e20 gives twenty-one digits before ".0".
    const struct { double Value; int Decimals; const char *Text; } cases[] = {
        {2.5, 0, "3"},      {-2.5, 0, "-3"},    {3.5, 0, "4"},     {0.5, 0, "1"},
        {2.25, 1, "2.3"},   {-2.25, 1, "-2.3"}, {0.125, 2, "0.13"}, {12.25, 1, "12.3"},
        {0.05, 1, "0.1"},   // 0.05 is slightly above the tie in binary
        {0.15, 1, "0.1"},   // and 0.15 slightly below
        {-0.4, 0, "0"},     {-0.04, 1, "0.0"},  {0.0, 1, "0.0"},   {-0.0, 0, "0"},
        {-9999, 0, "-9999"}, {-9999, 1, "-9999.0"}, {1234567.891, 2, "1234567.89"},
        {1e20, 1, "100000000000000000000.0"}, {2.5e-7, 6, "0.000000"}, {0.0000125, 5, "0.00001"},
        {1.0000005, 6, "1.000001"},
    };
    // The value and decimal count are streamed so a failure names its case.
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::FormatFixed(c.Value, c.Decimals), QString::fromLatin1(c.Text))
            << c.Value << " to " << c.Decimals;
    // Format takes a printf-style pattern and rounds the same way as FormatFixed: the exact tie
    // 6.5 goes up to 7.
    EXPECT_EQ(NumberFormat::Format("%.2f", 1.005), QStringLiteral("1.00")); // 1.005 is below the tie
    EXPECT_EQ(NumberFormat::Format("%.0f", 6.5), QStringLiteral("7"));
    // An integer conversion such as %d is refused with invalid_argument instead of being
    // formatted.
    EXPECT_THROW(NumberFormat::Format("%d", 1), std::invalid_argument);
}

// Numbers in messages: a coordinate of -1.8e308 once came out with 300 digits.
TEST(NumberFormat, ShortNumbersForMessages)
{
    // Huge and tiny magnitudes come out in exponent form with two significant digits and no plus
    // sign or zero padding, so lowest() gives "-1.8e308". Whole numbers of nine digits stay in
    // full, 1e12 becomes "1e12", and NaN and minus infinity read "nan" and "-inf".
    const struct { double Value; const char *Text; } cases[] = {
        {std::numeric_limits<double>::lowest(), "-1.8e308"}, {9.619989559e-135, "9.6e-135"}, {4973930, "4973930"},
        {0.25, "0.25"}, {1e12, "1e12"}, {150000.123456789, "150000.1235"}, {-9999, "-9999"}, {0, "0"},
        {1.5e-5, "1.5e-5"}, {973211975, "973211975"}, {std::nan(""), "nan"}, {-HUGE_VAL, "-inf"},
    };
    // toStdString makes a mismatch print as readable text.
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::FormatShort(c.Value).toStdString(), c.Text) << c.Value;
}

// The digits of the short path put together by hand must read as printf would put them.
TEST(NumberFormat, FixedDecimalsDigitsAsPrintfWritesThem)
{
    // The fixed seed makes the same 20000 values come out on every run, so a failure repeats.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int k = 0; k < 20000; ++k) {
        // k % 15 - 2 spans exponents -2 to 12; for k = 17 the exponent is 0 and the value lies in
        // (-1, 1). The largest magnitude, about 1e12 scaled by 1e4, still fits in a long long.
        const double value = unit(random) * std::pow(10.0, double(k % 15) - 2);
        for (int decimals = 0; decimals <= 4; ++decimals) {
            // The reference scales the magnitude by 10^decimals in long double and rounds with
            // llroundl, which takes halves away from zero: 0.125 at two decimals gives 12.5 and
            // then 13.
            const long long scaled = std::llroundl((long double)std::fabs(value) * std::pow(10.0L, decimals));
            char digits[48];
            // Zero padding to decimals + 1 digits keeps one digit before the point: scaled 5 at
            // two decimals gives "005", later "0.05".
            std::snprintf(digits, sizeof digits, "%0*lld", decimals + 1, scaled);
            std::string expected(digits);
            if (decimals > 0)
                expected.insert(expected.size() - size_t(decimals), 1, '.');
            // The minus sign is added only for a nonzero scaled value, matching "0" for -0.4 in
            // the first test.
            if (value < 0 && scaled != 0)
                expected.insert(0, 1, '-');
            // ASSERT stops at the first mismatch so up to 100000 comparisons cannot flood the
            // output.
            ASSERT_EQ(NumberFormat::FormatFixed(value, decimals).toStdString(), expected) << value << " to " << decimals;
        }
    }
}

// Positive values round half up, but negatives are cut toward zero, so -2.5 and -2.7 both give -2.
// 2147483647.2 still lands on the int maximum, while 2147483647.6 would round past it.
TEST(NumberFormat, RoundHalfUpTruncatesNegatives)
{
    const struct { double Value; int Result; } cases[] = {
        {2.5, 3}, {2.49, 2}, {-2.5, -2}, {-2.7, -2}, {0.0, 0}, {2147483647.2, 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::RoundHalfUp(c.Value), c.Result) << c.Value;
    // A result outside the int range is refused with range_error, not wrapped.
    EXPECT_THROW(NumberFormat::RoundHalfUp(3e9), std::range_error);
    EXPECT_THROW(NumberFormat::RoundHalfUp(2147483647.6), std::range_error);
}

// 2.25L is exact in binary, so these are true ties, taken away from zero to 2.3 and -2.3.
// EXPECT_DOUBLE_EQ allows a few units of error because 2.3 has no exact double.
TEST(NumberFormat, RoundToDecimalsHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(double(NumberFormat::RoundToDecimals(2.25L, 1)), 2.3);
    EXPECT_DOUBLE_EQ(double(NumberFormat::RoundToDecimals(-2.25L, 1)), -2.3);
    EXPECT_DOUBLE_EQ(double(NumberFormat::RoundToDecimals(2.24L, 1)), 2.2);
    EXPECT_DOUBLE_EQ(double(NumberFormat::RoundToDecimals(7.0L, 0)), 7.0);
}

// Exact binary ties go to the even last digit: 0.125 gives 0.12, 0.375 gives 0.38, 2.5 gives 2.
// EXPECT_EQ then requires the result to be the very double the literal denotes.
TEST(NumberFormat, RoundHalfEvenTakesTheEvenNeighbourOnTies)
{
    const struct { double Value; int Decimals; double Result; } cases[] = {
        {0.125, 2, 0.12}, {0.375, 2, 0.38}, {-0.125, 2, -0.12}, {2.5, 0, 2.0}, {3.5, 0, 4.0},
        {1.2345, 2, 1.23}, {-9999, 2, -9999}, {0.135, 2, 0.14}, // 0.135 lies above the tie
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::RoundHalfEven(c.Value, c.Decimals), c.Result) << c.Value;
    // Five decimals are refused with invalid_argument.
    EXPECT_THROW(NumberFormat::RoundHalfEven(1.0, 5), std::invalid_argument);
}

TEST(NumberFormat, ParsingAndDatesUseTheCConventions)
{
    // Surrounding spaces are accepted, but only a point is taken as the decimal separator, so
    // "3,25" fails.
    double d = 0;
    EXPECT_TRUE(NumberFormat::ParseDouble(QStringLiteral(" 3.25 "), d));
    EXPECT_EQ(d, 3.25);
    EXPECT_FALSE(NumberFormat::ParseDouble(QStringLiteral("3,25"), d));
    // Texts that a conversion would take for a value that is no number.
    for (const char *notNumber : {"nan", "NaN", "inf", "-inf", "+INF", "infinity", "1e999", "-1e400"}) {
        // d is preset to 7 to prove that a refused text leaves the output untouched.
        d = 7;
        EXPECT_FALSE(NumberFormat::ParseDouble(QString::fromLatin1(notNumber), d)) << notNumber;
        EXPECT_EQ(d, 7) << notNumber;
    }
    // 1e300 is a valid double, which lets the next line check the narrower single-precision range
    // separately.
    EXPECT_TRUE(NumberFormat::ParseDouble(QStringLiteral("1e300"), d));
    EXPECT_FALSE(NumberFormat::FitsSingle(d)) << "a double, but no single-precision value";
    EXPECT_TRUE(NumberFormat::FitsSingle(-9999));
    // 3.4e38 lies just below the float maximum and 3.5e38 just above it; NaN never fits.
    EXPECT_TRUE(NumberFormat::FitsSingle(3.4e38));
    EXPECT_FALSE(NumberFormat::FitsSingle(3.5e38));
    EXPECT_FALSE(NumberFormat::FitsSingle(std::nan("")));
    int i = 0;
    EXPECT_TRUE(NumberFormat::ParseInt(QStringLiteral("-12"), i));
    EXPECT_EQ(i, -12);
    // IsInteger wants an optional sign and digits only, so a fraction, exponent form, empty text
    // or trailing letters all fail.
    for (const char *notInteger : {"12.0", "", "1e3", "abc", "12a"})
        EXPECT_FALSE(NumberFormat::IsInteger(QString::fromLatin1(notInteger))) << notInteger;
    // Dates read and write as year/month/day with zero padding; any other order or separator gives
    // an invalid QDate.
    EXPECT_EQ(NumberFormat::FormatDate(QDate(2026, 3, 7)), QStringLiteral("2026/03/07"));
    EXPECT_EQ(NumberFormat::ParseDate(QStringLiteral("2026/03/07")), QDate(2026, 3, 7));
    EXPECT_FALSE(NumberFormat::ParseDate(QStringLiteral("07-03-2026")).isValid());
}

TEST(StringGrid, CellsAttributesAndSizes)
{
    TStringGrid g;
    // Cells take the column first; an index equal to the count is already out of range and throws.
    g.SetColCount(5);
    g.SetRowCount(4);
    g.SetCells(3, 2, QStringLiteral("x"));
    EXPECT_EQ(g.Cells(3, 2), QStringLiteral("x"));
    EXPECT_EQ(g.Cells(0, 0), QString());
    EXPECT_THROW(g.Cells(5, 0), std::out_of_range);
    EXPECT_THROW(g.SetCells(0, 4, QString()), std::out_of_range);

    // Attr stays null until EditAttr creates the attributes, and EditAttr returns them by
    // reference to be changed in place.
    EXPECT_EQ(g.Attr(3, 2), nullptr);
    g.EditAttr(3, 2).FontStyle = fsBold;
    ASSERT_NE(g.Attr(3, 2), nullptr);
    EXPECT_EQ(g.Attr(3, 2)->FontStyle, fsBold);

    g.SetColWidth(1, 40);
    // Hiding keeps the stored width, and unset columns report DefaultColWidth.
    g.SetColHidden(1, true);
    g.SetRowHeight(2, 20);
    EXPECT_EQ(g.ColWidth(1), 40);
    EXPECT_EQ(g.ColWidth(0), g.DefaultColWidth);
    EXPECT_TRUE(g.ColHidden(1));
    EXPECT_EQ(g.RowHeight(2), 20);

    // Shrinking drops what lies outside.
    g.SetColCount(3);
    // Growing back shows column 3 empty and without attributes, so shrinking discards the data
    // rather than hiding it.
    g.SetColCount(5);
    EXPECT_EQ(g.Cells(3, 2), QString());
    EXPECT_EQ(g.Attr(3, 2), nullptr);
}

TEST(StringGrid, ProviderFillsUnwrittenCellsOnly)
{
    TStringGrid g;
    g.SetColCount(10);
    g.SetRowCount(2);
    g.SetDenseColumnLimit(3);
    // The provider answers only for unwritten cells; returning false for columns below 3 leaves
    // those cells empty.
    g.SetCellProvider([](int col, int row, QString &text) {
        if (col < 3)
            return false;
        text = QStringLiteral("p%1.%2").arg(col).arg(row);
        return true;
    });
    EXPECT_EQ(g.Cells(5, 1), QStringLiteral("p5.1"));
    // A written value wins over the provider from then on, while the neighbouring column still
    // comes from it.
    g.SetCells(5, 1, QStringLiteral("own"));
    EXPECT_EQ(g.Cells(5, 1), QStringLiteral("own"));
    EXPECT_EQ(g.Cells(4, 1), QStringLiteral("p4.1"));
    // A dense write past the end keeps the provider's cells between.
    g.SetDenseColumnLimit(10);
    g.SetCells(8, 0, QStringLiteral("d"));
    EXPECT_EQ(g.Cells(6, 0), QStringLiteral("p6.0"));
    EXPECT_EQ(g.Cells(8, 0), QStringLiteral("d"));
}

TEST(StringGrid, BatchUpdateSendsOneNotification)
{
    TStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    std::vector<std::pair<int, int>> seen;
    // Outside a batch, each write reports its own column and row.
    g.SetChangeListener([&seen](int c, int r) { seen.emplace_back(c, r); });
    g.SetCells(1, 1, QStringLiteral("a"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(1, 1));

    seen.clear();
    // BeginUpdate nests as a counter, so the inner EndUpdate alone sends nothing.
    g.BeginUpdate();
    g.BeginUpdate();
    g.SetCells(0, 0, QStringLiteral("b"));
    g.SetCells(2, 2, QStringLiteral("c"));
    g.EndUpdate();
    EXPECT_TRUE(seen.empty());
    g.EndUpdate();
    ASSERT_EQ(seen.size(), 1u);
    // The whole batch is reported once as (-1, -1), however many cells changed.
    EXPECT_EQ(seen[0], std::make_pair(-1, -1));
    g.EndUpdate(); // unbalanced: ignored
    // The extra EndUpdate leaves the count at zero instead of going negative.
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST(StringGrid, WrittenCellsOfARowAreVisitedWithoutTheProvidersOnes)
{
    TStringGrid grid;
    grid.SetColCount(200);
    grid.SetRowCount(2);
    // Columns from 4 on lie past the dense limit, so the visit has to cover both the dense part
    // and the columns beyond it.
    grid.SetDenseColumnLimit(4);
    grid.SetCellProvider([](int, int, QString &text) {
        text = QStringLiteral("p");
        return true;
    });
    grid.SetCells(1, 1, QStringLiteral("a"));
    grid.SetCells(2, 1, QString());
    grid.SetCells(3, 1, QStringLiteral("b"));
    grid.SetCells(150, 1, QStringLiteral("r"));
    grid.SetCells(120, 1, QString()); // written empty: nothing to visit
    std::map<int, QString> seen;
    // The arguments are the row and the first column: column 1 lies before column 2, and cells
    // written empty or supplied only by the provider are skipped.
    grid.ForEachWrittenCell(1, 2, [&seen](int col, const QString &text) { seen[col] = text; });
    EXPECT_EQ(seen, (std::map<int, QString>{{3, QStringLiteral("b")}, {150, QStringLiteral("r")}}));
    seen.clear();
    grid.ForEachWrittenCell(0, 0, [&seen](int col, const QString &text) { seen[col] = text; });
    EXPECT_TRUE(seen.empty());
    // Row 2 is past the two rows and throws.
    EXPECT_THROW(grid.ForEachWrittenCell(2, 0, [](int, const QString &) {}), std::out_of_range);
}

TEST(SystemErrorText, TheUsualSystemErrorsGetTheirDutchMeaning)
{
    const struct
    {
        const char *Message;
        const char *Shown;
    } cases[] = {
        {"Bestand 'a.xlsx' kan niet worden opgeslagen: Permission denied",
         "Bestand 'a.xlsx' kan niet worden opgeslagen: geen toegang (Permission denied)"},
        {"kan niet worden gelezen (No such file or directory)",
         "kan niet worden gelezen (bestand of map bestaat niet (No such file or directory))"},
        {"No space left on device; No space left on device",
         "de schijf is vol (No space left on device); de schijf is vol (No space left on device)"},
        {"std::bad_alloc", "onvoldoende geheugen (std::bad_alloc)"},
        // Said once only, and the program's own words are left alone.
        {"geen toegang (Permission denied)", "geen toegang (Permission denied)"},
        {"De bedekking 300 van B in opname 12 ligt niet tussen 0 en 255.",
         "De bedekking 300 van B in opname 12 ligt niet tussen 0 en 255."},
        {"", ""},
    };
    // Each known English system text, wherever it stands, is replaced by its Dutch meaning
    // followed by the original in parentheses, so a text already in parentheses gains a nested
    // pair.
    for (const auto &c : cases)
        EXPECT_EQ(WithDutchSystemErrors(QString::fromUtf8(c.Message)).toStdString(), std::string(c.Shown));
}

TEST(WorkerPool, EveryIndexRunsOnceAndFailuresReachTheCaller)
{
    for (int threads : {1, 3, 8}) {
        TWorkerPool pool(threads);
        for (uint32_t count : {1u, 7u, 1000u}) {
            for (uint32_t chunk : {1u, 3u, 64u, 5000u}) {
                // Atomic counters are needed because chunks run on several threads at once.
                std::vector<std::atomic<int>> hits(count);
                pool.Run(count, chunk, [&hits, chunk](uint32_t begin, uint32_t end) {
                    // Each call gets a half-open range of at most chunk indexes; 1000 in chunks of
                    // 64 ends with a chunk of 40.
                    ASSERT_LE(end - begin, chunk);
                    for (uint32_t k = begin; k < end; ++k)
                        hits[k]++;
                });
                for (auto &h : hits)
                    ASSERT_EQ(h.load(), 1) << threads << " threads, " << count << " in chunks of " << chunk;
            }
        }
        // An exception thrown inside a chunk is rethrown from Run on the calling thread.
        EXPECT_THROW(pool.Run(100, 1, [](uint32_t begin, uint32_t) {
            if (begin == 99)
                throw std::runtime_error("chunk failed");
        }),
                     std::runtime_error);
        // The pool still works after a failure.
        std::atomic<int> total{0};
        // The same pool object runs again after the failed Run.
        pool.Run(10, 1, [&total](uint32_t begin, uint32_t end) { total += int(end - begin); });
        EXPECT_EQ(total.load(), 10);
    }
}

// The failure that reaches the caller is the one a single pass in order would meet first, also
// when a higher chunk failed earlier.
TEST(WorkerPool, TheLowestFailingChunkIsReported)
{
    for (int threads : {1, 3, 8}) {
        TWorkerPool pool(threads);
        // Shared between the workers, so chunk 30 can see that chunk 70 has already thrown.
        std::atomic<bool> higherFailed{false};
        try {
            pool.Run(100, 1, [&](uint32_t begin, uint32_t) {
                if (begin == 70) {
                    higherFailed = true;
                    throw std::runtime_error("chunk 70");
                }
                if (begin == 30) {
                    // With other threads this chunk fails only once chunk 70 has; they take the
                    // chunks in between meanwhile. On one processor the pool has no other thread.
                    while (threads > 1 && TWorkerPool::Processors() > 1 && !higherFailed)
                        std::this_thread::yield();
                    throw std::runtime_error("chunk 30");
                }
            });
            // Reached only if Run returns without throwing.
            ADD_FAILURE() << "the run must fail";
        } catch (const std::runtime_error &e) {
            // Chunk 30 must win although chunk 70 failed first in time, so Run chooses by chunk
            // order.
            EXPECT_STREQ(e.what(), "chunk 30") << threads << " threads";
        }
    }
}
