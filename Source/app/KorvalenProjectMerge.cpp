#include "KorvalenProjectMerge.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenMaps.h"
#include "KorvalenOpenProjectForm.h"
#include "KorvalenProjectFile.h"
#include "NumberFormat.h"
#include "ReplaceFile.h"
#include "UserInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <map>
#include <vector>

namespace {

const QString ProjectExtension = QStringLiteral(".korvalen");
const QString Marker = QStringLiteral("_KORVALEN2_");

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

bool IntegerText(const QString &text, int &value)
{
    return NumberFormat::IsInteger(text) && NumberFormat::ParseInt(text, value);
}

// Sheet 1 of a source as the merge reads it: header rows 1 .. MarkerRow - 1, plots in columns
// 3 .. NumberColumn - 1, species rows from MarkerRow + 1, and the local-type row (the first
// header row whose label begins with "*"; 0 when there is none).
struct TTableLayout
{
    int MarkerRow = 0;
    int NumberColumn = 0;
    int LocalTypeRow = 0;
    int Plots() const { return NumberColumn - 3; }
};

TTableLayout ReadLayout(const TSheet &sheet, const QString &project)
{
    TTableLayout layout;
    try {
        const int firstSpecies = FindRowBelowMarker(sheet);
        layout.MarkerRow = firstSpecies - 1;
        layout.NumberColumn = FindLastIntegerColumn(sheet, firstSpecies);
    } catch (const EKorvalenError &e) {
        throw EKorvalenError(QStringLiteral("Project '%1': %2").arg(project, e.Message()));
    }
    if (layout.NumberColumn < 3)
        throw EKorvalenError(QStringLiteral("Project '%1': de eerste soortrij van de vegetatietabel heeft geen soortnummer.")
                                 .arg(project));
    for (int row = 1; row < layout.MarkerRow; ++row)
        if (sheet.CellText(row, 1).startsWith(QLatin1Char('*'))) {
            layout.LocalTypeRow = row;
            break;
        }
    return layout;
}

// What the merged project file cannot carry: the user's indicator values (sheet 3, counted as
// present as the loader counts it), values per vegetation type (sheet 4) and deleted plots
// (sheet 5).
bool HasUserSheets(const TWorkbook &workbook)
{
    if (workbook.SheetCount() >= 3) {
        const QString weight = workbook.Sheet(3).CellText(1, 5);
        if (!weight.isEmpty() && weight != QLatin1String("-9999"))
            return true;
    }
    if (workbook.SheetCount() >= 4) {
        const TSheet &sheet = workbook.Sheet(4);
        for (int row = 1; row <= sheet.RowCount(); ++row)
            if (!sheet.CellText(row, 1).isEmpty())
                return true;
    }
    if (workbook.SheetCount() >= 5) {
        const TSheet &sheet = workbook.Sheet(5);
        int index = 0;
        for (int row = 1; row <= sheet.RowCount(); ++row)
            if (IntegerText(sheet.CellText(row, 1), index))
                return true;
    }
    return false;
}

// One project being merged, read whole before anything is written.
struct TSource
{
    QString Name;
    TKorvalenProjectFile Definition;
    TWorkbook Workbook;
    TTableLayout Layout;
    QString Shapefile;                   // the polygon map, empty without one
    std::vector<TVectorFeature> Polygons; // those with a key of 1 or more, Fid holding the key
};

// One species row of the merged sheet 1.
struct TMergedSpecies
{
    TCellValue Name;
    TCellValue Number;
    QString Dutch;
    std::vector<std::pair<int, TCellValue>> Covers; // merged column, cell
};

class TMerger
{
public:
    TMerger(std::vector<TSource> &sources, bool uniformTypology) : FSources(sources), FUniform(uniformTypology) {}

    QString Prefix(int i) const
    {
        return FUniform ? QString() : QString(QChar(65 + i)) + QLatin1Char('$');
    }

