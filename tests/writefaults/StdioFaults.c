/*
 * Intercepts the C library's stdio write calls and drops chosen bytes from one temporary buffer.
 * While armed, each FILE opened with fdopen takes one of 64 slots, which then record how many
 * bytes were meant for it and the name of its first element. Every write passes through Loses,
 * which decides under the lock which part of the write is lost, and Write passes the rest on to
 * the real fwrite. The first file that loses bytes becomes the only target; the fault ends once
 * its stretch is passed or that file is closed, and Arm resets all of this state. _GNU_SOURCE is
 * needed for RTLD_NEXT.
 */
#define _GNU_SOURCE
#include "StdioFaults.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MaxBuffers = 64, MaxName = 64 };

struct TBuffer
{
    FILE *File;
    // Counts lost bytes too, so From and Length refer to offsets in the output the library
    // intended, not to what reached the file.
    long long Offset;     // bytes the library meant to write so far
    char Root[MaxName];   // the name of its first element, once written
};

static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static int gArmed;
static struct TStdioFault gFault;
static char gRoot[MaxName], gElement[MaxName];
static struct TBuffer gBuffers[MaxBuffers];
static FILE *gTarget;      // the buffer being damaged
static int gDropping;      // in element mode: inside the stretch
static int gFinished;      // the stretch is over
static long long gFailed;

// Looks up the next definition of name after this program, the C library's, so the wrappers can
// pass calls on without calling themselves.
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

void StdioFaultArm(const struct TStdioFault *fault)
{
    pthread_mutex_lock(&gLock);
    gFault = *fault;
    snprintf(gRoot, sizeof gRoot, "%s", fault->Root);
    snprintf(gElement, sizeof gElement, "%s", fault->Element ? fault->Element : "");
    // Clearing the slots means only files opened with fdopen after arming are watched.
    memset(gBuffers, 0, sizeof gBuffers);
    gTarget = NULL;
    gDropping = gFinished = 0;
    gFailed = 0;
    gArmed = 1;
    pthread_mutex_unlock(&gLock);
}

void StdioFaultDisarm(void)
{
    pthread_mutex_lock(&gLock);
    gArmed = 0;
    memset(gBuffers, 0, sizeof gBuffers);
    pthread_mutex_unlock(&gLock);
}

long long StdioFaultFailedWrites(void)
{
    pthread_mutex_lock(&gLock);
    const long long failed = gFailed;
    pthread_mutex_unlock(&gLock);
    return failed;
}

static struct TBuffer *Find(FILE *file)
{
    for (int k = 0; k < MaxBuffers; ++k)
        if (gBuffers[k].File == file)
            return &gBuffers[k];
    return NULL;
}

static int StartsElement(const char *data, size_t size, const char *name)
{
    const size_t n = strlen(name);
    // Matches a write that begins with '<' and the name followed by a space, '>', '/' or the end
    // of the write: with "row", "<row r=\"5\">" matches and "<rows>" does not.
    return size > n && data[0] == '<' && memcmp(data + 1, name, n) == 0
           && (size == n + 1 || data[n + 1] == ' ' || data[n + 1] == '>' || data[n + 1] == '/');
}

