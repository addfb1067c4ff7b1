// A project's life in the main window without the window: opening an existing project, saving
// the user's changes into its workbook, removing projects, the projects folder, and the project
// file that the project dialog and the opening share.

#include "../core/ProjectFixture.h"
#include "FormProjectFixture.h"

#include "KorvalenProjectFile.h"
#include "KorvalenProjectSession.h"
#include "KorvalenSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>

using namespace ProjectFixture;

namespace {

// Landscape 1 takes pH from the higher sands. Species 200 is fixed for pH (5.4, weight 25) and
// has a non-fixed trophic row (weight 20); 100 and 300 have no rows (weight 33).
const QString Inserts = QStringLiteral(
    "INSERT INTO pH_H2O_Hogere_zandgronden VALUES (200, 'B', 'b', -1, 25, 5.4);"
    "INSERT INTO Trofie_Heel_Nederland VALUES (200, 'B', 'b', 0, 20, 5.4);");

// Three plots of two local types, three species; one sheet, as the project dialog makes it.
TWorkbook Table()
{
    // Sheet 1 holds plot numbers 1, 2 and 3 with local types T1, T1 and T2, and covers per
    // species. A is in all three plots, B only in plots 1 and 2, and C only in plot 3. The codes
    // 100, 200 and 300 match the rows in Inserts, so only B (200) gets database indicator rows.
    TWorkbook workbook;
    FillSheet1(workbook.AddSheet(), {{"Releve nr", "1", "2", "3"}, {"* Loc_type", "T1", "T1", "T2"}},
               {{"A", {"5", "5", "5"}, "100", "a"},
                {"B", {"3", "3", "0"}, "200", "b"},
                {"C", {"0", "0", "4"}, "300", "c"}},
               3);
    return workbook;
}

// An unreadable or missing file gives an empty array. Tests compare these bytes before and after
// an action to prove that nothing was written.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Kept as a float so that exact comparisons with the float fields Value, Weight and ValueAvg hold.
// The saved sheets hold -9999 where these fields hold this value, as the save tests check.
constexpr float Missing = float(MissingValue);

// A project folder with project files and workbooks, a session over the fixture's state, and
// the window's hooks recorded in the order they were called.
class TSessionProject : public TProject
{
public:
    // Session is declared after the base class, so the fixture's State and Db are built before the
    // session takes references to them.
    TSessionProject() : TProject(TEcoSystem::esTerrestrisch, Inserts), Session(State, *Db)
    {
        // The projects folder lives under the fixture's temporary Dir and is created here.
        // MakeProject and the remove and open code then find an existing folder.
        Session.FProjectsPath = Dir.filePath(QStringLiteral("Projecten"));
        QDir().mkpath(Session.FProjectsPath);
        // Each hook only appends a line to Events. Tests can then check which window actions ran
        // and in what order, such as "reset" coming first.
        auto &h = Session.Hooks;
        h.ResetMap = [this] { Events << QStringLiteral("reset"); };
        h.ShowProjectControls = [this] { Events << QStringLiteral("controls"); };
        h.UpdateCaption = [this](const QString &p) { Events << QStringLiteral("caption ") + p; };
        // The ecosystem is recorded as its integer value so tests can compare it with
        // int(TEcoSystem::esTerrestrisch).
        h.ShowNavigationBar = [this](TEcoSystem e) {
            Events << QStringLiteral("navigation %1").arg(int(e));
        };
        h.ShowMapTab = [this](bool v) { Events << QStringLiteral("maptab %1").arg(int(v)); };
        h.RemoveAllLayers = [this] { Events << QStringLiteral("layers"); };
    }

    QString Folder() const { return Session.FProjectsPath; }
    QString PathOf(const QString &file) const { return QDir(Folder()).filePath(file); }

    // name.korvalen and name.xlsx in the projects folder (or another one); the path of the
    // project file.
    QString MakeProject(const QString &name, const TWorkbook &workbook = Table(),
                        int format = TKorvalenProjectFile::VegetatietabelZonderKaart,
                        const QString &shapefile = QString(), const QString &folder = QString())
    {
        // An empty folder means the projects folder. mkpath lets a second project live elsewhere,
        // as the failed-save test does with "elders", so it survives removal of the projects
        // folder.
        const QDir in(folder.isEmpty() ? Folder() : folder);
        QDir().mkpath(in.path());
        // The workbook is saved with the fixture's password. Saving with any other password makes
        // the opening fail, as one of the load cases shows.
        SaveWorkbook(workbook, in.filePath(name + QStringLiteral(".xlsx")), WorkbookPassword());
        TKorvalenProjectFile file;
        file.Projectnaam = name;
        // The source table path names a file that is never created. The opened project's table is
        // the .xlsx beside the project file, which is what FKorvalenVegTable is expected to equal.
        file.Vegetatietabel = QStringLiteral("/bronnen/") + name + QStringLiteral(".csv");
        // pH 1 selects landscape 1, which the opening test reads back as FLandscapeIdx. Inserts
        // fills that landscape's pH table.
        file.pH = 1;
        file.Project = format;
        file.Shapefile = shapefile;
        file.Write(in.filePath(name + QStringLiteral(".korvalen")));
        // The returned path is what OpenProject and the dialog fixture are given.
        return in.filePath(name + QStringLiteral(".korvalen"));
    }

    // What OpenAndEdit changed is all still there, in memory and marked as unsaved, and the
    // workbook on disk is as it was (before).
    void ExpectEditsKept(const QByteArray &before) const
    {
        // Each check matches one edit from OpenAndEdit, plus the unsaved flag. The byte comparison
        // proves that the workbook on disk was not rewritten.
        EXPECT_EQ(Session.FProject, QStringLiteral("a"));
        EXPECT_EQ(State.FKorvalenVegTable, Workbook());
        EXPECT_TRUE(State.FChanged);
        EXPECT_EQ(Work(0, 0).Value, 6.5f);
        EXPECT_EQ(Work(1, 1).Weight, 12.0f);
        // Only the plot at index 1 (plot number 2) is deleted, from the header click in
        // OpenAndEdit.
        EXPECT_EQ(State.FDeletedPlots, (std::vector<bool>{false, true, false}));
        EXPECT_EQ(State.FVegtypeIndicatorsUdf.count(QStringLiteral("T1")), 1u);
        EXPECT_EQ(FileBytes(Workbook()), before);
    }