    TWorkbook Workbook()
    {
        TWorkbook merged;
        MergeVegetationTables(merged.AddSheet());
        MergeMapElements(merged.AddSheet());
        merged.SetActiveSheet(1);
        return merged;
    }

private:
    void MergeVegetationTables(TSheet &m)
    {
        const TSource &first = FSources.front();
        const TSheet &p0 = first.Workbook.Sheet(1);
        const TTableLayout &l0 = first.Layout;
        int plots = 0;
        for (const TSource &source : FSources)
            plots += source.Layout.Plots();
        const int numberColumn = 3 + plots;
        const int markerRow = l0.MarkerRow;
        const int localTypeRow = l0.LocalTypeRow;

        // The header rows are the first project's; of the later projects only the local types
        // can be placed, in the first project's local-type row.
        for (int row = 2; row < markerRow; ++row) {
            m.SetValue(row, 1, p0.Value(row, 1));
            m.SetValue(row, 2, p0.Value(row, 2));
        }
        int offset = 0;
        std::map<int, std::vector<size_t>> byNumber; // species number -> its merged rows, in order
        std::vector<TMergedSpecies> species;
        for (size_t i = 0; i < FSources.size(); ++i) {
            const TSource &source = FSources[i];
            const TSheet &p = source.Workbook.Sheet(1);
            const TTableLayout &l = source.Layout;
            for (int k = 0; k < l.Plots(); ++k) {
                const int from = 3 + k;
                const int to = 3 + offset + k;
                if (i == 0)
                    for (int row = 2; row < markerRow; ++row)
                        if (row != localTypeRow)
                            m.SetValue(row, to, p.Value(row, from));
                // Exactly as the map elements of sheet 2 get it, so plots and map still agree: a
                // plot without a type gets the bare prefix there too, and nothing is trimmed.
                if (localTypeRow > 0 && l.LocalTypeRow > 0)
                    m.SetText(localTypeRow, to, Prefix(int(i)) + p.CellText(l.LocalTypeRow, from));
            }
            // A species may stand on several rows of one table (one per layer). Within a project
            // the n-th row of a number goes to the n-th merged row of that number, so the first
            // project keeps all its rows, a later project's first row of a species joins the
            // first row of that number, and no row is written over by another of its own project.
            std::map<int, size_t> met;
            for (int row = l.MarkerRow + 1; row <= p.RowCount(); ++row) {
                int number = 0;
                const bool hasNumber = IntegerText(p.CellText(row, l.NumberColumn), number);
                // The first project keeps every species row; later ones add those with a number.
                if (!hasNumber && i > 0)
                    continue;
                size_t at = species.size();
                std::vector<size_t> *rowsOfNumber = hasNumber ? &byNumber[number] : nullptr;
                const size_t occurrence = hasNumber ? met[number]++ : 0;
                if (rowsOfNumber && occurrence < rowsOfNumber->size()) {
                    at = (*rowsOfNumber)[occurrence];
                } else {
                    TMergedSpecies added;
                    added.Number = hasNumber ? TCellValue::FromNumber(number) : p.Value(row, l.NumberColumn);
                    added.Dutch = p.CellText(row, l.NumberColumn + 1);
                    species.push_back(added);
                    if (rowsOfNumber)
                        rowsOfNumber->push_back(at);
                }
                TMergedSpecies &s = species[at];
                if (s.Name.Kind == TCellKind::Empty)
                    s.Name = p.Value(row, 1);
                for (int k = 0; k < l.Plots(); ++k) {
                    const TCellValue cover = p.Value(row, 3 + k);
                    if (cover.Kind != TCellKind::Empty)
                        s.Covers.emplace_back(3 + offset + k, cover);
                }
            }
            offset += l.Plots();
        }

        m.SetText(markerRow, 1, Marker);
        m.SetText(markerRow, numberColumn, QStringLiteral("Species_nr"));
        int row = markerRow;
        for (const TMergedSpecies &s : species) {
            ++row;
            m.SetValue(row, 1, s.Name);
            for (const auto &[col, cover] : s.Covers)
                m.SetValue(row, col, cover);
            m.SetValue(row, numberColumn, s.Number);
            m.SetText(row, numberColumn + 1, s.Dutch);
        }
        const int lastRow = std::max(row, markerRow);

        // Plots by local type: whole columns move, all header rows with them, so no header value
        // ends up on another plot's column; the plot numbers of row 1 then count 1, 2, 3, ...
        if (localTypeRow > 0 && plots > 1)
            m.SortColumns(2, lastRow, 3, numberColumn - 1, localTypeRow);
        for (int k = 0; k < plots; ++k)
            m.SetNumber(1, 3 + k, k + 1);
        if (row > markerRow + 1)
            m.SortRows(markerRow + 1, lastRow, 1, numberColumn + 1, 1);
    }

    void MergeMapElements(TSheet &m)
    {
        bool header = false;
        int j = 1;
        for (size_t i = 0; i < FSources.size(); ++i) {
            const TSource &source = FSources[i];
            if (source.Shapefile.isEmpty())
                continue;
            const TSheet &p = source.Workbook.Sheet(2);
            const int cols = p.ColCount();
            if (!header) {
                for (int col = 1; col <= cols; ++col)
                    m.SetValue(1, col, p.Value(1, col));
                header = true;
            }
            for (int row = 2; row <= p.RowCount(); ++row) {
                int id = 0;
                if (!IntegerText(p.CellText(row, 1), id) || id <= 0)
                    continue;
                ++j;
                m.SetNumber(j, 1, double(i) * TKorvalenProjectMerge::IdBlock + id);
                m.SetText(j, 2, Prefix(int(i)) + p.CellText(row, 2));
                for (int col = 3; col <= cols; ++col)
                    m.SetValue(j, col, p.Value(row, col));
            }
        }
        m.SetText(1, 1, QStringLiteral("ELMID"));
    }

