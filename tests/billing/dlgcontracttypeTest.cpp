// The contract type editor, shown for real: a new type, the start rule and warning boxes, its
// list of payment options and the payment option editor it opens, and closing.
#include "billing/ui/dlgcontracttype.h"

#include "billing/ui/dlgschedpay.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/EditorDialogs.h"
#include "tests/billing/OptionTerms.h"
#include "tests/support/CountBoxCases.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

// Drives the contract type editor through its real widgets and checks what it shows, what it asks
// and what it writes to [Contract Type]. The fixture holds one dialog at a time: open() builds and
// shows it for a key, with an empty key giving a new type, and the other helpers work on that
// dialog, so open() has to come first. Message box answers and work for the modal option editor
// are set up before the click that needs them, because that click does not return until the box or
// editor has closed. Results are then read back from the widgets, the contract type object and the
// database.
class dlgcontracttypeTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the insert below already needs db(). The item row is
        // what the payment options are recorded as: one test picks HQ.dues in the editor, and
        // savedOption() sets it directly.
        SchemaTest::SetUp();
        db().execute(QStringLiteral("insert into [item types] (db, k, name, isstock) "
                                    "values ('HQ', 'HQ.dues', 'Dues', False)"));
    }

    dlgcontracttype& open(const QString& key)
    {
        // The new dialog is constructed before the assignment deletes the old one, so references
        // taken from an earlier open(), such as list(), must not be used afterwards.
        dialog = std::make_unique<dlgcontracttype>();
        dialog->setagreement(key);
        dialog->show();
        return *dialog;
    }

    // Runs `work` on the payment option editor once it is shown modally over this dialog.
    static void whenOptionEditorOpens(std::function<void(dlgschedpay&)> work)
    {
        // The zero timer fires from the event loop the modal editor runs, so this must be called
        // just before the action that opens the editor. The lambda holds its own copy of work,
        // since this function has returned by then.
        QTimer::singleShot(0, [work] {
            auto* editor = qobject_cast<dlgschedpay*>(QApplication::activeModalWidget());
            if (!editor) {
                ADD_FAILURE() << "the payment option editor is not open";
                return;
            }
            work(*editor);
            // An editor left open would keep its modal loop running and the click that opened it
            // would never return, so the failure is recorded and the editor cancelled.
            if (editor->isVisible()) {
                ADD_FAILURE() << "the payment option editor stayed open";
                editor->cmdCancel_Click();
            }
        });
    }

    // Writes an option straight to the database, bypassing the editor. The type in the dialog must
    // already be saved, as its key links the option to it, and the list shows the new row only
    // after loadbilloptions().
    QString savedOption(const char* price, const char* down, const char* count)
    {
        cBillOption option = OptionTerms{price, down, true, 0, "0"}.option();
        option.contracttypek = dialog->contractType().contractk();
        option.itemk = QStringLiteral("HQ.dues");
        option.installments = QString::fromLatin1(count).toInt();
        option.recalc();
        option.save();
        return option.billoptionk();
    }

    Grid& list() const { return dialog->optionList()->grid(); }
    int typeCount() { return db().scalarNative("select count(*) from [Contract Type]").toInt(); }

    // Outlives TearDown() but is destroyed before the members of SchemaTest, as derived members go
    // first.
    std::unique_ptr<dlgcontracttype> dialog;
};

