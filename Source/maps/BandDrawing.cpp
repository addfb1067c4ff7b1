#include "BandDrawing.h"

#include "WorkerPool.h"

#include <QImage>
#include <QPainter>

#include <qgscoordinatetransform.h>
#include <qgsfillsymbol.h>
#include <qgsfeedback.h>
#include <qgsfillsymbollayer.h>
#include <qgsgeometry.h>
#include <qgsmaptopixel.h>
#include <qgspainteffect.h>
#include <qgsrendercontext.h>
#include <qgssymbol.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <memory>
#include <thread>

namespace {

// Rows beyond a polygon's bounding box that its drawing may still touch: half the outline's
// width (a mitred corner reaches to the whole width), the smoothing pixel, and the pixel that
// QGIS may move a vertex when it simplifies a shape for drawing.
int MarginRows(QgsRenderContext &context, const std::vector<QgsSymbol *> &symbols)
{
    double widest = 1;
    for (QgsSymbol *symbol : symbols) {
        if (!symbol)
            continue;
        for (int i = 0; i < symbol->symbolLayerCount(); ++i) {
            auto *fill = dynamic_cast<QgsSimpleFillSymbolLayer *>(symbol->symbolLayer(i));
            if (fill && fill->strokeStyle() != Qt::NoPen)
                widest = std::max(widest, context.convertToPainterUnits(fill->strokeWidth(), fill->strokeWidthUnit(),
                                                                         fill->strokeWidthMapUnitScale()));
        }
    }
    return int(std::ceil(2 * widest)) + 4;
}

// The picture the context's painter draws on, when the bands can be put into it row by row.
QImage *Picture(QgsRenderContext &context)
{
    QPainter *painter = context.painter();
    if (!painter || !painter->isActive() || !painter->device() || painter->device()->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(painter->device());
    const bool plain = painter->deviceTransform().isIdentity() && !painter->hasClipping()
                       && painter->compositionMode() == QPainter::CompositionMode_SourceOver
                       && painter->opacity() == 1.0 && image->isDetached() && image->depth() == 32
                       && image->height() > 0;
    return plain ? image : nullptr;
}

} // namespace

bool TBandDrawing::Possible(QgsRenderContext &context, const std::vector<QgsSymbol *> &symbols)
{
    if (!Picture(context) || context.maskPainter())
        return false;
    for (QgsSymbol *symbol : symbols) {
        if (!symbol)
            continue;
        if (symbol->type() != Qgis::SymbolType::Fill || symbol->hasDataDefinedProperties())
            return false;
        for (int i = 0; i < symbol->symbolLayerCount(); ++i) {
            QgsSymbolLayer *layer = symbol->symbolLayer(i);
            auto *fill = dynamic_cast<QgsSimpleFillSymbolLayer *>(layer);
            // Anything else may draw beyond the outline (shadows, offsets, markers, images).
            if (!fill || fill->offset() != QPointF() || (layer->paintEffect() && layer->paintEffect()->enabled()))
                return false;
        }
    }
    return true;
}

bool TBandDrawing::Stopped(const QgsRenderContext &context)
{
    return context.renderingStopped() || (context.feedback() && context.feedback()->isCanceled());
}

void TBandDrawing::DrawOne(const TItem &item, QgsSymbol &symbol, QgsRenderContext &context)
{
    QgsFeature feature(item.Id);
    feature.setGeometry(item.Geometry);
    feature.setValid(true);
    symbol.renderFeature(feature, context, item.Layer, item.Selected, item.Marker);
}

bool TBandDrawing::Draw(QgsRenderContext &context, const QgsFields &fields, const std::vector<QgsSymbol *> &symbols,
                        const std::vector<TItem> &items)
{
    if (items.size() < MinimumItems || !Possible(context, symbols))
        return false;
    const QgsCoordinateTransform &transform = context.coordinateTransform();
    if (transform.isValid() && !transform.isShortCircuited())
        return false;
    QImage *picture = Picture(context);
    const int height = picture->height();
    // The threads besides this one that the process's processors allow now: inside the GIS
    // library's own drawing threads (two maps drawn at once) they are shared, not multiplied.
    const TExtraThreads extra(MostThreads - 1);
    const int threads = 1 + extra.Count();
    if (threads < 2)
        return false;

    // The rows each item may touch, and the items of each band.
    const int bandHeight = std::max(16, (height + 4 * threads - 1) / (4 * threads));
    const int bandCount = (height + bandHeight - 1) / bandHeight;
    std::vector<std::vector<int>> bands(static_cast<size_t>(bandCount));
    const int margin = MarginRows(context, symbols);
    const QgsMapToPixel &mapToPixel = context.mapToPixel();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].Geometry.isNull() || !symbols[size_t(items[i].Symbol)])
            continue; // a symbol draws nothing for it
        const QgsRectangle box = items[i].Geometry.boundingBox();
        double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
        for (const QgsPointXY &corner : {QgsPointXY(box.xMinimum(), box.yMinimum()), QgsPointXY(box.xMinimum(), box.yMaximum()),
                                         QgsPointXY(box.xMaximum(), box.yMinimum()), QgsPointXY(box.xMaximum(), box.yMaximum())}) {
            const double y = mapToPixel.transform(corner).y();
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (!std::isfinite(top) || !std::isfinite(bottom))
            return false;
        const double first = std::floor(top) - margin, last = std::ceil(bottom) + margin;
        if (last < 0 || first >= height)
            continue; // nothing of it lands in the picture
        const int firstBand = int(std::max(0.0, first)) / bandHeight;
        const int lastBand = int(std::min(double(height - 1), last)) / bandHeight;
        for (int b = firstBand; b <= lastBand; ++b)
            bands[size_t(b)].push_back(int(i));
    }

    uchar *const rows = picture->bits();
    const qsizetype stride = picture->bytesPerLine();
    const QPainter *painter = context.painter();
    const QPainter::RenderHints hints = painter->renderHints();
    const QPointF brushOrigin = painter->brushOrigin();
    const Qt::BGMode backgroundMode = painter->backgroundMode();
    const QBrush background = painter->background();

    // What each thread draws with: a picture of the picture's size (only the rows it draws are
    // ever filled), and its own context and started symbols, made here so that the threads only
    // read what they share.
    struct TOwn
    {
        QImage Picture;
        QgsRenderContext Context;
        std::vector<std::unique_ptr<QgsSymbol>> Symbols;
    };
    std::vector<std::unique_ptr<TOwn>> own;
    for (int t = 0; t < threads; ++t) {
        own.push_back(std::make_unique<TOwn>(TOwn{QImage(picture->size(), picture->format()), context, {}}));
        if (own.back()->Picture.isNull())
            return false;
        for (QgsSymbol *symbol : symbols)
            own.back()->Symbols.emplace_back(symbol ? symbol->clone() : nullptr);
    }

    // A band's rows in the picture are read and written only by the thread that draws the band.
    // Every thread watches the stop of the drawing itself, not that of its copy of the context:
    // a pan or zoom cancels the drawing, which then ends within the band each thread is at.
    std::atomic<int> nextBand{0};
    std::atomic<bool> failed{false};
    const auto stopped = [&context] { return Stopped(context); };
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&](TOwn &o) {
        try {
            uchar *const ownRows = o.Picture.bits();
            QPainter painter(&o.Picture);
            painter.setRenderHints(hints);
            painter.setBrushOrigin(brushOrigin);
            painter.setBackgroundMode(backgroundMode);
            painter.setBackground(background);
            o.Context.setPainter(&painter);
            for (const auto &symbol : o.Symbols)
                if (symbol)
                    symbol->startRender(o.Context, fields);
            for (int b = nextBand++; b < bandCount && !failed && !stopped(); b = nextBand++) {
                const size_t from = size_t(b) * size_t(bandHeight) * size_t(stride);
                const size_t size = size_t(std::min(height - b * bandHeight, bandHeight)) * size_t(stride);
                std::memcpy(ownRows + from, rows + from, size);
                for (const int i : bands[size_t(b)]) {
                    if (stopped())
                        break;
                    const TItem &item = items[size_t(i)];
                    DrawOne(item, *o.Symbols[size_t(item.Symbol)], o.Context);
                }
                std::memcpy(rows + from, ownRows + from, size);
            }
            for (const auto &symbol : o.Symbols)
                if (symbol)
                    symbol->stopRender(o.Context);
            o.Context.setPainter(nullptr);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < own.size(); ++t)
        pool.emplace_back(work, std::ref(*own[t]));
    work(*own[0]);
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
