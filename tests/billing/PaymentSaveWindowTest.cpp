// The transaction window saving: its rows and boxes read into the save, the rows given their
// keys and paid amounts after the commit, the item library and the member lists told; a save
// that fails keeps every row and amount for another try, and one that meets an item changed in
// another window names it and shows what is stored.
#include "billing/PaymentTotals.h"
#include "billing/cTax.h"
#include "billing/ui/frmPayment.h"
#include "core/RecordingDialogs.h"
#include "core/ui/RefreshListeners.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/TransactionFixture.h"
#include "tests/support/TypedCellInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace BillCells;
using Db::Currency;

namespace {

// The item library and a member list, as the save tells them.
class ItemLibraryStandIn : public QWidget, public ItemTreeListener
{
    Q_OBJECT
    Q_INTERFACES(ItemTreeListener)
public:
    void updatehierarchy() override { ++rebuilds; }
    int rebuilds = 0;
};

// An item library whose rebuild fails.
class FailingLibrary : public QWidget, public ItemTreeListener
{
    Q_OBJECT
    Q_INTERFACES(ItemTreeListener)
public:
    void updatehierarchy() override { throw std::runtime_error("the tree could not be built"); }
};

class MemberListStandIn : public QWidget, public MemberListener
{
    Q_OBJECT
    Q_INTERFACES(MemberListener)
public:
    void updateMembers() override { heard << Members::studentUpdater().keylist(); }
    QStringList heard;
};

} // namespace

class PaymentSaveWindowTest : public TransactionFixture
{
protected:
    void SetUp() override
    {
        TransactionFixture::SetUp();
        db().execute(QStringLiteral("INSERT INTO [Members] (db, k, [membership number], "
                                    "[Given Names], Surname) VALUES ('HQ', 'HQ.m1', '1042', "
                                    "'Jane', 'Doe')"));
        window.show();
        window.setup_by_studentk(m_payer);
    }

    void addBill(frmPayment& to, const char* type, const char* price)
    {
        BillLine line;
        line.itemType = QString::fromLatin1(type);
        line.price = money(price);
        line.owing = line.price;
        line.memberKey = m_payer;
        line.newItem = true;
        auto tax = std::make_shared<Billing::cTax>();
        tax->setItemk(line.itemType);
        line.taxes = tax;
        to.add_order(line);
    }

    // A saved bill as the member's lists hand it over; its row.
    int addSaved(frmPayment& in, const QString& k)
    {
        const Billing::BillLine saved = savedLine(k);
        BillLine line;
        line.orderKey = k;
        line.itemType = saved.type;
        line.description = QStringLiteral("Saved fee");
        line.price = saved.price;
        line.owing = saved.owing;
        line.memberKey = m_payer;
        if (saved.supplied.isValid())
            line.supplyDate = saved.supplied;
        line.taxes = std::shared_ptr<const Billing::cTax>(saved.taxes->clone());
        in.add_order(line);
        return in.bills().rowCount() - 1;
    }

    void cancelSaved(frmPayment& in, const QString& k)
    {
        const int row = addSaved(in, k);
        in.bills().clearSelection();
        in.bills().setRowSelected(row, true);
        in.popupcommand(4);
        in.recalc();
    }

    QStringList rows() const
    {
        QStringList texts;
        const Grid& grid = window.bills();
        for (int row = 0; row < grid.rowCount(); ++row) {
            const auto amount = [&](const QString& key) {
                return Currency::fromVariant(grid.value(row, key)).value_or(Currency()).toString(2);
            };
            texts << QStringList{grid.text(row, kKey).isEmpty() ? "new" : "saved", amount(kPrice),
                                 amount(kPaid), amount(kPay)}
                         .join(QLatin1Char(' '));
        }
        return texts;
    }

    frmPayment window;
};

TEST_F(PaymentSaveWindowTest, SixtyTakenForTwoBillsOfTwentyFiveGivesTenBack)
{
    addPayment(QStringLiteral("HQ.earlier"), "5", day().addDays(-7));
    frmPayment other;
    other.show();
    other.setup_by_studentk(m_payer);
    ASSERT_EQ(other.lblinitial()->text(), "$5.00");
    ItemLibraryStandIn library;
    MemberListStandIn members;

    window.setup_by_studentk(m_payer);
    addBill(window, "HQ.fee", "25");
    addBill(window, "HQ.plain", "25");
    window.txtpay()->setText(QStringLiteral("55"));
    ASSERT_EQ(window.change, money("10"));
    dialogs().answer(Dialogs::Ok);

    ASSERT_TRUE(window.savetransaction());

    EXPECT_EQ(dialogs().messages().front().title, "Change Required");
    EXPECT_EQ(rows(), (QStringList{"saved 25.00 25.00 25.00", "saved 25.00 25.00 25.00"}));
    EXPECT_EQ(count(QStringLiteral("payments where amount = 55")), 1);
    EXPECT_EQ(count(QStringLiteral("payments where amount = -10 and notes = 'Payout'")), 1);
    EXPECT_EQ(Billing::creditof(m_payer), Currency());
    // Told after the commit: the item library, the member lists.
    EXPECT_EQ(library.rebuilds, 1);
    ASSERT_EQ(members.heard.size(), 1);
    EXPECT_TRUE(members.heard.front().contains("'HQ.m1'"));
    // The other window is not read again behind its user's back; its save meets the credit
    // spent here instead of paying it out as change.
    EXPECT_EQ(other.lblinitial()->text(), "$5.00");
    dialogs().clear();
    EXPECT_FALSE(other.savetransaction());
    ASSERT_TRUE(dialogs().wasAsked("Transaction Changed"));
    EXPECT_TRUE(dialogs().messages().back().text.contains("credit of this payer is now $0.00"));
    EXPECT_EQ(count(QStringLiteral("payments where notes = 'Payout'")), 1);
    EXPECT_EQ(other.lblinitial()->text(), "$0.00");
}

TEST_F(PaymentSaveWindowTest, EnterInChangeRequiredPaysTheChangeAndSaves)
{
    addBill(window, "HQ.plain", "25");
    window.txtpay()->setText(QStringLiteral("30"));

    // Nothing queued: the box is answered as Enter answers it.
    ASSERT_TRUE(window.savetransaction());

    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().front().title, "Change Required");
    EXPECT_EQ(Dialogs::defaultAnswer(dialogs().messages().front()), Dialogs::Ok);
    EXPECT_EQ(count(QStringLiteral("payments where amount = -5 and notes = 'Payout'")), 1);
    EXPECT_TRUE(window.closeok);
}

TEST_F(PaymentSaveWindowTest, AFailedSaveKeepsEveryRowForAnotherTry)
{
    addBill(window, "HQ.fee", "11");
    addBill(window, "HQ.gi", "20");
    window.txtpay()->setText(QStringLiteral("31"));
    const QStringList before = rows();
    ASSERT_EQ(before, (QStringList{"new 11.00 0.00 11.00", "new 20.00 0.00 20.00"}));

    db().failStatement(4);
    EXPECT_FALSE(window.savetransaction());
    db().clearFailure();

    EXPECT_TRUE(dialogs().wasAsked("Critical Error"));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(count(QStringLiteral("[order items]")), 0);
    EXPECT_EQ(count(QStringLiteral("payments")), 0);

    ASSERT_TRUE(window.savetransaction());
    EXPECT_EQ(rows(), (QStringList{"saved 11.00 11.00 11.00", "saved 20.00 20.00 20.00"}));
    EXPECT_EQ(count(QStringLiteral("[order items]")), 2);
}

TEST_F(PaymentSaveWindowTest, ARefusedSaveWritesNothingAndPointsAtTheBox)
{
    addBill(window, "HQ.fee", "11");
    window.txtpay()->setText(QStringLiteral("11"));
    window.txtcredit()->setText(QStringLiteral("-1"));

    EXPECT_FALSE(window.savetransaction());

    EXPECT_TRUE(dialogs().wasAsked("Invalid Retained Credit"));
    EXPECT_EQ(window.txtcredit()->selectedText(), window.txtcredit()->text());
    EXPECT_EQ(count(QStringLiteral("[order]")), 0);
}

TEST_F(PaymentSaveWindowTest, ANonMemberSaleNeedsEveryItemHandedOver)
{
    window.chkfor()->setChecked(false);
    addBill(window, "HQ.gi", "20");

    EXPECT_FALSE(window.checksupplied());
    EXPECT_TRUE(dialogs().wasAsked("Transaction Error"));
}

