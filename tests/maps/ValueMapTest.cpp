// The value map on a tiny polygon shapefile: the three layers and their fields, the legend
// classes as drawn (a bound value in the upper class, "type zonder EIV", hatching under 20 %,
// zero as a value), transparency, the kept view, the attribute window and saving a layer.
//
// Bringing QGIS up costs about half a second per test program, so the cases share a few tests.

#include "KorvalenMapDataForm.h"
#include "KorvalenMapPage.h"
#include "KorvalenProjectState.h"
#include "KorvalenSettings.h"
#include "KorvalenError.h"
#include "LayerExport.h"
#include "MapsFixture.h"
#include "RecordingInteraction.h"
#include "ValueMap.h"
#include "ValueMapProject.h"

#include <QAbstractButton>
#include <QDebug>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>

#include <qgsfeatureiterator.h>
#include <qgspallabeling.h>
#include <qgstextbuffersettings.h>
#include <qgsvectorlayerlabeling.h>
#include <qgslayertree.h>
#include <qgsproject.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>

using namespace MapsFixture;

namespace {

QVariant Field(QgsVectorLayer *layer, int key, const char *field)
{
    QgsFeatureIterator it = layer->getFeatures();
    QgsFeature f;
    while (it.nextFeature(f))
        if (f.attribute(QStringLiteral("ELMID")).toInt() == key)
            return f.attribute(QString::fromLatin1(field));
    return QStringLiteral("<none>");
}

} // namespace

TEST(ValueMap, LayersFieldsAndDrawing)
{
    TValueMapProject p;
    p.Page->ShowMap(true);
    ASSERT_EQ(p.Page->GISLayers().size(), 3);
    QgsVectorLayer *value = p.Layer(0);
    EXPECT_EQ(value->name(), QStringLiteral("pH - H\u2082""0"));
    EXPECT_EQ(p.Layer(1)->name(), QStringLiteral("Vegetatietypelabels"));
    EXPECT_EQ(p.Layer(2)->name(), QStringLiteral("Indicatiewaarden"));
    EXPECT_EQ(value->featureCount(), 7);
    for (QgsVectorLayer *layer : {p.Layer(0), p.Layer(1), p.Layer(2)})
        EXPECT_EQ(layer->crs().authid(), QStringLiteral("EPSG:28992"));
    // Label layers start switched off; the value layer is the legend's selection.
    QgsLayerTree *root = p.Page->Viewer().Project()->layerTreeRoot();
    EXPECT_TRUE(root->findLayer(p.Layer(0))->isVisible());
    EXPECT_FALSE(root->findLayer(p.Layer(1))->isVisible());
    EXPECT_FALSE(root->findLayer(p.Layer(2))->isVisible());
    EXPECT_EQ(p.Page->Viewer().ActiveLayer(), value);

    EXPECT_DOUBLE_EQ(Field(value, 1, "EIV").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(Field(value, 3, "EIV").toDouble(), -9999.0);
    EXPECT_TRUE(Field(value, 3, "VEGTYPE").isNull());
    EXPECT_TRUE(Field(value, 3, "PERC_TOT").isNull());
    EXPECT_DOUBLE_EQ(Field(value, 4, "EIV").toDouble(), 0.0);
    EXPECT_EQ(Field(value, 5, "VEGTYPE").toString(), QStringLiteral("A+X"));
    EXPECT_EQ(Field(value, 5, "PERC_TOT").toInt(), 19);
    // The label layers hold every polygon once they are switched on.
    root->findLayer(p.Layer(1))->setItemVisibilityChecked(true);
    root->findLayer(p.Layer(2))->setItemVisibilityChecked(true);
    EXPECT_EQ(p.Layer(1)->featureCount(), 7);
    EXPECT_EQ(p.Layer(2)->featureCount(), 7);
    EXPECT_EQ(p.Layer(1)->extent(), value->extent());
    QStringList labels;
    QgsFeatureIterator it = p.Layer(2)->getFeatures();
    QgsFeature f;
    while (it.nextFeature(f))
        labels << f.attribute(0).toString();
    EXPECT_EQ(labels, QStringList({"6", "4", "-9999", "0", "6", "6", "-9999"}));

    // One warning for the polygon without a key, and the type without a value listed once.
    EXPECT_EQ(p.Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"), QStringLiteral("Van 1 vlak(ken) is de sleutel leeg; deze vlakken staan "
                                                                   "zonder sleutel op de kaart. Vlak (volgnummer in het "
                                                                   "vlakkenbestand) en gevonden sleutel: 7 (leeg).")));
    ASSERT_EQ(p.Page->lstTypesWithoutEIV->count(), 1);
    EXPECT_EQ(p.Page->lstTypesWithoutEIV->item(0)->text(), QStringLiteral("X: naam X"));

    const TRendered map = Render(p.Page->Viewer(), QSize(800, 200));
    EXPECT_TRUE(Near(map.At(p.Square(1).center().x(), Y0 + 50), Blue));
    EXPECT_TRUE(Near(map.At(p.Square(2).center().x(), Y0 + 50), Green)) << "4.0 is in the class 4 - 5";
    EXPECT_TRUE(Near(map.At(p.Square(3).center().x(), Y0 + 50), Qt::white)) << "no value: no fill";
    EXPECT_TRUE(Near(map.At(p.Square(4).center().x(), Y0 + 50), Red)) << "0 is a value";
    // Under a fifth of the polygon valued: hatched in the class colour; a fifth: solid.
    const double hatched = map.Share(p.Square(5), Blue);
    EXPECT_GT(hatched, 0.05);
    EXPECT_LT(hatched, 0.7);
    EXPECT_GT(map.Share(p.Square(6), Blue), 0.95);

    // Half transparent: the class colour over the white background.
    p.Page->Trackbar->setValue(50);
    const QColor half = Render(p.Page->Viewer(), QSize(800, 200)).At(p.Square(4).center().x(), Y0 + 50);
    EXPECT_TRUE(Near(half, QColor(242, 127, 127), 30)) << half.name().toStdString();
}

