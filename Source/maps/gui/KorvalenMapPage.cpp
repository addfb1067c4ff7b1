/*
 * Builds the main window's map page: a toolbar, a legend tree, the map canvas with its scale bar,
 * and a list of types without a value, and draws the value map of the factor chosen in the host's
 * tabs. ShowMap reads the project's polygon shapefile, computes the values and then either
 * rewrites the page's three own layers in place or builds new ones. FGISLayers holds their ids:
 * value layer first, then type labels, then value labels. FPolygons and FPolygonsSource cache the
 * polygons, so another factor or calculation mode skips the reading. Handlers run through Guarded,
 * UpdateActions enables the actions, and the information popup and attribute window follow each
 * new map.
 */
#include "KorvalenMapPage.h"

#include "Avl.h"
#include "GeneralFunctions.h"
#include "GraphicFunctions.h"
#include "KorvalenError.h"
#include "KorvalenMapDataForm.h"
#include "KorvalenProjectState.h"
#include "KorvalenSelectionLegendPosition.h"
#include "KorvalenSettings.h"
#include "KorvalenWebForm.h"
#include "LayerExport.h"
#include "LayerStyleDialog.h"
#include "MapElementInfo.h"
#include "MapSummary.h"
#include "MapToolIcons.h"
#include "MapToolInfo.h"
#include "MapViewer.h"
#include "OgrVectorFile.h"
#include "PaneWidth.h"
#include "ScaleBar.h"
#include "UserInteraction.h"
#include "ValueMap.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <qgsexpression.h>
#include <qgsfeatureiterator.h>
#include <qgsrenderer.h>
#include <qgsgeometry.h>
#include <qgslayertree.h>
#include <qgslayertreemodel.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsmaptoolpan.h>
#include <qgsmaptoolzoom.h>
#include <qgsmaptopixel.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

namespace {

// The legend tree's context menu.
class TLegendMenuProvider : public QgsLayerTreeViewMenuProvider
{
public:
    // Holds the page by reference, so the provider is only usable while the page exists.
    explicit TLegendMenuProvider(TMapPage &page)
        : FPage(page)
    {
    }
    QMenu *createContextMenu() override
    {
        // The enabled state is brought up to date first, because the active layer may have changed
        // since UpdateActions last ran.
        FPage.UpdateActions();
        // Each call builds a new menu from the same action objects as PopupMenuMapLegend, so
        // enabling an action shows in both menus.
        auto *menu = new QMenu;
        menu->addActions(FPage.PopupMenuMapLegend->actions());
        return menu;
    }

private:
    TMapPage &FPage;
};

// How far from a click a polygon is still found, in pixels.
const double InfoTolerancePixels = 5;

} // namespace

TMapPage::TMapPage(const TMapHost &host, QWidget *parent)
    : Services(TBackgroundServices::FromSettings())
    , FHost(host)
{
    FWidget = new QWidget(parent);
    FWidget->setObjectName(QStringLiteral("panelMap"));
    FViewer = new TMapViewer(FWidget);
    // The wheel zooms the map only while the map is the window's page.
    FViewer->WheelZoomEnabled = [this] { return !FHost.IsActivePage || FHost.IsActivePage(); };
    FViewer->ShowMessage = FHost.ShowMapMessage;
    // CopyMapToClipboard calls this only when it is set, and treats an unset one as lpNone. The
    // dialog is modal, so Position is read only after the user closed it.
    AskLegendPosition = [this] {
        TformKorvalenSelectionLegendPosition dialog(FHost.Window);
        dialog.exec();
        return dialog.Position();
    };
    // The order matters: BuildControls places the actions of both calls on the toolbar, hangs
    // PopupMenuOndergrond from CreateTools on the background button, and ends in UpdateActions,
    // which needs the actGIS actions.
    CreateActions();
    CreateTools();
    BuildControls(FWidget);
    // Set last: the provider's menu copies PopupMenuMapLegend's actions, which CreateActions made.
    FViewer->Legend()->setMenuProvider(new TLegendMenuProvider(*this));
}

TMapPage::~TMapPage()
{
    // The windows that show the page's layers go first, then the viewer with its layers.
    ClosePopups();
    // Qt deletes FWidget's children with it, including the viewer and every action and menu made
    // with FWidget as parent.
    delete FWidget;
}