TEST_F(PaymentSaveWindowTest, ARefreshFailingAfterTheCommitStillCountsAsSaved)
{
    addPayment(QStringLiteral("HQ.earlier"), "5", day().addDays(-7));
    FailingLibrary library;
    MemberListStandIn members;
    window.setup_by_studentk(m_payer);
    addBill(window, "HQ.fee", "11");
    window.txtpay()->setText(QStringLiteral("6"));

    ASSERT_TRUE(window.savetransaction());

    EXPECT_TRUE(window.closeok) << "closing must not offer the saved lines again";
    EXPECT_EQ(rows(), (QStringList{"saved 11.00 11.00 11.00"}));
    EXPECT_EQ(count(QStringLiteral("[order items]")), 1);
    EXPECT_FALSE(dialogs().wasAsked("Critical Error"));
    // The refreshes after the failing one still ran.
    EXPECT_EQ(members.heard.size(), 1);
}

TEST_F(PaymentSaveWindowTest, TwoWindowsCancellingOneBillPayItOutOnce)
{
    const QString k = sell("HQ.fee", "11", "11", "11").k;
    frmPayment other;
    other.show();
    other.setup_by_studentk(m_payer);
    window.setup_by_studentk(m_payer);
    cancelSaved(window, k);
    cancelSaved(other, k);
    ASSERT_EQ(other.change, money("11"));
    ASSERT_EQ(window.change, money("11"));
    dialogs().answer(Dialogs::Ok);

    ASSERT_TRUE(window.savetransaction());

    dialogs().clear();
    EXPECT_FALSE(other.savetransaction());
    EXPECT_TRUE(dialogs().wasAsked("Transaction Changed"));
    EXPECT_EQ(count(QStringLiteral("payments where notes = 'Payout'")), 1);
    EXPECT_EQ(Billing::creditof(m_payer), Currency());
    // Read again, the other window has nothing left to give back.
    EXPECT_EQ(other.bills().rowCount(), 0);
    EXPECT_EQ(other.change, Currency());
}

TEST_F(PaymentSaveWindowTest, AWindowReadAgainPaysTheTaxFromWhatIsPaidNow)
{
    const QString k = sell("HQ.fee", "11", "0", "0").k;
    frmPayment other;
    other.show();
    other.setup_by_studentk(m_payer);
    window.setup_by_studentk(m_payer);
    for (frmPayment* each : {&window, &other}) {
        const int row = addSaved(*each, k);
        each->bills().setValue(row, kPay, QVariant::fromValue(money("5.50")));
        each->txtpay()->setText(QStringLiteral("5.50"));
        each->recalc();
    }
    ASSERT_TRUE(window.savetransaction());
    EXPECT_FALSE(other.savetransaction()) << "the item was part-paid since it was shown";

    // Read again, the other window holds the tax paid so far.
    const auto taxes = other.bills().value(0, kTaxes).value<std::shared_ptr<const Billing::cTax>>();
    ASSERT_TRUE(taxes);
    EXPECT_EQ(taxes->linepaid(), money("5.50"));
    ASSERT_TRUE(other.savetransaction());
    EXPECT_EQ(db().scalarNative(QStringLiteral("select taxdetail from [order items]")).toString(),
              "HQ.r1|HQ.gst|0.1|0|1|GST^");
}

// A save the write would refuse is refused before the till asks for the change, not after.
TEST_F(PaymentSaveWindowTest, AnItemChangedElsewhereIsRefusedBeforeTheChangeIsAskedFor)
{
    const QString k = sell("HQ.fee", "11", "0", "0").k;
    addSaved(window, k);
    window.txtpay()->setText(QStringLiteral("20"));
    ASSERT_GT(window.change, Currency());
    db().execNative(QStringLiteral("update [order items] set buy = 12 where k = ?"), {k});
    const QStringList before = everything();
    dialogs().clear();

    EXPECT_FALSE(window.savetransaction());

    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Transaction Changed"));
    EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String("repriced to $12.00")))
        << dialogs().messages().first().text.toStdString();
    EXPECT_EQ(everything(), before);
    // The line shows the price as stored now, and the next save asks for the change.
    EXPECT_EQ(window.bills().value(0, kPrice).value<Currency>(), money("12"));
    dialogs().clear();
    dialogs().answer(Dialogs::Ok);
    EXPECT_TRUE(window.savetransaction());
    EXPECT_EQ(dialogs().messages().value(0).title, QStringLiteral("Change Required"));
}

