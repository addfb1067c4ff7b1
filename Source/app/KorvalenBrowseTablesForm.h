#pragma once
// "Tabellen inzien": a management window that shows one table of the reference database at a
// time, read-only. The opener creates it with the reference database, sets IsManager, shows it
// modally and frees it; the window opens the database when created and closes it when freed.
// A table the database refuses to show (no second column to order by, no column vast for the
// filter) is reported through the error box and leaves the grid empty.

#include "KorvalenDatabase.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

// The rows of one browsed table for the grid. A column named "vast" is shown as a check box:
// -1 ticked, 0 unticked; any other value keeps its number.
class TBrowseTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetTable(TBrowseTable table);
    void Clear() { SetTable(TBrowseTable()); }
    int FixedColumn() const { return FFixedColumn; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A cell as the grid shows it: numbers with "." decimals, NULL as empty text.
    static QString CellText(const QVariant &value);

private:
    TBrowseTable FTable;
    int FFixedColumn = -1;
};

// Draws a cell's check box in the middle of the cell.
class TCentredCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

class TformKorvalenBrowseTables : public QDialog
{
    Q_OBJECT
public:
    // Opens the database (without decrypting) and lists its tables; no table is chosen yet.
    // Errors of the database pass to the caller.
    explicit TformKorvalenBrowseTables(TReferenceDatabase &database, QWidget *parent = nullptr);
    ~TformKorvalenBrowseTables() override;

    bool IsManager() const { return FIsManager; }
    void SetIsManager(bool isManager) { FIsManager = isManager; }

    // Reads the chosen table again (with the filter of chkVasteSoorten) into the grid.
    void Refresh();

    QComboBox *cmxTables = nullptr;
    QCheckBox *chkVasteSoorten = nullptr;
    QLabel *lblCount = nullptr;
    QTableView *DBGrid = nullptr;
    TBrowseTableModel *Model() const { return FModel; }

private:
    void LayOutGrid();

    TReferenceDatabase &FDatabase;
    TBrowseTableModel *FModel = nullptr;
    bool FIsManager = false;
};
