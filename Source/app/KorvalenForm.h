#pragma once
// The main window "formKorvalen": the pages of the open project, the options panel, the
// site-factor bar, the status bar, the menus and the actions behind them. The window owns the
// project state, the reference database and the project session; everything it shows is read
// from them, and every user action enters through one of its actions, page changes or grid
// events.
//
// Enable and visibility rules of the actions are evaluated when the user interface is idle
// (updateActions, run each time the event loop is about to wait), and each action's handler
// checks its own rule again when it runs, so a programmatic trigger cannot do what the menu
// would not offer.

#include "KorvalenCommandLine.h"
#include "KorvalenDatabase.h"
#include "KorvalenMaps.h"
#include "KorvalenProjectSession.h"
#include "KorvalenProjectState.h"
#include "KorvalenZorvDownload.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabBar;
struct TExportContext;
class TNavBar;
class TPageControl;
class TStringGridModel;
class TStringGridView;
class TWelcomePage;


class TformKorvalen : public QMainWindow
{
    Q_OBJECT
public:
    // Pages of PageControl, in this order.
    enum TPage : int { PageWelcome = 0, PagePlots = 1, PageStatsSpecies = 2, PageStatsVegtypes = 3, PageMap = 4 };

    // args: the command-line parameters without the program name; applicationPath: the program
    // folder (Korvalen.db3, Korvalen.svg and Pdf/ lie there), with or without a trailing "/".
    TformKorvalen(const QStringList &args, const QString &applicationPath, QWidget *parent = nullptr);
    ~TformKorvalen() override;

    TProjectState &State() { return *FState; }
    TReferenceDatabase &Database() { return *FDatabase; }
    TProjectSession &Session() { return *FSession; }
    const TCommandLine &CommandLine() const { return FCommandLine; }
    QString Params() const { return FCommandLine.Params(); }
    QString ApplicationPath() const { return FApplicationPath; }
    bool DeveloperMode() const { return FDeveloperMode; }
    // The system's proxy, taken once at start-up.
    const TProxy &Proxy() const { return FProxy; }
    bool ManagementMode() const { return FManagementMode; }

    // --- window title, status, start-up ---------------------------------------------------
    // "Korvalen <version> (x86) [<project>]"; without a project the title ends in a blank.
    void UpdateCaption(const QString &aProject);
    // The status message; while a text is shown the execute button is disabled. Lets the event
    // loop paint before returning.
    void SetStatus(const QString &aText);
    QString StatusText() const { return FStatusText; }
    void SetProgressVisible(bool visible);
    void SetProgress(int percent);
    // Asks the web site for a newer version and shows the notice when there is one.
    void CheckForUpdate();
    // Korvalen.svg of the program folder on the welcome page, unless "donotloadsvg".
    void ShowWelcomePage();
    // The welcome page's link handler: true when the address was the program's own ("menu=")
    // and has been handled, false when it is an ordinary address to be opened.
    bool WebBrowserBeforeNavigate2(const QString &aUrl);
    // "Over Korvalen".
    void ShowAbout();

    // --- pages ------------------------------------------------------------------------------
    int ActivePage() const;
    // Makes a page active without the page-change work (the program's own page changes).
    void SetActivePage(int page);
    // The user turned to another page: the chart window and the HTML popup close and the page
    // that became active is computed.
    void PageControlChange();
    void ShowProjectControls();
    // The welcome page, every page tab hidden, the site-factor bar hidden.
    void ResetMap();
    void CloseChartForm();
    void CloseWebForm();
    void OpenSidePanel();
    void CloseSidePanel();
    bool SidePanelOpen() const;

    // --- actions ------------------------------------------------------------------------------
    void updateActions();
    QAction *Action(const QString &name) const;
    // Opening goes through the project session; the views follow the state.
    bool OpenProject(bool aNew, const QString &aFileName, const QString &aVegtable);
    void ShowHelp();
    void ShowPdf(const QString &aFileName);
    // The download dialog of the mapping service, shown modally; when empty, the map module's.
    // A program without a user (a test) replaces it.
    std::function<TZorvDownloadResult(const TZorvDownloadHost &)> DownloadDialog;
    // "Invoerbestand QVX-tool (Shapefile)" and "(GeoPackage)": offered for a computed terrestrial
    // project with a map.
    void actExportRekentoolSHPExecute();
    void actExportRekentoolGPKGExecute();
    // "Projecten samenvoegen": the merge dialog, shown modally.
    void ShowMergeProjects();
    // True while ExecuteRounds runs.
    bool Executing() const { return FExecuting; }

