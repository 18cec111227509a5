// The member-change broadcast: when keys go out (at once, after the 3-second wait, or held for
// the sender), what the windows read, the update-mode protocol of list fillers, the progress
// window, the rating recompute, and a broadcast started inside another.
#include "members/ui/StudentUpdater.h"

#include "core/Log.h"
#include "core/RatingHook.h"
#include "core/Session.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKind.h"
#include "core/ui/frmProgress.h"
#include "tests/members/ManualTimer.h"
#include "tests/members/MemberListenerStandIns.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <memory>
#include <vector>

namespace {

// Drives one login's broadcast under a clock that the test moves by hand. The fixture owns the
// windows, while the updater owns the timer; m_updater and m_timer are only borrowed and are set
// again by each startAfresh, so a reference taken before a restart must not be used after it.
class StudentUpdaterTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        startAfresh();
    }

    // Windows, hook and login are dropped while the log and the base fixture still stand, and the
    // base teardown comes last.
    void TearDown() override
    {
        startAfresh();
        Log::uninstall();
        TalvoraTest::TearDown();
    }

    // No windows, no rating recompute, and the new login's broadcast on a timer the test moves.
    void startAfresh()
    {
        m_windows.clear();
        WindowFactory::reset();
        RatingHook::install({});
        // The updater belongs to the login, so it is fetched again after the reset. Fetched
        // earlier, it would still be the old login's, with that login's keys in its queue.
        Session::reset();
        auto timer = std::make_unique<ManualTimer>();
        // The plain pointer is taken before the move hands the timer over, because the unique_ptr
        // is empty afterwards.
        m_timer = timer.get();
        m_updater = &Members::studentUpdater();
        m_updater->setTimer(std::move(timer));
    }

    // A window made through its factory, so that it takes its place in the load order; each
    // class is its own kind, so that a log line tells which window failed.
    template <class Window> Window* load()
    {
        // Static in a template, so there is one kind for each window class, named after the class.
        // Loading the same class twice registers the same kind again and makes a second window.
        static const WindowKind<QWidget> loadedKind{Window::staticMetaObject.className()};
        WindowFactory::registerKind(loadedKind, [] { return new Window; });
        auto* window = qobject_cast<Window*>(WindowFactory::create(loadedKind));
        // The fixture takes ownership here; the pointer returned is for use only and dies at the
        // next startAfresh or in TearDown.
        m_windows.emplace_back(window);
        return window;
    }

    cStudentUpdater& updater() { return *m_updater; }
    ManualTimer& timer() { return *m_timer; }

    // Gives an empty text when the log cannot be opened, so a missing log shows up as a missing
    // line in the test that looks for it.
    static QString logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    cStudentUpdater* m_updater = nullptr;
    ManualTimer* m_timer = nullptr;
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