void TMapPage::CreateActions()
{
    // Each action gets FWidget as parent, so it is freed with the page's widget, and an object
    // name, by which it can be found by name.
    auto action = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, FWidget);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actGISAddLayer = action("actGISAddLayer", QStringLiteral("Kaartlaag toevoegem"));
    actGISRemoveLayer = action("actGISRemoveLayer", QStringLiteral("Actieve kaartlaag verwiijderen"));
    actGISAttributes = action("actGISAttributes", QStringLiteral("Attribuuttabel"));
    actGISAttributes->setToolTip(QStringLiteral("Toon attribuuttabel"));
    actGISClipboardMap = action("actGISClipboardMap", QStringLiteral("Kaart naar klembord kopiëren"));
    actGISCliboardLegend = action("actGISCliboardLegend", QStringLiteral("Legenda naar klembord kopiëren"));
    actGISSaveToShapefile = action("actGISSaveToShapefile", QStringLiteral("Kaartlaag opslaan als shapefile"));
    // Every handler runs inside Guarded, so an exception from loading, removing or saving a layer
    // becomes an error message instead of leaving the Qt slot.
    QObject::connect(actGISAddLayer, &QAction::triggered, FWidget, [this] { Guarded([this] { AddLayerFromFile(); }); });
    QObject::connect(actGISRemoveLayer, &QAction::triggered, FWidget,
                     [this] { Guarded([this] { RemoveActiveLayer(); }); });
    QObject::connect(actGISAttributes, &QAction::triggered, FWidget, [this] { Guarded([this] { ShowAttributes(); }); });
    QObject::connect(actGISSaveToShapefile, &QAction::triggered, FWidget,
                     [this] { Guarded([this] { SaveLayerAs(); }); });
    QObject::connect(actGISClipboardMap, &QAction::triggered, FWidget,
                     [this] { Guarded([this] { CopyMapToClipboard(); }); });
    QObject::connect(actGISCliboardLegend, &QAction::triggered, FWidget,
                     [this] { Guarded([this] { CopyLegendToClipboard(); }); });
    actGISAddLayer->setIcon(MapToolIcon(TMapToolIcon::AddLayer));
    actGISRemoveLayer->setIcon(MapToolIcon(TMapToolIcon::RemoveLayer));
    actGISAttributes->setIcon(MapToolIcon(TMapToolIcon::Attributes));
    actGISClipboardMap->setIcon(MapToolIcon(TMapToolIcon::Clipboard));
    actGISSaveToShapefile->setIcon(MapToolIcon(TMapToolIcon::Save));

    PopupMenuMapLegend = new QMenu(FWidget);
    PopupMenuMapLegend->setObjectName(QStringLiteral("PopupMenuMapLegend"));
    PopupMenuMapLegend->addAction(actGISRemoveLayer);
    PopupMenuMapLegend->addAction(actGISAddLayer);
    PopupMenuMapLegend->addSeparator();
    // In this menu the save action speaks of a GIS file.
    auto *save = PopupMenuMapLegend->addAction(QStringLiteral("Kaartlaag opslaan als GIS-bestand"));
    save->setObjectName(QStringLiteral("mnuGISSaveToGisFile"));
    save->setIcon(MapToolIcon(TMapToolIcon::Save));
    // The menu entry only forwards to actGISSaveToShapefile, so both entries run SaveLayerAs.
    QObject::connect(save, &QAction::triggered, actGISSaveToShapefile, &QAction::trigger);
    // The changed signal keeps this entry enabled exactly when the toolbar action is, which
    // UpdateActions decides.
    QObject::connect(actGISSaveToShapefile, &QAction::changed, save,
                     [save, this] { save->setEnabled(actGISSaveToShapefile->isEnabled()); });
    PopupMenuMapLegend->addSeparator();
    PopupMenuMapLegend->addAction(actGISAttributes);
    PopupMenuMapLegend->addSeparator();
    PopupMenuMapLegend->addAction(actGISClipboardMap);
    PopupMenuMapLegend->addAction(actGISCliboardLegend);
}

// The icon comes as an int and is cast back to TMapToolIcon. Checkable actions become modes in
// ToolGroup; the others run once when triggered.
QAction *TMapPage::ToolAction(const char *button, const QString &hint, int icon, bool checkable)
{
    auto *a = new QAction(MapToolIcon(TMapToolIcon(icon)), hint, FWidget);
    a->setObjectName(QString::fromLatin1(button));
    a->setToolTip(hint);
    a->setCheckable(checkable);
    return a;
}

void TMapPage::CreateTools()
{
    QgsMapCanvas *canvas = FViewer->Canvas();
    // With false the tool zooms in. Zooming out is the one-step ZoomOut action instead of a mode.
    FToolZoom = new QgsMapToolZoom(canvas, false);
    FToolPan = new QgsMapToolPan(canvas);
    FToolInfo = new TMapToolInfo(canvas);
    // The info tool reports the clicked canvas pixel, which ShowMapElementInfo turns into map
    // coordinates.
    QObject::connect(FToolInfo, &TMapToolInfo::Clicked, FWidget,
                     [this](const QPoint &pixel) { Guarded([this, pixel] { ShowMapElementInfo(pixel.x(), pixel.y()); }); });

    actZoomIn = ToolAction("RzToolButton1", QStringLiteral("Inzoomen"), int(TMapToolIcon::ZoomIn), true);
    actZoomOut = ToolAction("RzToolButton8", QStringLiteral("Uitzoomen"), int(TMapToolIcon::ZoomOut), false);
    actPan = ToolAction("RzToolButton3", QStringLiteral("Verschuiven"), int(TMapToolIcon::Pan), true);
    actFullExtent = ToolAction("RzToolButton2", QStringLiteral("Volledige bereik"), int(TMapToolIcon::FullExtent), false);
    actFullExtentLayer = ToolAction("RzToolButton6", QStringLiteral("Volledig bereik actieve kaartlaag"),
                                    int(TMapToolIcon::LayerExtent), false);
    actInfo = ToolAction("RzToolButton11", QStringLiteral("Toon info geometrie"), int(TMapToolIcon::Info), true);
    // Exclusive: checking one mode unchecks the other two, so only one of zoom in, pan and info is
    // shown as active.
    ToolGroup = new QActionGroup(FWidget);
    ToolGroup->setExclusive(true);
    for (QAction *mode : {actZoomIn, actPan, actInfo})
        ToolGroup->addAction(mode);
    auto mode = [this](QAction *action, QgsMapTool *tool) {
        QObject::connect(action, &QAction::toggled, FWidget, [this, tool](bool on) {
            // Only the action that is turned on sets its tool. The one unchecked by the group does
            // nothing, so the canvas keeps the new tool.
            if (on)
                FViewer->Canvas()->setMapTool(tool);
        });
    };
    mode(actZoomIn, FToolZoom);
    mode(actPan, FToolPan);
    mode(actInfo, FToolInfo);
    // Checked after the connections, so the toggled signal sets the zoom tool on the canvas at
    // once.
    actZoomIn->setChecked(true);
    QObject::connect(actZoomOut, &QAction::triggered, FWidget, [this] { Guarded([this] { ZoomOut(); }); });
    QObject::connect(actFullExtent, &QAction::triggered, FWidget, [this] { Guarded([this] { FullExtent(); }); });
    QObject::connect(actFullExtentLayer, &QAction::triggered, FWidget,
                     [this] { Guarded([this] { FullExtentActiveLayer(); }); });

    // The three submenus call AddBackgroundLayer with a kind number. The page keeps the menus
    // under their object names.
    const TBackgroundMenu backgrounds =
        MakeBackgroundMenu(FWidget, QStringLiteral("MenuLuchtfotos"), QStringLiteral("MenuAHN"), QStringLiteral("menuTop25"),
                           [this](int kind) { Guarded([this, kind] { AddBackgroundLayer(kind); }); });
    PopupMenuOndergrond = backgrounds.Menu;
    MenuLuchtfotos = backgrounds.Aerial;
    MenuAHN = backgrounds.Elevation;
    menuTop25 = backgrounds.Topography;
}

