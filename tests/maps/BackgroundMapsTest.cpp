// Background maps against web services on 127.0.0.1 that the tests start (never the real
// internet): the aerial photographs' WMS and the topography's tile service added beneath the map
// and replacing each other, the offline warning, failing services noted once per layer in the
// status bar, an untrusted certificate refused, and the elevation colouring on a height grid.
//
// The servers run on this thread: the map is drawn by the canvas in the background while this
// thread waits in an event loop and serves the requests.

#include "../app/LoopbackHttpServer.h"
#include "../app/SelfSignedHttpsServer.h"
#include "GdalSupport.h"
#include "KorvalenCompareMaps.h"
#include "MyGisFunctions.h"
#include "ValueMapProject.h"

#include <QAction>
#include <QLabel>
#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUrlQuery>

#include <qgscolorramp.h>
#include <qgslayertree.h>
#include <qgsmapcanvas.h>
#include <qgsrasterlayer.h>
#include <qgssinglebandpseudocolorrenderer.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

using namespace MapsFixture;

namespace {

const char Organisation[] = "TestOrganisatie";
const char TopographyPath[] = "tiles/TestOrganisatie/arcgis/rest/services/Historische_tijdreis_2022/MapServer/WMTS/";

QByteArray Png(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The aerial photographs' WMS and the topography's tile service, as the public services
// describe themselves (one layer each, in RD New).
struct TBackgroundServer
{
    TBackgroundServer()
    {
        Server.Handler = [this](const QString &path, TLoopbackHttpServer::TResponse &response) {
            const QUrlQuery query(QUrl(QStringLiteral("http://x/") + path).query());
            const QString request = query.queryItemValue(QStringLiteral("REQUEST")).toLower();
            if (path.startsWith(QLatin1String("hwh/luchtfotorgb/wms/v1_0")) && request == QLatin1String("getcapabilities"))
                return Xml(response, WmsCapabilities());
            if (path.startsWith(QLatin1String("hwh/luchtfotorgb/wms/v1_0")) && request == QLatin1String("getmap")) {
                if (FailMaps)
                    return false;
                return Image(response, Png(query.queryItemValue(QStringLiteral("WIDTH")).toInt(),
                                           query.queryItemValue(QStringLiteral("HEIGHT")).toInt(), AerialColour));
            }
            if (path == QLatin1String(TopographyPath) + QLatin1String("1.0.0/WMTSCapabilities.xml"))
                return Xml(response, TileCapabilities());
            if (path.startsWith(QLatin1String(TopographyPath) + QLatin1String("tile/1.0.0/")))
                return Image(response, Png(256, 256, TileColour));
            return false;
        };
    }

    TBackgroundServices Services() const
    {
        TBackgroundServices services;
        services.GeodataUrl = Server.BaseUrl();
        services.TileUrl = Server.BaseUrl();
        services.TileOrganisation = QString::fromLatin1(Organisation);
        services.InternetConnected = [] { return true; };
        return services;
    }

    int Count(const QString &part) const { return Server.Requests.filter(part, Qt::CaseInsensitive).size(); }

    static bool Xml(TLoopbackHttpServer::TResponse &response, const QByteArray &body)
    {
        response.Body = body;
        response.ExtraHeaders = "Content-Type: text/xml\r\n";
        return true;
    }
    static bool Image(TLoopbackHttpServer::TResponse &response, const QByteArray &body)
    {
        response.Body = body;
        response.ExtraHeaders = "Content-Type: image/png\r\n";
        return true;
    }

    QByteArray WmsCapabilities() const
    {
        const QString online = Server.Url(QStringLiteral("hwh/luchtfotorgb/wms/v1_0?")).toHtmlEscaped();
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<WMS_Capabilities version=\"1.3.0\" xmlns=\"http://www.opengis.net/wms\" "
                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                   "<Service><Name>WMS</Name><Title>Luchtfoto</Title></Service><Capability><Request>"
                   "<GetCapabilities><Format>text/xml</Format><DCPType><HTTP><Get><OnlineResource "
                   "xlink:type=\"simple\" xlink:href=\"%1\"/></Get></HTTP></DCPType></GetCapabilities>"
                   "<GetMap><Format>image/jpeg</Format><Format>image/png</Format><DCPType><HTTP><Get>"
                   "<OnlineResource xlink:type=\"simple\" xlink:href=\"%1\"/></Get></HTTP></DCPType></GetMap>"
                   "</Request><Exception><Format>XML</Format></Exception>"
                   "<Layer><Title>Luchtfoto</Title><CRS>EPSG:28992</CRS>"
                   "<EX_GeographicBoundingBox><westBoundLongitude>3</westBoundLongitude><eastBoundLongitude>8"
                   "</eastBoundLongitude><southBoundLatitude>50</southBoundLatitude><northBoundLatitude>54"
                   "</northBoundLatitude></EX_GeographicBoundingBox>"
                   "<BoundingBox CRS=\"EPSG:28992\" minx=\"-2000\" miny=\"290000\" maxx=\"294000\" maxy=\"630000\"/>"
                   "<Layer queryable=\"0\"><Name>Actueel_orthoHR</Name><Title>Actueel</Title><CRS>EPSG:28992</CRS>"
                   "<BoundingBox CRS=\"EPSG:28992\" minx=\"-2000\" miny=\"290000\" maxx=\"294000\" maxy=\"630000\"/>"
                   "</Layer></Layer></Capability></WMS_Capabilities>")
            .arg(online)
            .toUtf8();
    }

    // The tiling of the public service: RD New, origin far to the north-west, levels halving.
    QByteArray TileCapabilities() const
    {
        const QString tiles = Server.Url(QLatin1String(TopographyPath))
                              + QStringLiteral("tile/1.0.0/Historische_tijdreis_2022/{Style}/{TileMatrixSet}/"
                                               "{TileMatrix}/{TileRow}/{TileCol}");
        QString matrices;
        for (int level = 0; level <= 13; ++level) {
            const double resolution = 3251.206502413005 / (1 << level);
            const int count = 75 << level;
            matrices += QStringLiteral("<TileMatrix><ows:Identifier>%1</ows:Identifier><ScaleDenominator>%2"
                                       "</ScaleDenominator><TopLeftCorner>-30515500 31112400</TopLeftCorner>"
                                       "<TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>%3"
                                       "</MatrixWidth><MatrixHeight>%3</MatrixHeight></TileMatrix>")
                            .arg(level)
                            .arg(resolution / 0.00028, 0, 'f', 6)
                            .arg(count);
        }
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" xmlns:ows=\"http://www.opengis.net/ows/1.1\" "
                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.0.0\">"
                   "<ows:ServiceIdentification><ows:Title>Historische tijdreis</ows:Title><ows:ServiceType>OGC WMTS"
                   "</ows:ServiceType><ows:ServiceTypeVersion>1.0.0</ows:ServiceTypeVersion></ows:ServiceIdentification>"
                   "<Contents><Layer><ows:Title>Historische_tijdreis_2022</ows:Title>"
                   "<ows:Identifier>Historische_tijdreis_2022</ows:Identifier>"
                   "<ows:BoundingBox crs=\"urn:ogc:def:crs:EPSG::28992\"><ows:LowerCorner>-285401.9 22598.1"
                   "</ows:LowerCorner><ows:UpperCorner>595401.9 903401.9</ows:UpperCorner></ows:BoundingBox>"
                   "<ows:WGS84BoundingBox crs=\"urn:ogc:def:crs:OGC:2:84\"><ows:LowerCorner>2 48</ows:LowerCorner>"
                   "<ows:UpperCorner>10 56</ows:UpperCorner></ows:WGS84BoundingBox>"
                   "<Style isDefault=\"true\"><ows:Title>Default Style</ows:Title><ows:Identifier>default"
                   "</ows:Identifier></Style><Format>image/jpgpng</Format>"
                   "<TileMatrixSetLink><TileMatrixSet>default028mm</TileMatrixSet></TileMatrixSetLink>"
                   "<ResourceURL format=\"image/jpgpng\" resourceType=\"tile\" template=\"%1\"/></Layer>"
                   "<TileMatrixSet><ows:Title>default028mm</ows:Title><ows:Identifier>default028mm</ows:Identifier>"
                   "<ows:SupportedCRS>urn:ogc:def:crs:EPSG::28992</ows:SupportedCRS>%2</TileMatrixSet>"
                   "</Contents></Capabilities>")
            .arg(tiles.toHtmlEscaped(), matrices)
            .toUtf8();
    }

