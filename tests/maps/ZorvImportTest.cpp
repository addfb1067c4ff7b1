// Project format "ZORV-GeoPackage": mapping packages built here (good ones and bad ones, plain
// and zipped, in RD New and in degrees) made into the project's sheets and polygon shapefile, and
// the project dialog leaving nothing behind when a package cannot become a project; a value that
// its column cannot hold named where it stands, in a column the readers use, and passed over in
// one they do not.

#include "MapSourcesFixture.h"
#include "FailureText.h"
#include "GeoPackageSql.h"
#include "../app/LoopbackHttpServer.h"

#include "KorvalenOpenProjectForm.h"
#include "KorvalenZorvDownload.h"
#include "KorvalenZorvImport.h"
#include "KorvalenZorvPackage.h"
#include "MapsFixture.h"
#include "MemorySecretStore.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MapSourcesFixture;
using namespace VegtableFixture;
namespace Z = ZorvPackageBuilder;

namespace {

// Four relevés of two local types (laid out 1, 2, 3, 4; grouped 2, 4 | 1, 3), with two, one,
// no and one national types; species in two strata, a second code of one species in another
// case, an unknown species and an unknown cover code; three polygons, one of 2 hectares.
Z::TPackage GoodPackage()
{
    // Every test below starts from this package and at most spoils one part of it, so a change
    // here moves the expected sheets, areas, remarks and shapefile checks that follow.
    Z::TPackage p;
    // Each polygon is an identification, a WKT geometry in the package's system and a survey date;
    // the three identifications use the forms ParseId reads as 123, 7 and 8, and the two squares
    // of 100 m and 50 m make 10000 and 2500 square metres.
    p.Vlakken = {
        // 200 m x 100 m: 2 hectares.
        {"ElmID-v123", "POLYGON((150000 450000,150200 450000,150200 450100,150000 450100,150000 450000))",
         "2019-05-14T10:30:00"},
        {"ElmID-7", Square(151000, 450000, 100), ""},
        {"elmid-L8", Square(152000, 450000, 50), "2019-06-01T00:00:00"},
    };
    // Relevé and local type; the sheet puts the columns of T1 first, so the relevés come out as 2,
    // 4, 1, 3 rather than in package order.
    p.Opnamen = {{"Opname-1", "T2"}, {"Opname-2", "T1"}, {"Opname-3", "T2"}, {"Opname-4", "T1"}};
    // Relevé 1 has two national codes; the expected sheet shows 20A2 on the ZQ row and 20A1 on the
    // DS row, and relevé 3, with none, leaves both cells empty.
    p.Landelijk = {{"Opname-1", "20A1"}, {"Opname-2", "16B2"}, {"Opname-1", "20A2"}, {"Opname-4", "42A1"}};
    // Relevé, stratum, species code and cover code: relevé 1's two CALVUL strata end in one cell,
    // CALVU2 lands on the same Calluna row, XXXX and 9x give the two remarks, and relevé 4's Erica
    // cell stays empty.
    p.Soorten = {
        {"Opname-1", "kruidlaag", "CALVUL", "3"}, {"Opname-1", "moslaag", "CALVUL", "5"},
        {"Opname-1", "kruidlaag", "ERITET", "1"}, {"Opname-2", "kruidlaag", "CALVU2", "2a"},
        {"Opname-3", "kruidlaag", "XXXX", "1"},   {"Opname-3", "kruidlaag", "MOLCAE", "r"},
        {"Opname-4", "kruidlaag", "ERITET", "9x"},
    };
    // Element id, local type, cover percentage and four texts; the sheet shows the last text under
    // LandTypeNed and the one before it under LandTypeWet.
    p.TypenInVlakken = {
        {"ElmID-v123", "T1", 30, "Droge heide", "20A1", "Genisto-Callunetum", "Heide"},
        {"ElmID-v123", "T2", 70, "Grasland", "16B2", "Arrhenatheretum", "Glanshaver"},
        {"ElmID-7", "T1", 100, "Droge heide", "20A1", "Genisto-Callunetum", "Heide"},
        {"elmid-L8", "T2", 100, "Grasland", "16B2", "Arrhenatheretum", "Glanshaver"},
    };
    return p;
}

// The expected first sheet, its cells joined by '|'; the numbers in the relevé columns are what
// the import makes of the cover codes, not the codes as written in the package.
const QStringList GoodSheet1 = {
    "Releve nr||2|4|1|3",
    "* Loc_type||T1|T1|T2|T2",
    "Landelijke type (ZQ)||16B2|42A1|20A2",
    "Landelijke type (DS)||16B2|42A1|20A1",
    "_KORVALEN2_",
    "Calluna vulgaris||5||9||1001|Struikhei",
    "Erica tetralix||||2||1002|Gewone dophei",
    "Molinia caerulea|||||1|1006|Pijpenstrootje",
};

// Sheet 2, columns 1 to 8, and the areas of column 9.
const QStringList GoodSheet2 = {
    "elmid|Vegetatietype|Bedekking_num|Gemeenschap|Syntaxon|LandTypeNed|LandTypeWet|VeldSituatieDatum",
    "7|T1|100|Droge heide|20A1|Heide|Genisto-Callunetum|",
    "8|T2|100|Grasland|16B2|Glanshaver|Arrhenatheretum|2019/06/01",
    "123|T1|30|Droge heide|20A1|Heide|Genisto-Callunetum|2019/05/14",
    "123|T2|70|Grasland|16B2|Glanshaver|Arrhenatheretum|2019/05/14",
};
// Polygon area times cover, in hectares: element 7 is 1 ha at 100% = 1.0, element 8 is 0.25 ha at
// 100% = 0.25, and element 123 is 2 ha split 30% = 0.6 and 70% = 1.4, in the row order of
// GoodSheet2.
const std::vector<double> GoodAreas = {1.0, 0.25, 0.6, 1.4};

// Row 1, the header, is taken too, so the column names are checked with the data; column 9 is left
// out because its areas are compared with a tolerance instead.
QStringList Columns1To8(const TSheet &sheet)
{
    QStringList rows;
    for (int r = 1; r <= sheet.RowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 8; ++c)
            cells << sheet.CellText(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The polygons of a shapefile: element id -> area in square metres, and the file's system.
struct TShapes
{
    // Keyed by the ELMID attribute as an integer, so two features with the same id would leave one
    // entry; the callers check the count for that reason.
    std::map<qlonglong, double> Areas;
    // Stays 0 until the reader reports the file's system.
    int Epsg = 0;
};
TShapes ReadShapes(const QString &path)
{
    TShapes shapes;
    TVectorOpenOptions options;
    // No target system: the features are read as stored, so the test sees the file's own system
    // and its own area units, as the degrees test below relies on.
    options.TargetEpsg = 0;
    const auto reader = KorvalenMaps().OpenVector(path, options);
    shapes.Epsg = reader->SourceEpsg();
    // The field's position, used to pick the id out of each feature's attribute list.
    const int elmid = reader->FieldIndex(QStringLiteral("ELMID"));
    TVectorFeature feature;
    while (reader->Next(feature))
        shapes.Areas[feature.Attributes.at(elmid).toLongLong()] = feature.Area;
    return shapes;
}

// The checks shared by every test whose package should import cleanly, whatever its form: both
// sheets, the remarks and, after committing, the shapefile.
void ExpectGoodProject(TZorvImport &import, const QString &shapefile)
{
    // Comparing strings rather than lists puts the whole text of both sides into a failure
    // message.
    EXPECT_EQ(Str(Rows(import.Workbook().Sheet(1))), Str(GoodSheet1));
    const TSheet &map = import.Workbook().Sheet(2);
    EXPECT_EQ(Str(map.CellText(1, 9)), "Oppervlakte (ha)");
    EXPECT_EQ(Str(Columns1To8(map)), Str(GoodSheet2));
    // Data rows start at row 2, below the header, so GoodAreas[0] belongs to row 2.
    for (size_t i = 0; i < GoodAreas.size(); ++i)
        EXPECT_NEAR(map.Number(int(i) + 2, 9), GoodAreas[i], 1e-6) << "row " << i + 2;
    // Unknown species come before unknown cover codes, and each appears once.
    EXPECT_EQ(Str(import.Remarks()), Str(QStringList{"Onbekende soort: XXXX", "Onbekende bedekkingscode: 9x"}));

    // The shapefile waits until it is committed; then it holds the element ids in RD New.
    EXPECT_FALSE(QFileInfo::exists(shapefile));
    import.CommitShapefile();
    const TShapes shapes = ReadShapes(shapefile);
    // RD New even when the package holds degrees, because the import transforms the polygons.
    EXPECT_EQ(shapes.Epsg, RdNewEpsg);
    ASSERT_EQ(shapes.Areas.size(), 3u);
    // 200 m by 100 m is 20000 square metres; the half square metre allows for rounding in the
    // geometry.
    EXPECT_NEAR(shapes.Areas.at(123), 20000, 0.5);
    EXPECT_NEAR(shapes.Areas.at(7), 10000, 0.5);
    EXPECT_NEAR(shapes.Areas.at(8), 2500, 0.5);
}

// The project dialog with the package as a new project "Heide" in folder, after Opslaan.
std::unique_ptr<TformKorvalenOpenProject> SavePackageProject(TReferenceDatabase &db, const QString &folder,
                                                             const QString &package)
{
    // The lambda stands in for the projects folder; the trailing slash lets the form append a file
    // name directly.
    auto form = std::make_unique<TformKorvalenOpenProject>(db, [folder] { return folder + QLatin1Char('/'); });
    // Shown first, so the choices set below are not overwritten by the form's start-up values.
    form->FormShow();
    form->radGrpProject->SetItemIndex(2);
    form->edtProjectName->setText(QStringLiteral("Heide"));
    // Either a GeoPackage or a zip file, as the callers pass it.
    form->edtVegTable->setText(package);
    form->cmxLandscape->setCurrentIndex(1);
    // Failures are reported through the project's UI record rather than thrown, so callers inspect
    // the folder, the messages and the form afterwards.
    form->SaveProject();
    return form;
}

} // namespace

TEST(ZorvPackage, IdentificationsGiveTheirNumbersOrSayWhyNot)
{
    using K = TZorvPackage::TIdKind;
    const struct
    {
        const char *Text;
        K Kind;
        // Any other value is the number ParseId must return.
        int Number; // -1: refused
    } cases[] = {
        {"ElmID-v123", K::Element, 123}, {"ElmID-V124", K::Element, 124}, {"elmid-l7", K::Element, 7},
        {"ElmID-L7", K::Element, 7},     {"ElmID-15", K::Element, 15},    {"16", K::Element, 16},
        {"ElmID-x12", K::Element, -1},   {"ElmID-", K::Element, -1},      {"ElmID-v", K::Element, -1},
        {"ElmID-12a", K::Element, -1},
        // A relevé's number from the eighth character on, whatever the seven before it.
        {"Opname-17", K::Releve, 17},    {"opname-5", K::Releve, 5},      {"OPNAME_8", K::Releve, 8},
        {"Releve-42", K::Releve, 42},    {"NL.Opn-17", K::Releve, 17},    {"1234567890", K::Releve, 890},
        {"Opname-17 ", K::Releve, 17},   {"NL.Opname-17", K::Releve, -1}, {"Opname-abc", K::Releve, -1},
        {"Opname-v5", K::Releve, -1},    {"Opname-12a", K::Releve, -1},   {"Opname--5", K::Releve, -1},
        {"Opname-", K::Releve, -1},      {"17", K::Releve, -1},           {"", K::Releve, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        if (c.Number >= 0) {
            EXPECT_EQ(TZorvPackage::ParseId(QString::fromUtf8(c.Text), c.Kind), c.Number);
        } else {
            // Only the part naming what was expected differs between the two kinds; the rest of
            // the message is one template.
            const QString what = c.Kind == K::Element
                                     ? QStringLiteral("een vlak (verwacht: 'ElmID-'")
                                     : QStringLiteral("een opname (verwacht: zeven tekens, zoals 'Opname-',");
            // Failure runs the lambda and returns the text of what it threw, or "<no error>" when
            // it throws nothing.
            EXPECT_EQ(Str(Failure([&] { TZorvPackage::ParseId(QString::fromUtf8(c.Text), c.Kind); })),
                      Str(QStringLiteral("'%1' is geen geldige identificatie van %2 en een nummer).")
                              .arg(QString::fromUtf8(c.Text), what)));
        }
    }
}

TEST(ZorvImport, APackageBecomesBothSheetsAndTheShapefile)
{
    // The import needs the reference database; without it the test is skipped rather than failed.
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    const QString gpkg = project.PathOf(QStringLiteral("kartering.gpkg"));
    // The builder writes the package into the project's temporary folder.
    Z::WriteGeoPackage(gpkg, GoodPackage());
    TZorvImport import(*project.Db);
    const QString workbook = project.PathOf(QStringLiteral("Heide.xlsx"));
    import.Build(gpkg, QString(), workbook);
    // The shapefile takes the workbook's name and folder, with .shp instead of .xlsx.
    EXPECT_EQ(Str(import.Shapefile()), Str(project.PathOf(QStringLiteral("Heide.shp"))));
    ExpectGoodProject(import, import.Shapefile());
    // The reference database is closed again.
    EXPECT_FALSE(project.Db->Connected());
}

// Both relevé queries take the number from the eighth character on: a package whose relevés carry
// another prefix of seven characters gives the same project.
TEST(ZorvImport, RelevesWithAnotherPrefixOfSevenCharacters)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    Z::TPackage package = GoodPackage();
    // 'NL.OPN_' has seven characters, the same as 'Opname-', so every number read from the eighth
    // character on stays the same.
    const auto renamed = [](QString &id) { id.replace(QStringLiteral("Opname-"), QStringLiteral("NL.OPN_")); };
    // The identifications are renamed in all three tables so every species and national record
    // still refers to a relevé by the same number.
    for (auto &opname : package.Opnamen)
        renamed(opname.Identificatie);
    for (auto &landelijk : package.Landelijk)
        renamed(landelijk.Opname);
    for (auto &soort : package.Soorten)
        renamed(soort.Opname);
    const QString gpkg = project.PathOf(QStringLiteral("kartering.gpkg"));
    Z::WriteGeoPackage(gpkg, package);
    TZorvImport import(*project.Db);
    import.Build(gpkg, QString(), project.PathOf(QStringLiteral("P.xlsx")));
    // The shapefile path follows the workbook name P.xlsx.
    ExpectGoodProject(import, project.PathOf(QStringLiteral("P.shp")));
}

TEST(ZorvImport, ZippedPackagesAreUnpackedSafely)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    struct TCase
    {
        const char *Name;
        std::vector<std::pair<QString, bool>> Entries; // name, true: the package, false: a text
        QString File;                                  // the name the package is given
        QString Message;                               // empty: imports as the plain package
    };
    // Accepted layouts first: a package in a subfolder with an upper-case extension, and a zip
    // file named .gpkg, which shows the file is recognised by content, not by its name.
    const TCase cases[] = {
        {"one package", {{"kartering.gpkg", true}}, "kartering.zip", ""},
        {"in a folder, with a readme", {{"pakket/KARTERING.GPKG", true}, {"pakket/lees.txt", false}}, "kartering.zip", ""},
        {"a zip file named .gpkg", {{"kartering.gpkg", true}}, "kartering.gpkg", ""},
        {"an entry above the folder", {{"../kartering.gpkg", true}}, "kartering.zip",
         "Het zip-bestand '%1' bevat de ongeldige naam '../kartering.gpkg' en wordt niet uitgepakt."},
        {"an absolute entry", {{"kartering.gpkg", true}, {"/tmp/x.txt", false}}, "kartering.zip",
         "Het zip-bestand '%1' bevat de ongeldige naam '/tmp/x.txt' en wordt niet uitgepakt."},
        {"two packages", {{"a.gpkg", true}, {"b/a.gpkg", true}}, "kartering.zip",
         "Het zip-bestand '%1' bevat 2 GeoPackages (.gpkg); verwacht wordt er precies één."},
        {"no package", {{"lees.txt", false}}, "kartering.zip",
         "Het zip-bestand '%1' bevat 0 GeoPackages (.gpkg); verwacht wordt er precies één."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh project per case keeps the files of one case from reaching the next.
        TMapProject project;
        const QString gpkg = project.PathOf(QStringLiteral("bron.gpkg"));
        Z::WriteGeoPackage(gpkg, GoodPackage());
        std::vector<std::pair<QString, QByteArray>> entries;
        for (const auto &[name, isPackage] : c.Entries)
            entries.emplace_back(name, isPackage ? Z::FileBytes(gpkg) : QByteArray("Lees mij.\n"));
        const QString zip = project.PathOf(c.File);
        WriteZipEntries(zip, entries);
        TZorvImport import(*project.Db);
        const QString message = Failure([&] { import.Build(zip, QString(), project.PathOf(QStringLiteral("P.xlsx"))); });
        if (c.Message.isEmpty()) {
            EXPECT_EQ(Str(message), "<no error>");
            ExpectGoodProject(import, project.PathOf(QStringLiteral("P.shp")));
            // The package is unpacked into a temporary folder that goes with it.
            QString unpacked;
            {
                // Opening the zip unpacks it into a temporary folder that lives as long as this
                // object; the inner scope ends it before the folder is checked.
                const TZorvPackage package(zip);
                unpacked = QFileInfo(package.GeoPackage()).absolutePath();
                EXPECT_NE(Str(unpacked), Str(QFileInfo(zip).absolutePath()));
                EXPECT_TRUE(QFileInfo(package.GeoPackage()).isFile());
            }
            // The unpacked folder is removed with the package object.
            EXPECT_FALSE(QFileInfo::exists(unpacked));
        } else {
            // The message shows the path with the platform's separators.
            EXPECT_EQ(Str(message), Str(c.Message.arg(QDir::toNativeSeparators(zip))));
        }
    }
    // A package inside the zip file that GDAL cannot open: the message names the user's zip file,
    // not the copy unpacked into a temporary folder.
    for (const QByteArray &bytes : {QByteArray("Geen GeoPackage.\n"), QByteArray("SQLite format 3\0kapot", 22)}) {
        TMapProject project;
        const QString zip = project.PathOf(QStringLiteral("kartering.zip"));
        WriteZipEntries(zip, {{QStringLiteral("kartering.gpkg"), bytes}});
        TZorvImport import(*project.Db);
        const QString message = Failure([&] { import.Build(zip, QString(), project.PathOf(QStringLiteral("P.xlsx"))); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Het GIS-bestand '%1' kan niet worden geopend").arg(QDir::toNativeSeparators(zip))))
            << Str(message);
        // Neither name of the unpacked copy may leak into the message.
        EXPECT_FALSE(message.contains(QLatin1String("package.gpkg"))) << Str(message);
        EXPECT_FALSE(message.contains(QLatin1String("korvalen-"))) << Str(message);
    }

    // Neither SQLite nor zip, or a zip file that is broken.
    TMapProject project;
    const QString text = project.PathOf(QStringLiteral("tekst.gpkg"));
    WriteBytes(text, "Geen GeoPackage.\n");
    const QString broken = project.PathOf(QStringLiteral("kapot.zip"));
    // The zip signature followed by nothing: recognised as a zip file, then refused as unreadable,
    // with a message of its own.
    WriteBytes(broken, "PK\x03\x04 en verder niets");
    TZorvImport import(*project.Db);
    // A file that is neither SQLite nor zip is refused without reading, whatever its extension.
    EXPECT_EQ(Str(Failure([&] { import.Build(text, QString(), project.PathOf(QStringLiteral("P.xlsx"))); })),
              Str(QStringLiteral("'%1' is geen GeoPackage en geen zip-bestand met een GeoPackage.").arg(QDir::toNativeSeparators(text))));
    EXPECT_EQ(Str(Failure([&] { import.Build(broken, QString(), project.PathOf(QStringLiteral("P.xlsx"))); })),
              Str(QStringLiteral("'%1' is geen leesbaar zip-bestand.").arg(QDir::toNativeSeparators(broken))));
}

TEST(ZorvImport, PolygonsInAnotherSystemAreTransformedAndMeasuredInRdNew)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    Z::TPackage package = GoodPackage();
    package.Epsg = 4326;
    const QString gpkg = project.PathOf(QStringLiteral("graden.gpkg"));
    Z::WriteGeoPackage(gpkg, package);
    // The package really holds degrees.
    {
        TVectorOpenOptions options;
        // A GeoPackage holds several layers, so the polygon layer is named; the shapefile reader
        // above needs no layer.
        options.Layer = QStringLiteral("VegetatieVlak");
        options.TargetEpsg = 0;
        const auto reader = KorvalenMaps().OpenVector(gpkg, options);
        EXPECT_EQ(reader->SourceEpsg(), 4326);
        TVectorFeature feature;
        ASSERT_TRUE(reader->Next(feature));
        // In square degrees a 2-hectare polygon is far below 1, which proves the coordinates are
        // not in metres.
        EXPECT_LT(feature.Area, 1.0);
    }
    TZorvImport import(*project.Db);
    import.Build(gpkg, QString(), project.PathOf(QStringLiteral("P.xlsx")));
    // The same areas as from RD New coordinates show the polygons are transformed before they are
    // measured.
    ExpectGoodProject(import, project.PathOf(QStringLiteral("P.shp")));
}

TEST(ZorvImport, PackagesThatCannotBecomeAProjectSayWhy)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    struct TCase
    {
        const char *Name;
        std::function<void(Z::TPackage &)> Spoil;
        // Messages without %1 need no package path.
        QString Message; // %1: the package
    };
    const TCase cases[] = {
        {"no package table", [](Z::TPackage &p) { p.WithKarteringPackage = false; },
         "Het aangeboden bestand is geen ZORV-GeoPackage. De tabel 'VegetatieKarteringPackage' ontbreekt!"},
        {"no polygon layer", [](Z::TPackage &p) { p.WithVlakLayer = false; },
         "Het aangeboden bestand is geen ZORV-GeoPackage. De tabel 'VegetatieVlak' ontbreekt!"},
        {"no coordinate system", [](Z::TPackage &p) { p.Epsg = 0; },
         "De laag 'VegetatieVlak' van '%1' heeft geen coördinatenstelsel."},
        {"a polygon without element id", [](Z::TPackage &p) { p.Vlakken[1].Identificatie = "ElmID-x7"; },
         "'ElmID-x7' is geen geldige identificatie van een vlak (verwacht: 'ElmID-' en een nummer)."},
        {"two polygons with one id", [](Z::TPackage &p) { p.Vlakken[1].Identificatie = "ElmID-V123"; },
         "De vlakken 'ElmID-v123' en 'ElmID-V123' hebben hetzelfde elementnummer 123."},
        {"a relevé without number", [](Z::TPackage &p) { p.Opnamen[2].Identificatie = "Opname-abc"; },
         "'Opname-abc' is geen geldige identificatie van een opname (verwacht: zeven tekens, zoals 'Opname-', en een "
         "nummer)."},
        {"a species record of a relevé without number",
         [](Z::TPackage &p) { p.Soorten[2].Opname = "NL.Opname-1"; },
         "'NL.Opname-1' is geen geldige identificatie van een opname (verwacht: zeven tekens, zoals 'Opname-', en een "
         "nummer)."},
        {"two relevés with one number", [](Z::TPackage &p) { p.Opnamen[2].Identificatie = "Releve-1"; },
         "De opnamen 'Opname-1' en 'Releve-1' hebben hetzelfde opnamenummer 1."},
        {"no relevés", [](Z::TPackage &p) { p.Opnamen.clear(); p.Landelijk.clear(); },
         "Het ZORV-GeoPackage '%1' bevat geen vegetatieopnamen."},
        {"no species records", [](Z::TPackage &p) { p.Soorten.clear(); },
         "Het ZORV-GeoPackage '%1' bevat geen soortwaarnemingen."},
        {"no known species", [](Z::TPackage &p) { p.Soorten = {{"Opname-1", "kruidlaag", "ONBEK", "1"}}; },
         "Geen enkele soort van het ZORV-GeoPackage '%1' komt voor in de KORVALEN-database (zie Opmerkingen)."},
        {"species of a relevé that is not there", [](Z::TPackage &p) { p.Soorten.push_back({"Opname-9", "", "CALVUL", "1"}); },
         "Het ZORV-GeoPackage '%1' heeft soortwaarnemingen van opname 9, die niet in de tabel VegetatieOpname staat."},
        {"no vegetation types of polygons", [](Z::TPackage &p) { p.TypenInVlakken.clear(); },
         "Het ZORV-GeoPackage '%1' bevat geen vegetatietypen van vlakken."},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TMapProject project;
        Z::TPackage package = GoodPackage();
        c.Spoil(package);
        const QString gpkg = project.PathOf(QStringLiteral("kartering.gpkg"));
        Z::WriteGeoPackage(gpkg, package);
        const QString folder = project.PathOf(QStringLiteral("Projecten"));
        // The workbook goes into a folder that exists, so only the package can cause the failure.
        QDir().mkpath(folder);
        TZorvImport import(*project.Db);
        EXPECT_EQ(Str(Failure([&] { import.Build(gpkg, QString(), QDir(folder).filePath(QStringLiteral("P.xlsx"))); })),
                  Str(QString(c.Message).replace(QLatin1String("%1"), QDir::toNativeSeparators(gpkg))));
    }
}

TEST(ZorvImport, AShapefileThatCannotBePutInPlaceTakesTheWorkbookAndProjectFileBack)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    const QString gpkg = project.PathOf(QStringLiteral("kartering.gpkg"));
    Z::WriteGeoPackage(gpkg, GoodPackage());
    const QString folder = project.PathOf(QStringLiteral("Projecten"));
    // A folder where the shapefile should go: the workbook is saved, then the shapefile fails.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Heide.shp")));
    // The form is returned by pointer and then used by reference, so its state can be inspected
    // after Opslaan.
    auto saved = SavePackageProject(*project.Db, folder, gpkg);
    TformKorvalenOpenProject &form = *saved;
    // Exactly one error is shown to the user.
    EXPECT_EQ(project.Ui.Count(QStringLiteral("error")), 1);
    // Only the blocking folder is left: the workbook and the project file written before the
    // shapefile failed are removed again.
    EXPECT_EQ(Str(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
              Str(QStringList{"Heide.shp"}));
    // No project is set, and the form still reports unsaved changes, so the user can try again.
    EXPECT_TRUE(form.KorvalenVegTable.isEmpty());
    EXPECT_TRUE(form.Changed());
}

TEST(ZorvImport, TheDialogSavesAllOrNothing)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    for (bool good : {true, false}) {
        SCOPED_TRACE(good ? "a good package" : "a package without polygon layer");
        TMapProject project;
        Z::TPackage package = GoodPackage();
        package.WithVlakLayer = good;
        const QString gpkg = project.PathOf(QStringLiteral("kartering.gpkg"));
        Z::WriteGeoPackage(gpkg, package);
        const QString folder = project.PathOf(QStringLiteral("Projecten"));
        QDir().mkpath(folder);
        auto saved = SavePackageProject(*project.Db, folder, gpkg);
        TformKorvalenOpenProject &form = *saved;
        // Files only, hidden ones included and sorted by name, so the list compares as one string.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (!good) {
            EXPECT_TRUE(files.isEmpty()) << files.join(", ").toStdString();
            EXPECT_TRUE(project.Ui.Has(QStringLiteral("error"),
                                       QStringLiteral("Het aangeboden bestand is geen ZORV-GeoPackage. De tabel "
                                                      "'VegetatieVlak' ontbreekt!")));
            EXPECT_TRUE(form.Changed());
            continue;
        }
        // Four parts of the shapefile, the project file and the workbook.
        EXPECT_EQ(Str(files), Str(QStringList{"Heide.dbf", "Heide.korvalen", "Heide.prj", "Heide.shp", "Heide.shx",
                                              "Heide.xlsx"}));
        // The remarks wait on their page, in one column; the dialog stays on its first page.
        EXPECT_EQ(Str(form.Opmerkingen().Cells(0, 1)), "Onbekende soort: XXXX");
        EXPECT_EQ(form.PageControl->currentWidget(), form.tabInstellingen);

        // Executing the dialog sets Execute and the shapefile path, which the project opening
        // below needs.
        form.actExecuteExecute();
        ASSERT_TRUE(form.Execute);
        EXPECT_EQ(Str(form.Shapefile), Str(QDir(folder).filePath(QStringLiteral("Heide.shp"))));

        // The project opens with its map elements.
        project.State.FShapefile = form.Shapefile;
        project.Open(form.KorvalenVegTable);
        EXPECT_TRUE(project.Errors().empty()) << Str(project.Errors().front());
        // One plot per relevé in the package.
        EXPECT_EQ(project.State.FPlots, 4u);
        EXPECT_EQ(Str(project.State.FKeyField), "elmid");
        ASSERT_EQ(project.State.FMapElements.count(123), 1u);
        // Element 123 has two local types, T1 and T2; the first has 2 ha times 30% = 0.6 ha.
        EXPECT_EQ(project.State.FMapElements.at(123).size(), 2u);
        EXPECT_NEAR(project.State.FMapElements.at(123)[0].Area, 0.6, 1e-6);
    }
}

