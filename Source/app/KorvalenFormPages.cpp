// The main window's pages, panels and status bar, and what the project state and the project
// session ask of them: building the controls, the site-factor tabs, the page changes and the side
// panel of the table page.

#include "KorvalenForm.h"

#include "ExternalUrl.h"
#include "GeneralFunctions.h"
#include "KorvalenExports.h"
#include "KorvalenNavBar.h"
#include "KorvalenPageControl.h"
#include "KorvalenSettings.h"
#include "KorvalenSpeciesStatistics.h"
#include "KorvalenVegtypeStatistics.h"
#include "KorvalenWebForm.h"
#include "KorvalenWelcomePage.h"
#include "SiteFactorPanel.h"
#include "StringGridModel.h"
#include "StringGridView.h"
#include "UpdateCheck.h"
#include "UserInteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The side grid of the table page, when opened, takes this much of the splitter.
constexpr int SidePanelWidth = 250;
// The statistics pages give the left grid this share of their width.
constexpr int StatsSplitPercent = 60;
const QColor VegtableGridLines(218, 219, 220);

// The pictures of the window's image list that the grids use: a plot in use and a deleted plot
// (the plot-state row of the table), and a fixed value (the species statistics).
QIcon MakeStateIcon(bool deleted)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(deleted ? QColor(192, 57, 43) : QColor(46, 139, 87));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (deleted) {
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else {
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
    }
    return QIcon(pixmap);
}

QIcon MakeFixedIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor maroon(128, 0, 0);
    p.setPen(QPen(maroon, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setPen(Qt::NoPen);
    p.setBrush(maroon);
    p.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
    return QIcon(pixmap);
}

QIcon WindowImage(int index)
{
    static const QIcon inUse = MakeStateIcon(false);
    static const QIcon deleted = MakeStateIcon(true);
    static const QIcon fixed = MakeFixedIcon();
    switch (index) {
    case TProjectState::ImagePlotInUse:
        return inUse;
    case TProjectState::ImagePlotDeleted:
        return deleted;
    case SpeciesStatistics::ImageFixedValue:
        return fixed;
    default:
        return QIcon();
    }
}

// The state's look of a cell over what the cell's own attributes say.
void MergeLook(const TVegtableCellLook &from, TGridCellLook &look)
{
    if (from.HasBackground) {
        look.HasBackground = true;
        look.Background = from.Background;
    }
    if (from.HasFontColor) {
        look.HasFontColor = true;
        look.FontColor = from.FontColor;
    }
    look.FontStyle |= from.FontStyle;
    look.Alignment = from.Alignment;
    look.AlignBottom = look.AlignBottom || from.AlignBottom;
}

// Shows an error after the current event is done: the grid model calls its hooks from inside
// Qt's item handling, where a modal box must not start.
void ShowErrorLater(QObject *context, const QString &text)
{
    QTimer::singleShot(0, context, [text] { ShowError(text); });
}

// The labels of the welcome page: bold while the mouse is over them, and clickable.
class THotLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void enterEvent(QEvent *event) override
    {
        SetBold(true);
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        SetBold(false);
        QLabel::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (OnClick)
            OnClick();
    }

private:
    void SetBold(bool bold)
    {
        QFont f = font();
        f.setBold(bold);
        setFont(f);
    }
};

// The caption over the value and weight columns begins with one line feed per plot header row,
// which puts it on the last header row of a grid that writes from the top of a merged cell. This
// view puts it at the bottom of the merged cell instead, where those empty lines would only push
// it out of sight.
class TVegtableModel : public TStringGridModel
{
public:
    using TStringGridModel::TStringGridModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant value = TStringGridModel::data(index, role);
        if (role == Qt::DisplayRole && index.row() == 0 && index.column() == 2) {
            QString text = value.toString();
            while (text.startsWith(QLatin1Char('\n')))
                text.remove(0, 1);
            return text;
        }
        return value;
    }
};

TStringGridView *MakeGridView(const QString &name, QWidget *parent)
{
    auto *view = new TStringGridView(parent);
    view->setObjectName(name);
    // The grids are laid out in pixels for an 8-point font: the rotated captions of the table's
    // value and weight columns must fit below the plot header rows, the statistics' headers in
    // their 50-pixel columns.
    QFont small = view->font();
    small.setPointSize(8);
    view->setFont(small);
    return view;
}

// The statistics grids keep their designed column widths, but a header that would not fit (in
// the font of this platform) widens its column in the view, so that no caption is cut off.
void FitHeaderWidths(TStringGridView *view)
{
    TStringGridModel *model = view->gridModel();
    if (!model || model->rowCount() < 1)
        return;
    const QFontMetrics metrics(view->font());
    for (int c = view->frozenColumns(); c < model->columnCount(); ++c) {
        const int width = view->columnWidth(c);
        if (view->isColumnHidden(c) || width <= 0)
            continue;
        const int needed = metrics.horizontalAdvance(model->grid().Cells(c, 0)) + 12;
        if (needed > width) {
            view->setColumnWidth(c, needed);
            view->frozenRowsView()->setColumnWidth(c, needed);
        }
    }
}

