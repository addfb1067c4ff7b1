// Merging projects: ids, prefixes, the merged shapefile, workbook and project file, the sorts,
// one typology shared, sources without a map or from a mapping package, the refusals that keep
// data from being lost or mixed, and the dialog around it.

#include "FailureText.h"
#include "KorvalenMergeProjectsForm.h"
#include "KorvalenProjectMerge.h"
#include "MapProjectFixture.h"
#include "MapsFixture.h"
#include "ShapefileDamage.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace MapProjectFixture;

namespace {

// Fixture for every merge test: each test builds its source projects in a fresh temporary folder
// and merges them there. Ui records every warning, question and error and supplies the Yes/No
// answers. Members are built in declaration order, so Ui already exists when Scope is built from
// it, and it outlives Scope. Folder is filled only in SetUp.
class TMerge : public ::testing::Test
{
public:
    // SetUp runs after the members are built and before the test body, so every helper below sees
    // Folder already set.
    void SetUp() override { Folder = Dir.path(); }

    // The path of a project file, for example "beta" gives <Folder>/beta.korvalen; the name is
    // used as given, with no trimming and no case change.
    QString Project(const QString &name) const { return QDir(Folder).filePath(name + QStringLiteral(".korvalen")); }

    // A project with the default map (polygons 1 to 3).
    QString MapProject(const QString &name) { return MakeMapProject(Folder, name); }
    // A project with a vegetation table but no map.
    QString PlainProject(const QString &name) { return FormProjectFixture::MakeProject(Folder, name); }
    // Starts over with the two default map projects Alpha and beta.
    void FreshAlphaAndBeta()
    {
        // Removing the folder itself and making it again gives each looped case the same two
        // sources, with nothing left over from an earlier case's merge or edits.
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        MapProject(QStringLiteral("Alpha"));
        MapProject(QStringLiteral("beta"));
    }

    // Changes a project's file and workbook in place.
    void Edit(const QString &name, const std::function<void(TKorvalenProjectFile &, TWorkbook &)> &change)
    {
        // Reads the definition and the protected workbook, lets the caller change either, and
        // writes both back even when only one was changed.
        TKorvalenProjectFile definition;
        definition.Read(Project(name));
        const QString workbookPath = TKorvalenProjectFile::WorkbookPath(Project(name));
        TWorkbook workbook = LoadWorkbook(workbookPath, WorkbookPassword());
        change(definition, workbook);
        definition.Write(Project(name));
        SaveWorkbook(workbook, workbookPath, WorkbookPassword());
    }

    // An empty open name means no project is open. Uniform asks for one shared local typology
    // instead of per-project prefixes.
    TKorvalenProjectMerge::TResult Merge(const QString &name, const QStringList &projects, bool uniform = false,
                                         const QString &open = QString())
    {
        return TKorvalenProjectMerge(Folder, open).MergeProjects(name, projects, uniform);
    }

