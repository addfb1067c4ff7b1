#include "ValueMap.h"

#include "GeneralFunctions.h"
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

#include <QDir>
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
    return QStringLiteral("Van %1 vlakken is de sleutel %2, zodat er geen kaartelement bij kan horen; deze vlakken "
                          "staan zonder waarde op de kaart. Vlak (volgnummer in het vlakkenbestand) en sleutel: %3.")
        .arg(refusedKeys.size())
        .arg(NoPolygonKeyText(), ListedFirstTen(refusedKeys, QStringLiteral(", ")));
}

QString KeylessPolygonsWarning(const QStringList &keyless, const QString &missingKeyField)
{
    if (keyless.isEmpty())
        return QString();
    if (!missingKeyField.isEmpty())
        return QStringLiteral("Het vlakkenbestand bevat geen veld 'ID' of '%1' (%2 vlakken zonder sleutel).")
            .arg(missingKeyField)
            .arg(keyless.size());
    // The causes found, in the words each polygon is listed with.
    QStringList causes;
    const auto found = [&keyless](const QString &ending) {
        return std::any_of(keyless.begin(), keyless.end(), [&ending](const QString &k) { return k.endsWith(ending); });
    };
    if (found(QStringLiteral("(leeg)")))
        causes << QStringLiteral("leeg");
    if (found(QStringLiteral("(0)")))
        causes << QStringLiteral("0");
    if (found(QStringLiteral(", beschadigd)")))
        causes << QStringLiteral("beschadigd in het bestand");
    return QStringLiteral("Van %1 vlak(ken) is de sleutel %2; deze vlakken staan zonder sleutel op de kaart. Vlak "
                          "(volgnummer in het vlakkenbestand) en gevonden sleutel: %3.")
        .arg(keyless.size())
        .arg(causes.join(QStringLiteral(" of ")), ListedFirstTen(keyless, QStringLiteral(", ")));
}

QString UnreadablePolygonsWarning(const QString &shapefile, const QStringList &unreadable)
{
    if (unreadable.isEmpty())
        return QString();
    return DamagedVectorFileText(shapefile, QStringLiteral("van %1 vlak(ken) kan de geometrie niet worden gelezen; die "
                                                           "ontbreken op de kaart, maar hun waarden staan wel in de "
                                                           "attribuuttabel. Vlak (volgnummer in het vlakkenbestand), "
                                                           "sleutel en reden: %2")
                                                .arg(unreadable.size())
                                                .arg(ListedFirstTen(unreadable, QStringLiteral("; "))));
}

QString LeftOutOfSaveWarning(const QString &path, const QString &layerName, const QString &shapefile,
                             const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return QString();
    return QStringLiteral("'%1' is opgeslagen zonder %2 vlak(ken) van de kaartlaag '%3': het vlakkenbestand '%4' is "
                          "beschadigd en hun geometrie kan niet worden gelezen, zodat het opgeslagen bestand niet "
                          "volledig is. Vlak (volgnummer in het vlakkenbestand), sleutel en reden: %5.")
        .arg(QDir::toNativeSeparators(path), QString::number(leftOut.size()), layerName,
             QDir::toNativeSeparators(shapefile), ListedFirstTen(leftOut, QStringLiteral("; ")));
}

