// The grouping dialogs and the chart window offscreen: what the dialogs offer, how they check the
// class bounds, the class columns they add; the chart's points and axes, that there is one chart
// at most, and that it is gone with everything it showed when the page changes or the project's
// data is cleared.

#include "BatchFixture.h"
#include "FormProjectFixture.h"
#include "../core/ProjectFixture.h"

#include "KorvalenChartForm.h"
#include "KorvalenForm.h"
#include "KorvalenGroupingPlots.h"
#include "KorvalenGroupingSpecies.h"
#include "KorvalenPageControl.h"
#include "KorvalenProjectFile.h"
#include "KorvalenSpeciesStatistics.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"
#include "StringGridModel.h"
#include "StringGridView.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace QtCharts;

namespace {

// The missing value as a float, as FPlotIndicators hold it.
constexpr float Missing = float(MissingValue);

// --- a project made by hand ----------------------------------------------------------------------

// Six plots with values 4.0, 4.5, 5.0, 5.5, 6.0 and none for the first site factor; header rows
// "Opnamenummer", "Lokaal type" (A A A B B B) and "Beheer" (X Y X Y X Y); three species:
// 0 in plots 0, 1, 2, 4 (covers 2, 4, 6, 8), 1 in plots 3 and 4 (cover 5), 2 only in plot 5.
class THandProject
{
public:
    // headerRows is 2 or 3; with 2 the "Beheer" row and its names are left out.
    explicit THandProject(int headerRows = 3)
    {
        S.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        S.FParamCount = S.FEcoParams.Count();
        S.FZQHeaderRows = uint8_t(headerRows);
        // The first headerRows names.
        S.FZQHeaders = QStringList{"Opnamenummer", "Lokaal type", "Beheer"}.mid(0, headerRows);
        // Header rows of the table: the plot header rows, one per site factor and one more.
        S.FTableHeaderRows = uint8_t(headerRows + S.FParamCount + 1);
        S.FPlots = 6;
        S.FSpecies = 3;
        // Column and row counts reach the column after plot 5 and the row after species 2, so
        // every plot and species cell exists.
        S.Vegtable.SetColCount(S.PlotColumn(6));
        S.Vegtable.SetRowCount(S.SpeciesRow(3));
        const char *types[] = {"A", "A", "A", "B", "B", "B"};
        const char *management[] = {"X", "Y", "X", "Y", "X", "Y"};
        for (uint32_t p = 0; p < 6; ++p) {
            S.Vegtable.SetCells(S.PlotColumn(p), 0, QString::number(p + 1));
            S.Vegtable.SetCells(S.PlotColumn(p), 1, QString::fromLatin1(types[p]));
            if (headerRows > 2)
                S.Vegtable.SetCells(S.PlotColumn(p), 2, QString::fromLatin1(management[p]));
        }
        // Covers of species by plot; cells not set stay 0, meaning absent.
        S.FData.Reset(3, 6);
        S.FData.Set(0, 0, 2);
        S.FData.Set(0, 1, 4);
        S.FData.Set(0, 2, 6);
        S.FData.Set(0, 4, 8);
        S.FData.Set(1, 3, 5);
        S.FData.Set(1, 4, 5);
        // Species 2 grows only in plot 5, whose value is missing, so it never gets a point or a
        // class.
        S.FData.Set(2, 5, 3);
        S.FDeletedPlots.assign(6, false);
        // Every factor starts missing for every plot; only factor 0 gets values below.
        S.FPlotIndicators.assign(6, TIndicators{std::vector<float>(size_t(S.FParamCount), Missing)});
        const float values[] = {4.0f, 4.5f, 5.0f, 5.5f, 6.0f, Missing};
        for (size_t p = 0; p < 6; ++p)
            S.FPlotIndicators[p].ValueAvg[0] = values[p];
        S.FRoundsDone = 1;
        S.StatsSpeciesTab = 0;
        S.StatsVegtypesTab = 0;
        // A caption with spaces around it; the chart's axis title shows it as "pH - H2O".
        S.Controls.StatsSpecies.Captions[0] = QStringLiteral(" pH - H2O ");

        // Species statistics grid: header row 0 and one row per species with index, scientific
        // name and an unchecked "Grafiek" box.
        TStringGrid &g = S.StatSpeciesTable;
        g.SetColCount(SpeciesStatistics::ColumnCount);
        g.SetRowCount(4);
        const char *names[] = {"Carex nigra", "Calluna vulgaris", "Molinia caerulea"};
        for (int s = 0; s < 3; ++s) {
            g.SetCells(SpeciesStatistics::ColIdx, s + 1, QString::number(s));
            g.SetCells(SpeciesStatistics::ColScientificName, s + 1, QString::fromLatin1(names[s]));
            g.EditAttr(SpeciesStatistics::ColGraph, s + 1).CheckState = 0;
        }
    }

    // Ticks or unticks the "Grafiek" box of a grid row; ticked rows are drawn instead of the
    // selected row.
    void Tick(int row, bool on = true) { S.StatSpeciesTable.EditAttr(SpeciesStatistics::ColGraph, row).CheckState = on; }

    // The pointers point into S, so the data is only good while this project lives.
    TChartData Data() const
    {
        TChartData d;
        d.Data = &S.FData;
        d.Plots = S.FPlots;
        d.PlotIndicators = &S.FPlotIndicators;
        d.DeletedPlots = &S.FDeletedPlots;
        return d;
    }

