// The main window offscreen: which actions it offers in which state, what a page change does,
// the execute action, the management actions, the welcome page and its links, and closing.
// Projects are made by the test: a reference database, a project workbook and a project file in
// a folder of its own, opened through the project session as the user would.

#include "BatchFixture.h"
#include "FormProjectFixture.h"
#include "../core/ProjectFixture.h"

#include "ExternalUrl.h"
#include "GeneralFunctions.h"
#include "KorvalenForm.h"
#include "KorvalenHelpForm.h"
#include "KorvalenNavBar.h"
#include "KorvalenPageControl.h"
#include "KorvalenProjectFile.h"
#include "KorvalenProjectSession.h"
#include "KorvalenSettings.h"
#include "KorvalenWebForm.h"
#include "KorvalenWelcomePage.h"
#include "PaintCounter.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"
#include "StringGridModel.h"
#include "StringGridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QEventLoop>
#include <QToolBox>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

const QString ProjectName = QStringLiteral("heide");

// The recorder of the tests with the status and progress routed to the window, as the desktop
// program routes those of its dialog interaction.
class TFormRecorder : public TRecordingInteraction
{
public:
    TformKorvalen *Form = nullptr;
    // Called whenever the work lets the event loop run (between averaging rounds, for example).
    std::function<void()> OnEvents;
    struct TSeen
    {
        QString Text;
        bool ExecuteEnabled;
    };
    std::vector<TSeen> StatusSeen;

    void setStatus(const QString &text) override
    {
        TRecordingInteraction::setStatus(text);
        if (!Form)
            return;
        Form->SetStatus(text);
        StatusSeen.push_back({text, Form->btnExecute->isEnabled()});
    }
    void setProgressVisible(bool visible) override
    {
        TRecordingInteraction::setProgressVisible(visible);
        if (Form)
            Form->SetProgressVisible(visible);
    }
    void setProgress(int percent) override
    {
        TRecordingInteraction::setProgress(percent);
        if (Form)
            Form->SetProgress(percent);
    }
    void processEvents() override
    {
        TRecordingInteraction::processEvents();
        if (OnEvents)
            OnEvents();
    }
};

// A program folder with the reference database, a projects folder with one terrestrial project
// of six plots (two plot header rows) and five species, and the window on top.
class TFormFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        AppDir = Dir.filePath(QStringLiteral("program"));
        ProjectsDir = Dir.filePath(QStringLiteral("projecten"));
        QDir().mkpath(AppDir);
        QDir().mkpath(ProjectsDir);
        BatchFixture::MakeReferenceDatabase(AppDir);
        SetSetting(QStringLiteral("Algemeen/Projectenfolder"), ProjectsDir);
    }

    void TearDown() override
    {
        ResetForm();
        auto settings = OpenSettings();
        for (const QString &key : FTouchedKeys)
            settings->remove(key);
        for (const char *key : {"Algemeen/Iteraties", "Algemeen/LaatstGeopendeProject"})
            settings->remove(QLatin1String(key));
    }

    void SetSetting(const QString &key, const QVariant &value)
    {
        OpenSettings()->setValue(key, value);
        FTouchedKeys << key;
    }

    void ResetForm()
    {
        Ui.Form = nullptr;
        Form.reset();
    }

    void MakeForm(const QStringList &args = {}, bool management = false)
    {
        ResetForm();
        SetSetting(QStringLiteral("Algemeen/BeheerderAccount"), management ? GetWindowsUserName() : QString());
        Form = std::make_unique<TformKorvalen>(args, AppDir);
        Form->Database().OnTerminate = [] { ADD_FAILURE() << "the program would end"; };
        Form->Session().ProjectDialog = [this](const TProjectDialogRequest &request) {
            DialogRequests.push_back(request);
            return FormProjectFixture::RunAsDefined(request);
        };
        Ui.Form = Form.get();
        Form->resize(1100, 700);
    }

    // The project's workbook and project file in the projects folder; returns the project file.
    QString MakeProject(const QString &name = ProjectName)
    {
        return FormProjectFixture::MakeProject(ProjectsDir, name);
    }

    void OpenProject()
    {
        ASSERT_TRUE(Form->OpenProject(false, MakeProject(), QString())) << Errors().join(" | ").toStdString();
        ASSERT_EQ(Form->State().FPlots, 6u);
    }

    void Execute(int rounds = 10)
    {
        Form->edtNumOfRounds->setValue(rounds);
        Form->updateActions();
        ASSERT_TRUE(Form->actExecute->isEnabled());
        Form->btnExecute->click();
        ASSERT_GT(Form->State().FRoundsDone, 0);
    }

    // The page the user picks through its tab.
    void ClickPage(int page)
    {
        ASSERT_TRUE(Form->PageControl->TabVisible(page));
        Form->PageControl->TabBar()->setCurrentIndex(page);
        ASSERT_EQ(Form->ActivePage(), page);
    }

    QStringList Errors() const
    {
        QStringList errors;
        for (const auto &call : Ui.Calls)
            if (call.Kind == QLatin1String("error") || call.Kind == QLatin1String("warning"))
                errors << call.Text;
        return errors;
    }

    QTemporaryDir Dir;
    QString AppDir;
    QString ProjectsDir;
    TFormRecorder Ui;
    TScopedInteraction Scope{Ui};
    std::unique_ptr<TformKorvalen> Form;
    std::vector<TProjectDialogRequest> DialogRequests;