    TLoopbackHttpServer Server;
    QColor AerialColour{255, 0, 255};
    QColor TileColour{0, 200, 200};
    bool FailMaps = false;
};

// The canvas draws the map (fetching from the servers meanwhile); its picture.
QImage Drawn(TMapViewer &viewer)
{
    QgsMapCanvas *canvas = viewer.Canvas();
    // A drawing begun before this one may still end first: only one begun after the request
    // counts.
    QSignalSpy started(canvas, &QgsMapCanvas::renderStarting);
    canvas->refreshAllLayers();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        QSignalSpy drawn(canvas, &QgsMapCanvas::mapCanvasRefreshed);
        if (!drawn.wait(int(20000 - clock.elapsed())))
            break;
        if (!started.isEmpty() && !canvas->isDrawing())
            return canvas->viewport()->grab().toImage();
    }
    ADD_FAILURE() << "the map was not drawn";
    return QImage();
}

QStringList LayerOrder(TMapViewer &viewer)
{
    QStringList names;
    for (QgsMapLayer *layer : viewer.Project()->layerTreeRoot()->layerOrder())
        names << layer->name();
    return names;
}

} // namespace

TEST(BackgroundMaps, AddedBeneathTheMapAndReplaced)
{
    TValueMapProject p;
    p.ShowPage();
    TMapPage &page = *p.Page;
    TMapViewer &viewer = page.Viewer();
    QgsMapCanvas *canvas = viewer.Canvas();
    TBackgroundServer server;
    page.Services = server.Services();
    // The gap between squares 1 and 2: only a background shows there.
    const QgsPointXY gap(p.Square(1).xMaximum() + 25, Y0 + 50);
    auto gapColour = [&](const QImage &image) {
        const QgsPointXY pixel = canvas->getCoordinateTransform()->transform(gap);
        return image.pixelColor(int(pixel.x()), int(pixel.y()));
    };

    // Offline: the warning, and nothing asked of the services.
    page.Services.InternetConnected = [] { return false; };
    page.MenuLuchtfotos->trigger();
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"), QStringLiteral("Er is geen internetconnectie; de kaartlaag kan niet worden getoond")));
    EXPECT_EQ(viewer.LayerCount(), 3);
    EXPECT_TRUE(server.Server.Requests.isEmpty());
    page.Services.InternetConnected = [] { return true; };

    // "Luchtfoto's": beneath the map's layers, expanded in the legend, drawn from the WMS.
    page.MenuLuchtfotos->trigger();
    QgsMapLayer *aerial = viewer.LayerNamed(QStringLiteral("Luchtfotos"));
    ASSERT_TRUE(aerial);
    EXPECT_EQ(LayerOrder(viewer).last(), QStringLiteral("Luchtfotos"));
    EXPECT_TRUE(viewer.Project()->layerTreeRoot()->findLayer(aerial)->isExpanded());
    EXPECT_TRUE(Near(gapColour(Drawn(viewer)), server.AerialColour)) << gapColour(Drawn(viewer)).name().toStdString();
    EXPECT_GE(server.Count(QStringLiteral("REQUEST=GetCapabilities")), 1);
    EXPECT_GE(server.Count(QStringLiteral("REQUEST=GetMap")), 1);

    // Chosen twice: still one.
    page.MenuLuchtfotos->trigger();
    EXPECT_EQ(viewer.Project()->mapLayersByName(QStringLiteral("Luchtfotos")).size(), 1);
    EXPECT_EQ(viewer.LayerCount(), 4);

    // "Top25" replaces it: the historical topography from the tile service.
    page.menuTop25->trigger();
    EXPECT_TRUE(viewer.Project()->mapLayersByName(QStringLiteral("Luchtfotos")).isEmpty());
    ASSERT_TRUE(viewer.LayerNamed(QStringLiteral("Topografie")));
    EXPECT_EQ(LayerOrder(viewer).last(), QStringLiteral("Topografie"));
    EXPECT_TRUE(Near(gapColour(Drawn(viewer)), server.TileColour)) << gapColour(Drawn(viewer)).name().toStdString();
    EXPECT_GE(server.Count(QStringLiteral("/tile/1.0.0/Historische_tijdreis_2022/default/default028mm/")), 1);

    // "AHN" from a service that is not there: noted in the status bar, and the topography gone
    // all the same.
    p.Ui.Clear();
    page.MenuAHN->trigger();
    EXPECT_EQ(viewer.LayerCount(), 3);
    EXPECT_EQ(p.Ui.Count(QStringLiteral("status")), 1);
    EXPECT_TRUE(p.Ui.Calls.back().Text.startsWith(QStringLiteral("Kaartlaag 'AHN (0.5m)' kan niet worden getoond: ")));

    // Another kind only removes the background.
    page.menuTop25->trigger();
    EXPECT_FALSE(AddBackgroundLayer(viewer, 2, page.Services));
    EXPECT_EQ(viewer.LayerCount(), 3);
}

