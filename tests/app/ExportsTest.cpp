// The exports of tables and statistics and the batch output files, on projects built by hand so
// that every value in the files is known.

#include "KorvalenExports.h"
#include "NumberFormat.h"

#include "BatchFixture.h"
#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "RecordingInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BatchFixture;

namespace {

// One species as BuildProject lays it into the table: its number, scientific and Dutch name, one
// cover per plot, the weight written for every site factor and, when Fixed, one value used for
// every factor.
struct THandSpecies
{
    QString Nr;
    QString Name;
    QString Dutch;
    // Indexed by plot; a 0 leaves both the grid cell and FData empty, and FData stores each cover
    // as uint8_t, so covers above 255 do not fit.
    std::vector<int> Covers;
    // Default weight of every factor; the species list expects 33 in each weight field of a
    // species that keeps it.
    float Weight = 33;
    bool Fixed = false;
    float Value = float(MissingValue); // of every site factor when Fixed
};

// A computed terrestrial project laid out as the loaders leave it: H plot header rows with the
// plot numbers in row 0, one species row per species, the covers in the grid and the matrix.
void BuildProject(TProjectState &st, int H, const QStringList &plots, const std::vector<THandSpecies> &species)
{
    // P, the number of site factors, fixes the columns: factor i has its value in column 2 + 2i
    // and its weight in 3 + 2i, so the two names land in 2P + 2 and 2P + 3, right after the last
    // weight.
    st.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    st.FParamCount = st.FEcoParams.Count();
    const int P = st.FParamCount;
    st.FZQHeaderRows = uint8_t(H);
    // The table's header rows are the H plot header rows, one row per site factor and one more;
    // with H = 3 that is P + 4.
    st.FTableHeaderRows = uint8_t(H + P + 1);
    st.FZQHeaders.clear();
    // Header names are "Opnamenummer", then "Kop 1", "Kop 2" and so on until there are H; with H =
    // 3 the list is Opnamenummer, Kop 1, Kop 2.
    st.FZQHeaders << QStringLiteral("Opnamenummer");
    while (st.FZQHeaders.size() < H)
        st.FZQHeaders << QStringLiteral("Kop %1").arg(st.FZQHeaders.size());
    st.FPlots = uint32_t(plots.size());
    st.FSpecies = uint16_t(species.size());
    // Cover matrix of species by plots, sized before any cover is set into it.
    st.FData.Reset(species.size(), st.FPlots);
    // No plot starts deleted; tests mark plots deleted afterwards where they need it.
    st.FDeletedPlots.assign(st.FPlots, false);
    st.BuildTableHeaders();
    // Each plot number goes into header row 0 of its plot column as the text given, so "" or "$1"
    // can be tried.
    for (int k = 0; k < plots.size(); ++k)
        st.Vegtable.SetCells(st.PlotColumn(uint32_t(k)), 0, plots.at(k));
    for (size_t n = 0; n < species.size(); ++n) {
        const THandSpecies &s = species[n];
        const int row = st.SpeciesRow(int(n));
        st.Vegtable.SetCells(0, row, s.Nr);
        // Column 1 holds the species' position n, the index the statistics grids refer to.
        st.Vegtable.SetCells(1, row, QString::number(n));
        st.Vegtable.SetCells(2 * P + 2, row, s.Name);
        st.Vegtable.SetCells(2 * P + 3, row, s.Dutch);
        for (size_t k = 0; k < s.Covers.size(); ++k) {
            // An absent species gets no cell at all rather than a "0".
            if (!s.Covers[k])
                continue;
            st.Vegtable.SetCells(st.PlotColumn(uint32_t(k)), row, QString::number(s.Covers[k]));
            st.FData.Set(n, uint32_t(k), uint8_t(s.Covers[k]));
        }
        TSpeciesIndicators ind;
        ind.SpeciesNr = s.Nr;
        for (int i = 0; i < P; ++i) {
            // Every factor gets the same indicator: the fixed value and flag when Fixed, otherwise
            // MissingValue, and in both cases the species' weight.
            ind.Indicators.push_back(TIndicator{s.Fixed ? s.Value : float(MissingValue), s.Weight, s.Fixed});
            st.Vegtable.SetCells(3 + 2 * i, row, QString::number(double(s.Weight)));
            // Only fixed species show a value in each factor's value column; the others leave it
            // empty.
            if (s.Fixed)
                st.Vegtable.SetCells(2 + 2 * i, row, TProjectState::FormatFactorValue(i, s.Value));
        }
        // Orig and UDF start with identical indicators.
        st.FSpeciesIndicatorsOrig.push_back(ind);
        st.FSpeciesIndicatorsUDF.push_back(ind);
    }
    // Plot indicators are set up only after the species indicators exist; FRoundsDone = 1 then
    // marks the project as computed once.
    st.InitPlotIndicators();
    st.FRoundsDone = 1;
}

// Plot values of one factor, then shown in the table as a run shows them.
void SetPlotValues(TProjectState &st, int factor, const std::vector<float> &values)
{
    // Values go to plots 0, 1, … in order; plots beyond the vector keep what they had.
    for (size_t p = 0; p < values.size(); ++p)
        st.FPlotIndicators[p].ValueAvg[size_t(factor)] = values[p];
    // Puts the new values into the table's cells as a run would.
    st.ShowPlotIndicators(false);
}

// A species-statistics grid as the statistics page fills it: headers, then per species the
// index, names, a check box, the fixed icon, weight and the numbers.
TStringGrid StatisticsGrid(const std::vector<QStringList> &rows, const std::vector<bool> &fixed)
{
    // Thirteen columns, matching the headers below one to one.
    TStringGrid grid;
    grid.SetColCount(13);
    // Row 0 is the header row, so species r lives in row r + 1.
    grid.SetRowCount(int(rows.size()) + 1);
    const QStringList headers = {"", "Idx", "Wetenschappelijke naam", "Nederlandse naam", "Grafiek", "Vast",
                                 "Gewicht", "IN", "UIT", "v", "Aantal", "StdDev", "Breedte"};
    for (int c = 0; c < headers.size(); ++c)
        grid.SetCells(c, 0, headers.at(c));
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row may hold fewer than 13 texts; the later cells stay empty.
        for (int c = 0; c < rows[r].size(); ++c)
            grid.SetCells(c, int(r) + 1, rows[r].at(c));
        // The "Grafiek" column (4) gets an unchecked box on every species row.
        grid.EditAttr(4, int(r) + 1).CheckState = 0;
        // Image 70 in the "Vast" column (5) is the fixed icon, which the export writes as "x".
        if (fixed.at(r))
            grid.EditAttr(5, int(r) + 1).ImageIndex = 70;
    }
    return grid;
}

