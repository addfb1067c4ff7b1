#include "AccessDatabase.h"

#include "KorvalenError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>

// libmdb's header needs glib's types first.
#include <glib.h>
#include <mdbtools.h>

namespace {

const QString CannotOpen = QStringLiteral("De Accessdatabase kan niet worden geopend!");

// Texts longer than this (memo fields) are cut by libmdb; map databases keep short texts.
constexpr size_t BindSize = 65536;

MdbCatalogEntry *CatalogEntry(MdbHandle *mdb, unsigned i)
{
    return static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
}

// Access hides its own "MSys" tables, flagged as system tables or not.
bool IsUserTable(MdbCatalogEntry *entry)
{
    return mdb_is_user_table(entry) && !QString::fromUtf8(entry->object_name).startsWith(QLatin1String("MSys"), Qt::CaseInsensitive);
}

// Access keeps a date as days since 30 December 1899, the time of day as the fraction (also
// for dates before that day, whose fraction still counts forwards).
QDateTime AccessDateTime(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDateTime();
    const double whole = std::trunc(days);
    const qint64 ms = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

QVariant ColumnValue(MdbHandle *mdb, const MdbColumn *column, const char *bound, int boundLength)
{
    const int start = column->cur_value_start;
    const bool null = column->cur_value_len == 0;
    switch (column->col_type) {
    case MDB_BOOL:
        // Booleans live in the row's null mask; libmdb hands them out as "1" or "0".
        return QVariant(boundLength > 0 && bound[0] == '1');
    case MDB_BYTE:
        return null ? QVariant() : QVariant(qlonglong(mdb_get_byte(mdb->pg_buf, start)));
    case MDB_INT:
        return null ? QVariant() : QVariant(qlonglong(mdb_get_int16(mdb->pg_buf, start)));
    case MDB_LONGINT:
        return null ? QVariant() : QVariant(qlonglong(mdb_get_int32(mdb->pg_buf, start)));
    case MDB_FLOAT:
        return null ? QVariant() : QVariant(double(mdb_get_single(mdb->pg_buf, start)));
    case MDB_DOUBLE:
        return null ? QVariant() : QVariant(mdb_get_double(mdb->pg_buf, start));
    case MDB_DATETIME: {
        if (null)
            return QVariant();
        const QDateTime value = AccessDateTime(mdb_get_double(mdb->pg_buf, start));
        return value.isValid() ? QVariant(value) : QVariant();
    }
    case MDB_MONEY:
    case MDB_NUMERIC: {
        if (null || boundLength <= 0)
            return QVariant();
        bool ok = false;
        const double value = QString::fromUtf8(bound, boundLength).toDouble(&ok);
        return ok ? QVariant(value) : QVariant();
    }
    case MDB_TEXT:
    case MDB_MEMO:
        return boundLength > 0 ? QVariant(QString::fromUtf8(bound, boundLength)) : QVariant();
    default:
        return QVariant();
    }
}

} // namespace

struct TAccessDatabase::TImpl
{
    MdbHandle *Mdb = nullptr;
    ~TImpl()
    {
        if (Mdb)
            mdb_close(Mdb);
    }
};

int TAccessTable::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TAccessDatabase::TAccessDatabase(const QString &path) : FPath(path), FImpl(std::make_unique<TImpl>())
{
    if (!QFileInfo(path).isFile())
        throw EKorvalenError(CannotOpen);
    FImpl->Mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!FImpl->Mdb || !mdb_read_catalog(FImpl->Mdb, MDB_TABLE))
        throw EKorvalenError(CannotOpen);
    mdb_set_bind_size(FImpl->Mdb, BindSize);
}

TAccessDatabase::~TAccessDatabase() = default;

QStringList TAccessDatabase::TableNames() const
{
    QStringList names;
    MdbHandle *mdb = FImpl->Mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        MdbCatalogEntry *entry = CatalogEntry(mdb, i);
        if (IsUserTable(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

QString TAccessDatabase::FindTable(const QString &name) const
{
    for (const QString &table : TableNames())
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    return QString();
}

TAccessTable TAccessDatabase::ReadTable(const QString &name) const
{
    const QString spelled = FindTable(name);
    MdbHandle *mdb = FImpl->Mdb;
    MdbCatalogEntry *entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !spelled.isEmpty(); ++i)
        if (IsUserTable(CatalogEntry(mdb, i)) && QString::fromUtf8(CatalogEntry(mdb, i)->object_name) == spelled)
            entry = CatalogEntry(mdb, i);
    if (!entry)
        throw EKorvalenError(QStringLiteral("De tabel '%1' ontbreekt in de Accessdatabase '%2'.")
                                 .arg(name, QFileInfo(FPath).fileName()));

    MdbTableDef *table = mdb_read_table(entry);
    if (!table || !mdb_read_columns(table)) {
        if (table)
            mdb_free_tabledef(table);
        throw EKorvalenError(QStringLiteral("De tabel '%1' van de Accessdatabase '%2' kan niet worden gelezen.")
                                 .arg(spelled, QFileInfo(FPath).fileName()));
    }
    struct TTableGuard
    {
        MdbTableDef *Table;
        ~TTableGuard() { mdb_free_tabledef(Table); }
    } guard{table};

    TAccessTable result;
    result.Name = spelled;
    const int count = int(table->num_cols);
    std::vector<std::vector<char>> buffers(size_t(count), std::vector<char>(BindSize + 1, '\0'));
    std::vector<int> lengths(size_t(count), 0);
    std::vector<const MdbColumn *> columns;
    for (int i = 0; i < count; ++i) {
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        columns.push_back(column);
        result.Columns << QString::fromUtf8(column->name);
        mdb_bind_column(table, i + 1, buffers[size_t(i)].data(), &lengths[size_t(i)]);
    }
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int length = std::min(lengths[size_t(i)], int(BindSize));
            row << ColumnValue(mdb, columns[size_t(i)], buffers[size_t(i)].data(), length);
        }
        result.Rows.push_back(std::move(row));
    }
    return result;
}
