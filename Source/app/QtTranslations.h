#pragma once
// Qt's own texts in Dutch: the buttons of the message boxes ("Ja", "Nee"), the file and folder
// dialogs ("Zoeken in", "Bestandsnaam") and the messages of Qt's classes, from the translations
// that Debian ships with Qt (qttranslations5-l10n). Without them Qt speaks English in a Dutch
// program; when they are missing it still does, and nothing else changes.

class QCoreApplication;
class QTranslator;

// Installs Qt's Dutch translations on the application. The translator belongs to the
// application; nullptr when no translations were found.
QTranslator *InstallQtTranslations(QCoreApplication &app);