// Remembers what the save dialog was offered.
class TSaveDialogSpy : public TRecordingInteraction
{
public:
    // Last path, filter and suffix offered; each call overwrites them.
    QString Proposed, Filter, Suffix;
    QString chooseSaveFile(const QString &caption, const QString &proposedPath, const QString &filter,
                           const QString &defaultSuffix) override
    {
        Proposed = proposedPath;
        Filter = filter;
        Suffix = defaultSuffix;
        // Hands on the recorder's answer, so a queued FileAnswers entry becomes the chosen file;
        // with none queued the export gets an empty path and, as the first call in each
        // interactive test shows, writes nothing.
        return TRecordingInteraction::chooseSaveFile(caption, proposedPath, filter, defaultSuffix);
    }
};

// A temporary folder with "app" for program files such as Groepen and "data" for the batch table
// and every batch output, with a recording interaction in scope for every test.
class ExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath(QStringLiteral("app"));
        QDir(FDir.path()).mkpath(QStringLiteral("data"));
        // Both paths end with '/', so file names are appended directly.
        FApp = FDir.filePath(QStringLiteral("app")) + QLatin1Char('/');
        FData = FDir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    }

    // Turns on batch mode with the table in the data folder; every batch output name comes from
    // this path, e.g. "tabel.csv" gives "tabel_Indicatiewaarden.csv".
    void MakeBatch(TProjectState &st, const QString &tableName = QStringLiteral("tabel.csv"))
    {
        st.FBatch.Active = true;
        st.FBatch.Vegtable = FData + tableName;
        st.FBatch.LandscapeIdx = 2;
        st.FKorvalenVegTable = st.FBatch.Vegtable;
    }

    // Export context for project "proj" on the species statistics page; tabCaption names the
    // site-factor tab, which picks the Groepen sheet and the statistics file name, e.g. "pH - H2O"
    // gives "tabel_Stats_pH - H2O.xlsx".
    TExportContext Context(const QString &tabCaption = QString())
    {
        TExportContext c;
        c.ApplicationPath = FApp;
        c.Project = QStringLiteral("proj");
        // The caption keeps its spaces; the proposed save name "proj- Statistiek soorten " is
        // built from it as it stands.
        c.ActivePageCaption = QStringLiteral(" Statistiek soorten ");
        c.StatsSpeciesTabCaption = tabCaption;
        return c;
    }

    QTemporaryDir FDir;
    QString FApp, FData;
    TRecordingInteraction FUI;
    // Declared after FUI, so it is made after it and ends before it; tests with a TSaveDialogSpy
    // open a second scope, and their checks show the spy then receives the calls.
    TScopedInteraction FScope{FUI};
};

// --- names and classes -------------------------------------------------------------------------

