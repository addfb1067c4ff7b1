/*
 * Adds features to a layer of an existing GeoPackage through GDAL, all inside one transaction. The
 * constructor checks the file, the layer and the required fields, decides whether polygons must
 * become multipolygons and whether coordinates need transforming from the source EPSG code to the
 * layer's system, and only then starts the transaction. Add builds and inserts one feature per
 * call; Commit ends the transaction and closes the file, so Add belongs before Commit. An object
 * destroyed before a successful Commit rolls back every feature added.
 */
#include "OgrGeoPackage.h"

#include "GdalSupport.h"
#include "KorvalenError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

class TOgrGeoPackageLayer : public IGeoPackageLayer
{
public:
    TOgrGeoPackageLayer(const QString &path, const QString &layer, int sourceEpsg, const QStringList &requiredFields)
        : FPath(path)
    {
        TGdalErrors errors;
        if (!QFileInfo(path).isFile())
            throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' bestaat niet.").arg(Native(path)));
        // The list limits the open to the GPKG driver, so a file in another format is not opened
        // as one.
        const char *const drivers[] = {"GPKG", nullptr};
        FDataset.reset(GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers,
                                         nullptr, nullptr));
        if (!FDataset)
            throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' kan niet worden geopend om te schrijven%2")
                                     .arg(Native(path), errors.Suffix()));
        FLayer = FDataset->GetLayerByName(layer.toUtf8().constData());
        if (!FLayer)
            throw EKorvalenError(
                QStringLiteral("Het GeoPackage '%1' bevat geen kaartlaag '%2'.").arg(Native(path), layer));
        OGRFeatureDefn *defn = FLayer->GetLayerDefn();
        QStringList missing;
        for (const QString &name : requiredFields)
            if (defn->GetFieldIndex(name.toUtf8().constData()) < 0) // OGR ignores case here
                missing << name;
        if (!missing.isEmpty())
            throw EKorvalenError(QStringLiteral("De kaartlaag '%1' van '%2' mist het veld of de velden: %3")
                                     .arg(layer, Native(path), missing.join(QStringLiteral(", "))));
        // For a layer declared as multipolygon, Add wraps each polygon with forceToMultiPolygon
        // before storing it.
        FMulti = wkbFlatten(FLayer->GetGeomType()) == wkbMultiPolygon;
        // A layer without a spatial reference gets no transform: geometries go in with their
        // source coordinates unchanged. Traditional GIS order on both sides keeps x first, so axes
        // do not swap for geographic systems.
        if (const OGRSpatialReference *srs = FLayer->GetSpatialRef()) {
            OGRSpatialReference source;
            source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            if (source.importFromEPSG(sourceEpsg) != OGRERR_NONE)
                throw EKorvalenError(QStringLiteral("Het coördinatenstelsel EPSG:%1 is onbekend.").arg(sourceEpsg));
            const int layerEpsg = EpsgCodeOf(*srs);
            // Equal codes skip the transform: a source of EPSG:28992 written into a layer of
            // EPSG:28992 keeps its coordinates as they are.
            if (layerEpsg != sourceEpsg) {
                OGRSpatialReference target(*srs);
                target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
                FTransform.reset(OGRCreateCoordinateTransformation(&source, &target));
                if (!FTransform)
                    throw EKorvalenError(QStringLiteral("Er is geen omzetting naar het coördinatenstelsel van '%1'.")
                                             .arg(Native(path)));
            }
        }
        // The transaction starts after every check, so a throw above leaves nothing to roll back;
        // FInTransaction is set only once it has begun.
        if (FDataset->StartTransaction() != OGRERR_NONE)
            Fail(errors);
        FInTransaction = true;
    }

    ~TOgrGeoPackageLayer() override
    {
        // Reached when Commit never ran or failed, so every feature added is discarded.
        if (FInTransaction && FDataset) {
            TGdalErrors errors; // a failed rollback has nothing left to report to
            FDataset->RollbackTransaction();
        }
    }

    void Add(const QByteArray &wkb, const TFieldValues &values) override
    {
        TGdalErrors errors;
        OGRFeature feature(FLayer->GetLayerDefn());
        // Each name is looked up in the layer; an unknown one throws before this feature is
        // created. Null or invalid values become null, doubles stay real, Int and LongLong go in
        // as 64-bit integers, and anything else is written as its UTF-8 text.
        for (const auto &[name, value] : values) {
            const int i = feature.GetFieldIndex(name.toUtf8().constData());
            if (i < 0)
                throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' heeft geen veld '%2'.").arg(Native(FPath), name));
            // Only the fields named are set: the others keep the column defaults of the layer.
            if (!value.isValid() || value.isNull())
                feature.SetFieldNull(i);
            else if (value.type() == QVariant::Double)
                feature.SetField(i, value.toDouble());
            else if (value.type() == QVariant::Int || value.type() == QVariant::LongLong)
                feature.SetField(i, GIntBig(value.toLongLong()));
            else
                feature.SetField(i, value.toString().toUtf8().constData());
        }
        // An empty WKB leaves the feature without geometry.
        if (!wkb.isEmpty()) {
            std::unique_ptr<OGRGeometry> geometry = GeometryFromWkb(wkb, FPath);
            if (FTransform && geometry->transform(FTransform.get()) != OGRERR_NONE)
                throw EKorvalenError(
                    QStringLiteral("Een vlak kan niet naar het coördinatenstelsel van '%1' worden omgezet.").arg(Native(FPath)));
            // SetGeometryDirectly hands ownership to the feature; forceToMultiPolygon consumes the
            // geometry and returns its replacement.
            OGRGeometry *placed = geometry.release();
            if (FMulti)
                placed = OGRGeometryFactory::forceToMultiPolygon(placed);
            feature.SetGeometryDirectly(placed);
        }
        // On failure the transaction stays open and the destructor rolls it back.
        if (FLayer->CreateFeature(&feature) != OGRERR_NONE)
            Fail(errors);
    }

    void Commit() override
    {
        TGdalErrors errors;
        if (FDataset->CommitTransaction() != OGRERR_NONE)
            Fail(errors);
        // Cleared before closing so the destructor does not roll back a transaction already
        // committed.
        FInTransaction = false;
        FDataset.reset(); // closes the file
        // Errors raised while closing the file still fail the write, even after a successful
        // commit.
        if (errors.Failed())
            Fail(errors);
    }

private:
    [[noreturn]] void Fail(const TGdalErrors &errors)
    {
        throw EKorvalenError(QStringLiteral("'%1' kon niet worden geschreven%2").arg(Native(FPath), errors.Suffix()));
    }

    QString FPath;
    GDALDatasetUniquePtr FDataset;
    OGRLayer *FLayer = nullptr;
    bool FMulti = false;
    bool FInTransaction = false;
    std::unique_ptr<OGRCoordinateTransformation> FTransform;
};

} // namespace

std::unique_ptr<IGeoPackageLayer> OpenOgrGeoPackageLayer(const QString &path, const QString &layer, int sourceEpsg,
                                                          const QStringList &requiredFields)
{
    EnsureGdal();
    return std::make_unique<TOgrGeoPackageLayer>(path, layer, sourceEpsg, requiredFields);
}
