// The read-back of a shapefile or a GeoPackage, feature by feature as the file is read: a file
// that lost a geometry or a feature, gained one, or whose vertices moved by any amount never
// replaces the file that was there, and the message names the feature.

#include "KorvalenError.h"
#include "MapsFixture.h"
#include "OgrVectorWriter.h"
#include "ReadBackDamage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <QTemporaryDir>

#include <qgsgeometry.h>

#include <gtest/gtest.h>

#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

using namespace MapsFixture;

namespace {

// Feature n (from 0) of the file's layer changed through GDAL, as a driver or a disk could have
// left it.
TReadBackDamage::TDamage Changed(int n, std::function<void(OGRLayer &, OGRFeature &)> change)
{
    // The returned damage opens the file for update in place, so whatever `change` does is written
    // into the same file the caller then reads.
    return [n, change](const QString &path) {
        GDALDatasetUniquePtr file(
            GDALDataset::Open(QFile::encodeName(path).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
        ASSERT_TRUE(file);
        OGRLayer *layer = file->GetLayer(0);
        OGRFeatureUniquePtr feature;
        // Reading n + 1 features leaves `feature` holding the one at position n; each `reset`
        // frees the one before. For n = 1 that is two reads, ending on the second feature written
        // (ElmID 2).
        for (int k = 0; k <= n; ++k)
            feature.reset(layer->GetNextFeature());
        // A layer with fewer than n + 1 features makes `GetNextFeature` return null, and the
        // assertion ends the damage there.
        ASSERT_TRUE(feature);
        // `feature` is declared after `file`, so it is destroyed first and the dataset is closed
        // only after the change has been handed to the layer.
        change(*layer, *feature);
    };
}

// The first ring of the feature's polygon, changed and written back.
TReadBackDamage::TDamage RingChanged(int n, std::function<void(OGRLinearRing &)> change)
{
    return Changed(n, [change](OGRLayer &layer, OGRFeature &feature) {
        // The cast gives null when the feature has no geometry or it is not a polygon, and the
        // assertion stops the damage before dereferencing it.
        auto *polygon = dynamic_cast<OGRPolygon *>(feature.GetGeometryRef());
        ASSERT_TRUE(polygon);
        // The exterior ring is edited in place inside the feature's own geometry; nothing reaches
        // the file until the `SetFeature` below.
        change(*polygon->getExteriorRing());
        // Without this call the edited ring would stay in memory and the file would read back
        // unchanged.
        ASSERT_EQ(layer.SetFeature(&feature), OGRERR_NONE);
    });
}

} // namespace

TEST(VectorReadBack, AFileThatChangedOnItsWayIsNamedAndKeepsTheOldOne)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString sameAsWritten;
    // Each case gives its damage and the expected end of the message per format; an empty
    // expectation means the write must be accepted.
    const struct
    {
        const char *what;
        TReadBackDamage::TDamage damage;
        QString shapefile, geoPackage; // how the message ends; empty: saved
    } cases[] = {
        {"untouched", [](const QString &) {}, sameAsWritten, sameAsWritten},
        {"a geometry dropped",
         Changed(1,
                 [](OGRLayer &layer, OGRFeature &feature) {
                     // Position 1 is the second square written, which is why both messages name
                     // "vlak 2 (ElmID 2)".
                     feature.SetGeometryDirectly(nullptr);
                     ASSERT_EQ(layer.SetFeature(&feature), OGRERR_NONE);
                 }),
         QStringLiteral("bij het teruglezen ontbreekt de geometrie van 1 van de 3 vlakken: vlak 2 (ElmID 2)"),
         QStringLiteral("bij het teruglezen ontbreekt de geometrie van 1 van de 3 vlakken: vlak 2 (ElmID 2)")},
        {"a feature deleted",
         Changed(1, [](OGRLayer &layer, OGRFeature &feature) { ASSERT_EQ(layer.DeleteFeature(feature.GetFID()), OGRERR_NONE); }),
         QStringLiteral("bij het teruglezen staan er 2 van de 3 vlakken in het bestand"),
         QStringLiteral("bij het teruglezen staan er 2 van de 3 vlakken in het bestand")},
        {"a geometry where none was written",
         Changed(2,
                 [](OGRLayer &layer, OGRFeature &feature) {
                     // Position 2 is the third feature, written below with an empty geometry
                     // (ElmID 3). Giving it a square makes the file return a geometry where none
                     // was written.
                     OGRGeometry *square = nullptr;
                     const QByteArray wkb = SquareWkb(155000, 463000, 10);
                     OGRGeometryFactory::createFromWkb(wkb.constData(), nullptr, &square, wkb.size());
                     // `SetGeometryDirectly` takes ownership of `square`, so it is not deleted
                     // here.
                     feature.SetGeometryDirectly(square);
                     ASSERT_EQ(layer.SetFeature(&feature), OGRERR_NONE);
                 }),
         QStringLiteral("bij het teruglezen komt vlak 3 (ElmID 3) terug met een geometrie in plaats van zonder"),
         QStringLiteral("bij het teruglezen komt vlak 3 (ElmID 3) terug met een geometrie in plaats van zonder")},
        {"a vertex moved by a nanometre",
         RingChanged(0, [](OGRLinearRing &ring) { ring.setPoint(2, ring.getX(2) + 1e-9, ring.getY(2)); }),
         QStringLiteral("bij het teruglezen komt vlak 1 (ElmID 1) terug met hoekpunten op andere plaatsen dan er zijn "
                        "geschreven"),
         QStringLiteral("bij het teruglezen komt vlak 1 (ElmID 1) terug met hoekpunten op andere plaatsen dan er zijn "
                        "geschreven")},
        {"two vertices swapped",
         RingChanged(1,
                     [](OGRLinearRing &ring) {
                         // Swapping points 1 and 2 keeps the same set of coordinates but changes
                         // their order, and this is still expected to be reported as moved
                         // vertices.
                         OGRPoint a, b;
                         ring.getPoint(1, &a);
                         ring.getPoint(2, &b);
                         ring.setPoint(1, &b);
                         ring.setPoint(2, &a);
                     }),
         QStringLiteral("bij het teruglezen komt vlak 2 (ElmID 2) terug met hoekpunten op andere plaatsen dan er zijn "
                        "geschreven"),
         QStringLiteral("bij het teruglezen komt vlak 2 (ElmID 2) terug met hoekpunten op andere plaatsen dan er zijn "
                        "geschreven")},
        // A shapefile's rings run the way its format says; a GeoPackage keeps them as written.
        {"a ring turned round", RingChanged(0, [](OGRLinearRing &ring) { ring.reverseWindingOrder(); }), sameAsWritten,
         QStringLiteral("bij het teruglezen komt vlak 1 (ElmID 1) terug met hoekpunten op andere plaatsen dan er zijn "
                        "geschreven")},
    };
    // Both drivers run every case in the same temporary directory, so each case first clears it.
    for (const auto &[file, driver] : {std::pair{"kaart.shp", "ESRI Shapefile"}, std::pair{"kaart.gpkg", "GPKG"}}) {
        TVectorWriterSetup setup;
        setup.Path = dir.filePath(QString::fromLatin1(file));
        setup.Driver = QString::fromLatin1(driver);
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        // Decides which column of the case table is expected for this driver.
        const bool shapefile = setup.Driver == QLatin1String("ESRI Shapefile");
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(driver) + ": " + c.what);
            // The file saved before, with one polygon.
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
                QFile::remove(dir.filePath(name));
            // The previous file: one square with ElmID 9. It is written with the plain writer and
            // no damage, so it is what must survive a refused write.
            auto old = KorvalenMaps().CreateVector(setup);
            old->Add(TVectorFeature{-1, {QVariant(9)}, SquareWkb(0, 0, 10), 0});
            old->Commit();
            // The sorted file names are taken before the damaged write, so a refusal can be
            // checked to leave no new or renamed files behind.
            const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
            // The case's damage is wrapped and handed to the writer, which applies it to the file
            // it has just written.
            TReadBackDamage damage(c.damage);
            const QString expected = shapefile ? c.shapefile : c.geoPackage;
            try {
                auto writer = CreateVectorWriter(setup, damage);
                writer->Add(TVectorFeature{-1, {QVariant(1)}, SquareWkb(155000, 463000, 100), 0});
                writer->Add(TVectorFeature{-1, {QVariant(2)}, SquareWkb(155200, 463000, 100), 0});
                // An empty byte array is the feature without a geometry, the "zonder" in the third
                // case's message.
                writer->Add(TVectorFeature{-1, {QVariant(3)}, QByteArray(), 0});
                writer->Commit();
                // Reaching this line means `Commit` accepted the file, which is right only for
                // cases with no expected message.
                EXPECT_TRUE(expected.isEmpty()) << "taken as saved";
                // A file taken as saved holds all three new features.
                EXPECT_EQ(KorvalenMaps().OpenVector(setup.Path)->FeatureCount(), 3);
            } catch (const EKorvalenError &e) {
                // A throw in a case that expects success fails here too, because `expected` is
                // empty.
                EXPECT_TRUE(!expected.isEmpty() && e.Message().endsWith(expected)) << e.Message().toStdString();
                // A refused write must leave exactly the files that were there before.
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before);
                // The old one-feature file must still be readable in its place.
                EXPECT_EQ(KorvalenMaps().OpenVector(setup.Path)->FeatureCount(), 1);
            }
        }
    }
}

