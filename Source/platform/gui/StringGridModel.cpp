/*
 * Serves a TStringGrid's cells to Qt views, turning cell texts and TCellAttr fields into roles and
 * writing edits and check-box toggles back into the grid. The constructor registers gridChanged as
 * the grid's change listener, and the destructor clears it. FRows and FCols hold the dimensions
 * last announced to the views; gridChanged compares them with the grid and falls back to refresh,
 * a full reset, when they differ. inGrid guards every read and write against both sets of
 * dimensions, and cellLook merges the stored attributes with the owner's CellLook hook.
 */
#include "StringGridModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QSize>
#include <QtGlobal>
#include <exception>

namespace {

// Reads the colour as 0x00RRGGBB: 0x00FF8000 gives red 255, green 128 and blue 0. The top byte is
// dropped, so the QColor is always opaque.
QColor ToQColor(uint32_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

} // namespace

// The counts start at the grid's, so the first views see its current size without a reset.
TStringGridModel::TStringGridModel(TStringGrid &grid, QObject *parent)
    : QAbstractTableModel(parent), FGrid(grid), FRows(grid.RowCount()), FCols(grid.ColCount())
{
    // The lambda captures this, which is why the destructor takes the listener away again.
    FGrid.SetChangeListener([this](int col, int row) { gridChanged(col, row); });
}

TStringGridModel::~TStringGridModel()
{
    FGrid.SetChangeListener(nullptr);
}

void TStringGridModel::setImages(const QVector<QIcon> &images)
{
    // The lambda holds its own copy of the vector. An index outside 0 to size-1 gives a null icon,
    // which data() turns into no decoration.
    Image = [images](int index) { return index >= 0 && index < images.size() ? images[index] : QIcon(); };
}

void TStringGridModel::refresh()
{
    // The new counts are read between begin and end, so views drop what they cached before they
    // see the new dimensions.
    beginResetModel();
    FRows = FGrid.RowCount();
    FCols = FGrid.ColCount();
    endResetModel();
}

// Decodes the listener's arguments: both negative means the whole grid, a negative row means
// column col, a negative col means row row, and anything else means one cell. For a column change
// at col 2 on a grid of 3 rows, it emits dataChanged from (0,2) to (2,2), the header change and
// columnLayoutChanged(2).
void TStringGridModel::gridChanged(int col, int row)
{
    // The grid calls after the fact, so a change of dimensions can only be told as a reset.
    if (col < 0 && row < 0) {
        refresh();
        return;
    }
    // Rows or columns added or removed since the last announcement were never told to the views,
    // so any change of dimensions becomes a reset.
    if (FGrid.RowCount() != FRows || FGrid.ColCount() != FCols) {
        refresh();
        return;
    }
    if (row < 0) {
        // A column the views do not know is skipped. With no rows there is no valid range for
        // dataChanged, but the header and layout signals still go out.
        if (col >= FCols)
            return;
        if (FRows > 0)
            emit dataChanged(index(0, col), index(FRows - 1, col));
        emit headerDataChanged(Qt::Horizontal, col, col);
        emit columnLayoutChanged(col);
        return;
    }
    if (col < 0) {
        if (row >= FRows)
            return;
        if (FCols > 0)
            emit dataChanged(index(row, 0), index(row, FCols - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
        emit rowLayoutChanged(row);
        return;
    }
    // A single cell outside the announced bounds is ignored.
    if (row >= FRows || col >= FCols)
        return;
    const QModelIndex cell = index(row, col);
    emit dataChanged(cell, cell);
    // cellChanged keeps the grid's (col, row) order, unlike index(row, col).
    emit cellChanged(col, row);
}

// Both bounds are needed: FRows and FCols keep the indices the views hold in range, and the grid's
// counts keep Cells and Attr from reading past a grid that has shrunk but has not yet been
// announced.
bool TStringGridModel::inGrid(int col, int row) const
{
    // During a batch update of the grid the views may still paint with the old dimensions.
    return row >= 0 && col >= 0 && row < FRows && col < FCols && row < FGrid.RowCount()
           && col < FGrid.ColCount();
}

int TStringGridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so any valid parent gives 0.
    return parent.isValid() ? 0 : FRows;
}

int TStringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FCols;
}

// Starts from the default look: no colours, style 0, left aligned and vertically centred. A cell
// without attributes still passes through CellLook, so the hook can style cells that store
// nothing. AlignBottom is set only by the hook, never from the attribute.
TGridCellLook TStringGridModel::cellLook(int col, int row) const
{
    TGridCellLook look;
    if (!inGrid(col, row))
        return look;
    if (const TCellAttr *attr = FGrid.Attr(col, row)) {
        look.HasBackground = attr->HasColor;
        look.Background = attr->Color;
        look.HasFontColor = attr->HasFontColor;
        look.FontColor = attr->FontColor;
        look.FontStyle = attr->FontStyle;
        look.Alignment = attr->Alignment;
    }
    if (CellLook)
        CellLook(col, row, look);
    return look;
}

// The text roles and the four look roles pass through cellLook, so CellLook affects them. The
// remaining roles read TCellAttr directly. Each look role calls cellLook on its own, so the hook
// runs once for every role a view asks for.
QVariant TStringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int col = index.column();
    const int row = index.row();
    if (!inGrid(col, row))
        return QVariant();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return FGrid.Cells(col, row);
    case Qt::BackgroundRole: {
        const TGridCellLook look = cellLook(col, row);
        return look.HasBackground ? QVariant(QBrush(ToQColor(look.Background))) : QVariant();
    }
    case Qt::ForegroundRole: {
        const TGridCellLook look = cellLook(col, row);
        return look.HasFontColor ? QVariant(QBrush(ToQColor(look.FontColor))) : QVariant();
    }
    case Qt::FontRole: {
        const TGridCellLook look = cellLook(col, row);
        // Style 0 gives no font, so the view's font is used unchanged.
        if (look.FontStyle == 0)
            return QVariant();
        // Only the style is set; family and size come from the view when the font is resolved.
        QFont font;
        if (look.FontStyle & fsBold)
            font.setBold(true);
        if (look.FontStyle & fsItalic)
            font.setItalic(true);
        if (look.FontStyle & fsUnderline)
            font.setUnderline(true);
        if (look.FontStyle & fsStrikeOut)
            font.setStrikeOut(true);
        return font;
    }
    case Qt::TextAlignmentRole: {
        const TGridCellLook look = cellLook(col, row);
        // Alignment 2 gives centre, 1 gives right and any other value left. Vertically the text
        // sits at the bottom only when the look asks for it. For example, Alignment 1 with
        // AlignBottom gives AlignBottom | AlignRight.
        Qt::Alignment align = look.AlignBottom ? Qt::AlignBottom : Qt::AlignVCenter;
        align |= look.Alignment == 2 ? Qt::AlignHCenter
                                     : (look.Alignment == 1 ? Qt::AlignRight : Qt::AlignLeft);
        return int(align);
    }
    default:
        break;
    }

    const TCellAttr *attr = FGrid.Attr(col, row);
    switch (role) {
    case Qt::CheckStateRole:
        // A CheckState below 0 means the cell has no check box; 0 is unchecked and any positive
        // value is checked.
        if (attr && attr->CheckState >= 0)
            return attr->CheckState > 0 ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole:
        // Without an Image hook no icon is shown, even when ImageIndex is set.
        if (attr && attr->ImageIndex >= 0 && Image) {
            const QIcon icon = Image(attr->ImageIndex);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return QVariant();
    case Qt::ToolTipRole:
        return attr && !attr->Comment.isEmpty() ? QVariant(attr->Comment) : QVariant();
    case RotationRole:
        // These two answer even when the cell has no attributes, with 0 and -1, so the delegate
        // can read them with toInt directly.
        return attr ? attr->Rotation : 0;
    case ImageIndexRole:
        return attr ? attr->ImageIndex : -1;
    case SpanRole:
        // Only a merge of more than one cell is reported; a 1 x 1 span gives no value.
        if (attr && (attr->SpanCols > 1 || attr->SpanRows > 1))
            return QSize(attr->SpanCols, attr->SpanRows);
        return QVariant();
    case FloatEditorRole:
        // Without the FloatEditor hook every cell gets the default editor.
        return FloatEditor ? FloatEditor(col, row) : false;
    default:
        return QVariant();
    }
}

