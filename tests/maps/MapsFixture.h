#pragma once
// Installs the map code linked into the test program as the program's map module.
#include "KorvalenMaps.h"
#include "KorvalenMapsImpl.h"

struct TMapsFixture
{
    TMapsFixture() { SetKorvalenMaps(&KorvalenMapsImplementation()); }
};
