// A member's owed rows kept by the save: the mandatory fields it leaves empty, the requests of a
// new member moved to its key, and nothing left behind by a new member never saved.
#include "members/fieldhandler.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/members/OwedRows.h"
#include "tests/members/StudentWindowFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Runs saves through a real member window and reads the result back from datareq as "student field
// src" lines. SetUp makes Home Phone mandatory for each test. Rows with src 2 come from the save
// itself; rows with src 1 are requests that the tests insert, and the save must move or keep them
// but not drop them. Helpers open and fill the window, and the tests then compare owed() with the
// expected rows.
class MissingFieldsTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        db().execNative(QStringLiteral("INSERT INTO datamand (field) VALUES ('Home Phone')"));
        fieldhandler::loadmandatory();
    }

    QStringList owed() { return owedRows(db()); }
    // change() is called by hand because setText() does not emit textEdited. A failed ASSERT_TRUE
    // leaves this helper but not the calling test, which carries on with its next line.
    void savePhone(frmStudent* window, const QString& phone)
    {
        window->selecttab(frmStudent::Contact);
        child<QLineEdit>(window, "txthomephone")->setText(phone);
        window->change(frmStudent::Contact);
        ASSERT_TRUE(window->dosave());
    }
    // An empty key opens a new member. The window comes back filled in but unsaved, so its
    // requests are still filed under kreq().
    frmStudent* newMember()
    {
        frmStudent* nina = open(QString());
        QTest::keyClicks(child<QLineEdit>(nina, "txtgiven"), QStringLiteral("Nina"));
        QTest::keyClicks(child<QLineEdit>(nina, "txtsurname"), QStringLiteral("Nguyen"));
        chooseFamily(nina, QStringLiteral("HQ.f1"));
        return nina;
    }
};

TEST_F(MissingFieldsTest, ABlankMandatoryFieldIsOwedOnceAndAFilledOneNoLonger)
{
    frmStudent* ann = open(annKey());
    savePhone(ann, QStringLiteral("   "));
    EXPECT_EQ(owed(), QStringList({"HQ.m1 Home Phone 2"}));
    // Saving the blank field a second time must not add a second src 2 row.
    savePhone(ann, QString());
    EXPECT_EQ(owed(), QStringList({"HQ.m1 Home Phone 2"}));
    // A request of the same field is the user's and stays.
    db().execNative(QStringLiteral(
        "INSERT INTO datareq (student, field, src) VALUES ('HQ.m1', 'Home Phone', 1)"));
    savePhone(ann, QStringLiteral("8123 4567"));
    EXPECT_EQ(owed(), QStringList({"HQ.m1 Home Phone 1"}));
}

TEST_F(MissingFieldsTest, ASaveThatNeverShowedThePageJudgesByTheStoredValue)
{
    // The number is stored before the window opens and the Contact page is not selected, so an
    // empty, unloaded box must not count as a missing value.
    db().execNative(QStringLiteral("UPDATE members SET [Home Phone]='8123 4567' WHERE k=?"),
                    {annKey()});
    frmStudent* ann = open(annKey());
    child<QLineEdit>(ann, "txtothernames")->setText(QStringLiteral("Annie"));
    ASSERT_TRUE(ann->dosave());
    EXPECT_TRUE(owed().isEmpty());
}

TEST_F(MissingFieldsTest, ANewMembersRequestsCarryItsKeyAfterTheFirstSave)
{
    frmStudent* nina = newMember();
    // Read before the save, because the row inserted below must lie under the temporary key for
    // the save to move it.
    const QString temporary = nina->kreq();
    db().execNative(
        QStringLiteral("INSERT INTO datareq (student, field, src) VALUES (?, 'email', 1)"),
        {temporary});
    ASSERT_TRUE(nina->dosave());
    const QString key = nina->k();
    EXPECT_EQ(owed(), QStringList({key + QStringLiteral(" Home Phone 2"),
                                   key + QStringLiteral(" email 1")}));
}

TEST_F(MissingFieldsTest, AFailedFirstSaveKeepsTheRequestsUnderTheTemporaryKey)
{
    frmStudent* nina = newMember();
    const QString temporary = nina->kreq();
    db().execNative(
        QStringLiteral("INSERT INTO datareq (student, field, src) VALUES (?, 'email', 1)"),
        {temporary});
    // The last statement of the save is the owed-row insert.
    int failing = 1;
    // Each round makes a later statement fail, on the same unsaved window, until a save gets
    // through. The limit of 80 keeps a save that can't succeed from looping for ever.
    for (;; ++failing) {
        ASSERT_LT(failing, 80) << "the save never got through";
        db().failStatement(failing);
        const bool saved = nina->dosave();
        // Cleared before owed() runs, so that a failure still pending can't hit the test's own
        // query.
        db().clearFailure();
        if (saved)
            break;
        EXPECT_EQ(owed(), QStringList({temporary + QStringLiteral(" email 1")}));
        EXPECT_EQ(nina->kreq(), temporary);
    }
    EXPECT_EQ(owed().size(), 2);
}

TEST_F(MissingFieldsTest, ANewMemberClosedUnsavedLeavesNoRows)
{
    db().execNative(
        QStringLiteral("INSERT INTO datareq (student, field, src) VALUES ('HQ.m1', 'email', 1)"));
    frmStudent* nina = newMember();
    db().execNative(
        QStringLiteral("INSERT INTO datareq (student, field, src) VALUES (?, 'email', 1)"),
        {nina->kreq()});
    // A QPointer turns null when its object is destroyed, so the check below proves that the
    // window is deleted and not just hidden.
    QPointer<frmStudent> window = nina;
    dialogs().answer(Dialogs::No);
    nina->close();
    settle();
    EXPECT_FALSE(window);
    // The row of HQ.m1 is the control: discarding the new member must leave other members'
    // requests alone.
    EXPECT_EQ(owed(), QStringList({"HQ.m1 email 1"}));
}

} // namespace