TEST(ExportsNames, BatchOutputsReplaceOnlyTheExtension)
{
    // One table path and the three output paths expected from it.
    struct TCase
    {
        QString Table, PlotValues, Species, FirstStats;
    };
    // Only a final ".csv", in any case, is replaced; a folder name or an inner ".csv" stays part
    // of the name.
    const TCase cases[] = {
        {"/data/tabel.csv", "/data/tabel_Indicatiewaarden.csv", "/data/tabel_Indicatorwaarden_Soorten.csv",
         "/data/tabel_Stats_pH - H2O.xlsx"},
        {"/data/tabel.CSV", "/data/tabel_Indicatiewaarden.csv", "/data/tabel_Indicatorwaarden_Soorten.csv",
         "/data/tabel_Stats_pH - H2O.xlsx"},
        // ".csv" in a folder name or in the middle of the name stays where it is.
        {"/data/oud.csv/t.Csv", "/data/oud.csv/t_Indicatiewaarden.csv", "/data/oud.csv/t_Indicatorwaarden_Soorten.csv",
         "/data/oud.csv/t_Stats_pH - H2O.xlsx"},
        {"a.csv.b.csv", "a.csv.b_Indicatiewaarden.csv", "a.csv.b_Indicatorwaarden_Soorten.csv",
         "a.csv.b_Stats_pH - H2O.xlsx"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Table.toStdString());
        EXPECT_EQ(BatchPlotValuesPath(c.Table), c.PlotValues);
        EXPECT_EQ(BatchSpeciesValuesPath(c.Table), c.Species);
        // The first statistics caption, "pH - H2O", goes into the name of an .xlsx file.
        EXPECT_EQ(BatchStatisticsPath(c.Table, BatchStatisticsCaptions().at(0)), c.FirstStats);
    }
    // A table not ending in ".csv" has no name to derive and throws, even with ".csv" earlier in
    // its name.
    EXPECT_THROW(BatchPlotValuesPath(QStringLiteral("/data/tabel.txt")), EKorvalenError);
    EXPECT_THROW(BatchSpeciesValuesPath(QStringLiteral("/data/tabel.csv.txt")), EKorvalenError);
    // Six captions in this order, one per statistics workbook of a batch run.
    EXPECT_EQ(BatchStatisticsCaptions(),
              QStringList({"pH - H2O", "Trofie - landelijk", "GVG - landelijk", "GLG - hoogveen",
                           "Saliniteit - Wadden", "Kwel - Hogere zandgronden"}));
}

TEST(ExportsNames, ClassOfCountsAboveTheLowerAndUpToTheUpperBound)
{
    // With Bounds(0, 1), Bound[0] is 0 and Bound[10] is 10, as the Groepen test below reads back.
    TClassBounds b;
    b.Bound = Bounds(0, 1);
    // Class k holds values above Bound[k-1] and up to Bound[k]: 0.0 is not above 0 and stays in
    // class 0, 1.0 stays in class 1, 1.1 goes to 2, and 10.1 above the top bound gives 11.
    const std::pair<double, int> cases[] = {{-1, 0}, {0.0, 0}, {0.05, 1}, {1.0, 1}, {1.1, 2},
                                            {9.99, 10}, {10.0, 10}, {10.1, 11}};
    for (const auto &c : cases)
        EXPECT_EQ(int(ClassOf(c.first, b)), c.second) << c.first;
}

TEST(ExportsNames, PlotValuesRoundHalfToEven)
{
    // Exact binary ties go to the even neighbour; anything else to the nearest.
    const std::pair<float, double> cases[] = {{5.125f, 5.12}, {0.375f, 0.38}, {-0.125f, -0.12},
                                              {5.135f, 5.14}, {4.5f, 4.5}, {-9.995f, -9.99}};
    // 5.125 and 0.375 are exact in binary and therefore ties, giving 5.12 and 0.38; 5.135f is not
    // exact, so it goes to its nearest, 5.14.
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormat::RoundHalfEven(c.first, 2), c.second) << c.first;
}

TEST_F(ExportsTest, GroepenIsFoundWhateverTheCaseOfItsName)
{
    // No Groepen file yet: the search gives an empty path.
    EXPECT_TRUE(FindGroepenFile(FApp).isEmpty());
    WriteGroepen(FApp + "gROEPEN.XLSX", {"pH - H2O"}, {Bounds(0, 1)});
    // The returned path keeps the file's own spelling.
    EXPECT_EQ(QFileInfo(FindGroepenFile(FApp)).fileName(), QStringLiteral("gROEPEN.XLSX"));
}