    TProjectState S;
};

// Cells of a row from column from to the end, joined by commas; empty cells give empty fields, as
// in ",100".
QString RowTexts(const TStringGrid &g, int row, int from)
{
    QStringList texts;
    for (int c = from; c < g.ColCount(); ++c)
        texts << g.Cells(c, row);
    return texts.join(QLatin1Char(','));
}

// First row from 1 on whose text in column col matches, or -1.
int FindRow(const TStringGrid &g, int col, const QString &text)
{
    for (int r = 1; r < g.RowCount(); ++r)
        if (g.Cells(col, r) == text)
            return r;
    return -1;
}

// Points as "x:y", joined by spaces in their order.
QString Points(const std::vector<QPointF> &points)
{
    QStringList texts;
    for (const QPointF &p : points)
        texts << QStringLiteral("%1:%2").arg(p.x()).arg(p.y());
    return texts.join(QLatin1Char(' '));
}

// The dialogs on a hand-made project, with an owner window and a splitter of a known width.
class TDialogFixture : public ::testing::Test
{
protected:
    // An owner window and a splitter 1200 wide with two panes; the species dialog widens the first
    // pane, and the tests read its size.
    void SetUp() override
    {
        Owner.resize(1400, 800);
        Splitter = new QSplitter(&Owner);
        Splitter->addWidget(new QWidget);
        Splitter->addWidget(new QWidget);
        Splitter->resize(1200, 600);
    }

    // Types text into a class-table cell as the cell editor hands it over.
    static void Edit(TformKorvalenGrouping &dialog, int col, int row, const QString &text)
    {
        // The cell must accept editing, as only the bound columns do; otherwise the assertion ends
        // this helper.
        QAbstractItemModel *model = dialog.gridClasses->model();
        ASSERT_TRUE(model->flags(model->index(row, col)) & Qt::ItemIsEditable);
        // Sets the text through the model with EditRole, the way a finished cell edit arrives.
        model->setData(model->index(row, col), text, Qt::EditRole);
    }

    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    THandProject Project;
    TProjectState &S = Project.S;
    QWidget Owner;
    QSplitter *Splitter = nullptr;
};

class GroupingChartDialogs : public TDialogFixture {};
// Calls the content functions directly, with no window.
class GroupingChartContent : public ::testing::Test {};
class GroupingChartWindow : public TDialogFixture {};

} // namespace

// --- the dialogs -----------------------------------------------------------------------------------

TEST_F(GroupingChartDialogs, ControlsAsTheUserMeetsThem)
{
    // Both dialogs share the base class, and most checks run on each.
    TformKorvalenGroupingSpecies species(S, Splitter, &Owner);
    TformKorvalenGroupingPlots plots(S, Splitter, &Owner);
    for (TformKorvalenGrouping *dialog : {static_cast<TformKorvalenGrouping *>(&species),
                                          static_cast<TformKorvalenGrouping *>(&plots)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Groeperen"));
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->edtNrOfGroups->minimum(), 1);
        EXPECT_EQ(dialog->edtNrOfGroups->maximum(), 10);
        EXPECT_EQ(dialog->edtNrOfGroups->value(), 5);
        EXPECT_EQ(dialog->btnExecute->text(), QStringLiteral("Groepering toepassen"));
        const TStringGrid &table = dialog->Classes();
        // Header row; column 0 is the fixed column with an empty header.
        EXPECT_EQ(RowTexts(table, 0, 0), QStringLiteral(",Klasse,Minimum,Maximum,Gemiddeld"));
        const int widths[] = {16, 49, 82, 93, 92};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(table.ColWidth(c), widths[c]);
        // Header row plus the default five classes.
        EXPECT_EQ(table.RowCount(), 6);
        EXPECT_EQ(table.FixedRows, 1);
        EXPECT_EQ(table.FixedCols, 1);
        // Only the bounds take typing.
        QAbstractItemModel *model = dialog->gridClasses->model();
        // Only Minimum (2) and Maximum (3) are editable.
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(bool(model->flags(model->index(1, c)) & Qt::ItemIsEditable), c == 2 || c == 3) << c;
    }

    QStringList modes;
    // A star marks the checked button: "Presentie" is the default mode.
    for (QRadioButton *b : species.radGrpCover->findChildren<QRadioButton *>())
        modes << b->text() + (b->isChecked() ? "*" : "");
    EXPECT_EQ(modes.join('|'), QStringLiteral("Presentie*|Totale bedekking|Gemiddelde bedekking"));
    EXPECT_TRUE(species.lblExplanation->text().startsWith(
        QStringLiteral("<b>Analyse van de opnamen per soort</b><br><br>De opnamen worden in groepen verdeeld")));
    EXPECT_TRUE(species.lblExplanation->text().endsWith(
        QStringLiteral("<b>Gemiddelde bedekking</b>: wat is de gemiddelde bedekking van de soort in de opnamen van "
                       "deze groep. ")));
    EXPECT_EQ(plots.lblExplanation->text(),
              QStringLiteral("<b>Analyse van de gemiddelde waarde per opname</b><br><br>De opnamen worden in "
                             "klassen verdeeld op basis van de gemiddelde waarde per opname. Vervolgens worden de "
                             "opnamen gegroepeerd naar op basis van van een veld uit de opnamentabel (bijv. lokaal "
                             "type).<br>De resultaten worden daarna per opnamegroep tetoond. "));
    EXPECT_EQ(plots.findChildren<QLabel *>().size(), 3) << "\"Aantal klassen\", \"Groepen naar\", the explanation";
    // The choices are the header rows after the plot number, in table order.
    ASSERT_EQ(plots.cmxGroupBy->count(), 2);
    EXPECT_EQ(plots.cmxGroupBy->itemText(0), QStringLiteral("Lokaal type"));
    EXPECT_EQ(plots.cmxGroupBy->itemText(1), QStringLiteral("Beheer"));
    // Starts on the first choice, "Lokaal type".
    EXPECT_EQ(plots.cmxGroupBy->currentIndex(), 0);
    EXPECT_TRUE(plots.cmxGroupBy->isEnabled());

    // A table with one grouping row offers no choice.
    THandProject one(2);
    // Two header rows leave only "Lokaal type"; the dialog is also made without a splitter here.
    TformKorvalenGroupingPlots single(one.S, nullptr, &Owner);
    EXPECT_EQ(single.cmxGroupBy->count(), 1);
    EXPECT_FALSE(single.cmxGroupBy->isEnabled());
}

