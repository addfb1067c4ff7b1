#include "MapViewer.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "LayerStyleDialog.h"
#include "MyGisFunctions.h"
#include "UserInteraction.h"
#include "VectorFile.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <qgsapplication.h>
#include <qgscoordinatereferencesystem.h>
#include <qgscoordinatetransform.h>
#include <qgsexception.h>
#include <qgslayertree.h>
#include <qgslayertreemapcanvasbridge.h>
#include <qgslayertreemodel.h>
#include <qgslayertreemodellegendnode.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsmessagelog.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

TMapViewer::TMapViewer(QObject *parent)
    : QObject(parent)
{
    FProject = new QgsProject(this);
    const QgsCoordinateReferenceSystem rd(QStringLiteral("EPSG:%1").arg(RdNewEpsg));
    FProject->setCrs(rd);

    FCanvas = new QgsMapCanvas;
    FCanvas->setObjectName(QStringLiteral("GIS"));
    FCanvas->setCanvasColor(Qt::white);
    FCanvas->setDestinationCrs(rd);
    FCanvas->setProject(FProject);
    FCanvas->enableAntiAliasing(true);

    FLegendModel = new QgsLayerTreeModel(FProject->layerTreeRoot(), this);
    FLegendModel->setFlags(QgsLayerTreeModel::ShowLegend | QgsLayerTreeModel::AllowNodeReorder
                           | QgsLayerTreeModel::AllowNodeChangeVisibility
                           | QgsLayerTreeModel::AllowLegendChangeState | QgsLayerTreeModel::UseTextFormatting);
    FLegend = new QgsLayerTreeView;
    FLegend->setObjectName(QStringLiteral("GIS_ControlLegend"));
    FLegend->setModel(FLegendModel);

    // A class text is read whole or scrolled to, never cut short with "...".
    FLegend->setTextElideMode(Qt::ElideNone);
    // A double-click edits how the layer is drawn; an entry opens and closes with its arrow.
    FLegend->setExpandsOnDoubleClick(false);
    connect(FLegend, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A class of a layer edits the layer it belongs to.
        QgsLayerTreeNode *node = FLegend->index2node(index);
        if (!node)
            if (QgsLayerTreeModelLegendNode *legendNode = FLegend->index2legendNode(index))
                node = legendNode->layerNode();
        if (node && QgsLayerTree::isLayer(node))
            EditLayerRendering(QgsLayerTree::toLayer(node)->layer());
    });
    const auto legendChanged = [this] {
        if (FLegendChangePending)
            return;
        FLegendChangePending = true;
        QTimer::singleShot(0, this, [this] {
            FLegendChangePending = false;
            emit LegendChanged();
        });
    };
    connect(FLegendModel, &QAbstractItemModel::rowsInserted, this, legendChanged);
    connect(FLegendModel, &QAbstractItemModel::rowsRemoved, this, legendChanged);
    connect(FLegendModel, &QAbstractItemModel::dataChanged, this, legendChanged);
    connect(FLegendModel, &QAbstractItemModel::modelReset, this, legendChanged);
    connect(FLegend, &QTreeView::expanded, this, legendChanged);
    connect(FLegend, &QTreeView::collapsed, this, legendChanged);

    FBridge = new QgsLayerTreeMapCanvasBridge(FProject->layerTreeRoot(), FCanvas, this);
    // The extent is the program's to choose, not the first layer's.
    FBridge->setAutoSetupOnFirstLayer(false);

    connect(FProject, qOverload<const QString &>(&QgsProject::layerWillBeRemoved), this,
            &TMapViewer::LayerWillBeRemoved);
    connect(FProject, qOverload<const QString &>(&QgsProject::layerWillBeRemoved), this,
            [this](const QString &id) { FFailedLayers.remove(id); });

    FCanvas->viewport()->installEventFilter(this);
    connect(FCanvas, &QgsMapCanvas::extentsChanged, this, [this] { ColourElevationLayer(*this); });
    connect(FCanvas, &QgsMapCanvas::renderErrorOccurred, this, &TMapViewer::RenderError);
    // The web-map components tell of a failing service only in the message log, from the
    // threads that draw the map; the note is made here, on the window's thread.
    connect(QgsApplication::messageLog(),
            qOverload<const QString &, const QString &, Qgis::MessageLevel>(&QgsMessageLog::messageReceived), this,
            [this](const QString &message, const QString &tag, Qgis::MessageLevel level) {
                if (level != Qgis::Warning && level != Qgis::Critical)
                    return;
                if (tag != QLatin1String("WMS") && tag != QLatin1String("WCS"))
                    return;
                for (QgsMapLayer *layer : FProject->mapLayers()) {
                    const QString service = WebServiceAddress(*layer);
                    if (!service.isEmpty() && message.contains(service))
                        RenderError(message, layer);
                }
            });
}

