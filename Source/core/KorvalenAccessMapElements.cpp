/*
 * Imports the map elements of an Access mapping database into a sheet and builds the
 * local-to-national type dictionary. Import reads and checks the tables with ReadTables, shows at
 * most one warning when the national types are absent, and then calls FillSheet. FillSheet copies
 * the tables into an in-memory SQLite database whose text columns all compare without regard to
 * case, runs the resource query Q_GETINFO_ELMIDS there, and writes its column names to row 1 and
 * its result rows from row 2 on. Every check that can throw runs before the sheet is touched.
 */
#include "KorvalenAccessMapElements.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "NumberFormat.h"
#include "SqlCipher.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The columns the query reads, by table, spelled as the query spells them.
const QStringList ElementColumns = {QStringLiteral("elmid"), QStringLiteral("intern_id"), QStringLiteral("Datum"),
                                    QStringLiteral("Oppervlakte"), QStringLiteral("Locatietype")};
const QStringList KarteringColumns = {QStringLiteral("Locatie"), QStringLiteral("Vegetatietype"),
                                      QStringLiteral("bedekking_num")};
const QStringList VegetatieTypeColumns = {QStringLiteral("Code"), QStringLiteral("Gemeenschap"), QStringLiteral("Vorm"),
                                          QStringLiteral("DornType")};
const QStringList DornTypeColumns = {QStringLiteral("Cata_ID"), QStringLiteral("Code"), QStringLiteral("LandTypeNed"),
                                     QStringLiteral("LandTypeWet")};
// This is the only column that RequireColumns lets VegetatieType lack; CopyTable then fills it
// with NULL, so the query finds no national type through it.
const QString NationalTypeLink = QStringLiteral("DornType"); // the column of VegetatieType

// Throws at the first column of the list that the table lacks, in list order; the column named by
// optional is exempt from the check.
void RequireColumns(const TAccessTable &table, const QStringList &columns, const QString &optional = QString())
{
    for (const QString &column : columns)
        if (column != optional && table.ColumnIndex(column) < 0)
            throw EKorvalenError(QStringLiteral("De tabel '%1' van de Accessdatabase heeft geen kolom '%2'.")
                                     .arg(table.Name, column));
}

// index1 counts from 1, as SQLite parameters do. Int, LongLong and Bool are bound as 64-bit
// integers, so true becomes 1. Any type not listed is bound as its toString() text.
void Bind(TSqlStatement &insert, int index1, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        insert.BindNull(index1);
        return;
    }
    switch (value.type()) {
    case QVariant::LongLong:
    case QVariant::Int:
    case QVariant::Bool:
        insert.BindInt(index1, value.toLongLong());
        break;
    case QVariant::Double:
        insert.BindDouble(index1, value.toDouble());
        break;
    case QVariant::DateTime:
        // The map elements keep only the day of the survey.
        insert.BindText(index1, NumberFormat::FormatDate(value.toDateTime().date()));
        break;
    default:
        insert.BindText(index1, value.toString());
        break;
    }
}

// The table under its own name in the in-memory database, with the columns the query reads
// (a column the Access table lacks stays NULL). Texts compare as Access compares them.
void CopyTable(TSqlCipherDatabase &db, const QString &name, const TAccessTable &table, const QStringList &columns)
{
    QStringList definitions;
    QStringList parameters;
    std::vector<int> sources;
    for (const QString &column : columns) {
        // Giving each column NOCASE makes equality and ordering on it in the query ignore case, as
        // Access does, for example when "Hd" meets "HD" in a join.
        definitions << TSqlCipherDatabase::QuoteIdentifier(column) + QStringLiteral(" COLLATE NOCASE");
        parameters << QStringLiteral("?");
        sources.push_back(table.ColumnIndex(column));
    }
    const QString quoted = TSqlCipherDatabase::QuoteIdentifier(name);
    db.Exec(QStringLiteral("CREATE TABLE %1 (%2);").arg(quoted, definitions.join(QStringLiteral(", "))));
    TSqlStatement insert =
        db.Prepare(QStringLiteral("INSERT INTO %1 VALUES (%2);").arg(quoted, parameters.join(QStringLiteral(", "))));
    for (const QVariantList &row : table.Rows) {
        for (size_t i = 0; i < sources.size(); ++i)
            Bind(insert, int(i) + 1, sources[i] >= 0 && sources[i] < row.size() ? row.at(sources[i]) : QVariant());
        // Reset makes the one prepared insert reusable for the next row. Every parameter is bound
        // again on each row, so no value is carried over from the row before.
        insert.Step();
        insert.Reset();
    }
}

} // namespace

