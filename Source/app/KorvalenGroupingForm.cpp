/*
 * Lets the user split the range of the values picked by FTab into a chosen number of classes,
 * adjust each class's bounds and apply the result. BuildForm must run first, since FillClasses and
 * the validator use the widgets and model it creates. FillClasses rebuilds the class grid and
 * FThresholds whenever the count changes. Each edit to a bound goes through
 * gridClassesCellValidate, which keeps the last accepted texts per row so that a refused edit can
 * be put back. The apply button runs ApplyGrouping, which resizes the splitter and passes class
 * headers to ApplyToGrid, and then always closes the dialog.
 */
#include "KorvalenGroupingForm.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "StringGridModel.h"
#include "StringGridView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Caption = QStringLiteral(" Groeperen");
const QString BoundsRefused = QStringLiteral("Maximum moet groter Minimum zijn!");

// Widths of the class table's columns: the check column, "Klasse", "Minimum", "Maximum",
// "Gemiddeld".
const int ClassColumnWidths[] = {16, 49, 82, 93, 92};
const char *const ClassColumnHeaders[] = {"", "Klasse", "Minimum", "Maximum", "Gemiddeld"};
constexpr int ClassRowHeight = 22;

// The splitter leaves the class columns this much room, and never less than this margin at its
// right end.
constexpr int SplitterBase = 815;
constexpr int SplitterPerClass = 50;
constexpr int SplitterMargin = 40;

// Every bound shown in the grid goes through this, so the accepted-text lists and the headers
// compare and carry these two-decimal strings.
QString Fixed2(double value)
{
    return NumberFormat::Format("%.2f", value);
}

} // namespace

// Only stores its arguments; no widgets exist until BuildForm is called.
TformKorvalenGrouping::TformKorvalenGrouping(TProjectState &state, int t, bool skipDeleted, QSplitter *splitter,
                                             QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint), FState(state), FTab(t), FSkipDeleted(skipDeleted),
      FSplitter(splitter)
{
    setWindowTitle(Caption);
    setModal(true);
}

TformKorvalenGrouping::~TformKorvalenGrouping()
{
    // The view and its model go before the class table they show.
    delete gridClasses;
    gridClasses = nullptr;
    delete FClassesModel;
    FClassesModel = nullptr;
}

void TformKorvalenGrouping::BuildForm(QWidget *extra, const QString &explanation)
{
    auto *groupsLabel = new QLabel(QStringLiteral("Aantal klassen"), this);
    edtNrOfGroups = new QSpinBox(this);
    edtNrOfGroups->setObjectName(QStringLiteral("edtNrOfGroups"));
    // The spin box's range caps the grid at MaxClasses body rows, which is the height the grid is
    // fixed to below.
    edtNrOfGroups->setRange(Grouping::MinClasses, Grouping::MaxClasses);
    edtNrOfGroups->setValue(Grouping::DefaultClasses);
    groupsLabel->setBuddy(edtNrOfGroups);

    FClasses.DefaultRowHeight = ClassRowHeight;
    FClassesModel = new TStringGridModel(FClasses, this);
    // Only Minimum and Maximum in body rows can be edited; the header row and the Klasse and
    // Gemiddeld columns stay read-only.
    FClassesModel->CellEditable = [](int col, int row) {
        return row >= 1 && (col == ColMinimum || col == ColMaximum);
    };
    FClassesModel->FloatEditor = [](int col, int row) {
        return row >= 1 && (col == ColMinimum || col == ColMaximum);
    };
    // Runs after the typed text is already in FClasses, so the validator reads it from the table
    // and may overwrite it.
    FClassesModel->CellEdited = [this](int col, int row) { gridClassesCellValidate(col, row); };
    FClassesModel->CellLook = [](int col, int row, TGridCellLook &look) {
        if (row >= 1 && col >= ColClass)
            look.Alignment = 1;
    };
    gridClasses = new TStringGridView(this);
    gridClasses->setObjectName(QStringLiteral("gridClasses"));
    // The column widths are pixels for an 8-point font, as in the main window's grids.
    QFont small = gridClasses->font();
    small.setPointSize(8);
    gridClasses->setFont(small);
    gridClasses->setGridModel(FClassesModel);
    // Fixed size: 332 pixels of columns plus both frames and 2, and one header row plus MaxClasses
    // rows of 22 pixels, so the whole table shows without scrolling.
    int width = 2 * gridClasses->frameWidth() + 2;
    for (const int w : ClassColumnWidths)
        width += w;
    gridClasses->setFixedSize(width, (Grouping::MaxClasses + 1) * ClassRowHeight + 2 * gridClasses->frameWidth() + 2);

    btnExecute = new QPushButton(QStringLiteral("Groepering toepassen"), this);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    // Without this the focused button could become the dialog's default, and Enter in the grid
    // would apply the grouping.
    btnExecute->setAutoDefault(false);

    lblExplanation = new QLabel(this);
    lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
    lblExplanation->setTextFormat(Qt::RichText);
    lblExplanation->setWordWrap(true);
    lblExplanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblExplanation->setFixedWidth(300);
    lblExplanation->setText(explanation);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(groupsLabel);
    countRow->addWidget(edtNrOfGroups);
    countRow->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addLayout(countRow);
    left->addWidget(gridClasses);
    if (extra)
        left->addWidget(extra);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnExecute);
    left->addLayout(buttonRow);
    left->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(8);
    layout->addWidget(lblExplanation);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Changing the count rebuilds every row, so any bounds typed by hand are lost.
    connect(edtNrOfGroups, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { FillClasses(); });
    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    FillClasses();
}

