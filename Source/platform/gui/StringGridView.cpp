/*
 * A QTableView over a TStringGridModel that copies the grid's column widths, row heights, hidden
 * flags and merged cells into its headers and spans. It keeps the grid's fixed rows and columns in
 * sight with three overlay table views laid over the top-left of the viewport. The overlays share
 * the main view's model and selection model. Their scroll bars follow the main view along the free
 * direction and are held at 0 along the frozen one. setGridModel wires up the model's signals: a
 * reset syncs everything again, a layout signal resizes one section, and cellChanged queues a span
 * check that runs on the next event-loop turn. The delegate draws rotated texts and centred icons,
 * and gives number cells a validated line edit.
 */
#include "StringGridView.h"

#include "StringGridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <unordered_map>
#include <utility>

// The grid-line colour is a style hint, so a proxy of the current style answers it.
class TGridLineStyle : public QProxyStyle
{
public:
    // An invalid colour, the default, leaves the base style's grid-line colour in place.
    QColor LineColor;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The colour is returned as an int that holds its ARGB value.
        if (hint == QStyle::SH_Table_GridLineColor && LineColor.isValid())
            return int(LineColor.rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

namespace {

// Above this many cells the merged cells are looked for only in the fixed rows and columns,
// where the program's big grids keep them; cells merged later one by one are still seen.
constexpr qint64 FullSpanScanLimit = 1000000;
// More single-cell changes than this between two event-loop turns: look at all spans again.
constexpr int PendingSpanLimit = 4096;

} // namespace

// --- validator --------------------------------------------------------------------------------

TFloatTextValidator::TFloatTextValidator(QObject *parent) : QValidator(parent) {}

// An empty text, or a number such as -12, 3., .5 or +4.25, is Acceptable. A start such as "-", "+"
// or "." on its own is Intermediate, so typing can go on. Anything else, such as 1e5 or 1,5, is
// Invalid and is refused. Only "." serves as the decimal sign, whatever the locale.
QValidator::State TFloatTextValidator::validate(QString &input, int & /*pos*/) const
{
    static const QRegularExpression complete(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression started(QStringLiteral("^[-+]?\\d*\\.?\\d*$"));
    if (input.isEmpty() || complete.match(input).hasMatch())
        return Acceptable;
    if (started.match(input).hasMatch())
        return Intermediate;
    return Invalid;
}

// --- delegate ---------------------------------------------------------------------------------

void TStringGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Only cells turned by 90 or 270 degrees, or cells with an icon and no text, are drawn here;
    // all others go to the standard delegate. Any other rotation value is drawn unrotated.
    const int rotation = index.data(TStringGridModel::RotationRole).toInt();
    const bool rotated = rotation == 90 || rotation == 270;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool centredIcon = !opt.icon.isNull() && opt.text.isEmpty();
    if (!rotated && !centredIcon) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    const QIcon icon = opt.icon;
    // Background, selection, check box and focus as usual; text and image are ours.
    QStyleOptionViewItem panel = opt;
    panel.text.clear();
    panel.icon = QIcon();
    panel.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    // With text and icon cleared, the style draws only the background, selection, check box and
    // focus.
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    const QRect rect = opt.rect;
    if (!icon.isNull()) {
        // The icon keeps the decoration size unless the cell is smaller, and it is centred in the
        // whole cell rather than placed beside the text.
        const QSize size = opt.decorationSize.boundedTo(rect.size());
        const QRect target = QStyle::alignedRect(opt.direction, Qt::AlignCenter, size, rect);
        const QIcon::Mode mode = (opt.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        icon.paint(painter, target, Qt::AlignCenter, mode);
    }
    // An icon-only cell is finished at this point; an unrotated cell with text never gets this
    // far.
    if (text.isEmpty() || !rotated)
        return;

    // save and restore keep this cell's clip, font, pen and transform from carrying over to the
    // next cell painted.
    painter->save();
    painter->setClipRect(rect);
    painter->setFont(opt.font);
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                 ? QPalette::HighlightedText
                                                 : QPalette::Text));
    const Qt::Alignment h = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment v = opt.displayAlignment & Qt::AlignVertical_Mask;
    Qt::Alignment along, across;
    // Translated to the bottom-left corner and turned by -90 degrees, the local x axis runs up the
    // cell and y runs to the right. The cell's vertical alignment therefore becomes the text's
    // horizontal one: bottom gives AlignLeft and top gives AlignRight. A left-aligned cell gives
    // AlignTop, which is the cell's left edge.
    if (rotation == 90) { // reads upwards: the text starts at the bottom of the cell
        painter->translate(rect.left(), rect.bottom() + 1);
        painter->rotate(-90);
        along = v & Qt::AlignBottom ? Qt::AlignLeft : (v & Qt::AlignTop ? Qt::AlignRight : Qt::AlignHCenter);
        across = h & Qt::AlignLeft ? Qt::AlignTop : (h & Qt::AlignRight ? Qt::AlignBottom : Qt::AlignVCenter);
    } else { // reads downwards
        // Translated to the top-right corner and turned by 90 degrees, local x runs down the cell
        // and local y runs to the left. So top gives AlignLeft, and the cell's left edge is the
        // local bottom.
        painter->translate(rect.right() + 1, rect.top());
        painter->rotate(90);
        along = v & Qt::AlignTop ? Qt::AlignLeft : (v & Qt::AlignBottom ? Qt::AlignRight : Qt::AlignHCenter);
        across = h & Qt::AlignLeft ? Qt::AlignBottom : (h & Qt::AlignRight ? Qt::AlignTop : Qt::AlignVCenter);
    }
    // Width and height swap because the axes are turned. A cell 20 wide and 80 tall gives a local
    // rectangle of 80 by 20, and after the insets a text area of 74 by 18.
    const QRect local(0, 0, rect.height(), rect.width());
    painter->drawText(local.adjusted(3, 1, -3, -1), int(along | across), text);
    painter->restore();
}

QWidget *TStringGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The frameless line edit gets the number validator as its child, so the validator goes when
    // the editor does.
    if (index.data(TStringGridModel::FloatEditorRole).toBool()) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setValidator(new TFloatTextValidator(edit));
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// --- view -------------------------------------------------------------------------------------

TStringGridView::TStringGridView(QWidget *parent) : QTableView(parent)
{
    // Headers are hidden and sections may shrink down to 0 pixels.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setWordWrap(false);
    setItemDelegate(new TStringGridDelegate(this));

    // Each overlay made later lies above the earlier ones. The corner is raised so that it covers
    // the place where the column and row bands cross.
    FFrozenCols = makeOverlay();
    FFrozenRows = makeOverlay();
    FFrozenCorner = makeOverlay();
    FFrozenCorner->raise();

    // The overlays scroll with this view along their free direction only.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozenCols->verticalScrollBar(),
            &QScrollBar::setValue);
    // Scrolling the frozen-column band moves this view as well, but only while the band is shown.
    // setValue with an unchanged value emits nothing, so the two connections do not loop.
    connect(FFrozenCols->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (FFrozenCols->isVisible())
            verticalScrollBar()->setValue(value);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FFrozenRows->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(FFrozenRows->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (FFrozenRows->isVisible())
            horizontalScrollBar()->setValue(value);
    });
    // Each overlay is held at 0 along its frozen direction: any other value is set back at once,
    // so a fixed band always shows from its first section.
    auto pin = [](QScrollBar *bar) {
        connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
            if (value != 0)
                bar->setValue(0);
        });
    };
    pin(FFrozenCols->horizontalScrollBar());
    pin(FFrozenRows->verticalScrollBar());
    pin(FFrozenCorner->horizontalScrollBar());
    pin(FFrozenCorner->verticalScrollBar());
}

