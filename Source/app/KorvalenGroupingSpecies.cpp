/*
 * Builds the grouping dialog for species on the shared grouping base. A group box of three
 * exclusive radio buttons sits between the class table and the explanation, and each button's id
 * is a Grouping::TMode value. Mode reads the checked id. ApplyToGrid passes that mode, with the
 * thresholds and headers, to Grouping::ApplySpeciesGrouping for the species table and tab.
 */
#include "KorvalenGroupingSpecies.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace {

const QString Explanation = QStringLiteral(
    "<b>Analyse van de opnamen per soort</b><br><br>De opnamen worden in groepen verdeeld op basis van de "
    "gemiddelde waarde per opname. Vervolgens worden per soort de groepen van opnamen getoond waarin de "
    "betreffende soort is aangetroffen. Per soort en groep kunnen de volgende gegevens worden getoond:<br><br>"
    "<b>Presentie</b>: in hoeveel opnamen binnen deze groep is de soort waargenomen.<br><b>Totale "
    "bedekking</b>: wat is de totale bedekking van de soort in de opnamen in deze groep.<br><b>Gemiddelde "
    "bedekking</b>: wat is de gemiddelde bedekking van de soort in de opnamen van deze groep. ");

} // namespace

// skipDeleted is true, so the classes span only the plots that are not deleted, as the species
// page's statistics leave deleted plots out.
TformKorvalenGroupingSpecies::TformKorvalenGroupingSpecies(TProjectState &state, QSplitter *splitter,
                                                           QWidget *owner)
    : TformKorvalenGrouping(state, state.StatsSpeciesTab, true, splitter, owner)
{
    setObjectName(QStringLiteral("formKorvalenGroupingSpecies"));
    radGrpCover = new QGroupBox(this);
    radGrpCover->setObjectName(QStringLiteral("radGrpCover"));
    FModes = new QButtonGroup(radGrpCover);
    auto *row = new QHBoxLayout(radGrpCover);
    const QString items[] = {QStringLiteral("Presentie"), QStringLiteral("Totale bedekking"),
                             QStringLiteral("Gemiddelde bedekking")};
    // The ids 0, 1 and 2 follow the order of the items and must match the TMode values, because
    // Mode casts the checked id to a mode and SetMode looks a button up by the mode's value.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(items[i], radGrpCover);
        FModes->addButton(button, i);
        row->addWidget(button);
    }
    // Presence is checked at the start, so Mode returns it until the user picks another button.
    FModes->button(int(Grouping::TMode::Presence))->setChecked(true);
    BuildForm(radGrpCover, Explanation);
}

Grouping::TMode TformKorvalenGroupingSpecies::Mode() const
{
    // checkedId is -1 while no button is checked. It is clamped to 0 so that a valid mode always
    // comes back.
    return Grouping::TMode(std::max(0, FModes->checkedId()));
}

void TformKorvalenGroupingSpecies::SetMode(Grouping::TMode mode)
{
    // The group is exclusive, so checking one button unchecks the one checked before.
    FModes->button(int(mode))->setChecked(true);
}

Grouping::TOutside TformKorvalenGroupingSpecies::ApplyToGrid(const QStringList &headers)
{
    // A negative tab yields an empty TOutside and leaves the species grid untouched.
    if (FTab < 0)
        return {};
    return Grouping::ApplySpeciesGrouping(FState, FState.StatSpeciesTable, FTab, Thresholds(), headers, Mode());
}
