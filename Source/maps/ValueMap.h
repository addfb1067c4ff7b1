#pragma once
// The three layers of the value map, made from the project's polygon shapefile: the value layer
// (named after the site factor) and the two label layers "Vegetatietypelabels" and
// "Indicatiewaarden". Every polygon is in each layer once, with the same geometry, in file order.

#include "KorvalenPolygonValues.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class IVectorReader;
class QgsVectorLayer;
class TProjectState;

extern const char *const TypeLabelLayerName;  // "Vegetatietypelabels"
extern const char *const ValueLabelLayerName; // "Indicatiewaarden"

struct TValueMapLayers
{
    std::unique_ptr<QgsVectorLayer> Value;
    std::unique_ptr<QgsVectorLayer> TypeLabels;
    std::unique_ptr<QgsVectorLayer> ValueLabels;
    TTypesWithoutValue TypesWithoutValue;
    int KeylessPolygons = 0; // polygons without a key in the key field or in "ID"
};

// Builds the layers for site factor `factor` in the given mode. The key of a polygon is the
// integer of its key field (an empty value counts as 0), else of its field "ID".
TValueMapLayers BuildValueMapLayers(const TProjectState &state, int factor, TCalcModus mode,
                                    IVectorReader &polygons);

// A polygon's key from its attribute value: whole numbers as they are, texts as read, anything
// else (empty, no number) 0.
qlonglong PolygonKey(const QVariant &value);
