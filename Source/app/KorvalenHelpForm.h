#pragma once
// The help window " Help". The online help is a set of web pages on the program's web site; they
// open in the user's default browser when the window is shown, and the window itself keeps a
// link to them for when the browser did not start or was closed. One per owner window, found by
// its object name "formKorvalenHelp"; it keeps its placement in the settings and frees itself
// when closed.

#include <QUrl>
#include <QWidget>

class TKorvalenWebBrowser;

class TformKorvalenHelp : public QWidget
{
    Q_OBJECT
public:
    explicit TformKorvalenHelp(QWidget *owner);

    // The help's start page, korvalen/help/index.html on the web site, always over https.
    static QUrl HelpUrl();

    TKorvalenWebBrowser *WB = nullptr;

    // The owner's help window, or null when it has none (or it was closed, which frees it).
    static TformKorvalenHelp *Find(QWidget *owner);
    // Creates and shows the owner's help window when it has none; otherwise does nothing.
    // Returns the window either way.
    static TformKorvalenHelp *ShowHelp(QWidget *owner);

    // Whether the default browser took the help page when the window was shown.
    bool BrowserOpened() const { return FBrowserOpened; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowPage();

    bool FNavigated = false;
    bool FBrowserOpened = false;
    bool FClosing = false;
};