void TformKorvalenGrouping::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the main window the first time it shows.
    if (!FCentred && parentWidget()) {
        FCentred = true;
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

void TformKorvalenGrouping::FillClasses()
{
    const int n = edtNrOfGroups->value();
    double lo = 0;
    double hi = 0;
    // Without a site factor or a plot value there is no range: the classes then span nothing.
    if (FTab >= 0)
        Grouping::GetMinMax(FState, FTab, FSkipDeleted, lo, hi);
    const std::vector<Grouping::TClass> classes = Grouping::MakeClasses(lo, hi, n);
    // Only Maximum edits later change FThresholds, at index row − 1.
    FThresholds = Grouping::Thresholds(classes);

    TGridUpdate update(FClasses);
    FClasses.Clear();
    FClasses.FixedRows = 1;
    FClasses.FixedCols = 1;
    FClasses.SetColCount(5);
    // Row 0 holds the headers, and row i holds class i − 1.
    FClasses.SetRowCount(n + 1);
    for (int c = 0; c < 5; ++c) {
        FClasses.SetCells(c, 0, QString::fromLatin1(ClassColumnHeaders[c]));
        FClasses.SetColWidth(c, ClassColumnWidths[c]);
    }
    // The accepted lists are rebuilt in step with the rows; entry k belongs to row k + 1.
    FAcceptedMinimum.clear();
    FAcceptedMaximum.clear();
    for (int i = 1; i <= n; ++i) {
        const Grouping::TClass &c = classes[size_t(i - 1)];
        FClasses.SetCells(ColClass, i, QString::number(i));
        FClasses.SetCells(ColMinimum, i, Fixed2(c.Minimum));
        FClasses.SetCells(ColMaximum, i, Fixed2(c.Maximum));
        FClasses.SetCells(ColMiddle, i, Fixed2((c.Minimum + c.Maximum) / 2));
        FAcceptedMinimum << FClasses.Cells(ColMinimum, i);
        FAcceptedMaximum << FClasses.Cells(ColMaximum, i);
    }
}

void TformKorvalenGrouping::gridClassesCellValidate(int aCol, int aRow)
{
    // Edits outside the body rows or the two bound columns are ignored.
    if (aRow < 1 || aRow >= FClasses.RowCount() || (aCol != ColMinimum && aCol != ColMaximum))
        return;
    const int k = aRow - 1;
    QStringList &accepted = aCol == ColMinimum ? FAcceptedMinimum : FAcceptedMaximum;
    const QString typed = FClasses.Cells(aCol, aRow);
    // Puts back the last accepted text for this cell and reports the reason later.
    auto refuse = [&](bool warning, const QString &text) {
        FClasses.SetCells(aCol, aRow, accepted.at(k));
        ShowLater(warning, text);
    };

    double minimum = 0;
    double maximum = 0;
    // Both bounds of the row are parsed, not only the edited one, so the pair is checked together.
    // For example, with 2.00 and 5.00 in a row, typing 1.5 as the maximum fails the check below,
    // and the cell shows 5.00 again.
    for (const int c : {int(ColMinimum), int(ColMaximum)}) {
        const QString text = FClasses.Cells(c, aRow);
        if (!NumberFormat::ParseDouble(text, c == ColMinimum ? minimum : maximum)) {
            refuse(false, QStringLiteral("'%1' is geen geldig getal").arg(text));
            return;
        }
    }
    // Equal bounds are refused too.
    if (!(maximum > minimum)) {
        refuse(true, BoundsRefused);
        return;
    }
    FClasses.SetCells(ColMiddle, aRow, Fixed2((minimum + maximum) / 2));
    // Only a changed text moves the bound: the text shows two decimals of the exact bound.
    if (aCol == ColMaximum && typed != accepted.at(k))
        FThresholds[size_t(k)] = maximum;
    // The entry is updated for both columns, so the next refusal puts back this text.
    accepted[k] = typed;
}

void TformKorvalenGrouping::ShowLater(bool warning, const QString &text)
{
    // With a delay of 0, the message box opens from the event loop once the current edit handling
    // has returned, not inside the grid's callback.
    QTimer::singleShot(0, this, [warning, text] {
        if (warning)
            ShowWarning(text);
        else
            ShowError(text);
    });
}

void TformKorvalenGrouping::ApplyGrouping()
{
    // The class count comes from the grid, so it always matches the rows the user has seen.
    const int n = FClasses.RowCount() - 1;
    if (n < 1)
        return;
    if (FSplitter) {
        const int total = FSplitter->width();
        // Example: with 5 classes, the left pane wants 815 + 250 = 1065 pixels. In a 1000-pixel
        // splitter that is cut to 1000 − 40 = 960.
        const int left = std::max(0, std::min(SplitterBase + SplitterPerClass * n, total - SplitterMargin));
        // The bar itself takes room too: the right pane gets what is left after it.
        FSplitter->setSizes({left, std::max(0, total - left - FSplitter->handleWidth())});
    }
    QStringList headers;
    for (int i = 1; i <= n; ++i)
        headers << Grouping::ClassHeader(FClasses.Cells(ColMinimum, i), FClasses.Cells(ColMaximum, i));
    const Grouping::TOutside outside = ApplyToGrid(headers);
    // One message for all of them: a table can hold thousands of such plots.
    if (outside.Count > 0)
        ShowInfo(Grouping::OutsideMessage(outside.First));
}

void TformKorvalenGrouping::btnExecuteClick()
{
    try {
        ApplyGrouping();
    } catch (const EKorvalenError &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    // Runs after an error too, so the dialog closes whether or not the grouping was applied.
    accept();
}
