/*
 * Loads a polygon shapefile through the OGR vector reader into TComparisonPolygon records, each
 * with its WKB, flat ring coordinates, box, type texts and factor values. The records are then
 * sorted by feature id and their boxes are united into the extent. Point queries go through two
 * caches that the const methods fill, which is why they are mutable. The first PolygonAt call
 * builds a spatial index of the boxes. The first Contains call for a polygon builds a prepared
 * GEOS engine for it. GetPointValues takes the point to one decimal, looks up its polygon and
 * checks that polygon's numbers.
 */
#include "ComparisonMap.h"

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "OgrVectorFile.h"

#include <QDir>

#include <qgsgeometry.h>
#include <qgsgeometryengine.h>
#include <qgspoint.h>
#include <qgsspatialindex.h>

#include <ogr_geometry.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Returns an empty string when the field is absent (index -1 from FieldIndex) or its value is
// null. A map without, say, LANTYPENAM thus gives empty texts instead of failing.
QString Text(const QVariantList &attributes, int field)
{
    if (field < 0 || !attributes[field].isValid() || attributes[field].isNull())
        return QString();
    return attributes[field].toString();
}

// Numeric variants convert directly; any other type, such as a text field, is parsed with
// NumberFormat::ParseDouble. NaN marks a null or unparsable value so that Load can record it in
// NoNumber.
double Number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    switch (value.type()) {
    case QVariant::Double:
    case QVariant::LongLong:
    case QVariant::Int:
        return value.toDouble();
    default: {
        double v = 0;
        return NumberFormat::ParseDouble(value.toString(), v) ? v : std::numeric_limits<double>::quiet_NaN();
    }
    }
}

// Appends every ring of the polygon, outer ring and holes alike, to the flat X and Y lists,
// recording where each ring starts. A closed ring with area needs at least four points, because
// even a triangle repeats its first point at the end; shorter rings are dropped.
void AddRings(TComparisonPolygon &polygon, const OGRPolygon &surface)
{
    for (const OGRLinearRing *ring : surface) {
        if (ring->getNumPoints() < 4)
            continue; // no area
        polygon.RingStart.push_back(int(polygon.X.size()));
        for (int k = 0; k < ring->getNumPoints(); ++k) {
            polygon.X.push_back(ring->getX(k));
            polygon.Y.push_back(ring->getY(k));
        }
    }
}

// The outline of a (multi)polygon as coordinate lists and its box; false for a geometry without
// area.
bool ReadRings(TComparisonPolygon &polygon)
{
    OGRGeometry *read = nullptr;
    if (OGRGeometryFactory::createFromWkb(polygon.Wkb.constData(), nullptr, &read, polygon.Wkb.size()) != OGRERR_NONE)
        return false;
    // createFromWkb hands the new geometry to the caller, so the unique_ptr takes it at once and
    // frees it on every return below.
    std::unique_ptr<OGRGeometry> geometry(read);
    // Curved parts are replaced by their linear approximation, so the ring lists hold only
    // straight segments.
    if (geometry->hasCurveGeometry())
        geometry.reset(geometry->getLinearGeometry());
    switch (wkbFlatten(geometry->getGeometryType())) {
    case wkbPolygon:
        AddRings(polygon, *geometry->toPolygon());
        break;
    case wkbMultiPolygon:
        for (const OGRPolygon *part : *geometry->toMultiPolygon())
            AddRings(polygon, *part);
        break;
    default:
        return false;
    }
    // No ring had four points or more, so the geometry has no area.
    if (polygon.RingStart.empty())
        return false;
    // The closing entry lets ring r be read as [RingStart[r], RingStart[r+1]). For example, rings
    // of 5 and 4 points give RingStart {0, 5, 9}.
    polygon.RingStart.push_back(int(polygon.X.size()));
    const auto [xMin, xMax] = std::minmax_element(polygon.X.begin(), polygon.X.end());
    const auto [yMin, yMax] = std::minmax_element(polygon.Y.begin(), polygon.Y.end());
    // The minima and maxima are already in order, so the rectangle is built without normalising.
    polygon.Box = QgsRectangle(*xMin, *yMin, *xMax, *yMax, false);
    return true;
}

} // namespace

