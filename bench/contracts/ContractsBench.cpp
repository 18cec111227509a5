// On the large school (10,000 members, five years of attendance, 500 requirements, 2,000
// contracts): the upkeep of the days out of contract that every requirement and coverage save
// runs, purge then add, when the table is already in line, so nothing changes, over the whole
// table and narrowed to the requirement being saved; the end-of-day run that raises the
// contract charges fallen due; and the coverage editor opening a five-year contract with
// weekly payments over four busy members, painting it again, and its OK after a re-plan of its
// payments; the member rows of the contracts window for one location, and the window refilling
// them with 50 members expanded; the whole day's run with a heartbeat timer that shows how long the
// windows would wait, with the member browser, the month window, the contracts window and the
// grading events window open.
#include "bench/support/Busiest.h"
#include "bench/support/ForwardingDayJob.h"
#include "bench/support/GradedEvent.h"
#include "bench/support/SchoolCache.h"
#include "bench/support/SlicesIn.h"
#include "bench/support/WindowBenchMain.h"
#include "billing/CoverageCommands.h"
#include "billing/CoverageSave.h"
#include "billing/CoverageSchedule.h"
#include "billing/DueCharges.h"
#include "billing/Financials.h"
#include "billing/ui/dlgfeemodify.h"
#include "billing/ui/frmContracts.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "devices/ui/DayChange.h"
#include "devices/ui/DayJobs.h"
#include "grading/GradingQueries.h"
#include "grading/ui/frmEvent.h"
#include "members/ui/frmStudents.h"
#include "platform/base/Clock.h"
#include "platform/calendar/ui/CoverageCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/AttendMatrix.h"
#include "schedule/ui/RatingRuns.h"
#include "schedule/ui/frmMonth.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr quint32 kSeed = 20241115;

qint64 daysOut()
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT COUNT(*) FROM [days out of contract]"))
        .toLongLong();
}

// The school, written once and opened as the program's connection, its days out of contract
// filled by a first upkeep.
const LargeSchoolKeys& school()
{
    static QTemporaryDir folder;
    static const LargeSchoolKeys keys = [] {
        const QString file = QDir(folder.path()).filePath(QStringLiteral("school.kvd"));
        LargeSchoolKeys written =
            SchoolCache::write(file, LargeSchoolSize::forMembers(10000), kSeed);
        DBCalls::gConn().open(file, false);
        DBCalls::setDB(written.siteCode);
        Attendance::purgeDaysOutOfContract(true);
        Attendance::addDaysOutOfContract(true);
        return written;
    }();
    return keys;
}

// The grading event of 300 entrants, written once into the school before any benchmark runs.
QString gradedEvent()
{
    static const QString key = GradedEvent::write(school());
    return key;
}

// The requirement with the most attended days: the dearest save of one requirement.
QString busiestRequirement()
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("SELECT contractconfigk FROM "
                                     "[Contract Update - All Days in Requirement] "
                                     "GROUP BY contractconfigk ORDER BY COUNT(*) DESC LIMIT 1"))
        .toString();
}

