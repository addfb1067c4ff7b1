#pragma once
// The HTML popup in which the map and the comparison windows show what lies under a clicked
// point. One per owner window, found by its object name "formKorvalenWeb" among the owner's
// children, created on first use and refilled on every click; it stays on top of its owner,
// keeps its size in the settings and frees itself when closed. The caption is the caller's.
//
// The popup opens beside the point the user clicked, never over it, and takes the size of its
// content (within the screen) so that a table reads without scrolling sideways and no empty room
// is left beside it; text wraps only between words.
//
// The content is the caller's HTML shown read-only: no script ever runs and nothing is fetched
// from the network or the disk for it (images may come only as data: addresses). A click on a
// web link opens it in the default browser.

#include <QString>
#include <QTextBrowser>
#include <QWidget>

class TKorvalenWebBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TKorvalenWebBrowser(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
};

class TformKorvalenWeb : public QWidget
{
    Q_OBJECT
public:
    // owner: the window the popup belongs to; it stays above it and is found among its children.
    explicit TformKorvalenWeb(QWidget *owner);

    // Replaces the whole content by html, and fits the popup to it where the screen allows.
    void SetHTML(const QString &html);
    // Shows the popup beside a point of the screen (in global coordinates). An open popup stays
    // where the user has it, unless it covers the point.
    void ShowNear(const QPoint &globalPoint);

    TKorvalenWebBrowser *WB = nullptr;

    // The owner's popup, or null when it has none (or it was closed, which frees it).
    static TformKorvalenWeb *Find(QWidget *owner);
    // The owner's popup, created and shown when absent.
    static TformKorvalenWeb *FindOrCreate(QWidget *owner);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The size the content needs, within the limits of the screen.
    void FitToContent();

    bool FClosing = false;
};
