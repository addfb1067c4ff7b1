/*
 * Gives a temporary file the permissions of the file it will replace, or owner read and write with
 * read for group and others when no target exists, then renames it over the target.
 */
#include "ReplaceFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

void TakeOverPermissions(const QString &temporary, const QString &target)
{
    QFile::setPermissions(temporary, QFileInfo::exists(target)
                                         ? QFile::permissions(target)
                                         : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                               | QFile::ReadGroup | QFile::ReadOther);
}

bool ReplaceFile(const QString &temporary, const QString &target)
{
    TakeOverPermissions(temporary, target);
    // Both paths go through QFile::encodeName so that the C library gets them in the file system's
    // encoding.
    return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
}
