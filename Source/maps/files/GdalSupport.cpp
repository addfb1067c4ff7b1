/*
 * Wraps GDAL for the map code. A scoped collector hears GDAL's errors through GDAL's per-thread
 * handler stack. Drivers are registered once. Other helpers identify EPSG codes, build spatial
 * references and transformations in x-before-y order, parse WKB and measure surface areas.
 * Failures become EKorvalenError with Dutch messages.
 */
#include "GdalSupport.h"

#include "KorvalenError.h"
#include "VectorFile.h"

#include <QDir>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <mutex>

// The callback finds its scope through the handler's user data and ignores levels below warning.
// Warnings are gathered, while each error sets Failed and replaces the message, so the last error
// is kept.
void CPL_STDCALL TGdalErrors::Collect(CPLErr level, CPLErrorNum, const char *message)
{
    auto *errors = static_cast<TGdalErrors *>(CPLGetErrorHandlerUserData());
    if (!errors || level < CE_Warning)
        return;
    if (level == CE_Warning) {
        errors->FWarnings << QByteArray(message ? message : "");
        return;
    }
    errors->FFailed = true;
    errors->FMessage = QString::fromUtf8(message).trimmed();
}

void EnsureGdal()
{
    static std::once_flag once;
    // call_once registers the drivers a single time even when first uses come from several threads
    // at once.
    std::call_once(once, [] { GDALAllRegister(); });
}

TGdalErrors::TGdalErrors()
{
    // GDAL's handlers are a stack per thread: the innermost scope hears what is said inside it.
    CPLPushErrorHandlerEx(Collect, this);
}

TGdalErrors::~TGdalErrors()
{
    CPLPopErrorHandler();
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
    // Gives ": " and the message, or "." when no error was heard, so it can follow a sentence
    // directly.
    return FMessage.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + FMessage;
}

int EpsgCodeOf(const OGRSpatialReference &srs)
{
    // Works on a copy because AutoIdentifyEPSG changes the object it runs on.
    OGRSpatialReference copy(srs);
    if (copy.AutoIdentifyEPSG() == OGRERR_NONE)
        if (const char *code = copy.GetAuthorityCode(nullptr))
            return atoi(code);
    int count = 0;
    int *confidence = nullptr;
    OGRSpatialReferenceH *matches = srs.FindMatches(nullptr, &count, &confidence);
    int epsg = 0;
    // Only the best match counts, and only at 70% confidence or more with EPSG as its authority;
    // otherwise the result is 0.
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
    // The EPSG code wins over the WKT. Neither given gives nullptr; a code or WKT that cannot be
    // read throws.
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
    // Returns nullptr when no transformation is needed (the same system, or one identified as
    // epsg), so callers treat null as leaving coordinates unchanged.
    if (source.IsSame(target.get()) || EpsgCodeOf(source) == epsg)
        return nullptr;
    std::unique_ptr<OGRCoordinateTransformation> transform(OGRCreateCoordinateTransformation(&source, target.get()));
    if (!transform)
        throw EKorvalenError(QStringLiteral("Er is geen omzetting naar EPSG:%1 bekend.").arg(epsg));
    return transform;
}

std::unique_ptr<OGRGeometry> GeometryFromWkb(const QByteArray &wkb, const QString &path)
{
    OGRGeometry *geometry = nullptr;
    if (OGRGeometryFactory::createFromWkb(wkb.constData(), nullptr, &geometry, wkb.size()) != OGRERR_NONE)
        throw EKorvalenError(QStringLiteral("Een ongeldige geometrie kan niet naar '%1' worden geschreven.")
                                 .arg(QDir::toNativeSeparators(path)));
    // The geometry the factory made is handed over to the caller; invalid WKB throws, naming path.
    return std::unique_ptr<OGRGeometry>(geometry);
}

double AreaOf(const OGRGeometry &geometry)
{
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
        // The const_cast is needed because the C call takes a non-const handle. Every other
        // geometry type gives 0.
        return OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry *>(&geometry)));
    default:
        return 0;
    }
}
