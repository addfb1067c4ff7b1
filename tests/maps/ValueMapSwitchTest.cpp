// Switching the value map between site factors, modes and outline settings changes only its
// values: after any sequence of switches the map is the one a fresh page builds for the same
// choice (every polygon in every layer with the same values and fields, the same legend, labels,
// layer tree, list of types without value and picture, as drawn and as the viewer shows it),
// the view stays where the user left it, and what the user added goes. A changed shapefile, or
// values that need wider fields, make the layers anew.

#include "KorvalenMapDataForm.h"
#include "KorvalenMapPage.h"
#include "KorvalenProjectState.h"
#include "KorvalenSettings.h"
#include "MapViewer.h"
#include "MapsFixture.h"
#include "PixelCompare.h"
#include "RecordingInteraction.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <qgsfeatureiterator.h>
#include <qgslayertree.h>
#include <qgslayertreemodel.h>
#include <qgslayertreemodellegendnode.h>
#include <qgslayertreeview.h>
#include <qgsmapcanvas.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <memory>

using namespace MapsFixture;

namespace {

constexpr double X0 = 150000, Y0 = 450000;
constexpr int Side = 48; // 2,304 polygons: enough for the map to be drawn on several threads

// Square k (from 1) of the grid, 10 m wide.
QgsRectangle Cell(int k)
{
    const double x = X0 + ((k - 1) % Side) * 10, y = Y0 + ((k - 1) / Side) * 10;
    return QgsRectangle(x, y, x + 9, y + 9);
}

// A project with a map of Side x Side squares: types with values that spread over the legends'
// classes, types without value for one factor or for all, polygons without map elements, one
// without key, covers under 5 % and cover sums under a fifth.
void MakeProject(TProjectState &s, TEcoSystem eco, const QString &folder)
{
    s.FEcoParams.Load(eco);
    s.FParamCount = uint8_t(s.FEcoParams.Count());
    s.FKeyField = QStringLiteral("ELMID");
    s.FShapefile = folder + QStringLiteral("/vlakken.shp");
    std::vector<TSquare> squares;
    for (int k = 1; k <= Side * Side; ++k)
        squares.push_back({k == 7 ? QString() : QString::number(k), Cell(k).xMinimum(), Cell(k).yMinimum(), 9});
    WriteSquares(s.FShapefile, squares);

    const double low[] = {3, 1, -30, -30, 0, -5, 0, 0}, high[] = {8.5, 7, 180, 200, 25, 5, 2000, 2500};
    const int types = 12;
    for (int t = 0; t < types; ++t) {
        std::vector<float> values;
        for (int f = 0; f < s.FEcoParams.ItemCount(); ++f) {
            const bool none = t == 3 || t == 9 || (t == 5 && f == 1);
            values.push_back(none ? float(MissingValue) : float(low[f] + (high[f] - low[f]) * ((t * 5 + f * 3) % 12) / 11.0));
        }
        s.FVegtypeIndicators[QStringLiteral("T%1").arg(t)].ValueAvg = values;
    }
    for (int k = 1; k <= Side * Side; ++k) {
        if (k % 17 == 0)
            continue; // no map elements
        std::vector<TMapElement> list;
        const int count = 1 + k % 3;
        for (int e = 0; e < count; ++e) {
            TMapElement element;
            element.LocType = QStringLiteral("T%1").arg((k * 7 + e * 5) % types);
            element.LocTypeName = QStringLiteral("Type ") + element.LocType;
            element.CoverPerc = uint8_t(k % 11 == 0 ? 3 + e : (e == 0 ? 60 : 15 + k % 9));
            list.push_back(element);
        }
        s.FMapElements[k] = list;
    }
}

// A page on its own window of a fixed size, shown, so that its viewer draws as on the screen.
struct TShownPage
{
    TShownPage(TProjectState &state, const int &tab)
    {
        TMapHost host;
        host.State = &state;
        // The legends that ship with the program.
        host.ApplicationPath = QStringLiteral(KORVALEN_BIN_DIR "/");
        host.Window = &Window;
        host.SelectedMapTab = [&tab] { return tab; };
        Page = std::make_unique<TMapPage>(host, &Window);
        auto *layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Page->Widget());
        Window.resize(900, 600);
        Window.show();
        QCoreApplication::processEvents();
    }