TMappingTables TAccessMapElements::ReadTables(const TAccessDatabase &database)
{
    TMappingTables tables;
    tables.Element = database.ReadTable(QStringLiteral("Element"));
    tables.KarteringVegetatietype = database.ReadTable(QStringLiteral("KarteringVegetatietype"));
    tables.VegetatieType = database.ReadTable(QStringLiteral("VegetatieType"));
    RequireColumns(tables.Element, ElementColumns);
    RequireColumns(tables.KarteringVegetatietype, KarteringColumns);
    RequireColumns(tables.VegetatieType, VegetatieTypeColumns, NationalTypeLink);

    // Without the table, an empty DornType that has only the column names is built, so CopyTable
    // still creates it and the query's join gives NULLs instead of failing. ReadTable is not
    // called here, which is the reader request fewer.
    if (database.FindTable(QStringLiteral("DornType")).isEmpty()) {
        tables.DornType.Name = QStringLiteral("DornType");
        tables.DornType.Columns = DornTypeColumns;
        tables.MissingNationalTypes << QStringLiteral("DornType");
    } else {
        tables.DornType = database.ReadTable(QStringLiteral("DornType"));
        RequireColumns(tables.DornType, DornTypeColumns);
        // When the table exists but the link column does not, the qualified column name is
        // recorded instead. MissingNationalTypes therefore holds at most one entry.
        if (tables.VegetatieType.ColumnIndex(NationalTypeLink) < 0)
            tables.MissingNationalTypes << tables.VegetatieType.Name + QLatin1Char('.') + NationalTypeLink;
    }
    return tables;
}

void TAccessMapElements::FillSheet(const TMappingTables &tables, TSheet &sheet, QHash<QString, QString> &types)
{
    TSqlCipherDatabase db;
    db.Open(QStringLiteral(":memory:"), QString(), true);
    {
        TSqlTransaction transaction(db);
        CopyTable(db, QStringLiteral("Element"), tables.Element, ElementColumns);
        CopyTable(db, QStringLiteral("KarteringVegetatietype"), tables.KarteringVegetatietype, KarteringColumns);
        CopyTable(db, QStringLiteral("VegetatieType"), tables.VegetatieType, VegetatieTypeColumns);
        CopyTable(db, QStringLiteral("DornType"), tables.DornType, DornTypeColumns);
        transaction.Commit();
    }

    // LoadResourceText throws EKorvalenError when the query resource is missing; by then only the
    // in-memory database has been built.
    TSqlStatement query = db.Prepare(LoadResourceText(QStringLiteral("Q_GETINFO_ELMIDS")));
    // The sheet is replaced by an empty one that keeps its name, so no cells of an earlier import
    // remain.
    sheet = TSheet(sheet.Name());
    const int count = query.ColumnCount();
    int typeColumn = -1;
    int syntaxonColumn = -1;
    // The dictionary is filled only when the query's columns include both "vegetatietype" and
    // "syntaxon", matched without regard to case.
    for (int k = 0; k < count; ++k) {
        const QString name = query.ColumnName(k);
        sheet.SetText(1, k + 1, name);
        if (name.compare(QLatin1String("vegetatietype"), Qt::CaseInsensitive) == 0)
            typeColumn = k;
        else if (name.compare(QLatin1String("syntaxon"), Qt::CaseInsensitive) == 0)
            syntaxonColumn = k;
    }
    int row = 1;
    while (query.Step()) {
        ++row;
        for (int k = 0; k < count; ++k) {
            switch (query.ColumnType(k)) {
            case TSqlColumnType::ctInteger:
                sheet.SetNumber(row, k + 1, double(query.ColumnInt64(k)));
                break;
            case TSqlColumnType::ctFloat:
                sheet.SetNumber(row, k + 1, query.ColumnDouble(k));
                break;
            case TSqlColumnType::ctNull:
                break; // a missing value, a missing date too, is an empty cell
            default:
                sheet.SetText(row, k + 1, query.ColumnText(k));
                break;
            }
        }
        // The first national type met for a local type counts.
        if (typeColumn >= 0 && syntaxonColumn >= 0) {
            // The key and value are read back from the sheet cells just written. Because types is
            // not cleared first, a local type already in it keeps its earlier national type.
            const QString type = sheet.CellText(row, typeColumn + 1);
            if (!types.contains(type))
                types.insert(type, sheet.CellText(row, syntaxonColumn + 1));
        }
    }
}

void TAccessMapElements::Import(const QString &path, TSheet &sheet, QHash<QString, QString> &types,
                                IAccessReadWatcher *watcher)
{
    // ReadTables throws before FillSheet runs, so a missing table or column leaves both the sheet
    // and types unchanged.
    const TAccessDatabase database(path, watcher);
    const TMappingTables tables = ReadTables(database);
    if (!tables.MissingNationalTypes.isEmpty())
        ShowWarning(QStringLiteral("In de Accessdatabase '%1' ontbreekt '%2': de landelijke vegetatietypen "
                                   "(Syntaxon, LandTypeNed en LandTypeWet) blijven leeg.")
                        .arg(QFileInfo(path).fileName(), tables.MissingNationalTypes.join(QStringLiteral("', '"))));
    FillSheet(tables, sheet, types);
}
