// The map module as the program uses it: loaded from beside the program the first time it is
// needed, running on the program's own code, and it can read and write GIS files and make a map
// page. A test program that links the map code itself would not notice a symbol the module
// cannot find in the program.
#include "KorvalenError.h"
#include "KorvalenMaps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

bool Mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    return maps.readAll().contains(library);
}

} // namespace

TEST(MapModuleLoad, LoadsOnFirstUseAndWorks)
{
    // Nothing of the GIS libraries before the first use.
    EXPECT_FALSE(KorvalenMapsLoaded());
    EXPECT_FALSE(Mapped("libqgis_core"));
    EXPECT_FALSE(Mapped("libgdal"));

    IKorvalenMaps &maps = KorvalenMaps();
    EXPECT_TRUE(KorvalenMapsLoaded());
    EXPECT_TRUE(Mapped("libgdal"));

    QTemporaryDir dir;
    {
        TVectorWriterSetup setup;
        setup.Path = dir.filePath(QStringLiteral("a.shp"));
        setup.Fields << TVectorField{QStringLiteral("ELMID"), TVectorFieldType::Integer, 7, 0};
        auto writer = maps.CreateVector(setup);
        writer->Add(TVectorFeature{-1, {QVariant(7)}, QByteArray(), 0});
        writer->Commit();
        auto reader = maps.OpenVector(setup.Path);
        EXPECT_EQ(reader->FeatureCount(), 1);
        EXPECT_EQ(reader->FieldIndex(QStringLiteral("elmid")), 0);
    }

    QWidget window;
    TMapHost host;
    host.Window = &window;
    auto page = maps.CreateMapPage(host, &window);
    ASSERT_TRUE(page->Widget());
    // The GIS libraries go only after every file, layer and page of theirs is gone.
    page.reset();
    ShutdownKorvalenMaps();
}
