#pragma once
// Map-layer routines that every viewer shares, the map page and the comparison windows alike:
// removing layers by name, the wheel zoom, the public background maps (aerial photographs, an
// elevation grid coloured by the heights in view, historical topography) and the legend image
// of a vector layer.

#include <QByteArray>
#include <QString>
#include <functional>

class QAction;
class QImage;
class QMenu;
class QPoint;
class QgsColorRamp;
class QgsMapLayer;
class QgsVectorLayer;
class QWidget;
class TMapViewer;
struct TLegend;

extern const char *const AerialLayerName;     // "Luchtfotos"
extern const char *const ElevationLayerName;  // "AHN (0.5m)"
extern const char *const TopographyLayerName; // "Topografie"

// The kinds of AddBackgroundLayer, as the background menu numbers them.
enum TBackgroundKind : int { bkAerial = 0, bkElevation = 1, bkTopography = 3 };

// The background menu ("Luchtfoto's", "AHN", "Top25") of a map window, object name
// "PopupMenuOndergrond"; its items get the window's own object names and call add with their kind.
struct TBackgroundMenu
{
    QMenu *Menu = nullptr;
    QAction *Aerial = nullptr;
    QAction *Elevation = nullptr;
    QAction *Topography = nullptr;
};
TBackgroundMenu MakeBackgroundMenu(QWidget *parent, const QString &aerialName, const QString &elevationName,
                                   const QString &topographyName, const std::function<void(int kind)> &add);

// Where the background maps come from. The addresses end in "/".
struct TBackgroundServices
{
    QString GeodataUrl;       // the national geodata service: aerial photographs, elevation
    QString TileUrl;          // the tile host of the historical topography
    QString TileOrganisation; // the tile service's organisation on that host
    // Whether the computer is online; empty: IsInternetConnected.
    std::function<bool()> InternetConnected;

    // The addresses of the settings (section "Kaart"), or their public defaults.
    static TBackgroundServices FromSettings();

    // The aerial photographs' WMS and the elevation grid's WCS (without query: the map
    // component adds the requests itself), and the topography's tile-service capabilities.
    QString AerialUrl() const;
    QString ElevationUrl() const;
    QString TopographyCapabilitiesUrl() const;
};

// The address by which the requests of a web-map layer begin (its service, without query); empty
// for other layers.
QString WebServiceAddress(const QgsMapLayer &layer);

// A shapefile as a map layer named `name`; the caller owns it. Throws EKorvalenError naming the
// file when it is no readable layer, and naming the record too when it is damaged.
QgsVectorLayer *OpenShapefileLayer(const QString &file, const QString &name);

// Deletes the viewer's layers of that name, when there are any.
void DeleteLayerIfPresent(TMapViewer &viewer, const QString &name);

// A new background layer for the viewer: kind 0 aerial photographs, 1 elevation, 3 historical
// topography. Offline it warns "Er is geen internetconnectie; de kaartlaag kan niet worden
// getoond" and leaves the layers as they are. Otherwise every background layer goes, and the
// new one comes at the bottom of the drawing order, expanded in the legend; another kind adds
// nothing. A service that cannot be reached is reported in the status bar. Returns the new layer
// (owned by the viewer) or nullptr.
QgsMapLayer *AddBackgroundLayer(TMapViewer &viewer, int kind, const TBackgroundServices &services);

// The wheel over a viewer, at a position in screen coordinates: outside the viewer handled stays
// false; over it handled becomes true and, when the viewer holds layers, it zooms by 1.5 (out:
// map units per pixel times 1.5, in: divided by 1.5) keeping the map point under the cursor
// where it is, and draws once.
void FormMouseWheelUpDown(TMapViewer &viewer, const QPoint &globalPos, bool zoomOut, bool &handled);

// Colours the viewer's elevation layer, when it is shown, with the ramp "Temperature" stretched
// from the lowest to the highest height in view; the stretch follows every later view.
void ColourElevationLayer(TMapViewer &viewer);

// The colour ramp "Temperature": blue, cyan, green, yellow, red. The caller owns it.
QgsColorRamp *TemperatureRamp();

// The classes of a vector layer's rendering as a legend: the rules, ranges or categories in
// order and the default look. False when the layer is drawn with one symbol only.
bool LayerLegend(QgsVectorLayer &layer, TLegend &legend);

// The legend image of the layer with the title (GraphicFunctions' LegendBitmap). A layer drawn
// with one symbol has no classes to show: the warning "Not yet implemented for automatic
// rendered vector layer", and false.
bool LayerLegendBitmap(QgsVectorLayer *layer, const QString &title, QImage &image);

// LayerLegendBitmap saved as the file, or, with an empty file name, put on the clipboard. False
// when no image was made or the file could not be written (reported).
bool SaveLayerLegendBitmap(QgsVectorLayer *layer, const QString &title, const QString &fileName);

// From a tile service's capabilities document: the layer (the named one, else the first), its
// first tile format, style and tile matrix set. False when the document names no layer.
struct TWmtsLayerChoice
{
    QString Layer;
    QString Format;
    QString Style;
    QString TileMatrixSet;
};
bool ReadWmtsCapabilities(const QByteArray &xml, const QString &preferredLayer, TWmtsLayerChoice &choice);
