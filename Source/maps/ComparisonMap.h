#pragma once
// One result map of the QVX-tool as the map comparison reads it: its polygons in feature-id
// order, each with its geometry, its four type texts and its value of every site factor
// (-9999: no value). Fields are found without regard to case ("loctype", "PH").
//
// A point belongs to the polygon with the lowest feature id that holds it in its interior: a
// point on an outline is in no polygon, and overlapping polygons give the same answer whatever
// order a library would enumerate them in.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qgsgeometry.h>
#include <qgsrectangle.h>

#include <memory>
#include <vector>

class QgsGeometryEngine;
class QgsSpatialIndex;

struct TComparisonPolygon
{
    qint64 Fid = -1;
    qint64 Record = 0; // its record in the file, counted from 1 as messages name it
    QByteArray Wkb; // the geometry as read (ISO WKB)
    QgsRectangle Box;
    QString LocType;     // "LOCTYPE"
    QString LocTypeName; // "LOCTYPENAM"
    QString LanType;     // "LANTYPE"
    QString LanTypeName; // "LANTYPENAM"
    // Per site factor in list order; NaN where the field holds no number.
    std::vector<double> Values;
    // The first factor whose field holds no number, -1 when every one does.
    int NoNumber = -1;
    // At least one value differs from -9999.
    bool HasValue = false;
    // The outline as plain coordinates, for the grid scan: rings [RingStart[r], RingStart[r+1])
    // of X and Y, each ring closed (its last point repeats its first).
    std::vector<double> X, Y;
    std::vector<int> RingStart;
};

class TComparisonMap
{
public:
    // Reads a polygon shapefile; factorFields are the site factors' field names in list order.
    // Throws EKorvalenError naming the file when it cannot be read, is damaged, lacks a factor
    // field or holds a polygon without area (naming the polygon's record, from 1).
    static std::shared_ptr<TComparisonMap> Load(const QString &path, const QStringList &factorFields);
    ~TComparisonMap();

    QString Path() const { return FPath; }
    const QStringList &FactorFields() const { return FFactorFields; }
    int Count() const { return int(FPolygons.size()); }
    const TComparisonPolygon &Polygon(int i) const { return FPolygons[size_t(i)]; }
    // The union of the polygons' boxes; a null rectangle for a map without polygons.
    QgsRectangle Extent() const { return FExtent; }

    // Whether polygon i holds the point in its interior, decided exactly (GEOS).
    bool Contains(int i, double x, double y) const;
    // The polygon of the lowest feature id that holds the point; -1 when none does.
    int PolygonAt(double x, double y) const;
    // Polygon i's values may be used: throws EKorvalenError when one of its factor fields holds
    // no number.
    void CheckNumbers(int i) const;

    // The map at one point, the point taken to one decimal: the polygon (-1 for none) and whether
    // it has a value of at least one factor. Throws as CheckNumbers for a polygon hit.
    bool GetPointValues(double x, double y, int &polygon) const;

private:
    TComparisonMap() = default;

    QString FPath;
    QStringList FFactorFields;
    std::vector<TComparisonPolygon> FPolygons;
    QgsRectangle FExtent;
    // Made on first use: most scans never need them.
    mutable std::vector<QgsGeometry> FGeometries;
    mutable std::vector<std::unique_ptr<QgsGeometryEngine>> FEngines;
    mutable std::unique_ptr<QgsSpatialIndex> FIndex;
};