TMapViewer::~TMapViewer()
{
    FCanvas->viewport()->removeEventFilter(this);
    // Nothing may hear of the layers going now: its listeners are being destroyed as well.
    FProject->disconnect();
    FProject->layerTreeRoot()->disconnect();
    delete FBridge;
    // The canvas and the legend must not outlive the project whose layers they show.
    FCanvas->setLayers({});
    delete FLegend;
    delete FCanvas;
    FProject->removeAllMapLayers();
}

QString TMapViewer::AddLayer(QgsMapLayer *layer, bool visible, bool atBottom)
{
    FProject->addMapLayer(layer, false);
    QgsLayerTree *root = FProject->layerTreeRoot();
    QgsLayerTreeLayer *node = atBottom ? root->addLayer(layer) : root->insertLayer(0, layer);
    node->setItemVisibilityChecked(visible);
    SyncCanvasLayers();
    return layer->id();
}

void TMapViewer::RemoveLayer(const QString &id)
{
    if (FProject->mapLayer(id))
        FProject->removeMapLayer(id);
    SyncCanvasLayers();
}

void TMapViewer::RemoveLayersNamed(const QString &name)
{
    for (QgsMapLayer *layer : FProject->mapLayersByName(name))
        FProject->removeMapLayer(layer->id());
    SyncCanvasLayers();
}

void TMapViewer::RemoveAllLayers()
{
    FProject->removeAllMapLayers();
}

QgsMapLayer *TMapViewer::Layer(const QString &id) const
{
    return id.isEmpty() ? nullptr : FProject->mapLayer(id);
}

QgsVectorLayer *TMapViewer::VectorLayer(const QString &id) const
{
    return qobject_cast<QgsVectorLayer *>(Layer(id));
}

QgsMapLayer *TMapViewer::LayerNamed(const QString &name) const
{
    for (QgsMapLayer *layer : FProject->layerTreeRoot()->layerOrder())
        if (layer->name() == name)
            return layer;
    return nullptr;
}

int TMapViewer::LayerCount() const
{
    return FProject->count();
}

QgsMapLayer *TMapViewer::ActiveLayer() const
{
    return FLegend->currentLayer();
}

void TMapViewer::SetActiveLayer(QgsMapLayer *layer)
{
    FLegend->setCurrentLayer(layer);
}

QgsRectangle TMapViewer::Extent() const
{
    return FCanvas->extent();
}

void TMapViewer::SetExtent(const QgsRectangle &extent)
{
    FCanvas->setExtent(extent);
}

QgsRectangle TMapViewer::ToMapExtent(const QgsMapLayer &layer, const QgsRectangle &extent) const
{
    const QgsCoordinateTransform transform = FCanvas->mapSettings().layerTransform(&layer);
    if (!transform.isValid() || transform.isShortCircuited())
        return extent;
    QgsRectangle mapped;
    QString reason;
    try {
        mapped = transform.transformBoundingBox(extent);
    } catch (const QgsCsException &e) {
        reason = e.what();
    }
    // A rectangle beyond the layer system's bounds can come back as infinities instead.
    if (reason.isEmpty() && !mapped.isFinite())
        reason = QStringLiteral("de uitkomst ligt buiten de kaart");
    if (!reason.isEmpty()) {
        // A system of the file's own has no code: its description names it then.
        const auto name = [](const QgsCoordinateReferenceSystem &crs) {
            return crs.authid().isEmpty() ? crs.description() : crs.authid();
        };
        throw EKorvalenError(
            QStringLiteral("De ligging van kaartlaag '%1' kan niet worden omgerekend van %2 naar %3 (%4).")
                .arg(layer.name(), name(layer.crs()), name(FCanvas->mapSettings().destinationCrs()), reason));
    }
    return mapped;
}

