#include "KorvalenVegtableImport.h"

#include "DelimitedText.h"
#include "GeneralFunctions.h"
#include "KorvalenAccessMapElements.h"
#include "KorvalenDatabase.h"
#include "KorvalenFreeFormatMap.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QDir>
#include <QFileInfo>

#include <unordered_map>

namespace {

const QString Marker = QStringLiteral("_KORVALEN2_");
const QString SpeciesNrHeader = QStringLiteral("Species_nr");
const QString NationalTypeLabel = QStringLiteral("Landelijk type (DS)");

const QString ReferenceSpeciesQuery = QStringLiteral(
    "SELECT ZQ2ValidID AS ID, ScientificName FROM uris_Floranld2017 WHERE IsSynonym = 0 "
    "UNION SELECT ZQ2SpeciesID AS ID, ScientificName FROM uris_Floranld2017 WHERE IsSynonym = 1");

// Label, an empty column, the species number and the Dutch name besides the plots.
constexpr int NonPlotColumns = 4;

QString NativePath(const QString &path) { return QDir::toNativeSeparators(path); }

QString LowerSuffix(const QString &path) { return QLatin1Char('.') + QFileInfo(path).suffix().toLower(); }

[[noreturn]] void TooManyPlots(int plots, int columns)
{
    throw EKorvalenError(
        QStringLiteral("De tabel heeft %1 opnamen en %2 kolommen; een projectwerkmap (.xlsx) kan hooguit "
                       "%3 kolommen bevatten, dus hooguit %4 opnamen.")
            .arg(plots)
            .arg(columns)
            .arg(TVegtableImport::MaxColumns)
            .arg(TVegtableImport::MaxColumns - NonPlotColumns));
}

// The species-number column of a main table, checked: every species row must carry a whole
// number there. A row without one would make the first-row search pick a cover column, or stop
// the opening of the project at the species without a number.
int CheckedSpeciesNrColumn(const TSheet &sheet)
{
    const int first = FindRowBelowMarker(sheet);
    if (first > sheet.RowCount())
        throw EKorvalenError(QStringLiteral("De vegetatietabel bevat geen soorten."));
    const int column = FindLastIntegerColumn(sheet, first);
    for (int row = first; row <= sheet.RowCount(); ++row) {
        if (column < 3 || !NumberFormat::IsInteger(sheet.CellText(row, column)))
            throw EKorvalenError(
                QStringLiteral("Rij %1 van de vegetatietabel ('%2') heeft geen soortnummer%3.")
                    .arg(row)
                    .arg(sheet.CellText(row, 1),
                         column < 3 ? QString() : QStringLiteral(" in kolom %1").arg(column)));
    }
    return column;
}

// A species row of sheet 1 while an additional table is merged: its number and Dutch name wait
// here until the plots of the additional table have been placed.
struct TMergeSpecies
{
    int Row = 0;
    bool HasNr = false;
    int32_t SpeciesNr = 0;
    TCellValue NrCell;   // the cell as it was, for a row whose number is no whole number
    TCellValue NedName;
};

} // namespace

TVegtableImport::TVegtableImport(TReferenceDatabase &database) : FDatabase(database) {}

QStringList TVegtableImport::SplitFileList(const QString &text)
{
    return text.split(QLatin1Char(';'));
}

// --- reading ------------------------------------------------------------------------------------

TSheet TVegtableImport::ReadVegetationTable(const QString &path)
{
    const QString suffix = LowerSuffix(path);
    if (suffix == QLatin1String(".csv")) {
        // Any other answer of the detection (a file of one-field lines, or none at all) would
        // split the names at blanks or hyphens: such a file is read line by line instead.
        QChar delimiter = GetFileDelimiter(path);
        if (delimiter != QLatin1Char('\t') && delimiter != QLatin1Char(';') && delimiter != QLatin1Char(','))
            delimiter = QLatin1Char('\t');
        TSheet sheet(QFileInfo(path).completeBaseName());
        TDelimitedReadOptions options;
        options.TextColumns = -1; // covers and numbers arrive as the text the table holds
        TDelimitedText::Read(path, delimiter, sheet, options);
        return sheet;
    }
    if (suffix.startsWith(QLatin1String(".xls"))) {
        // A project workbook may serve as a table too; other workbooks open whatever the password.
        TWorkbook workbook = LoadWorkbook(path, WorkbookPassword());
        if (workbook.SheetCount() == 0)
            throw EKorvalenError(QStringLiteral("Werkmap '%1' bevat geen werkblad").arg(NativePath(path)));
        return std::move(workbook.Sheet(1));
    }
    throw EKorvalenError(
        QStringLiteral("Bestand '%1': een vegetatietabel is een .csv-, .xlsx- of .xls-bestand.").arg(NativePath(path)));
}

