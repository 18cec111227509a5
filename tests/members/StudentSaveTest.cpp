// Saving a member for real: the checks, the write rules, the one-off fees of a package through
// a recording ledger, the all-or-nothing save under a failing statement, and the login columns.
#include "core/RatingHook.h"
#include "core/RoutinesHash.h"
#include "core/RoutinesUser.h"
#include "core/ui/ComboItems.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKind.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "tests/members/MemberListenerStandIns.h"
#include "tests/members/RecordingLedger.h"
#include "tests/members/StudentWindowFixture.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class StudentSaveTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the rows below are written to the database it provides.
        StudentWindowTest::SetUp();
        // Monthly has a monthly fee only; Starter adds a uniform and a licence, charged once.
        Db::Connection& conn = db();
        conn.execNative(QStringLiteral("INSERT INTO [Fee Groups] (DB, k, description, type) VALUES "
                                       "('HQ','HQ.p1','Monthly',1), ('HQ','HQ.p2','Starter',1)"));
        // Frequency 1 marks the monthly fee and 2 an item charged once. The incTax flag comes back
        // in the ledger's calls: the uniform with 1 is recorded as "tax:yes", the licence with 0
        // as "tax:no".
        conn.execNative(
            QStringLiteral("INSERT INTO [item types] (db, k, name, frequency, incTax) VALUES "
                           "('HQ','HQ.i1','Monthly fee',1,1), ('HQ','HQ.i2','Uniform',2,1), "
                           "('HQ','HQ.i3','Licence',2,0), ('HQ','HQ.i4','Old badge',2,1)"));
        // The last link has a value in its deleted column, so the old badge at 9 is no longer part
        // of Starter and must not be charged. That leaves 50 for the uniform and 25.5 for the
        // licence as its one-off fees.
        conn.execNative(QStringLiteral(
            "INSERT INTO [Fee Group Link] (db, linkk, groupk, itemk, price, deleted) VALUES "
            "('HQ','HQ.l1','HQ.p1','HQ.i1',80,NULL), ('HQ','HQ.l2','HQ.p2','HQ.i1',80,NULL), "
            "('HQ','HQ.l3','HQ.p2','HQ.i2',50,NULL), ('HQ','HQ.l4','HQ.p2','HQ.i3',25.5,NULL), "
            "('HQ','HQ.l5','HQ.p2','HQ.i4',9,45000)"));
        // Ann may log in as "ann" with the password "secret1".
        conn.execNative(QStringLiteral("UPDATE members SET fees='HQ.p1', canlogin=1, "
                                       "username='ann', password=? WHERE k='HQ.m1'"),
                        {Routines::gHash().SHA256(QStringLiteral("secret1"))});
        // The user set here is who an order made by a save is recorded as "ordered from".
        Routines::setUser(QStringLiteral("HQ.staff"));
        // The record of calls is static, as each ledger is a new object from the factory. It would
        // otherwise still hold the calls of the test before.
        RecordingLedger::calls.clear();
        LedgerBlock::setFactory([] { return std::make_unique<RecordingLedger>(); });
        static const WindowKind<QWidget> listKind{"memberList"};
        WindowFactory::registerKind(listKind, [] { return new MemberWindowStandIn; });
        // The list is made through the window factory, as the program's own windows are. What it
        // hears of saved members collects in its heard list.
        list = qobject_cast<MemberWindowStandIn*>(WindowFactory::create(listKind));
    }

    void TearDown() override
    {
        // The list is deleted and the factory emptied before the base takes its part down, so
        // nothing set up here reaches into the next test.
        delete list;
        LedgerBlock::setFactory({});
        StudentWindowTest::TearDown();
    }

    // A new member, Nina Nguyen of the Lee family, ready to save; on a package when given.
    frmStudent* newMember(const QString& package = {})
    {
        // An empty key opens the window for a member who does not exist yet. Nothing is written
        // until a test saves.
        frmStudent* nina = open(QString());
        QTest::keyClicks(child<QLineEdit>(nina, "txtgiven"), QStringLiteral("Nina"));
        QTest::keyClicks(child<QLineEdit>(nina, "txtsurname"), QStringLiteral("Nguyen"));
        chooseFamily(nina, QStringLiteral("HQ.f1"));
        if (!package.isEmpty())
            ComboItems::selectKey(child<QComboBox>(nina, "cmbfee"), package);
        return nina;
    }
    // Opens Ann and chooses a package in the window without saving it. An empty key means no
    // package, which is a box with no entry chosen.
    frmStudent* annOnPackage(const QString& package)
    {
        frmStudent* ann = open(annKey());
        auto* fees = child<QComboBox>(ann, "cmbfee");
        if (package.isEmpty())
            fees->setCurrentIndex(-1);
        else
            ComboItems::selectKey(fees, package);
        return ann;
    }

    // Reads one column straight from the database, past the window, so the tests see what was
    // really written.
    QVariant member(const QString& key, const QString& column)
    {
        return db().scalarNative(QStringLiteral("SELECT [%1] FROM members WHERE k=?").arg(column),
                                 {key});
    }
    // The row with the highest id is the one inserted last, which finds a new member before its
    // key is known.
    QVariant newest(const QString& column)
    {
        return db().scalarNative(
            QStringLiteral("SELECT [%1] FROM members ORDER BY id DESC LIMIT 1").arg(column));
    }
    // The table's name goes into the statement as it is, so a name with a space or a reserved word
    // needs its brackets from the caller, as in "[order]".
    int count(const QString& table)
    {
        return db().scalarNative(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    // Every row of the tables a member save may write, as text.
    QString everything()
    {
        // Two such texts are compared to show that a refused or failed save wrote nothing. Null
        // and empty text look the same here, so where that difference counts the tests read the
        // column itself.
        QString text;
        for (const char* table : {"members", "family", "[order]", "[order items]", "postcodes",
                                  "[member generation]"}) {
            const auto rs = db().openNative(QStringLiteral("SELECT * FROM %1").arg(table));
            for (; !rs->eof(); rs->moveNext()) {
                for (int i = 0; i < rs->fieldCount(); ++i)
                    text += rs->value(i).toString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        return text;
    }
    // The page has to be shown before its boxes count: a save leaves the login columns alone as
    // long as the page was never opened.
    static void showLogin(frmStudent* window) { window->selecttab(frmStudent::Login); }
    static void typePassword(frmStudent* window, const QString& password, const QString& again)
    {
        // Both boxes are emptied and typed into by key strokes, as a user would do it. With an
        // empty password just the emptying remains, which still counts as an edit if there was
        // text to delete.
        for (auto [box, text] : {std::pair{"txtpass", password}, std::pair{"txtconfirm", again}}) {
            auto* edit = child<QLineEdit>(window, box);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
    }

    MemberWindowStandIn* list = nullptr;
};

// The OK button and the "What's wrong" button must be each other's opposite: the one is enabled
// exactly when the other is not.
TEST_F(StudentSaveTest, WhatStandsInTheWayIsSaidOnAskingAndOkWaitsForIt)
{
    struct Case
    {
        const char* given;
        const char* surname;
        const char* family;  // typed
        const char* message; // nullptr: refused without one; "": saves
    };
    // "Lees" is text that matches no family, so the save is held back but no message appears. A
    // given name of two blanks counts as given, so that member could be saved.
    const Case cases[] = {
        {"", "Nguyen", "Lee", "A given name is required"},
        {"Nina", "", "Lee", "A surname is required"},
        {"Nina", "Nguyen", "", "A Family is required"},
        {"Nina", "Nguyen", "Lees", nullptr},
        {"  ", "Nguyen", "Lee", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given) + "/" + c.surname + "/" + c.family);
        frmStudent* nina = open(QString());
        child<QLineEdit>(nina, "txtgiven")->setText(QLatin1String(c.given));
        child<QLineEdit>(nina, "txtsurname")->setText(QLatin1String(c.surname));
        child<QComboBox>(nina, "cmbfamily")->setEditText(QLatin1String(c.family));
        // True for the empty message alone; nullptr means refused in silence and must not be read
        // as a string.
        const bool saves = c.message && !*c.message;
        EXPECT_EQ(child<QPushButton>(nina, "Command1")->isEnabled(), saves);
        EXPECT_EQ(child<QPushButton>(nina, "cmdwrong")->isEnabled(), !saves);
        dialogs().clear();
        // In the case that saves the button is disabled and the click does nothing, so no message
        // is the right outcome there too.
        child<QPushButton>(nina, "cmdwrong")->click();
        if (c.message && *c.message) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Mandatory field"));
            EXPECT_EQ(dialogs().messages().at(0).text, QLatin1String(c.message));
            EXPECT_EQ(dialogs().messages().at(0).icon, Dialogs::Icon::Critical);
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty());
        }
        // Deleted and not closed, so the question about unsaved changes does not come up between
        // the cases.
        delete nina;
    }
}

TEST_F(StudentSaveTest, ANewMemberGetsItsKeyAndNumberAndIsAnnounced)
{
    frmStudent* nina = newMember();
    QPointer<frmStudent> window = nina;
    child<QPushButton>(nina, "Command1")->click();
    // The window goes away after OK, but not within the click itself. The pending events have to
    // run before the pointer is seen to be empty.
    settle();
    EXPECT_FALSE(window);
    const QString key = newest(QStringLiteral("k")).toString();
    // The key is made of the database's prefix and the row's id, so a row with id 3 would get
    // "HQ.3".
    EXPECT_EQ(key, QStringLiteral("HQ.") + newest(QStringLiteral("id")).toString());
    EXPECT_EQ(newest(QStringLiteral("Given Names")).toString(), QStringLiteral("Nina"));
    // The numbering stood at 7, so the member gets it filled up to four digits, and the next
    // number becomes 8.
    EXPECT_EQ(newest(QStringLiteral("Membership Number")).toString(), QStringLiteral("0007"));
    EXPECT_EQ(newest(QStringLiteral("Family")).toString(), QStringLiteral("HQ.f1"));
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT [sequence next] FROM [member generation]"))
                  .toInt(),
              8);
    // The list is told of the member by its key in single quotes, and exactly once.
    EXPECT_EQ(list->heard, QStringList({QLatin1Char('\'') + key + QLatin1Char('\'')}));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// A new member's ratings are written in its save's one commit: the desk waits for the disk at
// most twice (the log's start and the commit), and a rating that cannot be written leaves
// nothing of the member saved.
TEST_F(StudentSaveTest, ANewMembersRatingsAreStoredWithItInOneCommit)
{
    // The hook below holds this by reference, so the same hook fails in the first save and
    // succeeds in the second.
    bool ratingFails = true;
    // As the rating runs write them: each art in a transaction of its own.
    RatingHook::install([&](const QString& art, const QString& k, bool) {
        EXPECT_EQ(art, QStringLiteral("all"));
        Db::Transaction rating(db());
        // Thrown with the rating's transaction still open. The error has to travel out through the
        // member's save and undo what that had already written.
        if (ratingFails)
            throw talvora::Error(QStringLiteral("disk I/O error"));
        db().execNative("INSERT INTO [student art] (memberk, artk, ratingk) "
                        "VALUES (?, 'HQ.karate', 'HQ.white')",
                        {k});
        // This commit lies inside the save's transaction. It must not reach the disk by itself,
        // which the count of flushes below would show.
        rating.commit();
    });
    const QString before = everything();
    QPointer<frmStudent> nina = newMember();
    child<QPushButton>(nina, "Command1")->click();
    settle();
    ASSERT_TRUE(nina) << "the window stays, with its changes";
    EXPECT_EQ(everything(), before);
    // Counted separately, because everything() does not read the ratings table.
    EXPECT_EQ(count(QStringLiteral("[student art]")), 0);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().front().icon, Dialogs::Icon::Critical);

    ratingFails = false;
    dialogs().clear();
    db().checkpointsApart(); // the log emptied, as between two saves
    // The counter keeps running, so what the save adds is measured from its value just before the
    // click.
    const int flushes = FlushCounter::onThisThread();
    child<QPushButton>(nina, "Command1")->click();
    settle();
    EXPECT_GE(FlushCounter::onThisThread() - flushes, 1) << "stored on disk";
    EXPECT_LE(FlushCounter::onThisThread() - flushes, 2);
    EXPECT_FALSE(nina);
    EXPECT_EQ(newest(QStringLiteral("Given Names")).toString(), QStringLiteral("Nina"));
    EXPECT_EQ(db().scalarNative("SELECT memberk FROM [student art]").toString(),
              newest(QStringLiteral("k")).toString());
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// Every statement of a new member's save failed in turn: a member stored whose number could not
// move the numbering on is told as saved.
TEST_F(StudentSaveTest, AMemberSavedWhoseNumberCannotMoveTheNumberingOnIsToldAsSaved)
{
    // Declared outside the lambdas, as the window made by one reset is saved by the next step and
    // closed by the reset after it.
    QPointer<frmStudent> nina;
    int toldNotMovedOn = 0;
    const auto numbering = [this] {
        return db()
            .scalarNative(QStringLiteral("SELECT [sequence next] FROM [member generation]"))
            .toInt();
    };
    // The helper repeats reset, save and check with another statement failing each time. The reset
    // must therefore bring back the same start: no Nina, the numbering at 7 and a fresh window.
    failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 if (nina) {
                     // The answer is laid ready before closing, for a window still holding unsaved
                     // changes; closing it with No writes nothing.
                     dialogs().answer(Dialogs::No);
                     nina->close();
                     settle();
                 }
                 db().execScript("DELETE FROM members WHERE [Given Names] = 'Nina'; UPDATE "
                                 "[member generation] SET [sequence next] = 7");
                 nina = newMember();
             },
         .save = [&] { nina->dosave(); },
         .stored =
             [&] {
                 return db()
                     .scalarNative("SELECT count(*) FROM members WHERE [Given Names] = 'Nina'")
                     .toString();
             },
         .expectShown =
             [&] {
                 bool told = false;
                 for (const Dialogs::Message& message : dialogs().messages())
                     told = told || message.text.startsWith(QLatin1String(
                                        "The member was saved, but the next membership number "
                                        "could not be worked out"));
                 // At 7 the member took its number but the numbering stayed behind, so the message
                 // is required. Once it has moved on to 8 there is nothing to tell.
                 if (numbering() == 7) {
                     EXPECT_TRUE(told) << "the numbering did not move on, told to nobody";
                     toldNotMovedOn += told ? 1 : 0;
                 }
             },
         .toldWhenUnread = true});
    // Guards against a test that passes without testing: at least one of the failures must have
    // hit the statements that move the numbering on.
    EXPECT_GE(toldNotMovedOn, 1) << "the numbering's own statements were failed";
    if (nina) {
        dialogs().answer(Dialogs::No);
        nina->close();
        settle();
    }
}