TEST_F(dlgcontracttypeTest, ANewTypeShowsTheDefaults)
{
    open(QString());
    EXPECT_EQ(dialog->windowTitle(), "Untitled Contract Type");
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtyears")->text(), "1");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtmonths")->text(), "0");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtdays")->text(), "0");
    EXPECT_TRUE(control<QCheckBox>(*dialog, "chkWarn")->isChecked());
    EXPECT_EQ(control<QLineEdit>(*dialog, "Text8")->text(), "30");
    EXPECT_TRUE(control<QAbstractButton>(*dialog, "OptStarts0")->isChecked());
    EXPECT_TRUE(control<QAbstractButton>(*dialog, "Optcdow1")->isChecked());
    EXPECT_FALSE(control<QAbstractButton>(*dialog, "Optcdow1")->isEnabled());
    EXPECT_FALSE(control<QComboBox>(*dialog, "cmbcdom")->isEnabled());
    EXPECT_FALSE(control<QComboBox>(*dialog, "cmbwhichmonth")->isEnabled());
    EXPECT_EQ(keyOf(*dialog, "cmbcdom"), "1");
    EXPECT_EQ(keyOf(*dialog, "cmbwhichmonth"), "1");
    EXPECT_FALSE(control<QCheckBox>(*dialog, "chkrollover")->isChecked());
    EXPECT_FALSE(control<QPushButton>(*dialog, "cmddeloption")->isEnabled());
    EXPECT_FALSE(dialog->changed());
    // The parts are the start choice, the weekday rule, the day of the month and the month:
    // OptStarts0, Optcdow1 and key 1 in both lists give 0|1|1|1.
    EXPECT_EQ(dialog->contractType().DB_startfrom(), "0|1|1|1");
    // Years, months and days joined by dots, matching the 1, 0 and 0 in the boxes.
    EXPECT_EQ(dialog->contractType().durationText(), "1.0.0");
}

TEST_F(dlgcontracttypeTest, ANewTypeIsSavedBeforeItsFirstOptionOrNothingIsAdded)
{
    open(QString());
    type(*dialog, "txtfee", "Yearly membership");
    // The answer is queued first because the question comes up inside the click. Cancel must stop
    // before the option editor opens, so no work is set up for one here.
    dialogs().answer(Dialogs::Cancel);
    click(*dialog, "cmdaddoption");
    EXPECT_TRUE(dialogs().wasAsked("Save Contract Type?"));
    EXPECT_EQ(typeCount(), 0);
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_TRUE(dialog->changed());

    // One year from the next 1st, warned 30 days before; paid down and then monthly.
    click(*dialog, "OptStarts2");
    pick(*dialog, "cmbwhichmonth", "0");
    pick(*dialog, "cmbcdom", "1");
    dialogs().answer(Dialogs::Ok);
    whenOptionEditorOpens([](dlgschedpay& editor) {
        pick(editor, "cmbRecordAs", "HQ.dues");
        type(editor, "txtfee", "1200");
        // 1200 less 200 down leaves 1000, and over 10 installments that is the 100 each expected
        // in the list below.
        type(editor, "txtdownpayment", "200");
        click(editor, "OptInstallments1");
        type(editor, "txtnuminstallments", "10");
        click(editor, "OKButton");
    });
    click(*dialog, "cmdaddoption");
    EXPECT_EQ(typeCount(), 1);
    EXPECT_FALSE(dialog->contractType().contractk().isEmpty());
    // OptStarts2 gives the 2, the day of month rule the 7, the 1st the 1 and month key 0 the last
    // part.
    EXPECT_EQ(db().scalarNative("select startfrom from [Contract Type]").toString(), "2|7|1|0");
    EXPECT_EQ(db().scalarNative("select warnbeforeend from [Contract Type]").toInt(), 30);
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().rowText(0), "$1,200.00 : $200.00 down, 10 x $100.00 on 1st of every month");
    EXPECT_EQ(list().value(0, "price").value<Db::Currency>(), money("1200"));
    EXPECT_EQ(list().text(0, "numinstallments"), "10 x ");
    EXPECT_EQ(list().value(0, "installmentvalue").value<Db::Currency>(), money("100"));
    EXPECT_EQ(list().text(0, "schedule"), "1st of every month");
    // Adding the option saved the type on the way, so nothing is left to save.
    EXPECT_FALSE(dialog->changed());
}

