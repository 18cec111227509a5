// A login's state lives in one session: closedb ends it, and a second login in the same run
// starts from nothing of the first (connection, site code, user, settings, lookup lists, the
// member number proposal).
#include "core/Session.h"

#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/MemberNumbers.h"
#include "core/RoutinesUser.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/support/NoDatabaseTest.h"

using namespace DBCalls;

namespace {
struct Marker
{
    QString text;
};
} // namespace

class SessionTest : public NoDatabaseTest
{
protected:
    void SetUp() override
    {
        NoDatabaseTest::SetUp();
        prepareDatabase(homeFile("data.kvd"),
                        "insert into views (db, k, [type], memberk, name) values "
                        "('HQ','V.1',1,'HQ.1','Ann''s view'), ('HQ','V.2',1,'HQ.2','Bo''s view');");
    }

    // What the program does at a login: open the database, set the user, load the caches.
    static void logIn(const QString& memberKey)
    {
        ASSERT_EQ(opendb(), OpenResult::Opened);
        ASSERT_TRUE(setinstructor(memberKey));
        loadsettings();
        DataLinks::reloadlists();
    }

    static QStringList viewNames()
    {
        QStringList names;
        Db::Recordset& rs = DataLinks::gViews().Recordset();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            names << rs.text(QStringLiteral("name"));
        return names;
    }
};

TEST_F(SessionTest, ClosedbLeavesNothingOfTheLogin)
{
    logIn("HQ.1");
    EXPECT_EQ(viewNames(), QStringList{"Ann's view"});
    setsysvar("Location", "North");
    loadsettings();
    ASSERT_EQ(settings().gLocation, "North");
    Session::current().part<Marker>().text = "layout of the first login";
    DataLinks::LoadingListsGuard lookupRunning;

    closedb();
    EXPECT_FALSE(gConn().isOpen());
    EXPECT_TRUE(gDB().isEmpty());
    EXPECT_TRUE(gDBPath().isEmpty());
    EXPECT_TRUE(Routines::gUser().isEmpty());
    EXPECT_TRUE(settings().gLocation.isEmpty());
    EXPECT_FALSE(DataLinks::gViews().opened());
    EXPECT_FALSE(DataLinks::gLoadingLists());
    EXPECT_TRUE(Session::current().part<Marker>().text.isEmpty()) << "a higher module's state";
}

TEST_F(SessionTest, TheSecondLoginSeesOnlyItsOwnUserAndLists)
{
    logIn("HQ.1");
    EXPECT_EQ(viewNames(), QStringList{"Ann's view"});
    closedb();

    // Before the second login sets its user, nothing of the first is there to be used.
    ASSERT_EQ(opendb(), OpenResult::Opened);
    EXPECT_TRUE(Routines::gUser().isEmpty());
    EXPECT_FALSE(DataLinks::gViews().opened());
    ASSERT_TRUE(setinstructor("HQ.2"));
    DataLinks::reloadlists();
    EXPECT_EQ(Routines::gUser(), "HQ.2");
    EXPECT_EQ(viewNames(), QStringList{"Bo's view"});
    EXPECT_EQ(gDB(), "HQ");
}

TEST_F(SessionTest, TheNextLoginStartsWithoutThisOnesMemberNumberProposal)
{
    logIn("HQ.1");
    gConn().execNative("UPDATE [member generation] SET use=1, pattern='M%num', [sequence next]=41,"
                       " [sequence format]='0', [sequence cycle]=0, [date format]='yy'");
    ASSERT_EQ(Routines::nextmembernumber(), "M41");
    ASSERT_EQ(Routines::gNextSeq(), 41);
    closedb();

    logIn("HQ.2");
    EXPECT_EQ(Routines::gNextSeq(), 0);
    EXPECT_FALSE(Routines::gLastNumDate().isValid());
}

TEST_F(SessionTest, ARecordsetHeldPastClosedbFailsAsADatabaseError)
{
    logIn("HQ.1");
    auto held = gConn().openRecordset("select * from members");
    closedb();
    // The connection object outlives the session, so the held set meets a closed database.
    EXPECT_THROW(held->requery(), talvora::Error);
}
