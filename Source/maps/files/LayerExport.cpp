#include "LayerExport.h"

#include "FeatureList.h"
#include "FeatureNames.h"
#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "MemoryLayer.h"
#include "OgrVectorWriter.h"
#include "PolygonTable.h"
#include "ReadBackOpener.h"
#include "ShapefileRaw.h"
#include "UserInteraction.h"
#include "ValueMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>

#include <qgscoordinatereferencesystem.h>
#include <qgsexpressioncontextutils.h>
#include <qgsfeatureiterator.h>
#include <qgsfillsymbollayer.h>
#include <qgsproviderregistry.h>
#include <qgsrendercontext.h>
#include <qgsrenderer.h>
#include <qgssymbol.h>
#include <qgsvectorlayer.h>

namespace {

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

// A shapefile's fields as wide as their widest value, measured before the file is made: the
// driver writes 123456.78 into a value field of eight places as 123456.70, and says so only to
// its log.
void WidenShapefileFields(QVector<TVectorField> &fields, QgsVectorLayer &layer)
{
    QgsFeatureRequest request;
    request.setFlags(QgsFeatureRequest::NoGeometry);
    QgsFeatureIterator it = layer.getFeatures(request);
    QVector<int> widths(fields.size(), 0);
    QgsFeature feature;
    while (it.nextFeature(feature)) {
        const QgsAttributes attributes = feature.attributes();
        for (int i = 0; i < fields.size() && i < attributes.size(); ++i) {
            const QVariant &value = attributes.at(i);
            if (!value.isValid() || value.isNull())
                continue;
            switch (fields[i].Type) {
            case TVectorFieldType::String: {
                QString text = value.toString();
                FitShapefileText(text);
                widths[i] = std::max(widths[i], int(text.size()));
                break;
            }
            case TVectorFieldType::Integer:
            case TVectorFieldType::Integer64:
                widths[i] = std::max(widths[i], IntegerFieldWidth(value.toLongLong(), value.toLongLong(), 1));
                break;
            case TVectorFieldType::Real:
                if (fields[i].Width > 0 && std::isfinite(value.toDouble()))
                    widths[i] = std::max(widths[i],
                                         int(QString::number(value.toDouble(), 'f', fields[i].Precision).size()));
                break;
            default:
                break;
            }
        }
    }
    for (int i = 0; i < fields.size(); ++i) {
        TVectorField &field = fields[i];
        if (field.Type == TVectorFieldType::String)
            field.Width = std::clamp(std::max(field.Width, widths[i]), 1, ShapefileTextWidth);
        else if (field.Width > 0)
            field.Width = std::max(field.Width, widths[i]);
    }
}

// The layer's coordinate system for the writer: by its EPSG code where it has one, else by its
// definition (a .prj that names no code); none for a file without .prj.
void SetSourceCrs(TVectorWriterSetup &setup, const QgsCoordinateReferenceSystem &crs)
{
    setup.SourceEpsg = 0;
    setup.SourceWkt.clear();
    if (!crs.isValid())
        return;
    const QString authority = crs.authid();
    bool isCode = false;
    const int code =
        authority.startsWith(QLatin1String("EPSG:"), Qt::CaseInsensitive) ? authority.mid(5).toInt(&isCode) : 0;
    if (isCode)
        setup.SourceEpsg = code;
    else
        setup.SourceWkt = crs.toWkt(QgsCoordinateReferenceSystem::WKT_PREFERRED_GDAL);
}

// The shapefile a layer the user added reads, through the OGR provider; empty for any other
// layer.
QString ShapefileOf(const QgsVectorLayer &layer)
{
    if (layer.providerType() != QLatin1String("ogr"))
        return QString();
    const QString path = QgsProviderRegistry::instance()->decodeUri(layer.providerType(), layer.source())
                             .value(QStringLiteral("path"))
                             .toString();
    return path.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive) ? path : QString();
}

// What the layer's source says of its features: how many it hands out, and why a feature comes
// without geometry. A feature of a map layer without geometry is, unless its source says
// otherwise, a record its file could not give (QGIS reads a damaged shape that way), not a
// polygon to save as empty.
class TLayerSource
{
public:
    enum class TGap
    {
        Lost,   // it should have one: the layer is not saved
        Empty,  // a record without geometry by design: saved as one
        LeftOut // the value map left it out as damaged: not saved, and named
    };

