/*
 * A dialog that signs in to a download service through its TZorvDownload object, lists the
 * packages the service returns and shows those with a location as labelled points on a web-tile
 * map. The constructor builds the sign-in bar, the list beside the map and the bottom bar, and
 * fills in stored credentials; the first show opens the tiles over the Netherlands. "Aanmelden"
 * rebuilds list and points and enables "Download" when allowed; "Download" hands the selected
 * row's index to the TZorvDownload and accepts the dialog when that worked and the new-project box
 * is ticked, after which Download() gives the caller the result.
 */
#include "KorvalenDownloadFromZORVForm.h"

#include "KorvalenError.h"
#include "KorvalenSettings.h"
#include "KorvalenZorvClient.h"
#include "MapViewer.h"
#include "MemoryLayer.h"
#include "UserInteraction.h"
#include "VectorFile.h"
#include "WindowPlacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <qgscoordinatereferencesystem.h>
#include <qgsdatasourceuri.h>
#include <qgsfeature.h>
#include <qgsgeometry.h>
#include <qgsmapcanvas.h>
#include <qgsmaptoolpan.h>
#include <qgsmaptoolzoom.h>
#include <qgsmarkersymbol.h>
#include <qgsmarkersymbollayer.h>
#include <qgspallabeling.h>
#include <qgsproject.h>
#include <qgsrasterlayer.h>
#include <qgssinglesymbolrenderer.h>
#include <qgstextbuffersettings.h>
#include <qgstextformat.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerlabeling.h>

// The point layer's name, and the tile layer's name by which a reopened base map removes the
// previous one.
const char *const PackagePointLayerName = "Karteringen";
const char *const BaseMapLayerName = "OpenStreetMaps";