TEST_F(StudentSaveTest, ADateOfBirthThatIsNoDayIsRefusedNamingItsBoxAndNothingIsSaved)
{
    frmStudent* nina = newMember();
    QPointer<frmStudent> window = nina;
    auto* dob = child<DatePicker>(nina, "ddob");
    // The format is fixed so that plain digits fall into place whatever the machine's settings:
    // "31021985" becomes 31/02/1985.
    dob->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The box holds a real day first. The refusal must come from the text typed over it, and the
    // old day must not be saved in its place.
    dob->setDate(QDate(1985, 2, 5));
    auto* typed = dob->findChild<DateBox*>()->lineEdit();
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("31021985"));
    const qint64 members = count(QStringLiteral("members"));

    EXPECT_FALSE(child<QPushButton>(nina, "Command1")->isEnabled());
    dialogs().clear();
    child<QPushButton>(nina, "cmdwrong")->click();
    settle();
    ASSERT_TRUE(window) << "the window stays with what was typed";
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Not a date"));
    EXPECT_TRUE(dialogs().messages().at(0).text.startsWith(
        QStringLiteral("The Date of Birth \"31/02/1985\" is not a date.")))
        << dialogs().messages().at(0).text.toStdString();
    dialogs().clear();
    // Asks for the save without the button, which is disabled. The check belongs to the save
    // itself and not just to the button's state.
    EXPECT_FALSE(nina->dosave());
    EXPECT_EQ(dialogs().messages().size(), 1) << "a save asked for by the program is refused too";
    EXPECT_EQ(count(QStringLiteral("members")), members);
    EXPECT_EQ(typed->text(), QStringLiteral("31/02/1985"));

    // A day of the calendar whose year no stored date has is named as such, never kept as 2024.
    typed->selectAll();
    // The digits read as 05/03/0024. That is a day of the calendar, so it gets a title, a warning
    // icon and a text different from those of 31 February.
    QTest::keyClicks(typed, QStringLiteral("05030024"));
    EXPECT_FALSE(child<QPushButton>(nina, "Command1")->isEnabled());
    dialogs().clear();
    child<QPushButton>(nina, "cmdwrong")->click();
    settle();
    ASSERT_TRUE(window);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Year not kept"));
    EXPECT_EQ(dialogs().messages().at(0).icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(dialogs().messages().at(0).text.startsWith(
        QStringLiteral("The Date of Birth \"05/03/0024\" has a year before 100")))
        << dialogs().messages().at(0).text.toStdString();
    EXPECT_EQ(count(QStringLiteral("members")), members);

    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("28021985"));
    EXPECT_TRUE(child<QPushButton>(nina, "Command1")->isEnabled());
    dialogs().clear();
    ASSERT_TRUE(nina->dosave());
    // The column holds the day as a serial number, which is turned back into a date for the
    // comparison.
    EXPECT_EQ(Db::dateFromSerial(newest(QStringLiteral("DOB")).toDouble()), QDate(1985, 2, 28));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(StudentSaveTest, EveryDateBoxHoldingNoDayIsNamedByItsCaptionAndKeepsTheSaveBack)
{
    struct Case
    {
        const char* box;
        // The name the message must use for the box. The user knows the box by this caption and
        // not by its object name.
        const char* name;
        int tab; // where the user finds it
    };
    // The box callMade_1 is the second call, as the box names count from 0 and the captions from
    // 1. Hence "Call 2".
    const Case cases[] = {
        {"denroll", "Enrolment Date", frmStudent::Personal}, // the label of its form row
        {"dissued", "Membership Issued", frmStudent::Personal},
        // A grid cell: the caption the window gives it.
        {"callMade_1", "Call 2 Completed", frmStudent::Contact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QPointer<frmStudent> nina = newMember();
        nina->selecttab(c.tab);
        auto* picker = child<DatePicker>(nina, c.box);
        ASSERT_NE(picker, nullptr);
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        picker->setDate(QDate(2024, 2, 5));
        auto* typed = picker->findChild<DateBox*>()->lineEdit();
        typed->selectAll();
        // 2024 is a leap year, so 30 February is no day but 29 February is. The correction further
        // down changes just that one digit pair.
        QTest::keyClicks(typed, QStringLiteral("30022024"));
        const qint64 members = count(QStringLiteral("members"));
        EXPECT_FALSE(child<QPushButton>(nina, "Command1")->isEnabled());

        // Closing and answering Yes to the save question goes through the same check.
        dialogs().clear();
        dialogs().answer(Dialogs::Yes);
        nina->show();
        // The user wants to save, the save is refused, and so the closing has to be called off
        // too, or what was typed would be lost.
        EXPECT_FALSE(nina->close());
        settle();
        ASSERT_TRUE(nina) << "the window stays with what was typed";
        // The first message is the question whether to save, the second the refusal that names the
        // box.
        ASSERT_EQ(dialogs().messages().size(), 2);
        EXPECT_EQ(dialogs().messages().at(1).title, QStringLiteral("Not a date"));
        EXPECT_EQ(dialogs().messages().at(1).text,
                  QStringLiteral("The %1 \"30/02/2024\" is not a date. Type a day of the calendar "
                                 "or pick one from the calendar.")
                      .arg(QLatin1String(c.name)));
        EXPECT_EQ(count(QStringLiteral("members")), members);
        EXPECT_EQ(typed->text(), QStringLiteral("30/02/2024"));

        typed->selectAll();
        QTest::keyClicks(typed, QStringLiteral("29022024"));
        EXPECT_TRUE(child<QPushButton>(nina, "Command1")->isEnabled());
        dialogs().clear();
        // With a valid day the window could be saved; No closes it without, so the next case
        // starts with the same members.
        dialogs().answer(Dialogs::No);
        EXPECT_TRUE(nina->close());
        settle();
    }
}

// Covers a save that leaves the window open. The window has to change from adding a member to
// editing the one just stored, or a second save would insert her again.
TEST_F(StudentSaveTest, ASavedWindowHoldsTheKeyAndIsClean)
{
    frmStudent* nina = newMember();
    ASSERT_TRUE(nina->dosave());
    EXPECT_EQ(nina->k(), newest(QStringLiteral("k")).toString());
    EXPECT_EQ(nina->kreq(), nina->k());
    EXPECT_FALSE(nina->dirty());
    EXPECT_FALSE(nina->tabinfo().anychanged());
    EXPECT_FALSE(child<QPushButton>(nina, "Command1")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(nina, "txtmember")->isEnabled());
    // A second save updates the same row.
    child<QLineEdit>(nina, "txtothernames")->setText(QStringLiteral("Ngoc"));
    ASSERT_TRUE(nina->dosave());
    // Two members were there before and Nina is the third. A second save that inserted would give
    // four.
    EXPECT_EQ(count(QStringLiteral("members")), 3);
    EXPECT_EQ(member(nina->k(), QStringLiteral("Other Names")).toString(), QStringLiteral("Ngoc"));
}

TEST_F(StudentSaveTest, TextsAreStoredAsTypedAndEmptyOnesAsNull)
{
    frmStudent* nina = newMember();
    // Two blanks are text and are stored as two blanks; the save does not trim them to nothing.
    child<QLineEdit>(nina, "txtothernames")->setText(QStringLiteral("  "));
    child<QComboBox>(nina, "cmbdojang")->setCurrentIndex(-1);
    ComboItems::selectKey(child<QComboBox>(nina, "cmbcurdojang"), QStringLiteral("HQ.d1"));
    child<QComboBox>(nina, "cmbtype")->setEditText(QString());
    child<QComboBox>(nina, "cmbfoundout")->setEditText(QStringLiteral("Flyer"));
    // In an exclusive group Qt does not let the checked button be unchecked. The group's rule is
    // lifted first, so that neither sex is chosen.
    child<QRadioButton>(nina, "optMale")->setAutoExclusive(false);
    child<QRadioButton>(nina, "optMale")->setChecked(false);
    child<QRadioButton>(nina, "optFemale")->setChecked(false);
    ASSERT_TRUE(nina->dosave());
    const QString key = nina->k();
    EXPECT_EQ(member(key, QStringLiteral("Other Names")), QVariant(QStringLiteral("  ")));
    EXPECT_TRUE(member(key, QStringLiteral("enrolment dojang")).isNull());
    EXPECT_EQ(member(key, QStringLiteral("dojang")).toString(), QStringLiteral("HQ.d1"));
    EXPECT_TRUE(member(key, QStringLiteral("studenttype")).isNull());
    EXPECT_EQ(member(key, QStringLiteral("found out thru")).toString(), QStringLiteral("Flyer"));
    // The package is the exception to the rule for empty values: no package is stored as an empty
    // text and not as Null. The comparison is made with QVariants, as toString() would hide the
    // difference.
    EXPECT_EQ(member(key, QStringLiteral("fees")), QVariant(QString(QLatin1String(""))));
    // With neither button checked the member is stored as female.
    EXPECT_EQ(member(key, QStringLiteral("Sex")).toString(), QStringLiteral("F"));
    EXPECT_EQ(member(key, QStringLiteral("active")).toInt(), 1);
}

// A value the window cannot show as stored (a Null sex shown as male, a text longer than its
// box) is never written by a save of another field; a choice the user makes is.
TEST_F(StudentSaveTest, AFieldTheUserDidNotTouchIsNeverWrittenWhateverTheWindowShowsOfIt)
{
    // 1024 * 1024 = 1,048,576 characters, more than the box shows. The tool tip names this full
    // length.
    const QString longText(1048576, u'n');
    struct Case
    {
        const char* what;
        const char* column;
        QVariant stored;
        int page;              // the page whose box is typed into; 0 the header
        const char* typedInto; // a box of another field
        const char* shownIn;   // the box that shows the column, read-only when it is cut
        bool chooseFemale;     // the user's own choice of sex
        QVariant expected;
    };
    const Case cases[] = {
        {"a Null sex", "Sex", QVariant(), 0, "txtgiven", nullptr, false, QVariant()},
        {"a Null sex, female chosen", "Sex", QVariant(), 0, "txtgiven", nullptr, true,
         QStringLiteral("F")},
        {"a long other name", "Other Names", longText, 0, "txtgiven", "txtothernames", false,
         longText},
        {"a long street on its page", "Street Address", longText, frmStudent::Contact, "txtemail",
         "txtstreet", false, longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is put into the row before the window opens, so the window loads something it
        // cannot show as it is.
        db().execNative(
            QStringLiteral("UPDATE members SET [%1] = ? WHERE k = ?").arg(QLatin1String(c.column)),
            {c.stored, annKey()});
        frmStudent* ann = open(annKey());
        ASSERT_NE(ann, nullptr);
        // The header's boxes are there on any page, so page 0 needs no choosing.
        if (c.page)
            ann->selecttab(c.page);
        if (c.shownIn) {
            auto* box = child<QLineEdit>(ann, c.shownIn);
            EXPECT_TRUE(box->isReadOnly()) << "a cut text cannot be edited";
            EXPECT_TRUE(box->toolTip().contains(QStringLiteral("1,048,576 characters")))
                << box->toolTip().toStdString();
        }
        QTest::keyClicks(child<QLineEdit>(ann, c.typedInto), QStringLiteral("x"));
        if (c.chooseFemale)
            child<QRadioButton>(ann, "optFemale")->setChecked(true);
        ASSERT_TRUE(ann->dosave());
        // The cut text in the box would be shorter than the stored one. Equality with the full
        // text shows that the save did not write the box back.
        EXPECT_EQ(member(annKey(), QLatin1String(c.column)), c.expected);
        // Which of the two columns ends in "x" depends on the box the case typed into. Without
        // this check a save that wrote nothing at all would pass too.
        EXPECT_TRUE(member(annKey(), QStringLiteral("Given Names")).toString().endsWith(u'x') ||
                    member(annKey(), QStringLiteral("Email")).toString().endsWith(u'x'))
            << "the field typed into is saved";
        ann->close();
        settle();
        // Takes back the typed letters, so that they do not add up or satisfy the check above in
        // the next case. The column under test is set by the case that uses it.
        db().execNative(QStringLiteral("UPDATE members SET [Given Names] = 'Ann', Email = NULL "
                                       "WHERE k = ?"),
                        {annKey()});
    }
}

// The window saves the header and the contact page while the login page has never been opened. Its
// boxes hold nothing from the row at that point, so writing them would wipe the login.
TEST_F(StudentSaveTest, ANeverShownPrivilegesPageKeepsTheLoginColumns)
{
    frmStudent* ann = open(annKey());
    const QVariant digest = member(annKey(), QStringLiteral("password"));
    child<QLineEdit>(ann, "txtothernames")->setText(QStringLiteral("Jo"));
    ann->selecttab(frmStudent::Contact);
    QTest::keyClicks(child<QLineEdit>(ann, "txtemail"), QStringLiteral("ann@lee.example"));
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(member(annKey(), QStringLiteral("canlogin")).toInt(), 1);
    EXPECT_EQ(member(annKey(), QStringLiteral("username")).toString(), QStringLiteral("ann"));
    EXPECT_EQ(member(annKey(), QStringLiteral("password")), digest);
    EXPECT_EQ(member(annKey(), QStringLiteral("Email")).toString(),
              QStringLiteral("ann@lee.example"));
    EXPECT_EQ(member(annKey(), QStringLiteral("fees")).toString(), QStringLiteral("HQ.p1"));
}

// For a new member the fees are charged without a question. The test follows them into the order,
// its items and the calls made to the ledger.
TEST_F(StudentSaveTest, ANewMemberOnAPackageIsChargedItsOneOffFeesUnasked)
{
    frmStudent* window = newMember(QStringLiteral("HQ.p2"));
    ASSERT_TRUE(window->dosave());
    const QString nina = window->k();
    EXPECT_TRUE(dialogs().messages().isEmpty());
    ASSERT_EQ(count(QStringLiteral("[order]")), 1);
    const auto order = db().openNative(QStringLiteral("SELECT * FROM [order]"));
    EXPECT_EQ(order->text(QStringLiteral("membership number")), nina);
    EXPECT_EQ(order->text(QStringLiteral("ordered from")), QStringLiteral("HQ.staff"));
    const auto items = db().openNative(
        QStringLiteral("SELECT [item type], buy, [supply to], [supply date] FROM [order items] "
                       "WHERE [order]=? ORDER BY [item type]"),
        {order->text(QStringLiteral("k"))});
    QStringList charged;
    for (; !items->eof(); items->moveNext()) {
        // One line for each item: its key, the price with two decimals and the member it goes to.
        // The expected list leaves out the monthly fee HQ.i1 and the deleted link to HQ.i4.
        charged << items->text(QStringLiteral("item type")) + QLatin1Char(' ') +
                       items->currencyValue(QStringLiteral("buy")).toString() + QLatin1Char(' ') +
                       items->text(QStringLiteral("supply to"));
        EXPECT_FALSE(items->isNull(QStringLiteral("supply date")));
    }
    EXPECT_EQ(charged, QStringList({"HQ.i2 50.00 " + nina, "HQ.i3 25.50 " + nina}));
    // The order of the calls counts: both items are handed over before the one "post", and the
    // accounts are reloaded after it.
    EXPECT_EQ(RecordingLedger::calls,
              QStringList({"item HQ.i2 50.00 tax:yes to:" + nina + " code:grading",
                           "item HQ.i3 25.50 tax:no to:" + nina + " code:grading", "post",
                           "reloadaccounts"}));
}

TEST_F(StudentSaveTest, AMovedMemberIsAskedOnlyForAPackageWithOneOffFees)
{
    struct Case
    {
        const char* from;
        const char* to;
        Dialogs::Button answer; // NoButton: not asked
        int orders;
        const char* stored;
    };
    // A question comes up just for the move from Monthly to Starter. A move to a package without
    // one-off fees, to no package, or a save that keeps Starter charges nothing and asks nothing.
    const Case cases[] = {
        {"HQ.p2", "HQ.p1", Dialogs::NoButton, 0, "HQ.p1"},
        {"HQ.p1", "HQ.p2", Dialogs::No, 0, "HQ.p2"},
        {"HQ.p1", "HQ.p2", Dialogs::Yes, 1, "HQ.p2"},
        {"HQ.p2", "", Dialogs::NoButton, 0, ""},
        {"HQ.p2", "HQ.p2", Dialogs::NoButton, 0, "HQ.p2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // The orders are removed between the cases, so that the count below is that of the one
        // save.
        db().execNative(QStringLiteral("DELETE FROM [order]"));
        db().execNative(QStringLiteral("UPDATE members SET fees=? WHERE k='HQ.m1'"),
                        {QLatin1String(c.from)});
        dialogs().clear();
        RecordingLedger::calls.clear();
        frmStudent* ann = annOnPackage(QLatin1String(c.to));
        // Reports a change to the window directly, as choosing the package Ann already has need
        // not count as one.
        ann->change(0);
        if (c.answer != Dialogs::NoButton)
            dialogs().answer(c.answer);
        ASSERT_TRUE(ann->dosave());
        EXPECT_EQ(dialogs().wasAsked(QStringLiteral("Charge One-Off Fees")),
                  c.answer != Dialogs::NoButton);
        EXPECT_EQ(dialogs().messages().size(), c.answer != Dialogs::NoButton ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("[order]")), c.orders);
        // The ledger is posted to exactly when an order was made; after No the member moves, but
        // nothing is charged.
        EXPECT_EQ(RecordingLedger::calls.contains(QStringLiteral("post")), c.orders > 0);
        EXPECT_EQ(member(annKey(), QStringLiteral("fees")).toString(), QLatin1String(c.to));
        delete ann;
    }
}

TEST_F(StudentSaveTest, WithoutTheLedgerAPackageWithOneOffFeesIsNotSaved)
{
    // With an empty factory there is nobody to charge the fees to. The save must then refuse the
    // whole member and not store her without her charges.
    LedgerBlock::setFactory({});
    const QString before = everything();
    frmStudent* nina = newMember(QStringLiteral("HQ.p2"));
    EXPECT_FALSE(nina->dosave());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().at(0).text.contains(QStringLiteral("one-off fees")));
    EXPECT_EQ(everything(), before);
    // The window must still count as changed, so that the user can choose another package and save
    // again, as the next step does.
    EXPECT_TRUE(nina->dirty());
    // Without one-off fees the ledger is not needed.
    ComboItems::selectKey(child<QComboBox>(nina, "cmbfee"), QStringLiteral("HQ.p1"));
    EXPECT_TRUE(nina->dosave());
}

// Fails the first statement of the save, then the second, and so on, clicking OK in the same
// window each time. A retry must not carry anything over from the failed attempts, neither a key
// nor a charge.
TEST_F(StudentSaveTest, AFailingStatementAnywhereLeavesEverythingAsItWasAndTheRetryChargesOnce)
{
    frmStudent* nina = newMember(QStringLiteral("HQ.p2"));
    QTest::keyClicks(child<QLineEdit>(nina, "txtothernames"), QStringLiteral("Ngoc"));
    // The address is filled in so that the save also has a postcode to write, which gives more
    // statements that can fail after others have succeeded.
    nina->selecttab(frmStudent::Contact);
    child<QComboBox>(nina, "cmbsuburb")->setEditText(QStringLiteral("Glenelg"));
    child<QComboBox>(nina, "cmbstates")->setEditText(QStringLiteral("SA"));
    child<QComboBox>(nina, "cmbcountry")->setEditText(QStringLiteral("Australia"));
    child<QLineEdit>(nina, "txtpostcode")->setText(QStringLiteral("5045"));
    const QString before = everything();
    const int members = count(QStringLiteral("members"));
    // Noted because a failed save must not leave the window believing that the member already has
    // a key.
    const QString kreq = nina->kreq();
    int failing = 1;
    for (;; ++failing) {
        // A bound for the loop: a save that never succeeded would otherwise repeat without end.
        ASSERT_LT(failing, 80) << "the save never got through";
        SCOPED_TRACE(failing);
        dialogs().clear();
        // The count starts anew for each click. If a save ran 30 statements, the rounds 1 to 30
        // would each fail one, and round 31 would find none left to fail and get through.
        db().failStatement(failing);
        child<QPushButton>(nina, "Command1")->click();
        // Lifted at once, because the checks below read the database themselves and must not run
        // into the failure.
        db().clearFailure();
        // A successful save hides the window. It is asked here without running the pending events
        // first, while the window object still exists.
        if (!nina->isVisible())
            break;
        EXPECT_EQ(everything(), before);
        ASSERT_EQ(dialogs().messages().size(), 1);
        // The save says what failed; nothing escapes to the button's guard.
        EXPECT_NE(dialogs().messages()[0].title, QStringLiteral("Error"));
        EXPECT_EQ(nina->k(), QString());
        EXPECT_EQ(nina->kreq(), kreq);
        EXPECT_TRUE(nina->dirty());
        EXPECT_EQ(child<QLineEdit>(nina, "txtothernames")->text(), QStringLiteral("Ngoc"));
        // The list must not hear of a member who was not stored; the one announcement is checked
        // after the loop.
        EXPECT_TRUE(list->heard.isEmpty());
    }
    // Every statement of the save was made to fail once before it got through.
    EXPECT_GT(failing, 10);
    EXPECT_EQ(count(QStringLiteral("members")), members + 1);
    EXPECT_EQ(count(QStringLiteral("[order]")), 1);
    // The uniform and the licence, once each. A charge left over from a failed round would make it
    // more.
    EXPECT_EQ(count(QStringLiteral("[order items]")), 2);
    EXPECT_EQ(db().scalarNative(QStringLiteral("SELECT postcode FROM postcodes WHERE "
                                               "suburb='Glenelg'"))
                  .toString(),
              QStringLiteral("5045"));
    EXPECT_EQ(list->heard.size(), 1);
}

// Not knowing the fees is different from having none: the save must stop, for the new member as
// for the moved one, and not go on as if nothing were to be charged.
TEST_F(StudentSaveTest, AFailingReadOfTheOneOffFeesSaysWhichAndKeepsTheWindow)
{
    struct Case
    {
        const char* name;
        bool adding;
    };
    for (const Case c :
         {Case{"a new member", true}, Case{"a member moved to the package", false}}) {
        SCOPED_TRACE(c.name);
        frmStudent* window =
            c.adding ? newMember(QStringLiteral("HQ.p2")) : annOnPackage(QStringLiteral("HQ.p2"));
        window->change(0);
        const QString before = everything();
        dialogs().clear();
        RecordingLedger::calls.clear();
        // The package's fees are the first thing the save reads.
        db().failStatement(1);
        child<QPushButton>(window, "Command1")->click();
        db().clearFailure();

        ASSERT_EQ(dialogs().messages().size(), 1);
        // Copied, so the checks do not depend on the dialogs' own list.
        const Dialogs::Message shown = dialogs().messages()[0];
        EXPECT_EQ(shown.title, QStringLiteral("Save Student"));
        EXPECT_TRUE(shown.text.startsWith(
            QStringLiteral("The package's one-off fees could not be read: Injected failure")))
            << shown.text.toStdString();
        // A question about fees that could not be read would make no sense, so the save ends
        // before it.
        EXPECT_FALSE(dialogs().wasAsked(QStringLiteral("Charge One-Off Fees")));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->dirty());
        EXPECT_EQ(everything(), before);
        EXPECT_TRUE(RecordingLedger::calls.isEmpty());
        EXPECT_TRUE(list->heard.isEmpty());
        delete window;
    }
}

