/*
 * Adds and removes the map's web background layers, reads a tile service's capabilities, colours
 * the elevation grid, zooms the canvas about the cursor and turns a layer's renderer into legend
 * sections for a picture. AddBackgroundLayer checks the connection and removes every layer under a
 * background name. It then builds the raster layer for the chosen kind, parsing the capabilities
 * first for the topography. Finally it adds the layer at the bottom and gives an elevation layer
 * its ramp. LayerLegend feeds LegendBitmap, whose image goes to the clipboard or a file.
 */
#include "MyGisFunctions.h"

#include "GeneralFunctions.h"
#include "GraphicFunctions.h"
#include "HttpResponseModule.h"
#include "KorvalenError.h"
#include "KorvalenSettings.h"
#include "LegendRenderer.h"
#include "MapViewer.h"
#include "OgrVectorFile.h"
#include "SafeSave.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QXmlStreamReader>

#include <qgscategorizedsymbolrenderer.h>
#include <qgscolorramp.h>
#include <qgscolorrampshader.h>
#include <qgsdatasourceuri.h>
#include <qgsgraduatedsymbolrenderer.h>
#include <qgslayertree.h>
#include <qgsmapcanvas.h>
#include <qgsmaptopixel.h>
#include <qgsproject.h>
#include <qgsrasterlayer.h>
#include <qgsrasterminmaxorigin.h>
#include <qgsrulebasedrenderer.h>
#include <qgssinglebandpseudocolorrenderer.h>
#include <qgssymbol.h>
#include <qgsvectorlayer.h>

#include <tuple>

// Display names of the background layers. The viewer finds and removes these layers only by name,
// so these texts also serve as their keys.
const char *const AerialLayerName = "Luchtfotos";
const char *const ElevationLayerName = "AHN (0.5m)";
const char *const TopographyLayerName = "Topografie";

