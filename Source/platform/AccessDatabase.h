#pragma once
// Access databases (".mdb", ".accdb") read with libmdb, read-only: the names of the user tables
// and whole tables as typed values. Nothing on this system writes an Access file.
//
// libmdb cannot tell an empty text from a NULL one: both come out as a NULL (invalid QVariant).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// One table read whole. Values: integers as qlonglong, reals, currency and decimals as double,
// dates as QDateTime, Booleans as bool, texts as QString, NULL as an invalid QVariant; binary
// columns are read as NULL.
struct TAccessTable
{
    QString Name;                    // as the database spells it
    QStringList Columns;             // likewise
    std::vector<QVariantList> Rows;  // one value per column

    // The column's position, without regard to case (as Access compares names); -1 when absent.
    int ColumnIndex(const QString &name) const;
};

class TAccessDatabase
{
public:
    // Throws EKorvalenError "De Accessdatabase kan niet worden geopend!" when the file is missing
    // or is no Access database that libmdb can read.
    explicit TAccessDatabase(const QString &path);
    ~TAccessDatabase();
    TAccessDatabase(const TAccessDatabase &) = delete;
    TAccessDatabase &operator=(const TAccessDatabase &) = delete;

    // The user tables (system tables left out), in catalogue order.
    QStringList TableNames() const;
    // The name as the database spells it when it has that table (any case); empty otherwise.
    QString FindTable(const QString &name) const;
    // Throws EKorvalenError when the database has no such table or it cannot be read.
    TAccessTable ReadTable(const QString &name) const;

    struct TImpl;

private:
    QString FPath;
    std::unique_ptr<TImpl> FImpl;
};
