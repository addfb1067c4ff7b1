// Editing how a layer is drawn, from a double-click in a map's legend: the GIS library's own
// editors open for a vector layer the user added and for a grid, modal and without the library's
// application object, in Dutch, above the windows that stay on top and centred on their window; a
// colour chosen there is the colour the map is drawn in (outlines drawn in the fill's colour
// follow it, and in the side-by-side window both maps take it), a class bound edited there is the
// bound the map is drawn by, cancelling changes nothing, and an editor whose layer goes while it is
// open closes.

#include "KorvalenCompareMaps.h"
#include "KorvalenWebForm.h"
#include "LayerStyleDialog.h"
#include "LegendRenderer.h"
#include "QgisRuntime.h"
#include "QvxFixture.h"
#include "SettingsStore.h"
#include "ValueMapProject.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QLineEdit>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gdal.h>

#include <qgsapplication.h>
#include <qgscolorbutton.h>
#include <qgsfillsymbollayer.h>
#include <qgsrulebasedrenderer.h>
#include <qgssymbol.h>
#include <qgslayertree.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>
#include <qgsrasterlayer.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

// Edits rule `row` of the editor's rule list as the user does: a double-click opens the rule's
// own dialog, where the colour button of its symbol takes `colour` and, when given, its filter
// becomes `filter`; then "OK" there and in the editor.
void EditRule(QDialog &editor, int row, const QColor &colour, const QString &filter = QString())
{
    auto *rules = editor.findChild<QTreeView *>(QStringLiteral("viewRules"));
    ASSERT_TRUE(rules);
    const QModelIndex index = rules->model()->index(row, 0);
    rules->setCurrentIndex(index);
    bool edited = false;
    QTimer::singleShot(10, [&] {
        auto *rule = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!rule || rule == &editor) {
            ADD_FAILURE() << "the rule's dialog did not open";
            return;
        }
        for (QgsColorButton *button : rule->findChildren<QgsColorButton *>())
            if (button->isVisible()) {
                button->setColor(colour);
                edited = true;
            }
        if (auto *edit = rule->findChild<QLineEdit *>(QStringLiteral("editFilter")); edit && !filter.isEmpty())
            edit->setText(filter);
        rule->accept();
    });
    emit rules->doubleClicked(index);
    EXPECT_TRUE(edited) << "a colour button in the rule's dialog";
}

// Opens the dialog of the editor's first rule as a double-click does and hands it to `handle`
// while it runs; closed unaccepted afterwards.
void WithRuleDialog(QDialog &editor, const std::function<void(QDialog &)> &handle)
{
    auto *rules = editor.findChild<QTreeView *>(QStringLiteral("viewRules"));
    ASSERT_TRUE(rules);
    QTimer::singleShot(10, [&] {
        auto *rule = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!rule || rule == &editor) {
            ADD_FAILURE() << "the rule's dialog did not open";
            return;
        }
        handle(*rule);
        rule->reject();
    });
    emit rules->doubleClicked(rules->model()->index(0, 0));
}

QgsSimpleFillSymbolLayer *Fill(QgsRuleBasedRenderer::Rule *rule)
{
    return rule && rule->symbol() ? dynamic_cast<QgsSimpleFillSymbolLayer *>(rule->symbol()->symbolLayer(0)) : nullptr;
}

QgsRuleBasedRenderer::RuleList LayerRules(QgsVectorLayer *layer)
{
    auto *rules = dynamic_cast<QgsRuleBasedRenderer *>(layer->renderer());
    return rules ? rules->rootRule()->children() : QgsRuleBasedRenderer::RuleList();
}

// The order in which the window system stacks the program's windows, as far as the offscreen
// platform lets a test see it: the windows that stay on top, and the dialogs that belong to one,
// are in a layer above the others; within its layer a window goes on top when the program raises
// it, and when it is activated (a click activates the window clicked, and the window system
// raises it with that). The program never lowers a window, so every change of a window's place is
// a raise.
class TStackingOrder : public QObject
{
public:
    TStackingOrder() { qApp->installEventFilter(this); }
    ~TStackingOrder() override { qApp->removeEventFilter(this); }

