// The rating runs as the program starts them: the progress window, the member browsers told
// the rung reached, and the recompute the member-change broadcast calls once installed.
#include "schedule/ui/RatingRuns.h"

#include "core/RatingHook.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/frmProgress.h"
#include "members/ui/StudentUpdater.h"
#include "schedule/ui/RatingProgressWindow.h"
#include "schedule/ui/ScheduleWindows.h"
#include "tests/schedule/RatingSchool.h"
#include "tests/support/PendingEvents.h"
#include "tests/support/ProgressWatch.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace ratingruns {

// A member browser: what it heard, with the progress window's title and message at the time.
class frmStudents : public QWidget, public RatingListener
{
    Q_OBJECT
    Q_INTERFACES(RatingListener)
public:
    // Looks for the progress window at the moment of the call, so each entry shows whether the
    // listener was told while that window was still up. Only a visible frmProgress counts;
    // otherwise the fallback text stays.
    void update_my_rating(const QString& memberKey, const QString& artKey,
                          const QString& ratingText, qint32 colour) override
    {
        QString progress = QStringLiteral("no progress window");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<frmProgress*>(w); window && window->isVisible())
                progress = window->windowTitle() + " / " + window->lblmsg()->text();
        }
        // The three strings fill %1 to %3 in one call, then the colour takes %4 and the progress
        // text %5, giving for example "HQ.ann|HQ.karate|Bronze|101|no progress window".
        heard << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(memberKey, artKey, ratingText)
                     .arg(colour)
                     .arg(progress);
    }
    QStringList heard;
};

} // namespace ratingruns

using namespace ratingruns;

class RatingRunsTest : public RatingSchool
{
protected:
    void SetUp() override
    {
        RatingSchool::SetUp();
        for (const auto& [k, name] : {std::pair{"HQ.karate", "Karate"}, {"HQ.judo", "Judo"}}) {
            art(QLatin1String(k), QLatin1String(name));
            // Rungs start at 0, 5 and 10 attendances. Six in karate lie between 5 and 10, so
            // HQ.ann is Bronze there; with none in judo she is White.
            ladder(QLatin1String(k), {0, 5, 10}, {"White", "Bronze", "Silver"});
        }
        member("HQ.ann");
        attended("HQ.ann", "HQ.karate", 6);
    }
    void TearDown() override
    {
        // Registering the schedule windows installs a recompute callback that outlasts the test,
        // so an empty one replaces it here.
        RatingHook::install({});
        m_windows.clear();
        WindowFactory::reset();
        RatingSchool::TearDown();
    }

