/*
 * Builds three check groups of site factors from fixed label tables and keeps them in step with a
 * TProjectState. A click on box j of a group calls that group's TProjectState member handler with
 * j and the new check state. Refresh() goes the other way: it copies the state's Controls vectors
 * onto the boxes, index for index. The constructor calls it last, so the boxes match the state
 * from the start. ApplySiteFactorTabs puts one tab record of the state on a QTabBar.
 */
#include "SiteFactorPanel.h"

#include "GeneralFunctions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabBar>
#include <QVBoxLayout>
#include <exception>

namespace {

// The position of a label in its table is the index passed to the handler and the index into the
// matching Controls vector, so reordering a table changes which state entry a box stands for.
const char *const TerrestrischItems[] = {
    "pH- H\u2082O",          "Trofie - landelijk",  "GVG - landelijk",
    "GLG - hoogveen",        "Saliniteit - Wadden", "Kwel - Hogere zandgronden",
};
const char *const Aquatisch1Items[] = {
    "Chloride (\u00b5mol/l)",  "CO\u2082 (\u00b5mol/l)", "HCO\u2083 (\u00b5mol/l)",
    "SO\u2084 (\u00b5mol/l)",  "P-totaal (\u00b5mol/l)",  "N-totaal (\u00b5mol/l)",
    "pH-veld",
};
const char *const Aquatisch2Items[] = {
    "P-totaal (\u00b5mol/l)",
};

// The element count is taken from the array type, so it always matches the table it is given.
template <size_t N>
constexpr int Count(const char *const (&)[N])
{
    return int(N);
}

// Box j is checked only when states has an entry j that is true. With 7 boxes and states {true,
// false, true}, boxes 0 and 2 are checked and boxes 3 to 6 are cleared; extra state entries are
// ignored.
void SetChecks(const QVector<QCheckBox *> &boxes, const std::vector<bool> &states)
{
    for (int j = 0; j < boxes.size(); ++j)
        boxes[j]->setChecked(size_t(j) < states.size() && states[size_t(j)]);
}

} // namespace

TSiteFactorPanel::TSiteFactorPanel(TProjectState &state, QWidget *parent)
    : QWidget(parent), FState(state)
{
    // This group has no title of its own; the titled terrestrial panel below frames it.
    FGroupTerrestrisch = makeGroup(QStringLiteral("chkGrpTerrestrisch"), QString(), TerrestrischItems,
                                   Count(TerrestrischItems), FTerrestrisch,
                                   &TProjectState::chkGrpTerrestrischChange);
    FGroupAquatisch1 = makeGroup(QStringLiteral("chkGrpAquatisch1"), QStringLiteral(" Oppervlaktewater "),
                                 Aquatisch1Items, Count(Aquatisch1Items), FAquatisch1,
                                 &TProjectState::chkGrpAquatisch1Change);
    FGroupAquatisch2 = makeGroup(QStringLiteral("chkGrpAquatisch2"), QStringLiteral(" Poriewater "),
                                 Aquatisch2Items, Count(Aquatisch2Items), FAquatisch2,
                                 &TProjectState::chkGrpAquatisch2Change);

    FTerrestrialPanel = new QGroupBox(QStringLiteral("Terrestrisch ecosysteem"), this);
    auto *terrestrialLayout = new QVBoxLayout(FTerrestrialPanel);
    terrestrialLayout->addWidget(FGroupTerrestrisch);

    FAquaticPanel = new QGroupBox(QStringLiteral("Aquatisch ecosysteem "), this);
    auto *aquaticLayout = new QVBoxLayout(FAquaticPanel);
    aquaticLayout->addWidget(FGroupAquatisch1);
    aquaticLayout->addWidget(FGroupAquatisch2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FTerrestrialPanel);
    layout->addWidget(FAquaticPanel);
    layout->addStretch(1);

    // setChecked emits no clicked, so this first Refresh sends nothing back to the state.
    Refresh();
}

QGroupBox *TSiteFactorPanel::makeGroup(const QString &objectName, const QString &title,
                                       const char *const *items, int count,
                                       QVector<QCheckBox *> &boxes,
                                       void (TProjectState::*handler)(int, bool))
{
    // The group and its boxes are children of this panel, which deletes them.
    auto *group = new QGroupBox(title, this);
    group->setObjectName(objectName);
    auto *layout = new QVBoxLayout(group);
    for (int j = 0; j < count; ++j) {
        auto *box = new QCheckBox(QString::fromUtf8(items[j]), group);
        layout->addWidget(box);
        // Boxes are appended in table order, so the vector index equals the handler's item index
        // j.
        boxes.append(box);
        // clicked, not toggled: Refresh() sets check marks without calling the state back.
        TProjectState *state = &FState;
        // The lambda captures the state, the index and the member pointer by value, so it does not
        // depend on the loop variables after the loop ends.
        connect(box, &QCheckBox::clicked, this, [state, j, handler](bool checked) {
            try {
                (state->*handler)(j, checked);
            } catch (const std::exception &e) {
                // A handler's exception is shown to the user and stops here, so it never
                // propagates out of the Qt slot.
                ShowError(QString::fromUtf8(e.what()));
            }
        });
    }
    return group;
}

void TSiteFactorPanel::Refresh()
{
    SetChecks(FTerrestrisch, FState.Controls.Terrestrisch);
    SetChecks(FAquatisch1, FState.Controls.Aquatisch1);
    SetChecks(FAquatisch2, FState.Controls.Aquatisch2);
}

void ApplySiteFactorTabs(QTabBar *bar, const TSiteFactorControls::TTabs &tabs)
{
    // A null bar is ignored.
    if (!bar)
        return;
    // Empty tabs are added up to TabCount; a bar that already has more tabs keeps the extra ones
    // untouched.
    while (bar->count() < TSiteFactorControls::TabCount)
        bar->addTab(QString());
    for (int i = 0; i < TSiteFactorControls::TabCount; ++i) {
        // A tab keeps its current text when the record has no caption for it, but a missing
        // visibility entry hides the tab.
        if (size_t(i) < tabs.Captions.size())
            bar->setTabText(i, tabs.Captions[size_t(i)]);
        bar->setTabVisible(i, size_t(i) < tabs.Visible.size() && tabs.Visible[size_t(i)]);
    }
    // An out-of-range Active, such as -1, leaves the bar's current tab as it is.
    if (tabs.Active >= 0 && tabs.Active < bar->count())
        bar->setCurrentIndex(tabs.Active);
    // A tab bar that was hidden while tabs became visible does not lay them out again by itself;
    // setting a property forces the new layout.
    bar->setElideMode(bar->elideMode());
}
