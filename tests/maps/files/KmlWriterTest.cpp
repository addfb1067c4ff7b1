// The program's own KML writer: every coordinate it writes is a place on the earth in WGS84
// degrees, checked on every export of the process, and a longitude past ±180 is written on its
// own meridian within ±180.

#include "KorvalenError.h"
#include "MapsFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <qgsgeometry.h>

#include <gtest/gtest.h>

#include <string>

using namespace MapsFixture;

namespace {

// A KML file of one feature in WGS84 degrees, its key 7; an empty text when it was written,
// otherwise the writer's refusal.
std::string WriteDegrees(const QString &path, const QString &wkt, TVectorGeometry geometry = TVectorGeometry::Polygon)
{
    TVectorWriterSetup setup;
    setup.Path = path;
    setup.Driver = QStringLiteral("KML");
    setup.Geometry = geometry;
    setup.SourceEpsg = 4326;
    setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
    try {
        auto writer = KorvalenMaps().CreateVector(setup);
        writer->Add(TVectorFeature{-1, {QVariant(7)}, QgsGeometry::fromWkt(wkt).asWkb(), 0, QString()});
        writer->Commit();
        return std::string();
    } catch (const EKorvalenError &e) {
        return e.Message().toStdString();
    }
}

// The vertices of the file's first feature, as GDAL reads them.
QgsPolylineXY VerticesOf(const QString &path)
{
    TVectorOpenOptions options;
    options.TargetEpsg = 0;
    auto reader = KorvalenMaps().OpenVector(path, options);
    TVectorFeature feature;
    EXPECT_TRUE(reader->Next(feature));
    QgsGeometry geometry;
    geometry.fromWkb(feature.Wkb);
    QgsPolylineXY vertices;
    for (auto v = geometry.vertices_begin(); v != geometry.vertices_end(); ++v)
        vertices << QgsPointXY((*v).x(), (*v).y());
    return vertices;
}

} // namespace

// A latitude beyond ±90 or a longitude beyond one turn is no place on the earth: the feature is
// named with the vertex, nothing is written, and so on the next export of the process too (GDAL
// says such a latitude only the first time). The bounds themselves are places.
TEST(KmlWriter, EveryExportRefusesACoordinateOffTheEarth)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graden.kml"));
    const struct
    {
        const char *wkt;
        QString refusal; // empty: written
    } cases[] = {
        {"POLYGON((5 52,5 90.5,6 52,5 52))",
         QStringLiteral("vlak 1 (ElmID 7) kan niet als KML worden geschreven: hoekpunt 2 ligt in WGS84-graden op lengte "
                        "5, breedte 90.5, en een breedte ligt tussen -90 en 90 graden")},
        {"POLYGON((5 52,6 -90.000000001,6 52,5 52))",
         QStringLiteral("vlak 1 (ElmID 7) kan niet als KML worden geschreven: hoekpunt 2 ligt in WGS84-graden op lengte "
                        "6, breedte -90.000000001, en een breedte ligt tussen -90 en 90 graden")},
        {"POLYGON((5 52,6 52,400 52,5 52))",
         QStringLiteral("vlak 1 (ElmID 7) kan niet als KML worden geschreven: hoekpunt 3 ligt in WGS84-graden op lengte "
                        "400, breedte 52, en een lengte tussen -180 en 180 graden")},
        {"POLYGON((-180 -90,180 -90,180 90,-180 90,-180 -90))", QString()},
    };
    for (int round = 1; round <= 2; ++round) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.wkt) + ", export " + std::to_string(round));
            QFile::remove(path);
            const std::string error = WriteDegrees(path, QString::fromLatin1(c.wkt));
            if (c.refusal.isEmpty()) {
                EXPECT_EQ(error, "");
                EXPECT_TRUE(QFile::exists(path));
            } else {
                EXPECT_EQ(error,
                          QStringLiteral("Bestand '%1' kan niet worden opgeslagen: %2").arg(path, c.refusal).toStdString());
                EXPECT_FALSE(QFile::exists(path));
            }
        }
    }
}

// A line across the antimeridian with a vertex at 180.001 (as Natural Earth has them), and a map
// in the 0 to 360 convention: each vertex past ±180 is written on its own meridian within ±180
// and read back there, and the file is saved.
TEST(KmlWriter, ALongitudePastTheAntimeridianIsWrittenOnItsMeridian)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const struct
    {
        const char *what;
        const char *wkt;
        TVectorGeometry geometry;
        QgsPolylineXY written;
    } cases[] = {
        {"a line across the antimeridian", "LINESTRING(179.9 -16.5,180.001 -16.6,180.2 -16.7)",
         TVectorGeometry::Unknown, {{179.9, -16.5}, {-179.999, -16.6}, {-179.8, -16.7}}},
        {"a polygon in the 0 to 360 convention", "POLYGON((178 -17,182 -17,182 -15,178 -15,178 -17))",
         TVectorGeometry::Polygon, {{178, -17}, {-178, -17}, {-178, -15}, {178, -15}, {178, -17}}},
        {"a polygon just west of -180", "POLYGON((-180.5 0,-179.5 0,-179.5 1,-180.5 0))", TVectorGeometry::Polygon,
         {{179.5, 0}, {-179.5, 0}, {-179.5, 1}, {179.5, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("meridiaan.kml"));
        ASSERT_EQ(WriteDegrees(path, QString::fromLatin1(c.wkt), c.geometry), "");
        const QgsPolylineXY read = VerticesOf(path);
        ASSERT_EQ(read.size(), c.written.size());
        for (int v = 0; v < read.size(); ++v) {
            EXPECT_NEAR(read[v].x(), c.written[v].x(), 1e-9) << "vertex " << v;
            EXPECT_NEAR(read[v].y(), c.written[v].y(), 1e-9) << "vertex " << v;
        }
    }
}
