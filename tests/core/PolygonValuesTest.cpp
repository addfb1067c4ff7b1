// The value of a map polygon from the values of its vegetation types: smallest, cover-weighted
// mean or largest, and which types have no value.

#include "KorvalenError.h"
#include "KorvalenPolygonValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// M is the missing-value mark: the expected result wherever no value can be computed, and the
// second entry stored in each type's ValueAvg.
constexpr double M = MissingValue;

// Without a name the element is named "naam " plus its code, so only tests that check names pass
// one.
TMapElement Element(const QString &code, uint8_t cover, const QString &name = QString())
{
    TMapElement e;
    e.LocType = code;
    e.CoverPerc = cover;
    e.LocTypeName = name.isEmpty() ? QStringLiteral("naam ") + code : name;
    return e;
}

// Type values of factor 0; a type not in the map has no value.
std::map<QString, TIndicators> Types(const std::map<QString, float> &values)
{
    std::map<QString, TIndicators> types;
    // ValueAvg gets two entries, the value and then M, so factor 0 reads the value and factor 5
    // lies past the end.
    for (const auto &[code, v] : values)
        types[code].ValueAvg = {v, float(M)};
    return types;
}

// One row of the mode table: the mode, the polygon's elements, and the expected value and PercTot.
struct TModeCase
{
    const char *Name;
    TCalcModus Mode;
    std::vector<TMapElement> Elements;
    double Value;
    int PercTot;
};

} // namespace

TEST(PolygonValue, ModesTable)
{
    // Z, N and P show that 0 and negative values are values and that opposite values can cancel; H
    // shows that a large value is not taken as missing.
    const auto types = Types({{"A", 6.0f}, {"B", 4.0f}, {"Z", 0.0f}, {"N", -20.0f}, {"P", 20.0f}, {"H", 9999.0f}});
    // PercTot is expected to be 0 in every Min and Max row and when no valued type has cover. In
    // the first row it is 90, the cover of A and B: (6·60 + 4·30) / 90 = 480 / 90 ≈ 5.33, since X,
    // without a value, adds to neither the sum nor the divisor.
    const std::vector<TModeCase> cases = {
        {"mean of two valued types, one without", TCalcModus::Gemiddeld,
         {Element("A", 60), Element("B", 30), Element("X", 10)}, (6.0 * 60 + 4.0 * 30) / 90, 90},
        {"min ignores a type under 5 %", TCalcModus::Min, {Element("A", 3), Element("B", 50)}, 4.0, 0},
        {"max ignores a type under 5 %", TCalcModus::Max, {Element("A", 3), Element("B", 50)}, 4.0, 0},
        {"min with every type under 5 %", TCalcModus::Min, {Element("A", 4), Element("B", 1)}, M, 0},
        {"max with every type under 5 %", TCalcModus::Max, {Element("A", 4), Element("B", 1)}, M, 0},
        {"mean does not need 5 %", TCalcModus::Gemiddeld, {Element("A", 4)}, 6.0, 4},
        {"a type valued 0 is a value", TCalcModus::Gemiddeld, {Element("Z", 50)}, 0.0, 50},
        {"min of 0 is a value", TCalcModus::Min, {Element("Z", 50), Element("A", 50)}, 0.0, 0},
        {"-20 and +20 average to 0", TCalcModus::Gemiddeld, {Element("N", 50), Element("P", 50)}, 0.0, 100},
        {"a negative max", TCalcModus::Max, {Element("N", 50)}, -20.0, 0},
        {"9999 is a value", TCalcModus::Max, {Element("H", 50)}, 9999.0, 0},
        {"no valued type at all", TCalcModus::Gemiddeld, {Element("X", 60), Element("Y", 40)}, M, 0},
        {"valued types without cover give no mean", TCalcModus::Gemiddeld, {Element("A", 0)}, M, 0},
    };
    for (const TModeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TPolygonValue v = ComputePolygonValue(c.Elements, types, 0, c.Mode);
        EXPECT_DOUBLE_EQ(v.Value, c.Value);
        EXPECT_EQ(v.PercTot, c.PercTot);
    }
}

TEST(PolygonValue, VegtypeTextAndTypesWithoutValue)
{
    // Only A has a value, so every other code met goes into the list of types without value.
    const auto types = Types({{"A", 6.0f}});
    TTypesWithoutValue without;
    const std::vector<TMapElement> first = {Element("A", 50), Element("x1", 30, "Ruigte"), Element("X1", 20, "RUIGTE")};
    const std::vector<TMapElement> second = {Element("x1", 100, "Ruigte"), Element("B2", 10, "Bos")};
    // VegType joins every element code, valued or not, with "+" in element order and in its own
    // case.
    EXPECT_EQ(ComputePolygonValue(first, types, 0, TCalcModus::Gemiddeld, &without).VegType,
              QStringLiteral("A+x1+X1"));
    // The second call adds to the same list: x1 is already there from the first call and B2 is
    // new. Its result is not checked.
    ComputePolygonValue(second, types, 0, TCalcModus::Min, &without);
    // Listed once each, compared without regard to case, sorted the same way.
    EXPECT_EQ(without.Sorted(), QStringList({"B2: Bos", "x1: Ruigte"}));
}

TEST(PolygonValue, LookupRules)
{
    const auto types = Types({{"A", 6.5f}});
    EXPECT_FLOAT_EQ(GetVegtypeIndicator(types, QStringLiteral("A"), 0), 6.5f);
    // An unknown code gives M instead of throwing.
    EXPECT_FLOAT_EQ(GetVegtypeIndicator(types, QStringLiteral("unknown"), 0), float(M));
    EXPECT_THROW(GetVegtypeIndicator(types, QStringLiteral("A"), 5), std::out_of_range);
    // A code containing "+" throws EKorvalenError with this message; reaching FAIL means nothing
    // was thrown.
    try {
        GetVegtypeIndicator(types, QStringLiteral("A+B"), 0);
        FAIL() << "a combined type has no value of its own";
    } catch (const EKorvalenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vegtype A+B is een combi van typen"));
    }
}

TEST(PolygonValue, LabelTexts)
{
    // One decimal, halves rounded away from zero (2.25 to "2.3", -2.25 to "-2.3"), a trailing ".0"
    // dropped (6.0 to "6", -35.96 to "-36"), and no minus sign on a value that rounds to zero.
    const std::vector<std::pair<double, const char *>> cases = {
        {5.3333, "5.3"}, {6.0, "6"}, {-9999, "-9999"}, {0.04, "0"}, {-0.04, "0"}, {2.25, "2.3"}, {-2.25, "-2.3"},
        {-35.96, "-36"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(PolygonLabelText(value), QString::fromLatin1(text)) << value;
}