// Arg 0: the whole table, as the upkeep runs without a key; arg 1: narrowed to the busiest
// requirement, as a save of that requirement runs it.
void BM_DaysOutUpkeepWithNothingToChange(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school();
    const QString requirement = state.range(0) == 1 ? busiestRequirement() : QString();
    const qint64 before = daysOut();
    for (auto _ : state) {
        Attendance::purgeDaysOutOfContract(true, requirement);
        Attendance::addDaysOutOfContract(true, requirement);
    }
    if (daysOut() != before)
        state.SkipWithError("the upkeep changed a table that was in line");
    state.counters["attendances"] = double(keys.rows.value(QStringLiteral("Attendance")));
    state.counters["requirements"] = double(keys.rows.value(QStringLiteral("Contract Config")));
    state.counters["contracts"] = double(keys.rows.value(QStringLiteral("Contract")));
    state.counters["days out"] = double(before);
}
BENCHMARK(BM_DaysOutUpkeepWithNothingToChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

qint64 count(const QString& sql, const QVariantList& params = {})
{
    return DBCalls::gConn().scalarNative(sql, params).toLongLong();
}

qint64 lastId(const char* table)
{
    return count(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM %1").arg(QLatin1String(table)));
}

// The charges due `months` after the school's last day, at noon, with the clock set there: each
// run starts from the same rows, what it wrote taken away again, untimed.
class DueChargesAt
{
public:
    DueChargesAt(benchmark::State& state, int months)
    {
        const LargeSchoolKeys& keys = school();
        DBCalls::setDB(keys.siteCode);
        Routines::setUser(keys.instructors.value(0));
        if (!Financials::loadsysaccounts().isEmpty()) {
            state.SkipWithError("the school's system accounts are not set up");
            return;
        }
        runAt = QDateTime(keys.lastDay.addMonths(months), QTime(12, 0));
        Clock::setFixed(runAt);
        m_ranAt = Db::toSerial(runAt);
        due = count(QStringLiteral("SELECT COUNT(*) FROM [contract schedule] WHERE "
                                   "ChargeOn < ? AND Charged IS NULL"),
                    {m_ranAt});
        m_orders = lastId("[order]");
        m_items = lastId("[order items]");
        m_ledger = lastId("ledger");
        ready = true;
    }
    ~DueChargesAt() { Clock::clearFixed(); }
    DueChargesAt(const DueChargesAt&) = delete;
    DueChargesAt& operator=(const DueChargesAt&) = delete;

    // Checks that every due row was charged, then takes the run back.
    void takeBack(benchmark::State& state) const
    {
        Db::Connection& conn = DBCalls::gConn();
        if (count(QStringLiteral("SELECT COUNT(*) FROM [contract schedule] WHERE Charged >= ?"),
                  {m_ranAt}) != due)
            state.SkipWithError("the run did not charge every due row");
        conn.execNative(
            QStringLiteral("UPDATE [contract schedule] SET Charged = NULL WHERE Charged >= ?"),
            {m_ranAt});
        conn.execNative(QStringLiteral("DELETE FROM [order] WHERE id > ?"), {m_orders});
        conn.execNative(QStringLiteral("DELETE FROM [order items] WHERE id > ?"), {m_items});
        conn.execNative(QStringLiteral("DELETE FROM ledger WHERE id > ?"), {m_ledger});
    }

    bool ready = false;
    QDateTime runAt;
    qint64 due = 0;

private:
    double m_ranAt = 0;
    qint64 m_orders = 0;
    qint64 m_items = 0;
    qint64 m_ledger = 0;
};

// Arg: months after the school's last day, whose charges are due and not yet raised (0: the
// daily run that finds only the five-year contract's payments due).
void BM_PostDueCharges(benchmark::State& state)
{
    const DueChargesAt charges(state, int(state.range(0)));
    if (!charges.ready)
        return;
    for (auto _ : state) {
        if (!Financials::postduecharges())
            state.SkipWithError("a run was in progress");
        state.PauseTiming();
        charges.takeBack(state);
        state.ResumeTiming();
    }
    state.counters["due rows"] = double(charges.due);
    state.counters["contracts"] = double(school().rows.value(QStringLiteral("Contract")));
}
BENCHMARK(BM_PostDueCharges)->Arg(0)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond);

// The main lists the front desk leaves open, shown and filled: the member browser and the
// contracts window on the busiest location, the month window on its busiest class in the school's
// last month, and the grading events window on the event of 300 entrants.
struct OpenLists
{
    std::unique_ptr<frmStudents> browser;
    std::unique_ptr<frmMonth> month;
    std::unique_ptr<frmContracts> contracts;
    std::unique_ptr<frmEvent> event;
};

// The member browser alone, or with the month, contracts and grading events windows beside it.
OpenLists openLists(bool allWindows)
{
    const LargeSchoolKeys& keys = school();
    const QString art = keys.arts.value(0);
    const QString location = Busiest::location();
    Routines::setUser(keys.instructors.value(0));
    DataLinks::reloadlists();
    OpenLists lists;
    lists.browser = std::make_unique<frmStudents>();
    lists.browser->resize(900, 700);
    lists.browser->show();
    lists.browser->setart(art);
    lists.browser->setdojang(location);
    SlicesIn::untilFilled(lists.browser.get());
    if (!allWindows) {
        QCoreApplication::processEvents();
        return lists;
    }
    lists.month = std::make_unique<frmMonth>();
    lists.month->resize(1200, 700);
    lists.month->show();
    lists.month->setart(art);
    lists.month->setdojang(location);
    lists.month->setmonth(keys.lastDay);
    lists.month->setclass(Busiest::classOf(location, art));
    lists.month->timeclick();
    SlicesIn::untilFilled(lists.month.get());
    lists.contracts = std::make_unique<frmContracts>();
    lists.contracts->resize(900, 700);
    lists.contracts->show();
    lists.contracts->setart(art);
    lists.contracts->setdojang(location);
    lists.event = std::make_unique<frmEvent>();
    lists.event->resize(1200, 700);
    lists.event->show();
    lists.event->setart(art);
    lists.event->setyear(GradedEvent::kDay.date().year());
    lists.event->setevent(gradedEvent());
    QCoreApplication::processEvents();
    return lists;
}

// The heartbeat: the longest the event loop could not run, overall and while the windows were
// reloaded (from the reload's first slice to its end).
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_clock.start();
        m_timer.start();
    }
    void stop()
    {
        beat();
        m_timer.stop();
    }
    void reloadStarts()
    {
        m_reloadFrom = m_clock.nsecsElapsed();
        m_inReload = true;
    }
    void reloadEnds()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_reloadNs = now - m_reloadFrom;
        // The reload's part of the gap its last slice ends.
        m_reloadLongest = qMax(m_reloadLongest, now - qMax(m_last, m_reloadFrom));
        m_inReload = false;
    }
    // A slice of the reload of a window of that kind ran: the gap it falls in is the window's.
    void sliceRan(const QString& kind) { m_slicesSince.insert(kind); }
    qint64 longest() const { return m_longest; }
    qint64 reloadLongest() const { return m_reloadLongest; }
    qint64 reloadNs() const { return m_reloadNs; }
    // Each window kind's longest gap, in ms, among the gaps its slices fell in.
    const QMap<QString, double>& windowGaps() const { return m_windowGaps; }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = qMax(m_longest, now - m_last);
        if (m_inReload)
            m_reloadLongest = qMax(m_reloadLongest, now - qMax(m_last, m_reloadFrom));
        for (const QString& kind : std::as_const(m_slicesSince)) {
            double& gap = m_windowGaps[kind];
            gap = qMax(gap, double(now - m_last) / 1e6);
        }
        m_slicesSince.clear();
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_reloadFrom = -1;
    qint64 m_reloadNs = 0;
    qint64 m_reloadLongest = 0;
    bool m_inReload = false;
    QSet<QString> m_slicesSince; // the kinds whose slices ran since the last beat
    QMap<QString, double> m_windowGaps;
};

