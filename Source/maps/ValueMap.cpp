#include "ValueMap.h"

#include "KorvalenError.h"
#include "KorvalenProjectState.h"
#include "MemoryLayer.h"
#include "NumberFormat.h"
#include "PolygonTable.h"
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

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

const char *const TypeLabelLayerName = "Vegetatietypelabels";
const char *const ValueLabelLayerName = "Indicatiewaarden";

namespace {

// The fields a memory layer of the map's layout would have: the value map's layers have always
// been such layers, and saving them or showing their attributes relies on these types.
QgsFields LayoutFields(const QString &fields)
{
    const QString uri = QStringLiteral("Polygon?crs=EPSG:%1%2").arg(RdNewEpsg).arg(fields);
    const QgsVectorLayer layout(uri, QStringLiteral("velden"), QStringLiteral("memory"));
    if (!layout.isValid())
        throw EKorvalenError(QStringLiteral("De velden '%1' van een kaartlaag kunnen niet worden aangemaakt.").arg(fields));
    return layout.fields();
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

TMapPolygons ReadMapPolygons(const QString &keyFieldName, IVectorReader &polygons)
{
    TMapPolygons result;
    auto shapes = std::make_shared<TPolygonSet>();
    const int keyField = polygons.FieldIndex(keyFieldName);
    const int idField = polygons.FieldIndex(QStringLiteral("ID"));
    const qint64 count = std::max<qint64>(polygons.FeatureCount(), 0);
    shapes->Geometries.reserve(int(count));
    result.Keys.reserve(size_t(count));
    result.KeyColumn.reserve(int(count));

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
            result.RefusedKeys << QStringLiteral("%1 (%2)").arg(position).arg(KeyText(read));
        else if (*key == 0)
            ++result.KeylessPolygons;
        if (key) {
            result.SmallestKey = std::min(result.SmallestKey, *key);
            result.LargestKey = std::max(result.LargestKey, *key);
        }
        QgsGeometry geometry;
        geometry.fromWkb(shape.Wkb);
        shapes->Geometries << geometry;
        result.Keys.push_back(key);
        result.KeyColumn << (key ? QVariant(*key) : QVariant());
    }
    shapes->Measure();
    result.Shapes = std::move(shapes);
    return result;
}

namespace {

// The labels of the polygon values. A label shows the value at one decimal, so a map has few
// distinct labels however many polygons it has: each is made once and shared.
class TLabelTexts
{
public:
    const QString &Of(double value)
    {
        // The rounding PolygonLabelText starts with: values that round alike are labelled alike.
        const double rounded = double(NumberFormat::RoundToDecimals(value, 1));
        auto it = FTexts.constFind(rounded);
        if (it == FTexts.constEnd())
            it = FTexts.insert(rounded, PolygonLabelText(value));
        return *it;
    }

private:
    QHash<double, QString> FTexts;
};

// The local-type codes of a polygon's elements joined by "+".
QString JoinedCodes(const std::vector<TMapElement> &elements)
{
    if (elements.size() == 1)
        return elements.front().LocType;
    int size = int(elements.size()) - 1;
    for (const TMapElement &element : elements)
        size += element.LocType.size();
    QString joined;
    joined.reserve(size);
    for (const TMapElement &element : elements) {
        if (&element != &elements.front())
            joined += QLatin1Char('+');
        joined += element.LocType;
    }
    return joined;
}

} // namespace

TValueMapContent ComputeValueMapContent(const TProjectState &state, const TMapPolygons &polygons, int factor,
                                        TCalcModus mode)
{
    TValueMapContent content;
    const int count = polygons.Count();
    QVector<QVariant> vegTypes(count), values(count), percTot(count), typeLabels(count), labels(count);
    TLabelTexts labelTexts;
    QHash<QString, float> valueOfType;        // the factor's value of each type met
    QSet<std::pair<QString, QString>> listed; // types without value listed, by code and name
    std::vector<float> typeValues;            // of one polygon's elements
    const QString missingLabel = labelTexts.Of(MissingValue);
    int vegTypeWidth = 30, labelWidth = std::max(30, int(missingLabel.size())), largestPercTot = 0;
    for (int i = 0; i < count; ++i) {
        const std::optional<int> &key = polygons.Keys[size_t(i)];
        const auto elements = key ? state.FMapElements.find(*key) : state.FMapElements.end();
        if (elements == state.FMapElements.end() || elements->second.empty()) {
            // No map elements: no types, no cover sum, no value.
            values[i] = double(MissingValue);
            labels[i] = missingLabel;
            continue;
        }
        // As ComputePolygonValue, with each type looked up once for the whole map.
        const std::vector<TMapElement> &list = elements->second;
        typeValues.resize(list.size());
        for (size_t e = 0; e < list.size(); ++e) {
            const TMapElement &element = list[e];
            auto known = valueOfType.constFind(element.LocType);
            if (known == valueOfType.constEnd())
                known = valueOfType.insert(element.LocType,
                                           GetVegtypeIndicator(state.FVegtypeIndicators, element.LocType, factor));
            typeValues[e] = *known;
            if (IsMissing(*known)) {
                const auto type = std::make_pair(element.LocType, element.LocTypeName);
                if (!listed.contains(type)) {
                    listed.insert(type);
                    content.TypesWithoutValue.Add(element.LocType + QStringLiteral(": ") + element.LocTypeName);
                }
            }
        }
        TPolygonValue v = CombinePolygonValue(list, typeValues.data(), mode);
        v.VegType = JoinedCodes(list);
        const QString &label = labelTexts.Of(v.Value);
        vegTypes[i] = v.VegType;
        values[i] = v.Value;
        percTot[i] = v.PercTot;
        // A label layer leaves the field of a polygon without type codes empty.
        if (!v.VegType.isEmpty())
            typeLabels[i] = v.VegType;
        labels[i] = label;
        vegTypeWidth = std::max(vegTypeWidth, int(v.VegType.size()));
        labelWidth = std::max(labelWidth, int(label.size()));
        largestPercTot = std::max(largestPercTot, v.PercTot);
    }
    content.Value = {polygons.KeyColumn, vegTypes, values, percTot};
    content.TypeLabels = {typeLabels};
    content.ValueLabels = {labels};
    content.ElmIdWidth = IntegerFieldWidth(polygons.SmallestKey, polygons.LargestKey, 7);
    content.VegTypeWidth = vegTypeWidth;
    content.PercTotWidth = IntegerFieldWidth(0, largestPercTot, 3);
    content.LabelWidth = labelWidth;
    return content;
}

namespace {

QString ValueFields(const TValueMapContent &content)
{
    return QStringLiteral("&field=ELMID:integer(%1,0)&field=VEGTYPE:string(%2)&field=EIV:double(8,2)"
                          "&field=PERC_TOT:integer(%3,0)")
        .arg(content.ElmIdWidth)
        .arg(content.VegTypeWidth)
        .arg(content.PercTotWidth);
}

QString TypeLabelFields(const TValueMapContent &content)
{
    return QStringLiteral("&field=VEGTYPE:string(%1)").arg(content.VegTypeWidth);
}

QString ValueLabelFields(const TValueMapContent &content)
{
    return QStringLiteral("&field=EIV:string(%1)").arg(content.LabelWidth);
}

std::unique_ptr<QgsVectorLayer> TableLayer(const QString &name, const QString &fields, const TMapPolygons &polygons,
                                           const TPolygonColumns &columns)
{
    auto table = std::make_shared<TPolygonTable>(LayoutFields(fields), RdNewEpsg);
    table->SetContent(polygons.Shapes, columns, name);
    auto layer = TPolygonTable::MakeLayer(table, name);
    if (layer->featureCount() != polygons.Count())
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kon niet worden gevuld: %2 van de %3 objecten staan "
                                            "erin.")
                                 .arg(name)
                                 .arg(layer->featureCount())
                                 .arg(polygons.Count()));
    return layer;
}