TComparisonMap::~TComparisonMap() = default;

std::shared_ptr<TComparisonMap> TComparisonMap::Load(const QString &path, const QStringList &factorFields)
{
    // A map with a point far outside the national grid is refused by the reader, naming the
    // point: the grid over it would be as large as the slip.
    auto reader = OpenOgrVector(path, TVectorOpenOptions());
    std::shared_ptr<TComparisonMap> map(new TComparisonMap);
    map->FPath = path;
    map->FFactorFields = factorFields;

    // The position in feature.Attributes of each factor field, in factorFields order, which is
    // also the order of Values.
    std::vector<int> factorIndex;
    for (const QString &name : factorFields) {
        const int index = reader->FieldIndex(name);
        if (index < 0)
            throw EKorvalenError(QStringLiteral("De kaart '%1' heeft geen veld '%2'; kies een invoerbestand van de "
                                                "QVX-tool.")
                                     .arg(QDir::toNativeSeparators(path), name));
        factorIndex.push_back(index);
    }
    // These four fields are optional: FieldIndex gives -1 for a missing one and Text then yields
    // an empty string.
    const int locType = reader->FieldIndex(QStringLiteral("LOCTYPE"));
    const int locTypeName = reader->FieldIndex(QStringLiteral("LOCTYPENAM"));
    const int lanType = reader->FieldIndex(QStringLiteral("LANTYPE"));
    const int lanTypeName = reader->FieldIndex(QStringLiteral("LANTYPENAM"));

    // A damaged map is refused by the reader, naming the record, and so is a site-factor value or
    // key that is not whole in the file ("inf", a stray character): its grid would be wrong.
    const int id = reader->FieldIndex(QStringLiteral("ID"));
    reader->SetKeyField(id);
    reader->SetCheckedFields(QVector<int>(factorIndex.begin(), factorIndex.end()) << id);
    reader->Rewind();
    TVectorFeature feature;
    while (reader->Next(feature)) {
        TComparisonPolygon polygon;
        polygon.Fid = feature.Fid;
        polygon.Record = feature.Record;
        polygon.Wkb = feature.Wkb;
        // A polygon without area would leave a hole in the grid where the map has a polygon.
        if (!ReadRings(polygon))
            throw EKorvalenError(QStringLiteral("De kaart '%1' heeft in vlak %2 geen vlak met een oppervlakte, zodat het "
                                                "verschilraster daar een gat zou hebben. Herstel de kaart voordat u haar "
                                                "vergelijkt.")
                                     .arg(QDir::toNativeSeparators(path))
                                     .arg(polygon.Record));
        polygon.LocType = Text(feature.Attributes, locType);
        polygon.LocTypeName = Text(feature.Attributes, locTypeName);
        polygon.LanType = Text(feature.Attributes, lanType);
        polygon.LanTypeName = Text(feature.Attributes, lanTypeName);
        // Every value is stored, NaN included. NoNumber keeps the first factor without a number so
        // that CheckNumbers can name it later. HasValue is set by any number other than the
        // missing marker; values {-9999, NaN, 3.5} give NoNumber 1 and HasValue true.
        for (size_t f = 0; f < factorIndex.size(); ++f) {
            const double v = Number(feature.Attributes[factorIndex[f]]);
            polygon.Values.push_back(v);
            if (std::isnan(v)) {
                if (polygon.NoNumber < 0)
                    polygon.NoNumber = int(f);
            } else if (!IsMissing(v)) {
                polygon.HasValue = true;
            }
        }
        map->FPolygons.push_back(std::move(polygon));
    }
    // After this sort, an index into FPolygons ascends with the feature id; PolygonAt relies on
    // that to find the lowest id. The stable sort keeps file order for equal ids.
    std::stable_sort(map->FPolygons.begin(), map->FPolygons.end(),
                     [](const TComparisonPolygon &a, const TComparisonPolygon &b) { return a.Fid < b.Fid; });
    for (const TComparisonPolygon &polygon : map->FPolygons) {
        // The first box starts the extent, because combining with a null rectangle is not used
        // here.
        if (map->FExtent.isNull())
            map->FExtent = polygon.Box;
        else
            map->FExtent.combineExtentWith(polygon.Box);
    }
    // One empty geometry slot and one engine slot per polygon, indexed like the sorted FPolygons;
    // Contains fills them when they are first needed.
    map->FGeometries.resize(map->FPolygons.size());
    map->FEngines.resize(map->FPolygons.size());
    return map;
}