private:
    QStringList FTouchedKeys;
};

class KorvalenFormActions : public TFormFixture {};
class KorvalenFormPages : public TFormFixture {};
class KorvalenFormExecute : public TFormFixture {};
class KorvalenFormManagement : public TFormFixture {};
class KorvalenFormWelcome : public TFormFixture {};
class KorvalenFormLifeCycle : public TFormFixture {};

} // namespace

// --- enable rules -------------------------------------------------------------------------------

namespace {

// What the window offers, read the way the user meets it: enabled actions, visible menus.
struct TOffer
{
    bool Execute;
    bool ExportTablePlots;
    bool ExportPlotValues;
    bool ExportStatSpecies; // both species-statistics exports
    bool ProjectsPath;
    bool ExportMenu;
    bool ManagementMenu;
    bool ImportVisible;
    bool ManagementActions; // decrypt and browse enabled
};

struct TStateCase
{
    const char *Name;
    QStringList Args;
    bool Management;
    std::function<void(TFormFixture &)> Setup;
    TOffer Expected;
};

// One more window of the fixture's kind, for one row of a table of states.
class TRulesFixture : public TFormFixture
{
public:
    void TestBody() override {}
};

} // namespace

TEST_F(KorvalenFormActions, EnableRulesFollowTheStateOfTheWindow)
{
    const auto opened = [](TFormFixture &f) { f.OpenProject(); };
    const auto ran = [](TFormFixture &f) {
        f.OpenProject();
        f.Execute();
    };
    const std::vector<TStateCase> cases = {
        {"no project", {}, false, nullptr, {false, false, false, false, true, false, false, false, false}},
        // Opening leaves the reference database connected: no new projects folder meanwhile.
        {"project loaded", {}, false, opened, {true, true, false, false, false, true, false, false, false}},
        {"project loaded, connection closed by a dialog",
         {},
         false,
         [](TFormFixture &f) {
             f.OpenProject();
             f.Form->Database().CloseDatabase();
         },
         {true, true, false, false, true, true, false, false, false}},
        {"after a run, table page", {}, false, ran, {true, true, true, false, false, true, false, false, false}},
        {"after a run, species page",
         {},
         false,
         [ran](TFormFixture &f) {
             ran(f);
             f.ClickPage(TformKorvalen::PageStatsSpecies);
         },
         {true, false, false, true, false, true, false, false, false}},
        {"management mode", {}, true, nullptr, {false, false, false, false, true, false, true, true, true}},
        {"management mode, geenbeheer", {"geenbeheer"}, true, nullptr,
         {false, false, false, false, true, false, false, true, true}},
        {"geenbeheer without management mode", {"GeenBeheer"}, false, nullptr,
         {false, false, false, false, true, false, false, false, false}},
        {"management mode, after a run", {}, true, ran, {true, true, true, false, false, true, true, true, true}},
    };

    for (const TStateCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TRulesFixture f;
        f.SetUp();
        f.MakeForm(c.Args, c.Management);
        if (c.Setup)
            c.Setup(f);
        if (::testing::Test::HasFatalFailure())
            return;
        TformKorvalen &w = *f.Form;
        w.updateActions();
        const TOffer &e = c.Expected;
        EXPECT_EQ(w.actExecute->isEnabled(), e.Execute);
        EXPECT_EQ(w.btnExecute->isEnabled(), e.Execute);
        EXPECT_EQ(w.actExportTablePlots->isEnabled(), e.ExportTablePlots);
        EXPECT_EQ(w.extExportIndicatorValuesPerPlot->isEnabled(), e.ExportPlotValues);
        EXPECT_EQ(w.actExportStatSpeciesMetadata->isEnabled(), e.ExportStatSpecies);
        EXPECT_EQ(w.actExportStatSpeciesPlots->isEnabled(), e.ExportStatSpecies);
        EXPECT_EQ(w.actProjectsPath->isEnabled(), e.ProjectsPath);
        EXPECT_EQ(w.menuExport->menuAction()->isVisible(), e.ExportMenu);
        EXPECT_EQ(w.MenuManagement->menuAction()->isVisible(), e.ManagementMenu);
        EXPECT_EQ(w.actImportExcelTables->isVisible(), e.ImportVisible);
        EXPECT_EQ(w.actBeheerDecryptDatabase->isEnabled(), e.ManagementActions);
        EXPECT_EQ(w.actBeheerBrowseTables->isEnabled(), e.ManagementActions);
        EXPECT_EQ(w.chkNoFixedValueLastRound->isVisibleTo(w.panelOptions), c.Management);

        // In every state: what is always there (the comparison too: no project or a terrestrial
        // one; the download, whose menu item stays hidden), and the map exports, which a project
        // without a map never offers.
        for (QAction *a : {w.actOpenProject, w.actNewProject, w.actClose, w.actRemoveProject, w.actHelpIndex,
                           w.actAbout, w.actMergeProjects, w.actCompareMapsCalc, w.actCompareMapVisual,
                           w.actDownLoadFromZORV})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        for (QAction *a : {w.actExportShapefile, w.actExportRekentoolGPKG, w.actExportRekentoolSHP})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        f.TearDown();
    }
}

