#pragma once
// The reading side of korvalen_access_reader: one request on one Access database, answered as
// the exchange stream of AccessExchangeFormat.h. It runs in a process of its own because libmdb
// is not made for damaged files: a bad catalogue can make it allocate without end or crash, and
// that must take down this small process, never the program with the user's work.

#include "AccessExchangeFormat.h"

// table empty: the names of the user tables (system tables left out) in catalogue order.
// Otherwise the user table of exactly that name, whole: its stated row count, its columns and
// every row libmdb gives. The answer always ends with a done or a failure record. Either request
// is refused when the file is not a whole number of pages or the catalogue holds another number
// of rows than it states: a table it lost is damaged, never missing. A table is refused at its
// first row without its primary key or with the key of a row before it, and at its first long
// text that does not lie where its header says.
void ReadAccessDatabase(const char *path, const char *table, AccessExchange::TWriter &out);
