// What grows with the school, on schools of 10,000 and 50,000 members spread over three locations
// as 2 : 5 : 10 (so that the largest holds most of them, as a chain's head office does): the
// member browser's part of the day's reload with the browser on the largest location, its
// refill against its query, the day's ratings stage, the whole day's run with the browser and the
// month window open, the start's restore of the two, and a member window opened. Each time is
// what the desk waits for in one turn
// of its event loop: the benchmarks report the longest turn and the cost of a turn, not only the
// whole.
#include "bench/support/BrowserRefill.h"
#include "bench/support/Busiest.h"
#include "bench/support/ClassFeeFamily.h"
#include "bench/support/ConnectedSchool.h"
#include "bench/support/ForwardingDayJob.h"
#include "bench/support/SlicesIn.h"
#include "bench/support/WindowBenchMain.h"
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/DayChange.h"
#include "devices/ui/DayJobs.h"
#include "lists/ui/SavedWindows.h"
#include "lists/ui/SliceRunner.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/frmStudent.h"
#include "members/ui/frmStudents.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ClassFees.h"
#include "schedule/Ratings.h"
#include "schedule/RecordAttendance.h"
#include "schedule/ui/ScheduleWindows.h"
#include "schedule/ui/frmMonth.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QModelIndex>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <utility>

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
    SlicesIn::untilFilled(browser.get());
    return browser;
}

// The month window shown on the location's class of the art with the most attendances, in the
// month of the day.
std::unique_ptr<frmMonth> openMonth(const QString& art, const QString& location, const QDate& day)
{
    auto month = std::make_unique<frmMonth>();
    month->resize(1200, 700);
    month->show();
    month->setart(art);
    month->setdojang(location);
    month->setmonth(day);
    month->setclass(Busiest::classOf(location, art));
    month->timeclick();
    SlicesIn::untilFilled(month.get());
    return month;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The longest the event loop could not run, by a precise timer beating every few milliseconds
// from start() to last(), kept in `longest` (the longest of all runs).
class Heartbeat
{
public:
    Heartbeat(int intervalMs, double& longest) : m_longest(longest)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        clock.start();
        m_timer.start();
    }
    // The gap up to now counts too; the timer stops.
    void last()
    {
        beat();
        m_timer.stop();
    }

    QElapsedTimer clock;

private:
    void beat()
    {
        const qint64 now = clock.nsecsElapsed();
        m_longest = qMax(m_longest, double(now - m_last) / 1e6);
        m_last = now;
    }

    QTimer m_timer;
    double& m_longest;
    qint64 m_last = 0;
};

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

