// Vegetation-type statistics: the groups of plots with their numbers, names and areas, the user's
// values typed under "Gemiddeld", the colours of the grid, the remembered sort and the side grid
// of one group's plots and species.

#include "KorvalenVegtypeStatistics.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "KorvalenSpeciesStatistics.h"
#include "RecordingInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace VegtypeStatistics;

constexpr float Missing = float(MissingValue);

// One plot of the fixture: its local type (header row 1), its association (header row 2) and
// its value for factors 0 and 1.
struct TPlotRow
{
    const char *LocalType;
    const char *Association;
    float Value0;
    float Value1;
};

// A terrestrial project with a map after a run: three plot header rows (plot numbers 101..,
// local type, association), eight plots, three species and the map's types and areas.
//
//   plot       101  102  103     104  105  106      107  108  109
//   type       A    A    A       "B " B    C - oud  C    ""   D
//   factor 0   5    7    -9999   6    4    8        3    9    -9999
const std::vector<TPlotRow> Plots = {
    {"A", "X1", 5, 1},     {"A", "X1", 7, 2}, {"A", "X2", Missing, 3}, {"B ", "X2", 6, 4}, {"B", "X2", 4, 5},
    {"C - oud", "X1", 8, 6}, {"C", "X1", 3, 7}, {"", "X1", 9, 8},        {"D", "X2", Missing, Missing},
};

class VegtypeStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        S.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        S.FParamCount = S.FEcoParams.Count();
        S.FZQHeaderRows = 3;
        S.FZQHeaders = QStringList{"Opnamenummer", "Lokaal type", "Associatie"};
        S.FTableHeaderRows = uint8_t(3 + P() + 1);
        S.FPlots = uint32_t(Plots.size());
        S.FSpecies = 3;
        S.FShapefile = QStringLiteral("kaart.shp");
        S.BuildTableHeaders();
        S.FData.Reset(S.FSpecies, S.FPlots);
        S.FDeletedPlots.assign(Plots.size(), false);
        S.FPlotIndicators.assign(Plots.size(), TIndicators{std::vector<float>(size_t(P()), Missing)});
        for (size_t p = 0; p < Plots.size(); ++p) {
            const int col = S.PlotColumn(uint32_t(p));
            S.Vegtable.SetCells(col, 0, QString::number(101 + p));
            S.Vegtable.SetCells(col, 1, QString::fromUtf8(Plots[p].LocalType));
            S.Vegtable.SetCells(col, 2, QString::fromUtf8(Plots[p].Association));
            S.FPlotIndicators[p].ValueAvg[0] = Plots[p].Value0;
            S.FPlotIndicators[p].ValueAvg[1] = Plots[p].Value1;
            S.FPlotIndicators[p].ValueAvg[2] = Plots[p].Value0 == Missing ? Missing : Plots[p].Value0 * 10 + 0.6f;
        }
        for (int s = 0; s < 3; ++s) {
            const int row = S.SpeciesRow(s);
            S.Vegtable.SetCells(0, row, QString::number(1000 + s));
            S.Vegtable.SetCells(1, row, QString::number(s));
            S.Vegtable.SetCells(2 * P() + 2, row, QStringLiteral("Species %1").arg(s));
            S.Vegtable.SetCells(2 * P() + 3, row, QStringLiteral("Soort %1").arg(s));
            TSpeciesIndicators ind;
            ind.SpeciesNr = QString::number(1000 + s);
            ind.Indicators.assign(size_t(P()), TIndicator{Missing, 33, false});
            S.FSpeciesIndicatorsOrig.push_back(ind);
            S.FSpeciesIndicatorsUDF.push_back(ind);
        }
        // Species 0 fixed at 4 with weight 200 in plots 101, 102 and 104; species 1 without a
        // weight in plot 103 only; species 2 in plot 107 only.
        S.FSpeciesIndicatorsUDF[0].Indicators[0] = TIndicator{4, 200, true};
        S.FSpeciesIndicatorsUDF[1].Indicators[0] = TIndicator{Missing, Missing, false};
        Cover(0, 0, 10);
        Cover(0, 1, 11);
        Cover(0, 3, 12);
        Cover(1, 2, 2);
        Cover(2, 6, 5);
        S.FRoundsDone = 5;

        // The map: "M" is mapped without any plot; "M " is no "M".
        S.FMapElements[1] = {Element("A", 1.5), Element("M", 2.0)};
        S.FMapElements[2] = {Element("A", 0.25)};
        S.FMapElements[3] = {Element("M ", 7.0)};
        S.FLocalTypes = {{"A", "Heide"}, {"M", "Moeras"}};
        S.FNationalTypes = {{"B", "Grasland"}, {"A", "Nationaal"}};
        S.FLocalNatTypes = {{"A", "16B2 - Raaigras"}};
        // The type values of the run: the means per exact code, and "M" from the map.
        for (const char *code : {"A", "B ", "B", "C - oud", "C", "", "D"})
            S.FVegtypeIndicators[code] = Computed(code);
        S.FVegtypeIndicators["M"] = TIndicators{std::vector<float>(size_t(P()), Missing)};
        S.StatsVegtypesTab = 0;
    }

    static TMapElement Element(const char *type, double area)
    {
        TMapElement element;
        element.LocType = QString::fromUtf8(type);
        element.Area = area;
        return element;
    }

    TIndicators Computed(const QString &code) const
    {
        TIndicators record;
        for (int i = 0; i < P(); ++i)
            record.ValueAvg.push_back(ComputedVegtypeValue(S, code, i));
        return record;
    }

    void Cover(int s, int p, int c)
    {
        S.FData.Set(size_t(s), uint32_t(p), uint8_t(c));
        S.Vegtable.SetCells(S.PlotColumn(uint32_t(p)), S.SpeciesRow(s), QString::number(c));
    }

    void Rebuild(int tab = 0)
    {
        S.StatsVegtypesTab = tab;
        S.StatisticsVegtypes();
    }

    int P() const { return S.FParamCount; }
    int RowOf(const QString &code) const
    {
        for (int r = 1; r < S.StatVegtypesTable.RowCount(); ++r)
            if (S.StatVegtypesTable.Cells(ColCode, r) == code)
                return r;
        return -1;
    }
    // Columns 0..9 of a row, joined by "|".
    QString Row(int r) const
    {
        QStringList texts;
        for (int c = 0; c < ColumnCount; ++c)
            texts << S.StatVegtypesTable.Cells(c, r);
        return texts.join(QLatin1Char('|'));
    }
    QString Codes() const
    {
        QStringList codes;
        for (int r = 1; r < S.StatVegtypesTable.RowCount(); ++r)
            codes << S.StatVegtypesTable.Cells(ColCode, r);
        return codes.join(QLatin1Char(','));
    }
    // Types "Gemiddeld" for the code's row and validates it, as the grid does after an edit.
    void Type(const QString &code, const QString &text)
    {
        const int row = RowOf(code);
        ASSERT_GE(row, 1) << code.toStdString();
        S.StatVegtypesTable.SetCells(ColMean, row, text);
        StatVegtypesTableCellValidate(S, ColMean, row);
    }
    float UserValue(const QString &code, int factor = 0) const
    {
        const auto found = S.FVegtypeIndicatorsUdf.find(code);
        return found == S.FVegtypeIndicatorsUdf.end() ? NAN : found->second.ValueAvg.at(size_t(factor));
    }
    float TypeValue(const QString &code, int factor = 0) const
    {
        const auto found = S.FVegtypeIndicators.find(code);
        return found == S.FVegtypeIndicators.end() ? NAN : found->second.ValueAvg.at(size_t(factor));
    }

    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    TProjectState S;
};

// --- the statistics grid ------------------------------------------------------------------------