// The table of a layer that was made for these polygons; nullptr for any other layer.
std::shared_ptr<TPolygonTable> TableOf(const QgsVectorLayer &layer, const TMapPolygons &polygons)
{
    std::shared_ptr<TPolygonTable> table = TPolygonTable::Of(&layer);
    return table && table->Content().Polygons == polygons.Shapes ? table : nullptr;
}

} // namespace

TValueMapLayers BuildValueMapLayers(const QString &caption, const TMapPolygons &polygons,
                                    const TValueMapContent &content)
{
    TValueMapLayers layers;
    layers.Value = TableLayer(caption, ValueFields(content), polygons, content.Value);
    layers.TypeLabels =
        TableLayer(QString::fromLatin1(TypeLabelLayerName), TypeLabelFields(content), polygons, content.TypeLabels);
    layers.ValueLabels =
        TableLayer(QString::fromLatin1(ValueLabelLayerName), ValueLabelFields(content), polygons, content.ValueLabels);
    MakeLabelLayer(*layers.TypeLabels, QStringLiteral("VEGTYPE"));
    MakeLabelLayer(*layers.ValueLabels, QStringLiteral("EIV"));
    return layers;
}

bool ValueMapLayersFit(const QgsVectorLayer &value, const QgsVectorLayer &typeLabels,
                       const QgsVectorLayer &valueLabels, const TMapPolygons &polygons,
                       const TValueMapContent &content)
{
    const struct
    {
        const QgsVectorLayer &Layer;
        QString Fields;
        const TPolygonColumns &Columns;
    } layers[] = {{value, ValueFields(content), content.Value},
                  {typeLabels, TypeLabelFields(content), content.TypeLabels},
                  {valueLabels, ValueLabelFields(content), content.ValueLabels}};
    for (const auto &l : layers) {
        const std::shared_ptr<TPolygonTable> table = TableOf(l.Layer, polygons);
        if (!table || !table->Takes(polygons.Shapes.get(), l.Columns) || table->Fields() != LayoutFields(l.Fields))
            return false;
    }
    return true;
}

void RewriteValueMapLayers(QgsVectorLayer &value, QgsVectorLayer &typeLabels, QgsVectorLayer &valueLabels,
                           const QString &caption, const TMapPolygons &polygons, const TValueMapContent &content)
{
    if (!ValueMapLayersFit(value, typeLabels, valueLabels, polygons, content))
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan de waarden van deze kaart niet bevatten.").arg(caption));
    TableOf(value, polygons)->SetContent(polygons.Shapes, content.Value, caption);
    TableOf(typeLabels, polygons)->SetContent(polygons.Shapes, content.TypeLabels, typeLabels.name());
    TableOf(valueLabels, polygons)->SetContent(polygons.Shapes, content.ValueLabels, valueLabels.name());
    value.setName(caption);
    // Drawn anew, from the new values: a view that kept the layer's last picture would show the
    // values of another site factor.
    for (QgsVectorLayer *layer : {&value, &typeLabels, &valueLabels}) {
        layer->reload();
        layer->triggerRepaint();
    }
}
