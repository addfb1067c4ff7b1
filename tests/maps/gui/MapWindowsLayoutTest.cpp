// The map windows as they open, read as a user reads them: every button and label at least as
// wide as its text needs, every caption of a legend, a list or the attribute pane whole (not cut
// at the pane's edge and not shortened with "..."), and every window within the screen, popups
// beside the point that was clicked. The legends are the ones the program ships, whose longest
// captions ("< 0 (water boven maaiveld)") were cut before.

#include "KorvalenCompareMaps.h"
#include "KorvalenMapDataForm.h"
#include "KorvalenSelectionLegendPosition.h"
#include "KorvalenWebForm.h"
#include "QvxFixture.h"
#include "ValueMapProject.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeView>

#include <qgslegendsymbolitem.h>
#include <qgsmapcanvas.h>
#include <qgsmaptopixel.h>
#include <qgsrenderer.h>
#include <qgssymbol.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

using namespace MapsFixture;

namespace {

std::string Describe(const QWidget *w, const QString &text)
{
    return (w->metaObject()->className() + QStringLiteral(" '") + w->objectName() + QStringLiteral("' \"") + text
            + QLatin1Char('"'))
        .toStdString();
}

// The legends the program ships, in the folder "Legenda" of a program folder.
void CopyShippedLegends(const QString &appDir)
{
    QDir().mkpath(appDir + QStringLiteral("Legenda"));
    QDirIterator it(QStringLiteral(KORVALEN_SOURCE_DIR "/legenda"), {QStringLiteral("*.avl")});
    while (it.hasNext()) {
        const QString file = it.next();
        QFile::remove(appDir + QStringLiteral("Legenda/") + it.fileName());
        ASSERT_TRUE(QFile::copy(file, appDir + QStringLiteral("Legenda/") + it.fileName()));
    }
}

// Lets the windows follow what they show: the panes widen once the event loop has run.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Each row of the view, and the rows under an open entry of a tree.
void VisitRows(const QAbstractItemView &view, const QModelIndex &parent, const std::function<void(const QModelIndex &)> &visit)
{
    const QAbstractItemModel *model = view.model();
    const auto *tree = qobject_cast<const QTreeView *>(&view);
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        visit(index);
        if (tree && tree->isExpanded(index))
            VisitRows(view, index, visit);
    }
}

// Every visible control of the window reads whole.
void ExpectReadable(const QWidget &window)
{
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << Describe(button, button->text());
    }
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << Describe(label, label->text());
        else
            EXPECT_GE(label->width(), label->sizeHint().width()) << Describe(label, label->text());
    }
    for (const QAbstractItemView *view : window.findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || qobject_cast<const QComboBox *>(view->parentWidget()))
            continue;
        EXPECT_EQ(view->textElideMode(), Qt::ElideNone) << Describe(view, QString());
        if (const auto *table = qobject_cast<const QTableView *>(view)) {
            // A table scrolls sideways through its columns; each column is as wide as its cells,
            // unless the cells wrap between words.
            if (table->wordWrap())
                continue;
            const QAbstractItemModel *model = table->model();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    EXPECT_GE(table->columnWidth(column), view->sizeHintForIndex(index).width())
                        << Describe(view, index.data().toString());
                }
            continue;
        }
        // A legend or a list shows each caption whole, without scrolling.
        VisitRows(*view, QModelIndex(), [view](const QModelIndex &index) {
            const QRect rect = view->visualRect(index);
            const int needed = view->sizeHintForIndex(index).width();
            EXPECT_LE(rect.left() + needed, view->viewport()->width())
                << Describe(view, index.data().toString()) << ": needs " << needed << " from " << rect.left();
        });
    }
}

void ExpectOnScreen(const QWidget &window)
{
    const QRect area = TWindowPlacement::AvailableArea(&window);
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << Describe(&window, window.windowTitle()) << " at " << window.frameGeometry().x() << ","
        << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x" << window.frameGeometry().height()
        << " on " << area.width() << "x" << area.height();
}

} // namespace

