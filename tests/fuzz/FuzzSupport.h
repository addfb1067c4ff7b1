#pragma once
// What every fuzz target shares: a Qt application made once (offscreen where widgets are
// needed), the C locale, a private home folder so that no setting of the user is touched, and
// the fuzzer's input as a file when the code under test reads files by name.
//
// A target catches only the program's own error (EKorvalenError and what derives from it): any
// other exception that leaves a reader is a finding, and reaches libFuzzer as a crash.

#include "SanitizerDefaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzSupport {

inline QTemporaryDir &Home()
{
    static QTemporaryDir dir;
    return dir;
}

// Makes the application once; widgets need a QApplication on the offscreen platform.
inline void Start(int *argc, char ***argv, bool widgets)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", Home().path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Home().path() + QStringLiteral("/.config")).toLocal8Bit());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Home().path());
    // Never destroyed: at exit Qt's own globals may already be gone, and a QApplication taken
    // down after them crashes. The pointer keeps it reachable for the leak checker.
    static QCoreApplication *app = nullptr;
    if (!app)
        app = widgets ? new QApplication(*argc, *argv) : new QCoreApplication(*argc, *argv);
    std::setlocale(LC_NUMERIC, "C");
}

// The input as a file with the given name (suffix decides the format), rewritten for every input.
inline QString InputFile(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = Home().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

} // namespace FuzzSupport

// The start of a target: KORVALEN_FUZZ_START(Widgets) where the code under test needs widgets,
// KORVALEN_FUZZ_START(NoWidgets) otherwise.
namespace FuzzSupport {
enum TStartKind { NoWidgets, Widgets };
}
#define KORVALEN_FUZZ_START(kind)                                                                   \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                   \
    {                                                                                              \
        FuzzSupport::Start(argc, argv, FuzzSupport::kind == FuzzSupport::Widgets);                 \
        return 0;                                                                                  \
    }
