// The comparison windows as the user works them: the difference window builds, recolours and
// saves "Verschilkaart", warns about a missing difference legend, stops its calculation when it
// is closed; the side-by-side window compares the maps at a clicked point and keeps its two
// viewers on one view; and the main window opens them without touching the open project's
// site factors.

#include "Avl.h"
#include "DifferenceLayer.h"
#include "KorvalenCompareMaps.h"
#include "KorvalenWebForm.h"
#include "LegendRenderer.h"
#include "MapViewer.h"
#include "OgrVectorFile.h"
#include "QvxFixture.h"
#include "RecordingInteraction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSlider>
#include <QTableWidget>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <qgscoordinatereferencesystem.h>
#include <qgscoordinatetransform.h>
#include <qgslayertree.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>
#include <qgsrulebasedrenderer.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

using namespace QvxFixture;
using namespace MapsFixture;

namespace {

const double X0 = 150000, Y0 = 450000;

// The recorder, with the event loop really run where the program lets it run, and the choices
// of the last one-choice question kept.
class TPumpingInteraction : public TRecordingInteraction
{
public:
    void processEvents() override
    {
        TRecordingInteraction::processEvents();
        QCoreApplication::processEvents();
    }
    QString inputComboQuery(const QString &caption, const QString &prompt, const QStringList &choices,
                            const QString &defaultText) override
    {
        LastPrompt = prompt;
        LastChoices = choices;
        return TRecordingInteraction::inputComboQuery(caption, prompt, choices, defaultText);
    }
    QString LastPrompt;
    QStringList LastChoices;
};

class TCompareMapsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
        EnsureQgis();
        AppDir = Dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
        // Difference legends: below -0.5 red, -0.5 to 0.5 yellow, from 0.5 blue.
        const std::vector<TAvlClass> differences = {{-100, -0.5, QStringLiteral("lager"), QColor(220, 0, 0)},
                                                    {-0.5, 0.5, QStringLiteral("gelijk"), QColor(255, 255, 0)},
                                                    {0.5, 100, QStringLiteral("hoger"), QColor(0, 0, 220)},
                                                    {-99999, -9000, QStringLiteral("No Data"), QColor(0, 0, 0)}};
        for (const char *file : {"ph_verschil.avl", "trofie_verschil.avl"})
            WriteAvl(AppDir + QStringLiteral("legenda/") + QString::fromLatin1(file), differences);
        WriteAvl(AppDir + QStringLiteral("legenda/ph_h2onw.avl"),
                 {{0, 5, QStringLiteral("zuur"), QColor(200, 0, 0)}, {5, 14, QStringLiteral("basisch"), QColor(0, 150, 0)}});
        // Left: two squares of 50 m; right: one square of 100 m over both, shifted up by 20 m.
        Left = Dir.filePath(QStringLiteral("links.shp"));
        Right = Dir.filePath(QStringLiteral("rechts.shp"));
        TQvxPolygon a = Square(X0, Y0, 50, {{5.0, 3.0, 40, 80, MissingValue, 1}}, QStringLiteral("A"));
        a.LocTypeName = QStringLiteral("<b>vet</b> & zo");
        WriteQvx(Left, {a, Square(X0 + 50, Y0, 50, {{6.0, 3.0, 40, 80, MissingValue, 1}}, QStringLiteral("B"))});
        WriteQvx(Right, {Square(X0, Y0 + 20, 100, {{5.75, 4.0, 30, 80, 2, MissingValue}}, QStringLiteral("C"))});
        Owner.resize(300, 200);
        Host.Window = &Owner;
        Host.ApplicationPath = AppDir;
        Host.ShapefilesForComparison = &Files;
        Host.DatabaseVersionText = [] { return QStringLiteral("databaseversie: 7"); };
    }

    void TearDown() override
    {
        for (QWidget *form : Owner.findChildren<TformKorvalenCompareMaps *>())
            delete form;
    }

    TformKorvalenCompareMaps *Show(TCompareModes mode)
    {
        auto *form = static_cast<TformKorvalenCompareMaps *>(KorvalenMaps().ShowCompareMaps(mode, Host));
        form->resize(1000, 700);
        QCoreApplication::processEvents();
        return form;
    }

    TMapsFixture Maps;
    TPumpingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    QString AppDir, Left, Right;
    QWidget Owner;
    QStringList Files{QString(), QString()};
    TCompareHost Host;
};

} // namespace

