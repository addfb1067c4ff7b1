// The two statistics pages of the main window offscreen, after a run on a small project: what
// they show, the sort they remember, the row that drives the side grid, the jump from a side
// grid to a species, the user's value per vegetation type through saving and reopening, and the
// four "Opslaan" buttons.

#include "BatchFixture.h"
#include "FormProjectFixture.h"
#include "../core/ProjectFixture.h"

#include "GeneralFunctions.h"
#include "KorvalenForm.h"
#include "KorvalenPageControl.h"
#include "KorvalenProjectFile.h"
#include "KorvalenProjectSession.h"
#include "KorvalenSpeciesStatistics.h"
#include "KorvalenVegtypeStatistics.h"
#include "NumberFormat.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"
#include "StringGridModel.h"
#include "StringGridView.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QString ProjectName = QStringLiteral("heide");

// The recorder of the tests, also keeping the name the save dialog proposes.
class TPagesRecorder : public TRecordingInteraction
{
public:
    QStringList Proposed;
    QString chooseSaveFile(const QString &caption, const QString &proposedPath, const QString &filter,
                           const QString &defaultSuffix) override
    {
        Proposed << proposedPath;
        return TRecordingInteraction::chooseSaveFile(caption, proposedPath, filter, defaultSuffix);
    }
};

// A program folder with the reference database and a projects folder with one terrestrial
// project without a map: six plots of the local types A, A, B, B, C, C and five species.
class StatisticsPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        AppDir = Dir.filePath(QStringLiteral("program"));
        ProjectsDir = Dir.filePath(QStringLiteral("projecten"));
        QDir().mkpath(AppDir);
        QDir().mkpath(ProjectsDir);
        BatchFixture::MakeReferenceDatabase(AppDir);
        auto settings = OpenSettings();
        settings->setValue(QStringLiteral("Algemeen/Projectenfolder"), ProjectsDir);
        settings->setValue(QStringLiteral("Algemeen/BeheerderAccount"), QString());
        ProjectFile = MakeProject();

        Form = std::make_unique<TformKorvalen>(QStringList(), AppDir);
        Form->Database().OnTerminate = [] { ADD_FAILURE() << "the program would end"; };
        // The project dialog as a user who runs the existing project as it is defined.
        Form->Session().ProjectDialog = FormProjectFixture::RunAsDefined;
        Form->resize(1100, 700);
    }

    void TearDown() override
    {
        Form.reset();
        auto settings = OpenSettings();
        for (const char *key : {"Algemeen/Projectenfolder", "Algemeen/BeheerderAccount", "Algemeen/Iteraties",
                                "Algemeen/LaatstGeopendeProject"})
            settings->remove(QLatin1String(key));
    }

    QString MakeProject()
    {
        return FormProjectFixture::MakeProject(ProjectsDir, ProjectName);
    }

    // Opens the project and runs ten rounds, as the user would.
    void OpenAndRun()
    {
        ASSERT_TRUE(Form->OpenProject(false, ProjectFile, QString()));
        ASSERT_EQ(S().FPlots, 6u);
        Form->edtNumOfRounds->setValue(10);
        Form->updateActions();
        Form->btnExecute->click();
        ASSERT_GT(S().FRoundsDone, 0);
    }

    void ClickPage(int page)
    {
        ASSERT_TRUE(Form->PageControl->TabVisible(page));
        Form->PageControl->TabBar()->setCurrentIndex(page);
        ASSERT_EQ(Form->ActivePage(), page);
        QApplication::processEvents();
    }

    TProjectState &S() { return Form->State(); }

    // One column of a grid from row 1, joined by ",".
    static QString Column(const TStringGrid &grid, int col)
    {
        QStringList texts;
        for (int r = 1; r < grid.RowCount(); ++r)
            texts << grid.Cells(col, r);
        return texts.join(QLatin1Char(','));
    }
    static int RowOf(const TStringGrid &grid, int col, const QString &text)
    {
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(col, r) == text)
                return r;
        return -1;
    }
    // The plot numbers of a side grid's plot columns (from column 3, before the last `extra`), sorted.
    static QStringList PlotNumbers(const TStringGrid &side, int extra)
    {
        QStringList numbers;
        for (int c = 3; c < side.ColCount() - extra; ++c)
            numbers << side.Cells(c, 0);
        numbers.sort();
        return numbers;
    }
    // The numbers of a column from row 1 descend.
    static bool Descending(const TStringGrid &grid, int col)
    {
        for (int r = 2; r < grid.RowCount(); ++r)
            if (grid.Cells(col, r).toDouble() > grid.Cells(col, r - 1).toDouble())
                return false;
        return true;
    }
    // The row the user sees selected in a view.
    static int ViewRow(TStringGridView *view)
    {
        const QModelIndex current = view->selectionModel()->currentIndex();
        return view->selectionModel()->isRowSelected(current.row(), QModelIndex()) ? current.row() : -1;
    }

    QTemporaryDir Dir;
    QString AppDir;
    QString ProjectsDir;
    QString ProjectFile;
    TPagesRecorder Ui;
    TScopedInteraction Scope{Ui};
    std::unique_ptr<TformKorvalen> Form;
};

} // namespace