TMapPolygons ReadMapPolygons(const QString &keyFieldName, IVectorReader &polygons)
{
    TMapPolygons result;
    auto shapes = std::make_shared<TPolygonSet>();
    const int keyField = polygons.FieldIndex(keyFieldName);
    const int idField = polygons.FieldIndex(QStringLiteral("ID"));
    const qint64 count = std::max<qint64>(polygons.FeatureCount(), 0);
    shapes->Geometries.reserve(int(count));
    result.KeyColumn.reserve(int(count));
    int smallestKey = 0, largestKey = 0;

    if (keyField < 0 && idField < 0)
        result.MissingKeyField = keyFieldName;

    // A polygon whose geometry cannot be read is named, and the rest of the map is shown; a file
    // that cannot be read to its end is refused by the reader.
    // A key that did not read whole is no key: what GDAL made of it may be another polygon's.
    polygons.SetKeyField(keyField >= 0 ? keyField : idField);
    polygons.SetCheckedFields({keyField, idField});
    polygons.SetKeepUnreadableGeometry(true);
    polygons.SetKeepDamagedValues(true);
    polygons.Rewind();
    TVectorFeature shape;
    while (polygons.Next(shape)) {
        int readFrom = keyField;
        QVariant read = keyField >= 0 ? shape.Attributes[keyField] : QVariant();
        std::optional<int> key = PolygonKey(read);
        if (key && *key == 0 && idField >= 0 && !shape.DamagedValues.contains(keyField)) {
            readFrom = idField;
            read = shape.Attributes[idField];
            key = PolygonKey(read);
        }
        QgsGeometry geometry;
        geometry.fromWkb(shape.Wkb);
        // A shape the reader gave that QGIS cannot take is as damaged as one the file could not
        // give: left out, not taken for a record without geometry.
        QString fault = shape.Fault;
        if (fault.isEmpty() && !shape.Wkb.isEmpty() && geometry.isNull())
            fault = QStringLiteral("de vorm kan niet worden omgezet");
        if (!fault.isEmpty()) {
            const QString named = QStringLiteral("%1 (%2): %3").arg(shape.Record).arg(KeyText(read), fault);
            result.Unreadable << named;
            shapes->LeftOut.emplace(shapes->Geometries.size(), named);
        }
        if (!key)
            result.RefusedKeys << QStringLiteral("%1 (%2)").arg(shape.Record).arg(KeyText(read));
        else if (*key == 0)
            result.Keyless << QStringLiteral("%1 (%2)").arg(shape.Record).arg(
                shape.DamagedValues.contains(readFrom)
                    ? QStringLiteral("'%1', beschadigd").arg(shape.DamagedValues.value(readFrom))
                    : read.isNull() ? QStringLiteral("leeg") : KeyText(read));
        if (key) {
            smallestKey = std::min(smallestKey, *key);
            largestKey = std::max(largestKey, *key);
        }
        shapes->Geometries << geometry;
        result.KeyColumn << (key ? QVariant(*key) : QVariant());
    }
    shapes->Source = polygons.Path();
    shapes->Measure();
    result.Shapes = std::move(shapes);
    result.ElmIdWidth = IntegerFieldWidth(smallestKey, largestKey, 7);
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
        const QVariant &key = polygons.KeyColumn[i];
        const auto elements = key.isNull() ? state.FMapElements.end() : state.FMapElements.find(key.toInt());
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
                    content.TypesWithoutValue.Add(element);
                }
            }
        }
        const TPolygonValue v = CombinePolygonValue(list, typeValues.data(), mode);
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
    content.ValueFields = LayoutFields(QStringLiteral("&field=ELMID:integer(%1,0)&field=VEGTYPE:string(%2)"
                                                      "&field=EIV:double(8,2)&field=PERC_TOT:integer(%3,0)")
                                           .arg(polygons.ElmIdWidth)
                                           .arg(vegTypeWidth)
                                           .arg(IntegerFieldWidth(0, largestPercTot, 3)));
    content.TypeLabelFields = LayoutFields(QStringLiteral("&field=VEGTYPE:string(%1)").arg(vegTypeWidth));
    content.ValueLabelFields = LayoutFields(QStringLiteral("&field=EIV:string(%1)").arg(labelWidth));
    return content;
}

namespace {

std::unique_ptr<QgsVectorLayer> TableLayer(const QString &name, const QgsFields &fields, const TMapPolygons &polygons,
                                           const TPolygonColumns &columns)
{
    auto table = std::make_shared<TPolygonTable>(fields, RdNewEpsg);
    // The table takes the polygons with a value for each one, or refuses them, and the layer on
    // it is valid, or neither is made: a layer made here holds every polygon.
    table->SetContent(polygons.Shapes, columns, name);
    return TPolygonTable::MakeLayer(table, name);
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
    layers.Value = TableLayer(caption, content.ValueFields, polygons, content.Value);
    layers.TypeLabels =
        TableLayer(QString::fromLatin1(TypeLabelLayerName), content.TypeLabelFields, polygons, content.TypeLabels);
    layers.ValueLabels =
        TableLayer(QString::fromLatin1(ValueLabelLayerName), content.ValueLabelFields, polygons, content.ValueLabels);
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
        const QgsFields &Fields;
        const TPolygonColumns &Columns;
    } layers[] = {{value, content.ValueFields, content.Value},
                  {typeLabels, content.TypeLabelFields, content.TypeLabels},
                  {valueLabels, content.ValueLabelFields, content.ValueLabels}};
    for (const auto &l : layers) {
        const std::shared_ptr<TPolygonTable> table = TableOf(l.Layer, polygons);
        if (!table || !table->Takes(polygons.Shapes.get(), l.Columns) || table->Fields() != l.Fields)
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
