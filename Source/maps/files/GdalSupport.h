#pragma once
// Small pieces shared by everything that calls GDAL/OGR directly: registering the drivers once,
// catching GDAL's error messages instead of letting them go to stderr, and coordinate systems
// (where their points may lie: CoordinateArea.h).

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include <cpl_error.h>

class OGRSpatialReference;
class OGRCoordinateTransformation;
class OGRGeometry;

// WGS84 in degrees, the system of every KML file.
constexpr int Wgs84Epsg = 4326;

// Registers GDAL's drivers once per process.
void EnsureGdal();

// While it lives, GDAL's messages are collected instead of printed: the last error is kept for
// the program's own message, and the warnings in order. Nothing is decided on their wording,
// which changes between versions and with GDAL's configuration: what a file holds is checked
// on the file itself. A scope is made around one step (one record, one open), never for the
// program as a whole.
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
    // GDAL's handler: the scope it reports to comes with it as the handler's own data.
    static void CPL_STDCALL Collect(CPLErr level, CPLErrorNum number, const char *message);

    bool FFailed = false;
    QString FMessage;
    QList<QByteArray> FWarnings;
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

// The geometry of ISO WKB, to be written to path (named in the error when the WKB is invalid).
std::unique_ptr<OGRGeometry> GeometryFromWkb(const QByteArray &wkb, const QString &path);

// Area of a (multi)polygon in square map units; 0 for other geometries.
double AreaOf(const OGRGeometry &geometry);