TEST_F(TCompareMapsTest, DifferenceWindowBuildsRecoloursAndSavesTheGrid)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    EXPECT_EQ(form->objectName(), QStringLiteral("formKorvalenCompareMapsCalc"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Karteringen vergelijken"));
    EXPECT_EQ(form->edtShapefile1->text(), Left);
    EXPECT_TRUE(form->MapLayer(form->Viewer1()));
    ASSERT_TRUE(form->actBerekenVerschil->isEnabled());
    EXPECT_EQ(KorvalenMaps().ShowCompareMaps(TCompareModes::cmCalculate, Host), form); // one window

    form->actBerekenVerschil->trigger();
    QgsVectorLayer *grid = form->DifferenceLayer();
    ASSERT_TRUE(grid);
    // The maps overlap on 100 x 30 m from y = Y0 + 20: ten columns of three cells.
    EXPECT_EQ(grid->featureCount(), 30);
    EXPECT_EQ(grid->name(), QStringLiteral("pH-verschil"));
    EXPECT_FALSE(form->ProgressBar->isVisible());
    EXPECT_TRUE(form->cmxEIV->isEnabled());
    const QgsLayerTree *tree = form->Viewer().Project()->layerTreeRoot();
    int hidden = 0;
    for (QgsLayerTreeLayer *node : tree->findLayers())
        if (node->layer()->name().startsWith(QStringLiteral("Kaart")))
            hidden += node->isVisible() ? 0 : 1;
    EXPECT_EQ(hidden, 2);
    EXPECT_NEAR(form->Viewer().Extent().center().x(), X0 + 50, 1);

    // Left pH 5.0, right 5.75 gives 0.75 ("hoger", blue); left 6.0 gives -0.25 ("gelijk", yellow).
    TRendered map = Render(form->Viewer(), QSize(400, 300));
    EXPECT_TRUE(Near(map.At(X0 + 25, Y0 + 45), QColor(0, 0, 220)));
    EXPECT_TRUE(Near(map.At(X0 + 75, Y0 + 45), QColor(255, 255, 0)));

    // Another factor is another legend on the same grid, in the same view.
    const QgsRectangle view = form->Viewer().Extent();
    form->cmxEIV->setCurrentIndex(1);
    form->cmxEIVChange();
    EXPECT_EQ(grid->name(), QStringLiteral("Trofie-verschil"));
    // Put back to the width of the canvas: equal but for the last bits of the coordinates.
    const QgsRectangle after = form->Viewer().Extent();
    for (const auto &[a, b] : {std::pair(after.xMinimum(), view.xMinimum()), std::pair(after.xMaximum(), view.xMaximum()),
                               std::pair(after.yMinimum(), view.yMinimum()), std::pair(after.yMaximum(), view.yMaximum())})
        EXPECT_NEAR(a, b, 1e-6) << after.toString(12).toStdString() << " / " << view.toString(12).toStdString();
    EXPECT_TRUE(Near(Render(form->Viewer(), QSize(400, 300)).At(X0 + 75, Y0 + 45), QColor(0, 0, 220))); // 1.0

    const QString saved = Dir.filePath(QStringLiteral("uit/Verschilkaart.shp"));
    QDir().mkpath(QFileInfo(saved).absolutePath());
    Ui.FileAnswers.push_back(saved);
    form->SaveDifferenceLayer();
    auto reader = OpenOgrVector(saved, TVectorOpenOptions());
    EXPECT_EQ(reader->FeatureCount(), 30);
    const TVectorField ph0 = reader->Fields()[reader->FieldIndex("ph0")];
    const TVectorField phDiv = reader->Fields()[reader->FieldIndex("PH_DIV")];
    EXPECT_EQ(ph0.Width, 7);
    EXPECT_EQ(ph0.Precision, 1);
    EXPECT_EQ(phDiv.Width, 8);
    EXPECT_EQ(phDiv.Precision, 2);
    TVectorFeature first;
    ASSERT_TRUE(reader->Next(first));
    EXPECT_DOUBLE_EQ(first.Attributes[reader->FieldIndex("ph_DIV")].toDouble(), 0.75);
    EXPECT_DOUBLE_EQ(first.Attributes[reader->FieldIndex("zout_DIV")].toDouble(), -9999);
    EXPECT_EQ(first.Attributes[reader->FieldIndex("LOKTYPE1")].toString(), QStringLiteral("C"));
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
}

TEST_F(TCompareMapsTest, AMissingDifferenceLegendWarnsAndLeavesTheGridWithoutClasses)
{
    QFile::remove(AppDir + QStringLiteral("legenda/trofie_verschil.avl"));
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    form->actBerekenVerschil->trigger();
    ASSERT_TRUE(form->DifferenceLayer());
    Ui.Clear();
    form->cmxEIV->setCurrentIndex(1);
    form->cmxEIVChange();
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                       QStringLiteral("Legendabestand '%1' niet gevonden").arg(AppDir + QStringLiteral("legenda/trofie_verschil.avl"))));
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
    auto *renderer = dynamic_cast<QgsRuleBasedRenderer *>(form->DifferenceLayer()->renderer());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->rootRule()->children().size(), 1); // only the look of cells without a class
    EXPECT_EQ(form->DifferenceLayer()->name(), QStringLiteral("Trofie-verschil"));
}

