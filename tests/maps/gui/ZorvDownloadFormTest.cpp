// The download dialog against a fake mapping service on loopback: the list in the grid and the
// packages as labelled points over the web background, one point layer whatever the number of
// logins, "Download" enabled only for a list that is not empty, and the dialog closing after a
// download only when "Maak direct een nieuw project aan" is ticked.

#include "../app/LoopbackHttpServer.h"
#include "KorvalenDownloadFromZORVForm.h"
#include "KorvalenForm.h"
#include "KorvalenMapPage.h"
#include "KorvalenOpenProjectForm.h"
#include "KorvalenPageControl.h"
#include "KorvalenSettings.h"
#include "MapsFixture.h"
#include "MemorySecretStore.h"
#include "RecordingInteraction.h"
#include "SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <qgsmapcanvas.h>
#include <qgspallabeling.h>
#include <qgsproject.h>
#include <qgsrasterlayer.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerlabeling.h>

#include <gtest/gtest.h>

namespace {

// The service's path under the loopback server's root. SetUp stores it as the address in the
// settings, and every route below extends it, so the dialog's requests reach a registered answer
// only while both start from this base.
const QString Base = QStringLiteral("zorv/v1/");
// The sign-in route, answered with a token in SetUp. A test that registers a different answer here
// (a 401 below) makes every later sign-in fail. The query string is part of the route as
// registered.
const QString LoginPath = Base + QStringLiteral("token-auth?format=json");
// The package search that follows a sign-in. Tests register a new reply on this route to change
// what the grid and the point layer show.
const QString SearchPath = Base + QStringLiteral("vegetatiekarteringpackage/search?geom=true&point=true&limit=inf");

// Wraps the result objects in the paging envelope. The count is inserted as given and is not
// checked against the objects, so Reply(0, "") gives count 0 and an empty results array.
QByteArray Reply(int count, const QByteArray &results)
{
    return R"({"limit": 0, "count": )" + QByteArray::number(count) + R"(, "offset": 0, "success": true, "results": [)"
           + results + "]}";
}

// The default search reply. The tests rely on its order: row 0 is the first object and row 1 the
// second. The download routes are built from id_lokaal_id and id_versie, so row 1 is fetched from
// gpkg/SBB-7/1.
const QByteArray TwoPackages = Reply(2, R"json(
    {"bronhouder": "Provincie Drenthe", "id": 1, "id_lokaal_id": "DR-04", "id_versie": 3, "kwaliteit": "goed",
     "naam": "Dwingelderveld", "point": "POINT (226000 539000)"},
    {"bronhouder": "Staatsbosbeheer", "id": 2, "id_lokaal_id": "SBB-7", "id_versie": 1, "kwaliteit": "matig",
     "naam": "Fochteloerveen", "point": "POINT (215000 556000)"})json");

// Each test gets a fresh server, temporary folder, secret store and host, and a recording
// interaction instead of real message boxes. Scope is declared after Ui because it refers to it,
// so it is built after Ui and destroyed before it.
class ZorvDownloadFormTest : public ::testing::Test
{
protected:
    // The whole ZORV settings group is removed first, so a value one test changed (the plain-http
    // tile host below) cannot reach the next test. The address and tile template are then pointed
    // at the loopback server.
    void SetUp() override
    {
        EnsureQgis();
        // A server that failed to listen would make every request fail for an unrelated reason. A
        // fatal failure in SetUp stops the test body from running.
        ASSERT_TRUE(Server.Listening());
        auto settings = OpenSettings();
        settings->remove(QStringLiteral("ZORV"));
        settings->setValue(QStringLiteral("ZORV/Adres"), Server.Url(Base));
        settings->setValue(QStringLiteral("ZORV/Achtergrondkaart"), Server.Url(QStringLiteral("tegels/{z}/{x}/{y}.png")));
        Server.Ok(LoginPath, R"({"token":"t"})");
        Server.Ok(SearchPath, TwoPackages);
        // The lambda reads Dir when it is called. Dir lives as long as the fixture.
        Host.ProjectsFolder = [this] { return Dir.path(); };
    }

    // Counts layers with exactly this name in the dialog viewer's project. This shows whether a
    // repeated call replaced a layer or added a second one.
    int LayersNamed(TformKorvalennDownloadFromZORV &dialog, const char *name)
    {
        return dialog.Viewer().Project()->mapLayersByName(QString::fromLatin1(name)).size();
    }

