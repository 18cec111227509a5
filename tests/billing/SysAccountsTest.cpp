// The system accounts: found once each at start-up, the user told which one is wrong, and no
// money booked to a slot that no account holds.
#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "billing/cTax.h"
#include "billing/ui/BillingWindows.h"
#include "core/ui/StartupHooks.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "tests/billing/LedgerTest.h"

#include <functional>

class SysAccountsTest : public LedgerTest
{
protected:
    void TearDown() override
    {
        // The hooks that Billing::registerWindows() fills outlive the fixture, so they are emptied
        // for the next test.
        StartupHooks::reset();
        LedgerTest::TearDown();
    }
};

// Each case spoils the accounts inside a transaction, loads them and rolls back. The slots are
// read only after the rollback, so what is checked is what the load kept in memory, not the table.
TEST_F(SysAccountsTest, EachNumberFromZeroToTenMustBeClaimedByExactlyOneAccount)
{
    struct Case
    {
        const char* name;
        QStringList statements;
        QStringList problems;
        // A slot claimed twice counts as empty as well: neither claimant is picked.
        int emptySlot; // -1: every slot holds its account
    };
    // An unfinished statement: a case adds the name, the number and the closing bracket.
    const QString addAccount =
        QStringLiteral("insert into accounts (db, k, name, system) values ('HQ', 'HQ.x', ");
    // The index accounts_system has to go before a second row with number 3 fits in; the rollback
    // brings it back along with the rows.
    const Case cases[] = {
        {"the delivered accounts", {}, {}, -1},
        {"a missing slot",
         {"update accounts set system=null where system=5"},
         {"No account is marked as system account 5 (owed to suppliers)."},
         5},
        {"a number claimed twice",
         {"drop index accounts_system", addAccount + "'Sales Two', 3)"},
         {"System account 3 (sales) is claimed by more than one account: \"Sales\", \"Sales "
          "Two\"."},
         3},
        {"a number 11",
         {addAccount + "'Petty Cash', 11)"},
         {"The account \"Petty Cash\" is marked as system account 11, but system accounts are "
          "numbered 0 to 10."},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().beginTrans();
        for (const QString& sql : c.statements)
            db().execNative(sql);
        EXPECT_EQ(Financials::loadsysaccounts(), c.problems);
        db().rollbackTrans();

        // Filled slots alone would not show one account sitting in two of them. The set counts
        // different keys, one fewer when a slot is empty.
        QSet<QString> distinct;
        for (int n = 0; n < Financials::kSysAccountCount; ++n) {
            EXPECT_EQ(sys(n).isEmpty(), n == c.emptySlot) << "slot " << n;
            if (!sys(n).isEmpty())
                distinct.insert(sys(n));
        }
        EXPECT_EQ(distinct.size(), Financials::kSysAccountCount - (c.emptySlot >= 0 ? 1 : 0));
    }
}

TEST_F(SysAccountsTest, StartUpTellsTheUserWhichAccountIsWrong)
{
    Billing::registerWindows();
    ASSERT_TRUE(StartupHooks::hooks().loadsysaccounts);
    StartupHooks::hooks().loadsysaccounts();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "nothing to say when all is well";

    // Two slots are emptied at once to show that both problems of one load come in a single
    // message.
    db().execNative(QStringLiteral("update accounts set system=null where system in (1, 9)"));
    StartupHooks::hooks().loadsysaccounts();
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message shown = dialogs().messages().first();
    EXPECT_EQ(shown.title, QStringLiteral("System Accounts"));
    EXPECT_TRUE(shown.text.contains("system account 1 (sales owed by members)"))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains("system account 9 (member funds not yet applied)"))
        << shown.text.toStdString();
}

TEST_F(SysAccountsTest, BookingToASlotNoAccountHoldsIsRefusedAndAddsNothing)
{
    const QString gst = QStringLiteral("HQ.1|HQ.gst|0.1|0|0|GST^");
    struct Case
    {
        const char* name;
        int slot;
        // The wording that must follow the slot's number in the error, as in "system account 3
        // (sales)".
        const char* role;
        std::function<void(Billing::cLedgerBlock&, Billing::cTax&)> book;
    };
    const Case cases[] = {
        {"a sale without a sales account", 3, "sales",
         [](Billing::cLedgerBlock& block, Billing::cTax& tax) {
             block.newOrdrItem(money("11"), &tax, fixedNow(), QStringLiteral("Member Order"));
         }},
        {"a sale's tax without the unpaid tax account", 10, "tax charged and not yet paid",
         [](Billing::cLedgerBlock& block, Billing::cTax& tax) {
             block.newOrdrItem(money("11"), &tax, fixedNow(), QStringLiteral("Member Order"));
         }},
        {"a payment without the members' funds account", 9, "member funds not yet applied",
         [](Billing::cLedgerBlock& block, Billing::cTax& tax) {
             tax.alterPaymentTotal(money("5.50"), block, fixedNow());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().beginTrans();
        // The load sees the account without its number, and the rollback then restores only the
        // table. The slot stays empty in memory, which is the state the booking meets.
        db().execNative(QStringLiteral("update accounts set system=null where system=?"), {c.slot});
        Financials::loadsysaccounts();
        db().rollbackTrans();

        // A line booked beforehand shows that a refusal neither adds to the block nor empties it:
        // 1.00 from A to B must remain its only entry.
        Billing::cLedgerBlock block;
        block.addLedger(QStringLiteral("A"), QStringLiteral("B"), money("1"), fixedNow(),
                        QStringLiteral("before"));
        Billing::cTax tax;
        tax.oldorder(gst, money("11"), money("11"));
        try {
            c.book(block, tax);
            ADD_FAILURE() << "booked without the account";
        } catch (const talvora::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("system account %1 (%2)")
                                                 .arg(c.slot)
                                                 .arg(QString::fromLatin1(c.role))))
                << e.message().toStdString();
        }
        EXPECT_EQ(linesOf(block), QStringList({"A -1.00 before", "B +1.00 before"}));
        // The tax keeps its paid share of 0 too, so a refused payment of 5.50 has not been counted
        // as paid.
        EXPECT_EQ(tax.taxString(), gst);
        EXPECT_EQ(tax.linepaid(), Db::Currency());
    }
}