TEST_F(VegtypeStatisticsTest, OneRowPerGroupWithItsNumbersNamesAndArea)
{
    S.FVegtypeIndicatorsUdf["M"] = TIndicators{std::vector<float>(size_t(P()), Missing)};
    S.FVegtypeIndicatorsUdf["M"].ValueAvg[0] = 2.25f;
    Rebuild();
    const TStringGrid &g = S.StatVegtypesTable;
    ASSERT_EQ(g.ColCount(), ColumnCount);
    EXPECT_EQ(g.FixedRows, 1);
    EXPECT_EQ(g.FixedCols, 1);
    const QStringList headers = {"", "Lokaal vegetatietype", "Landelijk vegetatietype", "Aantal", "Min", "Max",
                                 "Gemiddeld", "StdDev", "v", "Opp.(ha)"};
    const std::vector<int> widths = {16, 250, 150, 50, 50, 50, 50, 50, 50, 50};
    for (int c = 0; c < ColumnCount; ++c) {
        EXPECT_EQ(g.Cells(c, 0), headers[c]) << c;
        EXPECT_EQ(g.ColWidth(c), widths[size_t(c)]) << c;
    }
    EXPECT_EQ(g.Attr(ColStdDev, 0)->Comment, "Standaarddeviatie");
    EXPECT_EQ(g.Attr(ColSpread, 0)->Comment, "Absolute verschil tussen Min en Max");

    // code | name | national type | Aantal | Min | Max | Gemiddeld | StdDev | v | Opp.(ha)
    const QStringList expected = {
        // Plot 103 has no value; the local name wins over the national one.
        "A|A - Heide|16B2 - Raaigras|2|5.00|7.00|6.00|1.00|2.00|1.75",
        // "B " is counted as "B"; a national name where no local one is known.
        "B|B - Grasland||2|4.00|6.00|5.00|1.00|2.00|0.00",
        // One plot: the same number three times, no spread.
        "C|C||1|3.00|3.00|3.00|||0.00",
        "C - oud|C - oud||1|8.00|8.00|8.00|||0.00",
        // A group whose only plot has no value is still a group.
        "D|D||0||||||0.00",
        // Mapped without plots: the user's value and the area of its elements.
        "M|M - Moeras||0|||2.25|||2.00",
    };
    ASSERT_EQ(g.RowCount(), expected.size() + 1);
    for (int r = 1; r < g.RowCount(); ++r)
        EXPECT_EQ(Row(r), expected[r - 1]) << r;

    // Whole numbers of factor 2 are averaged as they are.
    Rebuild(2);
    EXPECT_EQ(Row(RowOf("A")), "A|A - Heide|16B2 - Raaigras|2|50.60|70.60|60.60|10.00|20.00|1.75");
}

TEST_F(VegtypeStatisticsTest, GroupingByAnotherHeaderRow)
{
    S.FVegtypeIndicatorsUdf["X1"] = TIndicators{std::vector<float>(size_t(P()), 1.0f)};
    S.FHeaderDataRow = 2;
    Rebuild();
    const TStringGrid &g = S.StatVegtypesTable;
    EXPECT_EQ(g.Cells(ColName, 0), "Vegetatietype");
    EXPECT_EQ(g.Cells(ColNationalType, 0), "");
    EXPECT_EQ(g.ColWidth(ColNationalType), 0);
    // No mapped types without plots, and the user's values of local types are no groups' values.
    EXPECT_EQ(Codes(), "X1,X2");
    EXPECT_EQ(Row(1), "X1|X1||5|3.00|9.00|6.40|2.15|6.00|0.00");
    EXPECT_EQ(Row(2), "X2|X2||2|4.00|6.00|5.00|1.00|2.00|0.00");
    EXPECT_TRUE(std::isnan(TypeValue("X1")));
    EXPECT_EQ(StatVegtypesTableGetEditorType(S, ColMean, 1), TVegtypeEditor::None);
    EXPECT_FALSE(StatVegtypesTableGetCellLook(S, ColMean, 1).HasBackground) << "no yellow: nothing to edit";
    Type("X1", "7.5");
    EXPECT_FALSE(S.FChanged);
    EXPECT_EQ(S.FVegtypeIndicatorsUdf.count("X1"), 1u) << "only the entry the test made";
    EXPECT_EQ(UserValue("X1"), 1.0f);
}

TEST_F(VegtypeStatisticsTest, NothingBeforeARunAndHeadersOnlyWithoutAFactor)
{
    Rebuild();
    ASSERT_GT(S.StatVegtypesTablePlots.RowCount(), 0);

    Rebuild(-1);
    EXPECT_EQ(S.StatVegtypesTable.RowCount(), 10);
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColCount, 0), "Aantal");
    EXPECT_EQ(Codes(), ",,,,,,,,");
    EXPECT_EQ(S.StatVegtypesTablePlots.RowCount(), 0) << "no plots of another factor stay behind";
    EXPECT_EQ(StatVegtypesTableGetEditorType(S, ColMean, 1), TVegtypeEditor::None);

    Rebuild(0);
    const QString before = Row(1);
    S.FPlotIndicators.clear();
    Rebuild(1);
    EXPECT_EQ(Row(1), before);
}

