#pragma once
// "Karteringen vergelijken": two result maps of the QVX-tool (polygon shapefiles with the type
// texts and one value per site factor) compared in one of two windows of this class:
//
//   cmCalculate  the difference window: a grid of square cells over the area both maps cover,
//                per cell both maps' types and values and their difference per site factor, in
//                the layer "Verschilkaart" of the viewer GIS (page "Bereken verschil");
//   cmVisual     the side-by-side window: the two maps in the viewers GIS1 and GIS2, which follow
//                each other's view, compared at a clicked point (page "Visuele inspectie").
//
// The window keeps its own list of the terrestrial site factors, the factors of the result maps,
// whatever project the main window has open. The two chosen files are the owner's, shared by
// both windows for the program's lifetime.
//
// While the grid is computed the window stays usable (the event loop runs every 50 ms) except for
// the controls that feed the calculation and the removal of layers; closing the window then stops
// the calculation and the window closes once it has stopped.

#include "KorvalenEcoParams.h"
#include "KorvalenMaps.h"
#include "MyGisFunctions.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QSplitter;
class QStatusBar;
class QStackedWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QgsMapLayer;
class QgsMapTool;
class QgsPointXY;
class QgsRectangle;
class QgsVectorLayer;
class TMapViewer;

class TformKorvalenCompareMaps : public QWidget
{
    Q_OBJECT
public:
    // FormCreate: page 0 active, progress bar hidden, the first site factor chosen. The window is
    // owned by host.Window and frees itself when closed.
    TformKorvalenCompareMaps(const TCompareHost &host, const QString &name);
    ~TformKorvalenCompareMaps() override;

    TCompareModes Mode() const { return FMode; }
    void SetMode(TCompareModes mode) { FMode = mode; }

    // Builds "Verschilkaart" anew from the two chosen maps, in the grid size of cmxGridSize. When
    // that grid over the maps has more cells than CellLimit, the user chooses a coarser grid or
    // stops; "Stoppen" beside the progress ends a scan early, keeping the cells found.
    void CalcDifference();
    bool Scanning() const { return FScanning; }
    qint64 CellLimit;

    // --- operations (names as the program's design has them) ----------------------------------
    void FormShow();
    void actBerekenVerschilUpdate();
    void edtShapefile1ButtonClick();
    void edtShapefile2ButtonClick();
    // (Re)loads a map file as the viewer's layer "Kaart".
    void LoadComparisonShapefile(const QString &fileName, TMapViewer &viewer);
    void SetCalcControlsEnabled(bool enabled);
    // The legend classes of the site factor on a comparison layer, by the window's mode.
    void ApplyComparisonLegend(QgsVectorLayer &layer, int factor);
    void RefreshDifferenceLegend();
    // A rendering edited through the side-by-side window's legend (that of the left viewer) goes
    // to the right viewer's layer of the same role ("Kaart" or "Punt") as well.
    void ShareRendering(const QgsMapLayer &edited);
    void RefreshComparisonLegends();
    void cmxEIVChange();
    void chkContoursClick();
    // A click (pixel in the viewer) in select mode.
    void GISMouseDown(const QPoint &pixel);
    void ShowPointComparison(const QPoint &pixel, TMapViewer &viewer);
    void AddClickMarker(TMapViewer &viewer, const QgsPointXY &point);
    void CopyComparisonMapToClipboard();
    void SaveDifferenceLayer();
    // The tool bar.
    void ZoomOut();
    void FullExtent();
    void FullExtentActiveLayer();
    void AddLayerFromFile();
    void RemoveActiveLayer();
    // A note on the window's maps (a background map that cannot be shown) in its status bar.
    void ShowMapMessage(const QString &text);
    // The legends and the attribute pane as wide as their longest caption, as far as the maps
    // keep room; runs by itself whenever a legend changes.
    void FitSidePanes();
    // What the two windows do differently with the transparency slider and the background menu
    // (kind 0 aerial photographs, 1 elevation, 3 historical topography).
    virtual void TrackbarChange() = 0;
    virtual void AddBackground(int kind) = 0;

    TMapViewer &Viewer() const { return *FGIS; }   // "GIS"
    TMapViewer &Viewer1() const { return *FGIS1; } // "GIS1"
    TMapViewer &Viewer2() const { return *FGIS2; } // "GIS2"
    // The ids of the difference viewer's layers "Verschilkaart", "Kaart1", "Kaart2" (empty before
    // a calculation) and of each side-by-side viewer's "Kaart" and "Punt".
    QString DifferenceLayerId() const { return FDifferenceId; }
    QgsVectorLayer *DifferenceLayer() const;
    QgsVectorLayer *MapLayer(const TMapViewer &viewer) const;
    QgsVectorLayer *MarkerLayer(const TMapViewer &viewer) const;

    // The site factors of the result maps (terrestrial, list order).
    const TEcoParams &EcoParams() const { return FEcoParams; }
    // Asks where the legend goes on a copied map; by default the dialog " Legendapositie".
    std::function<int()> AskLegendPosition;
    TBackgroundServices Services;

