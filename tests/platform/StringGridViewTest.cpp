// The Qt model and view over the string grid: roles, change notifications, merged cells, hidden
// columns, the frozen fixed rows and columns, editing, and drawing.

#include "StringGridModel.h"
#include "StringGridView.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A small grid: 4 columns x 3 rows, texts "c,r".
void FillSmallGrid(TStringGrid &grid)
{
    // Texts are stored as column then row, so cell (c, r) holds "c,r". Model indexes take row
    // first, so model.index(0, 1) shows "1,0".
    grid.SetColCount(4);
    grid.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.SetCells(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
}

// A pixmap of one solid colour lets a test recognise the icon by sampling a single pixel or by
// finding that colour in a grabbed image.
QIcon SolidIcon(const QColor &color, int size = 12)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Bounding box of the pixels inside area for which accept(pixel) holds.
template <typename Accept>
QRect PixelBox(const QImage &image, const QRect &area, Accept accept)
{
    // A default QRect is null, and uniting a null rectangle with another gives the other, so the
    // box grows from the first accepted pixel. If no pixel is accepted it stays empty, which
    // callers check with isEmpty before measuring it.
    QRect box;
    // QRect's bottom() and right() are the last pixels inside the area, so both loops use <= to
    // include them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (accept(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// --- model --------------------------------------------------------------------------------------

TEST(StringGridViewModel, RolesFromTextsAttributesAndTheLookHook)
{
    TStringGrid grid;
    FillSmallGrid(grid);
    // EditAttr takes column then row, like SetCells. The attributes set on grid cell (1, 0) are
    // read back below through model index (0, 1).
    TCellAttr &a = grid.EditAttr(1, 0);
    a.HasColor = true;
    // The colours are 0xRRGGBB: 0xFFFF00 comes back as QColor(255, 255, 0), and 0x800000 comes
    // back as (128, 0, 0).
    a.Color = 0xFFFF00;
    a.HasFontColor = true;
    a.FontColor = 0x800000;
    a.FontStyle = fsBold | fsUnderline;
    // Alignment 2 is reported as horizontal centring combined with vertical centring, as the
    // TextAlignmentRole check shows.
    a.Alignment = 2;
    a.Comment = QStringLiteral("hint");
    // CheckState 1 reads back as Qt::Checked and makes the cell user-checkable. ImageIndex 1
    // selects the second icon passed to setImages.
    grid.EditAttr(2, 0).CheckState = 1;
    grid.EditAttr(3, 0).ImageIndex = 1;
    grid.EditAttr(0, 1).Rotation = 90;
    // A stored SpanCols of 3 with no row span is reported through SpanRole as QSize(3, 1).
    grid.EditAttr(0, 2).SpanCols = 3;

    TStringGridModel model(grid);
    // Image indices are positions in this list, so ImageIndex 1 picks the red icon, and pixel (5,
    // 5) of its pixmap is red.
    model.setImages({SolidIcon(Qt::green), SolidIcon(Qt::red)});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);

    const QModelIndex cell = model.index(0, 1);
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QStringLiteral("1,0"));
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 0));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 0, 0));
    const QFont font = cell.data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("hint"));

    EXPECT_EQ(model.index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);
    // A cell with no check attribute gives an invalid variant rather than Unchecked.
    EXPECT_FALSE(model.index(0, 0).data(Qt::CheckStateRole).isValid());
    const QIcon icon = model.index(0, 3).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(12, 12).toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(model.index(1, 0).data(TStringGridModel::RotationRole).toInt(), 90);
    EXPECT_EQ(model.index(2, 0).data(TStringGridModel::SpanRole).toSize(), QSize(3, 1));
    // Cell (1, 1) has no stored attribute, so the background and font roles return invalid
    // variants.
    EXPECT_FALSE(model.index(1, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.index(1, 1).data(Qt::FontRole).isValid());

    // A derived look wins over the stored one and needs no attribute.
    model.CellLook = [](int col, int row, TGridCellLook &look) {
        // The hook receives a look already filled from the stored attribute. Strike-out is or-ed
        // in, so the bold and underline set on (1, 0) survive, as the bold check below confirms.
        if (col == 1) {
            look.HasFontColor = true;
            look.FontColor = 0x0000FF;
            look.FontStyle |= fsStrikeOut;
            // AlignBottom changes only the vertical part. Cell (1, 1) has no Alignment attribute,
            // so it comes back left-aligned and bottom-aligned.
            look.AlignBottom = row == 1;
        }
    };
    // The index built before the hook was set now returns the hook's blue, so the look is worked
    // out each time data() is called.
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    EXPECT_TRUE(cell.data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_TRUE(cell.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.index(1, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignBottom));
    // Grid cell (1, 2) has no stored attribute at all, yet it still gets the hook's colour: the
    // hook runs for plain cells too.
    EXPECT_EQ(model.index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
}

TEST(StringGridViewModel, BatchUpdateIsOneResetAndSingleChangesAreSmall)
{
    TStringGrid grid;
    FillSmallGrid(grid);
    TStringGridModel model(grid);
    // There are three spies: one for the reset that a batch produces, one for dataChanged from
    // single edits, and one for columnLayoutChanged from width changes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy columns(&model, &TStringGridModel::columnLayoutChanged);

    // Inside BeginUpdate/EndUpdate, the 50 writes and the width change send no dataChanged.
    // EndUpdate turns all of them into exactly one model reset.
    grid.BeginUpdate();
    grid.SetRowCount(50);
    for (int r = 0; r < 50; ++r)
        grid.SetCells(1, r, QStringLiteral("x"));
    grid.SetColWidth(2, 10);
    grid.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model.rowCount(), 50);

    // Outside a batch, one write is reported as a one-cell range whose top-left and bottom-right
    // are both model index (7, 3).
    grid.SetCells(3, 7, QStringLiteral("y"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>(), model.index(7, 3));
    EXPECT_EQ(changes.at(0).at(1).value<QModelIndex>(), model.index(7, 3));

    // A width change reports column 2 through columnLayoutChanged. It also sends a dataChanged
    // whose bottom-right reaches row 49, the last of the 50 rows, without another reset.
    grid.SetColWidth(2, 30);
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.at(0).at(0).toInt(), 2);
    // The whole column may look different now.
    EXPECT_EQ(changes.last().at(1).value<QModelIndex>(), model.index(49, 2));
    EXPECT_EQ(resets.count(), 1);
}

TEST(StringGridViewModel, ModelLetsGoOfTheGridWhenDestroyed)
{
    TStringGrid grid;
    FillSmallGrid(grid);
    {
        // The model exists only inside this block. The write after the block checks that the grid
        // no longer reaches the destroyed model.
        TStringGridModel model(grid);
    }
    EXPECT_NO_THROW(grid.SetCells(0, 0, QStringLiteral("after")));
}

TEST(StringGridViewModel, EditsReachTheGridOnlyForEditableCells)
{
    TStringGrid grid;
    FillSmallGrid(grid);
    TStringGridModel model(grid);
    std::vector<std::pair<int, int>> edited;
    // The predicate receives grid column and row. Of the cells tried, only grid (1, 2), which is
    // model index (2, 1), passes.
    model.CellEditable = [](int col, int row) { return col == 1 && row > 0; };
    model.CellEdited = [&](int col, int row) {
        // The grid already holds the typed text when the owner is told.
        EXPECT_EQ(grid.Cells(col, row), QStringLiteral("4.5"));
        edited.emplace_back(col, row);
    };

    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);

    // setData refuses both non-editable cells, leaves their texts as they were and never calls
    // CellEdited.
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("4.5")));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("4.5")));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("0,1"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("1,0"));
    EXPECT_TRUE(edited.empty());

    // setData's role defaults to Qt::EditRole. The accepted write reports (column, row) = (1, 2)
    // to CellEdited.
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("4.5")));
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], std::make_pair(1, 2));

    // Without a predicate nothing is editable.
    model.CellEditable = nullptr;
    // With CellEditable null, the same cell that was accepted before is refused, and edited still
    // holds one entry.
    EXPECT_FALSE(model.setData(model.index(2, 1), QStringLiteral("1")));
    EXPECT_EQ(edited.size(), 1u);
}

