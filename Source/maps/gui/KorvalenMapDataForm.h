#pragma once
// "Map attribute data": the attribute table of one vector layer of the main map, one row per
// feature and one column per field, with the number of records and "Zoom to", which selects the
// current row's feature on the map and shows it in the middle of a view twice its size. One
// window per owner (found by its object name "formKorvalenMapData"); it stays on top, keeps its
// placement and frees itself when closed.
//
// The window reads the layer once when it is filled and never again; it closes when the layer
// leaves the map (a rebuild of the value map or the user removing it), so it never shows or
// zooms to a layer that is gone.

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class QStandardItemModel;
#include <qgsvectorlayer.h>
class TMapViewer;

class TformKorvalenMapData : public QWidget
{
    Q_OBJECT
public:
    explicit TformKorvalenMapData(QWidget *owner);

    // The viewer "Zoom to" acts on.
    TMapViewer *MapForm = nullptr;
    QTableView *DBGrid = nullptr;
    QLabel *lblNrOfRecords = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnClose = nullptr;

    void ShowData(QgsVectorLayer *layer);
    void ZoomToActiveShape();
    QgsVectorLayer *Layer() const { return Flayer; }
    // The feature id of the current row, -1 without one.
    qint64 ActiveFeatureId() const;

    static TformKorvalenMapData *Find(QWidget *owner);

private:
    QPointer<QgsVectorLayer> Flayer;
    QStandardItemModel *FModel = nullptr;
};
