#include "KorvalenDesktop.h"

#include "GeneralFunctions.h"
#include "GuiInteraction.h"
#include "KorvalenCommandLine.h"
#include "KorvalenForm.h"
#include "KorvalenMaps.h"
#include "QtTranslations.h"
#include "UserInteraction.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStyleFactory>
#include <QTimer>
#include <clocale>

namespace {

// The central exception handling: an error that no action caught ends that action and is
// shown; the program goes on.
class TKorvalenApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const EKorvalenError &e) {
            ShowError(e.Message());
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
        return false;
    }
};

} // namespace

int RunDesktop(int argc, char **argv)
{
    TKorvalenApplication app(argc, argv);
    InstallQtTranslations(app);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Qt takes the process locale from the environment; numbers are always written with ".".
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    TGuiInteraction gui;
    TScopedInteraction scope(gui);

    const QStringList args = QCoreApplication::arguments().mid(1);
    const TCommandLine commandLine(args);
    if (!commandLine.Valid()) {
        ShowError(QString::fromUtf8(ParametersNotCorrect));
        return 1;
    }
    const QString applicationPath = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');

    int result = 0;
    {
        TformKorvalen form(args, applicationPath);
        gui.OnStatus = [&form](const QString &text) { form.SetStatus(text); };
        gui.OnProgressVisible = [&form](bool visible) { form.SetProgressVisible(visible); };
        gui.OnProgress = [&form](int percent) { form.SetProgress(percent); };
        form.show();
        // After the first paint: the check waits for the web site.
        QTimer::singleShot(0, &form, [&form] { form.CheckForUpdate(); });
        result = app.exec();
        gui.OnStatus = nullptr;
        gui.OnProgressVisible = nullptr;
        gui.OnProgress = nullptr;
    }
    // The map module's layers died with the window; now the GIS libraries can go.
    ShutdownKorvalenMaps();
    return result;
}