TEST(BackgroundMaps, FailingServicesAreNotedOnce)
{
    TValueMapProject p;
    p.ShowPage();
    TMapPage &page = *p.Page;
    TBackgroundServer server;
    server.FailMaps = true;
    page.Services = server.Services();

    // The service describes itself but fails every map: one note for the layer, however often
    // the map is drawn.
    p.Ui.Clear();
    page.MenuLuchtfotos->trigger();
    ASSERT_TRUE(page.Viewer().LayerNamed(QStringLiteral("Luchtfotos")));
    Drawn(page.Viewer());
    Drawn(page.Viewer());
    EXPECT_EQ(p.Ui.Count(QStringLiteral("status")), 1);
    EXPECT_TRUE(p.Ui.Calls.back().Text.startsWith(QStringLiteral("Kaartlaag 'Luchtfotos' kan niet worden getoond: ")));
    // The same layer added again is a new layer: noted again.
    page.MenuLuchtfotos->trigger();
    Drawn(page.Viewer());
    EXPECT_EQ(p.Ui.Count(QStringLiteral("status")), 2);

    // A host that shows map notes gets them instead of the interaction.
    QStringList notes;
    page.Viewer().ShowMessage = [&notes](const QString &text) { notes << text; };
    page.menuTop25->trigger();
    page.Services.TileOrganisation = QStringLiteral("Onbekend");
    page.menuTop25->trigger();
    EXPECT_EQ(notes.size(), 1);
    EXPECT_EQ(p.Ui.Count(QStringLiteral("status")), 2);

    // A certificate nobody vouches for: refused, nothing served.
    if (QSslSocket::supportsSsl()) {
        TSelfSignedHttpsServer https;
        ASSERT_TRUE(https.Ready());
        page.Services.GeodataUrl = QStringLiteral("https://127.0.0.1:%1/").arg(https.serverPort());
        page.MenuLuchtfotos->trigger();
        EXPECT_FALSE(page.Viewer().LayerNamed(QStringLiteral("Luchtfotos")));
        EXPECT_EQ(https.Served, 0);
        EXPECT_EQ(notes.size(), 2);
    }
}

