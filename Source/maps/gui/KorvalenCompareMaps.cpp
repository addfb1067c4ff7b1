/*
 * A window that compares two shapefile maps in one of two modes. In cmCalculate, both maps are
 * scanned into a difference grid shown in one viewer (FGIS) with its legend and an attribute pane.
 * In cmVisual, they are shown side by side (FGIS1, FGIS2), each following the other's centre and
 * scale and taking the left viewer's rendering. FormShow reads FMode once and picks the page and
 * which canvases draw. The chosen files are kept in the host's list, and each viewer's layer ids
 * are kept in slots by side. CalcDifference lets the event loop run while it scans; FScanning,
 * FCancelScan and FCloseAfterScan tie the scan to the stop button and to closeEvent.
 */
#include "KorvalenCompareMaps.h"

#include "Avl.h"
#include "ComparisonMap.h"
#include "DifferenceLayer.h"
#include "DifferenceScan.h"
#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenSelectionLegendPosition.h"
#include "KorvalenWebForm.h"
#include "LegendRenderer.h"
#include "MapToolIcons.h"
#include "MapToolInfo.h"
#include "MapViewer.h"
#include "PaneWidth.h"
#include "ScaleBar.h"
#include "StatusNote.h"
#include "UserInteraction.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <future>

#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgslayertree.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsmaptoolpan.h>
#include <qgsmaptoolzoom.h>
#include <qgsproject.h>
#include <qgssinglesymbolrenderer.h>
#include <qgsvectorlayer.h>

namespace {

// The viewers' modes, as the tool bar's group switches them.
enum TViewerMode { vmZoom, vmDrag, vmSelect };

// The most classes a comparison legend may have.
const size_t MaxLegendLabels = 256;

// The factors of the result maps by the names the drop-down list shows.
const char *const FactorItems[] = {"pH", "Trofie", "GVG", "GLG", "Saliniteit", "Kwel"};

// Runs change (which may move or resize the canvas) with the map kept where it is on the screen:
// the same scale, and every map point under the same screen pixel as before.
void HoldMapInPlace(QgsMapCanvas &canvas, const std::function<void()> &change)
{
    QWidget *view = canvas.viewport();
    const QPoint before = view->mapToGlobal(QPoint(0, 0));
    const QSize sizeBefore = view->size();
    const QgsRectangle extent = canvas.extent();
    const double perPixel = canvas.mapUnitsPerPixel();
    change();
    // How far the viewport's top-left corner moved on the screen; the extent moves by the same
    // number of pixels, so map points stay under their pixels.
    const QPoint moved = view->mapToGlobal(QPoint(0, 0)) - before;
    const QSize size = view->size();
    // Nothing moved or resized: the view already holds. An empty extent or a scale of zero or less
    // gives nothing to shift from.
    if ((moved.isNull() && size == sizeBefore) || extent.isEmpty() || perPixel <= 0)
        return;
    // Screen y grows downward and map y upward, so the left edge moves by +x·scale and the top by
    // −y·scale. For example, a move of (10, 4) pixels at 2 units per pixel shifts the left edge by
    // +20 and the top by −8.
    const double left = extent.xMinimum() + moved.x() * perPixel, top = extent.yMaximum() - moved.y() * perPixel;
    // The new extent covers the new viewport size at the old scale: a viewport 50 pixels wider at
    // 2 units per pixel shows 100 more map units on the right, at an unchanged scale.
    canvas.setExtent(QgsRectangle(left, top - size.height() * perPixel, left + size.width() * perPixel, top));
    canvas.refresh();
}

// A polygon layer of a map file drawn as outlines only.
void DrawOutlinesOnly(QgsVectorLayer &layer)
{
    // No brush and a transparent fill colour: only the polygons' outlines are drawn, in the
    // default outline colour.
    auto *outline = new QgsSimpleFillSymbolLayer(Qt::transparent, Qt::NoBrush, DefaultOutlineColor());
    layer.setRenderer(new QgsSingleSymbolRenderer(new QgsFillSymbol(QgsSymbolLayerList() << outline)));
}

} // namespace

TformKorvalenCompareMaps::TformKorvalenCompareMaps(const TCompareHost &host, const QString &name)
    : QWidget(host.Window, Qt::Window)
    , Services(TBackgroundServices::FromSettings())
    , FHost(host)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Karteringen vergelijken"));
    FEcoParams.Load(TEcoSystem::esTerrestrisch);
    // The most cells a difference grid may have; ChooseGridSize offers coarser grids when the
    // chosen one would exceed it.
    CellLimit = MaxDifferenceCells();
    // The filter of the first open dialog; ChooseShapefile replaces it when the left map's button
    // or the add-layer tool opens the dialog.
    FOpenFilter = QStringLiteral("ESRI Shapefile (*.shp)");
    // The viewers first: they take their canvases and legends with them before the window's
    // other widgets go.
    FGIS = new TMapViewer(this);
    FGIS1 = new TMapViewer(this);
    FGIS2 = new TMapViewer(this);
    // A map asked for here is reported here, not behind this window in the main window.
    for (TMapViewer *viewer : {FGIS, FGIS1, FGIS2})
        viewer->ShowMessage = [this](const QString &text) { ShowMapMessage(text); };
    // The cell whose attributes the pane shows is marked in a colour that no class of a
    // difference legend has (the library's yellow is that of "no difference").
    FGIS->Canvas()->setSelectionColor(QColor(255, 0, 255));
    FGIS1->Canvas()->setObjectName(QStringLiteral("GIS1"));
    FGIS2->Canvas()->setObjectName(QStringLiteral("GIS2"));
    // Asks through a modal dialog; the position is read after exec returns, whatever closed the
    // dialog.
    AskLegendPosition = [this] {
        TformKorvalenSelectionLegendPosition dialog(this);
        dialog.exec();
        return dialog.Position();
    };

    // Both are built before CreateViewerTools runs, and the tools must exist before a mode button
    // is checked.
    BuildToolBar();
    BuildControls();
    for (TMapViewer *viewer : {FGIS, FGIS1, FGIS2})
        CreateViewerTools(*viewer);
    // Checking the zoom button toggles it on, which runs SetViewerMode. That method finds the zoom
    // tool by its object name on each canvas, so it must come after CreateViewerTools.
    RzToolButton1->setChecked(true);

    // A legend that changes (other classes, other widths), and any resize of either splitter,
    // refits the side panes.
    connect(FGIS, &TMapViewer::LegendChanged, this, [this] { FitSidePanes(); });
    connect(FGIS1, &TMapViewer::LegendChanged, this, [this] { FitSidePanes(); });
    FitOnResize(*FCalcSplitter, [this] { FitSidePanes(); });
    FitOnResize(*FVisualSplitter, [this] { FitSidePanes(); });
    // The attribute pane never shows a feature of a layer that is gone (a new grid, a removed one).
    connect(FGIS, &TMapViewer::LayerWillBeRemoved, this, [this](const QString &id) {
        if (id == FAttributesLayerId)
            ClearAttributes();
    });

    // The side-by-side viewers share one legend, that of the left viewer: a rendering edited there
    // is that of the map (or the marker) on both sides.
    connect(FGIS1, &TMapViewer::RenderingEdited, this, [this](QgsMapLayer *layer) { ShareRendering(*layer); });

    // The side-by-side viewers follow each other's view, until the window goes (StopFollowing).
    FFollow[0] = connect(FGIS1->Canvas(), &QgsMapCanvas::extentsChanged, this, [this] { Follow(*FGIS1, *FGIS2); });
    // The connections are kept so StopFollowing can cut both. Follow's FFollowing flag keeps the
    // change it makes in one canvas from echoing back through the other's connection.
    FFollow[1] = connect(FGIS2->Canvas(), &QgsMapCanvas::extentsChanged, this, [this] { Follow(*FGIS2, *FGIS1); });

    PageControl->setCurrentIndex(0);
    ProgressBar->hide();
    // Index 0 is the first factor of FactorItems; activated is not emitted for this, so no legend
    // is drawn yet.
    cmxEIV->setCurrentIndex(0);
    resize(1100, 720);
    TWindowPlacement::Attach(this);
}

