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
    const qint64 count = polygons.FeatureCount();
    QgsFeatureList values, typeLabels, valueLabels;
    if (count > 0) {
        values.reserve(int(count));
        typeLabels.reserve(int(count));
        valueLabels.reserve(int(count));
    }
    const QgsFields valueFields = layers.Value->fields();
    const QgsFields typeFields = layers.TypeLabels->fields();
    const QgsFields labelFields = layers.ValueLabels->fields();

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

        QgsFeature value(valueFields), typeLabel(typeFields), valueLabel(labelFields);
        value.setGeometry(geometry);
        typeLabel.setGeometry(geometry);
        valueLabel.setGeometry(geometry);
        value.setAttribute(0, key);

        const auto elements = state.FMapElements.find(int(key));
        if (elements == state.FMapElements.end() || elements->second.empty()) {
            value.setAttribute(2, double(MissingValue));
            valueLabel.setAttribute(0, PolygonLabelText(MissingValue));
        } else {
            const TPolygonValue v = ComputePolygonValue(elements->second, state.FVegtypeIndicators, factor, mode,
                                                        &layers.TypesWithoutValue);
            value.setAttribute(1, v.VegType);
            value.setAttribute(2, v.Value);
            value.setAttribute(3, v.PercTot);
            typeLabel.setAttribute(0, v.VegType);
            valueLabel.setAttribute(0, PolygonLabelText(v.Value));
        }
        values << value;
        typeLabels << typeLabel;
        valueLabels << valueLabel;
    }
    layers.Value->dataProvider()->addFeatures(values);
    layers.TypeLabels->dataProvider()->addFeatures(typeLabels);
    layers.ValueLabels->dataProvider()->addFeatures(valueLabels);
    for (QgsVectorLayer *layer : {layers.Value.get(), layers.TypeLabels.get(), layers.ValueLabels.get()})
        layer->updateExtents();
    return layers;
}