// --- Login -----------------------------------------------------------------------------------

TEST_F(StudentSaveTest, TheStoredDigestNeverReachesTheBoxesAndUntouchedBoxesKeepIt)
{
    frmStudent* ann = open(annKey());
    showLogin(ann);
    EXPECT_EQ(child<QLineEdit>(ann, "txtpass")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(ann, "txtconfirm")->text(), QString());
    const QVariant digest = member(annKey(), QStringLiteral("password"));
    // Unticked and ticked again: the value is the old one, but the page now counts as changed and
    // is saved. The empty password boxes must not be taken for a new, empty password.
    child<QCheckBox>(ann, "chkcanlogin")->click();
    child<QCheckBox>(ann, "chkcanlogin")->click();
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Login));
    EXPECT_TRUE(child<QPushButton>(ann, "Command1")->isEnabled());
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(member(annKey(), QStringLiteral("password")), digest);
    EXPECT_EQ(member(annKey(), QStringLiteral("canlogin")).toInt(), 1);
}

TEST_F(StudentSaveTest, PasswordRulesShowWhileTypingAndRefuseTheSave)
{
    struct Case
    {
        const char* password;
        const char* again;
        const char* whileTyping;
        // A password missing altogether is told in a message box, marked here by nullptr. The
        // other two problems are told in the label beside the boxes, with "ERROR: " put in front
        // on saving.
        const char* onSaving;
    };
    const Case cases[] = {
        {"abcde", "abcde", "Password too short", "ERROR: Password too short"},
        {"secret2", "secret3", "Passwords do not match", "ERROR: Passwords do not match"},
        {"", "", "Blank password not allowed", nullptr},
    };
    // One window serves all the cases, since each refused save leaves it open with what was typed.
    frmStudent* ann = open(annKey());
    showLogin(ann);
    auto* problem = child<QLabel>(ann, "lblpasserror");
    // The first key typed already stands for a new password.
    QTest::keyClicks(child<QLineEdit>(ann, "txtpass"), QStringLiteral("a"));
    // The second box is still empty, yet the text speaks of the length: a password that is too
    // short is reported before one that does not match.
    EXPECT_FALSE(child<QPushButton>(ann, "Command1")->isEnabled());
    EXPECT_EQ(problem->text(), QStringLiteral("Password too short"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whileTyping);
        dialogs().clear();
        typePassword(ann, QLatin1String(c.password), QLatin1String(c.again));
        // Asks whether the label would show within the window, which does not depend on the window
        // itself being on the screen.
        EXPECT_TRUE(problem->isVisibleTo(ann));
        EXPECT_EQ(problem->text(), QLatin1String(c.whileTyping));
        EXPECT_FALSE(child<QPushButton>(ann, "Command1")->isEnabled());
        EXPECT_FALSE(ann->dosave());
        if (c.onSaving) {
            EXPECT_EQ(problem->text(), QLatin1String(c.onSaving));
            EXPECT_TRUE(dialogs().messages().isEmpty());
        } else {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().at(0).text, QStringLiteral("A password is required"));
        }
    }
    // Seven letters, typed alike twice, meet the rules. The label disappears while typing and the
    // save goes through, so the earlier refusals left nothing behind.
    typePassword(ann, QStringLiteral("secret2"), QStringLiteral("secret2"));
    EXPECT_FALSE(problem->isVisibleTo(ann));
    EXPECT_TRUE(ann->dosave());
}