TformKorvalenCompareMaps::~TformKorvalenCompareMaps()
{
    // A viewer that goes leaves its room to the other, whose view changes then: it must not
    // follow into the canvas being destroyed (a window freed while it is shown, as with the main
    // window at the end of the program).
    StopFollowing();
    // Deleted here, before QWidget's destructor frees the child widgets, after following has been
    // cut.
    delete FGIS;
    delete FGIS1;
    delete FGIS2;
}

// Runs a user action so that a std::exception ends only that action, reported in an error message,
// and the window goes on; other exceptions pass through.
void TformKorvalenCompareMaps::Guarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
    }
}

// --- building the window ------------------------------------------------------------------------

void TformKorvalenCompareMaps::BuildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20));
    // Makes one tool bar action and gives the action and its button the same object name. When a
    // handler is given, each trigger runs it Guarded; the mode tools pass nullptr and act only
    // through ToolGroup's toggling.
    auto tool = [this](QAction *&action, const char *name, const QString &hint, TMapToolIcon icon, bool checkable,
                       void (TformKorvalenCompareMaps::*handler)()) {
        action = new QAction(MapToolIcon(icon), hint, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setCheckable(checkable);
        ToolBar->addAction(action);
        ToolBar->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    tool(RzToolButton1, "RzToolButton1", QStringLiteral("Inzoomen"), TMapToolIcon::ZoomIn, true, nullptr);
    tool(RzToolButton8, "RzToolButton8", QStringLiteral("Uitzoomen"), TMapToolIcon::ZoomOut, false,
         &TformKorvalenCompareMaps::ZoomOut);
    tool(RzToolButton3, "RzToolButton3", QStringLiteral("Verschuiven"), TMapToolIcon::Pan, true, nullptr);
    tool(RzToolButton2, "RzToolButton2", QStringLiteral("Volledige bereik"), TMapToolIcon::FullExtent, false,
         &TformKorvalenCompareMaps::FullExtent);
    tool(RzToolButton6, "RzToolButton6", QStringLiteral("Volledig bereik actieve kaartlaag"),
         TMapToolIcon::LayerExtent, false, &TformKorvalenCompareMaps::FullExtentActiveLayer);
    tool(RzToolButton11, "RzToolButton11", QStringLiteral("Toon info geometrie"), TMapToolIcon::Info, true, nullptr);
    tool(RzToolButton7, "RzToolButton7", QStringLiteral("Kaartlaag toevoegen"), TMapToolIcon::AddLayer, false,
         &TformKorvalenCompareMaps::AddLayerFromFile);
    tool(RzToolButton10, "RzToolButton10", QStringLiteral("Actieve kaartlaag verwijderen"), TMapToolIcon::RemoveLayer,
         false, &TformKorvalenCompareMaps::RemoveActiveLayer);
    tool(RzToolButton4, "RzToolButton4", QStringLiteral("Kaartbeeld kopieeren naar klembord"), TMapToolIcon::Clipboard,
         false, &TformKorvalenCompareMaps::CopyComparisonMapToClipboard);
    tool(RzToolButton9, "RzToolButton9", QStringLiteral("Kaartlaag met indicatiewaarden opslaam"), TMapToolIcon::Save,
         false, &TformKorvalenCompareMaps::SaveDifferenceLayer);

    // The three mode tools are exclusive. Only the toggle that turns one on switches the viewers,
    // so the unchecking of the previous one does nothing.
    ToolGroup = new QActionGroup(this);
    ToolGroup->setExclusive(true);
    for (QAction *mode : {RzToolButton1, RzToolButton3, RzToolButton11}) {
        ToolGroup->addAction(mode);
        connect(mode, &QAction::toggled, this, [this, mode](bool on) {
            if (on)
                SetViewerMode(mode);
        });
    }

    // Each background chosen from the menu runs AddBackground with its kind, Guarded like the tool
    // bar's actions.
    const TBackgroundMenu backgrounds =
        MakeBackgroundMenu(this, QStringLiteral("Luchtfotos1"), QStringLiteral("AHN1"), QStringLiteral("menuTop25"),
                           [this](int kind) { Guarded([this, kind] { AddBackground(kind); }); });
    PopupMenuOndergrond = backgrounds.Menu;
    Luchtfotos1 = backgrounds.Aerial;
    AHN1 = backgrounds.Elevation;
    menuTop25 = backgrounds.Topography;
    // A tool button rather than an action, because it carries the background menu; InstantPopup
    // opens the menu on a left click.
    RzToolButton5 = new QToolButton(ToolBar);
    RzToolButton5->setObjectName(QStringLiteral("RzToolButton5"));
    RzToolButton5->setIcon(MapToolIcon(TMapToolIcon::Background));
    RzToolButton5->setToolTip(QStringLiteral("Luchtfoto''s toevoegen "));
    RzToolButton5->setMenu(PopupMenuOndergrond);
    RzToolButton5->setPopupMode(QToolButton::InstantPopup);
    // The menu opens on a right click of the button as well.
    RzToolButton5->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RzToolButton5, &QToolButton::customContextMenuRequested, this,
            [this] { RzToolButton5->showMenu(); });
    ToolBar->addWidget(RzToolButton5);
}