    QWidget Window;
    std::unique_ptr<TMapPage> Page;
};

// Everything of the map that a switch could leave different from a fresh build.
struct TMapState
{
    QStringList Layers;      // per layer in the tree's order: name, fields, visibility, legend
    QStringList Features;    // per layer and feature: id, attributes, geometry
    QStringList TypesWithoutValue;
    QString Active;
    QImage Drawn;            // as a drawing at the given extent gives it
    QImage Shown;            // as the viewer shows it there
};

QString Text(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("<null>")
                      : QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()),
                                                    v.type() == QVariant::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                                 : v.toString());
}

TMapState StateOf(TMapPage &page, const QgsRectangle &extent)
{
    TMapState state;
    TMapViewer &viewer = page.Viewer();
    QgsLayerTreeModel *model = viewer.Legend()->layerTreeModel();
    for (QgsLayerTreeLayer *node : viewer.Project()->layerTreeRoot()->findLayers()) {
        auto *layer = qobject_cast<QgsVectorLayer *>(node->layer());
        QStringList fields;
        for (const QgsField &f : layer->fields())
            fields << QStringLiteral("%1 %2 %3(%4,%5)").arg(f.name(), QString::number(f.type()), f.typeName()).arg(f.length()).arg(f.precision());
        QStringList legend;
        for (QgsLayerTreeModelLegendNode *entry : model->layerLegendNodes(node))
            legend << entry->data(Qt::DisplayRole).toString() + QLatin1Char('/')
                          + entry->data(Qt::CheckStateRole).toString();
        state.Layers << QStringLiteral("%1 [%2] visible %3 expanded %4 opacity %5 crs %6 count %7 extent %8 legend %9")
                            .arg(layer->name(), fields.join(QLatin1Char(',')))
                            .arg(node->isVisible())
                            .arg(node->isExpanded())
                            .arg(layer->opacity())
                            .arg(layer->crs().authid())
                            .arg(layer->featureCount())
                            .arg(layer->extent().toString(6), legend.join(QLatin1Char('|')));
        QgsFeatureIterator it = layer->getFeatures();
        QgsFeature f;
        while (it.nextFeature(f)) {
            QStringList values;
            for (const QVariant &v : f.attributes())
                values << Text(v);
            state.Features << QStringLiteral("%1 %2 %3 %4")
                                  .arg(layer->name())
                                  .arg(f.id())
                                  .arg(values.join(QLatin1Char(',')), QString::fromLatin1(f.geometry().asWkb().toHex()));
        }
        if (viewer.ActiveLayer() == layer)
            state.Active = layer->name();
    }
    for (int i = 0; i < page.lstTypesWithoutEIV->count(); ++i)
        state.TypesWithoutValue << page.lstTypesWithoutEIV->item(i)->text();

    viewer.SetExtent(extent);
    state.Drawn = Render(viewer, QSize(500, 400)).Image;
    QgsMapCanvas *canvas = viewer.Canvas();
    QSignalSpy drawn(canvas, &QgsMapCanvas::mapCanvasRefreshed);
    canvas->refresh();
    EXPECT_TRUE(drawn.wait(20000));
    canvas->waitWhileRendering();
    state.Shown = canvas->viewport()->grab().toImage();
    return state;
}

// The map of the switched page against a fresh page's map for the same choice.
void ExpectAsFresh(TMapPage &switched, TProjectState &state, const int &tab, const QgsRectangle &extent)
{
    TShownPage fresh(state, tab);
    fresh.Page->grpCalcModusButtons->button(int(switched.CalcModus()))->setChecked(true);
    fresh.Page->chkContours->setChecked(switched.chkContours->isChecked());
    fresh.Page->Trackbar->setValue(switched.Trackbar->value());
    fresh.Page->ShowMap(true);
    // The panes fit the legend and the list of the map shown, whatever was shown before.
    QCoreApplication::processEvents();
    EXPECT_EQ(switched.SplitterMap->sizes(), fresh.Page->SplitterMap->sizes());
    ASSERT_EQ(switched.Viewer().Canvas()->size(), fresh.Page->Viewer().Canvas()->size());
    const TMapState expected = StateOf(*fresh.Page, extent);
    const TMapState actual = StateOf(switched, extent);
    EXPECT_EQ(actual.Layers, expected.Layers);
    EXPECT_EQ(actual.Features.size(), expected.Features.size());
    EXPECT_TRUE(actual.Features == expected.Features) << "a feature differs";
    EXPECT_EQ(actual.TypesWithoutValue, expected.TypesWithoutValue);
    EXPECT_EQ(actual.Active, expected.Active);
    EXPECT_EQ(DifferingPixels(actual.Drawn, expected.Drawn), 0);
    EXPECT_EQ(DifferingPixels(actual.Shown, expected.Shown), 0);
    // Whole: every polygon of the shapefile in each of the three layers.
    EXPECT_EQ(qint64(actual.Features.size()), 3 * KorvalenMaps().OpenVector(state.FShapefile)->FeatureCount());
}

