#include "KorvalenMapDataForm.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "MapViewer.h"
#include "WindowPlacement.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <qgsfeatureiterator.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

namespace {
const char FormName[] = "formKorvalenMapData";
const int FidRole = Qt::UserRole + 1;

// The largest part of the map (in global coordinates) that the window does not cover: the whole
// map when it covers none of it, the whole map too when it covers all of it.
QRect UncoveredPart(const QRect &map, const QRect &window)
{
    const QRect covered = map.intersected(window);
    if (covered.isEmpty())
        return map;
    QRect best;
    for (const QRect &part : {QRect(map.topLeft(), QPoint(covered.left() - 1, map.bottom())),
                              QRect(QPoint(covered.right() + 1, map.top()), map.bottomRight()),
                              QRect(map.topLeft(), QPoint(map.right(), covered.top() - 1)),
                              QRect(QPoint(map.left(), covered.bottom() + 1), map.bottomRight())})
        if (part.isValid() && qint64(part.width()) * part.height() > qint64(best.width()) * best.height())
            best = part;
    return best.isValid() ? best : map;
}

} // namespace

TformKorvalenMapData::TformKorvalenMapData(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QString::fromLatin1(FormName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Map attribute data"));

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns take the width of their values (ShowData): nothing is shortened with "...".
    DBGrid->setTextElideMode(Qt::ElideNone);
    FModel = new QStandardItemModel(this);
    DBGrid->setModel(FModel);

    lblNrOfRecords = new QLabel(this);
    lblNrOfRecords->setObjectName(QStringLiteral("lblNrOfRecords"));
    QPalette blue = lblNrOfRecords->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblNrOfRecords->setPalette(blue);
    btnSearch = new QPushButton(QStringLiteral("Zoom to"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { ZoomToActiveShape(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblNrOfRecords, 1);
    bottom->addWidget(btnSearch);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(bottom);
    resize(467, 298);
    TWindowPlacement::Attach(this);
}

TformKorvalenMapData *TformKorvalenMapData::Find(QWidget *owner)
{
    return owner ? owner->findChild<TformKorvalenMapData *>(QString::fromLatin1(FormName),
                                                             Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void TformKorvalenMapData::ShowData(QgsVectorLayer *layer)
{
    Flayer = layer;
    FModel->clear();
    btnSearch->setEnabled(false);
    lblNrOfRecords->setText(QStringLiteral("Nr. of records: 0"));
    if (!layer)
        return;
    const QgsFields fields = layer->fields();
    QStringList headers;
    for (const QgsField &field : fields)
        headers << field.name();
    FModel->setColumnCount(fields.count());
    FModel->setHorizontalHeaderLabels(headers);
    QgsFeatureIterator it = layer->getFeatures(QgsFeatureRequest().setFlags(QgsFeatureRequest::NoGeometry));
    QgsFeature feature;
    int row = 0;
    while (it.nextFeature(feature)) {
        QList<QStandardItem *> items;
        for (int c = 0; c < fields.count(); ++c) {
            const QVariant value = feature.attribute(c);
            // Numbers as their field holds them (a value field of two decimals shows two).
            auto *item = new QStandardItem(value.isNull() ? QString() : fields.at(c).displayString(value));
            if (c == 0)
                item->setData(feature.id(), FidRole);
            items << item;
        }
        if (items.isEmpty()) {
            auto *item = new QStandardItem;
            item->setData(feature.id(), FidRole);
            items << item;
        }
        FModel->appendRow(items);
        ++row;
    }
    lblNrOfRecords->setText(QStringLiteral("Nr. of records: %1").arg(row));
    if (row > 0)
        DBGrid->selectRow(0);
    btnSearch->setEnabled(row > 0);
    DBGrid->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);

    // The layer can leave the map at any time: the window goes with it.
    if (MapForm)
        connect(MapForm, &TMapViewer::LayerWillBeRemoved, this, [this](const QString &id) {
            if (!Flayer || Flayer->id() == id)
                close();
        });
}

qint64 TformKorvalenMapData::ActiveFeatureId() const
{
    const QModelIndex current = DBGrid->currentIndex();
    if (!current.isValid())
        return -1;
    return FModel->item(current.row(), 0)->data(FidRole).toLongLong();
}

void TformKorvalenMapData::ZoomToActiveShape()
{
    const qint64 fid = ActiveFeatureId();
    if (!Flayer || fid < 0 || !MapForm)
        return;
    QgsFeature feature;
    if (!Flayer->getFeatures(QgsFeatureRequest(fid)).nextFeature(feature) || !feature.hasGeometry())
        return;
    // The layer's coordinates need not be the map's: a shapefile in degrees added to a map in
    // metres is shown where it lies, not at its degrees taken for metres.
    QgsRectangle box;
    try {
        box = MapForm->ToMapExtent(*Flayer, feature.geometry().boundingBox());
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
        return;
    }
    QgsMapCanvas *canvas = MapForm->Canvas();
    Flayer->selectByIds(QgsFeatureIds() << fid);
    // Half the zoom factor: the feature in the middle of a view twice as wide and high. The view
    // is the part of the map that this window, which stays on top, leaves in sight.
    QWidget *view = canvas->viewport();
    const QRect map(view->mapToGlobal(QPoint(0, 0)), view->size());
    if (map.isEmpty())
        return;
    const QRect part = UncoveredPart(map, isVisible() && view->isVisible() ? frameGeometry() : QRect());
    double perPixel = canvas->mapUnitsPerPixel();
    if (!box.isEmpty())
        perPixel = std::max(2 * box.width() / part.width(), 2 * box.height() / part.height());
    // The map point at the part's centre is the feature's centre.
    const QPointF centre = QRectF(part).center() - QPointF(map.topLeft());
    const double left = box.center().x() - centre.x() * perPixel, top = box.center().y() + centre.y() * perPixel;
    canvas->setExtent(QgsRectangle(left, top - map.height() * perPixel, left + map.width() * perPixel, top));
    canvas->refresh();
}
