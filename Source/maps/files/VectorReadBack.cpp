#include "VectorReadBack.h"

#include "GdalSupport.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

class TGdalReadBackOpener : public IReadBackOpener
{
public:
    GDALDataset *Open(const QString &path, const char *const *drivers) override
    {
        return GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                                 nullptr, nullptr);
    }
};

TGdalReadBackOpener gGdalOpener;
std::atomic<IReadBackOpener *> gOpener{&gGdalOpener};

// At most this many features are named in one message; the rest are counted.
constexpr int NamedAtMost = 10;

// How far a vertex read back may lie from the one written: well below what a KML file's degrees
// (1e-7 degrees is about 1 cm) or a map's metres mean, and far above what writing a double as
// text and reading it again changes.
constexpr double Tolerance = 1e-7;

// The vertices of a geometry, ring by ring (a line, each ring of a polygon and a point count as
// one): the number of vertices of each in rings, x and y in turn in xy.
void Flatten(const OGRGeometry *geometry, std::vector<int> &rings, std::vector<double> &xy)
{
    if (!geometry || geometry->IsEmpty())
        return;
    if (const auto *line = dynamic_cast<const OGRSimpleCurve *>(geometry)) {
        const int n = line->getNumPoints();
        const size_t at = xy.size();
        xy.resize(at + 2 * size_t(n));
        if (n > 0)
            line->getPoints(&xy[at], 2 * sizeof(double), &xy[at + 1], 2 * sizeof(double));
        rings.push_back(n);
    } else if (const auto *curve = dynamic_cast<const OGRCurve *>(geometry)) {
        std::unique_ptr<OGRPointIterator> it(curve->getPointIterator());
        OGRPoint point;
        int n = 0;
        while (it->getNextPoint(&point)) {
            xy.push_back(point.getX());
            xy.push_back(point.getY());
            ++n;
        }
        rings.push_back(n);
    } else if (const auto *polygon = dynamic_cast<const OGRCurvePolygon *>(geometry)) {
        Flatten(polygon->getExteriorRingCurve(), rings, xy);
        for (int i = 0; i < polygon->getNumInteriorRings(); ++i)
            Flatten(polygon->getInteriorRingCurve(i), rings, xy);
    } else if (const auto *collection = dynamic_cast<const OGRGeometryCollection *>(geometry)) {
        for (int i = 0; i < collection->getNumGeometries(); ++i)
            Flatten(collection->getGeometryRef(i), rings, xy);
    } else if (const auto *point = dynamic_cast<const OGRPoint *>(geometry)) {
        xy.push_back(point->getX());
        xy.push_back(point->getY());
        rings.push_back(1);
    }
}

bool Near(const double *a, const double *b)
{
    return std::abs(a[0] - b[0]) <= Tolerance && std::abs(a[1] - b[1]) <= Tolerance;
}

// Whether n vertices read (x, y in turn) are the n written, in order or, backwards, in the other
// direction round the same ring.
bool SameRing(const double *read, const double *written, int n, bool backwards)
{
    for (int v = 0; v < n; ++v)
        if (!Near(read + 2 * v, written + 2 * (backwards ? n - 1 - v : v)))
            return false;
    return true;
}

QString Vertex(const double *xy)
{
    return QStringLiteral("(%1 %2)").arg(xy[0], 0, 'g', 15).arg(xy[1], 0, 'g', 15);
}

// A fill as a message says it.
QString FillText(const QByteArray &fill)
{
    return fill.isEmpty() ? QStringLiteral("zonder vulling")
                          : QStringLiteral("met vulkleur %1").arg(QLatin1String(fill));
}

bool IsKmlGeometry(const QStringRef &name)
{
    for (const char *geometry : {"Polygon", "MultiGeometry", "Point", "LineString", "LinearRing", "Model", "Track",
                                 "MultiTrack"})
        if (name == QLatin1String(geometry))
            return true;
    return false;
}

// A placemark of a KML file as a viewer sees it.
struct TPlacemark
{
    bool HasGeometry = false;
    QByteArray Fill; // see KmlDefaultFill
};

