/*
 * The difference window's slider fades only "Verschilkaart" in GIS, and its background maps go
 * into GIS alone; the constructor hides the contour switch.
 */
#include "KorvalenCompareMapsCalc.h"

#include "MapViewer.h"

#include <QSlider>

#include <qgsvectorlayer.h>

TformKorvalenCompareMapsCalc::TformKorvalenCompareMapsCalc(const TCompareHost &host)
    : TformKorvalenCompareMaps(host, QStringLiteral("formKorvalenCompareMapsCalc"))
{
    SetContoursShown(false);
}

void TformKorvalenCompareMapsCalc::TrackbarChange()
{
    if (QgsVectorLayer *difference = DifferenceLayer()) {
        // The slider counts transparency: at 30 the layer is drawn with opacity 0.7.
        difference->setOpacity((100 - Trackbar->value()) / 100.0);
        Viewer().Redraw();
    }
}

void TformKorvalenCompareMapsCalc::AddBackground(int kind)
{
    AddBackgroundLayer(Viewer(), kind, Services);
    Viewer().Redraw();
}
