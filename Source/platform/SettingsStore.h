#pragma once
// The program's settings store: one INI file per user (organisation "Trelvik", application
// "Korvalen"), with the sections Algemeen, Kaart and ZORV.

#include <QSettings>
#include <memory>

std::unique_ptr<QSettings> OpenSettings();

// Reads one text setting ("Section/Key"), or the default when it is absent or empty.
QString SettingText(const QString &key, const QString &defaultValue = QString());
