#pragma once
// The main window's page control: pages in a stack with a tab row above them, where a page can be
// active while its tab is hidden (the welcome page has no tab once a project is shown, and at
// start every tab is hidden). Making a page active from the program is silent; only a page the
// user picks through its tab is announced, as the window recomputes a page the user turns to.

#include <QWidget>

class QStackedWidget;
class QTabBar;

class TPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    // Adds a page with its tab caption; returns its index.
    int AddPage(QWidget *page, const QString &caption);
    int PageCount() const;
    QWidget *Page(int index) const;

    int ActivePageIndex() const;
    // No change is announced.
    void SetActivePageIndex(int index);

    bool TabVisible(int index) const;
    void SetTabVisible(int index, bool visible);
    // The tab row disappears when no tab is visible.
    QTabBar *TabBar() const { return FBar; }

signals:
    // The user chose the page through its tab.
    void Change(int index);

private:
    void SyncBar();

    QTabBar *FBar = nullptr;
    QStackedWidget *FStack = nullptr;
    bool FSyncing = false;
};