    // The merged workbook is password protected, so it is loaded with the same password as any
    // project workbook.
    TWorkbook Merged(const QString &name) const
    {
        return LoadWorkbook(QDir(Folder).filePath(name + QStringLiteral(".xlsx")), WorkbookPassword());
    }
    // ELMID values of <name>.shp in file order, so a test can check both the renumbering and the
    // order of the polygons.
    std::vector<qlonglong> Elmids(const QString &name) const
    {
        auto reader = KorvalenMaps().OpenVector(QDir(Folder).filePath(name + QStringLiteral(".shp")));
        std::vector<qlonglong> ids;
        TVectorFeature f;
        while (reader->Next(f))
            ids.push_back(f.Attributes.value(reader->FieldIndex(QStringLiteral("ELMID"))).toLongLong());
        return ids;
    }
    // Column texts of a row of a sheet, from column 1 to the last used one.
    static QStringList Row(const TSheet &sheet, int row)
    {
        // Reads up to ColCount, so trailing empty cells inside the used width are included; tests
        // slice the result with mid.
        QStringList cells;
        for (int c = 1; c <= sheet.ColCount(); ++c)
            cells << sheet.CellText(row, c);
        return cells;
    }
    // The text of the last message of a kind.
    QString Last(const QString &kind) const
    {
        // Walks the recorded calls from newest to oldest and returns an empty text when no call of
        // that kind was made.
        for (auto it = Ui.Calls.rbegin(); it != Ui.Calls.rend(); ++it)
            if (it->Kind == kind)
                return it->Text;
        return QString();
    }
    // Hidden files are listed too, so a temporary file left behind by a merge would show up.
    // Sorting by name puts upper case first, which is why Alpha and Samen come before beta.
    QStringList Files() const { return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    TMapsFixture Maps;
    TRecordingInteraction Ui;
    // Built from Ui, so for the test's lifetime messages and questions go to the recorder instead
    // of a real dialog.
    TScopedInteraction Scope{Ui};
    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir Dir;
    QString Folder;
};

// The six plots of a fixture project are 1 .. 6 with types A, A, B, B, C, C; species 101 .. 105.
TEST_F(TMerge, TwoProjectsKeepApartByIdsAndPrefixes)
{
    MapProject(QStringLiteral("Alpha"));
    MapProject(QStringLiteral("beta"));
    // beta has one species Alpha lacks, in its plot 2; and a header row Alpha has, "Hoogte".
    Edit(QStringLiteral("beta"), [](TKorvalenProjectFile &, TWorkbook &w) {
        // Sheet 1 holds the vegetation table. Plot p is in column p + 2, the species number in
        // column 9 and the Dutch name in column 10, so the cover 7 lands in beta's plot 2.
        TSheet &s = w.Sheet(1);
        const int row = s.RowCount() + 1;
        s.SetText(row, 1, QStringLiteral("Abies alba"));
        s.SetNumber(row, 4, 7);
        s.SetNumber(row, 9, 999);
        s.SetText(row, 10, QStringLiteral("Zilverspar"));
    });

    // The blanks around the name are dropped, as the Samen.* files below show.
    ASSERT_EQ(Merge(QStringLiteral(" Samen "), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
              TKorvalenProjectMerge::Merged);
    // The sources are left untouched and exactly six Samen files are added.
    EXPECT_EQ(Files(), (QStringList{"Alpha.dbf", "Alpha.korvalen", "Alpha.prj", "Alpha.shp", "Alpha.shx", "Alpha.xlsx",
                                    "Samen.dbf", "Samen.korvalen", "Samen.prj", "Samen.shp", "Samen.shx", "Samen.xlsx",
                                    "beta.dbf", "beta.korvalen", "beta.prj", "beta.shp", "beta.shx", "beta.xlsx"}));
    // The first project's polygon ids stay as they are. The second's are raised by 100000, so its
    // polygon 1 becomes 100001.
    EXPECT_EQ(Elmids(QStringLiteral("Samen")), (std::vector<qlonglong>{1, 2, 3, 100001, 100002, 100003}));

    // The project file: all eight lines, the merged table and map, the common ecosystem.
    const QStringList lines = BatchFixture::ReadLines(Project(QStringLiteral("Samen")));
    // All eight lines must be present, including the empty seventh.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Projectnaam\tSamen"));
    EXPECT_EQ(lines[1], QStringLiteral("Vegetatietabel\t") + QDir(Folder).filePath(QStringLiteral("Samen.xlsx")));
    EXPECT_EQ(lines[2], QStringLiteral("Additionele vegetatietabellen\t"));
    EXPECT_EQ(lines[3], QStringLiteral("pH\t%1").arg(BatchFixture::Landscape - 1));
    EXPECT_EQ(lines[4], QStringLiteral("Project\t3"));
    EXPECT_EQ(lines[5], QStringLiteral("Shapefile\t") + QDir(Folder).filePath(QStringLiteral("Samen.shp")));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7], QStringLiteral("Ecosysteem\t0"));

