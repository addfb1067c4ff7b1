#pragma once
// A long text (memo) keeps a header of 12 bytes in its row: its length in the low 30 bits of the
// first four, with two flags above them, then a pointer (page << 8 | row). Flag 0x80: the text
// follows in the row itself. Flag 0x40: the text is the one row the pointer names, on a page of
// long values. Neither: the text is spread over such rows, each starting with the pointer to the
// next. libmdb follows the pointer to whatever lies there and hands out that row as the text, so
// a page of long values overwritten with another page gives another page's bytes as a text
// without a word. Checked here against the file itself before the text is believed.

#include "PageFile.h"

#include <cstddef>
#include <string>

class TLongValueCheck
{
public:
    explicit TLongValueCheck(TPageFile &file) : FFile(file) {}

    // value: the column's bytes in its row (the header and any text kept there). Empty when the
    // text lies where its header says and is as long as it says; otherwise why not, as it
    // follows "de lange tekst ...".
    std::string Check(const unsigned char *value, size_t length);

private:
    TPageFile &FFile;
};
