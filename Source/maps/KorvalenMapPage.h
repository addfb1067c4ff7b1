#pragma once
// The map page " Abiotiek-kaarten " of the main window: the mapped vegetation polygons of the
// open project coloured by the computed value of the site factor of the selected map tab, with
// two label layers, the legend tree, the page's own controls (outlines, transparency, the
// Min/Gemiddeld/Max choice) and the list of vegetation types without a value.
//
// Every rebuild starts from an empty viewer, so layers the user added go with it. The view
// stays where the user left it once a map has been shown for the project.

#include "KorvalenMaps.h"
#include "KorvalenPolygonValues.h"
#include "LegendRenderer.h"
#include "ValueMap.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QSlider;
class QToolBar;
class QWidget;
class QgsMapLayer;
class QgsVectorLayer;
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
    const TMapHost &Host() const { return FHost; }

    // The ids of the three layers ShowMap made, value layer first; empty before a map.
    const QStringList &GISLayers() const { return FGISLayers; }
    QgsVectorLayer *ValueLayer() const;
    TCalcModus CalcModus() const;
    // The layer selected in the legend, the active layer of every map tool; a label layer is
    // filled first when it is still empty. Tools use these, never the legend's own selection.
    QgsMapLayer *ActiveLayer();
    // The same when it is a vector layer, nullptr otherwise.
    QgsVectorLayer *ActiveVectorLayer();
    // Fills one of the map's label layers when it has not been filled yet.
    void EnsureLabels(QgsMapLayer *layer);
    // Opens the attribute window for the layer selected in the legend (one window per page).
    void ShowAttributes();

    // --- controls (names as the program's design has them) ----------------------------------
    QToolBar *ToolBar = nullptr;
    QCheckBox *chkContours = nullptr;
    QSlider *Trackbar = nullptr;
    QGroupBox *grpCalcModus = nullptr;
    QButtonGroup *grpCalcModusButtons = nullptr;
    QListWidget *lstTypesWithoutEIV = nullptr;
    QMenu *PopupMenuMapLegend = nullptr;

    QAction *actGISAddLayer = nullptr;
    QAction *actGISRemoveLayer = nullptr;
    QAction *actGISAttributes = nullptr;
    QAction *actGISClipboardMap = nullptr;
    QAction *actGISCliboardLegend = nullptr;
    QAction *actGISSaveToShapefile = nullptr;

    // The page's handlers.
    void grpCalcModusClick();
    void chkContoursClick();
    void TrackbarChange();
    void UpdateActions();

private:
    void BuildControls(QWidget *parent);
    void CreateActions();
    // Removes every layer but keeps the remembered view (a rebuild of the same project's map).
    void ClearLayers();
    void ApplyValueLegend(QgsVectorLayer &layer, int factor);
    void AddLayerFromFile();
    void RemoveActiveLayer();
    // Runs a handler; an error is shown as the program's central handling would.
    void Guarded(const std::function<void()> &fn);

    TMapHost FHost;
    QPointer<QWidget> FWidget;
    TMapViewer *FViewer = nullptr;
    QStringList FGISLayers;
    TLegend FLegendToHide;
    std::shared_ptr<TLabelTexts> FLabels; // for the label layers, until both are filled // the value layer's classes when they come from an ArcView legend
    bool FMapShown = false; // a map has been shown for the open project
    QString FLastAddFolder;
};
