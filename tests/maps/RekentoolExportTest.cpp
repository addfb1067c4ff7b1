// The QVX-tool exports on projects with a map opened as the window opens them: the shapefile
// (fields, values, texts, dates, the zip) and the GeoPackage filled from a template (rounding,
// identificatie, the template's defaults and coordinate system, and what happens to the
// template folder and the chosen file when things go wrong, a template whose rows hold values
// their fields cannot included).

#include "../app/LoopbackHttpServer.h"
#include "GeoPackageSql.h"
#include "KorvalenQvxTemplate.h"
#include "KorvalenRekentoolExport.h"
#include "MapProjectFixture.h"
#include "MapsFixture.h"
#include "NumberFormat.h"
#include "QvxTemplateBuilder.h"
#include "SettingsStore.h"
#include "FailureText.h"
#include "ShapefileDamage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <array>
#include <cmath>

using namespace MapProjectFixture;
using MapsFixture::TSquare;

namespace {

const float M = float(MissingValue);

class TRekentool : public ::testing::Test
{
public:
    void SetUp() override
    {
        AppDir = Dir.filePath(QStringLiteral("program"));
        ProjectsDir = Dir.filePath(QStringLiteral("projecten"));
        QDir().mkpath(AppDir);
        QDir().mkpath(ProjectsDir);
        // No test goes out to the maker's site: an address nobody answers unless a test serves it.
        OpenSettings()->setValue(QStringLiteral("Algemeen/QvxTemplateUrl"), Server.Url(QStringLiteral("qvx.zip")));
    }
    void TearDown() override { OpenSettings()->remove(QStringLiteral("Algemeen/QvxTemplateUrl")); }

    // The project as the window opens it: the site factors with every one shown, sheets 1 and 2.
    void Open(const QString &projectFile, int landscape = 1)
    {
        TKorvalenProjectFile definition;
        definition.Read(projectFile);
        State.FEcoParams.Load(TEcoSystem::esTerrestrisch);
        State.FParamCount = State.FEcoParams.Count();
        State.SetDefaultParameters();
        for (int i = 0; i < State.FEcoParams.ItemCount(); ++i)
            State.FEcoParams[i].Selected = true;
        State.FLandscapeIdx = landscape;
        State.FShapefile = definition.PolygonShapefile(projectFile);
        State.FKorvalenVegTable = TKorvalenProjectFile::WorkbookPath(projectFile);
        State.LoadProjectTable(State.FKorvalenVegTable);
        ASSERT_EQ(Ui.Count(QStringLiteral("error")), 0);
        Ui.Clear();
    }
    void OpenMap(const std::vector<TElementRow> &rows, const std::vector<TSquare> &squares = DefaultSquares(),
                 int landscape = 1)
    {
        Open(MakeMapProject(ProjectsDir, QStringLiteral("kaart"), rows, squares), landscape);
    }

    // Record 3 of the project's polygon file gets a point count its record cannot hold.
    void DamageMap()
    {
        const QString map = QDir(ProjectsDir).filePath(QStringLiteral("kaart"));
        auto set = ShapefileDamage::TShapefileBytes::Load(map);
        set.SetPoints(2, [](int, int points) { return points + 1; });
        set.Write(map);
    }

    void Values(const QString &type, const std::array<float, 6> &values)
    {
        State.FVegtypeIndicators[type].ValueAvg.assign(values.begin(), values.end());
    }

    TExportContext Context() const
    {
        TExportContext context;
        context.ApplicationPath = AppDir + QLatin1Char('/');
        context.Project = QStringLiteral("kaart");
        context.SaveFolder = ProjectsDir + QLatin1Char('/');
        return context;
    }

    // The shapefile export with the file and the zip answer given.
    QString ExportShapefile(const QString &file, bool zip = false)
    {
        Ui.FileAnswers = {file};
        Ui.YesNoAnswers = {zip};
        return TKorvalenRekentoolExport(State, Context()).ExportRekentoolShapefile();
    }
    QString ExportGeoPackage(const QString &file)
    {
        Ui.FileAnswers = {file};
        return TKorvalenRekentoolExport(State, Context()).ExportRekentoolGeoPackage();
    }

    // Every feature of a GIS file as field name -> value, in file order.
    static std::vector<QVariantMap> Records(const QString &path, const QString &layer = QString())
    {
        TVectorOpenOptions options;
        options.Layer = layer;
        auto reader = KorvalenMaps().OpenVector(path, options);
        std::vector<QVariantMap> records;
        TVectorFeature f;
        while (reader->Next(f)) {
            QVariantMap record;
            for (int i = 0; i < reader->Fields().size(); ++i)
                record[reader->Fields()[i].Name] = f.Attributes[i];
            record[QStringLiteral("@area")] = f.Area;
            records.push_back(record);
        }
        return records;
    }
    QString Template(const QString &name = QStringLiteral("QVX_Import_Template.gpkg")) const
    {
        return QDir(ProjectsDir).filePath(QStringLiteral("QVX/") + name);
    }
    void PutTemplate(const QString &path, const QvxTemplateBuilder::TTemplateSetup &setup = QvxTemplateBuilder::TTemplateSetup())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QvxTemplateBuilder::Build(path, setup);
    }

