// Values per vegetation type: means of the plot values by the code in plot header row 1, the
// user's values of sheet 4, and the types of the map without plots.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

using namespace ProjectFixture;

namespace {

constexpr float M = float(MissingValue);

// A project with a map whose table has two header rows (codes in row 1) and the given plot
// values; its workbook has `sheets` sheets, sheet 4 filled with `sheet4` (code, then values).
class TVegtypeProject
{
public:
    TVegtypeProject(const QStringList &codes, const std::vector<std::vector<float>> &plotValues, int sheets,
                    const std::vector<QStringList> &sheet4 = {})
    {
        TProjectState &s = State;
        s.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        s.FParamCount = s.FEcoParams.Count();
        s.FShapefile = QStringLiteral("kaart.shp");
        s.FZQHeaderRows = 2;
        s.FZQHeaders = QStringList({"Releve nr", "Loc_type"});
        s.FTableHeaderRows = uint8_t(2 + s.FParamCount + 1);
        s.FPlots = uint32_t(codes.size());
        s.BuildTableHeaders();
        for (int k = 0; k < codes.size(); ++k) {
            s.Vegtable.SetCells(2 * s.FParamCount + 4 + k, 0, QString::number(k + 1));
            s.Vegtable.SetCells(2 * s.FParamCount + 4 + k, 1, codes.at(k));
            TIndicators plot;
            plot.ValueAvg.assign(size_t(s.FParamCount), M);
            for (size_t i = 0; i < plotValues[size_t(k)].size(); ++i)
                plot.ValueAvg[i] = plotValues[size_t(k)][i];
            s.FPlotIndicators.push_back(plot);
        }
        TWorkbook workbook;
        for (int n = 1; n <= sheets; ++n)
            workbook.AddSheet();
        for (size_t r = 0; r < sheet4.size(); ++r)
            for (int c = 0; c < sheet4[r].size(); ++c) {
                bool number = false;
                const double v = sheet4[r].at(c).toDouble(&number);
                if (c > 0 && number)
                    workbook.Sheet(4).SetNumber(int(r) + 1, c + 1, v);
                else
                    workbook.Sheet(4).SetText(int(r) + 1, c + 1, sheet4[r].at(c));
            }
        s.FKorvalenVegTable = Dir.filePath("project.xlsx");
        SaveWorkbook(workbook, s.FKorvalenVegTable, WorkbookPassword());
    }

    std::vector<float> Values(const QString &code) const { return State.FVegtypeIndicators.at(code).ValueAvg; }

    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    TProjectState State;
};

std::vector<float> Six(float a, float b = M, float c = M, float d = M, float e = M, float f = M)
{
    return {a, b, c, d, e, f};
}

// A sheet-4 row: the code and six values.
QStringList Row4(const QString &code, double first)
{
    QStringList row = {code, QString::number(first)};
    for (int i = 1; i < 6; ++i)
        row << QString::number(MissingValue);
    return row;
}

} // namespace

TEST(VegtypeIndicatorsMeans, MeanOfThePlotsThatHaveAValue)
{
    TVegtypeProject project({"X", "X", "X", "Y", "Y", "X ", ""},
                            {{5, M}, {M, M}, {7, M}, {M, 3}, {6, 4}, {1, 1}, {2, M}}, 1);
    project.State.ComputeVegtypeIndicators();
    const auto &types = project.State.FVegtypeIndicators;

    ASSERT_EQ(types.size(), 4u);
    // Three plots, one without a value: (5 + 7) / 2.
    EXPECT_EQ(project.Values("X")[0], 6.0f);
    // No plot of X has a trophic value: none, not 0.
    EXPECT_EQ(project.Values("X")[1], M);
    // The first plot adds nothing.
    EXPECT_EQ(project.Values("Y")[0], 6.0f);
    EXPECT_EQ(project.Values("Y")[1], 3.5f);
    // A trailing blank makes another type; an empty cell is a type too.
    EXPECT_EQ(project.Values("X ")[0], 1.0f);
    EXPECT_EQ(project.Values("")[0], 2.0f);
    for (const auto &[code, indicators] : types)
        for (size_t i = 2; i < 6; ++i)
            EXPECT_EQ(indicators.ValueAvg[i], M) << code.toStdString() << " " << i;
}

TEST(VegtypeIndicatorsMeans, DeletedPlotsAloneGiveNoValue)
{
    // A type whose only plot is deleted has -9999 plot values after a run.
    TVegtypeProject project({"A", "B"}, {{M, M}, {4, 5}}, 1);
    project.State.ComputeVegtypeIndicators();
    EXPECT_EQ(project.Values("A"), Six(M));
    EXPECT_EQ(project.Values("B"), Six(4, 5));
}

TEST(VegtypeIndicatorsMeans, ProjectWithoutMapComputesNothing)
{
    TVegtypeProject project({"X"}, {{5}}, 1);
    project.State.FShapefile.clear();
    project.State.FKorvalenVegTable = project.Dir.filePath("ontbreekt.xlsx");
    project.State.FVegtypeIndicators[QStringLiteral("Oud")] = TIndicators{Six(1)};
    EXPECT_NO_THROW(project.State.ComputeVegtypeIndicators());
    ASSERT_EQ(project.State.FVegtypeIndicators.size(), 1u);
    EXPECT_EQ(project.Values("Oud"), Six(1));
}

