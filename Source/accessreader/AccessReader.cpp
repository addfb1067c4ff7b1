#include "AccessReader.h"

#include "LongValueCheck.h"
#include "PageFile.h"
#include "PrimaryKey.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

// libmdb's header needs GLib's types first.
#include <glib.h>
#include <mdbtools.h>

using namespace AccessExchange;

namespace {

// Texts longer than this (memo fields) are cut by libmdb; mapping databases keep short texts.
constexpr size_t AccessBindSize = MaxTextBytes;

// A name of libmdb's, held in a fixed array that it need not end.
template <size_t N>
std::string NameOf(const char (&name)[N])
{
    return std::string(name, strnlen(name, N));
}

MdbCatalogEntry *CatalogEntry(MdbHandle *mdb, unsigned i)
{
    return static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
}

unsigned CatalogSize(MdbHandle *mdb)
{
    return mdb->catalog ? mdb->catalog->len : 0;
}

// Access hides its own "MSys" tables, flagged as system tables or not.
bool IsUserTable(MdbCatalogEntry *entry)
{
    return entry && mdb_is_user_table(entry) && strncasecmp(entry->object_name, "MSys", 4) != 0;
}

struct TCloseMdb
{
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TFreeTable
{
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};

class TRowValues
{
public:
    TRowValues(MdbHandle *mdb, TWriter &out) : FMdb(mdb), FOut(out)
    {
        const ssize_t size = mdb->fmt ? mdb->fmt->pg_size : 0;
        FPageSize = size > 0 && size <= MDB_PGSIZE ? size_t(size) : 0;
    }

    // A fixed-size value of a damaged row may point outside its page: such a row cannot be
    // trusted, and it is checked whole before any of it is written.
    bool Fits(const MdbColumn *column) const
    {
        if (column->cur_value_len == 0)
            return true;
        size_t width = 0;
        switch (column->col_type) {
        case MDB_BYTE: width = 1; break;
        case MDB_INT: width = 2; break;
        case MDB_LONGINT:
        case MDB_FLOAT: width = 4; break;
        case MDB_DOUBLE:
        case MDB_DATETIME: width = 8; break;
        default: return true;
        }
        const int start = column->cur_value_start;
        return start >= 0 && size_t(start) + width <= FPageSize;
    }

    void Write(const MdbColumn *column, const char *bound, int boundLength)
    {
        const bool null = column->cur_value_len == 0;
        const size_t length = boundLength > 0 ? std::min(size_t(boundLength), AccessBindSize) : 0;
        switch (column->col_type) {
        case MDB_BOOL:
            // Booleans live in the row's null mask; libmdb hands them out as "1" or "0".
            FOut.U8(vkBoolean);
            FOut.U8(length > 0 && bound[0] == '1' ? 1 : 0);
            return;
        case MDB_BYTE:
            if (null)
                return Null();
            return Integer(mdb_get_byte(Page(column), 0));
        case MDB_INT: {
            // Access's integers are signed; libmdb returns the bits as an unsigned number.
            if (null)
                return Null();
            return Integer(int16_t(uint16_t(mdb_get_int16(Page(column), 0))));
        }
        case MDB_LONGINT:
            if (null)
                return Null();
            return Integer(int32_t(uint32_t(mdb_get_int32(Page(column), 0))));
        case MDB_FLOAT:
            if (null)
                return Null();
            return Real(vkReal, double(mdb_get_single(Page(column), 0)));
        case MDB_DOUBLE:
            if (null)
                return Null();
            return Real(vkReal, mdb_get_double(Page(column), 0));
        case MDB_DATETIME:
            if (null)
                return Null();
            return Real(vkDate, mdb_get_double(Page(column), 0));
        case MDB_MONEY:
        case MDB_NUMERIC: {
            // libmdb gives these as decimal text in the C locale.
            if (null || length == 0)
                return Null();
            const std::string text(bound, length);
            char *end = nullptr;
            errno = 0;
            const double value = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || errno == ERANGE)
                return Null();
            return Real(vkReal, value);
        }
        case MDB_TEXT:
        case MDB_MEMO:
            if (length == 0)
                return Null();
            FOut.U8(vkText);
            FOut.Text(bound, length, MaxTextBytes);
            return;
        default:
            return Null();
        }
    }

private:
    // The bytes of a fixed-size value in the current page (checked by Fits).
    unsigned char *Page(const MdbColumn *column) { return FMdb->pg_buf + column->cur_value_start; }
    void Null() { FOut.U8(vkNull); }
    void Integer(int64_t v)
    {
        FOut.U8(vkInteger);
        FOut.I64(v);
    }
    void Real(TValueKind kind, double v)
    {
        FOut.U8(kind);
        FOut.F64(v);
    }

