/*
 * Opens a valid URL through the installed opener when one is set, otherwise through
 * QDesktopServices; TScopedUrlOpener installs into that same static opener.
 */
#include "ExternalUrl.h"

#include <QDesktopServices>

namespace {

TUrlOpener &CurrentOpener()
{
    static TUrlOpener opener;
    return opener;
}

} // namespace

bool OpenExternalUrl(const QUrl &url)
{
    // An invalid URL returns false before any opener runs.
    if (!url.isValid())
        return false;
    const TUrlOpener &opener = CurrentOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

TScopedUrlOpener::TScopedUrlOpener(TUrlOpener opener) : TScopedInstall(CurrentOpener(), std::move(opener)) {}
