// The map page in the main window: a project with a polygon map opened and computed as the user
// would, the map made when its page is chosen, following the map tabs, the export of a layer
// offered only there after a computation, and the map emptied when the project is closed.

#include "FormProjectFixture.h"
#include "KorvalenForm.h"
#include "KorvalenMapPage.h"
#include "KorvalenNavBar.h"
#include "KorvalenPageControl.h"
#include "KorvalenProjectMerge.h"
#include "KorvalenSettings.h"
#include "KorvalenWebForm.h"
#include "MapElementInfo.h"
#include "MapProjectFixture.h"
#include "MapViewer.h"
#include "MapsFixture.h"
#include "SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <qgsfeatureiterator.h>
#include <qgsmapcanvas.h>
#include <qgsmaptopixel.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace MapsFixture;

namespace {

class TMapForm : public ::testing::Test
{
public:
    void SetUp() override
    {
        KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
        AppDir = Dir.filePath(QStringLiteral("program"));
        ProjectsDir = Dir.filePath(QStringLiteral("projecten"));
        QDir().mkpath(ProjectsDir);
        QDir().mkpath(AppDir);
        BatchFixture::MakeReferenceDatabase(AppDir);
        for (const char *file : {"ph_h2onw.avl", "trofie_nw.avl", "gvg_hydro.avl"})
            WriteAvl(AppDir + QStringLiteral("/legenda/") + QString::fromLatin1(file),
                     {{-100, 100, QStringLiteral("alles"), QColor(200, 0, 0)}});
        OpenSettings()->setValue(QStringLiteral("Algemeen/Projectenfolder"), ProjectsDir);
        Form = std::make_unique<TformKorvalen>(QStringList(), AppDir);
        Form->Session().ProjectDialog = FormProjectFixture::RunAsDefined;
        Form->resize(1100, 700);
    }

    void TearDown() override
    {
        Form.reset();
        OpenSettings()->remove(QStringLiteral("Algemeen/Projectenfolder"));
    }

    TMapPage *Page() { return static_cast<TMapPage *>(Form->MapPage(false)); }

    TMapsFixture Maps;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    QTemporaryDir Dir;
    QString AppDir, ProjectsDir;
    std::unique_ptr<TformKorvalen> Form;
};

} // namespace

TEST_F(TMapForm, MapPageFollowsTheProject)
{
    ASSERT_TRUE(Form->OpenProject(false, MapProjectFixture::MakeMapProject(ProjectsDir), QString()));
    ASSERT_TRUE(Form->PageControl->TabVisible(TformKorvalen::PageMap));
    // Nothing of the map is made before its page is wanted.
    EXPECT_FALSE(Form->MapPage(false));
    Form->edtNumOfRounds->setValue(5);
    Form->updateActions();
    Form->btnExecute->click();
    ASSERT_GT(Form->State().FRoundsDone, 0);

    Form->updateActions();
    EXPECT_FALSE(Form->actExportShapefile->isEnabled()) << "only on the map page";
    Form->PageControl->TabBar()->setCurrentIndex(TformKorvalen::PageMap);
    ASSERT_TRUE(Page());
    ASSERT_EQ(Page()->GISLayers().size(), 3);
    QgsVectorLayer *value = Page()->ValueLayer();
    EXPECT_EQ(value->name(), QStringLiteral("pH - H\u2082""0"));
    EXPECT_EQ(value->featureCount(), 3);
    Form->updateActions();
    EXPECT_TRUE(Form->actExportShapefile->isEnabled());

    // Another site factor's tab: its map.
    Form->TabControlMaps->setCurrentIndex(1);
    EXPECT_EQ(Page()->ValueLayer()->name(), QStringLiteral("Trofie"));

    // The layer export through the menu action.
    const QString saved = Dir.filePath(QStringLiteral("trofie.shp"));
    Ui.FileAnswers = {saved};
    Form->actExportShapefile->trigger();
    EXPECT_EQ(KorvalenMaps().OpenVector(saved)->FeatureCount(), 3);

    // The wheel zooms the map only while the map is the active page; a failing map service is a
    // note in the status bar that does not hold up the execute button.
    EXPECT_TRUE(Page()->Viewer().WheelZoomEnabled());
    Page()->Viewer().ReportServiceFailure(QStringLiteral("Luchtfotos"), QStringLiteral("geen antwoord"));
    EXPECT_EQ(Form->StatusMessage->toolTip(), QStringLiteral("Kaartlaag 'Luchtfotos' kan niet worden getoond: geen antwoord"));
    Form->updateActions();
    EXPECT_TRUE(Form->actExecute->isEnabled());
    Form->PageControl->TabBar()->setCurrentIndex(TformKorvalen::PagePlots);
    EXPECT_FALSE(Page()->Viewer().WheelZoomEnabled());

    // Closing the project (a new one is opened): the map is emptied.
    Form->Session().ClearProjectData();
    EXPECT_FALSE(Page()->HasLayers());
}