// A large shapefile is read back in parts side by side: what one part finds is named by its place
// in the whole file, and a record passed over in one part is missed in the count.
TEST(VectorReadBack, ALargeShapefileIsComparedWholeInItsParts)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    constexpr int Squares = 10000;
    // Polygons 100 and 7000 are positions 99 and 6999. The message lists both in file order, with
    // a count out of all 10000.
    const QString noGeometry = QStringLiteral("bij het teruglezen ontbreekt de geometrie van 2 van de 10000 vlakken: "
                                              "vlak 100 (ElmID 100), vlak 7000 (ElmID 7000)");
    const auto dropGeometry = [](OGRLayer &layer, OGRFeature &feature) {
        feature.SetGeometryDirectly(nullptr);
        ASSERT_EQ(layer.SetFeature(&feature), OGRERR_NONE);
    };
    const struct
    {
        const char *what;
        TReadBackDamage::TDamage damage;
        QString message; // how it ends; empty: saved
    } cases[] = {
        {"untouched", [](const QString &) {}, QString()},
        {"record 5000 marked deleted",
         Changed(4999, [](OGRLayer &layer, OGRFeature &feature) { ASSERT_EQ(layer.DeleteFeature(feature.GetFID()), OGRERR_NONE); }),
         QStringLiteral("bij het teruglezen staan er 9999 van de 10000 vlakken in het bestand")},
        {"a vertex of polygon 9000 moved",
         RingChanged(8999, [](OGRLinearRing &ring) { ring.setPoint(1, ring.getX(1), ring.getY(1) + 0.001); }),
         QStringLiteral("bij het teruglezen komt vlak 9000 (ElmID 9000) terug met hoekpunten op andere plaatsen dan er zijn "
                        "geschreven")},
        {"the geometries of polygons 100 and 7000 dropped",
         [&](const QString &path) {
             // Each call opens, changes and closes the file on its own, so the second drop is
             // applied to the file the first one already changed.
             Changed(99, dropGeometry)(path);
             Changed(6999, dropGeometry)(path);
         },
         noGeometry},
    };
    TVectorWriterSetup setup;
    setup.Path = dir.filePath(QStringLiteral("groot.shp"));
    setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
    // The same path is reused for each case, with no clearing in between.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TReadBackDamage damage(c.damage);
        try {
            auto writer = CreateVectorWriter(setup, damage);
            for (int k = 1; k <= Squares; ++k)
                writer->Add(TVectorFeature{-1, {QVariant(k)}, SquareWkb(150000 + 20 * (k % 100), 460000 + 20 * (k / 100), 10), 0});
            writer->Commit();
            EXPECT_TRUE(c.message.isEmpty()) << "taken as saved";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(!c.message.isEmpty() && e.Message().endsWith(c.message)) << e.Message().toStdString();
        }
    }
}

