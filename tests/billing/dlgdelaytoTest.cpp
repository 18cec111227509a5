// The change dialog over the coverage editor: its captions by mode, the days its calendar
// refuses, the re-planned instalments of the payment modes and when OK may hand them back.
#include "billing/CoverageCommands.h"
#include "tests/billing/CoverageEditorFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>

// Holds the change dialog under test, built on the coverage editor that the base fixture opens. A
// test calls prepare() first, then picks days or types into the controls, and reads the outcome
// from plan(), from the OK button or from the editor's schedule. The other helpers use the current
// dialog and have no check for null, so they work only after prepare().
class dlgdelaytoTest : public CoverageEditorFixture
{
protected:
    // The dialog for a command on `day` of Anna's May 2005 contract, as the editor sets it up.
    dlgdelayto& prepare(const QString& mode, bool limit, const QDate& day = QDate(2005, 4, 15))
    {
        // The contract is opened once per test. Later calls in the same test reuse the editor, so
        // whatever an earlier case changed in its schedule is still there.
        if (!editor)
            open(may2005());
        // Set again on every call, because a cancelled dialog leaves the schedule's pickdate null.
        editor->schedule().pickdate = day;
        CoverageCommands::findFirstPayment(editor->schedule(), day);
        // Replacing the dialog destroys the one before it, so a control pointer taken from an
        // earlier dialog dangles after this line.
        dialog = std::make_unique<dlgdelayto>(editor.get());
        dialog->setowner(editor.get(), mode, limit);
        return *dialog;
    }

    bool okEnabled() const { return control<QPushButton>(*dialog, "OKButton")->isEnabled(); }
    QString okTip() const { return control<QPushButton>(*dialog, "OKButton")->toolTip(); }

    // Each new instalment as "date amount description".
    QStringList planned() const
    {
        QStringList out;
        // Amounts are compared as text with both decimals, so fifty cents reads "0.50".
        for (const PendingPayment& p : dialog->plan())
            out << QStringLiteral("%1 %2 %3")
                       .arg(p.chargeon.toString(Qt::ISODate), p.amount.toString(), p.description);
        return out;
    }

    void TearDown() override
    {
        // The dialog holds a plain pointer to the editor, so it goes before the base fixture
        // cleans up.
        dialog.reset();
        CoverageEditorFixture::TearDown();
    }

    std::unique_ptr<dlgdelayto> dialog;
};

