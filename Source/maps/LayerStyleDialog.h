#pragma once
// How a layer is drawn, edited in the GIS library's own editors: its renderer dialog for a vector
// layer (single symbol, classes, rules, with the symbol editor behind them) and its raster layer
// properties (with their rendering page) for a grid or a web map. A legend opens them on a
// double-click. What the user accepts goes to the layer at once; the program's own map layers get
// their legend back at the next rebuild of the map.
//
// The editors run under the program's own application object, as the rest of the map code does;
// they need only the library's style database, which lives in the program's map profile.

#include <memory>

class QDialog;
class QWidget;
class QgsMapCanvas;
class QgsMapLayer;

// The object name of the editor window, by which tests find it.
extern const char *const LayerRenderingDialogName; // "formLayerRendering"

// The editor for the layer, not yet shown; nullptr for a layer that cannot be drawn (a web map
// whose service did not answer). It closes unaccepted when the layer goes meanwhile.
std::unique_ptr<QDialog> CreateLayerRenderingDialog(QgsMapLayer &layer, QgsMapCanvas *canvas, QWidget *parent);

// Runs the editor modally and redraws the map when the user accepted; true then. Throws
// EKorvalenError naming the layer when it has no editor (a layer that cannot be read).
bool EditLayerRendering(QgsMapLayer &layer, QgsMapCanvas *canvas, QWidget *parent);