// A background map that cannot be shown is said whole in the main window's status bar, on a
// laptop's screen as on a large one: the note takes another line where its pane is too narrow,
// a service's address too long for the pane is shortened there and whole in the tooltip, and
// the other panes of the status bar keep their texts whole.
TEST_F(TMapForm, AFailingMapServiceIsSaidWholeInTheStatusBar)
{
    // The font the program has on the desktop (the test platform's own is a third larger).
    const QFont font = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    ASSERT_TRUE(Form->OpenProject(false, MapProjectFixture::MakeMapProject(ProjectsDir), QString()));
    Form->PageControl->TabBar()->setCurrentIndex(TformKorvalen::PageMap);
    ASSERT_TRUE(Page());
    const QString address = QStringLiteral("https://service.pdok.nl/hwh/luchtfotorgb/wms/v1_0?SERVICE=WMS&VERSION=1.3.0"
                                           "&REQUEST=GetMap&BBOX=150000,450000,151000,451000&CRS=EPSG:28992&WIDTH=1133"
                                           "&HEIGHT=750&LAYERS=Actueel_orthoHR&STYLES=&FORMAT=image/png");
    const char *const reasons[] = {"de kaartdienst is niet bereikbaar of antwoordt niet zoals verwacht",
                                   "Map request failed [error: Error transferring - server replied: Not Found]"};
    // Shown first: a window that is shown is placed within the test platform's smaller screen.
    Form->show();
    for (const QSize window : {QSize(1366, 740), QSize(1600, 970)}) {
        Form->setGeometry(QRect(QPoint(0, 0), window));
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->width(), window.width());
        for (const char *reason : reasons) {
            SCOPED_TRACE(std::to_string(window.width()) + " px: " + reason);
            Page()->Viewer().ReportServiceFailure(QStringLiteral("Luchtfotos"),
                                                  QString::fromUtf8(reason) + QStringLiteral(" [url: ") + address
                                                      + QLatin1Char(']'));
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QLabel &pane = *Form->StatusMessage;
            const QString note = QStringLiteral("Kaartlaag 'Luchtfotos' kan niet worden getoond: ") + QString::fromUtf8(reason);
            EXPECT_EQ(pane.toolTip(), note + QStringLiteral("\n(") + address + QLatin1Char(')'));
            EXPECT_TRUE(pane.text().simplified().startsWith(note)) << pane.text().toStdString();
            for (const QString &line : pane.text().split(QLatin1Char('\n')))
                EXPECT_LE(pane.fontMetrics().horizontalAdvance(line), pane.contentsRect().width()) << line.toStdString();
            EXPECT_GE(pane.height(), pane.sizeHint().height()) << "every line in sight";
            EXPECT_LE(pane.mapTo(Form.get(), QPoint(pane.width(), 0)).x(), Form->width());
            for (const QLabel *other : Form->statusBar()->findChildren<QLabel *>()) {
                if (other == &pane || !other->isVisible())
                    continue;
                EXPECT_GE(other->width(), other->sizeHint().width()) << other->text().toStdString();
            }
        }
    }
    QApplication::setFont(font);
}

