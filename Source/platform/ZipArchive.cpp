/*
 * Opens a zip archive read-only with libzip and, before any entry is extracted, reads every
 * entry's name and stated size, refusing the whole archive on one bad name or when the stated
 * sizes pass the limit. The libzip handle lives in TImpl and is released with zip_discard when the
 * archive object goes, since nothing is written through it. Extract then streams one entry into a
 * QSaveFile, comparing the bytes read with the size recorded at opening.
 */
#include "ZipArchive.h"

#include "KorvalenError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

namespace {

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

struct TZipArchive::TImpl
{
    zip_t *Archive = nullptr;
    ~TImpl()
    {
        // When the constructor throws after zip_open, the already built FImpl still runs this
        // destructor, so the handle is closed either way.
        if (Archive)
            zip_discard(Archive);
    }
};

bool TZipArchive::SafeEntryName(const QString &name)
{
    QString normal = name;
    // Backslashes count as separators too, so "..\x" and "\x" are refused like their slash forms.
    // Example: "a/../b" fails on its ".." part, while "a/..b" passes.
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (normal.isEmpty() || normal.startsWith(QLatin1Char('/')) || (normal.size() >= 2 && normal.at(1) == QLatin1Char(':')))
        return false;
    for (const QString &part : normal.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

TZipArchive::TZipArchive(const QString &path, quint64 maxTotalBytes) : FPath(path), FImpl(std::make_unique<TImpl>())
{
    int errorCode = 0;
    FImpl->Archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
    if (!FImpl->Archive)
        throw EKorvalenError(QStringLiteral("'%1' is geen leesbaar zip-bestand.").arg(Native(path)));

    const zip_int64_t count = zip_get_num_entries(FImpl->Archive, 0);
    quint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(FImpl->Archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw EKorvalenError(QStringLiteral("'%1' is geen leesbaar zip-bestand.").arg(Native(path)));
        TZipEntry entry;
        entry.Name = QString::fromUtf8(stat.name);
        // An entry without a stated size counts as 0 here, and Extract then refuses it as soon as
        // any byte comes out.
        entry.Size = (stat.valid & ZIP_STAT_SIZE) ? quint64(stat.size) : 0;
        if (!SafeEntryName(entry.Name))
            throw EKorvalenError(QStringLiteral("Het zip-bestand '%1' bevat de ongeldige naam '%2' en wordt niet "
                                                "uitgepakt.")
                                     .arg(Native(path), entry.Name));
        // Testing the entry alone as well catches a size so large that adding it would wrap total
        // around.
        total += entry.Size;
        if (entry.Size > maxTotalBytes || total > maxTotalBytes)
            throw EKorvalenError(QStringLiteral("Het zip-bestand '%1' is uitgepakt groter dan %2 MB en wordt niet "
                                                "uitgepakt.")
                                     .arg(Native(path))
                                     .arg(maxTotalBytes / (1024 * 1024)));
        FEntries.push_back(entry);
    }
}

TZipArchive::~TZipArchive() = default;

void TZipArchive::Extract(int index, const QString &target) const
{
    // index must be a valid position in FEntries; at() throws otherwise.
    const TZipEntry &entry = FEntries.at(size_t(index));
    const auto fail = [&] {
        return EKorvalenError(QStringLiteral("'%1' kan niet uit het zip-bestand '%2' worden uitgepakt.")
                                  .arg(entry.Name, Native(FPath)));
    };
    zip_file_t *file = zip_fopen_index(FImpl->Archive, zip_uint64_t(index), 0);
    if (!file)
        throw fail();
    // TCloser closes the entry on every exit, including the throws below.
    struct TCloser
    {
        zip_file_t *File;
        ~TCloser() { zip_fclose(File); }
    } closer{file};

    // QSaveFile writes beside target and replaces it only on commit; a throw before commit
    // discards its temporary file.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw EKorvalenError(QStringLiteral("'%1' kan niet worden geschreven: %2").arg(Native(target), out.errorString()));
    char buffer[65536];
    quint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0)
            throw fail();
        if (n == 0)
            break;
        written += quint64(n);
        // More than the entry states: the archive is not what it says.
        if (written > entry.Size || out.write(buffer, n) != n)
            throw fail();
    }
    // Fewer bytes than stated fail too, so an entry must give exactly its stated size.
    if (written != entry.Size || !out.commit())
        throw fail();
}