    // --- controls ---------------------------------------------------------------------------
    QLineEdit *edtShapefile1 = nullptr;
    QLineEdit *edtShapefile2 = nullptr;
    QToolButton *btnShapefile1 = nullptr;
    QToolButton *btnShapefile2 = nullptr;
    QWidget *panelControls = nullptr;
    QComboBox *cmxGridSize = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnCalcDifference = nullptr;
    QPushButton *btnStopCalc = nullptr; // "Stoppen", shown while a scan runs
    QAction *actBerekenVerschil = nullptr;
    QComboBox *cmxEIV = nullptr;
    QCheckBox *chkContours = nullptr;
    QStackedWidget *PageControl = nullptr;
    QTableWidget *GIS_ControlAttributes = nullptr;
    QToolBar *ToolBar = nullptr;
    QActionGroup *ToolGroup = nullptr;
    QAction *RzToolButton1 = nullptr;  // "Inzoomen"
    QAction *RzToolButton8 = nullptr;  // "Uitzoomen"
    QAction *RzToolButton3 = nullptr;  // "Verschuiven"
    QAction *RzToolButton2 = nullptr;  // "Volledige bereik"
    QAction *RzToolButton6 = nullptr;  // "Volledig bereik actieve kaartlaag"
    QAction *RzToolButton11 = nullptr; // "Toon info geometrie"
    QAction *RzToolButton7 = nullptr;  // "Kaartlaag toevoegen"
    QAction *RzToolButton10 = nullptr; // "Actieve kaartlaag verwijderen"
    QAction *RzToolButton4 = nullptr;  // "Kaartbeeld kopieeren naar klembord"
    QAction *RzToolButton9 = nullptr;  // "Kaartlaag met indicatiewaarden opslaam"
    QToolButton *RzToolButton5 = nullptr; // the background maps, "Luchtfoto''s toevoegen "
    QMenu *PopupMenuOndergrond = nullptr;
    QAction *Luchtfotos1 = nullptr;
    QAction *AHN1 = nullptr;
    QAction *menuTop25 = nullptr;
    QSlider *Trackbar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusMessage = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Runs a handler; an error is shown as the program's central handling would.
    void Guarded(const std::function<void()> &fn);
    // The contour switch and the spacer before it.
    void SetContoursShown(bool shown);

private:
    void BuildToolBar();
    void BuildControls();
    void CreateViewerTools(TMapViewer &viewer);
    // All three viewers to one mode.
    void SetViewerMode(QAction *mode);
    // The other viewer of the side-by-side page takes this one's centre and zoom.
    void Follow(TMapViewer &from, TMapViewer &to);
    // No viewer follows the other any more: the window goes.
    void StopFollowing();
    QgsVectorLayer *OpenMapLayer(const QString &fileName, const QString &name) const;
    QString &LayerId(const TMapViewer &viewer, bool marker);
    QString LayerId(const TMapViewer &viewer, bool marker) const;
    QStringList FactorFields() const;
    // The grid size to scan with when gridSize gives more than CellLimit cells over the common
    // extent: the user's choice among coarser sizes that fit, 0 to stop.
    int ChooseGridSize(const QgsRectangle &common, int gridSize) const;
    QString RememberedFile(int side) const;
    // Where a file dialog starts: the folder last chosen, else that of a remembered map, else the
    // projects folder.
    QString StartFolder() const;
    // The open dialog for a shapefile; empty when cancelled. With setFilter the dialog gets the
    // filter "Shapefile (*.shp)", otherwise it keeps the one it had.
    QString ChooseShapefile(const QString &caption, bool setFilter);
    // Chooses the left (0) or right (1) map, remembers it and shows it in its viewer.
    void ChooseMap(int side);
    void RememberFile(int side, const QString &fileName);
    // Empties the attribute pane (its cell's layer went, or a click found nothing).
    void ClearAttributes();

    TCompareHost FHost;
    TCompareModes FMode = TCompareModes::cmCalculate;
    TEcoParams FEcoParams{true};
    TMapViewer *FGIS = nullptr;
    TMapViewer *FGIS1 = nullptr;
    TMapViewer *FGIS2 = nullptr;
    QWidget *FContoursSpacer = nullptr;
    QSplitter *FCalcSplitter = nullptr;   // legend | difference map | attributes
    QSplitter *FVisualSplitter = nullptr; // legend | the two maps
    QString FAttributesLayerId;           // the layer whose feature the attribute pane shows
    QString FDifferenceId, FKaart1Id, FKaart2Id;
    QString FKaartId[2];
    QString FPuntId[2];
    QString FOpenFilter;
    QString FLastFolder;
    bool FShown = false;
    bool FScanning = false;
    bool FCancelScan = false;
    bool FCloseAfterScan = false;
    bool FFollowing = false;
    QMetaObject::Connection FFollow[2]; // GIS2 following GIS1, and GIS1 following GIS2
};