void TMapPage::BuildControls(QWidget *parent)
{
    ToolBar = new QToolBar(parent);
    ToolBar->setObjectName(QStringLiteral("ToolBarMap"));
    ToolBar->setIconSize(QSize(20, 20));
    // The toolbar makes a button for each action, and the button takes the given object name.
    auto place = [this](QAction *action, const char *button) {
        ToolBar->addAction(action);
        ToolBar->widgetForAction(action)->setObjectName(QString::fromLatin1(button));
    };
    // The tool actions' buttons take the actions' own object names.
    for (QAction *tool : {actZoomIn, actZoomOut, actPan, actFullExtent, actFullExtentLayer, actInfo})
        place(tool, tool->objectName().toLatin1().constData());
    place(actGISAddLayer, "RzToolButton7");
    place(actGISRemoveLayer, "RzToolButton10");
    place(actGISAttributes, "RzToolButton16");
    place(actGISClipboardMap, "RzToolButton4");
    place(actGISSaveToShapefile, "RzToolButton9");
    RzToolButton5 = new QToolButton(ToolBar);
    RzToolButton5->setObjectName(QStringLiteral("RzToolButton5"));
    RzToolButton5->setIcon(MapToolIcon(TMapToolIcon::Background));
    RzToolButton5->setToolTip(QStringLiteral("Luchtfoto''s toevoegen "));
    RzToolButton5->setMenu(PopupMenuOndergrond);
    // InstantPopup: a click opens the background menu at once, since the button has no action of
    // its own.
    RzToolButton5->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(RzToolButton5);

    chkContours = new QCheckBox(QStringLiteral("Contourlijnen"), parent);
    chkContours->setObjectName(QStringLiteral("chkContours"));
    chkContours->setToolTip(QStringLiteral("Contourlijnen geometriene aan en uit zetten"));
    // clicked, unlike toggled, comes only from the user, so setting the saved state here redraws
    // nothing.
    chkContours->setChecked(TKorvalenSettings::Contourlijnen());
    QObject::connect(chkContours, &QCheckBox::clicked, parent, [this] { Guarded([this] { chkContoursClick(); }); });

    auto *transparency = new QLabel(QStringLiteral("  Transparantie    "), parent);
    Trackbar = new QSlider(Qt::Horizontal, parent);
    Trackbar->setObjectName(QStringLiteral("Trackbar"));
    // Percent of transparency. Opacity is (100 - value) / 100, so 30 gives 0.7 and 0 gives a fully
    // opaque layer.
    Trackbar->setRange(0, 100);
    Trackbar->setValue(0);
    Trackbar->setFixedWidth(120);
    QObject::connect(Trackbar, &QSlider::valueChanged, parent, [this] { Guarded([this] { TrackbarChange(); }); });

    grpCalcModus = new QGroupBox(parent);
    grpCalcModus->setObjectName(QStringLiteral("grpCalcModus"));
    grpCalcModus->setToolTip(QStringLiteral("Berekening indicatiewaarde op basis van minimale, gemiddelde of "
                                            "maximale indicatiewaarden vegetatietypen binnen een vlak"));
    grpCalcModusButtons = new QButtonGroup(grpCalcModus);
    auto *modes = new QHBoxLayout(grpCalcModus);
    modes->setContentsMargins(6, 2, 6, 2);
    const char *const captions[] = {"Min", "Gemiddeld", "Max"};
    // CalcModus casts the checked id straight to TCalcModus, so the ids 0 to 2 and the captions'
    // order must follow that enum's values.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(captions[i]), grpCalcModus);
        grpCalcModusButtons->addButton(button, i);
        modes->addWidget(button);
    }
    // Gemiddeld is also what CalcModus falls back to when no button is checked.
    grpCalcModusButtons->button(int(TCalcModus::Gemiddeld))->setChecked(true);
    QObject::connect(grpCalcModusButtons, &QButtonGroup::idClicked, parent,
                     [this] { Guarded([this] { grpCalcModusClick(); }); });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ToolBar);
    top->addWidget(chkContours);
    top->addWidget(transparency);
    top->addWidget(Trackbar);
    top->addWidget(grpCalcModus);
    top->addStretch(1);

    auto *mapPanel = new QWidget(parent);
    auto *mapLayout = new QVBoxLayout(mapPanel);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->setSpacing(0);
    mapLayout->addWidget(FViewer->Canvas(), 1);
    auto *scale = new TScaleBar(FViewer->Canvas(), mapPanel);
    scale->setObjectName(QStringLiteral("GIS_ControlScale1"));
    mapLayout->addWidget(scale);

    auto *typesPanel = new QWidget(parent);
    auto *typesLayout = new QVBoxLayout(typesPanel);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    typesLayout->addWidget(new QLabel(QStringLiteral("Typen zonder EIV"), typesPanel));
    lstTypesWithoutEIV = new QListWidget(typesPanel);
    lstTypesWithoutEIV->setObjectName(QStringLiteral("lstTypesWithoutEIV"));
    lstTypesWithoutEIV->setTextElideMode(Qt::ElideNone);
    typesLayout->addWidget(lstTypesWithoutEIV, 1);

    // Pane 0 is the legend, pane 1 the map, which alone stretches, and pane 2 the list.
    // FitSidePanes refers to the side panes by these indexes.
    SplitterMap = new QSplitter(Qt::Horizontal, parent);
    SplitterMap->setObjectName(QStringLiteral("SplitterMap"));
    SplitterMap->addWidget(FViewer->Legend());
    SplitterMap->addWidget(mapPanel);
    SplitterMap->addWidget(typesPanel);
    SplitterMap->setStretchFactor(0, 0);
    SplitterMap->setStretchFactor(1, 1);
    SplitterMap->setStretchFactor(2, 0);
    // Starting widths only, until FitSidePanes sets them from the legend and list contents.
    SplitterMap->setSizes({260, 760, 200});
    // Both side panes follow what they show, once the map or the list has changed.
    QObject::connect(FViewer, &TMapViewer::LegendChanged, parent, [this] { FitSidePanes(); });
    FitOnResize(*SplitterMap, [this] { FitSidePanes(); });
    // The fit is put off by a zero timer to the next pass of the event loop, after the current
    // insertion into the list has finished.
    QObject::connect(lstTypesWithoutEIV->model(), &QAbstractItemModel::rowsInserted, parent,
                     [this] { QTimer::singleShot(0, FWidget, [this] { FitSidePanes(); }); });

    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(SplitterMap, 1);

    // UpdateActions runs again whenever the legend's current layer changes or layers are added or
    // removed, and once now for the starting state.
    QObject::connect(FViewer->Legend(), &QgsLayerTreeView::currentLayerChanged, parent, [this] { UpdateActions(); });
    QObject::connect(FViewer->Project(), &QgsProject::layersAdded, parent, [this] { UpdateActions(); });
    QObject::connect(FViewer->Project(), &QgsProject::layersRemoved, parent, [this] { UpdateActions(); });
    UpdateActions();
}