    std::vector<TSource> &FSources;
    bool FUniform;
};

// A name of our own beside the target for a file that is written first and put in place at the
// end; hidden, so a project list never shows it. The name stays reserved until it is renamed.
QString ReserveTemporary(const QString &folder, const QString &name, const QString &suffix)
{
    QTemporaryFile file(QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral("~XXXXXX") + suffix));
    if (!file.open())
        throw EKorvalenError(QStringLiteral("In '%1' kan niet worden geschreven: %2").arg(Native(folder), file.errorString()));
    file.setAutoRemove(false);
    return file.fileName();
}

void RenameInto(const QString &from, const QString &to)
{
    if (!ReplaceFile(from, to))
        throw EKorvalenError(QStringLiteral("'%1' kan niet worden geschreven.").arg(Native(to)));
}

} // namespace

TKorvalenProjectMerge::TKorvalenProjectMerge(const QString &folder, const QString &openProject)
    : FFolder(QDir::cleanPath(folder)), FOpenProject(openProject)
{
}

QStringList TKorvalenProjectMerge::ProjectList(const QString &folder)
{
    QStringList projects;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (file.fileName().endsWith(ProjectExtension, Qt::CaseInsensitive))
            projects << file.fileName().chopped(ProjectExtension.size());
    projects.sort(Qt::CaseInsensitive);
    return projects;
}

