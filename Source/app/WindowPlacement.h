#pragma once
// Keeps a window's position, size and maximised state in the settings store, one section per
// window named after the window's object name (key "Geometry"). The placement is put back when
// the helper is attached, before the window is first shown, and written each time the window is
// hidden by the program or the user (closing, accepting, rejecting).
//
// A window always opens where the user can see it: a stored placement is brought back within the
// screen when the screen is smaller now (or the place lies off it), and a window without one opens
// centred on the window it belongs to. Popups open beside the point the user clicked.

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>

class QPoint;
class QWidget;

class TWindowPlacement : public QObject
{
    Q_OBJECT
public:
    // Attaches itself to window (which owns it) and restores the stored placement, if any;
    // without one the window is centred on its parent's window (on the screen without a parent).
    // The window must have its object name set.
    static TWindowPlacement *Attach(QWidget *window);

    static QString SettingsKey(const QString &objectName);
    // False when nothing was stored for the window.
    static bool Restore(QWidget *window);
    static void Save(const QWidget *window);

    // The free area of the screen the window is on (without panels and docks).
    static QRect AvailableArea(const QWidget *window);
    // Moves and, when it is larger than the screen, shrinks the window so that it lies whole
    // within the free area of its screen, its frame included. A maximised window is left alone.
    static void KeepOnScreen(QWidget *window);
    // Centres the window on another (on the screen when over is null), within the screen.
    static void CentreOn(QWidget *window, const QWidget *over);
    // A window that would open exactly over another (two windows of the same kind, each centred
    // on the main window) opens offset from it, down and to the right, within the screen: made
    // smaller where the screen has no room for it beside the other. Elsewhere it stays.
    static void OffsetFrom(QWidget *window, const QWidget *other);
    // Places the window beside a point of the screen without covering it: right of the point
    // where it fits, else left of it, else below or above it; always within the screen.
    static void PlaceBeside(QWidget *window, const QPoint &globalPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TWindowPlacement(QWidget *window);
    // The window system's frame around the window: known once it is shown, estimated before.
    static QMargins FrameMargins(const QWidget *window);

    bool FShown = false;
};
