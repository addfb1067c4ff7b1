/*
 * Builds a zip archive from files on disk with libzip, then reads it back whole before it takes
 * the target's name. WriteZipArchive opens the archive on TSafeSave's temporary path, adds each
 * file under its bare name with deflate and closes it, which is when libzip reads and compresses
 * the sources. The commit check passes ReadZipBack a callback that only counts entries.
 * ReadZipBack opens with a consistency check, reads each entry to its end and feeds the bytes to
 * an optional IZipEntryCheck, stopping at the first problem.
 */
#include "ZipWriter.h"

#include "KorvalenError.h"
#include "SafeSave.h"
#include "SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <zip.h>


namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void CannotWrite(const QString &zipPath, const QString &reason)
{
    throw EKorvalenError(TSafeSave::CannotSave(zipPath, WithDutchSystemErrors(reason)));
}

} // namespace

void WriteZipArchive(const QString &zipPath, const QStringList &files)
{
    // Beside the target under a temporary name, checked on the disk before it replaces anything.
    TSafeSave saved(zipPath);
    const QString tempPath = saved.TempPath();

    int errorCode = 0;
    // Truncate: the temporary file exists (empty), libzip writes the archive over it on close.
    zip_t *archive = zip_open(QFile::encodeName(tempPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        CannotWrite(zipPath, reason);
    }
    // Each failure after the open discards the archive, so libzip writes nothing more to the
    // temporary file, before throwing.
    auto failArchive = [&](const QString &reason) {
        zip_discard(archive);
        CannotWrite(zipPath, reason);
    };
    for (const QString &file : files) {
        const QFileInfo info(file);
        // A missing file is refused here, since libzip would only find out when reading it at
        // close.
        if (!info.isFile())
            failArchive(QStringLiteral("'%1' ontbreekt").arg(Native(file)));
        // libzip reads the file only when the archive is closed; until then it must stay.
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        if (!source)
            failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
        // With ZIP_FL_OVERWRITE two paths with the same file name leave a single entry, the later
        // one; the count check at commit then sees fewer entries than files and fails.
        const zip_int64_t index =
            zip_file_add(archive, info.fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // After a failed add the source still belongs to the caller, so it is freed here; after a
        // successful add the archive owns it.
        if (index < 0) {
            zip_source_free(source);
            failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
        }
        // A flags value of 0 leaves the deflate level to libzip's default.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
    }
    if (zip_close(archive) != 0)
        failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
    // expected is the number of files given, duplicates included.
    const int expected = files.size();
    saved.Commit([expected](const QString &written) {
        int found = 0;
        // The callback returns no check, so each entry is only read through by libzip, its
        // checksum with it, while the names are counted.
        const QString problem = ReadZipBack(written, QStringLiteral("het weggeschreven bestand is geen leesbaar zip-bestand"),
                                            [&found](const QString &) {
                                                ++found;
                                                return std::unique_ptr<IZipEntryCheck>();
                                            });
        if (problem.isEmpty() && found != expected)
            return QStringLiteral("het weggeschreven zip-bestand is onvolledig") + DiskFullHint();
        return problem;
    });
}

QString ReadZipBack(const QString &path, const QString &unreadable, const TZipEntryChecks &check)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening it.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return unreadable + QStringLiteral(" (zip-fout %1)").arg(code) + DiskFullHint();
    QString problem;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // One 64 KiB buffer is reused for every entry.
    std::vector<char> chunk(1 << 16);
    for (zip_int64_t i = 0; i < count && problem.isEmpty(); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        // check is asked for every entry even when it returns no reader; an empty function means
        // no entry checks at all.
        const std::unique_ptr<IZipEntryCheck> entry = check ? check(name) : nullptr;
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file) {
            problem = QStringLiteral("onderdeel '%1' van het weggeschreven bestand is onleesbaar").arg(name);
            break;
        }
        for (;;) {
            const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
            if (n < 0) {
                problem = QStringLiteral("onderdeel '%1' van het weggeschreven bestand is beschadigd").arg(name);
                break;
            }
            if (n == 0)
                break;
            if (entry)
                entry->Data(chunk.data(), size_t(n));
        }
        // The entry's verdict is asked only after its bytes read cleanly.
        zip_fclose(file);
        if (problem.isEmpty() && entry)
            problem = entry->End();
    }
    zip_discard(archive);
    return problem.isEmpty() ? problem : problem + DiskFullHint();
}