void TMapPage::Guarded(const std::function<void()> &fn)
{
    // Only std::exception is caught; other exceptions still leave the handler.
    try {
        fn();
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
    }
}

QWidget *TMapPage::Widget()
{
    return FWidget;
}

QgsVectorLayer *TMapPage::ValueLayer() const
{
    // Null when no map has been made, or when the viewer no longer knows the first id.
    return FGISLayers.isEmpty() ? nullptr : FViewer->VectorLayer(FGISLayers.first());
}

TCalcModus TMapPage::CalcModus() const
{
    const int id = grpCalcModusButtons->checkedId();
    // checkedId is -1 when no button is checked; the mode is then Gemiddeld, the default.
    return id < 0 ? TCalcModus::Gemiddeld : TCalcModus(id);
}

QgsMapLayer *TMapPage::ActiveLayer()
{
    return FViewer->ActiveLayer();
}

QgsVectorLayer *TMapPage::ActiveVectorLayer()
{
    return qobject_cast<QgsVectorLayer *>(ActiveLayer());
}

bool TMapPage::HasLayers() const
{
    return !FViewer->IsEmpty();
}

void TMapPage::ClearLayers()
{
    // Every layer goes, backgrounds and user layers included, but the polygon cache stays, unlike
    // RemoveAllLayers.
    FViewer->RemoveAllLayers();
    FGISLayers.clear();
}

void TMapPage::RemoveAllLayers()
{
    ClearLayers();
    // The next project is shown at the extent of its own polygons.
    FMapShown = false;
    // With the cache emptied, the next ShowMap reads the shapefile again even if its path and
    // files are unchanged.
    FPolygons = TMapPolygons();
    FPolygonsSource.clear();
}

void TMapPage::ClosePopups()
{
    // Only the attribute window is closed here; the information popup is left as it is.
    if (auto *data = TformKorvalenMapData::Find(FHost.Window))
        data->close();
}

namespace {

// What the polygons of a map were read from: the shapefile (its files as they are now) and the
// key field. A map of the same source needs no reading of the file.
QString PolygonSource(const TProjectState &state)
{
    // Key field and path, then for each companion file that exists, with a lower- or upper-case
    // suffix, its name, size and modification time in milliseconds, as in
    // "ELMID|d/veg.shp|veg.shp:5120:…". A rewritten .dbf changes its size or time and thus the
    // string, which forces a new reading.
    QString source = state.FKeyField + QLatin1Char('|') + state.FShapefile;
    const QFileInfo shapefile(state.FShapefile);
    const QString base = shapefile.dir().filePath(shapefile.completeBaseName()) + QLatin1Char('.');
    for (const char *suffix : {"shp", "shx", "dbf", "prj", "cpg"})
        for (const QString &name : {base + QString::fromLatin1(suffix), base + QString::fromLatin1(suffix).toUpper()}) {
            const QFileInfo file(name);
            if (file.exists())
                source += QStringLiteral("|%1:%2:%3")
                              .arg(file.fileName())
                              .arg(file.size())
                              .arg(file.lastModified().toMSecsSinceEpoch());
        }
    return source;
}

} // namespace

