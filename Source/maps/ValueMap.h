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
#include <optional>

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
    // The polygons whose key no map element can have, as "<position in the file> (<key>)", in
    // file order; they are on the map without a key and without a value.
    QStringList RefusedKeys;
};

// Builds the layers for site factor `factor` in the given mode. The key of a polygon is the
// integer of its key field (an empty value counts as 0), else of its field "ID". The text fields
// are as wide as their longest text, so that every polygon fits, whatever its type codes.
// Throws EKorvalenError when a layer cannot take every polygon.
TValueMapLayers BuildValueMapLayers(const TProjectState &state, int factor, TCalcModus mode,
                                    IVectorReader &polygons);

// The one warning about the polygons in RefusedKeys; empty when there are none.
QString RefusedKeysWarning(const QStringList &refusedKeys);

// Fills an empty label layer with one feature per polygon, the text in its one field; throws
// EKorvalenError, leaving the layer empty, when it cannot take them all.
void FillLabelLayer(QgsVectorLayer &layer, const QVector<QgsGeometry> &geometries, const QStringList &texts);

// A polygon's key from its attribute value: 0 for an empty value; a whole number (an integer, a
// real without fraction, a text of digits) when it lies in the range of the element ids; no key
// at all (nullopt) for anything else, which no map element can match.
std::optional<int> PolygonKey(const QVariant &value);
