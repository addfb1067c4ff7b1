#pragma once
// The three layers of the value map, made from the project's polygon shapefile: the value layer
// (named after the site factor) and the two label layers "Vegetatietypelabels" and
// "Indicatiewaarden". Every polygon is in each layer once, with the same geometry, in file order.

#include "KorvalenPolygonValues.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class IVectorReader;
class QgsVectorLayer;
class TProjectState;

extern const char *const TypeLabelLayerName;  // "Vegetatietypelabels"
extern const char *const ValueLabelLayerName; // "Indicatiewaarden"

class QgsGeometry;

// What the label layers show: per polygon, in file order, its geometry, its type codes and its
// value as labelled.
struct TLabelTexts
{
    QVector<QgsGeometry> Geometries;
    QStringList VegTypes;
    QStringList Values;
};

struct TValueMapLayers
{
    std::unique_ptr<QgsVectorLayer> Value;
    // The label layers come empty: they are off at first and most maps are never labelled, so
    // they are filled from Labels (FillLabelLayer) when they are first needed.
    std::unique_ptr<QgsVectorLayer> TypeLabels;
    std::unique_ptr<QgsVectorLayer> ValueLabels;
    std::shared_ptr<TLabelTexts> Labels;
    TTypesWithoutValue TypesWithoutValue;
    int KeylessPolygons = 0; // polygons without a key in the key field or in "ID"
};

// Builds the layers for site factor `factor` in the given mode. The key of a polygon is the
// integer of its key field (an empty value counts as 0), else of its field "ID".
TValueMapLayers BuildValueMapLayers(const TProjectState &state, int factor, TCalcModus mode,
                                    IVectorReader &polygons);

// Fills an empty label layer with one feature per polygon, the text in its one field.
void FillLabelLayer(QgsVectorLayer &layer, const QVector<QgsGeometry> &geometries, const QStringList &texts);

// A polygon's key from its attribute value: whole numbers as they are, texts as read, anything
// else (empty, no number) 0.
qlonglong PolygonKey(const QVariant &value);
