// What grows with the school, on schools of 10,000 and 50,000 members spread over three locations
// as 2 : 5 : 10 (so that the largest holds most of them, as a chain's head office does): the
// member browser's part of the day's reload with the browser on the largest location, the day's
// ratings stage, and a member window opened. Each time is what the desk waits for in one turn of
// its event loop: the benchmarks report the longest turn and the cost of a turn, not only the
// whole.
#include "bench/support/ConnectedSchool.h"
#include "bench/support/WindowBenchMain.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "members/ui/frmStudent.h"
#include "members/ui/frmStudents.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "schedule/Ratings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr quint32 kSeed = 20261216;

ConnectedSchool& school(int members)
{
    static std::map<int, std::unique_ptr<ConnectedSchool>> schools;
    auto& s = schools[members];
    if (!s) {
        LargeSchoolSize size = LargeSchoolSize::forMembers(members);
        size.locations = 3;
        size.locationShares = {2, 5, 10};
        s = std::make_unique<ConnectedSchool>(size, kSeed);
    }
    s->use();
    Clock::setFixed(QDateTime(s->keys().lastDay, QTime(20, 0)));
    Routines::setUser(s->keys().instructors.value(0));
    DataLinks::reloadlists();
    return *s;
}

qint64 scalar(const QString& sql, const QVariantList& params = {})
{
    return DBCalls::gConn().scalarNative(sql, params).toLongLong();
}

QString largestLocation()
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT dojang FROM Members GROUP BY dojang ORDER BY "
                                     "COUNT(*) DESC LIMIT 1"))
        .toString();
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The browser's part of the day's reload, on the largest location, inactive members hidden (as
// the browser opens), after the day's ratings changed every rated member's row (cleared
// untimed, so that each row is written with a new value). A slice is timed with the turn of the
// event loop after it, where the list is brought up to date and drawn. Counters: `slices`,
// `longest_slice_ms` (the longest of all runs), `slice_ms` (a slice's mean), `turn_ms` (of it the
// turn's), `members` (of the location) and `rows_shown`.
void BM_DayReloadBrowserOnLargestLocation(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString art = keys.arts.value(0);
    const QString location = largestLocation();
    auto browser = std::make_unique<frmStudents>();
    browser->resize(900, 700);
    browser->show();
    browser->setart(art);
    browser->setdojang(location);
    QCoreApplication::processEvents();
    double longest = 0;
    double slicesMs = 0;
    double turnsMs = 0;
    qint64 slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DBCalls::gConn().execNative(
            QStringLiteral("UPDATE [student art] SET ratingk = NULL WHERE artk = ?"), {art});
        state.ResumeTiming();
        browser->startReload();
        for (bool done = false; !done;) {
            QElapsedTimer slice;
            slice.start();
            done = browser->reloadSlice();
            const double read = msSince(slice);
            QCoreApplication::processEvents();
            const double ms = msSince(slice);
            longest = qMax(longest, ms);
            slicesMs += ms;
            turnsMs += ms - read;
            ++slices;
        }
    }
    int shown = 0;
    for (int i = 0; i < browser->grid().topRowCount(); ++i)
        shown += browser->grid().isRowShown(browser->grid().topRow(i));
    state.counters["slices"] = double(slices) / double(state.iterations());
    state.counters["longest_slice_ms"] = longest;
    state.counters["slice_ms"] = slices ? slicesMs / double(slices) : 0;
    state.counters["turn_ms"] = slices ? turnsMs / double(slices) : 0;
    state.counters["members"] =
        double(scalar(QStringLiteral("SELECT count(*) FROM Members WHERE dojang = ?"), {location}));
    state.counters["rows_shown"] = shown;
}
BENCHMARK(BM_DayReloadBrowserOnLargestLocation)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The day's ratings stage, slice by slice as the day's run takes it, from every art's ratings
// cleared (untimed) so that every rated member is written again. Counters: `slices`,
// `longest_slice_ms` (the longest of all runs) and `rated`.
void BM_DayRatingsStage(benchmark::State& state)
{
    school(int(state.range(0)));
    double longest = 0;
    qint64 slices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DBCalls::gConn().execNative(QStringLiteral("UPDATE [student art] SET ratingk = NULL"));
        state.ResumeTiming();
        Attendance::DailyRatingRun run;
        while (!run.done()) {
            QElapsedTimer slice;
            slice.start();
            run.next();
            longest = qMax(longest, msSince(slice));
            ++slices;
        }
    }
    state.counters["slices"] = double(slices) / double(state.iterations());
    state.counters["longest_slice_ms"] = longest;
    state.counters["rated"] = double(
        scalar(QStringLiteral("SELECT count(*) FROM [student art] WHERE ratingk IS NOT NULL")));
}
BENCHMARK(BM_DayRatingsStage)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A member window opened on the busiest member, loaded and drawn the first time.
void BM_OpenMemberWindow(benchmark::State& state)
{
    const QString member = school(int(state.range(0))).keys().busiestMembers.value(0);
    for (auto _ : state) {
        frmStudent window;
        int tab = frmStudent::Personal;
        window.set_student(member, QString(), tab, QString());
        window.show();
        QApplication::processEvents(); // the first paint
        benchmark::DoNotOptimize(window.windowTitle());
    }
}
BENCHMARK(BM_OpenMemberWindow)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv);
}
