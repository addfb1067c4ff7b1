/*
 * Shows one table of the reference database read-only. The dialog opens the database when it is
 * built and lists its table names in the combo box. Each choice of table, or toggle of the filter
 * box, runs Refresh, which reads the table into TBrowseTableModel and then sizes the columns. The
 * model finds a column named "vast" and offers its -1/0 values as check states, which
 * TCentredCheckDelegate draws centred without text. The database is closed in the destructor, or
 * in the constructor itself when opening or listing throws.
 */
#include "KorvalenBrowseTablesForm.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// --- model ---------------------------------------------------------------------------------

void TBrowseTableModel::SetTable(TBrowseTable table)
{
    // The reset brackets the swap so the view drops every old index. FFixedColumn is worked out
    // again each time, so a table without "vast" (the empty one from Clear too) leaves it -1.
    beginResetModel();
    FTable = std::move(table);
    FFixedColumn = -1;
    // Only the first case-insensitive match counts: columns {"Idx", "Naam", "VAST"} give
    // FFixedColumn 2.
    for (int c = 0; c < FTable.Columns.size(); ++c)
        if (FTable.Columns[c].compare(QLatin1String("vast"), Qt::CaseInsensitive) == 0) {
            FFixedColumn = c;
            break;
        }
    endResetModel();
}

int TBrowseTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: child indexes have no rows.
    return parent.isValid() ? 0 : int(FTable.Rows.size());
}

int TBrowseTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FTable.Columns.size();
}

QString TBrowseTableModel::CellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // QString::number ignores the locale, so decimals always use "."; 'g' with 15 significant
    // digits turns 2.50 into "2.5".
    if (value.type() == QVariant::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant TBrowseTableModel::data(const QModelIndex &index, int role) const
{
    // Returns nothing for indexes beyond the table instead of reading past the rows.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const QVariant &value = FTable.Rows[size_t(index.row())].at(index.column());
    // Only a non-null value whose text is exactly "-1" or "0" becomes a check box, and its display
    // text is then empty. Any other value, such as 5, falls through and shows as a number; the
    // tooltip still shows "-1" or "0".
    if (index.column() == FFixedColumn && value.isValid() && !value.isNull()) {
        const QString text = CellText(value);
        const bool ticked = text == QLatin1String("-1");
        const bool unticked = text == QLatin1String("0");
        if (ticked || unticked) {
            if (role == Qt::CheckStateRole)
                return ticked ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return QVariant();
        }
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return CellText(value);
    // Double and LongLong cells are right-aligned; every other role gets nothing.
    if (role == Qt::TextAlignmentRole && (value.type() == QVariant::Double
                                          || value.type() == QVariant::LongLong))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant TBrowseTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section < FTable.Columns.size() ? FTable.Columns[section] : QVariant();
    // The vertical header numbers rows from 1.
    return section + 1;
}

Qt::ItemFlags TBrowseTableModel::flags(const QModelIndex &index) const
{
    // Read-only: no editing, and the check boxes cannot be clicked.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// --- check box drawing ---------------------------------------------------------------------

void TCentredCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // Cells without a check state are drawn the default way.
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!state.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Paints the cell background and selection with no indicator and no text, so only the centred
    // box drawn next appears.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    QStyleOptionViewItem check = background;
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &check, widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &check, widget));
    check.rect = QRect(QPoint(0, 0), box);
    // The box keeps the style's indicator size and is centred on the whole cell.
    check.rect.moveCenter(option.rect.center());
    // Always drawn enabled, although flags makes the box impossible to click.
    check.state = (option.state & QStyle::State_Enabled) | QStyle::State_Enabled;
    check.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

// --- window --------------------------------------------------------------------------------

TformKorvalenBrowseTables::TformKorvalenBrowseTables(TReferenceDatabase &database, QWidget *parent)
    : QDialog(parent), FDatabase(database)
{
    setObjectName(QStringLiteral("formKorvalenBrowseTables"));
    setWindowTitle(QStringLiteral("Tabellen inzien"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 600);

    cmxTables = new QComboBox(this);
    cmxTables->setObjectName(QStringLiteral("cmxTables"));
    cmxTables->setEditable(false);
    cmxTables->setMaxVisibleItems(25);
    cmxTables->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chkVasteSoorten = new QCheckBox(QStringLiteral("Toon alleen vaste soorten"), this);
    chkVasteSoorten->setObjectName(QStringLiteral("chkVasteSoorten"));
    lblCount = new QLabel(QStringLiteral("Aantal soorten: 0"), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    FModel = new TBrowseTableModel(this);
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(FModel);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setItemDelegate(new TCentredCheckDelegate(DBGrid));
    // Rows are six pixels taller than the font.
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 6);

    auto *top = new QHBoxLayout;
    top->addWidget(cmxTables);
    top->addSpacing(12);
    top->addWidget(chkVasteSoorten);
    top->addStretch(1);
    top->addWidget(lblCount);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);

    TWindowPlacement::Attach(this);

    try {
        FDatabase.OpenDatabase(false);
        cmxTables->addItems(FDatabase.BrowseTableNames());
    } catch (...) {
        FDatabase.CloseDatabase(); // the destructor does not run for a failed construction
        throw;
    }
    // Leaves no table chosen. It runs before the connections, so it starts no Refresh; the lambda
    // also ignores index -1.
    cmxTables->setCurrentIndex(-1);

    connect(cmxTables, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            Refresh();
    });
    // Toggling with no table chosen still runs Refresh, which then passes an empty name.
    connect(chkVasteSoorten, &QCheckBox::toggled, this, &TformKorvalenBrowseTables::Refresh);
}

TformKorvalenBrowseTables::~TformKorvalenBrowseTables()
{
    FDatabase.CloseDatabase();
}

void TformKorvalenBrowseTables::Refresh()
{
    // Without a chosen table the database is asked anyway and says what is wrong: the filter
    // box ticked first is reported, as it always was.
    const QString table = cmxTables->currentIndex() >= 0 ? cmxTables->currentText() : QString();
    // Only std::exception is caught. Any other exception leaves the previous table and count in
    // place.
    try {
        FModel->SetTable(FDatabase.ReadBrowseTable(table, chkVasteSoorten->isChecked()));
    } catch (const std::exception &e) {
        // Clears the grid and resets the count, so no rows of an earlier table stay next to the
        // error.
        FModel->Clear();
        lblCount->setText(QStringLiteral("Aantal soorten: 0"));
        ShowError(ErrorText(e));
        return;
    }
    // The count is the number of rows read, with the filter applied.
    lblCount->setText(QStringLiteral("Aantal soorten: %1").arg(FModel->rowCount()));
    LayOutGrid();
}

void TformKorvalenBrowseTables::LayOutGrid()
{
    // Sizes all columns to their contents first; the fixed widths below then override columns 1
    // and 2 when they exist.
    DBGrid->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // The scientific and the Dutch name of an indicator table.
    for (int column : {1, 2})
        if (column < FModel->columnCount())
            DBGrid->setColumnWidth(column, 150);
    // The "vast" column is at least 50 pixels wide, even when its header and check boxes need
    // less.
    if (FModel->FixedColumn() >= 0)
        DBGrid->setColumnWidth(FModel->FixedColumn(), std::max(DBGrid->columnWidth(FModel->FixedColumn()), 50));
}
