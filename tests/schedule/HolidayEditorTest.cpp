// The holiday editor: a new holiday and its grouping, typed or chosen, the grouping's colour,
// the question at the close box and a holiday that is not there.
#include "core/DataLinks.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "schedule/ui/dlgHoliday.h"
#include "tests/schedule/MonthSchool.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Drives a real dlgHoliday through its widgets and reads the result back from the tagdays and
// tagtypes tables. SetUp stores one grouping with two holidays, editor() opens the dialog on one
// of them or on a new day, and scalar() fetches what was stored. Answers to questions are set
// before the step that asks them, and the messages are read from dialogs() afterwards. A closed
// editor is deleted later, so the tests flush Qt's deferred deletes before they check whether it
// is gone.
class HolidayEditorTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        db().execNative("INSERT INTO tagtypes (db, k, name, color) VALUES "
                        "('HQ', 'HQ.hol', 'School Holiday', 255)");
        // Both holidays share HQ.hol, so a colour saved for the grouping through a third holiday
        // must show on all three.
        db().execNative("INSERT INTO tagdays (db, k, [when], name, [type]) VALUES "
                        "('HQ', 'HQ.t1', ?, 'Labour Day', 'HQ.hol'), "
                        "('HQ', 'HQ.t2', ?, 'Anzac Day', 'HQ.hol')",
                        {QDate(2024, 10, 7), QDate(2024, 4, 25)});
    }

    // An empty key starts a new holiday on the given day; any other key loads a stored one. The
    // QPointer turns null once the dialog is deleted, which is how the tests tell a closed editor
    // from an open one.
    QPointer<dlgHoliday> editor(const QString& key, const QDate& day = {})
    {
        auto* dlg = new dlgHoliday;
        m_windows << dlg;
        dlg->setholiday(key, day);
        return dlg;
    }

    QString scalar(const char* sql, const QVariantList& params = {})
    {
        return db().scalarNative(QLatin1String(sql), params).toString();
    }
};

TEST_F(HolidayEditorTest, ANewHolidayTakesATypedGroupingOrReusesAListedOne)
{
    struct Case
    {
        const char* grouping;
        const char* description;
        qint32 colour;
        int added; // rows of tagtypes the save adds
    };
    // The second grouping is typed in full rather than picked, yet it matches the stored name, so
    // the save must reuse HQ.hol and only recolour it.
    const Case cases[] = {
        {"Kids' Camp", "Camp week", 0x0000FF, 1},
        {"School Holiday", "Christmas Day", 0x00FF00, 0},
    };
    // A running count, raised by each case's added rows, so the check does not depend on how many
    // groupings the school starts with.
    int groupings = scalar("SELECT count(*) FROM tagtypes").toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        QPointer<dlgHoliday> dlg = editor({}, QDate(2024, 12, 25));
        // OK needs both a description and a grouping. The day passed in does not count as a change
        // by the user.
        EXPECT_FALSE(dlg->OKButton()->isEnabled());
        EXPECT_FALSE(dlg->changed());
        dlg->txtname()->setText(QLatin1String(c.description));
        EXPECT_FALSE(dlg->OKButton()->isEnabled()) << "no grouping yet";
        dlg->cmbtypes()->setEditText(QLatin1String(c.grouping));
        dlg->clrtype()->setColour(c.colour);
        ASSERT_TRUE(dlg->OKButton()->isEnabled());
        EXPECT_EQ(scalar("SELECT count(*) FROM tagdays WHERE name = ?", {c.description}), "0")
            << "nothing is written before OK";
        dlg->OKButton()->click();
        // Qt holds a deferred delete back until control returns to the event loop, so it is
        // delivered here by hand. Without this the QPointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull()) << "OK closes the editor";

        EXPECT_EQ(scalar("SELECT count(*) FROM tagtypes").toInt(), groupings + c.added);
        groupings += c.added;
        const QString type = scalar("SELECT k FROM tagtypes WHERE name = ?", {c.grouping});
        if (c.added)
            EXPECT_EQ(type,
                      scalar("SELECT db || '.' || id FROM tagtypes WHERE name = ?", {c.grouping}))
                << "a new grouping is keyed by its site and id";
        else
            EXPECT_EQ(type, QStringLiteral("HQ.hol"));
        // The colour is stored as a plain number, so 0x00FF00 reads back as 65280.
        EXPECT_EQ(scalar("SELECT color FROM tagtypes WHERE k = ?", {type}),
                  QString::number(c.colour));
        EXPECT_EQ(scalar("SELECT [type] FROM tagdays WHERE name = ?", {c.description}), type);
        // The day is stored as a number whose fraction would be the time of day. A value ending in
        // .5 would differ from its integer cast and give 0.
        EXPECT_EQ(scalar("SELECT [when] = CAST([when] AS INTEGER) FROM tagdays WHERE name = ?",
                         {c.description}),
                  "1")
            << "a day without a time";
        EXPECT_EQ(scalar("SELECT k = db || '.' || id FROM tagdays WHERE name = ?", {c.description}),
                  "1");
    }
    // The colour is the grouping's: both older holidays of it show the new one.
    EXPECT_EQ(scalar("SELECT count(*) FROM tagdays t JOIN tagtypes g ON g.k = t.[type] "
                     "WHERE g.color = ?",
                     {0x00FF00}),
              "3");
}