// The labels are white with a thin dark halo, so that they read on the palest class colour (a
// pale yellow, as of pH 5.5 - 6) as on the darkest.
TEST(ValueMap, LabelsReadOnPaleClasses)
{
    TValueMapProject p;
    const QColor pale(255, 255, 190);
    WriteAvl(p.Dir.filePath(QStringLiteral("prog/Legenda/ph_h2onw.avl")), {{-100, 100, QStringLiteral("bleek"), pale}});
    p.ShowPage();
    for (int i : {1, 2}) {
        const QgsTextFormat format = p.Layer(i)->labeling()->settings().format();
        EXPECT_EQ(format.color(), QColor(Qt::white));
        EXPECT_TRUE(format.buffer().enabled());
        EXPECT_LT(format.buffer().color().lightness(), 60);
        EXPECT_LE(format.buffer().size(), 1.0) << "a thin halo";
    }

    // The value labels over the pale squares: white letters, each edged in dark.
    QgsLayerTree *root = p.Page->Viewer().Project()->layerTreeRoot();
    root->findLayer(p.Layer(2))->setItemVisibilityChecked(true);
    p.Page->Viewer().SyncCanvasLayers();
    p.Page->Viewer().SetExtent(p.Square(1));
    const TRendered map = Render(p.Page->Viewer(), QSize(400, 400));
    int white = 0, dark = 0;
    for (int x = 100; x < 300; ++x)
        for (int y = 100; y < 300; ++y) {
            const QColor c = map.Image.pixelColor(x, y);
            if (c.blue() > 245 && c.red() > 245 && c.green() > 245)
                ++white;
            else if (c.lightness() < 80)
                ++dark;
        }
    EXPECT_GT(white, 5) << "the label's letters";
    EXPECT_GT(dark, 10) << "the halo around them";
}