TEST(StringGridViewModel, CheckBoxesSwitchThroughTheModel)
{
    TStringGrid grid;
    FillSmallGrid(grid);
    // CheckState 0 gives grid cell (1, 1) an unchecked box. Cell (0, 0) has no attribute and
    // therefore no box.
    grid.EditAttr(1, 1).CheckState = 0;
    TStringGridModel model(grid);
    int told = 0;
    model.CellChecked = [&](int col, int row, bool checked) {
        EXPECT_EQ(col, 1);
        EXPECT_EQ(row, 1);
        EXPECT_TRUE(checked);
        ++told;
    };
    // Qt::Checked is stored as 1 and reported exactly once, with checked true and grid column and
    // row (1, 1).
    EXPECT_TRUE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(grid.Attr(1, 1)->CheckState, 1);
    EXPECT_EQ(told, 1);
    // The refusal for a cell without a box creates no attribute, so Attr(0, 0) stays null.
    EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(grid.Attr(0, 0), nullptr);
}

TEST(StringGridViewModel, FloatEditorTakesNumbersOrNothing)
{
    TFloatTextValidator validator;
    struct TCase
    {
        const char *Text;
        QValidator::State State;
    };
    // Each text is validated with the cursor at its end. Empty text is Acceptable, so a number
    // cell can be cleared. A lone sign or point is Intermediate while typing. A comma decimal, an
    // exponent or a second point is Invalid.
    const TCase cases[] = {
        {"", QValidator::Acceptable},    {"4.5", QValidator::Acceptable}, {"-12", QValidator::Acceptable},
        {".5", QValidator::Acceptable},  {"-", QValidator::Intermediate}, {".", QValidator::Intermediate},
        {"abc", QValidator::Invalid},    {"1,5", QValidator::Invalid},    {"1e3", QValidator::Invalid},
        {"1.2.3", QValidator::Invalid},
    };
    for (const TCase &tc : cases) {
        QString text = QString::fromUtf8(tc.Text);
        int pos = text.size();
        EXPECT_EQ(validator.validate(text, pos), tc.State) << tc.Text;
    }

    TStringGrid grid;
    FillSmallGrid(grid);
    TStringGridModel model(grid);
    // FloatEditor chooses per cell which editor gets the number validator; this one looks only at
    // the column.
    model.FloatEditor = [](int col, int) { return col == 2; };
    // The delegate is given no model, so it must find FloatEditor through the index passed to
    // createEditor.
    TStringGridDelegate delegate;
    QWidget parent;
    QStyleOptionViewItem option;
    // The editor is a child of parent. The unique_ptr is declared later, so it deletes the editor
    // first, and QObject removes it from parent's children then.
    std::unique_ptr<QWidget> numberEditor(delegate.createEditor(&parent, option, model.index(0, 2)));
    auto *edit = qobject_cast<QLineEdit *>(numberEditor.get());
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->validator(), nullptr);
    // With keys typed one at a time, the validator rejects the 'x' and keeps the rest, so "1x2.5"
    // ends as "12.5".
    QTest::keyClicks(edit, QStringLiteral("1x2.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    std::unique_ptr<QWidget> textEditor(delegate.createEditor(&parent, option, model.index(0, 1)));
    auto *plain = qobject_cast<QLineEdit *>(textEditor.get());
    ASSERT_NE(plain, nullptr);
    // Column 1 is not a float column, so its editor is a plain line edit without a validator.
    EXPECT_EQ(plain->validator(), nullptr);
}

TEST(StringGridViewModel, EmptyingANumberCellInTheViewIsAnEdit)
{
    TStringGrid grid;
    FillSmallGrid(grid);
    TStringGridModel model(grid);
    model.CellEditable = [](int col, int row) { return col == 2 && row > 0; };
    // Both hooks share one predicate, so every editable cell gets the number editor.
    model.FloatEditor = model.CellEditable;
    std::vector<QString> edited;
    // Each entry records the grid's text at the moment CellEdited runs, so an empty entry shows
    // the cleared text reached the grid.
    model.CellEdited = [&](int col, int row) { edited.push_back(grid.Cells(col, row)); };
    TStringGridView view;
    view.setGridModel(&model);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Opens the editor on index, clears it with select-all and Delete, types text and commits with
    // Return. The deferred-delete pass destroys the closed editor, so the next findChild can only
    // find the newly opened one.
    auto typeInto = [&](const QModelIndex &index, const QString &text) {
        view.setCurrentIndex(index);
        view.edit(index);
        auto *edit = view.viewport()->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    };
    // Clearing grid cell (2, 1) counts as an accepted edit, because the validator accepts empty
    // text.
    typeInto(model.index(1, 2), QString());
    typeInto(model.index(2, 2), QStringLiteral("7.25"));
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0], QString());
    EXPECT_EQ(edited[1], QStringLiteral("7.25"));
    EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("7.25"));

    // A cell that is not editable opens no editor.
    view.edit(model.index(0, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.viewport()->findChild<QLineEdit *>(), nullptr);
}