// On a nearly full disk (a small tmpfs, where the test may mount one) a KML file or a GeoPackage
// is saved whole or not at all: the file saved before stays, and nothing of the new one is left.
TEST(VectorReadBack, AFullDiskKeepsTheOldFileInEveryFormat)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("klein"));
    QDir().mkpath(mount);
    // A 1 MiB tmpfs. Any non-zero exit code from `mount` skips the test instead of failing it.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=1m"), QStringLiteral("tmpfs"), mount})
        != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount rights)";
    for (const auto &[file, driver] : {std::pair{"kaart.kml", "KML"}, std::pair{"kaart.gpkg", "GPKG"}}) {
        TVectorWriterSetup setup;
        setup.Path = mount + QLatin1Char('/') + QString::fromLatin1(file);
        setup.Driver = QString::fromLatin1(driver);
        setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
        // The plain writer, with squares 20 m apart along one row starting at x = 155020.
        const auto write = [&setup](int squares) {
            auto writer = KorvalenMaps().CreateVector(setup);
            for (int k = 1; k <= squares; ++k)
                writer->Add(TVectorFeature{-1, {QVariant(k)}, SquareWkb(155000 + 20 * k, 463000, 10), 0});
            writer->Commit();
        };
        // From too little room upwards, until the file fits.
        int refused = 0;
        bool saved = false;
        // The room left for the new file grows from 0 to 768 KiB in 8 KiB steps, at most 97
        // rounds. The loop stops at the first round in which the write is saved.
        for (qint64 free = 0; free <= 768 * 1024 && !saved; free += 8 * 1024) {
            SCOPED_TRACE(std::string(driver) + ", " + std::to_string(free) + " bytes free");
            // Every round starts from an empty mount, so the filler and files from the last round
            // do not count against the room.
            for (const QString &name : QDir(mount).entryList(QDir::Files))
                QFile::remove(mount + QLatin1Char('/') + name);
            // The old file: one feature, written while the disk is still empty.
            write(1);
            const QStringList before = QDir(mount).entryList(QDir::Files, QDir::Name);
            // Fill the disk up to `free` bytes of room.
            QFile filler(mount + QStringLiteral("/vulsel"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'v');
            // Writes 4 KiB blocks until a write comes up short or a flush fails, which means the
            // tmpfs is full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            // Shrinking the filler by `free` frees that many bytes. With a 1,000,000-byte filler
            // and free = 16384 it keeps 983,616. The `max` keeps the size from going below zero.
            ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - free)));
            try {
                // 400 squares need far more room than the early rounds leave, so those rounds are
                // expected to throw.
                write(400);
                saved = true;
                EXPECT_EQ(KorvalenMaps().OpenVector(setup.Path)->FeatureCount(), 400);
            } catch (const EKorvalenError &) {
                ++refused;
                // After a refusal the old file still opens with its single feature.
                EXPECT_EQ(KorvalenMaps().OpenVector(setup.Path)->FeatureCount(), 1);
                QStringList now = QDir(mount).entryList(QDir::Files, QDir::Name);
                // The filler is not part of the map files, so it is dropped before comparing with
                // the list taken before it existed.
                now.removeAll(QStringLiteral("vulsel"));
                EXPECT_EQ(now, before) << "nothing of the new file is left";
            }
            filler.remove();
        }
        // The test needs at least one refused round and one saved round, so it has crossed the
        // point where the file starts to fit.
        EXPECT_TRUE(saved) << driver;
        EXPECT_GT(refused, 0) << driver;
    }
    QProcess::execute(QStringLiteral("umount"), {mount});
}

