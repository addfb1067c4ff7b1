/*
 * Turns a mapping package into the files of a project in one order. Build first writes the
 * package's polygons to a pending shapefile, which also fills FAreas. It then fills sheet 1 with
 * the vegetation table and sheet 2 with the polygons' vegetation types; sheet 2 needs FAreas, so
 * the polygons must come first. Species and cover codes are translated through TReferenceCodes,
 * and codes it lacks are collected in FRemarks. CommitShapefile moves the pending shapefile into
 * place afterwards.
 */
#include "KorvalenZorvImport.h"

#include "GeneralFunctions.h"
#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenMaps.h"
#include "KorvalenZorvPackage.h"
#include "NumberFormat.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Sheet 1: the labels of column 1; the marker row stays row 5 whatever is sorted.
const QStringList Sheet1Labels = {QStringLiteral("Releve nr"), QStringLiteral("* Loc_type"),
                                  QStringLiteral("Landelijke type (ZQ)"), QStringLiteral("Landelijke type (DS)"),
                                  QStringLiteral("_KORVALEN2_")};
// Species rows start right below the five labels of column 1, so the marker row 5 stays above
// every species row that SortRows moves.
constexpr int FirstSpeciesRow = 6;
// Columns 1 and 2 come before the relevés, so with three relevés they take columns 3 to 5. The ID
// and Dutch name then go in columns 6 and 7.
constexpr int FirstReleveColumn = 3;
const QStringList Sheet2Headers = {QStringLiteral("elmid"),           QStringLiteral("Vegetatietype"),
                                   QStringLiteral("Bedekking_num"),   QStringLiteral("Gemeenschap"),
                                   QStringLiteral("Syntaxon"),        QStringLiteral("LandTypeNed"),
                                   QStringLiteral("LandTypeWet"),     QStringLiteral("VeldSituatieDatum"),
                                   QStringLiteral("Oppervlakte (ha)")};

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// A species of the reference list by its code in the packages.
struct TSoort
{
    QString Wetnaam;
    QString Nednaam;
    int ID = 0;
};

// The reference database's translations of the package's species and cover codes; the first
// row of a code counts.
struct TReferenceCodes
{
    QHash<QString, TSoort> Species;
    QHash<QString, int> Covers;

    // Opens the database for the lifetime of the constructor only. TCloser closes it on every
    // exit, including when Prepare or Step throws. It is declared before both statements, so each
    // statement is destroyed before CloseDatabase runs. The inner block ends the first statement
    // before the second one is prepared.
    explicit TReferenceCodes(TReferenceDatabase &database)
    {
        database.OpenDatabase(false);
        struct TCloser
        {
            TReferenceDatabase &Db;
            ~TCloser() { Db.CloseDatabase(); }
        } closer{database};
        {
            TSqlStatement query = database.SQLite3Db().Prepare(QStringLiteral("SELECT * FROM v_soortenlijst"));
            while (query.Step()) {
                const QString code = query.ColumnText(0);
                if (!Species.contains(code))
                    Species.insert(code, {query.ColumnText(1), query.ColumnText(2), int(query.ColumnInt64(3))});
            }
        }
        TSqlStatement query = database.SQLite3Db().Prepare(QStringLiteral("SELECT * FROM v_covercodes"));
        while (query.Step()) {
            const QString code = query.ColumnText(0);
            if (!Covers.contains(code))
                Covers.insert(code, query.ColumnInt(1));
        }
    }
};

} // namespace

// Only a reference is kept, so the database must outlive this object.
TZorvImport::TZorvImport(TReferenceDatabase &database) : FDatabase(database) {}

TZorvImport::~TZorvImport() = default;

