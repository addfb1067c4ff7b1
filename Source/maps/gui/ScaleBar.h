#pragma once
// A scale bar under a map canvas: a bar of a round length in metres or kilometres, redrawn when
// the view changes.
#include <QWidget>

class QgsMapCanvas;

class TScaleBar : public QWidget
{
    Q_OBJECT
public:
    TScaleBar(QgsMapCanvas *canvas, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The bar's length in map units and its text for a view of mapUnitsPerPixel, at most
    // maxPixels wide: 1, 2 or 5 times a power of ten.
    static double BarLength(double mapUnitsPerPixel, int maxPixels);
    static QString BarText(double length);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QgsMapCanvas *FCanvas;
};