TEST_F(dlgdelaytoTest, EachModeHasItsCaptionsAndOnlyThePaymentModesShowThePaymentPanel)
{
    struct Case
    {
        const char* mode;
        const char* caption;
        const char* label;
        bool payments;
    };
    // Each mode is prepared for 10 May 2005, so the four captions that name a day show it as "10th
    // May 05". The two that move or stretch the cover name no day.
    const Case cases[] = {
        {"delaycoverpay", "Delay coverage and payments from 10th May 05 to...",
         "Restart on:", true},
        {"splitmovecover", "Delay coverage from 10th May 05 to...", "Restart on:", false},
        {"delaypayments", "Delay payments from 10th May 05 to...", "Start on or after:", true},
        {"newcover", "New cover period from the 10th May 05 to...", "End Date:", false},
        {"movecover", "Change coverage start date to...", "New start date:", false},
        {"stretchcover", "Stretch cover period to...", "Stretch cover to reach:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        prepare(QString::fromLatin1(c.mode), true, QDate(2005, 5, 10));
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(control<QLabel>(*dialog, "lblDate")->text(), c.label);
        // isHidden() is used because the dialog is never shown here: isVisible() would be false
        // for the panel in each mode, while isHidden() tells whether the panel itself was hidden.
        EXPECT_EQ(control<QWidget>(*dialog, "pTop")->isHidden(), !c.payments);
    }
    // Read from the last dialog, the stretchcover one, so the payer's name is filled in even in a
    // mode that hides the payment panel.
    EXPECT_EQ(control<QLabel>(*dialog, "lblPayer")->text(), "Anna Lee (AL)");
}

TEST_F(dlgdelaytoTest, TheCalendarRefusesAndTintsEarlierDaysOnlyWhenLimited)
{
    const QDate may10(2005, 5, 10);
    prepare(QStringLiteral("splitmovecover"), true, may10);
    auto* vstart = control<QCalendarWidget>(*dialog, "vstart");
    EXPECT_EQ(vstart->selectedDate(), may10);
    // Five days before the limit: the selection has to stay on the 10th rather than move to the
    // refused day or to nothing.
    pickDay(*dialog, QDate(2005, 5, 5));
    EXPECT_EQ(vstart->selectedDate(), may10) << "an earlier day is refused";
    EXPECT_EQ(vstart->dateTextFormat(QDate(2005, 5, 9)).background().color(),
              QColor(255, 200, 200));
    EXPECT_EQ(vstart->dateTextFormat(QDate(2005, 5, 1)).background().color(),
              QColor(255, 200, 200));
    // The limit is inclusive. The 9th and the 1st are tinted, while the 10th keeps the empty brush
    // of an unformatted day.
    EXPECT_EQ(vstart->dateTextFormat(may10).background().style(), Qt::NoBrush);
    pickDay(*dialog, QDate(2005, 5, 20));
    EXPECT_EQ(vstart->selectedDate(), QDate(2005, 5, 20));

    // The same day with limit false: 2 April, more than a month earlier, is accepted and the 9th
    // of May carries no tint.
    for (const char* free : {"movecover", "stretchcover"}) {
        SCOPED_TRACE(free);
        prepare(QString::fromLatin1(free), false, may10);
        // Looked up again because prepare() has destroyed the dialog that the previous pointer
        // belonged to.
        vstart = control<QCalendarWidget>(*dialog, "vstart");
        EXPECT_EQ(vstart->selectedDate(), may10) << "the calendar starts on the editor's day";
        pickDay(*dialog, QDate(2005, 4, 2));
        EXPECT_EQ(vstart->selectedDate(), QDate(2005, 4, 2));
        EXPECT_EQ(vstart->dateTextFormat(QDate(2005, 5, 9)).background().style(), Qt::NoBrush);
    }
}

TEST_F(dlgdelaytoTest, OkHandsBackTheDayAndCancelOrTheCloseBoxNone)
{
    struct Case
    {
        const char* name;
        std::function<void(dlgdelayto&)> close;
        QDate pickdate;
    };
    const Case cases[] = {
        {"OK", [](dlgdelayto& d) { click(d, "OKButton"); }, QDate(2005, 5, 20)},
        {"Cancel", [](dlgdelayto& d) { click(d, "CancelButton"); }, QDate()},
        {"close box", [](dlgdelayto& d) { d.close(); }, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(QStringLiteral("splitmovecover"), true, QDate(2005, 5, 10));
        // Shown for real, so that isVisible() being false afterwards proves the dialog was closed.
        dialog->show();
        // The same day is picked in all three cases. A null pickdate after Cancel or the close box
        // therefore means that the choice was dropped, not that none was made.
        pickDay(*dialog, QDate(2005, 5, 20));
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(editor->schedule().pickdate, c.pickdate);
    }
    // Checked after all three cases on the one editor, so it covers the OK as well as the two ways
    // of leaving without a choice.
    EXPECT_EQ(editor->schedule().payments.size(), 3) << "a coverage mode leaves the payments";
}

TEST_F(dlgdelaytoTest, ThePaymentPanelStartsFromWhatRemainsAndRePlansByTheChosenOption)
{
    const QString cheap = option("50", "HQ.fee2");
    // The dearer option records its payments under another fee. That lets the loop below tell from
    // recordAs which option a plan was made with.
    option("900", "HQ.fee3");
    prepare(QStringLiteral("delaypayments"), true);
    // The day is 15 April, so the 100.00 due on 1 April is not counted. What remains is the 200.50
    // due after it.
    EXPECT_EQ(control<QLabel>(*dialog, "lblOldRemaining")->text(), "$200.50");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtnewremain")->text(), "$200.50");
    EXPECT_EQ(control<QLineEdit>(*dialog, "txtinstallment")->text(), "$100.00");
    auto* options = control<QComboBox>(*dialog, "cmbpayoptions");
    ASSERT_EQ(options->count(), 2);
    EXPECT_EQ(keyOf(*dialog, "cmbpayoptions"), cheap) << "the first option, by price";
    EXPECT_EQ(options->toolTip(), options->currentText());
    // The 3rd instalment is replaced: the new ones are numbered from it, 1st of each month.
    EXPECT_EQ(planned(),
              (QStringList{"2005-05-01 100.00 3rd Instalment", "2005-06-01 100.00 4th Instalment",
                           "2005-07-01 0.50 5th Instalment"}));

    struct Case
    {
        const char* remaining;
        const char* instalment;
        QStringList amounts;
    };
    // Amounts may be typed with or without a dollar sign and thousands commas. The last instalment
    // takes what is left over: 250 in steps of 100 gives 100, 100 and 50, while 1,200 in steps of
    // 600 divides evenly into two.
    const Case cases[] = {
        {"300", "100", {"100.00", "100.00", "100.00"}},
        {"250", "100", {"100.00", "100.00", "50.00"}},
        {"$1,200.00", "$400", {"400.00", "400.00", "400.00"}},
        {"1,200", "$600", {"600.00", "600.00"}},
    };
    // Chosen once, before the loop. Each typed amount makes a new plan, and none of them may put
    // the box back on the first option.
    options->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        type(*dialog, "txtnewremain", QString::fromLatin1(c.remaining));
        type(*dialog, "txtinstallment", QString::fromLatin1(c.instalment));
        EXPECT_EQ(options->currentIndex(), 1) << "the option chosen stays chosen";
        QStringList amounts;
        // Read only after both boxes are typed, since between the two the plan would mix the new
        // remainder with the previous instalment.
        for (const PendingPayment& p : dialog->plan()) {
            amounts << p.amount.toString();
            EXPECT_EQ(p.recordAs, "HQ.fee3");
        }
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_TRUE(okEnabled());
    }
}

TEST_F(dlgdelaytoTest, TheInstalmentsStartFromTheChosenDayWhateverTheOptionCountsFrom)
{
    option("50", "HQ.fee2", "0.0.2.0"); // two months after the signing day, as stored
    prepare(QStringLiteral("delaypayments"), true);
    pickDay(*dialog, QDate(2005, 6, 15));
    const QList<PendingPayment> plan = dialog->plan();
    ASSERT_EQ(plan.size(), 3);
    // The first of a month on or after 15 June is 1 July. With 200.50 left in steps of 100 there
    // are three instalments, so the last falls on 1 September.
    EXPECT_EQ(plan[0].chargeon, QDate(2005, 7, 1));
    EXPECT_EQ(plan[2].chargeon, QDate(2005, 9, 1));
}

TEST_F(dlgdelaytoTest, OkNeedsAPlanOrNothingLeftToPay)
{
    struct Case
    {
        const char* name;
        bool withOption;
        const char* remaining;
        const char* instalment;
        bool ok;
        const char* names = nullptr; // what the disabled OK's tip names
    };
    // The cases without a payment option have to come first, because an option once added stays
    // for the rest of the test. With nothing left to pay OK needs neither an option nor an
    // instalment. Otherwise the instalment must be above zero and no more than what remains.
    const Case cases[] = {
        {"no option, something to pay", false, "200.50", "100", false, "Payment Option"},
        {"no option, nothing to pay", false, "0", "100", true},
        {"an instalment above what remains", true, "200", "250", false, "Per Instalment"},
        {"no instalment", true, "200", "0", false, "Per Instalment"},
        {"less than nothing", true, "-5", "100", false, "New Remaining"},
        {"nothing to pay", true, "0", "0", true},
        {"a plan", true, "200", "100", true},
    };
    bool withOption = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withOption && !withOption) {
            option("50", "HQ.fee2");
            withOption = true;
        }
        // A fresh dialog for each case, so it reads the options as they are now and starts without
        // the text typed before.
        prepare(QStringLiteral("delaycoverpay"), true);
        type(*dialog, "txtnewremain", QString::fromLatin1(c.remaining));
        type(*dialog, "txtinstallment", QString::fromLatin1(c.instalment));
        EXPECT_EQ(okEnabled(), c.ok);
        if (c.names) {
            EXPECT_TRUE(okTip().contains(QLatin1String(c.names))) << okTip().toStdString();
        }
    }
}