// Each call first clears the remarks, the areas and any pending shapefile of an earlier Build, so
// one object can serve several imports.
void TZorvImport::Build(const QString &package, const QString &addVegTables, const QString &_excelfile)
{
    FRemarks.clear();
    FAreas.clear();
    FPolygons.reset();
    const QFileInfo workbook(_excelfile);
    // The shapefile sits beside the workbook under its complete base name: "D:/p/map.v2.xlsx"
    // gives "D:/p/map.v2.shp".
    FShapefile = QDir(workbook.path()).filePath(workbook.completeBaseName() + QStringLiteral(".shp"));

    const TZorvPackage zorv(package);
    try {
        zorv.CheckLayers();
        // The polygons go first, because BuildMapElements looks up every polygon's area in FAreas,
        // which this step fills.
        ExportZorvPolygons(zorv);

        FWorkbook = TWorkbook();
        FWorkbook.AddSheet();
        FWorkbook.AddSheet();
        FWorkbook.SetActiveSheet(1);
        BuildVegetationTable(zorv);
        if (!addVegTables.trimmed().isEmpty())
            TVegtableImport::MergeAdditionalTables(FWorkbook.Sheet(1), addVegTables);
        TVegtableImport::CheckWorkbookLimits(FWorkbook.Sheet(1));
        BuildMapElements(zorv);
    } catch (const EKorvalenError &e) {
        // Errors raised on the unpacked copy of a zipped package would name a temporary path, so
        // Named puts the zip file's path in its place.
        throw EKorvalenError(zorv.Named(e.Message()));
    }
}

// Values are checked before the layer is read, so a malformed identification fails with the
// package, row and column named rather than inside the loop.
void TZorvImport::ExportZorvPolygons(const TZorvPackage &package)
{
    package.CheckValues();
    TVectorOpenOptions options;
    options.Layer = QStringLiteral("VegetatieVlak");
    const std::unique_ptr<IVectorReader> reader = KorvalenMaps().OpenVector(package.GeoPackage(), options);
    // Without a coordinate system the polygons cannot be placed in RD New, nor their areas known.
    if (!reader->HasCrs())
        throw EKorvalenError(QStringLiteral("De laag 'VegetatieVlak' van '%1' heeft geen coördinatenstelsel.")
                                 .arg(Native(package.Path())));
    const int identification = reader->FieldIndex(QStringLiteral("identificatie"));
    if (identification < 0)
        throw EKorvalenError(QStringLiteral("De laag 'VegetatieVlak' van '%1' heeft geen veld 'identificatie'.")
                                 .arg(Native(package.Path())));

    TVectorWriterSetup setup;
    setup.Path = FShapefile;
    setup.Geometry = TVectorGeometry::Polygon;
    setup.SourceEpsg = RdNewEpsg;
    setup.Fields = {{QStringLiteral("ELMID"), TVectorFieldType::Integer, 7, 0}};
    std::unique_ptr<IVectorWriter> writer = KorvalenMaps().CreateVector(setup);

    QHash<int, QString> texts; // element id -> the identification it came from
    // A damaged package is refused by the reader, naming the record.
    reader->SetKeyField(identification);
    TVectorFeature feature;
    while (reader->Next(feature)) {
        const QString text = feature.Attributes.at(identification).toString();
        const int id = TZorvPackage::ParseId(text, TZorvPackage::TIdKind::Element);
        // Two spellings can give one number, as "ElmID-v12" and "ElmID-l12" both parse to 12. The
        // first identification is remembered so the message can name both polygons.
        if (texts.contains(id))
            throw EKorvalenError(QStringLiteral("De vlakken '%1' en '%2' hebben hetzelfde elementnummer %3.")
                                     .arg(texts.value(id), text)
                                     .arg(id));
        texts.insert(id, text);
        // The area goes from square metres to hectares: 12 500 m² gives 1.25 ha.
        FAreas[id] = feature.Area * 0.0001;
        TVectorFeature out;
        out.Attributes = {QVariant(qlonglong(id))};
        out.Wkb = feature.Wkb;
        writer->Add(out);
    }
    // The writer is stored only once the whole layer has been written. If an error is thrown in
    // the loop, the local writer is destroyed and FPolygons stays empty, so CommitShapefile
    // refuses.
    FPolygons = std::move(writer);
}