TEST_F(TCompareMapsTest, ClosingDuringTheCalculationStopsItFirst)
{
    Files = QStringList{Left, Right};
    QPointer<TformKorvalenCompareMaps> form = Show(TCompareModes::cmCalculate);
    bool removedWhileScanning = false, closedWhileScanning = false;
    QTimer::singleShot(0, form, [&] {
        ASSERT_TRUE(form->Scanning());
        form->Viewer().SetActiveLayer(form->DifferenceLayer());
        form->RemoveActiveLayer();
        removedWhileScanning = !form->DifferenceLayer();
        closedWhileScanning = form->close();
    });
    form->actBerekenVerschil->trigger();
    EXPECT_FALSE(removedWhileScanning);
    EXPECT_FALSE(closedWhileScanning);
    ASSERT_TRUE(form); // it goes once the calculation has returned
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
}

TEST_F(TCompareMapsTest, TheStopButtonEndsTheCalculationAndKeepsTheWindow)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    EXPECT_FALSE(form->btnStopCalc->isVisible());
    bool shownWhileScanning = false;
    QTimer::singleShot(0, form, [&] {
        shownWhileScanning = form->btnStopCalc->isVisible() && form->ProgressBar->isVisible();
        form->btnStopCalc->click();
    });
    form->actBerekenVerschil->trigger();
    EXPECT_TRUE(shownWhileScanning);
    EXPECT_FALSE(form->Scanning());
    EXPECT_FALSE(form->btnStopCalc->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->actBerekenVerschil->isEnabled());
    // Stopped after the first column, left of both maps: the grid is there, without cells.
    ASSERT_TRUE(form->DifferenceLayer());
    EXPECT_EQ(form->DifferenceLayer()->featureCount(), 0);
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
    // Run to its end, the same calculation gives the whole grid.
    form->actBerekenVerschil->trigger();
    EXPECT_EQ(form->DifferenceLayer()->featureCount(), 30);
}

