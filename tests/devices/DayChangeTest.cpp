// The end-of-day jobs: each runs when its stored day is not today, the open windows reload once
// after them, a job that fails waits a minute before it is tried again, and nothing runs while a
// transaction is open.
#include "devices/ui/DayChange.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "devices/ui/frmback.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Transaction.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/SchemaTest.h"

#include <QFile>

namespace {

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
        return {[this] {
                    journal << "ratings";
                    DBCalls::settings().gLastRatings = today();
                },
                [this] {
                    journal << "charges";
                    DBCalls::settings().gLastSchedPay = today();
                },
                [this] { journal << "reload"; }};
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
        day.tick();
        EXPECT_EQ(journal, c.ran);
        journal.clear();
        Clock::advance(1);
        day.tick();
        EXPECT_TRUE(journal.isEmpty()) << "the next tick finds both done";
    }
}

TEST_F(DayChangeTest, TheJobsRunAgainJustAfterMidnight)
{
    Clock::setFixed(QDateTime(QDate(2024, 11, 15), QTime(23, 59, 59)));
    DBCalls::settings().gLastRatings = today();
    DBCalls::settings().gLastSchedPay = today();
    DayChange day(recordingJobs());
    day.tick();
    EXPECT_TRUE(journal.isEmpty());
    Clock::advance(1);
    day.tick();
    EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
    EXPECT_EQ(DBCalls::settings().gLastRatings, serial(QDate(2024, 11, 16)));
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
        jobs.updateRatings = [&] {
            journal << "ratings";
            if (failing) {
                if (c.raises)
                    throw talvora::Error("The art Karate could not be read.");
                return;
            }
            DBCalls::settings().gLastRatings = today();
        };
        DayChange day(jobs);
        day.tick();
        const qsizetype logged = loggedFailures() - before;
        Log::uninstall();
        EXPECT_EQ(journal, QStringList({"ratings", "charges", "reload"}));
        EXPECT_EQ(logged, c.raises ? 1 : 0);
        EXPECT_TRUE(dialogs().messages().isEmpty()) << "never shown";

        journal.clear();
        for (int second = 1; second < DayChange::RetrySeconds; ++second) {
            Clock::advance(1);
            day.tick();
        }
        EXPECT_TRUE(journal.isEmpty()) << "not every second";
        failing = false;
        Clock::advance(1);
        day.tick();
        EXPECT_EQ(journal, QStringList({"ratings", "reload"})) << "only the one behind";
        journal.clear();
        Clock::advance(1);
        day.tick();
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
        EXPECT_TRUE(journal.isEmpty());
    }
    day.tick();
    EXPECT_EQ(journal, QStringList({"ratings", "reload"}));
}

TEST_F(DayChangeTest, AJobThatLetsTimersRunIsNotStartedTwice)
{
    DBCalls::settings().gLastRatings = today() - 1;
    DBCalls::settings().gLastSchedPay = today();
    DayChange::Jobs jobs = recordingJobs();
    DayChange* running = nullptr;
    jobs.updateRatings = [&] {
        journal << "ratings";
        running->tick(); // a progress display lets the next tick in
        DBCalls::settings().gLastRatings = today();
    };
    DayChange day(jobs);
    running = &day;
    day.tick();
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
    const auto today = qint32(Db::toSerial(Clock::today()));
    EXPECT_EQ(DBCalls::settings().gLastRatings, today);
    EXPECT_EQ(DBCalls::settings().gLastSchedPay, today);
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Last Ratings"), QString()).toInt(), today);
    EXPECT_EQ(DBCalls::getsysvar(QStringLiteral("Last Sched Pay"), QString()).toInt(), today);
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

} // namespace

#include "DayChangeTest.moc"