    TMapsFixture Maps;
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    TLoopbackHttpServer Server;
    QTemporaryDir Dir;
    QString AppDir, ProjectsDir;
    TProjectState State;
};

// --- shapefile ------------------------------------------------------------------------------------

TEST_F(TRekentool, ShapefileValuesAreCoverWeightedMeansWithZeroAsAValue)
{
    // 1: A 60 % + B 40 %; 2: A + a type without values; 3: two types whose groundwater levels
    // cancel out, without pH; 4: only a type without values; 5 has no elements; -3 has elements
    // under a key that is no polygon key.
    OpenMap({{"1", "A", 60}, {"1", "B", 40}, {"2", "A", 60}, {"2", "N", 40}, {"3", "G1", 50}, {"3", "G2", 50},
             {"4", "N", 100}, {"-3", "A", 100}},
            {{"1", 150000, 450000},
             {"2", 150200, 450000},
             {"3", 150400, 450000},
             {"4", 150600, 450000},
             {"5", 150800, 450000},
             {"-3", 151000, 450000},
             {"", 151200, 450000}});
    Values("A", {5.0f, 3.0f, 40, 70, 1.0f, 1.0f});
    Values("B", {6.0f, 4.0f, 60, 90, 2.0f, 2.0f});
    Values("G1", {M, M, -20, -20, M, M});
    Values("G2", {M, M, 20, 20, M, M});
    State.FEcoParams[5].Selected = false; // kwel not shown: -9999 everywhere

    const QString file = ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("uit.shp")));
    ASSERT_FALSE(file.isEmpty());
    const auto records = Records(file);
    ASSERT_EQ(records.size(), 4u) << "keys 5, -3 and the empty key are left out";
    struct TCase
    {
        qlonglong Id;
        std::array<double, 6> Expected;
    };
    const std::vector<TCase> cases = {
        {1, {5.4, 3.4, 48, 78, 1.4, -9999}},
        {2, {5.0, 3.0, 40, 70, 1.0, -9999}}, // the type without value weighs nothing
        {3, {-9999, -9999, 0, 0, -9999, -9999}},
        {4, {-9999, -9999, -9999, -9999, -9999, -9999}},
    };
    const QStringList fields = {"ph", "trof", "gvg", "glg", "zout", "kwel"};
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(records[i].value("ID").toLongLong(), cases[i].Id);
        for (int f = 0; f < 6; ++f)
            EXPECT_NEAR(records[i].value(fields[f]).toDouble(), cases[i].Expected[size_t(f)], 1e-9)
                << "polygon " << cases[i].Id << " " << fields[f].toStdString();
        EXPECT_NEAR(records[i].value("@area").toDouble(), 10000, 1e-6);
    }
    EXPECT_EQ(records[0].value("LOCTYPE").toString(), QStringLiteral("A+B"));
    EXPECT_EQ(records[1].value("PH_IDX").toLongLong(), 1);
    // No message besides the zip question and the rows without a survey date (none has one).
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"), QStringLiteral("Er zijn 8 records aangetroffen zonder "
                                                                 "veldsitiatiedatum. Dit kan de werking van de "
                                                                 "QVX-tool beïnvloeden!")));
    EXPECT_EQ(Ui.Count(QStringLiteral("info")), 0);
}

TEST_F(TRekentool, ShapefileFieldsAndTheirForm)
{
    OpenMap(DefaultElements(), DefaultSquares(), -1);
    const QString file = ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("velden")));
    EXPECT_EQ(file, QDir(ProjectsDir).filePath(QStringLiteral("velden.shp")));
    auto reader = KorvalenMaps().OpenVector(file);
    EXPECT_EQ(reader->SourceEpsg(), RdNewEpsg);
    const QVector<TVectorField> expected = TKorvalenRekentoolExport(State, Context()).ShapefileFields();
    QStringList names;
    for (const TVectorField &f : reader->Fields())
        names << f.Name;
    EXPECT_EQ(names, (QStringList{"ID", "LOCTYPE", "LOCTYPENAM", "LANTYPE", "LANTYPENAM", "ph", "trof", "gvg", "glg",
                                  "zout", "kwel", "phopm", "trofopm", "gvgopm", "glgopm", "zoutopm", "kwelopm",
                                  "imm_id", "BEGINDT", "EINDDT", "PH_IDX"}));
    ASSERT_EQ(reader->Fields().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const TVectorField &f = reader->Fields()[i];
        EXPECT_EQ(f.Type, expected[i].Type) << f.Name.toStdString();
        if (f.Type != TVectorFieldType::Date) {
            EXPECT_EQ(f.Width, expected[i].Width) << f.Name.toStdString() << ": not widened by a value";
        }
        EXPECT_EQ(f.Precision, expected[i].Precision) << f.Name.toStdString();
    }
    EXPECT_EQ(expected[0].Width, 7);
    EXPECT_EQ(expected[5].Width, 8);
    EXPECT_EQ(expected[5].Precision, 2);
    EXPECT_EQ(expected.last().Width, 1);
    // No landscape (-1) does not fit one digit: no value at all rather than a widened field.
    TVectorFeature f;
    ASSERT_TRUE(reader->Next(f));
    EXPECT_TRUE(f.Attributes[reader->FieldIndex("PH_IDX")].isNull());
    EXPECT_TRUE(f.Attributes[reader->FieldIndex("phopm")].isNull() || f.Attributes[reader->FieldIndex("phopm")].toString().isEmpty());
}