    // --- controls (names as the program's design has them) -----------------------------------
    TPageControl *PageControl = nullptr;
    QWidget *TabSheetWelcome = nullptr;
    QWidget *TabSheetPlots = nullptr;
    QWidget *TabSheetStatsSpecies = nullptr;
    QWidget *TabSheetStatsVegtypes = nullptr;
    QWidget *TabSheetMap = nullptr;
    TWelcomePage *WebBrowser = nullptr;
    QLabel *lblLastUsed = nullptr;
    QLabel *lblUpdate = nullptr;
    QSplitter *SplitterVegtab = nullptr;
    TStringGridView *Vegtable = nullptr;
    TStringGridView *Plot = nullptr;
    QSplitter *SplitterStatSpecies = nullptr;
    TStringGridView *StatSpeciesTable = nullptr;
    TStringGridView *StatSpeciesTablePlots = nullptr;
    QPushButton *btnGroupSpecies = nullptr;
    QPushButton *btnGraph = nullptr;
    QPushButton *btnSaveStatSpecies = nullptr;
    QPushButton *btnSaveStatSpeciesPlots = nullptr;
    QTabBar *TabControlStatsSpecies = nullptr;
    QTabBar *TabControlStatsVegtypes = nullptr;
    QTabBar *TabControlMaps = nullptr;
    QWidget *panelOptions = nullptr;
    QPushButton *btnExecute = nullptr;
    QSpinBox *edtNumOfRounds = nullptr;
    QCheckBox *chkEdit = nullptr;
    QCheckBox *chkNoFixedValueLastRound = nullptr;
    TNavBar *NavBar = nullptr;
    QLabel *StatusVersionInfo = nullptr;
    QLabel *StatusProjectsFolder = nullptr;
    QLabel *StatusVersion = nullptr;
    QLabel *statusPlots = nullptr;
    QLabel *StatusSpecies = nullptr;
    QLabel *StatusMessage = nullptr;
    QProgressBar *StatusProgress = nullptr;
    QMenu *menuProjects = nullptr;
    QMenu *menuExport = nullptr;
    QMenu *menuHelp = nullptr;
    QMenu *MenuManagement = nullptr;

    QAction *actOpenProject = nullptr;
    QAction *actNewProject = nullptr;
    QAction *actExecute = nullptr;
    QAction *actClose = nullptr;
    QAction *actGraph = nullptr;
    QAction *actGrouping = nullptr;
    QAction *actExportTablePlots = nullptr;
    QAction *extExportIndicatorValuesPerPlot = nullptr;
    QAction *actExportShapefile = nullptr;
    QAction *actExportRekentoolGPKG = nullptr;
    QAction *actExportRekentoolSHP = nullptr;
    QAction *actExportStatSpeciesMetadata = nullptr;
    QAction *actExportStatSpeciesPlots = nullptr;
    QAction *actExportStatVegMetadata = nullptr;
    QAction *actExportStatVegPlots = nullptr;
    QAction *actCompareMapsCalc = nullptr;
    QAction *actCompareMapVisual = nullptr;
    QAction *actMergeProjects = nullptr;
    QAction *actProjectsPath = nullptr;
    QAction *actDownLoadFromZORV = nullptr;
    QAction *actRemoveProject = nullptr;
    QAction *actBeheer = nullptr;
    QAction *actBeheerDecryptDatabase = nullptr;
    QAction *actBeheerBrowseTables = nullptr;
    QAction *actImportExcelTables = nullptr;
    QAction *actHelpIndex = nullptr;
    QAction *actTermsOfUse = nullptr;
    QAction *actPrivacyStatement = nullptr;
    QAction *actAbout = nullptr;
    // The "Projecten" menu's item for actOpenProject, which reads "Open project" there.
    QAction *mnuOpenProject = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Pages, panels and the hooks of the state and the session, in KorvalenFormPages.cpp.
    void BuildPages();
    void BuildWelcomePage();
    void BuildPlotsPage();
    void BuildStatsSpeciesPage();
    void BuildOptionsPanel();
    void BuildStatusBar();
    void ConnectState();
    void ConnectSession();
    void ControlsChanged();
    void ApplyTabs(QTabBar *bar, const TSiteFactorControls::TTabs &tabs);
    void ShowCounts(uint32_t plots, uint16_t species);
    void lblLastUsedClick();
    void SaveSettingsOnExit();

    // Actions and menus, in KorvalenFormActions.cpp.
    void CreateActions();
    void CreateMenus();
    QAction *NewAction(const QString &name, const QString &caption, const QKeySequence &shortcut = QKeySequence());
    // Runs an action's work; an error ends the work and is shown, as the program's central
    // handling would.
    template <typename Fn> void Guarded(Fn &&fn);
    static void ShowActionError(const std::exception &e);

    bool ExecuteAllowed() const;
    bool RoundsDone() const;
    TExportContext ExportContext() const;
    void actExecuteExecute();
    void actExportTablePlotsExecute();
    void extExportIndicatorValuesPerPlotExecute();
    bool RekentoolAllowed() const;
    void ExportStatSpeciesTable();
    void ExportStatSpeciesTablePlots();
    void actProjectsPathExecute();
    void RemoveProject();
    void actBeheerDecryptDatabaseExecute();
    void actBeheerBrowseTablesExecute();
    void actImportExcelTablesExecute();
    void actDownLoadFromZORVExecute();
    bool WelcomeLinkEnabled(const QString &aUrl) const;

