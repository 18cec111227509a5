// The end-of-day jobs: each runs when its stored day is not today, the open windows reload once
// after them, a job that fails waits a minute before it is tried again, and nothing runs while a
// transaction is open. The run goes slice by slice through the event loop, shows its progress
// once it has taken a second, and is never started twice.
#include "devices/ui/DayChange.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/SliceHold.h"
#include "core/ui/frmProgress.h"
#include "devices/ui/DayJobs.h"
#include "devices/ui/frmback.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Transaction.h"
#include "tests/lists/SliceTurns.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/SchoolFileChanges.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <future>
#include <memory>
#include <thread>

namespace {

// The event loop until the day's run has ended (a checkpoint between jobs ends on a thread of
// its own and says so through the loop).
void finish(DayChange& day)
{
    for (int turn = 0; turn < 1000 && day.running(); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(day.running());
}

// The event loop until the run's progress window shows.
void untilProgressShown(const DayChange& day)
{
    for (int turn = 0; turn < 1000 && !(day.progress() && day.progress()->isVisible()); ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A tick, then the run it started to its end.
void tickThrough(DayChange& day)
{
    day.tick();
    finish(day);
}

class DayChangeTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        m_saved = DBCalls::settings();
    }
    void TearDown() override
    {
        DBCalls::settings() = m_saved;
        TalvoraTest::TearDown();
    }

    static qint32 serial(const QDate& day) { return qint32(Db::toSerial(day)); }
    static qint32 today() { return serial(Clock::today()); }

    // Jobs that write what ran into the journal and, as the real ones do, store today.
    DayChange::Jobs recordingJobs()
    {
        return {DayChange::once([this] {
                    journal << "ratings";
                    DBCalls::settings().gLastRatings = today();
                }),
                DayChange::once([this] {
                    journal << "charges";
                    DBCalls::settings().gLastSchedPay = today();
                }),
                DayChange::once([this] { journal << "reload"; })};
    }

    QStringList journal;
    DBCalls::SettingsCache m_saved;
};

TEST_F(DayChangeTest, EachJobRunsWhenItsDayIsNotTodayThenTheWindowsReloadOnce)
{
    const qint32 now = today();
    const qint32 yesterday = now - 1;
    struct Case
    {
        qint32 lastRatings;
        qint32 lastSchedPay;
        QStringList ran;
    } cases[] = {
        {yesterday, yesterday, {"ratings", "charges", "reload"}},
        {yesterday, now, {"ratings", "reload"}},
        {now, yesterday, {"charges", "reload"}},
        {now, now, {}},
        {0, now + 3, {"ratings", "charges", "reload"}}, // never run; a clock set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ran.join(',').toStdString());
        journal.clear();
        DBCalls::settings().gLastRatings = c.lastRatings;
        DBCalls::settings().gLastSchedPay = c.lastSchedPay;
        DayChange day(recordingJobs());
        tickThrough(day);
        EXPECT_EQ(journal, c.ran);
        journal.clear();
        Clock::advance(1);
        tickThrough(day);
        EXPECT_TRUE(journal.isEmpty()) << "the next tick finds both done";
    }
}

TEST_F(DayChangeTest, TheJobsRunAgainJustAfterMidnight)
{
    Clock::setFixed(QDateTime(QDate(2024, 11, 15), QTime(23, 59, 59)));
    DBCalls::settings().gLastRatings = today();
    DBCalls::settings().gLastSchedPay = today();
    DayChange day(recordingJobs());
    tickThrough(day);
    EXPECT_TRUE(journal.isEmpty());
    Clock::advance(1);
    tickThrough(day);
    EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
    EXPECT_EQ(DBCalls::settings().gLastRatings, serial(QDate(2024, 11, 16)));
}

// The background window sleeps until the moment the day's run says: nothing done today is due
// now, whatever holds it back; otherwise the next midnight, or a retry's minute.
TEST_F(DayChangeTest, TheNextTickIsDueNowForWorkOfTodayAtMidnightOrAtTheRetry)
{
    const QDateTime evening(QDate(2024, 11, 15), QTime(21, 40, 12));
    const QDateTime midnight(QDate(2024, 11, 16), QTime(0, 0));
    Clock::setFixed(evening);
    const qint32 now = today();
    struct Case
    {
        const char* what;
        qint32 lastRatings;
        qint32 lastSchedPay;
        bool ratingsJob;
        bool transaction;
        QDateTime due;
    } cases[] = {
        {"both done today", now, now, true, false, midnight},
        {"the ratings of yesterday", now - 1, now, true, false, evening},
        {"the charges never run", now, 0, true, false, evening},
        {"a stored day ahead of the clock", now + 3, now, true, false, evening},
        {"no ratings job", now - 1, now, false, false, midnight},
        {"a save's transaction open", now, now, true, true, evening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBCalls::settings().gLastRatings = c.lastRatings;
        DBCalls::settings().gLastSchedPay = c.lastSchedPay;
        DayChange::Jobs jobs = recordingJobs();
        if (!c.ratingsJob)
            jobs.updateRatings = {};
        DayChange day(jobs);
        if (c.transaction) {
            Db::Transaction open(db());
            EXPECT_EQ(day.nextTickDue(), c.due);
        } else {
            EXPECT_EQ(day.nextTickDue(), c.due);
        }
    }

    // At the moment given the tick finds its work, and not a second before.
    DBCalls::settings().gLastRatings = now;
    DBCalls::settings().gLastSchedPay = now;
    DayChange day(recordingJobs());
    Clock::setFixed(midnight.addSecs(-1));
    tickThrough(day);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(day.nextTickDue(), midnight);
    Clock::setFixed(day.nextTickDue());
    day.tick();
    ASSERT_TRUE(day.running());
    EXPECT_EQ(day.nextTickDue(), midnight) << "a run going on wants its ticks";
    finish(day);
    EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
    EXPECT_EQ(day.nextTickDue(), midnight.addDays(1));

    // A run that fell behind is due again at its retry.
    journal.clear();
    DBCalls::settings().gLastRatings = today() - 1;
    DayChange::Jobs failing = recordingJobs();
    failing.updateRatings = DayChange::once([this] { journal << "ratings"; });
    DayChange behind(failing);
    tickThrough(behind);
    const QDateTime retry = midnight.addSecs(DayChange::RetrySeconds);
    EXPECT_EQ(behind.nextTickDue(), retry);
    journal.clear();
    Clock::setFixed(retry.addSecs(-1));
    tickThrough(behind);
    EXPECT_TRUE(journal.isEmpty());
    Clock::setFixed(retry);
    tickThrough(behind);
    EXPECT_EQ(journal, QStringList({"ratings", "reload"}));
}

TEST_F(DayChangeTest, AFailingJobIsLoggedAndTriedAgainAMinuteLaterNotOnTheNextTick)
{
    // A job that raises, and one that ends without storing its day (a run that failed and
    // said so itself).
    struct Case
    {
        const char* name;
        bool raises;
    } cases[] = {{"raising", true}, {"not storing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::install();
        Log::reopen();
        const auto loggedFailures = [] {
            QFile file(Log::filePath());
            return file.open(QIODevice::ReadOnly)
                       ? file.readAll().count("The art Karate could not be read.")
                       : 0;
        };
        const qsizetype before = loggedFailures();
        journal.clear();
        DBCalls::settings().gLastRatings = today() - 1;
        DBCalls::settings().gLastSchedPay = today() - 1;
        DayChange::Jobs jobs = recordingJobs();
        bool failing = true;
        jobs.updateRatings = DayChange::once([&] {
            journal << "ratings";
            if (failing) {
                if (c.raises)
                    throw talvora::Error("The art Karate could not be read.");
                return;
            }
            DBCalls::settings().gLastRatings = today();
        });
        DayChange day(jobs);
        tickThrough(day);
        const qsizetype logged = loggedFailures() - before;
        Log::uninstall();
        EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
        EXPECT_EQ(logged, c.raises ? 1 : 0);
        EXPECT_TRUE(dialogs().messages().isEmpty()) << "never shown";

        journal.clear();
        for (int second = 1; second < DayChange::RetrySeconds; ++second) {
            Clock::advance(1);
            tickThrough(day);
        }
        EXPECT_TRUE(journal.isEmpty()) << "not every second";
        failing = false;
        Clock::advance(1);
        tickThrough(day);
        EXPECT_EQ(journal, QStringList({"ratings", "reload"})) << "only the one behind";
        journal.clear();
        Clock::advance(1);
        tickThrough(day);
        EXPECT_TRUE(journal.isEmpty());
    }
}

TEST_F(DayChangeTest, WhileATransactionIsOpenTheTickWaitsForTheNext)
{
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today();
    DayChange day(recordingJobs());
    {
        Db::Transaction open(db());
        day.tick();
        EXPECT_FALSE(day.running());
    }
    tickThrough(day);
    EXPECT_EQ(journal, QStringList({"ratings", "reload"}));

    // A save that opens its transaction while the run goes holds the run's next slice until a
    // tick finds the transaction ended.
    journal.clear();
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today() - 1;
    day.tick();
    QCoreApplication::processEvents(); // the ratings
    {
        Db::Transaction save(db());
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(journal, QStringList({"ratings"}));
        day.tick();
        QCoreApplication::processEvents();
        EXPECT_EQ(journal, QStringList({"ratings"}));
        save.commit();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(journal, QStringList({"ratings"})) << "the next tick goes on";
    tickThrough(day);
    EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
}

TEST_F(DayChangeTest, AJobThatLetsTimersRunIsNotStartedTwice)
{
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today();
    DayChange::Jobs jobs = recordingJobs();
    DayChange* running = nullptr;
    jobs.updateRatings = DayChange::once([&] {
        journal << "ratings";
        running->tick(); // a progress display lets the next tick in
        DBCalls::settings().gLastRatings = today();
    });
    DayChange day(jobs);
    running = &day;
    tickThrough(day);
    EXPECT_EQ(journal, QStringList({"ratings", "reload"}));
}

// Slices that each take their time on the clock, noting what the progress window showed before
// each ("-" when none).
class TimedSlices : public DayJob
{
public:
    TimedSlices(int slices, int msEach, const DayChange* const& day, QStringList& seen)
        : m_slices(slices), m_msEach(msEach), m_day(day), m_seen(seen)
    {}
    bool done() const override { return m_next >= m_slices; }
    void next() override
    {
        const frmProgress* window = m_day->progress();
        m_seen << (window && window->isVisible()
                       ? QStringLiteral("%1: %2 %3/%4")
                             .arg(window->windowTitle(), window->lblmsg()->text())
                             .arg(window->pb()->value())
                             .arg(window->pb()->maximum())
                       : QStringLiteral("-"));
        ++m_next;
        Clock::setFixed(Clock::now().addMSecs(m_msEach));
    }
    QString title() const override { return QStringLiteral("Counting"); }
    QString message() const override { return QStringLiteral("Slice %1").arg(m_next + 1); }
    int step() const override { return m_next; }
    int steps() const override { return m_slices; }

private:
    int m_slices;
    int m_msEach;
    const DayChange* const& m_day;
    QStringList& m_seen;
    int m_next = 0;
};

TEST_F(DayChangeTest, ItsProgressShowsOnceTheRunHasTakenASecondAndGoesWithTheRun)
{
    struct Case
    {
        int slices;
        int msEach;
        QStringList seen;
    } cases[] = {
        {4, 400, {"-", "-", "-", "Counting: Slice 4 3/4"}},
        {2, 450, {"-", "-"}},
        {3, 1000, {"-", "Counting: Slice 2 1/3", "Counting: Slice 3 2/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slices * c.msEach);
        QStringList seen;
        const DayChange* running = nullptr;
        DayChange::Jobs jobs = recordingJobs();
        jobs.updateRatings = [&] {
            return std::make_unique<TimedSlices>(c.slices, c.msEach, running, seen);
        };
        DBCalls::settings().gLastRatings = today() - 1;
        DBCalls::settings().gLastSchedPay = today();
        DayChange day(jobs);
        running = &day;
        tickThrough(day);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(day.progress(), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<frmProgress*>(w)) << "the window goes with the run";
    }
}

TEST_F(DayChangeTest, TicksWhileTheRunGoesNeitherStartItAgainNorRunAJobTwice)
{
    QStringList seen;
    const DayChange* running = nullptr;
    DayChange::Jobs jobs = recordingJobs();
    jobs.updateRatings = [&] {
        journal << "ratings";
        return std::make_unique<TimedSlices>(5, 300, running, seen);
    };
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today() - 1;
    DayChange day(jobs);
    running = &day;
    day.tick();
    for (int turn = 0; turn < 1000 && day.running(); ++turn) {
        Clock::advance(1); // the background window's second
        day.tick();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(day.running());
    EXPECT_EQ(seen.size(), 5);
    EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
    // The day's jobs done, a tick later starts nothing.
    journal.clear();
    tickThrough(day);
    EXPECT_TRUE(journal.isEmpty());
}

// Work left going on a thread of its own by its one slice, until the test lets it end; the slice
// takes two seconds on the clock, so the progress is due at once.
class WorkApart : public DayJob
{
public:
    // Without a context its word goes through one of its own, which goes with it. `ending`,
    // when given, is called as the job goes, before it waits for its thread.
    WorkApart(std::shared_future<void> release, int& slices, QObject* context,
              std::function<void()> ending = {})
        : m_release(std::move(release)), m_slices(slices),
          m_ownContext(context ? nullptr : std::make_unique<QObject>()),
          m_context(context ? context : m_ownContext.get()), m_ending(std::move(ending))
    {}
    ~WorkApart() override
    {
        if (m_ending)
            m_ending();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool done() const override { return m_ended; }
    void next() override
    {
        if (m_slices++ > 0)
            return;
        Clock::setFixed(Clock::now().addSecs(2));
        m_thread = std::thread([this] {
            m_release.wait();
            QMetaObject::invokeMethod(
                m_context,
                [this] {
                    m_ended = true;
                    wake();
                },
                Qt::QueuedConnection);
        });
    }
    bool waiting() const override { return m_thread.joinable() && !m_ended; }
    QString title() const override { return QStringLiteral("Apart"); }

private:
    std::shared_future<void> m_release;
    int& m_slices;
    std::unique_ptr<QObject> m_ownContext;
    QObject* m_context;
    std::function<void()> m_ending;
    std::thread m_thread;
    bool m_ended = false;
};

TEST_F(DayChangeTest, AJobWaitingOnWorkApartGetsNoSliceUntilItWakesAndShowsItsProgress)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    int slices = 0;
    QObject context;
    DayChange::Jobs jobs = recordingJobs();
    jobs.postDueCharges = [&] {
        journal << "charges";
        return std::make_unique<WorkApart>(released, slices, &context);
    };
    DBCalls::settings().gLastRatings = today();
    DBCalls::settings().gLastSchedPay = today() - 1;
    DayChange day(jobs);
    day.tick();
    untilProgressShown(day);
    ASSERT_TRUE(day.progress());
    EXPECT_EQ(day.progress()->windowTitle(), "Apart");
    // No slice while it waits: a second one would start the work again.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(slices, 1);
    EXPECT_TRUE(day.running());

    release.set_value();
    finish(day);
    EXPECT_EQ(slices, 1);
    EXPECT_EQ(journal, QStringList({"charges", "reload"}));
    EXPECT_EQ(day.progress(), nullptr);
}

// The progress window is the run's: the closing road, and the deferred deletes after it, leave it
// to the run, whose job is let go only afterwards; it goes once, with the run.
TEST_F(DayChangeTest, TheClosingRoadLeavesTheRunsProgressWindowToTheRun)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    int slices = 0;
    DayChange day(recordingJobs());
    day.jobs.postDueCharges = [&] {
        return std::make_unique<WorkApart>(released, slices, nullptr);
    };
    DBCalls::settings().gLastRatings = today();
    DBCalls::settings().gLastSchedPay = today() - 1;
    day.tick();
    untilProgressShown(day);
    ASSERT_TRUE(day.progress());
    const QPointer<frmProgress> progress = day.progress();
    int destroyed = 0;
    QObject::connect(progress, &QObject::destroyed, [&destroyed] { ++destroyed; });
    const QPointer<QWidget> roads = new QWidget; // a window the closing road owns

    EXPECT_TRUE(Routines::closeall(false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(roads.isNull());
    // Deleted by the closing road, the run would delete it again as it ends.
    ASSERT_EQ(destroyed, 0);
    EXPECT_EQ(day.progress(), progress);

    release.set_value();
    finish(day);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(progress.isNull());
}

// A member list that reloads in slices, and one that refills in one go: each writes what it did
// into the journal, the first with the events the loop ran since its last slice.
class SlicedListStandIn : public QWidget,
                          public KindStandIn<MemberListWindow>,
                          public RepopulatingList,
                          public SlicedReload
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList SlicedReload)
public:
    SlicedListStandIn(QStringList& journal, int slices) : m_journal(journal), m_slices(slices)
    {
        WindowKinds::mark(this, MemberListKind);
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { ++m_timed; });
    }
    void repopulate() override { m_journal << "refill"; }
    void startReload() override
    {
        m_journal << "start";
        m_left = m_slices;
    }
    bool reloadSlice() override
    {
        m_journal << QStringLiteral("slice (%1 between)").arg(m_between);
        m_between = 0;
        QTimer::singleShot(0, this, [this] { ++m_between; });
        timedBefore << m_timed;
        m_timed = 0;
        m_timer.start();
        return --m_left <= 0;
    }

    // Per slice, how often the window's timer, started by the slice before and due at once,
    // fired before it.
    QList<int> timedBefore;

private:
    QStringList& m_journal;
    int m_slices;
    int m_left = 0;
    int m_between = 0;
    QTimer m_timer;
    int m_timed = 0;
};

class PlainListStandIn : public QWidget,
                         public KindStandIn<MemberListWindow>,
                         public RepopulatingList
{
    Q_OBJECT
    Q_INTERFACES(RepopulatingList)
public:
    explicit PlainListStandIn(QStringList& journal) : m_journal(journal)
    {
        WindowKinds::mark(this, MemberListKind);
    }
    void repopulate() override { m_journal << "plain refill"; }

private:
    QStringList& m_journal;
};

TEST_F(DayChangeTest, TheWindowsReloadOneAfterAnotherASlicedListASliceAtATime)
{
    SlicedListStandIn sliced(journal, 3);
    PlainListStandIn plain(journal);
    DayChange::Jobs jobs = recordingJobs();
    jobs.reloadAll = DayJobs::standard().reloadAll;
    DayChange day(jobs);
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today();
    tickThrough(day);
    // The two lists come in the order they were loaded, which neither of these has.
    EXPECT_EQ(journal.removeAll(QStringLiteral("plain refill")), 1);
    EXPECT_EQ(journal, QStringList({"ratings", "start", "slice (0 between)", "slice (1 between)",
                                    "slice (1 between)"}));
    // The window's timer, due at once, fires before the next slice: the slices leave the
    // windows' own events (their timers and paints) a turn, so no wait is made of two.
    EXPECT_EQ(sliced.timedBefore, QList<int>({0, 1, 1}));
}

// A window just shown is drawn before the run's next slice: while it holds the slices (here one
// never drawn, so that the turns cannot outrun its paint) none runs, and the run goes on once it
// has gone.
TEST_F(DayChangeTest, NoSliceRunsWhileAWindowJustShownAwaitsItsFirstPaint)
{
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today();
    DayChange day(recordingJobs());
    day.tick();
    auto window = std::make_unique<QWidget>();
    SliceHold::untilPainted(window.get());
    SliceTurns::turns(5);
    EXPECT_TRUE(journal.isEmpty()) << "held";
    EXPECT_TRUE(day.running());
    window.reset();
    finish(day);
    EXPECT_EQ(journal, QStringList({"ratings", "reload"}));
}

// A main window, so that the closing check lets the program go on.
class MainListStandIn : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    MainListStandIn() { WindowKinds::mark(this, MemberListKind); }
};

class DayChangeSchoolTest : public SchemaTest
{
};

TEST_F(DayChangeSchoolTest, TheBackgroundWindowsTickRecalculatesAndChargesOnTheDaysFirstLogin)
{
    db();
    MainListStandIn list;
    DBCalls::settings().gLastRatings = qint32(Db::toSerial(Clock::today())) - 2;
    DBCalls::settings().gLastSchedPay = qint32(Db::toSerial(Clock::today())) - 2;
    frmback back;
    back.endapp_Timer();
    finish(back.dayChangeJobs);
    const auto today = qint32(Db::toSerial(Clock::today()));
    EXPECT_EQ(DBCalls::settings().gLastRatings, today);
    EXPECT_EQ(DBCalls::settings().gLastSchedPay, today);
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Last Ratings"), QString()).toInt(), today);
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Last Sched Pay"), QString()).toInt(), today);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// A job that never ends, a slice at a time on the windows' thread; it says when it goes.
class EndlessSlices : public DayJob
{
public:
    explicit EndlessSlices(std::function<void()> ending) : m_ending(std::move(ending)) {}
    ~EndlessSlices() override { m_ending(); }
    bool done() const override { return false; }
    void next() override
    {
        if (m_slices++ == 0)
            Clock::setFixed(Clock::now().addSecs(2));
    }
    QString title() const override { return QStringLiteral("Endless"); }

private:
    std::function<void()> m_ending;
    int m_slices = 0;
};

// The background window owns the day's run: closed by the closing road, it ends the run (a job
// on a thread is waited for, a slice due is dropped) while the school's file is still open; the
// run's window goes once, and the program ends.
TEST_F(DayChangeSchoolTest, TheBackgroundWindowsCloseEndsItsRunBeforeTheFileCloses)
{
    db();
    for (const bool onThread : {true, false}) {
        SCOPED_TRACE(onThread ? "a job held on its thread" : "a job's slice due");
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        int slices = 0;
        bool fileOpenAtTheEnd = false;
        const auto ending = [&] {
            fileOpenAtTheEnd = DBCalls::gConn().isOpen();
            if (onThread)
                release.set_value();
        };
        QPointer<frmback> back = new frmback;
        back->dayChangeJobs.jobs.updateRatings = nullptr;
        back->dayChangeJobs.jobs.postDueCharges = [&]() -> std::unique_ptr<DayJob> {
            if (onThread)
                return std::make_unique<WorkApart>(released, slices, nullptr, ending);
            return std::make_unique<EndlessSlices>(ending);
        };
        DBCalls::settings().gLastSchedPay = qint32(Db::toSerial(Clock::today())) - 1;
        DayChange& day = back->dayChangeJobs;
        day.tick();
        untilProgressShown(day);
        ASSERT_TRUE(day.progress());
        int destroyed = 0;
        QObject::connect(day.progress(), &QObject::destroyed, [&destroyed] { ++destroyed; });
        new MainListStandIn;

        QTimer::singleShot(0, qApp, [] { Routines::closeall(false); });
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        stuck.start(30000);
        EXPECT_EQ(Routines::exec(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What the program's end left queued dies with a program, not with a test.
        QEventLoop drain;
        QTimer::singleShot(0, &drain, &QEventLoop::quit);
        drain.exec();

        EXPECT_TRUE(fileOpenAtTheEnd);
        EXPECT_EQ(destroyed, 1);
        EXPECT_TRUE(back.isNull());
        EXPECT_TRUE(Routines::loadedForms().isEmpty());
        newSession(QString());
    }
}

// A school's copy put at the path while the day's run goes (staff restoring a backup): the
// checkpoint after a job neither writes it nor makes journals beside it.
TEST_F(DayChangeSchoolTest, AFilePutAtThePathDuringTheRunIsLeftAsItWasPut)
{
    const QString path = db().path();
    const QString copy = homeFile(QStringLiteral("restored.kvd"));
    ASSERT_TRUE(QFile::copy(templatePath(), copy));
    outsideSql(copy, QStringLiteral("pragma journal_mode=delete"));
    QByteArray putThere;
    DBCalls::settings().gLastRatings = qint32(Db::toSerial(Clock::today())) - 1;
    DBCalls::settings().gLastSchedPay = qint32(Db::toSerial(Clock::today()));
    DayChange day({DayChange::once([&] {
                       QFile::remove(path + QStringLiteral("-wal"));
                       QFile::remove(path + QStringLiteral("-shm"));
                       renameOver(copy, path);
                       QFile file(path);
                       ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                       putThere = file.readAll();
                       DBCalls::settings().gLastRatings = qint32(Db::toSerial(Clock::today()));
                   }),
                   nullptr, nullptr});
    tickThrough(day);
    ASSERT_FALSE(putThere.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), putThere);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
}

} // namespace

#include "DayChangeTest.moc"
