// The comparison windows' look-ups at a clicked point, the map image on the clipboard and the
// difference grid saved as a shapefile.

#include "KorvalenCompareMaps.h"

#include "DifferenceLayer.h"
#include "FeatureLocate.h"
#include "GeneralFunctions.h"
#include "GraphicFunctions.h"
#include "KorvalenError.h"
#include "KorvalenWebForm.h"
#include "LayerExport.h"
#include "MapViewer.h"
#include "MemoryLayer.h"
#include "PointComparison.h"
#include "UserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <memory>

#include <qgsfeature.h>
#include <qgsmapcanvas.h>
#include <qgsmaptopixel.h>
#include <qgsproject.h>
#include <qgsmarkersymbol.h>
#include <qgsmarkersymbollayer.h>
#include <qgssinglesymbolrenderer.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

namespace {

// Turns a viewer pixel into map coordinates through the canvas's current transform, so the same
// pixel gives another point after a zoom or pan.
QgsPointXY MapPoint(const TMapViewer &viewer, const QPoint &pixel)
{
    return viewer.Canvas()->getCoordinateTransform()->toMapCoordinates(pixel);
}

// A null QVariant when the feature has no field of that name, so a missing field reads like an
// empty one instead of failing.
QVariant FieldValue(const QgsFeature &feature, const QString &name)
{
    const int index = feature.fields().lookupField(name);
    return index < 0 ? QVariant() : feature.attribute(index);
}

QString FieldText(const QgsFeature &feature, const QString &name)
{
    const QVariant value = FieldValue(feature, name);
    return value.isNull() ? QString() : value.toString();
}

// What a map's polygon holds for the point popup; its factor field must hold a number.
TPointSide PointSide(const QgsFeature &feature, const QString &field)
{
    TPointSide side;
    bool ok = false;
    const QVariant value = FieldValue(feature, field);
    side.Value = value.isNull() ? 0 : value.toDouble(&ok);
    if (!ok)
        // A shapefile's feature ids count its records from 0; messages count them from 1.
        throw EKorvalenError(QStringLiteral("Het vlak %1 heeft geen getal in het veld '%2'.").arg(feature.id() + 1).arg(field));
    side.LocType = FieldText(feature, QStringLiteral("loctype"));
    side.LocTypeName = FieldText(feature, QStringLiteral("loctypenam"));
    side.LanType = FieldText(feature, QStringLiteral("lantype"));
    side.LanTypeName = FieldText(feature, QStringLiteral("lantypenam"));
    return side;
}

} // namespace

// Shows the active layer's feature under the click in the attribute pane, one row per field with
// the field names as row headers, and selects it. Selections on every vector layer of the viewer's
// project, the active one included, are cleared first, so only the clicked feature stays marked; a
// miss leaves no selection.
void TformKorvalenCompareMaps::GISMouseDown(const QPoint &pixel)
{
    if (Viewer().IsEmpty())
        return;
    auto *layer = qobject_cast<QgsVectorLayer *>(Viewer().ActiveLayer());
    if (!layer)
        return;
    const QgsFeature feature = LocateFeatureAt(*layer, *Viewer().Canvas(), MapPoint(Viewer(), pixel));
    // Emptied before the look-up's result is tested, so a miss leaves no rows from an earlier
    // click.
    ClearAttributes();
    // The cell (or polygon) whose attributes the pane shows is marked on the map.
    for (QgsMapLayer *other : Viewer().Project()->mapLayers())
        if (auto *vector = qobject_cast<QgsVectorLayer *>(other))
            vector->removeSelection();
    if (!feature.isValid())
        return;
    layer->selectByIds(QgsFeatureIds() << feature.id());
    FAttributesLayerId = layer->id();
    const QgsFields fields = feature.fields();
    GIS_ControlAttributes->setRowCount(fields.count());
    QStringList names;
    for (int i = 0; i < fields.count(); ++i) {
        names << fields.at(i).name();
        const QVariant value = feature.attribute(i);
        GIS_ControlAttributes->setItem(i, 0, new QTableWidgetItem(value.isNull() ? QString() : value.toString()));
    }
    GIS_ControlAttributes->setVerticalHeaderLabels(names);
    // The pane is widened to its new captions first, so row heights are measured at the final
    // width.
    FitSidePanes();
    GIS_ControlAttributes->resizeRowsToContents();
}

// Replaces the viewer's "Punt" layer with a new memory layer holding one triangle at the point.
// The old layer is removed and its stored id cleared before the new one is made, so an error on
// the way leaves no id of a removed layer behind.
void TformKorvalenCompareMaps::AddClickMarker(TMapViewer &viewer, const QgsPointXY &point)
{
    // A reference into the window's own id for this viewer's marker, so the id written below is
    // what the next click removes.
    QString &id = LayerId(viewer, true);
    viewer.RemoveLayer(id);
    id.clear();
    auto layer = std::make_unique<QgsVectorLayer>(QStringLiteral("Point?crs=EPSG:%1").arg(RdNewEpsg),
                                                  QStringLiteral("Punt"), QStringLiteral("memory"));
    auto *marker = new QgsSimpleMarkerSymbolLayer(QgsSimpleMarkerSymbolLayerBase::Triangle, 3.5);
    marker->setColor(QColor::fromRgba(0xFFFE0000u));
    layer->setRenderer(new QgsSingleSymbolRenderer(new QgsMarkerSymbol(QgsSymbolLayerList() << marker)));
    QgsFeature feature(layer->fields());
    feature.setGeometry(QgsGeometry::fromPointXY(point));
    QgsFeatureList features{feature};
    FillLayerWhole(*layer, features);
    // From here the viewer holds the layer; before this line unique_ptr frees it if filling the
    // layer throws.
    id = viewer.AddLayer(layer.release());
    viewer.Redraw();
}

