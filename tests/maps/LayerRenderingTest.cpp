// Editing how a layer is drawn, from a double-click in a map's legend: the GIS library's own
// editors open for a vector layer the user added and for a grid, modal and without the library's
// application object; a colour chosen there is the colour the map is drawn in, cancelling changes
// nothing, and an editor whose layer goes while it is open closes.

#include "LayerStyleDialog.h"
#include "ValueMapProject.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTest>
#include <QTimer>

#include <gdal.h>

#include <qgscolorbutton.h>
#include <qgslayertree.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>
#include <qgsrasterlayer.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <functional>

using namespace MapsFixture;

namespace {

// Hands the editor to `handle` once it runs modally; whatever the handler does, the editor is
// closed afterwards, so that a failing check never leaves the test waiting for a user.
void WhenEditorOpens(const std::function<void(QDialog &)> &handle, int attemptsLeft = 200)
{
    QTimer::singleShot(10, [handle, attemptsLeft] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QString::fromLatin1(LayerRenderingDialogName)) {
            if (attemptsLeft > 0)
                WhenEditorOpens(handle, attemptsLeft - 1);
            else
                ADD_FAILURE() << "the editor did not open";
            return;
        }
        handle(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the handler left the editor open";
            dialog->reject();
        }
    });
}

void DoubleClickInLegend(TMapViewer &viewer, QgsMapLayer *layer)
{
    QgsLayerTreeView *legend = viewer.Legend();
    const QModelIndex index = legend->node2index(viewer.Project()->layerTreeRoot()->findLayer(layer));
    ASSERT_TRUE(index.isValid());
    const QPoint at = legend->visualRect(index).center();
    // As the mouse does it: a click, and a second one that makes it a double-click.
    QTest::mouseClick(legend->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(legend->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QAbstractButton *DialogButton(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>())
        if (QAbstractButton *button = box->button(which); button && button->isVisible())
            return button;
    return nullptr;
}

// A grid of one value over the squares, in the map's coordinates.
QString WriteGrid(const QString &path)
{
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH grid = GDALCreate(driver, path.toUtf8().constData(), 10, 10, 1, GDT_Byte, nullptr);
    double transform[6] = {X0, 10, 0, Y0 + 100, 0, -10};
    GDALSetGeoTransform(grid, transform);
    GDALSetProjection(grid, "EPSG:28992");
    GDALFillRaster(GDALGetRasterBand(grid, 1), 7, 0);
    GDALClose(grid);
    return path;
}

} // namespace

TEST(LayerRendering, AColourChosenInTheEditorIsTheColourOfTheMap)
{
    TValueMapProject p;
    p.ShowPage();
    // A shapefile of the user's, over the gap between squares 1 and 2.
    const QString file = p.Dir.filePath(QStringLiteral("eigen.shp"));
    WriteSquares(file, {{QStringLiteral("9"), X0 + 100, Y0, 50}});
    p.Ui.FileAnswers = {file};
    p.Page->actGISAddLayer->trigger();
    auto *added = qobject_cast<QgsVectorLayer *>(p.Page->Viewer().LayerNamed(QStringLiteral("eigen")));
    ASSERT_TRUE(added);
    const QColor chosen(255, 0, 255);

    // Cancelled: the layer is drawn as before.
    const QColor before = Render(p.Page->Viewer()).At(X0 + 125, Y0 + 25);
    bool opened = false;
    WhenEditorOpens([&](QDialog &dialog) {
        opened = true;
        for (QgsColorButton *button : dialog.findChildren<QgsColorButton *>())
            if (button->isVisible())
                button->setColor(chosen);
        ASSERT_TRUE(DialogButton(dialog, QDialogButtonBox::Cancel));
        DialogButton(dialog, QDialogButtonBox::Cancel)->click();
    });
    DoubleClickInLegend(p.Page->Viewer(), added);
    EXPECT_TRUE(opened);
    EXPECT_EQ(Render(p.Page->Viewer()).At(X0 + 125, Y0 + 25), before);

    // Accepted: the map shows the colour.
    opened = false;
    WhenEditorOpens([&](QDialog &dialog) {
        opened = true;
        EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("eigen")));
        int buttons = 0;
        for (QgsColorButton *button : dialog.findChildren<QgsColorButton *>())
            if (button->isVisible()) {
                button->setColor(chosen);
                ++buttons;
            }
        EXPECT_GE(buttons, 1);
        ASSERT_TRUE(DialogButton(dialog, QDialogButtonBox::Ok));
        DialogButton(dialog, QDialogButtonBox::Ok)->click();
    });
    DoubleClickInLegend(p.Page->Viewer(), added);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(Near(Render(p.Page->Viewer()).At(X0 + 125, Y0 + 25), chosen))
        << Render(p.Page->Viewer()).At(X0 + 125, Y0 + 25).name().toStdString();
    // The value layer beside it is drawn as it was.
    EXPECT_TRUE(Near(Render(p.Page->Viewer()).At(X0 + 50, Y0 + 50), Blue));
}

TEST(LayerRendering, AGridOpensTheLibrarysRasterEditor)
{
    TValueMapProject p;
    p.ShowPage();
    auto *grid = new QgsRasterLayer(WriteGrid(p.Dir.filePath(QStringLiteral("hoogte.tif"))), QStringLiteral("hoogte"));
    ASSERT_TRUE(grid->isValid());
    p.Page->Viewer().AddLayer(grid, true, true);
    bool opened = false;
    WhenEditorOpens([&](QDialog &dialog) {
        opened = true;
        EXPECT_TRUE(dialog.windowTitle().contains(QStringLiteral("hoogte")));
        dialog.reject();
    });
    DoubleClickInLegend(p.Page->Viewer(), grid);
    EXPECT_TRUE(opened);
}

TEST(LayerRendering, TheEditorClosesWhenItsLayerGoes)
{
    TValueMapProject p;
    p.ShowPage();
    QgsVectorLayer *value = p.Layer(0);
    bool opened = false;
    WhenEditorOpens([&](QDialog &dialog) {
        opened = true;
        // A rebuild of the map takes the layer away while the editor is open.
        p.Page->ShowMap(true);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_FALSE(p.Page->Viewer().EditLayerRendering(value));
    EXPECT_TRUE(opened);

    // A layer that cannot be read has nothing to edit: said so, by name.
    QgsVectorLayer missing(p.Dir.filePath(QStringLiteral("weg.shp")), QStringLiteral("weg"), QStringLiteral("ogr"));
    EXPECT_FALSE(p.Page->Viewer().EditLayerRendering(&missing));
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("error"), QStringLiteral("De opmaak van kaartlaag 'weg' kan niet worden "
                                                                 "bewerkt: de kaartlaag kan niet worden gelezen")));
}