namespace {

const char RdNew[] = "EPSG:28992";
// One wheel step scales the view by 1.5: zooming out multiplies the extent by 1.5 and zooming in
// by 1/1.5, so one step out undoes one step in.
const double WheelStep = 1.5;
// How long the tile service may take to describe itself before the layer is given up.
const int CapabilitiesTimeoutMs = 20000;

// The background layers a new background replaces: besides the three the program adds, the
// name the tile service gives its layer, in case a topography layer ever comes under it.
const char *const BackgroundNames[] = {"Luchtfotos", "Historische_tijdreis_2022", "AHN (0.5m)", "Topografie"};

const char AerialService[] = "hwh/luchtfotorgb/wms/v1_0";
const char AerialLayer[] = "Actueel_orthoHR";
const char ElevationService[] = "rws/ahn/wcs/v1_0";
const char ElevationCoverage[] = "dtm_05m";
const char TopographyService[] = "Historische_tijdreis_2022";

// The constants here are UTF-8 byte strings; this turns them into QString.
QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds the aerial photo as a WMS layer at the services' aerial address. The empty styles
// parameter asks for the service's default style, and the caller checks whether the layer is
// valid.
QgsRasterLayer *AerialLayer_(const TBackgroundServices &services)
{
    QgsDataSourceUri uri;
    uri.setParam(QStringLiteral("url"), services.AerialUrl());
    uri.setParam(QStringLiteral("layers"), Text(AerialLayer));
    uri.setParam(QStringLiteral("styles"), QString());
    uri.setParam(QStringLiteral("format"), QStringLiteral("image/jpeg"));
    uri.setParam(QStringLiteral("crs"), Text(RdNew));
    uri.setParam(QStringLiteral("dpiMode"), QStringLiteral("7"));
    uri.setParam(QStringLiteral("contextualWMSLegend"), QStringLiteral("0"));
    return new QgsRasterLayer(QString::fromUtf8(uri.encodedUri()), Text(AerialLayerName), QStringLiteral("wms"));
}

// Builds the elevation grid as a WCS coverage layer; it is drawn in colour only after
// ColourElevationLayer gives it a renderer.
QgsRasterLayer *ElevationLayer(const TBackgroundServices &services)
{
    QgsDataSourceUri uri;
    uri.setParam(QStringLiteral("url"), services.ElevationUrl());
    uri.setParam(QStringLiteral("identifier"), Text(ElevationCoverage));
    uri.setParam(QStringLiteral("crs"), Text(RdNew));
    return new QgsRasterLayer(QString::fromUtf8(uri.encodedUri()), Text(ElevationLayerName), QStringLiteral("wcs"));
}

// The tile service is read first: the layer needs the service's own tile format, style and tile
// matrix set, which the service may change.
QgsRasterLayer *TopographyLayer(TMapViewer &viewer, const TBackgroundServices &services)
{
    const QString capabilities = services.TopographyCapabilitiesUrl();
    TWmtsLayerChoice choice;
    // Any failure caught here is reported under the layer's display name and no layer is made. The
    // caller then only redraws, because the old background is already gone.
    try {
        TModHttpResponse http;
        http.SetTimeout(CapabilitiesTimeoutMs);
        if (!ReadWmtsCapabilities(http.Get(capabilities), Text(TopographyService), choice))
            throw EKorvalenError(QStringLiteral("de kaartdienst %1 beschrijft geen kaartlaag").arg(capabilities));
    } catch (const std::exception &e) {
        viewer.ReportServiceFailure(Text(TopographyLayerName), ErrorText(e));
        return nullptr;
    }
    QgsDataSourceUri uri;
    // The capabilities address itself serves as the layer's url; WebServiceAddress strips that
    // document name off again to give the service's address.
    uri.setParam(QStringLiteral("url"), capabilities);
    uri.setParam(QStringLiteral("layers"), choice.Layer);
    uri.setParam(QStringLiteral("styles"), choice.Style);
    uri.setParam(QStringLiteral("format"), choice.Format);
    uri.setParam(QStringLiteral("tileMatrixSet"), choice.TileMatrixSet);
    uri.setParam(QStringLiteral("crs"), Text(RdNew));
    uri.setParam(QStringLiteral("dpiMode"), QStringLiteral("7"));
    return new QgsRasterLayer(QString::fromUtf8(uri.encodedUri()), Text(TopographyLayerName), QStringLiteral("wms"));
}

// A rule, range or category without a symbol is shown white.
QColor SymbolColour(const QgsSymbol *symbol)
{
    return symbol ? symbol->color() : QColor(Qt::white);
}

// Only the text and the fill come from the renderer; Filter, the field bounds and the outline keep
// their defaults.
TLegendSection Section(const QString &text, const QgsSymbol *symbol)
{
    TLegendSection section;
    section.Text = text;
    section.Fill = SymbolColour(symbol);
    return section;
}

// Reads up to and including the element's end tag, so the parse loop never sees that EndElement;
// each caller therefore lowers depth itself straight after.
QString ChildText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

} // namespace

// --- services --------------------------------------------------------------------------------

TBackgroundServices TBackgroundServices::FromSettings()
{
    // InternetConnected is left empty, so AddBackgroundLayer falls back to the system check.
    TBackgroundServices services;
    services.GeodataUrl = TKorvalenSettings::GeodataUrl();
    services.TileUrl = TKorvalenSettings::TileUrl();
    services.TileOrganisation = TKorvalenSettings::TileOrganisation();
    return services;
}

QString TBackgroundServices::AerialUrl() const
{
    // Plain concatenation: the base address from the settings is joined to the service path with
    // no separator added.
    return GeodataUrl + Text(AerialService);
}

QString TBackgroundServices::ElevationUrl() const
{
    return GeodataUrl + Text(ElevationService);
}

