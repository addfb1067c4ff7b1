/*
 * Builds the page as a widget holding the viewer's legend above its map canvas, and passes layer
 * removal and the emptiness check on to that viewer.
 */
#include "KorvalenMapPage.h"

#include "MapViewer.h"

#include <QVBoxLayout>
#include <QWidget>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>

TMapPage::TMapPage(const TMapHost &host, QWidget *parent)
    : FHost(host)
{
    FWidget = new QWidget(parent);
    FViewer = new TMapViewer(FWidget);
    auto *layout = new QVBoxLayout(FWidget);
    layout->addWidget(FViewer->Legend());
    layout->addWidget(FViewer->Canvas());
}

TMapPage::~TMapPage()
{
    // FWidget is a QPointer: if the parent already destroyed the widget, it is null here and the
    // delete does nothing.
    delete FWidget;
}

QWidget *TMapPage::Widget() { return FWidget; }
void TMapPage::ShowMap(bool) {}
void TMapPage::RemoveAllLayers() { FViewer->RemoveAllLayers(); }
bool TMapPage::HasLayers() const { return !FViewer->IsEmpty(); }
void TMapPage::SaveLayerAs() {}
void TMapPage::ClosePopups() {}