TEST_F(dlgdelaytoTest, OkPutsThePlanInPlaceOfThePendingPaymentsInMemoryOnly)
{
    option("50", "HQ.fee2");
    prepare(QStringLiteral("delaypayments"), true);
    // Steps of 150 split the remaining 200.50 into 150.00 and 50.50, one payment fewer than the
    // plan the dialog opens with.
    type(*dialog, "txtinstallment", QStringLiteral("150"));
    const QStringList before = stored();
    click(*dialog, "OKButton");
    EXPECT_EQ(editor->schedule().pickdate, QDate(2005, 4, 15));
    QStringList payments;
    for (const PendingPayment& p : editor->schedule().payments)
        payments << QStringLiteral("%1 %2 %3 %4")
                        .arg(p.chargeon.toString(Qt::ISODate), p.amount.toString(), p.description,
                             p.recordAs);
    // The payment of 1 April lies before the chosen day and keeps its own fee, HQ.fee1. Those
    // after it are replaced by the plan, which carries the option's fee and goes on with the
    // numbering at the 3rd.
    EXPECT_EQ(payments, (QStringList{"2005-04-01 100.00 2nd Instalment HQ.fee1",
                                     "2005-05-01 150.00 3rd Instalment HQ.fee2",
                                     "2005-06-01 50.50 4th Instalment HQ.fee2"}));
    // The flag tells the editor that it now holds something to save. The stored rows stay as they
    // were until the editor's own OK.
    EXPECT_TRUE(editor->changed());
    EXPECT_EQ(stored(), before);
}
