#pragma once
// What a reader takes from a GeoPackage, column by column, so that every value it uses can be
// held to what its column declares and to what the reader makes of it before the file is read
// (IKorvalenMaps::CheckGeoPackageValues). GDAL reads such values as far as they go: a text "2x"
// in an integer column as 2, "veel" as 0, a real in an integer column cut to its whole part, and
// a date that is no date as none, with at most a warning that it gives once per file.

#include <QString>
#include <QVector>

enum class TGeoPackageValueUse
{
    AsDeclared, // carried along as stored: held to the column's declared type only
    Text,       // read as a text
    Number,     // read as a number (a text column may hold its digits)
    Date,       // read as a date: the day of an ISO date or date-time text
};

struct TGeoPackageColumn
{
    QString Layer;  // a table of the file, found without regard to case
    QString Column; // found without regard to case
    TGeoPackageValueUse Use = TGeoPackageValueUse::AsDeclared;
};

using TGeoPackageColumns = QVector<TGeoPackageColumn>;
