// The attribute window's "Zoom to" on layers the user adds in other coordinate systems than the
// map's: the polygon is shown where it lies on the map, in the middle of a view twice its size,
// beside the window (which stays on top) rather than under it.

#include "KorvalenMapDataForm.h"
#include "ValueMapProject.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

#include <qgscoordinatereferencesystem.h>
#include <qgscoordinatetransform.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>

#include <gtest/gtest.h>

using namespace MapsFixture;

namespace {

// Where a point of a system lies on the map (RD New).
QgsPointXY OnTheMap(int epsg, const QgsPointXY &point)
{
    const QgsCoordinateTransform transform(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:%1").arg(epsg)),
                                           QgsCoordinateReferenceSystem(QStringLiteral("EPSG:%1").arg(RdNewEpsg)),
                                           QgsProject::instance()->transformContext());
    return transform.transform(point);
}

} // namespace

TEST(MapDataForm, ZoomToShowsThePolygonWhereItLiesOnTheMap)
{
    struct TCase
    {
        const char *Name;
        int Epsg;
        double X, Y, Size; // the square in the layer's own coordinates
        bool OffTheEarth;  // no place on the map: the error, and the view stays
    };
    // Near the value map's squares: in the map's own metres, and a square of a thousandth of a
    // degree (about 68 by 111 m) in the degrees of a GPS; and degrees that are no place on earth.
    const TCase cases[] = {{"RD New", RdNewEpsg, X0 + 300, Y0 + 400, 100, false},
                           {"WGS84", 4326, 5.39, 52.16, 0.001, false},
                           {"beyond the pole", 4326, 5.39, 95.0, 0.001, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TValueMapProject p;
        p.ShowPage();
        const QString file = p.Dir.filePath(QStringLiteral("toegevoegd.shp"));
        WriteSquares(file, {{QStringLiteral("7"), c.X, c.Y, c.Size}}, QStringLiteral("ElmID"), c.Epsg);
        p.Ui.FileAnswers = {file};
        p.Page->actGISAddLayer->trigger();
        QgsMapLayer *added = p.Page->Viewer().LayerNamed(QStringLiteral("toegevoegd"));
        ASSERT_TRUE(added);
        p.Page->Viewer().SetActiveLayer(added);
        p.Page->ShowAttributes();
        TformKorvalenMapData *form = TformKorvalenMapData::Find(&p.Window);
        ASSERT_TRUE(form);
        form->DBGrid->selectRow(0);
        const QgsRectangle before = p.Page->Viewer().Extent();
        form->btnSearch->click();
        if (c.OffTheEarth) {
            ASSERT_EQ(p.Ui.Count(QStringLiteral("error")), 1);
            EXPECT_TRUE(p.Ui.Calls.back().Text.startsWith(
                QStringLiteral("De ligging van kaartlaag 'toegevoegd' kan niet worden omgerekend van EPSG:4326 naar "
                               "EPSG:28992 (")))
                << p.Ui.Calls.back().Text.toStdString();
            EXPECT_EQ(p.Page->Viewer().Extent().toString(), before.toString());
            EXPECT_FALSE(p.Page->Viewer().Canvas()->isFrozen());
            continue;
        }

        const QgsPointXY lower = OnTheMap(c.Epsg, QgsPointXY(c.X, c.Y));
        const QgsPointXY upper = OnTheMap(c.Epsg, QgsPointXY(c.X + c.Size, c.Y + c.Size));
        const QgsRectangle square(lower, upper);
        QgsMapCanvas *canvas = p.Page->Viewer().Canvas();
        EXPECT_GE(canvas->extent().width(), 2 * square.width() - 1);
        EXPECT_GE(canvas->extent().height(), 2 * square.height() - 1);
        EXPECT_LT(canvas->extent().width(), 20 * std::max(square.width(), square.height()));
        // On the map, in sight: not under the window, which stays on top of the map.
        const QPoint corner1 = canvas->mapToGlobal(Pixel(canvas, square.xMinimum(), square.yMaximum()));
        const QPoint corner2 = canvas->mapToGlobal(Pixel(canvas, square.xMaximum(), square.yMinimum()));
        const QRect shown = QRect(corner1, corner2).normalized();
        const QRect map(canvas->viewport()->mapToGlobal(QPoint(0, 0)), canvas->viewport()->size());
        EXPECT_TRUE(map.contains(shown));
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(shown.intersects(form->frameGeometry()));
        EXPECT_EQ(qobject_cast<QgsVectorLayer *>(added)->selectedFeatureCount(), 1);
        EXPECT_EQ(p.Ui.Count(QStringLiteral("error")), 0);
        form->close();
    }
}
