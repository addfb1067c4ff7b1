#include "WindowPlacement.h"

#include "SettingsStore.h"

#include <QEvent>
#include <QWidget>

TWindowPlacement::TWindowPlacement(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
}

TWindowPlacement *TWindowPlacement::Attach(QWidget *window)
{
    Restore(window);
    return new TWindowPlacement(window);
}

QString TWindowPlacement::SettingsKey(const QString &objectName)
{
    return objectName + QStringLiteral("/Geometry");
}

void TWindowPlacement::Restore(QWidget *window)
{
    if (window->objectName().isEmpty())
        return;
    const QByteArray geometry = OpenSettings()->value(SettingsKey(window->objectName())).toByteArray();
    // restoreGeometry moves a window back onto a screen when the stored place lies off every
    // screen now attached; a damaged value leaves the default placement.
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
}

void TWindowPlacement::Save(const QWidget *window)
{
    if (window->objectName().isEmpty())
        return;
    auto settings = OpenSettings();
    settings->setValue(SettingsKey(window->objectName()), window->saveGeometry());
    settings->sync();
}

bool TWindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // A spontaneous hide is the window system minimising the window: the normal placement is
    // what should be kept, and it is written at the next real hide anyway.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parent())
        Save(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}