// --- view ---------------------------------------------------------------------------------------

TEST(StringGridViewView, SpansSizesAndHiddenColumnsReachTheView)
{
    TStringGrid grid;
    grid.SetColCount(8);
    grid.SetRowCount(6);
    grid.SetColWidth(2, 55);
    grid.SetColWidth(4, 0);
    grid.SetColHidden(5, true);
    grid.SetRowHeight(3, 0);
    grid.SetRowHeight(1, 33);
    // The span sits on grid cell (1, 0), which is view row 0, column 1, and covers 2 columns and 2
    // rows.
    grid.EditAttr(1, 0).SpanCols = 2;
    grid.EditAttr(1, 0).SpanRows = 2;
    // Width 0 hides column 4 and height 0 hides row 3. Column 5 is hidden by its flag alone.
    grid.EditAttr(6, 4).SpanCols = 5; // clipped at the last column
    TStringGridModel model(grid);
    TStringGridView view;
    view.setGridModel(&model);

    EXPECT_EQ(view.columnSpan(0, 1), 2);
    EXPECT_EQ(view.rowSpan(0, 1), 2);
    // The span of 5 starting at column 6 is cut to the columns that are left in an 8-column grid:
    // 8 - 6 = 2.
    EXPECT_EQ(view.columnSpan(4, 6), 2);
    EXPECT_EQ(view.columnWidth(2), 55);
    // A column with no width of its own takes the grid's DefaultColWidth.
    EXPECT_EQ(view.columnWidth(0), grid.DefaultColWidth);
    EXPECT_TRUE(view.isColumnHidden(4));
    EXPECT_TRUE(view.isColumnHidden(5));
    EXPECT_FALSE(view.isColumnHidden(3));
    EXPECT_TRUE(view.isRowHidden(3));
    EXPECT_EQ(view.rowHeight(1), 33);

    // Later changes, one at a time.
    grid.SetColWidth(4, 40);
    // Giving column 4 a width again shows it. The frozen-columns overlay gets the same width, so
    // its columns stay lined up with the table's.
    EXPECT_FALSE(view.isColumnHidden(4));
    EXPECT_EQ(view.columnWidth(4), 40);
    EXPECT_EQ(view.frozenColumnsView()->columnWidth(4), 40);
    grid.SetColWidth(2, 0);
    EXPECT_TRUE(view.isColumnHidden(2));
    grid.EditAttr(3, 2).SpanRows = 3;
    grid.EditAttr(1, 0).SpanCols = 1;
    grid.EditAttr(1, 0).SpanRows = 1;
    // The checks come after processEvents, so span changes may reach the view through posted
    // events. The span set on grid (3, 2) is read back as view row 2, column 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rowSpan(2, 3), 3);
    EXPECT_EQ(view.columnSpan(0, 1), 1);
    EXPECT_EQ(view.rowSpan(0, 1), 1);

    // A batch update that rebuilds the grid: everything is read again.
    grid.BeginUpdate();
    // After the batch the view reads the grid again. The old row span, the hidden flag on column 5
    // and the zero width of column 2 are all gone after ClearCells.
    grid.ClearCells();
    grid.EditAttr(0, 5).SpanCols = 4;
    grid.EndUpdate();
    EXPECT_EQ(view.rowSpan(2, 3), 1);
    EXPECT_EQ(view.columnSpan(5, 0), 4);
    EXPECT_FALSE(view.isColumnHidden(5));
    EXPECT_EQ(view.columnWidth(2), grid.DefaultColWidth);
}