QString TBackgroundServices::TopographyCapabilitiesUrl() const
{
    // Builds the address of the topography service's capabilities document from the tile host and
    // the organisation.
    return TileUrl + QStringLiteral("tiles/") + TileOrganisation + QStringLiteral("/arcgis/rest/services/")
           + Text(TopographyService) + QStringLiteral("/MapServer/WMTS/1.0.0/WMTSCapabilities.xml");
}

// --- layers ----------------------------------------------------------------------------------

QString WebServiceAddress(const QgsMapLayer &layer)
{
    // Only WMS and WCS layers have a service address; every other provider gives an empty string.
    const QString provider = layer.providerType();
    if (provider != QLatin1String("wms") && provider != QLatin1String("wcs"))
        return QString();
    QgsDataSourceUri uri;
    uri.setEncodedUri(layer.source());
    QString url = uri.param(QStringLiteral("url"));
    // Drops the query, so ".../wms?request=GetMap" becomes ".../wms". Without a '?', indexOf gives
    // -1 and left keeps the whole text.
    url = url.left(url.indexOf(QLatin1Char('?')));
    // A tile service's tiles lie beside its capabilities document, not below it.
    const QString capabilities = QStringLiteral("1.0.0/WMTSCapabilities.xml");
    // Example: ".../MapServer/WMTS/1.0.0/WMTSCapabilities.xml" becomes ".../MapServer/WMTS/".
    if (url.endsWith(capabilities))
        url.chop(capabilities.size());
    return url;
}

QgsVectorLayer *OpenShapefileLayer(const QString &file, const QString &name)
{
    // The provider would draw a damaged file as a smaller map without a word.
    CheckVectorReadable(file);
    // The caller owns the returned layer. An invalid layer is deleted here before the throw, so
    // nothing is left behind.
    auto *layer = new QgsVectorLayer(file, name, QStringLiteral("ogr"));
    if (!layer->isValid()) {
        delete layer;
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan niet worden geopend.").arg(file));
    }
    return layer;
}

void DeleteLayerIfPresent(TMapViewer &viewer, const QString &name)
{
    // Removal is asked for only when the project holds a layer of that name.
    if (viewer.Project()->mapLayersByName(name).isEmpty())
        return;
    viewer.RemoveLayersNamed(name);
}

QgsMapLayer *AddBackgroundLayer(TMapViewer &viewer, int kind, const TBackgroundServices &services)
{
    // An InternetConnected function, when set, replaces the system's connection check.
    const bool online = services.InternetConnected ? services.InternetConnected() : IsInternetConnected();
    if (!online) {
        ShowWarning(QStringLiteral("Er is geen internetconnectie; de kaartlaag kan niet worden getoond"));
        return nullptr;
    }
    // Every layer under any of these names is removed, including one the user added with that
    // name, so a new background never stacks on an old one.
    for (const char *name : BackgroundNames)
        DeleteLayerIfPresent(viewer, Text(name));

    QgsRasterLayer *layer = nullptr;
    switch (kind) {
    case bkAerial:
        layer = AerialLayer_(services);
        break;
    case bkElevation:
        layer = ElevationLayer(services);
        break;
    case bkTopography:
        layer = TopographyLayer(viewer, services);
        break;
    default:
        break;
    }
    // There is no layer for an unknown kind or a failed topography service (already reported). The
    // redraw shows the map without the background that was just removed.
    if (!layer) {
        viewer.Redraw();
        return nullptr;
    }
    if (!layer->isValid()) {
        // The service did not describe itself: the layer has nothing to draw. (The layer's own
        // error text is not asked for: with some tile services that crashes.)
        const QString name = layer->name();
        delete layer;
        viewer.ReportServiceFailure(name, QStringLiteral("de kaartdienst is niet bereikbaar of antwoordt niet zoals verwacht"));
        viewer.Redraw();
        return nullptr;
    }
    // The layer goes at the bottom, so the background lies under every other layer of the viewer.
    const QString id = viewer.AddLayer(layer, true, true);
    if (QgsLayerTreeLayer *node = viewer.Project()->layerTreeRoot()->findLayer(id))
        node->setExpanded(true);
    // This runs after adding, because ColourElevationLayer finds the layer by name in the viewer
    // and needs its legend node to be visible.
    if (kind == bkElevation)
        ColourElevationLayer(viewer);
    viewer.Redraw();
    return layer;
}

