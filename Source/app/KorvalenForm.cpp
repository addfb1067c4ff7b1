// The main window: creation, title, status message, welcome page, closing. The pages and panels
// are built in KorvalenFormPages.cpp, the actions and menus in KorvalenFormActions.cpp.

#include "KorvalenForm.h"

#include "GeneralFunctions.h"
#include "KorvalenHelpForm.h"
#include "KorvalenNavBar.h"
#include "KorvalenPageControl.h"
#include "KorvalenSettings.h"
#include "KorvalenVersion.h"
#include "KorvalenWelcomePage.h"
#include "StringGridModel.h"
#include "UpdateCheck.h"
#include "WindowPlacement.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// lblLastUsedClick relies on this ending in ": ": it takes the project name from two characters
// past the colon.
const QString LastUsedCaption = QStringLiteral("Laatst geopende project: ");

} // namespace

// --- creation -----------------------------------------------------------------------------------

TformKorvalen::TformKorvalen(const QStringList &args, const QString &applicationPath, QWidget *parent)
    : QMainWindow(parent), FCommandLine(args)
{
    setObjectName(QStringLiteral("formKorvalen"));
    // Made absolute and given a trailing "/" so that plain concatenation such as FApplicationPath
    // + "Korvalen.svg" gives a valid path.
    FApplicationPath = QDir(applicationPath).absolutePath();
    if (!FApplicationPath.endsWith(QLatin1Char('/')))
        FApplicationPath += QLatin1Char('/');
    FDeveloperMode = FCommandLine.DeveloperMode();
    FManagementMode = FCommandLine.ManagementMode();
    FProxy = SystemProxy();

    // The state and the database are created before the session, which holds references to both.
    // The unique_ptrs own all three, and FState->Database only points into FDatabase.
    FState = std::make_unique<TProjectState>();
    FDatabase = std::make_unique<TReferenceDatabase>(FApplicationPath);
    FSession = std::make_unique<TProjectSession>(*FState, *FDatabase);
    FState->Database = FDatabase.get();
    FSession->ProgramFolder = FApplicationPath;
    FSession->FProjectsPath = TKorvalenSettings::Projectenfolder();

    CreateActions();
    BuildPages();
    BuildOptionsPanel();
    BuildStatusBar();
    CreateMenus();

    auto *central = new QWidget(this);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The navigation bar sits left of the page control, which takes the spare width; the options
    // panel runs below both.
    body->addWidget(NavBar);
    body->addWidget(PageControl, 1);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(panelOptions);
    setCentralWidget(central);

    ConnectState();
    ConnectSession();

    // No project: the welcome page without any page tab, no Export menu, no options, no bar.
    for (int i = 0; i < PageControl->PageCount(); ++i)
        PageControl->SetTabVisible(i, false);
    SetActivePage(PageWelcome);
    menuExport->menuAction()->setVisible(false);
    panelOptions->hide();
    NavBar->hide();

    edtNumOfRounds->setValue(TKorvalenSettings::Iteraties());
    MenuManagement->menuAction()->setVisible(FCommandLine.ManagementMenuVisible());
    chkNoFixedValueLastRound->setVisible(FManagementMode);
    lblUpdate->setText(QString::fromUtf8(UpdateNoticeCaption));
    lblUpdate->hide();
    StatusProjectsFolder->setText(QDir::toNativeSeparators(FSession->MyDocumentsPath()));
    StatusVersionInfo->setText(KorvalenFileVersion());

    ShowWelcomePage();
    UpdateCaption(QString());
    const QString last = TKorvalenSettings::LaatstGeopendeProject();
    lblLastUsed->setText(last.isEmpty() ? QString() : LastUsedCaption + last);

    resize(1200, 800);
    TWindowPlacement::Attach(this);

    // The enable rules follow the state whenever the event loop is about to wait.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        FIdleConnection = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                  &TformKorvalen::updateActions);
    // The first update runs now, because aboutToBlock fires only once the event loop is about to
    // wait.
    updateActions();
}

TformKorvalen::~TformKorvalen()
{
    // Disconnected first, so that no aboutToBlock during the teardown reaches updateActions while
    // its widgets are being deleted.
    disconnect(FIdleConnection);
    // Views and models go before the grids of the state that they show and listen to.
    delete centralWidget();
    delete FVegtableModel;
    delete FPlotModel;
    delete FStatSpeciesModel;
    delete FStatSpeciesPlotsModel;
    // The database is closed only after the views and models that may read through the state are
    // gone.
    FDatabase->CloseDatabase();
}


void TformKorvalen::ShowActionError(const std::exception &e)
{
    ShowError(ErrorText(e));
}

// --- title, status, welcome page --------------------------------------------------------------------

void TformKorvalen::UpdateCaption(const QString &aProject)
{
    QString version = KorvalenFileVersion();
    // Drops the last two characters of the file version for the title.
    version.chop(2);
    const QString project = aProject.isEmpty() ? QString() : QStringLiteral("[") + aProject + QStringLiteral("]");
    setWindowTitle(QStringLiteral("Korvalen %1 (%2) %3").arg(version, QStringLiteral("x86"), project));
}

