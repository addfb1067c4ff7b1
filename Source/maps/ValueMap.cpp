#include "ValueMap.h"

#include "KorvalenProjectState.h"
#include "VectorFile.h"

#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgspallabeling.h>
#include <qgssinglesymbolrenderer.h>
#include <qgstextformat.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerlabeling.h>

#include <algorithm>
#include <cmath>

const char *const TypeLabelLayerName = "Vegetatietypelabels";
const char *const ValueLabelLayerName = "Indicatiewaarden";

namespace {

std::unique_ptr<QgsVectorLayer> MemoryLayer(const QString &name, const QString &fields)
{
    const QString uri = QStringLiteral("Polygon?crs=EPSG:%1%2").arg(RdNewEpsg).arg(fields);
    auto layer = std::make_unique<QgsVectorLayer>(uri, name, QStringLiteral("memory"));
    if (!layer->isValid())
        throw std::runtime_error("memory layer");
    return layer;
}

// A label layer: no fill of its own, white labels from one field, over each polygon's centre.
void MakeLabelLayer(QgsVectorLayer &layer, const QString &field)
{
    auto *none = new QgsSimpleFillSymbolLayer(Qt::transparent, Qt::NoBrush, Qt::transparent, Qt::NoPen);
    layer.setRenderer(new QgsSingleSymbolRenderer(new QgsFillSymbol(QgsSymbolLayerList() << none)));
    QgsPalLayerSettings settings;
    settings.fieldName = field;
    settings.placement = QgsPalLayerSettings::OverPoint;
    QgsTextFormat format = settings.format();
    format.setColor(QColor::fromRgba(0xFFFFFFFFu));
    settings.setFormat(format);
    layer.setLabeling(new QgsVectorLayerSimpleLabeling(settings));
    layer.setLabelsEnabled(true);
}

} // namespace

qlonglong PolygonKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.type()) {
    case QVariant::LongLong:
    case QVariant::Int:
        return value.toLongLong();
    case QVariant::Double: {
        const double d = value.toDouble();
        return std::isfinite(d) ? qlonglong(std::trunc(d)) : 0;
    }
    default: {
        bool ok = false;
        const qlonglong key = value.toString().trimmed().toLongLong(&ok);
        return ok ? key : 0;
    }
    }
}

TValueMapLayers BuildValueMapLayers(const TProjectState &state, int factor, TCalcModus mode,
                                    IVectorReader &polygons)
{
    TValueMapLayers layers;
    const QString caption = state.FEcoParams.Items(factor).Caption;
    layers.Value = MemoryLayer(caption, QStringLiteral("&field=ELMID:integer(7,0)&field=VEGTYPE:string(30)"
                                                       "&field=EIV:double(8,2)&field=PERC_TOT:integer(3,0)"));
    layers.TypeLabels = MemoryLayer(QString::fromLatin1(TypeLabelLayerName),
                                    QStringLiteral("&field=VEGTYPE:string(30)"));
    layers.ValueLabels = MemoryLayer(QString::fromLatin1(ValueLabelLayerName),
                                     QStringLiteral("&field=EIV:string(30)"));
    MakeLabelLayer(*layers.TypeLabels, QStringLiteral("VEGTYPE"));
    MakeLabelLayer(*layers.ValueLabels, QStringLiteral("EIV"));

    const int keyField = polygons.FieldIndex(state.FKeyField);
    const int idField = polygons.FieldIndex(QStringLiteral("ID"));
    const qint64 count = std::max<qint64>(polygons.FeatureCount(), 0);
    layers.Labels = std::make_shared<TLabelTexts>();
    TLabelTexts &labels = *layers.Labels;
    labels.Geometries.reserve(int(count));
    labels.VegTypes.reserve(int(count));
    labels.Values.reserve(int(count));
    QgsFeatureList values;
    values.reserve(int(count));
    const QgsFields valueFields = layers.Value->fields();

    polygons.Rewind();
    TVectorFeature shape;
    while (polygons.Next(shape)) {
        qlonglong key = keyField >= 0 ? PolygonKey(shape.Attributes[keyField]) : 0;
        if (key == 0 && idField >= 0)
            key = PolygonKey(shape.Attributes[idField]);
        if (key == 0)
            ++layers.KeylessPolygons;
        QgsGeometry geometry;
        geometry.fromWkb(shape.Wkb);

        QgsFeature value(valueFields);
        value.setGeometry(geometry);
        value.setAttribute(0, key);
        const auto elements = state.FMapElements.find(int(key));
        if (elements == state.FMapElements.end() || elements->second.empty()) {
            value.setAttribute(2, double(MissingValue));
            labels.VegTypes << QString();
            labels.Values << PolygonLabelText(MissingValue);
        } else {
            const TPolygonValue v = ComputePolygonValue(elements->second, state.FVegtypeIndicators, factor, mode,
                                                        &layers.TypesWithoutValue);
            value.setAttribute(1, v.VegType);
            value.setAttribute(2, v.Value);
            value.setAttribute(3, v.PercTot);
            labels.VegTypes << v.VegType;
            labels.Values << PolygonLabelText(v.Value);
        }
        labels.Geometries << geometry;
        values << value;
    }
    layers.Value->dataProvider()->addFeatures(values);
    layers.Value->updateExtents();
    return layers;
}

void FillLabelLayer(QgsVectorLayer &layer, const QVector<QgsGeometry> &geometries, const QStringList &texts)
{
    const QgsFields fields = layer.fields();
    QgsFeatureList features;
    features.reserve(geometries.size());
    for (int i = 0; i < geometries.size(); ++i) {
        QgsFeature feature(fields);
        feature.setGeometry(geometries[i]);
        // A polygon without map elements has no type codes: the field stays empty.
        if (!texts.value(i).isEmpty())
            feature.setAttribute(0, texts[i]);
        features << feature;
    }
    layer.dataProvider()->addFeatures(features);
    layer.updateExtents();
}
