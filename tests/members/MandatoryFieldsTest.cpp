// The mandatory fields kept for every member and the owed rows of the members: loading at start,
// writing at once, rebuilding for all members under one emptiness rule.
#include "core/ui/StartupHooks.h"
#include "members/fieldhandler.h"
#include "members/ui/MembersWindows.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/members/OwedRows.h"
#include "tests/support/SchemaTest.h"

namespace {

// Each test starts with three members that cover the forms a value can take: Ann's columns are
// filled, Ben has NULL, blanks and an empty text, and Cho has NULL throughout. The list of
// mandatory fields held in memory is reached through free functions, so it does not belong to the
// fixture and has to be read again for each test.
class MandatoryFieldsTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Ann has everything; Ben has blanks where a value could be; Cho has nothing.
        db().execNative(QStringLiteral(
            "INSERT INTO members (db, k, [Given Names], Surname, DOB, Postcode, fees, active) "
            "VALUES ('HQ','HQ.m1','Ann','Lee',30000,'5045','HQ.p1',1), "
            "('HQ','HQ.m2','Ben','Ode',NULL,'  ','',1), "
            "('HQ','HQ.m3','Cho','Pak',NULL,NULL,NULL,0)"));
        // The table of mandatory fields is still empty here, so this empties the held list as
        // well. The first test relies on that when it expects nothing held after inserting its
        // rows directly.
        fieldhandler::loadmandatory();
    }
    // The first test registers the members' start-up hooks; they are dropped here so that no later
    // test finds them installed.
    void TearDown() override
    {
        StartupHooks::reset();
        SchemaTest::TearDown();
    }

    // The owed rows as "student field src", sorted.
    QStringList owed() { return owedRows(db()); }
    // Reading by rowid gives the fields in the order they were inserted, so comparing this with
    // heldMandatory() checks the order as well as the names.
    QStringList storedMandatory()
    {
        QStringList fields;
        const auto rs =
            db().openNative(QStringLiteral("SELECT field FROM datamand ORDER BY rowid"));
        for (; !rs->eof(); rs->moveNext())
            fields << rs->value(0).toString();
        return fields;
    }
    static QStringList heldMandatory()
    {
        QStringList fields;
        for (const fieldhandler::MandatoryField& row : fieldhandler::gMandatory())
            fields << row.field;
        return fields;
    }
};

TEST_F(MandatoryFieldsTest, TheStartUpHookReadsTheStoredFieldsCustomOnesIncluded)
{
    db().execNative(QStringLiteral("INSERT INTO datamand (field, fieldk) VALUES "
                                   "('Home Phone', NULL), ('Belt size', 'HQ.x1')"));
    EXPECT_TRUE(fieldhandler::gMandatory().isEmpty());
    Members::registerWindows();
    ASSERT_TRUE(StartupHooks::hooks().loadmandatory);
    StartupHooks::hooks().loadmandatory();
    ASSERT_EQ(heldMandatory(), QStringList({"Home Phone", "Belt size"}));
    EXPECT_EQ(fieldhandler::gMandatory().at(1).fieldk, QStringLiteral("HQ.x1"));
    EXPECT_TRUE(fieldhandler::isMandatory(QStringLiteral("Home Phone")));
    // A custom field's name is no built-in field's.
    EXPECT_FALSE(fieldhandler::isMandatory(QStringLiteral("Belt size")));
}

