// The refresh broadcasts: list windows refilled by kind, and broadcasts through interfaces to
// the loaded windows in load order, where only the art broadcasts go on past a failing window
// and log it.
#include "core/DataLinks.h"
#include "core/Log.h"
#include "core/RunTimeError.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/WindowFactory.h"
#include "tests/core/OpenerWindows.h"
#include "tests/support/SchemaTest.h"

#include <QFile>
#include <memory>
#include <vector>

using namespace openertest;

// Windows made by load() or make() belong to the fixture until the test object goes, while the
// call log and the account window's failure switch are shared by the whole process and are put
// back before each test.
class BroadcastsTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        callLog().clear();
        // A static switch: ReloadAccountsForPassesErrorsOn leaves it on, so without this reset a
        // later test's account window would fail too.
        frmAccount::fail = false;
    }

    // The factory is reset while the windows in m_windows still live, since the fixture's members
    // are destroyed only after TearDown.
    void TearDown() override
    {
        WindowFactory::reset();
        Log::uninstall();
        TalvoraTest::TearDown();
    }

    // A window made through its factory, so that it takes its place in the load order.
    template <class Window> Window* load()
    {
        // A kind of its own for each class, named after it, which the log lines name.
        static const WindowKind<QWidget> kind{Window::staticMetaObject.className()};
        // The kind is static, one for each Window class, but it is registered again on every load,
        // because TearDown resets the factory between tests.
        WindowFactory::registerKind(kind, [] { return new Window; });
        auto* window = qobject_cast<Window*>(WindowFactory::create(kind));
        m_windows.emplace_back(window);
        return window;
    }

    // A log that cannot be opened reads as empty text, so a missing file shows up as a failed
    // count of lines in the test that looks for them.
    static QString logText()
    {
        QFile file(Log::filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Builds the window directly, past the factory, so a test using it must not rely on load
    // order. The raw pointer is taken before the move empties the unique_ptr, and stays good as
    // long as the fixture.
    template <class Window> Window* make()
    {
        auto window = std::make_unique<Window>();
        Window* raw = window.get();
        m_windows.push_back(std::move(window));
        return raw;
    }

    // Owns the windows of both load() and make(), so tests never delete the pointers they get.
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

TEST_F(BroadcastsTest, UpdateArtAllPassesOverWindowsWithoutItOrFailingInIt)
{
    make<frmSched>(); // has no updateart
    make<frmMonth>(); // its updateart fails
    make<frmStudents>();
    make<frmOptions>();
    EXPECT_NO_THROW(Routines::updateartall());
    // These windows did not come through load(), so the order of their calls is not part of what
    // is checked; sorting makes the comparison steady.
    callLog().sort();
    // The general broadcast hands the students window two empty arguments, logged as "(,)", where
    // updateartfor below fills both places: "(HQ.a1,Karate)".
    EXPECT_EQ(callLog(), QStringList({"frmOptions.updateart", "frmStudents.updateart(,)"}));

    callLog().clear();
    EXPECT_NO_THROW(Routines::updateartfor(QStringLiteral("HQ.a1"), QStringLiteral("Karate")));
    EXPECT_EQ(callLog(), QStringList({"frmStudents.updateart(HQ.a1,Karate)"}))
        << "a window that takes no arguments is passed over";
}

// Unlike the art broadcasts, a failure here reaches the caller as an exception instead of being
// passed over.
TEST_F(BroadcastsTest, ReloadAccountsForPassesErrorsOn)
{
    make<frmAccount>();
    Routines::reloadaccountsfor(QStringLiteral("HQ.acc1"));
    EXPECT_EQ(callLog(), QStringList({"frmAccount.reload_for(HQ.acc1)"}));

    frmAccount::fail = true;
    EXPECT_THROW(Routines::reloadaccountsfor(QStringLiteral("HQ.acc1")), std::runtime_error);
}

TEST_F(BroadcastsTest, ABroadcastCallsTheWindowsOfferingItsInterfaceInLoadOrder)
{
    load<frmStudents>();
    load<frmSched>(); // offers no RepopulatingList
    load<frmContracts>();
    const int called = WindowFactory::broadcast<RepopulatingList>(
        [](RepopulatingList& list) { list.repopulate(); });
    // Three windows are loaded and two offer the interface: the count is of windows called, not of
    // windows visited.
    EXPECT_EQ(called, 2);
    // Left unsorted on purpose of the check: students come before contracts because they were
    // loaded first, while sorting by name would turn them round.
    EXPECT_EQ(callLog(), QStringList({"frmStudents.repopulate", "frmContracts.repopulate"}));
}

TEST_F(BroadcastsTest, TheArtBroadcastGoesOnPastAFailingWindowAndLogsIt)
{
    Log::install();
    Log::reopen(); // into this test's home folder
    load<frmOptions>();
    load<frmMonth>(); // its updateart fails
    load<frmSched>(); // offers no ArtListener
    load<frmStudents>();
    EXPECT_NO_THROW(Routines::updateartall());
    // The students window is loaded after the failing one, so its entry shows that the broadcast
    // went on; the failing window leaves no entry of its own.
    EXPECT_EQ(callLog(), QStringList({"frmOptions.updateart", "frmStudents.updateart(,)"}));
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList failures = lines.filter(QStringLiteral("art combo gone"));
    // Must stop the test when nothing was logged, since first() below needs a line to return.
    ASSERT_EQ(failures.size(), 1) << logText().toStdString();
    EXPECT_TRUE(failures.first().contains(QLatin1String("frmMonth")));
    EXPECT_TRUE(failures.first().contains(QLatin1String("talvora.errors")));
}

TEST_F(BroadcastsTest, TheOtherBroadcastsPassOverWindowsWithoutTheirInterface)
{
    // A grading event window that is no EventListener is not called, and nothing fails.
    make<frmEvent>();
    make<frmAccount>();
    EXPECT_NO_THROW(Routines::reloadeventsfor(QStringLiteral("HQ.e1")));
    EXPECT_NO_THROW(Routines::updateratingsall(QStringLiteral("HQ.7"), QStringLiteral("HQ.karate"),
                                               QStringLiteral("A"), 0));
    EXPECT_TRUE(callLog().isEmpty());
}

// Six windows are open and four are refilled, each through its own method; the schedule and
// account windows get no call. The log is sorted because make() promises no load order.
TEST_F(BroadcastsTest, ReloadAllRefillsEachMainListWindowByItsKindAndLeavesOthersAlone)
{
    make<frmStudents>();
    make<frmMonth>();
    make<frmContracts>();
    make<frmEvent>();
    make<frmSched>();
    make<frmAccount>();
    Routines::reloadall();
    callLog().sort();
    EXPECT_EQ(callLog(), QStringList({"frmContracts.repopulate", "frmEvent.reloadevent",
                                      "frmMonth.reloadstudents", "frmStudents.repopulate"}));

    callLog().clear();
    Routines::reloadmonths();
    EXPECT_EQ(callLog(), QStringList({"frmMonth.reloadstudents"}));
}

TEST_F(BroadcastsTest, ReloadAllWithNoListWindowsDoesNothing)
{
    make<frmSched>();
    EXPECT_NO_THROW(Routines::reloadall());
    EXPECT_TRUE(callLog().isEmpty());
}

class LocationBroadcastTest : public SchemaTest
{
};

TEST_F(LocationBroadcastTest, RefillDojangsAllRefillsTheLocationCombosOfTheListWindowsOnly)
{
    db().execNative(QStringLiteral("INSERT INTO dojangs (k, Dojang) VALUES ('HQ.d1', 'Northside'), "
                                   "('HQ.d2', 'Eastgate')"));
    db().execNative(QStringLiteral("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                                   "('HQ.i', 'HQ.d1'), ('HQ.i', 'HQ.d2')"));
    // Comes after both inserts and before the refill, so that the lists are reloaded with the two
    // new locations already in the database.
    DataLinks::reloadlists();
    frmMonth month;
    frmSched schedule;
    Routines::refilldojangsall();

    QStringList shown;
    for (int i = 0; i < month.locations->count(); ++i)
        shown << month.locations->itemText(i);
    // The names come out in alphabetical order, not in that of their keys: HQ.d1 is Northside, yet
    // Eastgate stands first.
    EXPECT_EQ(shown, QStringList({"Eastgate", "Northside"}));
    ASSERT_EQ(schedule.locations->count(), 1);
    EXPECT_EQ(schedule.locations->itemText(0), "Old Hall") << "not a list window: left alone";
}
