/*
 * Initialises libgsf once and routes GLib's default log output through a handler that drops
 * libgsf's non-error messages while any TQuietGsf lives on the calling thread. It also finds a
 * stream in a compound file by a case-insensitive name.
 */
#include "GsfSupport.h"

#include <gsf/gsf-utils.h>

namespace {

// A per-thread count, so nested TQuietGsf objects stack and other threads keep logging.
thread_local int tQuietGsf = 0;
GLogFunc gPreviousLogHandler = nullptr;

void QuietLogHandler(const gchar *domain, GLogLevelFlags level, const gchar *message,
                     gpointer data)
{
    // Errors always pass through; everything else goes to the earlier handler.
    if (tQuietGsf > 0 && !(level & G_LOG_LEVEL_ERROR))
        return;
    (gPreviousLogHandler ? gPreviousLogHandler : g_log_default_handler)(domain, level, message,
                                                                         data);
}

} // namespace

TQuietGsf::TQuietGsf() { ++tQuietGsf; }

TQuietGsf::~TQuietGsf() { --tQuietGsf; }

void InitGsf()
{
    // A function-local static runs this lambda only once, even with concurrent first callers.
    static const bool done = [] {
        gsf_init();
        gPreviousLogHandler = g_log_set_default_handler(QuietLogHandler, nullptr);
        return true;
    }();
    (void)done;
}

TGPtr<GsfInput> FindStream(GsfInfile *dir, const char *name)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        const char *childName = gsf_infile_name_by_index(dir, i);
        if (!childName || g_ascii_strcasecmp(childName, name) != 0)
            continue;
        TGPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (child && gsf_infile_num_children(GSF_INFILE(child.get())) < 0)
            return child; // a stream, not a storage
        // The first matching name decides: a storage of that name gives null and the search does
        // not go on.
        return nullptr;
    }
    return nullptr;
}
