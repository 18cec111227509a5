// The hidden background window: a second copy of the program hands over to it and ends, the
// first copy's window comes forward, its closing check ends a program with no main window, and
// the check that ends the program runs no job of the day after its database closed, and
// a timer that fails is shown once, logged once and the program goes on.
#include "core/BackgroundCheck.h"
#include "core/DBCalls.h"
#include "core/Log.h"
#include "core/SingleInstance.h"
#include "core/WholeFileCheck.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/SliceHold.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/UnsavedWork.h"
#include "devices/ui/frmback.h"
#include "lists/DragSource.h"
#include "lists/ui/SliceRunner.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "tests/lists/SliceTurns.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <future>
#include <memory>

// A main window: while one is open, the program goes on.
class MemberBrowserStandIn : public QWidget, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    MemberBrowserStandIn() { WindowKinds::mark(this, MemberListKind); }
};

// What a test of the background window leaves: no window, hook or lock of the program.
void endTheProgram()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    StartupHooks::reset();
    mMain::releaseInstance();
}

class BackgroundWindowTest : public TalvoraTest
{
protected:
    void TearDown() override
    {
        endTheProgram();
        TalvoraTest::TearDown();
    }

    // Starts the program as a second copy would start; its exit code, or -1 when it hangs.
    int runSecondCopy(const QStringList& args, qint64* elapsedMs, QByteArray* errors = nullptr,
                      const QByteArray& handoverWaitMs = {})
    {
        QProcess copy;
        copy.setProgram(QStringLiteral(TALVORA_EXE));
        copy.setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALVORA_HOME", homeFile("second"));
        if (!handoverWaitMs.isEmpty())
            env.insert("TALVORA_HANDOVER_WAIT_MS", QString::fromLatin1(handoverWaitMs));
        copy.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        copy.start();
        // The first copy must keep answering while the second one talks to it.
        if (!QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, 10000)) {
            copy.kill();
            copy.waitForFinished();
            return -1;
        }
        *elapsedMs = clock.elapsed();
        if (errors)
            *errors = copy.readAllStandardError();
        return copy.exitCode();
    }
};

TEST_F(BackgroundWindowTest, ASecondCopyHandsOverAndTheFirstComesForward)
{
    ASSERT_TRUE(mMain::firstinstance(mMain::mutexName()));
    frmback back;
    ASSERT_TRUE(back.isListening());
    MemberBrowserStandIn list;
    list.show();
    list.showMinimized();

    qint64 ms = 0;
    EXPECT_EQ(runSecondCopy({}, &ms), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isMinimized(); }, 3000));
    // It opened no database of its own.
    EXPECT_FALSE(QFile::exists(homeFile("second/data.kvd")));
}

TEST_F(BackgroundWindowTest, ASecondCopyThatCannotHandOverSaysWhyAndFails)
{
    // The lock is held by a copy that never listens (no window yet, or hung): the second copy
    // waits its time (five seconds, here shortened), says why on standard error and ends as
    // failed.
    ASSERT_TRUE(mMain::firstinstance(mMain::mutexName()));
    qint64 ms = 0;
    QByteArray errors;
    EXPECT_EQ(runSecondCopy({"/some/file.kve"}, &ms, &errors, "500"), 1);
    EXPECT_GE(ms, 500);
    EXPECT_TRUE(errors.contains("has shown no window within 0.5 seconds")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(homeFile("second/data.kvd")));
}

TEST_F(BackgroundWindowTest, TwoCopiesStartedTogetherLeaveExactlyOneRunning)
{
    // The second round starts over the lock the killed winner of the first left behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString home = homeFile(QStringLiteral("race%1").arg(round));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TALVORA_HOME", home);
        env.insert("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
        QProcess copies[2];
        for (QProcess& copy : copies) {
            copy.setProgram(QStringLiteral(TALVORA_EXE));
            copy.setProcessEnvironment(env);
        }
        for (QProcess& copy : copies)
            copy.start();
        const auto ended = [&](int i) { return copies[i].state() == QProcess::NotRunning; };
        // One ends at once; the other opens its database and waits in the first-run wizard.
        const bool settled = QTest::qWaitFor(
            [&] { return (ended(0) || ended(1)) && QFile::exists(home + "/data.kvd"); }, 10000);
        EXPECT_TRUE(settled);
        EXPECT_NE(ended(0), ended(1)) << "both copies " << (ended(0) ? "ended" : "run");
        for (QProcess& copy : copies) {
            if (copy.state() != QProcess::NotRunning) {
                copy.kill();
                copy.waitForFinished();
            } else {
                EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(copy.exitCode(), 0);
            }
        }
    }
}