TEST_F(GroupingChartDialogs, ClassTableSpansThePlotValuesAndIsRebuiltForANewCount)
{
    TformKorvalenGroupingSpecies dialog(S, Splitter, &Owner);
    // Four classes over 4.0 to 6.0 are 0.5 wide; "Gemiddeld" is the middle, e.g. (4.00 + 4.50) / 2
    // = 4.25.
    dialog.edtNrOfGroups->setValue(4);
    const TStringGrid &t = dialog.Classes();
    ASSERT_EQ(t.RowCount(), 5);
    EXPECT_EQ(RowTexts(t, 1, 1), QStringLiteral("1,4.00,4.50,4.25"));
    EXPECT_EQ(RowTexts(t, 2, 1), QStringLiteral("2,4.50,5.00,4.75"));
    EXPECT_EQ(RowTexts(t, 3, 1), QStringLiteral("3,5.00,5.50,5.25"));
    EXPECT_EQ(RowTexts(t, 4, 1), QStringLiteral("4,5.50,6.00,5.75"));
    // Thresholds are the classes' upper bounds.
    EXPECT_EQ(dialog.Thresholds(), (std::vector<double>{4.5, 5.0, 5.5, 6.0}));

    // Maximum of class 1 lowered to 4.40.
    Edit(dialog, 3, 1, QStringLiteral("4.40"));
    ASSERT_EQ(t.Cells(3, 1), QStringLiteral("4.40"));
    // A new count rebuilds the table from the plot values.
    dialog.edtNrOfGroups->setValue(2);
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(RowTexts(t, 1, 1), QStringLiteral("1,4.00,5.00,4.50")) << "edits are lost";
    dialog.edtNrOfGroups->setValue(4);
    // Back at four classes, the computed 4.50 returns.
    EXPECT_EQ(t.Cells(3, 1), QStringLiteral("4.50"));

    // The plots dialog spans the deleted plots too, as its page counts them; the species dialog
    // does not.
    S.FDeletedPlots[4] = true;
    TformKorvalenGroupingSpecies species(S, Splitter, &Owner);
    TformKorvalenGroupingPlots plots(S, Splitter, &Owner);
    // Species dialog: the last upper bound is 5.50, the highest value of a plot not deleted, as
    // plot 5 has none and plot 4 is deleted.
    EXPECT_EQ(species.Classes().Cells(3, 5), QStringLiteral("5.50"));
    // Plots dialog: 6.00, the value of the deleted plot 4.
    EXPECT_EQ(plots.Classes().Cells(3, 5), QStringLiteral("6.00"));
}

TEST_F(GroupingChartDialogs, EditedBoundsAreCheckedWhenTheCellIsLeft)
{
    // One edit on a two-class table and what the cell, the middle, the thresholds and the messages
    // show after it.
    struct TCase
    {
        const char *Name;
        int Col, Row;
        const char *Typed;
        const char *Shown;   // the cell afterwards
        const char *Middle;  // column "Gemiddeld" afterwards
        const char *Kind;    // message kind, "" for none
        const char *Message;
        double Threshold;    // upper bound of the row's class afterwards
    };
    // Two classes over 4.0 .. 6.0: 4.00-5.00 and 5.00-6.00.
    const TCase cases[] = {
        {"lower maximum", 3, 1, "4.60", "4.60", "4.30", "", "", 4.6},
        {"maximum not above minimum", 3, 1, "4.00", "5.00", "4.50", "warning", "Maximum moet groter Minimum zijn!", 5.0},
        {"minimum up to the maximum", 2, 2, "6.00", "5.00", "5.50", "warning", "Maximum moet groter Minimum zijn!", 6.0},
        {"minimum lowered", 2, 2, "4.80", "4.80", "5.40", "", "", 6.0},
        {"no number", 3, 2, "zes", "6.00", "5.50", "error", "'zes' is geen geldig getal", 6.0},
        {"emptied", 2, 1, "", "4.00", "4.50", "error", "'' is geen geldig getal", 5.0},
        {"same text again", 3, 2, "6.00", "6.00", "5.50", "", "", 6.0},
    };
    // A rejected edit restores the cell's text; an accepted one moves the middle, e.g. 4.60 gives
    // (4.00 + 4.60) / 2 = 4.30.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Ui.Calls.clear();
        // A fresh dialog per case, so no edit carries over.
        TformKorvalenGroupingSpecies dialog(S, Splitter, &Owner);
        dialog.edtNrOfGroups->setValue(2);
        Edit(dialog, c.Col, c.Row, QString::fromUtf8(c.Typed));
        EXPECT_EQ(dialog.Classes().Cells(c.Col, c.Row), QString::fromUtf8(c.Shown));
        EXPECT_EQ(dialog.Classes().Cells(4, c.Row), QString::fromUtf8(c.Middle));
        // Row r's threshold is the upper bound of class r.
        EXPECT_EQ(dialog.Thresholds().at(size_t(c.Row - 1)), c.Threshold);
        // The message waits until the edit is over.
        EXPECT_TRUE(Ui.Calls.empty());
        // Handling the posted events shows the message, exactly one per rejected edit.
        QCoreApplication::processEvents();
        if (c.Kind[0]) {
            EXPECT_TRUE(Ui.Has(QString::fromLatin1(c.Kind), QString::fromUtf8(c.Message)));
            EXPECT_EQ(Ui.Calls.size(), 1u);
        } else {
            // Accepted edits and an unchanged text show no message.
            EXPECT_TRUE(Ui.Calls.empty());
        }
    }
}

