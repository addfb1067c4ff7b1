#include "ComparisonMap.h"

#include "KorvalenConstantsAndTypes.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "OgrVectorFile.h"

#include <QDir>

#include <qgscurve.h>
#include <qgscurvepolygon.h>
#include <qgsgeometryengine.h>
#include <qgspoint.h>
#include <qgsspatialindex.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString Text(const QVariantList &attributes, int field)
{
    if (field < 0 || !attributes[field].isValid() || attributes[field].isNull())
        return QString();
    return attributes[field].toString();
}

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

void AddRing(TComparisonPolygon &polygon, const QgsCurve *ring)
{
    if (!ring)
        return;
    QgsPointSequence points;
    ring->points(points);
    if (points.size() < 3)
        return;
    polygon.RingStart.push_back(int(polygon.X.size()));
    for (const QgsPoint &p : points) {
        polygon.X.push_back(p.x());
        polygon.Y.push_back(p.y());
    }
    if (points.first() != points.last()) {
        polygon.X.push_back(points.first().x());
        polygon.Y.push_back(points.first().y());
    }
}

// The rings of every part of a (multi)polygon; false for any other geometry.
bool ReadRings(TComparisonPolygon &polygon)
{
    if (polygon.Geometry.type() != QgsWkbTypes::PolygonGeometry)
        return false;
    for (auto part = polygon.Geometry.const_parts_begin(); part != polygon.Geometry.const_parts_end(); ++part) {
        const auto *surface = dynamic_cast<const QgsCurvePolygon *>(*part);
        if (!surface)
            continue;
        AddRing(polygon, surface->exteriorRing());
        for (int i = 0; i < surface->numInteriorRings(); ++i)
            AddRing(polygon, surface->interiorRing(i));
    }
    polygon.RingStart.push_back(int(polygon.X.size()));
    return polygon.RingStart.size() > 1;
}

} // namespace

TComparisonMap::~TComparisonMap() = default;

std::shared_ptr<TComparisonMap> TComparisonMap::Load(const QString &path, const QStringList &factorFields)
{
    auto reader = OpenOgrVector(path, TVectorOpenOptions());
    std::shared_ptr<TComparisonMap> map(new TComparisonMap);
    map->FPath = path;
    map->FFactorFields = factorFields;

    std::vector<int> factorIndex;
    for (const QString &name : factorFields) {
        const int index = reader->FieldIndex(name);
        if (index < 0)
            throw EKorvalenError(QStringLiteral("De kaart '%1' heeft geen veld '%2'; kies een invoerbestand van de "
                                                "QVX-tool.")
                                     .arg(QDir::toNativeSeparators(path), name));
        factorIndex.push_back(index);
    }
    const int locType = reader->FieldIndex(QStringLiteral("LOCTYPE"));
    const int locTypeName = reader->FieldIndex(QStringLiteral("LOCTYPENAM"));
    const int lanType = reader->FieldIndex(QStringLiteral("LANTYPE"));
    const int lanTypeName = reader->FieldIndex(QStringLiteral("LANTYPENAM"));

    reader->Rewind();
    TVectorFeature feature;
    while (reader->Next(feature)) {
        TComparisonPolygon polygon;
        polygon.Fid = feature.Fid;
        polygon.Geometry.fromWkb(feature.Wkb);
        if (!ReadRings(polygon))
            continue; // no area: no point lies in it
        polygon.Box = polygon.Geometry.boundingBox();
        polygon.LocType = Text(feature.Attributes, locType);
        polygon.LocTypeName = Text(feature.Attributes, locTypeName);
        polygon.LanType = Text(feature.Attributes, lanType);
        polygon.LanTypeName = Text(feature.Attributes, lanTypeName);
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
    std::stable_sort(map->FPolygons.begin(), map->FPolygons.end(),
                     [](const TComparisonPolygon &a, const TComparisonPolygon &b) { return a.Fid < b.Fid; });
    for (const TComparisonPolygon &polygon : map->FPolygons) {
        if (map->FExtent.isNull())
            map->FExtent = polygon.Box;
        else
            map->FExtent.combineExtentWith(polygon.Box);
    }
    map->FEngines.resize(map->FPolygons.size());
    return map;
}

bool TComparisonMap::Contains(int i, double x, double y) const
{
    const TComparisonPolygon &polygon = FPolygons[size_t(i)];
    if (x < polygon.Box.xMinimum() || x > polygon.Box.xMaximum() || y < polygon.Box.yMinimum()
        || y > polygon.Box.yMaximum())
        return false;
    std::unique_ptr<QgsGeometryEngine> &engine = FEngines[size_t(i)];
    if (!engine) {
        engine.reset(QgsGeometry::createGeometryEngine(polygon.Geometry.constGet()));
        engine->prepareGeometry();
    }
    const QgsPoint point(x, y);
    return engine->contains(&point);
}

int TComparisonMap::PolygonAt(double x, double y) const
{
    if (!FIndex) {
        FIndex = std::make_unique<QgsSpatialIndex>();
        for (size_t i = 0; i < FPolygons.size(); ++i)
            FIndex->addFeature(QgsFeatureId(i), FPolygons[i].Box);
    }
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
                                 .arg(polygon.Fid)
                                 .arg(QDir::toNativeSeparators(FPath), FFactorFields.value(polygon.NoNumber)));
}

bool TComparisonMap::GetPointValues(double x, double y, int &polygon) const
{
    double px = 0, py = 0;
    NumberFormat::ParseDouble(NumberFormat::FormatFixed(x, 1), px);
    NumberFormat::ParseDouble(NumberFormat::FormatFixed(y, 1), py);
    polygon = PolygonAt(px, py);
    if (polygon < 0)
        return false;
    CheckNumbers(polygon);
    return FPolygons[size_t(polygon)].HasValue;
}
