#pragma once
// A table view over a TStringGridModel that looks and behaves like the string grids the program
// was designed around: the grid's fixed rows and columns stay in place while the rest scrolls,
// merged cells, hidden rows and columns and sizes come from the grid, text may be rotated, images
// are centred and number cells get a number editor.
//
// Fixed rows and columns are overlay views on top of this one, sharing its model and selection
// (three overlays: the fixed columns, the fixed rows and their corner). Nothing is made per cell
// or per column, so a grid with tens of thousands of columns costs no more than a small one.

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>

class TStringGridModel;
class QHeaderView;

// Numbers in the C conventions, or nothing (an emptied cell is a valid edit).
class TFloatTextValidator : public QValidator
{
    Q_OBJECT
public:
    explicit TFloatTextValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};

// Draws rotated text (TCellAttr::Rotation 90: reading upwards), centres images, and gives
// cells with the float editor role a line edit that takes only numbers.
class TStringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};

class TStringGridView : public QTableView
{
    Q_OBJECT
public:
    explicit TStringGridView(QWidget *parent = nullptr);
    ~TStringGridView() override;

    void setGridModel(TStringGridModel *model);
    TStringGridModel *gridModel() const { return FModel; }

    // Reads the fixed rows and columns, sizes, hidden flags and merged cells from the grid
    // again. Happens by itself after every reset of the model and when the fixed counts are
    // seen to have changed; callable after changing the grid without notification.
    void syncFromGrid();

    void setGridLineColor(const QColor &color);

    // The overlays (for tests and for owners that want to style them).
    QTableView *frozenColumnsView() const { return FFrozenCols; }
    QTableView *frozenRowsView() const { return FFrozenRows; }
    QTableView *frozenCornerView() const { return FFrozenCorner; }
    int frozenRows() const { return FFixedRows; }
    int frozenColumns() const { return FFixedCols; }

signals:
    // A click on a cell, in this view or in one of the overlays.
    void cellClicked(int row, int col);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;

public:
    // Brings a cell into sight beside the overlays; the hint is not used (always "ensure visible").
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    QTableView *makeOverlay();
    void setupOverlays();
    void applySizes();
    void applyColumn(int col);
    void applyRow(int row);
    void applySpans();
    void applySpan(int col, int row);
    void scheduleSpanCheck(int col, int row);
    void updateFrozenGeometry();
    int frozenWidth() const;
    int frozenHeight() const;
    QList<QTableView *> allViews() const;

    QPointer<TStringGridModel> FModel;
    QTableView *FFrozenCols = nullptr;
    QTableView *FFrozenRows = nullptr;
    QTableView *FFrozenCorner = nullptr;
    int FFixedRows = 0;
    int FFixedCols = 0;
    QVector<QPoint> FPendingSpans; // (col, row) of cells whose attributes changed one by one
    QSet<quint64> FSpanOrigins;    // merged cells set on the views, as (row << 32 | col)
    bool FSpanCheckScheduled = false;
    bool FFixedCheckScheduled = false;
    class TGridLineStyle *FLineStyle = nullptr; // made on the first setGridLineColor
};
