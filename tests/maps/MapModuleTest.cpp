// The map module's plumbing: QGIS comes up under the program's own application object with its
// own profile, and GIS files go through the vector wrapper.
#include "KorvalenMaps.h"
#include "MapsFixture.h"

#include <gtest/gtest.h>

TEST(MapModule, CreatesAPageUnderTheProgramsApplication)
{
    TMapsFixture maps;
    TMapHost host;
    auto page = KorvalenMaps().CreateMapPage(host, nullptr);
    ASSERT_TRUE(page->Widget());
    EXPECT_FALSE(page->HasLayers());
}