// The bytes [*skipFrom, *skipTo) of this write into file are lost; returns whether any are.
// Called with the lock held.
static int Loses(FILE *file, const char *data, size_t size, size_t *skipFrom, size_t *skipTo)
{
    struct TBuffer *buffer = gArmed ? Find(file) : NULL;
    if (!buffer)
        return 0;
    // The first write beginning with a tag other than a "<?" declaration or a "<!" construct names
    // the root, cut at a space, '>' or '/' and at 63 characters: "<worksheet xmlns=..." gives
    // "worksheet".
    if (!buffer->Root[0] && size > 1 && data[0] == '<' && data[1] != '?' && data[1] != '!') {
        size_t n = 0;
        while (n + 1 < size && n + 1 < MaxName && data[n + 1] != ' ' && data[n + 1] != '>' && data[n + 1] != '/')
            ++n;
        memcpy(buffer->Root, data + 1, n);
        buffer->Root[n] = 0;
    }
    const long long at = buffer->Offset;
    buffer->Offset += (long long)size;
    if (gFinished || strcmp(buffer->Root, gRoot) != 0 || (gTarget && gTarget != file))
        return 0;
    const long long end = gFault.From + gFault.Length;
    if (gElement[0]) {
        if (StartsElement(data, size, gElement)) {
            // Dropping starts with the first element start at or after From; the first element
            // start at or after the end stops it and is itself kept, since the function then
            // returns 0.
            if (!gDropping && at >= gFault.From)
                gDropping = 1;
            else if (gDropping && at >= end)
                gDropping = 0, gFinished = 1;
        }
        if (!gDropping)
            return 0;
        *skipFrom = 0;
        *skipTo = size;
    } else {
        // Exactly the bytes of the stretch, wherever the writes begin and end.
        if (at >= end) {
            // Once a write starts at or past the end, the fault is over for the rest of this
            // arming.
            gFinished = 1;
            return 0;
        }
        // For example, From 20000 and Length 4096 with a write of 2000 bytes at offset 19000 gives
        // skipFrom 1000 and skipTo 2000: the first 1000 bytes are written and the rest are lost.
        if (at + (long long)size <= gFault.From)
            return 0;
        *skipFrom = gFault.From > at ? (size_t)(gFault.From - at) : 0;
        *skipTo = end < at + (long long)size ? (size_t)(end - at) : size;
    }
    // From now on only this file can lose bytes.
    gTarget = file;
    ++gFailed;
    return 1;
}

// Writes what is not lost; false when something was.
static int Write(FILE *file, const char *data, size_t size)
{
    size_t skipFrom = 0, skipTo = 0;
    // The lock covers only the bookkeeping; the real writes happen outside it.
    pthread_mutex_lock(&gLock);
    const int loses = Loses(file, data, size, &skipFrom, &skipTo);
    pthread_mutex_unlock(&gLock);
    if (!loses)
        return REAL(fwrite)(data, 1, size, file) == size;
    // In element mode the skip covers the whole write, so both calls write nothing.
    REAL(fwrite)(data, 1, skipFrom, file);
    REAL(fwrite)(data + skipTo, 1, size - skipTo, file);
    return 0;
}

FILE *fdopen(int fd, const char *mode)
{
    FILE *file = REAL(fdopen)(fd, mode);
    pthread_mutex_lock(&gLock);
    if (file && gArmed)
        for (int k = 0; k < MaxBuffers; ++k)
            if (!gBuffers[k].File) {
                gBuffers[k].File = file;
                break;
            }
    pthread_mutex_unlock(&gLock);
    return file;
}

int fclose(FILE *file)
{
    pthread_mutex_lock(&gLock);
    struct TBuffer *buffer = Find(file);
    if (buffer)
        memset(buffer, 0, sizeof *buffer);
    // Closing the damaged buffer ends the fault, so a later buffer with the same root is left
    // whole.
    if (gTarget == file)
        gFinished = 1, gTarget = NULL;
    pthread_mutex_unlock(&gLock);
    return REAL(fclose)(file);
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *file)
{
    // The fwrite result is all or nothing: count on success, 0 when any byte was lost or the real
    // write fell short.
    return Write(file, (const char *)data, size * count) ? count : 0;
}

int fputs(const char *text, FILE *file)
{
    return Write(file, text, strlen(text)) ? 1 : EOF;
}

int fputc(int ch, FILE *file)
{
    const char c = (char)ch;
    return Write(file, &c, 1) ? (unsigned char)c : EOF;
}

// The fortified fprintf the C library's headers call in place of fprintf; formatting first and
// writing through Write makes its output subject to the fault like any other write.
int __fprintf_chk(FILE *file, int flag, const char *format, ...)
{
    (void)flag;
    va_list args;
    va_start(args, format);
    char small[512];
    va_list measure;
    // The first vsnprintf consumes a copy, so args is still usable for a second pass into a heap
    // buffer of n + 1 bytes when the text does not fit in 512.
    va_copy(measure, args);
    const int n = vsnprintf(small, sizeof small, format, measure);
    va_end(measure);
    if (n < 0) {
        va_end(args);
        return n;
    }
    char *text = (size_t)n < sizeof small ? small : malloc((size_t)n + 1);
    if (text != small)
        vsnprintf(text, (size_t)n + 1, format, args);
    va_end(args);
    const int written = Write(file, text, (size_t)n);
    if (text != small)
        free(text);
    return written ? n : -1;
}