void PaintWhite(QWidget *w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}

} // namespace

void TformKorvalen::BuildPages()
{
    PageControl = new TPageControl(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    NavBar = new TNavBar(*FState, this);

    BuildWelcomePage();
    BuildPlotsPage();
    BuildStatsSpeciesPage();
    BuildStatsVegtypesPage();

    BuildMapPage();

    PageControl->AddPage(TabSheetWelcome, QStringLiteral(" Welkom "));
    PageControl->AddPage(TabSheetPlots, QStringLiteral(" Opnamentabel "));
    PageControl->AddPage(TabSheetStatsSpecies, QStringLiteral(" Statistiek soorten "));
    PageControl->AddPage(TabSheetStatsVegtypes, QStringLiteral(" Statistiek vegetatietypen "));
    PageControl->AddPage(TabSheetMap, QStringLiteral(" Abiotiek-kaarten "));

    for (QTabBar *bar : {TabControlStatsSpecies, TabControlStatsVegtypes, TabControlMaps}) {
        bar->setExpanding(false);
        ApplyTabs(bar, TSiteFactorControls::TTabs());
    }
    connect(PageControl, &TPageControl::Change, this, [this](int) { Guarded([this] { PageControlChange(); }); });
}

void TformKorvalen::BuildWelcomePage()
{
    TabSheetWelcome = new QWidget;
    TabSheetWelcome->setObjectName(QStringLiteral("TabSheetWelcome"));
    PaintWhite(TabSheetWelcome);

    WebBrowser = new TWelcomePage(TabSheetWelcome);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->LinkEnabled = [this](const QString &url) { return WelcomeLinkEnabled(url); };
    connect(WebBrowser, &TWelcomePage::linkClicked, this, [this](const QString &url) {
        Guarded([this, url] {
            if (!WebBrowserBeforeNavigate2(url))
                OpenExternalUrl(QUrl(url));
        });
    });

    auto *panel = new QWidget(TabSheetWelcome);
    panel->setObjectName(QStringLiteral("panelWelcomeLabels"));
    PaintWhite(panel);
    auto *last = new THotLabel(panel);
    last->setObjectName(QStringLiteral("lblLastUsed"));
    last->setCursor(Qt::PointingHandCursor);
    last->OnClick = [this] { Guarded([this] { lblLastUsedClick(); }); };
    lblLastUsed = last;
    auto *update = new THotLabel(panel);
    update->setObjectName(QStringLiteral("lblUpdate"));
    update->setCursor(Qt::PointingHandCursor);
    QPalette red = update->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    update->setPalette(red);
    update->OnClick = [] { OpenExternalUrl(ProductPageUrl()); };
    lblUpdate = update;
    auto *labels = new QVBoxLayout(panel);
    labels->setContentsMargins(24, 6, 24, 12);
    labels->addWidget(lblLastUsed, 0, Qt::AlignHCenter);
    labels->addWidget(lblUpdate, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(TabSheetWelcome);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(panel);
}

void TformKorvalen::BuildPlotsPage()
{
    TabSheetPlots = new QWidget;
    TabSheetPlots->setObjectName(QStringLiteral("TabSheetPlots"));
    SplitterVegtab = new QSplitter(Qt::Horizontal, TabSheetPlots);
    SplitterVegtab->setObjectName(QStringLiteral("SplitterVegtab"));
    Vegtable = MakeGridView(QStringLiteral("Vegtable"), SplitterVegtab);
    Plot = MakeGridView(QStringLiteral("Plot"), SplitterVegtab);
    SplitterVegtab->addWidget(Vegtable);
    SplitterVegtab->addWidget(Plot);
    SplitterVegtab->setCollapsible(0, false);
    SplitterVegtab->setCollapsible(1, true);
    SplitterVegtab->setStretchFactor(0, 1);
    Vegtable->setGridLineColor(VegtableGridLines);
    Plot->setGridLineColor(VegtableGridLines);


    TProjectState &state = *FState;
    FVegtableModel = new TVegtableModel(state.Vegtable, this);
    FVegtableModel->Image = WindowImage;
    FVegtableModel->CellLook = [this](int col, int row, TGridCellLook &look) {
        try {
            MergeLook(FState->VegtableGetCellLook(col, row), look);
        } catch (...) {
            // A cell the state cannot judge keeps its own look.
        }
        if (col == 2 && row == 0)
            look.AlignBottom = true;
    };
    // No edit while the rounds run: an edit reloads the species values the run is working on.
    FVegtableModel->CellEditable = [this](int col, int row) {
        return !FExecuting && FState->VegtableCellEditable(col, row);
    };
    FVegtableModel->FloatEditor = [this](int col, int row) {
        return FState->VegtableGetEditorType(col, row) == TVegtableEditor::Float;
    };
    FVegtableModel->CellEdited = [this](int col, int row) {
        if (FExecuting)
            return;
        try {
            FState->VegtableCellValidate(col, row);
        } catch (const std::exception &e) {
            ShowErrorLater(this, ErrorText(e));
        }
    };
    Vegtable->setGridModel(FVegtableModel);
    connect(Vegtable, &TStringGridView::cellClicked, this, [this](int row, int col) {
        Guarded([this, row, col] { FState->VegtableClickCell(row, col); });
    });

    FPlotModel = new TStringGridModel(state.Plot, this);
    FPlotModel->CellLook = [this](int col, int row, TGridCellLook &look) {
        MergeLook(FState->PlotGetCellLook(col, row), look);
    };
    FPlotModel->CellEditable = [](int, int) { return false; };
    Plot->setGridModel(FPlotModel);

    auto *layout = new QVBoxLayout(TabSheetPlots);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SplitterVegtab);
}

void TformKorvalen::BuildStatsSpeciesPage()
{
    TabSheetStatsSpecies = new QWidget;
    TabSheetStatsSpecies->setObjectName(QStringLiteral("TabSheetStatsSpecies"));
    SplitterStatSpecies = new QSplitter(Qt::Horizontal, TabSheetStatsSpecies);
    SplitterStatSpecies->setObjectName(QStringLiteral("SplitterStatSpecies"));

    auto *left = new QWidget(SplitterStatSpecies);
    StatSpeciesTable = MakeGridView(QStringLiteral("StatSpeciesTable"), left);
    btnGroupSpecies = new QPushButton(QStringLiteral("Groeperen"), left);
    btnGroupSpecies->setObjectName(QStringLiteral("btnGroupSpecies"));
    btnGraph = new QPushButton(actGraph->text(), left);
    btnGraph->setObjectName(QStringLiteral("btnGraph"));
    btnSaveStatSpecies = new QPushButton(QStringLiteral("Opslaan"), left);
    btnSaveStatSpecies->setObjectName(QStringLiteral("btnSaveStatSpecies"));
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(btnGroupSpecies);
    leftButtons->addWidget(btnGraph);
    leftButtons->addStretch(1);
    leftButtons->addWidget(btnSaveStatSpecies);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(StatSpeciesTable, 1);
    leftLayout->addLayout(leftButtons);

    auto *right = new QWidget(SplitterStatSpecies);
    StatSpeciesTablePlots = MakeGridView(QStringLiteral("StatSpeciesTablePlots"), right);
    btnSaveStatSpeciesPlots = new QPushButton(QStringLiteral("Opslaan"), right);
    btnSaveStatSpeciesPlots->setObjectName(QStringLiteral("btnSaveStatSpeciesPlots"));
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addStretch(1);
    rightButtons->addWidget(btnSaveStatSpeciesPlots);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(StatSpeciesTablePlots, 1);
    rightLayout->addLayout(rightButtons);
    SplitterStatSpecies->addWidget(left);
    SplitterStatSpecies->addWidget(right);

    TabControlStatsSpecies = new QTabBar(TabSheetStatsSpecies);
    TabControlStatsSpecies->setObjectName(QStringLiteral("TabControlStatsSpecies"));
    auto *layout = new QVBoxLayout(TabSheetStatsSpecies);
    layout->addWidget(SplitterStatSpecies, 1);
    layout->addWidget(TabControlStatsSpecies);

    TProjectState &state = *FState;
    FStatSpeciesModel = new TStringGridModel(state.StatSpeciesTable, this);
    FStatSpeciesModel->Image = WindowImage;
    FStatSpeciesModel->CellLook = [this](int col, int row, TGridCellLook &look) {
        try {
            MergeLook(StatSpeciesTableGetCellLook(*FState, col, row), look);
        } catch (...) {
        }
    };
    FStatSpeciesModel->CellEditable = [](int, int) { return false; };
    FStatSpeciesModel->CellChecked = [this](int, int, bool) { StatSpeciesTableCheckBoxClick(*FState); };
    StatSpeciesTable->setGridModel(FStatSpeciesModel);
    SetupStatGridView(StatSpeciesTable, true);
    connect(StatSpeciesTable, &TStringGridView::cellClicked, this, [this](int row, int col) {
        if (row == 0)
            Guarded([this, col] { StatSpeciesHeaderClick(col); });
    });
    // The selected row, by mouse or keyboard, drives the side grid and the chart.
    connect(StatSpeciesTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const int row = current.row();
                if (FSelectingStatRow || row < 1 || row == FState->StatSpeciesTableRow)
                    return;
                Guarded([this, row] { StatSpeciesTableRowChanging(*FState, row); });
            });
    connect(FStatSpeciesModel, &QAbstractItemModel::modelReset, this, &TformKorvalen::SyncStatSelection);

    FStatSpeciesPlotsModel = new TStringGridModel(state.StatSpeciesTablePlots, this);
    FStatSpeciesPlotsModel->CellLook = [this](int col, int row, TGridCellLook &look) {
        MergeLook(StatPlotsGetCellLook(FState->StatSpeciesTablePlots, col, row), look);
    };
    FStatSpeciesPlotsModel->CellEditable = [](int, int) { return false; };
    StatSpeciesTablePlots->setGridModel(FStatSpeciesPlotsModel);
    SetupStatGridView(StatSpeciesTablePlots, false);
    connect(FStatSpeciesPlotsModel, &QAbstractItemModel::modelReset, this, &TformKorvalen::SyncStatSelection);

    connect(TabControlStatsSpecies, &QTabBar::currentChanged, this, [this](int index) {
        if (FApplyingTabs)
            return;
        Guarded([this, index] {
            CloseChartForm();
            TabControlStatsSpeciesChange(*FState, index);
            SelectStatRow(StatSpeciesTable, FState->StatSpeciesTableRow);
        });
    });
}

