#pragma once
// Saving a file so that a failure never damages what was there. The new contents go to a
// temporary file beside the target; every write is checked, the file is flushed to the disk, its
// size is compared with what was written and, where the caller can, its contents are checked
// once more (a workbook must open again as a zip package) before it is renamed over the target
// in one step. Any failure removes the temporary file, leaves the target as it was and throws
// EKorvalenError "Bestand '<target>' kan niet worden opgeslagen: <reason>", the reason in Dutch.
//
// QSaveFile is not enough for this: in Qt 5.15 commit() reports success after a flush that failed
// for want of room, and a library that writes a file by name (libxlsxwriter) does not report a
// failed write at all. Every file the program writes goes through here.

#include "ScopedInstall.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

#include <sys/types.h>

// The disk that saved files go to: the system's own. A test installs one that fills up
// (TScopedSaveDisk), for every save in the process while it is installed.
class ISaveDisk
{
public:
    virtual ~ISaveDisk() = default;
    // As write(2).
    virtual ssize_t Write(int fd, const void *data, size_t size) = 0;
    // As fsync(2), for a file written through Write.
    virtual int Sync(int fd) = 0;
    // Brings a file that a library wrote by name to the disk, before it is checked: 0, or -1 with
    // errno.
    virtual int SyncWrittenByName(const char *path) = 0;
};

// Installs a disk (not owned) for the lifetime of this object and puts back the one before.
class TScopedSaveDisk : public TScopedInstall<std::atomic<ISaveDisk *>>
{
public:
    explicit TScopedSaveDisk(ISaveDisk &disk);
};

class TSafeSave
{
public:
    // Creates the temporary file beside target (a link is followed to the file it names).
    explicit TSafeSave(const QString &target);
    // Removes the temporary file unless it was committed.
    ~TSafeSave();
    TSafeSave(const TSafeSave &) = delete;
    TSafeSave &operator=(const TSafeSave &) = delete;

    QString Target() const { return FTarget; }
    // The temporary file, for a library that writes it by name. Its size cannot be known here:
    // such a writer needs a check at Commit.
    QString TempPath() const { return FTempPath; }

    // Every byte reaches the file, or this throws.
    void Write(const char *data, qint64 size);
    void Write(const QByteArray &bytes) { Write(bytes.constData(), bytes.size()); }

    // Looks at the finished temporary file: an empty text when it is good, otherwise what is
    // wrong with it.
    using TCheck = std::function<QString(const QString &tempPath)>;

    // Flushes the file to the disk, checks its size (and runs check) and renames it over the
    // target, which takes over the permissions of the file it replaces.
    void Commit(const TCheck &check = TCheck());

    // Removes the temporary file and throws the failure of this save.
    [[noreturn]] void Fail(const QString &reason);

    // The whole save of a file held in memory.
    static void SaveBytes(const QString &target, const QByteArray &bytes, const TCheck &check = TCheck());

    // "Bestand '<path>' kan niet worden opgeslagen: <reason>".
    static QString CannotSave(const QString &path, const QString &reason);
    // A system error number as the user reads it: its Dutch meaning, the system's words behind.
    static QString SystemErrorText(int error);

private:
    void Discard();

    QString FTarget;      // as the caller named it, for the messages
    QString FRealTarget;  // the file that is replaced
    QString FTempPath;
    int FFd = -1;
    qint64 FWritten = 0;
    bool FWrittenHere = false;
    bool FDone = false;
};
