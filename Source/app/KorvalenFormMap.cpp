// The main window's map page: the site-factor tabs above the map, and the map itself, which the
// map module makes the first time the page is needed (so a program that never shows a map never
// loads the GIS libraries).

#include "KorvalenForm.h"

#include "KorvalenMaps.h"
#include "KorvalenPageControl.h"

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
        // A note only: unlike the status of long work it does not hold up the execute button,
        // and it does not replace the text of work in progress.
        host.ShowMapMessage = [this](const QString &text) {
            if (FStatusText.isEmpty())
                StatusMessage->setText(text);
        };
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
