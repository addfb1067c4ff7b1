// The program: a batch run from the command line, or the desktop window.
//
// A batch run must work on a machine without a display, so it runs under a QCoreApplication:
// no platform plugin is loaded and neither DISPLAY nor QT_QPA_PLATFORM is needed. The desktop
// start makes its own QApplication.

#include "KorvalenBatchRun.h"
#include "KorvalenCommandLine.h"
#include "KorvalenDesktop.h"
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Without a display and without a chosen platform plugin, Qt would abort while creating the
// window; say so plainly instead.
bool DisplayAvailable()
{
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (!TCommandLine(args).Batch().Active) {
        if (!DisplayAvailable()) {
            std::fputs("Geen beeldscherm gevonden: het bureaubladvenster kan niet worden geopend. "
                       "Start een batchrun met: korvalen <tabel.csv> <landschap 1-7>\n",
                       stderr);
            return BatchExitNoDesktop;
        }
        return RunDesktop(argc, argv);
    }

    QCoreApplication app(argc, argv);
    InstallQtTranslations(app);
    // Qt sets the process locale from the environment; numbers are always written with ".".
    std::setlocale(LC_NUMERIC, "C");
    const QString applicationPath = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    return RunCommandLine(QCoreApplication::arguments().mid(1), applicationPath);
}
