#include "PrimaryKey.h"

#include <algorithm>
#include <cstring>

namespace {

// libmdb's index type of a table's primary key.
constexpr unsigned char PrimaryIndex = 1;
// Row offsets keep flags in their top bits.
constexpr int OffsetMask = 0x1fff;

template <size_t N>
std::string NameOf(const char (&name)[N])
{
    return std::string(name, strnlen(name, N));
}

// The value as a person reads it in the message: integers with their sign, texts quoted, what
// libmdb cannot put in words as its bytes.
std::string Shown(const MdbColumn *column, const std::string &value, const char *bound, int length)
{
    auto *bytes = reinterpret_cast<unsigned char *>(const_cast<char *>(value.data()));
    const size_t size = value.size();
    switch (column->col_type) {
    case MDB_BYTE:
        if (size == 1)
            return std::to_string(mdb_get_byte(bytes, 0));
        break;
    case MDB_INT:
        if (size == 2)
            return std::to_string(int16_t(uint16_t(mdb_get_int16(bytes, 0))));
        break;
    case MDB_LONGINT:
        if (size == 4)
            return std::to_string(int32_t(uint32_t(mdb_get_int32(bytes, 0))));
        break;
    case MDB_TEXT:
    case MDB_MEMO: return "'" + std::string(bound, size_t(std::max(length, 0))) + "'";
    default:
        if (length > 0)
            return std::string(bound, size_t(length));
        break;
    }
    static const char Hex[] = "0123456789abcdef";
    std::string hex = "0x";
    for (size_t i = 0; i < size && i < 16; ++i)
        hex += std::string{Hex[bytes[i] >> 4], Hex[bytes[i] & 15]};
    return hex + (size > 16 ? "..." : "");
}

} // namespace

bool TPrimaryKey::Read(MdbTableDef *table, const std::vector<const MdbColumn *> &columns, std::string &error)
{
    FPositions.clear();
    FColumns.clear();
    FSeen.clear();
    // libmdb keeps what it read in the table (its return value tells nothing): one entry for
    // each index the definition states.
    mdb_read_indices(table);
    const GPtrArray *indices = table->indices;
    const unsigned stated = table->num_idxs;
    if (stated == 0 && (!indices || indices->len == 0))
        return true;
    if (!indices || indices->len != stated) {
        error = "de indexdefinities zijn onleesbaar: er zijn er " + std::to_string(indices ? indices->len : 0)
                + " gelezen, waar de tabel er " + std::to_string(stated) + " telt";
        return false;
    }
    const MdbIndex *primary = nullptr;
    for (unsigned i = 0; i < indices->len && !primary; ++i) {
        const auto *index = static_cast<const MdbIndex *>(g_ptr_array_index(indices, i));
        if (index && index->index_type == PrimaryIndex)
            primary = index;
    }
    if (!primary)
        return true;
    if (primary->num_keys == 0 || primary->num_keys > MDB_MAX_IDX_COLS) {
        error = "de primaire sleutel '" + NameOf(primary->name) + "' telt " + std::to_string(primary->num_keys)
                + " kolommen";
        return false;
    }
    // A key column is named by its column number plus one.
    for (unsigned k = 0; k < primary->num_keys; ++k) {
        const int number = primary->key_col_num[k] - 1;
        size_t position = columns.size();
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i]->col_num == number)
                position = i;
        if (position == columns.size()) {
            error = "de primaire sleutel '" + NameOf(primary->name) + "' noemt kolom " + std::to_string(number + 1)
                    + ", die de tabel niet heeft";
            return false;
        }
        FPositions.push_back(position);
        FColumns.push_back(columns[position]);
    }
    return true;
}

bool TPrimaryKey::Missing(MdbTableDef *table, size_t keyColumn) const
{
    const MdbColumn *column = FColumns[keyColumn];
    if (column->col_type == MDB_BOOL)
        return false; // kept in the null mask itself, always a value
    if (column->cur_value_len != 0)
        return false;
    if (column->is_fixed)
        return true;
    // The row's null mask tells an empty text from a missing one.
    MdbHandle *mdb = table->entry->mdb;
    int start = 0;
    size_t size = 0;
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        return true;
    MdbField fields[MDB_MAX_COLS];
    const int count = mdb_crack_row(table, start & OffsetMask, size, fields);
    for (int i = 0; i < count && i < MDB_MAX_COLS; ++i)
        if (fields[i].colnum == int(FPositions[keyColumn]))
            return fields[i].is_null != 0;
    return true;
}

std::string TPrimaryKey::Check(uint64_t number, MdbTableDef *table, const std::vector<std::vector<char>> &bound,
                               const std::vector<int> &lengths)
{
    if (FPositions.empty())
        return std::string();
    MdbHandle *mdb = table->entry->mdb;
    const ssize_t pageSize = mdb->fmt ? std::min<ssize_t>(mdb->fmt->pg_size, MDB_PGSIZE) : 0;
    std::string key, shown;
    for (size_t k = 0; k < FPositions.size(); ++k) {
        const MdbColumn *column = FColumns[k];
        const size_t place = FPositions[k];
        if (Missing(table, k))
            return "heeft geen primaire sleutel: de kolom '" + NameOf(column->name) + "' is leeg";
        // A key by the bytes of its values in the row: a row read twice has the same bytes, and
        // libmdb gives some types no text at all. (Access compares texts without regard to case:
        // keys that differ in case only are taken as different, which never refuses a whole file.)
        std::string bytes;
        if (column->col_type == MDB_BOOL) {
            bytes.assign(bound[place].data(), size_t(std::max(lengths[place], 0)));
        } else {
            const int start = column->cur_value_start, length = column->cur_value_len;
            if (start < 0 || length < 0 || ssize_t(start) + length > pageSize)
                return "heeft een waarde in de primaire sleutel (kolom '" + NameOf(column->name) + "') die buiten haar pagina ligt";
            bytes.assign(reinterpret_cast<const char *>(mdb->pg_buf) + start, size_t(length));
        }
        key += std::to_string(bytes.size()) + ':' + bytes;
        if (!shown.empty())
            shown += ", ";
        shown += NameOf(column->name) + " " + Shown(column, bytes, bound[place].data(), lengths[place]);
    }
    const auto seen = FSeen.emplace(std::move(key), number);
    if (seen.second)
        return std::string();
    return "heeft dezelfde primaire sleutel als rij " + std::to_string(seen.first->second) + " (" + shown + ")";
}