TEST_F(GroupingChartDialogs, SpeciesDialogAddsAColumnPerClassFilledByTheMode)
{
    struct TCase
    {
        Grouping::TMode Mode;
        const char *Species0, *Species1, *Species2;
    };
    // Two classes: 4.0 .. 5.0 and 5.0 .. 6.0. Species 2 grows only in the plot without a value.
    const TCase cases[] = {
        {Grouping::TMode::Presence, "75,25", ",100", ","},
        {Grouping::TMode::TotalCover, "60,40", ",100", ","},
        {Grouping::TMode::MeanCover, "4.0,8.0", ",5.0", ","},
    };
    // Species 0 has 4.0, 4.5 and 5.0 in class 1 and 6.0 in class 2 with covers 2, 4, 6 and 8:
    // presence 3 of 4 = 75, total cover 12 of 20 = 60, mean cover 12 / 3 = 4.0 against 8 / 1 =
    // 8.0; an empty class stays empty.
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Mode));
        TformKorvalenGroupingSpecies dialog(S, Splitter, &Owner);
        // Shown, so the check that applying hides it means something.
        dialog.show();
        dialog.edtNrOfGroups->setValue(2);
        dialog.SetMode(c.Mode);
        // Applying with no message shows that every value fits the classes.
        dialog.btnExecute->click();
        EXPECT_FALSE(dialog.isVisible()) << "applying closes the dialog";
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const TStringGrid &g = S.StatSpeciesTable;
        // The 13 statistics columns plus one per class.
        ASSERT_EQ(g.ColCount(), 15);
        // Class headers give both bounds with two decimals.
        EXPECT_EQ(g.Cells(13, 0), QStringLiteral("4.00 - 5.00"));
        EXPECT_EQ(g.Cells(14, 0), QStringLiteral("5.00 - 6.00"));
        EXPECT_EQ(RowTexts(g, 1, 13), QString::fromLatin1(c.Species0));
        EXPECT_EQ(RowTexts(g, 2, 13), QString::fromLatin1(c.Species1));
        EXPECT_EQ(RowTexts(g, 3, 13), QString::fromLatin1(c.Species2));
    }
    EXPECT_TRUE(Ui.Calls.empty());

    // The splitter makes room for the classes, short of its right end.
    EXPECT_EQ(Splitter->sizes().at(0), 815 + 2 * 50);
    TformKorvalenGroupingSpecies ten(S, Splitter, &Owner);
    ten.edtNrOfGroups->setValue(10);
    ten.btnExecute->click();
    // Ten classes would ask 1315, more than the splitter's 1200; the pane stops 40 short of its
    // right end.
    EXPECT_EQ(Splitter->sizes().at(0), 1200 - 40);
    // 13 columns plus 10: the two columns of the earlier grouping are replaced, not kept.
    EXPECT_EQ(S.StatSpeciesTable.ColCount(), 23) << "the columns of the first grouping are gone";
}

TEST_F(GroupingChartDialogs, AnEditedLastBoundLeavesValuesOutsideAndSaysSoOnce)
{
    TformKorvalenGroupingSpecies dialog(S, Splitter, &Owner);
    dialog.edtNrOfGroups->setValue(2);
    // Last upper bound 5.80, so plots at 6.0 fall outside.
    Edit(dialog, 3, 2, QStringLiteral("5.80"));
    dialog.btnExecute->click();
    // The message is posted and shows only after events are handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(S.StatSpeciesTable.Cells(14, 0), QStringLiteral("5.00 - 5.80")) << "the header shows the edited bound";
    // Species 0 has 6.0 and species 1 has 6.0 outside: one message for both, the first met.
    EXPECT_EQ(Ui.Count(QStringLiteral("info")), 1);
    EXPECT_TRUE(Ui.Has(QStringLiteral("info"), QStringLiteral("EIV=6.00")));
    // Species 0: 3 of its 4 plots in class 1 is 75; its 6.0 counts in no class but still in the
    // whole.
    EXPECT_EQ(RowTexts(S.StatSpeciesTable, 1, 13), QStringLiteral("75,"));
    // Species 1: 5.5 in class 2 is 1 of its 2 plots, 50.
    EXPECT_EQ(RowTexts(S.StatSpeciesTable, 2, 13), QStringLiteral(",50"));
}