    // Opens project "a" and makes the three kinds of change a user makes: an indicator value and
    // a weight typed into the table, a vegetation-type value, and a deleted plot.
    void OpenAndEdit()
    {
        // Opening must succeed with no errors and all three plots before any edit is made.
        // Otherwise the later checks would test nothing.
        ASSERT_TRUE(Session.OpenProject(false, MakeProject(QStringLiteral("a")), QString()));
        ASSERT_TRUE(Errors().empty());
        ASSERT_EQ(State.FPlots, 3u);
        // The cell text is set first and then EditIndicatorCell applies it. The checks show that
        // column 2 of row R() becomes species 0's first value (6.5) and column 5 of the next row
        // becomes species 1's second weight (12).
        State.Vegtable.SetCells(2, R(), QStringLiteral("6.5"));
        State.EditIndicatorCell(uint16_t(R()), 2);
        State.Vegtable.SetCells(5, R() + 1, QStringLiteral("12"));
        State.EditIndicatorCell(uint16_t(R() + 1), 5);
        TIndicators type;
        // One slot per entry, all missing except the first. After saving, only that entry of type
        // T1 comes back with a value.
        type.ValueAvg.assign(size_t(P()), Missing);
        type.ValueAvg[0] = 7.25f;
        State.FVegtypeIndicatorsUdf[QStringLiteral("T1")] = type;
        // A click in the header rows below the fixed rows, in plot column 1, marks that plot
        // deleted. This gives FDeletedPlots {false, true, false}.
        State.VegtableClickCell(State.FZQHeaderRows + P(), PlotCol(1));
        ASSERT_TRUE(State.FChanged);
        // Recorded calls and window events are cleared so each test sees only what its own actions
        // caused.
        Ui.Clear();
        Events.clear();
    }

    QString Workbook() const { return PathOf(QStringLiteral("a.xlsx")); }
    const TIndicator &Work(int species, int factor) const
    {
        // at() throws on a species or factor that is not there instead of reading past the
        // vectors.
        return State.FSpeciesIndicatorsUDF.at(size_t(species)).Indicators.at(size_t(factor));
    }
    int IndexOf(const QString &kind) const
    {
        // Gives the position of the first recorded call of that kind, or -1 if there is none.
        // Tests use it to compare the order of the file choice and the save question.
        for (size_t i = 0; i < Ui.Calls.size(); ++i)
            if (Ui.Calls[i].Kind == kind)
                return int(i);
        return -1;
    }
    QString Last(const QString &kind) const
    {
        // Walks from the newest call backwards, so the result is the state the user was left with,
        // such as the final status text.
        for (auto call = Ui.Calls.rbegin(); call != Ui.Calls.rend(); ++call)
            if (call->Kind == kind)
                return call->Text;
        return QStringLiteral("<none>");
    }

    TProjectSession Session;
    // Window hook calls in the order they came, as written by the hooks set in the constructor.
    QStringList Events;
};

// The process may write no file longer than limit bytes while it lives: a write failure that
// also stops a process running as root, which read-only files and folders do not.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        // The current limits are saved so the destructor can put them back.
        getrlimit(RLIMIT_FSIZE, &FOld);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process. The save then has a failure to report.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = FOld;
        // Only the soft limit is lowered and the hard limit is kept, so the process may raise it
        // back again in the destructor.
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~TFileSizeLimit()
    {
        // The limit is restored before the old signal handler, so no over-limit write can meet the
        // default handler in between.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

} // namespace

// --- opening and saving ---------------------------------------------------------------------

TEST(ProjectSessionOpen, OpensTheProjectAsTheWindowExpects)
{
    TSessionProject project;
    const QString file = project.MakeProject(QStringLiteral("a"));
    // A path is given and no dialog hook is set, so the file is opened directly.
    ASSERT_TRUE(project.Session.OpenProject(false, file, QString()));
    EXPECT_TRUE(project.Errors().empty());
    // Only "reset" is checked by position; the other hooks are only checked to have been called.
    EXPECT_EQ(project.Events.first(), QStringLiteral("reset"));
    EXPECT_TRUE(project.Events.contains(QStringLiteral("controls")));
    EXPECT_TRUE(project.Events.contains(QStringLiteral("caption a")));
    // "maptab 0": the default format of MakeProject has no map, so the map tab is hidden.
    EXPECT_TRUE(project.Events.contains(QStringLiteral("maptab 0")));
    EXPECT_TRUE(project.Events.contains(
        QStringLiteral("navigation %1").arg(int(TEcoSystem::esTerrestrisch))));
    EXPECT_EQ(project.Session.FProject, QStringLiteral("a"));
    EXPECT_EQ(project.State.FKorvalenVegTable, project.Workbook());
    EXPECT_EQ(project.State.FLandscapeIdx, 1);
    EXPECT_EQ(project.State.FParamCount, 6);
    EXPECT_EQ(project.State.FSpecies, 3);
    EXPECT_EQ(project.State.FSpeciesIndicatorsUDF.size(), 3u);
    // Species 200 (index 1) gets its pH value 5.4 from the database row in Inserts.
    EXPECT_EQ(project.Work(1, 0).Value, 5.4f);
    EXPECT_EQ(project.State.FRoundsDone, 0);
    // A freshly opened project has nothing unsaved.
    EXPECT_FALSE(project.State.FChanged);
    EXPECT_EQ(project.State.Vegtable.UpdateCount(), 0);
}

TEST(ProjectSessionOpen, EditsComeBackAfterSavingAndReopening)
{
    TSessionProject project;
    project.OpenAndEdit();
    // One "Yes" answers the single save question that SaveChanges asks.
    project.Ui.YesNoAnswers = {true};
    ASSERT_TRUE(project.Session.SaveChanges());
    EXPECT_TRUE(project.Ui.Has(QStringLiteral("ask"), QStringLiteral("Aanpassingen opslaan?")));
    EXPECT_TRUE(project.Ui.Has(QStringLiteral("status"), QStringLiteral("Veranderingen wordt opgeslagen...")));
    // While saving, a status text is shown and the cursor changed. Both are expected back at the
    // empty text and "0" afterwards.
    EXPECT_EQ(project.Last(QStringLiteral("status")), QString());
    EXPECT_EQ(project.Last(QStringLiteral("cursor")), QStringLiteral("0"));
    EXPECT_FALSE(project.State.FChanged);

    // Clearing empties the table and all three kinds of user values, so the values checked after
    // reopening can only come from the saved workbook.
    project.Session.ClearProjectData();
    EXPECT_EQ(project.State.Vegtable.RowCount(), 0);
    EXPECT_TRUE(project.State.FSpeciesIndicatorsUDF.empty());
    EXPECT_TRUE(project.State.FVegtypeIndicatorsUdf.empty());
    EXPECT_TRUE(project.State.FDeletedPlots.empty());

    ASSERT_TRUE(project.Session.OpenProject(false, project.PathOf(QStringLiteral("a.korvalen")), QString()));
    EXPECT_TRUE(project.Errors().empty());
    EXPECT_EQ(project.Work(0, 0).Value, 6.5f);
    // A value typed into the table comes back marked fixed, which is what makes it a value of the
    // species.
    EXPECT_TRUE(project.Work(0, 0).Fixed);
    EXPECT_EQ(project.State.Vegtable.Cells(2, project.R()), QStringLiteral("6.5"));
    EXPECT_EQ(project.Work(1, 1).Weight, 12.0f);
    EXPECT_EQ(project.State.Vegtable.Cells(5, project.R() + 1), QStringLiteral("12"));
    EXPECT_EQ(project.Work(1, 0).Value, 5.4f); // untouched values stay the database's
    EXPECT_EQ(project.State.FDeletedPlots, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(project.State.FChanged);
    // The type values are read when they are computed; read them as that does.
    project.State.ReadUserVegtypeIndicators();
    ASSERT_EQ(project.State.FVegtypeIndicatorsUdf.count(QStringLiteral("T1")), 1u);
    EXPECT_EQ(project.State.FVegtypeIndicatorsUdf[QStringLiteral("T1")].ValueAvg[0], 7.25f);
    // Only the first entry of T1 was set, so the second comes back missing.
    EXPECT_EQ(project.State.FVegtypeIndicatorsUdf[QStringLiteral("T1")].ValueAvg[1], Missing);
}

TEST(ProjectSessionSave, WritesSheetsThreeToFiveInTheirLayout)
{
    TSessionProject project;
    project.OpenAndEdit();
    // A working value left behind without the fixed flag is not a value of the species.
    project.State.FSpeciesIndicatorsUDF[1].Indicators[1].Value = 7;
    project.Ui.YesNoAnswers = {true};
    ASSERT_TRUE(project.Session.SaveChanges());

    // The saved workbook has five sheets: the original table plus the sheets written by the save.
    // Sheets 3, 4 and 5 are checked below.
    const TWorkbook saved = LoadWorkbook(project.Workbook(), WorkbookPassword());
    ASSERT_EQ(saved.SheetCount(), 5);
    // The save also writes this marker text into cell (3, 1) of sheet 1.
    EXPECT_EQ(saved.Sheet(1).CellText(3, 1), QStringLiteral("_KORVALEN2_"));

    // Sheet 3 has one row per species, with the row index in column 1 and the code in column 2.
    // Each of the six factors then takes three columns from 3j+3: fixed flag, value, weight. This
    // gives 3 * 6 + 2 = 20 columns.
    const TSheet &species = saved.Sheet(3);
    ASSERT_EQ(species.RowCount(), 3);
    EXPECT_EQ(species.ColCount(), 3 * 6 + 2);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(species.Number(r, 1), r - 1);
        EXPECT_EQ(species.Kind(r, 2), TCellKind::Text);
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(species.Kind(r, 3 * j + 3), TCellKind::Boolean);
            EXPECT_EQ(species.Kind(r, 3 * j + 4), TCellKind::Number);
            // An unfixed entry always has -9999 as its value, whatever was in memory.
            if (!species.Boolean(r, 3 * j + 3)) {
                EXPECT_EQ(species.Number(r, 3 * j + 4), -9999) << r << "/" << j;
            }
        }
    }
    EXPECT_EQ(species.Text(1, 2), QStringLiteral("100"));
    EXPECT_TRUE(species.Boolean(1, 3));
    EXPECT_EQ(species.Number(1, 4), 6.5);
    // The weight of species 100 for the first factor is column 5. It is 33 because that species
    // has no database rows.
    EXPECT_EQ(species.Number(1, 5), 33);
    EXPECT_FALSE(species.Boolean(2, 6));
    EXPECT_EQ(species.Number(2, 7), -9999);
    // Species 200, second factor: columns 6, 7 and 8 hold not fixed, -9999 and the typed weight
    // 12.
    EXPECT_EQ(species.Number(2, 8), 12);