TEST(ValueMap, ModesOutlinesAndKeptView)
{
    // Outlines start off, whatever an earlier test left in the settings: the page reads them when
    // it is made.
    TKorvalenSettings::SetContourlijnen(false);
    TValueMapProject p;
    ASSERT_FALSE(p.Page->chkContours->isChecked());
    p.Page->ShowMap(true);
    QgsMapCanvas *canvas = p.Page->Viewer().Canvas();
    // A new project's map opens at its polygons.
    EXPECT_TRUE(canvas->extent().contains(p.Layer(0)->extent()));

    const QgsRectangle zoomed = p.Square(2);
    canvas->setExtent(zoomed);
    const QgsRectangle view = canvas->extent();
    // Mode "Max": the 19 % polygon is no longer hatched (no cover sum), and the view stays.
    p.Page->grpCalcModusButtons->button(int(TCalcModus::Max))->click();
    EXPECT_EQ(Field(p.Layer(0), 5, "PERC_TOT").toInt(), 0);
    EXPECT_TRUE(canvas->extent() == view);
    p.Tab = 1;
    p.Page->ShowMap(true);
    EXPECT_TRUE(canvas->extent() == view);
    EXPECT_EQ(p.Layer(0)->name(), QStringLiteral("Trofie"));
    p.Tab = 0;

    // Outlines: off, they take the fill colour; on, the map's outline colour; remembered.
    p.Page->chkContours->click();
    EXPECT_TRUE(TKorvalenSettings::Contourlijnen());
    TRendered map = Render(p.Page->Viewer(), QSize(400, 400));
    const QgsRectangle blue = p.Square(2);
    auto dark = [](const QColor &c) { return c.red() < 120 && c.green() < 120 && c.blue() < 120; };
    EXPECT_TRUE(dark(map.At(blue.xMinimum(), blue.center().y())));
    p.Page->chkContours->click();
    EXPECT_FALSE(TKorvalenSettings::Contourlijnen());
    map = Render(p.Page->Viewer(), QSize(400, 400));
    EXPECT_FALSE(dark(map.At(blue.xMinimum(), blue.center().y())));
    EXPECT_TRUE(Near(map.At(blue.xMinimum() + 1, blue.center().y()), Green, 60));

    // Another project: shown at its own polygons again.
    p.Page->RemoveAllLayers();
    p.Page->ShowMap(true);
    EXPECT_TRUE(canvas->extent().contains(p.Layer(0)->extent()));

    // A factor that is not shown leaves the map empty.
    p.State.FEcoParams.Items(0).Selected = false;
    p.Page->ShowMap(true);
    EXPECT_FALSE(p.Page->HasLayers());
}

TEST(ValueMap, MissingLegendCombinedTypeAndRemoval)
{
    TValueMapProject p;
    // No legend file: the warning, and the polygons still drawn.
    QFile::remove(p.Dir.filePath(QStringLiteral("prog/Legenda/ph_h2onw.avl")));
    p.Page->ShowMap(true);
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"),
                         QStringLiteral("Legendabestand '%1' niet gevonden")
                             .arg(p.Dir.filePath(QStringLiteral("prog/Legenda/ph_h2onw.avl")))));
    EXPECT_EQ(p.Page->GISLayers().size(), 3);

    // The program's own layers cannot be removed; one the user added can.
    p.Page->Viewer().SetActiveLayer(p.Layer(2));
    p.Ui.Clear();
    p.Page->actGISRemoveLayer->trigger();
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"), QStringLiteral("Deze laag kan niet worden verwijderd!")));
    const QString extra = p.Dir.filePath(QStringLiteral("Indicatiewaarden.shp"));
    WriteSquares(extra, {{QStringLiteral("9"), X0, Y0 - 500, 100}});
    p.Ui.FileAnswers = {extra};
    p.Page->actGISAddLayer->trigger();
    QgsMapLayer *added = p.Page->Viewer().LayerNamed(QStringLiteral("Indicatiewaarden"));
    ASSERT_TRUE(added);
    ASSERT_NE(added->id(), p.Page->GISLayers().at(2)) << "the same name, another layer";
    p.Page->Viewer().SetActiveLayer(added);
    p.Page->actGISRemoveLayer->trigger();
    EXPECT_EQ(p.Page->Viewer().LayerCount(), 3);

    // A combined type cannot be looked up: the build ends with the message.
    TMapElement combined;
    combined.LocType = QStringLiteral("A+B");
    combined.CoverPerc = 100;
    p.State.FMapElements[1] = {combined};
    try {
        p.Page->ShowMap(true);
        FAIL() << "a combined type ends the build";
    } catch (const EKorvalenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vegtype A+B is een combi van typen"));
    }
}