TEST_F(GroupingChartDialogs, PlotsDialogRegroupsThePageAndAddsTheSharesOfEachGroup)
{
    // Group the vegetation-type page by header row 1, the local type.
    S.FHeaderDataRow = 1;
    S.StatisticsVegtypes();
    const TStringGrid &g = S.StatVegtypesTable;
    ASSERT_GE(FindRow(g, 0, QStringLiteral("A")), 1);

    TformKorvalenGroupingPlots dialog(S, Splitter, &Owner);
    dialog.edtNrOfGroups->setValue(2);
    // Choosing another header row regroups the page at once.
    dialog.cmxGroupBy->setCurrentIndex(1);
    // Choice index 1 is header row 2, "Beheer".
    EXPECT_EQ(S.FHeaderDataRow, 2);
    EXPECT_EQ(FindRow(g, 0, QStringLiteral("A")), -1);
    const int x = FindRow(g, 0, QStringLiteral("X"));
    const int y = FindRow(g, 0, QStringLiteral("Y"));
    ASSERT_GE(x, 1);
    ASSERT_GE(y, 1);
    // Two classes over 4.0 .. 6.0.
    dialog.btnExecute->click();
    // 10 page columns plus 2 classes, the first in column 10.
    ASSERT_EQ(g.ColCount(), 12);
    EXPECT_EQ(g.Cells(10, 0), QStringLiteral("4.00 - 5.00"));
    // Group X has plots 0, 2 and 4 at 4.0, 5.0 and 6.0: 2 of 3 in class 1 is 67 and 1 of 3 is 33.
    EXPECT_EQ(RowTexts(g, x, 10), QStringLiteral("67,33"));
    // Group Y has 4.5, 5.5 and a plot without value, which is left out, giving 1 of 2 in each
    // class.
    EXPECT_EQ(RowTexts(g, y, 10), QStringLiteral("50,50"));

    // A new dialog starts from the row the page is grouped by, and applying by local type fills
    // the local types' rows.
    TformKorvalenGroupingPlots again(S, Splitter, &Owner);
    EXPECT_EQ(again.cmxGroupBy->currentIndex(), 1);
    EXPECT_EQ(S.StatVegtypesTable.ColCount(), 12) << "opening the dialog does not regroup";
    again.cmxGroupBy->setCurrentIndex(0);
    again.edtNrOfGroups->setValue(2);
    again.btnExecute->click();
    EXPECT_EQ(S.FHeaderDataRow, 1);
    // A holds 4.0, 4.5 and 5.0, all in class 1; B holds 5.5, 6.0 and a plot without value, all
    // counted in class 2.
    EXPECT_EQ(RowTexts(g, FindRow(g, 0, QStringLiteral("A")), 10), QStringLiteral("100,"));
    EXPECT_EQ(RowTexts(g, FindRow(g, 0, QStringLiteral("B")), 10), QStringLiteral(",100"));
}

// --- the chart's content ------------------------------------------------------------------------

TEST_F(GroupingChartContent, HorizontalRangeHoldsEveryPoint)
{
    struct TCase
    {
        double Min, Max, Lo, Hi;
    };
    // The cases fit lo = floor(min) and hi = floor(max) + 1: 7.8 gives 8, -1.1 gives -1, and a
    // whole 5 gives 6, so a whole-number maximum still gets room above.
    const TCase cases[] = {
        {4.2, 7.8, 4, 8},
        {0, 5, 0, 6},          // a minimum of 0 gets no room below
        {5, 5, 5, 6},
        {0.2, 0.3, 0, 1},
        {-3.2, -1.1, -4, -1},  // truncating -3.7 would give -3 and cut off -3.2
        {-40.7, 12.3, -41, 13},
        {-0.3, 0.3, -1, 1},
        {-2.5, -2.5, -3, -2},
        {-120.0, -80.0, -120, -79},
        {12000.4, 15000.6, 12000, 15001},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << " .. " << c.Max);
        double lo = 0;
        double hi = 0;
        // lo and hi are set through references.
        ChartXRange(c.Min, c.Max, lo, hi);
        EXPECT_EQ(lo, c.Lo);
        EXPECT_EQ(hi, c.Hi);
        // Whatever the numbers, the range holds both ends.
        EXPECT_LE(lo, c.Min);
        EXPECT_GE(hi, c.Max);
    }
}

TEST_F(GroupingChartContent, PointsOfTheTickedSpeciesOrElseOfTheSelectedRow)
{
    // One chart request: ticked rows, selected row, a change to the project, and the title, points
    // and axes expected.
    struct TCase
    {
        const char *Name;
        std::vector<int> Ticked;
        uint16_t Row;
        std::function<void(THandProject &)> Change;
        const char *Title;
        const char *Points;
        double XMin, XMax, YMax;
    };
    // Points are x = plot value and y = cover, per species in plot order; XMin and XMax follow the
    // ChartXRange rule, 0 .. 10 without points; YMax is 9.5 for covers up to 8 and without points,
    // and 25.5 for a cover of 25.
    const TCase cases[] = {
        {"selected row", {}, 1, nullptr, "Carex nigra", "4:2 4.5:4 5:6 6:8", 4, 7, 9.5},
        {"another row", {}, 2, nullptr, "Calluna vulgaris", "5.5:5 6:5", 5, 7, 9.5},
        {"ticked, whatever the row", {1, 2}, 3, nullptr, "Carex nigra+Calluna vulgaris",
         "4:2 4.5:4 5:6 6:8 5.5:5 6:5", 4, 7, 9.5},
        {"only a plot without a value", {}, 3, nullptr, "Molinia caerulea", "", 0, 10, 9.5},
        {"deleted plot", {}, 1, [](THandProject &p) { p.S.FDeletedPlots[4] = true; }, "Carex nigra",
         "4:2 4.5:4 5:6", 4, 6, 9.5},
        {"negative values", {}, 2,
         [](THandProject &p) {
             p.S.FPlotIndicators[3].ValueAvg[0] = -3.2f;
             p.S.FPlotIndicators[4].ValueAvg[0] = -1.1f;
         },
         "Calluna vulgaris", "-3.2:5 -1.1:5", -4, -1, 9.5},
        {"a cover above the classes", {}, 2, [](THandProject &p) { p.S.FData.Set(1, 3, 25); }, "Calluna vulgaris",
         "5.5:25 6:5", 5, 7, 25.5},
        {"a row without a species", {}, 0, nullptr, "", "", 0, 10, 9.5},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THandProject p;
        // Rows are ticked before the change, on a fresh project for each case.
        for (const int row : c.Ticked)
            p.Tick(row);
        if (c.Change)
            c.Change(p);
        // Factor 0, the pH values.
        const TChartContent content = ChartContent(p.S.StatSpeciesTable, c.Row, p.Data(), 0);
        EXPECT_EQ(content.Title, QString::fromLatin1(c.Title));
        EXPECT_EQ(Points(content.Points), QString::fromLatin1(c.Points));
        EXPECT_EQ(content.XMin, c.XMin);
        EXPECT_EQ(content.XMax, c.XMax);
        EXPECT_EQ(content.YMin, 0.0);
        EXPECT_EQ(content.YMax, c.YMax);
    }

    // Without data, or for no site factor, nothing is drawn.
    THandProject p;
    // A default TChartData holds no project data.
    EXPECT_TRUE(ChartContent(p.S.StatSpeciesTable, 1, TChartData(), 0).Points.empty());
    // Factor -1 means no site factor.
    EXPECT_TRUE(ChartContent(p.S.StatSpeciesTable, 1, p.Data(), -1).Points.empty());
}