TEST(StringGridViewView, FrozenOverlaysShowTheFixedRowsAndColumns)
{
    TStringGrid grid;
    grid.SetColCount(60);
    grid.SetRowCount(80);
    grid.DefaultColWidth = 40;
    grid.DefaultRowHeight = 20;
    grid.FixedCols = 2;
    grid.FixedRows = 3;
    // At width 40, two fixed columns would take 80 pixels, but column 1 has width 0, so the
    // columns overlay is 40 wide. Three fixed rows of 20 make the rows overlay 60 high.
    grid.SetColWidth(1, 0); // a hidden fixed column takes no room
    TStringGridModel model(grid);
    TStringGridView view;
    view.setGridModel(&model);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTableView *cols = view.frozenColumnsView();
    QTableView *rows = view.frozenRowsView();
    QTableView *corner = view.frozenCornerView();
    EXPECT_EQ(view.frozenColumns(), 2);
    EXPECT_EQ(view.frozenRows(), 3);
    EXPECT_TRUE(cols->isVisible());
    EXPECT_TRUE(rows->isVisible());
    EXPECT_TRUE(corner->isVisible());
    // The overlays share the model and selection model with the main view, so a selection made in
    // one is the selection in all of them.
    EXPECT_EQ(cols->model(), &model);
    EXPECT_EQ(cols->selectionModel(), view.selectionModel());
    EXPECT_EQ(cols->width(), 40);
    EXPECT_EQ(rows->height(), 60);
    // The corner overlay starts at the viewport's top-left and covers the 40 x 60 area where the
    // fixed rows and fixed columns meet.
    EXPECT_EQ(corner->geometry(), QRect(view.viewport()->geometry().topLeft(), QSize(40, 60)));

    // Scrolled far to the right and down, the fixed cells stay in place.
    view.horizontalScrollBar()->setValue(900);
    // The rows overlay follows only horizontal scrolling and the columns overlay only vertical
    // scrolling. Each keeps its own other axis at 0, and cell (0, 0) stays under the corner.
    view.verticalScrollBar()->setValue(700);
    EXPECT_EQ(rows->horizontalScrollBar()->value(), 900);
    EXPECT_EQ(cols->verticalScrollBar()->value(), 700);
    EXPECT_EQ(cols->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(rows->verticalScrollBar()->value(), 0);
    EXPECT_EQ(cols->indexAt(QPoint(5, 5)).column(), 0);
    EXPECT_EQ(rows->indexAt(QPoint(5, 5)).row(), 0);
    EXPECT_EQ(corner->indexAt(QPoint(5, 5)), model.index(0, 0));
    // The main view has scrolled underneath the overlays, so the point (5, 5) now lies in a column
    // past 10.
    EXPECT_GT(view.indexAt(QPoint(5, 5)).column(), 10);

    // Scrolling the fixed columns' overlay scrolls the table with it.
    cols->verticalScrollBar()->setValue(100);
    // Scrolling is linked both ways: moving the columns overlay's bar moves the main view's bar to
    // the same value.
    EXPECT_EQ(view.verticalScrollBar()->value(), 100);

    // A cell brought into sight does not end up under the fixed columns.
    view.scrollTo(model.index(40, 5));
    // scrollTo leaves the cell clear of the overlays: its rectangle starts at or beyond the
    // 40-pixel fixed columns and the 60-pixel fixed rows.
    EXPECT_GE(view.visualRect(model.index(40, 5)).left(), 40);
    EXPECT_GE(view.visualRect(model.index(40, 5)).top(), 60);

    // The edit switch changes the fixed counts without telling; the view follows on its own.
    grid.FixedCols = 4;
    // The repaint gives the view a chance to notice the new count. The loop waits up to 100 x 10
    // ms for it.
    view.viewport()->update();
    for (int k = 0; k < 100 && view.frozenColumns() != 4; ++k)
        QTest::qWait(10);
    EXPECT_EQ(view.frozenColumns(), 4);
    // Of the four fixed columns, column 1 has width 0, so the width is 3 visible columns x 40 =
    // 120.
    EXPECT_EQ(cols->width(), 40 + 40 + 40);

    grid.FixedCols = 0;
    grid.FixedRows = 0;
    // syncFromGrid reads the counts at once. With both counts at 0, all three overlays are hidden.
    view.syncFromGrid();
    EXPECT_FALSE(cols->isVisible());
    EXPECT_FALSE(rows->isVisible());
    EXPECT_FALSE(corner->isVisible());
}

TEST(StringGridViewView, ClicksInOverlaysAreCellClicks)
{
    TStringGrid grid;
    grid.SetColCount(10);
    grid.SetRowCount(10);
    grid.FixedCols = 1;
    grid.FixedRows = 1;
    TStringGridModel model(grid);
    TStringGridView view;
    view.setGridModel(&model);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicks(&view, &TStringGridView::cellClicked);

    QTableView *cols = view.frozenColumnsView();
    // A click in the columns overlay arrives as the same cellClicked signal as a click in the main
    // view. The signal carries row then column, so the two clicks give (4, 0) and (5, 3).
    QTest::mouseClick(cols->viewport(), Qt::LeftButton, {}, cols->visualRect(model.index(4, 0)).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(5, 3)).center());
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 4);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 0);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 5);
    EXPECT_EQ(clicks.at(1).at(1).toInt(), 3);
}