TStringGridView::~TStringGridView() = default;

// An overlay is a child table with no focus, frame or scroll bars. It copies this view's edit
// triggers and selection settings at the time it is made, and passes its clicks on as
// cellClicked(row, column).
QTableView *TStringGridView::makeOverlay()
{
    auto *view = new QTableView(this);
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The overlays scroll by pixels like this view, so the values copied between their scroll bars
    // mean the same offset.
    view->setHorizontalScrollMode(ScrollPerPixel);
    view->setVerticalScrollMode(ScrollPerPixel);
    // This view decides what scrolls into sight.
    view->setAutoScroll(false);
    view->setWordWrap(false);
    view->setItemDelegate(new TStringGridDelegate(view));
    view->setEditTriggers(editTriggers());
    view->setSelectionMode(selectionMode());
    view->setSelectionBehavior(selectionBehavior());
    view->hide();
    connect(view, &QTableView::clicked, this,
            [this](const QModelIndex &index) { emit cellClicked(index.row(), index.column()); });
    return view;
}

QList<QTableView *> TStringGridView::allViews() const
{
    // The main view comes first, then the three overlays; sizes, spans, style and repaints go to
    // all four alike.
    return {const_cast<TStringGridView *>(this), FFrozenCols, FFrozenRows, FFrozenCorner};
}