void TformKorvalen::SetStatus(const QString &aText)
{
    FStatusText = aText;
    StatusMessage->setText(aText);
    StatusMessage->setToolTip(aText);
    // Execute stays disabled while any status message is shown, and otherwise follows
    // ExecuteAllowed.
    actExecute->setEnabled(aText.isEmpty() && ExecuteAllowed());
    // Lets the new text paint while long work reports through the interaction seam.
    QCoreApplication::processEvents();
}

void TformKorvalen::SetProgressVisible(bool visible)
{
    StatusProgress->setTextVisible(visible);
    StatusProgress->setVisible(visible);
}

void TformKorvalen::SetProgress(int percent)
{
    // Out-of-range values are clamped: 130 shows as 100 and -5 as 0.
    StatusProgress->setValue(std::clamp(percent, 0, 100));
}

void TformKorvalen::CheckForUpdate()
{
    TUpdateCheck check(FCommandLine.Args());
    check.OnStatus = [this](const QString &text) { SetStatus(text); };
    // The update label appears only when the check reports a newer version.
    if (check.CheckForUpdate(KorvalenFileVersion()))
        lblUpdate->show();
}

void TformKorvalen::ShowWelcomePage()
{
    const QString file = FApplicationPath + QStringLiteral("Korvalen.svg");
    // The picture is loaded only when the file exists and the command line does not forbid it;
    // otherwise the browser is emptied.
    if (QFileInfo::exists(file) && !FCommandLine.DoNotLoadSvg())
        WebBrowser->Load(file);
    else
        WebBrowser->Clear();
}

bool TformKorvalen::WebBrowserBeforeNavigate2(const QString &aUrl)
{
    // Returning true keeps the browser where it is because the program handled the link. Navigate
    // returns false so the browser follows the address.
    switch (WelcomeLinkTarget(aUrl)) {
    case TWelcomeLink::Navigate:
        return false;
    case TWelcomeLink::NewProject:
        actNewProject->trigger();
        break;
    case TWelcomeLink::OpenProject:
        actOpenProject->trigger();
        break;
    case TWelcomeLink::Help:
        ShowHelp();
        break;
    }
    return true;
}

bool TformKorvalen::WelcomeLinkEnabled(const QString &aUrl) const
{
    switch (WelcomeLinkTarget(aUrl)) {
    case TWelcomeLink::NewProject:
        return actNewProject->isEnabled();
    case TWelcomeLink::OpenProject:
        return actOpenProject->isEnabled();
    case TWelcomeLink::Help:
        return true;
    case TWelcomeLink::Navigate:
        break;
    }
    // Only web pages leave the program; any other kind of address in the picture does nothing.
    const QString scheme = QUrl(aUrl).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void TformKorvalen::lblLastUsedClick()
{
    const QString text = lblLastUsed->text();
    const int colon = text.indexOf(QLatin1Char(':'));
    // Without a colon the label holds no last project, and nothing opens.
    if (colon < 0)
        return;
    const QString name = text.mid(colon + 2);
    if (name.isEmpty())
        return;
    // The project is looked for in the documents folder as "<name>.korvalen".
    OpenProject(false, FSession->MyDocumentsPath() + name + QStringLiteral(".korvalen"), QString());
}

void TformKorvalen::ShowAbout()
{
    ShowInfo(QStringLiteral("Korvalen \u00A9 Trelvik. Alle rechten voorbehouden.\n\nGebruikersnaam: ")
             + GetWindowsUserName());
}

void TformKorvalen::ShowHelp()
{
    TformKorvalenHelp::ShowHelp(this);
}

// --- life cycle ------------------------------------------------------------------------------------

void TformKorvalen::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FShown makes the side panel close on the first show only, not each time the window is shown
    // again.
    if (!FShown) {
        FShown = true;
        CloseSidePanel();
    }
}

void TformKorvalen::closeEvent(QCloseEvent *event)
{
    // The rounds let the event loop run; the window cannot go away underneath them.
    if (FExecuting) {
        event->ignore();
        return;
    }
    // A comparison window that is computing its grid stops first and closes when it has.
    if (!CloseCompareMaps()) {
        event->ignore();
        return;
    }
    // A save that was asked for and failed keeps the window, and so the changes, open.
    bool saved = false;
    try {
        // SaveChanges returning false or throwing both keep the window open; a thrown error is
        // shown first.
        saved = FSession->SaveChanges();
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
    }
    if (!saved) {
        event->ignore();
        return;
    }
    // The settings are saved before the database closes.
    SaveSettingsOnExit();
    FDatabase->CloseDatabase();
    QMainWindow::closeEvent(event);
}

void TformKorvalen::SaveSettingsOnExit()
{
    // The guard makes repeated calls write the settings only once.
    if (FSettingsSaved)
        return;
    FSettingsSaved = true;
    TKorvalenSettings::SaveOnExit(edtNumOfRounds->value(), FSession->FProject);
}
