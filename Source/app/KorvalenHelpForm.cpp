/*
 * Opens the online help in the default browser the first time the window is shown. Its own browser
 * widget then shows a short page saying whether that worked, with a link to the help. Find looks
 * among an owner's direct children of this object name for one that has not accepted a close.
 * ShowHelp returns that window, or creates and shows a new one, which deletes itself when closed.
 */
#include "KorvalenHelpForm.h"

#include "ExternalUrl.h"
#include "GeneralFunctions.h"
#include "KorvalenWebForm.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {
const QString HelpFormName = QStringLiteral("formKorvalenHelp");
}

TformKorvalenHelp::TformKorvalenHelp(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(HelpFormName);
    // The window is deleted once closed. Until then FClosing marks it, so Find no longer returns
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Help"));
    resize(460, 200);
    WB = new TKorvalenWebBrowser(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WB);
    TWindowPlacement::Attach(this);
}

QUrl TformKorvalenHelp::HelpUrl()
{
    // Not the base address of the update check: "localhost" must not move the help.
    return QUrl(GetWebBaseUrl(QStringList()) + QStringLiteral("korvalen/help/index.html"));
}

void TformKorvalenHelp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show navigates, so hiding and showing the window again does not open the help
    // in the browser a second time.
    if (!FNavigated) {
        FNavigated = true;
        // The result is kept before ShowPage runs, so the page can tell the user whether the
        // browser opened.
        FBrowserOpened = OpenExternalUrl(HelpUrl());
        ShowPage();
    }
}

void TformKorvalenHelp::ShowPage()
{
    // The URL is escaped because it goes into the HTML both as the link's attribute and as its
    // visible text.
    const QString url = HelpUrl().toString().toHtmlEscaped();
    const QString intro =
        FBrowserOpened ? QStringLiteral("De help van Korvalen is geopend in uw webbrowser.")
                       : QStringLiteral("De webbrowser kon niet worden gestart.");
    WB->setHtml(QStringLiteral("<p>%1</p><p>Help van Korvalen: <a href=\"%2\">%2</a></p>")
                    .arg(intro.toHtmlEscaped(), url));
}

void TformKorvalenHelp::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Only an accepted close marks the window. A refused close leaves it findable and reusable.
    if (event->isAccepted())
        FClosing = true;
}

TformKorvalenHelp *TformKorvalenHelp::Find(QWidget *owner)
{
    if (!owner)
        return nullptr;
    // Only direct children are searched, so each owner window has its own help window.
    const auto forms = owner->findChildren<TformKorvalenHelp *>(HelpFormName, Qt::FindDirectChildrenOnly);
    for (TformKorvalenHelp *form : forms)
        if (!form->FClosing)
            return form;
    return nullptr;
}

TformKorvalenHelp *TformKorvalenHelp::ShowHelp(QWidget *owner)
{
    if (TformKorvalenHelp *form = Find(owner))
        return form;
    auto *form = new TformKorvalenHelp(owner);
    form->show();
    return form;
}