// A grid with more cells than the computer can hold is not started: the user chooses a coarser
// grid among those that fit, or stops.
TEST_F(TCompareMapsTest, AGridTooFineForTheMemoryAsksForACoarserOne)
{
    Files = QStringList{Left, Right};
    // The common extent is 100 x 30 m: 78 candidate cells at 10 m, 32 at 20 m.
    const struct
    {
        const char *Name;
        qint64 Limit;
        QString Answer;
        long Cells;   // in "Verschilkaart" afterwards
        int CellSize; // of those cells
        bool Error;
    } cases[] = {
        {"a coarser grid chosen", 50, QStringLiteral("20 x 20m"), 4, 20, false},
        {"stopped", 50, QString(), 0, 0, false},
        {"no grid fits", 1, QString(), 0, 0, true},
        {"the grid fits", 78, QString(), 30, 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
        form->CellLimit = c.Limit;
        Ui.Clear();
        Ui.ComboAnswers = {c.Answer};
        form->actBerekenVerschil->trigger();
        const QString grid = QStringLiteral("Een raster van 10 x 10 m over het gebied dat beide kaarten bedekken (100 m x "
                                            "30 m) telt 78 cellen; zoveel passen niet in het geheugen van deze "
                                            "computer (hooguit %1).")
                                 .arg(c.Limit);
        if (c.Error) {
            EXPECT_EQ(Ui.Count(QStringLiteral("combo")), 0);
            EXPECT_TRUE(Ui.Has(QStringLiteral("error"), grid + QStringLiteral(" Kies kaarten van een kleiner gebied.")));
        } else if (c.Limit < 78) {
            EXPECT_TRUE(Ui.Has(QStringLiteral("combo"), QStringLiteral("Raster te fijn")));
            EXPECT_EQ(Ui.LastPrompt.toStdString(),
                      (grid + QStringLiteral(" Kies een grover raster, of Cancel om te stoppen.")).toStdString());
            EXPECT_EQ(Ui.LastChoices.join(',').toStdString(), "20 x 20m,25 x 25m,50 x 50m,100 x 100m");
            EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
        } else {
            EXPECT_EQ(Ui.Count(QStringLiteral("combo")), 0);
        }
        ASSERT_TRUE(form->DifferenceLayer());
        EXPECT_EQ(form->DifferenceLayer()->featureCount(), c.Cells);
        QgsFeature cell;
        if (c.Cells > 0 && form->DifferenceLayer()->getFeatures().nextFeature(cell)) {
            const QgsRectangle box = cell.geometry().boundingBox();
            EXPECT_EQ(box.width(), c.CellSize);
            EXPECT_EQ(std::fmod(box.xMinimum(), c.CellSize), 0);
        }
        EXPECT_FALSE(form->Scanning());
        EXPECT_TRUE(form->actBerekenVerschil->isEnabled());
        delete form;
    }
}

// A map with a point at 1e12 m gave an empty grid without a word; now the window names the map.
TEST_F(TCompareMapsTest, AMapWithAStrayPointIsNamedAndTheWindowGoesOn)
{
    TQvxPolygon stray = Square(X0, Y0, 100, PhOnly(5));
    stray.Rings = {{QPointF(X0, Y0), QPointF(X0, Y0 + 100), QPointF(1e12, Y0 + 100), QPointF(X0 + 100, Y0)}};
    const QString strayFile = Dir.filePath(QStringLiteral("verschoven.shp"));
    WriteQvx(strayFile, {stray});
    Files = QStringList{strayFile, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    form->actBerekenVerschil->trigger();
    // Named twice, as the window opens with it and as the calculation would show it: a map with a
    // point far outside its coordinate system is not read, the file, the polygon and the point
    // named.
    ASSERT_EQ(Ui.Count(QStringLiteral("error")), 2);
    for (const auto &call : Ui.Calls) {
        if (call.Kind == QStringLiteral("error")) {
            EXPECT_TRUE(call.Text.startsWith(QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 1 "
                                                            "(ID 1) kan niet worden gelezen (de vorm heeft een punt ver "
                                                            "buiten het gebied van Amersfoort / RD New (x = 1e12, y = "
                                                            "450100; verwacht x van ")
                                                 .arg(QDir::toNativeSeparators(strayFile))))
                << call.Text.toStdString();
        }
    }
    EXPECT_FALSE(form->Scanning());
    EXPECT_TRUE(form->actBerekenVerschil->isEnabled());
}

TEST_F(TCompareMapsTest, PointComparisonShowsBothMapsAndEscapesTheirTexts)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmVisual);
    ASSERT_EQ(form->PageControl->currentIndex(), 1);
    form->RzToolButton11->trigger();

    // Both maps: left 5.00, right 5.75.
    form->ShowPointComparison(Pixel(form->Viewer1(), X0 + 25, Y0 + 30), form->Viewer1());
    TformKorvalenWeb *popup = TformKorvalenWeb::Find(form);
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("pH - H₂0"));
    const QString both = popup->WB->toPlainText();
    EXPECT_TRUE(both.contains(QStringLiteral("<b>vet</b> & zo"))) << both.toStdString();
    EXPECT_TRUE(both.contains(QStringLiteral("5.00")));
    EXPECT_TRUE(both.contains(QStringLiteral("5.75")));
    EXPECT_TRUE(both.contains(QStringLiteral("0.75")));
    EXPECT_TRUE(form->MarkerLayer(form->Viewer1()));
    EXPECT_TRUE(form->MarkerLayer(form->Viewer2()));

    // Below the right map: its side is empty, its value -9999 and there is no difference.
    form->ShowPointComparison(Pixel(form->Viewer2(), X0 + 75, Y0 + 10), form->Viewer2());
    const QString one = popup->WB->toPlainText();
    EXPECT_TRUE(one.contains(QStringLiteral("6.00")));
    EXPECT_TRUE(one.contains(QStringLiteral("-9999.00")));
    EXPECT_TRUE(one.contains(QStringLiteral("Verschil\n-")) || one.contains(QStringLiteral("Verschil\t-")))
        << one.toStdString();

    // A new legend (another factor) closes the popup.
    form->cmxEIV->setCurrentIndex(1);
    form->cmxEIVChange();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TformKorvalenWeb::Find(form));

    // Closing the window takes a popup with it at once.
    form->ShowPointComparison(Pixel(form->Viewer1(), X0 + 25, Y0 + 30), form->Viewer1());
    QPointer<TformKorvalenWeb> open = TformKorvalenWeb::Find(form);
    ASSERT_TRUE(open && open->isVisible());
    form->close();
    EXPECT_FALSE(open && open->isVisible());
}

