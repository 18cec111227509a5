// The guard of every event handler: an error is rolled back, shown once and logged once; an
// error passed over on purpose is logged once and shown to nobody.
#include "core/ui/EventGuard.h"

#include "core/DBCalls.h"
#include "core/Log.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "tests/core/LoggedTest.h"

#include <functional>
#include <new>

namespace {
// One way for the guarded work to fail, and the text the user should then be shown.
struct Case
{
    const char* name;
    std::function<void()> raise;
    QString shown;
};
} // namespace

class EventGuardTest : public LoggedTest
{
protected:
    // Counted through the fixture's own connection, which made the insert, so a row left in an
    // open transaction would still show.
    qint64 familyCount() { return db().scalarNative("select count(*) from family").toLongLong(); }
};

TEST_F(EventGuardTest, AnErrorIsRolledBackShownOnceAndLoggedOnce)
{
    // Four kinds of throw: the program's and the database's errors show their message, another
    // std::exception shows its what(), and a value that is no exception gets a fixed text.
    const Case cases[] = {
        {"the program's own", [] { throw talvora::Error("The fee group has gone."); },
         "The fee group has gone."},
        {"the database's", [] { throw Db::DbError("Injected failure"); }, "Injected failure"},
        {"a library's", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"not an exception", [] { throw 42; }, "Unexpected error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so that one message means one for this case. The log is not cleared;
        // its count below looks for the case's own text, which differs from case to case.
        dialogs().clear();
        const qint64 before = familyCount();
        // The work opens a transaction, adds a row and fails without ending the transaction, so
        // both the rollback and the false result have to come from the guard.
        const bool ran = EventGuard::run([&] {
            db().beginTrans();
            db().execNative("insert into family (db, fname) values ('HQ', 'Half-saved')");
            c.raise();
        });
        EXPECT_FALSE(ran);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(familyCount(), before) << "the half-done work is rolled back";
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Error");
        EXPECT_EQ(dialogs().messages().first().text, c.shown);
        EXPECT_EQ(logText().count("error in an event handler: " + c.shown.toUtf8()), 1);
    }
}

// A record changed or deleted elsewhere is no fault of the program: the save is rolled back and
// the user warned, not shown an error.
TEST_F(EventGuardTest, ASaveRefusedForARecordChangedOrGoneElsewhereIsAWarning)
{
    // These two types get the title "Changed Elsewhere" and a warning icon, where the test above
    // expects "Error".
    const Case cases[] = {
        {"changed",
         [] { throw Db::RecordChangedError("The fee \"Gi\" was changed elsewhere.", "Price", {}); },
         "The fee \"Gi\" was changed elsewhere."},
        {"gone", [] { throw Db::RecordGoneError(Db::recordGoneMessage("tax rate"), 0, {}); },
         Db::recordGoneMessage("tax rate")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        const qint64 before = familyCount();
        EXPECT_FALSE(EventGuard::run([&] {
            db().beginTrans();
            db().execNative("insert into family (db, fname) values ('HQ', 'Half-saved')");
            c.raise();
        }));
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(familyCount(), before);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        EXPECT_EQ(dialogs().messages().first().text, c.shown);
        EXPECT_EQ(logText().count("error in an event handler"), 0);
    }
}

TEST_F(EventGuardTest, AnErrorPassedOverOnPurposeIsLoggedButNotShown)
{
    // The caller names the work, and the log has to carry both that name and the error's message;
    // the false result is how the caller learns of the failure.
    EXPECT_FALSE(EventGuard::runLogged(lcErrors(), "the end-of-day jobs",
                                       [] { throw talvora::Error("The ratings are locked."); }));
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(logText().count("the end-of-day jobs"), 1);
    EXPECT_TRUE(logText().contains("The ratings are locked."));
}

// Both forms return true when nothing is thrown, and the log stays empty: success is not recorded
// even under runLogged.
TEST_F(EventGuardTest, WorkThatRunsThroughSaysNothing)
{
    EXPECT_TRUE(EventGuard::run([] {}));
    EXPECT_TRUE(EventGuard::runLogged(lcErrors(), "nothing", [] {}));
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_TRUE(logText().isEmpty());
}