TEST_F(MandatoryFieldsTest, AddingAndDeletingWriteTheTableAtOnceAndOnlyThenTheCopy)
{
    fieldhandler::addMandatory(QStringLiteral("Date of Birth"));
    fieldhandler::addMandatory(QStringLiteral("email"));
    // The second request for the same field must change nothing: one entry stays, in its first
    // place.
    fieldhandler::addMandatory(QStringLiteral("Date of Birth"));
    EXPECT_EQ(storedMandatory(), QStringList({"Date of Birth", "email"}));
    EXPECT_EQ(heldMandatory(), storedMandatory());

    // The next statement is made to fail, so the delete throws before the table has changed. The
    // held list must then still name both fields. The failure is cleared before any further
    // statement runs.
    db().failStatement(1);
    EXPECT_THROW(fieldhandler::deleteMandatory(QStringLiteral("email")), talvora::Error);
    db().clearFailure();
    EXPECT_EQ(heldMandatory(), QStringList({"Date of Birth", "email"}));

    fieldhandler::deleteMandatory(QStringLiteral("Date of Birth"));
    EXPECT_EQ(storedMandatory(), QStringList({"email"}));
    EXPECT_EQ(heldMandatory(), storedMandatory());
}

TEST_F(MandatoryFieldsTest, SwitchingAFieldOnFlagsEveryMemberWithoutAValueAndOffClearsThemAll)
{
    struct Case
    {
        const char* field;
        QStringList flagged;
    };
    // Blank text counts as empty; the postal code is read from its own column.
    const Case cases[] = {
        {"Date of Birth", {"HQ.m2", "HQ.m3"}},
        {"txtpostcode", {"HQ.m2", "HQ.m3"}},
        {"Fees", {"HQ.m2", "HQ.m3"}},
        {"Street Address", {"HQ.m1", "HQ.m2", "HQ.m3"}},
    };
    // For "Date of Birth" the rows expected after switching on are m1's request with src 1, m1's
    // Notes row with src 2, and one src 2 row each for m2 and m3. The row m2 already had must not
    // appear twice. Switching off removes the src 2 rows of this field alone, so the request and
    // the Notes row stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QLatin1String(c.field);
        // A request of the same field, and a row a save wrote earlier.
        db().execNative(QStringLiteral("INSERT INTO datareq (student, field, src) VALUES "
                                       "('HQ.m1', ?, 1), ('HQ.m2', ?, 2), ('HQ.m1', 'Notes', 2)"),
                        {field, field});
        fieldhandler::rebuildmissing(field, true);
        QStringList expected{QStringLiteral("HQ.m1 %1 1").arg(field),
                             QStringLiteral("HQ.m1 Notes 2")};
        for (const QString& member : c.flagged)
            expected << QStringLiteral("%1 %2 2").arg(member, field);
        expected.sort();
        EXPECT_EQ(owed(), expected);

        fieldhandler::rebuildmissing(field, false);
        QStringList left{QStringLiteral("HQ.m1 %1 1").arg(field), QStringLiteral("HQ.m1 Notes 2")};
        left.sort();
        EXPECT_EQ(owed(), left);
        // Emptied because the next case inserts the same Notes row again and compares the whole
        // table.
        db().execNative(QStringLiteral("DELETE FROM datareq"));
    }
}

TEST_F(MandatoryFieldsTest, AnUnknownOrQuotedNameWritesNothingAndBreaksNothing)
{
    EXPECT_THROW(fieldhandler::rebuildmissing(QStringLiteral("Shoe size"), true), talvora::Error);
    EXPECT_TRUE(owed().isEmpty());
    // A quote is a value like any other.
    fieldhandler::movekey(QStringLiteral("_o'neil"), QStringLiteral("HQ.m1"));
    db().execNative(QStringLiteral("INSERT INTO datareq (student, field, src) VALUES "
                                   "('_o''neil', 'email', 1), ('HQ.m2', 'email', 1)"));
    // The first movekey call had no rows to move. Now the one stored under _o'neil goes to HQ.m1
    // while the row of HQ.m2 is left alone, and forgetkey then removes just the moved one.
    fieldhandler::movekey(QStringLiteral("_o'neil"), QStringLiteral("HQ.m1"));
    EXPECT_EQ(owed(), QStringList({"HQ.m1 email 1", "HQ.m2 email 1"}));
    fieldhandler::forgetkey(QStringLiteral("HQ.m1"));
    EXPECT_EQ(owed(), QStringList({"HQ.m2 email 1"}));
}

} // namespace
