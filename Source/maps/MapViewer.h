#pragma once
// One map viewer: its own QGIS project (never the shared one), a canvas, the bridge that keeps
// the canvas in the legend's layer order, and the legend tree on which the user selects, orders
// and switches layers. The map page and each comparison window have their own.
//
// Layers are held by their id: a name is for display only (a user may add a shapefile that
// happens to be called like one of the program's layers).

#include <QObject>
#include <QString>
#include <QStringList>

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
    void Redraw();
    // The canvas draws the legend's layers in the legend's order from now on.
    void SyncCanvasLayers();

signals:
    // A layer is about to leave the viewer (removed by the program or the user).
    void LayerWillBeRemoved(const QString &id);

private:
    QgsProject *FProject = nullptr;
    QgsMapCanvas *FCanvas = nullptr;
    QgsLayerTreeView *FLegend = nullptr;
    QgsLayerTreeModel *FLegendModel = nullptr;
    QgsLayerTreeMapCanvasBridge *FBridge = nullptr;
};