TEST_F(ExportsTest, BrokenClassBoundsAreNamedWithSheetAndFile)
{
    const QString file = FApp + "Groepen.xlsx";
    auto notAscending = Bounds(0, 1);
    // Bound 4 equals bound 3, so the second sheet's bounds are not ascending.
    notAscending[4] = notAscending[3];
    // Only two sheets are written, so "GVG - landelijk" is missing.
    WriteGroepen(file, {"pH - H2O", "Trofie - landelijk"}, {Bounds(0, 1), notAscending});
    struct TCase
    {
        QString Sheet;
        QString Expected;
    };
    const TCase cases[] = {{"GVG - landelijk", "Het blad 'GVG - landelijk' ontbreekt"},
                           {"Trofie - landelijk", "niet oplopend"}};
    for (const TCase &c : cases) {
        try {
            ReadClassBounds(file, c.Sheet);
            // Reached only when ReadClassBounds returns instead of throwing.
            ADD_FAILURE() << "no error for " << c.Sheet.toStdString();
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().contains(c.Expected)) << e.Message().toStdString();
            // Each message names the Groepen file as well as the fault.
            EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
        }
    }
    // Sheet names are compared without regard to case.
    EXPECT_EQ(ReadClassBounds(file, QStringLiteral("PH - h2o")).Bound[10], 10.0);
}

// --- plot values -------------------------------------------------------------------------------

TEST_F(ExportsTest, PlotValuesFileIsTabSeparatedUtf8WithoutPlotsOfTheAdditionalTable)
{
    TProjectState st;
    // Two plot header rows and three plots; "$1" is a plot of the additional table and gets no
    // line in the file.
    BuildProject(st, 2, {"11", "12", "$1"}, {{"101", "Carex nigra", "Zwarte zegge", {1, 1, 1}}});
    MakeBatch(st);
    // Factor 0: 5.125 is written as 5.12 and the missing value as -9999.
    SetPlotValues(st, 0, {5.125f, float(MissingValue), 7});
    // Factor 2: 0.375 becomes 0.38 and 33 is written without decimals; the 7s of plot "$1" appear
    // nowhere.
    SetPlotValues(st, 2, {0.375f, 33, 7});

    const QString file = TKorvalenExports(st, Context()).ExportIndicatorValuesPerPlot();
    EXPECT_EQ(file, FData + "tabel_Indicatiewaarden.csv");
    const QByteArray bytes = ReadBytes(file);
    ASSERT_FALSE(bytes.isEmpty());
    // The file is UTF-8 for the subscript in the pH header, yet starts without a byte-order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    const QStringList lines = ReadLines(file);
    // One header line and one line per numbered plot.
    ASSERT_EQ(lines.size(), 3);
    // Tab-separated: the first plot header name, then one title per site factor.
    EXPECT_EQ(lines[0], QString::fromUtf8("Opnamenummer\tpH - H\u2082" "0\tTrofie\tGVG (cm t.o.v. maaiveld)\t"
                                          "GLG - hoogveen (cm t.o.v. maaiveld)\tSaliniteit - Wadden\t"
                                          "Kwel - Hogere zandgronden"));
    // Factors never set are written as -9999.
    EXPECT_EQ(lines[1], QStringLiteral("11\t5.12\t-9999\t0.38\t-9999\t-9999\t-9999"));
    EXPECT_EQ(lines[2], QStringLiteral("12\t-9999\t-9999\t33\t-9999\t-9999\t-9999"));
}

TEST_F(ExportsTest, PlotWithoutNumberStopsThePlotValuesBeforeAnythingIsWritten)
{
    TProjectState st;
    // The second plot's number is empty.
    BuildProject(st, 2, {"11", ""}, {{"101", "Carex nigra", "Zwarte zegge", {1, 1}}});
    MakeBatch(st);
    EXPECT_THROW(TKorvalenExports(st, Context()).ExportIndicatorValuesPerPlot(), EKorvalenError);
    // The data folder stays empty, so the numbers are checked before the file is opened.
    EXPECT_TRUE(FileNames(FData).isEmpty());
}