// Drops the old model's connections and the click relay before connecting again, so repeated calls
// do not double them. Each overlay's own selection model is deleted and replaced by this view's,
// so a selection made in any of the four shows in all of them. deleteLater lets the old selection
// model outlive the current event. A null model leaves no connections behind.
void TStringGridView::setGridModel(TStringGridModel *model)
{
    if (FModel)
        disconnect(FModel, nullptr, this, nullptr);
    disconnect(this, &QTableView::clicked, this, nullptr);
    FModel = model;
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(model);
    for (QTableView *overlay : {FFrozenCols, FFrozenRows, FFrozenCorner}) {
        overlay->setModel(model);
        QItemSelectionModel *own = overlay->selectionModel();
        overlay->setSelectionModel(selectionModel());
        delete own;
    }
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();
    if (!model)
        return;

    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex &index) { emit cellClicked(index.row(), index.column()); });
    // A reset, whether from refresh or from a change of the grid's dimensions, applies fixed
    // counts, sizes, spans and overlay geometry again.
    connect(model, &QAbstractItemModel::modelReset, this, &TStringGridView::syncFromGrid);
    connect(model, &TStringGridModel::columnLayoutChanged, this, [this](int col) {
        applyColumn(col);
        // The overlays' size depends only on fixed sections, so only a change to one of those
        // moves them.
        if (col < FFixedCols)
            updateFrozenGeometry();
    });
    connect(model, &TStringGridModel::rowLayoutChanged, this, [this](int row) {
        applyRow(row);
        if (row < FFixedRows)
            updateFrozenGeometry();
    });
    connect(model, &TStringGridModel::cellChanged, this, &TStringGridView::scheduleSpanCheck);
    syncFromGrid();
}

void TStringGridView::syncFromGrid()
{
    if (!FModel)
        return;
    const TStringGrid &grid = FModel->grid();
    // Fixed counts are clamped to the model's size: FixedRows 2 on a grid of 1 row freezes 1.
    // Pending span checks are dropped because applySpans scans everything again.
    FFixedRows = std::clamp(grid.FixedRows, 0, FModel->rowCount());
    FFixedCols = std::clamp(grid.FixedCols, 0, FModel->columnCount());
    FPendingSpans.clear();
    applySizes();
    applySpans();
    updateFrozenGeometry();
}

void TStringGridView::setGridLineColor(const QColor &color)
{
    // The proxy is made once and shared by all four views; later calls only change its colour and
    // repaint.
    if (!FLineStyle) {
        // Widgets do not own their style: this view does.
        FLineStyle = new TGridLineStyle;
        FLineStyle->setParent(this);
        for (QTableView *view : allViews())
            view->setStyle(FLineStyle);
    }
    FLineStyle->LineColor = color;
    for (QTableView *view : allViews())
        view->viewport()->update();
}

// Sizes -----------------------------------------------------------------------------------------