    MdbHandle *FMdb;
    TWriter &FOut;
    size_t FPageSize = 0;
};

void WriteTableNames(MdbHandle *mdb, TWriter &out)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < CatalogSize(mdb) && names.size() < MaxTables; ++i) {
        MdbCatalogEntry *entry = CatalogEntry(mdb, i);
        if (IsUserTable(entry))
            names.push_back(NameOf(entry->object_name));
    }
    out.U8(tagTables);
    out.U32(uint32_t(names.size()));
    for (const std::string &name : names)
        out.Text(name, MaxNameBytes);
    out.Done(names.size());
}

// The bytes of a variable-size value in the current page; null when they lie outside it.
const unsigned char *InPage(MdbHandle *mdb, const MdbColumn *column)
{
    const ssize_t pageSize = mdb->fmt ? std::min<ssize_t>(mdb->fmt->pg_size, MDB_PGSIZE) : 0;
    const int start = column->cur_value_start, length = column->cur_value_len;
    if (start < 0 || length < 0 || ssize_t(start) + length > pageSize)
        return nullptr;
    return mdb->pg_buf + start;
}

std::string Damaged(const std::string &what)
{
    return what + "; het bestand is beschadigd";
}

void WriteTable(MdbHandle *mdb, const char *name, TPageFile &pages, TWriter &out)
{
    MdbCatalogEntry *entry = nullptr;
    for (unsigned i = 0; i < CatalogSize(mdb) && !entry; ++i) {
        MdbCatalogEntry *candidate = CatalogEntry(mdb, i);
        if (IsUserTable(candidate) && NameOf(candidate->object_name) == name)
            entry = candidate;
    }
    if (!entry)
        return out.Failure(fkNoSuchTable, "de tabel bestaat niet");

    std::unique_ptr<MdbTableDef, TFreeTable> table(mdb_read_table(entry));
    if (!table)
        return out.Failure(fkTableUnreadable, "de tabeldefinitie is onleesbaar");
    if (!mdb_read_columns(table.get()) || !table->columns)
        return out.Failure(fkTableUnreadable, "de kolomdefinities zijn onleesbaar");
    const unsigned count = table->columns->len;
    if (count == 0 || count > MaxColumns)
        return out.Failure(fkTableUnreadable, count == 0 ? "de tabel heeft geen kolommen" : "meer kolommen dan Access toestaat");

    std::vector<std::vector<char>> buffers(count, std::vector<char>(AccessBindSize + 1, '\0'));
    std::vector<int> lengths(count, 0);
    std::vector<const MdbColumn *> columns;
    for (unsigned i = 0; i < count; ++i) {
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        if (!column)
            return out.Failure(fkTableUnreadable, "de kolomdefinities zijn onleesbaar");
        columns.push_back(column);
        mdb_bind_column(table.get(), int(i) + 1, buffers[i].data(), &lengths[i]);
    }
    TPrimaryKey key;
    std::string keyError;
    if (!key.Read(table.get(), columns, keyError))
        return out.Failure(fkTableUnreadable, Damaged(keyError));
    TLongValueCheck longValues(pages);

    out.U8(tagTable);
    out.Text(NameOf(entry->object_name), MaxNameBytes);
    out.U32(table->num_rows);
    out.U16(uint16_t(count));
    for (const MdbColumn *column : columns) {
        out.Text(NameOf(column->name), MaxNameBytes);
        out.U8(column->col_type >= 0 && column->col_type <= 0xff ? uint8_t(column->col_type) : 0xff);
    }

    TRowValues values(mdb, out);
    uint64_t rows = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        if ((rows + 1) * count > MaxValues)
            return out.Failure(fkTableUnreadable, "meer dan " + std::to_string(MaxValues) + " waarden");
        for (const MdbColumn *column : columns)
            if (!values.Fits(column))
                return out.Failure(fkTableUnreadable,
                                   "een waarde van rij " + std::to_string(rows + 1) + " ligt buiten haar pagina");
        for (const MdbColumn *column : columns) {
            if (column->col_type != MDB_MEMO || column->cur_value_len == 0)
                continue;
            const std::string where = "de lange tekst in kolom '" + NameOf(column->name) + "' van rij " + std::to_string(rows + 1);
            const unsigned char *value = InPage(mdb, column);
            if (!value)
                return out.Failure(fkTableUnreadable, Damaged(where + " ligt buiten haar pagina"));
            const std::string wrong = longValues.Check(value, size_t(column->cur_value_len));
            if (!wrong.empty())
                return out.Failure(fkTableUnreadable, Damaged(where + " " + wrong));
        }
        const std::string keyDamage = key.Check(rows + 1, table.get(), buffers, lengths);
        if (!keyDamage.empty())
            return out.Failure(fkTableUnreadable, Damaged("rij " + std::to_string(rows + 1) + " " + keyDamage));
        out.U8(tagRow);
        for (unsigned i = 0; i < count; ++i)
            values.Write(columns[i], buffers[i].data(), lengths[i]);
        ++rows;
    }
    out.Done(rows);
}

