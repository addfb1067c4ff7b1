// The main window's actions: captions, shortcuts, menus, enable rules and the handlers.

#include "KorvalenForm.h"

#include "GeneralFunctions.h"
#include "KorvalenBrowseTablesForm.h"
#include "KorvalenChartForm.h"
#include "KorvalenExports.h"
#include "KorvalenGroupingPlots.h"
#include "KorvalenGroupingSpecies.h"
#include "KorvalenMergeProjectsForm.h"
#include "KorvalenPageControl.h"
#include "KorvalenPdfViewerForm.h"
#include "KorvalenRekentoolExport.h"
#include "KorvalenWelcomePage.h"
#include "StringGridModel.h"
#include "StringGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>

#include <algorithm>

namespace {

// Shown when the decrypt action finds the reference database already connected. The decrypt opens
// and then closes the database itself, so it refuses to run while another connection is open.
const QString DatabaseActive =
    QStringLiteral("De database is actief. Herstart de applicatie en ga direct naar Beheer");

// A menu item that stands for an action under another text: it triggers the action and is
// enabled when the action is.
void FollowAction(QAction *item, QAction *action)
{
    // The item starts with the action's current state. The connection below keeps it in step
    // afterwards, because QAction::changed fires on every change of the action, including its
    // enabled state.
    item->setEnabled(action->isEnabled());
    // The item triggers the action instead of calling a handler, so the menu item runs through the
    // same connected lambda as the action, with its Guarded wrapper and any enable check of its
    // own.
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    // The item is the lambda's context object, so the connection ends when the item is destroyed,
    // even if the action lives on.
    QObject::connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
}

// A push button that shows an action: it triggers the action and follows its enabled state.
void BindButton(QPushButton *button, QAction *action)
{
    // Set once here because changed only reports later changes. A button bound before the first
    // updateActions therefore shows the action's state at construction, which for a new QAction is
    // enabled.
    button->setEnabled(action->isEnabled());
    // The click goes through the action's trigger, so the button runs exactly what the menu and
    // shortcut run.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Keyed to the button as context, so a destroyed button drops out of the connection.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
    });
}

} // namespace

// Every action becomes a child of the window with its object name set to the given name, which is
// what Action() looks up. The window owns the action and frees it.
QAction *TformKorvalen::NewAction(const QString &name, const QString &caption, const QKeySequence &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    // An empty key sequence means the action gets no shortcut at all.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // On the window itself, so shortcuts work also for actions in a hidden menu or in none.
    addAction(action);
    return action;
}

// Searches only the window's direct children. The actions made by NewAction are found by name, but
// the items made by QMenu::addAction(text) (mnuOpenProject, mnuRemoveProject, mnuDownLoadFromZORV)
// are children of their menu and are not. An unknown name gives nullptr.
QAction *TformKorvalen::Action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