void TMapPage::RemoveOtherLayers()
{
    // Removes every layer that is not one of the page's own: backgrounds and layers the user
    // added.
    for (const QString &id : FViewer->Project()->mapLayers().keys())
        if (!FGISLayers.contains(id))
            FViewer->RemoveLayer(id);
}

bool TMapPage::OwnLayersAsMade() const
{
    // Layers can be reused only when exactly three own ids exist and the polygons were read.
    if (FGISLayers.size() != 3 || !FPolygons.Shapes)
        return false;
    // The labels above the values, nothing else and nothing in groups.
    const QList<QgsLayerTreeNode *> nodes = FViewer->Project()->layerTreeRoot()->children();
    if (nodes.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        // The top node must be FGISLayers.at(2), the value labels, and the bottom one at(0), the
        // value layer, each with a polygon table. A reordered, grouped or extra node returns
        // false, and ShowMap builds new layers.
        auto *layer = QgsLayerTree::isLayer(nodes[i]) ? qobject_cast<QgsVectorLayer *>(QgsLayerTree::toLayer(nodes[i])->layer())
                                                       : nullptr;
        if (!layer || layer->id() != FGISLayers.at(2 - i) || !TPolygonTable::Of(layer))
            return false;
    }
    return true;
}

void TMapPage::ShowMap(bool keepExtent)
{
    // An information popup left open shows the factor now on the map, not the one before, also
    // when the map could not be made.
    try {
        // The exception goes on to the caller, mostly Guarded, after the popup has been refreshed.
        ShowMapLayers(keepExtent);
    } catch (...) {
        RefreshMapElementInfo();
        throw;
    }
    RefreshMapElementInfo();
}