TEST_F(TCompareMapsTest, TheSideBySideViewersFollowEachOther)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmVisual);
    QgsMapCanvas *one = form->Viewer1().Canvas();
    QgsMapCanvas *two = form->Viewer2().Canvas();
    auto same = [&] {
        EXPECT_NEAR(one->mapUnitsPerPixel(), two->mapUnitsPerPixel(), one->mapUnitsPerPixel() * 1e-9);
        EXPECT_NEAR(one->center().x(), two->center().x(), 1e-6);
        EXPECT_NEAR(one->center().y(), two->center().y(), 1e-6);
    };
    same();
    for (QgsMapCanvas *canvas : {one, two}) {
        const double before = canvas->mapUnitsPerPixel();
        const QPoint at = canvas->viewport()->rect().center() + QPoint(40, -30);
        QWheelEvent wheel(at, canvas->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas->viewport(), &wheel);
        EXPECT_NEAR(canvas->mapUnitsPerPixel(), before / 1.5, before * 1e-9);
        same();
    }
    form->ZoomOut();
    same();
}

// The side-by-side window goes with both maps shown and a view change on its way: a viewer that
// goes gives its room to the other, whose view changes then, and that one must not follow into the
// canvas being destroyed (the checked build sees the call into it); a window that was closed
// follows nothing until it is freed. Without the reference database, as the checked build runs.
TEST(TCompareMapsWindow, GoesWithoutFollowingIntoAViewerThatGoes)
{
    TMapsFixture maps;
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    QTemporaryDir dir;
    QStringList files{dir.filePath(QStringLiteral("links.shp")), dir.filePath(QStringLiteral("rechts.shp"))};
    WriteQvx(files[0], {Square(X0, Y0, 100, PhOnly(4))});
    WriteQvx(files[1], {Square(X0 + 20, Y0, 100, PhOnly(6))});
    QWidget owner;
    TCompareHost host;
    host.Window = &owner;
    host.ApplicationPath = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    host.ShapefilesForComparison = &files;
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed by the user" : "freed while it is shown, as at the end of the program");
        auto *form = static_cast<TformKorvalenCompareMaps *>(KorvalenMaps().ShowCompareMaps(TCompareModes::cmVisual, host));
        form->resize(1000, 700);
        QCoreApplication::processEvents();
        ASSERT_TRUE(form->MapLayer(form->Viewer1()) && form->MapLayer(form->Viewer2()));
        const QPointer<QgsMapCanvas> one = form->Viewer1().Canvas(), two = form->Viewer2().Canvas();
        // The left map zoomed and the right one following it, neither drawn yet.
        one->zoomByFactor(0.5);
        ASSERT_NEAR(two->mapUnitsPerPixel(), one->mapUnitsPerPixel(), one->mapUnitsPerPixel() * 1e-9);
        if (closed) {
            ASSERT_TRUE(form->close());
            const QgsRectangle left = one->extent();
            two->zoomByFactor(0.5);
            EXPECT_EQ(one->extent(), left) << "the left map followed the right one after the window closed";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete form;
        }
        EXPECT_FALSE(one);
        EXPECT_FALSE(two);
    }
}

