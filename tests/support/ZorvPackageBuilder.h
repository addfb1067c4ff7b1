/*
 * Builds mapping-service GeoPackages from plain structs and reads files back as bytes. A TPackage
 * lists polygons, recordings, national types, recorded species and per-polygon types, and
 * WriteGeoPackage turns each list into the rows of one table. Polygons are given as WKT in RD New
 * and reprojected when the package asks for another coordinate system. The two flags leave out the
 * package table or the polygon layer, so a package can lack a table the reader expects.
 */
#pragma once
// Builds mapping packages of the ZORV mapping service (GeoPackages with the six tables the
// project dialog reads) through GDAL/OGR, and zip files around them with libzip: good packages
// for the demo data and bad ones for the tests. Only for programs that link GDAL (the map tests,
// the demo-data generator).

#include "ZipFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ZorvPackageBuilder {

// One polygon of the VegetatieVlak layer; its fields fill the identificatie and veldSituatieDatum
// columns and the geometry.
struct TVlak
{
    QString Identificatie;      // "ElmID-v123"
    QString Wkt;                // polygon in RD New (EPSG:28992)
    QString VeldSituatieDatum;  // ISO date-time text, "" for none
};

struct TOpname
{
    QString Identificatie;      // "Opname-17"
    QString VegetatieTypeLokaal;
};

// One row of VegetatieTypeLandelijk; Opname is written to vegetatieOpnameIdentificatie and so
// refers to a TOpname by its Identificatie.
struct TTypeLandelijk
{
    QString Opname;
    QString Syntaxon;
};

// One row of VegetatieOpnameSoort; the four texts go to the columns in the order declared, Opname
// again naming a recording by its Identificatie.
struct TOpnameSoort
{
    QString Opname;
    QString Stratum;
    QString SoortCode;
    QString Abundantie;
};

struct TTypeInVlak
{
    QString Vlak;               // the polygon's identificatie
    QString TypeLokaal;
    int Bedekking = 0;          // per cent
    QString TypeLokaalNaam;
    QString Syntaxon;
    QString WetNaam;
    QString NedNaam;
};

struct TPackage
{
    // The coordinate system the polygons are stored in (transformed from RD New); 0: none.
    int Epsg = 28992;
    // False leaves out the VegetatieKarteringPackage table with its single row.
    bool WithKarteringPackage = true;
    // False leaves out the VegetatieVlak layer, and Vlakken and Epsg are then ignored.
    bool WithVlakLayer = true;
    std::vector<TVlak> Vlakken;
    std::vector<TOpname> Opnamen;
    std::vector<TTypeLandelijk> Landelijk;
    std::vector<TOpnameSoort> Soorten;
    std::vector<TTypeInVlak> TypenInVlakken;
};

inline std::string Utf8(const QString &text) { return text.toUtf8().toStdString(); }

inline OGRLayer *AttributeTable(GDALDataset &dataset, const char *name, const std::vector<std::pair<const char *, OGRFieldType>> &fields)
{
    // wkbNone makes a table without geometry. The fields are created in the given order, which is
    // the order AddRow fills them by index; a failing CreateField is not reported.
    OGRLayer *layer = dataset.CreateLayer(name, nullptr, wkbNone, nullptr);
    if (!layer)
        throw std::runtime_error(std::string("cannot create ") + name);
    for (const auto &[field, type] : fields) {
        OGRFieldDefn defn(field, type);
        layer->CreateField(&defn);
    }
    return layer;
}

// Fills the fields by position, so texts must follow the order the table's fields were created in.
// A null QString leaves its field unset (null in the table), while an empty but non-null one is
// written as an empty text.
inline void AddRow(OGRLayer &layer, const QStringList &texts)
{
    OGRFeature feature(layer.GetLayerDefn());
    for (int i = 0; i < texts.size(); ++i)
        if (!texts.at(i).isNull())
            feature.SetField(i, Utf8(texts.at(i)).c_str());
    if (layer.CreateFeature(&feature) != OGRERR_NONE)
        throw std::runtime_error("cannot add a row");
}