void TformKorvalenCompareMaps::BuildControls()
{
    chkContours = new QCheckBox(QStringLiteral("Contourlijnen"), this);
    chkContours->setObjectName(QStringLiteral("chkContours"));
    chkContours->setToolTip(QStringLiteral("Contourlijnen geometriene aan en uit zetten"));
    chkContours->setChecked(false);
    connect(chkContours, &QCheckBox::clicked, this, [this] { Guarded([this] { chkContoursClick(); }); });
    // Shown and hidden together with the checkbox (SetContoursShown), so the gap goes when the
    // checkbox goes.
    FContoursSpacer = new QWidget(this);
    FContoursSpacer->setFixedWidth(8);

    Trackbar = new QSlider(Qt::Horizontal, this);
    Trackbar->setObjectName(QStringLiteral("Trackbar"));
    Trackbar->setRange(0, 100);
    Trackbar->setValue(0);
    Trackbar->setFixedWidth(120);
    // valueChanged also fires for each step of a drag, so TrackbarChange runs for every
    // intermediate value.
    connect(Trackbar, &QSlider::valueChanged, this, [this] { Guarded([this] { TrackbarChange(); }); });

    cmxEIV = new QComboBox(this);
    cmxEIV->setObjectName(QStringLiteral("cmxEIV"));
    for (const char *item : FactorItems)
        cmxEIV->addItem(QString::fromLatin1(item));
    // activated fires only on a user's choice, not on setCurrentIndex, so the constructor's choice
    // of the first factor redraws nothing.
    connect(cmxEIV, qOverload<int>(&QComboBox::activated), this, [this] { Guarded([this] { cmxEIVChange(); }); });

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ToolBar);
    top->addWidget(FContoursSpacer);
    top->addWidget(chkContours);
    top->addWidget(Trackbar);
    top->addWidget(new QLabel(QStringLiteral("  Transparantie    "), this));
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Indicator "), this));
    top->addWidget(cmxEIV);

    // The two map files: shown, never typed; only the buttons change them.
    auto fileEdit = [this](QLineEdit *&edit, QToolButton *&button, const char *name, const QString &label,
                           void (TformKorvalenCompareMaps::*handler)(), QHBoxLayout *row) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        // Any change of a file name, by a button or by FormShow, decides again whether the
        // calculation can start.
        connect(edit, &QLineEdit::textChanged, this, [this] { actBerekenVerschilUpdate(); });
        row->addWidget(new QLabel(label, this));
        row->addWidget(edit, 1);
        row->addWidget(button);
    };
    auto *files = new QHBoxLayout;
    files->setContentsMargins(4, 2, 4, 2);
    fileEdit(edtShapefile1, btnShapefile1, "edtShapefile1", QStringLiteral("Kaart 1"),
             &TformKorvalenCompareMaps::edtShapefile1ButtonClick, files);
    fileEdit(edtShapefile2, btnShapefile2, "edtShapefile2", QStringLiteral("Kaart 2"),
             &TformKorvalenCompareMaps::edtShapefile2ButtonClick, files);

    panelControls = new QWidget(this);
    panelControls->setObjectName(QStringLiteral("panelControls"));
    cmxGridSize = new QComboBox(panelControls);
    cmxGridSize->setObjectName(QStringLiteral("cmxGridSize"));
    // The item data is the cell size in metres, read by CalcDifference through currentData().
    cmxGridSize->addItem(QStringLiteral("10 x 10m"), 10);
    cmxGridSize->addItem(QStringLiteral("5 x 5m"), 5);
    cmxGridSize->setCurrentIndex(0);
    ProgressBar = new QProgressBar(panelControls);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(true);
    // Closing the window is not the only way to end a long scan.
    btnStopCalc = new QPushButton(QStringLiteral("Stoppen"), panelControls);
    btnStopCalc->setObjectName(QStringLiteral("btnStopCalc"));
    btnStopCalc->setToolTip(QStringLiteral("Berekening stoppen; de cellen die al gevonden zijn blijven staan"));
    btnStopCalc->hide();
    // Only a flag: the scan's Tick reads it at its next progress report and returns false then.
    connect(btnStopCalc, &QPushButton::clicked, this, [this] { FCancelScan = true; });
    actBerekenVerschil = new QAction(QStringLiteral("Bereken verschil"), this);
    actBerekenVerschil->setObjectName(QStringLiteral("actBerekenVerschil"));
    connect(actBerekenVerschil, &QAction::triggered, this, [this] { Guarded([this] { CalcDifference(); }); });
    btnCalcDifference = new QPushButton(actBerekenVerschil->text(), panelControls);
    btnCalcDifference->setObjectName(QStringLiteral("btnCalcDifference"));
    // The button mirrors the action: a click triggers the action, and each change of the action's
    // enabled state is copied to the button.
    connect(btnCalcDifference, &QPushButton::clicked, actBerekenVerschil, &QAction::trigger);
    connect(actBerekenVerschil, &QAction::changed, btnCalcDifference,
            [this] { btnCalcDifference->setEnabled(actBerekenVerschil->isEnabled()); });
    auto *controls = new QHBoxLayout(panelControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(new QLabel(QStringLiteral("Gridgrootte"), panelControls));
    controls->addWidget(cmxGridSize);
    controls->addWidget(ProgressBar);
    controls->addWidget(btnStopCalc);
    controls->addWidget(btnCalcDifference);
    files->addWidget(panelControls);

    // Page 0 "Bereken verschil": the difference viewer with its legend and attributes.
    auto *calcPage = new QWidget(this);
    calcPage->setObjectName(QStringLiteral("TabSheetCalc"));
    calcPage->setWindowTitle(QStringLiteral("Bereken verschil"));
    auto *mapPanel = new QWidget(calcPage);
    auto *mapLayout = new QVBoxLayout(mapPanel);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->setSpacing(0);
    mapLayout->addWidget(FGIS->Canvas(), 1);
    mapLayout->addWidget(new TScaleBar(FGIS->Canvas(), mapPanel));
    GIS_ControlAttributes = new QTableWidget(calcPage);
    GIS_ControlAttributes->setObjectName(QStringLiteral("GIS_ControlAttributes"));
    GIS_ControlAttributes->setColumnCount(1);
    GIS_ControlAttributes->horizontalHeader()->hide();
    GIS_ControlAttributes->horizontalHeader()->setStretchLastSection(true);
    GIS_ControlAttributes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GIS_ControlAttributes->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A long type name wraps between its words rather than ending in "...".
    GIS_ControlAttributes->setTextElideMode(Qt::ElideNone);
    GIS_ControlAttributes->setWordWrap(true);
    // Panes by index: 0 the legend, 1 the map, 2 the attribute pane. FitSidePanes addresses them
    // by these indices.
    FCalcSplitter = new QSplitter(Qt::Horizontal, calcPage);
    FCalcSplitter->addWidget(FGIS->Legend());
    FCalcSplitter->addWidget(mapPanel);
    FCalcSplitter->addWidget(GIS_ControlAttributes);
    // Only the map pane takes the room a wider window gives.
    FCalcSplitter->setStretchFactor(1, 1);
    FCalcSplitter->setSizes({220, 700, 220});
    auto *calcLayout = new QVBoxLayout(calcPage);
    calcLayout->setContentsMargins(0, 0, 0, 0);
    calcLayout->addWidget(FCalcSplitter);

    // Page 1 "Visuele inspectie": the two viewers half and half, the legend of the left one.
    auto *visualPage = new QWidget(this);
    visualPage->setObjectName(QStringLiteral("TabSheetVisual"));
    visualPage->setWindowTitle(QStringLiteral("Visuele inspectie"));
    auto *viewers = new QSplitter(Qt::Horizontal, visualPage);
    viewers->addWidget(FGIS1->Canvas());
    viewers->addWidget(FGIS2->Canvas());
    viewers->setSizes({450, 450});
    // Pane 0 holds the left viewer's legend, and pane 1 holds both canvases, which FitSidePanes
    // treats as one map room.
    FVisualSplitter = new QSplitter(Qt::Horizontal, visualPage);
    FVisualSplitter->addWidget(FGIS1->Legend());
    FVisualSplitter->addWidget(viewers);
    FVisualSplitter->setStretchFactor(1, 1);
    FVisualSplitter->setSizes({200, 900});
    auto *visualLayout = new QVBoxLayout(visualPage);
    visualLayout->setContentsMargins(0, 0, 0, 0);
    visualLayout->addWidget(FVisualSplitter);

    // Page 0 is the calculation, page 1 the visual inspection; FormShow and FullExtent choose by
    // these indices.
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addWidget(calcPage);
    PageControl->addWidget(visualPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addLayout(files);
    layout->addWidget(PageControl, 1);

    // Notes on this window's maps, whole (ShowNote), and their text can be copied.
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusMessage = new QLabel(StatusBar);
    StatusMessage->setObjectName(QStringLiteral("StatusMessage"));
    StatusMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusBar->addWidget(StatusMessage, 1);
    layout->addWidget(StatusBar);
    // The action starts disabled, because both file fields are still empty until FormShow fills
    // them.
    actBerekenVerschilUpdate();
}

void TformKorvalenCompareMaps::ShowMapMessage(const QString &text)
{
    ShowNote(*StatusMessage, text);
}

void TformKorvalenCompareMaps::FitSidePanes()
{
    // The maps keep at least MapRoom each; beyond it a legend or the attribute pane scrolls. A
    // legend fits the classes of the factor shown, and the maps beside it keep their view.
    HoldMapViews({FGIS->Canvas()},
                 [this] { FitPane(*FCalcSplitter, 0, ItemViewWidthHint(*FGIS->Legend()), LegendMaxShare, 1, MapRoom); });
    // The attribute pane empties and fills with each click: it only widens, and the map beside it
    // stays where it is on the screen meanwhile.
    HoldMapInPlace(*FGIS->Canvas(), [this] {
        // It is given at least the room the attributes' widest text asks for, and at most
        // SidePaneMaxShare, while the map keeps MapRoom.
        WidenPane(*FCalcSplitter, 2, ItemViewWidthHint(*GIS_ControlAttributes), SidePaneMaxShare, 1, MapRoom);
    });
    HoldMapViews({FGIS1->Canvas(), FGIS2->Canvas()}, [this] {
        // Both side-by-side maps share the room beside the legend, so that room must hold 2 ×
        // MapRoom.
        FitPane(*FVisualSplitter, 0, ItemViewWidthHint(*FGIS1->Legend()), LegendMaxShare, 1, 2 * MapRoom);
    });
}

void TformKorvalenCompareMaps::ClearAttributes()
{
    GIS_ControlAttributes->clearContents();
    GIS_ControlAttributes->setRowCount(0);
    // Once the id is forgotten, a later removal of that layer no longer matches it.
    FAttributesLayerId.clear();
}

void TformKorvalenCompareMaps::CreateViewerTools(TMapViewer &viewer)
{
    QgsMapCanvas *canvas = viewer.Canvas();
    // false: the tool zooms in.
    auto *zoom = new QgsMapToolZoom(canvas, false);
    auto *drag = new QgsMapToolPan(canvas);
    auto *select = new TMapToolInfo(canvas);
    zoom->setObjectName(QStringLiteral("ToolZoom"));
    drag->setObjectName(QStringLiteral("ToolDrag"));
    select->setObjectName(QStringLiteral("ToolSelect"));
    // The viewer is captured by reference; the viewers live until the destructor deletes them.
    connect(select, &TMapToolInfo::Clicked, this, [this, &viewer](const QPoint &pixel) {
        Guarded([this, &viewer, pixel] {
            // Clicks in the difference viewer go to GISMouseDown; clicks in either side-by-side
            // viewer go to ShowPointComparison, with the viewer clicked.
            if (&viewer == FGIS)
                GISMouseDown(pixel);
            else
                ShowPointComparison(pixel, viewer);
        });
    });
}

void TformKorvalenCompareMaps::SetViewerMode(QAction *mode)
{
    // Maps the checked action to the object name its tool got in CreateViewerTools; any other
    // action means zoom.
    const char *name = mode == RzToolButton3 ? "ToolDrag" : mode == RzToolButton11 ? "ToolSelect" : "ToolZoom";
    // All three viewers switch together, those of the hidden page too, so the mode already holds
    // when the other page is shown.
    for (TMapViewer *viewer : {FGIS, FGIS1, FGIS2})
        if (auto *tool = viewer->Canvas()->findChild<QgsMapTool *>(QString::fromLatin1(name)))
            viewer->Canvas()->setMapTool(tool);
}

void TformKorvalenCompareMaps::SetContoursShown(bool shown)
{
    chkContours->setVisible(shown);
    FContoursSpacer->setVisible(shown);
}

// --- showing and closing ----------------------------------------------------------------------

void TformKorvalenCompareMaps::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only at the first show, not again when the window is hidden and shown.
    if (FShown)
        return;
    FShown = true;
    // Guarded: a map that fails to load is reported, and the window still opens.
    Guarded([this] { FormShow(); });
}

