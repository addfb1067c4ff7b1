// The demo data with a map (data/demo/kaart and the project Demokaart): the shapefile and the
// workbook beside it agree with each other and with the demo table, the project opens from its
// own folder and computes a value for every mapped type, and the demo package makes a project
// as a .gpkg and as a .zip without a remark, and none when it is damaged. The build's Korvalen.db3 is only read through
// copies (the program's open encrypts a plain file).

#include "MapSourcesFixture.h"

#include "FailureText.h"
#include "KorvalenDatabase.h"
#include "KorvalenProjectFile.h"
#include "KorvalenZorvImport.h"
#include "MapsFixture.h"
#include "NumberFormat.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace MapSourcesFixture;
using namespace VegtableFixture;

namespace {

QString DemoFile(const QString &name) { return QDir(QStringLiteral(KORVALEN_DEMO_DIR)).filePath(name); }

// The reference database of the build and the interaction recorder, in a folder of their own.
class TDemoDatabase
{
public:
    TDemoDatabase()
    {
        EXPECT_TRUE(QFile::copy(QDir(QStringLiteral(KORVALEN_BIN_DIR)).filePath(DatabaseFileName),
                                Dir.filePath(DatabaseFileName)));
        QFile::setPermissions(Dir.filePath(DatabaseFileName), QFile::ReadOwner | QFile::WriteOwner);
        Db = std::make_unique<TReferenceDatabase>(Dir.path());
        Db->OnShowVersion = [](const QString &) {};
        Db->OnTerminate = [] { FAIL() << "the program would end"; };
    }
    TRecordingInteraction Ui;
    TScopedInteraction Scope{Ui};
    TMapsFixture Maps;
    QTemporaryDir Dir;
    std::unique_ptr<TReferenceDatabase> Db;
};

// The local types of the demo table's plots.
QSet<QString> DemoTableTypes()
{
    const TSheet table = TVegtableImport::ReadVegetationTable(DemoFile(QStringLiteral("vegetatietabel_demo.csv")));
    QSet<QString> types;
    for (int c = 3; c < table.ColCount() - 1; ++c)
        types.insert(table.CellText(2, c));
    return types;
}

using TElements = std::set<std::tuple<int, QString, int>>; // element id, type, cover

} // namespace

TEST(DemoMap, TheShapefileAndTheWorkbookBesideItDescribeTheSameMap)
{
    TDemoDatabase demo;
    const auto reader = KorvalenMaps().OpenVector(DemoFile(QStringLiteral("kaart/demo_vlakken.shp")));
    EXPECT_EQ(reader->SourceEpsg(), RdNewEpsg);
    EXPECT_EQ(reader->Geometry(), TVectorGeometry::Polygon);
    const QVector<TVectorField> &fields = reader->Fields();
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(Str(fields[0].Name), "ELMID");
    EXPECT_EQ(fields[1].Type, TVectorFieldType::Date);
    QSet<QString> mapTypes;
    for (int i = 2; i < fields.size(); ++i)
        mapTypes.insert(fields[i].Name);
    const QSet<QString> tableTypes = DemoTableTypes();
    EXPECT_TRUE(tableTypes.contains(mapTypes)) << "every type of the map has plots in the demo table";

    TElements fromFields;
    TVectorFeature feature;
    int polygons = 0;
    while (reader->Next(feature)) {
        ++polygons;
        EXPECT_GT(feature.Area, 10000) << "polygon " << polygons;
        int sum = 0;
        for (int i = 2; i < fields.size(); ++i) {
            const int cover = feature.Attributes.at(i).toInt();
            sum += cover;
            if (cover > 0)
                fromFields.emplace(feature.Attributes.at(0).toInt(), fields[i].Name, cover);
        }
        EXPECT_EQ(sum, 100) << "polygon " << polygons;
    }
    EXPECT_EQ(polygons, 48);

    const TWorkbook beside = LoadWorkbook(DemoFile(QStringLiteral("kaart/demo_vlakken.xlsx")));
    const TSheet &sheet = beside.ActiveSheet();
    TElements fromWorkbook;
    for (int r = 2; r <= sheet.RowCount(); ++r) {
        fromWorkbook.emplace(int(sheet.Number(r, 1)), sheet.CellText(r, 2), int(sheet.Number(r, 3)));
        EXPECT_FALSE(sheet.CellText(r, 4).isEmpty()) << "row " << r;  // local type name
        EXPECT_FALSE(sheet.CellText(r, 5).isEmpty()) << "row " << r;  // national type
        EXPECT_TRUE(NumberFormat::ParseDate(sheet.CellText(r, 8)).isValid()) << "row " << r;
        EXPECT_GT(sheet.Number(r, 9), 0) << "row " << r;
    }
    EXPECT_EQ(fromFields, fromWorkbook);
}