    TLoopbackHttpServer Server;
    QTemporaryDir Dir;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    TMemorySecretStore Secrets;
    TZorvDownloadHost Host;
};

TEST_F(ZorvDownloadFormTest, OpensOverTheNetherlandsWithTheStoredCredentials)
{
    // The stored user name and the password in the secret store are read when the dialog is built,
    // so they must be in place before the constructor runs.
    TKorvalenSettings::SetZorvGebruikersnaam(QStringLiteral("jan"));
    Secrets.Secrets[TZorvDownload::PasswordKey] = QStringLiteral("geheim");
    TformKorvalennDownloadFromZORV dialog(Host);
    // Compared literally, including the leading space and the two spaces before the bracket that
    // holds the configured address.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Kartering uit de ZORV ophalen  [") + Server.Url(Base) + ']');
    EXPECT_EQ(dialog.edtUsername->text(), QStringLiteral("jan"));
    EXPECT_EQ(dialog.edtPassword->text(), QStringLiteral("geheim"));
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
    // Nothing is listed before a sign-in, so Download starts disabled.
    EXPECT_FALSE(dialog.btnDownload->isEnabled());
    EXPECT_TRUE(dialog.chkDirectNewProject->isChecked());
    EXPECT_TRUE(dialog.lblMessage->isHidden());
    EXPECT_EQ(dialog.GridMappings->columnCount(), 6);
    EXPECT_EQ(dialog.GridMappings->horizontalHeaderItem(2)->text(), QStringLiteral("Gebied"));

    dialog.OpenBaseMap();
    ASSERT_EQ(LayersNamed(dialog, BaseMapLayerName), 1);
    auto *tiles = qobject_cast<QgsRasterLayer *>(
        dialog.Viewer().Project()->mapLayersByName(QString::fromLatin1(BaseMapLayerName)).first());
    ASSERT_TRUE(tiles);
    EXPECT_TRUE(tiles->source().contains(QStringLiteral("type=xyz")));
    // The canvas is in EPSG:3857, the projection of xyz tiles, so the view below is measured in
    // that projection's units.
    EXPECT_EQ(dialog.Viewer().Canvas()->mapSettings().destinationCrs().authid(), QStringLiteral("EPSG:3857"));
    const QgsRectangle view = dialog.Viewer().Extent();
    EXPECT_TRUE(view.contains(QgsPointXY(570000, 6800000))) << "the centre of the Netherlands is in view";
    // Narrower than 3e6 units means the view is zoomed to the country, not to the whole world.
    EXPECT_LT(view.width(), 3e6);

    // Tiles come only over https (or from this computer): a plain-http host gives no background.
    OpenSettings()->setValue(QStringLiteral("ZORV/Achtergrondkaart"),
                             QStringLiteral("http://tile.example.org/{z}/{x}/{y}.png"));
    // Calling again with a plain-http host removes the layer added before, so the count drops to
    // 0.
    dialog.OpenBaseMap();
    EXPECT_EQ(LayersNamed(dialog, BaseMapLayerName), 0);
}

TEST_F(ZorvDownloadFormTest, ListAndPointsFollowTheLastLogin)
{
    TformKorvalennDownloadFromZORV dialog(Host);
    dialog.edtUsername->setText(QStringLiteral("jan"));
    dialog.edtPassword->setText(QStringLiteral("geheim"));
    // The checks right after the click rely on the sign-in and search having finished by the time
    // click returns.
    dialog.btnLogin->click();

    QTableWidget *grid = dialog.GridMappings;
    // The columns checked here: 1 the source holder, 2 the area name, 3 the version, 4 the
    // quality, 5 the local id (hidden). Column 0 is not checked.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Provincie Drenthe"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Dwingelderveld"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("3"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("goed"));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("SBB-7"));
    EXPECT_TRUE(grid->isColumnHidden(5));
    EXPECT_TRUE(dialog.btnDownload->isEnabled());

    QgsVectorLayer *points = dialog.PointLayer();
    ASSERT_TRUE(points);
    // The layer keeps the CRS of the POINT coordinates in the reply, while the canvas shows
    // EPSG:3857.
    EXPECT_EQ(points->crs().authid(), QStringLiteral("EPSG:28992"));
    EXPECT_EQ(points->featureCount(), 2);
    EXPECT_TRUE(points->labelsEnabled());
    auto *labels = dynamic_cast<const QgsVectorLayerSimpleLabeling *>(points->labeling());
    ASSERT_TRUE(labels);
    // Labels come from the GEBIED field, which is attribute 0 and holds each package's name.
    EXPECT_EQ(labels->settings().fieldName, QStringLiteral("GEBIED"));
    QgsFeature feature;
    points->getFeatures().nextFeature(feature);
    EXPECT_EQ(feature.attribute(0).toString(), QStringLiteral("Dwingelderveld"));
    EXPECT_EQ(feature.geometry().asPoint(), QgsPointXY(226000, 539000));

    // A second "Aanmelden" replaces the points; a failing one leaves an empty list and layer.
    Server.Ok(SearchPath, Reply(1, R"json({"naam": "Drouwenerzand", "id_lokaal_id": "x", "id_versie": 1,
                                      "point": "POINT (250000 550000)"})json"));
    // The second reply has one package. The count of layers with the point layer's name stays 1,
    // so the points were replaced, not added as a new layer.
    dialog.btnLogin->click();
    EXPECT_EQ(LayersNamed(dialog, PackagePointLayerName), 1);
    EXPECT_EQ(dialog.PointLayer()->featureCount(), 1);
    EXPECT_EQ(grid->rowCount(), 1);

    // A failed sign-in gives exactly one warning. It keeps the point layer but empties it, clears
    // the grid and disables Download again.
    Server.Answer(LoginPath, 401, "Unauthorized", "{}");
    dialog.btnLogin->click();
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_EQ(LayersNamed(dialog, PackagePointLayerName), 1);
    EXPECT_EQ(dialog.PointLayer()->featureCount(), 0);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(dialog.btnDownload->isEnabled());
}

TEST_F(ZorvDownloadFormTest, EmptyListDisablesDownloadWithoutAMessage)
{
    Server.Ok(SearchPath, Reply(0, ""));
    TformKorvalennDownloadFromZORV dialog(Host);
    dialog.edtUsername->setText(QStringLiteral("jan"));
    dialog.edtPassword->setText(QStringLiteral("geheim"));
    dialog.btnLogin->click();
    EXPECT_EQ(dialog.GridMappings->rowCount(), 0);
    EXPECT_FALSE(dialog.btnDownload->isEnabled());
    // PointLayer() must be non-null even for an empty list, since the result is dereferenced here.
    EXPECT_EQ(dialog.PointLayer()->featureCount(), 0);
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")) + Ui.Count(QStringLiteral("info")), 0);
}

TEST_F(ZorvDownloadFormTest, ClosesAfterADownloadOnlyWhenTheBoxIsTicked)
{
    // One package route per grid row, as gpkg/<id_lokaal_id>/<id_versie>. The body is only served
    // as the file's content.
    Server.Ok(Base + QStringLiteral("vegetatiekarteringpackage/gpkg/SBB-7/1"), "PK\x03\x04");
    Server.Ok(Base + QStringLiteral("vegetatiekarteringpackage/gpkg/DR-04/3"), "PK\x03\x04");
    TformKorvalennDownloadFromZORV dialog(Host);
    dialog.edtUsername->setText(QStringLiteral("jan"));
    dialog.edtPassword->setText(QStringLiteral("geheim"));
    dialog.btnLogin->click();

    dialog.GridMappings->selectRow(1);
    dialog.chkDirectNewProject->setChecked(false);
    // Reset first, so an Accepted result seen later can only come from a download.
    dialog.setResult(QDialog::Rejected);
    // One queued folder answer is used by each download, so a new one is pushed before every
    // click.
    Ui.FolderAnswers.push_back(Dir.path());
    dialog.btnDownload->click();
    // The file lands in the chosen folder, named after the package's name plus ".zip": row 1 gives
    // Fochteloerveen.zip.
    EXPECT_EQ(dialog.Download(), QDir(Dir.path()).filePath(QStringLiteral("Fochteloerveen.zip")));
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "unticked: the dialog stays open";
    EXPECT_TRUE(dialog.lblMessage->isHidden());

    dialog.GridMappings->selectRow(0);
    dialog.chkDirectNewProject->setChecked(true);
    Ui.FolderAnswers.push_back(Dir.path());
    dialog.btnDownload->click();
    EXPECT_EQ(dialog.Download(), QDir(Dir.path()).filePath(QStringLiteral("Dwingelderveld.zip")));
    // Ticked, the dialog ends Accepted, which closes it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);
}

// The whole road: the hidden menu action, the dialog signing in and downloading the demo package
// as a zip, the project dialog opened for a new project with that zip as a "ZORV-GeoPackage",
// the project made, opened, computed and mapped.
TEST_F(ZorvDownloadFormTest, DownloadedZipOpensInTheProjectDialogAsAMappingPackage)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapsFixture maps;
    // The demo zip is served as package DR-04/3, the package in row 0 that the download hook
    // selects.
    const QString demoZip = QDir(QStringLiteral(KORVALEN_DEMO_DIR)).filePath(QStringLiteral("kaart/demo_kartering.zip"));
    QFile zip(demoZip);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    Server.Ok(Base + QStringLiteral("vegetatiekarteringpackage/gpkg/DR-04/3"), zip.readAll());

