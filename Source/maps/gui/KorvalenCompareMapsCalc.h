#pragma once
// The difference window "Karteringen vergelijken" (mode cmCalculate): the grid "Verschilkaart"
// in the viewer GIS. Its transparency slider governs "Verschilkaart" and its background maps
// go into GIS; the contour switch is hidden (the grid's classes never show outlines).

#include "KorvalenCompareMaps.h"

class TformKorvalenCompareMapsCalc : public TformKorvalenCompareMaps
{
    Q_OBJECT
public:
    explicit TformKorvalenCompareMapsCalc(const TCompareHost &host);

    void TrackbarChange() override;
    // The background menu: kind 0 aerial photographs, 1 elevation, 3 historical topography.
    void AddBackground(int kind) override;
};