TEST_F(BackgroundWindowTest, TheClosingCheckEndsAProgramWithNoMainWindow)
{
    bool closed = false;
    StartupHooks::hooks().closehelp = [&] { closed = true; };
    auto* back = new frmback;
    auto* list = new MemberBrowserStandIn;
    back->startTimers();
    EXPECT_TRUE(back->endapp()->isActive());
    EXPECT_EQ(back->endapp()->interval(), 1000);
    back->endapp_Timer();
    EXPECT_FALSE(closed) << "a main window is still open";
    delete list;
    back->endapp_Timer();
    EXPECT_TRUE(closed);
}

// A record window with changes, kept by its question (Cancel) when the last main window has gone:
// the program goes on with it, asking nothing more; once it goes too, the check looks again and
// ends the program.
TEST_F(BackgroundWindowTest, AWindowKeptUnderItsQuestionEndsTheProgramWhenItGoes)
{
    class KeptRecord : public QWidget, public UnsavedWork
    {
    public:
        int asked = 0;
        bool mayclose() override
        {
            ++asked;
            return false;
        }
        bool unsavedChanges() const override { return true; }
    };
    bool closed = false;
    StartupHooks::hooks().closehelp = [&] { closed = true; };
    auto* back = new frmback;
    auto* list = new MemberBrowserStandIn;
    auto* record = new KeptRecord;
    back->startTimers();
    back->endapp_Timer();

    ASSERT_TRUE(Routines::unloadForm(list)); // its close box
    ASSERT_TRUE(back->endapp()->isActive());
    back->endapp_Timer();
    EXPECT_EQ(record->asked, 1);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(back->endapp()->isActive()) << "not asked again every second";

    // Its own close box, No to its question.
    Routines::markUnloaded(record);
    record->deleteLater();
    ASSERT_TRUE(back->endapp()->isActive()) << "the check looks again";
    back->endapp_Timer();
    EXPECT_TRUE(closed);
    EXPECT_EQ(record->asked, 1);
}

// On a school's database: closing the database forgets the days the jobs last ran.
class BackgroundDayTest : public SchemaTest
{
protected:
    void TearDown() override
    {
        endTheProgram();
        SchemaTest::TearDown();
    }
    // The day's two jobs, each noting in `ran` that it ran and marking itself done for today.
    static void giveTodaysJobs(frmback& back, QStringList& ran)
    {
        back.dayChangeJobs.jobs = {DayChange::once([&ran] {
                                       ran << QStringLiteral("ratings");
                                       DBCalls::settings().gLastRatings =
                                           qint32(Db::toSerial(Clock::today()));
                                   }),
                                   DayChange::once([&ran] {
                                       ran << QStringLiteral("charges");
                                       DBCalls::settings().gLastSchedPay =
                                           qint32(Db::toSerial(Clock::today()));
                                   }),
                                   {}};
    }
};

TEST_F(BackgroundDayTest, TheCheckThatEndsTheProgramRunsNoJobOfTheDayAfterTheDatabaseCloses)
{
    QStringList ran;
    auto* back = new frmback;
    giveTodaysJobs(*back, ran);
    auto* list = new MemberBrowserStandIn;
    DBCalls::settings().gLastRatings = 0;
    DBCalls::settings().gLastSchedPay = 0;
    back->endapp_Timer();
    while (back->dayChangeJobs.running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(ran, QStringList({QStringLiteral("ratings"), QStringLiteral("charges")}))
        << "a running program does the day's jobs";

    // The program ends between the slices of the next day's run: what is left is dropped.
    ran.clear();
    Clock::advance(24 * 3600);
    back->endapp_Timer();
    QCoreApplication::processEvents(); // the ratings
    EXPECT_EQ(ran, QStringList({QStringLiteral("ratings")}));
    ASSERT_TRUE(back->dayChangeJobs.running());

    ran.clear();
    delete list;
    back->endapp_Timer();
    EXPECT_FALSE(DBCalls::gConn().isOpen()) << "the last main window gone ends the program";
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty()) << "neither while the windows closed nor after";
}