// --- wheel zoom and elevation ----------------------------------------------------------------

void FormMouseWheelUpDown(TMapViewer &viewer, const QPoint &globalPos, bool zoomOut, bool &handled)
{
    // Zooms about the cursor. handled is set whenever the cursor is over the canvas, even on an
    // empty map, so the wheel event is not passed on; outside the canvas nothing happens.
    QgsMapCanvas *canvas = viewer.Canvas();
    const QPoint local = canvas->viewport()->mapFromGlobal(globalPos);
    if (!canvas->viewport()->rect().contains(local))
        return;
    handled = true;
    if (viewer.IsEmpty())
        return;
    // Both steps change the view: frozen, the map is drawn once, at the end.
    canvas->freeze(true);
    // Takes the map point under the cursor before and after the zoom, then moves the centre by
    // their difference to put the first point back under the cursor. Example: p0.x is 1000 and
    // p1.x is 1200 after zooming, so centre.x drops by 200.
    const QgsPointXY p0 = canvas->getCoordinateTransform()->toMapCoordinates(local);
    canvas->zoomByFactor(zoomOut ? WheelStep : 1.0 / WheelStep);
    const QgsPointXY p1 = canvas->getCoordinateTransform()->toMapCoordinates(local);
    const QgsPointXY centre = canvas->center();
    canvas->setCenter(QgsPointXY(centre.x() + p0.x() - p1.x(), centre.y() + p0.y() - p1.y()));
    canvas->freeze(false);
    canvas->refresh();
}

// A ramp from blue at 0, through cyan, green and yellow at the quarter points, to red at 1.
QgsColorRamp *TemperatureRamp()
{
    QgsGradientStopsList stops;
    stops << QgsGradientStop(0.25, QColor(0, 255, 255)) << QgsGradientStop(0.5, QColor(0, 255, 0))
          << QgsGradientStop(0.75, QColor(255, 255, 0));
    return new QgsGradientColorRamp(QColor(0, 0, 255), QColor(255, 0, 0), false, stops);
}

void ColourElevationLayer(TMapViewer &viewer)
{
    auto *layer = qobject_cast<QgsRasterLayer *>(viewer.LayerNamed(Text(ElevationLayerName)));
    // Nothing happens without a valid elevation layer that has a provider, or while its legend
    // node is hidden.
    if (!layer || !layer->isValid() || !layer->dataProvider())
        return;
    QgsLayerTreeLayer *node = viewer.Project()->layerTreeRoot()->findLayer(layer);
    if (!node || !node->isVisible())
        return;
    const auto *current = dynamic_cast<const QgsSingleBandPseudoColorRenderer *>(layer->renderer());
    // A pseudo-colour renderer that already takes its range from the view is kept, so repeated
    // calls do not rebuild it.
    if (current && current->minMaxOrigin().extent() == QgsRasterMinMaxOrigin::UpdatedCanvas)
        return;
    // The heights are taken from what is in view each time the map is drawn, where the grid is
    // read anyway: asking a web service for them here would hold up the user interface.
    auto *renderer = new QgsSingleBandPseudoColorRenderer(layer->dataProvider(), 1);
    // Minimum and maximum of band 1 are estimated rather than computed exactly, from the part of
    // the grid in view.
    QgsRasterMinMaxOrigin origin;
    origin.setLimits(QgsRasterMinMaxOrigin::MinMax);
    origin.setExtent(QgsRasterMinMaxOrigin::UpdatedCanvas);
    origin.setStatAccuracy(QgsRasterMinMaxOrigin::Estimated);
    renderer->setMinMaxOrigin(origin);
    renderer->setClassificationMin(0);
    renderer->setClassificationMax(1);
    renderer->createShader(TemperatureRamp(), QgsColorRampShader::Interpolated, QgsColorRampShader::Continuous);
    layer->setRenderer(renderer);
    layer->triggerRepaint();
}

