// A legend's classes drawn by their numbers must look exactly as the same rules drawn by their
// expressions: values on and beside the bounds, "type zonder EIV", no value, a value no class
// takes, hatched and solid shares, and a class switched off in the legend; a large map, which is
// drawn on several threads, too.

#include "Avl.h"
#include "LegendRenderer.h"
#include "MapsFixture.h"
#include "PixelCompare.h"

#include <QTemporaryDir>

#include <qgsmaprenderersequentialjob.h>
#include <qgsmapsettings.h>
#include <qgsrulebasedrenderer.h>
#include <qgssymbol.h>
#include <qgssymbollayer.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <memory>

using namespace MapsFixture;

namespace {

struct TCell
{
    QVariant Value;
    QVariant Share;
};

// One 10 m square per cell, in rows of perRow.
std::unique_ptr<QgsVectorLayer> Cells(const std::vector<TCell> &cells, int perRow = 1000)
{
    auto layer = std::make_unique<QgsVectorLayer>(
        QStringLiteral("Polygon?crs=EPSG:28992&field=EIV:double&field=PERC_TOT:integer"), QStringLiteral("vakken"),
        QStringLiteral("memory"));
    QgsFeatureList features;
    for (size_t i = 0; i < cells.size(); ++i) {
        QgsFeature f(layer->fields());
        const double x = 1000 + 12.0 * double(int(i) % perRow), y = 5000 + 12.0 * double(int(i) / perRow);
        f.setGeometry(QgsGeometry::fromRect(QgsRectangle(x, y, x + 10, y + 10)));
        f.setAttribute(0, cells[i].Value);
        f.setAttribute(1, cells[i].Share);
        features << f;
    }
    EXPECT_TRUE(layer->dataProvider()->addFeatures(features));
    layer->updateExtents();
    EXPECT_EQ(layer->featureCount(), long(cells.size()));
    return layer;
}

QImage Draw(QgsVectorLayer &layer, const QSize &size = QSize(800, 60))
{
    QgsMapSettings settings;
    settings.setLayers({&layer});
    settings.setDestinationCrs(layer.crs());
    settings.setExtent(layer.extent().buffered(5));
    settings.setOutputSize(size);
    settings.setBackgroundColor(Qt::white);
    QgsMapRendererSequentialJob job(settings);
    job.start();
    job.waitForFinished();
    return job.renderedImage();
}

// The classes as an ArcView legend file holds them: written to one and read from it.
TAvl ReadClasses(const std::vector<TAvlClass> &classes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("klassen.avl"));
    WriteAvl(file, classes);
    TAvl avl;
    avl.Read(file);
    return avl;
}

// The legend with its queries as expressions only.
TLegend WithoutNumbers(TLegend legend)
{
    for (TLegendSection &section : legend.Sections)
        section.Field.clear();
    return legend;
}

} // namespace

TEST(LegendRenderer, ClassesDrawnByNumbersLookAsTheirExpressions)
{
    TMapsFixture maps;
    const TAvl avl = ReadClasses({{3.0, 3.6, QStringLiteral("zuur"), QColor(200, 30, 30)},
                                  {3.6, 4.25, QStringLiteral("matig"), QColor(30, 160, 30)},
                                  {4.25, 9, QStringLiteral("basisch"), QColor(30, 30, 200)},
                                  {-99999, -9000, QStringLiteral("No Data"), Qt::black}});

    const std::vector<TCell> cells = {
        {3.0, 50},       {2.999999, 50}, {3.6, 50},   {3.5999999, 50}, {4.25, 50}, {4.2, 50},
        {-9999.0, 50},   {QVariant(), 50}, {12.0, 50},  {0.0, 50},
        {3.2, 19},       {3.2, 20},      {3.2, 1},    {3.2, 0},        {-9999.0, 10}, {12.0, 5}, {3.2, QVariant()}};

    for (const bool contours : {false, true}) {
        const TLegend legend = AvlLegend(avl, QStringLiteral("EIV"), contours);
        for (const bool hatching : {false, true}) {
            for (const bool oneClassOff : {false, true}) {
                SCOPED_TRACE(testing::Message() << "contours " << contours << ", hatching " << hatching
                                                << ", one class off " << oneClassOff);
                auto byNumbers = Cells(cells);
                auto byExpressions = Cells(cells);
                byNumbers->setRenderer(CreateLegendRenderer(legend));
                byExpressions->setRenderer(CreateLegendRenderer(WithoutNumbers(legend)));
                if (hatching) {
                    ApplyHatching(byNumbers->renderer());
                    ApplyHatching(byExpressions->renderer());
                    // The two really take different ways: only the expressions carry a fill style
                    // per polygon.
                    const auto fillStyleIsPerPolygon = [](QgsVectorLayer &layer) {
                        auto *rules = dynamic_cast<QgsRuleBasedRenderer *>(layer.renderer());
                        return rules && rules->rootRule()->children().at(0)->symbol()->symbolLayer(0)
                                            ->dataDefinedProperties().isActive(QgsSymbolLayer::PropertyFillStyle);
                    };
                    EXPECT_FALSE(fillStyleIsPerPolygon(*byNumbers));
                    EXPECT_TRUE(fillStyleIsPerPolygon(*byExpressions));
                }
                if (oneClassOff) {
                    // As the legend switches a class off: by its rule's key.
                    for (QgsVectorLayer *layer : {byNumbers.get(), byExpressions.get()}) {
                        auto *rules = dynamic_cast<QgsRuleBasedRenderer *>(layer->renderer());
                        ASSERT_TRUE(rules);
                        rules->checkLegendSymbolItem(rules->rootRule()->children().at(1)->ruleKey(), false);
                    }
                }
                EXPECT_EQ(DifferingPixels(Draw(*byNumbers), Draw(*byExpressions)), 0);
            }
        }
    }
}

TEST(LegendRenderer, ALargeMapLooksAsItsExpressions)
{
    TMapsFixture maps;
    const TAvl avl = ReadClasses({{3.0, 3.6, QStringLiteral("zuur"), QColor(200, 30, 30)},
                                  {3.6, 4.25, QStringLiteral("matig"), QColor(30, 160, 30)},
                                  {4.25, 9, QStringLiteral("basisch"), QColor(30, 30, 200)}});
    // 3,600 squares of every kind, far more than the drawing on several threads needs.
    const TCell kinds[] = {{3.0, 50}, {3.6, 10}, {4.25, 19}, {-9999.0, 50}, {QVariant(), 50}, {12.0, 5}, {3.2, 20}, {5.0, 1}};
    std::vector<TCell> cells;
    for (int i = 0; i < 3600; ++i)
        cells.push_back(kinds[(i * 7 + i / 60) % 8]);
    for (const bool contours : {false, true}) {
        SCOPED_TRACE(testing::Message() << "contours " << contours);
        const TLegend legend = AvlLegend(avl, QStringLiteral("EIV"), contours);
        auto byNumbers = Cells(cells, 60);
        auto byExpressions = Cells(cells, 60);
        byNumbers->setRenderer(CreateLegendRenderer(legend));
        byExpressions->setRenderer(CreateLegendRenderer(WithoutNumbers(legend)));
        ApplyHatching(byNumbers->renderer());
        ApplyHatching(byExpressions->renderer());
        for (QgsVectorLayer *layer : {byNumbers.get(), byExpressions.get()})
            layer->selectByIds(QgsFeatureIds() << 3 << 700 << 2000);
        EXPECT_EQ(DifferingPixels(Draw(*byNumbers, QSize(700, 650)), Draw(*byExpressions, QSize(700, 650))), 0);
    }
}