void TformKorvalen::BuildStatsVegtypesPage()
{
    TabSheetStatsVegtypes = new QWidget;
    TabSheetStatsVegtypes->setObjectName(QStringLiteral("TabSheetStatsVegtypes"));
    SplitterStatVegtypes = new QSplitter(Qt::Horizontal, TabSheetStatsVegtypes);
    SplitterStatVegtypes->setObjectName(QStringLiteral("SplitterStatVegtypes"));

    auto *left = new QWidget(SplitterStatVegtypes);
    StatVegtypesTable = MakeGridView(QStringLiteral("StatVegtypesTable"), left);
    btnGroupPlots = new QPushButton(QStringLiteral("Groeperen"), left);
    btnGroupPlots->setObjectName(QStringLiteral("btnGroupPlots"));
    btnSaveStatVegtypes = new QPushButton(QStringLiteral("Opslaan"), left);
    btnSaveStatVegtypes->setObjectName(QStringLiteral("btnSaveStatVegtypes"));
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addWidget(btnGroupPlots);
    leftButtons->addStretch(1);
    leftButtons->addWidget(btnSaveStatVegtypes);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(StatVegtypesTable, 1);
    leftLayout->addLayout(leftButtons);

    auto *right = new QWidget(SplitterStatVegtypes);
    StatVegtypesTablePlots = MakeGridView(QStringLiteral("StatVegtypesTablePlots"), right);
    btnSaveStatVegtypesPlots = new QPushButton(QStringLiteral("Opslaan"), right);
    btnSaveStatVegtypesPlots->setObjectName(QStringLiteral("btnSaveStatVegtypesPlots"));
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addStretch(1);
    rightButtons->addWidget(btnSaveStatVegtypesPlots);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(StatVegtypesTablePlots, 1);
    rightLayout->addLayout(rightButtons);
    SplitterStatVegtypes->addWidget(left);
    SplitterStatVegtypes->addWidget(right);

    TabControlStatsVegtypes = new QTabBar(TabSheetStatsVegtypes);
    TabControlStatsVegtypes->setObjectName(QStringLiteral("TabControlStatsVegtypes"));
    auto *layout = new QVBoxLayout(TabSheetStatsVegtypes);
    layout->addWidget(SplitterStatVegtypes, 1);
    layout->addWidget(TabControlStatsVegtypes);

    // The models belong to the page, so that they go with the views before the state's grids.
    FStatVegtypesModel = new TStringGridModel(FState->StatVegtypesTable, TabSheetStatsVegtypes);
    FStatVegtypesModel->CellLook = [this](int col, int row, TGridCellLook &look) {
        try {
            MergeLook(StatVegtypesTableGetCellLook(*FState, col, row), look);
        } catch (...) {
        }
    };
    auto editable = [this](int col, int row) {
        return !FExecuting && StatVegtypesTableGetEditorType(*FState, col, row) == TVegtypeEditor::Float;
    };
    FStatVegtypesModel->CellEditable = editable;
    FStatVegtypesModel->FloatEditor = editable;
    FStatVegtypesModel->CellEdited = [this](int col, int row) {
        try {
            StatVegtypesTableCellValidate(*FState, col, row);
        } catch (const std::exception &e) {
            ShowErrorLater(this, ErrorText(e));
        }
    };
    StatVegtypesTable->setGridModel(FStatVegtypesModel);
    SetupStatGridView(StatVegtypesTable, true);
    connect(StatVegtypesTable, &TStringGridView::cellClicked, this, [this](int row, int col) {
        if (row == 0)
            Guarded([this, col] { StatVegtypesHeaderClick(col); });
    });
    connect(StatVegtypesTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const int row = current.row();
                if (FSelectingStatRow || row < 1 || row == FState->StatVegtypesTableRow)
                    return;
                Guarded([this, row] { StatVegtypesTableRowChanging(*FState, row); });
            });
    connect(FStatVegtypesModel, &QAbstractItemModel::modelReset, this, &TformKorvalen::SyncStatSelection);

    FStatVegtypesPlotsModel = new TStringGridModel(FState->StatVegtypesTablePlots, TabSheetStatsVegtypes);
    FStatVegtypesPlotsModel->Image = WindowImage;
    FStatVegtypesPlotsModel->CellLook = [this](int col, int row, TGridCellLook &look) {
        MergeLook(StatPlotsGetCellLook(FState->StatVegtypesTablePlots, col, row), look);
    };
    FStatVegtypesPlotsModel->CellEditable = [](int, int) { return false; };
    StatVegtypesTablePlots->setGridModel(FStatVegtypesPlotsModel);
    SetupStatGridView(StatVegtypesTablePlots, false);
    connect(FStatVegtypesPlotsModel, &QAbstractItemModel::modelReset, this, &TformKorvalen::SyncStatSelection);

    connect(TabControlStatsVegtypes, &QTabBar::currentChanged, this, [this](int index) {
        if (FApplyingTabs)
            return;
        Guarded([this, index] {
            TabControlStatsVegtypesChange(*FState, index);
            SelectStatRow(StatVegtypesTable, FState->StatVegtypesTableRow);
        });
    });
    connect(btnSaveStatVegtypes, &QPushButton::clicked, this, [this] { Guarded([this] { ExportStatVegtypesTable(); }); });
    connect(btnSaveStatVegtypesPlots, &QPushButton::clicked, this,
            [this] { Guarded([this] { ExportStatVegtypesTablePlots(); }); });
}