TSheet TVegtableImport::ReadAdditionalTable(const QString &path)
{
    if (LowerSuffix(path) == QLatin1String(".csv")) {
        TSheet sheet(QFileInfo(path).completeBaseName());
        TDelimitedReadOptions options;
        options.TextColumns = -1;
        TDelimitedText::Read(path, QLatin1Char('\t'), sheet, options);
        return sheet;
    }
    TWorkbook workbook = LoadWorkbook(path, WorkbookPassword());
    if (workbook.SheetCount() == 0)
        throw EKorvalenError(QStringLiteral("Werkmap '%1' bevat geen werkblad").arg(NativePath(path)));
    return std::move(workbook.ActiveSheet());
}

// --- ordering -----------------------------------------------------------------------------------

void TVegtableImport::OrderTable(TSheet &sheet, int projectFormat, const QString &shapefile)
{
    const int first = FindRowBelowMarker(sheet);
    const int markerRow = first - 1;
    const int nrColumn = FindLastIntegerColumn(sheet, first);

    // Plots of the same local type side by side: whole plot columns move, from column 3 up to
    // the species-number column, which stays where it is with the Dutch names.
    int localTypeRow = 0;
    for (int row = 1; row < markerRow; ++row) {
        if (sheet.CellText(row, 1).startsWith(QLatin1Char('*'))) {
            localTypeRow = row;
            break;
        }
    }
    if (localTypeRow > 0 && nrColumn > 4)
        sheet.SortColumns(1, sheet.RowCount(), 3, nrColumn - 1, localTypeRow);

    // A free-format map names its types by field names, which its reader upper-cases.
    if (localTypeRow > 0 && projectFormat == 3 && nrColumn > 3) {
        const QFileInfo shp(shapefile);
        const QString beside = QDir(shp.path()).filePath(shp.completeBaseName() + QStringLiteral(".xlsx"));
        if (!QFileInfo::exists(beside)) {
            for (int col = 3; col < nrColumn; ++col) {
                if (sheet.Kind(localTypeRow, col) != TCellKind::Text)
                    continue;
                const QString text = sheet.Text(localTypeRow, col);
                const QString upper = text.toUpper();
                if (upper != text)
                    sheet.SetText(localTypeRow, col, upper);
            }
        }
    }

    // Header rows after the first by their labels; a "*" label sorts before letters, so the
    // local-type row becomes row 2, the row by which the plots are grouped.
    if (markerRow > 2)
        sheet.SortRows(2, markerRow - 1, 1, sheet.ColCount(), 1);

    if (first <= sheet.RowCount())
        sheet.SortRows(first, sheet.RowCount(), 1, sheet.ColCount(), 1);
}

// --- additional tables --------------------------------------------------------------------------

void TVegtableImport::MergeAdditionalTables(TSheet &sheet, const QString &addVegTables)
{
    QStringList tables;
    for (const QString &part : SplitFileList(addVegTables.trimmed())) {
        if (!part.trimmed().isEmpty())
            tables << part.trimmed();
    }
    if (tables.size() > MaxAdditionalTables)
        throw EKorvalenError(QStringLiteral("Er zijn %1 aanvullende opnamentabellen opgegeven; hooguit %2 (A tot en met Z).")
                                 .arg(tables.size())
                                 .arg(MaxAdditionalTables));
    for (int i = 0; i < tables.size(); ++i) {
        try {
            MergeAdditionalTable(sheet, tables.at(i), QChar(QLatin1Char('A').unicode() + i));
        } catch (const EKorvalenError &e) {
            ShowError(QStringLiteral("Aanvullende opnamentabel '%1' is niet toegevoegd.\n%2")
                          .arg(NativePath(tables.at(i)), e.Message()));
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("Aanvullende opnamentabel '%1' is niet toegevoegd.\n%2")
                          .arg(NativePath(tables.at(i)), QString::fromLocal8Bit(e.what())));
        }
    }
}