namespace {

// The map is drawn in web-Mercator, the projection of the tiles.
constexpr int WebMercatorEpsg = 3857;
// The Netherlands in web-Mercator metres: the view the dialog opens with.
const QgsRectangle NetherlandsExtent(107140.581629563, 6554147.59108757, 1032529.84410838, 7111900.03055957);

// Shown as a label under the map and given to the tile layer as its attribution.
const QString Attribution = QStringLiteral("Kaartgegevens \u00a9 OpenStreetMap-bijdragers (ODbL)");

// A layer of web tiles from an address with {z}, {x} and {y} in it; nullptr when the address
// is no https address (or http on this computer) or the layer cannot be made.
QgsRasterLayer *WebTileLayer(const QString &address, const QString &name)
{
    if (!IsSecureWebAddress(QUrl(address)))
        return nullptr;
    // An xyz tile source for zoom levels 0 to 19, opened through the provider "wms", which in QGIS
    // also serves xyz tiles.
    QgsDataSourceUri uri;
    uri.setParam(QStringLiteral("type"), QStringLiteral("xyz"));
    uri.setParam(QStringLiteral("url"), address);
    uri.setParam(QStringLiteral("zmin"), QStringLiteral("0"));
    uri.setParam(QStringLiteral("zmax"), QStringLiteral("19"));
    auto *layer = new QgsRasterLayer(QString::fromUtf8(uri.encodedUri()), name, QStringLiteral("wms"));
    // Nothing owns the layer yet, so an invalid one is deleted here.
    if (!layer->isValid()) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// Blue circles labelled in white with the area's name.
void StylePointLayer(QgsVectorLayer &layer)
{
    // Circles of size 3.5 with area scaling, fill and outline in the same colour.
    auto *marker = new QgsSimpleMarkerSymbolLayer(QgsSimpleMarkerSymbolLayerBase::Circle, 3.5, 0, Qgis::ScaleMethod::ScaleArea,
                                                  QColor::fromRgba(0xFF0000FFu), QColor::fromRgba(0xFF0000FFu));
    layer.setRenderer(new QgsSingleSymbolRenderer(new QgsMarkerSymbol(QgsSymbolLayerList() << marker)));
    QgsPalLayerSettings settings;
    // Labels read GEBIED, the one field ShowPackagePoints gives the layer, placed around each
    // point.
    settings.fieldName = QStringLiteral("GEBIED");
    settings.placement = QgsPalLayerSettings::AroundPoint;
    QgsTextFormat format = settings.format();
    format.setColor(QColor::fromRgba(0xFFFFFFFFu));
    // White on a light map needs an edge to be read.
    QgsTextBufferSettings buffer;
    buffer.setEnabled(true);
    buffer.setColor(QColor::fromRgba(0xFF0000FFu));
    buffer.setSize(0.7);
    format.setBuffer(buffer);
    settings.setFormat(format);
    layer.setLabeling(new QgsVectorLayerSimpleLabeling(settings));
    layer.setLabelsEnabled(true);
}

// Made without a parent; it gets one when the layout it is added to is installed on a widget.
QToolButton *ToolButton(const QString &name, const QString &text, bool checkable)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(checkable);
    return button;
}

// Selectable and enabled but not editable, so a cell only serves to pick its row.
QTableWidgetItem *Cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// FWork is made first, in the initializer list, because the caption and the stored credentials
// below come from it.
TformKorvalennDownloadFromZORV::TformKorvalennDownloadFromZORV(const TZorvDownloadHost &host, QWidget *parent)
    : QDialog(parent), FWork(std::make_unique<TZorvDownload>(host))
{
    setObjectName(QStringLiteral("formKorvalenDownloadFromZORV"));
    setWindowTitle(FWork->WindowCaption());

    // Top bar.
    edtUsername = new QLineEdit(this);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnLogin = new QPushButton(QStringLiteral("Aanmelden"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Gebruikersnaam"), this));
    top->addWidget(edtUsername);
    top->addWidget(new QLabel(QStringLiteral("Wachtwoord"), this));
    top->addWidget(edtPassword);
    top->addWidget(btnLogin);
    top->addStretch(1);

    // The list.
    GridMappings = new QTableWidget(0, 6, this);
    GridMappings->setObjectName(QStringLiteral("GridMappings"));
    GridMappings->setHorizontalHeaderLabels({QString(), QStringLiteral("Bronhouder"), QStringLiteral("Gebied"),
                                             QStringLiteral("Versie"), QStringLiteral("Kwaliteit"), QString()});
    GridMappings->verticalHeader()->hide();
    GridMappings->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridMappings->setSelectionMode(QAbstractItemView::SingleSelection);
    GridMappings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMappings->setColumnWidth(0, 12);
    GridMappings->horizontalHeader()->setStretchLastSection(false);

    // The map with its tools.
    FViewer = new TMapViewer(this);
    QgsMapCanvas *canvas = FViewer->Canvas();
    const QgsCoordinateReferenceSystem mercator(QStringLiteral("EPSG:%1").arg(WebMercatorEpsg));
    // Project and canvas are both in web-Mercator, so the tiles draw unprojected and
    // NetherlandsExtent is read in the same metres.
    FViewer->Project()->setCrs(mercator);
    canvas->setDestinationCrs(mercator);
    canvas->setMinimumSize(300, 300);
    // false makes this a zoom-in tool; the destructor unsets and deletes both tools.
    FZoomTool = new QgsMapToolZoom(canvas, false);
    FPanTool = new QgsMapToolPan(canvas);
    btnZoomMode = ToolButton(QStringLiteral("btnZoomMode"), QStringLiteral("+"), true);
    btnZoomMode->setChecked(true);
    btnZoomOut = ToolButton(QStringLiteral("btnZoomOut"), QStringLiteral("\u2212"), false);
    btnDragMode = ToolButton(QStringLiteral("btnDragMode"), QStringLiteral("\u2725"), true);
    auto *modes = new QButtonGroup(this);
    modes->addButton(btnZoomMode);
    modes->addButton(btnDragMode);
    modes->setExclusive(true);
    // The dialog starts in zoom mode, matching the checked btnZoomMode.
    canvas->setMapTool(FZoomTool);
    connect(btnZoomMode, &QToolButton::clicked, this, [this] { FViewer->Canvas()->setMapTool(FZoomTool); });
    connect(btnDragMode, &QToolButton::clicked, this, [this] { FViewer->Canvas()->setMapTool(FPanTool); });
    // Half the scale: twice the map in view.
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { FViewer->Canvas()->zoomByFactor(2.0); });
    auto *tools = new QVBoxLayout;
    tools->addWidget(btnZoomMode);
    tools->addWidget(btnZoomOut);
    tools->addWidget(btnDragMode);
    tools->addStretch(1);
    auto *attribution = new QLabel(Attribution, this);
    attribution->setObjectName(QStringLiteral("lblAttribution"));
    auto *mapColumn = new QVBoxLayout;
    mapColumn->setContentsMargins(0, 0, 0, 0);
    mapColumn->addWidget(canvas, 1);
    mapColumn->addWidget(attribution);
    auto *mapPanel = new QWidget(this);
    auto *mapRow = new QHBoxLayout(mapPanel);
    mapRow->setContentsMargins(0, 0, 0, 0);
    mapRow->addLayout(mapColumn, 1);
    mapRow->addLayout(tools);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(GridMappings);
    split->addWidget(mapPanel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // Room for the four columns of the list beside a map of about the same size.
    split->setSizes({440, 520});

    // Bottom bar.
    btnDownload = new QPushButton(QStringLiteral("Download"), this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnDownload->setEnabled(false);
    chkDirectNewProject = new QCheckBox(QStringLiteral("Maak direct een nieuw project aan"), this);
    chkDirectNewProject->setObjectName(QStringLiteral("chkDirectNewProject"));
    chkDirectNewProject->setChecked(true);
    lblMessage = new QLabel(QStringLiteral("Downloaden bestand...."), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->hide();
    btnClose = new QPushButton(QStringLiteral("Sluiten"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // No button becomes auto-default, so Enter, for instance in the password field, presses none
    // of them by itself.
    btnClose->setAutoDefault(false);
    btnLogin->setAutoDefault(false);
    btnDownload->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnDownload);
    bottom->addWidget(chkDirectNewProject);
    bottom->addWidget(lblMessage);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(btnLogin, &QPushButton::clicked, this, &TformKorvalennDownloadFromZORV::LoginAndSearch);
    connect(btnDownload, &QPushButton::clicked, this, &TformKorvalennDownloadFromZORV::DownloadPackage);
    // "Sluiten" rejects; only a download that closes the dialog accepts it.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The sign-in fields start with what FWork has stored.
    edtUsername->setText(FWork->StoredUserName());
    edtPassword->setText(FWork->StoredPassword());
    resize(1000, 600);
    TWindowPlacement::Attach(this);
}

TformKorvalennDownloadFromZORV::~TformKorvalennDownloadFromZORV()
{
    // The tools hold the canvas; the viewer's canvas goes with the viewer.
    FViewer->Canvas()->unsetMapTool(FZoomTool);
    FViewer->Canvas()->unsetMapTool(FPanTool);
    delete FZoomTool;
    delete FPanTool;
}

// The result of FWork's download, for the code that opened the dialog.
QString TformKorvalennDownloadFromZORV::Download() const
{
    return FWork->Download();
}

// The layer ShowPackagePoints added last, looked up in the viewer by its id.
QgsVectorLayer *TformKorvalennDownloadFromZORV::PointLayer() const
{
    return FViewer->VectorLayer(FPointLayerId);
}

void TformKorvalennDownloadFromZORV::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only on the first show: showing the dialog again keeps the tiles and the view the user left.
    if (!FBaseMapOpened)
        OpenBaseMap();
}

void TformKorvalennDownloadFromZORV::OpenBaseMap()
{
    // Set before the tiles are tried, so a failing tile address is not retried on each show.
    FBaseMapOpened = true;
    FViewer->RemoveLayersNamed(QString::fromLatin1(BaseMapLayerName));
    // The address comes from TKorvalenSettings; when WebTileLayer refuses or cannot open it, the
    // map opens without a background, still over the Netherlands.
    if (QgsRasterLayer *tiles = WebTileLayer(TKorvalenSettings::ZorvAchtergrondkaart(),
                                             QString::fromLatin1(BaseMapLayerName))) {
        tiles->setAttribution(Attribution);
        FViewer->AddLayer(tiles, true, true);
    }
    FViewer->SetExtent(NetherlandsExtent);
    FViewer->Redraw();
}

void TformKorvalennDownloadFromZORV::LoginAndSearch()
{
    // The list and the points are rebuilt from what FWork holds whatever the sign-in gave;
    // Download is enabled only when the sign-in worked and FWork allows downloading.
    const bool signedIn = FWork->LoginAndSearch(edtUsername->text(), edtPassword->text());
    FillGrid();
    ShowPackagePoints();
    btnDownload->setEnabled(signedIn && FWork->DownloadEnabled());
}

// One row per package in FWork's order, so a row's index is the package's index that
// DownloadPackage hands on.
void TformKorvalennDownloadFromZORV::FillGrid()
{
    const std::vector<TZorvListEntry> &packages = FWork->Packages();
    // clearContents keeps the header labels.
    GridMappings->clearContents();
    GridMappings->setRowCount(int(packages.size()));
    for (int row = 0; row < int(packages.size()); ++row) {
        const TZorvListEntry &p = packages[size_t(row)];
        GridMappings->setItem(row, 0, Cell(QString()));
        GridMappings->setItem(row, 1, Cell(p.Bronhouder));
        GridMappings->setItem(row, 2, Cell(p.Gebied));
        GridMappings->setItem(row, 3, Cell(QString::number(p.Versie)));
        GridMappings->setItem(row, 4, Cell(p.Kwaliteit));
        GridMappings->setItem(row, 5, Cell(p.LokaalId));
    }
    GridMappings->setColumnHidden(5, true);
    GridMappings->resizeColumnsToContents();
    // Fitting the columns also sized the empty first column, so its width is set again.
    GridMappings->setColumnWidth(0, 12);
    // The first package is selected, so Download acts on it without a click.
    if (!packages.empty())
        GridMappings->selectRow(0);
}

void TformKorvalennDownloadFromZORV::ShowPackagePoints()
{
    // One point layer at a time: the list of the last "Aanmelden".
    if (!FPointLayerId.isEmpty())
        FViewer->RemoveLayer(FPointLayerId);
    FPointLayerId.clear();
    // The area names of the packages with a point, used to size the GEBIED field.
    QStringList areas;
    for (const TZorvListEntry &p : FWork->Packages())
        if (p.HasPoint)
            areas << p.Gebied;
    // As wide as the longest name the service sent: a longer one would end the list there.
    std::unique_ptr<QgsVectorLayer> layer = std::make_unique<QgsVectorLayer>(
        QStringLiteral("Point?crs=EPSG:%1&field=GEBIED:string(%2)").arg(RdNewEpsg).arg(TextFieldWidth(areas, 56)),
        QString::fromLatin1(PackagePointLayerName), QStringLiteral("memory"));
    // An invalid memory layer throws instead of being added.
    if (!layer->isValid())
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan niet worden aangemaakt.")
                                 .arg(QString::fromLatin1(PackagePointLayerName)));
    StylePointLayer(*layer);
    QgsFeatureList features;
    for (const TZorvListEntry &p : FWork->Packages()) {
        if (!p.HasPoint)
            continue;
        QgsFeature feature(layer->fields());
        // X and Y are taken in the CRS RdNewEpsg; the canvas draws them in web-Mercator.
        feature.setGeometry(QgsGeometry::fromPointXY(QgsPointXY(p.X, p.Y)));
        // Field 0 is GEBIED, the layer's only field.
        feature.setAttribute(0, p.Gebied);
        features << feature;
    }
    FillLayerWhole(*layer, features);
    // The id is kept so the next sign-in removes this layer.
    FPointLayerId = FViewer->AddLayer(layer.release());
    FViewer->Redraw();
}

void TformKorvalennDownloadFromZORV::DownloadPackage()
{
    const QModelIndexList rows = GridMappings->selectionModel()->selectedRows();
    // Without a selected row nothing is downloaded.
    if (rows.isEmpty())
        return;
    // The callback shows or hides "Downloaden bestand...." around FWork's download.
    const bool ok = FWork->DownloadPackage(rows.first().row(), [this](bool shown) { lblMessage->setVisible(shown); });
    // After a failed download, or with the box unticked, the dialog stays open and another package
    // can be chosen.
    if (ok && chkDirectNewProject->isChecked())
        accept();
}
