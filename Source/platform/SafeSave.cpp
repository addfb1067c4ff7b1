#include "SafeSave.h"

#include "KorvalenError.h"
#include "SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<qint64> gDiskRoomForTest{-1};

QByteArray Encoded(const QString &path) { return QFile::encodeName(path); }

// A name no other save in the folder uses at the same moment: ".<name>.<six letters>".
QString TempName(const QString &folder, const QString &fileName)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int k = 0; k < 6; ++k)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return QDir(folder).filePath(QStringLiteral(".%1.%2").arg(fileName, suffix));
}

} // namespace

QString TSafeSave::CannotSave(const QString &path, const QString &reason)
{
    return QStringLiteral("Bestand '%1' kan niet worden opgeslagen: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString TSafeSave::SystemErrorText(int error)
{
    return WithDutchSystemErrors(QString::fromLocal8Bit(std::strerror(error)));
}

void TSafeSave::SetDiskRoomForTest(qint64 bytes) { gDiskRoomForTest = bytes; }

TSafeSave::TSafeSave(const QString &target) : FTarget(target)
{
    const QFileInfo given(target);
    // A link stays a link: the file it names gets the new contents.
    const QFileInfo info = given.isSymLink() ? QFileInfo(given.symLinkTarget()) : given;
    if (info.isDir())
        throw EKorvalenError(CannotSave(FTarget, SystemErrorText(EISDIR)));
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw EKorvalenError(CannotSave(FTarget, QStringLiteral("de map '%1' bestaat niet").arg(QDir::toNativeSeparators(folder))));
    FRealTarget = info.absoluteFilePath();

    for (int attempt = 0; FFd < 0; ++attempt) {
        FTempPath = TempName(folder, info.fileName());
        FFd = ::open(Encoded(FTempPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd < 0 && (errno != EEXIST || attempt > 100))
            throw EKorvalenError(CannotSave(FTarget, SystemErrorText(errno)));
    }
    // The saved file keeps the permissions of the one it replaces; a new one gets the usual ones
    // (0666 less the umask, as open gave it).
    struct stat existing;
    if (::stat(Encoded(FRealTarget).constData(), &existing) == 0)
        ::fchmod(FFd, existing.st_mode & 07777);
}

TSafeSave::~TSafeSave()
{
    if (!FDone)
        Discard();
}

void TSafeSave::Discard()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTempPath.isEmpty())
        ::unlink(Encoded(FTempPath).constData());
    FDone = true;
}

void TSafeSave::Fail(const QString &reason)
{
    Discard();
    throw EKorvalenError(CannotSave(FTarget, reason));
}

qint64 TSafeSave::Room(qint64 wanted)
{
    qint64 room = gDiskRoomForTest.load();
    while (room >= 0) {
        const qint64 taken = std::min(room, wanted);
        if (gDiskRoomForTest.compare_exchange_weak(room, room - taken))
            return taken;
    }
    return wanted;
}

void TSafeSave::Write(const char *data, qint64 size)
{
    if (FDone || FFd < 0)
        throw EKorvalenError(CannotSave(FTarget, QStringLiteral("het bestand is al gesloten")));
    FWrittenHere = true;
    const qint64 allowed = Room(size);
    qint64 done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(FFd, data + done, size_t(std::min<qint64>(allowed - done, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(SystemErrorText(errno));
        if (n == 0)
            Fail(SystemErrorText(ENOSPC));
        done += n;
        FWritten += n;
    }
    if (allowed < size)
        Fail(SystemErrorText(ENOSPC));
}

void TSafeSave::Commit(const TCheck &check)
{
    if (FDone || FFd < 0)
        throw EKorvalenError(CannotSave(FTarget, QStringLiteral("het bestand is al gesloten")));
    // A file system may report a write it could not place only when the data go to the disk.
    if (FWrittenHere && ::fsync(FFd) != 0 && errno != EINVAL)
        Fail(SystemErrorText(errno));
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        Fail(SystemErrorText(errno));
    if (!FWrittenHere) {
        // A library that writes the file by name may have put another file under the name (libzip
        // renames its own temporary file over it): it is the file the name gives now that must
        // reach the disk, not the one created here.
        const int named = ::open(Encoded(FTempPath).constData(), O_RDONLY | O_CLOEXEC);
        if (named < 0)
            Fail(SystemErrorText(errno));
        const bool synced = ::fsync(named) == 0 || errno == EINVAL;
        const int syncError = errno;
        ::close(named);
        if (!synced)
            Fail(SystemErrorText(syncError));
    }

    struct stat written;
    if (::stat(Encoded(FTempPath).constData(), &written) != 0)
        Fail(SystemErrorText(errno));
    if (!FWrittenHere && gDiskRoomForTest.load() >= 0) {
        // What a library that ignores its write errors leaves on a disk that is full.
        const qint64 kept = Room(written.st_size);
        if (kept < written.st_size && ::truncate(Encoded(FTempPath).constData(), kept) == 0)
            written.st_size = kept;
    }
    if (FWrittenHere && qint64(written.st_size) != FWritten)
        Fail(QStringLiteral("van de %1 bytes staan er maar %2 op de schijf").arg(FWritten).arg(qint64(written.st_size)));
    if (check) {
        const QString problem = check(FTempPath);
        if (!problem.isEmpty())
            Fail(problem);
    }
    // rename(2) replaces the target in one step: readers see the old file or the new one.
    if (::rename(Encoded(FTempPath).constData(), Encoded(FRealTarget).constData()) != 0)
        Fail(SystemErrorText(errno));
    FDone = true;
    // The new name is durable only once the folder is on the disk too; a failure here loses
    // nothing the user can act on.
    const int folder = ::open(Encoded(QFileInfo(FRealTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void TSafeSave::SaveBytes(const QString &target, const QByteArray &bytes, const TCheck &check)
{
    TSafeSave file(target);
    file.Write(bytes);
    file.Commit(check);
}