    const TSheet &types = saved.Sheet(4);
    // Sheet 4 has one row per type in memory: code in column 1, then six values. Missing values
    // are written as -9999.
    ASSERT_EQ(types.RowCount(), 1);
    EXPECT_EQ(types.Text(1, 1), QStringLiteral("T1"));
    EXPECT_EQ(types.Number(1, 2), 7.25);
    EXPECT_EQ(types.Number(1, 3), -9999);
    EXPECT_EQ(types.ColCount(), 7);

    const TSheet &deleted = saved.Sheet(5);
    EXPECT_EQ(deleted.RowCount(), 2);
    // Sheet 5 leaves row 1 empty and lists deleted plots from row 2. Here it holds the number 1
    // for the plot at index 1.
    EXPECT_TRUE(deleted.IsEmpty(1, 1));
    EXPECT_EQ(deleted.Kind(2, 1), TCellKind::Number);
    EXPECT_EQ(deleted.Number(2, 1), 1);
}

TEST(ProjectSessionSave, TypeValuesSavedBeforeAreKeptWhenNotInMemory)
{
    TSessionProject project;
    TWorkbook workbook = Table();
    // Two empty sheets are added so that the type values land on sheet 4, as the save writes them.
    workbook.AddSheet();
    workbook.AddSheet();
    TSheet &types = workbook.AddSheet();
    for (int r : {1, 2})
        for (int c = 2; c <= 7; ++c)
            types.SetNumber(r, c, -9999);
    types.SetText(1, 1, QStringLiteral("X"));
    types.SetNumber(1, 2, 1.5);
    types.SetText(2, 1, QStringLiteral("T1"));
    types.SetNumber(2, 2, 2);
    project.MakeProject(QStringLiteral("a"), workbook);
    ASSERT_TRUE(project.Session.OpenProject(false, project.PathOf(QStringLiteral("a.korvalen")), QString()));

    // No run has read sheet 4: only the types the user entered since are in memory.
    for (const auto &[code, value] : {std::pair<const char *, float>{"T1", 9.0f}, {"Y", 3.0f}}) {
        TIndicators type;
        type.ValueAvg.assign(6, Missing);
        type.ValueAvg[0] = value;
        project.State.FVegtypeIndicatorsUdf[QString::fromLatin1(code)] = type;
    }
    // The values were put in directly rather than by editing, so the unsaved mark is set by hand
    // to make SaveChanges save.
    project.State.FChanged = true;
    project.Ui.YesNoAnswers = {true};
    ASSERT_TRUE(project.Session.SaveChanges());

    project.State.FVegtypeIndicatorsUdf.clear();
    project.State.ReadUserVegtypeIndicators();
    const auto &read = project.State.FVegtypeIndicatorsUdf;
    // Three types are expected after the merge. T1 takes the value in memory (9 over 2), Y is
    // added, and X is kept from the earlier save.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read.at(QStringLiteral("T1")).ValueAvg[0], 9.0f);
    EXPECT_EQ(read.at(QStringLiteral("Y")).ValueAvg[0], 3.0f);
    EXPECT_EQ(read.at(QStringLiteral("X")).ValueAvg[0], 1.5f);
    EXPECT_EQ(LoadWorkbook(project.Workbook(), WorkbookPassword()).Sheet(4).RowCount(), 3);
}

