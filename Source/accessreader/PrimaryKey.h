#pragma once
// A table's primary key, held to what Access holds it to: every row has it whole and no two rows
// share it. libmdb reads rows where a damaged file puts them: a row whose column count is
// damaged comes out with nothing but NULLs, a data page overwritten with another page of the
// same table gives that page's rows twice in place of its own. Both break the key, and nothing
// else in the file tells.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// libmdb's header needs GLib's types first.
#include <glib.h>
#include <mdbtools.h>

class TPrimaryKey
{
public:
    // Reads the table's index definitions (after its columns: libmdb reads them on from there).
    // columns: the table's columns in the order the rows are bound. False, with why, when the
    // definitions cannot be read or the key names a column the table does not have. A table
    // without a primary key has nothing to check.
    bool Read(MdbTableDef *table, const std::vector<const MdbColumn *> &columns, std::string &error);

    // The row just fetched (number: its place in the table, from 1) with its bound values. Empty
    // when its key is whole and new; otherwise why not, as it follows "rij <number> ".
    std::string Check(uint64_t number, MdbTableDef *table, const std::vector<std::vector<char>> &bound,
                      const std::vector<int> &lengths);

private:
    // The key's column (a place in FColumns) has no value in the row just fetched; a text of no
    // characters is a value (the row's null mask tells it from NULL, libmdb's binding does not).
    bool Missing(MdbTableDef *table, size_t keyColumn) const;

    std::vector<size_t> FPositions; // the key's columns, as places in the bound row
    std::vector<const MdbColumn *> FColumns;
    std::unordered_map<std::string, uint64_t> FSeen; // a key's bytes -> the row that had it first
};
