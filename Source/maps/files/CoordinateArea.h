#pragma once
// Where the points of a layer may lie: its coordinate system's area of use with a margin round
// it, in the system's own units. A point beyond it is no place on the map but a slip (metres
// written as millimetres, a digit too many, a stray vertex at 1e12), or a file read in a
// coordinate system it is not in.

#include <QString>

class OGRGeometry;
class OGRSpatialReference;

struct TCoordinateArea
{
    bool Valid = false; // false when the system states no area: every point is then inside
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    QString Name; // of the coordinate system, for messages

    bool Contains(double x, double y) const
    {
        return !Valid || (x >= XMin && x <= XMax && y >= YMin && y <= YMax); // false for NaN
    }
};

// The area of use of srs (of RD New when srs is nullptr: a file without a coordinate system is
// taken to be in it), x before y whatever the system's axis order, widened by half its own
// width and height on every side. Real maps reach past their system's area by tens of
// kilometres (a border region, a coast, an island group mapped in the national grid); RD New,
// about 280 by 330 km, then takes x from about -140 to 430 km and y from about 150 to 800 km.
TCoordinateArea AreaOfUse(const OGRSpatialReference *srs);

// A point of the geometry outside the area, in x and y; false when it has none.
bool PointOutside(const OGRGeometry &geometry, const TCoordinateArea &area, double &x, double &y);

// Why the geometry is no place on the map, as the reason in a message about its record: a point
// far outside the area, with where points may lie. Empty when it lies inside (or is empty).
QString OutsideArea(const OGRGeometry &geometry, const TCoordinateArea &area);