void TZorvImport::BuildVegetationTable(const TZorvPackage &package)
{
    TSheet &sheet = FWorkbook.Sheet(1);
    for (int r = 0; r < Sheet1Labels.size(); ++r)
        sheet.SetText(r + 1, 1, Sheet1Labels.at(r));

    // One column per relevé; a relevé's further national types go to row 4, the last one met
    // staying there.
    std::map<int, int> releveColumn;
    // col is the column of the relevé being filled. It starts one before the first relevé column,
    // so after the loop it equals the last used column, or 2 when there were no relevés.
    int col = FirstReleveColumn - 1;
    const std::vector<TZorvReleve> releves = package.Releves();
    const TZorvReleve *last = nullptr;
    // Releves() is sorted by number, so the rows of one relevé are adjacent. If they carry two
    // different identifications, some pair of neighbours differs, which this check catches.
    for (const TZorvReleve &releve : releves) {
        // Only the number counts from the identification, so two relevés could share one
        // ("Opname-7" and "Opname-07"): their species would end up in one column.
        if (last && releve.Nr == last->Nr && releve.Identificatie != last->Identificatie)
            throw EKorvalenError(QStringLiteral("De opnamen '%1' en '%2' hebben hetzelfde opnamenummer %3.")
                                     .arg(last->Identificatie, releve.Identificatie)
                                     .arg(releve.Nr));
        if (!last || releve.Nr != last->Nr) {
            ++col;
            sheet.SetNumber(1, col, releve.Nr);
            sheet.SetText(2, col, releve.LocalType);
            sheet.SetText(3, col, releve.Syntaxon);
            releveColumn[releve.Nr] = col;
        } else {
            // Further rows of the same relevé overwrite row 4: with types A, B and C, row 3 holds
            // A and row 4 ends with C.
            sheet.SetText(4, col, releve.Syntaxon);
        }
        last = &releve;
    }
    const int lastReleve = col;
    if (lastReleve < FirstReleveColumn)
        throw EKorvalenError(QStringLiteral("Het ZORV-GeoPackage '%1' bevat geen vegetatieopnamen.").arg(Native(package.Path())));
    // Two columns come before the relevés and two after them, so n relevés need n + 4 columns. The
    // largest count allowed is MaxColumns − 4.
    if (lastReleve + 2 > TVegtableImport::MaxColumns)
        throw EKorvalenError(QStringLiteral("Het ZORV-GeoPackage '%1' bevat %2 opnamen; een projectwerkmap (.xlsx) kan "
                                            "hooguit %3 opnamen bevatten.")
                                 .arg(Native(package.Path()))
                                 .arg(lastReleve - FirstReleveColumn + 1)
                                 .arg(TVegtableImport::MaxColumns - 4));

    // One national type: both rows show it. Several: the last met in row 3 ("ZQ"), the first in
    // row 4 ("DS").
    for (int c = FirstReleveColumn; c <= lastReleve; ++c) {
        const QString zq = sheet.CellText(3, c);
        const QString ds = sheet.CellText(4, c);
        // Continuing the example: with A in row 3 and C in row 4, row 3 becomes C and row 4
        // becomes A. With only A, row 4 is empty and receives A, so both rows show it.
        if (ds.isEmpty()) {
            sheet.SetText(4, c, zq);
        } else {
            sheet.SetText(3, c, ds);
            sheet.SetText(4, c, zq);
        }
    }

    const std::vector<TZorvSpeciesRecord> records = package.SpeciesRecords();
    if (records.empty())
        throw EKorvalenError(QStringLiteral("Het ZORV-GeoPackage '%1' bevat geen soortwaarnemingen.").arg(Native(package.Path())));
    const TReferenceCodes codes(FDatabase);
    QHash<QString, int> speciesRow; // scientific name, case folded -> row
    for (const TZorvSpeciesRecord &record : records) {
        // Species records may only point at relevés that got a column above.
        const auto column = releveColumn.find(record.Releve);
        if (column == releveColumn.end())
            throw EKorvalenError(QStringLiteral("Het ZORV-GeoPackage '%1' heeft soortwaarnemingen van opname %2, die niet "
                                                "in de tabel VegetatieOpname staat.")
                                     .arg(Native(package.Path()))
                                     .arg(record.Releve));
        const auto soort = codes.Species.constFind(record.SpeciesCode);
        // An unknown code is recorded as a remark and skips only that record, so the import goes
        // on with the species that are known.
        if (soort == codes.Species.constEnd()) {
            FRemarks << QStringLiteral("Onbekende soort: ") + record.SpeciesCode;
            continue;
        }
        const auto cover = codes.Covers.constFind(record.CoverCode);
        if (cover == codes.Covers.constEnd()) {
            FRemarks << QStringLiteral("Onbekende bedekkingscode: ") + record.CoverCode;
            continue;
        }
        // Names that differ only in case share one row.
        const QString key = soort->Wetnaam.toCaseFolded();
        int row = speciesRow.value(key, 0);
        if (row == 0) {
            // New species take rows in the order they are first met, from row 6 on. SortRows below
            // puts them in name order.
            row = FirstSpeciesRow + speciesRow.size();
            speciesRow.insert(key, row);
            sheet.SetText(row, 1, soort->Wetnaam);
            // The reference ID and Dutch name are written only when the row is created, in the two
            // columns right after the last relevé.
            sheet.SetNumber(row, lastReleve + 1, soort->ID);
            sheet.SetText(row, lastReleve + 2, soort->Nednaam);
        }
        // A species recorded in several strata: the last record sets the cell.
        sheet.SetNumber(row, column->second, CoverPercentToClass(cover.value()));
    }
    if (speciesRow.isEmpty())
        throw EKorvalenError(QStringLiteral("Geen enkele soort van het ZORV-GeoPackage '%1' komt voor in de "
                                            "KORVALEN-database (zie Opmerkingen).")
                                 .arg(Native(package.Path())));

    // Relevés of the same local type side by side, species by name; the marker row stays put.
    const int lastRow = sheet.RowCount();
    // With a single relevé there is nothing to sort among the columns. The columns are sorted on
    // row 2, the local type.
    if (lastReleve > FirstReleveColumn)
        sheet.SortColumns(1, lastRow, FirstReleveColumn, lastReleve, 2);
    // The sort starts at FirstSpeciesRow and covers every column up to the Dutch name, so each
    // row's ID and names move with it. Column 1 is the key.
    sheet.SortRows(FirstSpeciesRow, lastRow, 1, lastReleve + 2, 1);
}