TEST(BackgroundMaps, ElevationColouredByTheHeightsInView)
{
    // A height grid of 100 x 10 cells of 10 m rising from 0 in the west to 99 in the east.
    EnsureGdal();
    TMapsFixture maps;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ahn.tif"));
    {
        GDALDataset *grid = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            path.toUtf8().constData(), 100, 10, 1, GDT_Float32, nullptr);
        ASSERT_TRUE(grid);
        double transform[6] = {X0, 10, 0, Y0 + 100, 0, -10};
        grid->SetGeoTransform(transform);
        OGRSpatialReference rd;
        rd.importFromEPSG(RdNewEpsg);
        grid->SetSpatialRef(&rd);
        std::vector<float> heights(1000);
        for (int i = 0; i < 1000; ++i)
            heights[size_t(i)] = float(i % 100);
        EXPECT_EQ(grid->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 100, 10, heights.data(), 100, 10, GDT_Float32, 0, 0),
                  CE_None);
        GDALClose(grid);
    }
    TMapViewer viewer;
    viewer.Canvas()->setFixedSize(500, 100);
    viewer.Canvas()->show();
    QCoreApplication::processEvents();
    auto *layer = new QgsRasterLayer(path, QStringLiteral("AHN (0.5m)"), QStringLiteral("gdal"));
    ASSERT_TRUE(layer->isValid());

    // Switched off, it is left as it is; shown, the next view colours it.
    viewer.AddLayer(layer, false, true);
    viewer.SetExtent(QgsRectangle(X0, Y0, X0 + 1000, Y0 + 100));
    EXPECT_FALSE(dynamic_cast<QgsSingleBandPseudoColorRenderer *>(layer->renderer()));
    viewer.Project()->layerTreeRoot()->findLayer(layer)->setItemVisibilityChecked(true);
    viewer.SyncCanvasLayers();
    viewer.SetExtent(QgsRectangle(X0, Y0, X0 + 500, Y0 + 100));
    ASSERT_TRUE(dynamic_cast<QgsSingleBandPseudoColorRenderer *>(layer->renderer()));

    // Each view stretches the ramp over its own heights: blue at its lowest, red at its highest.
    const QColor blue(0, 0, 255), green(0, 255, 0), red(255, 0, 0);
    for (const double west : {X0, X0 + 500}) {
        viewer.SetExtent(QgsRectangle(west, Y0, west + 500, Y0 + 100));
        const TRendered map = Render(viewer, QSize(500, 100));
        EXPECT_TRUE(Near(map.At(west + 5, Y0 + 50), blue, 40)) << map.At(west + 5, Y0 + 50).name().toStdString();
        EXPECT_TRUE(Near(map.At(west + 495, Y0 + 50), red, 40)) << map.At(west + 495, Y0 + 50).name().toStdString();
        EXPECT_TRUE(Near(map.At(west + 250, Y0 + 50), green, 60)) << map.At(west + 250, Y0 + 50).name().toStdString();
    }

    // The ramp "Temperature".
    std::unique_ptr<QgsColorRamp> ramp(TemperatureRamp());
    const QColor stops[] = {blue, QColor(0, 255, 255), green, QColor(255, 255, 0), red};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ramp->color(i / 4.0).rgb(), stops[i].rgb()) << i;
}

