/*
 * Every press, any button, only emits its pixel position.
 */
#include "MapToolInfo.h"

#include <qgsmapmouseevent.h>

TMapToolInfo::TMapToolInfo(QgsMapCanvas *canvas)
    : QgsMapTool(canvas)
{
    setCursor(Qt::WhatsThisCursor);
}

void TMapToolInfo::canvasPressEvent(QgsMapMouseEvent *e)
{
    emit Clicked(e->pos());
}