TEST_F(TMapForm, QvxToolExportsAreOfferedAfterARunOfATerrestrialProjectWithAMap)
{
    ASSERT_TRUE(Form->OpenProject(false, MapProjectFixture::MakeMapProject(ProjectsDir), QString()));
    Form->updateActions();
    EXPECT_FALSE(Form->actExportRekentoolSHP->isEnabled()) << "not before a run";
    EXPECT_FALSE(Form->actExportRekentoolGPKG->isEnabled());
    Form->edtNumOfRounds->setValue(5);
    Form->updateActions();
    Form->btnExecute->click();
    Form->updateActions();
    // On any page: the table page is the active one.
    EXPECT_TRUE(Form->actExportRekentoolSHP->isEnabled());
    EXPECT_TRUE(Form->actExportRekentoolGPKG->isEnabled());

    const QString saved = Dir.filePath(QStringLiteral("qvx.shp"));
    Ui.FileAnswers = {saved};
    Ui.YesNoAnswers = {false};
    Form->actExportRekentoolSHP->trigger();
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
    EXPECT_EQ(KorvalenMaps().OpenVector(saved)->FeatureCount(), 3);

    // Only the six terrestrial site factors are the QVX-tool's.
    Form->State().FEcoParams.SetEcoSystem(TEcoSystem::esAquatisch);
    Form->updateActions();
    EXPECT_FALSE(Form->actExportRekentoolSHP->isEnabled());
    EXPECT_FALSE(Form->actExportRekentoolGPKG->isEnabled());
}

TEST_F(TMapForm, AMergedProjectOpensComputesAndShowsAllPolygons)
{
    MapProjectFixture::MakeMapProject(ProjectsDir, QStringLiteral("Alpha"));
    MapProjectFixture::MakeMapProject(ProjectsDir, QStringLiteral("beta"));
    ASSERT_EQ(TKorvalenProjectMerge(ProjectsDir).MergeProjects(QStringLiteral("Samen"),
                                                               {QStringLiteral("Alpha"), QStringLiteral("beta")}, false),
              TKorvalenProjectMerge::Merged);
    ASSERT_TRUE(Form->OpenProject(false, QDir(ProjectsDir).filePath(QStringLiteral("Samen.korvalen")), QString()));
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
    EXPECT_EQ(Form->State().FPlots, 12u);
    EXPECT_EQ(Form->State().FMapElements.count(100002), 1u);
    Form->edtNumOfRounds->setValue(5);
    Form->updateActions();
    Form->btnExecute->click();
    ASSERT_GT(Form->State().FRoundsDone, 0);
    // The types of both projects got their values, apart.
    EXPECT_EQ(Form->State().FVegtypeIndicators.count(QStringLiteral("A$A")), 1u);
    EXPECT_EQ(Form->State().FVegtypeIndicators.count(QStringLiteral("B$A")), 1u);
    Form->PageControl->TabBar()->setCurrentIndex(TformKorvalen::PageMap);
    ASSERT_TRUE(Page());
    EXPECT_EQ(Page()->ValueLayer()->featureCount(), 6);
}

// "Nieuw project" and "Bestaand project" change nothing of the open project until the project
// dialog is run: a cancelled dialog leaves it in view as it was, map and edits included; a run
// dialog asks about the edits first, then opens the other project.
TEST_F(TMapForm, TheOpenProjectStaysAsItWasUntilAnotherIsRun)
{
    ASSERT_TRUE(Form->OpenProject(false, MapProjectFixture::MakeMapProject(ProjectsDir), QString()));
    Form->edtNumOfRounds->setValue(5);
    Form->updateActions();
    Form->btnExecute->click();
    Form->PageControl->TabBar()->setCurrentIndex(TformKorvalen::PageMap);
    ASSERT_TRUE(Page() && Page()->ValueLayer());
    QgsVectorLayer *value = Page()->ValueLayer();
    TProjectState &s = Form->State();
    s.Vegtable.SetCells(2, s.FTableHeaderRows, QStringLiteral("6.5"));
    s.EditIndicatorCell(uint16_t(s.FTableHeaderRows), 2);
    ASSERT_TRUE(s.FChanged);
    std::vector<bool> tabs;
    for (int i = 0; i < Form->PageControl->PageCount(); ++i)
        tabs.push_back(Form->PageControl->TabVisible(i));
    const QString title = Form->windowTitle();

    // The new project's dialog closed.
    Ui.Clear();
    Form->actNewProject->trigger();
    EXPECT_EQ(Ui.Count(QStringLiteral("ask")), 0);
    EXPECT_EQ(Form->ActivePage(), TformKorvalen::PageMap);
    for (int i = 0; i < Form->PageControl->PageCount(); ++i)
        EXPECT_EQ(Form->PageControl->TabVisible(i), tabs[size_t(i)]) << "tab " << i;
    EXPECT_TRUE(Form->NavBar->isVisibleTo(Form.get()));
    EXPECT_TRUE(Form->panelOptions->isVisibleTo(Form.get()));
    EXPECT_EQ(Form->windowTitle(), title);
    EXPECT_EQ(Page()->ValueLayer(), value) << "the map is not rebuilt";
    EXPECT_TRUE(s.FChanged);
    EXPECT_TRUE(s.FSpeciesIndicatorsUDF.at(0).Indicators.at(0).Fixed);
    EXPECT_EQ(s.FSpeciesIndicatorsUDF.at(0).Indicators.at(0).Value, 6.5f);

    // Another project run: the question comes after the dialog, and then the project opens.
    const QString other = MapProjectFixture::MakeMapProject(ProjectsDir, QStringLiteral("ander"));
    int askedAtTheDialog = -1;
    Form->Session().ProjectDialog = [&](const TProjectDialogRequest &request) {
        askedAtTheDialog = Ui.Count(QStringLiteral("ask"));
        return FormProjectFixture::RunAsDefined(request);
    };
    Ui.Clear();
    Ui.YesNoAnswers = {false};
    ASSERT_TRUE(Form->OpenProject(false, other, QString()));
    EXPECT_EQ(askedAtTheDialog, 0);
    EXPECT_TRUE(Ui.Has(QStringLiteral("ask"), QStringLiteral("Aanpassingen opslaan?")));
    EXPECT_EQ(Form->Session().FProject, QStringLiteral("ander"));
    EXPECT_EQ(Form->ActivePage(), TformKorvalen::PagePlots);
    EXPECT_FALSE(s.FChanged);
}