// What GDAL reads past without a word is no saved map either: a record whose box no longer holds
// its points, or whose content is gone under a whole header, in a set that reads back with the
// same vertices or none.
TEST(VectorReadBack, AWrittenShapefileIsHeldToWhatItStatesItself)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    // Record n (from 0) of the .shp, its content after the 8-byte header.
    auto inRecord = [](int n, std::function<void(char *content, int length)> change) {
        // The record's place comes from the .shx index. Its header is 100 bytes, followed by one
        // 8-byte entry per record: offset, then content length.
        return [n, change](const QString &shp) {
            // `chopped(3)` drops "shp" and keeps the dot, so "kaart.shp" becomes "kaart.shx".
            QFile index(shp.chopped(3) + QStringLiteral("shx"));
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            const QByteArray shx = index.readAll();
            // Index values are big-endian 32-bit counts of 16-bit words; doubling them gives
            // bytes.
            const auto word = [&shx](int at) { return qFromBigEndian<qint32>(shx.constData() + at) * 2; };
            // For n = 1 the offset is read at byte 108 and the length at byte 112.
            const int offset = word(100 + 8 * n), length = word(104 + 8 * n);
            QFile file(shp);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // `content` skips the record's own 8-byte header (number and length), so `change` sees
            // only the content the index length covers.
            change(bytes.data() + offset + 8, length);
            file.seek(0);
            // The bytes are written back at the start with the same length, so record offsets and
            // the file size stay as they were.
            file.write(bytes);
        };
    };
    // In a polygon record, content bytes 4–35 are the box (xmin, ymin, xmax, ymax). Copying the
    // first pair over the second shrinks the box of the square at 155200 to its corner. Zeroing
    // the content turns the shape type into 0, whose content is 4 bytes, while the record keeps
    // its 128 bytes: 4 type, 32 box, 4+4 counts, 4 part index and 5 points of 16.
    const struct
    {
        const char *what;
        TReadBackDamage::TDamage damage;
        QString ends;
    } cases[] = {
        {"its box drawn in to its lower-left corner",
         inRecord(1, [](char *content, int) { std::memcpy(content + 20, content + 4, 16); }),
         QStringLiteral("ligt buiten het vak dat het record opgeeft (x van 155200 tot 155200, y van 463000 tot 463000))")},
        {"its content zeroed", inRecord(0, [](char *content, int length) { std::memset(content, 0, size_t(length)); }),
         QStringLiteral("maar is 128 bytes lang in plaats van 4)")},
    };
    TVectorWriterSetup setup;
    setup.Path = dir.filePath(QStringLiteral("kaart.shp"));
    setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Integer, 9, 0};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TReadBackDamage damage(c.damage);
        // The writer is created outside the `try`, so only a throw from `Commit` is taken as the
        // expected refusal.
        auto writer = CreateVectorWriter(setup, damage);
        writer->Add(TVectorFeature{-1, {QVariant(1)}, SquareWkb(155000, 463000, 100), 0});
        writer->Add(TVectorFeature{-1, {QVariant(2)}, SquareWkb(155200, 463000, 100), 0});
        try {
            writer->Commit();
            // In these cases acceptance is always a failure: both are meant to be caught when the
            // written file is checked against itself.
            ADD_FAILURE() << "taken as saved";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("het geschreven bestand is beschadigd: ")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(c.ends)) << e.Message().toStdString();
        }
        // No file existed at this path before the write, so a refused write must leave none
        // behind.
        EXPECT_FALSE(QFile::exists(setup.Path));
    }
}
