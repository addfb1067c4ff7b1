#pragma once
// The viewer mode "Toon info geometrie": every click on the map, with any mouse button, asks
// what lies under it. The tool only reports the pixel; the window decides what to show.

#include <qgsmaptool.h>

class TMapToolInfo : public QgsMapTool
{
    Q_OBJECT
public:
    explicit TMapToolInfo(QgsMapCanvas *canvas);
    void canvasPressEvent(QgsMapMouseEvent *e) override;

signals:
    // A click at the pixel position in the canvas.
    void Clicked(const QPoint &pixel);
};