void TVegtableImport::MergeAdditionalTable(TSheet &sheet, const QString &path, QChar letter)
{
    // Everything that can fail about the additional table fails before sheet 1 is touched.
    const TSheet added = ReadAdditionalTable(path);
    const int addFirst = FindRowBelowMarker(added);
    const int addNrColumn = addFirst <= added.RowCount() ? FindLastIntegerColumn(added, addFirst) : -1;
    if (addNrColumn < 3)
        throw EKorvalenError(QStringLiteral("De tabel heeft geen soort met een soortnummer in rij %1.").arg(addFirst));
    const int addedPlots = addNrColumn - 3;
    if (addedPlots == 0)
        throw EKorvalenError(QStringLiteral("De tabel bevat geen opnamen."));

    // Sheet 1 is rebuilt in a copy and replaced only when the merge is complete, so a failure
    // leaves its species numbers and Dutch names where they were.
    TSheet work = sheet;
    const int first = FindRowBelowMarker(work);
    const int markerRow = first - 1;
    const int nrColumn = FindLastIntegerColumn(work, first);
    if (nrColumn < 3)
        throw EKorvalenError(QStringLiteral("De vegetatietabel heeft geen soortnummer in rij %1.").arg(first));
    const int newNrColumn = nrColumn + addedPlots;
    if (newNrColumn + 1 > MaxColumns)
        TooManyPlots(newNrColumn - 3, newNrColumn + 1);

    // The number and name columns leave the plot block: header cells and species alike are lifted
    // out and put back to the right of the added plots.
    const int lastRow = std::max(work.RowCount(), markerRow);
    std::vector<std::pair<TCellValue, TCellValue>> headerCells;
    for (int row = 1; row < markerRow; ++row)
        headerCells.emplace_back(work.Value(row, nrColumn), work.Value(row, nrColumn + 1));
    std::vector<TMergeSpecies> species;
    std::unordered_map<int32_t, size_t> speciesOfNr; // first row of each number
    for (int row = first; row <= lastRow; ++row) {
        TMergeSpecies s;
        s.Row = row;
        s.NrCell = work.Value(row, nrColumn);
        s.NedName = work.Value(row, nrColumn + 1);
        int nr = 0;
        s.HasNr = NumberFormat::ParseInt(work.CellText(row, nrColumn), nr);
        s.SpeciesNr = nr;
        if (s.HasNr)
            speciesOfNr.emplace(nr, species.size());
        species.push_back(s);
    }
    for (int row = 1; row <= lastRow; ++row) {
        work.Clear(row, nrColumn);
        work.Clear(row, nrColumn + 1);
    }

    // New species go below every row of sheet 1, in the order they are met.
    int lastSpeciesRow = lastRow;
    const auto findOrAddSpecies = [&](int32_t nr, const QString &nedName) {
        const auto found = speciesOfNr.find(nr);
        if (found != speciesOfNr.end())
            return species[found->second].Row;
        TMergeSpecies s;
        s.Row = ++lastSpeciesRow;
        s.HasNr = true;
        s.SpeciesNr = nr;
        s.NedName = TCellValue::FromText(nedName);
        speciesOfNr.emplace(nr, species.size());
        species.push_back(s);
        return s.Row;
    };

    const auto target = [nrColumn](int addCol) { return nrColumn + addCol - 3; };
    for (int c = 3; c < addNrColumn; ++c)
        work.SetText(1, target(c), QString(letter) + QString::number(c - 2));
    for (int r = addFirst; r <= added.RowCount(); ++r) {
        int nr = 0;
        if (!NumberFormat::ParseInt(added.CellText(r, addNrColumn), nr))
            continue;
        const int t = findOrAddSpecies(nr, added.CellText(r, addNrColumn + 1));
        if (work.CellText(t, 1).isEmpty())
            work.SetText(t, 1, added.CellText(r, 1));
        for (int c = 3; c < addNrColumn; ++c)
            work.SetText(t, target(c), added.CellText(r, c));
    }

    for (int row = 1; row < markerRow; ++row) {
        work.SetValue(row, newNrColumn, headerCells[size_t(row - 1)].first);
        work.SetValue(row, newNrColumn + 1, headerCells[size_t(row - 1)].second);
    }
    work.SetText(markerRow, newNrColumn, SpeciesNrHeader);
    for (const TMergeSpecies &s : species) {
        if (s.HasNr)
            work.SetNumber(s.Row, newNrColumn, s.SpeciesNr);
        else
            work.SetValue(s.Row, newNrColumn, s.NrCell);
        work.SetValue(s.Row, newNrColumn + 1, s.NedName);
    }
    sheet = std::move(work);
}

