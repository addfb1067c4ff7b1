#pragma once
// Keeps a window's position, size and maximised state in the settings store, one section per
// window named after the window's object name (key "Geometry"). The placement is put back when
// the helper is attached, before the window is first shown, and written each time the window is
// hidden by the program or the user (closing, accepting, rejecting).

#include <QObject>
#include <QString>

class QWidget;

class TWindowPlacement : public QObject
{
    Q_OBJECT
public:
    // Attaches itself to window (which owns it) and restores the stored placement, if any.
    // The window must have its object name set.
    static TWindowPlacement *Attach(QWidget *window);

    static QString SettingsKey(const QString &objectName);
    static void Restore(QWidget *window);
    static void Save(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TWindowPlacement(QWidget *window);
};
