// The payment option editor, shown for real: what enables OK, the lock date and the pay-day
// rule, the boxes, the test schedule, and saving or not on closing.
#include "billing/ui/dlgschedpay.h"

#include "billing/cContract.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "tests/billing/EditorDialogs.h"
#include "tests/billing/OptionTerms.h"
#include "tests/support/CountBoxCases.h"
#include "tests/support/PasteRoads.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <memory>

// Works the payment option dialog through its named controls and checks what it shows, what it
// holds and what it stores. A test gets a dialog from newOption, or loads a stored option with
// setbilloption, fills it in control by control, then compares billoption() and the row read back
// through stored(). The helpers share one dialog pointer, so a dialog must exist before okEnabled,
// okTip, lock or lockDay is called. Stored rows outlast a dialog, so loops that save a new option
// per case empty the table first. Messages and questions are recorded and answered through
// dialogs().
class dlgschedpayTest : public SchemaTest
{
protected:
    // The inserts run on db(), so the base class set-up goes first. The keys are "HQ." plus the
    // name, which is how the tests pick a fee, as in "HQ.Monthly dues".
    void SetUp() override
    {
        SchemaTest::SetUp();
        for (const char* fee : {"Monthly dues", "Yearly dues"})
            db().execute(QStringLiteral("insert into [item types] (db, k, name, isstock) "
                                        "values ('HQ', ?, ?, False)"),
                         {QStringLiteral("HQ.") + QLatin1String(fee), QLatin1String(fee)});
        // Gi is given no isstock value, unlike the two fees. A later test expects exactly two
        // entries in cmbRecordAs, so another row with isstock False would break that count.
        db().execute(QStringLiteral("insert into [item types] (db, k, name) "
                                    "values ('HQ', 'HQ.Gi', 'Gi')"));
    }

    // A new option of type "HQ.1", shown.
    dlgschedpay& newOption()
    {
        // The new dialog is built before the assignment destroys the old one, so both exist for a
        // moment. References and control pointers taken from the old dialog are dead afterwards.
        dialog = std::make_unique<dlgschedpay>();
        dialog->newitem(QStringLiteral("HQ.1"), contractType);
        dialog->show();
        return *dialog;
    }

    // Price, down payment and a count of instalments, recorded as the monthly dues.
    void enterTerms(const char* price, const char* down, const char* count)
    {
        // The texts go in as given, with no check here, so a case can pass "-5", "12x" or an empty
        // count to see how the dialog takes it.
        pick(*dialog, "cmbRecordAs", QStringLiteral("HQ.Monthly dues"));
        type(*dialog, "txtfee", QString::fromLatin1(price));
        type(*dialog, "txtdownpayment", QString::fromLatin1(down));
        click(*dialog, "OptInstallments1");
        type(*dialog, "txtnuminstallments", QString::fromLatin1(count));
    }

    // Looks the button up in the dialog held now, so the answer follows a dialog replaced between
    // cases.
    bool okEnabled() const { return control<QPushButton>(*dialog, "OKButton")->isEnabled(); }
    QString okTip() const { return control<QPushButton>(*dialog, "OKButton")->toolTip(); }
    QDateEdit* lock() const { return control<QDateEdit>(*dialog, "dlock"); }
    DateBox* lockDay() const { return control<DateBox>(*dialog, "dlockday"); }
    // The column name is put into the SQL text, and there is no where clause. The result therefore
    // identifies an option only while the table holds a single row.
    QVariant stored(const QString& column)
    {
        return db().scalarNative(
            QStringLiteral("select %1 from [contract type bill options]").arg(column));
    }
    // Counts rows whatever their deleted column holds, so a row merely marked as deleted would
    // still count.
    int storedCount()
    {
        return db().scalarNative("select count(*) from [contract type bill options]").toInt();
    }

    // Declared before the dialog so that it is destroyed after it: the dialog works on this very
    // object, as the test schedule shows by changing its startdate.
    cContract contractType;
    std::unique_ptr<dlgschedpay> dialog;
};