void TformKorvalenCompareMaps::FormShow()
{
    const bool calc = FMode == TCompareModes::cmCalculate;
    PageControl->setCurrentIndex(calc ? 0 : 1);
    // The viewers of the other page are never seen: they need not draw.
    FGIS->Canvas()->setRenderFlag(calc);
    FGIS1->Canvas()->setRenderFlag(!calc);
    FGIS2->Canvas()->setRenderFlag(!calc);
    // The scan's controls and the copy, layer-extent, add, save and remove buttons appear only in
    // calculation mode.
    panelControls->setVisible(calc);
    for (QAction *button : {RzToolButton4, RzToolButton6, RzToolButton7, RzToolButton9, RzToolButton10})
        button->setVisible(calc);
    // The files remembered with the host come back. A name whose file is gone stays in its field
    // but is not loaded.
    edtShapefile1->setText(RememberedFile(0));
    edtShapefile2->setText(RememberedFile(1));
    const QString left = edtShapefile1->text(), right = edtShapefile2->text();
    if (!left.isEmpty() && QFileInfo::exists(left))
        LoadComparisonShapefile(left, *FGIS1);
    if (!right.isEmpty() && QFileInfo::exists(right))
        LoadComparisonShapefile(right, *FGIS2);
}

void TformKorvalenCompareMaps::closeEvent(QCloseEvent *event)
{
    // The scan lets the event loop run: it is stopped first, and the window goes once it has.
    if (FScanning) {
        FCancelScan = true;
        FCloseAfterScan = true;
        // Ignored for now: TScanEnd in CalcDifference calls close() again once FScanning is false,
        // and then the close goes through.
        event->ignore();
        return;
    }
    // The popup goes with the window at once, not when the window is freed later.
    if (TformKorvalenWeb *popup = TformKorvalenWeb::Find(this))
        popup->close();
    QWidget::closeEvent(event);
    // The window is freed once the event loop runs; a view change that reaches it until then
    // has nothing to follow.
    if (event->isAccepted())
        StopFollowing();
}