// Must run before CreateMenus, which puts these actions into menus and binds buttons to them, and
// before updateActions, which dereferences every pointer set here. FSession must already exist,
// because ConnectGroupingAndChart at the end installs a session hook.
void TformKorvalen::CreateActions()
{
    // Alt+O and Alt+N are registered on the window through NewAction, so they work even when no
    // menu is open.
    actOpenProject = NewAction(QStringLiteral("actOpenProject"), QStringLiteral("Bestaand project"),
                               QKeySequence(Qt::ALT + Qt::Key_O));
    actNewProject = NewAction(QStringLiteral("actNewProject"), QStringLiteral("Nieuw project"),
                              QKeySequence(Qt::ALT + Qt::Key_N));
    // No shortcut. Whether it may run is decided by ExecuteAllowed, both in updateActions and
    // again in the handler.
    actExecute = NewAction(QStringLiteral("actExecute"), QStringLiteral("Iteraties uitvoeren"));
    // Alt+F4 and the window's own close both end in QWidget::close, so closeEvent handles either
    // way of leaving.
    actClose = NewAction(QStringLiteral("actClose"), QStringLiteral("Korvalen afsluiten"),
                         QKeySequence(Qt::ALT + Qt::Key_F4));
    actGraph = NewAction(QStringLiteral("actGraph"), QStringLiteral("Grafiek"));
    actGrouping = NewAction(QStringLiteral("actGrouping"), QStringLiteral("Klassificeren"));
    actExportTablePlots = NewAction(QStringLiteral("actExportTablePlots"), QStringLiteral("Opnamentabel"));
    extExportIndicatorValuesPerPlot = NewAction(QStringLiteral("extExportIndicatorValuesPerPlot"),
                                                QStringLiteral("Indicatiewaarden per opname"));
    actExportShapefile = NewAction(QStringLiteral("actExportShapefile"), QStringLiteral("GIS-bestand (shp/kml)"));
    actExportRekentoolGPKG = NewAction(QStringLiteral("actExportRekentoolGPKG"),
                                       QStringLiteral("Invoerbestand QVX-tool (GeoPackage)"));
    actExportRekentoolSHP = NewAction(QStringLiteral("actExportRekentoolSHP"),
                                      QStringLiteral("Invoerbestand QVX-tool (Shapefile)"));
    actExportStatSpeciesMetadata = NewAction(QStringLiteral("actExportStatSpeciesMetadata"),
                                             QStringLiteral("Metadata statistiek soorten"));
    actExportStatSpeciesPlots = NewAction(QStringLiteral("actExportStatSpeciesPlots"),
                                          QStringLiteral("Opnamen statistiek soorten"));
    actExportStatVegMetadata = NewAction(QStringLiteral("actExportStatVegMetadata"),
                                         QStringLiteral("Metadata statistiek vegetatietypen"));
    actExportStatVegPlots = NewAction(QStringLiteral("actExportStatVegPlots"),
                                      QStringLiteral("Opnamen statistiek vegetatietypen"));
    actCompareMapsCalc = NewAction(QStringLiteral("actCompareMapsCalc"), QStringLiteral("Verschillen berekenen"));
    actCompareMapVisual = NewAction(QStringLiteral("actCompareMapVisual"),
                                    QStringLiteral("Verschillen visueel inspecteren"));
    actMergeProjects = NewAction(QStringLiteral("actMergeProjects"), QStringLiteral("Projecten samenvoegen"));
    actProjectsPath = NewAction(QStringLiteral("actProjectsPath"), QStringLiteral("Projectenfolder instellen"));
    actDownLoadFromZORV = NewAction(QStringLiteral("actDownLoadFromZORV"),
                                    QStringLiteral("Download kartering van de ZORV"));
    actRemoveProject = NewAction(QStringLiteral("actRemoveProject"), QStringLiteral("Verwijder project"));
    actBeheer = NewAction(QStringLiteral("actBeheer"), QStringLiteral("Beheer"));
    actBeheerDecryptDatabase = NewAction(QStringLiteral("actBeheerDecryptDatabase"), QStringLiteral("Decrypt database"));
    actBeheerBrowseTables = NewAction(QStringLiteral("actBeheerBrowseTables"), QStringLiteral("Tabellen inzien"));
    actImportExcelTables = NewAction(QStringLiteral("actImportExcelTables"),
                                     QStringLiteral("Import Excel moedertabellen"));
    actHelpIndex = NewAction(QStringLiteral("actHelpIndex"), QStringLiteral("Index"), QKeySequence(Qt::Key_F1));
    actTermsOfUse = NewAction(QStringLiteral("actTermsOfUse"), QStringLiteral("Gebruiksvoorwaarden"));
    actPrivacyStatement = NewAction(QStringLiteral("actPrivacyStatement"), QStringLiteral("Privacyverklaring KAP47"));
    actAbout = NewAction(QStringLiteral("actAbout"), QStringLiteral("Over Korvalen"));

    // Open and New call OpenProject directly, without Guarded here. OpenProject wraps the session
    // call in Guarded itself and refuses while rounds run.
    connect(actOpenProject, &QAction::triggered, this, [this] { OpenProject(false, QString(), QString()); });
    connect(actNewProject, &QAction::triggered, this, [this] { OpenProject(true, QString(), QString()); });
    // Each handler runs inside Guarded, so a std::exception thrown by it is shown through
    // ShowActionError instead of travelling back into the event loop. Other exception types are
    // not caught there.
    connect(actExecute, &QAction::triggered, this, [this] { Guarded([this] { actExecuteExecute(); }); });
    connect(actGraph, &QAction::triggered, this, [this] { Guarded([this] { actGraphExecute(); }); });
    connect(actGrouping, &QAction::triggered, this, [this] { Guarded([this] { ShowGroupingDialog(); }); });
    // Goes straight to close, so closeEvent decides whether the window really closes.
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(actExportTablePlots, &QAction::triggered, this,
            [this] { Guarded([this] { actExportTablePlotsExecute(); }); });
    connect(extExportIndicatorValuesPerPlot, &QAction::triggered, this,
            [this] { Guarded([this] { extExportIndicatorValuesPerPlotExecute(); }); });
    connect(actExportShapefile, &QAction::triggered, this,
            [this] { Guarded([this] { actExportShapefileExecute(); }); });
    connect(actExportRekentoolSHP, &QAction::triggered, this,
            [this] { Guarded([this] { actExportRekentoolSHPExecute(); }); });
    connect(actExportRekentoolGPKG, &QAction::triggered, this,
            [this] { Guarded([this] { actExportRekentoolGPKGExecute(); }); });
    connect(actMergeProjects, &QAction::triggered, this, [this] { Guarded([this] { ShowMergeProjects(); }); });
    // The four statistics exports test the action's enabled state before running. The handlers
    // behind them only look at FExecuting, so the page and rounds-done rules from updateActions
    // are enforced here.
    connect(actExportStatSpeciesMetadata, &QAction::triggered, this, [this] {
        if (actExportStatSpeciesMetadata->isEnabled())
            Guarded([this] { ExportStatSpeciesTable(); });
    });
    connect(actExportStatVegMetadata, &QAction::triggered, this, [this] {
        if (actExportStatVegMetadata->isEnabled())
            Guarded([this] { ExportStatVegtypesTable(); });
    });
    connect(actExportStatVegPlots, &QAction::triggered, this, [this] {
        if (actExportStatVegPlots->isEnabled())
            Guarded([this] { ExportStatVegtypesTablePlots(); });
    });
    connect(actExportStatSpeciesPlots, &QAction::triggered, this, [this] {
        if (actExportStatSpeciesPlots->isEnabled())
            Guarded([this] { ExportStatSpeciesTablePlots(); });
    });
    // Both comparison windows are opened through their Show functions, which make a window only
    // when none is open.
    connect(actCompareMapsCalc, &QAction::triggered, this, [this] { Guarded([this] { ShowCompareMapsCalc(); }); });
    connect(actCompareMapVisual, &QAction::triggered, this, [this] { Guarded([this] { ShowCompareMapsVisual(); }); });
    connect(actDownLoadFromZORV, &QAction::triggered, this,
            [this] { Guarded([this] { actDownLoadFromZORVExecute(); }); });
    connect(actProjectsPath, &QAction::triggered, this, [this] { Guarded([this] { actProjectsPathExecute(); }); });
    connect(actRemoveProject, &QAction::triggered, this, [this] { Guarded([this] { RemoveProject(); }); });
    connect(actBeheerDecryptDatabase, &QAction::triggered, this,
            [this] { Guarded([this] { actBeheerDecryptDatabaseExecute(); }); });
    connect(actBeheerBrowseTables, &QAction::triggered, this,
            [this] { Guarded([this] { actBeheerBrowseTablesExecute(); }); });
    connect(actImportExcelTables, &QAction::triggered, this,
            [this] { Guarded([this] { actImportExcelTablesExecute(); }); });
    // Help, the two PDFs and About run without Guarded and without an FExecuting test.
    connect(actHelpIndex, &QAction::triggered, this, [this] { ShowHelp(); });
    connect(actTermsOfUse, &QAction::triggered, this, [this] {
        // The path is built by plain concatenation, so FApplicationPath must already end in a
        // separator by the time this runs.
        ShowPdf(FApplicationPath + QStringLiteral("Pdf/Algemene Gebruiksvoorwaarden Korvalen.pdf"));
    });
    connect(actPrivacyStatement, &QAction::triggered, this,
            [this] { ShowPdf(FApplicationPath + QStringLiteral("Pdf/Privacyverklaring Korvalen.pdf")); });
    connect(actAbout, &QAction::triggered, this, [this] { ShowAbout(); });
    // Installs the session hook that closes the chart window before project data is cleared.
    ConnectGroupingAndChart();
}

