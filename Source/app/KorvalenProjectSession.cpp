#include "KorvalenProjectSession.h"

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenOpenProjectForm.h"
#include "KorvalenProjectFile.h"
#include "KorvalenSettings.h"
#include "UserInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <charconv>
#include <cstdlib>
#include <set>

namespace {

const QString StatusSaving = QStringLiteral("Veranderingen wordt opgeslagen...");
const QString ProjectExtension = QStringLiteral(".korvalen");

// The files a project consists of, by what follows "<name>.": the project file, the workbook,
// and the polygon shapefile with the companions that GIS software leaves beside it.
const QStringList &ProjectFileSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("korvalen"), QStringLiteral("xlsx"), QStringLiteral("shp"),
        QStringLiteral("shx"),      QStringLiteral("dbf"),  QStringLiteral("prj"),
        QStringLiteral("cpg"),      QStringLiteral("qix"),  QStringLiteral("sbn"),
        QStringLiteral("sbx"),      QStringLiteral("shp.xml"),
    };
    return suffixes;
}


QString WithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A single-precision value as the number it reads as ("6.3", not 6.30000019...), so the cell
// shows what the user typed and reads back as the same single.
double CellNumber(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

// Status text and hourglass for as long as the workbook is written, however that ends.
class TSavingStatus
{
public:
    TSavingStatus()
    {
        UI().setStatus(StatusSaving);
        UI().setBusyCursor(true);
        UI().processEvents();
    }
    ~TSavingStatus()
    {
        UI().setStatus(QString());
        UI().setBusyCursor(false);
    }
    TSavingStatus(const TSavingStatus &) = delete;
    TSavingStatus &operator=(const TSavingStatus &) = delete;
};

} // namespace

TProjectSession::TProjectSession(TProjectState &state, TReferenceDatabase &database)
    : FState(state), FDatabase(database)
{
}

QString TProjectSession::MyDocumentsPath(const QString &aSubFolder)
{
    Q_UNUSED(aSubFolder)
    QString folder;
    if (!FProjectsPath.isEmpty()) {
        folder = WithSlash(FProjectsPath);
    } else {
        const QString program = ProgramFolder.isEmpty() ? QString() : WithSlash(QDir::cleanPath(ProgramFolder));
        if (!program.isEmpty() && IsRemovableDrive(program))
            folder = program + QStringLiteral("My Documents/");
        else
            folder = WithSlash(QDir::cleanPath(
                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)))
                     + QStringLiteral("Korvalen/");
        // A program installed in Documents/Korvalen keeps its projects apart from its own files.
        if (!program.isEmpty() && folder.compare(program, Qt::CaseInsensitive) == 0)
            folder += QStringLiteral("Projecten/");
    }
    QDir().mkpath(folder);
    return folder;
}

bool TProjectSession::SelectProjectsFolder()
{
    const QString start = FProjectsPath.isEmpty() ? MyDocumentsPath() : FProjectsPath;
    const QString chosen = UI().chooseFolder(QStringLiteral("Projectenfolder instellen"), start);
    if (chosen.isEmpty())
        return false;
    FProjectsPath = chosen;
    TKorvalenSettings::SetProjectenfolder(chosen);
    if (Hooks.ShowProjectsFolder)
        Hooks.ShowProjectsFolder(chosen);
    return true;
}

TProjectDialogRunner &TProjectSession::DefaultProjectDialog()
{
    static TProjectDialogRunner runner = RunOpenProjectDialog;
    return runner;
}

