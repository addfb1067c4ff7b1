// The site-factor check groups bound to the project state, and the tab bars that follow them.

#include "SiteFactorPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An open project's state with its table built, a panel and the three tab bars, wired the way
// the main window wires them.
struct TPanelFixture
{
    // The panel is built from State and the hook changes State, so State must outlive the panel;
    // declaring it first ensures that.
    TProjectState State;
    std::unique_ptr<TSiteFactorPanel> Panel;
    QTabBar StatsSpecies, StatsVegtypes, Maps;

    explicit TPanelFixture(TEcoSystem eco)
    {
        State.FEcoParams.Load(eco);
        State.FParamCount = State.FEcoParams.Count();
        State.FZQHeaderRows = 3;
        // The table header has the ZQ header rows, one row per factor, and one more row.
        State.FTableHeaderRows = uint8_t(3 + State.FParamCount + 1);
        State.FPlots = 4;
        State.FSpecies = 2;
        State.FDeletedPlots.assign(4, false);
        State.FShapefile = QStringLiteral("kaart.shp");
        Panel = std::make_unique<TSiteFactorPanel>(State);
        // The hook is set before SetDefaultParameters and BuildTableHeaders, so what those calls
        // change already reaches the panel and all three tab bars, as the main window's wiring
        // does.
        State.Hooks.ControlsChanged = [this] {
            Panel->Refresh();
            ApplySiteFactorTabs(&StatsSpecies, State.Controls.StatsSpecies);
            ApplySiteFactorTabs(&StatsVegtypes, State.Controls.StatsVegtypes);
            ApplySiteFactorTabs(&Maps, State.Controls.Maps);
        };
        State.SetDefaultParameters();
        State.BuildTableHeaders();
    }
};

// Gathers the check box captions in order, so whole groups can be compared in one assertion.
QStringList Texts(const QVector<QCheckBox *> &boxes)
{
    QStringList texts;
    for (QCheckBox *box : boxes)
        texts << box->text();
    return texts;
}

} // namespace

// With no project open, no box is checked. Titles are compared exactly, including their leading
// and trailing spaces, because the panel shows them as they are.
TEST(SiteFactorPanel, GroupsAndItemsAsTheUserSeesThem)
{
    TProjectState state;
    TSiteFactorPanel panel(state);
    EXPECT_EQ(panel.terrestrialPanel()->title(), QStringLiteral("Terrestrisch ecosysteem"));
    EXPECT_EQ(panel.aquaticPanel()->title(), QStringLiteral("Aquatisch ecosysteem "));
    EXPECT_EQ(panel.chkGrpTerrestrisch()->objectName(), QStringLiteral("chkGrpTerrestrisch"));
    EXPECT_TRUE(panel.chkGrpTerrestrisch()->title().isEmpty());
    EXPECT_EQ(panel.chkGrpAquatisch1()->title(), QStringLiteral(" Oppervlaktewater "));
    EXPECT_EQ(panel.chkGrpAquatisch2()->title(), QStringLiteral(" Poriewater "));
    EXPECT_EQ(Texts(panel.terrestrischItems()),
              QStringList({QString::fromUtf8("pH- H\u2082O"), "Trofie - landelijk", "GVG - landelijk",
                           "GLG - hoogveen", "Saliniteit - Wadden", "Kwel - Hogere zandgronden"}));
    EXPECT_EQ(Texts(panel.aquatisch1Items()),
              QStringList({QString::fromUtf8("Chloride (\u00b5mol/l)"), QString::fromUtf8("CO\u2082 (\u00b5mol/l)"),
                           QString::fromUtf8("HCO\u2083 (\u00b5mol/l)"), QString::fromUtf8("SO\u2084 (\u00b5mol/l)"),
                           QString::fromUtf8("P-totaal (\u00b5mol/l)"), QString::fromUtf8("N-totaal (\u00b5mol/l)"),
                           "pH-veld"}));
    EXPECT_EQ(Texts(panel.aquatisch2Items()), QStringList({QString::fromUtf8("P-totaal (\u00b5mol/l)")}));
    for (QCheckBox *box : panel.terrestrischItems() + panel.aquatisch1Items() + panel.aquatisch2Items())
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
}

// After opening, the defaults select the first three factors. Each bar then shows only those three
// tabs, captions padded with one space on each side, with the first tab current.
TEST(SiteFactorPanel, DefaultsAreShownAfterOpening)
{
    TPanelFixture f(TEcoSystem::esTerrestrisch);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(f.Panel->terrestrischItems()[j]->isChecked(), j < 3) << j;
    ASSERT_EQ(f.StatsSpecies.count(), TSiteFactorControls::TabCount);
    for (int i = 0; i < TSiteFactorControls::TabCount; ++i)
        EXPECT_EQ(f.StatsSpecies.isTabVisible(i), i < 3) << i;
    EXPECT_EQ(f.StatsSpecies.tabText(1), " " + f.State.FEcoParams.Items(1).Caption + " ");
    EXPECT_EQ(f.StatsSpecies.currentIndex(), 0);
}

