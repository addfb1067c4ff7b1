#pragma once
// A GeoPackage in the form of the QVX-tool's template, made through GDAL/OGR: the layer
// "WaarnemingStandplaatsFactoren" (multipolygons, RD New unless told otherwise) with the fields
// the export fills and a few with column defaults, as a maker's template has them. Used by the
// tests and by the generator of the demo template that ships beside the program. Also a zip
// around such a file, with any entry names (bad ones included, for the checks).

#include "ZipFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace QvxTemplateBuilder {

struct TTemplateSetup
{
    QString Layer = QStringLiteral("WaarnemingStandplaatsFactoren");
    int Epsg = 28992;
    bool Multi = true;
    // Leave this field out (to make a template the export must refuse); empty: all fields.
    QString Without;
};

// The default values of the template's own fields, which the export never sets.
inline QString DefaultBronhouder() { return QStringLiteral("Korvalen demo"); }
inline QString DefaultMethode() { return QStringLiteral("Indicatiewaarden vegetatie"); }

inline void Build(const QString &path, const TTemplateSetup &setup = TTemplateSetup())
{
    GDALAllRegister();
    QFile::remove(path);
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr ds(driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        throw std::runtime_error("cannot create the template");
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    srs.importFromEPSG(setup.Epsg);
    OGRLayer *layer = ds->CreateLayer(setup.Layer.toUtf8().constData(), &srs,
                                      setup.Multi ? wkbMultiPolygon : wkbPolygon, nullptr);
    if (!layer)
        throw std::runtime_error("cannot create the template layer");
    struct TField
    {
        const char *Name;
        OGRFieldType Type;
        QString Default; // SQL literal, empty: none
    };
    const std::vector<TField> fields = {
        {"identificatie", OFTString, QString()},
        {"ph", OFTReal, QString()},
        {"trofie", OFTReal, QString()},
        {"gemiddeldeVoorjaarsGrondwaterstand", OFTInteger, QString()},
        {"gemiddeldeLaagsteGrondwaterstand", OFTInteger, QString()},
        {"bronhouder", OFTString, QLatin1Char('\'') + DefaultBronhouder() + QLatin1Char('\'')},
        {"methode", OFTString, QLatin1Char('\'') + DefaultMethode() + QLatin1Char('\'')},
        {"opmerking", OFTString, QString()},
    };
    for (const TField &f : fields) {
        if (setup.Without == QLatin1String(f.Name))
            continue;
        OGRFieldDefn defn(f.Name, f.Type);
        if (!f.Default.isEmpty())
            defn.SetDefault(f.Default.toUtf8().constData());
        if (layer->CreateField(&defn) != OGRERR_NONE)
            throw std::runtime_error("cannot create a template field");
    }
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace QvxTemplateBuilder