// "No" saves nothing, but throws nothing away either: a download dialog cancelled after the
// question leaves the changes in memory and marked, so they are offered again; only a project
// that is actually opened replaces them.
TEST(ProjectSessionSave, NoKeepsTheChangesUntilAnotherProjectReplacesThem)
{
    TSessionProject project;
    project.OpenAndEdit();
    const QByteArray before = FileBytes(project.Workbook());
    project.Ui.YesNoAnswers = {false};
    // Answering "No" is not a failure, so SaveChanges still returns true.
    EXPECT_TRUE(project.Session.SaveChanges());
    // No status text means nothing was written.
    EXPECT_EQ(project.Ui.Count(QStringLiteral("status")), 0);
    project.ExpectEditsKept(before);

    // Asked once more, they can still be saved.
    project.Ui.YesNoAnswers = {true};
    // The same edits can still be saved on a second question, since the first "No" kept them.
    EXPECT_TRUE(project.Session.SaveChanges());
    EXPECT_FALSE(project.State.FChanged);
    EXPECT_EQ(LoadWorkbook(project.Workbook(), WorkbookPassword()).SheetCount(), 5);
}

TEST(ProjectSessionSave, NoAndAnotherProjectOpenedDropsTheChanges)
{
    TSessionProject project;
    project.OpenAndEdit();
    const QString other = project.MakeProject(QStringLiteral("b"));
    project.Ui.YesNoAnswers = {false};
    // Opening b after "No" makes b's data replace a's edits.
    ASSERT_TRUE(project.Session.OpenProject(false, other, QString()));
    EXPECT_FALSE(project.State.FChanged);
    EXPECT_EQ(project.Session.FProject, QStringLiteral("b"));
    // b's species 100 has no database row and no typed value, so its first value is missing.
    EXPECT_EQ(project.Work(0, 0).Value, Missing);
    // Closing afterwards asks nothing.
    project.Ui.Clear();
    // After the replacement nothing is marked unsaved, so closing asks no question.
    EXPECT_TRUE(project.Session.SaveChanges());
    EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 0);
}

TEST(ProjectSessionSave, AFailedSaveKeepsTheChangesAndSaysWhy)
{
    struct TCase
    {
        const char *Name;
        bool RemoveFolder; // otherwise the new workbook cannot be written in full
    };
    // Two ways a save fails: the whole projects folder gone, or a file size limit that stops the
    // new workbook midway.
    for (const TCase &c : {TCase{"folder removed", true}, TCase{"write refused", false}}) {
        SCOPED_TRACE(c.Name);
        TSessionProject project;
        project.OpenAndEdit();
        // b is made outside the projects folder so that it still exists when that folder is
        // removed.
        const QString other = project.MakeProject(QStringLiteral("b"), Table(),
                                                  TKorvalenProjectFile::VegetatietabelZonderKaart, QString(),
                                                  project.Dir.filePath(QStringLiteral("elders")));
        project.Ui.Clear();
        const QByteArray before = FileBytes(project.Workbook());
        // Hidden files are listed too, so a temporary file left in the folder would show up.
        const QStringList filesBefore = QDir(project.Folder()).entryList(QDir::Files | QDir::Hidden);
        project.Ui.YesNoAnswers = {true};
        std::optional<TFileSizeLimit> limit;
        if (c.RemoveFolder) {
            ASSERT_TRUE(QDir(project.Folder()).removeRecursively());
        } else {
            // With the workbook over 2048 bytes, a 1024-byte limit makes any complete rewrite
            // fail.
            ASSERT_GT(before.size(), 2048);
            // The limit is set after all reads and setup, so only the save itself hits it.
            limit.emplace(1024);
        }
        EXPECT_FALSE(project.Session.SaveChanges());
        EXPECT_TRUE(project.State.FChanged);
        ASSERT_EQ(project.Errors().size(), 1u);
        // One error whose start names the workbook in native separators. The rest of the text is
        // the reason and is not checked.
        EXPECT_TRUE(project.Errors()[0].startsWith(
            QStringLiteral("De aanpassingen zijn niet opgeslagen in '%1'")
                .arg(QDir::toNativeSeparators(project.Workbook()))))
            << project.Errors()[0].toStdString();
        // The status text and cursor are reset even when saving fails.
        EXPECT_EQ(project.Last(QStringLiteral("status")), QString());
        EXPECT_EQ(project.Last(QStringLiteral("cursor")), QStringLiteral("0"));
        if (!c.RemoveFolder) {
            // A refused write leaves the old workbook byte for byte and the folder with the same
            // files, so no partial or extra file remains.
            EXPECT_EQ(FileBytes(project.Workbook()), before);
            EXPECT_EQ(QDir(project.Folder()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        }

        // Running another project's dialog does not load it over the unsaved changes.
        project.Ui.Clear();
        project.Ui.YesNoAnswers = {true};
        // With a dialog hook, opening b runs the dialog and then offers the unsaved changes. The
        // save fails again, which gives one question and one error.
        project.Session.ProjectDialog = FormProjectFixture::RunAsDefined;
        EXPECT_FALSE(project.Session.OpenProject(false, other, QString()));
        EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 1);
        EXPECT_EQ(project.Ui.Count(QStringLiteral("error")), 1);
        // Because the save failed, b is not loaded and a stays open with its edits.
        EXPECT_EQ(project.Session.FProject, QStringLiteral("a"));
        EXPECT_TRUE(project.State.FChanged);
        EXPECT_EQ(project.Work(0, 0).Value, 6.5f);
        EXPECT_EQ(project.State.FDeletedPlots, (std::vector<bool>{false, true, false}));
        // Destroying the limit object restores the old size limit and signal handler before the
        // last file comparison.
        limit.reset();
        if (!c.RemoveFolder) {
            EXPECT_EQ(FileBytes(project.Workbook()), before);
        }
    }
}

// Nothing is asked about the open project's changes before the user has chosen another project
// and run its dialog: then they are offered for saving, and only then is the other one loaded.
TEST(ProjectSessionOpen, ChangesAreOfferedForSavingOnceTheDialogIsRun)
{
    TSessionProject project;
    project.OpenAndEdit();
    const QString other = project.MakeProject(QStringLiteral("b"));
    int askedBeforeTheDialog = -1;
    // The dialog records how many questions had been asked when it ran, and logs itself, before
    // handing over to the fixture's dialog.
    project.Session.ProjectDialog = [&](const TProjectDialogRequest &request) {
        askedBeforeTheDialog = project.Ui.Count(QStringLiteral("ask"));
        project.Events << QStringLiteral("dialog");
        return FormProjectFixture::RunAsDefined(request);
    };
    // An empty path makes OpenProject ask for a file, and this answer chooses b.
    project.Ui.FileAnswers = {other};
    project.Ui.YesNoAnswers = {true};
    ASSERT_TRUE(project.Session.OpenProject(false, QString(), QString()));
    EXPECT_EQ(askedBeforeTheDialog, 0);
    EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 1);
    EXPECT_TRUE(project.Ui.Has(QStringLiteral("ask"), QStringLiteral("Aanpassingen opslaan?")));
    // The file choice comes before the save question.
    EXPECT_LT(project.IndexOf(QStringLiteral("openfile")), project.IndexOf(QStringLiteral("ask")));
    // The window is reset for the new project only after the question.
    ASSERT_GE(project.Events.size(), 3);
    // The first three window events must be the dialog, then the reset and the controls. The reset
    // for b therefore follows the question, which happens after the dialog.
    EXPECT_EQ(project.Events.mid(0, 3), (QStringList{"dialog", "reset", "controls"}));

    // The edits went into a's workbook, and b is open.
    const TWorkbook saved = LoadWorkbook(project.Workbook(), WorkbookPassword());
    ASSERT_EQ(saved.SheetCount(), 5);
    // Row 1, column 4 of sheet 3 is species 100's first value, the 6.5 typed into a.
    EXPECT_EQ(saved.Sheet(3).Number(1, 4), 6.5);
    EXPECT_EQ(project.Session.FProject, QStringLiteral("b"));
    EXPECT_EQ(project.State.FKorvalenVegTable, project.PathOf(QStringLiteral("b.xlsx")));
    EXPECT_EQ(project.State.FPlots, 3u);
    EXPECT_EQ(project.Work(0, 0).Value, Missing);
    EXPECT_FALSE(project.State.FChanged);
    EXPECT_TRUE(project.Errors().empty());
}

