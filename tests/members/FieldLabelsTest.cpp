// The field labels of open member windows: mandatory fields bold in every window, owed fields
// red, clicks that request a field or make it mandatory, written before any label changes, and
// told as done when the windows cannot be read again after.
#include "members/ui/FieldLabels.h"

#include "core/DBCalls.h"
#include "members/fieldhandler.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "tests/members/OwedRows.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/support/FailingStatements.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Clicks the field labels of two open member windows and compares the results in three places: the
// look of the label, the mandatory list in memory and the owed rows in the database. A right click
// switches a field between mandatory and optional for both windows; a left click asks one member
// for it or withdraws that. SetUp() loads the mandatory list before it opens the windows. One
// member has a home phone and the other has none, so a single click can give two looks.
class FieldLabelsTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // Ben has a home phone, Ann has none.
        db().execNative(QStringLiteral(
            "INSERT INTO members (db, k, [Membership Number], [Given Names], Surname, "
            "[Home Phone], active) VALUES ('HQ','HQ.m2','1043','Ben','Ode','8123 4567',1)"));
        fieldhandler::loadmandatory();
        ann = open(annKey());
        ben = open(QStringLiteral("HQ.m2"));
    }

    static QLabel* label(frmStudent* window, const char* name)
    {
        return window->findChild<QLabel*>(QLatin1String(name));
    }
    // "bold" and "red" as the label shows them.
    static QString look(frmStudent* window, const char* name)
    {
        const QLabel* shown = label(window, name);
        // The space belongs to "bold ", so the four possible results are "bold red", "bold black",
        // "red" and "black".
        return QStringLiteral("%1%2").arg(fieldhandler::isBold(*shown) ? "bold " : "",
                                          fieldhandler::isRed(*shown) ? "red" : "black");
    }
    static void press(frmStudent* window, const char* name, Qt::MouseButton button)
    {
        QTest::mouseClick(label(window, name), button);
    }
    QStringList mandatory()
    {
        QStringList fields;
        for (const fieldhandler::MandatoryField& row : fieldhandler::gMandatory())
            fields << row.field;
        return fields;
    }

    frmStudent* ann = nullptr;
    frmStudent* ben = nullptr;
};

TEST_F(FieldLabelsTest, EveryFieldOfTheTableHasItsLabelInTheWindow)
{
    for (const char* name :
         {"lbl_txtstreet",      "lbl_cmbsuburb",     "lbl_cmbstates",      "lbl_txtpostcode",
          "lbl_cmbcountry",     "lbl_txthomephone",  "lbl_txtbusphone",    "lbl_txtmobphone",
          "lbl_txtemail",       "lbl_txtMedical",    "lbl_txtpreviousexp", "lbl_txtnotes",
          "lbl_txtothernames",  "lbl_ddob",          "lbl_DBPic",          "lbl_cmbtype",
          "lbl_cmbfoundout",    "lbl_cmbsalutation", "lbl_cmbmarital",     "lbl_cmboccupation",
          "lbl_cmbnationality", "lbl_denroll",       "lbl_cmbdojang",      "lbl_cmbcurdojang",
          "lbl_dissued",        "lbl_cmbfee",        "lbl_txtIntro1Desc",  "lbl_txtIntro2Desc"}) {
        SCOPED_TRACE(name);
        // The widget must exist, and fieldhandler must also find it by its own lookup; the two can
        // fail apart.
        ASSERT_TRUE(label(ann, name));
        EXPECT_TRUE(fieldhandler::findlabel(*ann, QLatin1String(name)));
    }
}

TEST_F(FieldLabelsTest, ARightClickMakesAFieldMandatoryInEveryWindowAndRedWhereItIsEmpty)
{
    press(ann, "lbl_txthomephone", Qt::RightButton);
    EXPECT_EQ(look(ann, "lbl_txthomephone"), QStringLiteral("bold red"));
    EXPECT_EQ(look(ben, "lbl_txthomephone"), QStringLiteral("bold black"));
    EXPECT_EQ(mandatory(), QStringList({"Home Phone"}));
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT count(*) FROM datamand")).toInt(), 1);
    // The last number is the source: 2 for a row owed because the field is mandatory, 1 for a
    // request by left click. The member with a phone number gets no row.
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Home Phone 2"}));
    // A window loaded later shows it too.
    int tab = 0;
    ben->set_student(QStringLiteral("HQ.m2"), QString(), tab, QString());
    // set_student() fills the window afresh, so bold now comes from the mandatory list and not
    // from the earlier click.
    EXPECT_EQ(look(ben, "lbl_txthomephone"), QStringLiteral("bold black"));
}

TEST_F(FieldLabelsTest, LeftClicksRequestAndWithdrawButNeverAnEmptyMandatoryField)
{
    press(ann, "lbl_txtemail", Qt::LeftButton);
    press(ann, "lbl_txtstreet", Qt::LeftButton);
    EXPECT_EQ(look(ann, "lbl_txtemail"), QStringLiteral("red"));
    // The street was clicked second but is listed first: the rows come back in sorted order, with
    // the capital S before the small e.
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Street Address 1", "HQ.m1 email 1"}));
    press(ann, "lbl_txtemail", Qt::LeftButton);
    EXPECT_EQ(look(ann, "lbl_txtemail"), QStringLiteral("black"));
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Street Address 1"}));

    press(ann, "lbl_txthomephone", Qt::RightButton);
    press(ann, "lbl_txthomephone", Qt::LeftButton);
    // The refused click gives a message and leaves the row with source 2 alone, so the empty field
    // stays owed.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Field Mandatory"));
    EXPECT_EQ(look(ann, "lbl_txthomephone"), QStringLiteral("bold red"));
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Home Phone 2", "HQ.m1 Street Address 1"}));
    // Mandatory and filled: the field can still be requested.
    press(ben, "lbl_txthomephone", Qt::LeftButton);
    // Bold comes from the right click in the other window, red from the request. With the number
    // filled in, mandatory alone would leave it black.
    EXPECT_EQ(look(ben, "lbl_txthomephone"), QStringLiteral("bold red"));
    EXPECT_TRUE(owedRows(db()).contains(QStringLiteral("HQ.m2 Home Phone 1")));
}