TKorvalenProjectMerge::TResult TKorvalenProjectMerge::MergeProjects(const QString &name, const QStringList &projects,
                                                                    bool uniformTypology)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        ShowWarning(QStringLiteral("Voer een projectnaam in!"));
        return NameRefused;
    }
    const QString problem = TformKorvalenOpenProject::CheckProjectName(n, FFolder);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        return NameRefused;
    }
    if (projects.size() < 2)
        return Refused;
    if (!FOpenProject.isEmpty() && n.compare(FOpenProject, Qt::CaseInsensitive) == 0) {
        ShowWarning(QStringLiteral("Het project '%1' is geopend en kan niet worden overschreven.").arg(n));
        return NameRefused;
    }
    if (!uniformTypology && projects.size() > MaxPrefixedProjects) {
        ShowWarning(QStringLiteral("Er kunnen hoogstens %1 projecten worden samengevoegd: elk project krijgt een "
                                   "eigen letter voor zijn lokale typen.")
                        .arg(MaxPrefixedProjects));
        return Refused;
    }
    const QDir folder(FFolder);
    const QString projectFile = folder.filePath(n + ProjectExtension);
    const QString workbookFile = folder.filePath(n + QStringLiteral(".xlsx"));
    const QString shapefile = folder.filePath(n + QStringLiteral(".shp"));
    bool exists = QFileInfo::exists(projectFile) || QFileInfo::exists(workbookFile);
    for (const QString &project : ProjectList(FFolder))
        exists = exists || project.compare(n, Qt::CaseInsensitive) == 0;
    if (exists && !AskYesNo(QStringLiteral("Een project onder de naam '%1' bestaat al. Overschrijven?").arg(n)))
        return NameRefused;

    TBusyCursor busy;
    // Every source is read whole before a file is written.
    std::vector<TSource> sources(size_t(projects.size()));
    const QString password = WorkbookPassword();
    for (int i = 0; i < projects.size(); ++i) {
        TSource &source = sources[size_t(i)];
        source.Name = projects[i];
        const QString file = folder.filePath(source.Name + ProjectExtension);
        source.Definition.Read(file);
        source.Workbook = LoadWorkbook(TKorvalenProjectFile::WorkbookPath(file), password);
        if (source.Workbook.SheetCount() < 1)
            throw EKorvalenError(QStringLiteral("Project '%1': de werkmap heeft geen werkblad.").arg(source.Name));
        source.Layout = ReadLayout(source.Workbook.Sheet(1), source.Name);
        source.Shapefile = source.Definition.PolygonShapefile(file);
    }

    const TEcoSystem ecosystem = sources.front().Definition.Ecosysteem;
    for (const TSource &source : sources)
        if (source.Definition.Ecosysteem != ecosystem) {
            ShowWarning(QStringLiteral("Aquatische en terrestrische projecten kunnen niet worden samengevoegd."));
            return Refused;
        }

    // Ids from IdBlock on would run into the next project's numbers.
    const auto refuseId = [](const QString &project, qlonglong id) {
        ShowWarning(QStringLiteral("Project '%1' bevat het id %2. Samenvoegen kan alleen met id's kleiner dan %3: "
                                   "een groter id valt samen met dat van een ander project.")
                        .arg(project)
                        .arg(id)
                        .arg(IdBlock));
    };
    for (TSource &source : sources) {
        if (source.Shapefile.isEmpty())
            continue;
        if (source.Workbook.SheetCount() < 2)
            throw EKorvalenError(QStringLiteral("Project '%1': de interne tabel bevat maar één sheet!").arg(source.Name));
        const TSheet &elements = source.Workbook.Sheet(2);
        for (int row = 2; row <= elements.RowCount(); ++row) {
            int id = 0;
            if (IntegerText(elements.CellText(row, 1), id) && id >= IdBlock) {
                refuseId(source.Name, id);
                return Refused;
            }
        }
        const QString keyField = elements.CellText(1, 1).trimmed();
        auto polygons = KorvalenMaps().OpenVector(source.Shapefile);
        const int field = keyField.isEmpty() ? -1 : polygons->FieldIndex(keyField);
        if (field < 0)
            throw EKorvalenError(QStringLiteral("Project '%1': het vlakkenbestand '%2' bevat geen sleutelveld '%3'.")
                                     .arg(source.Name, Native(source.Shapefile), keyField));
        // A damaged shapefile is refused by the reader, naming the record, and so is a key that
        // is not whole in the file: the merged map would lack its polygons or mix them up.
        polygons->SetKeyField(field);
        polygons->SetCheckedFields({field});
        TVectorFeature polygon;
        while (polygons->Next(polygon)) {
            const int key = VariantToIntDef(polygon.Attributes.value(field), 0);
            if (key < 1)
                continue;
            if (key >= IdBlock) {
                refuseId(source.Name, key);
                return Refused;
            }
            polygon.Fid = key;
            source.Polygons.push_back(polygon);
        }
    }

    // What would go without a word is said before anything is written.
    QStringList notes;
    QStringList withUserSheets;
    for (const TSource &source : sources)
        if (HasUserSheets(source.Workbook))
            withUserSheets << source.Name;
    if (!withUserSheets.isEmpty())
        notes << QStringLiteral("Eigen indicatiewaarden, waarden per vegetatietype en verwijderde opnamen gaan niet "
                                "mee naar het samengevoegde project; die zijn er in: %1.")
                     .arg(withUserSheets.join(QStringLiteral(", ")));
    for (const TSource &source : sources)
        if (source.Definition.pH != sources.back().Definition.pH) {
            notes << QStringLiteral("De projecten hebben verschillende landschapstypen; het samengevoegde project "
                                    "krijgt dat van '%1'.")
                         .arg(sources.back().Name);
            break;
        }
    if (!notes.isEmpty() && !AskYesNo(notes.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nToch samenvoegen?")))
        return Refused;

    TMerger merger(sources, uniformTypology);
    const TWorkbook merged = merger.Workbook();
    bool hasMap = false;
    for (const TSource &source : sources)
        hasMap = hasMap || !source.Shapefile.isEmpty();

    TKorvalenProjectFile definition;
    definition.Projectnaam = n;
    definition.Vegetatietabel = workbookFile;
    definition.pH = sources.back().Definition.pH;
    definition.Project = hasMap ? TKorvalenProjectFile::VrijFormaat : TKorvalenProjectFile::VegetatietabelZonderKaart;
    definition.Shapefile = hasMap ? shapefile : QString();
    definition.Ecosysteem = ecosystem;

    // Workbook and project file under temporary names, the shapefile through its writer (which
    // puts it in place only when complete), then the two renamed: a failure before the end
    // leaves the folder as it was.
    const QString tempWorkbook = ReserveTemporary(FFolder, n, QStringLiteral(".xlsx"));
    QString tempProject;
    try {
        SaveWorkbook(merged, tempWorkbook, password);
        tempProject = ReserveTemporary(FFolder, n, ProjectExtension);
        definition.Write(tempProject);
        if (hasMap) {
            TVectorWriterSetup setup;
            setup.Path = shapefile;
            setup.LayerName = n;
            setup.Geometry = TVectorGeometry::Polygon;
            setup.SourceEpsg = RdNewEpsg;
            setup.Fields << TVectorField{QStringLiteral("ELMID"), TVectorFieldType::Integer, 9, 0};
            auto writer = KorvalenMaps().CreateVector(setup);
            for (size_t i = 0; i < sources.size(); ++i)
                for (const TVectorFeature &polygon : sources[i].Polygons) {
                    TVectorFeature out;
                    out.Wkb = polygon.Wkb;
                    out.Attributes << qlonglong(i) * IdBlock + polygon.Fid;
                    writer->Add(out);
                }
            writer->Commit();
        }
        RenameInto(tempWorkbook, workbookFile);
        RenameInto(tempProject, projectFile);
    } catch (...) {
        QFile::remove(tempWorkbook);
        if (!tempProject.isEmpty())
            QFile::remove(tempProject);
        throw;
    }
    return Merged;
}