TEST_F(VegtypeStatisticsTest, MapElementAreaAddsTheElementsOfExactlyThatType)
{
    EXPECT_DOUBLE_EQ(S.MapElementArea("A"), 1.75);
    EXPECT_DOUBLE_EQ(S.MapElementArea("M"), 2.0);
    EXPECT_DOUBLE_EQ(S.MapElementArea("M "), 7.0);
    EXPECT_DOUBLE_EQ(S.MapElementArea("m"), 0.0);
    EXPECT_DOUBLE_EQ(S.MapElementArea(""), 0.0);
}

// --- user values ----------------------------------------------------------------------------

struct TEditCase
{
    const char *Name;
    const char *Code;
    const char *Typed;
    std::optional<float> UserBefore; // the type's user value for factor 0 before the edit
    bool HasComputed;                // the type has an entry of computed values
    // After the edit: the user value (NaN: no user entry) and the type value for factor 0
    // (NaN: no entry), and the text of "Gemiddeld" after the next rebuild.
    float User;
    float Type;
    const char *Shown;
};

void PrintTo(const TEditCase &c, std::ostream *os)
{
    *os << c.Name;
}

class VegtypeStatisticsEdit : public VegtypeStatisticsTest, public ::testing::WithParamInterface<TEditCase>
{
};

TEST_P(VegtypeStatisticsEdit, GemiddeldBecomesTheUserValue)
{
    const TEditCase &c = GetParam();
    const QString code = QString::fromUtf8(c.Code);
    if (!c.HasComputed)
        S.FVegtypeIndicators.erase(code);
    if (c.UserBefore) {
        TIndicators user{std::vector<float>(size_t(P()), Missing)};
        user.ValueAvg[0] = *c.UserBefore;
        user.ValueAvg[1] = 42;
        S.FVegtypeIndicatorsUdf[code] = user;
    }
    Rebuild();
    const std::vector<float> otherFactors = S.FVegtypeIndicators.count(code) ? S.FVegtypeIndicators[code].ValueAvg
                                                                             : std::vector<float>();
    Type(code, QString::fromUtf8(c.Typed));
    EXPECT_TRUE(S.FChanged);

    if (std::isnan(c.User)) {
        EXPECT_EQ(S.FVegtypeIndicatorsUdf.count(code), 0u);
    } else {
        ASSERT_EQ(S.FVegtypeIndicatorsUdf.count(code), 1u);
        const std::vector<float> &user = S.FVegtypeIndicatorsUdf[code].ValueAvg;
        EXPECT_EQ(user.at(0), c.User);
        // A new entry has a place for every site factor of the ecosystem, none of them set.
        EXPECT_EQ(user.size(), c.UserBefore ? size_t(P()) : size_t(S.FEcoParams.ItemCount()));
        EXPECT_EQ(user.at(1), c.UserBefore ? 42.0f : Missing);
    }
    if (std::isnan(c.Type)) {
        EXPECT_EQ(S.FVegtypeIndicators.count(code), 0u);
    } else {
        ASSERT_EQ(S.FVegtypeIndicators.count(code), 1u);
        EXPECT_EQ(TypeValue(code), c.Type);
        // The other factors keep their values, or get the type's means when the entry is new.
        const std::vector<float> expected = c.HasComputed ? otherFactors : Computed(code).ValueAvg;
        for (int i = 1; i < P(); ++i)
            EXPECT_EQ(TypeValue(code, i), expected.at(size_t(i))) << "factor " << i;
    }
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColMean, RowOf(code)), QString::fromUtf8(c.Typed)) << "as typed";
    Rebuild();
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColMean, RowOf(code)), QString::fromUtf8(c.Shown));
}