TEST_F(TRekentool, TextsJoinCodesAndNamesWithQuestionMarksForTheUnknown)
{
    OpenMap({{"1", "A", 60, "Type A", "16B2", "Raaigrasweide"},
             {"1", "B", 40, "Type B"}, // named, no national type
             {"2", "X", 50},           // no name at all
             {"2", "A", 30, "Type A", "16B2", "Raaigrasweide"},
             {"2", "A", 20, "Type A", "16B2", "Raaigrasweide"}});
    const auto records = Records(ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("t.shp"))));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].value("LOCTYPE").toString(), QStringLiteral("A+B"));
    EXPECT_EQ(records[0].value("LOCTYPENAM").toString(), QStringLiteral("Type A + Type B"));
    EXPECT_EQ(records[0].value("LANTYPE").toString(), QStringLiteral("16B2+??"));
    EXPECT_EQ(records[0].value("LANTYPENAM").toString(), QStringLiteral("Raaigrasweide + ??"));
    // Codes and names repeat when elements share a type.
    EXPECT_EQ(records[1].value("LOCTYPE").toString(), QStringLiteral("X+A+A"));
    EXPECT_EQ(records[1].value("LOCTYPENAM").toString(), QStringLiteral("?? + Type A + Type A"));
    EXPECT_EQ(records[1].value("LANTYPE").toString(), QStringLiteral("??+16B2+16B2"));
}

TEST_F(TRekentool, TooLongOrNonLatinTextsAreFittedWithOneWarning)
{
    const QString longName = QString(300, QLatin1Char('n'));
    OpenMap({{"1", "A", 50, longName}, {"1", QStringLiteral("\u0141"), 50, QStringLiteral("\u0141\u00e9k")},
             {"2", "A", 100, longName}});
    const auto records = Records(ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("lang.shp"))));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].value("LOCTYPE").toString(), QStringLiteral("A+?"));
    EXPECT_EQ(records[0].value("LOCTYPENAM").toString().size(), 254);
    EXPECT_EQ(records[1].value("LOCTYPENAM").toString(), longName.left(254));
    int textWarnings = 0;
    for (const auto &call : Ui.Calls)
        textWarnings += call.Kind == QLatin1String("warning") && call.Text.startsWith(QStringLiteral("Niet alle teksten"));
    EXPECT_EQ(textWarnings, 1);
}

TEST_F(TRekentool, SurveyDatesFromTextOrDateCellsAndTheRowsWithout)
{
    TElementRow withText{"1", "A", 100, "Type A"};
    withText.Date = QStringLiteral("2023/06/01");
    TElementRow withCell{"2", "B", 60, "Type B"};
    withCell.DateSerial = 45000; // 2023/03/15
    TElementRow laterText{"2", "C", 40, "Type C"};
    laterText.Date = QStringLiteral("2024/01/01"); // the first dated row of a key counts
    OpenMap({withText, withCell, laterText, {"3", "C", 50, "Type C"}, {"3", "A", 30}, {"3", "B", 20}});
    const auto records = Records(ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("d.shp"))));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].value("BEGINDT").toDate(), QDate(2023, 6, 1));
    EXPECT_EQ(records[0].value("EINDDT").toDate(), QDate(2023, 6, 1));
    EXPECT_EQ(records[1].value("BEGINDT").toDate(), QDate(2023, 3, 15));
    EXPECT_TRUE(records[2].value("BEGINDT").isNull());
    EXPECT_TRUE(records[2].value("EINDDT").isNull());
    // Three rows without a date, all of one polygon: counted as rows.
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                       QStringLiteral("Er zijn 3 records aangetroffen zonder veldsitiatiedatum. Dit kan de werking van "
                                      "de QVX-tool beïnvloeden!")));
}