    // The workbook is protected like every project workbook.
    EXPECT_THROW(LoadWorkbook(QDir(Folder).filePath(QStringLiteral("Samen.xlsx"))), EKorvalenError);
    const TWorkbook merged = Merged(QStringLiteral("Samen"));
    ASSERT_EQ(merged.SheetCount(), 2);
    const TSheet &s1 = merged.Sheet(1);
    // Plot numbers run on: Alpha's six plots become 1 to 6 and beta's become 7 to 12.
    EXPECT_EQ(Row(s1, 1).mid(0, 14), (QStringList{"", "", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // Local types get the project's prefix: A$ for the first project and B$ for the second.
    EXPECT_EQ(Row(s1, 2).mid(0, 14), (QStringList{"* Loc_type", "", "A$A", "A$A", "A$B", "A$B", "A$C", "A$C", "B$A", "B$A",
                                       "B$B", "B$B", "B$C", "B$C"}));
    // With 12 plots the table is 16 columns wide: name, an empty column, 12 plot columns, species
    // number (15) and Dutch name (16).
    EXPECT_EQ(Row(s1, 3), (QStringList{"_KORVALEN2_", "", "", "", "", "", "", "", "", "", "", "", "", "", "Species_nr", ""}));
    // Species by scientific name; one row for a species of both projects, the new one in its
    // place with covers only in beta's plot 2 (column 10).
    QStringList names;
    // Species rows start below the three header rows.
    for (int r = 4; r <= s1.RowCount(); ++r)
        names << s1.CellText(r, 1);
    // Species are sorted by scientific name, so beta's Abies alba comes first although Alpha lacks
    // it.
    EXPECT_EQ(names, (QStringList{"Abies alba", "Calluna vulgaris", "Carex nigra", "Galium aparine", "Molinia caerulea",
                                  "Sphagnum palustre"}));
    // beta's plot 2 is merged plot 8, which is column 10, so only that cell holds the cover 7.
    EXPECT_EQ(Row(s1, 4), (QStringList{"Abies alba", "", "", "", "", "", "", "", "", "7", "", "", "", "", "999",
                                       "Zilverspar"}));
    // Carex nigra, present in both projects, is one row: covers 5 and 10 in Alpha's plots 1 and 3
    // (columns 3 and 5) and in beta's plots 1 and 3, now plots 7 and 9 (columns 9 and 11).
    EXPECT_EQ(Row(s1, 6), (QStringList{"Carex nigra", "", "5", "", "10", "", "", "", "5", "", "10", "", "", "", "101",
                                       "Zwarte zegge"}));

    // Sheet 2: the ids renumbered, the codes prefixed, the rest copied.
    const TSheet &s2 = merged.Sheet(2);
    EXPECT_EQ(s2.CellText(1, 1), QStringLiteral("ELMID"));
    EXPECT_EQ(s2.CellText(1, 2), QStringLiteral("Vegetatietype"));
    // A header row plus the element rows of both sources. beta's rows follow Alpha's, which is why
    // row 7 holds beta's element 2.
    ASSERT_EQ(s2.RowCount(), 9);
    EXPECT_EQ(Row(s2, 2).mid(0, 4), (QStringList{"1", "A$A", "100", "Type A"}));
    EXPECT_EQ(Row(s2, 7).mid(0, 4), (QStringList{"100002", "B$B", "60", "Type B"}));
}

// A species may stand on two rows of a table (one per layer). Within a project the n-th row of a
// number goes to the n-th merged row of that number: the first project keeps every row, a later
// project's first row joins the first, and no cover is written over.
TEST_F(TMerge, ASpeciesOnTwoRowsKeepsEveryCover)
{
    // Carex nigra (101) has covers 5 and 10 in plots 1 and 3 of each project; further rows of it
    // are added with covers in the plots given (1 .. 6).
    using TCovers = std::vector<std::pair<int, int>>;
    // One case is a set of extra Carex nigra rows per source (each TCovers is one row of
    // plot/cover pairs) and the merged rows of number 101 expected in order.
    struct TCase
    {
        const char *Name;
        std::vector<TCovers> AlphaExtra;
        std::vector<TCovers> BetaExtra;
        std::vector<QStringList> Expected; // the merged rows of 101, plot columns 1 .. 12
    };
    // The merged first row of 101 as the fixture alone gives it: 5 and 10 in plots 1 and 3 of each
    // project, with beta's plots shifted to 7 and 9.
    const QStringList both = {"5", "", "10", "", "", "", "5", "", "10", "", "", ""};
    // For example, in "both hold it twice" beta's second row joins Alpha's second row. Its plot 1
    // becomes merged plot 7 (cover 1) and its plot 6 becomes plot 12 (cover 4), beside Alpha's 2
    // and 7. In "three times" beta's only extra row joins Alpha's second row, so the 9 lands in
    // plot 8, and Alpha's third row stays on its own.
    const TCase cases[] = {
        {"the first project holds it twice",
         {{{1, 2}, {2, 7}}},
         {},
         {both, {"2", "7", "", "", "", "", "", "", "", "", "", ""}}},
        {"both hold it twice",
         {{{1, 2}, {2, 7}}},
         {{{1, 1}, {6, 4}}},
         {both, {"2", "7", "", "", "", "", "1", "", "", "", "", "4"}}},
        {"only the later project holds it twice",
         {},
         {{{1, 1}, {6, 4}}},
         {both, {"", "", "", "", "", "", "1", "", "", "", "", "4"}}},
        {"the first project holds it three times",
         {{{1, 2}}, {{1, 3}}},
         {{{2, 9}}},
         {both, {"2", "", "", "", "", "", "", "9", "", "", "", ""}, {"3", "", "", "", "", "", "", "", "", "", "", ""}}},
    };
    for (const TCase &c : cases) {
        // Names the case in any failure message from this iteration.
        SCOPED_TRACE(c.Name);
        FreshAlphaAndBeta();
        // Appends one row per TCovers after the last used row, writing cover c for plot p into
        // column p + 2.
        const auto addRows = [&](const QString &project, const std::vector<TCovers> &rows) {
            Edit(project, [&](TKorvalenProjectFile &, TWorkbook &w) {
                TSheet &s = w.Sheet(1);
                for (const TCovers &covers : rows) {
                    const int row = s.RowCount() + 1;
                    s.SetText(row, 1, QStringLiteral("Carex nigra"));
                    for (const auto &[plot, cover] : covers)
                        s.SetNumber(row, plot + 2, cover);
                    s.SetNumber(row, 9, 101);
                    s.SetText(row, 10, QStringLiteral("Zwarte zegge"));
                }
            });
        };
        addRows(QStringLiteral("Alpha"), c.AlphaExtra);
        addRows(QStringLiteral("beta"), c.BetaExtra);
        ASSERT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
                  TKorvalenProjectMerge::Merged);

        const TWorkbook merged = Merged(QStringLiteral("Samen"));
        const TSheet &s1 = merged.Sheet(1);
        std::vector<std::string> carex;
        int covers = 0;
        // Every filled plot cell of every species row is counted before the Carex test, so covers
        // is the total of the whole merged table.
        for (int r = 4; r <= s1.RowCount(); ++r) {
            for (int col = 3; col <= 14; ++col)
                covers += !s1.CellText(r, col).isEmpty();
            // Carex rows are found by species number (column 15), not by name, so a second row of
            // the same species is found too.
            if (s1.CellText(r, 15) != QLatin1String("101"))
                continue;
            EXPECT_EQ(s1.CellText(r, 1).toStdString(), "Carex nigra");
            EXPECT_EQ(s1.CellText(r, 16).toStdString(), "Zwarte zegge");
            // Plot columns 3 to 14 are joined with '|' so a mismatch prints as a readable string.
            carex.push_back(Row(s1, r).mid(2, 12).join(QLatin1Char('|')).toStdString());
        }
        std::vector<std::string> expected;
        for (const QStringList &row : c.Expected)
            expected.push_back(row.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(carex, expected);
        // Nothing of any source is lost.
        int sourceCovers = 0;
        // Each source has six plots, columns 3 to 8.
        for (const QString &name : {QStringLiteral("Alpha"), QStringLiteral("beta")}) {
            const TWorkbook source =
                LoadWorkbook(TKorvalenProjectFile::WorkbookPath(Project(name)), WorkbookPassword());
            for (int r = 4; r <= source.Sheet(1).RowCount(); ++r)
                for (int col = 3; col <= 8; ++col)
                    sourceCovers += !source.Sheet(1).CellText(r, col).isEmpty();
        }
        // Equal totals mean no source cover was dropped. If two covers had landed in the same
        // merged cell, the merged count would be lower.
        EXPECT_EQ(covers, sourceCovers);
    }
}

// A local type goes into the merged tables as the prefix followed by the source's text as it
// stands, in the plot header row and in the map elements alike, so plots and map still agree.
TEST_F(TMerge, LocalTypesAreThePrefixAndTheTextAsItStands)
{
    // Type is written into beta's plot 1 and element 1. Expected is what both must read after the
    // merge, with or without one typology.
    struct TCase
    {
        const char *Name;
        QString Type;
        bool Uniform;
        QString Expected;
    };
    // Without a shared typology the text gets "B$" in front, as it stands: blanks are kept and an
    // empty code gives just "B$". With one typology the text passes through unchanged.
    const TCase cases[] = {
        {"a code", "X", false, "B$X"},
        {"an empty code", "", false, "B$"},
        {"blanks around the code", " x ", false, "B$ x "},
        {"one typology: a code", "X", true, "X"},
        {"one typology: an empty code", "", true, ""},
        {"one typology: blanks around the code", " x ", true, " x "},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        FreshAlphaAndBeta();
        // beta's plot 1 gets the type, and a cover of Galium aparine no other plot has to be
        // found by after the plots are sorted; its element 1 gets the same type.
        Edit(QStringLiteral("beta"), [&](TKorvalenProjectFile &, TWorkbook &w) {
            // Row 2 is the type row, so column 3 is beta's plot 1. Row 8 is a species row, and 77
            // in its column 3 marks that same plot.
            w.Sheet(1).SetText(2, 3, c.Type);
            w.Sheet(1).SetNumber(8, 3, 77);
            // Sheet 2 row 2 is beta's element 1; its type is set to match its plot.
            w.Sheet(2).SetText(2, 2, c.Type);
        });
        ASSERT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}, c.Uniform),
                  TKorvalenProjectMerge::Merged);
        const TWorkbook merged = Merged(QStringLiteral("Samen"));
        const TSheet &s1 = merged.Sheet(1);
        // The species row is looked up by name because sorting may move rows.
        int galium = 0;
        for (int r = 4; r <= s1.RowCount(); ++r)
            if (s1.CellText(r, 1) == QLatin1String("Galium aparine"))
                galium = r;
        ASSERT_GT(galium, 0);
        int plot = 0;
        // The plot is found by its unique cover 77, since the sort may place beta's plot 1 in any
        // column.
        for (int col = 3; col <= 14; ++col)
            if (s1.CellText(galium, col) == QLatin1String("77"))
                plot = col;
        ASSERT_GT(plot, 0);
        // The type header of the plot that was found must match the expected text.
        EXPECT_EQ(s1.CellText(2, plot).toStdString(), c.Expected.toStdString());
        const TSheet &s2 = merged.Sheet(2);
        // The element is found by its renumbered id 100001 rather than by row position.
        int element = 0;
        for (int r = 2; r <= s2.RowCount(); ++r)
            if (s2.CellText(r, 1) == QLatin1String("100001"))
                element = r;
        ASSERT_GT(element, 0);
        EXPECT_EQ(s2.CellText(element, 2).toStdString(), c.Expected.toStdString());
    }
}

// With one typology the codes stay as they are and the plots of both projects are sorted together
// by type.
TEST_F(TMerge, UniformTypologyKeepsCodesAndSortsThePlotsTogether)
{
    // Alpha's plots carry a header row that moves with them.
    FormProjectFixture::MakeProject(Folder, QStringLiteral("Alpha"),
                                    {{"Hoogte", "h1", "h2", "h3", "h4", "h5", "h6"}});
    // Alpha is made with an extra header row and then given a map, so both sources have polygons.
    AddMap(Project(QStringLiteral("Alpha")));
    MapProject(QStringLiteral("beta"));
    ASSERT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}, true),
              TKorvalenProjectMerge::Merged);
    const TWorkbook merged = Merged(QStringLiteral("Samen"));
    const TSheet &s1 = merged.Sheet(1);
    EXPECT_EQ(Row(s1, 1).mid(2, 12), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // Sorted by type, each type takes Alpha's two plots and then beta's two: A gets Alpha 1, 2 and
    // beta 1, 2, becoming merged plots 1 to 4.
    EXPECT_EQ(Row(s1, 2).mid(2, 12), (QStringList{"A", "A", "A", "A", "B", "B", "B", "B", "C", "C", "C", "C"}));
    // The Hoogte values move with Alpha's plots. beta has no such row, so its plots 3, 4, 7, 8, 11
    // and 12 stay empty.
    EXPECT_EQ(Row(s1, 3).mid(0, 14), (QStringList{"Hoogte", "", "h1", "h2", "", "", "h3", "h4", "", "", "h5", "h6", "", ""}));
    // Carex nigra (plots 1 and 3 of each project) follows its plots.
    int carex = 0;
    for (int r = 1; r <= s1.RowCount(); ++r)
        if (s1.CellText(r, 1) == QLatin1String("Carex nigra"))
            carex = r;
    ASSERT_GT(carex, 0);
    // Alpha plot 1 becomes merged 1 (5), beta plot 1 becomes 3 (5), Alpha plot 3 becomes 5 (10),
    // and beta plot 3 becomes 7 (10).
    EXPECT_EQ(Row(s1, carex).mid(2, 12), (QStringList{"5", "", "5", "", "10", "", "10", "", "", "", "", ""}));
    // Element codes carry no prefix either when the typology is shared.
    EXPECT_EQ(merged.Sheet(2).CellText(7, 2), QStringLiteral("B"));
}

