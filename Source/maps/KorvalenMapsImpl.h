#pragma once
// The map module's implementation of IKorvalenMaps. The module beside the program hands it out
// through its entry function; the map tests install it directly with SetKorvalenMaps.

#include "KorvalenMaps.h"

IKorvalenMaps &KorvalenMapsImplementation();