// --- the two map files ----------------------------------------------------------------------------

QString TformKorvalenCompareMaps::RememberedFile(int side) const
{
    // Empty when the host keeps no list; QStringList::value also gives an empty string for a side
    // past the list's end.
    return FHost.ShapefilesForComparison ? FHost.ShapefilesForComparison->value(side) : QString();
}

void TformKorvalenCompareMaps::RememberFile(int side, const QString &fileName)
{
    if (!FHost.ShapefilesForComparison)
        return;
    QStringList &files = *FHost.ShapefilesForComparison;
    // Grown to two entries, so either side can be set first: setting side 1 in an empty list gives
    // {"", file}.
    while (files.size() < 2)
        files << QString();
    files[side] = fileName;
}

QString TformKorvalenCompareMaps::StartFolder() const
{
    // In order: the folder of the last file chosen in this window, then that of the left and then
    // the right remembered map, then the host's projects folder, else empty.
    if (!FLastFolder.isEmpty())
        return FLastFolder;
    for (int side : {0, 1})
        if (!RememberedFile(side).isEmpty())
            return QFileInfo(RememberedFile(side)).absolutePath();
    return FHost.ProjectsFolder ? FHost.ProjectsFolder() : QString();
}

void TformKorvalenCompareMaps::actBerekenVerschilUpdate()
{
    actBerekenVerschil->setEnabled(!FScanning && !edtShapefile1->text().isEmpty()
                                   && !edtShapefile2->text().isEmpty());
    btnCalcDifference->setEnabled(actBerekenVerschil->isEnabled());
}

QString TformKorvalenCompareMaps::ChooseShapefile(const QString &caption, bool setFilter)
{
    if (setFilter)
        FOpenFilter = QStringLiteral("Shapefile (*.shp)");
    const QString file = UI().chooseOpenFile(caption, StartFolder(), FOpenFilter);
    // An empty name is a cancelled dialog; the folder is remembered only for a file actually
    // chosen.
    if (!file.isEmpty())
        FLastFolder = QFileInfo(file).absolutePath();
    return file;
}

void TformKorvalenCompareMaps::ChooseMap(int side)
{
    // The left map's button sets the dialog's filter; the right one keeps the filter it had last.
    const QString file = ChooseShapefile(side == 0 ? QStringLiteral("Kaart 1") : QStringLiteral("Kaart 2"), side == 0);
    if (file.isEmpty())
        return;
    (side == 0 ? edtShapefile1 : edtShapefile2)->setText(file);
    RememberFile(side, file);
    LoadComparisonShapefile(file, side == 0 ? *FGIS1 : *FGIS2);
}

void TformKorvalenCompareMaps::edtShapefile1ButtonClick()
{
    ChooseMap(0);
}