namespace {

struct TSectionSizes
{
    std::vector<int> Size; // -1 = hidden
    int Common = 0;        // the size most sections have
};

// Records each section's size and picks the most frequent size among the sections that are not
// hidden as Common, with ties going to the smaller size. For example, widths 64, 64, 80, 80 and 20
// give Common 64. When every section is hidden, Common stays 0.
template <typename SizeOf>
TSectionSizes CollectSizes(int count, SizeOf sizeOf)
{
    TSectionSizes sizes;
    sizes.Size.resize(size_t(count));
    std::unordered_map<int, int> histogram;
    for (int i = 0; i < count; ++i) {
        const int size = sizeOf(i);
        sizes.Size[size_t(i)] = size;
        if (size >= 0)
            ++histogram[size];
    }
    int best = -1;
    for (const auto &entry : histogram)
        if (entry.second > best || (entry.second == best && entry.first < sizes.Common)) {
            best = entry.second;
            sizes.Common = entry.first;
        }
    return sizes;
}

// With the header's updates off, resizing a section does not recompute every section's position,
// which would make sizing tens of thousands of sections quadratic.
void ApplySizes(QHeaderView *header, const TSectionSizes &sizes)
{
    const bool updates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    if (sizes.Common > 0)
        header->setDefaultSectionSize(sizes.Common);
    // The loop stays within both the header's sections and the list.
    const int count = std::min<int>(header->count(), int(sizes.Size.size()));
    for (int i = 0; i < count; ++i) {
        const int size = sizes.Size[size_t(i)];
        header->setSectionHidden(i, size < 0);
        if (size >= 0)
            header->resizeSection(i, size);
    }
    // The earlier updates state is put back rather than switched on, so a header that had updates
    // off keeps them off.
    header->setUpdatesEnabled(updates);
}

// A size below 0 hides the section and leaves its old size in place; a section outside the header
// is ignored.
void ApplySize(QHeaderView *header, int section, int size)
{
    if (section < 0 || section >= header->count())
        return;
    header->setSectionHidden(section, size < 0);
    if (size >= 0)
        header->resizeSection(section, size);
}

} // namespace

void TStringGridView::applySizes()
{
    const TStringGrid &grid = FModel->grid();
    // Only sections that both the model and the grid have are sized; during a batch update either
    // side may be larger.
    const int cols = std::min(FModel->columnCount(), grid.ColCount());
    const int rows = std::min(FModel->rowCount(), grid.RowCount());
    const TSectionSizes widths = CollectSizes(cols, [&grid](int c) {
        const int w = grid.ColWidth(c);
        // A hidden flag and a width of 0 or less both give -1, so a column 0 wide is hidden rather
        // than drawn.
        return grid.ColHidden(c) || w <= 0 ? -1 : w;
    });
    const TSectionSizes heights = CollectSizes(rows, [&grid](int r) {
        const int h = grid.RowHeight(r);
        return grid.RowHidden(r) || h <= 0 ? -1 : h;
    });
    for (QTableView *view : allViews()) {
        ApplySizes(view->horizontalHeader(), widths);
        ApplySizes(view->verticalHeader(), heights);
    }
}

// Handles one column after columnLayoutChanged, with the same rule as applySizes and on all four
// views.
void TStringGridView::applyColumn(int col)
{
    const TStringGrid &grid = FModel->grid();
    if (col < 0 || col >= grid.ColCount())
        return;
    const int w = grid.ColWidth(col);
    const int size = grid.ColHidden(col) || w <= 0 ? -1 : w;
    for (QTableView *view : allViews())
        ApplySize(view->horizontalHeader(), col, size);
}

void TStringGridView::applyRow(int row)
{
    const TStringGrid &grid = FModel->grid();
    if (row < 0 || row >= grid.RowCount())
        return;
    const int h = grid.RowHeight(row);
    const int size = grid.RowHidden(row) || h <= 0 ? -1 : h;
    for (QTableView *view : allViews())
        ApplySize(view->verticalHeader(), row, size);
}

// Merged cells ----------------------------------------------------------------------------------