bool TComparisonMap::Contains(int i, double x, double y) const
{
    // The box test rejects most points cheaply, before any geometry is parsed or any engine is
    // built.
    const TComparisonPolygon &polygon = FPolygons[size_t(i)];
    if (x < polygon.Box.xMinimum() || x > polygon.Box.xMaximum() || y < polygon.Box.yMinimum()
        || y > polygon.Box.yMaximum())
        return false;
    // A reference into the vector, so that the engine built below stays in its slot for later
    // calls.
    std::unique_ptr<QgsGeometryEngine> &engine = FEngines[size_t(i)];
    if (!engine) {
        // The engine refers to the geometry it was made from: both are kept.
        QgsGeometry &geometry = FGeometries[size_t(i)];
        geometry.fromWkb(polygon.Wkb);
        engine.reset(QgsGeometry::createGeometryEngine(geometry.constGet()));
        engine->prepareGeometry();
    }
    const QgsPoint point(x, y);
    return engine->contains(&point);
}

// The index is built on the first call, with each polygon's position as its id, so candidates map
// straight to FPolygons. Testing them in ascending order and returning the first that holds the
// point gives the lowest feature id, because FPolygons is in feature-id order.
int TComparisonMap::PolygonAt(double x, double y) const
{
    if (!FIndex) {
        FIndex = std::make_unique<QgsSpatialIndex>();
        for (size_t i = 0; i < FPolygons.size(); ++i)
            FIndex->addFeature(QgsFeatureId(i), FPolygons[i].Box);
    }
    // A rectangle of zero size at the point, so only boxes that contain the point are returned.
    QList<QgsFeatureId> candidates = FIndex->intersects(QgsRectangle(x, y, x, y));
    std::sort(candidates.begin(), candidates.end());
    for (QgsFeatureId id : candidates)
        if (Contains(int(id), x, y))
            return int(id);
    return -1;
}

void TComparisonMap::CheckNumbers(int i) const
{
    const TComparisonPolygon &polygon = FPolygons[size_t(i)];
    if (polygon.NoNumber >= 0)
        throw EKorvalenError(QStringLiteral("Het vlak %1 van de kaart '%2' heeft geen getal in het veld '%3'.")
                                 .arg(polygon.Record)
                                 .arg(QDir::toNativeSeparators(FPath), FFactorFields.value(polygon.NoNumber)));
}

bool TComparisonMap::GetPointValues(double x, double y, int &polygon) const
{
    // Each coordinate is formatted with one decimal and parsed back, so the lookup uses the value
    // that the one-decimal text shows.
    double px = 0, py = 0;
    NumberFormat::ParseDouble(NumberFormat::FormatFixed(x, 1), px);
    NumberFormat::ParseDouble(NumberFormat::FormatFixed(y, 1), py);
    polygon = PolygonAt(px, py);
    if (polygon < 0)
        return false;
    // A hit polygon with a factor field that holds no number throws here, even when its other
    // factors have values.
    CheckNumbers(polygon);
    return FPolygons[size_t(polygon)].HasValue;
}