// Adding a key has three outcomes: wait again, send now, or stop the wait and hold. In the first
// row B at 2000 ms moves the end of the wait from 3000 to 5000 ms, so nothing is heard at 3000 and
// 'A','B' at 5000. In the held rows B stops A's wait as well, and both keys stay queued until C's
// wait ends at 13000 ms.
TEST_F(StudentUpdaterTest, AnAddWithoutHoldOrNowRestartsTheWaitAndHoldKeepsKeysForLater)
{
    // "A" waits from 0 ms; "B" comes at 2000 ms with the row's hold and now; "C" is added
    // without hold or now at 10000 ms and its wait run out.
    struct Case
    {
        const char* what;
        bool hold, now;
        bool waitingAfterB;
        // What the window has heard in total at 2000, 3000, 5000 and 13000 ms. The lists
        // accumulate, so a second broadcast shows as a second entry.
        QStringList atOnce, by3000, by5000, afterC;
    };
    const QStringList ab = {QStringLiteral("'A','B'")};
    const QStringList abc = {QStringLiteral("'A','B','C'")};
    const QStringList abThenC = {QStringLiteral("'A','B'"), QStringLiteral("'C'")};
    const Case cases[] = {
        {"wait restarted", false, false, true, {}, {}, ab, abThenC},
        {"at once", false, true, false, ab, ab, ab, abThenC},
        {"held", true, false, false, {}, {}, {}, abc},
        {"held, now ignored", true, true, false, {}, {}, {}, abc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new login for each row; otherwise keys held by one row would go out in the next.
        startAfresh();
        auto* window = load<MemberWindowStandIn>();
        updater().add(QStringLiteral("A"), false, false, {});
        EXPECT_TRUE(timer().isActive());
        EXPECT_EQ(timer().lastWait(), 3000);
        timer().advance(2000);
        updater().add(QStringLiteral("B"), c.hold, c.now, {});
        // Only the row without hold and now still waits: a hold stops the timer that A started,
        // and sending at once leaves nothing to wait for.
        EXPECT_EQ(timer().isActive(), c.waitingAfterB);
        EXPECT_EQ(window->heard, c.atOnce);
        // Now at 3000 ms, when A's wait would have ended had B not come.
        timer().advance(1000);
        EXPECT_EQ(window->heard, c.by3000);
        // Now at 5000 ms, 3000 ms after B.
        timer().advance(2000);
        EXPECT_EQ(window->heard, c.by5000);
        // Five more seconds bring the clock to 10000 ms, which gives a held key ample time to go
        // out by mistake before C arrives.
        timer().advance(5000);
        updater().add(QStringLiteral("C"), false, false, {});
        timer().advance(3000);
        EXPECT_EQ(window->heard, c.afterC);
        EXPECT_FALSE(timer().isActive());
    }
}

// Each change restarts the wait instead of starting one of its own, so a burst costs the windows
// one refresh.
TEST_F(StudentUpdaterTest, ABurstOfChangesGoesOutOnce3SecondsAfterTheLast)
{
    auto* window = load<MemberWindowStandIn>();
    // The changes come at 0, 700, 1400, 2100 and 2800 ms, and the last advance leaves the clock at
    // 3500 ms. The gaps are shorter than the wait, so no broadcast can slip in between.
    for (int i = 1; i <= 5; ++i) {
        updater().add(QStringLiteral("HQ.%1").arg(i), false, false, {});
        timer().advance(700);
    }
    // The last came at 2800 ms.
    timer().advance(5799 - 3500);
    // The clock stands at 5799 ms, one short of 2800 + 3000.
    EXPECT_TRUE(window->heard.isEmpty());
    timer().advance(1);
    EXPECT_EQ(window->heard, QStringList({"'HQ.1','HQ.2','HQ.3','HQ.4','HQ.5'"}));
    // A further minute brings nothing more: the tick does not leave the wait running and the queue
    // was emptied.
    timer().advance(60000);
    EXPECT_EQ(window->heard.size(), 1);
}

// Held and waiting keys share one queue, so a change for now takes them along in the order they
// were added, and no second broadcast is left for the wait to deliver.
TEST_F(StudentUpdaterTest, AChangeForNowSendsTheHeldAndWaitingKeysTogether)
{
    auto* window = load<MemberWindowStandIn>();
    updater().add(QStringLiteral("H"), true, false, {});
    updater().add(QStringLiteral("W"), false, false, {});
    updater().add(QStringLiteral("N"), false, true, {});
    EXPECT_EQ(window->heard, QStringList({"'H','W','N'"}));
    EXPECT_FALSE(timer().isActive());
    // Well past the 3000 ms that W was given; a wait left running would show here as a second
    // entry.
    timer().advance(10000);
    EXPECT_EQ(window->heard.size(), 1);
}

// The key list is made for use inside SQL: each key stands in single quotes and a quote within a
// key is doubled. Repeats are kept, so a reader must not take the number of entries for the number
// of members.
TEST_F(StudentUpdaterTest, TheKeyListRepeatsKeysInOrderAndQuotesThem)
{
    // Before the first broadcast there is no last key list to fill from, and the call leaves the
    // removed list empty instead of failing.
    updater().refillRemoved();
    EXPECT_TRUE(updater().removed().isEmpty()) << "no broadcast yet";

    for (const char* k : {"A", "B", "A", "HQ.it's"})
        updater().add(QString::fromUtf8(k), true, false, {});
    // The four keys were added with hold, so this call is what sends them.
    updater().doUpdates();
    EXPECT_EQ(updater().keylist(), QStringLiteral("'A','B','A','HQ.it''s'"));

    // The removed list is filled from the last broadcast with the plain keys, without the SQL
    // quoting that keylist has.
    updater().refillRemoved();
    EXPECT_EQ(updater().removed(), QStringList({"A", "B", "A", "HQ.it's"}));
    // Takes out both entries of A, not just the first. The comparison on the next line is exact in
    // upper and lower case, so it takes out nothing.
    updater().dropRemoved(QStringLiteral("A"));
    updater().dropRemoved(QStringLiteral("hq.IT'S")); // not the same key
    EXPECT_EQ(updater().removed(), QStringList({"B", "HQ.it's"}));
}

// doUpdates may be called at any time. With nothing queued it returns without calling a window and
// does not blank the key list, which a window may still want to read.
TEST_F(StudentUpdaterTest, AnEmptyQueueCallsNoWindowAndKeepsTheLastKeyList)
{
    auto* window = load<MemberWindowStandIn>();
    updater().doUpdates();
    EXPECT_TRUE(window->heard.isEmpty());
    EXPECT_TRUE(updater().keylist().isEmpty());

    updater().add(QStringLiteral("A"), false, true, {});
    // The queue was emptied by the add above, so this second call must not send A again.
    updater().doUpdates();
    EXPECT_EQ(window->heard, QStringList({"'A'"}));
    EXPECT_EQ(updater().keylist(), QStringLiteral("'A'"));
}

// The progress window depends on the number of keys, not of windows: 10 keys show none, 11 show
// it. Its bar counts the open windows passed.
TEST_F(StudentUpdaterTest, ProgressIsShownFromElevenKeysOverTheOpenWindows)
{
    struct Case
    {
        int keys;
        bool shown;
    };
    for (const Case c : {Case{10, false}, Case{11, true}}) {
        SCOPED_TRACE(c.keys);
        startAfresh();
        load<OtherWindowStandIn>();
        // The member window is loaded between two others, so that its place in the load order can
        // be told from the bar's value.
        auto* window = load<MemberWindowStandIn>();
        load<OtherWindowStandIn>();
        QString caption;
        int maximum = -1;
        int value = -1;
        // The progress window exists only while the broadcast runs, so it is looked at from inside
        // the member window's call and the findings are kept for the checks below.
        window->duringCall = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<frmProgress*>(w); progress && w->isVisible()) {
                    caption = progress->windowTitle();
                    maximum = progress->pb()->maximum();
                    value = progress->pb()->value();
                }
            }
        };
        // Counted before the broadcast, so that the progress window itself is not in the expected
        // maximum.
        const int openWindows = int(Routines::loadedForms().size());
        for (int i = 0; i < c.keys; ++i)
            updater().add(QStringLiteral("HQ.%1").arg(i), true, false, {});
        updater().doUpdates();

        ASSERT_EQ(window->heard.size(), 1);
        if (c.shown) {
            EXPECT_EQ(caption, QStringLiteral("Updating Windows"));
            EXPECT_EQ(maximum, openWindows);
            // The bar moves for windows that do not listen as well: with the order other, member,
            // other it stands at 1 when the member window is called.
            EXPECT_EQ(value, 1) << "one window was passed before the member window";
        } else {
            EXPECT_TRUE(caption.isEmpty());
        }
        for (QWidget* w : Routines::loadedForms())
            EXPECT_EQ(qobject_cast<frmProgress*>(w), nullptr) << "the progress window is gone";
    }
}