void TStringGridView::applySpans()
{
    // Clears every span and forgets all origins, then sets the span again for each cell whose
    // attribute merges more than one cell. Up to FullSpanScanLimit cells, every cell is read: 1000
    // x 1000 still is, 1000 x 1001 is not. Above that, only the fixed rows across all columns and
    // the fixed columns down the remaining rows are read, using the larger of the grid's and the
    // view's fixed counts.
    for (QTableView *view : allViews())
        view->clearSpans();
    FSpanOrigins.clear();
    const TStringGrid &grid = FModel->grid();
    const int rows = std::min(FModel->rowCount(), grid.RowCount());
    const int cols = std::min(FModel->columnCount(), grid.ColCount());
    auto visit = [&](int c, int r) {
        const TCellAttr *attr = grid.Attr(c, r);
        if (attr && (attr->SpanCols > 1 || attr->SpanRows > 1))
            applySpan(c, r);
    };
    // The product is taken in 64 bits, so large grids cannot overflow int.
    if (qint64(rows) * cols <= FullSpanScanLimit) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                visit(c, r);
        return;
    }
    const int bandRows = std::min(std::max(grid.FixedRows, FFixedRows), rows);
    const int bandCols = std::min(std::max(grid.FixedCols, FFixedCols), cols);
    for (int r = 0; r < bandRows; ++r)
        for (int c = 0; c < cols; ++c)
            visit(c, r);
    for (int r = bandRows; r < rows; ++r)
        for (int c = 0; c < bandCols; ++c)
            visit(c, r);
}

// Sets or clears the merge that starts at one cell, and keeps FSpanOrigins, the cells this view
// has made origins, in step. The span is cut at the model's edge: SpanCols 5 at column 8 of 10
// merges 2 columns. A 1 x 1 result on a former origin removes its merge; on any other cell it does
// nothing.
void TStringGridView::applySpan(int col, int row)
{
    const TStringGrid &grid = FModel->grid();
    if (col >= grid.ColCount() || row >= grid.RowCount() || col >= FModel->columnCount()
        || row >= FModel->rowCount())
        return;
    const TCellAttr *attr = grid.Attr(col, row);
    const int spanCols = std::min(attr ? std::max(attr->SpanCols, 1) : 1, FModel->columnCount() - col);
    const int spanRows = std::min(attr ? std::max(attr->SpanRows, 1) : 1, FModel->rowCount() - row);
    // The row goes in the high 32 bits and the column in the low ones, giving one key per cell.
    const quint64 key = (quint64(quint32(row)) << 32) | quint32(col);
    const bool merged = spanCols > 1 || spanRows > 1;
    const bool wasOrigin = FSpanOrigins.contains(key);
    if (!merged && !wasOrigin)
        return;
    // A cell covered by another merge cannot start one of its own.
    if (!wasOrigin && (rowSpan(row, col) > 1 || columnSpan(row, col) > 1))
        return;
    for (QTableView *view : allViews())
        view->setSpan(row, col, spanRows, spanCols); // 1 x 1 takes the merge away
    if (merged)
        FSpanOrigins.insert(key);
    else
        FSpanOrigins.remove(key);
}

// Queues the cell and starts at most one zero-time timer per burst; FSpanCheckScheduled marks a
// timer in flight. Once the list holds 4097 entries no more are stored, and the timer runs a full
// applySpans instead of checking cells one by one.
void TStringGridView::scheduleSpanCheck(int col, int row)
{
    if (FPendingSpans.size() <= PendingSpanLimit)
        FPendingSpans.append(QPoint(col, row));
    if (FSpanCheckScheduled)
        return;
    FSpanCheckScheduled = true;
    // The grid tells of an attribute change before it is made: look once the caller is done.
    QTimer::singleShot(0, this, [this]() {
        FSpanCheckScheduled = false;
        if (!FModel)
            return;
        if (FPendingSpans.size() > PendingSpanLimit) {
            FPendingSpans.clear();
            applySpans();
        } else {
            // The loop works on a local copy, and the member is left empty for the next burst.
            const QVector<QPoint> pending = std::exchange(FPendingSpans, {});
            for (const QPoint &cell : pending)
                applySpan(cell.x(), cell.y());
        }
        updateFrozenGeometry();
    });
}

// Frozen rows and columns -----------------------------------------------------------------------

int TStringGridView::frozenWidth() const
{
    // Sums the widths of the first FFixedCols columns as this view currently has them.
    int width = 0;
    for (int c = 0; c < FFixedCols; ++c)
        width += columnWidth(c); // 0 for a hidden column
    return width;
}