namespace {

// The value of the polygon with the key on the map as it is now.
double ValueOnMap(TMapPage &page, int key)
{
    QgsFeature feature;
    QgsFeatureIterator it = page.ValueLayer()->getFeatures(
        QgsFeatureRequest().setFilterExpression(QStringLiteral("\"ELMID\" = %1").arg(key)));
    return it.nextFeature(feature) ? feature.attribute(QStringLiteral("EIV")).toDouble() : std::nan("");
}

} // namespace

// The information popup shows the factor on the map: after another map tab it shows the same
// polygon with that factor's value; another page, or another project, closes it.
TEST_F(TMapForm, TheInformationPopupFollowsTheMapTab)
{
    ASSERT_TRUE(Form->OpenProject(false, MapProjectFixture::MakeMapProject(ProjectsDir), QString()));
    Form->edtNumOfRounds->setValue(5);
    Form->updateActions();
    Form->btnExecute->click();
    Form->resize(1100, 700);
    Form->show();
    Form->PageControl->TabBar()->setCurrentIndex(TformKorvalen::PageMap);
    ASSERT_TRUE(Page() && Page()->ValueLayer());
    QCoreApplication::processEvents();
    TMapPage &page = *Page();
    page.Viewer().SetExtent(QgsRectangle(149980, 449980, 150520, 450120));
    page.actInfo->trigger();
    const QgsPointXY centre(150250, 450050); // polygon 2: types B and C
    const QgsPointXY pixel = page.Viewer().Canvas()->getCoordinateTransform()->transform(centre);
    page.ShowMapElementInfo(int(pixel.x()), int(pixel.y()));
    QPointer<TformKorvalenWeb> popup = TformKorvalenWeb::Find(Form.get());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral(" Kaart element 2"));
    EXPECT_EQ(popup->WB->toPlainText(), PlainText(MapElementInfoHtml(Form->State(), 0, 2, ValueOnMap(page, 2))));

    Form->TabControlMaps->setCurrentIndex(1);
    ASSERT_TRUE(popup);
    ASSERT_EQ(Page()->ValueLayer()->name(), QStringLiteral("Trofie"));
    EXPECT_EQ(popup->windowTitle(), QStringLiteral(" Kaart element 2"));
    EXPECT_EQ(popup->WB->toPlainText(), PlainText(MapElementInfoHtml(Form->State(), 1, 2, ValueOnMap(page, 2))));
    EXPECT_EQ(Page()->ValueLayer()->selectedFeatureCount(), 1);

    // Another project: the popup told of a polygon of the project that went.
    const QString other = MapProjectFixture::MakeMapProject(ProjectsDir, QStringLiteral("ander"));
    ASSERT_TRUE(Form->OpenProject(false, other, QString()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 0);
}
