#include "ValueMap.h"

#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "MemoryLayer.h"
#include "VectorFile.h"

#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgspallabeling.h>
#include <qgssinglesymbolrenderer.h>
#include <qgstextbuffersettings.h>
#include <qgstextformat.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerlabeling.h>

#include <algorithm>
#include <cmath>
#include <limits>

const char *const TypeLabelLayerName = "Vegetatietypelabels";
const char *const ValueLabelLayerName = "Indicatiewaarden";

namespace {

std::unique_ptr<QgsVectorLayer> MemoryLayer(const QString &name, const QString &fields)
{
    const QString uri = QStringLiteral("Polygon?crs=EPSG:%1%2").arg(RdNewEpsg).arg(fields);
    auto layer = std::make_unique<QgsVectorLayer>(uri, name, QStringLiteral("memory"));
    if (!layer->isValid())
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan niet worden aangemaakt.").arg(name));
    return layer;
}

// White label text with a thin dark halo: white alone vanishes on the palest class colours.
QgsTextFormat LabelFormat(QgsTextFormat format)
{
    format.setColor(QColor::fromRgba(0xFFFFFFFFu));
    QgsTextBufferSettings halo = format.buffer();
    halo.setEnabled(true);
    halo.setSize(0.5);
    halo.setSizeUnit(QgsUnitTypes::RenderMillimeters);
    halo.setColor(QColor(32, 32, 32));
    format.setBuffer(halo);
    return format;
}

// A label layer: no fill of its own, white labels from one field, over each polygon's centre.
void MakeLabelLayer(QgsVectorLayer &layer, const QString &field)
{
    auto *none = new QgsSimpleFillSymbolLayer(Qt::transparent, Qt::NoBrush, Qt::transparent, Qt::NoPen);
    layer.setRenderer(new QgsSingleSymbolRenderer(new QgsFillSymbol(QgsSymbolLayerList() << none)));
    QgsPalLayerSettings settings;
    settings.fieldName = field;
    settings.placement = QgsPalLayerSettings::OverPoint;
    settings.setFormat(LabelFormat(settings.format()));
    layer.setLabeling(new QgsVectorLayerSimpleLabeling(settings));
    layer.setLabelsEnabled(true);
}

} // namespace

std::optional<int> PolygonKey(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    const auto inRange = [](auto v) -> std::optional<int> {
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    };
    switch (value.type()) {
    case QVariant::Int:
        return value.toInt();
    case QVariant::LongLong:
    case QVariant::UInt:
        return inRange(value.toLongLong());
    case QVariant::ULongLong: {
        const qulonglong v = value.toULongLong();
        return v > qulonglong(std::numeric_limits<int>::max()) ? std::nullopt : std::optional<int>(int(v));
    }
    case QVariant::Double: {
        // Compared as a double before any conversion: 1e19 has no integer to be converted to.
        const double d = value.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        return inRange(d);
    }
    default: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qlonglong key = text.toLongLong(&ok);
        return ok ? inRange(key) : std::nullopt;
    }
    }
}

namespace {

// A key as the user can find it in the file.
QString KeyText(const QVariant &value)
{
    if (value.type() == QVariant::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

} // namespace

QString RefusedKeysWarning(const QStringList &refusedKeys)
{
    if (refusedKeys.isEmpty())
        return QString();
    // One message for them all, however many: a map of thousands of such polygons must not
    // ask for thousands of clicks.
    const int shown = 10;
    QString list = QStringList(refusedKeys.mid(0, shown)).join(QStringLiteral(", "));
    if (refusedKeys.size() > shown)
        list += QStringLiteral(" en nog %1").arg(refusedKeys.size() - shown);
    return QStringLiteral("Van %1 vlakken is de sleutel geen geheel getal van %2 tot en met %3, zodat er geen "
                          "kaartelement bij kan horen; deze vlakken staan zonder waarde op de kaart. Vlak "
                          "(volgnummer in het vlakkenbestand) en sleutel: %4.")
        .arg(refusedKeys.size())
        .arg(std::numeric_limits<int>::min())
        .arg(std::numeric_limits<int>::max())
        .arg(list);
}

TValueMapLayers BuildValueMapLayers(const TProjectState &state, int factor, TCalcModus mode,
                                    IVectorReader &polygons)
{
    TValueMapLayers layers;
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
    int smallestKey = 0, largestKey = 0, largestPercTot = 0;

    polygons.Rewind();
    TVectorFeature shape;
    qint64 position = 0;
    while (polygons.Next(shape)) {
        ++position;
        QVariant read = keyField >= 0 ? shape.Attributes[keyField] : QVariant();
        std::optional<int> key = PolygonKey(read);
        if (key && *key == 0 && idField >= 0) {
            read = shape.Attributes[idField];
            key = PolygonKey(read);
        }
        if (!key)
            layers.RefusedKeys << QStringLiteral("%1 (%2)").arg(position).arg(KeyText(read));
        else if (*key == 0)
            ++layers.KeylessPolygons;
        QgsGeometry geometry;
        geometry.fromWkb(shape.Wkb);

        QgsAttributes attributes(4);
        if (key) {
            attributes[0] = *key;
            smallestKey = std::min(smallestKey, *key);
            largestKey = std::max(largestKey, *key);
        }
        const auto elements = key ? state.FMapElements.find(*key) : state.FMapElements.end();
        if (elements == state.FMapElements.end() || elements->second.empty()) {
            attributes[2] = double(MissingValue);
            labels.VegTypes << QString();
            labels.Values << PolygonLabelText(MissingValue);
        } else {
            const TPolygonValue v = ComputePolygonValue(elements->second, state.FVegtypeIndicators, factor, mode,
                                                        &layers.TypesWithoutValue);
            attributes[1] = v.VegType;
            attributes[2] = v.Value;
            attributes[3] = v.PercTot;
            largestPercTot = std::max(largestPercTot, v.PercTot);
            labels.VegTypes << v.VegType;
            labels.Values << PolygonLabelText(v.Value);
        }
        QgsFeature value;
        value.setAttributes(attributes);
        value.setGeometry(geometry);
        labels.Geometries << geometry;
        values << value;
    }

    // The widths of the map's layout, or wider where a polygon needs it.
    const int vegTypeWidth = TextFieldWidth(labels.VegTypes, 30);
    const QString caption = state.FEcoParams.Items(factor).Caption;
    layers.Value = MemoryLayer(caption, QStringLiteral("&field=ELMID:integer(%1,0)&field=VEGTYPE:string(%2)"
                                                       "&field=EIV:double(8,2)&field=PERC_TOT:integer(%3,0)")
                                            .arg(IntegerFieldWidth(smallestKey, largestKey, 7))
                                            .arg(vegTypeWidth)
                                            .arg(IntegerFieldWidth(0, largestPercTot, 3)));
    layers.TypeLabels = MemoryLayer(QString::fromLatin1(TypeLabelLayerName),
                                    QStringLiteral("&field=VEGTYPE:string(%1)").arg(vegTypeWidth));
    layers.ValueLabels = MemoryLayer(QString::fromLatin1(ValueLabelLayerName),
                                     QStringLiteral("&field=EIV:string(%1)").arg(TextFieldWidth(labels.Values, 30)));
    MakeLabelLayer(*layers.TypeLabels, QStringLiteral("VEGTYPE"));
    MakeLabelLayer(*layers.ValueLabels, QStringLiteral("EIV"));
    FillLayerWhole(*layers.Value, values);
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
    FillLayerWhole(layer, features);
}