TEST_F(TMerge, SourcesWithoutAMapOrFromAPackage)
{
    // Kaal has plots but no map; it is the first source.
    PlainProject(QStringLiteral("Kaal"));
    MapProject(QStringLiteral("Pakket"));
    // A package project names no shapefile: its polygons are <name>.shp beside the project file.
    Edit(QStringLiteral("Pakket"), [](TKorvalenProjectFile &d, TWorkbook &) {
        // As a package project with no shapefile named, the merge must find Pakket.shp beside the
        // project file.
        d.Project = TKorvalenProjectFile::ZorvGeoPackage;
        d.Shapefile.clear();
    });
    ASSERT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Kaal"), QStringLiteral("Pakket")}),
              TKorvalenProjectMerge::Merged);
    // Only Pakket has polygons, and as the second source its ids are raised by 100000.
    EXPECT_EQ(Elmids(QStringLiteral("Samen")), (std::vector<qlonglong>{100001, 100002, 100003}));
    const TWorkbook merged = Merged(QStringLiteral("Samen"));
    // Both sources' six plots are counted, so the last plot number in column 14 is 12.
    EXPECT_EQ(merged.Sheet(1).CellText(1, 14), QStringLiteral("12"));
    EXPECT_EQ(merged.Sheet(2).CellText(2, 1), QStringLiteral("100001"));
    // The second source gets prefix B even though the first had no map.
    EXPECT_EQ(merged.Sheet(2).CellText(2, 2), QStringLiteral("B$A"));

    // Without any map: a project without one, and no shapefile.
    PlainProject(QStringLiteral("Kaal2"));
    ASSERT_EQ(Merge(QStringLiteral("Zonder"), {QStringLiteral("Kaal"), QStringLiteral("Kaal2")}),
              TKorvalenProjectMerge::Merged);
    TKorvalenProjectFile definition;
    definition.Read(Project(QStringLiteral("Zonder")));
    EXPECT_EQ(definition.Project, TKorvalenProjectFile::VegetatietabelZonderKaart);
    EXPECT_TRUE(definition.PolygonShapefile(Project(QStringLiteral("Zonder"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(Folder).filePath(QStringLiteral("Zonder.shp"))));
}

TEST_F(TMerge, AquaticProjectsStayAquatic)
{
    // Both sources are aquatic with pH -1, and the merged project must keep both values.
    for (const QString &name : {QStringLiteral("Sloot"), QStringLiteral("Vaart")}) {
        MapProject(name);
        Edit(name, [](TKorvalenProjectFile &d, TWorkbook &) {
            d.Ecosysteem = TEcoSystem::esAquatisch;
            d.pH = -1;
        });
    }
    ASSERT_EQ(Merge(QStringLiteral("Water"), {QStringLiteral("Sloot"), QStringLiteral("Vaart")}),
              TKorvalenProjectMerge::Merged);
    TKorvalenProjectFile definition;
    definition.Read(Project(QStringLiteral("Water")));
    EXPECT_EQ(definition.Ecosysteem, TEcoSystem::esAquatisch);
    EXPECT_EQ(definition.pH, -1);
}

TEST_F(TMerge, RefusalsWriteNothing)
{
    MapProject(QStringLiteral("Alpha"));
    MapProject(QStringLiteral("beta"));
    MapProject(QStringLiteral("Groot"));
    MapProject(QStringLiteral("Grootvlak"));
    MapProject(QStringLiteral("Nat"));
    // Element id 100000 would clash with the second source's first raised id.
    Edit(QStringLiteral("Groot"), [](TKorvalenProjectFile &, TWorkbook &w) { w.Sheet(2).SetNumber(3, 1, 100000); });
    // A polygon id of 123456 is above the 100000 offset.
    AddMap(Project(QStringLiteral("Grootvlak")), DefaultElements(), {{"1", 150000, 450000}, {"123456", 150200, 450000}});
    // Nat becomes aquatic while Alpha stays terrestrial.
    Edit(QStringLiteral("Nat"), [](TKorvalenProjectFile &d, TWorkbook &) { d.Ecosysteem = TEcoSystem::esAquatisch; });
    // 27 names need more than 26 prefixes. These projects do not exist, yet the only warning must
    // be about the count.
    QStringList many;
    for (int i = 0; i < 27; ++i)
        many << QStringLiteral("P%1").arg(i);

    struct TCase
    {
        const char *Name;
        QString MergedName;
        QStringList Projects;
        bool Uniform;
        QString Open;
        TKorvalenProjectMerge::TResult Result;
        QString Message;
    };
    // "alpha" is refused while "Alpha" is open, so the comparison with the open project ignores
    // case.
    const std::vector<TCase> cases = {
        {"no name", "  ", {"Alpha", "beta"}, false, {}, TKorvalenProjectMerge::NameRefused, "Voer een projectnaam in!"},
        {"a path for a name", "../weg", {"Alpha", "beta"}, false, {}, TKorvalenProjectMerge::NameRefused, "'../weg'"},
        {"the open project", "alpha", {"Alpha", "beta"}, false, "Alpha", TKorvalenProjectMerge::NameRefused, "geopend"},
        {"element id of 100000", "S", {"Alpha", "Groot"}, false, {}, TKorvalenProjectMerge::Refused, "'Groot' bevat het id 100000"},
        {"polygon id above 100000", "S", {"Grootvlak", "Alpha"}, false, {}, TKorvalenProjectMerge::Refused,
         "'Grootvlak' bevat het id 123456"},
        {"water and land", "S", {"Alpha", "Nat"}, false, {}, TKorvalenProjectMerge::Refused, "Aquatische en terrestrische"},
        {"27 prefixes", "S", many, false, {}, TKorvalenProjectMerge::Refused, "hoogstens 26"},
    };
    // Taken once: every refusal must leave the folder exactly as it was.
    const QStringList before = Files();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared per case, so exactly one warning per refusal can be checked.
        Ui.Clear();
        EXPECT_EQ(Merge(c.MergedName, c.Projects, c.Uniform, c.Open), c.Result);
        ASSERT_EQ(Ui.Count(QStringLiteral("warning")), 1);
        EXPECT_TRUE(Last(QStringLiteral("warning")).contains(c.Message)) << Last(QStringLiteral("warning")).toStdString();
        EXPECT_EQ(Files(), before);
    }
}

