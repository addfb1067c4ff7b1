#pragma once
// One map viewer: its own QGIS project (never the shared one), a canvas, the bridge that keeps
// the canvas in the legend's layer order, and the legend tree on which the user selects, orders
// and switches layers. The map page and each comparison window have their own.
//
// Layers are held by their id: a name is for display only (a user may add a shapefile that
// happens to be called like one of the program's layers).
//
// Every viewer zooms with the mouse wheel the program's way (FormMouseWheelUpDown, in place of
// the canvas's own wheel zoom), colours a height grid of the background maps after each change
// of the view, and reports a layer whose web service fails in the status bar of its window, once
// per layer. A double-click on a layer in the legend opens the GIS library's editor of how it is
// drawn. The legend never cuts a caption short: it scrolls, and ItemViewWidthHint (PaneWidth.h)
// tells the window how wide it must be to show every caption whole.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QgsLayerTreeMapCanvasBridge;
class QgsLayerTreeModel;
class QgsLayerTreeView;
class QgsMapCanvas;
class QgsMapLayer;
class QgsProject;
class QgsRectangle;
class QgsVectorLayer;

class TMapViewer : public QObject
{
    Q_OBJECT
public:
    // The canvas and the legend are made without a parent; the window places them in its layout.
    explicit TMapViewer(QObject *parent = nullptr);
    ~TMapViewer() override;

    QgsMapCanvas *Canvas() const { return FCanvas; }
    QgsLayerTreeView *Legend() const { return FLegend; }
    QgsProject *Project() const { return FProject; }

    // Adds a layer, which the viewer owns from then on, on top of the drawing order (or at the
    // bottom); returns its id.
    QString AddLayer(QgsMapLayer *layer, bool visible = true, bool atBottom = false);
    void RemoveLayer(const QString &id);
    // Every layer of that name (the background layers are known only by name).
    void RemoveLayersNamed(const QString &name);
    void RemoveAllLayers();
    QgsMapLayer *Layer(const QString &id) const;
    QgsVectorLayer *VectorLayer(const QString &id) const;
    // The first layer of that name in drawing order, top first; nullptr when there is none.
    QgsMapLayer *LayerNamed(const QString &name) const;
    int LayerCount() const;
    bool IsEmpty() const { return LayerCount() == 0; }

    // The layer selected in the legend; the active layer of the map tools.
    QgsMapLayer *ActiveLayer() const;
    void SetActiveLayer(QgsMapLayer *layer);

    QgsRectangle Extent() const;
    void SetExtent(const QgsRectangle &extent);
    // A rectangle in the coordinates of one of the viewer's layers as a rectangle of the map: a
    // layer in another coordinate system (a shapefile in degrees on a map in metres) is
    // transformed, a layer without one is taken as it is. Throws EKorvalenError naming the
    // layer when the rectangle cannot be transformed.
    QgsRectangle ToMapExtent(const QgsMapLayer &layer, const QgsRectangle &extent) const;
    void Redraw();
    // The canvas draws the legend's layers in the legend's order from now on.
    void SyncCanvasLayers();

    // The editor of how the layer is drawn, modal over the viewer's window; true when the user
    // accepted a change (the map is redrawn then).
    bool EditLayerRendering(QgsMapLayer *layer);

    // Whether a wheel turn over the map zooms it now; empty: always. A turn that does not zoom
    // is still taken from the canvas, whose own wheel zoom the program does not use.
    std::function<bool()> WheelZoomEnabled;
    // Where notes on failing map services go; empty: the interaction's status text.
    std::function<void(const QString &)> ShowMessage;
    // "Kaartlaag '<name>' kan niet worden getoond: <reason>" as a note, and the service's address
    // in brackets on a second line, so that a narrow status bar never cuts off the reason.
    void ReportServiceFailure(const QString &layerName, const QString &detail);
    // The note of ReportServiceFailure; a web address in detail goes to its second line.
    static QString ServiceFailureText(const QString &layerName, const QString &detail);

signals:
    // A layer is about to leave the viewer (removed by the program or the user).
    void LayerWillBeRemoved(const QString &id);
    // The legend's entries changed (layers, classes, an entry opened or closed); once for a burst
    // of changes, when the event loop next runs.
    void LegendChanged();
    // The user accepted a change of how the layer is drawn in the editor.
    void RenderingEdited(QgsMapLayer *layer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RenderError(const QString &error, QgsMapLayer *layer);

    QgsProject *FProject = nullptr;
    QgsMapCanvas *FCanvas = nullptr;
    QgsLayerTreeView *FLegend = nullptr;
    QgsLayerTreeModel *FLegendModel = nullptr;
    QgsLayerTreeMapCanvasBridge *FBridge = nullptr;
    QSet<QString> FFailedLayers; // ids of the layers whose failure has been reported
    bool FLegendChangePending = false;
};