    static bool OnTopLayer(const QWidget &window)
    {
        for (const QWindow *w = window.windowHandle(); w; w = w->transientParent())
            if (w->flags().testFlag(Qt::WindowStaysOnTopHint))
                return true;
        return false;
    }
    bool Above(const QWidget &upper, const QWidget &lower) const
    {
        if (OnTopLayer(upper) != OnTopLayer(lower))
            return OnTopLayer(upper);
        return Place(upper) > Place(lower);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::ZOrderChange || event->type() == QEvent::WindowActivate) && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            FPlace[watched] = ++FRaises;
        return false;
    }

private:
    int Place(const QWidget &window) const
    {
        const auto found = FPlace.find(&window);
        return found == FPlace.end() ? 0 : found->second;
    }

    std::map<const QObject *, int> FPlace;
    int FRaises = 0;
};

// The event loop run until `done`, as long as a window system takes at most.
bool RunUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 100 && !done(); ++i)
        QTest::qWait(5);
    return done();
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

TEST(LayerRendering, TheEditorClosesWhenTheMapIsMadeAnew)
{
    TValueMapProject p;
    p.ShowPage();
    QgsVectorLayer *value = p.Layer(0);
    bool opened = false;
    WhenEditorOpens([&](QDialog &dialog) {
        opened = true;
        // A rebuild of the map (another factor, the same polygons) while the editor is open.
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

// The editor speaks Dutch, stands above the windows that stay on top (the information popup), and
// opens centred on the window it was opened from, wherever it was moved the time before.
TEST(LayerRendering, TheEditorIsDutchAndOpensAboveEveryWindowCentredOnItsOwn)
{
    TValueMapProject p;
    p.ShowPage();
    if (!QFile::exists(QgsApplication::i18nPath() + QStringLiteral("/qgis_nl.qm")))
        GTEST_SKIP() << "the GIS library's Dutch translation (Debian's qgis-common) is not installed";
    EXPECT_TRUE(QgisTranslationLoaded());
    EXPECT_EQ(QCoreApplication::translate("QgsRuleBasedRendererWidget", "Edit Rule"), QStringLiteral("Regel bewerken"));

    p.Page->actInfo->trigger();
    const QPoint click = Pixel(p.Page->Viewer(), X0 + 50, Y0 + 50);
    p.Page->ShowMapElementInfo(click.x(), click.y());
    ASSERT_TRUE(TformKorvalenWeb::Find(&p.Window));

    // The rule for polygons outside the classes has the program's name in the editor.
    ASSERT_FALSE(LayerRules(p.Layer(0)).isEmpty());
    EXPECT_EQ(LayerRules(p.Layer(0)).last()->label(), QString::fromUtf8(DefaultSectionLabel));

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "opened again after it was moved away");
        bool opened = false;
        WhenEditorOpens([&](QDialog &dialog) {
            opened = true;
            EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // Centred on the window, as far as the screen allows.
            const QRect area = TWindowPlacement::AvailableArea(&dialog);
            const QRect frame = dialog.frameGeometry();
            QRect expected(QPoint(), frame.size());
            expected.moveCenter(p.Window.frameGeometry().center());
            expected.moveLeft(std::max(area.left(), std::min(expected.left(), area.right() + 1 - frame.width())));
            expected.moveTop(std::max(area.top(), std::min(expected.top(), area.bottom() + 1 - frame.height())));
            const QPoint offCentre = frame.topLeft() - expected.topLeft();
            EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
            bool dutch = false;
            for (QComboBox *box : dialog.findChildren<QComboBox *>())
                dutch = dutch || box->findText(QStringLiteral("Regel-gebaseerd")) >= 0;
            EXPECT_TRUE(dutch) << "the renderer choice in Dutch";
            // The dialog of one rule, its title included.
            auto *rules = dialog.findChild<QTreeView *>(QStringLiteral("viewRules"));
            ASSERT_TRUE(rules);
            QString ruleTitle;
            QTimer::singleShot(10, [&] {
                if (auto *rule = qobject_cast<QDialog *>(QApplication::activeModalWidget()); rule && rule != &dialog) {
                    ruleTitle = rule->windowTitle();
                    rule->reject();
                }
            });
            emit rules->doubleClicked(rules->model()->index(0, 0));
            EXPECT_EQ(ruleTitle, QStringLiteral("Regel bewerken"));
            dialog.move(0, 0);
            dialog.reject();
        });
        EXPECT_FALSE(p.Page->Viewer().EditLayerRendering(p.Layer(0)));
        EXPECT_TRUE(opened);
    }
    // What the library remembers of its editors goes into the program's settings file: settings
    // made without names, as the library makes them, are the program's own, and nothing lands
    // under "Unknown Organization".
    EXPECT_EQ(QSettings().fileName(), OpenSettings()->fileName());
    QDir settingsRoot = QFileInfo(OpenSettings()->fileName()).dir();
    settingsRoot.cdUp();
    EXPECT_FALSE(QFileInfo::exists(settingsRoot.filePath(QStringLiteral("Unknown Organization"))));
}

// The editor stays above the windows it holds: a click on the information popup, which stays on
// top of the map as the editor does, raises and activates the popup, and it must not come over the
// editor's buttons; the editor, or the rule's dialog open over it, stays above it and is the one
// active, to be answered.
TEST(LayerRendering, TheEditorStaysAboveTheWindowsItHolds)
{
    TValueMapProject p;
    p.ShowPage();
    p.Page->actInfo->trigger();
    const QPoint click = Pixel(p.Page->Viewer(), X0 + 50, Y0 + 50);
    p.Page->ShowMapElementInfo(click.x(), click.y());
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(&p.Window);
    ASSERT_TRUE(popup);
    ASSERT_TRUE(RunUntil([&] { return popup->isActiveWindow(); }));
    TStackingOrder stacking;

    for (const bool ruleOpen : {false, true}) {
        SCOPED_TRACE(ruleOpen ? "the rule's dialog open over the editor" : "the editor alone");
        bool clicked = false;
        // What the window system makes of a click on the popup; then `answer` must be on top and
        // active again, the editor above the popup.
        const auto clickPopup = [&](QDialog &editor, QWidget &answer) {
            ASSERT_TRUE(RunUntil([&] { return answer.isActiveWindow(); }));
            popup->raise();
            popup->activateWindow();
            RunUntil([&] { return answer.isActiveWindow() && stacking.Above(answer, *popup); });
            const QWidget *active = QApplication::activeWindow();
            EXPECT_TRUE(answer.isActiveWindow()) << "active: " << (active ? active->objectName().toStdString() : "none");
            EXPECT_TRUE(stacking.Above(editor, *popup));
            // Not by raising the editor again: a window system that keeps the windows of one owner
            // in their order does not follow that.
            EXPECT_FALSE(TStackingOrder::OnTopLayer(*popup));
            EXPECT_TRUE(stacking.Above(answer, editor) || &answer == &editor);
            EXPECT_TRUE(popup->isVisible());
            clicked = true;
        };
        WhenEditorOpens([&](QDialog &editor) {
            if (!ruleOpen) {
                clickPopup(editor, editor);
                editor.reject();
                return;
            }
            WithRuleDialog(editor, [&](QDialog &rule) { clickPopup(editor, rule); });
            editor.reject();
        });
        EXPECT_FALSE(p.Page->Viewer().EditLayerRendering(p.Layer(0)));
        EXPECT_TRUE(clicked);
    }
    // Once the editor has gone, the popup stays on top of the map again, and a click on it leaves
    // it active.
    EXPECT_TRUE(TStackingOrder::OnTopLayer(*popup));
    EXPECT_TRUE(stacking.Above(*popup, p.Window));
    popup->raise();
    popup->activateWindow();
    EXPECT_TRUE(RunUntil([&] { return popup->isActiveWindow(); }));
}

// "Regel bewerken" opens large enough to show the whole rule, the colour of its symbol included,
// also when the library remembers it smaller from the time before; within the screen.
TEST(LayerRendering, TheRuleDialogOpensShowingTheWholeRule)
{
    TValueMapProject p;
    p.ShowPage();
    for (const bool shrunk : {false, true}) {
        SCOPED_TRACE(shrunk ? "made small the time before" : "first opening");
        bool checked = false;
        WhenEditorOpens([&](QDialog &editor) {
            WithRuleDialog(editor, [&](QDialog &rule) {
                // As the user sees it once it has opened.
                QTest::qWait(20);
                checked = true;
                const QRect area = TWindowPlacement::AvailableArea(&rule);
                const QSize frame = rule.frameGeometry().size() - rule.size();
                const QSize whole = rule.sizeHint().boundedTo(area.size() - frame);
                EXPECT_GE(rule.width(), whole.width());
                EXPECT_GE(rule.height(), whole.height()) << "opened " << rule.width() << "x" << rule.height()
                                                         << ", its layout asks " << rule.sizeHint().height();
                EXPECT_TRUE(area.contains(rule.frameGeometry()));
                // The rule's page reads without scrolling, and the colour of its symbol is in sight.
                for (QScrollArea *page : rule.findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
                    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
                bool colour = false;
                for (QgsColorButton *button : rule.findChildren<QgsColorButton *>())
                    colour = colour || (button->isVisible() && button->height() >= button->minimumSizeHint().height()
                                        && button->visibleRegion().boundingRect() == button->rect());
                EXPECT_TRUE(colour) << "the symbol's colour whole in sight";
                // The user makes it small; the library remembers that for the next time.
                rule.resize(rule.minimumSizeHint());
            });
            editor.reject();
        });
        EXPECT_FALSE(p.Page->Viewer().EditLayerRendering(p.Layer(0)));
        EXPECT_TRUE(checked);
    }
}

// A fill colour chosen for a class: its outline, drawn in the fill's colour when contours are off,
// takes the new colour; a contour of its own colour stays. A class bound edited in the editor is
// the bound the map is drawn by.
TEST(LayerRendering, OutlinesFollowTheFillAndEditedBoundsCount)
{
    const QColor chosen(250, 220, 0);
    for (const bool contours : {false, true}) {
        SCOPED_TRACE(contours ? "contours on" : "contours off");
        TValueMapProject p;
        p.ShowPage();
        p.Page->chkContours->setChecked(contours);
        p.Page->chkContoursClick();
        const QColor outlineBefore = Fill(LayerRules(p.Layer(0)).value(0))->strokeColor();
        WhenEditorOpens([&](QDialog &dialog) {
            EditRule(dialog, 0, chosen);                                                 // "0 - 4"
            EditRule(dialog, 2, Blue, QStringLiteral("\"EIV\" >= 7 AND \"EIV\" < 14")); // "5 - 14"
            DialogButton(dialog, QDialogButtonBox::Ok)->click();
        });
        ASSERT_TRUE(p.Page->Viewer().EditLayerRendering(p.Layer(0)));
        QgsSimpleFillSymbolLayer *fill = Fill(LayerRules(p.Layer(0)).value(0));
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->color(), chosen);
        EXPECT_EQ(fill->strokeColor(), contours ? outlineBefore : chosen);
        // Square 1 (6.0) is in no class now: the grey of polygons outside the classes, not blue.
        const QColor square1 = Render(p.Page->Viewer()).At(X0 + 50, Y0 + 50);
        EXPECT_FALSE(Near(square1, Blue)) << square1.name().toStdString();
        EXPECT_TRUE(Near(square1, QColor(200, 200, 200))) << square1.name().toStdString();
    }
}

// The side-by-side window has one legend, the left viewer's: a colour chosen there is that of the
// map on both sides.
TEST(LayerRendering, TheSideBySideLegendRecoloursBothMaps)
{
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    QTemporaryDir dir;
    const QString appDir = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    WriteAvl(appDir + QStringLiteral("Legenda/ph_h2onw.avl"),
             {{0, 5, QStringLiteral("zuur"), Red}, {5, 14, QStringLiteral("basisch"), Blue}});
    QStringList files{dir.filePath(QStringLiteral("links.shp")), dir.filePath(QStringLiteral("rechts.shp"))};
    QvxFixture::WriteQvx(files[0], {QvxFixture::Square(X0, Y0, 100, QvxFixture::PhOnly(4))});
    QvxFixture::WriteQvx(files[1], {QvxFixture::Square(X0, Y0, 100, QvxFixture::PhOnly(4.5))});
    QWidget owner;
    TCompareHost host;
    host.Window = &owner;
    host.ApplicationPath = appDir;
    host.ShapefilesForComparison = &files;
    auto *form = static_cast<TformKorvalenCompareMaps *>(KorvalenMaps().ShowCompareMaps(TCompareModes::cmVisual, host));
    ASSERT_TRUE(form->MapLayer(form->Viewer1()) && form->MapLayer(form->Viewer2()));

    const QColor chosen(0, 200, 0);
    WhenEditorOpens([&](QDialog &dialog) {
        EditRule(dialog, 0, chosen);
        DialogButton(dialog, QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(form->Viewer1().EditLayerRendering(form->MapLayer(form->Viewer1())));
    for (TMapViewer *viewer : {&form->Viewer1(), &form->Viewer2()}) {
        SCOPED_TRACE(viewer == &form->Viewer1() ? "left" : "right");
        EXPECT_TRUE(Near(Render(*viewer).At(X0 + 50, Y0 + 50), chosen));
    }
    delete form;
}