TEST_F(HolidayEditorTest, AHolidayLoadsUnchangedWithItsGroupingsColour)
{
    QPointer<dlgHoliday> dlg = editor(QStringLiteral("HQ.t1"));
    EXPECT_EQ(dlg->txtname()->text(), QStringLiteral("Labour Day"));
    EXPECT_EQ(ComboItems::currentKey(dlg->cmbtypes()), QStringLiteral("HQ.hol"));
    EXPECT_EQ(dlg->clrtype()->colour(), 255);
    EXPECT_EQ(dlg->vmonth()->date(), QDate(2024, 10, 7));
    EXPECT_TRUE(dlg->OKButton()->isEnabled());
    EXPECT_FALSE(dlg->changed());

    // Cancel must drop this edit without a question, unlike the close box, which asks about the
    // same change.
    dlg->txtname()->setText(QStringLiteral("Labour Day (observed)"));
    dlg->CancelButton()->click();
    EXPECT_EQ(scalar("SELECT name FROM tagdays WHERE k = 'HQ.t1'"), QStringLiteral("Labour Day"));
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "Cancel does not ask";
}

TEST_F(HolidayEditorTest, TheCloseBoxAsksOnlyForChangesThatCouldBeSaved)
{
    struct Case
    {
        const char* state;
        const char* description; // nullptr: left as loaded
        // NoButton means that no answer is prepared, because no question is expected.
        Dialogs::Button answer;
        bool asked, open;
        const char* stored;
    };
    // A cleared description is a change, but one that OK would refuse, so the editor closes
    // without asking. The saved case must stay last: it renames HQ.t1, which the cases before it
    // expect to load as Labour Day.
    const Case cases[] = {
        {"unchanged", nullptr, Dialogs::NoButton, false, false, "Labour Day"},
        {"description cleared", "", Dialogs::NoButton, false, false, "Labour Day"},
        {"changed, cancelled", "Labour Day (observed)", Dialogs::Cancel, true, true, "Labour Day"},
        {"changed, not saved", "Labour Day (observed)", Dialogs::No, true, false, "Labour Day"},
        {"changed, saved", "Labour Day (observed)", Dialogs::Yes, true, false,
         "Labour Day (observed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Forgets the questions of the case before, which wasAsked would otherwise still find.
        dialogs().clear();
        QPointer<dlgHoliday> dlg = editor(QStringLiteral("HQ.t1"));
        dlg->show();
        if (c.description)
            dlg->txtname()->setText(QLatin1String(c.description));
        // The answer has to be waiting before close(), because the question is put and answered
        // inside that call.
        if (c.answer != Dialogs::NoButton)
            dialogs().answer(c.answer);
        dlg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(
            dialogs().wasAsked(QStringLiteral("Do you wish to save changes to this Holiday?")),
            c.asked);
        EXPECT_EQ(!dlg.isNull(), c.open);
        EXPECT_EQ(scalar("SELECT name FROM tagdays WHERE k = 'HQ.t1'"), QLatin1String(c.stored));
        // Only the cancelled case gets here with an open editor. Its Cancel button closes it
        // without a question, so the next case starts with none open.
        if (dlg) {
            dlg->CancelButton()->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Leaving the program asks an editor holding changes first; Cancel there keeps the program and
// the editor as they were.
TEST_F(HolidayEditorTest, LeavingTheProgramAsksAChangedEditorFirst)
{
    QPointer<dlgHoliday> dlg = editor(QStringLiteral("HQ.t1"));
    dlg->show();
    dlg->txtname()->setText(QStringLiteral("Labour Day (observed)"));
    dialogs().answer(Dialogs::Cancel);
    EXPECT_FALSE(Routines::formsMayClose());
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Do you wish to save changes to this Holiday?")));
    EXPECT_EQ(dlg->txtname()->text(), QStringLiteral("Labour Day (observed)"));
    // The earlier Cancel left the change unsaved, so the second attempt asks again. Yes then has
    // to write the name before leaving is allowed.
    dialogs().answer(Dialogs::Yes);
    EXPECT_TRUE(Routines::formsMayClose());
    EXPECT_EQ(scalar("SELECT name FROM tagdays WHERE k = 'HQ.t1'"),
              QStringLiteral("Labour Day (observed)"));
}

TEST_F(HolidayEditorTest, AHolidayThatIsGoneIsSaidAndTheEditorCloses)
{
    QPointer<dlgHoliday> dlg = editor(QStringLiteral("HQ.gone"));
    // The test never closes the editor itself; a key that is not found makes the dialog close on
    // its own, and this completes its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An assertion rather than an expectation, because at(0) must not be reached on an empty list.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).text,
              QStringLiteral("Unexpected error, holiday not found"));
    EXPECT_TRUE(dlg.isNull());
}

TEST_F(HolidayEditorTest, AHolidayDeletedElsewhereIsNamedAsShownAndNothingIsWritten)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        bool anotherCopy; // else by this program, as the schedule window deletes a holiday
    } cases[] = {
        {"stamped deleted", "UPDATE tagdays SET deleted = 46000 WHERE k = 'HQ.t1'", false},
        {"deleted outright", "DELETE FROM tagdays WHERE k = 'HQ.t1'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case takes the holiday away, so it is put back first. The delete comes before the
        // insert because the stamped case leaves its row in the table under the same key.
        db().execNative("DELETE FROM tagdays WHERE k = 'HQ.t1'");
        db().execNative("INSERT INTO tagdays (db, k, [when], name, [type]) VALUES "
                        "('HQ', 'HQ.t1', ?, 'Labour Day', 'HQ.hol')",
                        {QDate(2024, 10, 7)});
        dialogs().clear();
        QPointer<dlgHoliday> dlg = editor(QStringLiteral("HQ.t1"));
        dlg->show();
        dlg->txtname()->setText(QStringLiteral("Labour Day (observed)"));
        // A second connection to the same database stands for another copy of the program. It goes
        // out of scope before OK is clicked.
        if (c.anotherCopy) {
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QLatin1String(c.elsewhere));
        } else {
            db().execNative(QLatin1String(c.elsewhere));
        }
        // Taken after the deletion, so any later difference is the editor's own writing. Without
        // ifnull, a row whose deleted is null would become null as a whole, and group_concat would
        // skip it.
        const QString before = scalar("SELECT group_concat(name || '|' || ifnull(deleted, '-')) "
                                      "FROM tagdays");
        dlg->OKButton()->click();
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message refusal = dialogs().messages().at(0);
        EXPECT_EQ(refusal.title, QLatin1String("Changed Elsewhere"));
        EXPECT_EQ(refusal.icon, Dialogs::Icon::Warning);
        // The message uses the name as loaded, not the "(observed)" typed since.
        EXPECT_TRUE(refusal.text.startsWith(
            QLatin1String("The holiday \"Labour Day\" was deleted elsewhere")))
            << refusal.text.toStdString();
        ASSERT_TRUE(dlg);
        EXPECT_FALSE(dlg->OKButton()->isEnabled()) << "no save is offered that cannot succeed";
        EXPECT_EQ(dlg->OKButton()->toolTip(),
                  QLatin1String("This holiday was deleted elsewhere, so there is nothing to "
                                "save it to."));

        // Edits after it offer no save; a second OK is no error.
        dlg->txtname()->setText(QStringLiteral("Labour Day (moved)"));
        dlg->clrtype()->setColour(0x00FF00);
        EXPECT_FALSE(dlg->OKButton()->isEnabled());
        // Qt ignores click() on a disabled button, so the count of messages stays at one.
        dlg->OKButton()->click();
        EXPECT_EQ(dialogs().messages().size(), 1) << dialogs().messages().last().text.toStdString();

        dlg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dlg.isNull()) << "the editor closes";
        EXPECT_EQ(dialogs().messages().size(), 1) << "nothing is asked about a gone holiday";
        EXPECT_EQ(scalar("SELECT group_concat(name || '|' || ifnull(deleted, '-')) FROM tagdays"),
                  before);
        // The colour belongs to the grouping, which still exists, so it could have been written
        // even though the holiday is gone. It must keep its 255.
        EXPECT_EQ(scalar("SELECT color FROM tagtypes WHERE k = 'HQ.hol'"), "255");
        // Reached only if the editor wrongly stayed open; closing it keeps that failure out of the
        // next case.
        if (dlg) {
            dlg->CancelButton()->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
