// The first-run wizard: when it appears, how its boxes behave, and what OK writes (all or
// nothing).
#include "core/DBCalls.h"
#include "core/ui/dlgWizard1.h"
#include "platform/db/Connection.h"
#include "tests/support/SchemaTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Builds dlgWizard1 on the database that SchemaTest supplies, works its four boxes and its buttons
// through events sent straight to the widgets, and reads the tables back through db(). Tests that
// need a complete form call fill(), which passes boxes 0 to 3 through type(), and then change or
// break one thing. They rely on the member row keyed NEWINSTALL being there at the start: OK has
// to turn it into HQ.1, while a failure or a cancel has to leave it. Questions and errors end up
// in dialogs(), where a test sets the answer before the step that asks.
class FirstRunWizardTest : public SchemaTest
{
protected:
    static void type(dlgWizard1& dialog, int box, const QString& text)
    {
        QLineEdit* edit = dialog.txt(box);
        QFocusEvent in(QEvent::FocusIn); // offscreen windows get no real focus
        QApplication::sendEvent(edit, &in);
        // setText replaces whatever the focus event left in the box. It emits textChanged but not
        // textEdited, so the text entered here reaches only code that listens to the former.
        edit->setText(text);
    }
    // The default surname holds an apostrophe, so SQL that pasted the text between quotes would
    // break. The OK test reads the name back from both members and family.
    static void fill(dlgWizard1& dialog, const QString& surname = QStringLiteral("O'Brien"))
    {
        type(dialog, 0, QStringLiteral("Tiger Dojo"));
        type(dialog, 1, QStringLiteral("Ann"));
        type(dialog, 2, surname);
        type(dialog, 3, QStringLiteral("Main Hall"));
    }
    static QPushButton* ok(dlgWizard1& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    }
    qlonglong count(const QString& sql) { return db().scalarNative(sql).toLongLong(); }
};

TEST_F(FirstRunWizardTest, NoPlaceholderMemberMeansNoDialog)
{
    // The NEWINSTALL row is what marks a database as not yet set up; with it gone, initialised()
    // has to answer true by itself.
    db().execNative("delete from members where k='NEWINSTALL'");
    EXPECT_TRUE(dlgWizard1::initialised()); // would block on a modal dialog otherwise
}

TEST_F(FirstRunWizardTest, BoxesShowGreyPlaceholdersAndOkWaitsForAllFour)
{
    dlgWizard1 dialog;
    EXPECT_EQ(dialog.windowTitle(), "Talvora Basic Setup Wizard");
    EXPECT_EQ(dialog.txt(0)->text(), "<Enter your main organisation or company name>");
    EXPECT_EQ(dialog.txt(0)->palette().color(QPalette::Text), dlgWizard1::greyText());
    EXPECT_FALSE(ok(dialog)->isEnabled());

    // Blanks stay as typed while the box has the focus. Only leaving it treats them as empty,
    // which brings back the placeholder and the tag "0".
    type(dialog, 0, QStringLiteral("   ")); // blanks only
    EXPECT_TRUE(dialog.txt(0)->text() == "   ");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(dialog.txt(0), &out);
    EXPECT_EQ(dialog.txt(0)->text(), "<Enter your main organisation or company name>");
    EXPECT_EQ(dialog.txt(0)->property("tag").toString(), "0");

    fill(dialog);
    EXPECT_TRUE(ok(dialog)->isEnabled());
    // One empty box out of four is enough to switch OK off again.
    type(dialog, 3, QString());
    EXPECT_FALSE(ok(dialog)->isEnabled());
}

TEST_F(FirstRunWizardTest, FocusingAFilledBoxSelectsItsText)
{
    dlgWizard1 dialog;
    type(dialog, 1, QStringLiteral("Ann"));
    // Leaving a box that holds real text must keep the text, so that the second focus event has
    // "Ann" to select.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(dialog.txt(1), &out);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(dialog.txt(1), &in);
    EXPECT_EQ(dialog.txt(1)->text(), "Ann");
    EXPECT_EQ(dialog.txt(1)->selectedText(), "Ann");
}

