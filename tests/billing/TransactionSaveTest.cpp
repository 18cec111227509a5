// Saving a transaction: the payer's money spent newest first, the checks that stop a save
// before anything is written, returns recorded once per save, and a save that fails at any
// statement leaving the database, the user and the lines as they were.
#include "billing/TransactionSave.h"

#include "billing/PaymentTotals.h"
#include "core/RecordingDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/billing/TransactionFixture.h"

using Billing::BillLine;
using Billing::SaveCheck;
using Db::Currency;

// Adds a readable view of the payment links to the fixture, so that expected results can be
// written as short texts such as "B 1 15.00": payment B gave 15.00 to the first line.
class TransactionSaveTest : public TransactionFixture
{
protected:
    // The links of this payer's payments, named: earlier payments by their names, the money
    // received in this save "new", the lines by their place.
    QStringList namedLinks(const std::vector<BillLine>& lines, const QMap<QString, QString>& names)
    {
        QStringList named;
        // Limited to the payer in m_payer, since the cases of a test share one database; id order
        // gives the order in which the money was spent.
        const auto rs = db().openRecordset(
            QStringLiteral("select l.payment, l.[order], l.amount from [payment link] l inner join "
                           "payments p on p.k = l.payment where p.[membership number]=? "
                           "order by l.id"),
            {m_payer});
        for (; !rs->eof(); rs->moveNext()) {
            const QString payment = rs->text(QStringLiteral("payment"));
            const QString item = rs->text(QStringLiteral("order"));
            // Stays empty if the item is not among the lines, so a link to a foreign item fails
            // the comparison instead of passing unnoticed.
            QString line;
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lines[i].k == item)
                    line = QString::number(i + 1);
            // Any payment not listed in names counts as "new", so every earlier payment must be
            // entered there before the links are read.
            named << names.value(payment, QStringLiteral("new")) + QLatin1Char(' ') + line +
                         QLatin1Char(' ') + rs->currencyValue(QStringLiteral("amount")).toString(2);
        }
        return named;
    }
};