// The loaded windows in the order the reload takes them, each held by a guarded pointer.
QList<QPointer<QWidget>> openWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : WindowFactory::loadedInOrder())
        windows << window;
    return windows;
}

// The reload of the open windows, its start and end told to the heartbeat, and each window's
// longest slice kept under the window's kind. It waits when the reload waits and wakes the run
// when the reload wakes it, so that the turns between slices are the reload's own.
class TimedReload : public ForwardingDayJob
{
public:
    TimedReload(std::unique_ptr<DayJob> job, Heartbeat& heartbeat,
                QMap<QString, double>& longestSliceMs)
        : ForwardingDayJob(std::move(job)), m_heartbeat(heartbeat), m_windows(openWindows()),
          m_longest(longestSliceMs)
    {}
    void next() override
    {
        if (!m_started) {
            m_started = true;
            m_heartbeat.reloadStarts();
        }
        const QPointer<QWidget> window = m_windows.value(job().step());
        QElapsedTimer slice;
        slice.start();
        job().next();
        const QString kind = WindowFactory::kindOf(window);
        double& longest = m_longest[kind];
        longest = qMax(longest, double(slice.nsecsElapsed()) / 1e6);
        m_heartbeat.sliceRan(kind);
        if (job().done())
            m_heartbeat.reloadEnds();
    }

private:
    Heartbeat& m_heartbeat;
    QList<QPointer<QWidget>> m_windows; // as the reload found them, in its order
    QMap<QString, double>& m_longest;
    bool m_started = false;
};