// A project with a map, its map page shown with the map of the first tab.
struct TShownProject
{
    explicit TShownProject(TEcoSystem eco)
    {
        MakeProject(State, eco, Dir.path());
        Shown = std::make_unique<TShownPage>(State, Tab);
        Shown->Page->ShowMap(true);
    }

    TMapsFixture Maps;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    TProjectState State;
    int Tab = 0;
    std::unique_ptr<TShownPage> Shown;
};

} // namespace

TEST(ValueMapSwitch, EverySwitchGivesTheMapAFreshBuildGives)
{
    for (const TEcoSystem eco : {TEcoSystem::esTerrestrisch, TEcoSystem::esAquatisch}) {
        SCOPED_TRACE(eco == TEcoSystem::esAquatisch ? "aquatic" : "terrestrial");
        TShownProject project(eco);
        TRecordingInteraction &ui = project.Ui;
        TProjectState &state = project.State;
        int &tab = project.Tab;
        TMapPage &page = *project.Shown->Page;
        const QStringList ids = page.GISLayers();
        ASSERT_EQ(ids.size(), 3);
        const QgsRectangle zoomed(X0 + 55, Y0 + 35, X0 + 260, Y0 + 190);

        struct TStep
        {
            const char *Name;
            int Tab;
            TCalcModus Mode;
            bool Contours;
            int Transparency;
        };
        const TStep steps[] = {{"another factor", 1, TCalcModus::Gemiddeld, false, 0},
                               {"mode Max", 1, TCalcModus::Max, false, 0},
                               {"outlines, mode Min, another factor", 2, TCalcModus::Min, true, 0},
                               {"back, half transparent", 0, TCalcModus::Gemiddeld, false, 50}};
        for (const TStep &step : steps) {
            SCOPED_TRACE(step.Name);
            // What the user may have done to the map in between: labels on, a class off, a
            // polygon selected, zoomed in.
            QgsLayerTree *root = page.Viewer().Project()->layerTreeRoot();
            root->findLayer(ids.at(1))->setItemVisibilityChecked(true);
            const QList<QgsLayerTreeModelLegendNode *> classes =
                page.Viewer().Legend()->layerTreeModel()->layerLegendNodes(root->findLayer(ids.at(0)));
            if (!classes.isEmpty())
                classes.first()->setData(Qt::Unchecked, Qt::CheckStateRole);
            page.ValueLayer()->selectByIds(QgsFeatureIds() << 5);
            page.Viewer().SetExtent(zoomed);
            const QgsRectangle view = page.Viewer().Extent();
            const QgsPointXY centre = page.Viewer().Canvas()->center();
            const double perPixel = page.Viewer().Canvas()->mapUnitsPerPixel();

            tab = step.Tab;
            page.Trackbar->setValue(step.Transparency);
            page.grpCalcModusButtons->button(int(step.Mode))->setChecked(true);
            page.chkContours->setChecked(step.Contours);
            page.ShowMap(true);
            EXPECT_EQ(page.GISLayers(), ids) << "the same layers took the new values";
            // The view stays: its centre and scale, also once the panes beside the map have
            // taken the widths of the new legend and list.
            QCoreApplication::processEvents();
            const QgsMapCanvas &canvas = *page.Viewer().Canvas();
            EXPECT_NEAR(canvas.center().x(), centre.x(), 1e-6);
            EXPECT_NEAR(canvas.center().y(), centre.y(), 1e-6);
            EXPECT_NEAR(canvas.mapUnitsPerPixel(), perPixel, perPixel * 1e-9);
            EXPECT_EQ(page.ValueLayer()->selectedFeatureCount(), 0);
            ExpectAsFresh(page, state, tab, view);
        }
        EXPECT_EQ(ui.Count(QStringLiteral("error")), 0);
    }
}

