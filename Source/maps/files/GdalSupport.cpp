#include "GdalSupport.h"

#include "KorvalenError.h"
#include "VectorFile.h"

#include <QDir>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>

void CollectGdalError(int level, const char *message);

namespace {

thread_local TGdalErrors *Current = nullptr;

void CPL_STDCALL Collect(CPLErr level, CPLErrorNum, const char *message)
{
    CollectGdalError(int(level), message);
}

} // namespace

void CollectGdalError(int level, const char *message)
{
    if (!Current || level < CE_Warning)
        return;
    if (level == CE_Warning) {
        // The bytes as GDAL wrote them: a warning about a value quotes the file's own text.
        Current->FWarnings << QByteArray(message ? message : "");
        return;
    }
    Current->FFailed = true;
    Current->FMessage = QString::fromUtf8(message).trimmed();
}

void EnsureGdal()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

TGdalErrors::TGdalErrors()
    : FOuter(Current)
{
    Current = this;
    CPLPushErrorHandler(Collect);
}

TGdalErrors::~TGdalErrors()
{
    CPLPopErrorHandler();
    Current = FOuter;
}

bool TGdalErrors::Failed() const
{
    return FFailed;
}

QString TGdalErrors::LastMessage() const
{
    return FMessage;
}

QString TGdalErrors::Suffix() const
{
    return FMessage.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + FMessage;
}

int EpsgCodeOf(const OGRSpatialReference &srs)
{
    OGRSpatialReference copy(srs);
    if (copy.AutoIdentifyEPSG() == OGRERR_NONE)
        if (const char *code = copy.GetAuthorityCode(nullptr))
            return atoi(code);
    int count = 0;
    int *confidence = nullptr;
    OGRSpatialReferenceH *matches = srs.FindMatches(nullptr, &count, &confidence);
    int epsg = 0;
    if (matches && count > 0 && confidence[0] >= 70) {
        auto *match = OGRSpatialReference::FromHandle(matches[0]);
        if (const char *name = match->GetAuthorityName(nullptr))
            if (QString::fromLatin1(name) == QLatin1String("EPSG"))
                if (const char *code = match->GetAuthorityCode(nullptr))
                    epsg = atoi(code);
    }
    OSRFreeSRSArray(matches);
    CPLFree(confidence);
    return epsg;
}

std::unique_ptr<OGRSpatialReference> SpatialReference(int epsg, const QString &wkt)
{
    if (epsg == 0 && wkt.isEmpty())
        return nullptr;
    auto srs = std::make_unique<OGRSpatialReference>();
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (epsg != 0) {
        if (srs->importFromEPSG(epsg) != OGRERR_NONE)
            throw EKorvalenError(QStringLiteral("Het coördinatenstelsel EPSG:%1 is onbekend.").arg(epsg));
    } else if (srs->importFromWkt(wkt.toUtf8().constData()) != OGRERR_NONE) {
        throw EKorvalenError(QStringLiteral("De beschrijving van het coördinatenstelsel is onleesbaar: %1").arg(wkt));
    }
    return srs;
}

std::unique_ptr<OGRCoordinateTransformation> TransformationTo(const OGRSpatialReference &srs, int epsg)
{
    const std::unique_ptr<OGRSpatialReference> target = SpatialReference(epsg);
    OGRSpatialReference source(srs);
    source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (source.IsSame(target.get()) || EpsgCodeOf(source) == epsg)
        return nullptr;
    std::unique_ptr<OGRCoordinateTransformation> transform(OGRCreateCoordinateTransformation(&source, target.get()));
    if (!transform)
        throw EKorvalenError(QStringLiteral("Er is geen omzetting naar EPSG:%1 bekend.").arg(epsg));
    return transform;
}

namespace {

TCoordinateArea ComputeAreaOfUse(const OGRSpatialReference *srs)
{
    OGRSpatialReference rdNew;
    if (!srs) {
        if (rdNew.importFromEPSG(RdNewEpsg) != OGRERR_NONE)
            return {};
        srs = &rdNew;
    }
    double west = 0, south = 0, east = 0, north = 0;
    const char *areaName = nullptr;
    if (!srs->GetAreaOfUse(&west, &south, &east, &north, &areaName)) {
        // A system written without its code (an ESRI .prj) states its area through the code.
        OGRSpatialReference identified;
        const int epsg = EpsgCodeOf(*srs);
        if (epsg == 0 || identified.importFromEPSG(epsg) != OGRERR_NONE
            || !identified.GetAreaOfUse(&west, &south, &east, &north, &areaName))
            return {};
    }
    if (west > east) { // across the antimeridian
        west = -180;
        east = 180;
    }
    OGRSpatialReference degrees;
    if (degrees.importFromEPSG(4326) != OGRERR_NONE)
        return {};
    degrees.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference own(*srs);
    own.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const std::unique_ptr<OGRCoordinateTransformation> toOwn(OGRCreateCoordinateTransformation(&degrees, &own));
    TCoordinateArea area;
    if (!toOwn
        || !toOwn->TransformBounds(west, south, east, north, &area.XMin, &area.YMin, &area.XMax, &area.YMax, 21)
        || !std::isfinite(area.XMin) || !std::isfinite(area.YMin) || !std::isfinite(area.XMax)
        || !std::isfinite(area.YMax))
        return {};
    // The margin: the area's own width and height on every side. Real maps reach past their
    // system's area of use (a border region, a coast, an island group mapped in the national
    // grid), by tens of kilometres for RD New, whose area is about 280 by 330 km; a slip reaches
    // far further: metres written as millimetres or centimetres, a digit too many, a stray vertex
    // at 1e12. With this margin RD New takes x from about -280 to 570 km and y from about -20 to
    // 970 km.
    const double width = area.XMax - area.XMin, height = area.YMax - area.YMin;
    area.XMin -= width;
    area.XMax += width;
    area.YMin -= height;
    area.YMax += height;
    area.Name = QString::fromUtf8(srs->GetName() ? srs->GetName() : "");
    area.Valid = true;
    return area;
}

} // namespace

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

std::unique_ptr<OGRGeometry> GeometryFromWkb(const QByteArray &wkb, const QString &path)
{
    OGRGeometry *geometry = nullptr;
    if (OGRGeometryFactory::createFromWkb(wkb.constData(), nullptr, &geometry, wkb.size()) != OGRERR_NONE)
        throw EKorvalenError(QStringLiteral("Een ongeldige geometrie kan niet naar '%1' worden geschreven.")
                                 .arg(QDir::toNativeSeparators(path)));
    return std::unique_ptr<OGRGeometry>(geometry);
}

double AreaOf(const OGRGeometry &geometry)
{
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
        return OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry *>(&geometry)));
    default:
        return 0;
    }
}