    explicit TLayerSource(QgsVectorLayer &layer)
        : FLayer(layer)
    {
        if (const std::shared_ptr<TPolygonTable> table = TPolygonTable::Of(&layer)) {
            FPolygons = table->Content().Polygons;
            return;
        }
        const QString shapefile = ShapefileOf(layer);
        if (shapefile.isEmpty())
            return;
        try {
            FIndex = std::make_unique<TShapefileRaw>(shapefile);
            if (!FIndex->Valid())
                FIndex.reset();
        } catch (const EKorvalenError &) {
            // A set damaged as a whole: none of its features is taken for empty.
        }
    }

    // The features the layer hands out: its count, less the records its shapefile marks deleted,
    // which GDAL counts but passes over. A set damaged as a whole keeps the layer's count, which
    // the features read then fall short of.
    qint64 Features() const
    {
        const qint64 count = FLayer.featureCount();
        return FIndex ? count - FIndex->DeletedRecords() : count;
    }

    // Why a feature the layer handed out without geometry has none.
    TGap Of(const QgsFeature &feature) const
    {
        if (FPolygons) {
            // A table's feature i has id i + 1.
            const QgsFeatureId i = feature.id() - 1;
            if (i < 0 || i >= FPolygons->Count())
                return TGap::Lost;
            return FPolygons->LeftOut.count(int(i)) ? TGap::LeftOut : TGap::Empty;
        }
        // The OGR provider's feature id is the record's place in the shapefile, from 0. The
        // record itself must hold no geometry: one damaged after the layer was added is no
        // empty record.
        if (FIndex && feature.id() >= 0 && feature.id() < FIndex->RecordCount() && FIndex->IsNullShape(int(feature.id())))
            return TGap::Empty;
        return TGap::Lost;
    }

    // A feature left out, as the value map named it.
    QString LeftOutText(const QgsFeature &feature) const
    {
        if (!FPolygons)
            return QString();
        const auto it = FPolygons->LeftOut.find(int(feature.id() - 1));
        return it == FPolygons->LeftOut.end() ? QString() : it->second;
    }

    // The file the value map's polygons were read from.
    QString PolygonFile() const { return FPolygons ? FPolygons->Source : QString(); }

private:
    QgsVectorLayer &FLayer;
    std::shared_ptr<const TPolygonSet> FPolygons; // of a value map's layer
    std::unique_ptr<TShapefileRaw> FIndex;        // of a shapefile the user added
};

// The look of each feature as the map draws it, for the formats that keep one: fill and outline
// of its symbol's first simple fill. Hatching has no counterpart there: a hatched polygon gets
// its class colour.
class TFeatureStyles
{
public:
    explicit TFeatureStyles(const QgsVectorLayer &layer)
    {
        if (!layer.renderer())
            return;
        FRenderer.reset(layer.renderer()->clone());
        FContext.setExpressionContext(
            QgsExpressionContext(QgsExpressionContextUtils::globalProjectLayerScopes(&layer)));
        FRenderer->startRender(FContext, layer.fields());
    }
    ~TFeatureStyles()
    {
        if (FRenderer)
            FRenderer->stopRender(FContext);
    }
    TFeatureStyles(const TFeatureStyles &) = delete;
    TFeatureStyles &operator=(const TFeatureStyles &) = delete;

    // Empty when the feature is drawn without a simple fill, or with neither fill nor outline:
    // the format's own look then.
    QString Of(const QgsFeature &feature)
    {
        if (!FRenderer)
            return QString();
        FContext.expressionContext().setFeature(feature);
        const QgsSymbolList symbols = FRenderer->symbolsForFeature(feature, FContext);
        for (QgsSymbol *symbol : symbols) {
            if (!symbol)
                continue;
            for (QgsSymbolLayer *symbolLayer : symbol->symbolLayers()) {
                const auto *fill = dynamic_cast<const QgsSimpleFillSymbolLayer *>(symbolLayer);
                if (!fill)
                    continue;
                const bool filled = fill->brushStyle() != Qt::NoBrush;
                const bool outlined = fill->strokeStyle() != Qt::NoPen;
                if (!filled && !outlined)
                    return QString();
                return QStringLiteral("BRUSH(fc:%1);PEN(c:%2,w:1px)")
                    .arg(StyleColour(fill->fillColor(), filled), StyleColour(fill->strokeColor(), outlined));
            }
        }
        return QString();
    }

private:
    static QString StyleColour(const QColor &colour, bool shown)
    {
        return QStringLiteral("#%1%2%3%4")
            .arg(colour.red(), 2, 16, QLatin1Char('0'))
            .arg(colour.green(), 2, 16, QLatin1Char('0'))
            .arg(colour.blue(), 2, 16, QLatin1Char('0'))
            .arg(shown ? colour.alpha() : 0, 2, 16, QLatin1Char('0'));
    }

