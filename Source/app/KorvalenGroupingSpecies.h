#pragma once
// The grouping dialog of the species statistics page: per species, how the plots in which it
// occurs spread over classes of their value for the page's site factor, by number of plots, by
// total cover or by mean cover, in class columns from column 13 of StatSpeciesTable.

#include "KorvalenGroupingForm.h"

class QButtonGroup;
class QGroupBox;

class TformKorvalenGroupingSpecies : public TformKorvalenGrouping
{
    Q_OBJECT
public:
    // The classes span the plot values of the species statistics' active tab.
    TformKorvalenGroupingSpecies(TProjectState &state, QSplitter *splitter, QWidget *owner);

    // "Presentie", "Totale bedekking", "Gemiddelde bedekking"; "Presentie" chosen.
    QGroupBox *radGrpCover = nullptr;
    Grouping::TMode Mode() const;
    void SetMode(Grouping::TMode mode);

protected:
    Grouping::TOutside ApplyToGrid(const QStringList &headers) override;

private:
    QButtonGroup *FModes = nullptr;
};