// Needs the actions from CreateActions and the page buttons built first: BindButton and the
// connects below dereference btnGroupSpecies, btnGraph and both species save buttons.
void TformKorvalen::CreateMenus()
{
    QMenuBar *bar = menuBar();

    menuProjects = bar->addMenu(QStringLiteral("Projecten"));
    menuProjects->setObjectName(QStringLiteral("menuProjects"));
    // The open action reads "Bestaand project" elsewhere and "Open project" here; the item shows
    // the action's shortcut as text only, so the shortcut stays the action's own.
    mnuOpenProject = menuProjects->addAction(QStringLiteral("Open project\t") +
                                             actOpenProject->shortcut().toString(QKeySequence::NativeText));
    mnuOpenProject->setObjectName(QStringLiteral("mnuOpenProject"));
    // Clicking the item triggers actOpenProject, and the item greys out with it.
    FollowAction(mnuOpenProject, actOpenProject);
    menuProjects->addAction(actNewProject);
    menuProjects->addSeparator();
    // This item reads "Project verwijderen" while the action reads "Verwijder project";
    // FollowAction ties the two together.
    QAction *remove = menuProjects->addAction(QStringLiteral("Project verwijderen"));
    remove->setObjectName(QStringLiteral("mnuRemoveProject"));
    FollowAction(remove, actRemoveProject);
    menuProjects->addSeparator();
    QMenu *compare = menuProjects->addMenu(QStringLiteral("Projecten vergelijken"));
    compare->setObjectName(QStringLiteral("mnuCompareProjects"));
    compare->addAction(actCompareMapsCalc);
    compare->addAction(actCompareMapVisual);
    menuProjects->addAction(actMergeProjects);
    menuProjects->addSeparator();
    // The download stays in the list but its item is never shown, nor the separator after it.
    QAction *download = menuProjects->addAction(actDownLoadFromZORV->text());
    download->setObjectName(QStringLiteral("mnuDownLoadFromZORV"));
    download->setVisible(false);
    FollowAction(download, actDownLoadFromZORV);
    // addSeparator returns the separator's action; hiding it avoids a doubled line next to the
    // hidden download item.
    menuProjects->addSeparator()->setVisible(false);
    menuProjects->addAction(actProjectsPath);
    menuProjects->addSeparator();
    menuProjects->addAction(actClose);

    menuExport = bar->addMenu(QStringLiteral("Export"));
    menuExport->setObjectName(QStringLiteral("menuExport"));
    menuExport->addAction(actExportRekentoolGPKG);
    menuExport->addAction(actExportRekentoolSHP);
    menuExport->addSeparator();
    menuExport->addAction(actExportShapefile);
    menuExport->addSeparator();
    menuExport->addAction(actExportTablePlots);
    menuExport->addAction(extExportIndicatorValuesPerPlot);
    menuExport->addSeparator();
    menuExport->addAction(actExportStatSpeciesMetadata);
    menuExport->addAction(actExportStatSpeciesPlots);
    menuExport->addSeparator();
    menuExport->addAction(actExportStatVegMetadata);
    menuExport->addAction(actExportStatVegPlots);

    menuHelp = bar->addMenu(QStringLiteral("Help"));
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menuHelp->addAction(actHelpIndex);
    menuHelp->addSeparator();
    menuHelp->addAction(actTermsOfUse);
    menuHelp->addAction(actPrivacyStatement);
    menuHelp->addSeparator();
    menuHelp->addAction(actAbout);

    // The menu takes its title from actBeheer. Whether it shows is set in updateActions from the
    // command line, not here.
    MenuManagement = bar->addMenu(actBeheer->text());
    MenuManagement->setObjectName(QStringLiteral("MenuManagement"));
    MenuManagement->addAction(actBeheerDecryptDatabase);
    MenuManagement->addAction(actBeheerBrowseTables);
    MenuManagement->addSeparator();
    MenuManagement->addAction(actImportExcelTables);

    // The buttons of the pages.
    BindButton(btnGroupSpecies, actGrouping);
    // btnGraph follows actGraph, whose enable rule is GraphAllowed.
    BindButton(btnGraph, actGraph);
    // The vegetation-type page's button, found by name: that page is built apart.
    if (auto *groupPlots = findChild<QPushButton *>(QStringLiteral("btnGroupPlots")))
        BindButton(groupPlots, actGrouping);
    // The species page's save buttons call the export functions directly instead of through the
    // actions. So they act on any page, and updateActions disables them only while rounds run.
    connect(btnSaveStatSpecies, &QPushButton::clicked, this, [this] { Guarded([this] { ExportStatSpeciesTable(); }); });
    connect(btnSaveStatSpeciesPlots, &QPushButton::clicked, this,
            [this] { Guarded([this] { ExportStatSpeciesTablePlots(); }); });
}

