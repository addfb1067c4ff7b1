/*
 * The side-by-side window's slider and background menu act on GIS1 and GIS2 alike, and its
 * constructor shows the contour switch.
 */
#include "KorvalenCompareMapsVisual.h"

#include "MapViewer.h"

#include <QSlider>

#include <qgslayertree.h>
#include <qgsmaplayer.h>
#include <qgsproject.h>

TformKorvalenCompareMapsVisual::TformKorvalenCompareMapsVisual(const TCompareHost &host)
    : TformKorvalenCompareMaps(host, QStringLiteral("formKorvalenCompareMapsVisual"))
{
    SetContoursShown(true);
}

void TformKorvalenCompareMapsVisual::TrackbarChange()
{
    for (TMapViewer *viewer : {&Viewer1(), &Viewer2()}) {
        const QList<QgsMapLayer *> order = viewer->Project()->layerTreeRoot()->layerOrder();
        if (order.isEmpty())
            continue;
        // layerOrder's first entry is the layer drawn on top; a viewer without layers is skipped,
        // and the two viewers' top layers may differ.
        order.first()->setOpacity((100 - Trackbar->value()) / 100.0);
        viewer->Redraw();
    }
}

void TformKorvalenCompareMapsVisual::AddBackground(int kind)
{
    for (TMapViewer *viewer : {&Viewer1(), &Viewer2()}) {
        AddBackgroundLayer(*viewer, kind, Services);
        viewer->Redraw();
    }
}