TEST_F(StudentSaveTest, CanLoginWithoutAStoredPasswordAsksForOne)
{
    // No member has a password now and none may log in, so ticking the box asks for something the
    // row does not have.
    db().execNative(QStringLiteral("UPDATE members SET password=NULL, canlogin=0"));
    frmStudent* ann = open(annKey());
    showLogin(ann);
    child<QCheckBox>(ann, "chkcanlogin")->click();
    EXPECT_FALSE(ann->dosave());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Mandatory field"));
    EXPECT_EQ(dialogs().messages().at(0).text, QStringLiteral("A password is required"));
    EXPECT_EQ(member(annKey(), QStringLiteral("canlogin")).toInt(), 0);
}

TEST_F(StudentSaveTest, ATypedPasswordIsStoredAsItsDigestWhichTheLoginAccepts)
{
    frmStudent* ann = open(annKey());
    showLogin(ann);
    child<QCheckBox>(ann, "chkcanlogin")->click(); // unticked: no rules apply
    // Three letters would be too short for a member who may log in. The save takes them because
    // the box was unticked just before.
    typePassword(ann, QStringLiteral("abc"), QStringLiteral("abc"));
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(member(annKey(), QStringLiteral("password")).toString(),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(member(annKey(), QStringLiteral("canlogin")).toInt(), 0);
    // The login window's own test of a name and password.
    db().execNative(QStringLiteral("UPDATE members SET canlogin=1"));
    // The digest is computed again from the plain password, as a login must do it. Finding Ann's
    // row shows that the save and the login agree on how a password is turned into its stored
    // form.
    const auto login = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from members where canlogin=Yes and username=? and password = ?"),
        {QStringLiteral("ann"), Routines::gHash().SHA256(QStringLiteral("abc"))});
    ASSERT_FALSE(login->eof());
    EXPECT_EQ(login->text(QStringLiteral("k")), annKey());
}