// The start's check of the whole file still reading: the day's run and the scheduled class
// reports go ahead all the same, as the desk's saves do.
TEST_F(BackgroundDayTest, TheDaysRunAndTheReportsGoAheadWhileTheCheckReads)
{
    std::promise<QString> decided;
    const std::shared_future<QString> told = decided.get_future().share();
    WholeFileCheck::start(DBCalls::gConn().path(), [told](Db::Connection&) { return told.get(); });
    const auto letTheCheckEnd = qScopeGuard([&] {
        decided.set_value(QString());
        WholeFileCheck::check()->waitUntilEnded();
        WholeFileCheck::end();
    });
    QStringList ran;
    auto* back = new frmback;
    giveTodaysJobs(*back, ran);
    back->setReportsJob([&] { ran << QStringLiteral("reports"); });
    new MemberBrowserStandIn;
    DBCalls::settings().gLastRatings = 0;
    DBCalls::settings().gLastSchedPay = 0;
    back->endapp_Timer();
    while (back->dayChangeJobs.running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    back->tmrReports_Timer();
    EXPECT_TRUE(WholeFileCheck::check()->isRunning());
    EXPECT_EQ(ran, QStringList({QStringLiteral("ratings"), QStringLiteral("charges"),
                                QStringLiteral("reports")}));
}

// Idle, the background window keeps no timer that ticks: it waits for the day's alarm, set for
// midnight, and for the going of a main window, after which the closing check looks within its
// second.
TEST_F(BackgroundDayTest, IdleItWaitsForMidnightsAlarmAndForAMainWindowToGo)
{
    const QDateTime evening(QDate(2024, 11, 15), QTime(23, 59, 30));
    Clock::setFixed(evening);
    QStringList ran;
    auto* back = new frmback;
    giveTodaysJobs(*back, ran);
    auto* list = new MemberBrowserStandIn;
    DBCalls::settings().gLastRatings = qint32(Db::toSerial(evening.date()));
    DBCalls::settings().gLastSchedPay = qint32(Db::toSerial(evening.date()));
    const auto fromNow = [&] {
        return QDateTime::currentDateTime().msecsTo(back->dayAlarm()->moment());
    };
    back->startTimers();
    back->endapp_Timer();
    EXPECT_FALSE(back->endapp()->isActive()) << "nothing to look at every second";
    ASSERT_TRUE(back->dayAlarm()->isSet());
    EXPECT_NEAR(fromNow(), 30000, 2000) << "midnight by the program's clock";
    EXPECT_TRUE(ran.isEmpty());

    // The alarm rings at midnight: the day's run starts and ticks while it goes.
    Clock::setFixed(QDateTime(QDate(2024, 11, 16), QTime(0, 0)));
    emit back->dayAlarm()->rang();
    ASSERT_TRUE(back->dayChangeJobs.running());
    EXPECT_TRUE(back->endapp()->isActive());
    while (back->dayChangeJobs.running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(ran, QStringList({QStringLiteral("ratings"), QStringLiteral("charges")}));
    back->endapp_Timer();
    EXPECT_FALSE(back->endapp()->isActive());
    ASSERT_TRUE(back->dayAlarm()->isSet());
    EXPECT_NEAR(fromNow(), frmback::DayAlarmLongestMs, 2000) << "a day ahead, set an hour on";

    // The last main window goes: the check looks a second on and ends the program.
    delete list;
    EXPECT_TRUE(back->endapp()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([] { return !DBCalls::gConn().isOpen(); }, 5000))
        << "the last main window gone ends the program";
}

TEST_F(BackgroundWindowTest, TheTipOfTheDayLaunchesOnceOverTheMainWindow)
{
    frmback back;
    QList<QWidget*> launchedOver;
    back.launchTips = [&](QWidget* over) { launchedOver << over; };
    back.timertips()->start();
    back.timertips_Timer();
    // No main window yet: nothing to show it over.
    EXPECT_TRUE(launchedOver.isEmpty());
    EXPECT_FALSE(back.timertips()->isActive());

    MemberBrowserStandIn list;
    Routines::setMainWindow(&list);
    back.timertips()->start();
    back.timertips_Timer();
    Routines::setMainWindow(nullptr);
    EXPECT_EQ(launchedOver, QList<QWidget*>{&list});
    EXPECT_FALSE(back.timertips()->isActive());
}

// A main window whose list the start is still filling a slice at a time.
class SlicedBrowserStandIn : public MemberBrowserStandIn, public SlicedReload
{
    Q_OBJECT
    Q_INTERFACES(SlicedReload)
public:
    void startReload() override {}
    bool reloadSlice() override { return ++slices >= 3; }
    int slices = 0;
};

// The tip's time coming while the start's lists are still read in slices: the tip waits for the
// last slice, so that its making adds no wait to one; then it comes over the main window.
TEST_F(BackgroundWindowTest, TheTipOfTheDayWaitsForTheStartsSlices)
{
    frmback back;
    SlicedBrowserStandIn list;
    int slicesAtLaunch = -1;
    QList<QWidget*> launchedOver;
    back.launchTips = [&](QWidget* over) {
        launchedOver << over;
        slicesAtLaunch = list.slices;
        EXPECT_FALSE(ListCode::anySlicesRunning());
    };
    Routines::setMainWindow(&list);
    const auto noMainWindow = qScopeGuard([] { Routines::setMainWindow(nullptr); });
    ListCode::runSlices(&list);
    ASSERT_TRUE(ListCode::slicesRunning(&list));
    back.timertips()->start();
    back.timertips_Timer();
    EXPECT_TRUE(launchedOver.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launchedOver.isEmpty(); }, 5000));
    EXPECT_EQ(launchedOver, QList<QWidget*>{&list});
    EXPECT_EQ(slicesAtLaunch, 3) << "after the last slice";
    EXPECT_FALSE(back.timertips()->isActive());
}

