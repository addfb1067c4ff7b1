#pragma once
// The map page " Abiotiek-kaarten " of the main window: the mapped vegetation polygons of the
// open project coloured by the computed value of the site factor of the selected map tab, with
// two label layers, the legend tree, the page's own controls (outlines, transparency, the
// Min/Gemiddeld/Max choice) and the list of vegetation types without a value.
//
// Every rebuild removes the layers the user added and the background maps. The map's own three
// layers keep their polygons from one site factor or mode to the next and take the new values in
// place; another project or a changed shapefile is read anew. The view stays where the user left
// it once a map has been shown for the project.
//
// Around the map: the tool bar (zoom, pan, information on a polygon, layers, attribute table,
// map image, saving a layer, background maps), the legend's context menu and the wheel zoom.

#include "KorvalenMaps.h"
#include "KorvalenPolygonValues.h"
#include "LegendRenderer.h"
#include "MyGisFunctions.h"
#include "ValueMap.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidget;
class QgsFeature;
class QgsMapLayer;
class QgsMapTool;
class QgsVectorLayer;
class TMapToolInfo;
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
    void RefreshMapElementInfo() override;

    TMapViewer &Viewer() { return *FViewer; }
    const TMapHost &Host() const { return FHost; }

    // The ids of the three layers ShowMap made, value layer first; empty before a map.
    const QStringList &GISLayers() const { return FGISLayers; }
    QgsVectorLayer *ValueLayer() const;
    TCalcModus CalcModus() const;
    // The layer selected in the legend, the active layer of every map tool. Tools use these,
    // never the legend's own selection.
    QgsMapLayer *ActiveLayer();
    // The same when it is a vector layer, nullptr otherwise.
    QgsVectorLayer *ActiveVectorLayer();
    // Opens the attribute window for the layer selected in the legend (one window per page).
    void ShowAttributes();

    // --- tools ----------------------------------------------------------------------------------
    // The information popup for the value-layer polygon at (or within 5 pixels of) a pixel of
    // the map; nothing when there is none (an open popup keeps its page).
    void ShowMapElementInfo(int x, int y);
    // "Kaart naar klembord kopiëren": the map as shown, with the value layer's legend in the
    // corner that the user chooses and the four summary lines below it, or alone.
    void CopyMapToClipboard();
    // "Legenda naar klembord kopiëren": the value layer's legend image, whichever layer is selected.
    void CopyLegendToClipboard();
    // "Uitzoomen": twice as many map units per pixel, the centre kept.
    void ZoomOut();
    // "Volledige bereik" and "Volledig bereik actieve kaartlaag".
    void FullExtent();
    void FullExtentActiveLayer();
    // A background map of the kind (TBackgroundKind) beneath the map's layers.
    void AddBackgroundLayer(int kind);

    // Where the background maps come from, and the internet check; read from the settings when
    // the page is made.
    TBackgroundServices Services;
    // Asks where the legend goes (TLegendPosition); by default the dialog " Legendapositie".
    std::function<int()> AskLegendPosition;

    // --- controls (names as the program's design has them) ----------------------------------
    QToolBar *ToolBar = nullptr;
    QCheckBox *chkContours = nullptr;
    QSlider *Trackbar = nullptr;
    QGroupBox *grpCalcModus = nullptr;
    QButtonGroup *grpCalcModusButtons = nullptr;
    QListWidget *lstTypesWithoutEIV = nullptr;
    QMenu *PopupMenuMapLegend = nullptr;
    QSplitter *SplitterMap = nullptr; // legend | map | types without a value

    // Tool bar: the three viewer modes exclude each other; "Inzoomen" at start.
    QActionGroup *ToolGroup = nullptr;
    QAction *actZoomIn = nullptr;            // RzToolButton1 "Inzoomen"
    QAction *actZoomOut = nullptr;           // RzToolButton8 "Uitzoomen"
    QAction *actPan = nullptr;               // RzToolButton3 "Verschuiven"
    QAction *actFullExtent = nullptr;        // RzToolButton2 "Volledige bereik"
    QAction *actFullExtentLayer = nullptr;   // RzToolButton6 "Volledig bereik actieve kaartlaag"
    QAction *actInfo = nullptr;              // RzToolButton11 "Toon info geometrie"
    QToolButton *RzToolButton5 = nullptr;    // the background maps
    QMenu *PopupMenuOndergrond = nullptr;
    QAction *MenuLuchtfotos = nullptr;
    QAction *MenuAHN = nullptr;
    QAction *menuTop25 = nullptr;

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
    // The legend and the list of types without a value as wide as their longest caption, as far
    // as the map keeps room; runs by itself whenever either changes.
    void FitSidePanes();

private:
    void BuildControls(QWidget *parent);
    void CreateActions();
    void CreateTools();
    QAction *ToolAction(const char *button, const QString &hint, int icon, bool checkable);
    int FactorOnMap() const;
    // ShowMap without the information popup: the layers of the map for the selected site factor.
    void ShowMapLayers(bool keepExtent);
    // The information popup for a polygon of the value layer, which shows selected.
    void ShowElementInfo(QgsVectorLayer &layer, const QgsFeature &feature);
    // Removes every layer but keeps the remembered view (a rebuild of the same project's map).
    void ClearLayers();
    void ApplyValueLegend(QgsVectorLayer &layer, int factor);
    // Removes every layer but the map's own three.
    void RemoveOtherLayers();
    // Whether the viewer holds just the map's three layers, in the order ShowMap made them, so
    // that they can take new values in place.
    bool OwnLayersAsMade() const;
    void AddLayerFromFile();
    void RemoveActiveLayer();
    // Runs a handler; an error is shown as the program's central handling would.
    void Guarded(const std::function<void()> &fn);

    TMapHost FHost;
    QPointer<QWidget> FWidget;
    TMapViewer *FViewer = nullptr;
    QStringList FGISLayers;
    TLegend FLegendToHide;                 // the value layer's classes when they come from an ArcView legend
    // The polygons of the map, read once per shapefile, and what they were read from.
    TMapPolygons FPolygons;
    QString FPolygonsSource;
    bool FMapShown = false; // a map has been shown for the open project
    QString FLastAddFolder;
    QgsMapTool *FToolZoom = nullptr;
    QgsMapTool *FToolPan = nullptr;
    TMapToolInfo *FToolInfo = nullptr;
    // The polygon whose information the popup shows last: its key and its feature.
    std::optional<qlonglong> FInfoKey;
    qint64 FInfoFeature = -1;
};