TEST_F(TMerge, WhatTheMergeCannotCarryIsAskedAbout)
{
    MapProject(QStringLiteral("Alpha"));
    MapProject(QStringLiteral("beta"));
    // beta has deleted plots (sheet 5) and another landscape.
    Edit(QStringLiteral("beta"), [](TKorvalenProjectFile &d, TWorkbook &w) {
        // A pH different from Alpha's gives beta another landscape.
        d.pH = 4;
        // Sheets are added until there are five, and a deleted plot is recorded on sheet 5.
        while (w.SheetCount() < 5)
            w.AddSheet();
        w.Sheet(5).SetNumber(3, 1, 2);
    });
    const QStringList before = Files();
    // Both concerns must come in a single question; answering No refuses and writes nothing.
    Ui.YesNoAnswers = {false};
    EXPECT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
              TKorvalenProjectMerge::Refused);
    ASSERT_EQ(Ui.Count(QStringLiteral("ask")), 1);
    const QString question = Last(QStringLiteral("ask"));
    EXPECT_TRUE(question.contains(QStringLiteral("verwijderde opnamen"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("verschillende landschapstypen"))) << question.toStdString();
    EXPECT_EQ(Files(), before);

    Ui.YesNoAnswers = {true};
    EXPECT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
              TKorvalenProjectMerge::Merged);
    TKorvalenProjectFile definition;
    definition.Read(Project(QStringLiteral("Samen")));
    // When the answer is Yes, the merged landscape is taken from the last source.
    EXPECT_EQ(definition.pH, 4) << "the last project's landscape";
}