void TformKorvalen::SetupStatGridView(TStringGridView *aView, bool aRows)
{
    // The statistics grids select whole rows, one at a time; their overlays select alike.
    for (QTableView *view : {static_cast<QTableView *>(aView), aView->frozenColumnsView(), aView->frozenRowsView(),
                             aView->frozenCornerView()}) {
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(aRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        // A name in a side grid answers a double click; it is handled once the click is over,
        // since it rebuilds the grids the click came from.
        if (!aRows)
            connect(view, &QAbstractItemView::doubleClicked, this, [this, aView](const QModelIndex &index) {
                const int col = index.column();
                const int row = index.row();
                QTimer::singleShot(0, this, [this, aView, col, row] {
                    if (TStringGridModel *model = aView->gridModel())
                        Guarded([this, model, col, row] { StatPlotsDblClickCell(model->grid(), col, row); });
                });
            });
    }
}

void TformKorvalen::BuildOptionsPanel()
{
    panelOptions = new QWidget(this);
    panelOptions->setObjectName(QStringLiteral("panelOptions"));
    btnExecute = new QPushButton(actExecute->text(), panelOptions);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    btnExecute->setEnabled(actExecute->isEnabled());
    connect(btnExecute, &QPushButton::clicked, actExecute, &QAction::trigger);
    connect(actExecute, &QAction::changed, btnExecute, [this] { btnExecute->setEnabled(actExecute->isEnabled()); });

    auto *roundsLabel = new QLabel(QStringLiteral("Aantal iteraties"), panelOptions);
    edtNumOfRounds = new QSpinBox(panelOptions);
    edtNumOfRounds->setObjectName(QStringLiteral("edtNumOfRounds"));
    edtNumOfRounds->setRange(TKorvalenSettings::MinRounds, TKorvalenSettings::MaxRounds);
    edtNumOfRounds->setValue(TKorvalenSettings::DefaultRounds);
    roundsLabel->setBuddy(edtNumOfRounds);

    chkEdit = new QCheckBox(QStringLiteral("Waarden aanpassen"), panelOptions);
    chkEdit->setObjectName(QStringLiteral("chkEdit"));
    chkEdit->setToolTip(QStringLiteral("Ecologische waarden aanpassen"));
    connect(chkEdit, &QCheckBox::toggled, this, [this](bool checked) {
        FState->chkEditClick(checked);
        Vegtable->syncFromGrid();
        Vegtable->setFocus();
    });

    chkNoFixedValueLastRound = new QCheckBox(QStringLiteral("Bij laatste iteratie vaste waarden negeren"), panelOptions);
    chkNoFixedValueLastRound->setObjectName(QStringLiteral("chkNoFixedValueLastRound"));
    chkNoFixedValueLastRound->setToolTip(QStringLiteral("Ecologische waarden aanpassen"));

    auto *layout = new QHBoxLayout(panelOptions);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(btnExecute);
    layout->addSpacing(12);
    layout->addWidget(roundsLabel);
    layout->addWidget(edtNumOfRounds);
    layout->addSpacing(12);
    layout->addWidget(chkEdit);
    layout->addSpacing(12);
    layout->addWidget(chkNoFixedValueLastRound);
    layout->addStretch(1);
}

void TformKorvalen::BuildStatusBar()
{
    auto pane = [this](const QString &name, int minWidth) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setMinimumWidth(minWidth);
        return label;
    };
    StatusVersionInfo = pane(QStringLiteral("StatusVersionInfo"), 60);
    StatusProjectsFolder = pane(QStringLiteral("StatusProjectsFolder"), 120);
    StatusVersion = pane(QStringLiteral("StatusVersion"), 120);
    statusPlots = pane(QStringLiteral("statusPlots"), 80);
    StatusSpecies = pane(QStringLiteral("StatusSpecies"), 80);
    StatusMessage = pane(QStringLiteral("StatusMessage"), 160);
    StatusProgress = new QProgressBar(this);
    StatusProgress->setObjectName(QStringLiteral("StatusProgress"));
    StatusProgress->setRange(0, 100);
    StatusProgress->setValue(0);
    StatusProgress->setMaximumWidth(180);
    StatusProgress->setTextVisible(false);

    QStatusBar *bar = statusBar();
    bar->addWidget(StatusVersionInfo);
    bar->addWidget(StatusProjectsFolder);
    bar->addWidget(StatusVersion);
    bar->addWidget(statusPlots);
    bar->addWidget(StatusSpecies);
    bar->addWidget(StatusMessage, 1);
    bar->addWidget(StatusProgress);
    SetProgressVisible(false);
}

