#pragma once
// The placemarks of a KML file as a viewer sees them, read as the file streams by, for the
// read-back of the program's own KML files (see KmlWriter.h): each placemark's geometry counted
// and digested (its polygons, rings and vertices, see ShapeDigest.h) and how its polygons are
// filled. expat parses the file (a conforming parser: a file cut short or with broken markup is
// no KML file), and the coordinates are read as the program writes them (see KmlCoordinates.h).
// Only one placemark is held at a time, whatever the size of the file.

#include "ShapeDigest.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// How a placemark's polygons are filled when it says nothing of its own, KML's default: white.
constexpr char KmlDefaultFill[] = "ffffffff";

struct TKmlPlacemark
{
    // It holds a geometry element, even one without any vertex.
    bool HasGeometry = false;
    // Its polygons (lines, points) as parts, their rings and vertices, in file order.
    TShape Shape;
    // The colour of its PolyStyle as KML writes it ("aabbggrr", lower case), or empty when its
    // polygons are not filled (see KmlDefaultFill).
    QByteArray Fill;
    // The first coordinate that is no pair of degrees as the program writes them, as it stands in
    // the file; empty when there is none. It still counts as a vertex.
    QString BadCoordinate;
};

// Reads the KML file from device to its end, handing each placemark in file order to
// `placemark`. An empty text when the file is whole; otherwise why it is no whole KML file
// (Dutch, without the file's name).
QString ReadKmlPlacemarks(QIODevice &device, const std::function<void(const TKmlPlacemark &)> &placemark);
