// The map page's tools on a value map shown offscreen: the wheel zoom (the point under the
// cursor stays, only on the active page, nothing outside the viewer, never the canvas's own),
// "Uitzoomen", the extents, the viewer modes, the information popup with its exact page, and
// when the actions are offered.

#include "KorvalenWebForm.h"
#include "MapElementInfo.h"
#include "MapToolInfo.h"
#include "MyGisFunctions.h"
#include "ValueMapProject.h"

#include <QAction>
#include <QActionGroup>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <qgslayertree.h>
#include <qgslayertreemodel.h>
#include <qgslayertreemodellegendnode.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsmaptopixel.h>
#include <qgsmaptoolzoom.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace MapsFixture;

namespace {

QgsPointXY MapPointAt(QgsMapCanvas *canvas, const QPoint &pixel)
{
    return canvas->getCoordinateTransform()->toMapCoordinates(pixel);
}

void Wheel(QgsMapCanvas *canvas, const QPoint &pixel, int delta)
{
    QWheelEvent event(QPointF(pixel), QPointF(canvas->viewport()->mapToGlobal(pixel)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas->viewport(), &event);
}

} // namespace

TEST(MapTools, WheelZoomKeepsThePointUnderTheCursor)
{
    TValueMapProject p;
    p.ShowPage();
    QgsMapCanvas *canvas = p.Page->Viewer().Canvas();
    ASSERT_GT(canvas->viewport()->width(), 200);
    const QPoint cursor(150, 60);
    const QgsPointXY under = MapPointAt(canvas, cursor);
    const double start = canvas->mapUnitsPerPixel();

    struct TCase
    {
        int Delta;
        double Factor; // map units per pixel after the turn, relative to the start
    };
    // Away from the user (positive) zooms out, towards the user back in.
    for (const TCase &c : {TCase{120, 1.5}, TCase{-120, 1.0}, TCase{-120, 1.0 / 1.5}}) {
        Wheel(canvas, cursor, c.Delta);
        EXPECT_NEAR(canvas->mapUnitsPerPixel(), start * c.Factor, start * 1e-6) << c.Delta;
        const QgsPointXY now = MapPointAt(canvas, cursor);
        EXPECT_LT(std::hypot(now.x() - under.x(), now.y() - under.y()), canvas->mapUnitsPerPixel())
            << "the map point under the cursor stays there";
    }

    // Outside the viewer the turn is not handled and changes nothing.
    const QgsRectangle before = canvas->extent();
    bool handled = false;
    FormMouseWheelUpDown(p.Page->Viewer(), canvas->viewport()->mapToGlobal(QPoint(-5, 10)), true, handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(canvas->extent() == before);
    handled = false;
    FormMouseWheelUpDown(p.Page->Viewer(), canvas->viewport()->mapToGlobal(cursor), true, handled);
    EXPECT_TRUE(handled);
    // The canvas fits the extent to its pixels, so it may come back a few units in the last
    // place away from the one asked for: what follows must leave it as it then is.
    canvas->setExtent(before);
    const QgsRectangle restored = canvas->extent();

    // Another page active: the turn changes nothing, and the canvas's own wheel zoom never acts.
    p.ActivePage = false;
    Wheel(canvas, cursor, 120);
    EXPECT_TRUE(canvas->extent() == restored);

    // An empty viewer takes the turn and does nothing.
    p.ActivePage = true;
    p.Page->RemoveAllLayers();
    handled = false;
    FormMouseWheelUpDown(p.Page->Viewer(), canvas->viewport()->mapToGlobal(cursor), true, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(canvas->extent() == restored);
}

TEST(MapTools, ZoomOutExtentsAndModes)
{
    TValueMapProject p;
    p.ShowPage();
    TMapPage &page = *p.Page;
    QgsMapCanvas *canvas = page.Viewer().Canvas();

    // "Uitzoomen": twice the map units per pixel around the same centre.
    const double start = canvas->mapUnitsPerPixel();
    const QgsPointXY centre = canvas->center();
    page.actZoomOut->trigger();
    EXPECT_NEAR(canvas->mapUnitsPerPixel(), 2 * start, start * 1e-6);
    EXPECT_NEAR(canvas->center().x(), centre.x(), start);
    EXPECT_NEAR(canvas->center().y(), centre.y(), start);

    // The active layer's extent; without a selected layer nothing changes.
    page.Viewer().SetExtent(p.Square(1));
    page.actFullExtentLayer->trigger();
    EXPECT_TRUE(canvas->extent().contains(p.Layer(0)->extent()));
    page.Viewer().SetExtent(p.Square(1));
    const QgsRectangle zoomed = canvas->extent();
    page.Viewer().SetActiveLayer(nullptr);
    page.actFullExtentLayer->trigger();
    EXPECT_TRUE(canvas->extent() == zoomed);
    page.actFullExtent->trigger();
    EXPECT_TRUE(canvas->extent().contains(p.Layer(0)->extent()));

    // The three viewer modes exclude each other; zooming is the start mode.
    EXPECT_TRUE(page.actZoomIn->isChecked());
    EXPECT_TRUE(dynamic_cast<QgsMapToolZoom *>(canvas->mapTool()));
    page.actInfo->trigger();
    EXPECT_FALSE(page.actZoomIn->isChecked());
    EXPECT_TRUE(dynamic_cast<TMapToolInfo *>(canvas->mapTool()));
    page.actPan->trigger();
    EXPECT_FALSE(page.actInfo->isChecked());

    // The tool bar in its order, with the hints as the program has them.
    QStringList hints;
    for (const char *name : {"RzToolButton1", "RzToolButton8", "RzToolButton3", "RzToolButton2", "RzToolButton6",
                             "RzToolButton11", "RzToolButton7", "RzToolButton10", "RzToolButton16", "RzToolButton4",
                             "RzToolButton9", "RzToolButton5"}) {
        auto *button = page.ToolBar->findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        hints << button->toolTip();
    }
    EXPECT_EQ(hints, QStringList({"Inzoomen", "Uitzoomen", "Verschuiven", "Volledige bereik",
                                  "Volledig bereik actieve kaartlaag", "Toon info geometrie", "Kaartlaag toevoegem",
                                  "Actieve kaartlaag verwiijderen", "Toon attribuuttabel",
                                  "Kaart naar klembord kopi\u00ebren", "Kaartlaag opslaan als shapefile",
                                  "Luchtfoto''s toevoegen "}));
    QStringList backgrounds;
    for (QAction *item : page.PopupMenuOndergrond->actions())
        backgrounds << item->text();
    EXPECT_EQ(backgrounds, QStringList({"Luchtfoto's", "AHN", "Top25"}));
}

TEST(MapTools, ActionsFollowTheSelectedLayer)
{
    TValueMapProject p;
    TMapPage &page = *p.Page;
    page.UpdateActions();
    EXPECT_FALSE(page.actGISClipboardMap->isEnabled()) << "an empty map";
    EXPECT_FALSE(page.actGISRemoveLayer->isEnabled());
    EXPECT_TRUE(page.actGISAddLayer->isEnabled());

    page.ShowMap(true);
    // The legend lists the value layer's classes, not its default look.
    QgsLayerTreeLayer *node = page.Viewer().Project()->layerTreeRoot()->findLayer(p.Layer(0));
    QStringList classes;
    for (QgsLayerTreeModelLegendNode *entry : page.Viewer().Legend()->layerTreeModel()->layerLegendNodes(node))
        classes << entry->data(Qt::DisplayRole).toString();
    EXPECT_EQ(classes, QStringList({"0 - 4", "4 - 5", "5 - 14", "type zonder EIV"}));
    page.UpdateActions();
    for (QAction *action : {page.actGISClipboardMap, page.actGISCliboardLegend, page.actGISRemoveLayer,
                            page.actGISAttributes, page.actGISSaveToShapefile})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    page.Viewer().SetActiveLayer(nullptr);
    page.UpdateActions();
    EXPECT_TRUE(page.actGISClipboardMap->isEnabled());
    for (QAction *action : {page.actGISCliboardLegend, page.actGISRemoveLayer, page.actGISAttributes,
                            page.actGISSaveToShapefile})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

    // The legend's context menu in its order.
    QStringList menu;
    for (QAction *item : page.PopupMenuMapLegend->actions())
        menu << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(menu, QStringList({"Actieve kaartlaag verwiijderen", "Kaartlaag toevoegem", "-",
                                 "Kaartlaag opslaan als GIS-bestand", "-", "Attribuuttabel", "-",
                                 "Kaart naar klembord kopi\u00ebren", "Legenda naar klembord kopi\u00ebren"}));
}

TEST(MapTools, InformationPopup)
{
    TValueMapProject p;
    TProjectState &s = p.State;
    // Polygon 1 with three types: a code with hyphens, a type without a computed value, and
    // names that are not markup.
    auto element = [](const char *code, uint8_t cover, const char *dorn, const char *ned, const char *wet) {
        TMapElement e;
        e.LocType = QString::fromUtf8(code);
        e.CoverPerc = cover;
        e.DORNTypeCode = QString::fromUtf8(dorn);
        e.DORNTypeNameNED = QString::fromUtf8(ned);
        e.DornTypeNameWET = QString::fromUtf8(wet);
        return e;
    };
    s.FMapElements[1] = {element("A-1-b", 50, "16AA1", "Hoogveen <nat>", "Ericion tetralicis"),
                         element("A", 30, "", "", ""), element("Q", 20, "r&d", "", "")};
    s.FVegtypeIndicators[QStringLiteral("A-1-b")].ValueAvg.assign(6, 5.125f);
    s.FLocalTypes[QStringLiteral("A-1-b")] = QStringLiteral("Dop & heide");
    s.FLocalTypes[QStringLiteral("A")] = QStringLiteral("Grasland");
    p.ShowPage();
    TMapPage &page = *p.Page;
    QgsMapCanvas *canvas = page.Viewer().Canvas();
    page.actInfo->trigger();

    // Three pixels left of square 1: within the 5 pixels.
    const QgsRectangle square = p.Square(1);
    QPoint click = Pixel(canvas, square.xMinimum(), square.center().y()) - QPoint(3, 0);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(&p.Window);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral(" Kaart element 1"));
    const QString page1 = MapElementInfoHtml(s, 0, 1, 6.0);
    EXPECT_EQ(page1,
              QStringLiteral(
                  "<html><head><style>body {border:none;;margin:1;font-family:Arial;font-size:6pt;overflow-y:auto}"
                  "table {border-collapse:collapse;margin-bottom:1px}td, th{padding:4px; font-size:10pt}</style>"
                  "</head><body><table border=\"1\"><tr><td colspan=\"3\">Indicatiewaarde vlak</td>"
                  "<td colspan=\"4\">6.0</td></tr><tr><th colspan=\"2\" align=\"left\">Lokaal type</th><th>%</th>"
                  "<th></th><th colspan=\"3\" align=\"left\">Landelijke type</th></tr>"
                  "<tr><td>A&#8209;1&#8209;b</td><td>Dop &amp; heide</td><td>50</td><td>5.13</td><td>16AA1</td>"
                  "<td>Hoogveen &lt;nat&gt;</td><td>Ericion tetralicis</td></tr>"
                  "<tr><td>A</td><td>Grasland</td><td>30</td><td>6.00</td><td></td><td></td><td></td></tr>"
                  "<tr><td>Q</td><td></td><td>20</td><td>-</td><td>r&amp;d</td><td></td><td></td></tr>"
                  "</table></body></html>"));
    // The popup shows that page: the names as text, the codes unbroken.
    const QString text = popup->WB->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Dop & heide"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("A\u20111\u2011b"))) << text.toStdString();
    ASSERT_EQ(p.Layer(0)->selectedFeatureCount(), 1) << "the polygon shows selected";
    EXPECT_EQ(p.Layer(0)->selectedFeatures().first().attribute(QStringLiteral("ELMID")).toInt(), 1);

    // A polygon without map elements shows only its value; a click on nothing keeps the page
    // and clears the selection.
    EXPECT_EQ(MapElementInfoHtml(s, 0, 3, -9999).count(QStringLiteral("<tr>")), 1);
    const QString shown = popup->WB->toHtml();
    click = Pixel(canvas, square.xMaximum() + 25, square.center().y());
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_EQ(TformKorvalenWeb::Find(&p.Window), popup);
    EXPECT_EQ(popup->WB->toHtml(), shown);
    EXPECT_EQ(p.Layer(0)->selectedFeatureCount(), 0);
}

// An information popup left open follows the map when it is rebuilt for another site factor or
// another mode: the same polygon, selected again, with the value now on the map; with no map for
// the tab it closes rather than show a value the map does not.
TEST(MapTools, TheInformationPopupFollowsTheMapOrCloses)
{
    struct TCase
    {
        const char *Name;
        int Tab;            // the map tab after the change; -1: no map
        TCalcModus Mode;
        double Value;       // polygon 3's value on the new map; NaN: the popup closes
    };
    const TCase cases[] = {{"another site factor", 1, TCalcModus::Gemiddeld, 3.0},
                           {"mode Min", 0, TCalcModus::Min, 4.0},
                           {"mode Max", 0, TCalcModus::Max, 6.0},
                           {"no map on the tab", -1, TCalcModus::Gemiddeld, std::nan("")}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TValueMapProject p;
        TProjectState &s = p.State;
        // Polygon 3 of types A and B, half each: pH 6.0 and 4.0, trophic level 2.0 and 4.0.
        TMapElement a, b;
        a.LocType = QStringLiteral("A");
        b.LocType = QStringLiteral("B");
        a.CoverPerc = b.CoverPerc = 50;
        s.FMapElements[3] = {a, b};
        s.FVegtypeIndicators[QStringLiteral("A")].ValueAvg[1] = 2.0f;
        s.FVegtypeIndicators[QStringLiteral("B")].ValueAvg[1] = 4.0f;
        p.ShowPage();
        TMapPage &page = *p.Page;
        QgsMapCanvas *canvas = page.Viewer().Canvas();
        page.actInfo->trigger();
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Pixel(canvas, p.Square(3).center().x(), p.Square(3).center().y()));
        QPointer<TformKorvalenWeb> popup = TformKorvalenWeb::Find(&p.Window);
        ASSERT_TRUE(popup);
        const QString before = popup->WB->toPlainText();
        EXPECT_EQ(before, PlainText(MapElementInfoHtml(s, 0, 3, 5.0)));

        p.Tab = c.Tab;
        if (c.Mode != TCalcModus::Gemiddeld) {
            page.grpCalcModusButtons->button(int(c.Mode))->click();
        } else {
            // What the window does when the user picks another map tab.
            page.ShowMap(true);
            page.RefreshMapElementInfo();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (std::isnan(c.Value)) {
            EXPECT_FALSE(popup);
            continue;
        }
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->windowTitle(), QStringLiteral(" Kaart element 3"));
        EXPECT_EQ(popup->WB->toPlainText(), PlainText(MapElementInfoHtml(s, c.Tab, 3, c.Value)));
        EXPECT_NE(popup->WB->toPlainText(), before);
        ASSERT_EQ(p.Layer(0)->selectedFeatureCount(), 1) << "the polygon shows selected again";
        EXPECT_EQ(p.Layer(0)->selectedFeatures().first().attribute(QStringLiteral("ELMID")).toInt(), 3);
        EXPECT_EQ(p.Ui.Count(QStringLiteral("error")), 0);
    }
}

TEST(MapTools, PopupValueFormats)
{
    TProjectState terrestrial, aquatic;
    terrestrial.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    aquatic.FEcoParams.Load(TEcoSystem::esAquatisch);
    struct TCase
    {
        const TProjectState *State;
        int Factor;
        double Value;
        const char *Text;
    };
    const TCase cases[] = {
        {&terrestrial, 2, 35.6, "36 (cm t.o.v. maaiveld)"},  // GVG
        {&terrestrial, 3, -9999, "-9999 (cm t.o.v. maaiveld)"}, // GLG without value
        {&terrestrial, 0, 5.25, "5.3"},
        {&terrestrial, 4, -9999, "-9999.0"},
        {&aquatic, 2, 35.6, "35.6"}, // no unit in aquatic projects
    };
    for (const TCase &c : cases)
        EXPECT_EQ(PolygonValueText(*c.State, c.Factor, c.Value), QString::fromUtf8(c.Text)) << c.Text;
}
