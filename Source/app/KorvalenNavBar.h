#pragma once
// The site-factor bar on the left of the main window ("Ecologische parameters"): a collapsible
// bar with the panels "Aquatisch ecosysteem " (panel 0) and "Terrestrisch ecosysteem" (panel 1),
// each holding the check groups of the site factors shown. Only the panel of the open project's
// ecosystem can be used. Collapsed, it is a narrow strip with its caption written upwards; a
// click on the strip expands it.

#include "KorvalenConstantsAndTypes.h"

#include <QWidget>

class QToolBox;
class QToolButton;
class TProjectState;
class TSiteFactorPanel;

class TNavBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int AquaticPanel = 0;
    static constexpr int TerrestrialPanel = 1;

    explicit TNavBar(TProjectState &state, QWidget *parent = nullptr);

    TSiteFactorPanel *SitePanel() const { return FSitePanel; }
    QToolBox *Panels() const { return FPanels; }

    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool collapsed);
    // A click on the collapsed bar expands it.
    void NavBarClick();

    // The panel of the ecosystem enabled and active, the other disabled; collapsed.
    void ShowFor(TEcoSystem eco);
    int ActivePanel() const;
    bool PanelEnabled(int panel) const;

private:
    TSiteFactorPanel *FSitePanel = nullptr;
    QWidget *FCollapsedStrip = nullptr;
    QWidget *FExpanded = nullptr;
    QToolBox *FPanels = nullptr;
    bool FCollapsed = true;
};