// A window just shown is drawn before the next slice of a list being filled: while it holds the
// slices (here one never drawn, so that the turns cannot outrun its paint) none runs, and the
// list's slices go on once it has gone.
TEST_F(BackgroundWindowTest, NoListSliceRunsWhileAWindowJustShownAwaitsItsFirstPaint)
{
    SlicedBrowserStandIn list;
    ListCode::runSlices(&list);
    auto window = std::make_unique<QWidget>();
    SliceHold::untilPainted(window.get());
    SliceTurns::turns(5);
    EXPECT_EQ(list.slices, 0) << "held";
    window.reset();
    SliceTurns::untilFilled(&list);
    EXPECT_EQ(list.slices, 3);
}

// A question still open when the tip's time comes (leaving the program, asked early) keeps the
// tip back until it is answered, so that its Return is not taken by the tip.
TEST_F(BackgroundWindowTest, TheTipOfTheDayWaitsForAQuestionStillOpen)
{
    frmback back;
    QList<QWidget*> launchedOver;
    back.launchTips = [&](QWidget* over) { launchedOver << over; };
    MemberBrowserStandIn list;
    Routines::setMainWindow(&list);
    const auto noMainWindow = qScopeGuard([] { Routines::setMainWindow(nullptr); });
    {
        QDialog question;
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &question);
        back.timertips()->start();
        back.timertips_Timer();
        EXPECT_TRUE(launchedOver.isEmpty());
        EXPECT_TRUE(back.timertips()->isActive()) << "it comes later";
    }
    back.timertips_Timer();
    EXPECT_EQ(launchedOver, QList<QWidget*>{&list});
    EXPECT_FALSE(back.timertips()->isActive());
}

// A command that waits inside its handler (a tick whose save waits for the start's check) lets
// the event loop run; the tip's time coming then never opens the tip inside that handler: it
// comes once the command has returned.
TEST_F(BackgroundWindowTest, TheTipOfTheDayWaitsForACommandStillRunning)
{
    frmback back;
    QList<QWidget*> launchedOver;
    bool launchedInsideTheCommand = false;
    bool commandRunning = false;
    back.launchTips = [&](QWidget* over) {
        launchedOver << over;
        launchedInsideTheCommand = launchedInsideTheCommand || commandRunning;
    };
    MemberBrowserStandIn list;
    Routines::setMainWindow(&list);
    const auto noMainWindow = qScopeGuard([] { Routines::setMainWindow(nullptr); });
    bool tipTimeCame = false;
    EventGuard::run([&] {
        commandRunning = true;
        QEventLoop wait;
        QObject::connect(
            back.timertips(), &QTimer::timeout, &wait,
            [&] {
                tipTimeCame = true;
                wait.quit();
            },
            Qt::QueuedConnection);
        back.timertips()->start();
        wait.exec();
        commandRunning = false;
    });
    ASSERT_TRUE(tipTimeCame);
    EXPECT_TRUE(launchedOver.isEmpty());
    EXPECT_TRUE(back.timertips()->isActive()) << "it comes later";

    back.timertips_Timer();
    EXPECT_EQ(launchedOver, QList<QWidget*>{&list});
    EXPECT_FALSE(launchedInsideTheCommand);
    EXPECT_FALSE(back.timertips()->isActive());
}