// The placemarks of a KML file in file order, as a viewer sees them: whether each holds a
// geometry, and how its polygons are filled. An empty text, or why the file cannot be read.
QString ReadPlacemarks(const QString &path, std::vector<TPlacemark> &placemarks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("het geschreven bestand kan niet opnieuw worden gelezen: %1").arg(file.errorString());
    QXmlStreamReader xml(&file);
    int depth = 0;
    int placemark = 0; // the depth of the placemark being read; 0: none
    int polyStyle = 0; // of its PolyStyle
    QByteArray colour;
    bool filled = true;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringRef name = xml.name();
            if (placemark == 0) {
                if (name == QLatin1String("Placemark")) {
                    placemark = depth;
                    placemarks.emplace_back();
                    colour = KmlDefaultFill;
                    filled = true;
                }
            } else if (depth == placemark + 1 && IsKmlGeometry(name)) {
                placemarks.back().HasGeometry = true;
            } else if (name == QLatin1String("PolyStyle")) {
                polyStyle = depth;
            } else if (polyStyle != 0 && depth == polyStyle + 1 && name == QLatin1String("color")) {
                colour = xml.readElementText().trimmed().toLower().toLatin1();
                --depth; // its end is read
            } else if (polyStyle != 0 && depth == polyStyle + 1 && name == QLatin1String("fill")) {
                const QString fill = xml.readElementText().trimmed();
                filled = fill != QLatin1String("0") && fill != QLatin1String("false");
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == polyStyle)
                polyStyle = 0;
            if (depth == placemark) {
                placemarks.back().Fill = filled ? colour : QByteArray();
                placemark = 0;
            }
            --depth;
        }
    }
    if (xml.hasError())
        return QStringLiteral("het geschreven bestand is geen geheel KML-bestand (regel %1: %2)")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    return QString();
}

} // namespace

TScopedReadBackOpener::TScopedReadBackOpener(IReadBackOpener &opener) : FPrevious(gOpener.exchange(&opener)) {}

TScopedReadBackOpener::~TScopedReadBackOpener() { gOpener = FPrevious; }

int PointCount(const OGRGeometry *geometry)
{
    if (!geometry || geometry->IsEmpty())
        return 0;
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
    return 1; // a point
}

TVectorReadBack::TVectorReadBack(const TVectorWriterSetup &setup)
    : FKeyField(setup.Fields.isEmpty() ? QString() : setup.Fields.first().Name),
      FPolygons(setup.Geometry == TVectorGeometry::Polygon || setup.Geometry == TVectorGeometry::MultiPolygon),
      FDriver(setup.Driver.toUtf8()),
      FKml(setup.Driver == QLatin1String("KML")),
      // It writes each outer ring clockwise and each hole the other way, turning the rings that
      // run the other way round.
      FRewinds(setup.Driver == QLatin1String("ESRI Shapefile"))
{
}

QString TVectorReadBack::KeyOf(const TVectorFeature &feature) const
{
    return FKeyField.isEmpty() ? QString() : feature.Attributes.value(0).toString();
}

void TVectorReadBack::Added(const TVectorFeature &feature, const OGRGeometry *written, const QByteArray &fill)
{
    TWritten w;
    w.FirstRing = qint64(FRingSizes.size());
    w.FirstVertex = qint64(FVertices.size() / 2);
    Flatten(written, FRingSizes, FVertices);
    w.Rings = int(qint64(FRingSizes.size()) - w.FirstRing);
    w.Points = int(qint64(FVertices.size() / 2) - w.FirstVertex);
    w.Empty = w.Points == 0;
    FKeys.push_back(KeyOf(feature));
    FWritten.push_back(w);
    if (FKml)
        FFills.push_back(fill);
}

void TVectorReadBack::Added(const TVectorFeature &feature, int points)
{
    TWritten w;
    w.Points = points;
    FKeys.push_back(KeyOf(feature));
    FWritten.push_back(w);
    if (FKml)
        FFills.push_back(QByteArray(KmlDefaultFill));
}

QString TVectorReadBack::Named(int number, const TVectorFeature &feature) const
{
    return NamedByKey(number, KeyOf(feature));
}

QString TVectorReadBack::NamedByKey(int number, const QString &key) const
{
    QString name = (FPolygons ? QStringLiteral("vlak %1") : QStringLiteral("object %1")).arg(number);
    if (!key.isEmpty())
        name += QStringLiteral(" (%1 %2)").arg(FKeyField, key);
    return name;
}

QString TVectorReadBack::Many() const
{
    return FPolygons ? QStringLiteral("vlakken") : QStringLiteral("objecten");
}

QString TVectorReadBack::CountText(int read) const
{
    return QStringLiteral("bij het teruglezen staan er %1 van de %2 %3 in het bestand")
        .arg(read)
        .arg(Count())
        .arg(Many());
}

QString TVectorReadBack::Listed(const QString &pattern, size_t found, const QStringList &named,
                                const QString &separator) const
{
    QString text = pattern.arg(found).arg(Count()).arg(Many(), named.join(separator));
    if (found > size_t(named.size()))
        text += QStringLiteral(" en nog %1").arg(found - size_t(named.size()));
    return text;
}

