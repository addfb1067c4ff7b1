#pragma once
// The values a reader uses of a GeoPackage, each held to its stored type before GDAL reads the
// file: GDAL makes what it can of a value that does not fit its column (see GeoPackageColumns.h),
// and its warnings about dates come once per file if at all. The file is opened read-only through
// the system SQLite; the names of tables and columns go into the SQL only quoted, and the name
// looked for only as a bound parameter.
//
// The rules are the GeoPackage's own: an integer column (BOOLEAN, TINYINT, SMALLINT, MEDIUMINT,
// INT, INTEGER) holds integers within its type's range, a real column (FLOAT, DOUBLE, REAL) reals
// or integers, a TEXT column texts, a BLOB column blobs, a DATE or DATETIME column ISO 8601 texts
// ("2019-05-14", "2019-05-14T10:30:00.000Z"; either form in either column, as writers do). A
// column of another declared type is held only to its use. NULL is always allowed: no value.

#include "GeoPackageColumns.h"

#include <QString>

struct sqlite3;

class TGeoPackageValueCheck
{
public:
    // Opens the file read-only. Throws EKorvalenError naming it when SQLite cannot.
    explicit TGeoPackageValueCheck(const QString &path);
    ~TGeoPackageValueCheck();
    TGeoPackageValueCheck(const TGeoPackageValueCheck &) = delete;
    TGeoPackageValueCheck &operator=(const TGeoPackageValueCheck &) = delete;

    // Every row of each column in turn, in the order of the rows' keys. Throws EKorvalenError
    // for the first value that does not fit, naming the file, the layer, the row (its integer
    // primary key, GDAL's feature id; its place in the table for a table without one), the
    // column, the value as it stands and what it should be; and for a table that cannot be read
    // to its end (a damaged page), naming the last row read whole. A layer or column the file does not have is passed over: the reader says so in
    // its own words.
    void Check(const TGeoPackageColumns &columns) const;

private:
    void CheckColumn(const TGeoPackageColumn &column) const;
    // lastRow: the last row read whole, 0 for none.
    [[noreturn]] void Unreadable(const QString &layer, qint64 lastRow) const;

    QString FPath;
    sqlite3 *FDb = nullptr;
};
