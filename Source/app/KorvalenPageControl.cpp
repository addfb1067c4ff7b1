#include "KorvalenPageControl.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TPageControl::TPageControl(QWidget *parent) : QWidget(parent)
{
    FBar = new QTabBar(this);
    FBar->setObjectName(QStringLiteral("PageControlTabs"));
    FBar->setExpanding(false);
    FBar->setDrawBase(false);
    FStack = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FBar);
    layout->addWidget(FStack, 1);

    connect(FBar, &QTabBar::currentChanged, this, [this](int index) {
        if (FSyncing || index < 0 || index == FStack->currentIndex())
            return;
        FStack->setCurrentIndex(index);
        emit Change(index);
    });
}

int TPageControl::AddPage(QWidget *page, const QString &caption)
{
    FSyncing = true;
    const int index = FStack->addWidget(page);
    FBar->addTab(caption);
    FSyncing = false;
    SyncBar();
    return index;
}

int TPageControl::PageCount() const
{
    return FStack->count();
}

QWidget *TPageControl::Page(int index) const
{
    return FStack->widget(index);
}

int TPageControl::ActivePageIndex() const
{
    return FStack->currentIndex();
}

void TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= FStack->count())
        return;
    FStack->setCurrentIndex(index);
    SyncBar();
}

bool TPageControl::TabVisible(int index) const
{
    return index >= 0 && index < FBar->count() && FBar->isTabVisible(index);
}

void TPageControl::SetTabVisible(int index, bool visible)
{
    if (index < 0 || index >= FBar->count())
        return;
    FSyncing = true;
    FBar->setTabVisible(index, visible);
    FSyncing = false;
    SyncBar();
}

void TPageControl::SyncBar()
{
    // Hiding a tab makes the bar move its selection by itself; the stack decides what is active.
    FSyncing = true;
    bool any = false;
    for (int i = 0; i < FBar->count(); ++i)
        any = any || FBar->isTabVisible(i);
    const int active = FStack->currentIndex();
    if (active >= 0 && active < FBar->count() && FBar->isTabVisible(active))
        FBar->setCurrentIndex(active);
    FBar->setVisible(any);
    // A tab bar forgets to lay out tabs made visible while it was out of sight once it is told
    // the visibility of another tab again unchanged (their rectangles stay empty); setting the
    // elide mode makes it lay out all its tabs.
    if (any)
        FBar->setElideMode(FBar->elideMode());
    FSyncing = false;
}
