#pragma once
// Packing finished files into a zip archive with libzip: every entry compressed with deflate and
// stored under its bare file name, in the order given. The archive is written beside the target
// under a temporary name and renamed into place, so a failure leaves no half-written archive and
// an archive already there untouched.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Throws EKorvalenError naming the archive (or the file that could not be added) on failure.
void WriteZipArchive(const QString &zipPath, const QStringList &files);

// An entry of a zip file read back: its name and its first and last bytes (up to 512 of each).
struct TZipEntryEnds
{
    QString Name;
    QByteArray Head;
    QByteArray Tail;
};

// What follows every reason that a file just written is not what was written.
inline QString DiskFullHint() { return QStringLiteral(" (is de schijf vol?)"); }

// A zip file just written (by libzip or by a library on top of it, which may not notice a write
// that did not reach the disk), read back whole: it must open (otherwise `unreadable` with the zip
// error is the reason) and every entry must read to its end, which checks its checksum. Each
// entry read is handed to `entry`, which may find fault with it too. Empty when all is well,
// otherwise the reason, ending in DiskFullHint().
QString ReadZipBack(const QString &path, const QString &unreadable,
                    const std::function<QString(const TZipEntryEnds &)> &entry);