// A workbook that cannot be loaded whole closes the project: nothing half-read stays to be
// computed or saved, the window returns to its welcome page, and one message says which project
// and why, naming a faulty cover by species and plot.
TEST(ProjectSessionOpen, AProjectThatCannotBeLoadedWholeIsClosedWithOneMessage)
{
    struct TCase
    {
        const char *Name;
        std::function<void(const QString &workbook)> Damage;
        // With an empty Reason only the message's first line is checked.
        QString Reason; // empty: any
    };
    const TCase cases[] = {
        {"cover out of range",
         [](const QString &workbook) {
             TWorkbook table;
             // Plot numbers 11 to 13 make the message name a plot by its number. B's cover 300 in
             // plot 12 is the case tested.
             FillSheet1(table.AddSheet(), {{"Releve nr", "11", "12", "13"}, {"* Loc_type", "T1", "T1", "T2"}},
                        {{"A", {"5", "5", "5"}, "100", "a"}, {"B", {"3", "300", "0"}, "200", "b"},
                         {"C", {"0", "0", "4"}, "300", "c"}},
                        3);
             SaveWorkbook(table, workbook, WorkbookPassword());
         },
         QStringLiteral("De bedekking 300 van B in opname 12 ligt niet tussen 0 en 255.")},
        {"truncated workbook",
         [](const QString &workbook) {
             QFile file(workbook);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Cutting the file in half leaves a workbook that cannot be read whole.
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         QString()},
        {"another password",
         [](const QString &workbook) { SaveWorkbook(Table(), workbook, QStringLiteral("ander-wachtwoord")); },
         QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSessionProject project;
        // a is opened first, so there is an open project that loading b must close.
        ASSERT_TRUE(project.Session.OpenProject(false, project.MakeProject(QStringLiteral("a")), QString()));
        const QString other = project.MakeProject(QStringLiteral("b"));
        // b is damaged after its files are made, so its project file is intact and only its
        // workbook fails.
        c.Damage(project.PathOf(QStringLiteral("b.xlsx")));
        project.Ui.Clear();
        project.Events.clear();

        EXPECT_FALSE(project.Session.OpenProject(false, other, QString()));
        const std::vector<QString> errors = project.Errors();
        ASSERT_EQ(errors.size(), 1u);
        // The message opens with a first line naming project b, and its reason follows after the
        // line break.
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Het project 'b' kan niet worden geladen en is gesloten.\n")))
            << errors[0].toStdString();
        if (!c.Reason.isEmpty()) {
            EXPECT_TRUE(errors[0].endsWith(c.Reason)) << errors[0].toStdString();
        }
        // The last window event is the reset, and the caption is set to an empty name.
        EXPECT_EQ(project.Events.last(), QStringLiteral("reset"));
        EXPECT_TRUE(project.Events.contains(QStringLiteral("caption ")));
        EXPECT_TRUE(project.Session.FProject.isEmpty());
        EXPECT_TRUE(project.State.FKorvalenVegTable.isEmpty());
        EXPECT_EQ(project.State.FPlots, 0u);
        EXPECT_EQ(project.State.Vegtable.RowCount(), 0);
        EXPECT_TRUE(project.State.FSpeciesIndicatorsUDF.empty());
        // Nothing is left to save.
        project.State.FChanged = true;
        EXPECT_TRUE(project.Session.SaveChanges());
        EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 0);
    }
}

// A cancelled or refused opening leaves the open project as it was: nothing of the window is
// reset, nothing is asked about the changes, and they stay in memory, marked and unsaved.
TEST(ProjectSessionOpen, CancelledOrRefusedOpeningsLeaveTheProjectAndItsChangesAlone)
{
    // None means the file choice is cancelled. The other values make b whole, without its
    // workbook, or with a shapefile that does not exist.
    enum TOther { None, Normal, WithoutWorkbook, WithoutShapefile };
    struct TCase
    {
        const char *Name;
        bool New;
        TOther Other;      // the project chosen, by name (None: the file choice is cancelled)
        bool CloseDialog;  // the user closes the project dialog
        QString Kind;      // the message shown, empty: none
        QString Text;      // %1: the projects folder
    };
    const TCase cases[] = {
        {"new project, dialog closed", true, None, true, QString(), QString()},
        {"file choice cancelled", false, None, false, QString(), QString()},
        {"existing project, dialog closed", false, Normal, true, QString(), QString()},
        {"workbook missing", false, WithoutWorkbook, false, QStringLiteral("warning"),
         QStringLiteral("Het bijbehorende Exceldocument ontbreekt (%1/b.xlsx)")},
        {"shapefile missing", false, WithoutShapefile, false, QStringLiteral("error"),
         QStringLiteral("Bestand '%1/weg.shp' niet aangetroffen")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSessionProject project;
        project.OpenAndEdit();
        QString other;
        if (c.Other != None)
            other = project.MakeProject(QStringLiteral("b"), Table(),
                                        c.Other == WithoutShapefile ? TKorvalenProjectFile::DigitaleStandaard
                                                                    : TKorvalenProjectFile::VegetatietabelZonderKaart,
                                        c.Other == WithoutShapefile ? project.PathOf(QStringLiteral("weg.shp"))
                                                                    : QString());
        // Removing b.xlsx leaves a project file without its workbook.
        if (c.Other == WithoutWorkbook)
            QFile::remove(project.PathOf(QStringLiteral("b.xlsx")));
        if (c.CloseDialog)
            project.Session.ProjectDialog = [](const TProjectDialogRequest &) { return TProjectDialogResult(); };
        if (!other.isEmpty())
            project.Ui.FileAnswers = {other};
        const QByteArray before = FileBytes(project.Workbook());

        // An empty path makes the session ask for a file unless a new project is asked for.
        EXPECT_FALSE(project.Session.OpenProject(c.New, QString(), QString()));
        if (c.Kind.isEmpty()) {
            EXPECT_TRUE(project.Errors().empty());
            EXPECT_EQ(project.Ui.Count(QStringLiteral("warning")), 0);
        } else {
            // %1 stands for the projects folder in native separators.
            const QString text = c.Text.arg(QDir::toNativeSeparators(project.Folder()));
            EXPECT_TRUE(project.Ui.Has(c.Kind, text)) << project.Last(c.Kind).toStdString();
        }
        // No window hook may run, so the map, caption and controls are left as they were.
        EXPECT_TRUE(project.Events.isEmpty()) << project.Events.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(project.Ui.Count(QStringLiteral("ask")), 0);
        // A new project skips the file choice; every other case asks for a file once.
        EXPECT_EQ(project.Ui.Count(QStringLiteral("openfile")), c.New ? 0 : 1);
        EXPECT_EQ(project.State.FPlots, 3u);
        project.ExpectEditsKept(before);
    }
}

// --- removing projects ----------------------------------------------------------------------

namespace {

// Also remembers the names a pick list offered.
class TPickListRecorder : public TRecordingInteraction
{
public:
    QStringList Offered;
    // Keeps the offered names and then answers as the base class does, from ComboAnswers.
    QString inputComboQuery(const QString &caption, const QString &prompt, const QStringList &choices,
                            const QString &defaultText) override
    {
        Offered = choices;
        return TRecordingInteraction::inputComboQuery(caption, prompt, choices, defaultText);
    }
};

} // namespace

TEST(ProjectSessionRemove, DeletesExactlyTheChosenProjectsFiles)
{
    // a's project file, workbook and a set of shapefile side files, all of which removing "a" must
    // delete.
    const QStringList projectA = {"a.korvalen", "a.xlsx", "a.shp", "a.shx", "a.dbf", "a.prj",
                                  "a.cpg",      "a.qix",  "a.sbn", "a.sbx", "a.shp.xml"};
    // Names that only look like a's (a longer name, a space, a dot, a different case, another
    // extension) plus the open project. None of them may be deleted when "a" is removed.
    const QStringList others = {"ab.korvalen", "ab.xlsx",   "a b.korvalen", "a b.xlsx",
                                "a.old.korvalen", "a.old.xlsx", "a.csv",  "open.korvalen",
                                "open.xlsx",   "A.korvalen"};
    struct TCase
    {
        const char *Name;
        QString Choice;
        bool Confirm;
        QStringList Deleted;
    };
    const TCase cases[] = {
        {"cancelled", QString(), true, {}},
        {"not confirmed", QStringLiteral("a"), false, {}},
        {"typed, not offered", QStringLiteral("open"), true, {}},
        {"typed pattern", QStringLiteral("*"), true, {}},
        {"confirmed", QStringLiteral("a"), true, projectA},
        {"name with a dot", QStringLiteral("a.old"), true, {"a.old.korvalen", "a.old.xlsx"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        for (const QString &name : projectA + others) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        TPickListRecorder ui;
        TScopedInteraction scope(ui);
        ui.ComboAnswers = {c.Choice};
        ui.YesNoAnswers = {c.Confirm};
        TProjectState state;
        TReferenceDatabase database(dir.path());
        TProjectSession session(state, database);
        session.FProjectsPath = dir.path();
        // The open project is left out of the pick list.
        session.FProject = QStringLiteral("open");

        session.RemoveProject();
        EXPECT_TRUE(ui.Has(QStringLiteral("combo"), QStringLiteral("Selecteer een te verwijderen project")));
        QStringList offered = ui.Offered;
        // Sorted because the order of the offered names is not fixed. "A" and "a" are both
        // offered, so names are told apart by case.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{"A", "a", "a b", "a.old", "ab"}));
        // The confirmation is asked only for a name that was offered.
        EXPECT_EQ(ui.Count(QStringLiteral("ask")), c.Choice == QLatin1String("a") || c.Choice == QLatin1String("a.old") ? 1 : 0);
        if (ui.Count(QStringLiteral("ask")) == 1) {
            EXPECT_TRUE(ui.Has(QStringLiteral("ask"), QStringLiteral("Verwijder project '%1'?").arg(c.Choice)));
        }
        for (const QString &name : projectA + others)
            EXPECT_EQ(QFileInfo::exists(dir.filePath(name)), !c.Deleted.contains(name)) << name.toStdString();
        EXPECT_EQ(ui.Count(QStringLiteral("warning")), 0);
    }
}

TEST(ProjectSessionRemove, WithoutOtherProjectsTheListIsEmpty)
{
    QTemporaryDir dir;
    // The only project file is the open one, so the pick list has nothing to offer.
    QFile(dir.filePath(QStringLiteral("open.korvalen"))).open(QIODevice::WriteOnly);
    TPickListRecorder ui;
    TScopedInteraction scope(ui);
    ui.ComboAnswers = {QStringLiteral("open")};
    ui.YesNoAnswers = {true};
    TProjectState state;
    TReferenceDatabase database(dir.path());
    TProjectSession session(state, database);
    session.FProjectsPath = dir.path();
    session.FProject = QStringLiteral("open");
    session.RemoveProject();
    // The pick list is still shown once, empty.
    EXPECT_EQ(ui.Count(QStringLiteral("combo")), 1);
    EXPECT_TRUE(ui.Offered.isEmpty());
    // Choosing the open project's name asks nothing and deletes nothing.
    EXPECT_EQ(ui.Count(QStringLiteral("ask")), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("open.korvalen"))));
}

// --- the projects folder --------------------------------------------------------------------

namespace {

// HOME (and the user-folder settings) in a temporary folder for as long as it lives.
class THomeFolder
{
public:
    // Whether XDG_CONFIG_HOME was set is kept apart from its value, so the destructor can unset it
    // rather than leave it set to an empty string.
    THomeFolder()
        : FOldHome(qgetenv("HOME")), FOldConfig(qgetenv("XDG_CONFIG_HOME")),
          FHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", Dir.path().toLocal8Bit());
        // The per-user config folder is pointed into the temporary folder too, so anything kept
        // under XDG_CONFIG_HOME while this object lives stays out of the real one.
        qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral(".config")).toLocal8Bit());
    }
    ~THomeFolder()
    {
        // The environment is restored in the destructor body. Dir, destroyed after it, then
        // removes the temporary folder.
        qputenv("HOME", FOldHome);
        if (FHadConfig)
            qputenv("XDG_CONFIG_HOME", FOldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QTemporaryDir Dir;

private:
    QByteArray FOldHome, FOldConfig;
    bool FHadConfig;
};

} // namespace

TEST(ProjectSessionFolder, MyDocumentsPathRules)
{
    struct TCase
    {
        const char *Name;
        // An empty ProjectsPath leaves FProjectsPath unset.
        QString ProjectsPath;  // relative to HOME; empty for none
        QString ProgramFolder; // relative to HOME
        QString Expected;      // relative to HOME
    };
    // Without a chosen folder the result is a fixed folder under Documents. When the program
    // itself sits in that folder, with or without a trailing slash, its Projecten subfolder is
    // used. A chosen folder wins over both.
    const TCase cases[] = {
        {"ordinary program folder", QString(), QStringLiteral("programma"),
         QStringLiteral("Documents/Korvalen/")},
        {"no program folder known", QString(), QString(), QStringLiteral("Documents/Korvalen/")},
        {"program in Documents/Korvalen", QString(), QStringLiteral("Documents/Korvalen"),
         QStringLiteral("Documents/Korvalen/Projecten/")},
        {"same, with a trailing slash", QString(), QStringLiteral("Documents/Korvalen/"),
         QStringLiteral("Documents/Korvalen/Projecten/")},
        {"chosen folder", QStringLiteral("eigen/projecten"), QStringLiteral("Documents/Korvalen"),
         QStringLiteral("eigen/projecten/")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        THomeFolder home;
        const QString root = home.Dir.path() + QLatin1Char('/');
        TProjectState state;
        TReferenceDatabase database;
        TProjectSession session(state, database);
        if (!c.ProjectsPath.isEmpty())
            session.FProjectsPath = root + c.ProjectsPath;
        if (!c.ProgramFolder.isEmpty())
            session.ProgramFolder = root + c.ProgramFolder;
        // The result always ends with a slash.
        EXPECT_EQ(session.MyDocumentsPath(), root + c.Expected);
        // The returned folder is also created.
        EXPECT_TRUE(QFileInfo(root + c.Expected).isDir());
    }
}

TEST(ProjectSessionFolder, SelectProjectsFolderRemembersTheChoice)
{
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    QTemporaryDir dir;
    TProjectState state;
    TReferenceDatabase database;
    TProjectSession session(state, database);
    QStringList shown;
    session.Hooks.ShowProjectsFolder = [&shown](const QString &f) { shown << f; };
    session.FProjectsPath = dir.filePath(QStringLiteral("oud"));
    // The stored folder is cleared first, so the checks below see only this test's choice.
    TKorvalenSettings::SetProjectenfolder(QString());

    // No folder answer stands for a cancelled choice. It returns false and changes nothing: not
    // the path, the setting or the hook.
    EXPECT_FALSE(session.SelectProjectsFolder());
    EXPECT_EQ(session.FProjectsPath, dir.filePath(QStringLiteral("oud")));
    EXPECT_TRUE(TKorvalenSettings::Projectenfolder().isEmpty());
    EXPECT_TRUE(shown.isEmpty());

    const QString chosen = dir.filePath(QStringLiteral("nieuw"));
    ui.FolderAnswers = {chosen};
    // A chosen folder becomes the session's path and the stored setting, and is shown once through
    // the hook.
    EXPECT_TRUE(session.SelectProjectsFolder());
    EXPECT_EQ(session.FProjectsPath, chosen);
    EXPECT_EQ(TKorvalenSettings::Projectenfolder(), chosen);
    EXPECT_EQ(shown, QStringList{chosen});
    // The chosen folder is then what MyDocumentsPath gives, with a trailing slash added.
    EXPECT_EQ(session.MyDocumentsPath(), chosen + QLatin1Char('/'));
    // The setting is cleared again so it cannot leak into other tests.
    TKorvalenSettings::SetProjectenfolder(QString());
}

// --- the project file -----------------------------------------------------------------------

TEST(ProjectSessionProjectFile, RoundTripPerFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Heide.korvalen"));
    // Each project format from 0 to 3 is written and read back.
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE(format);
        TKorvalenProjectFile written;
        written.Projectnaam = QStringLiteral("  Heide ");
        written.Vegetatietabel = QStringLiteral("/bron/Opnamen é.csv");
        written.AdditioneleVegetatietabellen = QStringLiteral("/bron/x.csv;;/bron/y.csv");
        // Format 1 writes pH -1; the other formats write the format number plus 2.
        written.pH = format == 1 ? -1 : format + 2;
        written.Project = format;
        written.Shapefile = QStringLiteral("/kaart/vlakken.shp");
        written.Accessdatabase = QStringLiteral("/kaart/kartering.mdb");
        written.Ecosysteem = format == 1 ? TEcoSystem::esAquatisch : TEcoSystem::esTerrestrisch;
        written.Write(path);

        // The file is UTF-8 with CR LF line ends. The last line's ending leaves an empty ninth
        // part after the split.
        const QStringList lines = QString::fromUtf8(FileBytes(path)).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 9); // eight lines, each ended
        EXPECT_EQ(lines[0], QStringLiteral("Projectnaam\tHeide"));
        EXPECT_EQ(lines[3], QStringLiteral("pH\t%1").arg(written.pH));
        EXPECT_EQ(lines[4], QStringLiteral("Project\t%1").arg(format));
        // Each line keeps its position. The shapefile line is filled only for formats 0 and 3 and
        // the database line only for format 0; otherwise they are empty.
        const bool shapefileLine = format == 0 || format == 3;
        EXPECT_EQ(lines[5], shapefileLine ? QStringLiteral("Shapefile\t/kaart/vlakken.shp") : QString());
        EXPECT_EQ(lines[6], format == 0 ? QStringLiteral("Accessdatabase\t/kaart/kartering.mdb") : QString());
        EXPECT_EQ(lines[7], QStringLiteral("Ecosysteem\t%1").arg(format == 1 ? 1 : 0));

        TKorvalenProjectFile read;
        // A value set before Read is not kept when the file has none, so Read clears fields the
        // file leaves empty.
        read.Shapefile = QStringLiteral("left over");
        read.Read(path);
        EXPECT_EQ(read.Projectnaam, QStringLiteral("Heide"));
        EXPECT_EQ(read.Vegetatietabel, written.Vegetatietabel);
        EXPECT_EQ(read.AdditioneleVegetatietabellen, written.AdditioneleVegetatietabellen);
        EXPECT_EQ(read.pH, written.pH);
        EXPECT_EQ(read.Project, format);
        EXPECT_EQ(read.Shapefile, shapefileLine ? written.Shapefile : QString());
        EXPECT_EQ(read.Accessdatabase, format == 0 ? written.Accessdatabase : QString());
        EXPECT_EQ(read.Ecosysteem, written.Ecosysteem);

        const QString polygons = read.PolygonShapefile(path);
        // Format 2 finds its polygons in a shapefile beside the project file and named after it.
        // Formats 0 and 3 use the written path, and format 1 has none.
        const QString expectedPolygons = format == 2 ? dir.filePath(QStringLiteral("Heide.shp"))
                                         : shapefileLine ? written.Shapefile
                                                         : QString();
        EXPECT_EQ(polygons, expectedPolygons);
        // The workbook path is the project file's path with .xlsx for the extension.
        EXPECT_EQ(TKorvalenProjectFile::WorkbookPath(path), dir.filePath(QStringLiteral("Heide.xlsx")));
    }
}