TEST(ValueMapSwitch, WhatTheUserAddedGoesAndTheAttributeWindowCloses)
{
    TShownProject project(TEcoSystem::esTerrestrisch);
    TRecordingInteraction &ui = project.Ui;
    QTemporaryDir &dir = project.Dir;
    TProjectState &state = project.State;
    int &tab = project.Tab;
    TShownPage &shown = *project.Shown;
    TMapPage &page = *shown.Page;
    const QStringList ids = page.GISLayers();

    const QString extra = dir.filePath(QStringLiteral("eigen.shp"));
    WriteSquares(extra, {{QStringLiteral("1"), X0, Y0 - 100, 50}});
    ui.FileAnswers = {extra};
    page.actGISAddLayer->trigger();
    ASSERT_EQ(page.Viewer().LayerCount(), 4);
    page.Viewer().SetActiveLayer(page.ValueLayer());
    page.ShowAttributes();
    ASSERT_TRUE(TformKorvalenMapData::Find(&shown.Window));

    tab = 1;
    page.ShowMap(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.Viewer().LayerCount(), 3);
    EXPECT_FALSE(page.Viewer().LayerNamed(QStringLiteral("eigen")));
    EXPECT_EQ(page.GISLayers(), ids);
    EXPECT_FALSE(TformKorvalenMapData::Find(&shown.Window)) << "it showed the values of another factor";

    // A layer order of the user's: the map's layers are made anew, in their own order.
    QgsLayerTree *root = page.Viewer().Project()->layerTreeRoot();
    QgsLayerTreeLayer *value = root->findLayer(ids.at(0));
    root->insertChildNode(0, value->clone());
    root->removeChildNode(value);
    tab = 2;
    page.ShowMap(true);
    EXPECT_NE(page.GISLayers().at(0), ids.at(0));
    ExpectAsFresh(page, state, tab, page.Viewer().Extent());
}

TEST(ValueMapSwitch, AnotherShapefileOrWiderValuesMakeTheLayersAnew)
{
    TShownProject project(TEcoSystem::esTerrestrisch);
    TProjectState &state = project.State;
    int &tab = project.Tab;
    TShownPage &shown = *project.Shown;
    TMapPage &page = *shown.Page;

    // The shapefile written again with other polygons (an export of another mapping, say).
    std::vector<TSquare> fewer;
    for (int k = 1; k <= 40; ++k)
        fewer.push_back({QString::number(k), Cell(k).xMinimum(), Cell(k).yMinimum() + 5, 4});
    QFile::remove(state.FShapefile);
    WriteSquares(state.FShapefile, fewer);
    tab = 1;
    page.ShowMap(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page.Viewer().VectorLayer(page.GISLayers().value(i))->featureCount(), 40);
    EXPECT_EQ(page.ValueLayer()->extent(), QgsRectangle(X0, Y0 + 5, X0 + 394, Y0 + 9));
    ExpectAsFresh(page, state, tab, page.Viewer().Extent());

    // Type codes longer than the field of the layers: wider fields, every polygon still there.
    const QStringList ids = page.GISLayers();
    const QString longCode = QStringLiteral("T1-") + QString(40, QLatin1Char('x'));
    state.FVegtypeIndicators[longCode] = state.FVegtypeIndicators[QStringLiteral("T1")];
    state.FMapElements[2].front().LocType = longCode;
    tab = 0;
    page.ShowMap(true);
    EXPECT_NE(page.GISLayers(), ids);
    QStringList codes;
    for (const TMapElement &element : state.FMapElements[2])
        codes << element.LocType;
    EXPECT_EQ(page.ValueLayer()->fields().field(QStringLiteral("VEGTYPE")).length(), codes.join(QLatin1Char('+')).size());
    ExpectAsFresh(page, state, tab, page.Viewer().Extent());
}
