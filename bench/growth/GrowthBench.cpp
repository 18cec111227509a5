// What grows with the school, on schools of 10,000 and 50,000 members spread over three locations
// as 2 : 5 : 10 (so that the largest holds most of them, as a chain's head office does): the
// member browser's part of the day's reload with the browser on the largest location, the day's
// ratings stage, the whole day's run with the browser and the month window open, and a member
// window opened. Each time is what the desk waits for in one turn of
// its event loop: the benchmarks report the longest turn and the cost of a turn, not only the
// whole.
#include "bench/support/Busiest.h"
#include "bench/support/ConnectedSchool.h"
#include "bench/support/ForwardingDayJob.h"
#include "bench/support/WindowBenchMain.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "devices/ui/DayChange.h"
#include "devices/ui/DayJobs.h"
#include "members/ui/frmStudent.h"
#include "members/ui/frmStudents.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/grid/Grid.h"
#include "schedule/AttendMatrix.h"
#include "schedule/Ratings.h"
#include "schedule/ui/frmMonth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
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

// The member browser shown on the art and location.
std::unique_ptr<frmStudents> openBrowser(const QString& art, const QString& location)
{
    auto browser = std::make_unique<frmStudents>();
    browser->resize(900, 700);
    browser->show();
    browser->setart(art);
    browser->setdojang(location);
    return browser;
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
    const QString location = Busiest::location();
    const auto browser = openBrowser(art, location);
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

// A day's job that tells, before each slice, which stage of the run the slice is.
class StageNamed : public ForwardingDayJob
{
public:
    StageNamed(std::unique_ptr<DayJob> job, int stage, int& running)
        : ForwardingDayJob(std::move(job)), m_stage(stage), m_running(running)
    {}
    void next() override
    {
        m_running = m_stage;
        ForwardingDayJob::next();
    }

private:
    int m_stage;
    int& m_running;
};

// The whole day's run as the background window makes it (every displayed art's ratings written
// again after they were cleared untimed, the contract charges due on their own thread, the open
// windows reloaded), slice by slice through the event loop, with the member browser on the
// largest location and the month window on its busiest class of the school's last month. A
// heartbeat timer of 10 ms notes the longest the event loop could not run. Counters:
// `longest_gap_ms` (of all runs) and of it `ratings_gap_ms`, `charges_gap_ms` and
// `reload_gap_ms`, the longest gap that ended after a slice of that stage.
void BM_DayRunBrowserAndMonth(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString art = keys.arts.value(0);
    const QString location = Busiest::location();
    const auto browser = openBrowser(art, location);
    auto month = std::make_unique<frmMonth>();
    month->resize(1200, 700);
    month->show();
    month->setart(art);
    month->setdojang(location);
    month->setmonth(keys.lastDay);
    month->setclass(Busiest::classOf(location, art));
    month->timeclick();
    QCoreApplication::processEvents();

    enum Stage
    {
        Ratings,
        Charges,
        Reload,
        Stages
    };
    double gapMs[Stages] = {};
    for (auto _ : state) {
        state.PauseTiming();
        DBCalls::gConn().execNative(QStringLiteral("UPDATE [student art] SET ratingk = NULL"));
        DBCalls::settings().gLastRatings = 0;
        DBCalls::settings().gLastSchedPay = 0;
        int running = Ratings;
        DayChange::Jobs jobs = DayJobs::standard();
        for (auto [job, stage] : {std::pair{&jobs.updateRatings, Ratings},
                                  {&jobs.postDueCharges, Charges},
                                  {&jobs.reloadAll, Reload}}) {
            *job = [make = *job, stage, &running] {
                return std::make_unique<StageNamed>(make(), stage, running);
            };
        }
        DayChange day(std::move(jobs));
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(10);
        const auto beat = [&] {
            const qint64 now = clock.nsecsElapsed();
            gapMs[running] = qMax(gapMs[running], double(now - last) / 1e6);
            last = now;
        };
        QObject::connect(&heartbeat, &QTimer::timeout, beat);
        state.ResumeTiming();

        clock.start();
        heartbeat.start();
        day.tick();
        while (day.running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        beat();

        state.PauseTiming();
        if (DBCalls::settings().gLastRatings != qint32(Db::toSerial(Clock::today())))
            state.SkipWithError("the run did not keep the day of the ratings");
        if (month->grid().topRowCount() == 0)
            state.SkipWithError("the month window shows no member");
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = *std::max_element(std::begin(gapMs), std::end(gapMs));
    state.counters["ratings_gap_ms"] = gapMs[Ratings];
    state.counters["charges_gap_ms"] = gapMs[Charges];
    state.counters["reload_gap_ms"] = gapMs[Reload];
    state.counters["browser_rows"] = double(browser->grid().topRowCount());
    state.counters["month_rows"] = double(month->grid().topRowCount());
}
BENCHMARK(BM_DayRunBrowserAndMonth)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    return runWindowBenchmarks(argc, argv, [] { Attendance::registerMonthQueries(); });
}