TEST_F(TCompareMapsTest, ChoosingTheMapsRemembersThemForBothWindows)
{
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmVisual);
    EXPECT_FALSE(form->actBerekenVerschil->isEnabled());
    Ui.FileAnswers = {Left, Right};
    form->edtShapefile1ButtonClick();
    form->edtShapefile2ButtonClick();
    EXPECT_EQ(Files, (QStringList{Left, Right}));
    EXPECT_TRUE(form->actBerekenVerschil->isEnabled());
    EXPECT_TRUE(form->MapLayer(form->Viewer2()));
    TformKorvalenCompareMaps *calc = Show(TCompareModes::cmCalculate);
    EXPECT_NE(calc, form);
    EXPECT_EQ(calc->edtShapefile2->text(), Right);
}

TEST_F(TCompareMapsTest, ComparisonLegendOutlinesFollowTheModeAndTheContours)
{
    TAvl avl;
    avl.Read(AppDir + QStringLiteral("legenda/ph_verschil.avl"));
    const QColor grey = QColor::fromRgba(0xFFF0F0F0u);
    const struct
    {
        TCompareModes Mode;
        bool Contours;
        bool ClassOutlineIsFill;
        bool MissingOutlineIsFill;
    } cases[] = {{TCompareModes::cmCalculate, false, true, true},
                 {TCompareModes::cmVisual, false, true, false},
                 {TCompareModes::cmVisual, true, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Mode) * 10 + c.Contours);
        const TLegend legend = ComparisonLegend(avl, QStringLiteral("PH_DIV"), c.Mode, c.Contours);
        ASSERT_EQ(legend.Sections.size(), 4); // three classes, "No Data" left out, "type zonder EIV"
        EXPECT_EQ(legend.Default.Fill, grey);
        EXPECT_EQ(legend.Default.OutlineVisible, c.Contours);
        const TLegendSection &first = legend.Sections.first();
        EXPECT_EQ(first.Filter, QStringLiteral("\"PH_DIV\" >= -100.0 AND \"PH_DIV\" < -0.5"));
        EXPECT_TRUE(first.Filled);
        EXPECT_TRUE(first.OutlineVisible);
        EXPECT_EQ(first.Outline == first.Fill, c.ClassOutlineIsFill);
        const TLegendSection &missing = legend.Sections.last();
        EXPECT_EQ(missing.Text, QStringLiteral("type zonder EIV"));
        EXPECT_EQ(missing.Filter, QStringLiteral("\"PH_DIV\" = -9999"));
        EXPECT_TRUE(missing.Filled);
        EXPECT_EQ(missing.Fill, grey);
        EXPECT_EQ(missing.Outline == missing.Fill, c.MissingOutlineIsFill);
        EXPECT_EQ(missing.OutlineVisible, c.MissingOutlineIsFill || c.Contours);
    }
}

TEST_F(TCompareMapsTest, DifferenceViewerShowsTheAttributesOfAClickedCell)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    form->actBerekenVerschil->trigger();
    form->RzToolButton11->trigger();
    form->GISMouseDown(Pixel(form->Viewer(), X0 + 75, Y0 + 35));
    ASSERT_EQ(form->GIS_ControlAttributes->rowCount(), 26);
    EXPECT_EQ(form->GIS_ControlAttributes->verticalHeaderItem(2)->text(), QStringLiteral("ph_DIV"));
    EXPECT_EQ(form->GIS_ControlAttributes->item(2, 0)->text(), QStringLiteral("-0.25"));
    EXPECT_EQ(form->GIS_ControlAttributes->item(18, 0)->text(), QStringLiteral("B"));
    form->GISMouseDown(Pixel(form->Viewer(), X0 + 75, Y0 + 5)); // below the grid
    EXPECT_EQ(form->GIS_ControlAttributes->rowCount(), 0);

    // The pane never shows a cell of a grid that is gone: not after a new calculation, not after
    // the grid was removed.
    form->GISMouseDown(Pixel(form->Viewer(), X0 + 75, Y0 + 35));
    ASSERT_EQ(form->GIS_ControlAttributes->rowCount(), 26);
    form->actBerekenVerschil->trigger();
    EXPECT_EQ(form->GIS_ControlAttributes->rowCount(), 0);
    form->GISMouseDown(Pixel(form->Viewer(), X0 + 75, Y0 + 35));
    ASSERT_EQ(form->GIS_ControlAttributes->rowCount(), 26);
    form->RemoveActiveLayer();
    ASSERT_FALSE(form->DifferenceLayer());
    EXPECT_EQ(form->GIS_ControlAttributes->rowCount(), 0);
}