TEST(BackgroundMaps, TileServiceCapabilities)
{
    TBackgroundServer server;
    TWmtsLayerChoice choice;
    ASSERT_TRUE(ReadWmtsCapabilities(server.TileCapabilities(), QStringLiteral("Historische_tijdreis_2022"), choice));
    EXPECT_EQ(choice.Layer, QStringLiteral("Historische_tijdreis_2022"));
    EXPECT_EQ(choice.Format, QStringLiteral("image/jpgpng"));
    EXPECT_EQ(choice.Style, QStringLiteral("default"));
    EXPECT_EQ(choice.TileMatrixSet, QStringLiteral("default028mm"));
    // Another layer name: the service's first layer; no layer at all: refused.
    ASSERT_TRUE(ReadWmtsCapabilities(server.TileCapabilities(), QStringLiteral("Top25"), choice));
    EXPECT_EQ(choice.Layer, QStringLiteral("Historische_tijdreis_2022"));
    EXPECT_FALSE(ReadWmtsCapabilities("<Capabilities><Contents/></Capabilities>", QString(), choice));
    EXPECT_FALSE(ReadWmtsCapabilities("geen xml", QString(), choice));

    // The public services are the defaults.
    const TBackgroundServices services = TBackgroundServices::FromSettings();
    EXPECT_EQ(services.AerialUrl(), QStringLiteral("https://service.pdok.nl/hwh/luchtfotorgb/wms/v1_0"));
    EXPECT_EQ(services.ElevationUrl(), QStringLiteral("https://service.pdok.nl/rws/ahn/wcs/v1_0"));
    EXPECT_EQ(services.TopographyCapabilitiesUrl(),
              QStringLiteral("https://tiles.arcgis.com/tiles/nSZVuSZjHpEZZbRo/arcgis/rest/services/"
                             "Historische_tijdreis_2022/MapServer/WMTS/1.0.0/WMTSCapabilities.xml"));
}