TEST_F(StatisticsPagesTest, BothPagesAreFilledAfterARun)
{
    OpenAndRun();
    TformKorvalen &w = *Form;

    ClickPage(TformKorvalen::PageStatsSpecies);
    const TStringGrid &species = S().StatSpeciesTable;
    ASSERT_EQ(species.RowCount(), 6);
    EXPECT_EQ(Column(species, SpeciesStatistics::ColScientificName),
              "Carex nigra,Calluna vulgaris,Molinia caerulea,Sphagnum palustre,Galium aparine");
    EXPECT_EQ(w.StatSpeciesTable->model()->rowCount(), 6);
    EXPECT_EQ(ViewRow(w.StatSpeciesTable), 1) << "the selected row shows as selected";
    // Header comments are the hints of the header cells.
    const QModelIndex stdDev = w.StatSpeciesTable->model()->index(0, SpeciesStatistics::ColStdDev);
    EXPECT_EQ(stdDev.data(Qt::ToolTipRole).toString(), QStringLiteral("Standaarddeviatie"));
    EXPECT_GT(S().StatSpeciesTablePlots.ColCount(), 3) << "the side grid of Carex nigra";

    // The vegetation-type page groups by the local type, whatever grouping came before.
    S().FHeaderDataRow = 0;
    ClickPage(TformKorvalen::PageStatsVegtypes);
    EXPECT_EQ(w.HeaderDataRow(), 1);
    const TStringGrid &types = S().StatVegtypesTable;
    using namespace VegtypeStatistics;
    EXPECT_EQ(Column(types, ColCode), "A,B,C");
    EXPECT_EQ(types.Cells(ColName, 0), QStringLiteral("Lokaal vegetatietype"));
    // Plot 6 holds only a species without a value: C has one plot with a value.
    EXPECT_EQ(Column(types, ColCount), "2,2,1");
    EXPECT_EQ(types.Cells(ColMean, 1), NumberFormat::FormatFixed(
                                            (double(S().FPlotIndicators[0].ValueAvg[0]) + S().FPlotIndicators[1].ValueAvg[0]) / 2, 2));
    EXPECT_EQ(Column(types, ColArea), "0.00,0.00,0.00") << "no map, no area";
    EXPECT_EQ(w.StatVegtypesTable->model()->rowCount(), 4);
    EXPECT_EQ(ViewRow(w.StatVegtypesTable), 1);
    const TStringGrid &plots = S().StatVegtypesTablePlots;
    ASSERT_EQ(plots.ColCount(), 2 + 10) << "plots 1 and 2, and the seven species columns";
    EXPECT_EQ(plots.Cells(plots.ColCount() - 7, 0), QStringLiteral("Vast"));
    EXPECT_EQ(w.StatVegtypesTablePlots->model()->columnCount(), 12);

    // Another site-factor tab: the numbers of that factor.
    w.TabControlStatsVegtypes->setCurrentIndex(1);
    EXPECT_EQ(S().StatsVegtypesTab, 1);
    EXPECT_EQ(types.Cells(ColMean, RowOf(types, ColCode, "A")),
              NumberFormat::FormatFixed((double(S().FPlotIndicators[0].ValueAvg[1]) + S().FPlotIndicators[1].ValueAvg[1]) / 2, 2));
}

