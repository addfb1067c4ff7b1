/*
 * Sizes the side panes of a splitter. ItemViewWidthHint measures what a list or table needs, and
 * WidenPane moves pixels from a neighbouring pane toward that width, within the share and reserve
 * given. FitOnResize reruns a caller's fit after the event loop has let the splitter spread its
 * new width.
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

#include <algorithm>
#include <numeric>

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
    if (const auto *table = qobject_cast<const QTableView *>(&view)) {
        for (int column = 0; column < table->model()->columnCount(); ++column)
            content += std::max(view.sizeHintForColumn(column), table->horizontalHeader()->sectionSizeHint(column));
        if (table->verticalHeader()->isVisible())
            content += table->verticalHeader()->sizeHint().width();
    } else {
        // Views other than tables count their first column only; a negative hint counts as zero.
        content = std::max(view.sizeHintForColumn(0), 0);
    }
    // Room for a vertical scroll bar always: one that comes later must not cover a caption.
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    return content + 2 * view.frameWidth() + scrollBar + 4;
}

void WidenPane(QSplitter &splitter, int index, int width, double maxShare, int from, int keep)
{
    QList<int> sizes = splitter.sizes();
    if (index >= sizes.size() || from >= sizes.size())
        return;
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    if (total <= 0)
        return;
    // Example: total 1000, maxShare 0.35, width 500, pane now 200 gives wanted = min(500, 350) -
    // 200 = 150; with pane from at 380 and keep 300, room is 80, so the pane grows by 80 only.
    const int wanted = std::min(width, int(total * maxShare)) - sizes[index];
    const int room = sizes[from] - keep;
    if (wanted <= 0 || room <= 0)
        return;
    const int shift = std::min(wanted, room);
    sizes[index] += shift;
    sizes[from] -= shift;
    splitter.setSizes(sizes);
}

void FitOnResize(QSplitter &splitter, const std::function<void()> &fit)
{
    new TResizeWatch(splitter, fit);
}