// The map page with the groundwater map: its legend has the longest class captions, and a type
// without a value has a long name.
TEST(MapWindowsLayout, MapPageLegendListPopupAndAttributeWindowReadWhole)
{
    TValueMapProject p;
    CopyShippedLegends(p.Dir.filePath(QStringLiteral("prog/")));
    p.Tab = 2; // GVG
    for (auto &[key, elements] : p.State.FMapElements)
        for (TMapElement &element : elements) {
            element.LocTypeName = QStringLiteral("Kweldergrasland met Zeekraal");
            if (element.LocType == QStringLiteral("A"))
                p.State.FVegtypeIndicators[QStringLiteral("A")].ValueAvg[2] = -5; // water above the surface
        }
    // The main window's size when it first opens.
    p.Window.resize(1200, 800);
    p.ShowPage();
    Settle();
    ASSERT_GE(p.Page->lstTypesWithoutEIV->count(), 1);
    {
        SCOPED_TRACE("map page");
        ExpectReadable(p.Window);
    }

    // The information popup, next to the clicked polygon.
    p.Page->actInfo->trigger();
    const QPoint click = Pixel(p.Page->Viewer(), X0 + 4 * 150 + 50, Y0 + 50); // square 5: A and X
    p.Page->ShowMapElementInfo(click.x(), click.y());
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(&p.Window);
    ASSERT_TRUE(popup);
    Settle();
    {
        SCOPED_TRACE("information popup");
        ExpectOnScreen(*popup);
        EXPECT_FALSE(popup->frameGeometry().contains(p.Page->Viewer().Canvas()->mapToGlobal(click)));
        EXPECT_EQ(popup->WB->horizontalScrollBar()->maximum(), 0) << "the table fits without scrolling sideways";
        // As wide as its content and no wider: a short page after a long one narrows it.
        const int wide = popup->width();
        popup->SetHTML(QStringLiteral("<table border=\"1\"><tr><td>kort</td></tr></table>"));
        EXPECT_LT(popup->width(), wide / 2);
        EXPECT_EQ(popup->WB->horizontalScrollBar()->maximum(), 0);
        p.Page->ShowMapElementInfo(click.x(), click.y());
        EXPECT_EQ(popup->width(), wide) << "the same page, the same width";
    }

    // The attribute window, in the middle of the window it belongs to.
    p.Page->Viewer().SetActiveLayer(p.Layer(0));
    p.Page->ShowAttributes();
    TformKorvalenMapData *data = TformKorvalenMapData::Find(&p.Window);
    ASSERT_TRUE(data);
    Settle();
    SCOPED_TRACE("attribute window");
    ExpectOnScreen(*data);
    ExpectReadable(*data);
    const QRect owner = p.Window.frameGeometry().intersected(TWindowPlacement::AvailableArea(&p.Window));
    EXPECT_TRUE(owner.contains(data->frameGeometry().center()));
    data->close();
    popup->close();
}

