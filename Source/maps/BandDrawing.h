#pragma once
// Drawing a layer's polygons on several threads with exactly the picture that drawing them one
// after the other gives. On a large map the drawing itself (filling and outlining some hundred
// thousand polygons, smoothed) takes most of the time a map needs, and QGIS draws one layer on
// one thread.
//
// The picture is cut into bands of rows. A thread draws a band on a picture of the same size that
// holds the band's rows as they were before the layer: every polygon that reaches into the band,
// in the layer's order, with the same symbols, and then puts the band's rows into the picture.
// Each pixel thus goes through the same drawing operations in the same order as when one thread
// draws everything, so it gets the same value. A thread touches only the rows of its bands and
// what its polygons reach beyond them, so the threads cost little memory.

#include <qgsfeatureid.h>
#include <qgsfields.h>
#include <qgsgeometry.h>

#include <vector>

class QgsRenderContext;
class QgsSymbol;

class TBandDrawing
{
public:
    // One feature drawn with one of the symbols, as QgsSymbol::renderFeature takes it. Symbols
    // that can be drawn in bands read nothing of a feature but its geometry.
    struct TItem
    {
        QgsGeometry Geometry;
        QgsFeatureId Id = FID_NULL;
        int Symbol = 0;
        int Layer = -1;
        bool Selected = false;
        bool Marker = false;
    };

    // Fewer items are drawn one after the other: the threads would cost more than they save.
    static constexpr size_t MinimumItems = 2000;
    // The most threads one drawing takes, its caller's included; fewer when the process's
    // budget of processors (TExtraThreads) holds fewer.
    static constexpr int MostThreads = 8;

    // Whether the symbols (nullptr entries are never used) on this context can be drawn in bands:
    // plain fills and outlines that draw nothing beyond their outline's width, on a picture in
    // memory that the context's painter draws on without clipping, transformation or blending.
    static bool Possible(QgsRenderContext &context, const std::vector<QgsSymbol *> &symbols);

    // Draws the items in their order with symbols[item.Symbol], which were started on the context
    // with these fields, and returns true; returns false, having drawn nothing, when they cannot be
    // drawn in bands (too few, Possible is false, a feature in another coordinate system). What a
    // symbol throws while drawing is thrown again once every thread has stopped. When the drawing
    // is stopped meanwhile (Stopped), each thread ends at its next polygon and the picture is left
    // part drawn, as QGIS leaves a cancelled layer.
    static bool Draw(QgsRenderContext &context, const QgsFields &fields, const std::vector<QgsSymbol *> &symbols,
                     const std::vector<TItem> &items);

    // Whether the drawing on the context has been asked to stop: its flag, or its feedback
    // cancelled. The drawing threads ask it as QGIS's own drawing threads do.
    static bool Stopped(const QgsRenderContext &context);

    // Draws one item on the context, as the threads draw it.
    static void DrawOne(const TItem &item, QgsSymbol &symbol, QgsRenderContext &context);
};