// --- the chart window ---------------------------------------------------------------------------------

TEST_F(GroupingChartWindow, ShowsTheContentAndLetsGoOfEverythingWhenClosed)
{
    // A negative value for plot 0, so the axis must reach below zero.
    S.FPlotIndicators[0].ValueAvg[0] = -2.6f;
    // QPointer turns null once the window deletes itself.
    QPointer<TformKorvalenChart> chart = new TformKorvalenChart(S, &Owner);
    chart->SetData(Project.Data());
    chart->show();
    // Row 1, Carex, as no row is ticked.
    chart->ShowChart(1);

    EXPECT_EQ(chart->objectName(), QStringLiteral("formKorvalenChart"));
    EXPECT_TRUE(chart->isWindow());
    EXPECT_TRUE(chart->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(chart->isModal());
    // Find returns the open chart owned by the window.
    EXPECT_EQ(TformKorvalenChart::Find(&Owner), chart.data());
    QChart *c = chart->Chart->chart();
    EXPECT_EQ(c->title(), QStringLiteral("Carex nigra"));
    EXPECT_FALSE(c->legend()->isVisible());
    EXPECT_EQ(c->titleBrush().color(), QColor(0, 0, 255));
    EXPECT_EQ(chart->AxisY()->titleText(), QStringLiteral("Bedekking"));
    EXPECT_EQ(chart->AxisX()->titleText(), QStringLiteral("pH - H2O"));
    ASSERT_NE(chart->Series(), nullptr);
    ASSERT_EQ(c->series().size(), 1);
    QStringList shown;
    for (const QPointF &p : chart->Series()->pointsVector())
        shown << QStringLiteral("%1:%2").arg(p.x()).arg(p.y());
    // Plot 0's point now sits at -2.6.
    EXPECT_EQ(shown.join(' '), QStringLiteral("-2.6:2 4.5:4 5:6 6:8"));
    EXPECT_EQ(chart->Series()->markerSize(), 8.0);
    EXPECT_EQ(chart->Series()->markerShape(), QScatterSeries::MarkerShapeCircle);
    // floor(-2.6) = -3 and floor(6.0) + 1 = 7.
    EXPECT_EQ(chart->AxisX()->min(), -3.0) << "the negative minimum stays inside the axis";
    EXPECT_EQ(chart->AxisX()->max(), 7.0);
    EXPECT_EQ(chart->AxisY()->min(), 0.0);
    EXPECT_EQ(chart->AxisY()->max(), 9.5);

    // The selection of the statistics page reaches the open chart.
    StatSpeciesTableRowChanging(S, 2);
    // Selecting row 2 in the statistics redraws the open chart.
    EXPECT_EQ(c->title(), QStringLiteral("Calluna vulgaris"));
    Project.Tick(1);
    Project.Tick(3);
    // With rows 1 and 3 ticked the title joins both names; Molinia's only plot has no value,
    // leaving Carex's four points.
    StatSpeciesTableCheckBoxClick(S);
    EXPECT_EQ(c->title(), QStringLiteral("Carex nigra+Molinia caerulea"));
    EXPECT_EQ(chart->Series()->count(), 4);

    chart->close();
    EXPECT_EQ(TformKorvalenChart::Find(&Owner), nullptr) << "a closed chart is never handed out";
    EXPECT_EQ(Owner.findChild<QWidget *>(QStringLiteral("formKorvalenChart")), nullptr);
    // The project's link to the chart is cleared on close.
    EXPECT_FALSE(S.OnShowSpeciesChart) << "nothing leads to it any more";
    // Still alive until deferred deletion runs, yet it has let go of the project's data and its
    // series.
    if (chart) {
        EXPECT_EQ(chart->Data().Data, nullptr);
        EXPECT_EQ(chart->Data().PlotIndicators, nullptr);
        EXPECT_TRUE(chart->Content().Points.empty());
        EXPECT_TRUE(chart->Chart->chart()->series().isEmpty());
    }
    // After closing, a row change must find no chart and do nothing.
    StatSpeciesTableRowChanging(S, 1); // no chart to draw in
    // The chart deletes itself later; running the deferred deletions frees it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chart.isNull()) << "it frees itself";
}

// --- in the main window ---------------------------------------------------------------------------

namespace {

// A program folder with a reference database and a projects folder with one terrestrial project
// of six plots (three plot header rows) and five species, opened through the window's session
// and run.
class GroupingChartForm : public ::testing::Test
{
public:
    // The projects folder is set before the form is made, and the project dialog is answered by
    // RunAsDefined, so opening runs the project file as written.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        AppDir = Dir.filePath(QStringLiteral("program"));
        ProjectsDir = Dir.filePath(QStringLiteral("projecten"));
        QDir().mkpath(AppDir);
        QDir().mkpath(ProjectsDir);
        BatchFixture::MakeReferenceDatabase(AppDir);
        OpenSettings()->setValue(QStringLiteral("Algemeen/Projectenfolder"), ProjectsDir);
        Form = std::make_unique<TformKorvalen>(QStringList(), AppDir);
        // Ending the program would stop the test run; here it fails the test instead.
        Form->Database().OnTerminate = [] { ADD_FAILURE() << "the program would end"; };
        Form->Session().ProjectDialog = FormProjectFixture::RunAsDefined;
        Form->resize(1100, 700);
    }

    void TearDown() override
    {
        Form.reset();
        // The settings group is dropped so the projects folder does not reach other tests.
        OpenSettings()->remove(QStringLiteral("Algemeen"));
    }

    QString MakeProject()
    {
        // "heide" with a "Beheer" row after the two standard header rows, giving three plot header
        // rows.
        return FormProjectFixture::MakeProject(ProjectsDir, QStringLiteral("heide"),
                                               {{"Beheer", "X", "Y", "X", "Y", "X", "Y"}});
    }

    void OpenAndRun()
    {
        ASSERT_TRUE(Form->OpenProject(false, MakeProject(), QString()));
        // Ten rounds.
        Form->edtNumOfRounds->setValue(10);
        // The actions are updated so Execute can fire for the opened project.
        Form->updateActions();
        Form->actExecute->trigger();
        // At least one round ran, so the statistics pages have data.
        ASSERT_GT(Form->State().FRoundsDone, 0);
    }

    void ClickPage(int page)
    {
        // The tab is made visible first so it can be selected.
        Form->PageControl->SetTabVisible(page, true);
        Form->PageControl->TabBar()->setCurrentIndex(page);
        ASSERT_EQ(Form->ActivePage(), page);
    }

    // The species statistics in view, a row selected and the chart opened through "Grafiek".
    TformKorvalenChart *OpenChart(int row = 1)
    {
        // Changes page only when needed, as a page change closes an open chart.
        if (Form->ActivePage() != TformKorvalen::PageStatsSpecies)
            ClickPage(TformKorvalen::PageStatsSpecies);
        StatSpeciesTableRowChanging(Form->State(), row);
        Form->updateActions();
        EXPECT_TRUE(Form->actGraph->isEnabled());
        Form->btnGraph->click();
        // The chart the window holds, or null.
        return TformKorvalenChart::Find(Form.get());
    }

    // Only visible charts count; a closed one waiting for deletion does not.
    int OpenCharts() const
    {
        int open = 0;
        for (TformKorvalenChart *chart : Form->findChildren<TformKorvalenChart *>())
            open += chart->isVisible() ? 1 : 0;
        return open;
    }

    // Runs work that shows a modal dialog; look is called with the dialog once it shows, and the
    // dialog is closed afterwards if look left it open, so nothing can block.
    void WithModal(const std::function<void()> &work, const std::function<void(QWidget *)> &look)
    {
        bool seen = false;
        // The timer fires inside the dialog's own event loop, while work is still blocked in it.
        QTimer::singleShot(0, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            seen = modal != nullptr;
            if (modal)
                look(modal);
            // Asked again, since look may already have closed the dialog.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        work();
        // If no modal was active when the timer fired, this check fails.
        EXPECT_TRUE(seen) << "no dialog was shown";
    }

    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    QString AppDir;
    QString ProjectsDir;
    std::unique_ptr<TformKorvalen> Form;
};

} // namespace

TEST_F(GroupingChartForm, ChartAndGroupingAreOfferedWhereThereIsSomethingToShow)
{
    // With no project open, both actions are off.
    Form->updateActions();
    EXPECT_FALSE(Form->actGraph->isEnabled());
    EXPECT_FALSE(Form->actGrouping->isEnabled());
    OpenAndRun();
    TProjectState &s = Form->State();

    ClickPage(TformKorvalen::PageStatsSpecies);
    Form->updateActions();
    EXPECT_TRUE(Form->actGraph->isEnabled());
    EXPECT_TRUE(Form->actGrouping->isEnabled());
    EXPECT_TRUE(Form->btnGraph->isEnabled());
    EXPECT_TRUE(Form->btnGroupSpecies->isEnabled());

    // Elsewhere the grouping has no page to add to; the chart only needs the species statistics.
    ClickPage(TformKorvalen::PagePlots);
    Form->updateActions();
    // From the plots page the chart still has species statistics to show.
    EXPECT_TRUE(Form->actGraph->isEnabled());
    EXPECT_FALSE(Form->actGrouping->isEnabled());

    // The vegetation-type page: grouping once its grid has a group.
    Form->SetActivePage(TformKorvalen::PageStatsVegtypes);
    // An empty vegetation-type grid has no group to add columns to.
    s.StatVegtypesTable.Clear();
    Form->updateActions();
    EXPECT_FALSE(Form->actGrouping->isEnabled());
    s.StatsVegtypesTab = 0;
    s.FHeaderDataRow = 1;
    s.StatisticsVegtypes();
    Form->updateActions();
    EXPECT_TRUE(Form->actGrouping->isEnabled());

    // A rebuild without a site factor leaves the species statistics empty: nothing to chart.
    s.StatSpeciesTable.SetCells(1, 1, QString());
    Form->updateActions();
    EXPECT_FALSE(Form->actGraph->isEnabled());
}

TEST_F(GroupingChartForm, TheGroupingActionShowsTheDialogOfTheActivePageCentredOnTheWindow)
{
    OpenAndRun();
    TProjectState &s = Form->State();
    ClickPage(TformKorvalen::PageStatsSpecies);
    Form->updateActions();
    WithModal([&] { Form->btnGroupSpecies->click(); },
              [&](QWidget *modal) {
                  auto *dialog = qobject_cast<TformKorvalenGroupingSpecies *>(modal);
                  ASSERT_NE(dialog, nullptr);
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Groeperen"));
                  // The dialog's centre is within 2 pixels, in Manhattan length, of the window's.
                  const QPoint offset = dialog->frameGeometry().center() - Form->frameGeometry().center();
                  EXPECT_LE(offset.manhattanLength(), 2);
                  // Three classes become three columns after the 13.
                  dialog->edtNrOfGroups->setValue(3);
                  dialog->btnExecute->click();
              });
    EXPECT_EQ(s.StatSpeciesTable.ColCount(), 13 + 3);
    // The window owns no grouping dialog afterwards.
    EXPECT_EQ(Form->findChildren<TformKorvalenGrouping *>().size(), 0) << "the dialog is freed";

    s.StatsVegtypesTab = 0;
    s.FHeaderDataRow = 1;
    s.StatisticsVegtypes();
    Form->SetActivePage(TformKorvalen::PageStatsVegtypes);
    Form->updateActions();
    WithModal([&] { Form->actGrouping->trigger(); },
              [&](QWidget *modal) {
                  auto *dialog = qobject_cast<TformKorvalenGroupingPlots *>(modal);
                  ASSERT_NE(dialog, nullptr);
                  // The "heide" project has two rows after the plot number: local type and
                  // "Beheer".
                  EXPECT_EQ(dialog->cmxGroupBy->count(), 2);
                  // Five classes by default.
                  dialog->btnExecute->click();
              });
    // 10 page columns plus 5.
    EXPECT_EQ(s.StatVegtypesTable.ColCount(), 10 + 5);
}

TEST_F(GroupingChartForm, OneChartThatFollowsTheSelection)
{
    OpenAndRun();
    TProjectState &s = Form->State();
    TformKorvalenChart *chart = OpenChart(1);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    // The window owns it.
    EXPECT_EQ(chart->parentWidget(), Form.get());
    // Column 2 holds the scientific name, the chart's title for one species.
    const QString first = s.StatSpeciesTable.Cells(2, 1);
    EXPECT_EQ(chart->Chart->chart()->title(), first);

    // "Grafiek" again draws the newly selected row in the same window.
    EXPECT_EQ(OpenChart(2), chart);
    EXPECT_EQ(OpenCharts(), 1);
    EXPECT_EQ(chart->Chart->chart()->title(), s.StatSpeciesTable.Cells(2, 2));

    // Selecting a row of the grid redraws it.
    Form->StatSpeciesTable->setCurrentIndex(Form->StatSpeciesTable->model()->index(3, 2));
    // Selecting in the grid view reaches the chart like a row change.
    EXPECT_EQ(chart->Chart->chart()->title(), s.StatSpeciesTable.Cells(2, 3));
    // Every point is a plot of the species with a value.
    for (const QPointF &p : chart->Content().Points) {
        EXPECT_GE(p.x(), chart->Content().XMin);
        EXPECT_LE(p.x(), chart->Content().XMax);
        // Only plots with a cover above 0 become points.
        EXPECT_GT(p.y(), 0.0);
    }
}

TEST_F(GroupingChartForm, ChartClosesOnPageAndTabChangesAndBeforeTheProjectIsCleared)
{
    struct TCase
    {
        const char *Name;
        std::function<void(GroupingChartForm &)> Act;
    };
    // Each case must close the chart, cut it from the data and let it be freed.
    const TCase cases[] = {
        {"page change", [](GroupingChartForm &f) { f.ClickPage(TformKorvalen::PagePlots); }},
        {"species tab change", [](GroupingChartForm &f) { f.Form->TabControlStatsSpecies->setCurrentIndex(1); }},
        {"project data cleared", [](GroupingChartForm &f) { f.Form->Session().ClearProjectData(); }},
        {"another project opened",
         [](GroupingChartForm &f) { ASSERT_TRUE(f.Form->OpenProject(false, f.MakeProject(), QString())); }},
    };
    OpenAndRun();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A case that left the project without a run gets a fresh run first.
        if (Form->State().FRoundsDone == 0)
            OpenAndRun();
        // Opened on the species page.
        QPointer<TformKorvalenChart> chart = OpenChart();
        ASSERT_TRUE(chart);
        ASSERT_FALSE(chart->Content().Points.empty());
        c.Act(*this);
        EXPECT_EQ(TformKorvalenChart::Find(Form.get()), nullptr);
        EXPECT_EQ(OpenCharts(), 0);
        EXPECT_FALSE(Form->State().OnShowSpeciesChart);
        // Still alive until deferred deletion; it has already dropped its data.
        if (chart) {
            EXPECT_EQ(chart->Data().Data, nullptr);
            EXPECT_TRUE(chart->Content().Points.empty());
            EXPECT_TRUE(chart->Chart->chart()->series().isEmpty());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(chart.isNull());
        // Back on the species page for the next case, unless the project has no run.
        if (Form->ActivePage() != TformKorvalen::PageStatsSpecies && Form->State().FRoundsDone > 0)
            ClickPage(TformKorvalen::PageStatsSpecies);
    }
}
