// The entry of the map module that the program loads beside itself.

#include "KorvalenMapsImpl.h"

extern "C" __attribute__((visibility("default"))) IKorvalenMaps *KorvalenMapsModule()
{
    return &KorvalenMapsImplementation();
}