// --- legend images ---------------------------------------------------------------------------

bool LayerLegend(QgsVectorLayer &layer, TLegend &legend)
{
    // The legend is cleared first, so a renderer of any other kind leaves it empty and the result
    // is false.
    legend = TLegend();
    QgsFeatureRenderer *renderer = layer.renderer();
    if (auto *rules = dynamic_cast<QgsRuleBasedRenderer *>(renderer)) {
        // Only top-level rules become sections; rules nested under them are not read. An else rule
        // becomes the default section, and a later one replaces an earlier one.
        for (QgsRuleBasedRenderer::Rule *rule : rules->rootRule()->children()) {
            TLegendSection section = Section(rule->label(), rule->symbol());
            section.Filter = rule->filterExpression();
            // The default section has no legend text of its own; the editor's name for it is not one.
            if (rule->isElse() && section.Text == QString::fromUtf8(DefaultSectionLabel))
                section.Text.clear();
            if (rule->isElse())
                legend.Default = section;
            else
                legend.Sections << section;
        }
    } else if (auto *graduated = dynamic_cast<QgsGraduatedSymbolRenderer *>(renderer)) {
        // Graduated and categorized renderers have no else rule; their source symbol's colour
        // gives the default section its fill, with no text.
        legend.Default = Section(QString(), graduated->sourceSymbol());
        for (const QgsRendererRange &range : graduated->ranges())
            legend.Sections << Section(range.label(), range.symbol());
    } else if (auto *categorized = dynamic_cast<QgsCategorizedSymbolRenderer *>(renderer)) {
        legend.Default = Section(QString(), categorized->sourceSymbol());
        for (const QgsRendererCategory &category : categorized->categories())
            legend.Sections << Section(category.label(), category.symbol());
    }
    // Returns true only with at least one section; the default section alone does not count.
    return !legend.Sections.isEmpty();
}

bool LayerLegendBitmap(QgsVectorLayer *layer, const QString &title, QImage &image)
{
    TLegend legend;
    // A missing layer, or a legend without sections, only shows the warning; image is left as it
    // was.
    if (!layer || !LayerLegend(*layer, legend)) {
        ShowWarning(QStringLiteral("Not yet implemented for automatic rendered vector layer"));
        return false;
    }
    image = LegendBitmap(title, legend);
    return true;
}

