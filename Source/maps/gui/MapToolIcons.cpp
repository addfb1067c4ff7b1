/*
 * Paints the tool buttons' pictures at run time: MapToolIcon makes a transparent square pixmap of
 * Size pixels, turns on antialiasing and hands the painter to Draw, which picks the shapes for the
 * kind, partly from shared helpers. Every coordinate below assumes a 20 by 20 square, so the
 * drawings keep their positions whatever Size holds.
 */
#include "MapToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

const int Size = 20;

// The lens circle at (2,2) with diameter 11 has its centre at (7.5,7.5), where the green minus
// crosses; the handle starts at (12,12), just outside the rim, and plus adds the vertical bar.
void Magnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(2, 2, 11, 11));
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
    p.setPen(QPen(QColor(0, 90, 0), 1.6));
    p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (plus)
        p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
}

void Arrows(QPainter &p)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.drawLine(QPointF(10, 2), QPointF(10, 18));
    p.drawLine(QPointF(2, 10), QPointF(18, 10));
    p.setBrush(QColor(40, 40, 40));
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(7, 5), QPointF(13, 5)}));
    p.drawPolygon(QPolygonF({QPointF(10, 19), QPointF(7, 15), QPointF(13, 15)}));
    p.drawPolygon(QPolygonF({QPointF(1, 10), QPointF(5, 7), QPointF(5, 13)}));
    p.drawPolygon(QPolygonF({QPointF(19, 10), QPointF(15, 7), QPointF(15, 13)}));
}

// Each green corner mark points inward: a corner left of the middle (x < 10) gets dx = 3, so (1,1)
// draws to (4,1) and (1,4), while (19,19) draws to (16,19) and (19,16); the fill tells the full
// extent from a layer's.
void Frame(QPainter &p, const QColor &fill)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(fill);
    p.drawRect(QRectF(4.5, 4.5, 11, 11));
    p.setPen(QPen(QColor(0, 90, 0), 1.4));
    for (const auto &corner : {QPointF(1, 1), QPointF(19, 1), QPointF(1, 19), QPointF(19, 19)}) {
        const double dx = corner.x() < 10 ? 3 : -3;
        const double dy = corner.y() < 10 ? 3 : -3;
        p.drawLine(corner, corner + QPointF(dx, 0));
        p.drawLine(corner, corner + QPointF(0, dy));
    }
}

// Two diamonds, centred at y 8 and y 13, overlap like stacked sheets; the second is drawn last and
// lies on top.
void Layers(QPainter &p)
{
    p.setPen(QPen(QColor(40, 40, 40), 1));
    for (int i = 0; i < 2; ++i) {
        const double y = 8 + 5 * i;
        p.setBrush(i == 0 ? QColor(120, 180, 240) : QColor(150, 210, 120));
        p.drawPolygon(QPolygonF({QPointF(2, y), QPointF(9, y - 4), QPointF(16, y), QPointF(9, y + 4)}));
    }
}

// The plus or minus sits in the top right corner, over the layers: green for adding, red for
// removing.
void Sign(QPainter &p, bool plus)
{
    p.setPen(QPen(plus ? QColor(0, 130, 0) : QColor(200, 0, 0), 2.4));
    p.drawLine(QPointF(12, 4), QPointF(19, 4));
    if (plus)
        p.drawLine(QPointF(15.5, 0.5), QPointF(15.5, 7.5));
}

// A kind without a case draws nothing and leaves the icon fully transparent.
void Draw(QPainter &p, TMapToolIcon kind)
{
    switch (kind) {
    case TMapToolIcon::ZoomIn:
    case TMapToolIcon::ZoomOut:
        Magnifier(p, kind == TMapToolIcon::ZoomIn);
        break;
    case TMapToolIcon::Pan:
        Arrows(p);
        break;
    case TMapToolIcon::FullExtent:
        Frame(p, QColor(220, 235, 255));
        break;
    case TMapToolIcon::LayerExtent:
        Frame(p, QColor(150, 210, 120));
        break;
    // Drawn without a pen, so the disc, dot and bar have no outline.
    case TMapToolIcon::Info: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 200));
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(9, 4.5, 2.4, 2.4));
        p.drawRect(QRectF(9, 8.5, 2.4, 7));
        break;
    }
    case TMapToolIcon::AddLayer:
    case TMapToolIcon::RemoveLayer:
        Layers(p);
        Sign(p, kind == TMapToolIcon::AddLayer);
        break;
    case TMapToolIcon::Attributes:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 15, 13));
        p.fillRect(QRectF(3, 4, 14, 3), QColor(120, 160, 220));
        for (double y : {10.0, 13.5})
            p.drawLine(QPointF(2.5, y), QPointF(17.5, y));
        p.drawLine(QPointF(8, 3.5), QPointF(8, 16.5));
        break;
    case TMapToolIcon::Clipboard:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(200, 160, 100));
        p.drawRoundedRect(QRectF(3.5, 3.5, 13, 15), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 6.5, 9, 10));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(7.5, 1.5, 5, 3));
        break;
    case TMapToolIcon::Save:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(5.5, 11.5, 9, 6));
        break;
    case TMapToolIcon::Background: {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(170, 210, 250));
        p.drawRect(QRectF(1.5, 3.5, 17, 13));
        p.setBrush(QColor(70, 140, 60));
        p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(8, 8), QPointF(12, 12), QPointF(14, 10), QPointF(18, 16)}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 210, 60));
        p.drawEllipse(QRectF(13, 5, 3, 3));
        break;
    }
    }
}

} // namespace

QIcon MapToolIcon(TMapToolIcon kind)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, kind);
    // The painter must end before the pixmap is copied into the icon, as it paints on it until
    // then.
    painter.end();
    return QIcon(pixmap);
}