// The table column of factor i is 2 + 2·i. Unticking factor 0 sets column 2 to width 0, hides tab
// 0 and moves the current tab to 1. Ticking factor 5 (Kwel) sets column 12 to width 40.
TEST(SiteFactorPanel, ClickingAnItemChangesTheFactorAndTheTabs)
{
    TPanelFixture f(TEcoSystem::esTerrestrisch);
    QCheckBox *first = f.Panel->terrestrischItems()[0];
    QCheckBox *kwel = f.Panel->terrestrischItems()[5];

    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_FALSE(f.State.FEcoParams.Items(0).Selected);
    EXPECT_FALSE(f.State.Controls.Terrestrisch[0]);
    EXPECT_FALSE(f.StatsSpecies.isTabVisible(0));
    EXPECT_FALSE(f.Maps.isTabVisible(0));
    EXPECT_EQ(f.StatsSpecies.currentIndex(), 1);
    EXPECT_EQ(f.State.Vegtable.ColWidth(2), 0);

    kwel->click();
    EXPECT_TRUE(kwel->isChecked());
    EXPECT_TRUE(f.State.FEcoParams.Items(5).Selected);
    EXPECT_TRUE(f.StatsVegtypes.isTabVisible(5));
    EXPECT_EQ(f.StatsVegtypes.tabText(5), " " + f.State.FEcoParams.Items(5).Caption + " ");
    EXPECT_EQ(f.State.Vegtable.ColWidth(12), 40);

    // Ticking factor 0 again makes tab 0 visible and current once more.
    first->click();
    EXPECT_TRUE(f.State.FEcoParams.Items(0).Selected);
    EXPECT_EQ(f.StatsSpecies.currentIndex(), 0);
}

// The single pore-water box maps to factor 7, after the seven surface-water factors 0..6. By the
// same column rule it widens column 2 + 2·7 = 16, and it leaves tabs 8 and up hidden.
TEST(SiteFactorPanel, PoreWaterItemDrivesFactorSeven)
{
    TPanelFixture f(TEcoSystem::esAquatisch);
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ(f.Panel->aquatisch1Items()[j]->isChecked(), j < 3) << j;
    EXPECT_FALSE(f.Panel->aquatisch2Items()[0]->isChecked());

    f.Panel->aquatisch2Items()[0]->click();
    EXPECT_TRUE(f.State.FEcoParams.Items(7).Selected);
    EXPECT_TRUE(f.State.Controls.Aquatisch2[0]);
    EXPECT_TRUE(f.StatsSpecies.isTabVisible(7));
    EXPECT_TRUE(f.Maps.isTabVisible(7));
    EXPECT_EQ(f.State.Vegtable.ColWidth(16), 40);
    for (int i = 8; i < TSiteFactorControls::TabCount; ++i)
        EXPECT_FALSE(f.StatsSpecies.isTabVisible(i)) << i;
}

// Refresh only copies State.Controls into the boxes. Setting boxes this way must not feed back
// into FEcoParams, or Refresh run from the hook would rewrite the factors.
TEST(SiteFactorPanel, RefreshMirrorsTheStateWithoutCallingItBack)
{
    TPanelFixture f(TEcoSystem::esTerrestrisch);
    f.State.Controls.Terrestrisch = {false, false, false, false, true, false};
    f.Panel->Refresh();
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(f.Panel->terrestrischItems()[j]->isChecked(), j == 4) << j;
    // The factors were not touched: only a click changes them.
    EXPECT_TRUE(f.State.FEcoParams.Items(0).Selected);
    EXPECT_FALSE(f.State.FEcoParams.Items(4).Selected);
}

// ApplySiteFactorTabs keeps TabCount tabs however many are visible. Active 5 makes tab 5 current,
// and Active -1 leaves the current tab where it is, even after another tab is hidden.
TEST(SiteFactorPanel, TabsWithoutAnActiveTabKeepTheCurrentOne)
{
    QTabBar bar;
    TSiteFactorControls::TTabs tabs;
    tabs.Captions[3] = QStringLiteral(" Drie ");
    tabs.Visible[3] = true;
    tabs.Visible[5] = true;
    tabs.Active = 5;
    ApplySiteFactorTabs(&bar, tabs);
    EXPECT_EQ(bar.count(), TSiteFactorControls::TabCount);
    EXPECT_EQ(bar.tabText(3), QStringLiteral(" Drie "));
    EXPECT_EQ(bar.currentIndex(), 5);
    tabs.Active = -1;
    tabs.Visible[3] = false;
    ApplySiteFactorTabs(&bar, tabs);
    EXPECT_EQ(bar.count(), TSiteFactorControls::TabCount);
    EXPECT_FALSE(bar.isTabVisible(3));
    EXPECT_EQ(bar.currentIndex(), 5);
}
