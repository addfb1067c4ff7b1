#pragma once
// The site-factor check groups of the navigation bar, bound to the project state: a click on an
// item goes to the state's check-group handler, and Refresh() shows what the state's controls
// record (after SetDefaultParameters, for instance). Plus the one routine that puts a tab record
// of the state on a tab bar of the statistics and map pages.

#include "KorvalenProjectState.h"

#include <QVector>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QTabBar;

class TSiteFactorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TSiteFactorPanel(TProjectState &state, QWidget *parent = nullptr);

    // Check marks from TProjectState::Controls. The owner calls it from Hooks.ControlsChanged.
    void Refresh();

    // The two panels ("Terrestrisch ecosysteem", "Aquatisch ecosysteem "), for the main window
    // to place, and the three check groups with their items.
    QGroupBox *terrestrialPanel() const { return FTerrestrialPanel; }
    QGroupBox *aquaticPanel() const { return FAquaticPanel; }
    QGroupBox *chkGrpTerrestrisch() const { return FGroupTerrestrisch; }
    QGroupBox *chkGrpAquatisch1() const { return FGroupAquatisch1; }
    QGroupBox *chkGrpAquatisch2() const { return FGroupAquatisch2; }
    const QVector<QCheckBox *> &terrestrischItems() const { return FTerrestrisch; }
    const QVector<QCheckBox *> &aquatisch1Items() const { return FAquatisch1; }
    const QVector<QCheckBox *> &aquatisch2Items() const { return FAquatisch2; }

private:
    QGroupBox *makeGroup(const QString &objectName, const QString &title, const char *const *items,
                         int count, QVector<QCheckBox *> &boxes,
                         void (TProjectState::*handler)(int, bool));

    TProjectState &FState;
    QGroupBox *FTerrestrialPanel = nullptr;
    QGroupBox *FAquaticPanel = nullptr;
    QGroupBox *FGroupTerrestrisch = nullptr;
    QGroupBox *FGroupAquatisch1 = nullptr;
    QGroupBox *FGroupAquatisch2 = nullptr;
    QVector<QCheckBox *> FTerrestrisch, FAquatisch1, FAquatisch2;
};

// Puts captions, visibility and the active tab of one tab record on a tab bar, first giving the
// bar its 14 tabs when it has fewer. An active tab of -1 leaves the bar's current tab alone
// (a tab bar with tabs always has one).
void ApplySiteFactorTabs(QTabBar *bar, const TSiteFactorControls::TTabs &tabs);
