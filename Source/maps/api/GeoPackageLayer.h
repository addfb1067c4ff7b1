#pragma once
// Adding features to a layer of an existing GeoPackage (a template the program fills), without
// any GIS type in sight. The features go in through GDAL/OGR, never through plain SQLite: a
// GeoPackage's spatial-index triggers call functions that exist only inside GDAL, and a feature
// created through OGR takes the column defaults of the template for every field it does not set.

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Field values of one feature by field name (matched without regard to case). A double goes in
// as a real, an integer as an integer, a text as a text; the layer's own column type decides
// what is stored.
using TFieldValues = QVector<QPair<QString, QVariant>>;

class IGeoPackageLayer
{
public:
    virtual ~IGeoPackageLayer() = default;
    // One feature: its geometry as ISO WKB in the coordinate system given when the layer was
    // opened (transformed to the layer's own system and made a multipolygon when the layer
    // holds multipolygons), and the fields to set.
    virtual void Add(const QByteArray &wkb, const TFieldValues &values) = 0;
    // Stores every feature added and closes the file. A layer given up without Commit leaves the
    // file as it was.
    virtual void Commit() = 0;
};