bool TMapViewer::EditLayerRendering(QgsMapLayer *layer)
{
    if (!layer)
        return false;
    try {
        QPointer<QgsMapLayer> alive(layer);
        if (!::EditLayerRendering(*layer, FCanvas, FCanvas->window()))
            return false;
        if (alive)
            emit RenderingEdited(layer);
        return true;
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
        return false;
    }
}

void TMapViewer::Redraw()
{
    FCanvas->refresh();
}

void TMapViewer::SyncCanvasLayers()
{
    // The bridge would only do it when the event loop next runs.
    FBridge->setCanvasLayers();
}

bool TMapViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != FCanvas->viewport())
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->angleDelta().y() != 0 && (!WheelZoomEnabled || WheelZoomEnabled())) {
        bool handled = false;
        // Turned away from the user (a positive delta) the wheel zooms out.
        FormMouseWheelUpDown(*this, wheel->globalPosition().toPoint(), wheel->angleDelta().y() > 0, handled);
    }
    return true;
}

QString TMapViewer::ServiceFailureText(const QString &layerName, const QString &detail)
{
    QString reason = detail.trimmed(), address;
    // The program's own download failure: "Ophalen van '<address>' is mislukt: <reason>".
    static const QRegularExpression fetch(QStringLiteral("^Ophalen van '(.*)' is mislukt: (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Any other text that names a web address, as the map library's messages do.
    static const QRegularExpression web(
        QStringLiteral("\\s*\\[?(?:url:\\s*)?'?((?:https?|ftp)://[^\\s'\"\\]]+)'?\\]?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch own = fetch.match(reason);
    if (own.hasMatch()) {
        address = own.captured(1);
        reason = own.captured(2).trimmed();
    } else {
        const QRegularExpressionMatch named = web.match(reason);
        if (named.hasMatch()) {
            address = named.captured(1);
            reason.remove(named.capturedStart(), named.capturedLength());
            reason = reason.simplified();
            // A colon that led up to the address goes with it.
            while (reason.endsWith(QLatin1Char(':')) || reason.endsWith(QLatin1Char(',')))
                reason.chop(1);
        }
    }
    if (reason.isEmpty())
        reason = QStringLiteral("de kaartdienst antwoordt niet");
    QString text = QStringLiteral("Kaartlaag '%1' kan niet worden getoond: %2").arg(layerName, reason);
    // The address, often longer than the rest, on a line of its own: the reason stays readable
    // in a status bar that is too narrow for both.
    if (!address.isEmpty())
        text += QStringLiteral("\n(%1)").arg(address);
    return text;
}

void TMapViewer::ReportServiceFailure(const QString &layerName, const QString &detail)
{
    const QString text = ServiceFailureText(layerName, detail);
    if (ShowMessage)
        ShowMessage(text);
    else
        UI().setStatus(text);
}

void TMapViewer::RenderError(const QString &error, QgsMapLayer *layer)
{
    // A failing web service fails again at every redraw: one note per layer is enough.
    if (!layer || FFailedLayers.contains(layer->id()))
        return;
    FFailedLayers.insert(layer->id());
    // The address of the failed request follows once more at the end; once is enough.
    QString detail = error;
    const int repeated = detail.lastIndexOf(QLatin1String(" url: "));
    if (repeated > 0)
        detail = detail.left(repeated) + QLatin1Char(']');
    ReportServiceFailure(layer->name(), detail);
}
