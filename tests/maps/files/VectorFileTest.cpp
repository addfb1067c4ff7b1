// GIS files through the vector wrapper: coordinate systems are transformed, never relabelled;
// fields are found without regard to case; a write is all or nothing.

#include "KorvalenError.h"
#include "MapsFixture.h"
#include "OgrVectorWriter.h"
#include "ReadBackDamage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <qgsgeometry.h>

#include <gtest/gtest.h>

#include <ogrsf_frmts.h>

#include <utility>

using namespace MapsFixture;

namespace {

QgsRectangle BoxOf(const TVectorFeature &f)
{
    QgsGeometry g;
    g.fromWkb(f.Wkb);
    return g.boundingBox();
}

QStringList Files(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(VectorFile, CoordinateSystemsAndFields)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    // Amersfoort, the origin of RD New, written in WGS84 degrees.
    const QString wgs = dir.filePath(QStringLiteral("wgs.shp"));
    WriteSquares(wgs, {{QStringLiteral("3"), 5.3872, 52.1552, 0.001}}, QStringLiteral("VlakNr"), 4326);
    auto reader = KorvalenMaps().OpenVector(wgs);
    EXPECT_TRUE(reader->HasCrs());
    EXPECT_EQ(reader->SourceEpsg(), 4326);
    EXPECT_EQ(reader->FieldIndex(QStringLiteral("vlaknr")), 0);
    EXPECT_EQ(reader->FieldIndex(QStringLiteral("ELMID")), -1);
    TVectorFeature f;
    ASSERT_TRUE(reader->Next(f));
    EXPECT_EQ(f.Attributes.value(0).toLongLong(), 3);
    EXPECT_NEAR(BoxOf(f).xMinimum(), 155000, 50);
    EXPECT_NEAR(BoxOf(f).yMinimum(), 463000, 50);
    // The area is that of the transformed polygon, in square metres.
    EXPECT_NEAR(f.Area, 68.6 * 111.3, 800);
    EXPECT_FALSE(reader->Next(f));
    reader->Rewind();
    EXPECT_TRUE(reader->Next(f));

    // Without a coordinate system the file is taken to be in RD New, as stored.
    const QString bare = dir.filePath(QStringLiteral("bare.shp"));
    WriteSquares(bare, {{QStringLiteral("1"), 150000, 450000, 10}}, QStringLiteral("ElmID"), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bare.prj"))));
    reader = KorvalenMaps().OpenVector(bare);
    EXPECT_FALSE(reader->HasCrs());
    EXPECT_EQ(reader->SourceEpsg(), 0);
    ASSERT_TRUE(reader->Next(f));
    EXPECT_DOUBLE_EQ(BoxOf(f).xMinimum(), 150000);
    EXPECT_DOUBLE_EQ(f.Area, 100);

    try {
        KorvalenMaps().OpenVector(dir.filePath(QStringLiteral("missing.shp")));
        FAIL() << "a missing file cannot be opened";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Het GIS-bestand '"))) << e.Message().toStdString();
    }
}

TEST(VectorFile, WritesAreAllOrNothing)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString shp = dir.filePath(QStringLiteral("kaart.shp"));
    WriteSquares(shp, {{QStringLiteral("1"), 150000, 450000, 10}, {QStringLiteral("2"), 150020, 450000, 10}});
    const QStringList first = Files(dir);
    EXPECT_TRUE(first.contains(QStringLiteral("kaart.dbf")));
    // A stale index of the old set would describe the old polygons.
    QFile index(dir.filePath(QStringLiteral("kaart.qix")));
    index.open(QIODevice::WriteOnly);
    index.close();

    {
        // Abandoned half-way: nothing of the new set, the old one untouched.
        TVectorWriterSetup setup;
        setup.Path = shp;
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        auto writer = KorvalenMaps().CreateVector(setup);
        writer->Add(TVectorFeature{-1, {QVariant(5)}, SquareWkb(150000, 450000, 1), 0});
        EXPECT_THROW(writer->Add(TVectorFeature{-1, {QVariant(6)}, QByteArray("garbage"), 0}), EKorvalenError);
    }
    QStringList withIndex = first + QStringList{QStringLiteral("kaart.qix")};
    withIndex.sort();
    EXPECT_EQ(Files(dir), withIndex);
    EXPECT_EQ(KorvalenMaps().OpenVector(shp)->FeatureCount(), 2);

    WriteSquares(shp, {{QStringLiteral("9"), 150000, 450000, 10}});
    EXPECT_EQ(KorvalenMaps().OpenVector(shp)->FeatureCount(), 1);
    EXPECT_FALSE(QFile::exists(index.fileName()));
    EXPECT_EQ(Files(dir), first);

    // GeoPackage and KML through the same writer.
    for (const char *name : {"kaart.gpkg", "kaart.kml"}) {
        TVectorWriterSetup setup;
        setup.Path = dir.filePath(QString::fromLatin1(name));
        setup.Driver = QString::fromLatin1(name).endsWith(QLatin1String("gpkg")) ? QStringLiteral("GPKG")
                                                                               : QStringLiteral("KML");
        setup.Geometry = TVectorGeometry::MultiPolygon;
        setup.Fields << TVectorField{QStringLiteral("naam"), TVectorFieldType::String, 20, 0};
        auto writer = KorvalenMaps().CreateVector(setup);
        writer->Add(TVectorFeature{-1, {QStringLiteral("Grünland")}, SquareWkb(155000, 463000, 100), 0});
        EXPECT_FALSE(QFile::exists(setup.Path));
        writer->Commit();
        auto reader = KorvalenMaps().OpenVector(setup.Path);
        TVectorFeature f;
        ASSERT_TRUE(reader->Next(f)) << name;
        if (setup.Driver == QLatin1String("GPKG")) {
            EXPECT_EQ(f.Attributes.value(reader->FieldIndex(QStringLiteral("NAAM"))).toString(), QStringLiteral("Grünland"));
        }
        EXPECT_NEAR(BoxOf(f).xMinimum(), 155000, 1) << name;
    }
}

// Drivers keep fields of their own (KML starts with Name and Description) and rename fields (a
// shapefile cuts names to ten characters): every value still goes to the field it was meant for.
TEST(VectorFile, EveryValueIsWrittenUnderItsOwnField)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const std::pair<const char *, const char *> files[] = {{"kaart.kml", "KML"}, {"kaart.shp", "ESRI Shapefile"}};
    for (const auto &[name, driver] : files) {
        const bool kml = QString::fromLatin1(name).endsWith(QLatin1String("kml"));
        TVectorWriterSetup setup;
        setup.Path = dir.filePath(QString::fromLatin1(name));
        setup.Driver = QString::fromLatin1(driver);
        setup.Fields << TVectorField{QStringLiteral("ELMID"), TVectorFieldType::Integer, 7, 0}
                     << TVectorField{QStringLiteral("VEGTYPE"), TVectorFieldType::String, 30, 0}
                     << TVectorField{QStringLiteral("EIV"), TVectorFieldType::Real, 8, 2}
                     << TVectorField{QStringLiteral("PERC_TOT"), TVectorFieldType::Integer, 3, 0}
                     << TVectorField{QStringLiteral("OPMERKING_1"), TVectorFieldType::String, 10, 0}
                     << TVectorField{QStringLiteral("OPMERKING_2"), TVectorFieldType::String, 10, 0};
        auto writer = KorvalenMaps().CreateVector(setup);
        writer->Add(TVectorFeature{-1,
                                   {QVariant(1), QStringLiteral("E2+E1"), QVariant(102.57), QVariant(100),
                                    QStringLiteral("een"), QStringLiteral("twee")},
                                   SquareWkb(155000, 463000, 100),
                                   0});
        writer->Commit();

        TVectorOpenOptions options;
        options.TargetEpsg = 0;
        auto reader = KorvalenMaps().OpenVector(setup.Path, options);
        TVectorFeature f;
        ASSERT_TRUE(reader->Next(f)) << name;
        const auto at = [&](const char *field) {
            const int i = reader->FieldIndex(QString::fromLatin1(field));
            return i < 0 ? QVariant(QStringLiteral("<geen veld>")) : f.Attributes.value(i);
        };
        EXPECT_EQ(at("ELMID").toString(), QStringLiteral("1")) << name;
        EXPECT_EQ(at("VEGTYPE").toString(), QStringLiteral("E2+E1")) << name;
        EXPECT_DOUBLE_EQ(at("EIV").toDouble(), 102.57) << name;
        EXPECT_EQ(at("PERC_TOT").toString(), QStringLiteral("100")) << name;
        // The two long names come back under whatever the driver made of them, in their order.
        const int first = kml ? reader->FieldIndex(QStringLiteral("OPMERKING_1")) : 4;
        ASSERT_GE(first, 0) << name;
        EXPECT_EQ(f.Attributes.value(first).toString(), QStringLiteral("een")) << name;
        EXPECT_EQ(f.Attributes.value(first + 1).toString(), QStringLiteral("twee")) << name;
        if (kml) {
            for (const char *own : {"Name", "Description"}) {
                const int i = reader->FieldIndex(QString::fromLatin1(own));
                EXPECT_TRUE(i < 0 || f.Attributes.value(i).toString().isEmpty()) << name << " " << own;
            }
        }
    }
}