TEST(ValueMap, AttributeWindowAndSavedLayers)
{
    TValueMapProject p;
    p.Page->ShowMap(true);
    p.Page->ShowAttributes();
    TformKorvalenMapData *form = TformKorvalenMapData::Find(&p.Window);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Attribute data 'pH - H\u2082""0'"));
    EXPECT_EQ(form->lblNrOfRecords->text(), QStringLiteral("Nr. of records: 7"));
    EXPECT_TRUE(form->btnSearch->isEnabled());
    // "Zoom to" on the second row: that polygon selected, in the middle of a view twice its size.
    form->DBGrid->selectRow(1);
    form->btnSearch->click();
    QgsMapCanvas *canvas = p.Page->Viewer().Canvas();
    EXPECT_NEAR(canvas->center().x(), p.Square(2).center().x(), 1.0);
    EXPECT_NEAR(canvas->center().y(), p.Square(2).center().y(), 1.0);
    EXPECT_GE(std::min(canvas->extent().width(), canvas->extent().height()), 199.0);
    EXPECT_EQ(p.Layer(0)->selectedFeatureCount(), 1);
    // A second request only brings the window forward; a rebuild takes its layer away and the
    // window with it.
    p.Page->ShowAttributes();
    EXPECT_EQ(TformKorvalenMapData::Find(&p.Window), form);
    p.Page->ShowMap(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TformKorvalenMapData::Find(&p.Window));

    // An empty layer: no records, no zooming.
    const QString empty = p.Dir.filePath(QStringLiteral("leeg.shp"));
    WriteSquares(empty, {});
    p.Ui.FileAnswers = {empty};
    p.Page->actGISAddLayer->trigger();
    p.Page->Viewer().SetActiveLayer(p.Page->Viewer().LayerNamed(QStringLiteral("leeg")));
    p.Page->ShowAttributes();
    form = TformKorvalenMapData::Find(&p.Window);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->lblNrOfRecords->text(), QStringLiteral("Nr. of records: 0"));
    EXPECT_FALSE(form->btnSearch->isEnabled());
    form->close();

    // Saving: a shapefile in RD New with the layer's fields; KML in degrees; cancel writes nothing.
    p.Page->Viewer().SetActiveLayer(p.Layer(0));
    const QString shp = p.Dir.filePath(QStringLiteral("uit/kaart.SHP"));
    QDir().mkpath(p.Dir.filePath(QStringLiteral("uit")));
    p.Ui.FileAnswers = {shp, p.Dir.filePath(QStringLiteral("uit/kaart.kml")), QString()};
    p.Page->SaveLayerAs();
    auto saved = KorvalenMaps().OpenVector(shp, TVectorOpenOptions{QString(), 0});
    EXPECT_EQ(saved->SourceEpsg(), RdNewEpsg);
    EXPECT_EQ(saved->FeatureCount(), 7);
    EXPECT_GE(saved->FieldIndex(QStringLiteral("eiv")), 0);
    EXPECT_GE(saved->FieldIndex(QStringLiteral("perc_tot")), 0);
    // No vector layer selected: the value layer is saved.
    p.Page->Viewer().SetActiveLayer(nullptr);
    p.Page->SaveLayerAs();
    auto kml = KorvalenMaps().OpenVector(p.Dir.filePath(QStringLiteral("uit/kaart.kml")), TVectorOpenOptions{QString(), 0});
    EXPECT_EQ(kml->SourceEpsg(), 4326);
    TVectorFeature first;
    ASSERT_TRUE(kml->Next(first));
    QgsGeometry g;
    g.fromWkb(first.Wkb);
    EXPECT_NEAR(g.boundingBox().xMinimum(), 5.4, 0.5) << "degrees, not metres";
    const int before = QDir(p.Dir.filePath(QStringLiteral("uit"))).count();
    p.Page->SaveLayerAs();
    EXPECT_EQ(QDir(p.Dir.filePath(QStringLiteral("uit"))).count(), before);
}