void TformKorvalenCompareMaps::edtShapefile2ButtonClick()
{
    ChooseMap(1);
}

QgsVectorLayer *TformKorvalenCompareMaps::OpenMapLayer(const QString &fileName, const QString &name) const
{
    QgsVectorLayer *layer = OpenShapefileLayer(fileName, name);
    DrawOutlinesOnly(*layer);
    return layer;
}

QString &TformKorvalenCompareMaps::LayerId(const TMapViewer &viewer, bool marker)
{
    // FGIS2 is side 1; any other viewer, FGIS included, gets side 0. A reference is returned, so
    // callers can replace the id in place.
    const int side = &viewer == FGIS2 ? 1 : 0;
    return marker ? FPuntId[side] : FKaartId[side];
}

QString TformKorvalenCompareMaps::LayerId(const TMapViewer &viewer, bool marker) const
{
    // The non-const overload only picks the slot; the string is returned as a copy, and nothing is
    // written.
    return const_cast<TformKorvalenCompareMaps *>(this)->LayerId(viewer, marker);
}

QgsVectorLayer *TformKorvalenCompareMaps::MapLayer(const TMapViewer &viewer) const
{
    // The difference viewer has no slot of its own (LayerId would give FGIS1's), so it has no map
    // or marker layer.
    return &viewer == FGIS ? nullptr : viewer.VectorLayer(LayerId(viewer, false));
}

QgsVectorLayer *TformKorvalenCompareMaps::MarkerLayer(const TMapViewer &viewer) const
{
    return &viewer == FGIS ? nullptr : viewer.VectorLayer(LayerId(viewer, true));
}

QgsVectorLayer *TformKorvalenCompareMaps::DifferenceLayer() const
{
    return FGIS->VectorLayer(FDifferenceId);
}

void TformKorvalenCompareMaps::LoadComparisonShapefile(const QString &fileName, TMapViewer &viewer)
{
    QString &id = LayerId(viewer, false);
    viewer.RemoveLayer(id);
    // Cleared first, so that if opening the new file fails, the slot names no layer, rather than
    // the one just removed.
    id.clear();
    id = viewer.AddLayer(OpenMapLayer(fileName, QStringLiteral("Kaart")));
    viewer.Canvas()->zoomToFullExtent();
    // Gives the new map the legend of the factor chosen now.
    RefreshComparisonLegends();
}

// --- legends --------------------------------------------------------------------------------

QStringList TformKorvalenCompareMaps::FactorFields() const
{
    QStringList fields;
    for (int i = 0; i < FEcoParams.ItemCount(); ++i)
        fields << FEcoParams.Items(i).ShpFieldName;
    return fields;
}

void TformKorvalenCompareMaps::ApplyComparisonLegend(QgsVectorLayer &layer, int factor)
{
    // The same index picks the factor's parameters and its name in the drop-down, so the two lists
    // go in the same order.
    const TItem &item = FEcoParams.Items(factor);
    const bool calc = FMode == TCompareModes::cmCalculate;
    // The maps' own names are lower case; fields are matched without regard to case.
    const QString field = item.ShpFieldName.toUpper() + (calc ? QStringLiteral("_DIV") : QString());
    // In calculation mode, the factor's difference legend file with ".avl"; otherwise, the legend
    // file by factor index. Either may be empty when no file is found.
    const QString file = calc ? FindLegendFile(FHost.ApplicationPath, item.LegendDivFile + QStringLiteral(".avl"))
                              : GetLegendFileName(FHost.ApplicationPath, uint8_t(factor));
    TLegend legend;
    if (!file.isEmpty()) {
        TAvl avl;
        avl.Read(file);
        // A legend without classes, or with more than a legend can hold, is a damaged file: said
        // so, and the layer keeps the legend it had.
        const size_t labels = avl.LabelList.size();
        // For example, a file of 0 or 300 classes is refused; 1 to 256 are accepted.
        if (labels < 1 || labels > MaxLegendLabels)
            throw EKorvalenError(QStringLiteral("Het legendabestand '%1' bevat %2 klassen; een legenda heeft er 1 tot en met %3.")
                                     .arg(QDir::toNativeSeparators(file))
                                     .arg(labels)
                                     .arg(MaxLegendLabels));
        legend = ComparisonLegend(avl, field, FMode, chkContours->isChecked());
    } else if (calc) {
        // Without its legend the grid is shown without classes rather than in another factor's.
        legend = UnclassedComparisonLegend(chkContours->isChecked());
    } else {
        return; // the map keeps the legend it had
    }
    // For example, "pH-verschil" for the difference grid, "pH" for a map.
    layer.setName(cmxEIV->itemText(factor) + (calc ? QStringLiteral("-verschil") : QString()));
    // Only when the layer belongs to a project: its node in the layer tree is needed.
    if (QgsProject *project = layer.project())
        HideDefaultSectionInLegend(project->layerTreeRoot()->findLayer(&layer), legend);
    layer.setRenderer(CreateLegendRenderer(legend));
    layer.triggerRepaint();
}

void TformKorvalenCompareMaps::ShareRendering(const QgsMapLayer &edited)
{
    // For the map, then for the marker: only when the edited layer is FGIS1's layer of that kind,
    // FGIS2 has its counterpart, and there is a renderer, is the renderer copied. It is cloned, so
    // each layer owns its own, and the opacity goes with it.
    for (const bool marker : {false, true}) {
        auto *left = qobject_cast<const QgsVectorLayer *>(&edited);
        QgsVectorLayer *right = FGIS2->VectorLayer(LayerId(*FGIS2, marker));
        if (!left || edited.id() != LayerId(*FGIS1, marker) || !right || !left->renderer())
            continue;
        right->setRenderer(left->renderer()->clone());
        right->setOpacity(left->opacity());
        right->triggerRepaint();
        FGIS2->Redraw();
    }
}

void TformKorvalenCompareMaps::RefreshDifferenceLegend()
{
    QgsVectorLayer *layer = DifferenceLayer();
    // No grid has been calculated yet: there is no layer to give a legend.
    if (!layer)
        return;
    ApplyComparisonLegend(*layer, cmxEIV->currentIndex());
    FGIS->Redraw();
    FGIS->Canvas()->setFocus();
}