TEST_F(TransactionSaveTest, SpendsThePayersNewestMoneyFirst)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> earlier; // key, amount
        const char* received;
        const char* retained;
        std::vector<const char*> pays;
        QStringList links;
        QStringList payments; // amount and notes of the rows this save wrote
    };
    // Received plus earlier money must cover the pays and the retained credit, or the save is
    // refused. Expected payments end in a space when the row has no notes, as in "50.00 ".
    const Case cases[] = {
        {"older A 20, newer B 15, nothing received",
         {{"A", "20"}, {"B", "15"}},
         "0",
         "0",
         {"25", "10"},
         {"B 1 15.00", "A 1 10.00", "A 2 10.00"},
         {}},
        {"50 received, an older 5 left",
         {{"old", "5"}},
         "50",
         "5",
         {"30", "20"},
         {"new 1 30.00", "new 2 20.00"},
         {"50.00 "}},
        {"60 received, 10 change",
         {},
         "60",
         "0",
         {"25", "25"},
         {"new 1 25.00", "new 2 25.00"},
         {"60.00 ", "-10.00 Payout"}},
        {"twelve older payments of 2, more than one read of them",
         {{"A", "2"},
          {"B", "2"},
          {"C", "2"},
          {"D", "2"},
          {"E", "2"},
          {"F", "2"},
          {"G", "2"},
          {"H", "2"},
          {"I", "2"},
          {"J", "2"},
          {"K", "2"},
          {"L", "2"}},
         "0",
         "3",
         {"21"},
         {"L 1 2.00", "K 1 2.00", "J 1 2.00", "I 1 2.00", "H 1 2.00", "G 1 2.00", "F 1 2.00",
          "E 1 2.00", "D 1 2.00", "C 1 2.00", "B 1 1.00"},
         {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_payer = QStringLiteral("HQ.payer%1").arg(++number);
        QMap<QString, QString> names;
        // Stamps rise by a month in list order, so the last payment named is the newest. Two
        // earlier payments stay before day(); a longer list reaches it and runs past it, as the
        // twelve do in a case that receives nothing.
        QDate stamp = day().addMonths(-2);
        for (const auto& [name, amount] : c.earlier) {
            // The payer's key goes in front because the cases reuse names such as A and B, and the
            // rows of earlier cases are still in the table.
            const QString key = m_payer + QLatin1Char('.') + QString::fromLatin1(name);
            names.insert(key, QString::fromLatin1(name));
            addPayment(key, amount, stamp);
            stamp = stamp.addMonths(1);
        }
        // Read after the earlier payments are in and before the save, as the starting point for
        // the credit check below. With 50.00 received on top of 5.00 and 50.00 allocated, it must
        // end at 5.00 again.
        const Currency creditBefore = Billing::creditof(m_payer);
        std::vector<BillLine> lines;
        for (const char* pay : c.pays)
            lines.push_back(newLine("HQ.plain", pay, pay));
        const auto money = moneyFor(lines, c.received, c.retained);

        ASSERT_TRUE(save(money, lines).saved);

        EXPECT_EQ(namedLinks(lines, names), c.links);
        QStringList written;
        const auto rs = db().openRecordset(
            QStringLiteral("select k, amount, notes from payments where [membership number]=? "
                           "order by id"),
            {m_payer});
        // Rows whose key is not an earlier payment's were written by this save: the money received
        // and, if there was change, a negative payout.
        for (; !rs->eof(); rs->moveNext())
            if (!names.contains(rs->text(QStringLiteral("k"))))
                written << rs->currencyValue(QStringLiteral("amount")).toString(2) +
                               QLatin1Char(' ') + rs->textOr(QStringLiteral("notes"), {});
        EXPECT_EQ(written, c.payments);
        // Money taken in and given back leaves the payer's credit where the bills put it.
        EXPECT_EQ(Billing::creditof(m_payer),
                  creditBefore + money.received - money.change - money.allocated);
        // Covers the ledger of the cases so far, so a save that posts one side only fails here at
        // once.
        EXPECT_EQ(postedTotal(), Currency());
    }
}

// Each refused case must show exactly one message with its own title, write nothing and leave the
// line without a key. The first case is the counterpart that passes, to show that the funds check
// compares whole cents.
TEST_F(TransactionSaveTest, ChecksStopTheSaveBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        const char* received;
        const char* retained;
        const char* pay;
        bool forMember;
        std::optional<bool> supplyTick;
        SaveCheck check;
        QString title;
    };
    // The payer has 10.00 at hand; the line costs 10.00.
    const Case cases[] = {
        {"10.004 against 10.00 rounds to the same cents",
         "0",
         "0.004",
         "10",
         true,
         {},
         SaveCheck::Passed,
         {}},
        {"10.01 against 10.00",
         "0",
         "0.01",
         "10",
         true,
         {},
         SaveCheck::NotEnoughFunds,
         "Not enough funds"},
        {"a negative payment",
         "-5",
         "0",
         "0",
         true,
         {},
         SaveCheck::InvalidPayment,
         "Invalid Payment"},
        {"a negative retained credit",
         "0",
         "-1",
         "0",
         true,
         {},
         SaveCheck::InvalidRetainedCredit,
         "Invalid Retained Credit"},
        {"no listed member and an item not handed over", "10", "0", "10", false, false,
         SaveCheck::UnsuppliedItems, "Transaction Error"},
        {"change declined",
         "20",
         "0",
         "10",
         true,
         {},
         SaveCheck::ChangeDeclined,
         "Change Required"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        m_payer = QStringLiteral("HQ.payer%1").arg(++number);
        // This is the 10.00 at hand, renewed for a new payer in each case, so an earlier case that
        // spent its money has no effect on the next.
        addPayment(m_payer + QStringLiteral(".A"), "10", day().addDays(-7));
        std::vector<BillLine> lines;
        lines.push_back(newLine("HQ.gi", "10", c.pay, c.supplyTick));
        auto money = moneyFor(lines, c.received, c.retained, c.forMember);
        // Taken after the payment is added, so that only the save can cause a difference.
        const QStringList before = everything();

        // The change here is 20 + 10 - 10 = 20.00, and Cancel turns it down.
        if (c.check == SaveCheck::ChangeDeclined)
            dialogs().answer(Dialogs::Cancel);
        // Called directly because the fixture's save() would queue OK and so accept the change
        // that one case declines.
        const Billing::SaveResult result = Billing::savetransaction(money, lines);

        EXPECT_EQ(result.check, c.check);
        EXPECT_EQ(result.saved, c.check == SaveCheck::Passed);
        if (c.check == SaveCheck::Passed) {
            // Filtering by the line's new key picks its links from those of all payers; the single
            // payment of 10.00 makes exactly one.
            EXPECT_EQ(links().filter(lines.front().k).size(), 1);
            EXPECT_TRUE(dialogs().messages().isEmpty());
        } else {
            EXPECT_EQ(everything(), before);
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().front().title, c.title);
            // A key on a refused line would make it look like an item already stored.
            EXPECT_TRUE(lines.front().k.isEmpty());
        }
    }
}