    std::unique_ptr<QgsFeatureRenderer> FRenderer;
    QgsRenderContext FContext;
};

// The status text and the progress of a layer being saved, cleared however the save ends. The
// window repaints between features; input waits until the save is done, so that nothing can take
// the layer away or start a second save under it.
class TSaveProgress
{
public:
    explicit TSaveProgress(qint64 total)
        : FTotal(total)
    {
        UI().setStatus(QStringLiteral("Kaartlaag wordt opgeslagen..."));
        UI().setProgressVisible(true);
        UI().setProgress(0);
        FSincePaint.start();
    }
    ~TSaveProgress()
    {
        UI().setProgress(0);
        UI().setProgressVisible(false);
        UI().setStatus(QString());
    }
    TSaveProgress(const TSaveProgress &) = delete;
    TSaveProgress &operator=(const TSaveProgress &) = delete;

    void Written(qint64 features)
    {
        const int percent = FTotal > 0 ? int(std::min<qint64>(features * 100 / FTotal, 100)) : 0;
        if (percent == FPercent)
            return;
        UI().setProgress(FPercent = percent);
        if (FSincePaint.elapsed() >= PaintEveryMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            FSincePaint.restart();
        }
    }

    // The file is complete: it is read back before it replaces anything, on a thread of its own
    // (GDAL gives no progress while it reads a file) while the window goes on repainting. An
    // error of the commit is thrown here.
    void Commit(IVectorWriter &writer)
    {
        UI().setStatus(QStringLiteral("Opgeslagen kaartlaag wordt gecontroleerd..."));
        std::future<void> done = std::async(std::launch::async, [&writer] { writer.Commit(); });
        while (done.wait_for(std::chrono::milliseconds(PaintEveryMs)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        done.get();
    }

private:
    static constexpr qint64 PaintEveryMs = 40;
    qint64 FTotal;
    int FPercent = 0;
    QElapsedTimer FSincePaint;
};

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
    for (QChar &c : name)
        if (c < QChar(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name;
}

QString LayerFilePath(const QString &name, TLayerFileFormat chosen)
{
    for (const QLatin1String own : {QLatin1String(".shp"), QLatin1String(".kml")})
        if (name.endsWith(own, Qt::CaseInsensitive))
            return name;
    return name + (chosen == TLayerFileFormat::Kml ? QStringLiteral(".kml") : QStringLiteral(".shp"));
}

TLayerFileFormat LayerFileFormat(const QString &path)
{
    return path.endsWith(QLatin1String(".kml"), Qt::CaseInsensitive) ? TLayerFileFormat::Kml
                                                                      : TLayerFileFormat::Shapefile;
}

void SaveVectorLayerAs(QgsVectorLayer &layer, const QString &project, const QString &folder)
{
    const QString name = project + QStringLiteral(" - ") + LayerFileName(layer.name());
    const QString proposed = folder.isEmpty() ? name : QDir(folder).filePath(name);
    const QString shapefileFilter = QStringLiteral("Shapefile (*.shp)");
    QString chosenFilter;
    const QString file = UI().chooseSaveFileAndFilter(
        QStringLiteral("Opslaan als"), proposed,
        shapefileFilter + QStringLiteral(";;Keyhole Markup Language file (*.kml)"), QStringLiteral(".shp"), chosenFilter);
    if (file.isEmpty())
        return;
    const QString path = LayerFilePath(file, chosenFilter == shapefileFilter || chosenFilter.isEmpty()
                                                 ? TLayerFileFormat::Shapefile
                                                 : TLayerFileFormat::Kml);
    TBusyCursor busy;
    WriteVectorLayer(layer, path, LayerFileFormat(path));
}

void WriteVectorLayer(QgsVectorLayer &layer, const QString &path, TLayerFileFormat format)
{
    WriteVectorLayer(layer, path, format, DiskReadBackOpener());
}

void WriteVectorLayer(QgsVectorLayer &layer, const QString &path, TLayerFileFormat format, IReadBackOpener &opener)
{
    const bool shapefile = format == TLayerFileFormat::Shapefile;
    TVectorWriterSetup setup;
    setup.Path = path;
    setup.Driver = shapefile ? QStringLiteral("ESRI Shapefile") : QStringLiteral("KML");
    setup.LayerName = layer.name();
    setup.Geometry = GeometryOf(layer);
    // KML is written in WGS84 degrees: the writer transforms from the layer's own system (from RD
    // New when it has none).
    SetSourceCrs(setup, layer.crs());
    const QgsFields fields = layer.fields();
    for (const QgsField &field : fields)
        setup.Fields << TVectorField{field.name(), FieldTypeOf(field), field.length() > 0 ? field.length() : 0,
                                    field.precision() > 0 ? field.precision() : 0};

    if (shapefile)
        WidenShapefileFields(setup.Fields, layer);

    std::unique_ptr<TFeatureStyles> styles;
    if (!shapefile)
        styles = std::make_unique<TFeatureStyles>(layer);
    const TLayerSource layerSource(layer);
    const qint64 total = layerSource.Features();
    TSaveProgress progress(total);
    auto writer = CreateVectorWriter(setup, opener);
    bool textsFitted = false;
    QgsFeatureIterator it = layer.getFeatures();
    QgsFeature feature;
    TVectorFeature out;
    // The features the layer handed over without the geometry they should have.
    const TFeatureNames names(setup);
    TFeatureList lost;
    qint64 written = 0;
    qint64 read = 0;
    QStringList leftOut;
    while (it.nextFeature(feature)) {
        ++read;
        out.Wkb = feature.hasGeometry() && !feature.geometry().isEmpty() ? feature.geometry().asWkb() : QByteArray();
        const bool withoutGeometry = layer.isSpatial() && out.Wkb.isEmpty();
        const TLayerSource::TGap gap = withoutGeometry ? layerSource.Of(feature) : TLayerSource::TGap::Lost;
        if (withoutGeometry && gap == TLayerSource::TGap::LeftOut) {
            leftOut << layerSource.LeftOutText(feature);
            progress.Written(read);
            continue;
        }
        out.Attributes = feature.attributes().toList();
        if (shapefile)
            for (int i = 0; i < setup.Fields.size() && i < out.Attributes.size(); ++i) {
                QVariant &value = out.Attributes[i];
                if (setup.Fields[i].Type != TVectorFieldType::String || !value.isValid() || value.isNull())
                    continue;
                QString text = value.toString();
                if (FitShapefileText(text)) {
                    value = text;
                    textsFitted = true;
                }
            }
        if (styles)
            out.Style = styles->Of(feature);
        writer->Add(out);
        ++written;
        if (withoutGeometry && gap == TLayerSource::TGap::Lost)
            lost.Add(written, names.KeyOf(out));
        progress.Written(read);
    }
    // A layer whose source stops reading early would give a file that is whole but short.
    if (total >= 0 && read != total)
        throw EKorvalenError(QStringLiteral("'%1' is niet opgeslagen: van de kaartlaag '%2' zijn %3 objecten gelezen, "
                                            "waar de laag er %4 telt.")
                                 .arg(QDir::toNativeSeparators(path), layer.name())
                                 .arg(read)
                                 .arg(total));
    if (!lost.Empty())
        throw EKorvalenError(
            QStringLiteral("'%1' is niet opgeslagen: in de kaartlaag '%2' %3. Is het bestand van die laag beschadigd?")
                .arg(QDir::toNativeSeparators(path), layer.name(), names.WithoutGeometry(lost, written)));
    progress.Commit(*writer);
    // Saved without the polygons the map could not read: said, so the file is never taken for whole.
    if (!leftOut.isEmpty())
        ShowWarning(LeftOutOfSaveWarning(path, layer.name(), layerSource.PolygonFile(), leftOut));
    if (textsFitted)
        ShowWarning(QStringLiteral("Niet alle teksten passen in de shapefile: teksten van meer dan %1 tekens zijn "
                                   "ingekort, en tekens buiten de Latijnse tekenset zijn als '?' geschreven.")
                        .arg(ShapefileTextWidth));
}