void TformKorvalenCompareMaps::RefreshComparisonLegends()
{
    if (TformKorvalenWeb *popup = TformKorvalenWeb::Find(this))
        popup->close();
    for (TMapViewer *viewer : {FGIS1, FGIS2}) {
        QgsVectorLayer *map = MapLayer(*viewer);
        // A viewer without a map yet is passed over; ApplyComparisonLegend may still throw for a
        // damaged legend file.
        if (viewer->IsEmpty() || !map)
            continue;
        ApplyComparisonLegend(*map, cmxEIV->currentIndex());
        viewer->Redraw();
    }
    FGIS1->Canvas()->setFocus();
}

void TformKorvalenCompareMaps::cmxEIVChange()
{
    if (FMode == TCompareModes::cmVisual) {
        RefreshComparisonLegends();
        return;
    }
    // Saved and restored around the legend change, so choosing another factor never moves the
    // difference map.
    const QgsRectangle extent = FGIS->Extent();
    RefreshDifferenceLegend();
    FGIS->SetExtent(extent);
}

void TformKorvalenCompareMaps::chkContoursClick()
{
    RefreshComparisonLegends();
}

// --- the difference grid -------------------------------------------------------------------------

void TformKorvalenCompareMaps::SetCalcControlsEnabled(bool enabled)
{
    // The progress bar and stop button show only while the controls are off, that is, during a
    // scan.
    ProgressBar->setVisible(!enabled);
    btnStopCalc->setVisible(!enabled);
    for (QWidget *control : std::initializer_list<QWidget *>{cmxEIV, cmxGridSize, edtShapefile1, edtShapefile2,
                                                             btnShapefile1, btnShapefile2})
        control->setEnabled(enabled);
    actBerekenVerschil->setEnabled(enabled);
    btnCalcDifference->setEnabled(enabled);
    // When turning back on, the action is narrowed again to "both files set".
    if (enabled)
        actBerekenVerschilUpdate();
}

void TformKorvalenCompareMaps::CalcDifference()
{
    const QString leftFile = edtShapefile1->text(), rightFile = edtShapefile2->text();
    // A second start during a scan (the event loop runs through Tick) is ignored.
    if (FScanning || leftFile.isEmpty() || rightFile.isEmpty())
        return;
    int gridSize = cmxGridSize->currentData().toInt();

    // Whatever ends the calculation, the controls come back; a close asked for meanwhile is done.
    FScanning = true;
    FCancelScan = false;
    SetCalcControlsEnabled(false);
    RzToolButton10->setEnabled(false);
    struct TScanEnd
    {
        TformKorvalenCompareMaps *Form;
        ~TScanEnd()
        {
            // Cleared before close(), so closeEvent accepts the close this time instead of waiting
            // for the scan again.
            Form->FScanning = false;
            Form->RzToolButton10->setEnabled(true);
            Form->SetCalcControlsEnabled(true);
            if (Form->FCloseAfterScan)
                Form->close();
        }
    } end{this};

    // The previous run's grid and maps go; the ids are cleared, so a failure below leaves none
    // naming a removed layer.
    for (QString *id : {&FDifferenceId, &FKaart1Id, &FKaart2Id}) {
        FGIS->RemoveLayer(*id);
        id->clear();
    }
    FDifferenceId = FGIS->AddLayer(CreateDifferenceLayer(FactorFields()));
    FKaart1Id = FGIS->AddLayer(OpenMapLayer(leftFile, QStringLiteral("Kaart1")));
    FKaart2Id = FGIS->AddLayer(OpenMapLayer(rightFile, QStringLiteral("Kaart2")));
    FGIS->Canvas()->zoomToFullExtent();
    // The legend is set before the scan, so the cells published are drawn in classes at once.
    ApplyComparisonLegend(*DifferenceLayer(), cmxEIV->currentIndex());

    // The two maps are read side by side; the second's failure counts only when the first read.
    const QStringList fields = FactorFields();
    // Loaded on another thread while this one loads the left map. If the left Load throws, the
    // future's destructor waits for the right load, and its result is dropped.
    auto reading = std::async(std::launch::async, [rightFile, fields] { return TComparisonMap::Load(rightFile, fields); });
    const std::shared_ptr<const TComparisonMap> left = TComparisonMap::Load(leftFile, fields);
    const std::shared_ptr<const TComparisonMap> right = reading.get();
    // 0 means the user cancelled or no coarser grid fits; returning then runs TScanEnd.
    gridSize = ChooseGridSize(CommonExtent(left->Extent(), right->Extent()), gridSize);
    if (gridSize == 0)
        return;
    TDifferenceScan scan(*left, *right, gridSize);
    // Each progress report sets the bar and runs the event loop, so the window repaints and the
    // stop button and a close are heard; false asks the scan to stop.
    scan.Tick = [this](int percent) {
        ProgressBar->setValue(percent);
        UI().processEvents();
        return !FCancelScan;
    };
    // The cells found so far go to the layer also when the scan ends early.
    auto publish = [&] {
        if (QgsVectorLayer *layer = DifferenceLayer()) {
            auto grid = std::make_shared<TDifferenceGrid>();
            grid->GridSize = gridSize;
            grid->Left = left;
            grid->Right = right;
            grid->Cells = std::move(scan.Cells);
            SetDifferenceGrid(*layer, grid);
        }
    };
    bool finished = false;
    try {
        finished = scan.Run();
    } catch (...) {
        // A failing scan still hands over the cells it found before its exception goes on to
        // Guarded's message.
        publish();
        throw;
    }
    publish();
    // When stopped early, the partial grid shows, but the maps stay visible and the view is not
    // changed.
    if (!finished)
        return;

    // Both maps are hidden in the layer tree, not removed, so the user can turn them on again over
    // the grid.
    for (const QString &id : {FKaart1Id, FKaart2Id})
        if (QgsMapLayer *layer = FGIS->Layer(id))
            if (QgsLayerTreeLayer *node = FGIS->Project()->layerTreeRoot()->findLayer(layer))
                node->setItemVisibilityChecked(false);
    FGIS->SetActiveLayer(DifferenceLayer());
    FGIS->SetExtent(scan.Common);
    FGIS->Redraw();
}