// --- enable rules --------------------------------------------------------------------------------

bool TformKorvalen::RoundsDone() const
{
    // Any positive count of finished rounds counts as done.
    return FState->FRoundsDone > 0;
}

// Every condition must hold. No run may be active, the project controls must be shown, no status
// message may be pending (SetStatus shows one during work), Vegtable needs at least four rows, the
// round count must be positive and the project must have plots.
bool TformKorvalen::ExecuteAllowed() const
{
    return !FExecuting && FProjectControlsShown && FStatusText.isEmpty() && FState->Vegtable.RowCount() >= 4
           && edtNumOfRounds->value() > 0 && FState->FPlots > 0;
}

// Run when the event loop is about to wait, and directly after OpenProject and around
// ExecuteRounds, so the rules take effect before the next idle.
void TformKorvalen::updateActions()
{
    // Read once, so every rule below is judged against the same page.
    const int page = ActivePage();
    const bool rounds = RoundsDone();
    // While the rounds run, the event loop paints between them and would take any click: nothing
    // that changes or reads the project half-way may start then.
    const bool idle = !FExecuting;

    // ExecuteAllowed already contains the !FExecuting test, so idle is not added here.
    actExecute->setEnabled(ExecuteAllowed());
    actOpenProject->setEnabled(idle);
    actNewProject->setEnabled(idle);
    actClose->setEnabled(idle);
    actRemoveProject->setEnabled(idle);
    actDownLoadFromZORV->setEnabled(idle);
    // The page-bound exports need that page active. For example, on PageStatsSpecies with
    // FRoundsDone at 0, both species exports stay disabled, while the species save buttons further
    // down remain enabled.
    actExportTablePlots->setEnabled(idle && page == PagePlots);
    extExportIndicatorValuesPerPlot->setEnabled(idle && page == PagePlots && rounds);
    actExportStatSpeciesMetadata->setEnabled(idle && page == PageStatsSpecies && rounds);
    actExportStatSpeciesPlots->setEnabled(idle && page == PageStatsSpecies && rounds);
    actExportStatVegMetadata->setEnabled(idle && page == PageStatsVegtypes && rounds);
    actExportStatVegPlots->setEnabled(idle && page == PageStatsVegtypes && rounds);
    actExportShapefile->setEnabled(idle && page == PageMap && rounds);
    actCompareMapsCalc->setEnabled(idle && CompareMapsAllowed());
    actCompareMapVisual->setEnabled(idle && CompareMapsAllowed());
    // RekentoolAllowed tests FExecuting itself, along with the map tab, finished rounds and a
    // terrestrial ecosystem.
    actExportRekentoolGPKG->setEnabled(RekentoolAllowed());
    actExportRekentoolSHP->setEnabled(RekentoolAllowed());
    actMergeProjects->setEnabled(idle);
    actGraph->setEnabled(GraphAllowed());
    actGrouping->setEnabled(GroupingAllowed());
    // The projects folder can only be changed while the reference database is not connected; the
    // handler tests the same.
    actProjectsPath->setEnabled(idle && !FDatabase->Connected());
    chkEdit->setEnabled(idle);
    btnSaveStatSpecies->setEnabled(idle);
    btnSaveStatSpeciesPlots->setEnabled(idle);

    // Whether the management menu shows at all comes from the command line. Its actions are
    // enabled only in management mode, and the handlers test that again.
    actBeheer->setVisible(FCommandLine.ManagementMenuVisible());
    MenuManagement->menuAction()->setVisible(FCommandLine.ManagementMenuVisible());
    actBeheerDecryptDatabase->setEnabled(idle && FManagementMode);
    actBeheerBrowseTables->setEnabled(idle && FManagementMode);
    // The Excel import is the only management item hidden outside management mode; the other two
    // only grey out.
    actImportExcelTables->setVisible(FManagementMode);
    actImportExcelTables->setEnabled(idle && FManagementMode);

    // The welcome page fades the links whose action cannot run. Repainted only when that
    // changes: a repaint is itself an event, after which the loop goes idle again.
    const int links = (actNewProject->isEnabled() ? 1 : 0) | (actOpenProject->isEnabled() ? 2 : 0);
    if (links != FWelcomeLinks) {
        FWelcomeLinks = links;
        // update only schedules a paint, which the welcome page does on its next paint event.
        WebBrowser->update();
    }
}