    // Creates the browser through the factory, as a registered kind. The fixture takes ownership,
    // so the returned pointer is good until TearDown clears m_windows.
    frmStudents* loadBrowser()
    {
        static const WindowKind<QWidget> kind{"frmStudents"};
        WindowFactory::registerKind(kind, [] { return new frmStudents; });
        auto* window = qobject_cast<frmStudents*>(WindowFactory::create(kind));
        m_windows.emplace_back(window);
        return window;
    }

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

TEST_F(RatingRunsTest, WithNotifyTheOpenMemberBrowsersHearTheRung)
{
    frmStudents* browser = loadBrowser();
    // A run for a single art opens no progress window, which the last field of the entry records.
    Schedule::updateMemberRatings("HQ.karate", "HQ.ann", true);
    EXPECT_EQ(browser->heard, QStringList({"HQ.ann|HQ.karate|Bronze|101|no progress window"}));

    browser->heard.clear();
    Schedule::updateMemberRatings("HQ.karate", "HQ.ann", false);
    EXPECT_TRUE(browser->heard.isEmpty());

    // With "all" both arts are rated, judo first, and the browser hears each rung while the window
    // still shows that art's message.
    Schedule::updateMemberRatings("all", "HQ.ann", true);
    EXPECT_EQ(
        browser->heard,
        QStringList(
            {"HQ.ann|HQ.judo|White|100|Updating Ratings / Updating Ratings for Judo...",
             "HQ.ann|HQ.karate|Bronze|101|Updating Ratings / Updating Ratings for Karate..."}));
    // The cast must fail for every top-level widget, so even a hidden progress window left behind
    // would fail the test.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmProgress*>(w), nullptr) << "the progress window is gone";
}

TEST_F(RatingRunsTest, OnceInstalledTheBroadcastRecomputesAMemberQueuedWithAnArtOnce)
{
    frmStudents* browser = loadBrowser();
    // Counts writes to the rating rows, because a second recompute would store the same rung and
    // could not be seen in the rating itself. Inserts and updates each get a trigger, so a write
    // counts whether the row is new or already there.
    db().execNative("CREATE TEMP TABLE rating_writes (memberk TEXT)");
    for (const char* write : {"INSERT", "UPDATE"})
        db().execNative(
            QStringLiteral("CREATE TEMP TRIGGER count_%1 AFTER %1 ON main.[student art] "
                           "BEGIN INSERT INTO rating_writes VALUES (NEW.memberk); END")
                .arg(QLatin1String(write)));
    const auto writes = [&] {
        return db().scalarNative("SELECT count(*) FROM rating_writes").toInt();
    };

    Members::studentUpdater().add("HQ.ann", false, true, "HQ.karate");
    EXPECT_EQ(rating("HQ.ann", "HQ.karate"), "no row") << "nothing installed yet";

    Schedule::registerWindows();
    ASSERT_TRUE(RatingHook::installed());
    // The same call as before, so the installed hook is the only difference between "no row" and
    // "Bronze".
    Members::studentUpdater().add("HQ.ann", false, true, "HQ.karate");
    EXPECT_EQ(rating("HQ.ann", "HQ.karate"), "Bronze");
    EXPECT_EQ(writes(), 1);
    EXPECT_TRUE(browser->heard.isEmpty()) << "the broadcast tells the lists itself";

    // The count is cumulative, so staying at 1 means this call wrote nothing.
    Members::studentUpdater().add("HQ.ann", false, true, {});
    EXPECT_EQ(writes(), 1) << "no art, no recompute";
}

TEST_F(RatingRunsTest, TheProgressWindowShowsTheRunAndItsBarStopsAtTheEnd)
{
    Attendance::RatingProgressWindow progress;
    progress.open("Updating Ratings");
    ASSERT_NE(progress.window(), nullptr);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(progress.window()->windowTitle(), "Updating Ratings");
    progress.setRange(2);
    progress.message("Updating Ratings for Judo...");
    // One step more than the range of 2, so the third must leave the bar at 2.
    for (int i = 0; i < 3; ++i)
        progress.advance();
    EXPECT_EQ(progress.window()->pb()->value(), 2);
    EXPECT_EQ(progress.window()->pb()->maximum(), 2);
    EXPECT_EQ(progress.window()->lblmsg()->text(), "Updating Ratings for Judo...");
    // A new range starts the bar again from 0 in the same window.
    progress.setRange(4);
    EXPECT_EQ(progress.window()->pb()->value(), 0);
    progress.close();
    EXPECT_EQ(progress.window(), nullptr);
}

// What waits on the event loop (a scan arriving, the day's alarm, SIGTERM's pipe, a queued
// closing) runs once the rating update has ended, never inside it; its progress is drawn.
TEST_F(RatingRunsTest, NothingElseOfTheProgramRunsWhileTheRatingUpdateDrawsItsProgress)
{
    // The check on pending events depends on this dispatcher, so the test stops here under another
    // one.
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    member("HQ.bob");
    attended("HQ.bob", "HQ.judo", 11);
    ProgressWatch progress;
    // Set up before the update starts, so its events are already waiting while the progress is
    // drawn.
    PendingEvents pending;

    Schedule::updateArtRatings(QStringLiteral("all"), true);
    EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the rating update";
    EXPECT_EQ(progress.shown,
              QStringList({"Updating Ratings for Judo...", "Updating Ratings for Karate..."}));
    EXPECT_FALSE(progress.barsDrawn.isEmpty());
    EXPECT_EQ(progress.barsDrawn.last(), "2/2") << progress.barsDrawn.join(' ').toStdString();
    // Shows that the events were really queued and able to run; without this, the empty list above
    // would also pass if nothing had been waiting.
    EXPECT_TRUE(pending.runAll()) << "afterwards: " << pending.ran().join(' ').toStdString();
}

#include "RatingRunsTest.moc"