TEST(ProjectSessionProjectFile, ReadsOtherEncodingsAndOddValuesByPosition)
{
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
        QString Table;
        int PH;
        int Format;
        QString Shapefile;
        TEcoSystem Eco;
    };
    // Windows-1252 stands for the system code page of the seven-line files.
    QTextCodec *cp = QTextCodec::codecForName("Windows-1252");
    const TCase cases[] = {
        // The merge's seven lines: system code page, CR LF, no ecosystem line.
        {"seven lines, code page",
         cp->fromUnicode(QStringLiteral("Projectnaam\tSamen\r\nVegetatietabel\t/p/Veluwé.xlsx\r\n"
                                        "Additionele vegetatietabellen\t\r\npH\t 3 \r\nProject\t3\r\n"
                                        "Shapefile\t/p/Veluwé.shp\r\nAccessdatabase\t\r\n")),
         QStringLiteral("/p/Veluwé.xlsx"), 3, 3, QStringLiteral("/p/Veluwé.shp"), TEcoSystem::esTerrestrisch},
        {"byte-order mark, LF, aquatic",
         QByteArray("\xEF\xBB\xBF") + QStringLiteral("Projectnaam\tW\nVegetatietabel\t/p/wé.csv\n\npH\t-1\n"
                                                     "Project\t1\n\n\nEcosysteem\t1\n").toUtf8(),
         QStringLiteral("/p/wé.csv"), -1, 1, QString(), TEcoSystem::esAquatisch},
        {"values out of range",
         QByteArray("Projectnaam\tX\nVegetatietabel\tt.csv\n\npH\tgeen\nProject\t7\nShapefile\t s.shp \n\nEcosysteem\t2\n"),
         QStringLiteral("t.csv"), -1, 0, QStringLiteral("s.shp"), TEcoSystem::esTerrestrisch},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.korvalen"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        TKorvalenProjectFile read;
        // Aquatic is set before each Read, so each terrestrial result shows that Read set the
        // field itself.
        read.Ecosysteem = TEcoSystem::esAquatisch;
        read.Read(path);
        EXPECT_EQ(read.Vegetatietabel, c.Table);
        EXPECT_EQ(read.pH, c.PH);
        EXPECT_EQ(read.Project, c.Format);
        EXPECT_EQ(read.Shapefile, c.Shapefile);
        EXPECT_TRUE(read.Accessdatabase.isEmpty());
        EXPECT_EQ(read.Ecosysteem, c.Eco);
    }
}