// --- the state and the session around the window -------------------------------------------------

void TformKorvalen::ConnectState()
{
    TStateHooks &hooks = FState->Hooks;
    hooks.ShowTablePage = [this] { SetActivePage(PagePlots); };
    hooks.LeaveEditMode = [this] { chkEdit->setChecked(false); };
    hooks.CloseSidePanel = [this] { CloseSidePanel(); };
    hooks.OpenSidePanel = [this] { OpenSidePanel(); };
    hooks.ShowCounts = [this](uint32_t plots, uint16_t species) { ShowCounts(plots, species); };
    hooks.ControlsChanged = [this] { ControlsChanged(); };
    // Fixed values are drawn bold: a column wide enough for the bold text holds any of its texts.
    hooks.TextWidth = [this](const QString &text) {
        QFont bold = Vegtable->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(text);
    };

    FDatabase->OnShowVersion = [this](const QString &text) { StatusVersion->setText(text); };
}

void TformKorvalen::ConnectSession()
{
    TProjectSession::THooks &hooks = FSession->Hooks;
    hooks.ResetMap = [this] { ResetMap(); };
    hooks.ShowProjectControls = [this] {
        // A project is being opened: nothing of the last one's type statistics may show.
        FState->ClearVegtypeStatistics();
        ShowProjectControls();
    };
    hooks.UpdateCaption = [this](const QString &project) { UpdateCaption(project); };
    hooks.ShowNavigationBar = [this](TEcoSystem eco) {
        NavBar->ShowFor(eco);
        NavBar->show();
    };
    hooks.ShowMapTab = [this](bool visible) { PageControl->SetTabVisible(PageMap, visible); };
    hooks.ShowProjectsFolder = [this](const QString &folder) {
        StatusProjectsFolder->setText(QDir::toNativeSeparators(folder));
    };
    hooks.RemoveAllLayers = [this] {
        if (IMapPage *page = MapPage(false))
            page->RemoveAllLayers();
    };
}

