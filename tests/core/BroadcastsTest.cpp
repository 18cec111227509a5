// The refresh broadcasts: list windows refilled by kind, and calls by name where only the
// "updateart" calls pass over windows that lack the procedure or fail in it.
#include "core/DataLinks.h"
#include "core/RunTimeError.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "tests/core/OpenerWindows.h"
#include "tests/support/SchemaTest.h"

#include <memory>
#include <vector>

using namespace openertest;

class BroadcastsTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        callLog().clear();
        frmAccount::fail = false;
    }

    template <class Window> Window* make()
    {
        auto window = std::make_unique<Window>();
        Window* raw = window.get();
        m_windows.push_back(std::move(window));
        return raw;
    }

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

TEST_F(BroadcastsTest, UpdateArtAllPassesOverWindowsWithoutItOrFailingInIt)
{
    make<frmSched>(); // has no updateart
    make<frmMonth>(); // its updateart fails
    make<frmStudents>();
    make<frmOptions>();
    EXPECT_NO_THROW(Routines::updateartall());
    callLog().sort();
    EXPECT_EQ(callLog(), QStringList({"frmOptions.updateart", "frmStudents.updateart(,)"}));

    callLog().clear();
    EXPECT_NO_THROW(Routines::updateartfor(QStringLiteral("HQ.a1"), QStringLiteral("Karate")));
    EXPECT_EQ(callLog(), QStringList({"frmStudents.updateart(HQ.a1,Karate)"}))
        << "a window that takes no arguments is passed over";
}

TEST_F(BroadcastsTest, ReloadAccountsForPassesErrorsOn)
{
    make<frmAccount>();
    Routines::reloadaccountsfor(QStringLiteral("HQ.acc1"));
    EXPECT_EQ(callLog(), QStringList({"frmAccount.reload_for(HQ.acc1)"}));

    frmAccount::fail = true;
    EXPECT_THROW(Routines::reloadaccountsfor(QStringLiteral("HQ.acc1")), std::runtime_error);
}

TEST_F(BroadcastsTest, ACalledWindowOfTheKindWithoutTheProcedureIsAnError)
{
    // frmEvent windows must answer reload_for; this one (a record stand-in) does not.
    make<frmEvent>();
    try {
        Routines::reloadeventsfor(QStringLiteral("HQ.e1"));
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 438);
    }
}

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
    DataLinks::reloadlists();
    frmMonth month;
    frmSched schedule;
    Routines::refilldojangsall();

    QStringList shown;
    for (int i = 0; i < month.locations->count(); ++i)
        shown << month.locations->itemText(i);
    EXPECT_EQ(shown, QStringList({"Eastgate", "Northside"}));
    ASSERT_EQ(schedule.locations->count(), 1);
    EXPECT_EQ(schedule.locations->itemText(0), "Old Hall") << "not a list window: left alone";
}