TEST_F(dlgcontracttypeTest, TheWarningBoxTicksAndClearsWarnMe)
{
    open(QString());
    // The box starts ticked with 30 days, so this click unticks it and must blank the number too.
    click(*dialog, "chkWarn");
    EXPECT_EQ(control<QLineEdit>(*dialog, "Text8")->text(), "");
    type(*dialog, "Text8", "7");
    EXPECT_TRUE(control<QCheckBox>(*dialog, "chkWarn")->isChecked());
    EXPECT_EQ(dialog->contractType().warnbeforeend, 7);
    // Words after a leading whole number are dropped, so this counts as 12.
    type(*dialog, "Text8", "12 days");
    EXPECT_EQ(dialog->contractType().warnbeforeend, 12);
    type(*dialog, "Text8", "");
    EXPECT_FALSE(control<QCheckBox>(*dialog, "chkWarn")->isChecked());
    EXPECT_EQ(dialog->contractType().warnbeforeend, 0);
    click(*dialog, "OKButton");
    EXPECT_FALSE(dialog->isVisible());
    // No warning is 0 in the object but null in the column.
    EXPECT_TRUE(db().scalarNative("select warnbeforeend from [Contract Type]").isNull());
}

TEST_F(dlgcontracttypeTest, TheWarningDaysAndTheTermAreTheNumberTypedAndLettersAreRefusedAtOk)
{
    open(QString());
    type(*dialog, "txtfee", "Monthly");
    click(*dialog, "OKButton");
    // The type is saved once so that each case below can reopen the same row by its key.
    const QString key = db().scalarNative("select contracttypek from [Contract Type]").toString();
    ASSERT_FALSE(key.isEmpty());
    // A box of the stored type, opened afresh once its column holds `start` again.
    const auto box = [&](const char* name, const char* caption, const char* column,
                         const char* start) {
        // The returned lambdas run after this call has ended, so they capture by value. The column
        // name goes into the SQL text because a placeholder can stand only for a value.
        const QString column_ = QLatin1String(column);
        return CountBox{
            .caption = QLatin1String(caption),
            .open =
                [=, this] {
                    // The old dialog goes before the column is reset, so each case starts from the
                    // stored value and not from text left by the case before.
                    dialog.reset();
                    db().execNative(
                        QStringLiteral("update [Contract Type] set %1 = ?").arg(column_),
                        {QLatin1String(start)});
                    return control<QLineEdit>(open(key), name);
                },
            .ok = [this] { click(*dialog, "OKButton"); },
            .stored =
                [=, this] {
                    return db().scalarNative(
                        QStringLiteral("select %1 from [Contract Type]").arg(column_));
                }};
    };
    // Each case pairs the typed text with the value then stored, null meaning refused at OK.
    // Fractions and exponents are refused rather than cut to 7 or 1, and 3651 is over the limit.
    expectCountBox(box("Text8", "days before this agreement ends", "warnbeforeend", "30"),
                   {{"abc", nullptr},
                    {"", ""}, // no warning
                    {"-1", nullptr},
                    {"7.5", nullptr},
                    {"1e3", nullptr},
                    {"12 days", "12", "12"},
                    {"3651", nullptr}},
                   dialogs());
    // The term: a blank is none of it.
    expectCountBox(box("txtyears", "Years", "duration", "1.2.3"),
                   {{"abc", nullptr},
                    {"", "0.2.3"},
                    {"-1", nullptr},
                    {"7.5", nullptr},
                    {"1e3", nullptr},
                    {"3", "3.2.3"}},
                   dialogs());
    // The three boxes share the duration column, so a blank must zero its own part and leave the
    // others: 1.2.3 becomes 1.0.3 here and 1.2.0 for days.
    expectCountBox(box("txtmonths", "Months", "duration", "1.2.3"),
                   {{"", "1.0.3"}, {"-1", nullptr}, {"7.5", nullptr}, {"1e3", nullptr}}, dialogs());
    expectCountBox(box("txtdays", "Days", "duration", "1.2.3"),
                   {{"", "1.2.0"}, {"-1", nullptr}, {"7.5", nullptr}, {"1e3", nullptr}}, dialogs());
}