QString TVectorReadBack::WithoutGeometryText(const std::vector<int> &indexes) const
{
    QStringList names;
    for (size_t i = 0; i < indexes.size() && i < size_t(NamedAtMost); ++i)
        names << NamedByKey(indexes[i] + 1, FKeys[size_t(indexes[i])]);
    return Listed(QStringLiteral("ontbreekt de geometrie van %1 van de %2 %3: %4"), indexes.size(), names,
                  QStringLiteral(", "));
}

QString TVectorReadBack::WithoutGeometry() const
{
    std::vector<int> indexes;
    for (int i = 0; i < Count(); ++i)
        if (FWritten[size_t(i)].Points == 0 && !FWritten[size_t(i)].Empty)
            indexes.push_back(i);
    return indexes.empty() ? QString() : WithoutGeometryText(indexes);
}

QString TVectorReadBack::DifferencesText(const std::map<int, QString> &differences) const
{
    const auto named = [this](const std::pair<const int, QString> &difference) {
        return NamedByKey(difference.first + 1, FKeys[size_t(difference.first)]);
    };
    if (differences.size() == 1)
        return QStringLiteral("bij het teruglezen komt %1 terug %2")
            .arg(named(*differences.begin()), differences.begin()->second);
    QStringList listed;
    for (const auto &difference : differences) {
        if (listed.size() == NamedAtMost)
            break;
        listed << named(difference) + QLatin1Char(' ') + difference.second;
    }
    return Listed(QStringLiteral("bij het teruglezen komen %1 van de %2 %3 anders terug: %4"), differences.size(), listed,
                  QStringLiteral("; "));
}

QString TVectorReadBack::Difference(int index, const OGRGeometry *read, TRead &vertices) const
{
    vertices.Rings.clear();
    vertices.Xy.clear();
    Flatten(read, vertices.Rings, vertices.Xy);
    const TWritten &written = FWritten[size_t(index)];
    const int points = int(vertices.Xy.size() / 2);
    if (points != written.Points)
        return QStringLiteral("met %1 hoekpunten in plaats van %2").arg(points).arg(written.Points);
    if (written.FirstRing < 0)
        return QString(); // only the number was kept
    const QString inOrder = InOrder(written, vertices);
    return inOrder.isEmpty() || !FRewinds || !Rearranged(written, vertices) ? inOrder : QString();
}

// Ring by ring and vertex by vertex as written; where the driver turns rings round, each ring
// either way round.
QString TVectorReadBack::InOrder(const TWritten &written, const TRead &read) const
{
    if (int(read.Rings.size()) != written.Rings)
        return QStringLiteral("met %1 %3 in plaats van %2")
            .arg(read.Rings.size())
            .arg(written.Rings)
            .arg(FPolygons ? QStringLiteral("ringen") : QStringLiteral("delen"));
    qint64 first = 0; // of the ring, counted in vertices from the feature's first
    for (int r = 0; r < written.Rings; ++r) {
        const int size = FRingSizes[size_t(written.FirstRing + r)];
        if (read.Rings[size_t(r)] != size)
            return QStringLiteral("met %1 hoekpunten in %2 %3 in plaats van %4")
                .arg(read.Rings[size_t(r)])
                .arg(FPolygons ? QStringLiteral("ring") : QStringLiteral("deel"))
                .arg(r + 1)
                .arg(size);
        const double *got = &read.Xy[size_t(2 * first)];
        const double *expected = &FVertices[size_t(2 * (written.FirstVertex + first))];
        // Turned round, a closed ring keeps its first vertex and runs through the others the other
        // way: told by its second and its last but one.
        const double *second = got + 2, *beforeLast = got + 2 * (size - 2);
        const bool backwards = FRewinds && size > 3 && !Near(second, expected + 2)
                               && !Near(beforeLast, expected + 2 * (size - 2))
                               && (Near(second, expected + 2 * (size - 2)) || Near(beforeLast, expected + 2));
        for (int v = 0; v < size; ++v) {
            const int w = backwards ? size - 1 - v : v;
            if (!Near(got + 2 * v, expected + 2 * w))
                return QStringLiteral("met hoekpunt %1 op %2 in plaats van %3")
                    .arg(first + w + 1)
                    .arg(Vertex(got + 2 * v), Vertex(expected + 2 * w));
        }
        first += size;
    }
    return QString();
}

