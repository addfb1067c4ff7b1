#include "ZipWriter.h"

#include "KorvalenError.h"
#include "ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>


namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void CannotWrite(const QString &zipPath, const QString &reason)
{
    throw EKorvalenError(QStringLiteral("Het zip-bestand '%1' kan niet worden geschreven: %2").arg(Native(zipPath), reason));
}

} // namespace

void WriteZipArchive(const QString &zipPath, const QStringList &files)
{
    const QFileInfo target(zipPath);
    // A unique name beside the target: the rename at the end stays on one file system.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/") + target.completeBaseName()
                        + QStringLiteral("~XXXXXX.zip"));
    if (!temp.open())
        CannotWrite(zipPath, temp.errorString());
    const QString tempPath = temp.fileName();
    temp.close();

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
    // QTemporaryFile would remove the finished archive when it goes: it is ours from here on.
    temp.setAutoRemove(false);
    if (!ReplaceFile(tempPath, target.absoluteFilePath())) {
        QFile::remove(tempPath);
        CannotWrite(zipPath, QStringLiteral("het bestand kan niet op zijn plaats worden gezet"));
    }
}
