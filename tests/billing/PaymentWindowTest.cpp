// The transaction window as it stands: the payer from a member's record with the credit at
// hand, the caption, the reuse key, and the totals worked out again as the amount is typed.
#include "billing/ui/frmPayment.h"
#include "core/ui/RoutinesOpeners.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "tests/support/SchemaTest.h"
#include "tests/support/TestValues.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using Db::Currency;

namespace {} // namespace

// Drives a real payment window over a test database holding one member, Jane Doe. credit() writes
// payment rows, so it has to run before setup_by_studentk() reads the payer, while addBill() puts
// rows straight into the grid after that call. The totals then follow from typed text or from
// recalc(), and are read back through pays() and the window's labels.
class PaymentWindowTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        db().execute(QStringLiteral("INSERT INTO [Members] (db, k, [membership number], "
                                    "[Given Names], Surname) VALUES ('HQ', 'HQ.m1', '1042', "
                                    "'Jane', 'Doe')"));
        window.show();
    }

    // Leaves paidIn less linked as credit: 220 paid in with 150 linked to an order gives 70. The
    // keys are fixed, so a second call in one test would write HQ.p1 again.
    void credit(const char* paidIn, const char* linked)
    {
        db().execute(QStringLiteral("INSERT INTO [payments] (db, k, [membership number], amount) "
                                    "VALUES ('HQ', 'HQ.p1', 'HQ.m1', ?)"),
                     {QVariant::fromValue(money(paidIn))});
        db().execute(QStringLiteral("INSERT INTO [payment link] (db, payment, [order], amount) "
                                    "VALUES ('HQ', 'HQ.p1', 'HQ.o1', ?)"),
                     {QVariant::fromValue(money(linked))});
    }

    void addBill(const char* price)
    {
        Grid& grid = window.bills();
        const int row = grid.addRow(QString());
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("Order"));
        grid.setValue(row, QStringLiteral("price"), QVariant::fromValue(money(price)));
        grid.setValue(row, QStringLiteral("paid"), QVariant::fromValue(Currency()));
        grid.setValue(row, QStringLiteral("locked"), false);
    }

    // A pay cell that holds no amount comes back as 0.00, so the lists compared have one text for
    // each bill in row order.
    QStringList pays()
    {
        QStringList texts;
        for (int row = 0; row < window.bills().rowCount(); ++row)
            texts << Currency::fromVariant(window.bills().value(row, QStringLiteral("pay")))
                         .value_or(Currency())
                         .toString(2);
        return texts;
    }

    // GoogleTest builds the fixture before it calls SetUp(), so the window's constructor runs when
    // Jane's row is not there yet.
    frmPayment window;
};

TEST_F(PaymentWindowTest, TheMemberIsThePayerWithTheCreditAtHand)
{
    credit("220", "150");
    window.setup_by_studentk(QStringLiteral("HQ.m1"));

    EXPECT_EQ(window.windowTitle(), "Transaction-Jane Doe (1042)");
    EXPECT_EQ(window.lblinitial()->text(), "$70.00");
    EXPECT_EQ(window.creditavailable, money("70"));
    EXPECT_TRUE(window.chkfor()->isChecked());
    EXPECT_EQ(window.reuseKey(), Routines::paymentReuseKey(QStringLiteral("HQ.m1"), {}));
}

TEST_F(PaymentWindowTest, AnUnknownMemberLeavesThePayerAsItWas)
{
    window.setup_by_studentk(QStringLiteral("HQ.m1"));
    // As a whole this text, quotes included, is no member's key; the payer set by the line before
    // has to survive the failed lookup.
    window.setup_by_studentk(QStringLiteral("HQ.nobody' OR '1'='1"));
    EXPECT_EQ(window.payerk, "HQ.m1");
    EXPECT_EQ(window.lblPayer()->text(), "Jane Doe (1042)");
}

TEST_F(PaymentWindowTest, TypingTheAmountReceivedFillsPayAndTheTotalsAtOnce)
{
    window.setup_by_studentk(QStringLiteral("HQ.m1"));
    addBill("60");
    addBill("50");

    // recalc() is not called here. QLineEdit raises textChanged but not textEdited for setText(),
    // so moving the handler to textEdited would leave the figures below stale. The 80.00 fills
    // bills in row order: 60.00, then 20.00 of the 50.00.
    window.txtpay()->setText(QStringLiteral("80"));
    EXPECT_EQ(pays(), (QStringList{"60.00", "20.00"}));
    EXPECT_EQ(window.lblalloc()->text(), "$80.00");
    EXPECT_EQ(window.lblowing()->text(), "$110.00");
    EXPECT_EQ(window.lbltotal()->text(), "$0.00");
    EXPECT_TRUE(window.okAllowed());

    // What is kept as credit is no longer there for the bills: 80.00 - 12.40 = 67.60, which is
    // 60.00 and 7.60.
    window.txtcredit()->setText(QStringLiteral("12.40"));
    EXPECT_EQ(window.txtcredit()->text(), "12.40"); // the cents stay
    EXPECT_EQ(pays(), (QStringList{"60.00", "7.60"}));
    window.txtpay()->setText(QStringLiteral("100"));
    EXPECT_EQ(window.lbltotal()->text(), "$0.00");
    // 100.00 - 200.00 is 100.00 short; a negative total shows in brackets and bold, and blocks OK.
    window.txtcredit()->setText(QStringLiteral("200"));
    EXPECT_EQ(window.lbltotal()->text(), "($100.00)");
    EXPECT_TRUE(window.lbltotal()->font().bold());
    EXPECT_FALSE(window.okAllowed());
}

TEST_F(PaymentWindowTest, CreditPaysTheBillsAndTheRestIsChange)
{
    credit("220", "150");
    window.setup_by_studentk(QStringLiteral("HQ.m1"));
    addBill("50");
    // Nothing is typed in this test, so the totals are asked for directly: credit of 70.00 pays
    // the 50.00 bill and 20.00 is left over, shown in blue.
    window.recalc();

    EXPECT_EQ(pays(), (QStringList{"50.00"}));
    EXPECT_EQ(window.lblowing()->text(), "$0.00");
    EXPECT_EQ(window.lbltotal()->text(), "$20.00");
    EXPECT_EQ(window.lbltotal()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}
