#pragma once
// Finding the shape a click points at: the feature of a layer nearest to a map point within a
// distance (0 for a point inside a polygon), the lowest feature id among equally near ones.

class QgsFeature;
class QgsPointXY;
class QgsVectorLayer;
class QgsMapCanvas;

// How far from a click a shape is still found, in pixels.
constexpr double LocateTolerancePixels = 5;

// The nearest feature at most `distance` map units from the point; an invalid feature when none is.
QgsFeature LocateFeature(QgsVectorLayer &layer, const QgsPointXY &point, double distance);

// The same for a click at a map point of a canvas: within LocateTolerancePixels of its view.
QgsFeature LocateFeatureAt(QgsVectorLayer &layer, const QgsMapCanvas &canvas, const QgsPointXY &point);
