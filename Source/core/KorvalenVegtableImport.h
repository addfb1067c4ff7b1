#pragma once
// Sheet 1 of a project workbook made from the user's vegetation tables: the table read from
// delimited text or a workbook, its plots, header rows and species put in order, the additional
// tables merged in with their own plot letters, the row of national types added, and every
// species checked against the species list of the reference database.
//
// The project dialog builds the workbook here, writes the project file, and only then saves the
// workbook; a table that cannot become a project therefore leaves nothing on disk. No widgets:
// the merge reports a failed additional table through the message boxes of the interaction seam,
// and the remarks of the species check are handed back for the dialog's grid.

#include "KorvalenCoverCheck.h"
#include "VectorFile.h"
#include "Workbook.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class IAccessReadWatcher;
class TReferenceDatabase;

// Opens a GIS file for reading; the program passes the map module's reader, so this code needs
// no GIS library.
using TVectorOpener = std::function<std::unique_ptr<IVectorReader>(const QString &path)>;

// What a project workbook is built from, as the project dialog records it.
struct TVegtableSources
{
    QString VegTable;     // the vegetation table (".csv" or a workbook ".xls...")
    QString AddVegTables; // further tables, separated by ";"
    int ProjectFormat = 1; // as in TKorvalenProjectFile: 0..3
    QString Shapefile;
    QString AccessDatabase;  // format 0
    QString ProjectWorkbook; // the workbook being made; a map source may not be that file
};

// One remark of the species check. A species number missing from the reference list has only
// Table ("Soortnummer ... komt niet voor ..."); a name that differs has the table's name and the
// reference name.
struct TSpeciesRemark
{
    QString Table;
    QString Reference;
    bool operator==(const TSpeciesRemark &o) const { return Table == o.Table && Reference == o.Reference; }
};

class TVegtableImport
{
public:
    // The xlsx format's limits; sheet 1 must fit them or the project could not be saved.
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxRows = 1048576;
    // Letters A..Z name the plots of the additional tables.
    static constexpr int MaxAdditionalTables = 26;

    explicit TVegtableImport(TReferenceDatabase &database);

    // Sheet 1 and, for a project with a map (formats 0 and 3), sheet 2 of the project workbook.
    // Throws EKorvalenError with the message for the user when the table cannot become a
    // project: no marker row, a file that cannot be read, too many plots or rows for a
    // workbook, or a map source that cannot be read. Remarks() holds the species check. Cover
    // cells that are no whole number are counted and reported in one warning.
    TWorkbook Build(const TVegtableSources &sources);
    const std::vector<TSpeciesRemark> &Remarks() const { return FRemarks; }

    // Saves with the workbook password, beside the target first and renamed into place, and
    // checks that the file is there ("Bestand '%s' is niet opgeslagen!").
    static void Save(const TWorkbook &workbook, const QString &_excelfile);

    // --- the steps, each usable on its own ---

    // A main table: ".csv" as delimited text (Windows-1252 unless a byte-order mark says
    // otherwise, the delimiter as detected, every field kept as text), an extension starting
    // with ".xls" as a workbook of which the first sheet is the table.
    static TSheet ReadVegetationTable(const QString &path);
    // An additional table: ".csv" as TAB-delimited text, anything else as a workbook of which the
    // sheet stored as active is the table.
    static TSheet ReadAdditionalTable(const QString &path);

    // Plots ordered by the local-type row (the first header row whose label begins with "*"),
    // header rows 2.. by their labels, species by their scientific names; all sorts stable.
    // For format 3 without a workbook beside the shapefile the local types are upper-cased.
    static void OrderTable(TSheet &sheet, int projectFormat, const QString &shapefile);

    // Merges every table of the ";"-separated list into sheet, the n-th non-empty part with
    // letter 'A' + n. A table that fails is reported (ShowError with its message) and leaves
    // sheet as it was; the following tables are merged all the same. More tables than letters
    // throw before anything is merged.
    static void MergeAdditionalTables(TSheet &sheet, const QString &addVegTables);
    // One table; throws, leaving sheet unchanged, when it cannot be merged.
    static void MergeAdditionalTable(TSheet &sheet, const QString &path, QChar letter);

    // Inserts "Landelijk type (DS)" directly above the marker row, with the national type of
    // each plot's local type (row 2) where types knows it.
    static void AddNationalTypeRow(TSheet &sheet, const QHash<QString, QString> &types);

    // Compares every species row with the reference species list ("uris_Floranld2017"). Opens
    // the reference database and closes it again, also after an error.
    std::vector<TSpeciesRemark> CheckSpeciesAgainstReference(const TSheet &sheet);

    // The cover cells of the species rows that are no whole number, each named by its plot (the
    // value of the first header row) and species.
    static TNonWholeCovers NonWholeCovers(const TSheet &sheet);

    // Throws when the sheet does not fit an xlsx worksheet.
    static void CheckWorkbookLimits(const TSheet &sheet);

    // The text split at ";", empty parts included.
    static QStringList SplitFileList(const QString &text);

    // Opens the polygon shapefile of a "Vrij formaat" project; without it such a project fails.
    TVectorOpener OpenVector;
    // Follows the reading of a "Digitale Standaard" project's Access database and may stop it
    // (not owned; may be null).
    IAccessReadWatcher *AccessWatcher = nullptr;

private:
    TReferenceDatabase &FDatabase;
    std::vector<TSpeciesRemark> FRemarks;
};