// A shapefile or a GeoPackage is read back vertex for vertex, by its own driver: polygons come
// back as written, also where the shapefile turns their rings round, and a vertex that moved on
// its way to the disk keeps the old file, naming the polygon.
TEST(VectorFile, ShapefilesAndGeoPackagesReadBackVertexForVertex)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    // Outer rings anticlockwise, holes clockwise: the other way round from a shapefile's.
    const char *const shapes[] = {
        "POLYGON((155000 463000,155100 463000,155100 463100,155000 463100,155000 463000),"
        "(155020 463020,155020 463040,155040 463040,155040 463020,155020 463020))",
        "MULTIPOLYGON(((155200 463000,155210 463000,155210 463010,155200 463000)),"
        "((155300 463000,155400 463000,155400 463100,155300 463100,155300 463000),"
        "(155320 463020,155320 463040,155340 463040,155340 463020,155320 463020)))",
    };
    // The third vertex of polygon 2's second part, the seventh of the polygon, 1 cm north: the
    // same vertex whichever way round its ring is stored.
    const auto moveVertex = [](const QString &path) {
        GDALDatasetUniquePtr file(
            GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        ASSERT_TRUE(file);
        OGRLayer *layer = file->GetLayer(0);
        OGRFeatureUniquePtr feature(layer->GetNextFeature());
        feature.reset(layer->GetNextFeature());
        ASSERT_TRUE(feature);
        OGRGeometry *geometry = feature->GetGeometryRef();
        auto *multi = dynamic_cast<OGRMultiPolygon *>(geometry);
        OGRPolygon *part = multi ? multi->getGeometryRef(1) : nullptr;
        ASSERT_TRUE(part);
        OGRLinearRing *ring = part->getExteriorRing();
        ASSERT_EQ(ring->getX(2), 155400);
        ring->setPoint(2, ring->getX(2), ring->getY(2) + 0.01);
        ASSERT_EQ(layer->SetFeature(feature.get()), OGRERR_NONE);
    };
    for (const auto &[name, driver] : {std::pair{"kaart.shp", "ESRI Shapefile"}, std::pair{"kaart.gpkg", "GPKG"}}) {
        SCOPED_TRACE(driver);
        TVectorWriterSetup setup;
        setup.Path = dir.filePath(QString::fromLatin1(name));
        setup.Driver = QString::fromLatin1(driver);
        setup.Geometry = TVectorGeometry::MultiPolygon;
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        const auto write = [&setup, &shapes](IReadBackOpener &opener) {
            auto writer = CreateVectorWriter(setup, opener);
            for (int k = 0; k < 2; ++k)
                writer->Add(TVectorFeature{
                    -1, {QVariant(k + 1)}, QgsGeometry::fromWkt(QString::fromLatin1(shapes[k])).asWkb(), 0});
            writer->Commit();
        };
        {
            TReadBackDamage untouched([](const QString &) {});
            ASSERT_NO_THROW(write(untouched));
            EXPECT_EQ(untouched.Readers, QStringList{QString::fromLatin1(driver)});
        }
        const QStringList before = Files(dir);
        TReadBackDamage moved(moveVertex);
        try {
            write(moved);
            FAIL() << "a file with a vertex moved was taken as saved";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("bij het teruglezen komt vlak 2 (ElmID 2) terug met "
                                                            "hoekpunten op andere plaatsen dan er zijn geschreven")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(Files(dir), before);
    }
}

// On a nearly full disk (a small tmpfs, where the test may mount one) a shapefile set is written
// whole or not at all: the set written before stays, and nothing of the new one is left behind.
TEST(VectorFile, AFullDiskKeepsTheOldSet)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("klein"));
    QDir().mkpath(mount);
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=128k"), QStringLiteral("tmpfs"), mount})
        != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
    const QString shp = mount + QStringLiteral("/kaart.shp");
    std::vector<TSquare> many;
    for (int k = 0; k < 400; ++k)
        many.push_back({QString::number(k + 1), 150000 + double(k * 20), 450000, 10});
    for (qint64 free = 0; free <= 48 * 1024; free += 4 * 1024) {
        for (const QString &name : QDir(mount).entryList(QDir::Files))
            QFile::remove(mount + QLatin1Char('/') + name);
        WriteSquares(shp, {{QStringLiteral("1"), 150000, 450000, 10}});
        const QStringList before = QDir(mount).entryList(QDir::Files, QDir::Name);
        // Fill the disk up to `free` bytes of room.
        QFile filler(mount + QStringLiteral("/vulsel"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'v');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - free)));
        try {
            WriteSquares(shp, many);
            EXPECT_EQ(KorvalenMaps().OpenVector(shp)->FeatureCount(), 400) << free;
        } catch (const EKorvalenError &) {
            EXPECT_EQ(KorvalenMaps().OpenVector(shp)->FeatureCount(), 1) << free;
            QStringList now = QDir(mount).entryList(QDir::Files, QDir::Name);
            now.removeAll(QStringLiteral("vulsel"));
            EXPECT_EQ(now, before) << "nothing of the new set is left, with " << free << " bytes free";
        }
        filler.remove();
    }
    QProcess::execute(QStringLiteral("umount"), {mount});
}