TEST(ValueMap, LayerFileNames)
{
    EXPECT_EQ(LayerFileName(QStringLiteral("CO\u2082 (\u00b5mol/l)")), QStringLiteral("CO2 (\u00b5mol_l)"));
    EXPECT_EQ(LayerFileName(QStringLiteral("SO\u2084 (\u00b5mol/l)")), QStringLiteral("SO4 (\u00b5mol_l)"));
    EXPECT_EQ(LayerFileName(QStringLiteral("HCO\u2083 a\\b:c")), QStringLiteral("HCO3 a_b_c"));
}

namespace {

// Every feature of a GIS file as field name (upper case) -> value as text, in file order. Numbers
// in one form whatever type the format reads them as; empty for no value. KML's own Name and
// Description are left out: they are not the layer's fields.
std::vector<std::map<QString, QString>> ReadBack(const QString &path)
{
    TVectorOpenOptions options;
    options.TargetEpsg = 0;
    auto reader = KorvalenMaps().OpenVector(path, options);
    std::vector<std::map<QString, QString>> rows;
    TVectorFeature f;
    while (reader->Next(f)) {
        std::map<QString, QString> row;
        for (int i = 0; i < reader->Fields().size(); ++i) {
            const QString name = reader->Fields()[i].Name.toUpper();
            if (name == QLatin1String("NAME") || name == QLatin1String("DESCRIPTION"))
                continue;
            const QVariant v = f.Attributes.value(i);
            bool number = false;
            const double d = v.toString().toDouble(&number);
            row[name] = v.isNull() ? QString() : number ? QString::number(d, 'g', 12) : v.toString();
        }
        rows.push_back(row);
    }
    return rows;
}

// A code of the given length, distinct by its number.
QString LongCode(int n, int length)
{
    return (QStringLiteral("B$%1-").arg(n) + QString(length, QLatin1Char('x'))).left(length);
}

} // namespace

