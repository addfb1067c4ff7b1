/*
 * Opens the per-user INI settings store and reads single text settings from it, giving a default
 * in place of a missing or empty value.
 */
#include "SettingsStore.h"

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Trelvik"), QStringLiteral("Korvalen"));
}

QString SettingText(const QString &key, const QString &defaultValue)
{
    // Each read opens and drops its own QSettings; a missing key yields an invalid QVariant, whose
    // text is empty and so takes the default.
    const QString value = OpenSettings()->value(key).toString();
    return value.isEmpty() ? defaultValue : value;
}
