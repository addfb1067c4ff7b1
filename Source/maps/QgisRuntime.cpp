#include "QgisRuntime.h"

#include "GdalSupport.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTranslator>

#include <qgsapplication.h>

namespace {
bool Initialised = false;
QTranslator *Translation = nullptr;

// The GIS library keeps what its dialogs remember (their size, the last choices) in settings
// made without names, which take the application's: without these they would land in a file of
// their own under "Unknown Organization". They go into the program's own settings file.
void UseProgramSettings()
{
    const auto settings = OpenSettings();
    QCoreApplication::setOrganizationName(settings->organizationName());
    QCoreApplication::setApplicationName(settings->applicationName());
    QSettings::setDefaultFormat(settings->format());
}

// The library's dialogs (the rendering editor above all) in Dutch, from the translation that
// Debian ships with it (qgis-common); without it they stay English and nothing else changes.
void InstallQgisTranslation()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qgis_nl"), QgsApplication::i18nPath())
        && QCoreApplication::installTranslator(translator)) {
        Translation = translator;
        return;
    }
    delete translator;
}

} // namespace

bool QgisTranslationLoaded()
{
    return Translation != nullptr;
}

void EnsureQgis()
{
    if (Initialised)
        return;
    EnsureGdal();
    UseProgramSettings();
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QStringLiteral("/Trelvik/Korvalen/qgis");
    QDir().mkpath(profile);
    // The translation before anything of the library is made: its registries take their names
    // (the kinds of rendering among them) translated when they are made.
    QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
    if (!Translation)
        InstallQgisTranslation();
    QgsApplication::init(profile);
    QgsApplication::setPrefixPath(QStringLiteral("/usr"), true);
    QgsApplication::initQgis();
    Initialised = true;
}

void ShutdownQgis()
{
    if (!Initialised)
        return;
    QgsApplication::exitQgis();
    Initialised = false;
}