namespace {

// The package's rows (counted from 1, as the file's feature ids): polygons 1 "ElmID-v123",
// 2 "ElmID-7" and 3 "elmid-L8"; types in polygons 1 and 2 of polygon 123, 3 of 7, 4 of 8.
const QString TypesLayer = QStringLiteral("VegetatieTypeLokaalMetBedekkingVlak");

QString Damaged(const QString &package, const QString &where)
{
    // The package path is shown with the platform's separators, as in the messages the import
    // itself gives.
    return QStringLiteral("Het GeoPackage '%1' is beschadigd: %2").arg(QDir::toNativeSeparators(package), where);
}

// The package with the statements run on it.
void WriteSpoiledPackage(const QString &path, const QStringList &statements)
{
    // The statements run on the finished file rather than through the builder, so values can be
    // stored that their columns' declared types do not allow; SQLite accepts them.
    ZorvPackageBuilder::WriteGeoPackage(path, GoodPackage());
    RunGeoPackageSql(path, statements);
}

} // namespace

// A value that its column cannot hold, in a column a reader uses, stops the reader naming the
// layer, the row, the column and the value; GDAL itself reads "2x" as 2, 4294967366 as 70, a
// binary code as its bytes and a date that is no date as none (with a warning once per file).
TEST(ZorvPackage, AValueItsColumnCannotHoldIsNamedWhereItStands)
{
    TMapsFixture maps;
    QTemporaryDir dir;
    // Each reader is called only for its failure; its result is thrown away.
    const auto polygonTypes = [](const TZorvPackage &p) { p.PolygonTypes(); };
    const auto species = [](const TZorvPackage &p) { p.SpeciesRecords(); };
    const auto releves = [](const TZorvPackage &p) { p.Releves(); };
    // The value goes into the SQL as it stands: quoted, it is stored as text, otherwise as a
    // number.
    const auto covers = [](const char *value, int row) {
        return QStringLiteral("UPDATE %1 SET bedekkingsPercentage = %2 WHERE fid = %3")
            .arg(TypesLayer, QString::fromUtf8(value))
            .arg(row);
    };
    // The tail shared by every date message.
    const QString noDateTime = QStringLiteral("dat is geen datum en tijd in de vorm jjjj-mm-ddTuu:mm:ss.");
    const struct
    {
        const char *Name;
        QString Sql;
        std::function<void(const TZorvPackage &)> Read;
        QString Where;
    } cases[] = {
        {"a text in the integer cover", covers("'veel'", 2), polygonTypes,
         "in rij 2 van de laag 'VegetatieTypeLokaalMetBedekkingVlak' staat in kolom 'bedekkingsPercentage' de tekst "
         "'veel'; dat is geen geheel getal."},
        {"a number with a letter", covers("'2x'", 4), polygonTypes,
         "in rij 4 van de laag 'VegetatieTypeLokaalMetBedekkingVlak' staat in kolom 'bedekkingsPercentage' de tekst "
         "'2x'; dat is geen geheel getal."},
        {"a real in the integer cover", covers("70.5", 2), polygonTypes,
         "in rij 2 van de laag 'VegetatieTypeLokaalMetBedekkingVlak' staat in kolom 'bedekkingsPercentage' het getal "
         "70.5; dat is geen geheel getal."},
        {"an integer beyond the column's type", covers("4294967366", 2), polygonTypes,
         "in rij 2 van de laag 'VegetatieTypeLokaalMetBedekkingVlak' staat in kolom 'bedekkingsPercentage' het getal "
         "4294967366; dat is geen geheel getal van -2147483648 tot 2147483647 (kolomtype MEDIUMINT)."},
        {"a survey date that is no date", "UPDATE VegetatieVlak SET veldSituatieDatum = 'gisteren' WHERE fid = 3",
         polygonTypes,
         "in rij 3 van de laag 'VegetatieVlak' staat in kolom 'veldSituatieDatum' de tekst 'gisteren'; " + noDateTime},
        {"a day that does not exist",
         "UPDATE VegetatieVlak SET veldSituatieDatum = '2019-02-30T10:00:00.000Z' WHERE fid = 1", polygonTypes,
         "in rij 1 van de laag 'VegetatieVlak' staat in kolom 'veldSituatieDatum' de tekst "
         "'2019-02-30T10:00:00.000Z'; " + noDateTime},
        {"a date as a number", "UPDATE VegetatieVlak SET veldSituatieDatum = 20190514 WHERE fid = 1", polygonTypes,
         "in rij 1 van de laag 'VegetatieVlak' staat in kolom 'veldSituatieDatum' het getal 20190514; " + noDateTime},
        {"a binary species code", "UPDATE VegetatieOpnameSoort SET soortCode = x'43414c' WHERE fid = 3", species,
         "in rij 3 van de laag 'VegetatieOpnameSoort' staat in kolom 'soortCode' een binaire waarde van 3 bytes; dat "
         "is geen tekst."},
        {"a binary national type", "UPDATE VegetatieTypeLandelijk SET vegetatieTypeLandelijkSyntaxonCode = x'3230' "
                                   "WHERE fid = 2",
         releves,
         "in rij 2 van de laag 'VegetatieTypeLandelijk' staat in kolom 'vegetatieTypeLandelijkSyntaxonCode' een "
         "binaire waarde van 2 bytes; dat is geen tekst."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString gpkg = dir.filePath(QStringLiteral("kartering.gpkg"));
        // Each case writes the package again at the same path, starting from the good package.
        WriteSpoiledPackage(gpkg, {c.Sql});
        // Opening succeeds; only the reader that uses the damaged column fails.
        const TZorvPackage package(gpkg);
        EXPECT_EQ(Str(Failure([&] { c.Read(package); })), Str(Damaged(gpkg, c.Where)));
    }

    // Zipped, as the mapping service delivers it: the message names the zip file.
    const QString gpkg = dir.filePath(QStringLiteral("bron.gpkg"));
    // Row 4 is the second type of element 123.
    WriteSpoiledPackage(gpkg, {covers("'2x'", 4)});
    const QString zip = dir.filePath(QStringLiteral("kartering.zip"));
    WriteZipEntries(zip, {{QStringLiteral("kartering.gpkg"), ZorvPackageBuilder::FileBytes(gpkg)}});
    // Opening the zip unpacks it, yet the message below names the zip rather than the unpacked
    // copy.
    const TZorvPackage package(zip);
    EXPECT_EQ(Str(Failure([&] { package.PolygonTypes(); })),
              Str(Damaged(zip, QStringLiteral("in rij 4 van de laag 'VegetatieTypeLokaalMetBedekkingVlak' staat in "
                                              "kolom 'bedekkingsPercentage' de tekst '2x'; dat is geen geheel getal."))));
}

// What no reader of the package uses is no reason to refuse it or to warn: columns of the
// package's own (a date that is no date among them, which GDAL warns about as it reads the
// polygons) and the species records' stratum. Dates as other writers write them read as the
// same days.
TEST(ZorvImport, ColumnsNoReaderUsesAndOtherWritersDatesReadAsBefore)
{
    // Each statement spoils a column that no reader uses, except the last two, which write dates
    // in forms other writers use.
    const QStringList spoil = {
        QStringLiteral("ALTER TABLE VegetatieVlak ADD COLUMN beginGeldigheid DATE"),
        QStringLiteral("UPDATE VegetatieVlak SET beginGeldigheid = 'gisteren'"),
        QStringLiteral("ALTER TABLE VegetatieOpname ADD COLUMN versie MEDIUMINT"),
        QStringLiteral("UPDATE VegetatieOpname SET versie = '2x'"),
        QStringLiteral("UPDATE VegetatieOpnameSoort SET vegetatieStratumCode = x'00ff'"),
        QStringLiteral("ALTER TABLE %1 ADD COLUMN zekerheid REAL").arg(TypesLayer),
        QStringLiteral("UPDATE %1 SET zekerheid = 'hoog'").arg(TypesLayer),
        // A date alone, and SQLite's own form of a date and time.
        QStringLiteral("UPDATE VegetatieVlak SET veldSituatieDatum = '2019-05-14' WHERE fid = 1"),
        QStringLiteral("UPDATE VegetatieVlak SET veldSituatieDatum = '2019-06-01 08:15:00' WHERE fid = 3"),
    };
    {
        TMapsFixture maps;
        QTemporaryDir dir;
        const QString gpkg = dir.filePath(QStringLiteral("kartering.gpkg"));
        WriteSpoiledPackage(gpkg, spoil);
        const TZorvPackage package(gpkg);
        QStringList dates;
        for (const TZorvPolygonType &type : package.PolygonTypes())
            dates << QStringLiteral("%1 %2 %3").arg(type.ElementId).arg(type.Cover).arg(type.SurveyDate);
        // Sorted by element id; element 7 has no date, and both date forms read as the same days
        // as before.
        EXPECT_EQ(Str(dates), Str(QStringList{"7 100 ", "8 100 2019/06/01", "123 30 2019/05/14", "123 70 2019/05/14"}));
        // The binary stratum does not stop any of the seven species records.
        EXPECT_EQ(package.SpeciesRecords().size(), 7u);
        EXPECT_EQ(package.Releves().size(), 5u);
    }

    // The reader checks above run without the reference database; only the import below needs it.
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    const QString gpkg = project.PathOf(QStringLiteral("kartering.gpkg"));
    WriteSpoiledPackage(gpkg, spoil);
    TZorvImport import(*project.Db);
    import.Build(gpkg, QString(), project.PathOf(QStringLiteral("P.xlsx")));
    ExpectGoodProject(import, project.PathOf(QStringLiteral("P.shp")));
    // No warning reaches the user, although GDAL warns about 'gisteren' as it reads the polygons.
    EXPECT_EQ(project.Ui.Count(QStringLiteral("warning")) + project.Ui.Count(QStringLiteral("error")), 0);
}

// A package downloaded from the mapping service and made a project at once: a damaged value
// stops the project dialog's Opslaan with the message naming the downloaded zip file, and
// nothing is left in the projects folder.
TEST(ZorvImport, ADownloadedPackageWithADamagedValueIsNamedAndLeavesNothing)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TMapProject project;
    // Credentials go to an in-memory store instead of the system's.
    TMemorySecretStore secrets;
    TLoopbackHttpServer server;
    ASSERT_TRUE(server.Listening());
    const QString base = QStringLiteral("zorv/v1/");
    // Each route answers with a fixed body; the login gets the token "t".
    server.Ok(base + QStringLiteral("token-auth?format=json"), R"({"token":"t"})");
    // One search result; its id_lokaal_id and id_versie make the download path DR-04/3 below, and
    // its naam gives the file name Dwingelderveld.zip.
    server.Ok(base + QStringLiteral("vegetatiekarteringpackage/search?geom=true&point=true&limit=inf"),
              R"json({"limit": 0, "count": 1, "offset": 0, "success": true, "results": [
                  {"bronhouder": "Provincie Drenthe", "id": 1, "id_lokaal_id": "DR-04", "id_versie": 3,
                   "kwaliteit": "goed", "naam": "Dwingelderveld", "point": "POINT (226000 539000)"}]})json");
    const QString gpkg = project.PathOf(QStringLiteral("bron.gpkg"));
    // Row 4 is the second type of element 123, the same damage as in the reader test above.
    WriteSpoiledPackage(gpkg, {QStringLiteral("UPDATE %1 SET bedekkingsPercentage = '2x' WHERE fid = 4").arg(TypesLayer)});
    const QString served = project.PathOf(QStringLiteral("served.zip"));
    WriteZipEntries(served, {{QStringLiteral("kartering.gpkg"), ZorvPackageBuilder::FileBytes(gpkg)}});
    // The service delivers the package zipped, as the real service does.
    server.Ok(base + QStringLiteral("vegetatiekarteringpackage/gpkg/DR-04/3"), ZorvPackageBuilder::FileBytes(served));
    {
        auto settings = OpenSettings();
        // Old ZORV settings are removed so only the loopback address is used; the block releases
        // the settings before the download reads them.
        settings->remove(QStringLiteral("ZORV"));
        settings->setValue(QStringLiteral("ZORV/Adres"), server.Url(base));
    }

    const QString downloads = project.PathOf(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    TZorvDownload work{TZorvDownloadHost()};
    ASSERT_TRUE(work.LoginAndSearch(QStringLiteral("jan"), QStringLiteral("geheim")));
    // The answer to the folder question that the download asks.
    project.Ui.FolderAnswers.push_back(downloads);
    ASSERT_TRUE(work.DownloadPackage(0));
    const QString zip = QDir(downloads).filePath(QStringLiteral("Dwingelderveld.zip"));
    ASSERT_EQ(Str(work.Download()), Str(zip));

    const QString folder = project.PathOf(QStringLiteral("Projecten"));
    QDir().mkpath(folder);
    // Cleared so that only messages from Opslaan are checked.
    project.Ui.Clear();
    auto saved = SavePackageProject(*project.Db, folder, zip);
    EXPECT_TRUE(project.Ui.Has(QStringLiteral("error"),
                               Damaged(zip, QStringLiteral("in rij 4 van de laag 'VegetatieTypeLokaalMetBedekkingVlak' "
                                                           "staat in kolom 'bedekkingsPercentage' de tekst '2x'; dat "
                                                           "is geen geheel getal."))))
        << (project.Ui.Calls.empty() ? std::string("no message") : Str(project.Ui.Calls.back().Text));
    // Nothing is left in the projects folder: no workbook, project file or shapefile.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(saved->Changed());
    // Removed again so later tests do not use the loopback address.
    OpenSettings()->remove(QStringLiteral("ZORV"));
}