INSTANTIATE_TEST_SUITE_P(
    VegtypeStatistics, VegtypeStatisticsEdit,
    ::testing::Values(
        TEditCase{"NumberForATypeWithValues", "A", "7.5", std::nullopt, true, 7.5f, 7.5f, "7.50"},
        TEditCase{"BlanksAroundTheNumber", "A", " 3.25 ", std::nullopt, true, 3.25f, 3.25f, "3.25"},
        TEditCase{"NumberOverAnEarlierUserValue", "A", "-1", 6.5f, true, -1.0f, -1.0f, "-1.00"},
        // A project without a map has no type values: the edit makes the entry instead of failing.
        TEditCase{"NumberForATypeWithoutComputedEntry", "B", "7.5", std::nullopt, false, 7.5f, 7.5f, "7.50"},
        TEditCase{"NumberForAMappedTypeWithoutPlots", "M", "2", std::nullopt, true, 2.0f, 2.0f, "2.00"},
        // Clearing gives the type the mean of its plots back, not "no value" until the next run.
        TEditCase{"ClearingRestoresTheMean", "A", "", 6.5f, true, Missing, 6.0f, "6.00"},
        TEditCase{"Minus9999IsClearing", "A", "-9999", 6.5f, true, Missing, 6.0f, "6.00"},
        TEditCase{"ClearingATypeWithoutPlots", "M", "", 2.25f, true, Missing, Missing, ""},
        TEditCase{"ClearingWithoutAnyEntryMakesNone", "D", "", std::nullopt, false, NAN, NAN, ""}),
    [](const ::testing::TestParamInfo<TEditCase> &info) { return std::string(info.param.Name); });

TEST_F(VegtypeStatisticsTest, EditsThatChangeNothing)
{
    Rebuild();
    const int row = RowOf("A");
    const auto userBefore = S.FVegtypeIndicatorsUdf.size();
    const float typeBefore = TypeValue("A");

    // Not a number: an error before anything changed.
    S.StatVegtypesTable.SetCells(ColMean, row, QStringLiteral("7,5"));
    EXPECT_THROW(StatVegtypesTableCellValidate(S, ColMean, row), EKorvalenError);
    S.StatVegtypesTable.SetCells(ColMean, row, QStringLiteral("1e60"));
    EXPECT_THROW(StatVegtypesTableCellValidate(S, ColMean, row), EKorvalenError);
    // Another column, the header row, no factor: no user value there.
    S.StatVegtypesTable.SetCells(ColMean, row, QStringLiteral("7.5"));
    StatVegtypesTableCellValidate(S, ColMin, row);
    StatVegtypesTableCellValidate(S, ColMean, 0);
    S.StatsVegtypesTab = -1;
    StatVegtypesTableCellValidate(S, ColMean, row);

    EXPECT_FALSE(S.FChanged);
    EXPECT_EQ(S.FVegtypeIndicatorsUdf.size(), userBefore);
    EXPECT_EQ(TypeValue("A"), typeBefore);
    S.StatsVegtypesTab = 0;
    EXPECT_EQ(StatVegtypesTableGetEditorType(S, ColMean, row), TVegtypeEditor::Float);
    EXPECT_EQ(StatVegtypesTableGetEditorType(S, ColMin, row), TVegtypeEditor::None);
    EXPECT_EQ(StatVegtypesTableGetEditorType(S, ColMean, 0), TVegtypeEditor::None);
}

TEST_F(VegtypeStatisticsTest, UserValuesReachTheTypeValuesOfTheShownFactorOnly)
{
    TIndicators user{std::vector<float>(size_t(P()), Missing)};
    user.ValueAvg[0] = 6.5f;
    user.ValueAvg[1] = 1.5f;
    S.FVegtypeIndicatorsUdf["A"] = user;
    Rebuild(0);
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColMean, RowOf("A")), "6.50");
    EXPECT_EQ(TypeValue("A", 0), 6.5f);
    EXPECT_EQ(TypeValue("A", 1), Computed("A").ValueAvg[1]);
    Rebuild(1);
    EXPECT_EQ(TypeValue("A", 1), 1.5f);
}