// A background map that cannot be shown is said in the window where the user asked for it (a
// comparison window has a status bar of its own; the main window behind it hears nothing), and
// the reason comes first: a long service address after it can be cut off, the reason cannot.
TEST(BackgroundMaps, AFailureIsSaidInTheWindowThatAskedReasonFirst)
{
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    TBackgroundServer server;
    QWidget owner;
    QStringList files{QString(), QString()};
    TCompareHost host;
    host.Window = &owner;
    host.ShapefilesForComparison = &files;
    auto *form = static_cast<TformKorvalenCompareMaps *>(KorvalenMaps().ShowCompareMaps(TCompareModes::cmVisual, host));
    form->Services = server.Services();
    form->Services.TileOrganisation = QStringLiteral("Onbekend"); // the service does not know it
    form->menuTop25->trigger();

    // The whole note; the pane shows it in the lines that its width allows.
    const QString note = form->StatusMessage->toolTip();
    const QString address = server.Server.Url(QStringLiteral("tiles/Onbekend/arcgis/rest/services/Historische_tijdreis_2022/"
                                                             "MapServer/WMTS/1.0.0/WMTSCapabilities.xml"));
    EXPECT_TRUE(note.startsWith(QStringLiteral("Kaartlaag 'Topografie' kan niet worden getoond: HTTP-status 404")))
        << note.toStdString();
    EXPECT_TRUE(note.endsWith(QStringLiteral("\n(") + address + QLatin1Char(')'))) << note.toStdString();
    EXPECT_TRUE(form->StatusMessage->isVisible());
    EXPECT_EQ(ui.Count(QStringLiteral("status")), 0) << "nothing for the main window's status bar";
    delete form;

    // How a failure reads, whatever way it was told.
    struct TCase
    {
        const char *Detail;
        const char *Note;
    };
    const TCase cases[] = {
        {"Ophalen van 'https://tiles.example.org/a/b/WMTSCapabilities.xml' is mislukt: geen antwoord binnen 20 seconden",
         "Kaartlaag 'L' kan niet worden getoond: geen antwoord binnen 20 seconden\n"
         "(https://tiles.example.org/a/b/WMTSCapabilities.xml)"},
        {"Map request failed [error: Error transferring - server replied: Not Found] [url: "
         "http://127.0.0.1:9/wms?REQUEST=GetMap&WIDTH=410]",
         "Kaartlaag 'L' kan niet worden getoond: Map request failed [error: Error transferring - server replied: Not "
         "Found]\n(http://127.0.0.1:9/wms?REQUEST=GetMap&WIDTH=410)"},
        {"de kaartdienst is niet bereikbaar", "Kaartlaag 'L' kan niet worden getoond: de kaartdienst is niet bereikbaar"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(TMapViewer::ServiceFailureText(QStringLiteral("L"), QString::fromUtf8(c.Detail)), QString::fromUtf8(c.Note));
}
