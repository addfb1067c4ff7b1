#pragma once
// Opening a web address in the user's default browser. Every window goes through here so that
// the tests can catch the call instead of starting a browser.

#include "ScopedInstall.h"

#include <QUrl>
#include <functional>

using TUrlOpener = std::function<bool(const QUrl &)>;

// Opens url outside the program (QDesktopServices unless replaced); false when that failed.
bool OpenExternalUrl(const QUrl &url);

// Replaces the opener for the lifetime of this object, then puts the previous one back.
class TScopedUrlOpener : public TScopedInstall<TUrlOpener>
{
public:
    explicit TScopedUrlOpener(TUrlOpener opener);
};