// The side panes fit what they show both ways: the list of types without a value, long while no
// type has a value yet, gives its room back to the map once it is empty, keeping its heading
// whole, and takes it again when it fills; the map, wider or narrower, shows the same place at
// the same scale throughout.
TEST(MapWindowsLayout, TheTypesPaneFollowsItsListAndTheMapKeepsItsView)
{
    TValueMapProject p;
    for (auto &[key, elements] : p.State.FMapElements)
        for (TMapElement &element : elements)
            element.LocTypeName = QStringLiteral("Kweldergrasland met Zeekraal en Gewone zoutmelde");
    // Before the iterations no type has a value; after them every type has one.
    auto values = p.State.FVegtypeIndicators;
    values[QStringLiteral("X")].ValueAvg.assign(6, 5.5f);
    p.State.FVegtypeIndicators.clear();
    p.Window.resize(1200, 800);
    p.ShowPage();
    Settle();
    ASSERT_GE(p.Page->lstTypesWithoutEIV->count(), 3);
    const int wide = p.Page->SplitterMap->sizes().at(2);
    QgsMapCanvas &canvas = *p.Page->Viewer().Canvas();
    const int mapWidth = canvas.width();
    const QgsPointXY centre = canvas.center();
    const double perPixel = canvas.mapUnitsPerPixel();
    const QLabel *heading = p.Page->SplitterMap->widget(2)->findChild<QLabel *>();
    ASSERT_TRUE(heading);

    for (const bool iterated : {true, false}) {
        SCOPED_TRACE(iterated ? "every type with a value" : "no type with a value again");
        if (iterated)
            p.State.FVegtypeIndicators = values;
        else
            p.State.FVegtypeIndicators.clear();
        p.Page->ShowMap(true);
        Settle();
        const int pane = p.Page->SplitterMap->sizes().at(2);
        if (iterated) {
            ASSERT_EQ(p.Page->lstTypesWithoutEIV->count(), 0);
            EXPECT_LT(pane, wide - 100) << "the pane gives its room back";
            EXPECT_GE(pane, heading->sizeHint().width());
            ExpectReadable(p.Window);
        } else {
            EXPECT_EQ(pane, wide);
        }
        EXPECT_EQ(canvas.width(), mapWidth + wide - pane);
        EXPECT_NEAR(canvas.center().x(), centre.x(), 1e-6);
        EXPECT_NEAR(canvas.center().y(), centre.y(), 1e-6);
        EXPECT_NEAR(canvas.mapUnitsPerPixel(), perPixel, perPixel * 1e-9);
    }
}

class TCompareWindowsLayout : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppDir = Dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        CopyShippedLegends(AppDir);
        using namespace QvxFixture;
        const QString name = QStringLiteral("Kweldergrasland met Zeekraal en Gewone zoutmelde");
        TQvxPolygon a = Square(X0, Y0, 100, {{5.2, 3.0, -5, 80, MissingValue, 1}}, QStringLiteral("A"));
        TQvxPolygon b = Square(X0, Y0, 100, {{6.1, 4.0, 20, 80, 2, MissingValue}}, QStringLiteral("B"));
        a.LocTypeName = b.LocTypeName = a.LanTypeName = b.LanTypeName = name;
        Files = QStringList{Dir.filePath(QStringLiteral("links.shp")), Dir.filePath(QStringLiteral("rechts.shp"))};
        WriteQvx(Files[0], {a});
        WriteQvx(Files[1], {b});
        Owner.setGeometry(QRect(QPoint(0, 0), TWindowPlacement::AvailableArea(&Owner).size()));
        Host.Window = &Owner;
        Host.ApplicationPath = AppDir;
        Host.ShapefilesForComparison = &Files;
    }

    void TearDown() override
    {
        for (QWidget *form : Owner.findChildren<TformKorvalenCompareMaps *>())
            delete form;
    }

    // The window as it opens, within the screen; then at the size it opens with on a screen of
    // 1600 x 1000 (the test's screen is smaller).
    TformKorvalenCompareMaps *Open(TCompareModes mode)
    {
        auto *form = static_cast<TformKorvalenCompareMaps *>(KorvalenMaps().ShowCompareMaps(mode, Host));
        Settle();
        ExpectOnScreen(*form);
        form->resize(1100, 720);
        Settle();
        return form;
    }

    TMapsFixture Maps;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    QString AppDir;
    QStringList Files;
    QWidget Owner;
    TCompareHost Host;
};

