#pragma once
// libgsf as the program uses it to read OLE2 compound files (password-protected workbooks, .xls
// workbooks): objects that free themselves, one initialisation, libgsf's complaints kept off the
// terminal while a file the user chose is read, and streams found by name.
//
// Include it before any Qt header: glib's headers must come before Qt's keyword macros.

#include <gsf/gsf-infile.h>
#include <gsf/gsf-input.h>

#include <memory>

struct TGObjectDeleter
{
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using TGPtr = std::unique_ptr<T, TGObjectDeleter>;

// Once per process, before libgsf is used.
void InitGsf();

// libgsf reports what it finds wrong in a damaged compound file on stderr; while we read a file
// the user chose, our own error says it better, so its messages are dropped on this thread while
// one of these lives.
struct TQuietGsf
{
    TQuietGsf();
    ~TQuietGsf();
    TQuietGsf(const TQuietGsf &) = delete;
    TQuietGsf &operator=(const TQuietGsf &) = delete;
};

// The stream of that name (names in a compound file compare without case), or null.
TGPtr<GsfInput> FindStream(GsfInfile *dir, const char *name);
