#pragma once
// Packing finished files into a zip archive with libzip: every entry compressed with deflate and
// stored under its bare file name, in the order given. The archive is written beside the target
// under a temporary name and renamed into place, so a failure leaves no half-written archive and
// an archive already there untouched.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Throws EKorvalenError naming the archive (or the file that could not be added) on failure.
void WriteZipArchive(const QString &zipPath, const QStringList &files);

// A check of one entry of a zip file as it is read back: its bytes in pieces, then its verdict.
class IZipEntryCheck
{
public:
    virtual ~IZipEntryCheck() = default;
    virtual void Data(const char *data, size_t size) = 0;
    // After the entry's last byte: an empty text, or what is wrong with it.
    virtual QString End() = 0;
};

// What follows every reason that a file just written is not what was written.
inline QString DiskFullHint() { return QStringLiteral(" (is de schijf vol?)"); }

// A zip file just written (by libzip or by a library on top of it, which may not notice a write
// that did not reach the disk), read back whole: it must open (otherwise `unreadable` with the zip
// error is the reason) and every entry must read to its end, which checks its checksum. For each
// entry `check` may give a check that reads its bytes too (nullptr: the checksum is enough). Empty
// when all is well, otherwise the reason, ending in DiskFullHint().
using TZipEntryChecks = std::function<std::unique_ptr<IZipEntryCheck>(const QString &name)>;
QString ReadZipBack(const QString &path, const QString &unreadable, const TZipEntryChecks &check);
