/*
 * Builds the grouping dialog for plots on the shared grouping base. A labelled combo box of plot
 * header rows sits between the class table and the explanation, and the chosen row is written into
 * the project state's FHeaderDataRow. A change in the box regroups the page's statistics at once
 * through StatisticsVegtypes, and an error is shown as a message instead of leaving the slot.
 * ApplyToGrid writes the current choice once more, then passes the thresholds and headers to
 * Grouping::ApplyPlotsGrouping for the page's table and tab.
 */
#include "KorvalenGroupingPlots.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

const QString Explanation = QStringLiteral(
    "<b>Analyse van de gemiddelde waarde per opname</b><br><br>De opnamen worden in klassen verdeeld op basis "
    "van de gemiddelde waarde per opname. Vervolgens worden de opnamen gegroepeerd naar op basis van van een "
    "veld uit de opnamentabel (bijv. lokaal type).<br>De resultaten worden daarna per opnamegroep tetoond. ");

} // namespace

// The plots page keeps deleted plots in its statistics, so false goes up as skipDeleted. The tab
// is read from the state once, when the dialog is built.
TformKorvalenGroupingPlots::TformKorvalenGroupingPlots(TProjectState &state, QSplitter *splitter, QWidget *owner)
    : TformKorvalenGrouping(state, state.StatsVegtypesTab, false, splitter, owner)
{
    setObjectName(QStringLiteral("formKorvalenGroupingPlots"));
    auto *groupBy = new QWidget(this);
    auto *label = new QLabel(QStringLiteral("Groepen naar"), groupBy);
    cmxGroupBy = new QComboBox(groupBy);
    cmxGroupBy->setObjectName(QStringLiteral("cmxGroupBy"));
    cmxGroupBy->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmxGroupBy->setMinimumWidth(150);
    label->setBuddy(cmxGroupBy);
    auto *row = new QHBoxLayout(groupBy);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(cmxGroupBy);
    row->addStretch(1);
    // FillGroupBy runs before the signal is connected, so the first fill and selection cannot
    // regroup the page, even apart from its signal blocker.
    BuildForm(groupBy, Explanation);
    FillGroupBy();
    // An exception must not leave a Qt slot, so the project's own error and any standard exception
    // are caught here and shown as messages.
    connect(cmxGroupBy, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        try {
            cmxGroupByChange(index);
        } catch (const EKorvalenError &e) {
            ShowError(e.Message());
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });
}

void TformKorvalenGroupingPlots::FillGroupBy()
{
    const QSignalBlocker blocker(cmxGroupBy);
    cmxGroupBy->clear();
    // Row 0 of FZQHeaders is skipped, so the item at index i stands for header row i + 1.
    for (int r = 1; r < int(FState.FZQHeaderRows); ++r)
        cmxGroupBy->addItem(FState.FZQHeaders.value(r));
    // The row the page shows, not always the first: applying groups the page's rows by the
    // chosen row, and a page grouped otherwise would find none of its codes.
    const int current = int(FState.FHeaderDataRow) - 1;
    // With FHeaderDataRow 3, the item at index 2 is chosen. A row of 0, or one beyond the list,
    // falls back to the first item.
    cmxGroupBy->setCurrentIndex(current >= 0 && current < cmxGroupBy->count() ? current : 0);
    cmxGroupBy->setEnabled(cmxGroupBy->count() > 1);
}

void TformKorvalenGroupingPlots::cmxGroupByChange(int index)
{
    // FHeaderDataRow is a uint8_t, so the row index + 1 must stay at most 255. Index -1 comes from
    // a cleared or empty box and changes nothing.
    if (index < 0 || index + 1 > 255)
        return;
    FState.FHeaderDataRow = uint8_t(index + 1);
    FState.StatisticsVegtypes();
}

Grouping::TOutside TformKorvalenGroupingPlots::ApplyToGrid(const QStringList &headers)
{
    const int index = cmxGroupBy->currentIndex();
    // The row shown in the box is stored again before grouping, so the grid is grouped by exactly
    // that row.
    if (index >= 0)
        FState.FHeaderDataRow = uint8_t(index + 1);
    // A negative tab yields an empty TOutside and leaves the grid untouched.
    if (FTab < 0)
        return {};
    return Grouping::ApplyPlotsGrouping(FState, FState.StatVegtypesTable, FTab, FState.FHeaderDataRow, Thresholds(),
                                        headers);
}