// A project without a map reads the user's saved values when the page is first built.
TEST_F(VegtypeStatisticsTest, SavedUserValuesOfAProjectWithoutMapAreReadOnce)
{
    QTemporaryDir dir;
    TWorkbook workbook;
    for (int i = 0; i < 4; ++i)
        workbook.AddSheet();
    TSheet &sheet = workbook.Sheet(4);
    const std::vector<std::pair<QString, double>> saved = {{"A", 6.5}, {"C", 1.0}};
    for (size_t r = 0; r < saved.size(); ++r) {
        sheet.SetText(int(r) + 1, 1, saved[r].first);
        for (int i = 0; i < P(); ++i)
            sheet.SetNumber(int(r) + 1, i + 2, i == 0 ? saved[r].second : double(MissingValue));
    }
    S.FKorvalenVegTable = dir.filePath(QStringLiteral("project.xlsx"));
    SaveWorkbook(workbook, S.FKorvalenVegTable, WorkbookPassword());
    S.FShapefile.clear();
    S.FVegtypeIndicators.clear();
    // Typed since the project was opened: wins over the saved value.
    S.FVegtypeIndicatorsUdf["C"] = TIndicators{std::vector<float>(size_t(P()), 2.0f)};

    Rebuild();
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColMean, RowOf("A")), "6.50");
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColMean, RowOf("C")), "2.00");
    EXPECT_EQ(TypeValue("A"), 6.5f);
    EXPECT_EQ(Codes(), "A,B,C,C - oud,D") << "no map, no mapped types";

    // Once: a workbook gone meanwhile is not missed.
    QFile::remove(S.FKorvalenVegTable);
    Rebuild();
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
    // Another project (or the same one opened again) is read again.
    S.ClearVegtypeStatistics();
    EXPECT_EQ(S.StatVegtypesTable.RowCount(), 0);
    Rebuild();
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 1);
    EXPECT_EQ(S.StatVegtypesTable.Cells(ColMean, RowOf("A")), "6.50") << "the page is built all the same";
}

// --- look and sort ----------------------------------------------------------------------------

TEST_F(VegtypeStatisticsTest, ClassColumnsGreenNeverLightenedOutsideZeroToHundred)
{
    Rebuild();
    TStringGrid &g = S.StatVegtypesTable;
    g.SetColCount(ColumnCount + 1);
    const int row = RowOf("A");
    struct TCase
    {
        const char *Count;
        const char *Share;
        int Percent;
    };
    const TCase cases[] = {
        {"5", "60", 40},   {"4", "50", 50},  {"4", "49.9", 90}, {"3", "90", 90},   {"4", "100", 0},
        {"4", "120", 0},   {"4", "1e300", 0}, {"4", "-20", 90},  {"4", "inf", 90}, {"4", "nan", 90},
        {"4", "abc", 90},  {"", "80", 90},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Count) + " / " + c.Share);
        g.SetCells(ColCount, row, QString::fromLatin1(c.Count));
        g.SetCells(ColumnCount, row, QString::fromLatin1(c.Share));
        TVegtableCellLook look;
        ASSERT_NO_THROW(look = StatVegtypesTableGetCellLook(S, ColumnCount, row));
        EXPECT_TRUE(look.HasBackground);
        EXPECT_EQ(look.Background, LightenColor(clGreen, uint8_t(c.Percent)));
    }
    EXPECT_FALSE(StatVegtypesTableGetCellLook(S, ColumnCount, 0).HasBackground);
}

TEST_F(VegtypeStatisticsTest, EditableColumnYellowCodesHiddenNumbersCentred)
{
    Rebuild();
    for (int c = 0; c < ColumnCount; ++c) {
        const TVegtableCellLook header = StatVegtypesTableGetCellLook(S, c, 0);
        const TVegtableCellLook look = StatVegtypesTableGetCellLook(S, c, 1);
        EXPECT_EQ(look.Alignment, c >= 3 ? 2 : 0) << c;
        EXPECT_EQ(header.Alignment, c >= 3 ? 2 : 0) << c;
        EXPECT_EQ(look.HasBackground, c == ColMean) << c;
        EXPECT_FALSE(header.HasBackground) << c;
        EXPECT_EQ(look.HasFontColor, c == ColCode) << c;
    }
    EXPECT_EQ(StatVegtypesTableGetCellLook(S, ColMean, 1).Background, LightenColor(clYellow, 80));
    EXPECT_EQ(StatVegtypesTableGetCellLook(S, ColCode, 1).FontColor, clBtnFace);
}

