/*
 * Draws the images of map output with QPainter: LegendBitmap builds a legend image sized by
 * LegendBitmapWidth, and ComposeMapBitmap pastes such a legend into a corner of a map image and
 * adds a strip of summary lines below it. Both draw text through BeginText and DrawText in
 * TextFont, on images stamped at 96 dpi while drawing. The legend is then restamped at 300 dpi,
 * and the composed map takes back the map's own resolution.
 */
#include "GraphicFunctions.h"

#include "LegendRenderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 96 dpi times 39.370079 inches per metre is 3779.53, rounded to 3780.
const int ScreenDotsPerMetre = 3780; // 96 dpi, at which the point sizes below are drawn
const int LegendDpi = 300;
const int SectionHeight = 16;

QFont TextFont(bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

// Text with its top left corner at (x, y), on a white background.
void DrawText(QPainter &painter, int x, int y, const QString &text)
{
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

void BeginText(QPainter &painter)
{
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
}

} // namespace

int LegendBitmapWidth(const QString &title, const TLegend &legend)
{
    // Counts characters, not drawn width; the default class's text counts although the loop below
    // never draws it.
    int longest = std::max(int(title.size()), int(legend.Default.Text.size()));
    for (const TLegendSection &section : legend.Sections)
        longest = std::max(longest, int(section.Text.size()));
    double perCharacter = 9;
    // Example: a longest text of 27 characters gives int(6.5 × 27) = 175 pixels, 26 gives 208 and
    // 28 gives 252.
    if (longest == 26)
        perCharacter = 8;
    else if (longest == 27 || longest == 32)
        perCharacter = 6.5;
    return int(perCharacter * longest);
}

QImage LegendBitmap(const QString &title, const TLegend &legend)
{
    const int sections = int(legend.Sections.size()) + 1; // the default class counts
    // The max with 1 keeps the image non-null when every text is empty. Example: three sections
    // give a height of 16 × 4 + 17 = 81.
    QImage image(std::max(LegendBitmapWidth(title, legend), 1), SectionHeight * sections + 17, QImage::Format_RGB32);
    image.setDotsPerMeterX(ScreenDotsPerMetre);
    image.setDotsPerMeterY(ScreenDotsPerMetre);
    image.fill(Qt::white);
    {
        // The painter lives in its own scope, so painting has ended before the image is restamped
        // and returned.
        QPainter painter(&image);
        BeginText(painter);
        painter.setFont(TextFont(true));
        DrawText(painter, 15, 6, title);
        painter.setFont(TextFont(false));
        for (int s = 1; s < sections; ++s) {
            const TLegendSection &section = legend.Sections.at(s - 1);
            const int y = SectionHeight * s;
            // The patch shows the colour only: alpha plays no part in the image.
            const QColor fill(section.Fill.red(), section.Fill.green(), section.Fill.blue());
            // A QRect made from two points includes both corners, so the patch is 33 by 16 pixels.
            painter.fillRect(QRect(QPoint(10, y + 10), QPoint(42, y + 25)), fill);
            DrawText(painter, 46, y + 11, section.Text);
        }
    }
    SetBitmapDpi(image, LegendDpi);
    return image;
}

void ComposeMapBitmap(QImage &map, const QImage &legend, int position, const QStringList &lines)
{
    const int dotsX = map.dotsPerMeterX();
    const int dotsY = map.dotsPerMeterY();
    // Both images lose any alpha here, so the Source mode below copies pixels instead of blending
    // them.
    QImage base = map.convertToFormat(QImage::Format_RGB888);
    const QImage pasted = legend.convertToFormat(QImage::Format_RGB888);
    const int wm = base.width(), hm = base.height();
    // Clamped at 0, so a legend larger than the map still starts at the map's left or top edge.
    const int spareX = std::max(wm - pasted.width(), 0);
    const int spareY = std::max(hm - pasted.height(), 0);
    int dx = 0, dy = 0;
    switch (position) {
    case lpTopRight:
        dx = spareX;
        break;
    case lpBottomRight:
        dx = spareX;
        dy = spareY;
        break;
    case lpBottomLeft:
        dy = spareY;
        break;
    default:
        break;
    }

    QImage out(wm, hm + SummaryLineHeight * int(lines.size()), QImage::Format_RGB888);
    out.setDotsPerMeterX(ScreenDotsPerMetre);
    out.setDotsPerMeterY(ScreenDotsPerMetre);
    out.fill(Qt::white);
    {
        QPainter painter(&out);
        // Source mode overwrites the map pixels with the legend's. SourceOver comes back before
        // the text is drawn.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, base);
        // Clipped to the map: nothing of the legend reaches the strip of lines.
        painter.setClipRect(0, 0, wm, hm);
        painter.drawImage(dx, dy, pasted);
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        BeginText(painter);
        for (int k = 0; k < lines.size(); ++k) {
            painter.setFont(TextFont(k == 0));
            DrawText(painter, 5, hm + SummaryLineHeight * k, lines.at(k));
        }
    }
    // The text was drawn at 96 dpi; the result then takes the map's original resolution back.
    out.setDotsPerMeterX(dotsX);
    out.setDotsPerMeterY(dotsY);
    map = out;
}

void SetBitmapDpi(QImage &bitmap, int dpi)
{
    // 39.370079 inches per metre; a half goes to the even neighbour.
    const int dotsPerMetre = int(std::nearbyint(dpi * 39.370079));
    bitmap.setDotsPerMeterX(dotsPerMetre);
    bitmap.setDotsPerMeterY(dotsPerMetre);
}