TEST_F(TCompareWindowsLayout, DifferenceWindowReadsWholeAndOpensOnTheScreen)
{
    SCOPED_TRACE("difference window");
    TformKorvalenCompareMaps *form = Open(TCompareModes::cmCalculate);
    ExpectReadable(*form);
    // Copying before there is a map says why nothing was copied.
    form->RzToolButton4->trigger();
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"), QStringLiteral("Er is geen kaart om te kopiëren. Bereken eerst het "
                                                                 "verschil met \"Bereken verschil\".")));

    // The grid on the groundwater factor, a cell's attributes in the pane.
    form->cmxEIV->setCurrentIndex(2);
    form->actBerekenVerschil->trigger();
    ASSERT_TRUE(form->DifferenceLayer());
    Settle();
    form->RzToolButton11->trigger();
    QgsMapCanvas *canvas = form->Viewer().Canvas();
    const QPoint click = Pixel(form->Viewer(), X0 + 55, Y0 + 55);
    const QPoint onScreen = canvas->mapToGlobal(click);
    const QgsPointXY clicked = canvas->getCoordinateTransform()->toMapCoordinates(click);
    form->GISMouseDown(click);
    ASSERT_GT(form->GIS_ControlAttributes->rowCount(), 0);
    Settle();
    ExpectReadable(*form);
    // The clicked cell is marked in a colour of its own, and the pane that widened for it left the
    // map where it was: the point under the mouse is the point that was clicked.
    EXPECT_EQ(form->DifferenceLayer()->selectedFeatureCount(), 1);
    const TRendered drawn = Render(form->Viewer(), canvas->size());
    const QColor mark = drawn.Image.pixelColor(drawn.Settings.mapToPixel().transform(clicked).toQPointF().toPoint());
    for (const QgsLegendSymbolItem &item : form->DifferenceLayer()->renderer()->legendSymbolItems()) {
        if (!item.symbol())
            continue;
        EXPECT_FALSE(Near(mark, item.symbol()->color(), 60)) << "the mark looks like class " << item.label().toStdString();
    }
    const QgsPointXY under = canvas->getCoordinateTransform()->toMapCoordinates(canvas->mapFromGlobal(onScreen));
    EXPECT_NEAR(under.x(), clicked.x(), 2 * canvas->mapUnitsPerPixel());
    EXPECT_NEAR(under.y(), clicked.y(), 2 * canvas->mapUnitsPerPixel());

}

TEST_F(TCompareWindowsLayout, SideBySideWindowAndItsPopupReadWhole)
{
    SCOPED_TRACE("side-by-side window");
    TformKorvalenCompareMaps *form = Open(TCompareModes::cmVisual);
    QgsMapCanvas &left = *form->Viewer1().Canvas(), &right = *form->Viewer2().Canvas();
    const QgsPointXY centre = left.center();
    const double perPixel = left.mapUnitsPerPixel();
    const int width = left.width();
    // The groundwater legend has the longest captions: the legend widens, and both maps keep
    // their view in the room left to them.
    form->cmxEIV->setCurrentIndex(2);
    form->cmxEIVChange();
    Settle();
    {
        SCOPED_TRACE("side-by-side window");
        ExpectReadable(*form);
        EXPECT_LT(left.width(), width);
        for (const QgsMapCanvas *canvas : {&left, &right}) {
            EXPECT_NEAR(canvas->center().x(), centre.x(), 1e-6);
            EXPECT_NEAR(canvas->center().y(), centre.y(), 1e-6);
            EXPECT_NEAR(canvas->mapUnitsPerPixel(), perPixel, perPixel * 1e-9);
        }
    }

    const QPoint click = Pixel(form->Viewer1(), X0 + 50, Y0 + 50);
    form->ShowPointComparison(click, form->Viewer1());
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(form);
    ASSERT_TRUE(popup);
    Settle();
    SCOPED_TRACE("point popup");
    ExpectOnScreen(*popup);
    EXPECT_FALSE(popup->frameGeometry().contains(form->Viewer1().Canvas()->mapToGlobal(click)));
    EXPECT_EQ(popup->WB->horizontalScrollBar()->maximum(), 0);
}

TEST(MapWindowsLayout, LegendPositionDialogReadsWhole)
{
    QWidget main;
    main.setGeometry(100, 80, 700, 500);
    main.show();
    TformKorvalenSelectionLegendPosition dialog(&main);
    dialog.show();
    Settle();
    // 250 x 200 where the captions fit in it; larger only as the font in use needs.
    EXPECT_GE(dialog.width(), 250);
    EXPECT_EQ(dialog.height(), 200);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    ExpectOnScreen(dialog);
    ExpectReadable(dialog);
}