void TformKorvalen::ShowCounts(uint32_t plots, uint16_t species)
{
    statusPlots->setText(QStringLiteral("%1 opnamen").arg(plots));
    StatusSpecies->setText(QStringLiteral("%1 soorten").arg(species));
}

void TformKorvalen::ApplyTabs(QTabBar *bar, const TSiteFactorControls::TTabs &tabs)
{
    // Putting the tabs in place is no choice of the user: the pages are not recomputed for it.
    const bool was = FApplyingTabs;
    FApplyingTabs = true;
    ApplySiteFactorTabs(bar, tabs);
    // A tab bar forgets to lay out tabs made visible while it was out of sight once it is told
    // the visibility of another tab again unchanged; setting the elide mode has it lay out all
    // its tabs now or, when out of sight, when it is shown.
    bar->setElideMode(bar->elideMode());
    FApplyingTabs = was;
}

void TformKorvalen::ControlsChanged()
{
    const TSiteFactorControls &controls = FState->Controls;
    NavBar->SitePanel()->Refresh();
    ApplyTabs(TabControlStatsSpecies, controls.StatsSpecies);
    ApplyTabs(TabControlStatsVegtypes, controls.StatsVegtypes);
    ApplyTabs(TabControlMaps, controls.Maps);
    if (FProjectControlsShown) {
        PageControl->SetTabVisible(PageStatsSpecies, controls.StatsSpeciesPageVisible);
        PageControl->SetTabVisible(PageStatsVegtypes, controls.StatsVegtypesPageVisible);
        PageControl->SetTabVisible(PageMap, controls.MapsPageVisible);
    }
    // The statistics follow their active tabs; a page in view is brought up to date.
    const int tab = controls.StatsSpecies.Active;
    if (tab != FState->StatsSpeciesTab) {
        FState->StatsSpeciesTab = tab;
        if (ActivePage() == PageStatsSpecies)
            Guarded([this] { StatisticsSpecies(); });
    }
    // The map follows its active tab the same way.
    if (controls.Maps.Active != FMapsTab) {
        FMapsTab = controls.Maps.Active;
        if (ActivePage() == PageMap)
            Guarded([this] { ShowMap(true); });
    }
    const int vegtypesTab = controls.StatsVegtypes.Active;
    if (vegtypesTab != FState->StatsVegtypesTab) {
        FState->StatsVegtypesTab = vegtypesTab;
        if (ActivePage() == PageStatsVegtypes)
            Guarded([this] { StatisticsVegtypes(); });
    }
}

