#pragma once
// The program's file version: four numbers joined by points. The update check compares it with
// the version on the web site as plain text, character by character, so every release keeps the
// same number of digits in each part ("1.0.9.0" sorts after "1.0.10.0").

#include <QString>

#define KORVALEN_FILE_VERSION "1.0.0.0"

inline QString KorvalenFileVersion()
{
    return QStringLiteral(KORVALEN_FILE_VERSION);
}