TEST_F(StudentSaveTest, ANewUsernameAloneIsStored)
{
    const QVariant digest = member(annKey(), QStringLiteral("password"));
    frmStudent* ann = open(annKey());
    showLogin(ann);
    auto* user = child<QLineEdit>(ann, "txtuser");
    // The old name is selected, so that the typing replaces it and does not add to it.
    user->selectAll();
    QTest::keyClicks(user, QStringLiteral("annlee"));
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Login));
    ASSERT_TRUE(ann->dosave());
    EXPECT_EQ(member(annKey(), QStringLiteral("username")).toString(), QStringLiteral("annlee"));
    // The password boxes were not touched, so saving the page for the name's sake must leave the
    // digest as it was.
    EXPECT_EQ(member(annKey(), QStringLiteral("password")), digest);
}

TEST_F(StudentSaveTest, AClearedPasswordWithoutLoginStoresAnEmptyPassword)
{
    frmStudent* ann = open(annKey());
    showLogin(ann);
    child<QCheckBox>(ann, "chkcanlogin")->click();
    // The boxes are empty when the page opens, so emptying them alone would change nothing. A
    // letter is typed first, and deleting it is then an edit that asks for no password.
    typePassword(ann, QStringLiteral("x"), QStringLiteral("x"));
    typePassword(ann, QString(), QString());
    ASSERT_TRUE(ann->dosave());
    // An empty text and not Null, and not the digest of an empty text either.
    EXPECT_EQ(member(annKey(), QStringLiteral("password")), QVariant(QString(QLatin1String(""))));
    EXPECT_EQ(member(annKey(), QStringLiteral("canlogin")).toInt(), 0);
}