int TStringGridView::frozenHeight() const
{
    int height = 0;
    for (int r = 0; r < FFixedRows; ++r)
        height += rowHeight(r);
    return height;
}

// Lays the column band down the left of the viewport for its full height, the row band along its
// top for its full width, and the corner over where they cross, each cut to the viewport. Fixed
// columns 300 pixels wide in a 200-pixel viewport give a 200-pixel band. A band 0 pixels wide or
// high, or a missing model, hides that overlay. The scroll values are copied again after the
// resize because a resize can change the overlays' scroll ranges.
void TStringGridView::updateFrozenGeometry()
{
    const QRect port = viewport()->geometry();
    const int width = std::min(frozenWidth(), port.width());
    const int height = std::min(frozenHeight(), port.height());
    FFrozenCols->setGeometry(port.x(), port.y(), width, port.height());
    FFrozenRows->setGeometry(port.x(), port.y(), port.width(), height);
    FFrozenCorner->setGeometry(port.x(), port.y(), width, height);
    FFrozenCols->setVisible(FModel && width > 0);
    FFrozenRows->setVisible(FModel && height > 0);
    FFrozenCorner->setVisible(FModel && width > 0 && height > 0);
    FFrozenCorner->raise();
    FFrozenCols->verticalScrollBar()->setValue(verticalScrollBar()->value());
    FFrozenRows->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void TStringGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void TStringGridView::updateGeometries()
{
    QTableView::updateGeometries();
    // Calls that come during construction, before the overlays are made, find FFrozenCols null and
    // skip the overlay update.
    if (FFrozenCols)
        updateFrozenGeometry();
}

void TStringGridView::paintEvent(QPaintEvent *event)
{
    // The grid's fixed counts are plain fields (the edit switch changes them): follow them here.
    if (FModel && !FFixedCheckScheduled) {
        const TStringGrid &grid = FModel->grid();
        const int rows = std::clamp(grid.FixedRows, 0, FModel->rowCount());
        const int cols = std::clamp(grid.FixedCols, 0, FModel->columnCount());
        // The new counts are taken on the next event-loop turn rather than during this paint, and
        // they are read again when the timer fires. FFixedCheckScheduled keeps this to one timer
        // at a time.
        if (rows != FFixedRows || cols != FFixedCols) {
            FFixedCheckScheduled = true;
            QTimer::singleShot(0, this, [this]() {
                FFixedCheckScheduled = false;
                if (!FModel)
                    return;
                const TStringGrid &g = FModel->grid();
                FFixedRows = std::clamp(g.FixedRows, 0, FModel->rowCount());
                FFixedCols = std::clamp(g.FixedCols, 0, FModel->columnCount());
                updateFrozenGeometry();
            });
        }
    }
    QTableView::paintEvent(event);
}

// Ignores the hint and scrolls by the smallest amount that brings the cell into the area the
// overlays leave free, keeping its left or top edge in sight when the cell is larger than that
// area. With frozen columns 100 pixels wide, a cell at left 60 gives dx = -40. A cell from 500 to
// 649 in a 600-wide viewport gives dx = min(50, 400) = 50. Fixed columns and rows are not scrolled
// along their own direction.
void TStringGridView::scrollTo(const QModelIndex &index, ScrollHint /*hint*/)
{
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    // An empty rectangle, as for a hidden section, leaves the view where it is.
    if (cell.isEmpty())
        return;
    const QRect port = viewport()->rect();
    // A fixed cell is always in sight; any other must not end up under the overlays.
    if (index.column() >= FFixedCols) {
        const int left = std::min(frozenWidth(), port.width());
        int dx = 0;
        if (cell.left() < left)
            dx = cell.left() - left;
        else if (cell.right() >= port.width())
            dx = std::min(cell.right() + 1 - port.width(), cell.left() - left);
        if (dx != 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    }
    if (index.row() >= FFixedRows) {
        const int top = std::min(frozenHeight(), port.height());
        int dy = 0;
        if (cell.top() < top)
            dy = cell.top() - top;
        else if (cell.bottom() >= port.height())
            dy = std::min(cell.bottom() + 1 - port.height(), cell.top() - top);
        if (dy != 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    }
}
