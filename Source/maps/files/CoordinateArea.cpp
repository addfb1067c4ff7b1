/*
 * Finds the area of use a coordinate system states in degrees, brings it into the system's own x
 * and y, and widens it so points slightly beyond still fit. The result is cached per system by its
 * WKT. PointOutside walks a geometry's vertices for the first that lies outside. OutsideArea first
 * tests the geometry's box against the area, then looks for such a vertex to name in a Dutch
 * message.
 */
#include "CoordinateArea.h"

#include "GdalSupport.h"
#include "NumberFormat.h"
#include "VectorFile.h"

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

TCoordinateArea ComputeAreaOfUse(const OGRSpatialReference *srs)
{
    // Declared outside the branch so that srs may keep pointing at it.
    OGRSpatialReference rdNew;
    if (!srs) {
        if (rdNew.importFromEPSG(RdNewEpsg) != OGRERR_NONE)
            return {};
        srs = &rdNew;
    }
    double west = 0, south = 0, east = 0, north = 0;
    const char *areaName = nullptr;
    // When the system itself states no area, the area of its identified EPSG code is used; no code
    // gives an invalid area.
    if (!srs->GetAreaOfUse(&west, &south, &east, &north, &areaName)) {
        // A system written without its code (an ESRI .prj) states its area through the code.
        OGRSpatialReference identified;
        const int epsg = EpsgCodeOf(*srs);
        if (epsg == 0 || identified.importFromEPSG(epsg) != OGRERR_NONE
            || !identified.GetAreaOfUse(&west, &south, &east, &north, &areaName))
            return {};
    }
    // West beyond east means the bounds cross the antimeridian; the whole longitude range is taken
    // instead.
    if (west > east) { // across the antimeridian
        west = -180;
        east = 180;
    }
    OGRSpatialReference degrees;
    if (degrees.importFromEPSG(Wgs84Epsg) != OGRERR_NONE)
        return {};
    // Traditional order on both sides makes longitude x in degrees and easting x in the own
    // system, whatever axis order the definitions declare.
    degrees.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference own(*srs);
    own.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const std::unique_ptr<OGRCoordinateTransformation> toOwn(OGRCreateCoordinateTransformation(&degrees, &own));
    TCoordinateArea area;
    // The 21 points densify each edge, since a straight edge in degrees bends once projected. Any
    // failed or non-finite result leaves the area invalid, so every point counts as inside.
    if (!toOwn
        || !toOwn->TransformBounds(west, south, east, north, &area.XMin, &area.YMin, &area.XMax, &area.YMax, 21)
        || !std::isfinite(area.XMin) || !std::isfinite(area.YMin) || !std::isfinite(area.XMax)
        || !std::isfinite(area.YMax))
        return {};
    // Half the width and height is added on each side, tripling the box. For example, x from 0 to
    // 100 becomes -50 to 150.
    const double width = area.XMax - area.XMin, height = area.YMax - area.YMin;
    area.XMin -= width / 2;
    area.XMax += width / 2;
    area.YMin -= height / 2;
    area.YMax += height / 2;
    area.Name = QString::fromUtf8(srs->GetName() ? srs->GetName() : "");
    area.Valid = true;
    return area;
}

} // namespace

// A null srs uses the empty key, which holds RD New's area. An srs whose WKT cannot be exported is
// computed on every call and never cached, so it cannot take that entry. The computation runs
// under the lock, so concurrent callers compute each system once.
TCoordinateArea AreaOfUse(const OGRSpatialReference *srs)
{
    // Looking the area up and transforming it takes tens of milliseconds, more than reading a map
    // of hundreds of polygons: each coordinate system is done once.
    static std::mutex mutex;
    static std::map<std::string, TCoordinateArea> areas;
    std::string key;
    if (srs) {
        char *wkt = nullptr;
        if (srs->exportToWkt(&wkt) == OGRERR_NONE && wkt)
            key = wkt;
        CPLFree(wkt);
        if (key.empty())
            return ComputeAreaOfUse(srs);
    }
    const std::lock_guard<std::mutex> lock(mutex);
    auto known = areas.find(key);
    if (known == areas.end())
        known = areas.emplace(key, ComputeAreaOfUse(srs)).first;
    return known->second;
}

// Reports the first vertex outside in iteration order and leaves x and y at it.
bool PointOutside(const OGRGeometry &geometry, const TCoordinateArea &area, double &x, double &y)
{
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbPoint) {
        const OGRPoint *point = geometry.toPoint();
        x = point->getX();
        y = point->getY();
        return !area.Contains(x, y);
    }
    // The custom deleter frees the iterator through GDAL's own destroy.
    if (OGR_GT_IsCurve(type)) {
        std::unique_ptr<OGRPointIterator, void (*)(OGRPointIterator *)> points(geometry.toCurve()->getPointIterator(),
                                                                              OGRPointIterator::destroy);
        OGRPoint point;
        while (points && points->getNextPoint(&point))
            if (!area.Contains(point.getX(), point.getY())) {
                x = point.getX();
                y = point.getY();
                return true;
            }
        return false;
    }
    // Every ring of a polygon is checked, the holes included.
    if (OGR_GT_IsSubClassOf(type, wkbCurvePolygon)) {
        for (const OGRCurve *ring : *geometry.toCurvePolygon())
            if (PointOutside(*ring, area, x, y))
                return true;
        return false;
    }
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry *part : *geometry.toGeometryCollection())
            if (PointOutside(*part, area, x, y))
                return true;
        return false;
    }
    // Any other kind: the corner of its box that lies outside.
    OGREnvelope box;
    // Reports the low corner when it is outside, otherwise the high one; true when either corner
    // is outside.
    geometry.getEnvelope(&box);
    const bool lowInside = area.Contains(box.MinX, box.MinY);
    x = lowInside ? box.MaxX : box.MinX;
    y = lowInside ? box.MaxY : box.MinY;
    return !lowInside || !area.Contains(box.MaxX, box.MaxY);
}

QString OutsideArea(const OGRGeometry &geometry, const TCoordinateArea &area)
{
    // An invalid area or an empty geometry is never reported.
    if (!area.Valid || geometry.IsEmpty())
        return QString();
    OGREnvelope box;
    geometry.getEnvelope(&box);
    // Both corners inside means every vertex is inside, which avoids walking the vertices.
    if (area.Contains(box.MinX, box.MinY) && area.Contains(box.MaxX, box.MaxY))
        return QString();
    double x = 0, y = 0;
    // The box can reach outside where no vertex does (the bulge of an arc), so the vertices
    // decide.
    if (!PointOutside(geometry, area, x, y))
        return QString();
    using NumberFormat::FormatShort;
    // The point is given as found, and the bounds rounded to whole units.
    return QStringLiteral("de vorm heeft een punt ver buiten het gebied van %1 (x = %2, y = %3; verwacht x van %4 tot %5 "
                          "en y van %6 tot %7)")
        .arg(area.Name.isEmpty() ? QStringLiteral("het coördinatenstelsel") : area.Name, FormatShort(x), FormatShort(y),
             FormatShort(std::round(area.XMin)), FormatShort(std::round(area.XMax)), FormatShort(std::round(area.YMin)),
             FormatShort(std::round(area.YMax)));
}