TEST(StringGridViewView, ManyColumnsAndNoObjectPerCell)
{
    TStringGrid grid;
    grid.SetColCount(20000);
    grid.SetRowCount(200);
    grid.FixedCols = 16;
    grid.FixedRows = 11;
    grid.SetDenseColumnLimit(16, 11);
    // The provider returns false inside the 16 fixed columns and 11 fixed rows. Elsewhere it
    // returns true with a computed text: for example, column 16, row 12 gives 28 % 7 == 0, so "3".
    grid.SetCellProvider([](int col, int row, QString &text) {
        if (col < 16 || row < 11)
            return false;
        text = (col + row) % 7 == 0 ? QStringLiteral("3") : QString();
        return true;
    });
    // The batch keeps the 19,984 width changes from sending one notification each.
    grid.BeginUpdate();
    for (int c = 16; c < 20000; ++c)
        grid.SetColWidth(c, 35);
    grid.SetColWidth(8, 0);
    // Both spans stay within the 16 fixed columns: columns 2 to 13 and 14 to 15. The first one
    // covers the zero-width column 8.
    grid.EditAttr(2, 0).SpanCols = 12;
    grid.EditAttr(14, 3).SpanCols = 2;
    grid.EndUpdate();

    TStringGridModel model(grid);
    TStringGridView view;
    view.setGridModel(&model);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    EXPECT_EQ(model.columnCount(), 20000);
    EXPECT_EQ(view.columnWidth(19999), 35);
    EXPECT_TRUE(view.isColumnHidden(8));
    EXPECT_EQ(view.columnSpan(0, 2), 12);
    EXPECT_EQ(view.columnSpan(3, 14), 2);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    // The grab paints the far-right columns after scrolling. Fewer than 200 child objects for
    // 20,000 x 200 cells shows that cells are not objects of their own.
    const QImage image = view.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_LT(view.findChildren<QObject *>().size(), 200);
}

