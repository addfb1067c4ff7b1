// Polygons drawn in bands on several threads must give the picture, bit for bit, that drawing them
// one after the other gives: over a picture that already holds something, with thick and thin
// outlines, hatching, selection, polygons that span many bands or lie partly outside, and
// polygons without geometry.

#include "BandDrawing.h"
#include "LegendRenderer.h"
#include "MapsFixture.h"
#include "PixelCompare.h"
#include "WorkerPool.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <qgsfillsymbol.h>
#include <qgsfillsymbollayer.h>
#include <qgsfeedback.h>
#include <qgsmapsettings.h>
#include <qgsrendercontext.h>
#include <qgsrenderer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <atomic>
#include <thread>
#include <random>

namespace {

QgsFillSymbol *Fill(const QColor &fill, Qt::BrushStyle brush, const QColor &outline, double outlineMm)
{
    auto *layer = new QgsSimpleFillSymbolLayer(fill, brush, outline, outlineMm > 0 ? Qt::SolidLine : Qt::NoPen);
    layer->setStrokeWidth(outlineMm);
    return new QgsFillSymbol(QgsSymbolLayerList() << layer);
}

struct TDrawing
{
    TDrawing()
    {
        Settings.setDestinationCrs(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:28992")));
        Settings.setExtent(QgsRectangle(0, 0, 1000, 1000));
        Settings.setOutputSize(QSize(600, 450));
        Settings.setFlag(Qgis::MapSettingsFlag::Antialiasing, true);
        Symbols.emplace_back(Fill(QColor(200, 30, 30), Qt::SolidPattern, QColor(20, 20, 20), 1.5));
        Symbols.emplace_back(Fill(QColor(30, 160, 30), Qt::SolidPattern, QColor(30, 160, 30), 0.26));
        Symbols.emplace_back(Fill(QColor(30, 30, 200, 160), Qt::DiagCrossPattern, QColor(30, 30, 200), 0.26));
        Symbols.emplace_back(Fill(QColor(240, 240, 240), Qt::NoBrush, QColor(90, 90, 90), 0.6));
        for (const auto &symbol : Symbols)
            Plain.push_back(symbol.get());
    }

    // The picture before the layer: not a plain colour, so that a band put back from the wrong
    // rows shows.
    QImage Background() const
    {
        QImage image(Settings.outputSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        for (int x = 0; x < image.width(); x += 7)
            p.fillRect(x, 0, 3, image.height(), QColor(x % 255, 120, 200, 90));
        return image;
    }

    // The items drawn with the symbols on a picture, in bands or one after the other.
    QImage Draw(const std::vector<TBandDrawing::TItem> &items, bool inBands, bool *drawnInBands = nullptr) const
    {
        QImage image = Background();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QgsRenderContext context = QgsRenderContext::fromMapSettings(Settings);
        context.setPainter(&painter);
        context.setSelectionColor(QColor(255, 255, 0));
        std::vector<std::unique_ptr<QgsSymbol>> own;
        std::vector<QgsSymbol *> symbols;
        for (QgsSymbol *symbol : Plain) {
            own.emplace_back(symbol->clone());
            own.back()->startRender(context, QgsFields());
            symbols.push_back(own.back().get());
        }
        const bool bands = inBands && TBandDrawing::Draw(context, QgsFields(), symbols, items);
        if (drawnInBands)
            *drawnInBands = bands;
        // One after the other as QGIS draws features: whole, with their fields.
        if (!bands)
            for (const TBandDrawing::TItem &item : items) {
                QgsFeature feature(item.Id);
                feature.setGeometry(item.Geometry);
                feature.setAttributes(QgsAttributes() << QVariant(item.Id) << QStringLiteral("A+B"));
                feature.setValid(true);
                symbols[size_t(item.Symbol)]->renderFeature(feature, context, item.Layer, item.Selected, false);
            }
        for (const auto &symbol : own)
            symbol->stopRender(context);
        return image;
    }

    QgsMapSettings Settings;
    std::vector<std::unique_ptr<QgsSymbol>> Symbols;
    std::vector<QgsSymbol *> Plain;
};

std::vector<TBandDrawing::TItem> Polygons(int count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(-100, 1100), size(2, 40), tall(200, 1200);
    std::vector<TBandDrawing::TItem> items;
    for (int i = 0; i < count; ++i) {
        TBandDrawing::TItem item;
        item.Id = i + 1;
        const double x = place(random), y = place(random);
        if (i % 97 == 0) {
            // No geometry: nothing is drawn for it.
        } else if (i % 50 == 0) {
            // Through many bands, partly outside the picture.
            item.Geometry = QgsGeometry::fromRect(QgsRectangle(x, -150, x + size(random), tall(random)));
        } else if (i % 3 == 0) {
            // Sharp corners: the joins of a thick outline reach furthest.
            const double s = size(random);
            item.Geometry = QgsGeometry::fromPolygonXY(
                {{QgsPointXY(x, y), QgsPointXY(x + 3 * s, y + s / 4), QgsPointXY(x + s / 3, y + 2 * s), QgsPointXY(x, y)}});
        } else {
            const double s = size(random);
            item.Geometry = QgsGeometry::fromRect(QgsRectangle(x, y, x + s, y + s));
        }
        item.Symbol = int(random() % 4);
        item.Selected = i % 41 == 0;
        items.push_back(item);
    }
    return items;
}

} // namespace

TEST(BandDrawing, GivesThePictureOfDrawingOneAfterTheOther)
{
    if (TWorkerPool::Processors() < 2)
        GTEST_SKIP() << "one processor: a layer is drawn one polygon after the other here, never in bands";
    TMapsFixture maps;
    TDrawing drawing;
    const std::vector<TBandDrawing::TItem> items = Polygons(6000);
    bool inBands = false;
    const QImage bands = drawing.Draw(items, true, &inBands);
    ASSERT_TRUE(inBands) << "the case must take the threads' way";
    const QImage serial = drawing.Draw(items, false);
    EXPECT_EQ(DifferingPixels(bands, serial), 0);
    EXPECT_NE(DifferingPixels(serial, drawing.Background()), 0) << "the polygons are drawn";
}

TEST(BandDrawing, LeavesWhatItCannotDrawInBandsUntouched)
{
    TMapsFixture maps;
    TDrawing drawing;
    // Too few polygons to be worth the threads: nothing drawn, for the caller to draw them.
    bool inBands = true;
    const std::vector<TBandDrawing::TItem> few = Polygons(int(TBandDrawing::MinimumItems) - 1);
    EXPECT_EQ(DifferingPixels(drawing.Draw(few, true, &inBands), drawing.Draw(few, false)), 0);
    EXPECT_FALSE(inBands);

    // A fill drawn beside its polygon cannot be cut into bands by the polygon's rows.
    auto *shifted = new QgsSimpleFillSymbolLayer(Qt::red);
    shifted->setOffset(QPointF(0, 30));
    drawing.Symbols.emplace_back(new QgsFillSymbol(QgsSymbolLayerList() << shifted));
    drawing.Plain.push_back(drawing.Symbols.back().get());
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QgsRenderContext context = QgsRenderContext::fromMapSettings(drawing.Settings);
    context.setPainter(&painter);
    EXPECT_TRUE(TBandDrawing::Possible(context, {drawing.Plain[0], drawing.Plain[2]}));
    EXPECT_FALSE(TBandDrawing::Possible(context, drawing.Plain));
    // Nor can a picture that the painter draws on through a clip.
    painter.setClipRect(0, 0, 50, 50);
    EXPECT_FALSE(TBandDrawing::Possible(context, {drawing.Plain[0]}));
}

// A drawing asked to stop ends within a band's time: a pan or zoom on a large map cancels its
// drawing, and the next view must not wait for the rest of it. The layer's polygons are drawn at
// the end of its drawing (stopRender), on as many threads as the process may use; asked to stop
// halfway there, they end within a band (a quarter of the picture or less), whether the drawing
// was stopped by its flag or by its feedback, as QGIS does both. This holds on one processor too
// (run under "taskset -c 0": the polygons are drawn one after the other, and stop as well).
TEST(BandDrawing, AStopEndsTheDrawingWithinABand)
{
    TMapsFixture maps;
    // Polygons of many vertices with outlines: drawing them takes the time.
    QgsFields fields;
    fields.append(QgsField(QStringLiteral("EIV"), QVariant::Double));
    QgsFeatureList features;
    const int side = 160;
    for (int k = 0; k < side * side; ++k) {
        QgsPolylineXY ring;
        const double cx = (k % side) * 10 + 5, cy = (k / side) * 10 + 5;
        for (int v = 0; v <= 48; ++v)
            ring << QgsPointXY(cx + 4.5 * std::cos(v * M_PI / 24), cy + 4.5 * std::sin(v * M_PI / 24));
        QgsFeature feature(fields, k + 1);
        feature.setGeometry(QgsGeometry::fromPolygonXY({ring}));
        feature.setAttributes(QgsAttributes() << QVariant(double(k % 9)));
        features << feature;
    }
    TLegend legend;
    for (int c = 0; c < 9; ++c) {
        TLegendSection section;
        section.Filter = QStringLiteral("\"EIV\" >= %1 AND \"EIV\" < %2").arg(c).arg(c + 1);
        section.Field = QStringLiteral("EIV");
        section.Lower = c;
        section.Upper = c + 1;
        section.Fill = QColor::fromHsv(c * 40, 200, 220);
        section.Outline = Qt::black;
        legend.Sections << section;
    }
    QgsMapSettings settings;
    settings.setDestinationCrs(QgsCoordinateReferenceSystem(QStringLiteral("EPSG:28992")));
    settings.setExtent(QgsRectangle(0, 0, side * 10, side * 10));
    settings.setOutputSize(QSize(2000, 2000));

    enum TStop { None, Flag, Feedback };
    // The drawing of the polygons (the renderer's end), whole or stopped after `after` ms: the
    // time it takes, or the time from the stop until it ends; -1 when it ended before the stop.
    const auto draw = [&](TStop how, qint64 after) {
        QImage image(settings.outputSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QgsRenderContext context = QgsRenderContext::fromMapSettings(settings);
        context.setPainter(&painter);
        QgsFeedback feedback;
        context.setFeedback(&feedback);
        std::unique_ptr<QgsFeatureRenderer> renderer(CreateLegendRenderer(legend));
        renderer->startRender(context, fields);
        for (const QgsFeature &feature : features)
            renderer->renderFeature(feature, context);
        QElapsedTimer timer;
        timer.start();
        std::atomic<bool> done{false};
        std::thread drawing([&] {
            renderer->stopRender(context);
            done = true;
        });
        if (how != None) {
            while (timer.elapsed() < after && !done)
                QThread::msleep(2);
            if (done) {
                drawing.join();
                return qint64(-1);
            }
            timer.restart();
            if (how == Flag)
                context.setRenderingStopped(true);
            else
                feedback.cancel();
        }
        drawing.join();
        return timer.elapsed();
    };
    for (const TStop how : {Flag, Feedback}) {
        // Wall times on a machine whose load changes: a drawing stopped within a band ends in a
        // fraction of the whole, however loaded; one that draws on to its end takes about half of
        // it every time. A few tries keep a burst of load in one of them from deciding.
        qint64 whole = 0, stop = -1;
        for (int attempt = 0; attempt < 3; ++attempt) {
            whole = draw(None, 0);
            // Halfway, or earlier where this drawing runs faster than the whole one did: the stop
            // must come while it draws.
            stop = -1;
            for (qint64 after = whole / 2; stop < 0 && after >= 1; after /= 2)
                stop = draw(how, after);
            ASSERT_GE(stop, 0) << "every drawing ended before its stop";
            std::cout << "whole drawing " << whole << " ms, " << (how == Flag ? "flag" : "feedback") << " stops it in "
                      << stop << " ms" << std::endl;
            if (stop < whole / 4 + 20)
                break;
        }
        EXPECT_LT(stop, whole / 4 + 20);
    }
}
