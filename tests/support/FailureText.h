#pragma once
// The message of the program's error that an action raises, or "<no error>" when it raises none:
// tests compare the text the user would read.

#include "KorvalenError.h"

#include <QString>
#include <functional>

inline QString Failure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EKorvalenError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}