// A broadcast asked for while one is running is put off until the running one has reached its last
// window. B and C, queued during the call for A, then go out together, and both windows hear the
// lists in the same order.
TEST_F(StudentUpdaterTest, ABroadcastStartedInsideAnotherFollowsItOnce)
{
    auto* adder = load<MemberWindowStandIn>();
    auto* other = load<MemberWindowStandIn>();
    bool added = false;
    adder->duringCall = [&] {
        // The adder is called again for 'B','C'; without this guard it would queue new keys on
        // each call and the broadcasts would never end.
        if (std::exchange(added, true))
            return;
        Members::studentUpdater().add(QStringLiteral("B"), true, false, {});
        // Asked for in the middle of the broadcast of A: it must neither replace the key list that
        // the other window has yet to read nor send B on its own.
        Members::studentUpdater().doUpdates();
        Members::studentUpdater().add(QStringLiteral("C"), false, true, {});
    };
    updater().add(QStringLiteral("A"), false, true, {});
    EXPECT_EQ(adder->heard, QStringList({"'A'", "'B','C'"}));
    EXPECT_EQ(other->heard, QStringList({"'A'", "'B','C'"}));

    // Afterwards the broadcast runs as before.
    updater().add(QStringLiteral("D"), false, true, {});
    // Shows that the mark of a running broadcast was cleared; left standing, it would put off D
    // for good.
    EXPECT_EQ(other->heard.last(), QStringLiteral("'D'"));
}

// One window's error must not cost the others their refresh, nor reach the code that reported the
// change. It is caught for each window and written to the log.
TEST_F(StudentUpdaterTest, AFailingWindowIsLoggedAndTheOthersAreStillCalled)
{
    Log::install();
    Log::reopen(); // into this test's home folder
    auto* first = load<MemberWindowStandIn>();
    // Loaded in the middle, so that the last window proves the loop went on after the error.
    load<FailingMemberWindow>();
    auto* last = load<MemberWindowStandIn>();
    EXPECT_NO_THROW(updater().add(QStringLiteral("A"), false, true, {}));
    EXPECT_EQ(first->heard, QStringList({"'A'"}));
    EXPECT_EQ(last->heard, QStringList({"'A'"}));
    const QStringList failures =
        logText().split(QLatin1Char('\n')).filter(QStringLiteral("member rows gone"));
    ASSERT_EQ(failures.size(), 1) << logText().toStdString();
    // The window is named by its kind, which load takes from the class name.
    EXPECT_TRUE(failures.first().contains(QLatin1String("FailingMemberWindow")));
    EXPECT_TRUE(failures.first().contains(QLatin1String("talvora.members")));
}