void TMapPage::ShowMapLayers(bool keepExtent)
{
    // The view is kept only when asked for and when a map was shown before; the first map of a
    // project fits the value layer's extent.
    const bool restore = keepExtent && FMapShown;
    // The view the user sees: its centre and scale, whatever width the map gets beside the panes
    // of the new legend and list.
    const QgsPointXY keptCentre = FViewer->Canvas()->center();
    const double keptPerPixel = FViewer->Canvas()->mapUnitsPerPixel();
    const int factor = FactorOnMap();
    const TProjectState *state = FHost.State;
    // Checks the index before Items(factor) is read; only a selected factor gets a map.
    const auto shown = [state, factor] {
        return factor < state->FEcoParams.ItemCount() && state->FEcoParams.Items(factor).Selected;
    };
    const QString source = state ? PolygonSource(*state) : QString();
    // Same polygons means the cache is filled and the files' source string has not changed.
    const bool samePolygons = FPolygons.Shapes && source == FPolygonsSource;

    // The same polygons for another factor or mode: the layers take the new values in place,
    // which on a large map is much faster than making them again.
    bool inPlace = factor >= 0 && state && samePolygons && shown();
    if (inPlace) {
        // Background layers and layers the user added go with every new map, and so does an
        // open editor of the old map's rendering.
        CloseLayerRenderingDialogs(FViewer->Canvas()->window());
        RemoveOtherLayers();
        // Reuse is decided again after the other layers were removed, from the layer tree as it
        // now stands.
        inPlace = OwnLayersAsMade();
    }
    if (!inPlace) {
        ClearLayers();
        // Pending events run, so the cleared map is drawn before the shapefile is read and the
        // values are computed.
        UI().processEvents();
        if (factor < 0 || !state)
            return;
        if (!samePolygons) {
            // Emptied before the opening, so a failing read leaves no old polygons paired with an
            // old source.
            FPolygons = TMapPolygons();
            FPolygonsSource.clear();
            auto polygons = OpenOgrVector(state->FShapefile, TVectorOpenOptions());
            // A factor that is not selected leaves the map empty and the polygons unread.
            if (!shown())
                return;
            FPolygons = ReadMapPolygons(state->FKeyField, *polygons);
            FPolygonsSource = source;
        } else if (!shown()) {
            return;
        }
    }

    TValueMapContent content;
    try {
        // Values for the chosen factor and calculation mode, computed on the cached polygons.
        content = ComputeValueMapContent(*state, FPolygons, factor, CalcModus());
    } catch (...) {
        // No map rather than the last factor's map under this factor's tab.
        ClearLayers();
        throw;
    }
    // The warnings come with every map shown, including in-place updates.
    if (!FPolygons.Keyless.isEmpty())
        ShowWarning(KeylessPolygonsWarning(FPolygons.Keyless, FPolygons.MissingKeyField));
    if (!FPolygons.RefusedKeys.isEmpty())
        ShowWarning(RefusedKeysWarning(FPolygons.RefusedKeys));
    if (!FPolygons.Unreadable.isEmpty())
        ShowWarning(UnreadablePolygonsWarning(state->FShapefile, FPolygons.Unreadable));

    const QString caption = state->FEcoParams.Items(factor).Caption;
    QgsVectorLayer *value = inPlace ? ValueLayer() : nullptr;
    QgsVectorLayer *typeLabels = inPlace ? FViewer->VectorLayer(FGISLayers.at(1)) : nullptr;
    QgsVectorLayer *valueLabels = inPlace ? FViewer->VectorLayer(FGISLayers.at(2)) : nullptr;
    if (inPlace && !ValueMapLayersFit(*value, *typeLabels, *valueLabels, FPolygons, content)) {
        // Values that need wider fields: new layers, as wide as they need.
        inPlace = false;
        ClearLayers();
    }
    if (inPlace) {
        try {
            // The attribute window shows the values the layer had when it opened.
            if (auto *data = TformKorvalenMapData::Find(FHost.Window))
                data->close();
            value->removeSelection();
            RewriteValueMapLayers(*value, *typeLabels, *valueLabels, caption, FPolygons, content);
            // Without a legend file the layer is drawn as a new layer is, not in the last classes.
            value->setRenderer(QgsFeatureRenderer::defaultRenderer(value->geometryType()));
            // The legend may replace the default renderer set just before.
            ApplyValueLegend(*value, factor);
        } catch (...) {
            ClearLayers();
            throw;
        }
        // As a new map starts: the labels off, the legend open on all its classes.
        QgsLayerTree *root = FViewer->Project()->layerTreeRoot();
        // Index 0, the value layer, is shown; the two label layers start hidden.
        for (int i = 0; i < 3; ++i)
            if (QgsLayerTreeLayer *node = root->findLayer(FGISLayers.at(i))) {
                node->setItemVisibilityChecked(i == 0);
                node->setExpanded(true);
            }
        // The viewer would take the switched layers only when the event loop next runs.
        FViewer->SyncCanvasLayers();
    } else {
        // New layers: the value layer is added first, then the type labels, then the value labels,
        // which fixes the order of FGISLayers.
        TValueMapLayers layers = BuildValueMapLayers(caption, FPolygons, content);
        ApplyValueLegend(*layers.Value, factor);
        // Released from the unique pointers before the viewer's AddLayer takes them, so value now
        // points at the layer the viewer holds.
        value = layers.Value.release();
        FGISLayers << FViewer->AddLayer(value) << FViewer->AddLayer(layers.TypeLabels.release(), false)
                   << FViewer->AddLayer(layers.ValueLabels.release(), false);
    }
    // Both paths use the trackbar's opacity, so a rebuilt layer keeps the user's transparency, for
    // example 25 gives 0.75.
    value->setOpacity((100 - Trackbar->value()) / 100.0);
    QgsLayerTreeLayer *node = FViewer->Project()->layerTreeRoot()->findLayer(value);
    // FLegendToHide comes from ApplyValueLegend. Without sections, a node order left by an earlier
    // map's legend is removed.
    if (node && !FLegendToHide.Sections.isEmpty())
        HideDefaultSectionInLegend(node, FLegendToHide);
    else if (node)
        node->removeCustomProperty(QStringLiteral("legend/node-order"));
    // The legend tree made the layer's entries when the layer came or its classes changed; it
    // makes them again.
    if (node)
        FViewer->Legend()->layerTreeModel()->refreshLayerLegend(node);

    lstTypesWithoutEIV->clear();
    // The list is rebuilt for each map, in sorted order.
    lstTypesWithoutEIV->addItems(content.TypesWithoutValue.Sorted());
    // The panes take the widths of the new legend and list before the view is set, so that a
    // map shown whole is whole beside them.
    FitSidePanes();
    // Either the centre and scale taken before the layers changed, or the whole value layer.
    if (restore)
        SetMapView(*FViewer->Canvas(), keptCentre, keptPerPixel);
    else
        FViewer->SetExtent(value->extent());
    FMapShown = true;
    FViewer->Redraw();
    // The value layer becomes the active one, so the legend's layer actions and Save act on it.
    FViewer->SetActiveLayer(value);
}

void TMapPage::ApplyValueLegend(QgsVectorLayer &layer, int factor)
{
    // FLegendToHide is reset first, so a factor without a legend file hides no sections left from
    // the last one.
    const TProjectState &state = *FHost.State;
    FLegendToHide = TLegend();
    if (state.FEcoParams.EcoSystem() == TEcoSystem::esAquatisch) {
        // The aquatic factors' classes, outlines included, come whole from their style files.
        const QString styleName = QFileInfo(state.FEcoParams.Items(factor).LegendStdFile).completeBaseName()
                                  + QStringLiteral(".qml");
        const QString style = FindLegendFile(FHost.ApplicationPath, styleName);
        if (!style.isEmpty()) {
            bool ok = false;
            const QString message = layer.loadNamedStyle(style, ok);
            // A style file that exists but fails to load stops the map with an error.
            if (!ok)
                throw EKorvalenError(QStringLiteral("Legendabestand '%1' kan niet worden gelezen: %2").arg(style, message));
        }
    } else {
        const QString file = GetLegendFileName(FHost.ApplicationPath, uint8_t(factor));
        if (!file.isEmpty()) {
            TAvl avl;
            avl.Read(file);
            // The contour check box is read here, which is why chkContoursClick draws the map
            // again.
            FLegendToHide = AvlLegend(avl, QStringLiteral("EIV"), chkContours->isChecked());
            layer.setRenderer(CreateLegendRenderer(FLegendToHide));
        }
    }
    // Hatching is applied to whatever renderer the layer ended with, on either branch.
    ApplyHatching(layer.renderer());
}

// --- handlers --------------------------------------------------------------------------------

void TMapPage::grpCalcModusClick()
{
    // A new calculation mode redraws the map, keeping the user's view.
    ShowMap(true);
}