TEST(ProjectSessionProjectFile, PathsBesideTheProjectFileAreFoundWhereverTheFolderIs)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("kaart"));
    for (const char *name : {"opnamen.csv", "extra.csv", "kaart/vlakken.shp", "kaart/db.mdb"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = dir.filePath(QStringLiteral("Demo.korvalen"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Relative paths of files that are there, one that is not, and an absolute one.
    file.write("Projectnaam\tDemo\r\nVegetatietabel\topnamen.csv\r\n"
               "Additionele vegetatietabellen\textra.csv; weg.csv;/elders/x.csv\r\npH\t1\r\nProject\t0\r\n"
               "Shapefile\tkaart/vlakken.shp\r\nAccessdatabase\tkaart/db.mdb\r\nEcosysteem\t0\r\n");
    file.close();
    TKorvalenProjectFile read;
    read.Read(path);
    // Results use the cleaned form of the folder path.
    const QString folder = QDir::cleanPath(dir.path());
    EXPECT_EQ(read.Vegetatietabel, folder + QStringLiteral("/opnamen.csv"));
    // The list comes back with the folder before its first entry and the rest as written.
    EXPECT_EQ(read.AdditioneleVegetatietabellen, folder + QStringLiteral("/extra.csv; weg.csv;/elders/x.csv"));
    EXPECT_EQ(read.Shapefile, folder + QStringLiteral("/kaart/vlakken.shp"));
    EXPECT_EQ(read.Accessdatabase, folder + QStringLiteral("/kaart/db.mdb"));
}

TEST(ProjectSessionProjectFile, FailuresThrowAndLeaveTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.korvalen"));
    TKorvalenProjectFile file;
    // Reading a project file that is not there throws.
    EXPECT_THROW(file.Read(path), EKorvalenError);

    file.Projectnaam = QStringLiteral("p");
    file.Write(path);
    const QByteArray before = FileBytes(path);
    // A tab or line break inside a value would break the tab-separated line layout, so Write
    // throws.
    file.Vegetatietabel = QStringLiteral("a\tb");
    EXPECT_THROW(file.Write(path), EKorvalenError);
    file.Vegetatietabel = QStringLiteral("a\nb");
    EXPECT_THROW(file.Write(path), EKorvalenError);
    // The failed writes left the earlier file untouched.
    EXPECT_EQ(FileBytes(path), before);
    // Writing into a folder that does not exist throws as well.
    EXPECT_THROW(file.Write(dir.filePath(QStringLiteral("weg/p.korvalen"))), EKorvalenError);
}