TEST_F(StatisticsPagesTest, SortIsRememberedOverRebuildsAndTheSelectionStaysWithItsRow)
{
    OpenAndRun();
    TformKorvalen &w = *Form;
    ClickPage(TformKorvalen::PageStatsSpecies);
    const TStringGrid &species = S().StatSpeciesTable;
    using namespace SpeciesStatistics;

    // Select Calluna vulgaris, then click the header of "Aantal" twice: descending.
    const int calluna = RowOf(species, ColScientificName, "Calluna vulgaris");
    w.StatSpeciesTable->selectionModel()->setCurrentIndex(w.StatSpeciesTable->model()->index(calluna, 3),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(S().StatSpeciesTableRow, calluna);
    emit w.StatSpeciesTable->cellClicked(0, ColCount);
    EXPECT_FALSE(S().FSpeciesSortSettings.Descending);
    emit w.StatSpeciesTable->cellClicked(0, ColCount);
    EXPECT_EQ(S().FSpeciesSortSettings.Column, ColCount);
    EXPECT_TRUE(S().FSpeciesSortSettings.Descending);
    QApplication::processEvents();
    EXPECT_TRUE(Descending(species, ColCount)) << Column(species, ColCount).toStdString();
    EXPECT_EQ(species.Cells(ColScientificName, 5), "Galium aparine") << "no plot with a value";
    // The selection followed Calluna vulgaris; the side grid still shows it.
    EXPECT_EQ(species.Cells(ColScientificName, S().StatSpeciesTableRow), "Calluna vulgaris");
    EXPECT_EQ(ViewRow(w.StatSpeciesTable), S().StatSpeciesTableRow);

    // Another tab and another page and back: still by "Aantal", descending.
    w.TabControlStatsSpecies->setCurrentIndex(1);
    EXPECT_EQ(S().StatsSpeciesTab, 1);
    EXPECT_TRUE(Descending(species, ColCount));
    EXPECT_EQ(species.Cells(ColScientificName, 5), "Galium aparine");
    ClickPage(TformKorvalen::PagePlots);
    ClickPage(TformKorvalen::PageStatsSpecies);
    EXPECT_TRUE(Descending(species, ColCount));
    EXPECT_EQ(species.Cells(ColScientificName, 5), "Galium aparine");

    // The vegetation types by their mean, descending, and kept over a rebuild.
    ClickPage(TformKorvalen::PageStatsVegtypes);
    const TStringGrid &types = S().StatVegtypesTable;
    emit w.StatVegtypesTable->cellClicked(0, VegtypeStatistics::ColMean);
    emit w.StatVegtypesTable->cellClicked(0, VegtypeStatistics::ColMean);
    EXPECT_TRUE(Descending(types, VegtypeStatistics::ColMean));
    const QString order = Column(types, VegtypeStatistics::ColCode);
    ClickPage(TformKorvalen::PagePlots);
    ClickPage(TformKorvalen::PageStatsVegtypes);
    EXPECT_EQ(Column(types, VegtypeStatistics::ColCode), order);
}

TEST_F(StatisticsPagesTest, SelectedRowDrivesTheSideGridAndTheChart)
{
    OpenAndRun();
    TformKorvalen &w = *Form;
    ClickPage(TformKorvalen::PageStatsSpecies);
    std::vector<int> drawn;
    S().OnShowSpeciesChart = [&drawn](uint16_t row) { drawn.push_back(row); };

    // A row chosen with the keyboard as well as the mouse.
    QAbstractItemModel *model = w.StatSpeciesTable->model();
    w.StatSpeciesTable->setFocus();
    w.StatSpeciesTable->selectionModel()->setCurrentIndex(model->index(2, 3), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(S().StatSpeciesTableRow, 2);
    EXPECT_EQ(S().StatSpeciesTable.Cells(SpeciesStatistics::ColScientificName, 2), QStringLiteral("Calluna vulgaris"));
    EXPECT_EQ(PlotNumbers(S().StatSpeciesTablePlots, 0), QStringList({"2", "3"}));
    // A tick in "Grafiek" redraws an open chart.
    ASSERT_TRUE(model->setData(model->index(3, SpeciesStatistics::ColGraph), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(drawn, std::vector<int>({2, 2}));
    S().OnShowSpeciesChart = nullptr;

    ClickPage(TformKorvalen::PageStatsVegtypes);
    QAbstractItemModel *types = w.StatVegtypesTable->model();
    const int b = RowOf(S().StatVegtypesTable, VegtypeStatistics::ColCode, "B");
    w.StatVegtypesTable->selectionModel()->setCurrentIndex(types->index(b, 4), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(S().StatVegtypesTableRow, b);
    EXPECT_EQ(PlotNumbers(S().StatVegtypesTablePlots, 7), QStringList({"3", "4"}));
}

TEST_F(StatisticsPagesTest, DoubleClickOnASpeciesInASideGridJumpsToThatSpecies)
{
    OpenAndRun();
    TformKorvalen &w = *Form;
    ClickPage(TformKorvalen::PageStatsVegtypes);
    const TStringGrid &side = S().StatVegtypesTablePlots;
    const int molinia = RowOf(side, 1, "Molinia caerulea");
    ASSERT_GT(molinia, 0) << "type A holds plot 2 with Molinia caerulea";

    // A plot cell does nothing.
    emit w.StatVegtypesTablePlots->doubleClicked(w.StatVegtypesTablePlots->model()->index(molinia, 3));
    QApplication::processEvents();
    EXPECT_EQ(w.ActivePage(), TformKorvalen::PageStatsVegtypes);

    // The name cell lies in the fixed columns, shown by the overlay of the side grid.
    QTableView *names = w.StatVegtypesTablePlots->frozenColumnsView();
    emit names->doubleClicked(names->model()->index(molinia, 1));
    QApplication::processEvents();
    ASSERT_EQ(w.ActivePage(), TformKorvalen::PageStatsSpecies);
    const int row = S().StatSpeciesTableRow;
    EXPECT_EQ(S().StatSpeciesTable.Cells(SpeciesStatistics::ColScientificName, row), QStringLiteral("Molinia caerulea"));
    EXPECT_EQ(ViewRow(w.StatSpeciesTable), row);
    EXPECT_EQ(PlotNumbers(S().StatSpeciesTablePlots, 0), QStringList({"2", "5"}));

    // From the species page's own side grid to another species found in the same plots.
    const int calluna = RowOf(S().StatSpeciesTablePlots, 1, "Calluna vulgaris");
    ASSERT_GT(calluna, 0);
    w.StatPlotsDblClickCell(S().StatSpeciesTablePlots, 1, calluna);
    EXPECT_EQ(S().StatSpeciesTable.Cells(SpeciesStatistics::ColScientificName, S().StatSpeciesTableRow),
              QStringLiteral("Calluna vulgaris"));
}

TEST_F(StatisticsPagesTest, UserValueSurvivesSavingAndReopening)
{
    OpenAndRun();
    TformKorvalen &w = *Form;
    ClickPage(TformKorvalen::PageStatsVegtypes);
    QAbstractItemModel *model = w.StatVegtypesTable->model();
    const int b = RowOf(S().StatVegtypesTable, VegtypeStatistics::ColCode, "B");
    const QModelIndex mean = model->index(b, VegtypeStatistics::ColMean);
    EXPECT_FALSE(model->flags(model->index(b, VegtypeStatistics::ColMin)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model->flags(mean) & Qt::ItemIsEditable);
    EXPECT_TRUE(mean.data(TStringGridModel::FloatEditorRole).toBool());

    // A project without a map has no computed type values: the edit makes them.
    ASSERT_TRUE(S().FVegtypeIndicators.empty());
    ASSERT_TRUE(model->setData(mean, QStringLiteral("7.5")));
    EXPECT_TRUE(Ui.Calls.empty() || Ui.Count(QStringLiteral("error")) == 0);
    EXPECT_TRUE(S().FChanged);
    EXPECT_EQ(S().FVegtypeIndicatorsUdf.at("B").ValueAvg.at(0), 7.5f);
    EXPECT_EQ(S().FVegtypeIndicators.at("B").ValueAvg.at(0), 7.5f);

    Ui.YesNoAnswers = {true};
    ASSERT_TRUE(w.Session().SaveChanges());
    EXPECT_FALSE(S().FChanged);

    // Opened again and run: the page shows the saved value.
    OpenAndRun();
    ASSERT_TRUE(S().FVegtypeIndicatorsUdf.empty()) << "nothing carried over in memory";
    ClickPage(TformKorvalen::PageStatsVegtypes);
    const TStringGrid &types = S().StatVegtypesTable;
    EXPECT_EQ(types.Cells(VegtypeStatistics::ColMean, RowOf(types, VegtypeStatistics::ColCode, "B")),
              QStringLiteral("7.50"));
    EXPECT_EQ(S().FVegtypeIndicatorsUdf.at("B").ValueAvg.at(0), 7.5f);
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
}

namespace {

struct TSaveButton
{
    const char *Name;
    int Page;
    std::function<QPushButton *(TformKorvalen &)> Button;
    std::function<const TStringGrid &(TProjectState &)> Grid;
    int StartCol;
    const char *Proposed;
};

} // namespace

TEST_F(StatisticsPagesTest, OpslaanButtonsWriteTheirGridOrNothingWhenCancelled)
{
    OpenAndRun();
    const std::vector<TSaveButton> buttons = {
        {"species", TformKorvalen::PageStatsSpecies, [](TformKorvalen &w) { return w.btnSaveStatSpecies; },
         [](TProjectState &s) -> const TStringGrid & { return s.StatSpeciesTable; }, 2, "heide- Statistiek soorten "},
        {"species plots", TformKorvalen::PageStatsSpecies, [](TformKorvalen &w) { return w.btnSaveStatSpeciesPlots; },
         [](TProjectState &s) -> const TStringGrid & { return s.StatSpeciesTablePlots; }, 1,
         "heide- Statistiek soorten -opnamen"},
        {"types", TformKorvalen::PageStatsVegtypes, [](TformKorvalen &w) { return w.btnSaveStatVegtypes; },
         [](TProjectState &s) -> const TStringGrid & { return s.StatVegtypesTable; }, 1,
         "heide- Statistiek vegetatietypen "},
        {"type plots", TformKorvalen::PageStatsVegtypes,
         [](TformKorvalen &w) { return w.btnSaveStatVegtypesPlots; },
         [](TProjectState &s) -> const TStringGrid & { return s.StatVegtypesTablePlots; }, 1,
         "heide- Statistiek vegetatietypen -opnamen"},
    };
    for (const TSaveButton &b : buttons) {
        SCOPED_TRACE(b.Name);
        ClickPage(b.Page);
        QPushButton *button = b.Button(*Form);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Opslaan"));
        const TStringGrid &grid = b.Grid(S());
        ASSERT_GT(grid.RowCount(), 1);

        // Cancelled: nothing written, nothing said.
        Ui.Clear();
        Ui.Proposed.clear();
        const QStringList before = QDir(ProjectsDir).entryList(QDir::Files);
        button->click();
        EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 1);
        ASSERT_EQ(Ui.Proposed.size(), 1);
        EXPECT_EQ(QFileInfo(Ui.Proposed.at(0)).fileName(), QString::fromUtf8(b.Proposed));
        EXPECT_EQ(QDir(ProjectsDir).entryList(QDir::Files), before);
        EXPECT_EQ(Ui.Calls.size(), 1u);

        const QString file = Dir.filePath(QString::fromUtf8(b.Name) + QStringLiteral(".xlsx"));
        Ui.FileAnswers = {file};
        button->click();
        ASSERT_TRUE(QFileInfo::exists(file));
        const TWorkbook workbook = LoadWorkbook(file);
        const TSheet &sheet = workbook.Sheet(1);
        // The grid from its start column on, its header row first.
        EXPECT_EQ(sheet.CellText(1, 2), grid.Cells(b.StartCol, 0));
        EXPECT_EQ(sheet.CellText(2, 2), grid.Cells(b.StartCol, 1));
        EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
    }
}