// The rating is brought up to date before the windows read it, so the journal must have the rating
// line first. An art of "all" is passed on as it stands, and an empty one recomputes nothing.
TEST_F(StudentUpdaterTest, AnArtRecomputesTheRatingBeforeTheKeyGoesOut)
{
    struct Case
    {
        const char* art;
        QStringList journal;
    };
    const Case cases[] = {
        {"all", {"rating all HQ.7 notify=0", "heard 'HQ.7'"}},
        {"HQ.art2", {"rating HQ.art2 HQ.7 notify=0", "heard 'HQ.7'"}},
        {"", {"heard 'HQ.7'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        startAfresh();
        QStringList journal;
        // Installed after startAfresh, which clears the hook. It writes into this round's journal,
        // and the next round's startAfresh removes it before anything is added.
        RatingHook::install([&](const QString& art, const QString& k, bool notify) {
            journal << QStringLiteral("rating %1 %2 notify=%3").arg(art, k).arg(int(notify));
        });
        auto* window = load<MemberWindowStandIn>();
        // The key list is already set when a window is called, so the window can read it from the
        // updater.
        window->duringCall = [&] { journal << "heard " + Members::studentUpdater().keylist(); };
        updater().add(QStringLiteral("HQ.7"), false, true, QString::fromUtf8(c.art));
        EXPECT_EQ(journal, c.journal);
    }
}

// The error reaches the caller, but the change itself has happened, so its key is still queued and
// the wait runs.
TEST_F(StudentUpdaterTest, AFailingRecomputeStillQueuesTheKeyAndReportsTheError)
{
    auto* window = load<MemberWindowStandIn>();
    RatingHook::install([](const QString&, const QString&, bool) {
        throw RunTimeError(3078, QStringLiteral("ratings table missing"));
    });
    updater().add(QStringLiteral("A"), false, false, {});
    // The art "all" sets off the failing recompute; the add of A above names no art and does not
    // touch the hook.
    EXPECT_THROW(updater().add(QStringLiteral("B"), false, false, QStringLiteral("all")),
                 talvora::Error);
    EXPECT_TRUE(timer().isActive()) << "the waiting key is not stranded";
    timer().advance(3000);
    EXPECT_EQ(window->heard, QStringList({"'A','B'"}));
}

// Queue, key list, removed list and wait belong to one login. The test leaves something in each of
// them before the login ends: A as last broadcast and removed, B held, C waiting.
TEST_F(StudentUpdaterTest, TheNextLoginHearsNothingOfThisOnesKeys)
{
    auto* window = load<MemberWindowStandIn>();
    updater().add(QStringLiteral("A"), false, true, {});
    updater().refillRemoved();
    updater().add(QStringLiteral("B"), true, false, {});
    updater().add(QStringLiteral("C"), false, false, {});
    ASSERT_EQ(window->heard, QStringList({"'A'"}));

    Session::reset();
    // Fetched anew, because the reset ended the login that updater() still points to.
    cStudentUpdater& next = Members::studentUpdater();
    EXPECT_TRUE(next.keylist().isEmpty());
    EXPECT_TRUE(next.removed().isEmpty());
    EXPECT_FALSE(next.tmrAttendance().isActive());
    // The window is still loaded, so a key carried over from the old login would reach it here.
    next.doUpdates();
    EXPECT_EQ(window->heard, QStringList({"'A'"})) << "B and C were queued by the login that ended";
}

// The one test that leaves the manual timer aside. The tick is called directly, so it need not
// wait three real seconds.
TEST_F(StudentUpdaterTest, TheProgramsWaitRunsOnATimerThatTheTickStops)
{
    auto* window = load<MemberWindowStandIn>();
    // A login of its own, whose broadcast waits on the program's QTimer.
    Session::reset();
    cStudentUpdater& program = Members::studentUpdater();
    program.add(QStringLiteral("A"), false, false, {});
    EXPECT_TRUE(program.tmrAttendance().isActive());
    // A hold stops the wait already running for A, on this timer as on the manual one.
    program.add(QStringLiteral("B"), true, false, {});
    EXPECT_FALSE(program.tmrAttendance().isActive());
    program.add(QStringLiteral("C"), false, false, {});
    program.tmrAttendance_Timer();
    // The tick stops the timer itself, so the wait does not go on firing after the keys are out.
    EXPECT_FALSE(program.tmrAttendance().isActive());
    EXPECT_EQ(window->heard, QStringList({"'A','B','C'"}));
}

} // namespace
