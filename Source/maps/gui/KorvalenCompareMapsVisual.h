#pragma once
// The side-by-side window "Karteringen vergelijken" (mode cmVisual): the two maps in the viewers
// GIS1 and GIS2, which follow each other's view. The transparency slider governs the layer
// drawn on top in each viewer, and every background map goes into both viewers.

#include "KorvalenCompareMaps.h"

class TformKorvalenCompareMapsVisual : public TformKorvalenCompareMaps
{
    Q_OBJECT
public:
    explicit TformKorvalenCompareMapsVisual(const TCompareHost &host);

    void TrackbarChange() override;
    // The background menu for GIS1, then for GIS2: kind 0 aerial photographs, 1 elevation,
    // 3 historical topography.
    void AddBackground(int kind) override;
};
