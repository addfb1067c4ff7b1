/*
 * Draws a scale bar for a map canvas and repaints it whenever the canvas extent changes. Each
 * paint picks a round length that fits a third of the widget, draws the bar with end ticks and
 * labels it in metres or kilometres.
 */
#include "ScaleBar.h"

#include "NumberFormat.h"

#include <QPainter>
#include <qgsmapcanvas.h>

#include <cmath>

TScaleBar::TScaleBar(QgsMapCanvas *canvas, QWidget *parent)
    : QWidget(parent), FCanvas(canvas)
{
    connect(canvas, &QgsMapCanvas::extentsChanged, this, qOverload<>(&QWidget::update));
}

QSize TScaleBar::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 12);
}

double TScaleBar::BarLength(double mapUnitsPerPixel, int maxPixels)
{
    // This also catches a NaN scale.
    if (!(mapUnitsPerPixel > 0) || maxPixels <= 0)
        return 0;
    const double most = mapUnitsPerPixel * maxPixels;
    // With 2.5 units per pixel and 100 pixels, most is 250 and power is 100. The bar is 200 units,
    // because 5 × 100 exceeds 250.
    const double power = std::pow(10.0, std::floor(std::log10(most)));
    for (const double step : {5.0, 2.0, 1.0})
        if (step * power <= most)
            return step * power;
    return power;
}

QString TScaleBar::BarText(double length)
{
    // 2000 gives whole kilometres and 1500 gives one decimal. Below 1 metre, two decimals are
    // shown.
    if (length >= 1000)
        return NumberFormat::FormatFixed(length / 1000, length >= 10000 || std::fmod(length, 1000) == 0 ? 0 : 1)
               + QStringLiteral(" km");
    return NumberFormat::FormatFixed(length, length >= 1 ? 0 : 2) + QStringLiteral(" m");
}

void TScaleBar::paintEvent(QPaintEvent *)
{
    const double perPixel = FCanvas->mapUnitsPerPixel();
    const double length = BarLength(perPixel, width() / 3);
    if (length <= 0)
        return;
    const int pixels = int(std::lround(length / perPixel));
    QPainter p(this);
    const int x = 8, y = height() - 6;
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(x, y, x + pixels, y);
    p.drawLine(x, y - 4, x, y);
    p.drawLine(x + pixels, y - 4, x + pixels, y);
    p.drawText(x + pixels + 6, y, BarText(length));
}
