// The main() of a benchmark program that makes windows: offscreen, in a home folder of its own
// that goes when the program ends. `prepare` runs once the application is up and before any
// benchmark, for what the benchmarks share and must not time; `finish` after the last, while
// the application still stands, for windows the benchmarks kept.
#pragma once

#include "bench/support/BenchMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <functional>

inline int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {},
                               const std::function<void()>& finish = {})
{
    BenchMain::Arguments arguments(argc, argv);
    BenchMain::begin(arguments);
    // A program may give the offscreen platform a configuration of its own.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TALVORA_HOME", home.path().toUtf8());
    QApplication app(arguments.count, arguments.values());
    if (prepare)
        prepare();
    const int result = BenchMain::runSpecified(arguments);
    if (finish)
        finish();
    return result;
}
