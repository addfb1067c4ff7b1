#pragma once
// What the two grouping dialogs " Groeperen" share: the number of classes, the class table with
// its bounds (editable, each row checked on leaving a cell), the button that applies the
// grouping and the explanatory text. The species dialog and the plots dialog add what they
// group by and the grid their classes go to.
//
// Edited bounds count: the class table is what the user sees and what becomes the column
// headers, so an edited "Maximum" is also the upper bound that classes the values. Bounds left
// as computed keep their exact value (the texts show two decimals only); the last one is the
// largest plot value itself.

#include "KorvalenGrouping.h"
#include "KorvalenProjectState.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QVBoxLayout;
class TStringGridModel;
class TStringGridView;

class TformKorvalenGrouping : public QDialog
{
    Q_OBJECT
public:
    // Columns of the class table.
    enum TClassColumn : int { ColClass = 1, ColMinimum = 2, ColMaximum = 3, ColMiddle = 4 };

    ~TformKorvalenGrouping() override;

    QSpinBox *edtNrOfGroups = nullptr;
    TStringGridView *gridClasses = nullptr;
    QPushButton *btnExecute = nullptr;
    QLabel *lblExplanation = nullptr;

    // The class table as state: row 0 the headers, one row per class.
    const TStringGrid &Classes() const { return FClasses; }
    // The upper bound of each class.
    const std::vector<double> &Thresholds() const { return FThresholds; }

    // Rebuilds the class table for the number of classes chosen; edits are lost.
    void FillClasses();
    // The end of an edit of a class-table cell that already holds the typed text: the row's
    // bounds are checked; a refused edit gets its previous text back.
    void gridClassesCellValidate(int aCol, int aRow);
    // Adds the class columns to the page's grid and fills them (the dialog stays open).
    void ApplyGrouping();
    // "Groepering toepassen": ApplyGrouping, then the dialog closes.
    void btnExecuteClick();

protected:
    // state: the open project; t: the site factor of the page's tab; skipDeleted: whether the
    // page's statistics leave deleted plots out (the classes then span only the others);
    // splitter: the page's splitter, moved to make room for the class columns (may be null).
    TformKorvalenGrouping(TProjectState &state, int t, bool skipDeleted, QSplitter *splitter, QWidget *owner);

    // Builds the controls; extra goes between the class table and the explanation.
    void BuildForm(QWidget *extra, const QString &explanation);
    // The grouping of the dialog's own kind, on the page's grid.
    virtual Grouping::TOutside ApplyToGrid(const QStringList &headers) = 0;

    void showEvent(QShowEvent *event) override;

    TProjectState &FState;
    const int FTab;
    const bool FSkipDeleted;

private:
    // Shows a message once the current event is done: the class table calls the validation
    // from inside Qt's item handling, where a modal box must not start.
    void ShowLater(bool warning, const QString &text);

    QSplitter *FSplitter;
    TStringGrid FClasses;
    TStringGridModel *FClassesModel = nullptr;
    std::vector<double> FThresholds;
    // The bounds' texts as last accepted, to put back a refused edit.
    QStringList FAcceptedMinimum, FAcceptedMaximum;
    bool FCentred = false;
};
