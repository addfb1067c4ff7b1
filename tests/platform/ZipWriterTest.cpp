// Packing files into a zip archive: bare names in the given order, deflated, and no archive (nor
// a changed one) when something cannot be packed.

#include "KorvalenError.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ZipWriter, BareNamesInOrderDeflated)
{
    QTemporaryDir dir;
    const QByteArray big(100000, 'k');
    Write(dir.filePath("sub/b.dbf"), big);
    Write(dir.filePath("a.shp"), "vormen");
    const QString zipPath = dir.filePath("uit.zip");
    WriteZipArchive(zipPath, {dir.filePath("sub/b.dbf"), dir.filePath("a.shp")});

    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 2);
    zip_stat_t stat;
    zip_stat_index(zip, 0, 0, &stat);
    EXPECT_STREQ(stat.name, "b.dbf");
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
    EXPECT_EQ(stat.size, zip_uint64_t(big.size()));
    EXPECT_LT(stat.comp_size, zip_uint64_t(big.size()) / 10);
    zip_stat_index(zip, 1, 0, &stat);
    EXPECT_STREQ(stat.name, "a.shp");
    zip_file_t *file = zip_fopen_index(zip, 1, 0);
    char buffer[16] = {};
    EXPECT_EQ(zip_fread(file, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "vormen");
    zip_fclose(file);
    zip_close(zip);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.shp", "uit.zip"}));
    // Not the private permissions of a temporary file: others may read it, as any saved file.
    EXPECT_TRUE(QFile::permissions(zipPath).testFlag(QFile::ReadOther));

    // Written again over a file of other permissions, it keeps those.
    QFile::setPermissions(zipPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WriteZipArchive(zipPath, {dir.filePath("a.shp")});
    EXPECT_EQ(QFile::permissions(zipPath) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(ZipWriter, AMissingFileLeavesTheOldArchive)
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath("uit.zip");
    Write(zipPath, "het oude archief");
    Write(dir.filePath("a.shp"), "vormen");
    EXPECT_THROW(WriteZipArchive(zipPath, {dir.filePath("a.shp"), dir.filePath("weg.dbf")}), EKorvalenError);
    EXPECT_EQ(Read(zipPath), QByteArray("het oude archief"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.shp", "uit.zip"}));
}