// --- national types and the species check -------------------------------------------------------

void TVegtableImport::AddNationalTypeRow(TSheet &sheet, const QHash<QString, QString> &types)
{
    const int markerRow = FindRowBelowMarker(sheet) - 1;
    sheet.InsertRow(markerRow);
    sheet.SetText(markerRow, 1, NationalTypeLabel);
    if (types.isEmpty())
        return;
    for (int col = 2; col <= sheet.ColCount(); ++col) {
        const QString localType = sheet.CellText(2, col);
        const auto found = types.constFind(localType);
        if (!localType.isEmpty() && found != types.constEnd())
            sheet.SetText(markerRow, col, found.value());
    }
}

std::vector<TSpeciesRemark> TVegtableImport::CheckSpeciesAgainstReference(const TSheet &sheet)
{
    const int first = FindRowBelowMarker(sheet);
    const int nrColumn = FindLastIntegerColumn(sheet, first);

    std::unordered_map<int64_t, QString> reference;
    {
        FDatabase.OpenDatabase(false);
        // Closed again whatever happens; the statement is finalised before that.
        struct TCloser
        {
            TReferenceDatabase &Db;
            ~TCloser() { Db.CloseDatabase(); }
        } closer{FDatabase};
        TSqlStatement query = FDatabase.SQLite3Db().Prepare(ReferenceSpeciesQuery);
        while (query.Step())
            reference.emplace(query.ColumnInt64(0), query.ColumnText(1)); // the first row counts
    }

    std::vector<TSpeciesRemark> remarks;
    if (nrColumn < 1)
        return remarks;
    for (int row = first; row <= sheet.RowCount(); ++row) {
        int nr = 0;
        const QString name = sheet.CellText(row, 1);
        if (!NumberFormat::ParseInt(sheet.CellText(row, nrColumn), nr) || name.isEmpty())
            continue;
        const auto found = reference.find(nr);
        if (found == reference.end())
            remarks.push_back({QStringLiteral("Soortnummer %1 (%2) komt niet voor in de KORVALEN-database")
                                   .arg(QString::number(nr), name),
                               QString()});
        else if (!StringsEqual(name, found->second))
            remarks.push_back({name, found->second});
    }
    return remarks;
}

// --- covers that are no whole number -----------------------------------------------------------

TNonWholeCovers TVegtableImport::NonWholeCovers(const TSheet &sheet)
{
    TNonWholeCovers covers;
    const int first = FindRowBelowMarker(sheet);
    if (first > sheet.RowCount())
        return covers;
    const int nrColumn = FindLastIntegerColumn(sheet, first);
    const bool plotNumbers = first > 2; // row 1 is a header row, not the marker row
    for (int row = first; row <= sheet.RowCount(); ++row) {
        for (int col = 3; col < nrColumn; ++col) {
            const QString text = sheet.CellText(row, col);
            if (!TNonWholeCovers::IsNonWhole(text))
                continue;
            QString plot = plotNumbers ? sheet.CellText(1, col).trimmed() : QString();
            if (plot.isEmpty())
                plot = QString::number(col - 2);
            covers.Add(plot, sheet.CellText(row, 1), text);
        }
    }
    return covers;
}

