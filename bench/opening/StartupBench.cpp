// The start-up road on the school of 10,000 members as the program runs it: from the call that
// opens the database to the first window (the splash, drawn), and on to the member browser
// drawn once the set-up that starts behind the splash has run. Target: the browser in 1 s.
#include "bench/opening/OpeningSchools.h"
#include "core/DBCalls.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/frmLoadup.h"
#include "members/ui/MembersWindows.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The home folder's database is the school.
void placeSchool(int members)
{
    const QString home = QString::fromLocal8Bit(qgetenv("TALVORA_HOME"));
    OpeningSchools::placeForStart(OpeningSchools::school(members),
                                  QDir(home).filePath(QStringLiteral("data.kvd")));
}

void endRoad()
{
    // A window can take others with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    Session::reset();
    Routines::resetStartup();
}

void BM_StartToTheBrowser(benchmark::State& state)
{
    placeSchool(int(state.range(0)));
    Members::registerWindows();
    double firstWindowMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!Routines::startup()) {
            state.SkipWithError("the start-up road refused the school");
            break;
        }
        firstWindowMs += millisecondsSince(start);
        // What the event loop runs first once the road has returned: the set-up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QWidget* browser = Routines::gMainWindow();
        if (!browser) {
            state.SkipWithError("no member browser opened");
            break;
        }
        browser->repaint();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        endRoad();
    }
    endRoad();
    StartupHooks::reset();
    state.counters["first_window_ms"] =
        benchmark::Counter(firstWindowMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToTheBrowser)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