// --- drawing ------------------------------------------------------------------------------------

TEST(StringGridViewDraw, RotatedTextCentredIconsAndGridLines)
{
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    // Column 0 is only 30 wide while row 0 is 150 high, so the caption turned 90 degrees has to
    // run up the cell to fit.
    grid.SetColWidth(0, 30);
    grid.SetColWidth(1, 60);
    grid.SetColWidth(2, 60);
    grid.SetRowHeight(0, 150);
    grid.SetRowHeight(1, 40);
    grid.SetCells(0, 0, QStringLiteral("Rotated caption"));
    grid.EditAttr(0, 0).Rotation = 90;
    grid.EditAttr(1, 1).ImageIndex = 0;
    // Alignment 2 centres the icon in its cell, which the check below measures to within 2 pixels.
    grid.EditAttr(1, 1).Alignment = 2;
    grid.SetCells(2, 0, QStringLiteral("Flat"));
    TStringGridModel model(grid);
    model.setImages({SolidIcon(Qt::red, 12)});
    TStringGridView view;
    view.setGridModel(&model);
    view.setGridLineColor(QColor(218, 219, 220));
    // With no frame and no scroll bars, the test relies on visualRect coordinates falling at the
    // same positions in the grabbed image.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(160, 200);
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());

    // A lightness below 110 picks out the text from the background and from the grid lines, whose
    // lightness is about 219.
    auto dark = [](const QColor &c) { return c.lightness() < 110; };
    // The rotated caption runs up the narrow cell: its ink is much taller than wide.
    const QRect caption = PixelBox(image, view.visualRect(model.index(0, 0)).adjusted(0, 0, -2, -2), dark);
    // The area is shrunk by 2 pixels at the right and bottom to keep the cell's grid lines out of
    // the box.
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GT(caption.height(), 2 * caption.width());
    // The flat text beside it is wider than tall.
    const QRect flat = PixelBox(image, view.visualRect(model.index(0, 2)).adjusted(0, 0, -2, -2), dark);
    ASSERT_FALSE(flat.isEmpty());
    EXPECT_GT(flat.width(), flat.height());

    // The icon sits in the middle of its cell.
    const QRect cell = view.visualRect(model.index(1, 1));
    const QRect red = PixelBox(image, cell, [](const QColor &c) {
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    });
    ASSERT_FALSE(red.isEmpty());
    EXPECT_LE(std::abs(red.center().x() - cell.center().x()), 2);
    EXPECT_LE(std::abs(red.center().y() - cell.center().y()), 2);

    // Grid lines in the colour asked for, just right of the first cell.
    const QRect first = view.visualRect(model.index(1, 0));
    // The pixel just right of the cell lies on the vertical grid line between columns 0 and 1,
    // drawn in the colour set by setGridLineColor.
    EXPECT_EQ(image.pixelColor(first.right() + 1, first.center().y()), QColor(218, 219, 220));
}
