#include "ZipWriter.h"

#include "KorvalenError.h"
#include "SafeSave.h"
#include "SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <zip.h>


namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void CannotWrite(const QString &zipPath, const QString &reason)
{
    throw EKorvalenError(TSafeSave::CannotSave(zipPath, WithDutchSystemErrors(reason)));
}

// libzip may not notice a write that did not reach the disk: the archive must open again, hold
// every entry and read each to its end (which checks its checksum).
QString ZipReadsBack(const QString &path, int entries)
{
    const QString hint = QStringLiteral(" (is de schijf vol?)");
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return QStringLiteral("het weggeschreven archief is onleesbaar (zip-fout %1)").arg(code) + hint;
    QString problem;
    if (zip_get_num_entries(archive, 0) != entries)
        problem = QStringLiteral("het weggeschreven archief is onvolledig") + hint;
    std::vector<char> chunk(1 << 16);
    for (zip_int64_t i = 0; problem.isEmpty() && i < entries; ++i) {
        zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_int64_t n = entry ? 1 : -1;
        while (n > 0)
            n = zip_fread(entry, chunk.data(), chunk.size());
        if (entry)
            zip_fclose(entry);
        if (n < 0)
            problem = QStringLiteral("het weggeschreven archief is beschadigd") + hint;
    }
    zip_discard(archive);
    return problem;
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
    auto failArchive = [&](const QString &reason) {
        zip_discard(archive);
        CannotWrite(zipPath, reason);
    };
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile())
            failArchive(QStringLiteral("'%1' ontbreekt").arg(Native(file)));
        // libzip reads the file only when the archive is closed; until then it must stay.
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        if (!source)
            failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
        const zip_int64_t index =
            zip_file_add(archive, info.fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
    }
    if (zip_close(archive) != 0)
        failArchive(QString::fromLocal8Bit(zip_strerror(archive)));
    const int expected = files.size();
    saved.Commit([expected](const QString &written) { return ZipReadsBack(written, expected); });
}