// --- pages ---------------------------------------------------------------------------------------

int TformKorvalen::ActivePage() const
{
    return PageControl->ActivePageIndex();
}

void TformKorvalen::SetActivePage(int page)
{
    PageControl->SetActivePageIndex(page);
    chkEdit->setVisible(ActivePage() == PagePlots);
}

void TformKorvalen::PageControlChange()
{
    CloseChartForm();
    CloseWebForm();
    chkEdit->setVisible(ActivePage() == PagePlots);
    UI().processEvents();
    switch (ActivePage()) {
    case PageStatsSpecies:
        StatisticsSpecies();
        break;
    case PageStatsVegtypes:
        // The vegetation-type statistics group by the plot header row after the plot numbers.
        SetHeaderDataRow(1);
        StatisticsVegtypes();
        break;
    case PageMap:
        ShowMap(true);
        break;
    default:
        break;
    }
}

void TformKorvalen::ShowProjectControls()
{
    FProjectControlsShown = true;
    menuExport->menuAction()->setVisible(true);
    panelOptions->show();
    PageControl->SetTabVisible(PagePlots, true);
    SetActivePage(PagePlots);
    UI().processEvents();
}

void TformKorvalen::ResetMap()
{
    // The information popup tells of a polygon of the project that goes.
    CloseWebForm();
    SetActivePage(PageWelcome);
    for (int i = 0; i < PageControl->PageCount(); ++i)
        PageControl->SetTabVisible(i, false);
    FProjectControlsShown = false;
    NavBar->hide();
    // The welcome page offers no work on a project: the rounds and the exports come back with
    // the next project shown.
    panelOptions->hide();
    menuExport->menuAction()->setVisible(false);
    UI().processEvents();
}

void TformKorvalen::CloseChartForm()
{
    if (auto *chart = findChild<QWidget *>(QStringLiteral("formKorvalenChart")))
        chart->close();
}

void TformKorvalen::CloseWebForm()
{
    if (TformKorvalenWeb *web = TformKorvalenWeb::Find(this))
        web->close();
}

void TformKorvalen::OpenSidePanel()
{
    const int total = SplitterVegtab->width();
    SplitterVegtab->setSizes({std::max(total - SidePanelWidth, 0), SidePanelWidth});
}

void TformKorvalen::CloseSidePanel()
{
    const int total = std::max(SplitterVegtab->width(), 1);
    SplitterVegtab->setSizes({total, 0});
}

bool TformKorvalen::SidePanelOpen() const
{
    const QList<int> sizes = SplitterVegtab->sizes();
    return sizes.size() > 1 && sizes.at(1) > 0;
}

void TformKorvalen::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Sizes in proportion: the page may not be laid out yet (it is not the active one), and a
    // splitter shares out its width by the weights of the sizes it was given.
    SplitterStatSpecies->setSizes({StatsSplitPercent * 100, (100 - StatsSplitPercent) * 100});
    SplitterStatVegtypes->setSizes({StatsSplitPercent * 100, (100 - StatsSplitPercent) * 100});
}

// --- statistics pages ------------------------------------------------------------------------------

int TformKorvalen::HeaderDataRow() const
{
    return FState->FHeaderDataRow;
}

void TformKorvalen::SetHeaderDataRow(int aRow)
{
    FState->FHeaderDataRow = uint8_t(std::clamp(aRow, 1, 255));
}

void TformKorvalen::StatisticsSpecies()
{
    FState->StatisticsSpecies();
    SelectStatRow(StatSpeciesTable, FState->StatSpeciesTableRow);
}

void TformKorvalen::StatisticsVegtypes()
{
    FState->StatisticsVegtypes();
    SelectStatRow(StatVegtypesTable, FState->StatVegtypesTableRow);
}

