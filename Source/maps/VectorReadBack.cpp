/*
 * Records, for each feature handed to a vector writer, its key and its vertex count, then reopens
 * the finished file with GDAL and compares it with them. It checks three things: as many features,
 * each written geometry still there, and as many vertices. Check matches features by position, so
 * Added must be called in the order the features went into the file. The result is an empty text
 * when the file matches, and otherwise one Dutch message. The test hook is one static shared by
 * every instance.
 */
#include "VectorReadBack.h"

#include "GdalSupport.h"

#include <QFile>
#include <QStringList>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// A function-local static, so the hook exists at first use; SetBeforeCheckForTest replaces it for
// all instances.
std::function<void(const QString &)> &BeforeCheck()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// At most this many features are named in one message; the rest are counted.
constexpr int NamedAtMost = 10;

} // namespace

// Sums vertices recursively. For example, a polygon whose exterior ring holds 5 points (the
// closing point repeated) and whose one hole holds 4 counts 9.
int PointCount(const OGRGeometry *geometry)
{
    if (!geometry || geometry->IsEmpty())
        return 0;
    // Rings are curves too, so a ring reached from a polygon ends here.
    if (const auto *curve = dynamic_cast<const OGRCurve *>(geometry))
        return curve->getNumPoints();
    if (const auto *polygon = dynamic_cast<const OGRCurvePolygon *>(geometry)) {
        int points = PointCount(polygon->getExteriorRingCurve());
        for (int i = 0; i < polygon->getNumInteriorRings(); ++i)
            points += PointCount(polygon->getInteriorRingCurve(i));
        return points;
    }
    if (const auto *collection = dynamic_cast<const OGRGeometryCollection *>(geometry)) {
        int points = 0;
        for (int i = 0; i < collection->getNumGeometries(); ++i)
            points += PointCount(collection->getGeometryRef(i));
        return points;
    }
    // Any other non-empty geometry is a single point and counts as one vertex.
    return 1; // a point
}

// Without fields FKeyField stays empty, and KeyOf then gives every feature an empty key, so names
// carry no key part.
TVectorReadBack::TVectorReadBack(const TVectorWriterSetup &setup)
    : FKeyField(setup.Fields.isEmpty() ? QString() : setup.Fields.first().Name),
      FPolygons(setup.Geometry == TVectorGeometry::Polygon || setup.Geometry == TVectorGeometry::MultiPolygon)
{
}

QString TVectorReadBack::KeyOf(const TVectorFeature &feature) const
{
    // The first attribute is taken as the value of the first field of the setup, the key.
    return FKeyField.isEmpty() ? QString() : feature.Attributes.value(0).toString();
}

// The index in both vectors is the feature's position in the file; Check compares the n-th feature
// read with the n-th one added.
void TVectorReadBack::Added(const TVectorFeature &feature, int points)
{
    FKeys.push_back(KeyOf(feature));
    FPoints.push_back(points);
}

void TVectorReadBack::SetBeforeCheckForTest(std::function<void(const QString &)> hook)
{
    BeforeCheck() = std::move(hook);
}

QString TVectorReadBack::Named(int number, const TVectorFeature &feature) const
{
    return NamedByKey(number, KeyOf(feature));
}

QString TVectorReadBack::NamedByKey(int number, const QString &key) const
{
    // For example, number 17 with key 123 and key field ElmID gives "vlak 17 (ElmID 123)" for
    // polygons.
    QString name = (FPolygons ? QStringLiteral("vlak %1") : QStringLiteral("object %1")).arg(number);
    if (!key.isEmpty())
        name += QStringLiteral(" (%1 %2)").arg(FKeyField, key);
    return name;
}

QString TVectorReadBack::Many() const
{
    return FPolygons ? QStringLiteral("vlakken") : QStringLiteral("objecten");
}

QString TVectorReadBack::WithoutGeometryText(const std::vector<int> &indexes) const
{
    QStringList names;
    // The indexes are from 0 and the names from 1. With 12 indexes, the first 10 are named and "
    // en nog 2" follows.
    for (size_t i = 0; i < indexes.size() && i < size_t(NamedAtMost); ++i)
        names << NamedByKey(indexes[i] + 1, FKeys[size_t(indexes[i])]);
    QString text = QStringLiteral("ontbreekt de geometrie van %1 van de %2 %3: %4")
                       .arg(indexes.size())
                       .arg(Count())
                       .arg(Many(), names.join(QStringLiteral(", ")));
    if (indexes.size() > size_t(NamedAtMost))
        text += QStringLiteral(" en nog %1").arg(indexes.size() - size_t(NamedAtMost));
    return text;
}

// Only features added with 0 vertices count here.
QString TVectorReadBack::WithoutGeometry() const
{
    std::vector<int> indexes;
    for (int i = 0; i < Count(); ++i)
        if (FPoints[size_t(i)] == 0)
            indexes.push_back(i);
    return indexes.empty() ? QString() : WithoutGeometryText(indexes);
}

QString TVectorReadBack::Check(const QString &path) const
{
    // Runs before the file is opened, so a test's damage is what gets read.
    if (BeforeCheck())
        BeforeCheck()(path);
    // Created before Open so that its handler hears what GDAL reports while opening and reading;
    // Suffix adds the last error to the message.
    TGdalErrors errors;
    GDALDatasetUniquePtr dataset(
        GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!dataset)
        return QStringLiteral("het geschreven bestand kan niet opnieuw worden geopend%1").arg(errors.Suffix());

    int read = 0;
    std::vector<int> withoutGeometry;
    QString firstShort; // the first feature that came back with fewer or more vertices
    // read runs on across layers, so positions continue from one layer into the next.
    for (int l = 0; l < dataset->GetLayerCount(); ++l) {
        OGRLayer *layer = dataset->GetLayer(l);
        layer->ResetReading();
        while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) {
            // Features past those added are not compared but still counted, so the count check
            // below reports them.
            if (read < Count()) {
                const int written = FPoints[size_t(read)];
                const int points = PointCount(feature->GetGeometryRef());
                // A feature written without geometry (written 0) is not checked at all. Only the
                // first vertex mismatch is kept.
                if (written > 0 && points == 0) {
                    withoutGeometry.push_back(read);
                } else if (written > 0 && points != written && firstShort.isEmpty()) {
                    firstShort = QStringLiteral("komt %1 terug met %2 hoekpunten in plaats van %3")
                                     .arg(NamedByKey(read + 1, FKeys[size_t(read)]))
                                     .arg(points)
                                     .arg(written);
                }
            }
            ++read;
        }
        // A null feature ends the layer; an error logged on the way says it was not its end.
        if (errors.Failed())
            return QStringLiteral("het geschreven bestand is na %1 van de %2 %3 niet verder leesbaar%4")
                .arg(read)
                .arg(Count())
                .arg(Many(), errors.Suffix());
    }
    // Only one message is returned: a wrong count first, then missing geometries, then a vertex
    // difference.
    if (read != Count())
        return QStringLiteral("bij het teruglezen staan er %1 van de %2 %3 in het bestand").arg(read).arg(Count()).arg(Many());
    if (!withoutGeometry.empty())
        return QStringLiteral("bij het teruglezen ") + WithoutGeometryText(withoutGeometry);
    if (!firstShort.isEmpty())
        return QStringLiteral("bij het teruglezen %1").arg(firstShort);
    return QString();
}