// 60.00 received for a line of 50.00 leaves 10.00. The answer is queued by hand and the save
// called directly, so that the question itself can be examined.
TEST_F(TransactionSaveTest, ChangeRequiredIsAskedWithTheAmount)
{
    std::vector<BillLine> lines;
    lines.push_back(newLine("HQ.plain", "50", "50"));
    const auto money = moneyFor(lines, "60");
    dialogs().answer(Dialogs::Ok);

    ASSERT_TRUE(Billing::savetransaction(money, lines).saved);

    ASSERT_EQ(dialogs().messages().size(), 1);
    // A reference into the recorded messages; clearing the dialogs before the last check would
    // leave it dangling.
    const Dialogs::Message& asked = dialogs().messages().front();
    EXPECT_EQ(asked.title, "Change Required");
    EXPECT_TRUE(asked.text.endsWith(" change required."));
    EXPECT_TRUE(asked.text.contains("10.00"));
    EXPECT_EQ(asked.defaultButton, Dialogs::Ok) << "Enter pays the change";
}

// The two items come from separate sales, were handed over and never paid. Returned in one save,
// they share one closed order with an item row for each, and no money changes hands.
TEST_F(TransactionSaveTest, TwoReturnsMakeOneReturnOrder)
{
    std::vector<BillLine> lines;
    for (int i = 0; i < 2; ++i)
        lines.push_back(
            takenBack(sell("HQ.gi", "11", "0", "0", "0", true), BillLine::Mark::Return));
    // Both sales are booked by now, so the sum at the end covers the rows of the return alone.
    const qint64 afterSale = lastLedgerId();
    ASSERT_TRUE(save(moneyFor(lines, "0"), lines).saved);

    const auto order = db().openRecordset(QStringLiteral("select * from [purch order]"));
    ASSERT_EQ(order->recordCount(), 1);
    EXPECT_EQ(order->text(QStringLiteral("ordered from")), "Return");
    EXPECT_TRUE(order->boolValue(QStringLiteral("closed")));
    // For a return this column holds the key of the first returned order item, not that of a
    // member.
    EXPECT_EQ(order->text(QStringLiteral("membership number")), lines.front().k);
    const auto items = db().openRecordset(
        QStringLiteral("select * from [PO - Items] where [order]=?"), {order->text("k")});
    EXPECT_EQ(items->recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("[order items] where cancelled is not null")), 2);
    // Both units come back into stock at 4.00 each, and the stock accounts are where they were.
    EXPECT_EQ(
        postedRows().filter("Cancelled/Returned Goods"),
        (QStringList{"#4 -8.00 Cancelled/Returned Goods", "#2 8.00 Cancelled/Returned Goods"}));
    EXPECT_EQ(balance(sys(2)), Currency());
    EXPECT_EQ(balance(sys(4)), Currency());
    EXPECT_EQ(postedSince(afterSale), Currency());
}

// The unticked box means the stock item was sold but is still on the shelf. Marked Return, it must
// be treated as cancelled: a return order would bring back a unit that never left.
TEST_F(TransactionSaveTest, GoodsNeverHandedOverComeBackOnlyAsACancellation)
{
    std::vector<BillLine> lines;
    lines.push_back(takenBack(sell("HQ.gi", "11", "0", "0", "0", false), BillLine::Mark::Return));

    ASSERT_TRUE(save(moneyFor(lines, "0"), lines).saved);

    EXPECT_EQ(count(QStringLiteral("[purch order]")), 0);
    EXPECT_EQ(count(QStringLiteral("[PO - Items]")), 0);
    EXPECT_EQ(count(QStringLiteral("[order items] where cancelled is not null")), 1);
    // The sale is undone and no stock is moved, so each of these accounts ends where it began, at
    // 0.
    for (int n : {1, 2, 3, 4})
        EXPECT_EQ(balance(sys(n)), Currency()) << n;
}