TEST_F(TRekentool, ZipOrNot)
{
    OpenMap(DefaultElements());
    const QString base = QDir(ProjectsDir).filePath(QStringLiteral("Abiotiek kaart"));
    const QStringList parts = {".shp", ".dbf", ".shx", ".prj"};

    // No: the shapefile's files stay, nothing is said.
    EXPECT_EQ(ExportShapefile(base + ".shp", false), base + ".shp");
    for (const QString &ext : parts)
        EXPECT_TRUE(QFileInfo::exists(base + ext)) << ext.toStdString();
    EXPECT_EQ(Ui.Count(QStringLiteral("info")), 0);

    // Yes: only the zip, named in the message; bare names, deflated, in the order .shp .dbf .shx .prj.
    Ui.Clear();
    EXPECT_EQ(ExportShapefile(base + ".shp", true), base + ".zip");
    for (const QString &ext : parts)
        EXPECT_FALSE(QFileInfo::exists(base + ext)) << ext.toStdString();
    EXPECT_TRUE(Ui.Has(QStringLiteral("info"),
                       QStringLiteral("Shapefile opgeslagen in '%1'").arg(QDir::toNativeSeparators(base + ".zip"))));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(base + ".zip").constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 4);
    for (int i = 0; i < 4; ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        EXPECT_EQ(QString::fromUtf8(stat.name), QStringLiteral("Abiotiek kaart") + parts[i]);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    }
    zip_close(zip);
    // What is in it is the shapefile itself.
    EXPECT_EQ(Records(QStringLiteral("/vsizip/") + base + QStringLiteral(".zip/Abiotiek kaart.shp")).size(), 3u);
    // The dialog proposed the project's name in the projects folder.
    EXPECT_TRUE(Ui.Has(QStringLiteral("savefile"), QStringLiteral("Opslaan als")));
}

TEST_F(TRekentool, FaultsInTheDataEndTheExportBeforeAnythingIsAsked)
{
    TElementRow badDate{"1", "A", 100, "Type A"};
    badDate.Date = QStringLiteral("1 juni 2023");
    OpenMap({badDate});
    EXPECT_THROW(ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("x.shp"))), EKorvalenError);

    // A key field that the polygon file does not have would leave every polygon out.
    OpenMap(DefaultElements());
    State.FKeyField = QStringLiteral("vlaknr");
    try {
        ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("x.shp")));
        ADD_FAILURE() << "no error";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'vlaknr'")));
    }
    EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(ProjectsDir).filePath(QStringLiteral("x.shp"))));

    // A damaged polygon file would give the tool's input without the polygon.
    OpenMap(DefaultElements());
    DamageMap();
    Ui.Clear();
    try {
        ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("x.shp")));
        ADD_FAILURE() << "no error";
    } catch (const EKorvalenError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("record 3 (ElmID 3)"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(ProjectsDir).filePath(QStringLiteral("x.shp"))));
}

// Of the polygon file the export uses the key and the shapes. A column it does not use is no
// reason to refuse ("12.6" in a whole-number column, as data sets from elsewhere hold, was
// refused as damage); a key that is not whole in the file is ("1x" read as 1 would give polygon 3
// the values of polygon 1).
TEST_F(TRekentool, OfThePolygonFileOnlyTheKeyIsHeldToItsText)
{
    OpenMap(DefaultElements());
    const QString map = QDir(ProjectsDir).filePath(QStringLiteral("kaart"));
    auto set = ShapefileDamage::TShapefileBytes::Load(map);
    set.AddNumericField("OPP", 6, "12.6");
    set.Write(map);
    const QString out = QDir(ProjectsDir).filePath(QStringLiteral("x.shp"));
    EXPECT_EQ(Failure([&] { ExportShapefile(out); }).toStdString(), "<no error>");
    EXPECT_EQ(Records(out).size(), 3u);

    set.SetDbfText(2, set.DbfField("ElmID"), "1x");
    set.Write(map);
    EXPECT_EQ(Failure([&] { ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("y.shp"))); }).toStdString(),
              QStringLiteral("Het GIS-bestand '%1' is beschadigd: de tekst '1x' in veld 'ElmID' van record 3 is geen "
                             "geheel getal.")
                  .arg(QDir::toNativeSeparators(map + QStringLiteral(".shp")))
                  .toStdString());
}

