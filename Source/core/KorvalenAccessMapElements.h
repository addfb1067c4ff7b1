#pragma once
// Sheet 2 of a "Digitale Standaard" project: the map elements read from the Access mapping
// database of the standard, and the type dictionary (local type -> national type) from which
// the row "Landelijk type (DS)" of sheet 1 is made.
//
// The four tables (Element, KarteringVegetatietype, VegetatieType, DornType) are read with
// libmdb, copied into an in-memory SQLite database and joined there by the query
// Q_GETINFO_ELMIDS, with Access's rules: texts compare without regard to case, and a key found
// twice gives a row for each.

#include "AccessDatabase.h"
#include "Workbook.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The four tables as the query needs them. Older versions of the standard have no table
// DornType (and no column VegetatieType.DornType): the national types then stay empty.
struct TMappingTables
{
    TAccessTable Element;
    TAccessTable KarteringVegetatietype;
    TAccessTable VegetatieType;
    TAccessTable DornType;
    // The tables and columns of the national types that the database lacks ("DornType",
    // "VegetatieType.DornType"), for the warning.
    QStringList MissingNationalTypes;
};

class TAccessMapElements
{
public:
    // ImportAccessMapElements: reads the database, fills sheet 2 (emptied first) and adds each
    // local type's first national type to types. A database without the national types gives
    // one warning that names what is missing; everything else is read. Throws EKorvalenError
    // "De Accessdatabase kan niet worden geopend!" when the file cannot be opened, and with a
    // message naming the table or column when one the map elements need is missing. The watcher
    // (may be null) follows the reading and may stop it (EAccessReadStopped).
    static void Import(const QString &path, TSheet &sheet, QHash<QString, QString> &types,
                       IAccessReadWatcher *watcher = nullptr);
    // The reader's requests of Import: the list of tables and the four tables (one fewer when
    // the database has no DornType).
    static constexpr int ReaderRequests = 5;

    // The steps, each usable on its own.
    static TMappingTables ReadTables(const TAccessDatabase &database);
    static void FillSheet(const TMappingTables &tables, TSheet &sheet, QHash<QString, QString> &types);
};