bool TProjectSession::OpenProject(bool aNew, const QString &aFileName, const QString &aVegtable)
{
    // Until the user runs the project dialog the open project stays as it is, shown and with its
    // changes: a cancelled file choice or dialog, or a project without its workbook, changes
    // nothing of it, asks nothing about it, and leaves the window where the user was.
    TProjectDialogRequest request;
    request.New = aNew;
    request.Database = &FDatabase;
    request.MyDocumentsPath = [this] { return MyDocumentsPath(); };
    if (aNew) {
        request.Vegtable = aVegtable;
    } else {
        QString projectFile = aFileName;
        if (projectFile.isEmpty()) {
            projectFile = UI().chooseOpenFile(QStringLiteral("Bestaand project"), MyDocumentsPath(),
                                              QStringLiteral("Korvalen project (*.korvalen)"));
            if (projectFile.isEmpty())
                return false;
        }
        const QString workbook = TKorvalenProjectFile::WorkbookPath(projectFile);
        if (!QFileInfo(workbook).isFile()) {
            ShowWarning(QStringLiteral("Het bijbehorende Exceldocument ontbreekt (%1)")
                            .arg(QDir::toNativeSeparators(workbook)));
            return false;
        }
        request.KorvalenProjectFile = projectFile;
    }

    const TProjectDialogRunner &dialog = ProjectDialog ? ProjectDialog : DefaultProjectDialog();
    const TProjectDialogResult result = dialog(request);
    if (!result.Execute)
        return false;

    // Another project replaces the open one: now its changes are offered for saving. A failed
    // save keeps them in memory and in view; nothing is loaded over them.
    if (!SaveChanges())
        return false;
    if (Hooks.ResetMap)
        Hooks.ResetMap();
    if (Hooks.ShowProjectControls)
        Hooks.ShowProjectControls();

    FState.FLandscapeIdx = result.LandscapeIdx;
    FState.FKorvalenVegTable = result.KorvalenVegTable;
    // The name by which the project's files are found (and excluded from removal): the
    // workbook's, whatever blanks the typed name had around it.
    FProject = QFileInfo(result.KorvalenVegTable).completeBaseName();
    if (Hooks.UpdateCaption)
        Hooks.UpdateCaption(FProject);

    FState.FShapefile = result.Shapefile;
    if (Hooks.ShowMapTab)
        Hooks.ShowMapTab(!FState.FShapefile.isEmpty());

    FState.FEcoParams.Load(result.EcoSystem);
    FState.FParamCount = FState.FEcoParams.Count();
    FState.SetDefaultParameters();
    if (Hooks.ShowNavigationBar)
        Hooks.ShowNavigationBar(result.EcoSystem);

    ClearProjectData();
    FState.Database = &FDatabase;
    try {
        FDatabase.OpenDatabase(false);
        TGridUpdate update(FState.Vegtable);
        FState.LoadProjectTable(FState.FKorvalenVegTable);
        FState.LoadSpeciesIndicators(true);
    } catch (const std::exception &e) {
        // Half a project would compute and save as if it were whole: nothing of it stays open.
        const QString project = FProject;
        CloseProject();
        ShowError(QStringLiteral("Het project '%1' kan niet worden geladen en is gesloten.\n%2")
                      .arg(project, ErrorText(e)));
        return false;
    }
    FState.FRoundsDone = 0;
    return true;
}

void TProjectSession::CloseProject()
{
    ClearProjectData();
    FState.FKorvalenVegTable.clear();
    FProject.clear();
    if (Hooks.UpdateCaption)
        Hooks.UpdateCaption(QString());
    if (Hooks.ResetMap)
        Hooks.ResetMap();
}

bool TProjectSession::SaveChanges()
{
    if (!FState.FChanged || FState.FKorvalenVegTable.isEmpty() || FState.FBatch.Active) {
        FState.FChanged = false;
        return true;
    }
    // Not saved, but not thrown away either: the changes stay in memory, and marked, until
    // another project replaces them. The download dialog cancelled after this question leaves the
    // project as it was, and the question comes again.
    if (!AskYesNo(QStringLiteral("Aanpassingen opslaan?")))
        return true;

    const int P = FState.FParamCount;
    try {
        TSavingStatus status;
        const QString password = WorkbookPassword();
        TWorkbook workbook = LoadWorkbook(FState.FKorvalenVegTable, password);
        while (workbook.SheetCount() < 5)
            workbook.AddSheet();

        // Sheet 3: the working values, one row per species. Without a working list (the values
        // never loaded) the values saved before are kept rather than wiped.
        if (!FState.FSpeciesIndicatorsUDF.empty()) {
            TSheet &sheet = workbook.Sheet(3);
            sheet = TSheet(sheet.Name());
            for (size_t i = 0; i < FState.FSpeciesIndicatorsUDF.size(); ++i) {
                const TSpeciesIndicators &species = FState.FSpeciesIndicatorsUDF[i];
                const int row = int(i) + 1;
                sheet.SetNumber(row, 1, double(i));
                sheet.SetText(row, 2, species.SpeciesNr);
                for (int j = 0; j < P; ++j) {
                    const TIndicator &ind = species.Indicators.at(size_t(j));
                    sheet.SetBoolean(row, 3 * j + 3, ind.Fixed);
                    sheet.SetNumber(row, 3 * j + 4, ind.Fixed ? CellNumber(ind.Value) : double(MissingValue));
                    sheet.SetNumber(row, 3 * j + 5, CellNumber(ind.Weight));
                }
            }
        }

        // Sheet 4: the user's values per vegetation type. The sheet is read only when the type
        // values are computed, so types saved before may not be in memory: they are kept
        // after the ones in memory, which win.
        {
            TSheet &sheet = workbook.Sheet(4);
            const TSheet saved = sheet;
            sheet = TSheet(saved.Name());
            std::set<QString> written;
            int row = 0;
            for (const auto &[code, values] : FState.FVegtypeIndicatorsUdf) {
                ++row;
                sheet.SetText(row, 1, code);
                for (int j = 0; j < P; ++j)
                    sheet.SetNumber(row, j + 2,
                                    size_t(j) < values.ValueAvg.size()
                                        ? CellNumber(values.ValueAvg[size_t(j)])
                                        : double(MissingValue));
                written.insert(code);
            }
            for (int r = 1; r <= saved.RowCount(); ++r) {
                const QString code = saved.CellText(r, 1);
                if (code.isEmpty() || !written.insert(code).second)
                    continue;
                ++row;
                for (int c = 1; c <= saved.ColCount(); ++c)
                    sheet.SetValue(row, c, saved.Value(r, c));
            }
        }

        // Sheet 5: the deleted plots, by their own number in their own row.
        {
            TSheet &sheet = workbook.Sheet(5);
            sheet = TSheet(sheet.Name());
            for (size_t p = 0; p < FState.FDeletedPlots.size(); ++p)
                if (FState.FDeletedPlots[p])
                    sheet.SetNumber(int(p) + 1, 1, double(p));
        }

        // Written beside the workbook and renamed over it: a failure leaves the old one whole.
        SaveWorkbook(workbook, FState.FKorvalenVegTable, password);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("De aanpassingen zijn niet opgeslagen in '%1'.\n%2")
                      .arg(QDir::toNativeSeparators(FState.FKorvalenVegTable), ErrorText(e)));
        return false;
    }
    FState.FChanged = false;
    return true;
}