TEST_F(FirstRunWizardTest, OkTurnsThePlaceholderIntoTheInstructor)
{
    // A database without the two variables still gets them (update-or-insert).
    db().execNative("delete from [System Variables] where variable in "
                    "('Instructor','Organisation')");
    dlgWizard1 dialog;
    fill(dialog);
    dialog.findChild<QCheckBox*>(QStringLiteral("chkUpdates"))->setChecked(true);
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    // An assertion rather than an expectation, because the rows checked below exist only if OK
    // succeeded.
    ASSERT_TRUE(dialog.result());

    EXPECT_EQ(count("select count(*) from members where k='NEWINSTALL'"), 0);
    EXPECT_EQ(db().scalarNative("select surname from members where k='HQ.1'"), "O'Brien");
    EXPECT_EQ(db().scalarNative("select [given names] from members where k='HQ.1'"), "Ann");
    // The join follows the key stored in the member, so this shows that the family was created and
    // also that the member points to it.
    EXPECT_EQ(db().scalarNative("select f.fname from family f join members m on m.family = f.k "
                                "where m.k='HQ.1'"),
              "O'Brien");
    EXPECT_EQ(db().scalarNative("select d.dojang from dojangs d join members m on m.dojang = d.k "
                                "where m.k='HQ.1'"),
              "Main Hall");
    EXPECT_EQ(db().scalarNative("select d.active from dojangs d join members m on m.dojang = d.k "
                                "where m.k='HQ.1'"),
              1);
    EXPECT_EQ(DBCalls::getsysvar("Instructor", ""), "HQ.1");
    EXPECT_EQ(DBCalls::getsysvar("Organisation", ""), "Tiger Dojo");
    EXPECT_EQ(DBCalls::getsysvar("Check for Updates", ""), "1");
    // The choice must reach the loaded settings as well as the stored variable checked above.
    EXPECT_TRUE(DBCalls::settings().gCheckUpdates);
    // Two nulls would compare equal here too, but the joins above have already shown that the
    // member has a location.
    EXPECT_EQ(db().scalarNative("select dojang from [Instructor Display] where instructor='HQ.1'"),
              db().scalarNative("select dojang from members where k='HQ.1'"));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(FirstRunWizardTest, AFailureHalfWayWritesNothing)
{
    // Both tables are counted, since the family and the location are inserted before the statement
    // that fails; a row left in either one raises the sum.
    const auto before =
        count("select count(*) from family") + count("select count(*) from dojangs");
    dlgWizard1 dialog;
    fill(dialog);
    // The number depends on the order of the statements behind OK. Adding or removing one ahead of
    // the member update moves the failure to another statement.
    db().failStatement(5); // the member update, after the family and the location are in
    QTest::mouseClick(ok(dialog), Qt::LeftButton);
    // Cleared before the counts below, which run statements of their own.
    db().clearFailure();
    EXPECT_FALSE(dialog.result());
    EXPECT_TRUE(dialogs().wasAsked("Injected failure"));
    EXPECT_EQ(count("select count(*) from family") + count("select count(*) from dojangs"), before);
    EXPECT_EQ(count("select count(*) from members where k='NEWINSTALL'"), 1);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(dialogs().wasAsked("nothing was stored"));
}

TEST_F(FirstRunWizardTest, CancelAsksAndNoKeepsTheDialog)
{
    dlgWizard1 dialog;
    // Shown first, because a dialog that was never shown is not visible either and the check after
    // No would mean nothing.
    dialog.show();
    dialogs().answer(Dialogs::No);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Exit Talvora?");

    dialogs().answer(Dialogs::Yes);
    // Escape has to ask the same question as the Cancel button; the answer Yes then closes the
    // dialog with a false result.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.result());
    EXPECT_EQ(count("select count(*) from members where k='NEWINSTALL'"), 1);
}

TEST_F(FirstRunWizardTest, InitialisedShowsTheDialogAndReportsItsOutcome)
{
    // initialised() blocks in the modal dialog's own event loop. A zero timer set beforehand fires
    // inside that loop, where the dialog is the active modal widget and can be closed.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<dlgWizard1*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogs().answer(Dialogs::Yes);
        dialog->close();
    });
    EXPECT_FALSE(dlgWizard1::initialised());
    EXPECT_EQ(count("select count(*) from members where k='NEWINSTALL'"), 1);
}
