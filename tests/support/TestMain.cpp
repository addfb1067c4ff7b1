// Test entry: one QApplication for the widget tests (offscreen), C locale for numbers, and a
// private home and settings folder, so no test reads or writes the user's settings or documents.
// Without a session bus no test can reach the user's secret service either. Everything a test
// process puts in the temporary folder, its own files and the scratch folders the GIS library
// keeps until its process ends, goes into one folder of that process, removed when it ends.
#include "SanitizerDefaults.h"
#ifdef KORVALEN_ACCESS_READER
#include "AccessDatabase.h"
#endif

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/testrun-XXXXXX"));
    if (scratch.isValid())
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
#ifdef KORVALEN_ACCESS_READER
    TAccessDatabase::SetReaderProgram(QStringLiteral(KORVALEN_ACCESS_READER));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
