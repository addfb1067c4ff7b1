/*
 * Exports a QGIS vector layer through the program's OGR writer. SaveVectorLayerAs proposes a name
 * built by LayerFileName, asks for the target and passes it to WriteVectorLayer. WriteVectorLayer
 * picks the driver by extension, maps the fields and geometry type to the writer's types, then
 * copies each feature's attributes and WKB geometry before committing.
 */
#include "LayerExport.h"

#include "OgrVectorFile.h"
#include "UserInteraction.h"

#include <QDir>
#include <QFileInfo>

#include <qgsfeatureiterator.h>
#include <qgsvectorlayer.h>

namespace {

// Any type not listed, boolean among them, is written as String.
TVectorFieldType FieldTypeOf(const QgsField &field)
{
    switch (field.type()) {
    case QVariant::Int:
    case QVariant::UInt:
        return TVectorFieldType::Integer;
    case QVariant::LongLong:
    case QVariant::ULongLong:
        return TVectorFieldType::Integer64;
    case QVariant::Double:
        return TVectorFieldType::Real;
    case QVariant::Date:
        return TVectorFieldType::Date;
    case QVariant::DateTime:
        return TVectorFieldType::DateTime;
    default:
        return TVectorFieldType::String;
    }
}

TVectorGeometry GeometryOf(const QgsVectorLayer &layer)
{
    // flatType drops Z and M, so PolygonZ is written as Polygon; lines and multipoints become
    // Unknown.
    switch (QgsWkbTypes::flatType(layer.wkbType())) {
    case QgsWkbTypes::Point:
        return TVectorGeometry::Point;
    case QgsWkbTypes::Polygon:
        return TVectorGeometry::Polygon;
    case QgsWkbTypes::MultiPolygon:
        return TVectorGeometry::MultiPolygon;
    default:
        return TVectorGeometry::Unknown;
    }
}

} // namespace

QString LayerFileName(const QString &layerName)
{
    QString name = layerName;
    for (const auto &digit : {qMakePair(QChar(0x2082), QChar('2')), qMakePair(QChar(0x2083), QChar('3')),
                              qMakePair(QChar(0x2084), QChar('4'))}) {
        const int at = name.indexOf(digit.first);
        if (at >= 0)
            name[at] = digit.second;
    }
    // Control characters and those not allowed in a file name become "_", so "µmol/l" becomes
    // "µmol_l".
    for (QChar &c : name)
        if (c < QChar(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name;
}

void SaveVectorLayerAs(QgsVectorLayer &layer, const QString &project, const QString &folder)
{
    // For example, project "Veld" and layer "CO₂" give "Veld - CO2".
    const QString name = project + QStringLiteral(" - ") + LayerFileName(layer.name());
    // With no folder, only the bare name is proposed.
    const QString proposed = folder.isEmpty() ? name : QDir(folder).filePath(name);
    const QString file = UI().chooseSaveFile(QStringLiteral("Opslaan als"), proposed,
                                             QStringLiteral("Shapefile (*.shp);;Keyhole Markup Language file (*.kml)"),
                                             QStringLiteral(".shp"));
    // An empty answer means the user cancelled, and nothing is written.
    if (file.isEmpty())
        return;
    // The busy cursor lasts until the write returns.
    TBusyCursor busy;
    WriteVectorLayer(layer, file);
}

void WriteVectorLayer(QgsVectorLayer &layer, const QString &path)
{
    TVectorWriterSetup setup;
    setup.Path = path;
    // The suffix check ignores case: "kaart.SHP" gives a shapefile, while "kaart.kml" or a name
    // with no extension gives KML.
    const bool shapefile = QFileInfo(path).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) == 0;
    setup.Driver = shapefile ? QStringLiteral("ESRI Shapefile") : QStringLiteral("KML");
    setup.LayerName = layer.name();
    setup.Geometry = GeometryOf(layer);
    // KML is written in WGS84 degrees: the writer transforms from the layer's own system.
    setup.SourceEpsg = layer.crs().postgisSrid();
    const QgsFields fields = layer.fields();
    for (const QgsField &field : fields)
        setup.Fields << TVectorField{field.name(), FieldTypeOf(field), field.length() > 0 ? field.length() : 0,
                                    field.precision() > 0 ? field.precision() : 0};
    auto writer = CreateOgrVector(setup);
    QgsFeatureIterator it = layer.getFeatures();
    QgsFeature feature;
    while (it.nextFeature(feature)) {
        TVectorFeature out;
        out.Attributes = feature.attributes().toList();
        // A feature without geometry is still written, with its attributes and an empty Wkb.
        if (feature.hasGeometry())
            out.Wkb = feature.geometry().asWkb();
        writer->Add(out);
    }
    // Commit runs once, after every feature has been added.
    writer->Commit();
}