void TProjectSession::RemoveProject()
{
    const QDir folder(MyDocumentsPath());
    QStringList projects;
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*") + ProjectExtension}, QDir::Files, QDir::Name)) {
        if (!file.fileName().endsWith(ProjectExtension, Qt::CaseInsensitive))
            continue;
        const QString name = file.fileName().chopped(ProjectExtension.size());
        if (name != FProject)
            projects << name;
    }

    const QString chosen =
        InputComboQuery(QStringLiteral("Selecteer een te verwijderen project"),
                        QStringLiteral("Project"), projects, QString());
    // Only a project of the list: an empty or typed name must never become a file pattern, and
    // the open project is not on the list.
    if (chosen.isEmpty() || !projects.contains(chosen))
        return;
    if (!AskYesNo(QStringLiteral("Verwijder project '%1'?").arg(chosen)))
        return;

    const QString prefix = chosen + QLatin1Char('.');
    QStringList failed;
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString fileName = file.fileName();
        if (!fileName.startsWith(prefix))
            continue;
        const QString suffix = fileName.mid(prefix.size());
        if (!ProjectFileSuffixes().contains(suffix, Qt::CaseInsensitive))
            continue;
        if (!QFile::remove(file.absoluteFilePath()))
            failed << QDir::toNativeSeparators(file.absoluteFilePath());
    }
    if (!failed.isEmpty())
        ShowWarning(QStringLiteral("Niet verwijderd:\n%1").arg(failed.join(QLatin1Char('\n'))));
}

void TProjectSession::ClearProjectData()
{
    if (Hooks.BeforeClearProjectData)
        Hooks.BeforeClearProjectData();
    TProjectState &s = FState;
    s.FZQHeaders.clear();
    s.ClearSpeciesIndicatorsOrig();
    s.ClearSpeciesIndicatorsUDF();
    s.FPlotIndicators.clear();
    s.FVegtypeIndicators.clear();
    s.FVegtypeIndicatorsUdf.clear();
    s.FMapElements.clear();
    s.FLocalTypes.clear();
    s.FNationalTypes.clear();
    s.FLocalNatTypes.clear();
    s.Plot.Clear();
    s.PlotCol = -1;
    s.Vegtable.Clear();
    s.StatSpeciesTable.Clear();
    s.StatSpeciesTablePlots.Clear();
    // Nothing of the table is left to compute with or to save: the dimensions go with it, and
    // changes that were not saved can no longer be, so they are no longer pending.
    s.FData.Clear();
    s.FDeletedPlots.clear();
    s.FPlots = 0;
    s.FSpecies = 0;
    s.FRoundsDone = 0;
    s.FChanged = false;
    if (Hooks.RemoveAllLayers)
        Hooks.RemoveAllLayers();
}