int TformKorvalenCompareMaps::ChooseGridSize(const QgsRectangle &common, int gridSize) const
{
    // The cells a grid of this size would have over the common area, as the scan would count them.
    const auto cellsOf = [&common](int size) { return CandidateCells(ScanBounds(common, size), size); };
    const qint64 cells = cellsOf(gridSize);
    if (cells <= CellLimit)
        return gridSize;
    QStringList choices;
    std::vector<int> sizes;
    // Up to four coarser sizes that fit the limit are offered, smallest first. For example, with
    // 10 m too fine and 20 m fitting, the offers are 20, 25, 50 and 100.
    for (const int size : {10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000})
        if (size > gridSize && choices.size() < 4 && cellsOf(size) <= CellLimit) {
            choices << QStringLiteral("%1 x %1m").arg(size);
            sizes.push_back(size);
        }
    // For example, 850 gives "850 m" and 12345 gives "12.3 km".
    auto distance = [](double metres) {
        return metres < 1000 ? QStringLiteral("%1 m").arg(metres, 0, 'f', 0)
                             : QStringLiteral("%1 km").arg(metres / 1000, 0, 'f', 1);
    };
    const QString grid = QStringLiteral("Een raster van %1 x %1 m over het gebied dat beide kaarten bedekken (%2 x %3) "
                                        "telt %4 cellen; zoveel passen niet in het geheugen van deze computer (hooguit "
                                        "%5).")
                             .arg(gridSize)
                             .arg(distance(common.width()), distance(common.height()))
                             .arg(cells)
                             .arg(CellLimit);
    // Not even the coarsest size fits: the user is told to pick smaller maps, and 0 stops the
    // calculation.
    if (choices.isEmpty()) {
        ShowError(grid + QStringLiteral(" Kies kaarten van een kleiner gebied."));
        return 0;
    }
    const QString answer = InputComboQuery(QStringLiteral("Raster te fijn"),
                                           grid + QStringLiteral(" Kies een grover raster, of Cancel om te stoppen."),
                                           choices, choices.first());
    // An answer that is none of the offered texts gives 0, which stops the calculation.
    const int chosen = choices.indexOf(answer.trimmed());
    return chosen < 0 ? 0 : sizes[size_t(chosen)];
}

// --- tool bar -----------------------------------------------------------------------------------

void TformKorvalenCompareMaps::ZoomOut()
{
    if (FMode == TCompareModes::cmVisual) {
        FGIS1->Canvas()->zoomByFactor(2.0);
        // Follow returns at once when the right viewer already matches, so this call does nothing
        // if the extentsChanged connection has already set it.
        Follow(*FGIS1, *FGIS2);
    } else {
        FGIS->Canvas()->zoomByFactor(2.0);
    }
}

void TformKorvalenCompareMaps::FullExtent()
{
    // Page 0 is the difference viewer.
    if (PageControl->currentIndex() == 0) {
        FGIS->Canvas()->zoomToFullExtent();
        return;
    }
    // In visual mode, the follow connections carry each change over. The first call takes FGIS2 to
    // FGIS1's view; the second brings FGIS1 to FGIS2's full extent, so both end at the right map's
    // centre and scale.
    FGIS1->Canvas()->zoomToFullExtent();
    FGIS2->Canvas()->zoomToFullExtent();
}

void TformKorvalenCompareMaps::FullExtentActiveLayer()
{
    QgsMapLayer *layer = FGIS->ActiveLayer();
    // A layer without an extent gives nothing to zoom to.
    if (!layer || layer->extent().isNull())
        return;
    // A layer the user added may be in other coordinates than the map's.
    const QgsRectangle extent = FGIS->ToMapExtent(*layer, layer->extent());
    // A null extent in map coordinates gives nothing to zoom to; the view stays.
    if (extent.isNull())
        return;
    FGIS->SetExtent(extent);
    FGIS->Redraw();
}

void TformKorvalenCompareMaps::AddLayerFromFile()
{
    const QString file = ChooseShapefile(QStringLiteral("Kaartlaag toevoegen"), true);
    if (file.isEmpty())
        return;
    // Named by its base file name and drawn with the layer's own default rendering, not as
    // outlines.
    FGIS->AddLayer(OpenShapefileLayer(file, QFileInfo(file).completeBaseName()));
    FGIS->Redraw();
}

void TformKorvalenCompareMaps::RemoveActiveLayer()
{
    // The calculation's layers stay until it has ended.
    if (FScanning)
        return;
    // Outside a scan, any layer may be removed, the difference grid and both maps too.
    QgsMapLayer *active = FGIS->ActiveLayer();
    if (!active)
        return;
    FGIS->RemoveLayer(active->id());
    FGIS->Redraw();
}

// --- the side-by-side viewers follow each other ------------------------------------------------

namespace {

bool Same(double a, double b)
{
    // Equal within 1e-12 of the smaller magnitude, at least 1e-12 absolute. For example, 150000
    // and 150000.0000001 differ by 1e-7, which is within 1.5e-7, so they count as equal.
    return std::abs(a - b) <= std::max(std::min(std::abs(a), std::abs(b)) * 1e-12, 1e-12);
}

} // namespace

void TformKorvalenCompareMaps::StopFollowing()
{
    // Both connections are cut; the extent changes that follow in either canvas reach Follow no
    // more.
    for (QMetaObject::Connection &follow : FFollow)
        disconnect(follow);
}

void TformKorvalenCompareMaps::Follow(TMapViewer &from, TMapViewer &to)
{
    // FFollowing stops the change made below from echoing back; in calculation mode the
    // side-by-side viewers are not shown.
    if (FFollowing || FMode != TCompareModes::cmVisual)
        return;
    QgsMapCanvas *a = from.Canvas();
    QgsMapCanvas *b = to.Canvas();
    const QgsPointXY centre = a->center();
    const double perPixel = a->mapUnitsPerPixel();
    // The same centre and scale already: no change is made, so rounding in the canvases cannot
    // start an endless exchange.
    if (Same(centre.x(), b->center().x()) && Same(centre.y(), b->center().y())
        && Same(perPixel, b->mapUnitsPerPixel()))
        return;
    FFollowing = true;
    // Sets b's centre and scale; b's extentsChanged then calls Follow(b, a), which returns because
    // FFollowing is set.
    SetMapView(*b, centre, perPixel);
    b->refresh();
    FFollowing = false;
}
