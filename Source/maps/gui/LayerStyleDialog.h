#pragma once
// How a layer is drawn, edited in the GIS library's own editors: its renderer dialog for a vector
// layer (single symbol, classes, rules, with the symbol editor behind them) and its raster layer
// properties (with their rendering page) for a grid or a web map. A legend opens them on a
// double-click. What the user accepts goes to the layer at once; the program's own map layers get
// their legend back at the next rebuild of the map.
//
// The editors run under the program's own application object, as the rest of the map code does;
// they need only the library's style database, which lives in the program's map profile.

class QWidget;
class QgsMapCanvas;
class QgsMapLayer;

// The object name of the editor window, by which tests find it.
extern const char *const LayerRenderingDialogName; // "formLayerRendering"

// Runs the editor modally, above every window of the program and centred on the parent's
// window, and redraws the map when the user accepted; true then. The editor stays above the
// windows it holds, and the dialogs it opens show their content whole. Outlines that were drawn in
// their fill's colour take a fill colour the user chose. Throws
// EKorvalenError naming the layer when it has no editor (a layer that cannot be read).
bool EditLayerRendering(QgsMapLayer &layer, QgsMapCanvas *canvas, QWidget *parent);

// Closes, unaccepted, the editors open over the window: the map they edit is being made anew,
// and a choice made for the old values must not land on the new ones.
void CloseLayerRenderingDialogs(QWidget *window);