void TMapPage::chkContoursClick()
{
    // The setting is saved before drawing; without layers there is no map to redraw.
    TKorvalenSettings::SetContourlijnen(chkContours->isChecked());
    if (HasLayers())
        ShowMap(true);
}

void TMapPage::TrackbarChange()
{
    // Before the first map this does nothing; ShowMap applies the trackbar's value when it builds
    // the layer.
    if (FGISLayers.isEmpty())
        return;
    if (QgsMapLayer *layer = FViewer->Layer(FGISLayers.first())) {
        layer->setOpacity((100 - Trackbar->value()) / 100.0);
        FViewer->Redraw();
    }
}

void TMapPage::FitSidePanes()
{
    // The map keeps at least MapRoom; beyond it the legend and the list scroll sideways. Room a
    // pane gives back goes to the map, which shows more at the same scale.
    HoldMapViews({FViewer->Canvas()}, [this] {
        FitPane(*SplitterMap, 0, ItemViewWidthHint(*FViewer->Legend()), LegendMaxShare, 1, MapRoom);
        // The list's heading width is a floor for the pane, so the heading is not cut off.
        const auto *title = SplitterMap->widget(2)->findChild<QLabel *>();
        const int heading = title ? title->sizeHint().width() : 0;
        FitPane(*SplitterMap, 2, std::max(ItemViewWidthHint(*lstTypesWithoutEIV), heading), SidePaneMaxShare, 1,
                MapRoom);
    });
}

void TMapPage::UpdateActions()
{
    // Remove needs any active layer; the attribute table, Save and the legend copy need a vector
    // layer; the map copy needs any layer on the map.
    QgsMapLayer *active = FViewer->ActiveLayer();
    const bool vector = qobject_cast<QgsVectorLayer *>(active) != nullptr;
    actGISRemoveLayer->setEnabled(active != nullptr);
    actGISAttributes->setEnabled(vector);
    actGISSaveToShapefile->setEnabled(vector);
    actGISClipboardMap->setEnabled(HasLayers());
    actGISCliboardLegend->setEnabled(vector);
}

void TMapPage::AddLayerFromFile()
{
    const QString file = UI().chooseOpenFile(QStringLiteral("Kaartlaag toevoegen"), FLastAddFolder,
                                             QStringLiteral("Shapefile (*.shp)"));
    // An empty name means the user cancelled; the folder is remembered only after a file was
    // chosen.
    if (file.isEmpty())
        return;
    FLastAddFolder = QFileInfo(file).absolutePath();
    // The layer is named after the file, so "wegen.shp" becomes "wegen".
    FViewer->AddLayer(OpenShapefileLayer(file, QFileInfo(file).completeBaseName()));
    FViewer->Redraw();
}

void TMapPage::RemoveActiveLayer()
{
    QgsMapLayer *active = FViewer->ActiveLayer();
    if (!active)
        return;
    // The page's own three layers are refused here; a new map replaces them instead.
    if (FGISLayers.contains(active->id())) {
        ShowWarning(QStringLiteral("Deze laag kan niet worden verwijderd!"));
        return;
    }
    FViewer->RemoveLayer(active->id());
    FViewer->Redraw();
}

void TMapPage::ShowAttributes()
{
    QgsVectorLayer *layer = ActiveVectorLayer();
    if (!layer)
        return;
    // One window per owner: an open one is only shown and raised, still with its first layer, not
    // refilled with the active layer.
    TformKorvalenMapData *form = TformKorvalenMapData::Find(FHost.Window);
    if (!form) {
        form = new TformKorvalenMapData(FHost.Window);
        form->MapForm = FViewer;
        form->setWindowTitle(QStringLiteral("Attribute data '%1'").arg(layer->name()));
        form->ShowData(layer);
    }
    form->show();
    form->raise();
}

void TMapPage::SaveLayerAs()
{
    QgsVectorLayer *layer = ActiveVectorLayer();
    // Without an active vector layer, Save falls back to the value layer.
    if (!layer)
        layer = ValueLayer();
    if (!layer)
        return;
    const QString project = FHost.ProjectName ? FHost.ProjectName() : QString();
    const QString folder = FHost.ProjectsFolder ? FHost.ProjectsFolder() : QString();
    SaveVectorLayerAs(*layer, project, folder);
}

// --- tools -----------------------------------------------------------------------------------

int TMapPage::FactorOnMap() const
{
    // -1 when the host gives no tab; ShowMapLayers then leaves the map empty.
    return FHost.SelectedMapTab ? FHost.SelectedMapTab() : -1;
}

void TMapPage::ShowMapElementInfo(int x, int y)
{
    QgsVectorLayer *layer = ValueLayer();
    if (!layer || !FHost.State)
        return;
    // The earlier selection is cleared even when the click finds no polygon.
    layer->removeSelection();
    QgsMapCanvas *canvas = FViewer->Canvas();
    // Canvas pixel to map coordinates, then to the layer's own coordinates, in which the features
    // are searched.
    const QgsPointXY point = canvas->mapSettings().mapToLayerCoordinates(
        layer, canvas->getCoordinateTransform()->toMapCoordinates(x, y));
    // Five pixels in map units: at 2 metres per pixel, 10 metres.
    const double tolerance = InfoTolerancePixels * canvas->mapUnitsPerPixel();
    const QgsGeometry clicked = QgsGeometry::fromPointXY(point);
    const QgsRectangle near(point.x() - tolerance, point.y() - tolerance, point.x() + tolerance, point.y() + tolerance);
    // The box only narrows the candidates; the distance test below picks the polygon.
    QgsFeatureIterator it = layer->getFeatures(QgsFeatureRequest().setFilterRect(near));
    QgsFeature feature, found;
    double best = tolerance;
    while (it.nextFeature(feature)) {
        const double distance = feature.geometry().distance(clicked);
        // A point inside a polygon is at distance 0. A negative distance is skipped, and at equal
        // distances the later feature wins.
        if (distance >= 0 && distance <= best) {
            best = distance;
            found = feature;
        }
    }
    if (!found.isValid())
        return;
    ShowElementInfo(*layer, found);
    // Beside the polygon the user clicked, not over it.
    if (TformKorvalenWeb *popup = TformKorvalenWeb::Find(FHost.Window))
        popup->ShowNear(canvas->mapToGlobal(QPoint(x, y)));
}