// A free-format project copied its map elements from the workbook beside its polygon file: the
// message names that workbook and its row, the file the user can mend, besides the project's own.
TEST_F(TRekentool, ADateThatIsNoDateNamesTheMapsOwnWorkbook)
{
    TElementRow good{"1", "A", 100, "Type A"};
    good.Date = QStringLiteral("2023/06/01");
    TElementRow badDate{"2", "B", 100, "Type B"};
    badDate.Date = QStringLiteral("1 juni 2023");
    OpenMap({good, badDate});
    // The polygon file and the workbook beside it, as the user keeps them, apart from the project.
    const QString source = QDir(ProjectsDir).filePath(QStringLiteral("bron"));
    QDir().mkpath(source);
    for (const QString &ext : {QStringLiteral(".shp"), QStringLiteral(".shx"), QStringLiteral(".dbf"), QStringLiteral(".prj")})
        ASSERT_TRUE(QFile::rename(QDir(ProjectsDir).filePath(QStringLiteral("kaart") + ext),
                                  QDir(source).filePath(QStringLiteral("vlakken") + ext)));
    State.FShapefile = QDir(source).filePath(QStringLiteral("vlakken.shp"));
    const QString expected = QStringLiteral("Blad 2 van '%1', rij 3: '1 juni 2023' is geen datum in de vorm jjjj/mm/dd.")
                                 .arg(QDir::toNativeSeparators(State.FKorvalenVegTable));

    const auto exportMessage = [this] {
        try {
            ExportShapefile(QDir(ProjectsDir).filePath(QStringLiteral("x.shp")));
        } catch (const EKorvalenError &e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    // No workbook beside the polygon file: the project's own is all there is to name.
    EXPECT_EQ(exportMessage().toStdString(), expected.toStdString());

    // The workbook beside it, with an empty row and a header: its own row number is named.
    TWorkbook beside;
    TSheet &sheet = beside.AddSheet();
    const QStringList rows[] = {{"elmid", "Vegetatietype", "Bedekking_num", "", "", "", "", "VeldSituatieDatum"},
                                {"1", "A", "100", "", "", "", "", "2023/06/01"},
                                {},
                                {"2", "B", "100", "", "", "", "", "1 juni 2023"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.SetText(r + 1, c + 1, rows[r][c]);
    const QString besidePath = QDir(source).filePath(QStringLiteral("vlakken.xlsx"));
    SaveWorkbook(beside, besidePath);
    EXPECT_EQ(exportMessage().toStdString(),
              (expected
               + QStringLiteral(" De rij komt uit de werkmap naast de vlakkenkaart, '%1' (rij 4): verbeter de datum "
                                "daar en maak het project opnieuw.")
                     .arg(QDir::toNativeSeparators(besidePath)))
                  .toStdString());
    EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 0);
}

// --- GeoPackage ----------------------------------------------------------------------------------

TEST_F(TRekentool, GeoPackageRoundsAndIdentifiesAndKeepsTheTemplateDefaults)
{
    PutTemplate(Template());
    OpenMap({{"1", "A", 100}, {"2", "B", 60}, {"2", "C", 40}, {"3", "N", 100}});
    Values("A", {5.46f, 3.04f, -40.7f, 40.5f, 1.0f, 1.0f});
    Values("B", {6.0f, 4.0f, 60, 90, 2.0f, 2.0f});
    Values("C", {6.0f, 4.0f, 60, 90, 2.0f, 2.0f});
    State.FEcoParams[0].Selected = false; // not shown, still exported here

    const QString out = QDir(ProjectsDir).filePath(QStringLiteral("uit.gpkg"));
    EXPECT_EQ(ExportGeoPackage(out), out);
    const auto records = Records(out, TQvxTemplate::LayerName);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[0].value("ph").toDouble(), 5.5);
    EXPECT_DOUBLE_EQ(records[0].value("trofie").toDouble(), 3.0);
    EXPECT_EQ(records[0].value("gemiddeldeVoorjaarsGrondwaterstand").toLongLong(), -40);
    EXPECT_EQ(records[0].value("gemiddeldeLaagsteGrondwaterstand").toLongLong(), 41);
    EXPECT_EQ(records[0].value("identificatie").toString(), QStringLiteral("ElmID-1 | A"));
    EXPECT_EQ(records[1].value("identificatie").toString(), QStringLiteral("ElmID-2 | B+C"));
    // A polygon without values leaves the fields as the template gives them.
    EXPECT_TRUE(records[2].value("ph").isNull());
    EXPECT_TRUE(records[2].value("gemiddeldeVoorjaarsGrondwaterstand").isNull());
    for (const QVariantMap &r : records) {
        EXPECT_EQ(r.value("bronhouder").toString(), QvxTemplateBuilder::DefaultBronhouder());
        EXPECT_EQ(r.value("methode").toString(), QvxTemplateBuilder::DefaultMethode());
        EXPECT_NEAR(r.value("@area").toDouble(), 10000, 1e-6);
    }
    TVectorOpenOptions options;
    options.Layer = TQvxTemplate::LayerName;
    EXPECT_EQ(KorvalenMaps().OpenVector(out, options)->Geometry(), TVectorGeometry::MultiPolygon);
    // Progress per polygon, the display hidden and the cursor back, and only then "Klaar".
    EXPECT_TRUE(Ui.Has(QStringLiteral("progress"), QStringLiteral("33")));
    EXPECT_TRUE(Ui.Has(QStringLiteral("progress"), QStringLiteral("100")));
    ASSERT_GE(Ui.Calls.size(), 3u);
    EXPECT_EQ(Ui.Calls.back().Kind, QStringLiteral("info"));
    EXPECT_EQ(Ui.Calls.back().Text, QStringLiteral("Klaar"));
    EXPECT_EQ(Ui.Calls[Ui.Calls.size() - 2].Kind, QStringLiteral("cursor"));
    EXPECT_EQ(Ui.Calls[Ui.Calls.size() - 2].Text, QStringLiteral("0"));
    // The template itself is untouched and nothing else is left beside the result.
    EXPECT_TRUE(Records(Template(), TQvxTemplate::LayerName).empty());
    EXPECT_EQ(QDir(ProjectsDir).entryList({"uit*"}, QDir::Files | QDir::Hidden), QStringList{"uit.gpkg"});
    EXPECT_TRUE(QFile::permissions(out).testFlag(QFile::ReadOther)) << "not a temporary file's private permissions";
}

TEST_F(TRekentool, GeoPackageInAnotherCoordinateSystemGetsTransformedPolygons)
{
    QvxTemplateBuilder::TTemplateSetup wgs84;
    wgs84.Epsg = 4326;
    wgs84.Multi = false;
    PutTemplate(Template(), wgs84);
    OpenMap(DefaultElements());
    const QString out = QDir(ProjectsDir).filePath(QStringLiteral("wgs.gpkg"));
    ASSERT_EQ(ExportGeoPackage(out), out);
    TVectorOpenOptions options;
    options.Layer = TQvxTemplate::LayerName;
    auto reader = KorvalenMaps().OpenVector(out, options);
    EXPECT_EQ(reader->SourceEpsg(), 4326);
    // Read back into RD New, the squares are where they were.
    TVectorFeature f;
    ASSERT_TRUE(reader->Next(f));
    EXPECT_NEAR(f.Area, 10000, 5);
}

TEST_F(TRekentool, TemplateFromTheProgramFolderWhenThereIsNoneYet)
{
    OpenMap(DefaultElements());
    // None anywhere: the warning, and no question for a file.
    EXPECT_TRUE(ExportGeoPackage(QDir(ProjectsDir).filePath(QStringLiteral("a.gpkg"))).isEmpty());
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"), QStringLiteral("Een template voor het GeoPackage is niet voorhanden.")));
    EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 0);

    // One beside the program (its folder name in any case): copied into the projects' QVX folder.
    PutTemplate(QDir(AppDir).filePath(QStringLiteral("qvx/Demo.gpkg")));
    Ui.Clear();
    const QString out = QDir(ProjectsDir).filePath(QStringLiteral("a.gpkg"));
    EXPECT_EQ(ExportGeoPackage(out), out);
    EXPECT_TRUE(QFileInfo::exists(Template(QStringLiteral("Demo.gpkg"))));
    EXPECT_EQ(Records(out, TQvxTemplate::LayerName).size(), 3u);
    // The failed download was reported by the HTTP module, and the export went on.
    EXPECT_EQ(Ui.Count(QStringLiteral("error")), 1);
}

TEST_F(TRekentool, TwoTemplatesAreOneTooMany)
{
    OpenMap(DefaultElements());
    PutTemplate(Template(QStringLiteral("oud.gpkg")));
    PutTemplate(Template(QStringLiteral("nieuw.gpkg")));
    EXPECT_TRUE(ExportGeoPackage(QDir(ProjectsDir).filePath(QStringLiteral("a.gpkg"))).isEmpty());
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                       QStringLiteral("In ") + QDir::toNativeSeparators(QDir(ProjectsDir).filePath(QStringLiteral("QVX")))
                           + QStringLiteral(" is meer dan een template aangetroffen,\nverwijder eerst de oudere versie(s).")));
    EXPECT_FALSE(QFileInfo::exists(QDir(ProjectsDir).filePath(QStringLiteral("a.gpkg"))));
}

