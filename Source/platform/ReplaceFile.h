#pragma once
// Files are written under a temporary name beside their target and renamed over it, so a
// failure never leaves a half-written file where the finished one belongs. A temporary file is
// made readable by its owner only; before the rename it takes the permissions of the file it
// replaces, or the usual ones (read and write for the owner, read for everyone else) when there
// is none.

#include <QString>

void TakeOverPermissions(const QString &temporary, const QString &target);

// Gives temporary the target's permissions and renames it over target in one step. False when
// the rename fails (errno says why); temporary is then left where it is.
bool ReplaceFile(const QString &temporary, const QString &target);