// The day's run (every member's ratings in each displayed art, the contract charges fallen due,
// the windows reloaded: the member browser, the month window, the contracts window and the
// grading events window open, as openLists() leaves them; third arg 0: the browser alone)
// `months` (first arg) after the school's last day, from ratings cleared beforehand so that every
// rated member is written again. Second arg 1: the run as the background window makes it, slice
// by slice through the event loop; 0: the three jobs one after the other in one event, as they
// ran before. A heartbeat
// timer of 10 ms notes the longest the event loop could not run (`longest_gap_ms`, the longest
// of all runs), and the longest while the windows were reloaded (`reload_gap_ms`; `reload_ms`,
// the reload's own time, the longest of all runs). Each window's share: `<window>_gap_ms`, the
// longest gap a slice of its reload fell in (with arg 0 its refill), and `<window>_slice_ms`, its
// longest slice, for `browser`, `month`, `contracts` and `event`. The time is the run's, from the
// tick to its end.
void BM_DayRunHeartbeat(benchmark::State& state)
{
    const DueChargesAt charges(state, int(state.range(0)));
    if (!charges.ready)
        return;
    const bool sliced = state.range(1) == 1;
    const OpenLists lists = openLists(state.range(2) == 1);
    double longestMs = 0;
    double reloadGapMs = 0;
    double reloadMs = 0;
    QMap<QString, double> windowMs;    // each kind's longest slice of the reload
    QMap<QString, double> windowGapMs; // each kind's longest gap
    for (auto _ : state) {
        state.PauseTiming();
        DBCalls::gConn().execNative(QStringLiteral("UPDATE [student art] SET ratingk = NULL"));
        DBCalls::settings().gLastRatings = 0;
        DBCalls::settings().gLastSchedPay = 0;
        Heartbeat heartbeat;
        state.ResumeTiming();

        heartbeat.start();
        if (sliced) {
            DayChange::Jobs jobs = DayJobs::standard();
            jobs.reloadAll = [&heartbeat, &windowMs, reload = jobs.reloadAll] {
                return std::make_unique<TimedReload>(reload(), heartbeat, windowMs);
            };
            DayChange day(std::move(jobs));
            day.tick();
            while (day.running())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            bool ended = false;
            QTimer::singleShot(0, [&ended, &heartbeat, &windowMs] {
                Schedule::updateArtRatings(QStringLiteral("all"), false);
                Financials::postduecharges();
                heartbeat.reloadStarts();
                // Routines::reloadall(), each window's refill timed.
                for (const QPointer<QWidget>& window : openWindows()) {
                    QElapsedTimer refill;
                    refill.start();
                    Routines::reloadwindow(window);
                    double& longest = windowMs[WindowFactory::kindOf(window)];
                    longest = qMax(longest, double(refill.nsecsElapsed()) / 1e6);
                }
                heartbeat.reloadEnds();
                ended = true;
            });
            while (!ended)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        heartbeat.stop();

        state.PauseTiming();
        longestMs = qMax(longestMs, double(heartbeat.longest()) / 1e6);
        reloadGapMs = qMax(reloadGapMs, double(heartbeat.reloadLongest()) / 1e6);
        reloadMs = qMax(reloadMs, double(heartbeat.reloadNs()) / 1e6);
        // In one event a window's refill is its whole gap.
        for (const auto& [kind, gap] :
             (sliced ? heartbeat.windowGaps() : windowMs).asKeyValueRange())
            windowGapMs[kind] = qMax(windowGapMs.value(kind), gap);
        if (DBCalls::settings().gLastRatings != qint32(Db::toSerial(charges.runAt.date())))
            state.SkipWithError("the run did not keep the day of the ratings");
        charges.takeBack(state);
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = longestMs;
    state.counters["reload_gap_ms"] = reloadGapMs;
    state.counters["reload_ms"] = reloadMs;
    for (const auto& [kind, name] : {std::pair{&MemberListKind.name(), "browser"},
                                     {&MonthKind.name(), "month"},
                                     {&ContractsKind.name(), "contracts"},
                                     {&EventKind.name(), "event"}}) {
        if (!windowMs.contains(*kind))
            continue; // not open in this run
        state.counters[std::string(name) + "_gap_ms"] = windowGapMs.value(*kind);
        state.counters[std::string(name) + "_slice_ms"] = windowMs.value(*kind);
    }
    state.counters["browser_rows"] = double(lists.browser->grid().topRowCount());
    if (lists.month) {
        state.counters["month_rows"] = double(lists.month->grid().topRowCount());
        state.counters["contracts_rows"] = double(lists.contracts->grid().topRowCount());
        state.counters["event_rows"] = double(lists.event->grid().topRowCount());
    }
    state.counters["due rows"] = double(charges.due);
    state.counters["rated"] = double(
        count(QStringLiteral("SELECT COUNT(*) FROM [student art] WHERE ratingk IS NOT NULL")));
}
BENCHMARK(BM_DayRunHeartbeat)
    ->Args({1, 0, 1})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({12, 0, 1})
    ->Args({12, 1, 0})
    ->Args({12, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A contract of five years to the school's last day over its four busiest members, with a
// payment every week, none charged yet. Made before any benchmark runs, so that each sees the
// same school whatever the order: its 261 payments are due for every due-charges run.
QString fiveYearContract()
{
    static const QString key = [] {
        const LargeSchoolKeys& keys = school();
        Db::Connection& conn = DBCalls::gConn();
        Db::Transaction tx(conn);
        const QDate last = keys.lastDay;
        const QDate first = last.addYears(-5).addDays(1);
        const QStringList members = keys.busiestMembers.mid(0, 4);
        const QString requirement = DBCalls::insertkeyed(
            QStringLiteral("insert into [contract config] (db, contracttypek, description, "
                           "billtok, effectivefrom) values (?, 'bench.type', 'Five years', ?, ?)"),
            {keys.siteCode, members.value(0), first}, QStringLiteral("[contract config]"), false,
            QStringLiteral("contractconfigk"));
        const QString contract = DBCalls::insertkeyed(
            QStringLiteral("insert into [contract] (db, billtok, contractconfigk, "
                           "contractconfigdesc, contracttypedesc, startdate, enddate, active) "
                           "values (?, ?, ?, 'Five years', 'Weekly', ?, ?, 1)"),
            {keys.siteCode, members.value(0), requirement, first, last},
            QStringLiteral("[contract]"), false);
        for (const QString& member : members) {
            conn.execute(QStringLiteral("insert into [contract config members] "
                                        "(contractconfigk, memberk) values (?, ?)"),
                         {requirement, member});
            conn.execute(QStringLiteral("insert into [contract members] (contractk, memberk) "
                                        "values (?, ?)"),
                         {contract, member});
        }
        conn.execute(QStringLiteral("insert into [contract coverage] (db, coveragek, contractk, "
                                    "startdate, enddate) values (?, ?, ?, ?, ?)"),
                     {keys.siteCode, contract + QStringLiteral(".cover"), contract, first, last});
        int week = 0;
        for (QDate day = first; day <= last; day = day.addDays(7))
            conn.execute(QStringLiteral("insert into [contract schedule] (contractk, chargeon, "
                                        "description, recordas, amount) values (?, ?, ?, "
                                        "'bench.fee', 12.5)"),
                         {contract, day, QStringLiteral("%1 Instalment").arg(++week)});
        tx.commit();
        return contract;
    }();
    return key;
}

void BM_CoverageEditorLoadsAFiveYearContract(benchmark::State& state)
{
    const QString contract = fiveYearContract();
    dlgfeemodify editor;
    editor.show();
    for (auto _ : state) {
        if (!editor.setcontract(contract))
            state.SkipWithError("the contract was not found");
    }
    state.counters["payments"] = double(editor.schedule().payments.size());
}
BENCHMARK(BM_CoverageEditorLoadsAFiveYearContract)->Unit(benchmark::kMillisecond);

// The calendar and the lists made again from the schedule held, and the calendar drawn.
void BM_CoverageEditorRepaints(benchmark::State& state)
{
    const QString contract = fiveYearContract();
    dlgfeemodify editor;
    editor.show();
    editor.setcontract(contract);
    for (auto _ : state) {
        editor.repaintSchedule();
        benchmark::DoNotOptimize(editor.calendar()->viewport()->grab());
    }
}
BENCHMARK(BM_CoverageEditorRepaints)->Unit(benchmark::kMillisecond);

// The coverage editor's OK after the change dialog re-planned the five-year contract's last
// `arg` payments at another amount (0: OK with nothing changed): each re-planned payment is
// written by its key, then the contract's days out are brought in line. The amounts are put
// back untimed.
void BM_CoverageSaveOfReplannedPayments(benchmark::State& state)
{
    const QString contract = fiveYearContract();
    const int replanned = int(state.range(0));
    Db::Connection& conn = DBCalls::gConn();
    const auto restore = [&] {
        conn.execNative(
            QStringLiteral("UPDATE [contract schedule] SET Amount = 12.5 WHERE contractk = ?"),
            {contract});
    };
    qint64 payments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CoverageSchedule schedule;
        if (!schedule.load(contract)) {
            state.SkipWithError("the contract was not found");
            break;
        }
        payments = schedule.payments.size();
        if (replanned > 0) {
            const qsizetype first = std::max<qsizetype>(0, payments - replanned);
            CoverageCommands::findFirstPayment(schedule, schedule.payments.at(first).chargeon);
            QList<PendingPayment> plan = schedule.payments.mid(first);
            for (PendingPayment& payment : plan)
                payment.amount = Db::Currency::fromDouble(13);
            CoverageCommands::replacePayments(schedule, plan);
        }
        state.ResumeTiming();
        if (CoverageSave::trySave(schedule) != CoverageSave::Outcome::Saved)
            state.SkipWithError("the save was refused");
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
    state.counters["payments"] = double(payments);
}
BENCHMARK(BM_CoverageSaveOfReplannedPayments)
    ->Arg(0)
    ->Arg(52)
    ->Arg(261)
    ->Unit(benchmark::kMillisecond);

// The member rows of the contracts window for the busiest location in the school's first art,
// as its refill asks for them, every row read.
void BM_ContractsViewOfOneLocation(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school();
    const QString location = DBCalls::gConn()
                                 .scalarNative(QStringLiteral("SELECT dojang FROM Members GROUP BY "
                                                              "dojang ORDER BY COUNT(*) DESC "
                                                              "LIMIT 1"))
                                 .toString();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        const auto view = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from [Contracts View] where Dojang=? and (artk=? or artk is "
                           "null)"),
            {location, keys.arts.value(0)});
        for (; !view->eof(); view->moveNext()) {
            benchmark::DoNotOptimize(view->value(QStringLiteral("daysleft")));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ContractsViewOfOneLocation)->Unit(benchmark::kMillisecond);

// The requirement and contract rows under the members the contracts window shows expanded, as
// a refill brings them back: one history query per member, every row read. Arg: members.
void BM_ContractHistoryOfExpandedMembers(benchmark::State& state)
{
    school();
    QStringList members;
    const auto covered = DBCalls::gConn().openNative(
        QStringLiteral("SELECT memberk FROM [Contract Config Members] GROUP BY memberk ORDER BY "
                       "COUNT(*) DESC, memberk LIMIT ?"),
        {qint64(state.range(0))});
    for (; !covered->eof(); covered->moveNext())
        members << covered->value(0).toString();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& member : members) {
            const auto history = DBCalls::gConn().openRecordset(
                QStringLiteral("select * from [Contracts - Complete History] where memberk=? "
                               "order by contractconfigk, contractk"),
                {member});
            for (; !history->eof(); history->moveNext()) {
                benchmark::DoNotOptimize(history->value(QStringLiteral("daysleft")));
                ++rows;
            }
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ContractHistoryOfExpandedMembers)->Arg(50)->Unit(benchmark::kMillisecond);

// The contracts window of the busiest location in the school's first art: the refill of its
// member rows, and (arg 1) the refill that brings back 50 expanded members with their rows.
void BM_ContractsWindowRefill(benchmark::State& state)
{
    const LargeSchoolKeys& keys = school();
    Routines::setUser(keys.instructors.value(0));
    DataLinks::reloadlists();
    const QString location = DBCalls::gConn()
                                 .scalarNative(QStringLiteral("SELECT dojang FROM Members GROUP BY "
                                                              "dojang ORDER BY COUNT(*) DESC "
                                                              "LIMIT 1"))
                                 .toString();
    frmContracts window;
    window.setart(keys.arts.value(0));
    window.setdojang(location);
    if (window.selecteddojang() != location) {
        state.SkipWithError("the location is not offered");
        return;
    }
    Grid& grid = window.grid();
    int expanded = 0;
    if (state.range(0) == 1) {
        // The first 50 listed members that have requirements.
        for (int i = 0; i < grid.topRowCount() && expanded < 50; ++i) {
            const int row = grid.topRow(i);
            window.expandchild(row);
            if (grid.childCount(row) > 0)
                ++expanded;
            else
                grid.setExpanded(row, false);
        }
    }
    for (auto _ : state)
        window.repopulate();
    state.counters["members"] = double(grid.topRowCount());
    state.counters["expanded"] = double(expanded);
}
BENCHMARK(BM_ContractsWindowRefill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, [] {
        Attendance::registerMonthQueries();
        Grading::registerQueries();
        fiveYearContract();
        gradedEvent();
    });
}
