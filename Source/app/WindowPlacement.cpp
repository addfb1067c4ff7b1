#include "WindowPlacement.h"

#include "SettingsStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// How far a popup keeps from the point it belongs to.
const int PopupGap = 16;
// The narrowest a popup is made to keep clear of its point.
const int MinimumPopupWidth = 200;
// How far a window keeps from another that it would otherwise hide: a title bar and a bit.
const int CascadeOffset = 40;

QScreen *ScreenOf(const QWidget *window)
{
    if (QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center()))
        return screen;
    if (const QWidget *parent = window->parentWidget())
        if (QScreen *screen = parent->window()->screen())
            return screen;
    if (QScreen *screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// The start of the range [low, high - length] nearest to value; low when the range is empty.
int Clamp(int value, int low, int high, int length)
{
    return std::max(low, std::min(value, high - length));
}

// Shrinks the window to what the area holds besides its frame, never below its minimum size,
// and gives the size of the window with its frame.
QSize FitInto(QWidget *window, const QRect &area, const QMargins &frame)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    return size.grownBy(frame);
}

} // namespace

TWindowPlacement::TWindowPlacement(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
}

TWindowPlacement *TWindowPlacement::Attach(QWidget *window)
{
    if (Restore(window))
        KeepOnScreen(window);
    else
        CentreOn(window, window->parentWidget() ? window->parentWidget()->window() : nullptr);
    return new TWindowPlacement(window);
}

QString TWindowPlacement::SettingsKey(const QString &objectName)
{
    return objectName + QStringLiteral("/Geometry");
}

bool TWindowPlacement::Restore(QWidget *window)
{
    if (window->objectName().isEmpty())
        return false;
    const QByteArray geometry = OpenSettings()->value(SettingsKey(window->objectName())).toByteArray();
    // A damaged value leaves the default placement.
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void TWindowPlacement::Save(const QWidget *window)
{
    if (window->objectName().isEmpty())
        return;
    auto settings = OpenSettings();
    settings->setValue(SettingsKey(window->objectName()), window->saveGeometry());
    settings->sync();
}

QRect TWindowPlacement::AvailableArea(const QWidget *window)
{
    QScreen *screen = ScreenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

QMargins TWindowPlacement::FrameMargins(const QWidget *window)
{
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry(), client = window->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    }
    // Without a window system nothing is drawn around a window.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QMargins();
    // Before the window is shown its frame is not known yet: room for a title bar and a border.
    const QStyle *style = window->style();
    const int border = std::max(style->pixelMetric(QStyle::PM_DefaultFrameWidth), 4);
    const int title = std::max(style->pixelMetric(QStyle::PM_TitleBarHeight), window->fontMetrics().height() + 12);
    return QMargins(border, title + border, border, border);
}

void TWindowPlacement::KeepOnScreen(QWidget *window)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return;
    // pos() of a window is the place of its frame.
    const QSize outer = FitInto(window, area, FrameMargins(window));
    const QPoint at(Clamp(window->x(), area.left(), area.right() + 1, outer.width()),
                    Clamp(window->y(), area.top(), area.bottom() + 1, outer.height()));
    if (at != window->pos())
        window->move(at);
}

void TWindowPlacement::CentreOn(QWidget *window, const QWidget *over)
{
    const QSize outer = window->size().grownBy(FrameMargins(window));
    QPoint centre;
    if (over) {
        centre = over->frameGeometry().center();
    } else {
        const QRect area = AvailableArea(window);
        // No screen at all.
        if (area.isNull())
            return;
        centre = area.center();
    }
    window->move(centre - QPoint(outer.width() / 2, outer.height() / 2));
    KeepOnScreen(window);
}

void TWindowPlacement::OffsetFrom(QWidget *window, const QWidget *other)
{
    if (!other || !other->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    const QPoint distance = window->pos() - other->pos();
    if (std::abs(distance.x()) >= CascadeOffset || std::abs(distance.y()) >= CascadeOffset)
        return;
    const QRect area = AvailableArea(window);
    const QMargins frame = FrameMargins(window);
    const QPoint at = other->pos() + QPoint(CascadeOffset, CascadeOffset);
    // Within the screen from there on, not moved back over the other.
    const QSize room(area.right() + 1 - at.x() - frame.left() - frame.right(),
                     area.bottom() + 1 - at.y() - frame.top() - frame.bottom());
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    window->move(at);
    KeepOnScreen(window);
}

void TWindowPlacement::PlaceBeside(QWidget *window, const QPoint &globalPoint)
{
    QScreen *screen = QGuiApplication::screenAt(globalPoint);
    if (!screen)
        screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameMargins(window);
    QSize outer = FitInto(window, area, frame);
    const int right = globalPoint.x() + PopupGap, below = globalPoint.y() + PopupGap;
    const int roomRight = area.right() + 1 - right, roomLeft = globalPoint.x() - PopupGap - area.left();
    const int roomBelow = area.bottom() + 1 - below, roomAbove = globalPoint.y() - PopupGap - area.top();
    // On a small screen a popup that fits on no side is made narrower (it scrolls) rather than
    // laid over the point, down to a width that still reads.
    const int widest = std::max(roomRight, roomLeft);
    if (outer.width() > widest && outer.height() > std::max(roomBelow, roomAbove)
        && widest - frame.left() - frame.right() >= std::max(MinimumPopupWidth, window->minimumWidth())) {
        window->resize(QSize(widest, outer.height()).shrunkBy(frame));
        outer = window->size().grownBy(frame);
    }
    QPoint at;
    if (outer.width() <= widest) {
        // Beside the point: any height leaves the point free.
        at.setX(outer.width() <= roomRight ? right : globalPoint.x() - PopupGap - outer.width());
        at.setY(Clamp(below, area.top(), area.bottom() + 1, outer.height()));
    } else {
        at.setX(Clamp(right, area.left(), area.right() + 1, outer.width()));
        at.setY(outer.height() <= roomBelow ? below
                                            : Clamp(globalPoint.y() - PopupGap - outer.height(), area.top(),
                                                    area.bottom() + 1, outer.height()));
    }
    window->move(at);
}

bool TWindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // Once shown, the window's frame is known: the window is kept on the screen with it.
    if (event->type() == QEvent::Show && watched == parent() && !FShown) {
        FShown = true;
        KeepOnScreen(static_cast<QWidget *>(watched));
    }
    // A spontaneous hide is the window system minimising the window: the normal placement is
    // what should be kept, and it is written at the next real hide anyway.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent())
        Save(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}