TEST_F(TMerge, ASourceAsTheMergedNameIsAskedAboutAndReplacedWhole)
{
    MapProject(QStringLiteral("Alpha"));
    MapProject(QStringLiteral("beta"));
    const QStringList before = Files();
    Ui.YesNoAnswers = {false};
    // "ALPHA" matches the source Alpha ignoring case, so the merge asks before overwriting;
    // answering No gives NameRefused and no files.
    EXPECT_EQ(Merge(QStringLiteral("ALPHA"), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
              TKorvalenProjectMerge::NameRefused);
    EXPECT_TRUE(Ui.Has(QStringLiteral("ask"), QStringLiteral("Een project onder de naam 'ALPHA' bestaat al. Overschrijven?")));
    EXPECT_EQ(Files(), before);

    Ui.YesNoAnswers = {true};
    // Answering Yes replaces Alpha with the merged project. The file list matching the earlier one
    // shows that no temporary file was left behind.
    EXPECT_EQ(Merge(QStringLiteral("Alpha"), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
              TKorvalenProjectMerge::Merged);
    EXPECT_EQ(Files(), before) << "no file left under a temporary name";
    EXPECT_EQ(Elmids(QStringLiteral("Alpha")), (std::vector<qlonglong>{1, 2, 3, 100001, 100002, 100003}));
    EXPECT_EQ(Merged(QStringLiteral("Alpha")).Sheet(1).CellText(1, 14), QStringLiteral("12"));
}

TEST_F(TMerge, AnUnreadableSourceLeavesNoHalfMergedProject)
{
    // The base path without extension; the damage helper loads and writes the shapefile set from
    // it.
    const QString betaMap = QDir(Folder).filePath(QStringLiteral("beta"));
    const struct
    {
        const char *Name;
        std::function<void()> Break;
        const char *Message;
    } cases[] = {
        {"beta's map lacks the key field its workbook names",
         [&] { Edit(QStringLiteral("beta"), [](TKorvalenProjectFile &, TWorkbook &w) { w.Sheet(2).SetText(1, 1, QStringLiteral("vlaknr")); }); },
         "geen sleutelveld 'vlaknr'"},
        // The merged map would lack the polygon without a word.
        {"beta's map has a polygon without parts",
         [&] {
             // The polygon of record index 1 is given no parts; the expected message counts
             // records from 1, so it names record 2.
             auto set = ShapefileDamage::TShapefileBytes::Load(betaMap);
             set.SetParts(1, [](int, int) { return 0; });
             set.Write(betaMap);
         },
         "record 2 (ElmID 2)"},
        // "1x" read as 1 would give polygon 3 the number of polygon 1.
        {"beta's map has a key that is not whole in the file",
         [&] {
             auto set = ShapefileDamage::TShapefileBytes::Load(betaMap);
             // The key of record index 2 becomes "1x", which the message reports as record 3.
             set.SetDbfText(2, set.DbfField("ElmID"), "1x");
             set.Write(betaMap);
         },
         "de tekst '1x' in veld 'ElmID' van record 3 is geen geheel getal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FreshAlphaAndBeta();
        c.Break();
        const QStringList before = Files();
        // The merge must fail with a text naming the damage and write no file.
        const QString refusal = Failure([&] { Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}); });
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.Message))) << refusal.toStdString();
        EXPECT_EQ(Files(), before);
    }
}

