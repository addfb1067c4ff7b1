#pragma once
// A disk that takes only so many more bytes of saved files while it is installed: a write beyond
// that fails as on a full disk, and a file that a library wrote by name is cut to what fitted,
// as a library that ignores its write errors leaves it.

#include "SafeSave.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

class TLimitedDisk : public ISaveDisk
{
public:
    explicit TLimitedDisk(qint64 room) : FRoom(room), FScope(*this) {}

    ssize_t Write(int fd, const void *data, size_t size) override
    {
        const qint64 taken = Take(qint64(size));
        if (taken == 0 && size > 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size_t(taken));
    }

    int Sync(int fd) override { return ::fsync(fd); }

    int SyncWrittenByName(const char *path) override
    {
        struct stat file;
        if (::stat(path, &file) != 0)
            return -1;
        const qint64 kept = Take(file.st_size);
        return kept < file.st_size ? ::truncate(path, kept) : 0;
    }

private:
    qint64 Take(qint64 wanted)
    {
        qint64 room = FRoom.load();
        for (;;) {
            const qint64 taken = std::min(room, wanted);
            if (FRoom.compare_exchange_weak(room, room - taken))
                return taken;
        }
    }

    std::atomic<qint64> FRoom;
    TScopedSaveDisk FScope;
};