TEST_F(KorvalenFormActions, VegetationTypeExportsFollowTheirPageAndTheRounds)
{
    MakeForm();
    OpenProject();
    Form->updateActions();
    EXPECT_FALSE(Form->actExportStatVegMetadata->isEnabled());
    Execute();
    ClickPage(TformKorvalen::PageStatsVegtypes);
    Form->updateActions();
    EXPECT_TRUE(Form->actExportStatVegMetadata->isEnabled());
    EXPECT_TRUE(Form->actExportStatVegPlots->isEnabled());
    ClickPage(TformKorvalen::PageStatsSpecies);
    Form->updateActions();
    EXPECT_FALSE(Form->actExportStatVegMetadata->isEnabled());
    EXPECT_FALSE(Form->actExportStatVegPlots->isEnabled());
}

TEST_F(KorvalenFormActions, RulesAreEvaluatedWhenTheEventLoopGoesIdle)
{
    MakeForm();
    OpenProject();
    Form->updateActions();
    ASSERT_FALSE(Form->extExportIndicatorValuesPerPlot->isEnabled());
    // Rounds done by someone else than the action: nobody calls updateActions.
    Form->State().FRoundsDone = 3;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit); // the loop waits, so it goes idle first
    loop.exec();
    EXPECT_TRUE(Form->extExportIndicatorValuesPerPlot->isEnabled());
}

TEST_F(KorvalenFormActions, AnIdleWindowStaysIdle)
{
    MakeForm();
    Form->show();
    TPaintCounter counter;
    Form->WebBrowser->installEventFilter(&counter);
    // The rules run each time the loop is about to wait; nothing they do may wake it again.
    for (int i = 0; i < 3; ++i) {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_LE(counter.Paints, 2);
}

TEST_F(KorvalenFormActions, CaptionsShortcutsAndMenusAsTheUserSeesThem)
{
    MakeForm();
    struct TCaption
    {
        const char *Name;
        const char *Caption;
        QKeySequence Shortcut;
    };
    const std::vector<TCaption> captions = {
        {"actOpenProject", "Bestaand project", QKeySequence(Qt::ALT + Qt::Key_O)},
        {"actNewProject", "Nieuw project", QKeySequence(Qt::ALT + Qt::Key_N)},
        {"actExecute", "Iteraties uitvoeren", QKeySequence()},
        {"actClose", "Korvalen afsluiten", QKeySequence(Qt::ALT + Qt::Key_F4)},
        {"actGrouping", "Klassificeren", QKeySequence()},
        {"actExportTablePlots", "Opnamentabel", QKeySequence()},
        {"extExportIndicatorValuesPerPlot", "Indicatiewaarden per opname", QKeySequence()},
        {"actExportRekentoolGPKG", "Invoerbestand QVX-tool (GeoPackage)", QKeySequence()},
        {"actProjectsPath", "Projectenfolder instellen", QKeySequence()},
        {"actDownLoadFromZORV", "Download kartering van de ZORV", QKeySequence()},
        {"actBeheerDecryptDatabase", "Decrypt database", QKeySequence()},
        {"actImportExcelTables", "Import Excel moedertabellen", QKeySequence()},
        {"actHelpIndex", "Index", QKeySequence(Qt::Key_F1)},
        {"actPrivacyStatement", "Privacyverklaring KAP47", QKeySequence()},
    };
    for (const TCaption &c : captions) {
        QAction *a = Form->Action(QLatin1String(c.Name));
        ASSERT_NE(a, nullptr) << c.Name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.Caption)) << c.Name;
        EXPECT_EQ(a->shortcut(), c.Shortcut) << c.Name;
    }

    // The menu bar and the items of "Projecten" as shown (hidden items and separators left out).
    QStringList menus;
    for (QAction *a : Form->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"Projecten", "Export", "Help", "Beheer"}));
    QStringList items;
    for (QAction *a : Form->menuProjects->actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, QStringList({"Open project\tAlt+O", "Nieuw project", "-", "Project verwijderen", "-",
                                  "Projecten vergelijken", "Projecten samenvoegen", "-",
                                  "Projectenfolder instellen", "-", "Korvalen afsluiten"}));
    EXPECT_EQ(Form->btnGroupSpecies->text(), QStringLiteral("Groeperen"));
    EXPECT_EQ(Form->btnExecute->text(), QStringLiteral("Iteraties uitvoeren"));
}