TEST_F(TCompareMapsTest, TheSliderGovernsTheGridOrTheLayersOnTop)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *calc = Show(TCompareModes::cmCalculate);
    calc->actBerekenVerschil->trigger();
    calc->Trackbar->setValue(40);
    EXPECT_DOUBLE_EQ(calc->DifferenceLayer()->opacity(), 0.6);

    TformKorvalenCompareMaps *visual = Show(TCompareModes::cmVisual);
    visual->ShowPointComparison(Pixel(visual->Viewer1(), X0 + 25, Y0 + 30), visual->Viewer1());
    visual->Trackbar->setValue(25);
    for (TMapViewer *viewer : {&visual->Viewer1(), &visual->Viewer2()}) {
        EXPECT_DOUBLE_EQ(visual->MarkerLayer(*viewer)->opacity(), 0.75);
        EXPECT_DOUBLE_EQ(visual->MapLayer(*viewer)->opacity(), 1.0);
    }
}

TEST_F(TCompareMapsTest, BackgroundMapsOfflineWarnOncePerViewer)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmVisual);
    form->Services.InternetConnected = [] { return false; };
    const int layers = form->Viewer1().LayerCount() + form->Viewer2().LayerCount();
    form->AHN1->trigger();
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 2);
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                       QStringLiteral("Er is geen internetconnectie; de kaartlaag kan niet worden getoond")));
    EXPECT_EQ(form->Viewer1().LayerCount() + form->Viewer2().LayerCount(), layers);
}

TEST_F(TCompareMapsTest, CopyingTheDifferenceMapPastesItsLegendAndTheDatabaseLine)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    form->actBerekenVerschil->trigger();
    const QSize view = form->Viewer().Canvas()->viewport()->size();
    for (int position : {0, 3}) {
        form->AskLegendPosition = [position] { return position; };
        QApplication::clipboard()->clear();
        form->CopyComparisonMapToClipboard();
        const QImage copied = QApplication::clipboard()->image();
        ASSERT_FALSE(copied.isNull());
        EXPECT_EQ(copied.width(), view.width());
        // With a legend one summary line goes below the map: the database version.
        EXPECT_EQ(copied.height(), view.height() + (position ? 15 : 0));
    }
}

TEST_F(TCompareMapsTest, WithoutItsGridTheDifferenceWindowSavesNothingAndCopiesTheMapAlone)
{
    Files = QStringList{Left, Right};
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    form->actBerekenVerschil->trigger();
    form->Viewer().SetActiveLayer(form->DifferenceLayer());
    form->RemoveActiveLayer();
    ASSERT_FALSE(form->DifferenceLayer());
    ASSERT_FALSE(form->Viewer().IsEmpty()); // "Kaart1" and "Kaart2" stay
    Ui.Clear();
    form->SaveDifferenceLayer();
    EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 0);
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"), QStringLiteral("Er is geen verschilkaart om op te slaan. Bereken "
                                                                 "eerst het verschil met \"Bereken verschil\".")));
    form->AskLegendPosition = [] { return 3; };
    form->CopyComparisonMapToClipboard();
    EXPECT_EQ(QApplication::clipboard()->image().height(), form->Viewer().Canvas()->viewport()->height());
    form->cmxEIV->setCurrentIndex(1);
    form->cmxEIVChange(); // no grid to recolour
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
}