// The rows vary price, down payment, count and fee one fault at a time, so a refused row can be
// tied to the single box its tip must name.
TEST_F(dlgschedpayTest, OkIsAllowedOnlyForACompleteOptionThatAddsUp)
{
    struct Case
    {
        const char* name;
        const char* price;
        const char* down;
        const char* count;
        bool fee;
        bool ok;
        const char* names = nullptr; // what the disabled OK's tip names
    };
    // 500 down on a price of 500 leaves nothing to pay, so counts of 7 and 0 both pass. 100 down
    // leaves 400, and there a count of 0 is refused.
    const Case cases[] = {
        {"paid in full by the down payment", "500", "500", "7", true, true},
        {"paid in full, no instalments", "500", "500", "0", true, true},
        {"down payment above the price", "500", "600", "3", true, false, "Down Payment"},
        {"negative price", "-5", "0", "3", true, false, "Total Contract Cost"},
        {"negative down payment", "500", "-1", "3", true, false, "Down Payment"},
        {"no record-as fee", "500", "500", "1", false, false, "Record As"},
        {"instalments in odd cents", "549.40", "100.00", "12", true, true},
        {"no instalments left to pay", "500", "100", "0", true, false, "# of Installments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newOption();
        enterTerms(c.price, c.down, c.count);
        // enterTerms has already picked a fee, so the case without one takes it away again; index
        // -1 means no entry is selected.
        if (!c.fee)
            control<QComboBox>(*dialog, "cmbRecordAs")->setCurrentIndex(-1);
        EXPECT_EQ(okEnabled(), c.ok);
        if (c.names) {
            EXPECT_TRUE(okTip().contains(QLatin1String(c.names))) << okTip().toStdString();
        }
    }
    // The odd cents: the last instalment takes what the others leave.
    newOption();
    enterTerms("549.40", "100.00", "12");
    // 549.40 less 100.00 leaves 449.40. Eleven instalments of 37.46 make 412.06, so the twelfth is
    // 37.34 and the sum comes out exactly.
    EXPECT_EQ(control<QLabel>(*dialog, "lblinstallmentamount")->text(), "$37.46");
    EXPECT_EQ(control<QLabel>(*dialog, "lbllastpayamount")->text(), "$37.34");
    // The title gives the regular instalment, not the smaller last one, and the pay-day rule a new
    // option starts with.
    EXPECT_EQ(dialog->windowTitle(), "$549.40 : $100.00 down, 12 x $37.46 on 1st of every month");
}

// One date has to drive four values: the chosen week, the day of the month, the weekday and the
// stored lock. The week is the hard one, because a date can be both the 4th and the last of its
// kind in a month.
TEST_F(dlgschedpayTest, ALockDateChosenAlignsTheWeekdayDayAndWeekOfTheMonth)
{
    struct Case
    {
        const char* name;
        QDate lock;
        const char* chosenWeek;
        const char* expectedWeek;
    };
    // Days 1 to 21 go by sevens, so the 15th is week 3. A day with fewer than seven days after it
    // is Last: 28 March has 3 left, 24 March has 7 and stays 4th. Where both fit, as on 28 March
    // or 22 February 2023, a 4th already chosen is kept; the 29th and later cannot be a 4th week.
    const Case cases[] = {
        {"28th of a 31-day month keeps 4th", {2024, 3, 28}, "-4", "-4"},
        {"28th of a 31-day month otherwise Last", {2024, 3, 28}, "-2", "-5"},
        {"29th is always Last", {2024, 3, 29}, "-4", "-5"},
        {"31st is always Last", {2024, 3, 31}, "-4", "-5"},
        {"24th of a 31-day month is the 4th week", {2024, 3, 24}, "-1", "-4"},
        {"15th is the 3rd week", {2024, 3, 15}, "-5", "-3"},
        {"21st of a common February", {2023, 2, 21}, "-1", "-3"},
        {"22nd of a common February is Last", {2023, 2, 22}, "-1", "-5"},
        {"22nd of a common February keeps 4th", {2023, 2, 22}, "-4", "-4"},
        {"22nd of a leap February is the 4th week", {2024, 2, 22}, "-1", "-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newOption();
        // A new option has its lock box disabled, so the lock is switched on before a date is set.
        click(*dialog, "chklock");
        // The week is picked before the date, so the check below sees whether the date kept it or
        // replaced it.
        pick(*dialog, "cmbfreq", QString::fromLatin1(c.chosenWeek));
        lock()->setDate(c.lock);
        EXPECT_EQ(keyOf(*dialog, "cmbfreq"), c.expectedWeek);
        // The list key and the stored number are the same negative value: key "-5" gives
        // weekofmonth -5.
        EXPECT_EQ(dialog->billoption().weekofmonth, QString::fromLatin1(c.expectedWeek).toInt());
        EXPECT_EQ(dialog->billoption().paydayofmonth, c.lock.day());
        // Qt counts Monday as 1 and Sunday as 7, while payweekday has Sunday as 0. Sunday 24 March
        // 2024 gives 7 % 7 = 0.
        EXPECT_EQ(dialog->billoption().payweekday, c.lock.dayOfWeek() % 7);
        EXPECT_EQ(dialog->billoption().dateLock, c.lock);
        EXPECT_TRUE(dialog->billoption().locked);
    }
}

// The weekly pattern shows a box for a full date and the monthly one a month picker, and both
// stand for one lock date. The cases check that switching between them neither loses the held day
// nor lets a refused text through.
TEST_F(dlgschedpayTest, AWeeklyLockDayThatDoesNotExistIsNamedAtOkAndNothingStored)
{
    struct Case
    {
        const char* name;
        const char* typedDay; // "yyyy MM dd", typed in the box's own order; null: none typed
        bool monthlyAfter;    // the monthly rule chosen afterwards
        QDate picked;         // then picked in the month picker, when valid
        const char* refusal;  // the message's start; null when saved
        QDate stored;
    };
    const Case cases[] = {
        {"31 February refused", "2027 02 31", false, {}, "The Date Locked to \"", {}},
        {"a real day stored", "2027 02 28", false, {}, nullptr, {2027, 2, 28}},
        // The held day is shown by the month picker and stored; the refused text is not kept.
        {"refused, then monthly", "2027 02 31", true, {}, nullptr, {2024, 3, 5}},
        {"monthly picker keeps its day", nullptr, true, {2027, 2, 28}, nullptr, {2027, 2, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // stored() reads without a key, so a row left by the case before would be taken for this
        // one's.
        db().execNative("delete from [contract type bill options]");
        dialogs().clear();
        newOption();
        enterTerms("120", "0", "12");
        click(*dialog, "optweek");
        click(*dialog, "chklock");
        EXPECT_TRUE(lockDay()->isVisible());
        EXPECT_FALSE(lock()->isVisible());
        lockDay()->setDate(QDate(2024, 3, 5)); // a Tuesday
        // Taken before the typing, so the refused case can show that the impossible text left the
        // held date alone.
        const QDate held = lockDay()->date();
        QString typed;
        if (c.typedDay) {
            // The parts are year, month and day. Putting them into the display format gives the
            // text in the box's own order, so the test does not depend on which order that is. The
            // format must hold "dd", "MM" and "yyyy" for this to work.
            const QStringList ymd = QString::fromLatin1(c.typedDay).split(u' ');
            typed = lockDay()
                        ->displayFormat()
                        .replace(QStringLiteral("dd"), ymd[2])
                        .replace(QStringLiteral("MM"), ymd[1])
                        .replace(QStringLiteral("yyyy"), ymd[0]);
            // With the old text selected, the first digit replaces it. Only digits are typed, yet
            // the next check expects the separators too, so the box must supply them.
            lockDay()->lineEdit()->selectAll();
            QTest::keyClicks(lockDay()->lineEdit(),
                             QString(typed).remove(QRegularExpression(QStringLiteral("\\D"))));
            EXPECT_EQ(lockDay()->text(), typed) << "shown as typed";
        }
        if (c.monthlyAfter) {
            click(*dialog, "optmonth");
            EXPECT_FALSE(lockDay()->isVisible());
            EXPECT_EQ(lock()->displayFormat(), "MMM yyyy");
            // A default QDate is invalid and means that no month is picked; the picker then has to
            // show the held 5 March 2024 by itself.
            if (c.picked.isValid())
                lock()->setDate(c.picked);
            // The day-of-month list must follow the lock: "5" for the held day, "28" once 28
            // February 2027 is picked.
            EXPECT_EQ(keyOf(*dialog, "cmbdom"), QString::number(lock()->date().day()));
        }
        // Calls the handler directly, because a click on a disabled button does nothing and the
        // message would then not be reached.
        dialog->cmdOK_Click();
        if (c.refusal) {
            EXPECT_EQ(lockDay()->date(), held) << "never turned into another day";
            EXPECT_TRUE(dialog->isVisible());
            // Stops the test here if there is no message, since first() below needs one.
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, "Not a date");
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(
                QLatin1String(c.refusal) + typed + QStringLiteral("\" is not a date.")))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(storedCount(), 0);
            // A refused case has nothing stored to reload, so the checks for a saved option are
            // skipped.
            continue;
        }
        EXPECT_TRUE(dialogs().messages().isEmpty());
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(storedCount(), 1);
        // A fresh object loaded by key shows what the table holds, not what the dialog still has
        // in memory.
        cBillOption reloaded;
        reloaded.setBilloptionk(stored("billoptionk").toString());
        EXPECT_TRUE(reloaded.locked);
        EXPECT_EQ(reloaded.dateLock, c.stored);
        // The weekday must agree with the date that was stored: Tuesday 5 March 2024 gives 2,
        // Sunday 28 February 2027 gives 0.
        EXPECT_EQ(reloaded.payweekday, c.stored.dayOfWeek() % 7);
        EXPECT_EQ(reloaded.paymode,
                  c.monthlyAfter ? cBillOption::kDayOfMonth : cBillOption::kEveryWeeks);
    }
}

// Weeks run from Sunday to Saturday here, so a chosen weekday can move the lock back or forward by
// up to six days, but stays within that span.
TEST_F(dlgschedpayTest, AWeekdayChosenMovesTheLockDateWithinItsWeek)
{
    struct Case
    {
        QDate lock;
        const char* weekday;
        QDate expected;
    };
    // In the last row 1 March 2024 is a Friday; the Sunday of its week lies five days back, on 25
    // February of a leap year.
    const Case cases[] = {
        {{2024, 3, 16}, "optdow3", {2024, 3, 13}}, // We on a Saturday: three days back
        {{2024, 3, 17}, "optdow6", {2024, 3, 23}}, // Sa on a Sunday: six forward
        {{2024, 3, 1}, "optdow0", {2024, 2, 25}},  // into the month before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weekday);
        newOption();
        click(*dialog, "chklock");
        lock()->setDate(c.lock);
        click(*dialog, c.weekday);
        EXPECT_EQ(lock()->date(), c.expected);
        EXPECT_EQ(dialog->billoption().dateLock, c.expected);
        // The weekly button and the monthly label both carry the weekday, so both must be renewed
        // when it changes.
        EXPECT_EQ(control<QAbstractButton>(*dialog, "optweek")->text(),
                  control<QLabel>(*dialog, "lblofmonth")->text());
    }
    // The loop ended on optdow0 and its dialog is still held, so the label names Sunday.
    EXPECT_EQ(control<QLabel>(*dialog, "lblofmonth")->text(), "Sun of every");
}

// One shared set of checks serves the boxes below. The box lambda describes how to open a dialog
// with the control, press OK, read the stored part and read the refusal, and a list of typed texts
// with their results follows.
TEST_F(dlgschedpayTest, EachCountBoxStoresTheWholeNumberItShowsAndNamesWhatItRefuses)
{
    // A new option with 5 instalments; what the box is saved to, from the one stored option.
    // A new option pays on a day of every month(s) unless the week pattern is chosen.
    const auto box = [&](const char* name, const char* caption, const char* column,
                         std::function<QString(const QString&)> part,
                         const char* pattern = "optmonth") {
        // The inner functions run after box has returned, so they copy its parameters with "="
        // instead of referring to them; with "&" they would read dead variables.
        return CountBox{.caption = QLatin1String(caption),
                        .open =
                            [=, this] {
                                // The old dialog goes first, then the stored rows, so an entry
                                // that is refused cannot be mistaken for the one saved before it.
                                dialog.reset();
                                db().execNative("delete from [contract type bill options]");
                                newOption();
                                enterTerms("1000", "100", "5");
                                // The pattern is chosen before the control is handed over, as it
                                // decides whether a count of weeks or months may be 0.
                                click(*dialog, pattern);
                                return control<QLineEdit>(*dialog, name);
                            },
                        .ok =
                            [this] {
                                // When the entry is refused there is no click and so no row, which
                                // the next function reports as an empty string.
                                if (okEnabled())
                                    click(*dialog, "OKButton");
                            },
                        .stored =
                            [=, this] {
                                return storedCount() == 0
                                           ? QString()
                                           : part(stored(QLatin1String(column)).toString());
                            },
                        .told = [this] { return okEnabled() ? QString() : okTip(); }};
    };
    // Cuts one part out of a stored text, counting from 0. In "1|2|-1|2|1|1" index 3 is the weeks
    // and index 5 the months. value() gives an empty string when the part is missing, so a short
    // text fails a comparison instead of crashing.
    const auto field = [](QChar separator, int index) {
        return [=](const QString& text) { return text.split(separator).value(index); };
    };
    const auto whole = [](const QString& text) { return text; };
    // Years, months and days after the start may be left empty and are then stored as 0. A null
    // result marks a text that must be refused; "7.5" and "1e3" are there because a lenient number
    // reader would take them.
    expectCountBox(box("txtbeginyr", "Years", "paymentstartfrom", field(u'.', 1)),
                   {{"", "0"},
                    {"-1", nullptr},
                    {"7.5", nullptr},
                    {"1e3", nullptr},
                    {"12abc", nullptr},
                    {"2 years", "2", "2"}},
                   dialogs());
    expectCountBox(box("txtbeginmon", "Months", "paymentstartfrom", field(u'.', 2)),
                   {{"", "0"}, {"-1", nullptr}, {"7.5", nullptr}, {"1e3", nullptr}}, dialogs());
    expectCountBox(box("txtbeginday", "Days after", "paymentstartfrom", field(u'.', 3)),
                   {{"", "0"}, {"-1", nullptr}, {"7.5", nullptr}, {"1e3", nullptr}}, dialogs());
    // The weeks or months between payments: at least 1 in the box of the pattern in use; the
    // other box is not read for a payment day, and 0 there stands.
    expectCountBox(box("txtweekcount", "week(s)", "paymentday", field(u'|', 3), "optweek"),
                   {{"", nullptr},
                    {"0", nullptr},
                    {"-1", nullptr},
                    {"7.5", nullptr},
                    {"1e3", nullptr},
                    {"3 weeks", "3", "3"}},
                   dialogs());
    // The same box under the monthly pattern: an empty text or 0 now passes, but -1 is still
    // refused, so a box not in use is still checked for being a count.
    expectCountBox(box("txtweekcount", "week(s)", "paymentday", field(u'|', 3)),
                   {{"", "0"}, {"0", "0"}, {"-1", nullptr}, {"2", "2"}}, dialogs());
    expectCountBox(box("txtmonthcount", "month(s)", "paymentday", field(u'|', 5)),
                   {{"", nullptr},
                    {"0", nullptr},
                    {"-1", nullptr},
                    {"7.5", nullptr},
                    {"1e3", nullptr},
                    {"6", "6"}},
                   dialogs());
    expectCountBox(box("txtmonthcount", "month(s)", "paymentday", field(u'|', 5), "optweek"),
                   {{"0", "0"}, {"-1", nullptr}}, dialogs());
    // 0 and an empty text are left out of this list because they have a message of their own,
    // checked just below.
    expectCountBox(box("txtnuminstallments", "# of Installments", "installments", whole),
                   {{"-1", nullptr}, {"7.5", nullptr}, {"1e3", nullptr}, {"4", "4"}}, dialogs());
    // None left to pay is told as such, not as a number refused.
    newOption();
    // 1000 less 100 leaves 900 to pay, so an empty count holds up OK here, unlike in an option
    // paid in full.
    enterTerms("1000", "100", "");
    EXPECT_FALSE(okEnabled());
    EXPECT_EQ(okTip(), "Enter the # of Installments.");
}

// Older options were stored with 0 in the box of the pattern they do not use: that box holds
// up no save; a 0 in the box of the pattern in use does, naming the box.
TEST_F(dlgschedpayTest, AZeroStoredInTheBoxOfThePatternNotInUseHoldsUpNoSave)
{
    struct Case
    {
        const char* payday;  // weekday|pattern|week of month|weeks|day of month|months
        const char* refused; // the box OK's tip names; nullptr: saved
    };
    // The second part picks the pattern: 0 pays by weeks and reads the fourth part; 1 and 2 pay by
    // months and read the sixth. In "1|0|-1|2|1|0" the 0 months go unread and it saves, while
    // "1|2|-1|1|1|0" needs the months and is refused.
    const Case cases[] = {
        {"1|2|-1|0|1|1", nullptr},    {"1|1|2|0|1|3", nullptr},    {"1|0|-1|2|1|0", nullptr},
        {"1|2|-1|1|1|0", "month(s)"}, {"1|0|-1|0|1|1", "week(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payday);
        db().execNative("delete from [contract type bill options]");
        // Saved through the option itself, not the dialog, because the dialog would refuse some of
        // these rules.
        cBillOption stored;
        stored.contracttypek = "HQ.1";
        stored.itemk = "HQ.Yearly dues";
        // Price and down payment are equal, so no instalments are due and a missing count cannot
        // be what disables OK.
        stored.price = money("1200");
        stored.downpayment = money("1200");
        ASSERT_TRUE(stored.setDB_paydaystr(QLatin1String(c.payday)));
        stored.save();
        dialog = std::make_unique<dlgschedpay>();
        dialog->setbilloption(stored.billoptionk(), contractType);
        dialog->show();
        dialogs().clear();
        // Both amounts are raised together to keep the option paid in full. The new price also
        // tells a save (1300) from none (1200).
        type(*dialog, "txtfee", "1300");
        type(*dialog, "txtdownpayment", "1300");
        EXPECT_EQ(okEnabled(), c.refused == nullptr) << okTip().toStdString();
        // Clicked in the refused cases too: the disabled button ignores it, and the stored price
        // proves that nothing was written.
        click(*dialog, "OKButton");
        if (c.refused) {
            EXPECT_TRUE(okTip().startsWith(
                QStringLiteral("\"%1\" holds 0, ").arg(QLatin1String(c.refused))))
                << okTip().toStdString();
            // The tip uses the box's caption and the lookup its control name, so one is turned
            // into the other. Wrapping in QLatin1String compares the text; two plain char pointers
            // would compare addresses.
            const char* box = QLatin1String(c.refused) == QLatin1String("week(s)")
                                  ? "txtweekcount"
                                  : "txtmonthcount";
            EXPECT_TRUE(control<QLineEdit>(*dialog, box)->font().bold()) << "the refused look";
            // The local option named stored hides the helper, hence the "this->".
            EXPECT_EQ(this->stored("price").toString(), "1200");
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty());
            EXPECT_EQ(this->stored("price").toString(), "1300");
            // The rule must come back part for part, with the unused 0 not replaced by another
            // count.
            EXPECT_EQ(this->stored("paymentday").toString(), QLatin1String(c.payday));
        }
    }
}

TEST_F(dlgschedpayTest, AnAmountBoxReadsMoneyAsItIsWritten)
{
    newOption();
    enterTerms("1000", "100", "5");
    // Amounts are read as money is written; other text counts as 0, stays as typed, and is
    // shown bold.
    const std::pair<const char*, const char*> amounts[] = {
        {"$1,200.50", "1200.50"}, {"1200", "1200"}, {"75abc", "0"}, {"abc", "0"}};
    for (const auto& [text, expected] : amounts) {
        SCOPED_TRACE(text);
        type(*dialog, "txtfee", QString::fromLatin1(text));
        EXPECT_EQ(dialog->billoption().price, money(expected));
        EXPECT_EQ(control<QLineEdit>(*dialog, "txtfee")->text(), text);
        // The expected amount also says whether bold is due, which works because the rows
        // expecting 0 are just the unreadable ones. A row typing a real "0" would need a separate
        // flag.
        EXPECT_EQ(control<QLineEdit>(*dialog, "txtfee")->font().bold(), money(expected).isZero());
    }
}

TEST_F(dlgschedpayTest, ANewOptionShowsItsOwnPayDayRuleAndSavesIt)
{
    newOption();
    // A new option counts as changed before anything is typed, as it is not stored yet.
    EXPECT_TRUE(dialog->changed());
    EXPECT_TRUE(control<QAbstractButton>(*dialog, "optmonth")->isChecked());
    EXPECT_TRUE(control<QAbstractButton>(*dialog, "optdow1")->isChecked());
    EXPECT_EQ(keyOf(*dialog, "cmbdom"), "1");
    EXPECT_EQ(keyOf(*dialog, "cmbfreq"), "-1");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtweekcount")->text(), "2");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtmonthcount")->text(), "1");
    EXPECT_FALSE(lock()->isEnabled());
    EXPECT_EQ(lock()->displayFormat(), "MMM yyyy");
    EXPECT_EQ(control<QComboBox>(*dialog, "cmbRecordAs")->count(), 2); // fees, no stock item

    pick(*dialog, "cmbRecordAs", QStringLiteral("HQ.Monthly dues"));
    type(*dialog, "txtfee", "120");
    // Typing the instalment amount works out the count: 120 with nothing down, at 10 a time, gives
    // 12.
    type(*dialog, "txtinstallmentvalue", "10");
    EXPECT_EQ(dialog->billoption().installments, 12);
    click(*dialog, "OKButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The six parts match the controls read above: Monday, day-of-month pattern, first week, 2
    // weeks, 1st of the month, 1 month.
    EXPECT_EQ(stored("paymentday").toString(), "1|2|-1|2|1|1");
    EXPECT_EQ(stored("contracttypek").toString(), "HQ.1");
    EXPECT_EQ(stored("itemk").toString(), "HQ.Monthly dues");
    // With the lock box left off, the date column stays null even though the picker shows a month.
    EXPECT_TRUE(stored("datelock").isNull());
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(dlgschedpayTest, TestShowsTheDownPaymentAndEachInstalmentOnItsDay)
{
    // With these settings a contract tested on Wednesday 13 March 2024 starts on the next Monday,
    // 18 March, which is where the instalments begin.
    contractType.startdirection = cContract::kStartForward; // forward to Monday
    contractType.startweekday = 1;
    newOption();
    enterTerms("350.00", "50.00", "3");
    click(*dialog, "optweek");
    click(*dialog, "optdow1");
    type(*dialog, "txtweekcount", "2");
    click(*dialog, "cmdtest");
    // The calendar's signal is sent directly, so the test need not find the day's cell on the
    // screen.
    emit control<QCalendarWidget>(*dialog, "dtest")->clicked(QDate(2024, 3, 13));
    ASSERT_EQ(dialogs().messages().size(), 1);
    // 350 less 50 leaves 300, or three times 100. Two weeks apart from 18 March gives 1 and 15
    // April.
    EXPECT_EQ(dialogs().messages().last().text, "Test for date : Wednesday 3/13/2024\n"
                                                "Initial Payment : $50.00\n"
                                                "\n    $100.00 on Monday 3/18/2024"
                                                "\n    $100.00 on Monday 4/1/2024"
                                                "\n    $100.00 on Monday 4/15/2024");
    // The trial run sets the start date on the caller's contract type itself, so a caller sees it
    // changed although no option was stored.
    EXPECT_EQ(contractType.startdate, QDate(2024, 3, 18));
    EXPECT_EQ(storedCount(), 0);

    // Paid in full: the date and the down payment only; the last instalment takes the rest.
    type(*dialog, "txtfee", "100");
    // The count still says 3, but with 100 down on 100 nothing is left, so no instalment lines may
    // follow.
    type(*dialog, "txtdownpayment", "100");
    emit control<QCalendarWidget>(*dialog, "dtest")->clicked(QDate(2024, 3, 13));
    EXPECT_EQ(dialogs().messages().last().text,
              "Test for date : Wednesday 3/13/2024\nInitial Payment : $100.00\n");
    type(*dialog, "txtdownpayment", "0");
    type(*dialog, "txtnuminstallments", "3");
    emit control<QCalendarWidget>(*dialog, "dtest")->clicked(QDate(2024, 3, 13));
    // 100 in three parts: two of 33.34 make 66.68, and the last takes 33.32.
    EXPECT_EQ(dialogs().messages().last().text,
              "Test for date : Wednesday 3/13/2024\n(No Initial Payment)\n"
              "\n    $33.34 on Monday 3/18/2024"
              "\n    $33.34 on Monday 4/1/2024"
              "\n    $33.32 on Monday 4/15/2024");
}

TEST_F(dlgschedpayTest, AStoredOptionLoadsUnchangedAndClosingAsksOnlyAboutChanges)
{
    // The terms add up, 200 plus 10 times 100 being 1200, so OK is enabled as soon as the option
    // is loaded.
    cBillOption stored;
    stored.contracttypek = "HQ.1";
    stored.itemk = "HQ.Yearly dues";
    stored.price = money("1200");
    stored.downpayment = money("200");
    stored.installments = 10;
    stored.perinstallment = money("100");
    stored.fromcontractstart = 1;
    // Friday, weekly pattern, every 3 weeks: this is what the title shows as "Every 3rd Friday".
    // The other parts are unused but must survive loading.
    ASSERT_TRUE(stored.setDB_paydaystr("5|0|-2|3|15|1"));
    stored.locked = true;
    stored.dateLock = QDate(2024, 3, 2); // a Saturday: the Friday rule leaves it as it is
    stored.save();

    struct Case
    {
        const char* name;
        Dialogs::Button answer; // NoButton: no question is expected
        bool edit;
        bool staysOpen;
        const char* storedPrice;
    };
    // The cases share one stored row, so their order matters: the saving one comes last, and the
    // checks after the loop build on its 1300.
    const Case cases[] = {
        {"untouched", Dialogs::NoButton, false, false, "1200"},
        {"Cancel keeps it open", Dialogs::Cancel, true, true, "1200"},
        {"No discards", Dialogs::No, true, false, "1200"},
        {"Yes saves", Dialogs::Yes, true, false, "1300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        dialog = std::make_unique<dlgschedpay>();
        dialog->setbilloption(stored.billoptionk(), contractType);
        dialog->show();
        // Filling the controls on loading must not count as an edit, or closing an untouched
        // option would ask to save.
        EXPECT_FALSE(dialog->changed());
        EXPECT_TRUE(okEnabled());
        EXPECT_EQ(control<QLineEdit>(*dialog, "txtfee")->text(), "1200");
        EXPECT_EQ(keyOf(*dialog, "cmbRecordAs"), "HQ.Yearly dues");
        EXPECT_TRUE(control<QAbstractButton>(*dialog, "optweek")->isChecked());
        EXPECT_TRUE(control<QAbstractButton>(*dialog, "OptSchedBegin1")->isChecked());
        EXPECT_EQ(lock()->date(), QDate(2024, 3, 2));
        EXPECT_TRUE(lock()->isEnabled());
        EXPECT_EQ(dialog->billoption().DB_paydaystr(), "5|0|-2|3|15|1");
        EXPECT_EQ(dialog->windowTitle(),
                  "$1,200.00 : $200.00 down, 10 x $100.00 on Every 3rd Friday (locked to "
                  "3/2/2024)");
        if (c.edit)
            type(*dialog, "txtfee", "1300");
        // The answer is set before close(), because the question comes up, and needs its answer,
        // inside that call.
        if (c.answer != Dialogs::NoButton)
            dialogs().answer(c.answer);
        dialog->close();
        EXPECT_EQ(dialog->isVisible(), c.staysOpen);
        EXPECT_EQ(dialogs().wasAsked("Do you wish to save changes?"),
                  c.answer != Dialogs::NoButton);
        EXPECT_EQ(this->stored("price").toString(), c.storedPrice);
        EXPECT_EQ(storedCount(), 1);
    }
    // Another fee alone leaves the dialog unchanged, but OK saves it.
    dialog = std::make_unique<dlgschedpay>();
    dialog->setbilloption(stored.billoptionk(), contractType);
    dialog->show();
    pick(*dialog, "cmbRecordAs", QStringLiteral("HQ.Monthly dues"));
    // OK therefore has to save without relying on changed(), or the new fee would be lost.
    EXPECT_FALSE(dialog->changed());
    click(*dialog, "OKButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(this->stored("itemk").toString(), "HQ.Monthly dues");
    cBillOption reloaded;
    reloaded.setBilloptionk(stored.billoptionk());
    EXPECT_TRUE(reloaded.locked);
    // The Saturday lock under a Friday rule also survives a full load and save, so saving does not
    // realign it.
    EXPECT_EQ(reloaded.dateLock, QDate(2024, 3, 2));
    // Cancel closes without asking or saving.
    dialogs().clear();
    dialog = std::make_unique<dlgschedpay>();
    dialog->setbilloption(stored.billoptionk(), contractType);
    dialog->show();
    type(*dialog, "txtfee", "999");
    click(*dialog, "CancelButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialogs().asked().isEmpty());
    // Still the price saved by the Yes case; the 999 typed before Cancel is dropped.
    EXPECT_EQ(this->stored("price").toString(), "1300");
}

// An amount that is no amount never keeps the dialog from closing: closing says what cannot be
// saved; Cancel keeps the dialog with the text, OK closes it with nothing stored.
TEST_F(dlgschedpayTest, ClosingWithAPriceThatIsNoAmountSaysSoAndClosesOnOk)
{
    // "12x" is typed as the price, with nothing down and a count of 12, so the price is the one
    // entry at fault.
    newOption();
    enterTerms("12x", "0", "12");
    expectClosingSaysWhatCannotBeSaved(*dialog, dialogs(), "txtfee", "Total Contract Cost", "12x");
    EXPECT_EQ(storedCount(), 0);
}

// A month pasted into a monthly rule's lock, by the keys or the context menu, is read whole as the
// box shows a month: stored as that month, its day kept, or the box is named and the lock kept.
TEST_F(dlgschedpayTest, AMonthPastedIntoTheLockIsStoredAsThatMonthOrTheBoxIsNamed)
{
    // The clipboard is shared with the rest of the desktop, so its text is kept and put back. The
    // guard does this even when an ASSERT leaves the test early.
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    const auto clipboardBack =
        qScopeGuard([&] { QGuiApplication::clipboard()->setText(clipboardBefore); });
    using PasteRoads::Road;
    const struct
    {
        QString pasted;
        Road road;
        QDate stored; // invalid when refused
    } cases[] = {
        {QStringLiteral("Jun 2027"), Road::CtrlV, {2027, 6, 15}},
        {QStringLiteral(" jun 2027\n"), Road::ContextMenu, {2027, 6, 15}},
        {QStringLiteral("Sep 2023"), Road::ShiftInsert, {2023, 9, 15}},
        {QStringLiteral("2015-03-04"), Road::CtrlV, {}},
        {QStringLiteral("March 2027"), Road::ShiftInsert, {}},
        {QStringLiteral("06/2027"), Road::ContextMenu, {}},
        {QStringLiteral("Jun 27"), Road::CtrlV, {}},
        {QString(1 << 20, u'-'), Road::ShiftInsert, {}},
    };
    for (const auto& c : cases) {
        // The pasted text is cut to 12 characters because one case is over a million long.
        SCOPED_TRACE(QStringLiteral("\"%1\" by %2")
                         .arg(c.pasted.left(12), QLatin1String(PasteRoads::nameOf(c.road)))
                         .toStdString());
        db().execNative("delete from [contract type bill options]");
        newOption();
        enterTerms("1200", "200", "10");
        click(*dialog, "chklock");
        click(*dialog, "optmonth");
        // The 15th exists in every month, so a pasted month can keep the day without having to
        // shorten it.
        lock()->setDate(QDate(2024, 3, 15));
        // Keys go to the focused widget of the active window, so the dialog is made active and the
        // box focused before pasting.
        QApplication::setActiveWindow(dialog.get());
        lock()->setFocus();
        dialogs().clear();
        PasteRoads::paste(*lock(), c.road, c.pasted);
        // Delivers what the paste left queued, so a message shown from a queued event is there to
        // be counted.
        QCoreApplication::sendPostedEvents();
        // A refused paste must leave 15 March 2024 in place; an accepted one moves month and year
        // and keeps the 15th.
        const QDate kept = c.stored.isValid() ? c.stored : QDate(2024, 3, 15);
        if (c.stored.isValid()) {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
        } else {
            ASSERT_EQ(dialogs().messages().size(), 1);
            const QString said = dialogs().messages().first().text;
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Not the month pasted"));
            // Six characters are compared, which is the whole of the shortest refused text, "Jun
            // 27", and a safe part of the long one.
            EXPECT_TRUE(said.startsWith(QStringLiteral("The Date Locked to box cannot take \"") +
                                        c.pasted.trimmed().left(6)))
                << said.toStdString();
            EXPECT_TRUE(said.endsWith(QStringLiteral(
                "\" as pasted: it is no month as the box shows one, \"Mar 2024\". Paste or "
                "type the month in that form, or pick one from the calendar.")))
                << said.toStdString();
            // One case pastes 1 << 20 = 1,048,576 dashes; the message must quote a short piece of
            // it and not the whole.
            EXPECT_LT(said.size(), 250);
        }
        EXPECT_EQ(lock()->text(), kept.toString(QStringLiteral("MMM yyyy")));
        dialog->cmdOK_Click();
        // A refused paste does not hold up saving, so both outcomes end with one stored option,
        // locked to the kept or the new month.
        ASSERT_EQ(storedCount(), 1);
        cBillOption reloaded;
        reloaded.setBilloptionk(stored("billoptionk").toString());
        EXPECT_EQ(reloaded.dateLock, kept);
    }
}