// Selects the feature, then reads its ELMID key and EIV value for the popup's page. An open popup
// is reused, otherwise one is made.
void TMapPage::ShowElementInfo(QgsVectorLayer &layer, const QgsFeature &feature)
{
    layer.selectByIds(QgsFeatureIds() << feature.id());
    const qlonglong key = feature.attribute(QStringLiteral("ELMID")).toLongLong();
    const double value = feature.attribute(QStringLiteral("EIV")).toDouble();
    const QString html = MapElementInfoHtml(*FHost.State, FactorOnMap(), key, value);
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(FHost.Window);
    if (!popup)
        popup = new TformKorvalenWeb(FHost.Window);
    popup->setWindowTitle(QStringLiteral(" Kaart element %1").arg(key));
    popup->SetHTML(html);
    // Remembered so that RefreshMapElementInfo can find the same polygon on the next map.
    FInfoKey = key;
    FInfoFeature = feature.id();
}

void TMapPage::RefreshMapElementInfo()
{
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(FHost.Window);
    // Nothing to do without an open popup or a remembered key.
    if (!popup || !FInfoKey)
        return;
    QgsVectorLayer *layer = ValueLayer();
    if (layer && FHost.State) {
        // The polygon of the same key; of several with that key, the one that was clicked.
        QgsFeatureIterator it = layer->getFeatures(QgsFeatureRequest().setFilterExpression(
            QgsExpression::createFieldEqualityExpression(QStringLiteral("ELMID"), *FInfoKey)));
        QgsFeature feature, found;
        // The first feature with the key is taken, and replaced only by the one whose id is the
        // remembered one.
        while (it.nextFeature(feature))
            if (!found.isValid() || feature.id() == FInfoFeature)
                found = feature;
        if (found.isValid()) {
            ShowElementInfo(*layer, found);
            return;
        }
    }
    // No such polygon on the map now: the page would tell another factor's value.
    FInfoKey.reset();
    popup->close();
}

void TMapPage::CopyMapToClipboard()
{
    // The summary lines need the project state; without one the map is copied without them.
    const int factor = FactorOnMap();
    QStringList lines;
    if (FHost.State)
        lines = MapSummaryLines(*FHost.State, factor, FHost.ProjectName ? FHost.ProjectName() : QString(),
                                FHost.DatabaseVersionText ? FHost.DatabaseVersionText() : QString(),
                                QDate::currentDate());
    // The view as it is on the screen, taken before the dialog covers it.
    QImage map = FViewer->Canvas()->viewport()->grab().toImage();
    // lpNone, when no callback is set, copies the bare map.
    const int position = AskLegendPosition ? AskLegendPosition() : int(lpNone);
    // The dialog leaves the screen before the legend is drawn.
    UI().processEvents();
    // The busy cursor lasts until the function returns, over the drawing of the legend and the
    // clipboard.
    TBusyCursor busy;
    QgsVectorLayer *value = ValueLayer();
    QImage legend;
    // The legend image goes straight into the picture: through the clipboard another program
    // could replace it in between.
    if (position != lpNone && value && factor >= 0 && FHost.State
        && LayerLegendBitmap(value, FHost.State->FEcoParams.Items(factor).Caption, legend))
        ComposeMapBitmap(map, legend, position, lines);
    QGuiApplication::clipboard()->setImage(map);
}

void TMapPage::CopyLegendToClipboard()
{
    const int factor = FactorOnMap();
    QgsVectorLayer *value = ValueLayer();
    // Needs the value layer, a factor and a project state; the legend is titled with the factor's
    // caption.
    if (!value || factor < 0 || !FHost.State)
        return;
    SaveLayerLegendBitmap(value, FHost.State->FEcoParams.Items(factor).Caption, QString());
}

void TMapPage::ZoomOut()
{
    // A factor of 2 doubles the shown width and height around the centre.
    FViewer->Canvas()->zoomByFactor(2.0);
}

void TMapPage::FullExtent()
{
    FViewer->Canvas()->zoomToFullExtent();
}

void TMapPage::FullExtentActiveLayer()
{
    QgsMapLayer *layer = ActiveLayer();
    if (!layer)
        return;
    QgsMapCanvas *canvas = FViewer->Canvas();
    // The layer's extent in the map's coordinates, so a layer in other coordinates is fitted where
    // it lies; a null extent leaves the view.
    const QgsRectangle extent = canvas->mapSettings().layerExtentToOutputExtent(layer, layer->extent());
    if (extent.isNull())
        return;
    canvas->setExtent(extent);
    canvas->refresh();
}

// Passes the Services chosen from the settings at construction; the :: prefix calls the free
// function of the same name, not this member.
void TMapPage::AddBackgroundLayer(int kind)
{
    ::AddBackgroundLayer(*FViewer, kind, Services);
}
