#pragma once
// Counts the paint events of the widgets it is installed on: a window that paints while the
// program waits is one that stays responsive; one that paints without cause keeps the loop busy.

#include <QEvent>
#include <QObject>

class TPaintCounter : public QObject
{
public:
    int Paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};
