// The main window's map page: the site-factor tabs above the map, and the map itself, which the
// map module makes the first time the page is needed (so a program that never shows a map never
// loads the GIS libraries).

#include "KorvalenForm.h"

#include "KorvalenMaps.h"
#include "KorvalenPageControl.h"
#include "StatusNote.h"

#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

void TformKorvalen::BuildMapPage()
{
    TabSheetMap = new QWidget;
    TabSheetMap->setObjectName(QStringLiteral("TabSheetMap"));
    TabControlMaps = new QTabBar(TabSheetMap);
    TabControlMaps->setObjectName(QStringLiteral("TabControlMaps"));
    auto *layout = new QVBoxLayout(TabSheetMap);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(TabControlMaps);
    connect(TabControlMaps, &QTabBar::currentChanged, this, [this](int index) {
        if (!FApplyingTabs)
            Guarded([this, index] { TabControlMapsChange(index); });
    });
}

IMapPage *TformKorvalen::MapPage(bool aCreate)
{
    if (!FMapPage && aCreate) {
        TMapHost host;
        host.State = FState.get();
        host.ApplicationPath = FApplicationPath;
        host.Window = this;
        host.ProjectName = [this] { return FSession->FProject; };
        host.ProjectsFolder = [this] { return FSession->MyDocumentsPath(); };
        host.SelectedMapTab = [this] { return FState->Controls.Maps.Active; };
        host.IsActivePage = [this] { return ActivePage() == PageMap; };
        host.DatabaseVersionText = [this] { return StatusVersion->text(); };
        host.ShowMapMessage = [this](const QString &text) { ShowMapMessage(text); };
        FMapPage = KorvalenMaps().CreateMapPage(host, TabSheetMap);
        TabSheetMap->layout()->addWidget(FMapPage->Widget());
    }
    return FMapPage.get();
}

void TformKorvalen::ShowMap(bool aKeepExtent)
{
    MapPage()->ShowMap(aKeepExtent);
}

void TformKorvalen::TabControlMapsChange(int index)
{
    FState->Controls.Maps.Active = index;
    FMapsTab = index;
    if (ActivePage() == PageMap)
        ShowMap(true);
}

void TformKorvalen::actExportShapefileExecute()
{
    if (FExecuting || ActivePage() != PageMap || !RoundsDone())
        return;
    if (IMapPage *page = MapPage(false))
        page->SaveLayerAs();
}

void TformKorvalen::ShowMapMessage(const QString &aText)
{
    // A note only: unlike the status of long work it does not hold up the execute button, and it
    // does not replace the text of work in progress. It takes a second line where the pane is
    // too narrow for one.
    if (FStatusText.isEmpty())
        ShowNote(*StatusMessage, aText);
}

// --- the comparison windows ---------------------------------------------------------------------

bool TformKorvalen::CompareMapsAllowed() const
{
    const TEcoSystem ecoSystem = FState->FEcoParams.EcoSystem();
    return ecoSystem == TEcoSystem::esNone || ecoSystem == TEcoSystem::esTerrestrisch;
}

void TformKorvalen::ShowCompareMaps(TCompareModes aMode)
{
    // The windows keep their own terrestrial site-factor list: the open project's factors and
    // their selection stay as they are.
    if (FExecuting || !CompareMapsAllowed())
        return;
    TCompareHost host;
    host.Window = this;
    host.ApplicationPath = FApplicationPath;
    host.ShapefilesForComparison = &FShapefilesForComparison;
    host.ProjectsFolder = [this] { return FSession->MyDocumentsPath(); };
    host.DatabaseVersionText = [this] { return StatusVersion->text(); };
    KorvalenMaps().ShowCompareMaps(aMode, host);
}

void TformKorvalen::ShowCompareMapsCalc()
{
    ShowCompareMaps(TCompareModes::cmCalculate);
}

void TformKorvalen::ShowCompareMapsVisual()
{
    ShowCompareMaps(TCompareModes::cmVisual);
}

bool TformKorvalen::CloseCompareMaps()
{
    bool closed = true;
    for (const char *name : {"formKorvalenCompareMapsCalc", "formKorvalenCompareMapsVisual"})
        for (QWidget *form : findChildren<QWidget *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            if (form->isVisible() && !form->close())
                closed = false;
    return closed;
}
