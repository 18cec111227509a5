// Payment options: instalment amounts and counts in whole cents, and what the editor is shown.
#include "billing/BillOptionEditor.h"
#include "billing/cBillOption.h"
#include "tests/billing/OptionTerms.h"
#include "tests/support/TalvoraTest.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Keeps what the option writes, in order, and lets a test answer box texts or call back in as
// the editor's change events do.
class RecordingEditor : public BillOptionEditor
{
public:
    // A box that was never written or seeded reads as empty.
    QString text(Text which) const override
    {
        const auto found = texts.find(which);
        return found == texts.end() ? QString() : found->second;
    }
    // The text is stored and logged before the callback runs, so a callback sees the box as
    // already changed, as it would with a real change event.
    void setText(Text which, const QString& text) override
    {
        texts[which] = text;
        log << name(which) + QLatin1Char('=') + text;
        if (onChange)
            onChange();
    }
    void setOkAllowed(bool allowed) override
    {
        log << QStringLiteral("ok=") + (allowed ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    void change() override { log << QStringLiteral("change"); }

    static QString name(Text which)
    {
        switch (which) {
        case Text::NumInstallmentsBox:
            return QStringLiteral("countBox");
        case Text::InstallmentValueBox:
            return QStringLiteral("amountBox");
        case Text::NumInstallmentsLabel:
            return QStringLiteral("countLabel");
        case Text::InstallmentAmountLabel:
            return QStringLiteral("amountLabel");
        case Text::LastPaymentLabel:
            return QStringLiteral("lastLabel");
        }
        return {};
    }

    // Tests may seed this directly to stand for what is in a box, without a log entry or a
    // callback.
    std::map<Text, QString> texts;
    // One entry per call in the order made, so comparing the whole list also checks the order of
    // the writes.
    QStringList log;
    // Empty unless a test sets it; setText checks for that before calling.
    std::function<void()> onChange;
};

using Text = BillOptionEditor::Text;

} // namespace

class cBillOptionAmountsTest : public TalvoraTest
{
};

// With a count given, the rest is divided and taken up to an even cent: 100.00 / 3 gives 33.34,
// and an exact 10.01 becomes 10.02. If going up would leave nothing for the last payment it goes
// down: 0.20 * 51 = 10.20 is more than 10.00, so 0.19 is used and 10.00 - 9.69 = 0.31 is left.
// With an amount given, the count follows: 100.00 at 30.00 makes three full payments and a last
// one of 10.00.
TEST_F(cBillOptionAmountsTest, RecalcComputesTheInstalmentsInWholeCents)
{
    struct Case
    {
        const char* name;
        OptionTerms terms;
        const char* expectedAmount;
        qint32 expectedCount;
        const char* expectedLast;
    };
    const Case cases[] = {
        {"count: up to the next cent", {"1100.00", "1000.00", true, 3, "0"}, "33.34", 3, "33.32"},
        {"count: an exact odd cent one up", {"30.03", "0", true, 3, "0"}, "10.02", 3, "9.99"},
        {"count: one instalment", {"1.05", "0", true, 1, "0"}, "1.06", 1, "1.05"},
        {"count: exact even cents stay", {"0.28", "0", true, 2, "0"}, "0.14", 2, "0.14"},
        {"count: down when up leaves nothing", {"10.00", "0", true, 52, "0"}, "0.19", 52, "0.31"},
        {"count: odd cents down when up leaves nothing",
         {"0.03", "0", true, 3, "0"},
         "0.01",
         3,
         "0.01"},
        {"count: none", {"100.00", "0", true, 0, "5.00"}, "0", 0, "100.00"},
        {"count: below one counts none", {"100.00", "0", true, -3, "5.00"}, "0", 0, "100.00"},
        {"amount: last is the rest", {"100.00", "0", false, 7, "30.00"}, "30.00", 4, "10.00"},
        {"amount: exact", {"100.00", "0", false, 7, "25.00"}, "25.00", 4, "25.00"},
        {"amount: exact and odd", {"100.00", "0", false, 7, "20.00"}, "20.00", 5, "20.00"},
        {"amount: above the rest", {"100.00", "0", false, 7, "120.00"}, "100.00", 1, "100.00"},
        {"amount: none keeps the count", {"100.00", "0", false, 7, "0"}, "0", 7, "100.00"},
        {"amount: below none keeps the count",
         {"100.00", "0", false, 7, "-4.00"},
         "0",
         7,
         "100.00"},
        {"paid in full", {"500.00", "500.00", true, 12, "0"}, "0", 0, "0"},
        {"down above the price", {"100.00", "150.00", true, 12, "0"}, "0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBillOption option = c.terms.option();
        option.recalc();
        EXPECT_EQ(option.perinstallment, money(c.expectedAmount));
        EXPECT_EQ(option.installments, c.expectedCount);
        EXPECT_EQ(option.lastpayment, money(c.expectedLast));
        // Without instalments the sum need not hold: with 150.00 down on a price of 100.00
        // everything else is 0.
        if (option.installments > 0) {
            // The rule behind the table: the equal instalments, the last payment and the down
            // payment add up to the price to the cent. For the first case 33.34 * 2 + 33.32 +
            // 1000.00 = 1100.00.
            EXPECT_EQ(option.perinstallment * (option.installments - 1) + option.lastpayment +
                          option.downpayment,
                      option.price);
        }
    }
}

// A price of 0 is not treated like a down payment above the price, which sets the last payment to
// 0. Here the last payment stays as it was, even with 3.00 down.
TEST_F(cBillOptionAmountsTest, APriceOfNothingKeepsTheLastPayment)
{
    cBillOption option;
    option.lastpayment = money("7.00");
    option.downpayment = money("3.00");
    option.recalc();
    EXPECT_EQ(option.lastpayment, money("7.00"));
    EXPECT_EQ(option.installments, 0);
    EXPECT_EQ(option.perinstallment, Db::Currency());
}

// The box that holds the given value is not rewritten: a given count leaves countBox alone and a
// given amount leaves amountBox alone. When nothing is left to pay, the editor gets the count and
// amount from before the recalculation, although the option itself ends with 0 for both. The
// change signal comes last, after the texts and the OK state.
TEST_F(cBillOptionAmountsTest, ShowsTheResultsInTheEditor)
{
    struct Case
    {
        const char* name;
        OptionTerms terms;
        QStringList expected;
    };
    const Case cases[] = {
        {"count given",
         {"1100.00", "1000.00", true, 3, "0"},
         {"amountLabel=$33.34", "countLabel=3", "amountBox=$33.34", "lastLabel=$33.32", "ok=yes",
          "change"}},
        {"amount given",
         {"100.00", "0", false, 12, "30.00"},
         {"amountLabel=$30.00", "countLabel=4", "countBox=4", "lastLabel=$10.00", "ok=yes",
          "change"}},
        {"paid in full shows the values as they stood",
         {"500.00", "500.00", true, 12, "41.67"},
         {"countLabel=12", "countBox=12", "amountLabel=$41.67", "amountBox=$41.67",
          "lastLabel=$0.00", "ok=yes", "change"}},
        {"down above the price refuses OK",
         {"100.00", "150.00", true, 12, "8.34"},
         {"countLabel=12", "countBox=12", "amountLabel=$8.34", "amountBox=$8.34", "lastLabel=$0.00",
          "ok=no", "change"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBillOption option = c.terms.option();
        RecordingEditor editor;
        option.recalc(&editor);
        EXPECT_EQ(editor.log, c.expected);
    }
}

// Rewriting a box while someone types in it would wipe out a half-typed "-2". The third argument
// of recalc carries the text just changed: if it equals the box's text the box is left alone, if
// it differs the box gets 0, and without it the box is also left alone.
TEST_F(cBillOptionAmountsTest, ABoxThatCannotStandShowsNothingUnlessItIsBeingTyped)
{
    struct Case
    {
        const char* name;
        bool byCount;
        Text box;
        const char* boxText;
        std::optional<QString> changed;
        const char* expectedBox;
    };
    const Case cases[] = {
        {"count typed below one", true, Text::NumInstallmentsBox, "-2", QString("-2"), "-2"},
        {"count below one, price changed", true, Text::NumInstallmentsBox, "-2", QString("1100.00"),
         "0"},
        {"count below one, no control named", true, Text::NumInstallmentsBox, "-2", std::nullopt,
         "-2"},
        {"amount typed below nothing", false, Text::InstallmentValueBox, "-5", QString("-5"), "-5"},
        {"amount below nothing, price changed", false, Text::InstallmentValueBox, "-5",
         QString("1100.00"), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBillOption option;
        option.price = money("1100.00");
        option.bynuminstallments = c.byCount;
        // Only the value under test is below nothing; in the cases by amount the count is an
        // ordinary 3.
        option.installments = c.byCount ? -2 : 3;
        option.perinstallment = c.byCount ? Db::Currency() : money("-5.00");
        RecordingEditor editor;
        // Written straight into the map, since setText would add a log entry for something the
        // option did not do.
        editor.texts[c.box] = c.boxText;
        option.recalc(&editor, c.changed);
        EXPECT_EQ(editor.text(c.box), c.expectedBox);
    }
}

// A box's change event can call recalc again while the first call is still writing boxes. Without
// the guard, each nested call would write again and set off the next.
TEST_F(cBillOptionAmountsTest, CallsBackDuringARecalcAreIgnored)
{
    cBillOption option;
    option.price = money("90.00");
    option.installments = 3;
    RecordingEditor editor;
    int callbacks = 0;
    editor.onChange = [&] {
        ++callbacks;
        // A count of 9 would give 10.00 instead of 30.00, so a nested call that got through would
        // show in the result. The 3 is put back afterwards because the outer call is still
        // running.
        option.installments = 9; // what a box's change event would feed back
        option.recalc(&editor);
        option.installments = 3;
    };
    option.recalc(&editor);
    // One callback for each text written with a count given: two labels, the amount box and the
    // last payment. Nested calls that wrote anything would raise the number.
    EXPECT_EQ(callbacks, 4);
    EXPECT_EQ(editor.log.count(QStringLiteral("change")), 1);
    EXPECT_EQ(option.perinstallment, money("30.00"));

    // The guard is down again afterwards.
    editor.onChange = nullptr;
    // A guard left up would make this call do nothing and leave 30.00 standing; 90.00 / 2 = 45.00
    // shows that it ran.
    option.installments = 2;
    option.recalc(&editor);
    EXPECT_EQ(option.perinstallment, money("45.00"));
}

// With autorecalc off, even a call that has an editor and a changed text leaves both sides alone:
// no text, OK state or change signal is sent, and the amounts keep their starting values.
TEST_F(cBillOptionAmountsTest, DoesNothingWhileAutoRecalcIsOff)
{
    cBillOption option;
    option.price = money("100.00");
    option.installments = 3;
    option.autorecalc = false;
    RecordingEditor editor;
    option.recalc(&editor, QString("100.00"));
    EXPECT_TRUE(editor.log.isEmpty());
    EXPECT_EQ(option.perinstallment, Db::Currency());
    EXPECT_EQ(option.lastpayment, Db::Currency());
    EXPECT_EQ(option.installments, 3);
}
