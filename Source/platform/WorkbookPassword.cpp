/*
 * Gives the workbook open password: a setting, with a built-in fallback.
 */
#include "WorkbookPassword.h"

#include "SettingsStore.h"

QString WorkbookPassword()
{
    return SettingText(QStringLiteral("Algemeen/WerkmapWachtwoord"), QStringLiteral("418362"));
}