// Hundreds of thousands of plots are written in parts made side by side: the file is the one the
// whole sheet gives, and the first plot without a number is the one reported.
TEST_F(ExportsTest, PlotValuesOfManyPlotsAreTheSheetOfThePlotValuesAsText)
{
    // 40000 plots, enough for the file to be written in more than one part.
    const int plots = 40000; // a few parts
    QStringList numbers;
    // Plots 17, 5017, …, 35017 (eight in all) get a "$" number and are left out; plots 3, 7004, …,
    // 35008 get a quote and a tab in their number, which the file must write just as the whole
    // sheet does.
    for (int k = 0; k < plots; ++k)
        numbers << (k % 5000 == 17 ? QStringLiteral("$%1").arg(k)
                    : k % 7001 == 3 ? QStringLiteral("nr \"%1\"\t").arg(k)
                                    : QString::number(100000 + k));
    TProjectState st;
    BuildProject(st, 2, numbers, {{"101", "Carex nigra", "Zwarte zegge", std::vector<int>(size_t(plots), 1)}});
    MakeBatch(st);
    // A value is missing when k + i is a multiple of 11; otherwise it is a multiple of 1/8, such
    // as 37/8 = 4.625 for k = 1, i = 0, so exact ties for the half-even rounding come up often.
    for (int i = 0; i < st.FParamCount; ++i)
        for (int k = 0; k < plots; ++k)
            st.FPlotIndicators[size_t(k)].ValueAvg[size_t(i)] =
                (k + i) % 11 == 0 ? float(MissingValue) : float((k * 37 + i * 11) % 2000) / 8.0f;

    const QString file = TKorvalenExports(st, Context()).ExportIndicatorValuesPerPlot();
    // The whole sheet saved as CSV in one piece is the reference the parted file must match byte
    // for byte.
    SaveWorkbook(TKorvalenExports(st, Context()).PlotValuesWorkbook(), FData + "heel.csv");
    const QByteArray bytes = ReadBytes(file);
    // One header line plus 40000 plots, less the eight "$" plots.
    EXPECT_EQ(ReadLines(file).size(), plots + 1 - 8);
    EXPECT_TRUE(bytes == ReadBytes(FData + "heel.csv"));

    // Two plots lose their number; the error must name plot index 20000 as "Opname 20001", the
    // first in plot order, and not 35000 from a later part.
    st.Vegtable.SetCells(st.PlotColumn(35000), 0, QString());
    st.Vegtable.SetCells(st.PlotColumn(20000), 0, QString());
    // The earlier file goes, so its absence afterwards shows the failing export wrote nothing.
    QFile::remove(file);
    try {
        TKorvalenExports(st, Context()).ExportIndicatorValuesPerPlot();
        ADD_FAILURE() << "a plot without a number must stop the export";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Opname 20001 "))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ExportsTest, InteractivePlotValuesGoWhereTheUserSaysAndCancelWritesNothing)
{
    TSaveDialogSpy spy;
    TScopedInteraction scope(spy);
    TProjectState st;
    BuildProject(st, 2, {"11"}, {{"101", "Carex nigra", "Zwarte zegge", {1}}});
    // Factor 1 of the only plot is 2.5.
    SetPlotValues(st, 1, {2.5f});

    // No answer queued: the dialog counts as cancelled, the result is empty and nothing is
    // written.
    EXPECT_TRUE(TKorvalenExports(st, Context()).ExportIndicatorValuesPerPlot().isEmpty());
    // Outside a batch run the proposed name is the project followed by " - Indicatiewaarden", as
    // an .xlsx.
    EXPECT_EQ(spy.Proposed, QStringLiteral("proj - Indicatiewaarden"));
    EXPECT_EQ(spy.Suffix, QStringLiteral(".xlsx"));
    EXPECT_TRUE(FileNames(FData).isEmpty());

    // The next dialog answers with this path.
    spy.FileAnswers.push_back(FData + "waarden.xlsx");
    ASSERT_EQ(TKorvalenExports(st, Context()).ExportIndicatorValuesPerPlot(), FData + "waarden.xlsx");
    const TWorkbook wb = LoadWorkbook(FData + "waarden.xlsx");
    // Row 1 holds headers; row 2 is the plot, its number kept as text in column 1 and factor k's
    // value in column k + 2.
    EXPECT_EQ(wb.Sheet(1).Text(2, 1), QStringLiteral("11"));
    EXPECT_EQ(wb.Sheet(1).Number(2, 3), 2.5);
    // The unset factor 0 is written as the number -9999, as in the text file.
    EXPECT_EQ(wb.Sheet(1).Number(2, 2), -9999.0);
}

// --- species list ------------------------------------------------------------------------------

TEST_F(ExportsTest, SpeciesListHasTwelveFieldsInWindows1252)
{
    TProjectState st;
    // Carex is fixed at 5.5 with weight 12.7 and grows in plots 0 and 2; Salix grows nowhere; the
    // Rubus name holds a comma.
    BuildProject(st, 2, {"1", "2", "3"},
                 {{"101", "Carex nigra", "Zwarte zegge", {5, 0, 3}, 12.7f, true, 5.5f},
                  {"102", "Salix \u00d7 multinervis", "Geoorde wilg", {0, 0, 0}},
                  {"103", "Rubus fruticosus, agg.", "Gewone braam", {0, 9, 0}}});
    // The upper-case extension still counts as ".csv", and "Tabel" keeps its case in the output
    // name.
    MakeBatch(st, QStringLiteral("Tabel.CSV"));
    st.FDeletedPlots[2] = true; // deleted plots still count in n

    const QString file = TKorvalenExports(st, Context()).ExportSpeciesIndicatorValues();
    EXPECT_EQ(file, FData + "Tabel_Indicatorwaarden_Soorten.csv");
    const QByteArray bytes = ReadBytes(file);
    // × is the single byte 0xD7 here, where UTF-8 would write two bytes.
    EXPECT_TRUE(bytes.contains("Salix \xd7 multinervis")) << "Windows-1252, not UTF-8";
    const QStringList lines = ReadLines(file, "Windows-1252");
    ASSERT_EQ(lines.size(), 4);
    // Comma-separated: number, name, then for pH, Trofie and GVG a value, a fixed flag and a
    // weight, and finally n, the number of plots the species grows in.
    EXPECT_EQ(lines[0], QStringLiteral("Soortnummer,Soortnaam,pH,pH_vast,pH_weegwaarde,Trofie,Trofie_vast,"
                                       "Trofie_weegwaarde,GVG,GVG_vast,GVG_weegwaarde,n"));
    // The fixed 5.5 shows as 5.5 for pH and Trofie but as 6 for GVG, the weight 12.7 as 12, and n
    // is 2 although plot 2 is deleted.
    EXPECT_EQ(lines[1], QStringLiteral("101,Carex nigra,5.5,1,12,5.5,1,12,6,1,12,2"));
    // Without a value the field is empty, the flag 0 and the weight the default 33.
    EXPECT_EQ(lines[2], QString::fromUtf8("102,Salix \u00d7 multinervis,,0,33,,0,33,,0,33,0"));
    // A comma inside a name would shift every later field; that one field is quoted.
    EXPECT_EQ(lines[3], QStringLiteral("103,\"Rubus fruticosus, agg.\",,0,33,,0,33,,0,33,1"));
}

// --- statistics workbooks ----------------------------------------------------------------------

TEST_F(ExportsTest, InteractiveStatisticsAskForAFileAndKeepNumbersAsNumbers)
{
    TSaveDialogSpy spy;
    TScopedInteraction scope(spy);
    TProjectState st;
    // Two species in one plot, numbers 101 and 107.
    BuildProject(st, 2, {"1"}, {{"101", "Carex nigra", "Zwarte zegge", {5}}, {"107", "Mos", "Mos", {1}}});
    // Groepen is ignored outside a batch run.
    WriteGroepen(FApp + "Groepen.xlsx", {"pH - H2O"}, {Bounds(100, 1)});
    // Carex is in the table; "Onbekend" is not, so no species number can be found for it.
    const TStringGrid grid = StatisticsGrid(
        {{"", "0", "Carex nigra", "Zwarte zegge", "", "", "33", "5.50", "5.50", "0.00", "1", "", ""},
         {"", "1", "Onbekend", "Onbekend", "", "", "33", "", "", "", "0", "", ""}},
        {true, false});

    TKorvalenExports exports(st, Context());
    // The "Plots" variant adds "-opnamen" to the proposed name; with no answer queued nothing is
    // written.
    EXPECT_TRUE(exports.ExportTable(grid, 2, QStringLiteral("StatSpeciesTablePlots")).isEmpty());
    EXPECT_EQ(spy.Proposed, QStringLiteral("proj- Statistiek soorten -opnamen"));
    // Only .xlsx is offered.
    EXPECT_EQ(spy.Filter, QStringLiteral("Exceldocument (*.xlsx)"));
    EXPECT_TRUE(FileNames(FData).isEmpty());

    spy.FileAnswers.push_back(FData + "stats.xlsx");
    ASSERT_EQ(exports.ExportTable(grid, 2, QStringLiteral("StatSpeciesTable")), FData + "stats.xlsx");
    // The proposed name is the project, "-" and the page caption with its spaces.
    EXPECT_EQ(spy.Proposed, QStringLiteral("proj- Statistiek soorten "));
    const TWorkbook wb = LoadWorkbook(FData + "stats.xlsx");
    const TSheet &sheet = wb.Sheet(1);
    // Grid column 0 is dropped and the index column becomes "Soortnummer", so sheet column c holds
    // grid column c for c from 1 to 12.
    EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("Soortnummer"));
    EXPECT_EQ(sheet.Text(1, 2), QStringLiteral("Wetenschappelijke naam"));
    EXPECT_EQ(sheet.Text(1, 12), QStringLiteral("Breedte"));
    EXPECT_EQ(sheet.ColCount(), 12) << "no class columns outside a batch run";
    EXPECT_EQ(sheet.Kind(2, 1), TCellKind::Number);
    // The number is looked up by name in the table and written as a number, not as text.
    EXPECT_EQ(sheet.Number(2, 1), 101);
    EXPECT_TRUE(sheet.IsEmpty(3, 1)) << "a name the table does not hold gets no number";
    EXPECT_EQ(sheet.Text(2, 5), QStringLiteral("x")) << "the fixed icon";
    EXPECT_TRUE(sheet.IsEmpty(3, 5));
    // Numeric texts such as "5.50" are written as numbers.
    EXPECT_EQ(sheet.Kind(2, 7), TCellKind::Number);
    EXPECT_EQ(sheet.Number(2, 7), 5.5);
    EXPECT_EQ(sheet.Number(2, 10), 1);
}

TEST_F(ExportsTest, SpeciesNumberThatIsNoWholeNumberStopsTheExport)
{
    TProjectState st;
    // "12a" cannot be written as a whole number.
    BuildProject(st, 2, {"1"}, {{"12a", "Carex nigra", "Zwarte zegge", {5}}});
    MakeBatch(st);
    // Only index and names are filled; the rest of the row stays empty.
    const TStringGrid grid = StatisticsGrid({{"", "0", "Carex nigra", "Zwarte zegge"}}, {false});
    EXPECT_THROW(TKorvalenExports(st, Context(QStringLiteral("pH - H2O"))).ExportTable(grid, 2), EKorvalenError);
    // The export stops before any file is created.
    EXPECT_TRUE(FileNames(FData).isEmpty());
}

// Three header rows instead of the usual two: the species rows, the name column and the plot
// columns must come from the table's layout.
class ExportsClassesTest : public ExportsTest
{
protected:
    // Three header rows, so SpeciesRow and PlotColumn differ from the two-row projects above;
    // covers are Carex 5, 10, 7, Calluna 149 and 51, Molinia 49 and 151, and Galium only in plot
    // 3, which has no value.
    void SetUp() override
    {
        ExportsTest::SetUp();
        // Plots 1 and 2 show pH 4.5 and 5.8 (classes 5 and 6 of 0..10); plot 3 has no value.
        BuildProject(St, 3, {"1", "2", "3"},
                     {{"101", "Carex nigra", "Zwarte zegge", {5, 10, 7}},
                      {"102", "Calluna vulgaris", "Struikhei", {149, 51, 0}},
                      {"103", "Molinia caerulea", "Pijpenstrootje", {49, 151, 0}},
                      {"104", "Galium aparine", "Kleefkruid", {0, 0, 9}}});
        MakeBatch(St);
        SetPlotValues(St, 0, {4.5f, 5.8f, float(MissingValue)});
        // Tab 0, the pH tab, selects factor 0 for the classes.
        St.StatsSpeciesTab = 0;
        // Rows hold index and name only.
        Grid = StatisticsGrid({{"", "0", "Carex nigra"},
                               {"", "1", "Calluna vulgaris"},
                               {"", "2", "Molinia caerulea"},
                               {"", "3", "Galium aparine"}},
                              {false, false, false, false});
    }

    TProjectState St;
    TStringGrid Grid;
};

TEST_F(ExportsClassesTest, ClassColumnsHoldColoredPercentagesOfTheSummedCover)
{
    // File and sheet name written in other cases are still found.
    WriteGroepen(FApp + "groepen.XLSX", {"ph - h2o"}, {Bounds(0, 1)});
    const QString file = TKorvalenExports(St, Context(QStringLiteral("pH - H2O"))).ExportTable(Grid, 2);
    EXPECT_EQ(file, FData + "tabel_Stats_pH - H2O.xlsx");
    const TWorkbook wb = LoadWorkbook(file);
    const TSheet &sheet = wb.Sheet(1);

    // Class k's header "lower - upper" is in column 12 + k, from "0 - 1" in 13 to "9 - 10" in 22,
    // and "Totaal" follows in 23.
    EXPECT_EQ(sheet.Text(1, 13), QStringLiteral("0 - 1"));
    EXPECT_EQ(sheet.Text(1, 22), QStringLiteral("9 - 10"));
    EXPECT_EQ(sheet.Text(1, 23), QStringLiteral("Totaal"));
    EXPECT_EQ(sheet.Number(2, 1), 101);

    // Percentage of class k, k = 1..10, for the species in that row.
    auto percent = [&](int row, int k) { return sheet.Number(row, 12 + k); };
    auto fill = [&](int row, int k) { return sheet.Format(row, 12 + k).FillColor; };
    // Carex: 5 in class 5, 10 in class 6; plot 3 without value counts nowhere.
    EXPECT_EQ(sheet.Number(2, 23), 15);
    // 5 of 15 is 33.3 and 10 of 15 is 66.7, rounded to 33 and 67; each band has its own fill.
    EXPECT_EQ(percent(2, 5), 33);
    EXPECT_EQ(percent(2, 6), 67);
    EXPECT_EQ(fill(2, 5), 0x66FF33u);
    EXPECT_EQ(fill(2, 6), 0x33CC33u);
    // Column 18 is class 6; class cells are centred.
    EXPECT_EQ(sheet.Format(2, 18).Alignment, THorizontalAlignment::Center);
    // A 0 is written in the colour of its background, so it does not show.
    EXPECT_EQ(percent(2, 1), 0);
    EXPECT_EQ(fill(2, 1), 0xCCFFCCu);
    EXPECT_TRUE(sheet.Format(2, 13).HasFontColor);
    EXPECT_EQ(sheet.Format(2, 13).FontColor, 0xCCFFCCu);
    // Halves round up: 74.5 -> 75 and 24.5 -> 25, each with the colour of its new band.
    EXPECT_EQ(percent(3, 5), 75);
    EXPECT_EQ(fill(3, 5), 0x008000u);
    EXPECT_EQ(percent(4, 5), 25);
    EXPECT_EQ(fill(4, 5), 0x66FF33u);
    // A species whose plots all lack a value: total 0, all percentages 0.
    EXPECT_EQ(sheet.Number(5, 23), 0);
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(percent(5, k), 0) << k;
}

TEST_F(ExportsClassesTest, ClassesFollowTheSelectedSiteFactorAndMinusOneIsAValue)
{
    // GVG is shown without decimals; -1 cm is an ordinary groundwater level.
    SetPlotValues(St, 2, {-1, -2, float(MissingValue)});
    // Factor 2 gets -1 in plot 1, -2 in plot 2 and nothing in plot 3; tab 2 then selects factor 2,
    // the GVG, and its own sheet.
    St.StatsSpeciesTab = 2;
    // Only the GVG sheet has bounds the values fit: Bound[0] = -10, so class 9 runs from -2 to -1.
    WriteGroepen(FApp + "Groepen.xlsx", {"pH - H2O", "Trofie - landelijk", "GVG - landelijk"},
                 {Bounds(100, 1), Bounds(100, 1), Bounds(-10, 1)});
    const QString file = TKorvalenExports(St, Context(QStringLiteral("GVG - landelijk"))).ExportTable(Grid, 2);
    const TWorkbook wb = LoadWorkbook(file);
    const TSheet &sheet = wb.Sheet(1);
    // Class 9's header, in column 12 + 9.
    EXPECT_EQ(sheet.Text(1, 13 + 8), QStringLiteral("-2 - -1"));
    // Carex: cover 5 at -1 (class 9), cover 10 at -2 (class 8).
    EXPECT_EQ(sheet.Number(2, 23), 15);
    // 5 of 15 in class 9 is 33, 10 of 15 in class 8 is 67.
    EXPECT_EQ(sheet.Number(2, 12 + 9), 33);
    EXPECT_EQ(sheet.Number(2, 12 + 8), 67);
}

TEST_F(ExportsClassesTest, ValueOutsideTheClassesIsNamedAndNothingIsWritten)
{
    const QString groepen = FApp + "Groepen.xlsx";
    // Bound[0] = 5, so plot 1's 4.5 lies below every class.
    WriteGroepen(groepen, {"pH - H2O"}, {Bounds(5, 1)});
    try {
        TKorvalenExports(St, Context(QStringLiteral("pH - H2O"))).ExportTable(Grid, 2);
        FAIL() << "no error";
    } catch (const EKorvalenError &e) {
        // The message names the value and the Groepen file.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("4.5"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(groepen)) << e.Message().toStdString();
    }
    // Nothing is written.
    EXPECT_TRUE(FileNames(FData).isEmpty());
}

// A cover that is no whole number has no amount to count in a class: the export stops and names
// it, in a plot that is classed; the same cover in a plot without a value is not read.
TEST_F(ExportsClassesTest, CoverThatIsNoWholeNumberStopsTheClassesNamingItAndNothingIsWritten)
{
    WriteGroepen(FApp + "Groepen.xlsx", {"pH - H2O"}, {Bounds(0, 1)});
    // Row of Molinia, the species at position 2.
    const int molinia = St.SpeciesRow(2);
    // "r" in plot 3, which has no pH value, so the cover is never read and the export succeeds.
    St.Vegtable.SetCells(St.PlotColumn(2), molinia, QStringLiteral("r"));
    EXPECT_NO_THROW(TKorvalenExports(St, Context(QStringLiteral("pH - H2O"))).ExportTable(Grid, 2));
    // Removed, so the empty data folder at the end shows the failing export wrote nothing.
    QFile::remove(FData + "tabel_Stats_pH - H2O.xlsx");

    // "2a" in plot "2", which has pH 5.8 and is classed, so this cover must be read.
    St.Vegtable.SetCells(St.PlotColumn(1), molinia, QStringLiteral("2a"));
    try {
        TKorvalenExports(St, Context(QStringLiteral("pH - H2O"))).ExportTable(Grid, 2);
        FAIL() << "no error";
    } catch (const EKorvalenError &e) {
        // The message names the cover, the species, the plot number and the file that was not
        // written.
        EXPECT_EQ(e.Message().toStdString(),
                  "De bedekking '2a' van Molinia caerulea in opname '2' is geen geheel getal en kan in geen "
                  "klasse worden geteld; '" + (FData + "tabel_Stats_pH - H2O.xlsx").toStdString()
                      + "' is niet geschreven");
    }
    EXPECT_TRUE(FileNames(FData).isEmpty());
}

} // namespace
