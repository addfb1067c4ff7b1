#pragma once
// The entry of a benchmark program that needs widgets (the map benchmarks): offscreen, a private
// home folder so that no setting or map cache of the user is touched, C number conventions.

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <clocale>
#include <functional>

namespace BenchSupport {

// Runs the benchmarks of the command line; cleanup runs before the application object goes.
inline int RunWidgetBenchmarks(int argc, char **argv, const std::function<void()> &cleanup)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (cleanup)
        cleanup();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport
