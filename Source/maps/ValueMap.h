#pragma once
// The three layers of the value map, made from the project's polygon shapefile: the value layer
// (named after the site factor) and the two label layers "Vegetatietypelabels" and
// "Indicatiewaarden". Every polygon is in each layer once, with the same geometry, in file order.
//
// The polygons are read once per shapefile (TMapPolygons); a map for another site factor or mode
// needs only new values (TValueMapContent), which the layers take in place (RewriteValueMapLayers)
// as long as their fields are wide enough for them.

#include "KorvalenPolygonValues.h"
#include "PolygonTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

#include <qgsfields.h>

class IVectorReader;
class QgsVectorLayer;
class TProjectState;

extern const char *const TypeLabelLayerName;  // "Vegetatietypelabels"
extern const char *const ValueLabelLayerName; // "Indicatiewaarden"

// The polygons of a shapefile as the value map uses them, in file order.
struct TMapPolygons
{
    std::shared_ptr<const TPolygonSet> Shapes;
    // The key of each polygon, as the value layer's ELMID holds it: the integer of its key field
    // (an empty value counts as 0), else of its field "ID"; null for a key no map element can
    // have.
    QVector<QVariant> KeyColumn;
    // The polygons without a key in the key field or in "ID" (an empty key, 0, or a key damaged
    // in the file), as "<record> (<what was found>)": "leeg", "0" or "'<text>', beschadigd", in
    // file order; they are on the map without a key.
    QStringList Keyless;
    // The key field asked for, when the file has neither it nor "ID": every polygon is keyless.
    QString MissingKeyField;
    // The polygons whose key no map element can have, as "<record> (<key>)", in file order;
    // they are on the map without a key and without a value.
    QStringList RefusedKeys;
    // The polygons whose geometry cannot be read, as "<record> (<key>): <reason>", in file
    // order; they are in the layers without geometry, and in Shapes->LeftOut.
    QStringList Unreadable;
    // The width of ELMID: the map's layout, or wider where a key needs it.
    int ElmIdWidth = 7;

    int Count() const { return KeyColumn.size(); }
};

// Reads every polygon of the file, with its key from the field keyField or "ID". A polygon whose
// geometry cannot be read (or is another record's, or lies far outside the map's coordinate
// system) stays, without geometry, and is listed in Unreadable; one whose key did not read whole
// stays without a key, listed in Keyless; a file that cannot be read to its end throws
// EKorvalenError (the reader's).
TMapPolygons ReadMapPolygons(const QString &keyField, IVectorReader &polygons);

// What the three layers show of the polygons for one site factor and mode: their columns, the
// fields that hold them, and the types without a value.
struct TValueMapContent
{
    TPolygonColumns Value;       // ELMID, VEGTYPE, EIV, PERC_TOT
    TPolygonColumns TypeLabels;  // VEGTYPE
    TPolygonColumns ValueLabels; // EIV as labelled
    // The fields of each layer, as wide as the map's layout or wider where a polygon needs it.
    QgsFields ValueFields;
    QgsFields TypeLabelFields;
    QgsFields ValueLabelFields;
    TTypesWithoutValue TypesWithoutValue;
};

// The polygons' values for site factor `factor` in the given mode. Throws EKorvalenError for a
// combined vegetation type among a polygon's elements, or when the layers' fields cannot be made.
TValueMapContent ComputeValueMapContent(const TProjectState &state, const TMapPolygons &polygons, int factor,
                                        TCalcModus mode);

struct TValueMapLayers
{
    std::unique_ptr<QgsVectorLayer> Value;
    std::unique_ptr<QgsVectorLayer> TypeLabels;
    std::unique_ptr<QgsVectorLayer> ValueLabels;
};

// New layers holding the content, the value layer named caption. Throws EKorvalenError when a
// layer cannot be made or cannot take every polygon.
TValueMapLayers BuildValueMapLayers(const QString &caption, const TMapPolygons &polygons,
                                    const TValueMapContent &content);

// Whether layers made by BuildValueMapLayers have the fields that new layers for the content
// would have, so that RewriteValueMapLayers gives the same layers as a new build.
bool ValueMapLayersFit(const QgsVectorLayer &value, const QgsVectorLayer &typeLabels,
                       const QgsVectorLayer &valueLabels, const TMapPolygons &polygons,
                       const TValueMapContent &content);

// Puts the content into layers made by BuildValueMapLayers for the same polygons and names the
// value layer caption. Throws EKorvalenError, changing nothing, when the layers were not made
// for these polygons or the content does not fit them.
void RewriteValueMapLayers(QgsVectorLayer &value, QgsVectorLayer &typeLabels, QgsVectorLayer &valueLabels,
                           const QString &caption, const TMapPolygons &polygons, const TValueMapContent &content);

// The one warning about the polygons in RefusedKeys; empty when there are none.
QString RefusedKeysWarning(const QStringList &refusedKeys);

// The one warning about the polygons in Keyless, naming the cause: the file has no key field
// (missingKeyField, see TMapPolygons::MissingKeyField), or their keys are empty, 0 or damaged;
// empty when there are none.
QString KeylessPolygonsWarning(const QStringList &keyless, const QString &missingKeyField = QString());

// The one warning about the polygons in Unreadable; empty when there are none.
QString UnreadablePolygonsWarning(const QString &shapefile, const QStringList &unreadable);

// The one warning after a layer of the value map was saved to path without the polygons
// leftOut (as TPolygonSet::LeftOut names them), which the damaged shapefile could not give;
// empty when there are none.
QString LeftOutOfSaveWarning(const QString &path, const QString &layerName, const QString &shapefile,
                             const QStringList &leftOut);
