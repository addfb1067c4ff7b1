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

class TSystemDisk : public ISaveDisk
{
public:
    ssize_t Write(int fd, const void *data, size_t size) override { return ::write(fd, data, size); }
    int Sync(int fd) override { return ::fsync(fd); }
    int SyncWrittenByName(const char *path) override
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(fd);
        errno = error;
        return synced ? 0 : -1;
    }
};

TSystemDisk gSystemDisk;
std::atomic<ISaveDisk *> gDisk{&gSystemDisk};

ISaveDisk &Disk() { return *gDisk.load(); }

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

TScopedSaveDisk::TScopedSaveDisk(ISaveDisk &disk) : TScopedInstall(gDisk, &disk) {}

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

void TSafeSave::Write(const char *data, qint64 size)
{
    if (FDone || FFd < 0)
        throw EKorvalenError(CannotSave(FTarget, QStringLiteral("het bestand is al gesloten")));
    FWrittenHere = true;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = Disk().Write(FFd, data + done, size_t(std::min<qint64>(size - done, qint64(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(SystemErrorText(errno));
        if (n == 0)
            Fail(SystemErrorText(ENOSPC));
        done += n;
        FWritten += n;
    }
}

void TSafeSave::Commit(const TCheck &check)
{
    if (FDone || FFd < 0)
        throw EKorvalenError(CannotSave(FTarget, QStringLiteral("het bestand is al gesloten")));
    // A file system may report a write it could not place only when the data go to the disk.
    if (FWrittenHere && Disk().Sync(FFd) != 0 && errno != EINVAL)
        Fail(SystemErrorText(errno));
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        Fail(SystemErrorText(errno));
    if (!FWrittenHere) {
        // A library that writes the file by name may have put another file under the name (libzip
        // renames its own temporary file over it): it is the file the name gives now that must
        // reach the disk, not the one created here.
        if (Disk().SyncWrittenByName(Encoded(FTempPath).constData()) != 0)
            Fail(SystemErrorText(errno));
    }

    struct stat written;
    if (::stat(Encoded(FTempPath).constData(), &written) != 0)
        Fail(SystemErrorText(errno));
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