TEST_F(VegtypeStatisticsTest, RememberedSortFollowsTheSelectedGroupAndOutlivesRebuilds)
{
    Rebuild();
    EXPECT_EQ(Codes(), "A,B,C,C - oud,D,M");
    StatVegtypesTableRowChanging(S, RowOf("C"));
    StatVegtypesTableClickSort(S, ColMean, true);
    EXPECT_EQ(S.FVegtypeSortSettings.Column, ColMean);
    EXPECT_TRUE(S.FVegtypeSortSettings.Descending);
    // Empty cells last when descending; equal values keep their order.
    EXPECT_EQ(Codes(), "C - oud,A,B,C,D,M");
    EXPECT_EQ(S.StatVegtypesTableRow, RowOf("C"));
    EXPECT_EQ(S.StatVegtypesTablePlots.Cells(3, 0), "107") << "the side grid still shows group C";

    TabControlStatsVegtypesChange(S, 1);
    EXPECT_EQ(S.StatsVegtypesTab, 1);
    EXPECT_EQ(S.Controls.StatsVegtypes.Active, 1);
    // Factor 1: A 2.00, B 4.50, C 7.00, C - oud 6.00; D and M none.
    EXPECT_EQ(Codes(), "C,C - oud,B,A,D,M");
}

// --- the side grid ------------------------------------------------------------------------------

TEST_F(VegtypeStatisticsTest, SideGridListsTheGroupsPlotsAndItsSpeciesWithTheirStatistics)
{
    Rebuild();
    StatVegtypesTableRowChanging(S, RowOf("A"));
    const TStringGrid &side = S.StatVegtypesTablePlots;
    auto row = [&side](int r) {
        QStringList texts;
        for (int c = 1; c < side.ColCount(); ++c)
            texts << side.Cells(c, r);
        return texts.join(QLatin1Char('|'));
    };
    // Three plots and the seven species columns.
    ASSERT_EQ(side.ColCount(), 3 + 3 + 7);
    EXPECT_EQ(side.FixedRows, 4);
    EXPECT_EQ(side.FixedCols, 3);
    EXPECT_EQ(side.DefaultColWidth, 32);
    EXPECT_EQ(side.ColWidth(1), 150);
    for (int c = 6; c < 13; ++c)
        EXPECT_EQ(side.ColWidth(c), 50) << c;
    EXPECT_EQ(side.Attr(1, 0)->SpanCols, 2);
    // The plot without a value first, showing the missing value.
    const QString caption = S.FEcoParams.Items(0).CaptionShort;
    EXPECT_EQ(row(0), "Opnamenummer||103|101|102|Vast|Gewicht|IN|UIT|v|StdDev|Breedte");
    EXPECT_EQ(row(1), "Lokaal type||A|A|A|||||||");
    EXPECT_EQ(row(2), "Associatie||X2|X1|X1|||||||");
    EXPECT_EQ(row(3), caption + "||-9999.0|5.0|7.0|||||||");
    // Species 0: fixed at 4 in plots valued 5, 7 and 6; species 1 has no weight and no counted plot.
    ASSERT_EQ(side.RowCount(), 6);
    EXPECT_EQ(row(4), "Species 0|Soort 0||10|11||200|4.00|6.00|2.00|0.82|2.00");
    EXPECT_EQ(row(5), "Species 1|Soort 1|2|||||||||");
    const TCellAttr *icon = side.Attr(6, 4);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->ImageIndex, SpeciesStatistics::ImageFixedValue);
    EXPECT_EQ(side.Attr(6, 5), nullptr);
    EXPECT_EQ(StatPlotsSpeciesName(side, 1, 5), "Species 1");
    EXPECT_EQ(StatPlotsGetCellLook(side, 3, 3).FontColor, clMaroon);

    // Whole numbers for factor 2; a plot cell with a trailing blank is not the group's.
    TabControlStatsVegtypesChange(S, 2);
    StatVegtypesTableRowChanging(S, RowOf("B"));
    EXPECT_EQ(row(0), "Opnamenummer||105|Vast|Gewicht|IN|UIT|v|StdDev|Breedte");
    EXPECT_EQ(row(3), S.FEcoParams.Items(2).CaptionShort + "||41|||||||");
    // A code with " - " lists the plots of the part before it.
    StatVegtypesTableRowChanging(S, RowOf("C - oud"));
    EXPECT_EQ(row(0), "Opnamenummer||107|Vast|Gewicht|IN|UIT|v|StdDev|Breedte");
    EXPECT_EQ(row(4), "Species 2|Soort 2|5||33|30.60|30.60|0.00||");
}

} // namespace