TEST(ValueMap, EveryPolygonIsInEveryLayerAndEverySavedFileWhateverItsTypeCodes)
{
    TValueMapProject p;
    // Polygon 2: eight types, 43 characters joined; polygon 4: eight of 40 characters, more than
    // a shapefile's text field holds. The polygons after them must be there all the same.
    const QStringList eight = {"10A-a", "10-b", "10-e", "10-h", "11B1b", "11-i", "12A-c", "12B-d"};
    QStringList huge;
    p.State.FMapElements[2].clear();
    p.State.FMapElements[4].clear();
    for (int i = 0; i < 8; ++i) {
        huge << LongCode(i, 40);
        for (const QString &code : {eight[i], huge[i]}) {
            p.State.FVegtypeIndicators[code].ValueAvg.assign(6, 5.0f);
            TMapElement e;
            e.LocType = code;
            e.CoverPerc = 12;
            (code == eight[i] ? p.State.FMapElements[2] : p.State.FMapElements[4]).push_back(e);
        }
    }
    const QString joined = eight.join(QLatin1Char('+'));
    const QString hugeJoined = huge.join(QLatin1Char('+'));
    ASSERT_GT(hugeJoined.size(), 254);

    p.Page->ShowMap(true);
    EXPECT_EQ(p.Ui.Count(QStringLiteral("error")), 0);
    QgsLayerTree *root = p.Page->Viewer().Project()->layerTreeRoot();
    root->findLayer(p.Layer(1))->setItemVisibilityChecked(true);
    root->findLayer(p.Layer(2))->setItemVisibilityChecked(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.Layer(i)->featureCount(), 7) << p.Layer(i)->name().toStdString();
    EXPECT_EQ(Field(p.Layer(0), 2, "VEGTYPE").toString(), joined);
    EXPECT_EQ(Field(p.Layer(0), 4, "VEGTYPE").toString(), hugeJoined);
    EXPECT_DOUBLE_EQ(Field(p.Layer(0), 6, "EIV").toDouble(), 6.0) << "a polygon after them";
    QStringList typeLabels;
    QgsFeatureIterator it = p.Layer(1)->getFeatures();
    QgsFeature f;
    while (it.nextFeature(f))
        typeLabels << f.attribute(0).toString();
    EXPECT_EQ(typeLabels.value(1), joined);
    EXPECT_EQ(typeLabels.value(3), hugeJoined);
    EXPECT_EQ(p.Layer(0)->extent(), p.Layer(1)->extent());

    p.Page->Viewer().SetActiveLayer(p.Layer(0));
    p.Page->ShowAttributes();
    TformKorvalenMapData *form = TformKorvalenMapData::Find(&p.Window);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->lblNrOfRecords->text(), QStringLiteral("Nr. of records: 7"));
    form->close();

    // Saved both ways: every polygon, every field under its own name with its own value; only
    // the shapefile cuts the text it cannot hold, and says so once.
    const QString shp = p.Dir.filePath(QStringLiteral("kaart.shp"));
    const QString kml = p.Dir.filePath(QStringLiteral("kaart.kml"));
    p.Ui.Clear();
    p.Ui.FileAnswers = {shp, kml};
    p.Page->SaveLayerAs();
    p.Page->SaveLayerAs();
    EXPECT_EQ(p.Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"),
                         QStringLiteral("Niet alle teksten passen in de shapefile: teksten van meer dan 254 tekens zijn "
                                        "ingekort, en tekens buiten de Latijnse tekenset zijn als '?' geschreven.")));
    const auto fromShp = ReadBack(shp);
    const auto fromKml = ReadBack(kml);
    ASSERT_EQ(fromShp.size(), 7u);
    ASSERT_EQ(fromKml.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        for (const char *name : {"ELMID", "VEGTYPE", "EIV", "PERC_TOT"}) {
            const QString field = QString::fromLatin1(name);
            ASSERT_EQ(fromKml[i].count(field), 1u) << name;
            ASSERT_EQ(fromShp[i].count(field), 1u) << name;
            const QString expected = field == QLatin1String("VEGTYPE") ? fromKml[i].at(field).left(254)
                                                                       : fromKml[i].at(field);
            EXPECT_EQ(fromShp[i].at(field), expected) << "polygon " << i + 1 << ", " << name;
        }
    }
    EXPECT_EQ(fromKml[0].at(QStringLiteral("EIV")), QStringLiteral("6"));
    EXPECT_EQ(fromKml[0].at(QStringLiteral("PERC_TOT")), QStringLiteral("100"));
    EXPECT_EQ(fromKml[1].at(QStringLiteral("ELMID")), QStringLiteral("2"));
    EXPECT_EQ(fromKml[1].at(QStringLiteral("VEGTYPE")), joined);
    EXPECT_EQ(fromKml[3].at(QStringLiteral("VEGTYPE")), hugeJoined);
    EXPECT_EQ(fromShp[3].at(QStringLiteral("VEGTYPE")), hugeJoined.left(254));

    // The KML keeps the legend's look: polygon 1 filled in the colour of its class (KML writes
    // alpha, blue, green, red), polygon 3 without value unfilled.
    QFile text(kml);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(text.readAll());
    const int first = xml.indexOf(QStringLiteral("<Placemark"));
    const int second = xml.indexOf(QStringLiteral("<Placemark"), first + 1);
    const int third = xml.indexOf(QStringLiteral("<Placemark"), second + 1);
    const int fourth = xml.indexOf(QStringLiteral("<Placemark"), third + 1);
    ASSERT_GT(fourth, 0);
    EXPECT_TRUE(xml.mid(first, second - first).contains(QRegularExpression(QStringLiteral("<PolyStyle>\\s*<color>ffe60000</color>"))))
        << xml.mid(first, second - first).toStdString();
    EXPECT_TRUE(xml.mid(third, fourth - third).contains(QRegularExpression(QStringLiteral("<PolyStyle>\\s*<color>00f0f0f0</color>"))))
        << xml.mid(third, fourth - third).toStdString();
}