// --- the whole workbook -------------------------------------------------------------------------

void TVegtableImport::CheckWorkbookLimits(const TSheet &sheet)
{
    if (sheet.ColCount() > MaxColumns) {
        int plots = sheet.ColCount() - NonPlotColumns;
        try {
            const int nrColumn = FindLastIntegerColumn(sheet, FindRowBelowMarker(sheet));
            if (nrColumn >= 3)
                plots = nrColumn - 3;
        } catch (const EKorvalenError &) {
        }
        TooManyPlots(plots, sheet.ColCount());
    }
    if (sheet.RowCount() > MaxRows)
        throw EKorvalenError(QStringLiteral("De tabel heeft %1 rijen; een projectwerkmap (.xlsx) kan hooguit %2 rijen bevatten.")
                                 .arg(sheet.RowCount())
                                 .arg(MaxRows));
}

TWorkbook TVegtableImport::Build(const TVegtableSources &sources)
{
    FRemarks.clear();
    // Vegetation type -> national type; only the Access reader fills it.
    QHash<QString, QString> types;

    if (sources.ProjectFormat == 3)
        TFreeFormatMap::RefuseProjectWorkbook(sources.Shapefile.trimmed(), sources.ProjectWorkbook);

    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet();
    sheet = ReadVegetationTable(sources.VegTable.trimmed());
    const int nrColumn = CheckedSpeciesNrColumn(sheet);
    CheckWorkbookLimits(sheet);

    OrderTable(sheet, sources.ProjectFormat, sources.Shapefile);
    // Another species now comes first; its number must be found where the others stand (a
    // Dutch name that is a whole number would be taken for it).
    const int sortedNrColumn = FindLastIntegerColumn(sheet, FindRowBelowMarker(sheet));
    if (sortedNrColumn != nrColumn)
        throw EKorvalenError(QStringLiteral("Soort '%1' heeft in kolom %2 een getal waar de Nederlandse naam hoort.")
                                 .arg(sheet.CellText(FindRowBelowMarker(sheet), 1), QString::number(sortedNrColumn)));
    if (!sources.AddVegTables.trimmed().isEmpty())
        MergeAdditionalTables(sheet, sources.AddVegTables);

    // Sheet 2: the map elements.
    if (sources.ProjectFormat == 0) {
        TAccessMapElements::Import(sources.AccessDatabase.trimmed(), workbook.AddSheet(), types, AccessWatcher);
    } else if (sources.ProjectFormat == 3) {
        TSheet &map = workbook.AddSheet();
        const QString shapefile = sources.Shapefile.trimmed();
        const QString beside = TFreeFormatMap::WorkbookBeside(shapefile);
        if (QFileInfo(beside).isFile()) {
            TFreeFormatMap::ImportWorkbook(beside, map);
        } else {
            if (!OpenVector)
                throw EKorvalenError(QStringLiteral("Shapefiles kunnen hier niet worden gelezen."));
            const std::unique_ptr<IVectorReader> reader = OpenVector(shapefile);
            TFreeFormatMap::ImportShapefile(*reader, map);
        }
    }

    const TNonWholeCovers covers = NonWholeCovers(sheet);
    workbook.SetActiveSheet(1);
    AddNationalTypeRow(sheet, types);
    CheckWorkbookLimits(sheet);
    FRemarks = CheckSpeciesAgainstReference(sheet);
    covers.Report();
    return workbook;
}

void TVegtableImport::Save(const TWorkbook &workbook, const QString &_excelfile)
{
    SaveWorkbook(workbook, _excelfile, WorkbookPassword());
    if (!QFileInfo(_excelfile).isFile())
        throw EKorvalenError(QStringLiteral("Bestand '%1' is niet opgeslagen!").arg(NativePath(_excelfile)));
}