TEST_F(TRekentool, DownloadedTemplateIsCheckedBeforeItReplacesTheOldOne)
{
    OpenMap(DefaultElements());
    const QString scratch = Dir.filePath(QStringLiteral("scratch"));
    QDir().mkpath(scratch);
    const QString good = QDir(scratch).filePath(QStringLiteral("good.gpkg"));
    QvxTemplateBuilder::Build(good);
    QvxTemplateBuilder::TTemplateSetup otherLayer;
    otherLayer.Layer = QStringLiteral("Iets anders");
    const QString wrong = QDir(scratch).filePath(QStringLiteral("wrong.gpkg"));
    QvxTemplateBuilder::Build(wrong, otherLayer);
    const QByteArray goodBytes = QvxTemplateBuilder::ReadBytes(good);

    const auto zip = [&](const std::vector<std::pair<QString, QByteArray>> &entries) {
        const QString path = QDir(scratch).filePath(QStringLiteral("t.zip"));
        WriteZipEntries(path, entries);
        return QvxTemplateBuilder::ReadBytes(path);
    };
    struct TCase
    {
        const char *Name;
        int Status;
        QByteArray Body;
        bool Replaces;
    };
    const std::vector<TCase> cases = {
        {"not found", 404, "<html>weg</html>", false},
        {"no zip", 200, "dit is geen zip", false},
        {"entry outside the folder", 200, zip({{"../QVX_2025.gpkg", goodBytes}}), false},
        {"absolute entry", 200, zip({{"/tmp/QVX_2025.gpkg", goodBytes}}), false},
        {"two GeoPackages", 200, zip({{"a.gpkg", goodBytes}, {"b.gpkg", goodBytes}}), false},
        {"no GeoPackage", 200, zip({{"leesmij.txt", "hallo"}}), false},
        {"GeoPackage without the layer", 200, zip({{"QVX_2025.gpkg", QvxTemplateBuilder::ReadBytes(wrong)}}), false},
        {"a good one in a folder", 200, zip({{"leesmij.txt", "hallo"}, {"sjabloon/QVX_2025.gpkg", goodBytes}}), true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(QDir(ProjectsDir).filePath(QStringLiteral("QVX"))).removeRecursively();
        PutTemplate(Template(QStringLiteral("QVX_2024.gpkg")));
        const QByteArray before = QvxTemplateBuilder::ReadBytes(Template(QStringLiteral("QVX_2024.gpkg")));
        Server.Answer(QStringLiteral("qvx.zip"), c.Status, c.Status == 200 ? "OK" : "Not Found", c.Body);
        Ui.Clear();
        const QString out = QDir(ProjectsDir).filePath(QStringLiteral("uit.gpkg"));
        QFile::remove(out);
        EXPECT_EQ(ExportGeoPackage(out), out) << "the export goes on with a template";
        const QStringList templates = QDir(QDir(ProjectsDir).filePath(QStringLiteral("QVX"))).entryList(QDir::Files | QDir::Hidden);
        if (c.Replaces) {
            EXPECT_EQ(templates, QStringList{"QVX_2025.gpkg"});
            EXPECT_EQ(Ui.Count(QStringLiteral("error")) + Ui.Count(QStringLiteral("warning")), 0);
        } else {
            EXPECT_EQ(templates, QStringList{"QVX_2024.gpkg"});
            EXPECT_EQ(QvxTemplateBuilder::ReadBytes(Template(QStringLiteral("QVX_2024.gpkg"))), before);
            EXPECT_EQ(Ui.Count(QStringLiteral("error")) + Ui.Count(QStringLiteral("warning")), 1);
        }
        EXPECT_EQ(Records(out, TQvxTemplate::LayerName).size(), 3u);
        EXPECT_FALSE(QFileInfo::exists(QDir(ProjectsDir).filePath(QStringLiteral("QVX_2025.gpkg"))));
        EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("QVX_2025.gpkg"))));
    }
}