TEST_F(dlgcontracttypeTest, ATermOfNoLengthIsRefusedNamingTheBoxesAndNothingIsWritten)
{
    struct Case
    {
        const char* years;
        const char* months;
        const char* days;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {"0", "0", "0", nullptr}, {"", "0", "", nullptr}, // a blank box is 0
        {"", "", "", nullptr},    {"0", "0", "1", "0.0.1"}, {"", "1", "", "0.1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.years) + "." + c.months + "." + c.days);
        // Emptying the table lets the query below see only this case's row, and clearing the
        // messages keeps their count to this case.
        db().execNative("delete from [Contract Type]");
        dialogs().clear();
        open(QString());
        type(*dialog, "txtfee", "Monthly");
        type(*dialog, "txtyears", c.years);
        type(*dialog, "txtmonths", c.months);
        type(*dialog, "txtdays", c.days);
        click(*dialog, "OKButton");
        const QVariant stored = db().scalarNative("select duration from [Contract Type]");
        if (c.stored) {
            EXPECT_EQ(stored.toString(), QLatin1String(c.stored));
            EXPECT_TRUE(dialogs().messages().isEmpty());
            continue;
        }
        // An invalid value means the query found no row, which a row with a null duration would
        // not give.
        EXPECT_FALSE(stored.isValid()) << "no row written";
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        const QString told = dialogs().messages().first().text;
        for (const char* box : {"\"Years\"", "\"Months\"", "\"Days\""})
            EXPECT_TRUE(told.contains(QLatin1String(box))) << told.toStdString();
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for the term to be typed";

        // Nor is the type saved to add a payment option to it.
        dialogs().clear();
        // Ok agrees to save the type, but the save meets the same refusal, so the option editor is
        // not expected and no work is set up for it.
        dialogs().answer(Dialogs::Ok);
        click(*dialog, "cmdaddoption");
        EXPECT_FALSE(db().scalarNative("select duration from [Contract Type]").isValid());
        ASSERT_EQ(dialogs().messages().size(), 2) << "the question, then the refusal";
        EXPECT_EQ(dialogs().messages().last().text, told);
    }
}

TEST_F(dlgcontracttypeTest, ADayOrMonthChosenSelectsTheDayOfMonthRule)
{
    for (const char* combo : {"cmbcdom", "cmbwhichmonth"}) {
        SCOPED_TRACE(combo);
        open(QString());
        click(*dialog, "OptStarts1");
        EXPECT_TRUE(control<QComboBox>(*dialog, combo)->isEnabled());
        // A weekday is chosen first so that the move to Optcdow7 can only come from the pick. Key
        // 12 is used because it is both a day and a month.
        click(*dialog, "Optcdow4");
        pick(*dialog, combo, "12");
        EXPECT_TRUE(control<QAbstractButton>(*dialog, "Optcdow7")->isChecked());
        EXPECT_EQ(dialog->contractType().startweekday, cContract::kDayOfMonthRule);
    }
    // Checks the last pass, where the month list was set to 12 and the day kept its default of 1.
    EXPECT_EQ(dialog->contractType().DB_startfrom(), "1|7|1|12");
}

TEST_F(dlgcontracttypeTest, TheListShowsEachOptionAndADoubleClickOpensIt)
{
    open(QString());
    type(*dialog, "txtfee", "Ten weeks");
    click(*dialog, "OKButton");
    ASSERT_EQ(typeCount(), 1);
    // Reopened by key, so the title comes from the saved row and the options have a stored type to
    // belong to.
    open(db().scalarNative("select contracttypek from [Contract Type]").toString());
    EXPECT_EQ(dialog->windowTitle(), "Ten weeks");
    const QString full = savedOption("300", "300", "0");
    const QString nothingDown = savedOption("300", "0", "3");
    dialog->loadbilloptions();
    ASSERT_EQ(list().rowCount(), 2);
    // The row order is not assumed: the paid in full option is found by its key and the other must
    // be the remaining row.
    const int fullRow = list().text(0, "K") == full ? 0 : 1;
    const int otherRow = 1 - fullRow;
    EXPECT_EQ(list().text(fullRow, "schedule"), "Paid in full");
    EXPECT_FALSE(list().hasValue(fullRow, "numinstallments"));
    EXPECT_FALSE(list().hasValue(fullRow, "installmentvalue"));
    // Nothing down is shown as a dash, not as a zero amount.
    EXPECT_EQ(list().text(otherRow, "downpayment"), "-");
    EXPECT_EQ(list().text(otherRow, "numinstallments"), "3 x ");

    EXPECT_FALSE(control<QPushButton>(*dialog, "cmddeloption")->isEnabled());
    list().setRowSelected(otherRow, true);
    list().setCurrentRow(otherRow);
    EXPECT_TRUE(control<QPushButton>(*dialog, "cmddeloption")->isEnabled());

    QString opened;
    // Capturing opened by reference works because the editor is modal: the work has run before the
    // emit below returns.
    whenOptionEditorOpens([&](dlgschedpay& editor) {
        opened = editor.billoption().billoptionk();
        type(editor, "txtfee", "330");
        click(editor, "OKButton");
    });
    emit dialog->optionList()->rowDoubleClicked(otherRow, 1);
    EXPECT_EQ(opened, nothingDown);
    // Still two rows, so the edit updated the option instead of adding another.
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(db().scalarNative("select price from [contract type bill options] where "
                                "billoptionk=?",
                                {nothingDown})
                  .toString(),
              "330");
    // The option editor saves its own row, so editing an option leaves the contract type
    // unchanged.
    EXPECT_FALSE(dialog->changed());
}

TEST_F(dlgcontracttypeTest, ClosingAsksAboutChangesAndCancelDoesNot)
{
    struct Case
    {
        const char* name;
        Dialogs::Button answer; // NoButton: closed by Cancel
        bool staysOpen;
        int saved;
    };
    const Case cases[] = {
        {"Cancel button", Dialogs::NoButton, false, 0},
        {"close, then Cancel", Dialogs::Cancel, true, 0},
        {"close, then No", Dialogs::No, false, 0},
        {"close, then Yes", Dialogs::Yes, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from [Contract Type]");
        dialogs().clear();
        open(QString());
        type(*dialog, "txtfee", "Monthly");
        EXPECT_EQ(dialog->windowTitle(), "Monthly");
        // NoButton marks the case that uses the dialog's own Cancel button, which must drop the
        // edits without asking. The others close the window and answer its question.
        if (c.answer == Dialogs::NoButton) {
            click(*dialog, "CancelButton");
        } else {
            dialogs().answer(c.answer);
            dialog->close();
        }
        EXPECT_EQ(dialogs().wasAsked("Do you wish to save changes?"),
                  c.answer != Dialogs::NoButton);
        // Only answering Cancel to the question keeps the dialog open, and only Yes leaves a row
        // in the table.
        EXPECT_EQ(dialog->isVisible(), c.staysOpen);
        EXPECT_EQ(typeCount(), c.saved);
    }
}

// A box of numbers holding text that is no number never keeps the dialog from closing: closing
// says what cannot be saved; Cancel keeps the dialog with the text, OK closes it saving nothing.
TEST_F(dlgcontracttypeTest, ClosingWithATermThatIsNoNumberSaysSoAndClosesOnOk)
{
    open(QString());
    type(*dialog, "txtfee", "Monthly");
    type(*dialog, "txtyears", "two");
    expectClosingSaysWhatCannotBeSaved(*dialog, dialogs(), "txtyears", "Years", "two");
    // The new type has never been saved, so an empty table shows that neither way of answering
    // wrote it, valid name or not.
    EXPECT_EQ(typeCount(), 0);
}
