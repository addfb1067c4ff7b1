#pragma once
// Packing finished files into a zip archive with libzip: every entry compressed with deflate and
// stored under its bare file name, in the order given. The archive is written beside the target
// under a temporary name and renamed into place, so a failure leaves no half-written archive and
// an archive already there untouched.

#include <QString>
#include <QStringList>

// Throws EKorvalenError naming the archive (or the file that could not be added) on failure.
void WriteZipArchive(const QString &zipPath, const QStringList &files);
