#pragma once
// The map page " Abiotiek-kaarten " of the main window.
#include "KorvalenMaps.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QRadioButton;
class QSlider;
class QWidget;
class TMapViewer;

class TMapPage : public IMapPage
{
public:
    TMapPage(const TMapHost &host, QWidget *parent);
    ~TMapPage() override;

    QWidget *Widget() override;
    void ShowMap(bool keepExtent) override;
    void RemoveAllLayers() override;
    bool HasLayers() const override;
    void SaveLayerAs() override;
    void ClosePopups() override;

    TMapViewer &Viewer() { return *FViewer; }

private:
    TMapHost FHost;
    QPointer<QWidget> FWidget;
    TMapViewer *FViewer = nullptr;
};