// Every ring read is one written, each written one used once, in any order and either way round:
// a shapefile stores rings, and its reader makes polygons of them again.
bool TVectorReadBack::Rearranged(const TWritten &written, const TRead &read) const
{
    std::vector<qint64> starts; // of each written ring in FVertices, counted in vertices
    qint64 start = written.FirstVertex;
    for (int r = 0; r < written.Rings; ++r) {
        starts.push_back(start);
        start += FRingSizes[size_t(written.FirstRing + r)];
    }
    std::vector<bool> used(size_t(written.Rings), false);
    const double *xy = read.Xy.data();
    for (const int size : read.Rings) {
        bool found = false;
        for (int r = 0; r < written.Rings && !found; ++r) {
            if (used[size_t(r)] || FRingSizes[size_t(written.FirstRing + r)] != size)
                continue;
            const double *ring = &FVertices[size_t(2 * starts[size_t(r)])];
            found = SameRing(xy, ring, size, false) || SameRing(xy, ring, size, true);
            used[size_t(r)] = found;
        }
        if (!found)
            return false;
        xy += 2 * size;
    }
    return true;
}

QString TVectorReadBack::Check(const QString &path) const
{
    TGdalErrors errors;
    const char *const drivers[] = {FDriver.constData(), nullptr};
    GDALDatasetUniquePtr dataset(gOpener.load()->Open(path, drivers));
    if (!dataset)
        return QStringLiteral("het geschreven bestand kan niet opnieuw worden geopend%1").arg(errors.Suffix());

    std::map<int, QString> differences; // by feature, what differs
    // first: the difference goes before what was found already (a geometry's before its fill).
    const auto differs = [&differences](int i, const QString &difference, bool first = false) {
        QString &text = differences[i];
        text = text.isEmpty() ? difference
               : first        ? difference + QStringLiteral(" en ") + text
                              : text + QStringLiteral(" en ") + difference;
    };
    // A feature written without geometry by design that comes back with one is another record's.
    const QString gained = QStringLiteral("met een geometrie in plaats van zonder");
    std::vector<int> withoutGeometry;
    // GDAL's KML driver passes over a placemark without geometry and reads no styles: the
    // placemarks themselves say which written feature each feature read is, and how it is filled.
    std::vector<int> order;
    if (FKml) {
        std::vector<TPlacemark> placemarks;
        const QString problem = ReadPlacemarks(path, placemarks);
        if (!problem.isEmpty())
            return problem;
        if (int(placemarks.size()) != Count())
            return CountText(int(placemarks.size()));
        for (int i = 0; i < Count(); ++i) {
            const TPlacemark &placemark = placemarks[size_t(i)];
            if (placemark.HasGeometry)
                order.push_back(i);
            else if (FWritten[size_t(i)].Points > 0)
                withoutGeometry.push_back(i);
            if (placemark.HasGeometry && FWritten[size_t(i)].Empty)
                differs(i, gained);
            const QByteArray &fill = FFills[size_t(i)];
            if (placemark.Fill != fill)
                differs(i, !placemark.Fill.isEmpty() && !fill.isEmpty()
                               ? QStringLiteral("met vulkleur %1 in plaats van %2")
                                     .arg(QLatin1String(placemark.Fill), QLatin1String(fill))
                               : QStringLiteral("%1 in plaats van %2").arg(FillText(placemark.Fill), FillText(fill)));
        }
    }
    const int expected = FKml ? int(order.size()) : Count();

    int read = 0;
    TRead vertices;
    for (int l = 0; l < dataset->GetLayerCount(); ++l) {
        OGRLayer *layer = dataset->GetLayer(l);
        layer->ResetReading();
        while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) {
            const int i = read >= expected ? -1 : FKml ? order[size_t(read)] : read;
            ++read;
            if (i < 0)
                continue;
            const OGRGeometry *geometry = feature->GetGeometryRef();
            if (FWritten[size_t(i)].Points == 0) {
                // In KML the placemarks told already.
                if (!FKml && FWritten[size_t(i)].Empty && PointCount(geometry) > 0)
                    differs(i, gained);
                continue;
            }
            if (PointCount(geometry) == 0) {
                withoutGeometry.push_back(i);
                continue;
            }
            const QString difference = Difference(i, geometry, vertices);
            if (!difference.isEmpty())
                differs(i, difference, true);
        }
        // A null feature ends the layer; an error logged on the way says it was not its end.
        if (errors.Failed())
            return QStringLiteral("het geschreven bestand is na %1 van de %2 %3 niet verder leesbaar%4")
                .arg(read)
                .arg(expected)
                .arg(Many(), errors.Suffix());
    }
    if (read != expected)
        return FKml ? QStringLiteral("bij het teruglezen leest de KML-lezer %1 van de %2 %3 met een geometrie")
                          .arg(read)
                          .arg(expected)
                          .arg(Many())
                    : CountText(read);
    if (!withoutGeometry.empty()) {
        std::sort(withoutGeometry.begin(), withoutGeometry.end());
        return QStringLiteral("bij het teruglezen ") + WithoutGeometryText(withoutGeometry);
    }
    if (!differences.empty())
        return DifferencesText(differences);
    return QString();
}
