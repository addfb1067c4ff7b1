#pragma once
// The bitmaps of the map images: the legend image of a layer's classes, a map with that legend
// pasted into one of its corners and summary lines below it, and the resolution stamp of an
// image. The map page and the comparison windows use them alike.
//
// Geometry is in pixels (x to the right, y down). Texts are drawn in Arial 8 pt as a screen of
// 96 dots per inch shows it (11 pixels high), whatever resolution the image is stamped with.

#include <QImage>
#include <QString>
#include <QStringList>

struct TLegend;

// Where the legend goes on the map image.
enum TLegendPosition : int {
    lpNone = 0,
    lpTopLeft = 1,
    lpTopRight = 2,
    lpBottomRight = 3,
    lpBottomLeft = 4,
};

// The pixel height of one summary line below the map.
constexpr int SummaryLineHeight = 15;

// The width of a legend image: L, the length in characters of the longest of the title and the
// class texts (the default class's included), times 9 pixels; 8 when L is 26, 6.5 when L is 27
// or 32, the integer part taken.
int LegendBitmapWidth(const QString &title, const TLegend &legend);

// The legend image of the classes: white, 32 bits per pixel, LegendBitmapWidth wide and 16 pixels
// per class (the default class counted) plus 17 high; the title in bold at (15, 6); for every
// class but the default, in order, a patch of its fill colour from (10, y + 10) to (43, y + 26)
// and its text at (46, y + 11), y being 16 times its number counted from 1. Stamped 300 dpi.
QImage LegendBitmap(const QString &title, const TLegend &legend);

// Pastes the legend over the map in the corner given by position (no blending), then adds a
// white strip of SummaryLineHeight pixels per line below the map with the lines at x 5, the
// first in bold. Both images become 24 bits per pixel. A legend larger than the map is cut off
// at the map's edges; its top left corner stays on the map.
void ComposeMapBitmap(QImage &map, const QImage &legend, int position, const QStringList &lines);

// Stamps the image with a resolution of dpi dots per inch, as whole pixels per metre (300 dpi:
// 11811).
void SetBitmapDpi(QImage &bitmap, int dpi);