TEST_F(BackgroundWindowTest, AFailingTipOfTheDayIsShownOnceLoggedOnceAndTheProgramGoesOn)
{
    Log::install();
    Log::reopen();
    frmback back;
    int launches = 0;
    back.launchTips = [&](QWidget*) {
        ++launches;
        throw talvora::Error("The tips file could not be read.");
    };
    MemberBrowserStandIn list;
    Routines::setMainWindow(&list);
    back.timertips()->start();
    back.timertips_Timer();
    const QByteArray log = [] {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Log::uninstall();
    EXPECT_EQ(launches, 1);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().text, "The tips file could not be read.");
    EXPECT_EQ(log.count("The tips file could not be read."), 1);

    // The program goes on: the background window still answers its timers.
    back.launchTips = [&](QWidget*) { ++launches; };
    back.timertips()->start();
    back.timertips_Timer();
    EXPECT_EQ(launches, 2);
    Routines::setMainWindow(nullptr);
    EXPECT_EQ(dialogs().messages().size(), 1);
}

TEST_F(BackgroundWindowTest, TimersStartAtTheirFirstIntervalAndSettleAfterTheFirstTick)
{
    frmback back;
    struct Case
    {
        QTimer* timer;
        int first;
        bool running;
    } cases[] = {
        {back.timerreconnect(), 2000, true},  {back.endapp(), 1000, false},
        {back.tmrReports(), 7000, false},     {back.timertips(), 20, false},
        {back.tmrCheckUpdate(), 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer->objectName().toStdString());
        EXPECT_EQ(c.timer->interval(), c.first);
        EXPECT_EQ(c.timer->isActive(), c.running);
    }

    // The reports wait for their job; given it, they run 7 seconds on, then every 15.
    int reports = 0;
    back.setReportsJob([&] { ++reports; });
    EXPECT_TRUE(back.tmrReports()->isActive());
    EXPECT_EQ(back.tmrReports()->interval(), 7000);
    back.tmrReports_Timer();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(back.tmrReports()->interval(), 15000);
    EXPECT_TRUE(back.tmrReports()->isActive());

    // The update check starts its own timer; after the first tick it runs every minute, also
    // when the check fails.
    int checks = 0;
    back.updateCheck = [&] {
        ++checks;
        throw talvora::Error("No connection.");
    };
    back.tmrCheckUpdate()->start();
    back.tmrCheckUpdate_Timer();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(back.tmrCheckUpdate()->interval(), 60000);
    EXPECT_TRUE(back.tmrCheckUpdate()->isActive());
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(BackgroundWindowTest, TheDragPointersAreKeptByName)
{
    frmback back;
    for (const char* key : {"students", "printer", "crate", "tick", "give"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(back.dragicons.ItemPicture(QString::fromLatin1(key)).size(), QSize(32, 32));
    }
    EXPECT_EQ(back.dragicons.ImageCount(), 5);
}

TEST_F(BackgroundWindowTest, ScheduledReportsSeeEveryCriterionHold)
{
    frmback back;
    auto* source = qobject_cast<ReportParameterSource*>(&back);
    ASSERT_NE(source, nullptr) << "the report runner finds the answer through the interface";
    EXPECT_EQ(source->makesqlparam("Selected_Year", "Year(x)"), "(True)");
}

TEST_F(BackgroundWindowTest, ItsDragSourceIsTheOneTheListsUse)
{
    frmback back;
    QWidget list, button;
    EXPECT_TRUE(back.dragsource.isNull());
    DragSource::set(&list);
    EXPECT_EQ(back.dragsource.data(), &list) << "a list's drag is seen here";
    back.dragsource = &button;
    EXPECT_EQ(DragSource::current(), &button) << "a drag set here is the lists' drag";
    DragSource::clear();
    EXPECT_TRUE(back.dragsource.isNull()) << "a completed drag leaves none";
}

#include "BackgroundWindowTest.moc"