// --- handlers --------------------------------------------------------------------------------

bool TformKorvalen::OpenProject(bool aNew, const QString &aFileName, const QString &aVegtable)
{
    // While rounds run, nothing touches the session and the caller gets false.
    if (FExecuting)
        return false;
    bool opened = false;
    // Captured by reference. If the session throws, the error is shown and opened stays false.
    Guarded([&] { opened = FSession->OpenProject(aNew, aFileName, aVegtable); });
    // Re-evaluated right away, so the new project's rules hold before the next idle pass.
    updateActions();
    return opened;
}

void TformKorvalen::actExecuteExecute()
{
    // Also from a shortcut or a second click that arrives while a run paints its progress.
    if (!ExecuteAllowed())
        return;
    // Set before the rounds start: ExecuteRounds lets the event loop paint, and updateActions then
    // disables everything that tests idle.
    FExecuting = true;
    updateActions();
    // The options are copied into the state before the run, so edits made to the controls during
    // the run do not reach it.
    FState->NumOfRounds = edtNumOfRounds->value();
    // Outside management mode this is always false, even when the checkbox is checked.
    FState->NoFixedValueLastRound = FManagementMode && chkNoFixedValueLastRound->isChecked();
    try {
        FState->ExecuteRounds();
    } catch (...) {
        FExecuting = false;
        updateActions();
        throw;
    }
    FExecuting = false;
    // After a successful run, the two plot grids reread the state so they show the computed
    // values.
    FVegtableModel->refresh();
    FPlotModel->refresh();
    updateActions();
}

