#pragma once
// The grouping dialog of the vegetation-type statistics page: per group of plots, the share of
// its plots in each class of their value for the page's site factor, in class columns from
// column 10 of StatVegtypesTable. It also chooses the plot header row the page groups by; a new
// choice regroups the page at once, also when the dialog is then closed without applying.

#include "KorvalenGroupingForm.h"

class QComboBox;

class TformKorvalenGroupingPlots : public TformKorvalenGrouping
{
    Q_OBJECT
public:
    // The classes span the plot values of the vegetation-type statistics' active tab.
    TformKorvalenGroupingPlots(TProjectState &state, QSplitter *splitter, QWidget *owner);

    // "Groepen naar": the plot header rows after the plot numbers.
    QComboBox *cmxGroupBy = nullptr;

    // The names of the plot header rows 1 .. last, the row the page groups by chosen; the list
    // is disabled when it offers no choice. Choosing this way does not regroup.
    void FillGroupBy();
    // The user chose another header row: the page groups by it.
    void cmxGroupByChange(int index);

protected:
    Grouping::TOutside ApplyToGrid(const QStringList &headers) override;
};
