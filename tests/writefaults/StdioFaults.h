#pragma once
// Write faults put under the libraries this test program links. The program defines fdopen,
// fclose, fputs, fputc, fwrite and __fprintf_chk itself, so the libraries' calls reach these
// first; they pass everything on to the C library unless a fault is armed. An armed fault
// watches the files opened with fdopen (how libxlsxwriter makes its temporary buffers) and, in
// the first one whose first element has the name given, lets the writes fail that begin within
// a stretch of its bytes (they return an error and write nothing), while the writes before and
// after succeed: what the C library does when a write finds the disk full and the next ones find
// room that a neighbour freed.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct TStdioFault
{
    const char *Root;      // the first element of the buffer to damage, e.g. "worksheet"
    long long From;        // the stretch starts at this byte of the buffer ...
    long long Length;      // ... and is this long
    // When set, the stretch is widened to whole elements named Element: the failing writes start
    // with the first "<Element" at or after From and stop before the first one at or after
    // From + Length, so what is left is well formed but short (libxlsxwriter writes a start tag
    // and a number cell with one call each).
    const char *Element;
};

void StdioFaultArm(const struct TStdioFault *fault);
void StdioFaultDisarm(void);
// The writes that lost bytes since the fault was armed.
long long StdioFaultFailedWrites(void);

#ifdef __cplusplus
}
#endif