TEST(ValueMap, TheChosenFormatDecidesTheFileAndItsExtension)
{
    TValueMapProject p;
    p.Tab = 2; // "GVG (cm t.o.v. maaiveld)": the dialog sees " maaiveld)" as an extension
    p.Page->ShowMap(true);
    ASSERT_EQ(p.Layer(0)->name(), QStringLiteral("GVG (cm t.o.v. maaiveld)"));
    const QString proposed = p.Dir.filePath(QStringLiteral("P - GVG (cm t.o.v. maaiveld)"));
    const QString shapefile = QStringLiteral("Shapefile (*.shp)");
    const QString kml = QStringLiteral("Keyhole Markup Language file (*.kml)");
    const struct
    {
        QString answer;
        QString filter;
        QString written;
    } cases[] = {
        {proposed, shapefile, proposed + QStringLiteral(".shp")},
        {proposed, kml, proposed + QStringLiteral(".kml")},
        // A name with an extension of the two formats says the format itself.
        {p.Dir.filePath(QStringLiteral("eigen.SHP")), kml, p.Dir.filePath(QStringLiteral("eigen.SHP"))},
        {p.Dir.filePath(QStringLiteral("eigen.kml")), shapefile, p.Dir.filePath(QStringLiteral("eigen.kml"))},
    };
    for (const auto &c : cases) {
        p.Ui.Clear();
        p.Ui.FileAnswers = {c.answer};
        p.Ui.FilterAnswers = {c.filter};
        p.Page->SaveLayerAs();
        ASSERT_EQ(p.Ui.Count(QStringLiteral("savefile")), 1);
        const auto asked = std::find_if(p.Ui.Calls.begin(), p.Ui.Calls.end(),
                                        [](const auto &call) { return call.Kind == QLatin1String("savefile"); });
        EXPECT_EQ(asked->Folder, proposed);
        ASSERT_TRUE(QFile::exists(c.written)) << c.written.toStdString();
        TVectorOpenOptions options;
        options.TargetEpsg = 0;
        auto saved = KorvalenMaps().OpenVector(c.written, options);
        EXPECT_EQ(saved->FeatureCount(), 7);
        // The shapefile stays in RD New; KML holds degrees.
        EXPECT_EQ(saved->SourceEpsg(), c.written.endsWith(QLatin1String(".kml")) ? 4326 : RdNewEpsg)
            << c.written.toStdString();
    }
    EXPECT_FALSE(QFile::exists(proposed));
}

