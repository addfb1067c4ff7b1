/*
 * Finds the feature a click points at: a rectangle query around the point narrows the candidates,
 * and each is then measured by its exact distance to the point.
 */
#include "FeatureLocate.h"

#include <qgsfeatureiterator.h>
#include <qgsgeometry.h>
#include <qgsmapcanvas.h>
#include <qgsvectorlayer.h>

QgsFeature LocateFeature(QgsVectorLayer &layer, const QgsPointXY &point, double distance)
{
    const QgsGeometry clicked = QgsGeometry::fromPointXY(point);
    const QgsRectangle near(point.x() - distance, point.y() - distance, point.x() + distance, point.y() + distance);
    QgsFeatureIterator it = layer.getFeatures(QgsFeatureRequest().setFilterRect(near));
    QgsFeature feature, found;
    double best = distance;
    while (it.nextFeature(feature)) {
        const double d = feature.geometry().distance(clicked);
        // A negative distance (the geometry's distance cannot be measured) is skipped, as is
        // anything farther than the best so far.
        if (d < 0 || d > best)
            continue;
        // On a tie, the lower id wins, whatever order the iterator hands features out in.
        if (found.isValid() && d == best && feature.id() > found.id())
            continue;
        best = d;
        found = feature;
    }
    return found;
}

QgsFeature LocateFeatureAt(QgsVectorLayer &layer, const QgsMapCanvas &canvas, const QgsPointXY &point)
{
    const QgsPointXY inLayer = canvas.mapSettings().mapToLayerCoordinates(&layer, point);
    // Pixels become map units at the canvas's present scale: 5 pixels at 2 units per pixel is 10.
    return LocateFeature(layer, inLayer, LocateTolerancePixels * canvas.mapUnitsPerPixel());
}
