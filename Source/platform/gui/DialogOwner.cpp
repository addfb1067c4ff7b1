#include "DialogOwner.h"

#include <QApplication>
#include <QWidget>

namespace {

// A window a dialog can stand on: shown, and no menu, list that drops down, tip or splash screen.
bool CanOwn(const QWidget *window)
{
    if (!window || !window->isWindow() || !window->isVisible() || window->isMinimized())
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// How strongly a visible window claims the user when none is modal or active: one that stays on
// top lies above every other, a tool window above the window it serves.
int Claim(const QWidget &window)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return 2;
    return window.windowType() == Qt::Tool ? 1 : 0;
}

} // namespace

QWidget *DialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget(); CanOwn(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); CanOwn(active))
        return active;
    QWidget *owner = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (CanOwn(window) && (!owner || Claim(*window) > Claim(*owner)))
            owner = window;
    return owner;
}

void KeepAboveOwner(QWidget &dialog)
{
    const QWidget *owner = dialog.parentWidget();
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}