TEST_F(StudentSaveTest, AMemberDeletedElsewhereIsNamedAsShownAndNothingIsWritten)
{
    // The second case edits the very name the message uses. It must still say "Ann Lee", the
    // member as she was loaded, and not "Ann Leigh", whom nobody knows yet.
    const struct
    {
        const char* typed;
        const char* box;
        const char* text;
    } cases[] = {
        {"other names", "txtothernames", "Ngoc"},
        {"the surname itself", "txtsurname", "Leigh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frmStudent* ann = open(annKey());
        child<QLineEdit>(ann, c.box)->setText(QLatin1String(c.text));
        const QString stored = everything();
        // Keeps a copy of the whole row, so that the next case finds Ann again. A temporary table
        // belongs to this connection and is not among those everything() reads.
        db().execNative(QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM members WHERE "
                                       "k = 'HQ.m1'"));
        {
            // By another copy of the program: this program never deletes a member.
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QStringLiteral("DELETE FROM members WHERE k = 'HQ.m1'"));
        }
        // Taken after the deletion: the refused save must leave exactly this state, without
        // putting the row back in.
        const QString gone = everything();
        dialogs().clear();
        EXPECT_FALSE(ann->dosave());
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_TRUE(dialogs().messages().at(0).text.startsWith(
            QLatin1String("The member \"Ann Lee\" was deleted elsewhere")))
            << dialogs().messages().at(0).text.toStdString();
        EXPECT_EQ(everything(), gone) << "nothing is written";
        EXPECT_EQ(child<QLineEdit>(ann, c.box)->text(), QLatin1String(c.text))
            << "the window keeps what was typed";
        db().execNative(QStringLiteral("INSERT INTO members SELECT * FROM kept"));
        // Dropped so that the next case can create it under the same name.
        db().execNative(QStringLiteral("DROP TABLE kept"));
        // Shows that the row came back complete, so that the second case starts where the first
        // one did.
        EXPECT_EQ(everything(), stored);
        ann->close();
        settle();
    }
}