// Writes the package as a GeoPackage at path (replacing a file there).
inline void WriteGeoPackage(const QString &path, const TPackage &package)
{
    // The drivers must be registered before the GPKG driver can be looked up, and any old file is
    // removed first so the package is made afresh.
    GDALAllRegister();
    QFile::remove(path);
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr dataset(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset)
        throw std::runtime_error("cannot create the GeoPackage");

    if (package.WithKarteringPackage) {
        OGRLayer *layer = AttributeTable(*dataset, "VegetatieKarteringPackage",
                                         {{"identificatie", OFTString}, {"naam", OFTString}});
        AddRow(*layer, {QStringLiteral("Package-1"), QStringLiteral("Vegetatiekartering")});
    }
    if (package.WithVlakLayer) {
        OGRSpatialReference rd;
        // Traditional GIS order keeps coordinates as x, y (easting, northing, or longitude,
        // latitude) whatever axis order the EPSG definition has, so the WKT needs no swapping.
        rd.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        rd.importFromEPSG(28992);
        OGRSpatialReference srs;
        srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        if (package.Epsg != 0)
            srs.importFromEPSG(package.Epsg);
        OGRLayer *layer = dataset->CreateLayer("VegetatieVlak", package.Epsg != 0 ? &srs : nullptr, wkbMultiPolygon, nullptr);
        OGRFieldDefn id("identificatie", OFTString);
        layer->CreateField(&id);
        OGRFieldDefn date("veldSituatieDatum", OFTDateTime);
        layer->CreateField(&date);
        // With Epsg 0 the layer gets no coordinate system and, like 28992, no transformation: the
        // RD New coordinates are stored as given.
        std::unique_ptr<OGRCoordinateTransformation> transform;
        if (package.Epsg != 0 && package.Epsg != 28992)
            transform.reset(OGRCreateCoordinateTransformation(&rd, &srs));
        for (const TVlak &vlak : package.Vlakken) {
            OGRFeature feature(layer->GetLayerDefn());
            feature.SetField(0, Utf8(vlak.Identificatie).c_str());
            // An empty date leaves veldSituatieDatum null.
            if (!vlak.VeldSituatieDatum.isEmpty())
                feature.SetField(1, Utf8(vlak.VeldSituatieDatum).c_str());
            OGRGeometry *geometry = nullptr;
            const std::string wkt = Utf8(vlak.Wkt);
            if (OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &geometry) != OGRERR_NONE)
                throw std::runtime_error("bad WKT");
            if (transform)
                geometry->transform(transform.get());
            // forceToMultiPolygon takes the parsed geometry and returns a multipolygon, which
            // SetGeometryDirectly then owns, matching the layer's wkbMultiPolygon type.
            feature.SetGeometryDirectly(OGRGeometryFactory::forceToMultiPolygon(geometry));
            if (layer->CreateFeature(&feature) != OGRERR_NONE)
                throw std::runtime_error("cannot add a polygon");
        }
    }

    // These four tables are written whatever the flags say, empty when their list is empty.
    OGRLayer *opnamen = AttributeTable(*dataset, "VegetatieOpname",
                                       {{"identificatie", OFTString}, {"vegetatieTypeLokaal", OFTString}});
    for (const TOpname &o : package.Opnamen)
        AddRow(*opnamen, {o.Identificatie, o.VegetatieTypeLokaal});
    OGRLayer *landelijk = AttributeTable(*dataset, "VegetatieTypeLandelijk",
                                         {{"vegetatieOpnameIdentificatie", OFTString},
                                          {"vegetatieTypeLandelijkSyntaxonCode", OFTString}});
    for (const TTypeLandelijk &l : package.Landelijk)
        AddRow(*landelijk, {l.Opname, l.Syntaxon});
    OGRLayer *soorten = AttributeTable(*dataset, "VegetatieOpnameSoort",
                                       {{"vegetatieOpnameIdentificatie", OFTString},
                                        {"vegetatieStratumCode", OFTString},
                                        {"soortCode", OFTString},
                                        {"abundantieSchaalCode", OFTString}});
    for (const TOpnameSoort &s : package.Soorten)
        AddRow(*soorten, {s.Opname, s.Stratum, s.SoortCode, s.Abundantie});
    OGRLayer *typen = AttributeTable(*dataset, "VegetatieTypeLokaalMetBedekkingVlak",
                                     {{"vegetatieIdentificatie", OFTString},
                                      {"vegetatieTypeLokaal", OFTString},
                                      {"bedekkingsPercentage", OFTInteger},
                                      {"vegetatieTypeLokaalNaam", OFTString},
                                      {"vegetatieTypeLandelijkSyntaxonCode", OFTString},
                                      {"vegetatieTypeLandelijkWetNaam", OFTString},
                                      {"vegetatieTypeLandelijkNedNaam", OFTString}});
    // Bedekking goes in as its decimal text and is converted to the integer column by OGR.
    for (const TTypeInVlak &t : package.TypenInVlakken)
        AddRow(*typen, {t.Vlak, t.TypeLokaal, QString::number(t.Bedekking), t.TypeLokaalNaam, t.Syntaxon, t.WetNaam,
                        t.NedNaam});
    // Closing the dataset here makes GDAL finish writing the file before the function returns and
    // the caller reads or zips it.
    dataset.reset();
}

// Unlike a missing file being read as empty bytes, an unreadable file here throws, naming the
// path.
inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace ZorvPackageBuilder
