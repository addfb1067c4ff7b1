#pragma once
// A Qt table model over one TStringGrid. The grid stays the one place where cells live; the
// model only translates: texts, attributes, an owner-supplied derived look, check boxes, images,
// spans and editing. It listens to the grid, so a batch update of the grid becomes one reset.

#include "StringGrid.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>
#include <functional>

// How a cell is drawn. The model fills it from the cell's TCellAttr; the owner's CellLook hook
// may then change it (a look derived from the program state rather than stored per cell).
struct TGridCellLook
{
    bool HasBackground = false;
    uint32_t Background = 0; // 0x00RRGGBB
    bool HasFontColor = false;
    uint32_t FontColor = 0;  // 0x00RRGGBB
    uint8_t FontStyle = 0;   // TFontStyle bits
    int Alignment = 0;       // 0 left, 1 right, 2 centre
    bool AlignBottom = false;
};

class TStringGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        RotationRole = Qt::UserRole + 1, // int degrees, 0 for none
        SpanRole,                        // QSize(columns, rows) of a merged cell's origin
        ImageIndexRole,                  // int, -1 for none
        FloatEditorRole,                 // bool: the cell is edited with a number editor
    };

    // The grid must outlive the model; the model takes the grid's change listener.
    explicit TStringGridModel(TStringGrid &grid, QObject *parent = nullptr);
    ~TStringGridModel() override;

    TStringGrid &grid() const { return FGrid; }

    // Hooks of the owner; an empty hook means "nothing special". After changing one, call
    // refresh() so that the views ask again. The hooks must not throw: the model is called from
    // Qt's event handling, which cannot pass exceptions on.
    std::function<void(int col, int row, TGridCellLook &look)> CellLook;
    std::function<bool(int col, int row)> CellEditable;
    // After an edit was written into the grid (the cell already holds the typed text).
    std::function<void(int col, int row)> CellEdited;
    std::function<bool(int col, int row)> FloatEditor;
    // After the user switched a cell's check box (the attribute already holds the new state).
    std::function<void(int col, int row, bool checked)> CellChecked;
    // The image list: icon of an image index (TCellAttr::ImageIndex).
    std::function<QIcon(int index)> Image;
    void setImages(const QVector<QIcon> &images);

    // Look of one cell: attributes first, then the CellLook hook.
    TGridCellLook cellLook(int col, int row) const;

    // Asks every view to read everything again (one model reset).
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A column's width or hidden flag changed (col), or a row's height or hidden flag (row).
    void columnLayoutChanged(int col);
    void rowLayoutChanged(int row);
    // One cell changed: its text or attributes, spans included.
    void cellChanged(int col, int row);

private:
    void gridChanged(int col, int row);
    bool inGrid(int col, int row) const;

    TStringGrid &FGrid;
    // The dimensions the views were last told; the grid may differ during its batch updates.
    int FRows = 0;
    int FCols = 0;
};