// A row already in the template stays beside the exported polygons: a value in a field the export
// sets that its column cannot hold ends the export before a file is asked for, naming the
// template, the row, the field and the value, and a downloaded template with one is not taken
// over. A field of the template's own may hold what it likes.
TEST_F(TRekentool, TemplateRowsHoldWhatTheFieldsTheExportSetsDeclare)
{
    OpenMap(DefaultElements());
    const auto row = [](const char *field, const char *value) {
        return QStringLiteral("INSERT INTO WaarnemingStandplaatsFactoren (identificatie, %1) VALUES ('ElmID-9 | X', %2)")
            .arg(QString::fromUtf8(field), QString::fromUtf8(value));
    };
    const struct
    {
        const char *Name;
        QStringList Sql;
        QString Where; // empty: the export goes on without a word
    } cases[] = {
        {"a text in an integer field", {row("gemiddeldeVoorjaarsGrondwaterstand", "'2x'")},
         "staat in kolom 'gemiddeldeVoorjaarsGrondwaterstand' de tekst '2x'; dat is geen geheel getal."},
        {"a real in an integer field", {row("gemiddeldeLaagsteGrondwaterstand", "40.5")},
         "staat in kolom 'gemiddeldeLaagsteGrondwaterstand' het getal 40.5; dat is geen geheel getal."},
        {"a text in a real field", {row("ph", "'zuur'")}, "staat in kolom 'ph' de tekst 'zuur'; dat is geen getal."},
        {"a binary identification",
         {QStringLiteral("INSERT INTO WaarnemingStandplaatsFactoren (identificatie) VALUES (x'00ff')")},
         "staat in kolom 'identificatie' een binaire waarde van 2 bytes; dat is geen tekst."},
        {"fields of the template's own",
         {QStringLiteral("ALTER TABLE WaarnemingStandplaatsFactoren ADD COLUMN jaar MEDIUMINT"),
          row("jaar", "'2x'"), row("opmerking", "x'00ff'")},
         QString()},
    };
    const QString out = QDir(ProjectsDir).filePath(QStringLiteral("uit.gpkg"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(QDir(ProjectsDir).filePath(QStringLiteral("QVX"))).removeRecursively();
        QFile::remove(out);
        PutTemplate(Template());
        RunGeoPackageSql(Template(), c.Sql);
        Ui.Clear();
        const QString written = ExportGeoPackage(out);
        if (c.Where.isEmpty()) {
            EXPECT_EQ(written, out);
            EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 0);
            EXPECT_EQ(Records(out, TQvxTemplate::LayerName).size(), 5u) << "the template's rows and the three polygons";
            continue;
        }
        EXPECT_TRUE(written.isEmpty());
        EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                           QStringLiteral("De template kan niet worden gebruikt. Het GeoPackage '%1' is beschadigd: in "
                                          "rij 1 van de laag 'WaarnemingStandplaatsFactoren' %2")
                               .arg(QDir::toNativeSeparators(Template()), c.Where)))
            << (Ui.Calls.empty() ? std::string() : Ui.Calls.back().Text.toStdString());
        EXPECT_EQ(Ui.Count(QStringLiteral("savefile")), 0);
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    // Downloaded: the template already there stays in use.
    const QString scratch = Dir.filePath(QStringLiteral("scratch"));
    QDir().mkpath(scratch);
    const QString damaged = QDir(scratch).filePath(QStringLiteral("QVX_2025.gpkg"));
    QvxTemplateBuilder::Build(damaged);
    RunGeoPackageSql(damaged, {row("gemiddeldeVoorjaarsGrondwaterstand", "'2x'")});
    const QString zip = QDir(scratch).filePath(QStringLiteral("qvx.zip"));
    WriteZipEntries(zip, {{QStringLiteral("sjabloon/QVX_2025.gpkg"), QvxTemplateBuilder::ReadBytes(damaged)}});
    Server.Ok(QStringLiteral("qvx.zip"), QvxTemplateBuilder::ReadBytes(zip));
    QDir(QDir(ProjectsDir).filePath(QStringLiteral("QVX"))).removeRecursively();
    PutTemplate(Template(QStringLiteral("QVX_2024.gpkg")));
    QFile::remove(out);
    Ui.Clear();
    EXPECT_EQ(ExportGeoPackage(out), out);
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"),
                       QStringLiteral("De gedownloade template is niet bruikbaar en is niet overgenomen: Het GeoPackage "
                                      "'sjabloon/QVX_2025.gpkg' is beschadigd: in rij 1 van de laag "
                                      "'WaarnemingStandplaatsFactoren' staat in kolom "
                                      "'gemiddeldeVoorjaarsGrondwaterstand' de tekst '2x'; dat is geen geheel getal.\n"
                                      "De template die er al was, blijft in gebruik.")))
        << (Ui.Calls.empty() ? std::string() : Ui.Calls.front().Text.toStdString());
    EXPECT_EQ(QDir(QDir(ProjectsDir).filePath(QStringLiteral("QVX"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"QVX_2024.gpkg"});
    EXPECT_EQ(Records(out, TQvxTemplate::LayerName).size(), 3u);
}

TEST_F(TRekentool, AFailedFillLeavesTheChosenFileAndSaysNoKlaar)
{
    QvxTemplateBuilder::TTemplateSetup withoutTrofie;
    withoutTrofie.Without = QStringLiteral("trofie");
    const struct
    {
        const char *Name;
        QvxTemplateBuilder::TTemplateSetup Template;
        bool DamagedMap;
        const char *Message;
    } cases[] = {
        {"a template without a field", withoutTrofie, false, "trofie"},
        {"a damaged polygon file", QvxTemplateBuilder::TTemplateSetup(), true, "record 3 (ElmID 3)"},
    };
    const QString out = QDir(ProjectsDir).filePath(QStringLiteral("bestaand.gpkg"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Ui.Clear();
        PutTemplate(Template(), c.Template);
        OpenMap(DefaultElements());
        if (c.DamagedMap)
            DamageMap();
        {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("het vorige resultaat");
        }
        try {
            ExportGeoPackage(out);
            ADD_FAILURE() << "no error";
        } catch (const EKorvalenError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
        }
        EXPECT_EQ(QvxTemplateBuilder::ReadBytes(out), QByteArray("het vorige resultaat"));
        EXPECT_EQ(Ui.Count(QStringLiteral("info")), 0);
        EXPECT_EQ(QDir(ProjectsDir).entryList({"bestaand*"}, QDir::Files | QDir::Hidden), QStringList{"bestaand.gpkg"});
        // The progress display and the cursor are back as they were.
        EXPECT_EQ(Ui.Calls.back().Kind, QStringLiteral("cursor"));
        EXPECT_TRUE(Ui.Has(QStringLiteral("progressvisible"), QStringLiteral("0")));
    }

    // Choosing the template itself as the result is refused: it would be filled over.
    PutTemplate(Template());
    Ui.Clear();
    EXPECT_TRUE(ExportGeoPackage(Template()).isEmpty());
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")), 1);
    EXPECT_TRUE(Records(Template(), TQvxTemplate::LayerName).empty());
}

} // namespace