// Marks the clicked point in both side-by-side viewers, finds each map's polygon there and shows
// both sides for the factor chosen in cmxEIV in a popup beside the click. An error in the look-up
// is kept until the popup is shown, so the user still gets a page, then with an empty table,
// before the error goes on to the caller.
void TformKorvalenCompareMaps::ShowPointComparison(const QPoint &pixel, TMapViewer &viewer)
{
    QString rows;
    std::exception_ptr failure;
    // With either viewer empty there is nothing to compare: an empty table.
    if (!Viewer1().IsEmpty() && !Viewer2().IsEmpty()) {
        try {
            const QgsPointXY point = MapPoint(viewer, pixel);
            AddClickMarker(Viewer1(), point);
            AddClickMarker(Viewer2(), point);
            // The field read from both maps is the ShpFieldName of the factor chosen in cmxEIV.
            const QString field = EcoParams().Items(cmxEIV->currentIndex()).ShpFieldName;
            TPointSide sides[2];
            for (int side = 0; side < 2; ++side) {
                TMapViewer &v = side == 0 ? Viewer1() : Viewer2();
                QgsVectorLayer *map = MapLayer(v);
                if (!map)
                    continue; // a viewer with only a background map holds no polygon here
                const QgsFeature feature = LocateFeatureAt(*map, *v.Canvas(), point);
                // A side whose map has no polygon at the point keeps a default TPointSide for
                // PointComparisonRows.
                if (feature.isValid())
                    sides[side] = PointSide(feature, field);
            }
            rows = PointComparisonRows(sides[0], sides[1]);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A popup already open for this window is reused on later clicks; only a new one gets the
    // factor's caption as its title.
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(this);
    if (!popup) {
        popup = new TformKorvalenWeb(this);
        popup->setWindowTitle(EcoParams().Items(cmxEIV->currentIndex()).Caption);
    }
    popup->SetHTML(PointComparisonPage(rows));
    // Beside the clicked point, where the user looks, not over the map's legend.
    popup->ShowNear(viewer.Canvas()->mapToGlobal(pixel));
    if (failure)
        std::rethrow_exception(failure);
}

// Puts the difference viewer's visible canvas on the clipboard as an image. When a position other
// than lpNone was chosen, "Verschilkaart" exists and its legend image can be made, that legend is
// composed in with the database version text, empty when the host gives none.
void TformKorvalenCompareMaps::CopyComparisonMapToClipboard()
{
    if (Viewer().IsEmpty()) {
        // Copying nothing without a word would leave the user pasting whatever was there before.
        ShowWarning(QStringLiteral("Er is geen kaart om te kopiëren. Bereken eerst het verschil met "
                                   "\"Bereken verschil\"."));
        return;
    }
    // Without AskLegendPosition the copy gets no legend, as with lpNone.
    const int position = AskLegendPosition ? AskLegendPosition() : int(lpNone);
    // The dialog leaves the screen before the map is taken.
    UI().processEvents();
    TBusyCursor busy;
    QImage map = Viewer().Canvas()->viewport()->grab().toImage();
    QgsVectorLayer *difference = DifferenceLayer();
    QImage legend;
    if (position != lpNone && difference && LayerLegendBitmap(difference, difference->name(), legend))
        ComposeMapBitmap(map, legend, position, QStringList() << (FHost.DatabaseVersionText ? FHost.DatabaseVersionText()
                                                                                            : QString()));
    QApplication::clipboard()->setImage(map);
}

// Writes "Verschilkaart" to a shapefile the user chooses, proposing DifferenceLayerName in the
// folder of the left map, or the bare name when no left map is chosen; a cancelled dialog writes
// nothing.
void TformKorvalenCompareMaps::SaveDifferenceLayer()
{
    QgsVectorLayer *difference = DifferenceLayer();
    if (!difference) {
        // Saving nothing without a word would look like a save that worked.
        ShowWarning(QStringLiteral("Er is geen verschilkaart om op te slaan. Bereken eerst het verschil met "
                                   "\"Bereken verschil\"."));
        return;
    }
    const QString folder = QFileInfo(edtShapefile1->text()).absolutePath();
    const QString proposed = edtShapefile1->text().isEmpty()
                                 ? QString::fromLatin1(DifferenceLayerName)
                                 : QDir(folder).filePath(QString::fromLatin1(DifferenceLayerName));
    const QString file = UI().chooseSaveFile(QStringLiteral("Opslaan als"), proposed,
                                             QStringLiteral("Shapefile (*.shp)"), QStringLiteral(".shp"));
    if (file.isEmpty())
        return;
    TBusyCursor busy;
    // The format written is read back from the path LayerFilePath makes of the chosen name.
    const QString path = LayerFilePath(file, TLayerFileFormat::Shapefile);
    WriteVectorLayer(*difference, path, LayerFileFormat(path));
}