// libmdb builds its catalogue from the rows of the system table MSysObjects and, as with any
// table, stops at the first row it cannot find: a cut or damaged file lists fewer tables without
// a word, and a table it lost would pass for one the database never had. MSysObjects states its
// rows like every table; read it again (where libmdb reads it, page 2) and count them. Empty when
// the catalogue is whole; otherwise why not.
std::string CatalogueDamage(MdbHandle *mdb)
{
    MdbCatalogEntry objects{};
    objects.mdb = mdb;
    objects.object_type = MDB_TABLE;
    objects.table_pg = 2;
    std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
    std::unique_ptr<MdbTableDef, TFreeTable> table(mdb_read_table(&objects));
    if (!table || !mdb_read_columns(table.get()))
        return "de catalogus is onleesbaar";
    uint64_t rows = 0;
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get()))
        ++rows;
    if (rows == table->num_rows)
        return std::string();
    return "de catalogus (de lijst van de tabellen) is onvolledig: er zijn " + std::to_string(rows)
           + " rijen gelezen, waar hij er " + std::to_string(table->num_rows) + " telt; het bestand is beschadigd";
}

} // namespace

void ReadAccessDatabase(const char *path, const char *table, TWriter &out)
{
    std::unique_ptr<MdbHandle, TCloseMdb> mdb(mdb_open(path, MDB_NOFLAGS));
    if (!mdb)
        return out.Failure(fkCannotOpen, "het bestand is geen leesbare Accessdatabase");
    // libmdb takes the page size from the version in the header (2048 bytes for Jet 3, 4096 for
    // later versions) and reads a file cut within a page without a word. A whole file ends on a
    // page boundary.
    TPageFile pages(path, mdb->fmt ? size_t(std::max<ssize_t>(mdb->fmt->pg_size, 0)) : 0,
                    mdb->fmt ? mdb->fmt->row_count_offset : 0);
    const std::string cut = pages.SizeDamage();
    if (!cut.empty())
        return out.Failure(fkCannotOpen, cut);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return out.Failure(fkCannotOpen, "de catalogus is onleesbaar");
    const std::string damage = CatalogueDamage(mdb.get());
    if (!damage.empty())
        return out.Failure(fkCannotOpen, damage);
    mdb_set_bind_size(mdb.get(), AccessBindSize);
    if (!table || !*table)
        WriteTableNames(mdb.get(), out);
    else
        WriteTable(mdb.get(), table, pages, out);
    out.Flush();
}
