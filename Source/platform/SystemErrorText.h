#pragma once
// The system's own error texts ("Permission denied", "No space left on device") reach the user
// inside the program's Dutch messages: the C library and Qt give them in English whatever the
// program's language. The usual ones get their Dutch meaning in front, the system's words kept
// behind it in parentheses, so that the message reads in one language and can still be looked up.

#include <QString>

QString WithDutchSystemErrors(const QString &message);