void TZorvImport::BuildMapElements(const TZorvPackage &package)
{
    TSheet &sheet = FWorkbook.Sheet(2);
    for (int c = 0; c < Sheet2Headers.size(); ++c)
        sheet.SetText(1, c + 1, Sheet2Headers.at(c));
    // Row 1 holds the headers; row stays 1 when the package gives no polygon types, which the
    // check after the loop uses.
    int row = 1;
    for (const TZorvPolygonType &type : package.PolygonTypes()) {
        // Every vegetation type must belong to a polygon that ExportZorvPolygons read from
        // 'VegetatieVlak'.
        const auto area = FAreas.find(type.ElementId);
        if (area == FAreas.end())
            throw EKorvalenError(QStringLiteral("Vlak %1 van het ZORV-GeoPackage heeft geen geometrie in de laag "
                                                "'VegetatieVlak'.")
                                     .arg(type.ElementId));
        ++row;
        sheet.SetNumber(row, 1, type.ElementId);
        sheet.SetText(row, 2, type.LocalType);
        sheet.SetNumber(row, 3, type.Cover);
        sheet.SetText(row, 4, type.LocalTypeName);
        sheet.SetText(row, 5, type.Syntaxon);
        sheet.SetText(row, 6, type.NationalNameNed);
        sheet.SetText(row, 7, type.NationalNameWet);
        sheet.SetText(row, 8, type.SurveyDate);
        // The type's share of the polygon in hectares: 40 % of a 2.5 ha polygon gives 1.0 ha.
        sheet.SetNumber(row, 9, area->second * type.Cover * 0.01);
    }
    if (row == 1)
        throw EKorvalenError(QStringLiteral("Het ZORV-GeoPackage '%1' bevat geen vegetatietypen van vlakken.")
                                 .arg(Native(package.Path())));
}

void TZorvImport::CommitShapefile()
{
    // FPolygons is empty before a successful Build, after a failed polygon export and after an
    // earlier commit.
    if (!FPolygons)
        throw EKorvalenError(QStringLiteral("Er is geen shapefile om op te slaan."));
    FPolygons->Commit();
    // The writer is released after the commit, so a second call throws instead of committing
    // again.
    FPolygons.reset();
}