// "Volledig bereik actieve kaartlaag" shows a layer the user added where it lies on the map,
// whatever the coordinate system of its file.
TEST_F(TCompareMapsTest, TheActiveLayersExtentIsShownWhereItLiesOnTheMap)
{
    struct TCase
    {
        const char *Name;
        int Epsg;
        double X, Y, Size; // the square in the layer's own coordinates
    };
    const TCase cases[] = {{"RD New", RdNewEpsg, X0 + 2000, Y0 + 3000, 100},
                           {"WGS84", 4326, 5.39, 52.16, 0.001}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Files = QStringList{Left, Right};
        TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
        form->actBerekenVerschil->trigger();
        const QString file = Dir.filePath(QStringLiteral("extra%1.shp").arg(c.Epsg));
        WriteSquares(file, {{QStringLiteral("1"), c.X, c.Y, c.Size}}, QStringLiteral("ElmID"), c.Epsg);
        Ui.FileAnswers = {file};
        form->RzToolButton7->trigger();
        QgsMapLayer *added = form->Viewer().LayerNamed(QFileInfo(file).completeBaseName());
        ASSERT_TRUE(added);
        form->Viewer().SetActiveLayer(added);
        form->RzToolButton6->trigger();

        const QgsCoordinateTransform toMap(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:%1").arg(c.Epsg)),
                                           QgsCoordinateReferenceSystem(QStringLiteral("EPSG:%1").arg(RdNewEpsg)),
                                           QgsProject::instance()->transformContext());
        const QgsRectangle square(toMap.transform(QgsPointXY(c.X, c.Y)),
                                  toMap.transform(QgsPointXY(c.X + c.Size, c.Y + c.Size)));
        const QgsRectangle view = form->Viewer().Extent();
        EXPECT_NEAR(view.center().x(), square.center().x(), 1.0);
        EXPECT_NEAR(view.center().y(), square.center().y(), 1.0);
        EXPECT_GE(view.width(), square.width() - 1);
        EXPECT_LT(view.width(), 10 * std::max(square.width(), square.height()));
        EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
        delete form;
    }
}

// A legend file with no class, or with more than 256, is refused with a message that names it,
// in either window; the calculation ends with its controls usable again.
TEST_F(TCompareMapsTest, ALegendWithoutClassesOrWithTooManyIsRefusedByName)
{
    struct TCase
    {
        const char *Name;
        TCompareModes Mode;
        const char *File;
        int Classes;
    };
    const TCase cases[] = {{"difference legend, empty", TCompareModes::cmCalculate, "ph_verschil.avl", 0},
                           {"difference legend, 257", TCompareModes::cmCalculate, "ph_verschil.avl", 257},
                           {"map legend, empty", TCompareModes::cmVisual, "ph_h2onw.avl", 0},
                           {"map legend, 257", TCompareModes::cmVisual, "ph_h2onw.avl", 257}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString legend = AppDir + QStringLiteral("legenda/") + QString::fromLatin1(c.File);
        std::vector<TAvlClass> classes;
        for (int i = 0; i < c.Classes; ++i)
            classes.push_back({double(i), double(i + 1), QStringLiteral("klasse %1").arg(i), QColor(i % 256, 0, 0)});
        WriteAvl(legend, classes);
        Ui.Clear();
        Files = QStringList{Left, Right};
        TformKorvalenCompareMaps *form = Show(c.Mode);
        if (c.Mode == TCompareModes::cmCalculate)
            form->actBerekenVerschil->trigger();
        QStringList errors;
        for (const auto &call : Ui.Calls)
            if (call.Kind == QLatin1String("error"))
                errors << call.Text;
        // The difference window reads its legend when it shows the maps, and again to calculate.
        const QString message =
            QStringLiteral("Het legendabestand '%1' bevat %2 klassen; een legenda heeft er 1 tot en met 256.")
                .arg(legend)
                .arg(c.Classes);
        QStringList expected{message};
        if (c.Mode == TCompareModes::cmCalculate)
            expected << message;
        EXPECT_EQ(errors, expected);
        EXPECT_TRUE(form->cmxEIV->isEnabled());
        EXPECT_FALSE(form->ProgressBar->isVisible());
        delete form;
    }
}

// The legend-position dialog of the difference window opens in the middle of the main window,
// wherever the difference window is, and stays above the difference window.
TEST_F(TCompareMapsTest, TheLegendPositionDialogOpensCentredOnTheMainWindow)
{
    Owner.setGeometry(40, 30, 800, 600);
    TformKorvalenCompareMaps *form = Show(TCompareModes::cmCalculate);
    form->move(700, 500);
    QRect shown;
    QWidget *parent = nullptr;
    QTimer::singleShot(0, form, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        shown = dialog->frameGeometry();
        parent = dialog->parentWidget();
        dialog->close();
    });
    EXPECT_EQ(form->AskLegendPosition(), 0);
    EXPECT_EQ(parent, form);
    // Give or take the window's frame, which is known only once it is shown.
    EXPECT_LE((shown.center() - Owner.frameGeometry().center()).manhattanLength(), 4)
        << shown.center().x() << "," << shown.center().y();
}