bool SaveLayerLegendBitmap(QgsVectorLayer *layer, const QString &title, const QString &fileName)
{
    QImage image;
    if (!LayerLegendBitmap(layer, title, image))
        return false;
    // An empty file name puts the picture on the clipboard instead of writing a file.
    if (fileName.isEmpty()) {
        QGuiApplication::clipboard()->setImage(image);
        return true;
    }
    // A bitmap unless the name asks for another picture format; written beside the target and
    // renamed into place.
    QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        format = "bmp";
    // The image is encoded in memory first, so a format that fails to encode leaves any existing
    // file untouched.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    if (!image.save(&encoded, format.constData())) {
        ShowError(QStringLiteral("Het bestand '%1' kan niet worden geschreven.").arg(fileName));
        return false;
    }
    try {
        // Write errors arrive as EKorvalenError; they are shown and the function returns false.
        TSafeSave::SaveBytes(fileName, encoded.data());
    } catch (const EKorvalenError &e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

TBackgroundMenu MakeBackgroundMenu(QWidget *parent, const QString &aerialName, const QString &elevationName,
                                   const QString &topographyName, const std::function<void(int kind)> &add)
{
    TBackgroundMenu menu;
    // The menu belongs to parent; the action pointers are stored in the returned struct.
    menu.Menu = new QMenu(parent);
    menu.Menu->setObjectName(QStringLiteral("PopupMenuOndergrond"));
    const std::tuple<QAction **, const char *, QString, int> items[] = {
        {&menu.Aerial, "Luchtfoto's", aerialName, bkAerial},
        {&menu.Elevation, "AHN", elevationName, bkElevation},
        {&menu.Topography, "Top25", topographyName, bkTopography}};
    for (const auto &[action, caption, name, kind] : items) {
        *action = menu.Menu->addAction(QString::fromUtf8(caption));
        (*action)->setObjectName(name);
        // Each action calls add with its kind. The init-capture is needed because a C++17 lambda
        // cannot capture a structured binding. add is copied into the lambda, so it outlives this
        // call.
        QObject::connect(*action, &QAction::triggered, menu.Menu, [add, kind = kind] { add(kind); });
    }
    return menu;
}

// --- tile-service capabilities ---------------------------------------------------------------

bool ReadWmtsCapabilities(const QByteArray &xml, const QString &preferredLayer, TWmtsLayerChoice &choice)
{
    // Tracks element depth so that only Layer elements directly under the first Contents are read.
    // From each it takes the identifier, format, first style identifier and first tile matrix set,
    // and layers without an identifier are dropped. When the reader meets an error atEnd becomes
    // true, so the layers read up to that point are used.
    choice = TWmtsLayerChoice();
    QList<TWmtsLayerChoice> layers;
    QXmlStreamReader reader(xml);
    int depth = 0, layerDepth = -1, contentsDepth = -1;
    TWmtsLayerChoice current;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringRef name = reader.name();
            if (name == QLatin1String("Contents") && contentsDepth < 0) {
                contentsDepth = depth;
            } else if (name == QLatin1String("Layer") && contentsDepth >= 0 && depth == contentsDepth + 1) {
                layerDepth = depth;
                current = TWmtsLayerChoice();
            } else if (layerDepth >= 0 && depth == layerDepth + 1) {
                if (name == QLatin1String("Identifier")) {
                    current.Layer = ChildText(reader);
                    --depth;
                } else if (name == QLatin1String("Format") && current.Format.isEmpty()) {
                    current.Format = ChildText(reader);
                    --depth;
                } else if (name == QLatin1String("ResourceURL")
                           && reader.attributes().value(QLatin1String("resourceType")) == QLatin1String("tile")) {
                    // Tiles are fetched by their address template, which names its own format.
                    current.Format = reader.attributes().value(QLatin1String("format")).toString();
                }
            } else if (layerDepth >= 0 && depth == layerDepth + 2 && name == QLatin1String("Identifier")
                       && current.Style.isEmpty()) {
                // The first style's identifier (the one in TileMatrixSetLink is named otherwise).
                current.Style = ChildText(reader);
                --depth;
            } else if (layerDepth >= 0 && depth == layerDepth + 2 && name == QLatin1String("TileMatrixSet")
                       && current.TileMatrixSet.isEmpty()) {
                current.TileMatrixSet = ChildText(reader);
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // A closing Layer is kept only when it had an identifier. Depth is lowered after this
            // check because it still counts the closing element.
            if (depth == layerDepth) {
                if (!current.Layer.isEmpty())
                    layers << current;
                layerDepth = -1;
            } else if (depth == contentsDepth) {
                contentsDepth = -1;
            }
            --depth;
        }
    }
    if (layers.isEmpty())
        return false;
    // Takes the first layer unless one has the preferred identifier; if several do, the last of
    // them is chosen.
    choice = layers.first();
    for (const TWmtsLayerChoice &layer : layers)
        if (layer.Layer == preferredLayer)
            choice = layer;
    // A layer without a style identifier gets "default".
    if (choice.Style.isEmpty())
        choice.Style = QStringLiteral("default");
    return true;
}