TEST_F(FieldLabelsTest, SwitchingMandatoryOffKeepsRedOnlyWhereAMemberWasAskedForIt)
{
    press(ann, "lbl_txthomephone", Qt::RightButton);
    press(ben, "lbl_txthomephone", Qt::LeftButton);
    press(ben, "lbl_txthomephone", Qt::RightButton);
    // The other member's row has source 2 and goes with the mandatory mark. This one has source 1
    // and outlives it, so the label loses its bold but stays red.
    EXPECT_EQ(look(ben, "lbl_txthomephone"), QStringLiteral("red"));
    EXPECT_EQ(look(ann, "lbl_txthomephone"), QStringLiteral("black"));
    EXPECT_TRUE(mandatory().isEmpty());
    EXPECT_EQ(owedRows(db()), QStringList({"HQ.m2 Home Phone 1"}));
}

TEST_F(FieldLabelsTest, AFailedRightClickLeavesTablesAndLabelsAsTheyWere)
{
    press(ann, "lbl_ddob", Qt::RightButton);
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        db().failStatement(failing);
        // Called directly instead of through a simulated click, because an exception must not pass
        // through Qt's event handling.
        EXPECT_THROW(fieldhandler::togglemandatoryfield(*ann, *label(ann, "lbl_ddob")),
                     talvora::Error);
        // Cleared before the comparisons, since owedRows() runs a statement of its own.
        db().clearFailure();
        EXPECT_EQ(look(ann, "lbl_ddob"), QStringLiteral("bold red"));
        EXPECT_EQ(look(ben, "lbl_ddob"), QStringLiteral("bold red"));
        EXPECT_EQ(mandatory(), QStringList({"Date of Birth"}));
        EXPECT_EQ(owedRows(db()), QStringList({"HQ.m1 Date of Birth 2", "HQ.m2 Date of Birth 2"}));
    }
}

TEST_F(FieldLabelsTest, AFieldMadeOptionalIsShownSoInEveryWindowWhenWhatIsOwedCannotBeRead)
{
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 // The right click is a toggle, so it is pressed only when the round before left
                 // the field optional. Pressing it regardless would undo the starting state.
                 if (mandatory().isEmpty())
                     press(ann, "lbl_ddob", Qt::RightButton);
             },
         .save = [&] { press(ann, "lbl_ddob", Qt::RightButton); },
         .stored = [&] { return mandatory().join(u','); },
         .expectShown =
             [&] {
                 // Bold alone is compared, because red depends on the owed rows, which could not
                 // be read.
                 EXPECT_FALSE(fieldhandler::isBold(*label(ann, "lbl_ddob")));
                 EXPECT_FALSE(fieldhandler::isBold(*label(ben, "lbl_ddob")))
                     << "no window invites making it optional again";
             }});
    // A count of 0 would mean that no failure came after the commit and that the test proved
    // nothing.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

TEST_F(FieldLabelsTest, TheFirstOwedFieldOfTheContactPageIsShownFirst)
{
    // Notes is inserted first, yet the street box gets the focus: the order of the page decides,
    // not that of the rows.
    db().execNative(QStringLiteral("INSERT INTO datareq (student, field, src) VALUES "
                                   "('HQ.m1', 'Notes', 1), ('HQ.m1', 'Street Address', 1)"));
    int tab = 0;
    // The rows were written past the window, so it has to load the member again to know of them.
    ann->set_student(annKey(), QString(), tab, QString());
    EXPECT_TRUE(fieldhandler::showfirstmissing(*ann));
    EXPECT_EQ(ann->currentTab(), frmStudent::Contact);
    EXPECT_EQ(ann->focusWidget(), ann->findChild<QLineEdit*>(QStringLiteral("txtstreet")));
    // A mandatory filled field is no reason to move.
    db().execNative(QStringLiteral("DELETE FROM datareq"));
    press(ben, "lbl_txthomephone", Qt::RightButton);
    EXPECT_FALSE(fieldhandler::showfirstmissing(*ben));
}

TEST_F(FieldLabelsTest, AFieldMadeMandatoryShowsEmptyInTheWindowOfAMemberDeletedElsewhere)
{
    // The unsaved change gives dosave() something to write, so that it meets the missing row.
    child<QLineEdit>(ann, "txtothernames")->setText(QStringLiteral("Ngoc"));
    {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("DELETE FROM members WHERE k = 'HQ.m1'"));
    }
    EXPECT_FALSE(ann->dosave());
    // Drops the messages of the refused save, so that the last expectation sees only those the
    // right clicks cause.
    dialogs().clear();
    // The picture, and the Other page not yet filled, would be read from the member's row.
    for (const char* name : {"lbl_DBPic", "lbl_txtMedical"}) {
        SCOPED_TRACE(name);
        press(ben, name, Qt::RightButton);
        EXPECT_EQ(look(ann, name), QStringLiteral("bold red"));
    }
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().at(0).text.toStdString();
}

} // namespace