void TformKorvalen::StatSpeciesHeaderClick(int aCol)
{
    TProjectState &s = *FState;
    TStringGrid &grid = s.StatSpeciesTable;
    if (aCol < 0 || aCol >= grid.ColCount() || grid.RowCount() < 2)
        return;
    // A second click on the same column turns the order round.
    const bool descending = s.FSpeciesSortSettings.Column == aCol && !s.FSpeciesSortSettings.Descending;
    const int selected = s.StatSpeciesTableRow;
    const QString species = selected >= 1 && selected < grid.RowCount() ? grid.Cells(SpeciesStatistics::ColIdx, selected)
                                                                         : QString();
    StatTableSpeciesClickSort(s, aCol, descending);
    // Nothing is recomputed; the selection stays with its species wherever the sort put it, so the
    // side grid and the chart go on showing the selected species.
    if (!species.isEmpty())
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cells(SpeciesStatistics::ColIdx, row) == species) {
                s.StatSpeciesTableRow = row;
                break;
            }
    SelectStatRow(StatSpeciesTable, s.StatSpeciesTableRow);
}

void TformKorvalen::StatVegtypesHeaderClick(int aCol)
{
    TProjectState &s = *FState;
    const TStringGrid &grid = s.StatVegtypesTable;
    if (aCol < 0 || aCol >= grid.ColCount() || grid.RowCount() < 2)
        return;
    const bool descending = s.FVegtypeSortSettings.Column == aCol && !s.FVegtypeSortSettings.Descending;
    StatVegtypesTableClickSort(s, aCol, descending);
    SelectStatRow(StatVegtypesTable, s.StatVegtypesTableRow);
}

void TformKorvalen::StatPlotsDblClickCell(const TStringGrid &aGrid, int aCol, int aRow)
{
    const QString name = StatPlotsSpeciesName(aGrid, aCol, aRow);
    if (name.isEmpty())
        return;
    if (ActivePage() != PageStatsSpecies) {
        SetActivePage(PageStatsSpecies);
        PageControlChange();
    }
    UI().processEvents();
    const int row = FindStatSpeciesRow(*FState, name);
    if (row < 1)
        return;
    StatSpeciesTableRowChanging(*FState, row);
    SelectStatRow(StatSpeciesTable, row, true);
    StatSpeciesTable->setFocus();
}

void TformKorvalen::SelectStatRow(TStringGridView *aView, int aRow, bool aCentre)
{
    TStringGridModel *model = aView->gridModel();
    if (!model || aRow < 1 || aRow >= model->rowCount())
        return;
    QItemSelectionModel *selection = aView->selectionModel();
    // The current column where it is one of the scrolling ones, else the first of those.
    int col = selection->currentIndex().column();
    if (col < aView->frozenColumns() || col >= model->columnCount())
        col = std::min(aView->frozenColumns(), model->columnCount() - 1);
    if (col < 0)
        return;
    const QModelIndex index = model->index(aRow, col);
    const bool was = FSelectingStatRow;
    FSelectingStatRow = true;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FSelectingStatRow = was;
    aView->scrollTo(index);
    if (aCentre) {
        QScrollBar *bar = aView->verticalScrollBar();
        const int y = aView->rowViewportPosition(aRow);
        const int middle = (aView->viewport()->height() - aView->rowHeight(aRow)) / 2;
        bar->setValue(std::clamp(bar->value() + y - middle, bar->minimum(), bar->maximum()));
    }
}

void TformKorvalen::SyncStatSelection()
{
    // A grid rebuilt by whoever (a page change, a tab, a grouping dialog) loses its selection in
    // the view and its widened headers; both come back once the rebuild is over and the state
    // knows its row.
    if (FStatSyncPending)
        return;
    FStatSyncPending = true;
    QTimer::singleShot(0, this, [this] {
        FStatSyncPending = false;
        for (TStringGridView *view : {StatSpeciesTable, StatSpeciesTablePlots, StatVegtypesTable, StatVegtypesTablePlots})
            FitHeaderWidths(view);
        SelectStatRow(StatSpeciesTable, FState->StatSpeciesTableRow);
        SelectStatRow(StatVegtypesTable, FState->StatVegtypesTableRow);
    });
}

void TformKorvalen::ExportStatVegtypesTable()
{
    if (FExecuting)
        return;
    TKorvalenExports(*FState, ExportContext()).ExportTable(FState->StatVegtypesTable, 1, QStringLiteral("StatVegtypesTable"));
}

void TformKorvalen::ExportStatVegtypesTablePlots()
{
    if (FExecuting)
        return;
    TKorvalenExports(*FState, ExportContext())
        .ExportTable(FState->StatVegtypesTablePlots, 1, QStringLiteral("StatVegtypesTablePlots"));
}