    TCommandLine FCommandLine;
    QString FApplicationPath;
    bool FDeveloperMode = false;
    bool FManagementMode = false;
    TProxy FProxy;
    std::unique_ptr<TProjectState> FState;
    std::unique_ptr<TReferenceDatabase> FDatabase;
    std::unique_ptr<TProjectSession> FSession;
    TStringGridModel *FVegtableModel = nullptr;
    TStringGridModel *FPlotModel = nullptr;
    TStringGridModel *FStatSpeciesModel = nullptr;
    TStringGridModel *FStatSpeciesPlotsModel = nullptr;
    QString FStatusText;
    bool FExecuting = false;
    bool FProjectControlsShown = false;
    bool FSettingsSaved = false;
    bool FApplyingTabs = false;
    bool FShown = false;
    int FWelcomeLinks = -1; // the welcome links' enabled states last painted
    QMetaObject::Connection FIdleConnection;

    // --- map page, in KorvalenFormMap.cpp --------------------------------------------------------
public:
    // The map page's content, made (and the map module loaded) the first time it is needed;
    // nullptr when aCreate is false and it is not there yet.
    IMapPage *MapPage(bool aCreate = true);
    // Rebuilds the map for the selected map tab, keeping the view once a map was shown.
    void ShowMap(bool aKeepExtent);
    // "GIS-bestand (shp/kml)": the selected map layer as a shapefile or KML file.
    void actExportShapefileExecute();

    // " Karteringen vergelijken": the difference window and the side-by-side window, each made
    // and shown when it is not open; an open one stays as it is.
    void ShowCompareMapsCalc();
    void ShowCompareMapsVisual();
    // The two map files chosen last in a comparison window (left, right), kept while the
    // program runs and shared by both windows.
    QStringList FShapefilesForComparison{QString(), QString()};

private:
    void BuildMapPage();
    void TabControlMapsChange(int index);
    void ShowCompareMaps(TCompareModes aMode);
    // A note of the maps in the status bar (a background map service that fails).
    void ShowMapMessage(const QString &aText);
    bool CompareMapsAllowed() const;
    // Closes the comparison windows; false when one cannot close yet (it is computing).
    bool CloseCompareMaps();
    std::unique_ptr<IMapPage> FMapPage;
    int FMapsTab = -1;

    // --- grouping and chart, in KorvalenFormActions.cpp ------------------------------------------
public:
    // The grouping dialog of the active statistics page (species or vegetation types), shown
    // modally and freed when it closes.
    void ShowGroupingDialog();
    // "Grafiek": the chart window, made and handed the project's data when there is none, then
    // drawn for the selected row of the species statistics.
    void actGraphExecute();

private:
    bool GraphAllowed() const;
    bool GroupingAllowed() const;
    // The chart goes before the session clears a project's data.
    void ConnectGroupingAndChart();

    // --- statistics pages, in KorvalenFormPages.cpp --------------------------------------------
public:
    QSplitter *SplitterStatVegtypes = nullptr;
    TStringGridView *StatVegtypesTable = nullptr;
    TStringGridView *StatVegtypesTablePlots = nullptr;
    QPushButton *btnGroupPlots = nullptr;
    QPushButton *btnSaveStatVegtypes = nullptr;
    QPushButton *btnSaveStatVegtypesPlots = nullptr;

    // The plot header row by which the vegetation-type statistics group the plots (1: the local
    // vegetation type).
    int HeaderDataRow() const;
    void SetHeaderDataRow(int aRow);
    // Rebuild a statistics page for its active tab; the views keep the selected row in sight.
    void StatisticsSpecies();
    void StatisticsVegtypes();
    // A click on a column header of a statistics grid: sorted, and remembered for the rebuilds.
    void StatSpeciesHeaderClick(int aCol);
    void StatVegtypesHeaderClick(int aCol);
    // A double click in either side grid: on a species name, that species in the species
    // statistics (the page is brought forward when another one is active).
    void StatPlotsDblClickCell(const TStringGrid &aGrid, int aCol, int aRow);
    // The "Opslaan" buttons of the vegetation-type page.
    void ExportStatVegtypesTable();
    void ExportStatVegtypesTablePlots();

private:
    void BuildStatsVegtypesPage();
    void SetupStatGridView(TStringGridView *aView, bool aRows);
    // Selects a row of a statistics grid in its view without the row-change work (the state
    // already shows that row), and scrolls it into sight.
    void SelectStatRow(TStringGridView *aView, int aRow, bool aCentre = false);
    void SyncStatSelection();
    TStringGridModel *FStatVegtypesModel = nullptr;
    TStringGridModel *FStatVegtypesPlotsModel = nullptr;
    bool FSelectingStatRow = false;
    bool FStatSyncPending = false;
};

template <typename Fn> void TformKorvalen::Guarded(Fn &&fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        ShowActionError(e);
    }
}
