/*
 * Sizes splitter side panes to their content and keeps map canvases on the same place and scale
 * while panes move. FitPane and WidenPane hand a width, often from ItemViewWidthHint, to
 * ResizePane, which moves pixels between the pane and one neighbour. HoldMapViews wraps such a
 * change, and FitOnResize reruns a fit after splitter resizes through a TResizeWatch that the
 * splitter owns as its Qt child.
 */
#include "PaneWidth.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>

#include <QEvent>
#include <QTimer>

#include <qgsmapcanvas.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

class TResizeWatch : public QObject
{
public:
    TResizeWatch(QSplitter &splitter, const std::function<void()> &fit) : QObject(&splitter), FFit(fit)
    {
        splitter.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the splitter's own handling, which spreads the new width over its panes.
        if (event->type() == QEvent::Resize && !FPending) {
            // FPending folds a burst of resize events into one call of FFit. The zero-delay timer
            // runs it from the event loop, and it is dropped if this watcher is destroyed first.
            FPending = true;
            QTimer::singleShot(0, this, [this] {
                FPending = false;
                FFit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FFit;
    bool FPending = false;
};

} // namespace

int ItemViewWidthHint(const QAbstractItemView &view)
{
    int content = 0;
    // Each table column counts as the wider of its cells and its header section: cells 80 and 120
    // with headers 100 and 90 give 220.
    if (const auto *table = qobject_cast<const QTableView *>(&view)) {
        for (int column = 0; column < table->model()->columnCount(); ++column)
            content += std::max(view.sizeHintForColumn(column), table->horizontalHeader()->sectionSizeHint(column));
        if (table->verticalHeader()->isVisible())
            content += table->verticalHeader()->sizeHint().width();
    } else {
        // A negative hint counts as zero.
        content = std::max(view.sizeHintForColumn(0), 0);
    }
    // Room for a vertical scroll bar always: one that comes later must not cover a caption.
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    return content + 2 * view.frameWidth() + scrollBar + 4;
}

namespace {

void ResizePane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep, bool narrow)
{
    QList<int> sizes = splitter.sizes();
    if (index >= sizes.size() || from >= sizes.size())
        return;
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    if (total <= 0)
        return;
    // Worked example: sizes {600, 200}, index 1, width 300, maxShare 0.3, from 0, keep 300. The
    // total of 800 caps the target at 240, so shift is 40; pane 0 can spare 300, so the sizes
    // become {560, 240}.
    int shift = std::min(width, int(total * maxShare)) - sizes[index];
    if (shift > 0)
        shift = std::max(0, std::min(shift, sizes[from] - keep));
    // Only FitPane narrows; for WidenPane a negative shift ends here.
    if (shift == 0 || (shift < 0 && !narrow))
        return;
    sizes[index] += shift;
    sizes[from] -= shift;
    splitter.setSizes(sizes);
}

} // namespace

void FitPane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep)
{
    ResizePane(splitter, index, std::max(width, SidePaneMinimum), maxShare, from, keep, true);
}

void WidenPane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep)
{
    ResizePane(splitter, index, width, maxShare, from, keep, false);
}

void HoldMapViews(std::initializer_list<QgsMapCanvas *> canvases, const std::function<void()> &change)
{
    struct TView
    {
        QgsMapCanvas *Canvas;
        QSize Size;
        QgsPointXY Centre;
        double PerPixel;
    };
    std::vector<TView> views;
    for (QgsMapCanvas *canvas : canvases)
        views.push_back({canvas, canvas->size(), canvas->center(), canvas->mapUnitsPerPixel()});
    change();
    for (const TView &view : views) {
        QgsMapCanvas &canvas = *view.Canvas;
        // A canvas that is not on the screen gets its new size only when it is shown.
        if (canvas.size() == view.Size || !canvas.isVisible() || view.PerPixel <= 0)
            continue;
        SetMapView(canvas, view.Centre, view.PerPixel);
        canvas.refresh();
    }
}

void SetMapView(QgsMapCanvas &canvas, const QgsPointXY &centre, double perPixel)
{
    // The current output size sets the extent: 800 by 600 pixels at 2 units per pixel shows 1600
    // by 1200 map units around centre.
    const QSize size = canvas.mapSettings().outputSize();
    canvas.setExtent(QgsRectangle::fromCenterAndSize(centre, size.width() * perPixel, size.height() * perPixel));
}

void FitOnResize(QSplitter &splitter, const std::function<void()> &fit)
{
    new TResizeWatch(splitter, fit);
}