// The member browser's refill on the largest location, as the desk waits for it (the refill and
// the first paint of the list, ten members expanded and ten selected), against the same query's
// rows read through the SQLite C API in the same iteration. Counters: `rows` (members listed),
// `query_rows`, `raw_query_ms` and `times_raw`.
void BM_BrowserRefillAgainstItsQuery(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString location = Busiest::location();
    const auto browser = BrowserRefill::openWithSomeOpen(location, keys.arts.value(0));
    BrowserRefill::run(state, *browser, location);
}
BENCHMARK(BM_BrowserRefillAgainstItsQuery)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The browser shown on another location, then the largest chosen, as a user chooses it: the
// choice empties the list, and the slice runner reads the rows while the event loop runs;
// then the other location again, the long list emptied. A heartbeat of 2 ms notes the longest
// the event loop could not run. Counters: `first_rows_ms` (the largest's first rows in the list),
// `choice_ms` (the longest choice, either way, until it returned), `longest_wait_ms` (of all
// runs, both ways), `all_rows_ms` (every slice of the largest in) and `rows`.
void BM_LocationChosenInSlices(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString location = Busiest::location();
    QString other;
    for (const QString& l : keys.locations) {
        if (l != location) {
            other = l;
            break;
        }
    }
    const auto browser = openBrowser(keys.arts.value(0), other);
    double longest = 0, firstRows = 0, allRows = 0, choice = 0;
    const auto timed = [](const auto& call) {
        QElapsedTimer clock;
        clock.start();
        call();
        return msSince(clock);
    };
    for (auto _ : state) {
        Heartbeat heartbeat(2, longest);
        heartbeat.start();
        choice = qMax(choice, timed([&] { browser->setdojang(location); }));
        // The list before is let go of in the choice's turn, the first rows read in the next.
        while (browser->grid().topRowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        firstRows += msSince(heartbeat.clock);
        SlicesIn::untilFilled(browser.get());
        QCoreApplication::processEvents();
        allRows += msSince(heartbeat.clock);
        state.counters["rows"] = double(browser->grid().topRowCount());
        // And back, the long list emptied.
        choice = qMax(choice, timed([&] { browser->setdojang(other); }));
        SlicesIn::untilFilled(browser.get());
        QCoreApplication::processEvents();
        heartbeat.last();
    }
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["first_rows_ms"] = average(firstRows);
    state.counters["all_rows_ms"] = average(allRows);
    state.counters["longest_wait_ms"] = longest;
    state.counters["choice_ms"] = choice;
}
BENCHMARK(BM_LocationChosenInSlices)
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
    const auto month = openMonth(art, location, keys.lastDay);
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
            *job = [make = *job, stage = stage, &running] {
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

// Notes when the first window of each kind is shown.
class ShownAt : public QObject
{
public:
    explicit ShownAt(const QElapsedTimer& clock) : m_clock(clock) {}
    double browserMs = 0;
    double monthMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (qobject_cast<frmStudents*>(watched) && browserMs == 0)
                browserMs = msSince(m_clock);
            else if (qobject_cast<frmMonth*>(watched) && monthMs == 0)
                monthMs = msSince(m_clock);
        }
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

// The start's restore of a saved member browser on the largest location and a month window on
// its busiest class of the school's last month, as the program restores them after the login,
// timed until every row is in, with a heartbeat timer of 10 ms noting the longest the event loop
// could not run. Counters: `browser_shown_ms` and `month_shown_ms` (each window shown with its
// first rows), `restored_ms` (the restore returned), `all_rows_ms` (every slice in),
// `longest_gap_ms` (of all runs), `browser_rows`, `month_rows`; and, untimed after each run, each
// window's sliced fill again slice by slice: `browser_slice_ms` and `month_slice_ms`, the longest
// slice of each with the turn of the event loop after it. The windows are closed untimed.
void BM_RestoreBrowserAndMonth(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString art = keys.arts.value(0);
    const QString location = Busiest::location();
    {
        auto* browser = static_cast<frmStudents*>(WindowFactory::create(MemberListKind));
        browser->resize(900, 700);
        browser->show();
        browser->setart(art);
        browser->setdojang(location);
        SlicesIn::untilFilled(browser);
        auto* month = static_cast<frmMonth*>(WindowFactory::create(MonthKind));
        month->resize(1200, 700);
        month->show();
        month->setart(art);
        month->setdojang(location);
        month->setmonth(keys.lastDay);
        month->setclass(Busiest::classOf(location, art));
        month->timeclick();
        SlicesIn::untilFilled(month);
        if (!Routines::savelayout(true))
            state.SkipWithError("the window layout was not saved");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    double longest = 0;
    double browserShown = 0, monthShown = 0, restored = 0, allRows = 0;
    double browserRows = 0, monthRows = 0;
    double browserSlice = 0, monthSlice = 0;
    for (auto _ : state) {
        Heartbeat heartbeat(10, longest);
        const QElapsedTimer& clock = heartbeat.clock;
        ShownAt shown(clock);
        qApp->installEventFilter(&shown);
        heartbeat.start();
        Routines::restorewindows(nullptr, nullptr);
        restored += msSince(clock);
        const QList<QWidget*> windows = WindowFactory::loadedInOrder();
        const auto running = [&windows] {
            return std::any_of(windows.cbegin(), windows.cend(),
                               [](const QWidget* w) { return ListCode::slicesRunning(w); });
        };
        while (running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        allRows += msSince(clock);
        heartbeat.last();
        qApp->removeEventFilter(&shown);
        browserShown += shown.browserMs;
        monthShown += shown.monthMs;

        state.PauseTiming();
        const QList<QWidget*> browsers = WindowFactory::loadedOfKind(MemberListKind);
        const QList<QWidget*> months = WindowFactory::loadedOfKind(MonthKind);
        if (browsers.size() != 1 || months.size() != 1)
            state.SkipWithError("the restore did not open the browser and the month window");
        browserRows =
            browsers.isEmpty()
                ? 0
                : double(static_cast<frmStudents*>(browsers.first())->grid().topRowCount());
        monthRows = months.isEmpty()
                        ? 0
                        : double(static_cast<frmMonth*>(months.first())->grid().topRowCount());
        // Each window's slices again, one by one, for the longest of each and the turn after it.
        for (QWidget* window : windows) {
            auto* fill = qobject_cast<SlicedFill*>(window);
            auto* sliced = qobject_cast<SlicedReload*>(window);
            fill->setFillsInSlices(true);
            if (auto* browser = qobject_cast<frmStudents*>(window))
                browser->repopulate();
            else if (auto* month = qobject_cast<frmMonth*>(window))
                month->reloadstudents();
            fill->setFillsInSlices(false);
            double& slowest = qobject_cast<frmStudents*>(window) ? browserSlice : monthSlice;
            for (bool done = false; !done;) {
                QElapsedTimer slice;
                slice.start();
                done = sliced->reloadSlice();
                QCoreApplication::processEvents();
                slowest = qMax(slowest, msSince(slice));
            }
        }
        for (QWidget* window : windows)
            Routines::unloadForm(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["browser_shown_ms"] = browserShown / runs;
    state.counters["month_shown_ms"] = monthShown / runs;
    state.counters["restored_ms"] = restored / runs;
    state.counters["all_rows_ms"] = allRows / runs;
    state.counters["longest_gap_ms"] = longest;
    state.counters["browser_rows"] = browserRows;
    state.counters["month_rows"] = monthRows;
    state.counters["browser_slice_ms"] = browserSlice;
    state.counters["month_slice_ms"] = monthSlice;
}
BENCHMARK(BM_RestoreBrowserAndMonth)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The rows a lesson's recording writes, past those there when this was made: counted and taken
// away again.
class LessonRows
{
public:
    LessonRows()
    {
        for (const char* table : kTables)
            m_before << scalar(
                QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(QLatin1String(table)));
    }
    qint64 itemsBilled() const
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM [order items] WHERE rowid > ?"),
                      {m_before[2]});
    }
    void takeAway() const
    {
        for (int t = 0; t < int(std::size(kTables)); ++t)
            DBCalls::gConn().execNative(
                QStringLiteral("DELETE FROM %1 WHERE rowid > ?").arg(QLatin1String(kTables[t])),
                {m_before[t]});
    }

private:
    static constexpr const char* kTables[] = {"Attendance", "[order]", "[order items]", "ledger",
                                              "[days out of contract]"};
    QList<qint64> m_before;
};

// The busiest member of the school (the most attendances, so the longest history of orders),
// charged by attendance as ClassFeeFamily sets it up, once per school.
const QString& chargedMember(int members)
{
    static std::map<int, QString> given;
    const LargeSchoolKeys& keys = school(members).keys();
    QString& member = given[members];
    if (member.isEmpty()) {
        member = keys.busiestMembers.value(0);
        ClassFeeFamily::give(keys, member);
    }
    DBCalls::settings().gLocation = QStringLiteral("bench.home");
    Financials::loadsysaccounts();
    return member;
}

// A lesson of the busiest member recorded with its charges, as a tick in the month window or a
// scan at the door records it: the lesson fee and the month's fee looked up (package, class
// time, discount, already charged), billed, taxed and booked. What it wrote is taken away again,
// untimed. The cost should be the member's own history, the same at every school size. Counter:
// `order items` billed by one call (2: the lesson and the month).
void BM_ChargeALessonOfTheBusiestMember(benchmark::State& state)
{
    const int members = int(state.range(0));
    const QString member = chargedMember(members);
    const LargeSchoolKeys& keys = school(members).keys();
    const QString classTime = keys.classTimes.value(0);
    const QDate day = keys.lastDay.addDays(1);
    const LessonRows written;
    qint64 items = -1;
    for (auto _ : state) {
        if (!Attendance::recordAttendance(member, classTime, day.day(), day.month(), day.year(),
                                          true)) {
            state.SkipWithError("the attendance was not recorded");
            break;
        }
        state.PauseTiming();
        items = written.itemsBilled();
        written.takeAway();
        state.ResumeTiming();
    }
    if (items != 2)
        state.SkipWithError("the call did not bill the lesson and the month");
    state.counters["order items"] = double(items);
}
BENCHMARK(BM_ChargeALessonOfTheBusiestMember)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// A tick in the month window as the desk makes it: the busiest member, charged by attendance,
// ticked at a lesson of the class the member's location and art hold most, in the month window
// on that class and the school's last month, with the member browser open on the same location.
// Timed from the tick (the checkbox written through the list's model, as a click writes it) until
// the attendance, its charges, the member's row in both windows and their drawing are done.
// What the tick wrote is taken away again and the cell cleared, untimed. Counters: `order items`
// billed by one tick, `browser_rows` and `month_rows`.
void BM_TickInTheMonthWindow(benchmark::State& state)
{
    const int members = int(state.range(0));
    const QString member = chargedMember(members);
    const QString location =
        DBCalls::gConn()
            .scalarNative(QStringLiteral("SELECT dojang FROM Members WHERE k = ?"), {member})
            .toString();
    const QString art = DBCalls::gConn()
                            .scalarNative(QStringLiteral("SELECT artk FROM [student art] WHERE "
                                                         "memberk = ? ORDER BY artk LIMIT 1"),
                                          {member})
                            .toString();
    const auto browser = openBrowser(art, location);
    const auto month = openMonth(art, location, school(members).keys().lastDay);
    QCoreApplication::processEvents();
    Grid& grid = month->grid();
    int row = -1;
    for (int i = 0; i < grid.topRowCount() && row < 0; ++i) {
        if (grid.text(grid.topRow(i), QStringLiteral("k")) == member)
            row = grid.topRow(i);
    }
    int column = -1;
    for (int c = 0; row >= 0 && c < grid.headerLevel().columnCount() && column < 0; ++c) {
        if (!grid.headerView(c).look.tag.isEmpty() && grid.cell(row, c).check() == Qt::Unchecked)
            column = c;
    }
    if (column < 0) {
        state.SkipWithError("the month window lists no lesson to tick the member at");
        return;
    }
    const LessonRows written;
    qint64 items = -1;
    for (auto _ : state) {
        const QModelIndex cell = grid.itemModel()->indexOfRow(row, column);
        grid.itemModel()->setData(cell, int(Qt::Checked), Qt::CheckStateRole);
        QCoreApplication::processEvents();
        state.PauseTiming();
        items = written.itemsBilled();
        written.takeAway();
        grid.cell(row, column).setCheck(Qt::Unchecked);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (items < 1)
        state.SkipWithError("the tick billed no fee");
    state.counters["order items"] = double(items);
    state.counters["browser_rows"] = double(browser->grid().topRowCount());
    state.counters["month_rows"] = double(grid.topRowCount());
}
BENCHMARK(BM_TickInTheMonthWindow)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Counts the paints of the member windows, whichever widget of theirs is drawn.
class MemberWindowPaints : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && qobject_cast<frmStudent*>(widget->window()))
                ++paints;
        }
        return false;
    }
    int paints = 0;
};

// A member window opened as the desk opens it, from the member browser on the largest location
// (a double-click's opening, through the window factory and the saved layout), timed until it
// is drawn and the event loop has nothing left of the opening: what the desk waits for. The
// window is closed untimed.
void BM_OpenMemberWindow(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString member = keys.busiestMembers.value(0);
    const auto browser = openBrowser(keys.arts.value(0), Busiest::location());
    QCoreApplication::processEvents();
    MemberWindowPaints paints;
    qApp->installEventFilter(&paints);
    for (auto _ : state) {
        const int paintsBefore = paints.paints;
        Routines::openstudent(member, keys.arts.value(0));
        while (paints.paints == paintsBefore)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents(); // what the first paint left to do
        state.PauseTiming();
        const QList<QWidget*> open = WindowFactory::loadedOfKind(StudentKind);
        if (open.size() != 1)
            state.SkipWithError("the opening did not make one member window");
        for (QWidget* window : open) {
            if (window->windowTitle().isEmpty())
                state.SkipWithError("the member window shows no member");
            delete window;
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&paints);
}
BENCHMARK(BM_OpenMemberWindow)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the opening leaves for later: the family and suburb boxes of an open member window
// reached one after the other (the tab bringing the focus in), which reads each one's list, until
// the event loop is idle: each reach is a wait of its own, and the time is the longer of the two.
// Counters `family_ms` and `suburb_ms`. The window is opened and closed untimed.
void BM_ReachFamilyAndSuburbBoxes(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school(int(state.range(0))).keys();
    const QString member = keys.busiestMembers.value(0);
    const auto browser = openBrowser(keys.arts.value(0), Busiest::location());
    QCoreApplication::processEvents();
    double familyMs = 0, suburbMs = 0;
    for (auto _ : state) {
        Routines::openstudent(member, keys.arts.value(0));
        QCoreApplication::processEvents();
        const QList<QWidget*> open = WindowFactory::loadedOfKind(StudentKind);
        if (open.size() != 1) {
            state.SkipWithError("the opening did not make one member window");
            break;
        }
        auto* family = open.first()->findChild<QComboBox*>(QStringLiteral("cmbfamily"));
        auto* suburb = open.first()->findChild<QComboBox*>(QStringLiteral("cmbsuburb"));
        double longest = 0;
        for (auto [box, sum] : {std::pair{family, &familyMs}, std::pair{suburb, &suburbMs}}) {
            QElapsedTimer reach;
            reach.start();
            QFocusEvent reached(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(box, &reached);
            QCoreApplication::processEvents();
            const double ms = msSince(reach);
            *sum += ms;
            longest = std::max(longest, ms);
        }
        state.SetIterationTime(longest / 1000.0);
        if (family->count() < 2 || suburb->count() < 2)
            state.SkipWithError("a box reached offers no list");
        delete open.first();
        QCoreApplication::processEvents();
    }
    const auto average = [](double sum) {
        return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
    };
    state.counters["family_ms"] = average(familyMs);
    state.counters["suburb_ms"] = average(suburbMs);
}
BENCHMARK(BM_ReachFamilyAndSuburbBoxes)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, [] {
        Attendance::registerMonthQueries();
        Attendance::registerFeeQueries();
        Attendance::registerContractQueries();
        Members::registerWindows();
        Schedule::registerWindows();
    });
}