TEST_F(PaymentSaveWindowTest, AnItemDeletedElsewhereIsNeitherWrittenNorBookedAndLeavesTheList)
{
    const struct
    {
        const char* what;
        std::function<void(frmPayment&, const QString&)> change;
    } cases[] = {
        {"repriced",
         [this](frmPayment& in, const QString& k) {
             addSaved(in, k);
             auto* list = in.findChild<GridView*>(QStringLiteral("tlstBills"));
             ASSERT_NE(list, nullptr);
             typeIntoCell(*list, 0, kPrice, QStringLiteral("8"));
             ASSERT_TRUE(in.bills().value(0, kReprice).toBool());
         }},
        {"taken back", [this](frmPayment& in, const QString& k) { cancelSaved(in, k); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.bills().clear();
        const QString k = sell("HQ.fee", "11", "0", "0").k;
        c.change(window, k);
        db().execNative(QStringLiteral("delete from [order items] where k = ?"), {k});
        const QStringList before = everything();
        dialogs().clear();

        EXPECT_FALSE(window.savetransaction());

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Transaction Changed"));
        EXPECT_TRUE(dialogs().messages().first().text.contains(QLatin1String("Saved fee: deleted")))
            << dialogs().messages().first().text.toStdString();
        // Nothing written, and no ledger line for the row that was not updated.
        EXPECT_EQ(everything(), before);
        // Read again, the list no longer holds the gone item.
        EXPECT_EQ(rows(), QStringList());
    }
}

// Goods ticked to be handed over in two windows: the second save meets them handed over, names
// them, and shows their supply date in place of the tick; saved again, they leave stock once.
TEST_F(PaymentSaveWindowTest, GoodsHandedOverElsewhereAreNotHandedOverTwice)
{
    const QString k = sell("HQ.gi", "11", "0", "0", "0", false).k;
    const auto ticking = [this, &k](frmPayment& in) {
        const int row = addSaved(in, k);
        in.bills().clearSelection();
        in.bills().setRowSelected(row, true);
        in.popupcommand(1);
        ASSERT_EQ(in.supplyTick(row), std::optional<bool>(true));
    };
    ticking(window);
    {
        frmPayment other;
        other.show();
        other.setup_by_studentk(m_payer);
        other.bills().clear();
        ticking(other);
        ASSERT_TRUE(other.savetransaction());
    }
    const QStringList before = everything();
    dialogs().clear();

    EXPECT_FALSE(window.savetransaction());

    EXPECT_EQ(everything(), before);
    ASSERT_TRUE(dialogs().wasAsked("Transaction Changed"));
    EXPECT_TRUE(dialogs().messages().back().text.contains("Saved fee: handed over already"))
        << dialogs().messages().back().text.toStdString();
    ASSERT_EQ(window.bills().rowCount(), 1);
    EXPECT_EQ(window.supplyTick(0), std::nullopt);
    EXPECT_EQ(window.bills().value(0, kSupplied).toDate(), day());
    ASSERT_TRUE(window.savetransaction());
    EXPECT_EQ(count(QStringLiteral("ledger where description = 'Supplied Order'")), 2)
        << "one handing over, booked as its two sides";
}

// An 11.00 item, 2.00 of it paid, shown in two transaction windows of one member. The second
// window (or, for a deletion, another connection) changes the item and saves; then the first
// saves what was done to it there. The first is refused by the item's name, writes nothing and
// shows the item as stored with what was typed still in place; saved again, no money stays
// linked above a price or to a cancelled item, and the ledger, the member's credit and what the
// items still owe agree.
TEST_F(PaymentSaveWindowTest, EachChangeElsewhereMeetsEachChangeHere)
{
    const auto typed = [](frmPayment& in, int row, const QString& key, const char* text) {
        auto* list = in.findChild<GridView*>(QStringLiteral("tlstBills"));
        ASSERT_NE(list, nullptr);
        typeIntoCell(*list, row, key, QString::fromLatin1(text));
    };
    const auto paying = [&](const char* amount) {
        return [&typed, amount](frmPayment& in, int row) {
            typed(in, row, kPay, amount);
            in.txtpay()->setText(QString::fromLatin1(amount));
            in.recalc();
        };
    };
    const auto repricing = [&](const char* price) {
        return [&typed, price](frmPayment& in, int row) { typed(in, row, kPrice, price); };
    };
    const auto takingBack = [](frmPayment& in, int row) {
        in.bills().clearSelection();
        in.bills().setRowSelected(row, true);
        in.popupcommand(4);
        in.recalc();
    };
    // Items left owing by earlier cases stay out of both windows.
    const auto showingNoBills = [](frmPayment& in) {
        in.bills().clear();
        in.reverify();
    };
    using Change = std::function<void(frmPayment&, int)>;
    const struct
    {
        const char* what;
        Change change; // none: the item is deleted outright
        const char* told;
        bool leavesTheList;
    } elsewhere[] = {
        {"paid", paying("9"), "paid $11.00 in all", false},
        {"part-paid", paying("3"), "paid $5.00 in all", false},
        {"cancelled", takingBack, "cancelled", true},
        {"repriced up", repricing("15"), "repriced to $15.00", false},
        {"repriced down", repricing("8"), "repriced to $8.00", false},
        {"deleted", nullptr, "deleted", true},
    };
    // What the items still owe, by the file; an item deleted outright leaves its debt booked.
    Currency owedByDeleted;
    const auto owedByItems = [this, &owedByDeleted] {
        return Currency::fromVariant(
                   db().scalarNative(QStringLiteral(
                       "select total(i.buy) - (select total(l.amount) from [payment link] l "
                       "join [order items] j on j.k = l.[order] where l.refunded is null and "
                       "j.cancelled is null) from [order items] i where i.cancelled is null")))
                   .value_or(Currency()) +
               owedByDeleted;
    };
    const struct
    {
        const char* what;
        Change change;
        bool handedOver; // goods taken back; else a fee
        const char* mark;
    } here[] = {
        {"pay", paying("5"), false, ""},
        {"reprice", repricing("8"), false, ""},
        {"take back", takingBack, true, "Return"},
        {"cancel", takingBack, false, "Cancel"},
    };
    for (const auto& there : elsewhere) {
        for (const auto& mine : here) {
            SCOPED_TRACE(std::string(there.what) + " elsewhere, " + mine.what + " here");
            window.txtpay()->clear();
            showingNoBills(window);
            const QString k = mine.handedOver ? sell("HQ.gi", "11", "2", "2", "0", true).k
                                              : sell("HQ.plain", "11", "2", "2").k;
            const int row = addSaved(window, k);
            mine.change(window, row);
            ASSERT_EQ(window.bills().text(row, kSupplied), mine.mark);
            if (there.change) {
                frmPayment other;
                other.show();
                other.setup_by_studentk(m_payer);
                showingNoBills(other);
                there.change(other, addSaved(other, k));
                ASSERT_TRUE(other.savetransaction());
            } else {
                owedByDeleted += savedLine(k).owing;
                db().execNative(QStringLiteral("delete from [order items] where k = ?"), {k});
            }
            const QStringList before = everything();
            dialogs().clear();

            EXPECT_FALSE(window.savetransaction());

            EXPECT_EQ(everything(), before);
            const QList<Dialogs::Message> asked = dialogs().messages();
            const auto told =
                std::find_if(asked.cbegin(), asked.cend(), [](const Dialogs::Message& m) {
                    return m.title == "Transaction Changed";
                });
            ASSERT_NE(told, asked.cend());
            EXPECT_EQ(told->icon, Dialogs::Icon::Warning);
            EXPECT_TRUE(told->text.contains(QLatin1String("Saved fee: ") + there.told))
                << told->text.toStdString();
            ASSERT_EQ(window.bills().rowCount(), there.leavesTheList ? 0 : 1);
            if (!there.leavesTheList) {
                const Billing::BillLine stored = savedLine(k);
                EXPECT_EQ(BillCells::money(window.bills(), 0, kPaid), stored.paid);
                EXPECT_EQ(window.bills().text(0, kSupplied), mine.mark) << "kept as typed";
                EXPECT_EQ(window.bills().value(0, kReprice).toBool(),
                          std::string(mine.what) == "reprice")
                    << "kept as typed";
                ASSERT_TRUE(window.savetransaction());
            }

            EXPECT_EQ(postedSince(0), Currency()) << "the ledger sums to 0";
            EXPECT_EQ(count(QStringLiteral(
                          "(select i.k from [order items] i join [payment link] l on l.[order] = "
                          "i.k where l.refunded is null group by i.k having (i.cancelled is "
                          "null and total(l.amount) > i.buy) or (i.cancelled is not null and "
                          "total(l.amount) > 0))")),
                      0)
                << "no money is linked above a price or to a cancelled item";
            EXPECT_EQ(balance(sys(9)), -Billing::creditof(m_payer))
                << "the member's funds are the member's credit";
            EXPECT_EQ(balance(sys(1)) + balance(sys(10)), owedByItems())
                << "what members owe is what the items owe";
        }
    }
}

#include "PaymentSaveWindowTest.moc"