// Cells outside the bounds get no flags, so views cannot select or edit them. A cell is editable
// only when CellEditable allows it, and checkable only when its attribute carries a check state.
Qt::ItemFlags TStringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !inGrid(index.column(), index.row()))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (CellEditable && CellEditable(index.column(), index.row()))
        result |= Qt::ItemIsEditable;
    const TCellAttr *attr = FGrid.Attr(index.column(), index.row());
    if (attr && attr->CheckState >= 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool TStringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int col = index.column();
    const int row = index.row();
    if (!inGrid(col, row))
        return false;

    try {
        // The edit is refused unless CellEditable allows this cell, whatever the flags offered.
        // SetCells runs before CellEdited, so the hook already sees the new text.
        if (role == Qt::EditRole) {
            if (!CellEditable || !CellEditable(col, row))
                return false;
            FGrid.SetCells(col, row, value.toString());
            if (CellEdited)
                CellEdited(col, row);
            return true;
        }
        // Only a cell that already has a check box can be toggled. Any value other than
        // Qt::Checked, PartiallyChecked included, is stored as 0.
        if (role == Qt::CheckStateRole) {
            const TCellAttr *attr = FGrid.Attr(col, row);
            if (!attr || attr->CheckState < 0)
                return false;
            const bool checked = value.toInt() == Qt::Checked;
            FGrid.EditAttr(col, row).CheckState = checked ? 1 : 0;
            if (CellChecked)
                CellChecked(col, row, checked);
            return true;
        }
    } catch (const std::exception &e) {
        // Last line of defence: an exception must not cross Qt's event loop.
        qWarning("String grid cell (%d, %d): %s", col, row, e.what());
        return false;
    }
    // No other role can be written.
    return false;
}