// Built fresh for each export, so it carries the current page, the session's project and its
// documents folder.
TExportContext TformKorvalen::ExportContext() const
{
    TExportContext context;
    context.ApplicationPath = FApplicationPath;
    context.Project = FSession->FProject;
    context.SaveFolder = FSession->MyDocumentsPath();
    // Uses the page index as a tab index, which relies on the tabs following the order of TPage.
    context.ActivePageCaption = PageControl->TabBar()->tabText(ActivePage());
    const int tab = TabControlStatsSpecies->currentIndex();
    // currentIndex is -1 when the bar has no tabs; the caption is then left empty.
    context.StatsSpeciesTabCaption = tab >= 0 ? TabControlStatsSpecies->tabText(tab) : QString();
    return context;
}

void TformKorvalen::actExportTablePlotsExecute()
{
    // Refuses while a run is active or when another page is shown, whether triggered by the menu
    // or not.
    if (FExecuting || ActivePage() != PagePlots)
        return;
    // Other users get the table from the scientific names on; the columns before them are the
    // program's own bookkeeping and the indicator values of every site factor.
    const int start = FDeveloperMode ? 0 : 2 * FState->FParamCount + 2;
    // The start column for ordinary users is 2 * FParamCount + 2; with FParamCount 6, for example,
    // columns 0 to 13 are left out and the export begins at column 14. In developer mode it starts
    // at 0.
    TKorvalenExports(*FState, ExportContext()).ExportTable(FState->Vegtable, start, QStringLiteral("Vegtable"));
}