TEST(VegtypeIndicatorsSheet4, UserValuesAndTypesWithoutPlots)
{
    TVegtypeProject project({"X", "X"}, {{4}, {6}}, 5,
                            {Row4("Y", 8), Row4("X", 9), Row4("Q", 2), Row4("", 1), Row4("Y", 99), Row4("W", 4)});
    TProjectState &s = project.State;
    s.FLocalTypes = {{"X", "Ex"}, {"Y", "Ypsilon"}, {"W", "We"}, {"V", "Vau"}};
    // Entered on the statistics page since opening: the saved row of W does not replace it.
    s.FVegtypeIndicatorsUdf[QStringLiteral("W")] = TIndicators{Six(3)};
    s.ComputeVegtypeIndicators();

    // A type with plots keeps its mean; the user's value stays beside it.
    EXPECT_EQ(project.Values("X"), Six(5));
    EXPECT_EQ(s.FVegtypeIndicatorsUdf.at("X").ValueAvg, Six(9));
    // Map types without plots: the user's values (the first row of a code), or none.
    EXPECT_EQ(project.Values("Y"), Six(8));
    EXPECT_EQ(project.Values("W"), Six(3));
    EXPECT_EQ(project.Values("V"), Six(M));
    // Neither on the map nor in the plots: only among the user's values.
    EXPECT_EQ(s.FVegtypeIndicators.count("Q"), 0u);
    EXPECT_EQ(s.FVegtypeIndicatorsUdf.at("Q").ValueAvg, Six(2));
    EXPECT_EQ(s.FVegtypeIndicatorsUdf.count(""), 0u);
    EXPECT_EQ(s.FVegtypeIndicators.size(), 4u);

    // Read again on the next computation: nothing changes, nothing doubles.
    s.ComputeVegtypeIndicators();
    EXPECT_EQ(project.Values("Y"), Six(8));
    EXPECT_EQ(s.FVegtypeIndicatorsUdf.size(), 4u);
}

TEST(VegtypeIndicatorsSheet4, NotReadFromAWorkbookWithThreeSheets)
{
    TVegtypeProject project({"X"}, {{4}}, 3);
    project.State.FLocalTypes = {{"Y", "Ypsilon"}};
    EXPECT_NO_THROW(project.State.ComputeVegtypeIndicators());
    EXPECT_TRUE(project.State.FVegtypeIndicatorsUdf.empty());
    EXPECT_EQ(project.Values("Y"), Six(M));
    EXPECT_TRUE(project.Ui.Calls.empty());
}

TEST(VegtypeIndicatorsSheet4, ValueThatIsNoNumberEndsTheComputationAfterTheMeans)
{
    TVegtypeProject project({"X"}, {{4}}, 4, {{"Y", "abc", "1", "1", "1", "1", "1"}});
    project.State.FLocalTypes = {{"Y", "Ypsilon"}};
    EXPECT_THROW(project.State.ComputeVegtypeIndicators(), EKorvalenError);
    EXPECT_EQ(project.Values("X"), Six(4));
    EXPECT_EQ(project.State.FVegtypeIndicators.count("Y"), 0u);
}

TEST(VegtypeIndicatorsRun, EveryRunRebuildsTheTypesFromItsPlotValues)
{
    // Opened from a project workbook with a map; the run ends with the type values.
    TProject project(TEcoSystem::esTerrestrisch,
                     QStringLiteral("INSERT INTO pH_H2O_Hogere_zandgronden VALUES (100, 'A', 'a', -1, 5, 4.0),"
                                    " (200, 'B', 'b', -1, 5, 8.0);"),
                     QStringLiteral("kaart.shp"));
    TWorkbook workbook;
    FillSheet1(workbook.AddSheet(), {{"Releve nr", "1", "2", "3", "4"}, {"* Loc_type", "P", "P", "Q", "R"}},
               {{"A", {"10", "10", "", "5"}, "100", "a"}, {"B", {"", "30", "20", ""}, "200", "b"}}, 4);
    TSheet &map = workbook.AddSheet();
    map.SetText(1, 1, "elmid");
    const QStringList types = {"P", "Q", "S"};
    for (int r = 0; r < types.size(); ++r) {
        map.SetNumber(r + 2, 1, r + 1);
        map.SetText(r + 2, 2, types.at(r));
        map.SetNumber(r + 2, 3, 100);
        map.SetText(r + 2, 4, "Type " + types.at(r));
    }
    project.Open(project.Save(workbook));
    project.State.LoadSpeciesIndicators(true);
    ASSERT_TRUE(project.Errors().empty());
    project.State.NumOfRounds = 2;
    project.State.ExecuteRounds();

    const TProjectState &s = project.State;
    const auto plot = [&s](int p) { return s.FPlotIndicators.at(size_t(p)).ValueAvg[0]; };
    ASSERT_EQ(plot(0), 4.0f);
    EXPECT_EQ(s.FVegtypeIndicators.at("P").ValueAvg[0], (plot(0) + plot(1)) / 2);
    EXPECT_EQ(s.FVegtypeIndicators.at("Q").ValueAvg[0], 8.0f);
    EXPECT_EQ(s.FVegtypeIndicators.at("R").ValueAvg[0], 4.0f);
    EXPECT_EQ(s.FVegtypeIndicators.at("S").ValueAvg[0], M); // on the map, no plot
    EXPECT_EQ(s.FVegtypeIndicators.at("P").ValueAvg[1], M);
    EXPECT_EQ(s.FVegtypeIndicators.size(), 4u);

    // Without a map a run leaves the type values as they are.
    project.State.FShapefile.clear();
    project.State.FVegtypeIndicators.erase(QStringLiteral("S"));
    project.State.ExecuteRounds();
    EXPECT_EQ(s.FVegtypeIndicators.size(), 3u);
}