// Lets the first statement fail, then the second and so on, repeating the same save until it gets
// through. This works only because each failed attempt restores the database and the lines;
// otherwise the next round would start from different data.
TEST_F(TransactionSaveTest, AFailureAtAnyStatementLeavesEverythingAsItWas)
{
    // A sale already paid, to be returned and refunded, beside new bills paid from an
    // earlier payment and new money with change.
    std::vector<BillLine> lines;
    // Built to make the save touch as many tables as it can: a paid stock item returned, a taxed
    // line, and an untaxed one handed over now.
    lines.push_back(takenBack(sell("HQ.gi", "11", "11", "11", "0", true), BillLine::Mark::Return));
    addPayment(QStringLiteral("HQ.A"), "5", day().addDays(-3));
    lines.push_back(newLine("HQ.fee", "22", "22"));
    lines.push_back(newLine("HQ.plain", "7.50", "7.50", true));
    // The Pay total is -11 + 22 + 7.50 = 18.50, so 20 received and 5 credit leave 6.50 change,
    // enough to bring a payout into the save.
    const auto money = moneyFor(lines, "20");
    ASSERT_GT(money.change, Currency());
    const QStringList lineState = describe(lines);
    const QStringList before = everything();

    int failures = 0;
    // There is no upper bound in the loop itself: it ends once n is beyond the last statement of
    // the save, so that no failure is triggered and the save succeeds.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        dialogs().clear();
        db().failStatement(n);
        const Billing::SaveResult result = save(money, lines);
        // Must come before the checks, since everything() runs statements of its own that could
        // otherwise be the ones to fail.
        db().clearFailure();
        if (result.saved)
            break;
        ++failures;
        // These are ASSERTs because a further round on altered data would prove nothing.
        ASSERT_EQ(everything(), before);
        // A transaction left open would take in the statements of the next round.
        ASSERT_FALSE(db().inTransaction());
        ASSERT_EQ(describe(lines), lineState);
        ASSERT_TRUE(dialogs().wasAsked("Critical Error"));
        // Stops the test if the save keeps failing for another reason, which would otherwise loop
        // for ever.
        ASSERT_LT(n, 500);
    }
    // Guards against a loop that proves nothing: if failures were not triggered, the first save
    // would succeed and the count would stay 0.
    EXPECT_GT(failures, 20);

    // The save that went through wrote the transaction once.
    EXPECT_EQ(count(QStringLiteral("[order]")), 2);
    EXPECT_EQ(count(QStringLiteral("payments where amount = 20")), 1);
    EXPECT_EQ(count(QStringLiteral("payments where notes = 'Payout'")), 1);
    EXPECT_EQ(count(QStringLiteral("[purch order]")), 1);
    EXPECT_EQ(postedTotal(), Currency());
    // Works out to 5 + 20 - 6.50 - 18.50 = 0, so the earlier payment is used up as well.
    EXPECT_EQ(Billing::creditof(m_payer),
              money.creditavailable + money.received - money.change - money.allocated);
}

// The name is stored in the tax detail and in ledger texts, so an apostrophe would break any
// statement that put it between quotes unescaped.
TEST_F(TransactionSaveTest, AnApostropheInATaxNameSaves)
{
    // Renamed before the line is built, so that the line's taxes can only see the new name.
    db().execute(QStringLiteral("update taxrate set name=? where k='HQ.r1'"),
                 {QStringLiteral("Goods 'n' Services")});
    std::vector<BillLine> lines;
    lines.push_back(newLine("HQ.fee", "11", "11"));

    ASSERT_TRUE(save(moneyFor(lines, "11"), lines).saved);

    EXPECT_EQ(db().scalarNative(QStringLiteral("select taxdetail from [order items]")).toString(),
              "HQ.r1|HQ.gst|0.1|0|1|Goods 'n' Services^");
    // The full name must be found in four ledger rows, neither cut at the apostrophe nor with it
    // doubled.
    EXPECT_EQ(postedRows().filter("Goods 'n' Services").size(), 4);
}

// Checks what a save copies from the transaction's money and the current user to the order and its
// item. Pay is 0, so the order has to be written without any payment.
TEST_F(TransactionSaveTest, ANewOrderCarriesThePayerTheDateAndTheWindowsKey)
{
    std::vector<BillLine> lines;
    lines.push_back(newLine("HQ.plain", "10", "0"));
    auto money = moneyFor(lines, "0");
    // moneyFor does not set this key, so it is added by hand; it has to reach the locationk of the
    // item unchanged.
    money.fixedpayerk = QStringLiteral("HQ.grading7");

    ASSERT_TRUE(save(money, lines).saved);

    // The database holds a single item here, so the first row of the join is the one just saved.
    const auto item = db().openRecordset(QStringLiteral(
        "select i.*, o.[membership number] as payer, o.[order date] as day, o.[ordered from] "
        "as staff from [order items] i inner join [order] o on o.k = i.[order]"));
    EXPECT_EQ(item->text(QStringLiteral("k")), lines.front().k);
    EXPECT_EQ(item->text(QStringLiteral("payer")), m_payer);
    EXPECT_EQ(item->dateValue(QStringLiteral("day")).date(), day());
    EXPECT_EQ(item->text(QStringLiteral("staff")), "HQ.staff");
    EXPECT_EQ(item->text(QStringLiteral("locationk")), "HQ.grading7");
    EXPECT_EQ(item->text(QStringLiteral("suppliercode")), "grading");
}
