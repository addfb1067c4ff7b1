#pragma once
// Layers whose features live in the program's own arrays: one geometry per polygon, shared by all
// layers made on the same polygons, and one value per field and polygon. The value map keeps its
// polygons between site factors and modes and changes only its values, so its layers must take
// new values without being emptied and filled again (on a large map that costs more than the
// drawing): a table takes a whole new set of columns at once, and a drawing or a reading that is
// under way keeps the set it started with.
//
// QGIS makes a layer's data provider itself, from a provider key and a source text. These layers
// have a provider key of their own; their source names the table they show, which lives as long
// as a layer or a reading uses it.

#include <QString>
#include <QVariant>
#include <QVector>

#include <qgsfields.h>
#include <qgsgeometry.h>
#include <qgsrectangle.h>

#include <map>
#include <memory>
#include <mutex>

class QgsVectorLayer;

// The polygons a table shows, in their order: feature i has id i + 1.
struct TPolygonSet
{
    QVector<QgsGeometry> Geometries;
    // The polygons left out as damaged, by their place in Geometries, each as the value map names
    // it: "<record> (<key>): <reason>". They have no geometry, and a file the layer is saved to
    // does not have them. Any other polygon without geometry is a record without geometry by
    // design (a null shape), saved as such.
    std::map<int, QString> LeftOut;
    // The file the polygons were read from.
    QString Source;
    QVector<QgsRectangle> Boxes; // each geometry's bounding box
    QgsRectangle Extent;         // of all of them; null when there are none

    int Count() const { return Geometries.size(); }
    // Boxes and Extent from the geometries.
    void Measure();
};

// One value per polygon for every field, fields in the table's order.
using TPolygonColumns = QVector<QVector<QVariant>>;

class TPolygonTable
{
public:
    // A table with these fields, its polygons in the coordinate system EPSG epsg.
    TPolygonTable(const QgsFields &fields, int epsg);

    const QgsFields &Fields() const { return FFields; }
    int Epsg() const { return FEpsg; }

    // Whether the table can show these polygons with these values: one column per field, one value
    // per polygon in each.
    bool Takes(const TPolygonSet *polygons, const TPolygonColumns &columns) const;
    // Shows these polygons with these values from now on. Throws EKorvalenError, naming the layer
    // and leaving the table as it was, unless it Takes them, so that a table never shows part of
    // its polygons or values.
    void SetContent(std::shared_ptr<const TPolygonSet> polygons, TPolygonColumns columns, const QString &layerName);

    // What the table holds now.
    struct TContent
    {
        std::shared_ptr<const TPolygonSet> Polygons;
        std::shared_ptr<const TPolygonColumns> Columns;
    };
    TContent Content() const;
    int Count() const;

    // A new layer of that name on the table; throws EKorvalenError when QGIS does not take it.
    static std::unique_ptr<QgsVectorLayer> MakeLayer(const std::shared_ptr<TPolygonTable> &table, const QString &name);
    // The table a layer made by MakeLayer shows; nullptr for any other layer.
    static std::shared_ptr<TPolygonTable> Of(const QgsVectorLayer *layer);

private:
    QgsFields FFields;
    int FEpsg;
    mutable std::mutex FMutex; // readers may be drawing threads
    TContent FContent;
};