void TformKorvalen::extExportIndicatorValuesPerPlotExecute()
{
    // Indicator values per plot exist only after at least one round, so this is refused before
    // then.
    if (FExecuting || ActivePage() != PagePlots || !RoundsDone())
        return;
    TKorvalenExports(*FState, ExportContext()).ExportIndicatorValuesPerPlot();
}

void TformKorvalen::ExportStatSpeciesTable()
{
    if (FExecuting)
        return;
    // The species table is exported from column 2 on, the plots table below from column 1.
    TKorvalenExports(*FState, ExportContext())
        .ExportTable(FState->StatSpeciesTable, 2, QStringLiteral("StatSpeciesTable"));
}

void TformKorvalen::ExportStatSpeciesTablePlots()
{
    if (FExecuting)
        return;
    TKorvalenExports(*FState, ExportContext())
        .ExportTable(FState->StatSpeciesTablePlots, 1, QStringLiteral("StatSpeciesTablePlots"));
}

bool TformKorvalen::RekentoolAllowed() const
{
    // The map tab must be visible, which is taken as the sign that the project has a map.
    return !FExecuting && PageControl->TabVisible(PageMap) && RoundsDone()
           && FState->FEcoParams.EcoSystem() == TEcoSystem::esTerrestrisch;
}

void TformKorvalen::actExportRekentoolSHPExecute()
{
    // The handler tests the full rule again, so a trigger of a disabled action does nothing.
    if (!RekentoolAllowed())
        return;
    TKorvalenRekentoolExport(*FState, ExportContext()).ExportRekentoolShapefile();
}

void TformKorvalen::actExportRekentoolGPKGExecute()
{
    if (!RekentoolAllowed())
        return;
    TKorvalenRekentoolExport(*FState, ExportContext()).ExportRekentoolGeoPackage();
}

void TformKorvalen::ShowMergeProjects()
{
    if (FExecuting)
        return;
    // The open project's own files are never merged over.
    const QString open = FState->FKorvalenVegTable.isEmpty() ? QString() : FSession->FProject;
    // A modal dialog on the stack; it is destroyed when exec returns.
    TformKorvalenMergeProjects dialog(FSession->MyDocumentsPath(), open, this);
    dialog.exec();
}

void TformKorvalen::actProjectsPathExecute()
{
    // Same conditions as the enable rule, tested again for a programmatic trigger.
    if (FExecuting || FDatabase->Connected())
        return;
    FSession->SelectProjectsFolder();
}

void TformKorvalen::RemoveProject()
{
    if (FExecuting)
        return;
    FSession->RemoveProject();
}

// The management actions check the mode themselves: hiding the menu is no lock, an action can
// still be triggered by the program or a shortcut.
void TformKorvalen::actBeheerDecryptDatabaseExecute()
{
    if (!FManagementMode || FExecuting)
        return;
    if (FDatabase->Connected()) {
        ShowError(DatabaseActive);
        return;
    }
    // Opened with true and closed again right away, so the decrypt leaves no connection behind.
    FDatabase->OpenDatabase(true);
    FDatabase->CloseDatabase();
}

void TformKorvalen::actBeheerBrowseTablesExecute()
{
    if (!FManagementMode || FExecuting)
        return;
    TformKorvalenBrowseTables browser(*FDatabase, this);
    // Always true at this point, because the test above returns outside management mode.
    browser.SetIsManager(FManagementMode);
    browser.exec();
}

void TformKorvalen::actImportExcelTablesExecute()
{
    if (!FManagementMode || FExecuting)
        return;
    // Works on the reference database the window owns; errors go to Guarded.
    FDatabase->ImportExcelMotherTables();
}