TEST_F(KorvalenFormActions, TheMenuItemOpenProjectAsksForAProjectFile)
{
    MakeForm();
    Form->mnuOpenProject->trigger(); // the recorder cancels the file choice
    ASSERT_EQ(Ui.Count(QStringLiteral("openfile")), 1);
    EXPECT_EQ(Form->ActivePage(), TformKorvalen::PageWelcome);
    EXPECT_FALSE(Form->panelOptions->isVisibleTo(Form.get()));
}

// --- pages --------------------------------------------------------------------------------------

TEST_F(KorvalenFormPages, TabsAndPanelsFollowTheProjectLifeCycle)
{
    MakeForm();
    TformKorvalen &w = *Form;
    w.show();
    QApplication::processEvents();
    // Visible as the user sees it: a visible tab must also have its place on the bar.
    auto tabs = [&w] {
        std::vector<bool> visible;
        for (int i = 0; i < w.PageControl->PageCount(); ++i) {
            const bool shown = w.PageControl->TabVisible(i);
            EXPECT_EQ(w.PageControl->TabBar()->tabRect(i).isEmpty(), !shown || w.PageControl->TabBar()->isHidden())
                << "tab " << i;
            visible.push_back(shown);
        }
        return visible;
    };
    EXPECT_EQ(tabs(), std::vector<bool>(5, false));
    EXPECT_TRUE(w.PageControl->TabBar()->isHidden());
    EXPECT_EQ(w.ActivePage(), TformKorvalen::PageWelcome);
    EXPECT_FALSE(w.panelOptions->isVisibleTo(&w));
    EXPECT_FALSE(w.NavBar->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvalen 1.0.0 (x86) "));

    OpenProject();
    // Two plot header rows and no shapefile: the vegetation-type statistics, but no map.
    EXPECT_EQ(tabs(), std::vector<bool>({false, true, true, true, false}));
    EXPECT_EQ(w.ActivePage(), TformKorvalen::PagePlots);
    EXPECT_TRUE(w.panelOptions->isVisibleTo(&w));
    EXPECT_TRUE(w.chkEdit->isVisibleTo(&w));
    EXPECT_TRUE(w.menuExport->menuAction()->isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvalen 1.0.0 (x86) [heide]"));
    EXPECT_EQ(w.statusPlots->text(), QStringLiteral("6 opnamen"));
    EXPECT_EQ(w.StatusSpecies->text(), QStringLiteral("5 soorten"));
    EXPECT_EQ(w.StatusVersion->text(), QStringLiteral("databaseversie: test 1"));

    // The site-factor bar: collapsed, the terrestrial panel the only one to use.
    ASSERT_TRUE(w.NavBar->isVisibleTo(&w));
    EXPECT_TRUE(w.NavBar->Collapsed());
    EXPECT_EQ(w.NavBar->ActivePanel(), TNavBar::TerrestrialPanel);
    EXPECT_TRUE(w.NavBar->PanelEnabled(TNavBar::TerrestrialPanel));
    EXPECT_FALSE(w.NavBar->PanelEnabled(TNavBar::AquaticPanel));
    w.NavBar->NavBarClick();
    EXPECT_FALSE(w.NavBar->Collapsed());

    // The statistics tabs show the three default site factors, the first one active.
    QTabBar *species = w.TabControlStatsSpecies;
    ASSERT_EQ(species->count(), TSiteFactorControls::TabCount);
    EXPECT_EQ(species->tabText(0), QStringLiteral(" pH - H₂0 "));
    for (int i = 0; i < TSiteFactorControls::TabCount; ++i)
        EXPECT_EQ(species->isTabVisible(i), i < 3) << i;
    EXPECT_EQ(species->currentIndex(), 0);
    ClickPage(TformKorvalen::PageStatsSpecies);
    QApplication::processEvents();
    for (int i = 0; i < TSiteFactorControls::TabCount; ++i)
        EXPECT_EQ(species->tabRect(i).isEmpty(), i >= 3) << "site-factor tab " << i << " has its place";
    EXPECT_TRUE(w.TabControlStatsVegtypes->isTabVisible(2));
    EXPECT_FALSE(w.TabControlMaps->isTabVisible(0)) << "no map, no map tabs";

    // A project file without its workbook: the warning, and the open project stays in view on
    // the page the user was on, with its bar, its panel and its rounds.
    const QString orphan = MakeProject(QStringLiteral("wees"));
    QFile::remove(TKorvalenProjectFile::WorkbookPath(orphan));
    const std::vector<bool> shown = tabs();
    Ui.Clear();
    EXPECT_FALSE(w.OpenProject(false, orphan, QString()));
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_EQ(tabs(), shown);
    EXPECT_EQ(w.ActivePage(), TformKorvalen::PageStatsSpecies);
    EXPECT_TRUE(w.NavBar->isVisibleTo(&w));
    EXPECT_FALSE(w.NavBar->Collapsed());
    EXPECT_EQ(w.State().FPlots, 6u);
    EXPECT_TRUE(w.panelOptions->isVisibleTo(&w));
    EXPECT_TRUE(w.menuExport->menuAction()->isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvalen 1.0.0 (x86) [heide]"));
    w.updateActions();
    EXPECT_TRUE(w.actExecute->isEnabled());

    // A workbook that cannot be read whole: the project is closed, the caption says so, and
    // nothing can be run.
    OpenProject();
    const QString broken = MakeProject(QStringLiteral("kapot"));
    {
        QFile file(TKorvalenProjectFile::WorkbookPath(broken));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    Ui.Clear();
    EXPECT_FALSE(w.OpenProject(false, broken, QString()));
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 1);
    EXPECT_EQ(tabs(), std::vector<bool>(5, false));
    EXPECT_EQ(w.ActivePage(), TformKorvalen::PageWelcome);
    EXPECT_FALSE(w.panelOptions->isVisibleTo(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korvalen 1.0.0 (x86) "));
    EXPECT_EQ(w.State().FPlots, 0u);
    w.updateActions();
    EXPECT_FALSE(w.actExecute->isEnabled());
}

TEST_F(KorvalenFormPages, TurningToThePageComputesItAndClosesThePopups)
{
    MakeForm();
    OpenProject();
    TformKorvalen &w = *Form;
    TProjectState &s = w.State();

    // Nothing computed: the statistics page has nothing to show.
    ClickPage(TformKorvalen::PageStatsSpecies);
    EXPECT_EQ(s.StatSpeciesTable.RowCount(), 0);
    EXPECT_FALSE(w.chkEdit->isVisibleTo(&w));

    ClickPage(TformKorvalen::PagePlots);
    EXPECT_TRUE(w.chkEdit->isVisibleTo(&w));
    Execute();
    QPointer<TformKorvalenWeb> popup = TformKorvalenWeb::FindOrCreate(&w);
    ASSERT_TRUE(popup);
    ClickPage(TformKorvalen::PageStatsSpecies);
    EXPECT_EQ(TformKorvalenWeb::Find(&w), nullptr) << "the HTML popup closes on a page change";
    ASSERT_EQ(s.StatSpeciesTable.RowCount(), 6);
    EXPECT_EQ(s.StatSpeciesTable.Cells(2, 0), QStringLiteral("Wetenschappelijke naam"));
    EXPECT_FALSE(s.StatSpeciesTable.Cells(2, 1).isEmpty());
    EXPECT_EQ(w.StatSpeciesTable->model()->rowCount(), 6) << "the view shows the grid";
    EXPECT_GT(s.StatSpeciesTablePlots.RowCount(), 0) << "the side grid follows the selected row";

    // Another site-factor tab recomputes for that factor: the weights of trophic level.
    const int carex = s.FTableHeaderRows; // first species row of the table
    w.TabControlStatsSpecies->setCurrentIndex(1);
    EXPECT_EQ(s.StatsSpeciesTab, 1);
    int row = 1;
    while (row < s.StatSpeciesTable.RowCount() && s.StatSpeciesTable.Cells(2, row) != QStringLiteral("Carex nigra"))
        ++row;
    ASSERT_LT(row, s.StatSpeciesTable.RowCount());
    EXPECT_EQ(s.StatSpeciesTable.Cells(6, row), s.Vegtable.Cells(2 * 1 + 3, carex));

    // Deselecting a factor while the page is in view keeps the page in step with its tabs.
    s.chkGrpTerrestrischChange(0, false);
    EXPECT_FALSE(w.TabControlStatsSpecies->isTabVisible(0));
    EXPECT_EQ(s.StatsSpeciesTab, 1);
    EXPECT_EQ(w.TabControlStatsSpecies->currentIndex(), 1);
}

TEST_F(KorvalenFormPages, ClicksInTheTableOpenTheSidePanelAndDeletePlots)
{
    MakeForm();
    OpenProject();
    Form->show();
    QApplication::processEvents();
    TProjectState &s = Form->State();
    const int firstPlot = 2 * s.FParamCount + 4;
    EXPECT_FALSE(Form->SidePanelOpen());
    emit Form->Vegtable->cellClicked(1, firstPlot);
    EXPECT_TRUE(Form->SidePanelOpen());
    EXPECT_EQ(s.Plot.Cells(1, 0), QStringLiteral("1"));
    emit Form->Vegtable->cellClicked(s.FTableHeaderRows - 1, firstPlot + 2);
    EXPECT_TRUE(s.FDeletedPlots.at(2));
    EXPECT_TRUE(s.FChanged);
    emit Form->Vegtable->cellClicked(s.FTableHeaderRows, firstPlot);
    EXPECT_FALSE(Form->SidePanelOpen());
}

TEST_F(KorvalenFormPages, ValuesAreEditedInTheTableOnlyWithWaardenAanpassen)
{
    MakeForm();
    OpenProject();
    TProjectState &s = Form->State();
    TStringGridModel *model = Form->Vegtable->gridModel();
    // Molinia caerulea (third species) has no fixed pH value.
    const QModelIndex value = model->index(s.SpeciesRow(2), 2);
    ASSERT_FALSE(s.FSpeciesIndicatorsUDF.at(2).Indicators.at(0).Fixed);
    EXPECT_FALSE(model->flags(value) & Qt::ItemIsEditable);

    Form->chkEdit->setChecked(true);
    EXPECT_EQ(s.Vegtable.FixedCols, 2);
    ASSERT_TRUE(model->flags(value) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(s.SpeciesRow(2), 2 * s.FParamCount + 2)) & Qt::ItemIsEditable)
        << "names are read by position and stay as they are";
    ASSERT_TRUE(model->setData(value, QStringLiteral("5.5")));
    const TIndicator &edited = s.FSpeciesIndicatorsUDF.at(2).Indicators.at(0);
    EXPECT_TRUE(edited.Fixed);
    EXPECT_FLOAT_EQ(edited.Value, 5.5f);
    EXPECT_TRUE(s.FChanged);
    EXPECT_EQ(s.Vegtable.Cells(2, s.SpeciesRow(2)), QStringLiteral("5.5"));

    Form->chkEdit->setChecked(false);
    EXPECT_EQ(s.Vegtable.FixedCols, 2 * s.FParamCount + 3);
    EXPECT_FALSE(model->flags(value) & Qt::ItemIsEditable);
}

// --- the execute action -------------------------------------------------------------------------

TEST_F(KorvalenFormExecute, RunsTheChosenRoundsAndCannotStartTwice)
{
    MakeForm();
    OpenProject();
    TformKorvalen &w = *Form;
    w.chkEdit->setChecked(true);
    int nested = 0;
    bool closed = true;
    Ui.OnEvents = [&] {
        // Clicks that arrive while the rounds paint their progress: another run, opening another
        // project over this one, closing the window. None of them may start.
        if (w.Executing() && nested++ == 0) {
            EXPECT_FALSE(w.actOpenProject->isEnabled());
            EXPECT_FALSE(w.chkEdit->isEnabled());
            w.actExecute->trigger();
            w.actOpenProject->trigger();
            w.mnuOpenProject->trigger();
            w.actNewProject->trigger();
            closed = w.close();
        }
    };
    Ui.StatusSeen.clear();
    Ui.Clear();
    Execute(7);
    Ui.OnEvents = nullptr;

    TProjectState &s = w.State();
    EXPECT_EQ(s.FRoundsDone, 7);
    EXPECT_GT(nested, 0) << "the run let the event loop work";
    EXPECT_FALSE(closed);
    EXPECT_EQ(Ui.Count(QStringLiteral("openfile")), 0);
    EXPECT_EQ(DialogRequests.size(), 1u) << "only the opening of the project itself";
    QStringList statuses;
    for (const auto &call : Ui.Calls)
        if (call.Kind == QLatin1String("status"))
            statuses << call.Text;
    EXPECT_EQ(statuses.join(QLatin1Char('|')).toStdString(), "Iteraties uitvoeren...|") << "one run";
    ASSERT_FALSE(Ui.StatusSeen.empty());
    for (const auto &seen : Ui.StatusSeen) {
        if (!seen.Text.isEmpty()) {
            EXPECT_FALSE(seen.ExecuteEnabled) << seen.Text.toStdString();
        }
    }
    EXPECT_TRUE(w.StatusMessage->text().isEmpty());
    EXPECT_FALSE(w.StatusProgress->isVisibleTo(&w));
    EXPECT_FALSE(w.chkEdit->isChecked()) << "the run leaves the editing mode";

    w.updateActions();
    EXPECT_TRUE(w.actExecute->isEnabled());
    EXPECT_TRUE(w.btnExecute->isEnabled());
    EXPECT_TRUE(w.actOpenProject->isEnabled());
    EXPECT_TRUE(w.chkEdit->isEnabled());
    // Plot 1 holds only Carex nigra, fixed at pH 4.5: its value is in the table.
    EXPECT_EQ(s.Vegtable.Cells(2 * s.FParamCount + 4, s.PlotValueRow(0)), QStringLiteral("4.5"));
}

TEST_F(KorvalenFormExecute, StatusTextDisablesTheButtonUntilCleared)
{
    MakeForm();
    OpenProject();
    Form->SetStatus(QStringLiteral("Veranderingen wordt opgeslagen..."));
    EXPECT_FALSE(Form->btnExecute->isEnabled());
    Form->updateActions(); // an idle moment in between changes nothing
    EXPECT_FALSE(Form->actExecute->isEnabled());
    Form->actExecute->trigger();
    EXPECT_EQ(Form->State().FRoundsDone, 0) << "a triggered action checks its rule itself";
    Form->SetStatus(QString());
    EXPECT_TRUE(Form->btnExecute->isEnabled());
}

// --- management ---------------------------------------------------------------------------------

TEST_F(KorvalenFormManagement, ActionsCheckTheModeWhenTheyRun)
{
    struct TCase
    {
        const char *Name;
        QStringList Args;
        bool Management;
    };
    for (const TCase &c : {TCase{"user", {}, false}, TCase{"manager", {}, true},
                           TCase{"manager, geenbeheer", {"geenbeheer"}, true}}) {
        SCOPED_TRACE(c.Name);
        MakeForm(c.Args, c.Management);
        TReferenceDatabase &db = Form->Database();
        Form->Database().OpenDatabase(false); // the first opening encrypts the plain file
        Form->Database().CloseDatabase();
        ASSERT_TRUE(db.IsDatabaseEncrypted());
        Ui.Clear();

        // Triggered by the program: the menu may be hidden, the check is in the action.
        Form->actBeheerDecryptDatabase->trigger();
        EXPECT_EQ(db.IsDatabaseEncrypted(), !c.Management);
        EXPECT_FALSE(db.Connected());
        // A manager's table browser is a modal window, not for a test; a user's never opens.
        if (!c.Management) {
            Form->actBeheerBrowseTables->trigger();
            EXPECT_FALSE(db.Connected()) << "the browser never opened the database";
        }
        Form->actImportExcelTables->trigger(); // a manager is asked for the folder, then cancels
        EXPECT_EQ(Ui.Count(QStringLiteral("folder")), c.Management ? 1 : 0);
        EXPECT_TRUE(Errors().isEmpty());
    }
}

TEST_F(KorvalenFormManagement, DecryptRefusesWhileTheDatabaseIsInUse)
{
    MakeForm({}, true);
    OpenProject();
    ASSERT_TRUE(Form->Database().Connected());
    Form->actBeheerDecryptDatabase->trigger();
    EXPECT_TRUE(Ui.Has(QStringLiteral("error"),
                       QStringLiteral("De database is actief. Herstart de applicatie en ga direct naar Beheer")));
    Form->Database().CloseDatabase();
    EXPECT_TRUE(Form->Database().IsDatabaseEncrypted());
}

// --- welcome page -------------------------------------------------------------------------------

TEST(KorvalenFormWelcomeLinks, WordsAfterMenuDecideCaseSensitively)
{
    const std::vector<std::pair<const char *, TWelcomeLink>> cases = {
        {"menu=new", TWelcomeLink::NewProject},
        {"menu=new/", TWelcomeLink::NewProject},
        {"about:blank?menu=/open/", TWelcomeLink::OpenProject},
        {"menu=New", TWelcomeLink::Help},
        {"menu=help", TWelcomeLink::Help},
        {"menu=", TWelcomeLink::Help},
        {"MENU=new", TWelcomeLink::Navigate},
        {"https://www.korvalen.nl/", TWelcomeLink::Navigate},
    };
    for (const auto &[url, target] : cases)
        EXPECT_EQ(WelcomeLinkTarget(QString::fromUtf8(url)), target) << url;
}

TEST_F(KorvalenFormWelcome, ShippedPictureHasItsLinksWhereTheyAreDrawn)
{
    // The picture that ships beside the program, straight from the source tree.
    const QString shipped = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../Korvalen.svg"));
    ASSERT_TRUE(QFile::copy(shipped, QDir(AppDir).filePath(QStringLiteral("Korvalen.svg"))));
    MakeForm();
    Form->show();
    QApplication::processEvents();
    TWelcomePage *page = Form->WebBrowser;
    ASSERT_TRUE(page->Loaded());

    std::map<QString, QRectF> links;
    for (int i = 0; i < page->Links().size(); ++i)
        links[page->Links().at(i).Url] = page->LinkRect(i);
    ASSERT_EQ(links.size(), 3u);
    const QRectF picture = page->PictureRect();
    for (const auto &[url, rect] : links) {
        EXPECT_TRUE(picture.contains(rect)) << url.toStdString();
        EXPECT_GT(rect.width(), 40) << url.toStdString();
        EXPECT_EQ(page->LinkAt(rect.center()), url);
    }
    EXPECT_FALSE(links.at("menu=new").intersects(links.at("menu=open")));

    // "Bestaand project": the file choice (cancelled by the recorder).
    QTest::mouseClick(page, Qt::LeftButton, {}, links.at("menu=open").center().toPoint());
    EXPECT_EQ(Ui.Count(QStringLiteral("openfile")), 1);
    // "Nieuw project": the project dialog for a new project.
    QTest::mouseClick(page, Qt::LeftButton, {}, links.at("menu=new").center().toPoint());
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_TRUE(DialogRequests.at(0).New);
    // A link whose action cannot run (during the rounds, for one) is faded and deaf.
    EXPECT_TRUE(page->LinkEnabled("menu=new"));
    Form->actNewProject->setEnabled(false);
    EXPECT_FALSE(page->LinkEnabled("menu=new"));
    const size_t calls = Ui.Calls.size();
    QTest::mouseClick(page, Qt::LeftButton, {}, links.at("menu=new").center().toPoint());
    EXPECT_EQ(Ui.Calls.size(), calls);
    EXPECT_EQ(DialogRequests.size(), 1u);
    // Anything else after "menu=": the help window, once.
    std::vector<QUrl> opened;
    TScopedUrlOpener opener([&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    QTest::mouseClick(page, Qt::LeftButton, {}, links.at("menu=help").center().toPoint());
    QPointer<TformKorvalenHelp> help = TformKorvalenHelp::Find(Form.get());
    ASSERT_TRUE(help);
    EXPECT_EQ(opened.size(), 1u);
    help->close();
}

TEST_F(KorvalenFormWelcome, OwnLinksAreCancelledAndOnlyWebPagesLeaveTheProgram)
{
    MakeForm();
    std::vector<QUrl> opened;
    TScopedUrlOpener opener([&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(Form->WebBrowserBeforeNavigate2(QStringLiteral("menu=open/")));
    EXPECT_EQ(Ui.Count(QStringLiteral("openfile")), 1);
    EXPECT_FALSE(Form->WebBrowserBeforeNavigate2(QStringLiteral("https://www.korvalen.nl/")));
    EXPECT_TRUE(opened.empty()) << "an ordinary address is left to the page";
    EXPECT_TRUE(Form->WebBrowser->LinkEnabled(QStringLiteral("https://www.korvalen.nl/")));
    EXPECT_FALSE(Form->WebBrowser->LinkEnabled(QStringLiteral("file:///etc/passwd")));
}

TEST_F(KorvalenFormWelcome, DoNotLoadSvgLeavesThePageEmpty)
{
    QFile svg(QDir(AppDir).filePath(QStringLiteral("Korvalen.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
              "viewBox='0 0 100 50'><a xlink:href='menu=open'><rect id='r' x='10' y='10' width='30' "
              "height='20'/></a><a xlink:href='menu=new'><rect x='50' y='10' width='30' height='20'/></a>"
              "</svg>");
    svg.close();
    MakeForm({QStringLiteral("DoNotLoadSvg")});
    EXPECT_FALSE(Form->WebBrowser->Loaded());
    Form.reset();
    MakeForm();
    ASSERT_TRUE(Form->WebBrowser->Loaded());
    ASSERT_EQ(Form->WebBrowser->Links().size(), 1) << "a link with nothing identified in it cannot be placed";
    EXPECT_EQ(Form->WebBrowser->Links().at(0).Bounds, QRectF(10, 10, 30, 20));
}

TEST_F(KorvalenFormWelcome, LastProjectLabelOpensThatProject)
{
    MakeProject();
    SetSetting(QStringLiteral("Algemeen/LaatstGeopendeProject"), ProjectName);
    MakeForm();
    EXPECT_EQ(Form->lblLastUsed->text(), QStringLiteral("Laatst geopende project: heide"));
    QTest::mouseClick(Form->lblLastUsed, Qt::LeftButton);
    EXPECT_EQ(Form->State().FPlots, 6u);
    EXPECT_EQ(Form->Session().FProject, ProjectName);
    EXPECT_EQ(Ui.Count(QStringLiteral("openfile")), 0);
}

// --- closing ------------------------------------------------------------------------------------

TEST_F(KorvalenFormLifeCycle, FailedSaveKeepsTheWindowOpenAndClosingWritesTheSettings)
{
    MakeForm();
    OpenProject();
    Form->show();
    Form->edtNumOfRounds->setValue(42);
    emit Form->Vegtable->cellClicked(Form->State().FTableHeaderRows - 1, 2 * Form->State().FParamCount + 4);
    ASSERT_TRUE(Form->State().FChanged);

    // The workbook can no longer be read: saving fails, the window and the changes stay.
    const QString workbook = Form->State().FKorvalenVegTable;
    QFile::remove(workbook);
    QFile garbage(workbook);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("geen werkmap");
    garbage.close();
    Ui.YesNoAnswers = {true};
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->State().FChanged);
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 1);
    EXPECT_NE(TKorvalenSettings::Iteraties(), 42) << "nothing written while the window stays";

    // Not saving: the window closes and leaves its settings behind.
    Ui.YesNoAnswers = {false};
    EXPECT_TRUE(Form->close());
    EXPECT_EQ(TKorvalenSettings::Iteraties(), 42);
    EXPECT_EQ(TKorvalenSettings::LaatstGeopendeProject(), ProjectName);
    EXPECT_FALSE(Form->Database().Connected());
}