TEST(ValueMap, LayerFilePaths)
{
    const struct
    {
        const char *name;
        TLayerFileFormat chosen;
        const char *path;
    } cases[] = {
        {"/p/kaart", TLayerFileFormat::Shapefile, "/p/kaart.shp"},
        {"/p/kaart", TLayerFileFormat::Kml, "/p/kaart.kml"},
        {"/p/P - GVG (cm t.o.v. maaiveld)", TLayerFileFormat::Shapefile, "/p/P - GVG (cm t.o.v. maaiveld).shp"},
        {"/p/kaart.KML", TLayerFileFormat::Shapefile, "/p/kaart.KML"},
        {"/p/kaart.shp", TLayerFileFormat::Kml, "/p/kaart.shp"},
        {"/p/kaart.shp.bak", TLayerFileFormat::Kml, "/p/kaart.shp.bak.kml"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LayerFilePath(QString::fromUtf8(c.name), c.chosen), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(LayerFileFormat(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.path).endsWith(QLatin1String(".kml"), Qt::CaseInsensitive)
                      ? TLayerFileFormat::Kml
                      : TLayerFileFormat::Shapefile)
            << c.path;
    }
}

TEST(ValueMap, PolygonKeys)
{
    const struct
    {
        QVariant value;
        std::optional<int> key;
    } cases[] = {
        {QVariant(), 0},
        {QVariant(QString()), 0},
        {QVariant(QStringLiteral(" 17 ")), 17},
        {QVariant(QStringLiteral("12a")), std::nullopt},
        {QVariant(QStringLiteral("4294967296")), std::nullopt},
        {QVariant(7), 7},
        {QVariant(qlonglong(-5)), -5},
        {QVariant(qlonglong(1) << 32), std::nullopt},
        {QVariant(12.0), 12},
        {QVariant(12.5), std::nullopt},
        {QVariant(2147483647.0), 2147483647},
        {QVariant(2147483648.0), std::nullopt},
        {QVariant(-2147483648.0), std::numeric_limits<int>::min()},
        {QVariant(1e19), std::nullopt},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PolygonKey(c.value), c.key) << c.value.toString().toStdString();
}

// The warning about polygons without a key names the cause: the file has no key field at all,
// or it has one and the keys are empty or 0. It said the file had no field 'ID' or 'ElmID' even
// when the field was there.
TEST(ValueMap, TheKeylessWarningNamesItsCause)
{
    TValueMapProject p;
    const struct
    {
        const char *Name;
        QString Field;
        std::vector<TSquare> Squares;
        QString Warning;
    } cases[] = {
        {"no key field", QStringLiteral("VlakNr"),
         {{QStringLiteral("1"), X0, Y0, 100}, {QStringLiteral("2"), X0 + 150, Y0, 100}},
         QStringLiteral("Het vlakkenbestand bevat geen veld 'ID' of 'ELMID' (2 vlakken zonder sleutel).")},
        {"a key of 0 and an empty one", QStringLiteral("ElmID"),
         {{QStringLiteral("0"), X0, Y0, 100}, {QString(), X0 + 150, Y0, 100}, {QStringLiteral("1"), X0 + 300, Y0, 100}},
         QStringLiteral("Van 2 vlak(ken) is de sleutel leeg of 0; deze vlakken staan zonder sleutel op de kaart. Vlak "
                        "(volgnummer in het vlakkenbestand) en gevonden sleutel: 1 (0), 2 (leeg).")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSquares(p.State.FShapefile, c.Squares, c.Field);
        p.Ui.Clear();
        p.Page->ShowMap(true);
        ASSERT_TRUE(p.Layer(0));
        EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"), c.Warning))
            << (p.Ui.Calls.empty() ? std::string() : p.Ui.Calls.front().Text.toStdString());
    }
}

TEST(ValueMap, KeysNoElementCanHaveAreReportedOnceAndEveryPolygonStays)
{
    TValueMapProject p;
    // A key field of reals, as some mapping programs write it.
    TVectorWriterSetup setup;
    setup.Path = p.State.FShapefile;
    setup.Fields << TVectorField{QStringLiteral("ElmID"), TVectorFieldType::Real, 24, 3};
    const std::vector<double> keys = {1, 2, 1e19, 4, 4294967296.0, 6.5, 5};
    auto writer = KorvalenMaps().CreateVector(setup);
    for (size_t i = 0; i < keys.size(); ++i)
        writer->Add(TVectorFeature{-1, {QVariant(keys[i])}, SquareWkb(X0 + double(i) * 150, Y0, 100), 0});
    writer->Commit();

    p.Page->ShowMap(true);
    QgsVectorLayer *value = p.Layer(0);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->featureCount(), 7);
    EXPECT_DOUBLE_EQ(Field(value, 1, "EIV").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(Field(value, 2, "EIV").toDouble(), 4.0);
    EXPECT_EQ(Field(value, 5, "VEGTYPE").toString(), QStringLiteral("A+X"));
    int withoutKey = 0;
    QgsFeatureIterator it = value->getFeatures();
    QgsFeature f;
    while (it.nextFeature(f))
        if (f.attribute(QStringLiteral("ELMID")).isNull()) {
            ++withoutKey;
            EXPECT_DOUBLE_EQ(f.attribute(QStringLiteral("EIV")).toDouble(), -9999.0);
        }
    EXPECT_EQ(withoutKey, 3);
    ASSERT_EQ(p.Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_TRUE(p.Ui.Has(QStringLiteral("warning"),
                         QStringLiteral("Van 3 vlakken is de sleutel geen geheel getal van -2147483648 tot en met "
                                        "2147483647, zodat er geen kaartelement bij kan horen; deze vlakken staan "
                                        "zonder waarde op de kaart. Vlak (volgnummer in het vlakkenbestand) en sleutel: "
                                        "3 (1e+19), 5 (4294967296), 6 (6.5).")));

    // However many there are, one message, the first ten named.
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("%1 (x)").arg(i);
    EXPECT_TRUE(RefusedKeysWarning(many).endsWith(QStringLiteral("9 (x), 10 (x) en nog 2.")));
    EXPECT_TRUE(RefusedKeysWarning({}).isEmpty());
}