    // A program folder with the build's reference database and legend files.
    const QString appDir = Dir.filePath(QStringLiteral("program"));
    const QString projectsDir = Dir.filePath(QStringLiteral("projecten"));
    const QString downloads = Dir.filePath(QStringLiteral("downloads"));
    for (const QString &folder : {appDir + QStringLiteral("/legenda"), projectsDir, downloads})
        QDir().mkpath(folder);
    const QDir bin(QStringLiteral(KORVALEN_BIN_DIR));
    ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("Korvalen.db3")), appDir + QStringLiteral("/Korvalen.db3")));
    // The copy is made readable and writable for its owner, whatever permissions it came with.
    QFile::setPermissions(appDir + QStringLiteral("/Korvalen.db3"), QFile::ReadOwner | QFile::WriteOwner);
    for (const QString &legend : QDir(bin.filePath(QStringLiteral("legenda"))).entryList(QDir::Files))
        QFile::copy(bin.filePath(QStringLiteral("legenda/") + legend), appDir + QStringLiteral("/legenda/") + legend);
    // The projects folder where the .korvalen file checked below is expected.
    OpenSettings()->setValue(QStringLiteral("Algemeen/Projectenfolder"), projectsDir);

    TformKorvalen form(QStringList(), appDir);
    form.resize(1100, 700);
    // Replaces the modal dialog with a scripted run. Its result (the box's state and the zip path)
    // is what the form hands to the project dialog, as the expectations in that hook check.
    form.DownloadDialog = [&](const TZorvDownloadHost &host) {
        TformKorvalennDownloadFromZORV dialog(host, &form);
        dialog.edtUsername->setText(QStringLiteral("jan"));
        dialog.edtPassword->setText(QStringLiteral("geheim"));
        dialog.btnLogin->click();
        dialog.GridMappings->selectRow(0);
        Ui.FolderAnswers.push_back(downloads);
        dialog.btnDownload->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return TZorvDownloadResult{dialog.chkDirectNewProject->isChecked(), dialog.Download()};
    };
    // Exactly one project dialog must be opened by the whole chain.
    int dialogs = 0;
    form.Session().ProjectDialog = [&](const TProjectDialogRequest &request) {
        ++dialogs;
        TformKorvalenOpenProject dialog(*request.Database, request.MyDocumentsPath);
        PrepareOpenProjectDialog(dialog, request);
        EXPECT_TRUE(dialog.New);
        EXPECT_EQ(dialog.radGrpProject->ItemIndex(), 2);
        EXPECT_EQ(dialog.radGrpProject->Button(2)->text(), QStringLiteral("ZORV-GeoPackage"));
        EXPECT_EQ(dialog.edtVegTable->text(), QDir(downloads).filePath(QStringLiteral("Dwingelderveld.zip")));
        EXPECT_EQ(dialog.edtProjectName->text(), QStringLiteral("Dwingelderveld"));
        // As the user: the landscape, "Opslaan", "Uitvoeren".
        if (dialog.FormShow()) {
            dialog.cmxLandscape->setCurrentIndex(1);
            dialog.actSave->trigger();
            dialog.actExecuteExecute();
        }
        return dialog.Result();
    };

    // The action runs the whole chain, download and project, before trigger returns.
    form.actDownLoadFromZORV->trigger();
    ASSERT_EQ(dialogs, 1);
    // No warning or error may be recorded anywhere along the chain.
    for (const auto &call : Ui.Calls) {
        EXPECT_NE(call.Kind, QStringLiteral("warning")) << call.Text.toStdString();
        EXPECT_NE(call.Kind, QStringLiteral("error")) << call.Text.toStdString();
    }
    EXPECT_EQ(form.Session().FProject, QStringLiteral("Dwingelderveld"));
    EXPECT_TRUE(QFile::exists(QDir(projectsDir).filePath(QStringLiteral("Dwingelderveld.korvalen"))));
    // 60 plots and 48 map elements are the counts the demo package yields.
    EXPECT_EQ(form.State().FPlots, 60u);
    EXPECT_EQ(form.State().FMapElements.size(), 48u);
    ASSERT_TRUE(form.PageControl->TabVisible(TformKorvalen::PageMap));

    // Five rounds are set before execution. At least one round must complete before the map page
    // is opened.
    form.edtNumOfRounds->setValue(5);
    form.updateActions();
    form.btnExecute->click();
    ASSERT_GT(form.State().FRoundsDone, 0);
    form.PageControl->TabBar()->setCurrentIndex(TformKorvalen::PageMap);
    auto *page = static_cast<TMapPage *>(form.MapPage(false));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->ValueLayer());
    // The value layer holds one feature per map element: 48.
    EXPECT_EQ(page->ValueLayer()->featureCount(), 48);
}

} // namespace