void TformKorvalen::actDownLoadFromZORVExecute()
{
    if (FExecuting)
        return;
    // A failed save has been reported; the open project's changes are not left behind.
    if (!FSession->SaveChanges())
        return;
    TZorvDownloadHost host;
    host.Proxy = FProxy;
    // A lambda, so the folder is read from the session at the moment the dialog asks for it
    // instead of being copied here. It captures this, and is used only during the modal call
    // below.
    host.ProjectsFolder = [this] { return FSession->MyDocumentsPath(); };
    // A test can put its own function in DownloadDialog; otherwise the map module's dialog is
    // shown, parented to this window.
    const TZorvDownloadResult result =
        DownloadDialog ? DownloadDialog(host) : KorvalenMaps().ShowDownloadDialog(host, this);
    // A new project is opened on the downloaded file only when the dialog asked for that and
    // returned a non-empty path.
    if (result.DirectNewProject && !result.Download.isEmpty())
        OpenProject(true, QString(), result.Download);
}

void TformKorvalen::ShowPdf(const QString &aFileName)
{
    // A modal viewer on the stack. Any problem with the file is handled by the viewer, not here.
    TformKorvalenPdfViewer viewer;
    viewer.SetFilename(aFileName);
    viewer.exec();
}

// --- grouping and chart ------------------------------------------------------------------------

namespace {

bool CellFilled(const TStringGrid &grid, int col, int row)
{
    // Out-of-range cells count as empty, so an empty or too-small grid gives false instead of an
    // out-of-range read.
    return col < grid.ColCount() && row < grid.RowCount() && !grid.Cells(col, row).isEmpty();
}

} // namespace

void TformKorvalen::ConnectGroupingAndChart()
{
    // The chart draws from the project state: it must be gone before that state is emptied,
    // whichever way a project is closed or another one opened.
    FSession->Hooks.BeforeClearProjectData = [this] { CloseChartForm(); };
}

bool TformKorvalen::GraphAllowed() const
{
    // The grid needs a value in column 1 of row 1.
    return !FExecuting && CellFilled(FState->StatSpeciesTable, 1, 1);
}

bool TformKorvalen::GroupingAllowed() const
{
    if (FExecuting)
        return false;
    // The rule depends on the page: the species page tests column 1 of its table, the
    // vegetation-type page column 0 of its own, and every other page gives false.
    switch (ActivePage()) {
    case PageStatsSpecies:
        return CellFilled(FState->StatSpeciesTable, 1, 1);
    case PageStatsVegtypes:
        return CellFilled(FState->StatVegtypesTable, 0, 1);
    default:
        return false;
    }
}

void TformKorvalen::actGraphExecute()
{
    if (!GraphAllowed())
        return;
    // An existing chart window is reused and only redrawn; the data below is handed over only
    // once, when the window is made.
    TformKorvalenChart *chart = TformKorvalenChart::Find(this);
    if (!chart) {
        // Parented to the window, which owns it. Pointers into FState are handed over, which is
        // why the session hook closes the chart before that data is cleared.
        chart = new TformKorvalenChart(*FState, this);
        TChartData data;
        data.Data = &FState->FData;
        data.Plots = FState->FPlots;
        data.PlotIndicators = &FState->FPlotIndicators;
        data.DeletedPlots = &FState->FDeletedPlots;
        chart->SetData(data);
        chart->show();
    }
    // The row is clamped to 0 to 65535 before the narrowing cast. For example, -1 becomes 0 and
    // 70000 becomes 65535, instead of wrapping.
    chart->ShowChart(uint16_t(std::clamp(FState->StatSpeciesTableRow, 0, 0xFFFF)));
}

void TformKorvalen::ShowGroupingDialog()
{
    // The page and data rule is tested again, so a trigger while the rule fails opens nothing.
    if (!GroupingAllowed())
        return;
    std::unique_ptr<TformKorvalenGrouping> dialog;
    if (ActivePage() == PageStatsSpecies)
        dialog = std::make_unique<TformKorvalenGroupingSpecies>(*FState, SplitterStatSpecies, this);
    else
        dialog = std::make_unique<TformKorvalenGroupingPlots>(
            *FState, findChild<QSplitter *>(QStringLiteral("SplitterStatVegtypes")), this);
    // Modal; the unique_ptr frees the dialog when this function returns.
    dialog->exec();
}