// A column of a map that the merge does not use is no reason to refuse it: "12.6" in a
// whole-number column, as data sets from elsewhere hold, was refused as damage.
TEST_F(TMerge, AColumnTheMergeDoesNotUseIsNoReasonToRefuse)
{
    FreshAlphaAndBeta();
    const QString betaMap = QDir(Folder).filePath(QStringLiteral("beta"));
    auto set = ShapefileDamage::TShapefileBytes::Load(betaMap);
    // A numeric field with a decimal value is added that the merge does not read.
    set.AddNumericField("OPP", 6, "12.6");
    set.Write(betaMap);
    ASSERT_EQ(Merge(QStringLiteral("Samen"), {QStringLiteral("Alpha"), QStringLiteral("beta")}),
              TKorvalenProjectMerge::Merged);
    EXPECT_EQ(Elmids(QStringLiteral("Samen")), (std::vector<qlonglong>{1, 2, 3, 100001, 100002, 100003}));
    // The merge must raise neither a warning nor an error about that field.
    EXPECT_EQ(Ui.Count(QStringLiteral("warning")) + Ui.Count(QStringLiteral("error")), 0);
}

TEST_F(TMerge, TheDialog)
{
    // The projects are made out of alphabetical order, and the list must still show Alpha first.
    MapProject(QStringLiteral("beta"));
    MapProject(QStringLiteral("Alpha"));
    PlainProject(QStringLiteral("gamma"));
    TformKorvalenMergeProjects dialog(Folder, QString());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Projecten samenvoegen"));
    EXPECT_EQ(dialog.width(), 300);
    EXPECT_TRUE(dialog.edtProjectName->text().isEmpty());
    EXPECT_EQ(dialog.chkUniformTypology->text(), QStringLiteral("Uniforme lokale typologie"));
    EXPECT_FALSE(dialog.chkUniformTypology->isChecked());
    ASSERT_EQ(dialog.lstProjects->count(), 3);
    EXPECT_EQ(dialog.lstProjects->item(0)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(dialog.lstProjects->item(1)->text(), QStringLiteral("beta"));
    EXPECT_FALSE(dialog.actSave->isEnabled());
    ASSERT_TRUE(dialog.SetChecked(QStringLiteral("beta"), true));
    // Save stays disabled until at least two projects are checked.
    EXPECT_FALSE(dialog.actSave->isEnabled()) << "one project is no merge";
    ASSERT_TRUE(dialog.SetChecked(QStringLiteral("Alpha"), true));
    EXPECT_TRUE(dialog.actSave->isEnabled());
    EXPECT_EQ(dialog.CheckedProjects(), (QStringList{"Alpha", "beta"}));

    // A refused name leaves the dialog open.
    dialog.actSave->trigger();
    EXPECT_TRUE(Ui.Has(QStringLiteral("warning"), QStringLiteral("Voer een projectnaam in!")));
    // An empty name is refused with a warning and the dialog stays open (result 0).
    EXPECT_EQ(dialog.result(), 0);

    dialog.edtProjectName->setText(QStringLiteral("Samen"));
    dialog.actSave->trigger();
    // With a name set, the same action merges and accepts the dialog.
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(Elmids(QStringLiteral("Samen")), (std::vector<qlonglong>{1, 2, 3, 100001, 100002, 100003}));
}

} // namespace
