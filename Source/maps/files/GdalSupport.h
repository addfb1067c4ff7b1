#pragma once
// Small pieces shared by everything that calls GDAL/OGR directly: registering the drivers once,
// catching GDAL's error messages instead of letting them go to stderr, and coordinate systems.

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class OGRSpatialReference;
class OGRCoordinateTransformation;
class OGRGeometry;

// WGS84 in degrees, the system of every KML file.
constexpr int Wgs84Epsg = 4326;

// Registers GDAL's drivers once per process.
void EnsureGdal();

// While it lives, GDAL's messages are collected instead of printed: the last error is kept for
// the program's own message, and the warnings in order, for the one who made the scope to judge
// (a warning may say that a value was read only in part). A scope is made around one step (one
// record, one open), never for the program as a whole.
class TGdalErrors
{
public:
    TGdalErrors();
    ~TGdalErrors();
    TGdalErrors(const TGdalErrors &) = delete;
    TGdalErrors &operator=(const TGdalErrors &) = delete;

    bool Failed() const;
    QString LastMessage() const;
    // ": <last message>" when there is one, else "."; for ending a Dutch sentence.
    QString Suffix() const;
    // The messages below a failure, in the order they came, as GDAL wrote them.
    const QList<QByteArray> &Warnings() const { return FWarnings; }

private:
    bool FFailed = false;
    QString FMessage;
    QList<QByteArray> FWarnings;
    TGdalErrors *FOuter;
    friend void CollectGdalError(int level, const char *message);
};

// The EPSG code of a coordinate system, also for one written without its code (an ESRI .prj);
// 0 when none is found.
int EpsgCodeOf(const OGRSpatialReference &srs);

// The coordinate system of an EPSG code or, when that is 0, of a definition (WKT); nullptr when
// neither is given. Axes in GIS order (x east). Throws EKorvalenError when it cannot be read.
std::unique_ptr<OGRSpatialReference> SpatialReference(int epsg, const QString &wkt = QString());

// The transformation from srs to the EPSG code, or nullptr when srs already is that system.
// Throws EKorvalenError when there is none.
std::unique_ptr<OGRCoordinateTransformation> TransformationTo(const OGRSpatialReference &srs, int epsg);

// Where the points of a layer may lie, in its coordinate system's own units: the system's area
// of use, widened by a margin (see AreaOfUse). Valid is false when the system states none.
struct TCoordinateArea
{
    bool Valid = false;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    QString Name; // of the coordinate system, for messages

    bool Contains(double x, double y) const
    {
        return !Valid || (x >= XMin && x <= XMax && y >= YMin && y <= YMax); // false for NaN
    }
};

// The area of use of srs (of RD New when srs is nullptr: a file without a coordinate system is
// taken to be in it), x before y whatever the system's axis order.
TCoordinateArea AreaOfUse(const OGRSpatialReference *srs);

// The geometry of ISO WKB, to be written to path (named in the error when the WKB is invalid).
std::unique_ptr<OGRGeometry> GeometryFromWkb(const QByteArray &wkb, const QString &path);

// Area of a (multi)polygon in square map units; 0 for other geometries.
double AreaOf(const OGRGeometry &geometry);