TEST(DemoMap, TheDemoProjectOpensFromItsFolderAndComputesEveryMappedType)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TDemoDatabase demo;
    TKorvalenProjectFile file;
    const QString projectFile = DemoFile(QStringLiteral("Demokaart.korvalen"));
    file.Read(projectFile);
    EXPECT_EQ(file.Project, int(TKorvalenProjectFile::VrijFormaat));
    const QString shapefile = file.PolygonShapefile(projectFile);
    EXPECT_EQ(Str(QFileInfo(shapefile).canonicalFilePath()),
              Str(QFileInfo(DemoFile(QStringLiteral("kaart/demo_vlakken.shp"))).canonicalFilePath()));
    EXPECT_TRUE(QFileInfo(file.Vegetatietabel).isFile());

    TProjectState state;
    state.FEcoParams.Load(TEcoSystem::esTerrestrisch);
    state.FParamCount = state.FEcoParams.Count();
    state.FLandscapeIdx = file.pH;
    state.FShapefile = shapefile;
    state.SetDefaultParameters();
    state.Database = demo.Db.get();
    demo.Db->OpenDatabase(false);
    const QString workbook = TKorvalenProjectFile::WorkbookPath(projectFile);
    state.FKorvalenVegTable = workbook;
    state.LoadProjectTable(workbook);
    state.LoadSpeciesIndicators(true);
    state.NumOfRounds = 10;
    state.ExecuteRounds();
    for (const auto &call : demo.Ui.Calls)
        EXPECT_NE(Str(call.Kind), "error") << Str(call.Text);

    EXPECT_EQ(state.FPlots, 300u);
    EXPECT_EQ(state.FMapElements.size(), 48u);
    EXPECT_EQ(Str(state.FKeyField), "elmid");
    ASSERT_FALSE(state.FVegtypeIndicators.empty());
    for (const auto &[id, elements] : state.FMapElements)
        for (const TMapElement &element : elements) {
            SCOPED_TRACE(Str(element.LocType));
            const auto found = state.FVegtypeIndicators.find(element.LocType);
            ASSERT_NE(found, state.FVegtypeIndicators.end());
            for (int i = 0; i < 3; ++i)
                EXPECT_NE(found->second.ValueAvg.at(size_t(i)), float(MissingValue)) << "factor " << i;
        }
}

TEST(DemoMap, TheDemoPackageMakesAProjectAsGeoPackageAndAsZip)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    for (const char *name : {"kaart/demo_kartering.gpkg", "kaart/demo_kartering.zip"}) {
        SCOPED_TRACE(name);
        TDemoDatabase demo;
        TZorvImport import(*demo.Db);
        const QString workbook = demo.Dir.filePath(QStringLiteral("Pakket.xlsx"));
        import.Build(DemoFile(QString::fromUtf8(name)), QString(), workbook);
        EXPECT_TRUE(import.Remarks().isEmpty()) << Str(import.Remarks().join(" | "));
        TVegtableImport::Save(import.Workbook(), workbook);
        import.CommitShapefile();
        EXPECT_EQ(KorvalenMaps().OpenVector(import.Shapefile())->FeatureCount(), 48);

        ProjectFixture::TProject project; // the loading as the opening runs it
        project.State.FShapefile = import.Shapefile();
        project.Open(workbook);
        EXPECT_TRUE(project.Errors().empty());
        EXPECT_EQ(project.State.FPlots, 60u);
        EXPECT_EQ(project.State.FMapElements.size(), 48u);
        // Every mapped type has relevés of its own.
        QSet<QString> releveTypes;
        for (uint32_t p = 0; p < project.State.FPlots; ++p)
            releveTypes.insert(project.State.Vegtable.Cells(project.PlotCol(int(p)), 1));
        for (const auto &[id, elements] : project.State.FMapElements)
            for (const TMapElement &element : elements)
                EXPECT_TRUE(releveTypes.contains(element.LocType)) << Str(element.LocType);
    }
}

// The demo package with a page of its polygon table lost (zeroed, as a bad sector leaves it):
// the polygon layer's read stopped there as at its end (22 of 48 polygons), and only a later
// query happened to fail. The package is refused before it is read, naming the file, the layer
// and the last row read whole.
TEST(DemoMap, APackageWithADamagedPageIsRefused)
{
    KORVALEN_SKIP_WITHOUT_REFERENCE_DATABASE();
    TDemoDatabase demo;
    QFile source(DemoFile(QStringLiteral("kaart/demo_kartering.gpkg")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // SQLite's page size, in the header; 1 stands for 65536.
    const int stated = quint8(bytes[16]) << 8 | quint8(bytes[17]);
    const int pageSize = stated == 1 ? 65536 : stated;
    const int page = int(bytes.indexOf("ElmID-v44")) / pageSize * pageSize;
    ASSERT_GT(page, 0);
    bytes.replace(page, pageSize, QByteArray(pageSize, '\0'));
    const QString gpkg = demo.Dir.filePath(QStringLiteral("kapot.gpkg"));
    QFile damaged(gpkg);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
    damaged.close();

    TZorvImport import(*demo.Db);
    const QString workbook = demo.Dir.filePath(QStringLiteral("Pakket.xlsx"));
    const QString refusal = Failure([&] { import.Build(gpkg, QString(), workbook); });
    EXPECT_TRUE(refusal.startsWith(
        QStringLiteral("Het GeoPackage '%1' is beschadigd: de laag 'VegetatieVlak' kan na rij ")
            .arg(QDir::toNativeSeparators(gpkg))))
        << Str(refusal);
    EXPECT_FALSE(QFileInfo::exists(workbook));
}