TEST_F(StudentSaveTest, AMemberDeletedElsewhereIsRefusedAlikeEveryTimeAndClosesWithoutAsking)
{
    frmStudent* ann = open(annKey());
    // Watches the window itself, as the raw pointer would not tell when it is gone.
    const QPointer<frmStudent> window = ann;
    child<QLineEdit>(ann, "txtothernames")->setText(QStringLiteral("Ngoc"));
    {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("DELETE FROM members WHERE k = 'HQ.m1'"));
    }
    const QString gone = everything();
    dialogs().clear();
    auto* ok = child<QPushButton>(ann, "Command1");
    ok->click();
    ASSERT_EQ(dialogs().messages().size(), 1);
    // The first refusal is kept as a copy, to be compared with the later ones word for word.
    const Dialogs::Message refusal = dialogs().messages().at(0);
    EXPECT_EQ(refusal.title, QLatin1String("Changed Elsewhere"));
    EXPECT_EQ(refusal.icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(
        refusal.text.startsWith(QLatin1String("The member \"Ann Lee\" was deleted elsewhere")))
        << refusal.text.toStdString();
    ASSERT_TRUE(ann->isVisible());
    EXPECT_FALSE(ok->isEnabled()) << "no save is offered that cannot succeed";
    EXPECT_TRUE(ok->toolTip().contains(QLatin1String("deleted elsewhere")))
        << ok->toolTip().toStdString();

    // Edits after it offer no save and fail nowhere.
    child<QLineEdit>(ann, "txtgiven")->setText(QStringLiteral("Anne"));
    child<DatePicker>(ann, "denroll")->setDate(QDate(2024, 3, 4));
    ann->photocommand(frmStudent::PhotoCommand::Clear);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(dialogs().messages().size(), 1) << dialogs().messages().last().text.toStdString();

    // A save by the menu and the "What's Wrong?" button are told the same, never an error.
    EXPECT_FALSE(ann->dosave());
    auto* wrong = child<QPushButton>(ann, "cmdwrong");
    // OK is disabled, so the other button has to be enabled: the user must have a way to learn why
    // no save is offered.
    ASSERT_TRUE(wrong->isEnabled());
    wrong->click();
    // One message from the first OK, one from dosave() and one from the button make three.
    ASSERT_EQ(dialogs().messages().size(), 3);
    for (const Dialogs::Message& again : dialogs().messages().mid(1)) {
        EXPECT_EQ(again.title, refusal.title);
        EXPECT_EQ(again.text, refusal.text);
        EXPECT_EQ(again.icon, refusal.icon);
    }
    EXPECT_EQ(child<QLineEdit>(ann, "txtothernames")->text(), QLatin1String("Ngoc"))
        << "the window keeps what was typed";

    // The window still holds changes, for which closing normally asks. With the member gone a Yes
    // could not be carried out, so it closes without the question.
    ann->close();
    settle();
    EXPECT_TRUE(window.isNull()) << "the window closes";
    EXPECT_EQ(dialogs().messages().size(), 3) << "nothing is asked about a gone member";
    EXPECT_EQ(everything(), gone) << "nothing is written";
}

} // namespace
