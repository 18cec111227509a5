// The transaction window saving: its rows and boxes read into the save, the rows given their
// keys and paid amounts after the commit, the item library, the member lists and the other
// transaction windows told; a save that fails keeps every row and amount for another try.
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
    // Told after the commit: the other window's credit, the item library, the member lists.
    EXPECT_EQ(other.lblinitial()->text(), "$0.00");
    EXPECT_EQ(library.rebuilds, 1);
    ASSERT_EQ(members.heard.size(), 1);
    EXPECT_TRUE(members.heard.front().contains("'HQ.m1'"));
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
    frmPayment other;
    other.show();
    other.setup_by_studentk(m_payer);
    ASSERT_EQ(other.lblinitial()->text(), "$5.00");
    FailingLibrary library;
    window.setup_by_studentk(m_payer);
    addBill(window, "HQ.fee", "11");
    window.txtpay()->setText(QStringLiteral("6"));

    ASSERT_TRUE(window.savetransaction());

    EXPECT_TRUE(window.closeok) << "closing must not offer the saved lines again";
    EXPECT_EQ(rows(), (QStringList{"saved 11.00 11.00 11.00"}));
    EXPECT_EQ(count(QStringLiteral("[order items]")), 1);
    EXPECT_FALSE(dialogs().wasAsked("Critical Error"));
    // The refreshes after the failing one still ran.
    EXPECT_EQ(other.lblinitial()->text(), "$0.00");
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

    // Read again after the save, the other window has nothing left to give back.
    EXPECT_EQ(other.change, Currency());
    dialogs().clear();
    EXPECT_FALSE(other.savetransaction());
    EXPECT_TRUE(dialogs().wasAsked("Transaction Changed"));
    EXPECT_EQ(count(QStringLiteral("payments where notes = 'Payout'")), 1);
    EXPECT_EQ(Billing::creditof(m_payer), Currency());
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

    // Told of the save, the other window holds the tax paid so far.
    const auto taxes = other.bills().value(0, kTaxes).value<std::shared_ptr<const Billing::cTax>>();
    ASSERT_TRUE(taxes);
    EXPECT_EQ(taxes->linepaid(), money("5.50"));
    ASSERT_TRUE(other.savetransaction());
    EXPECT_EQ(db().scalarNative(QStringLiteral("select taxdetail from [order items]")).toString(),
              "HQ.r1|HQ.gst|0.1|0|1|GST^");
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
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            QLatin1String("The item of the transaction \"Saved fee\" was deleted elsewhere since "
                          "it was shown here, so nothing was saved.")))
            << dialogs().messages().first().text.toStdString();
        // Nothing written, and no ledger line for the row that was not updated.
        EXPECT_EQ(everything(), before);
        // Read again, the list no longer holds the gone item.
        EXPECT_EQ(rows(), QStringList());
    }
}

// An 11.00 item shown in two transaction windows of one member, with 5.50 to pay on it in the
// first; the second cancels, pays or reprices it and saves. The first, told of the save, shows
// the item as stored now, and its save links no money to a cancelled item.
TEST_F(PaymentSaveWindowTest, AnItemCancelledPaidOrRepricedInAnotherWindowIsShownAsStored)
{
    const struct
    {
        const char* what;
        std::function<void(frmPayment&, const QString&)> change;
        QStringList shown;  // the first window's rows once told
        const char* linked; // paid on the item in the end
    } cases[] = {
        {"cancelled", [this](frmPayment& in, const QString& k) { cancelSaved(in, k); }, {}, "0"},
        {"paid",
         [this](frmPayment& in, const QString& k) {
             const int row = addSaved(in, k);
             in.bills().setValue(row, kPay, QVariant::fromValue(money("11")));
             in.txtpay()->setText(QStringLiteral("11"));
             in.recalc();
         },
         {"saved 11.00 11.00 0.00"},
         "11"},
        {"repriced",
         [this](frmPayment& in, const QString& k) {
             addSaved(in, k);
             auto* list = in.findChild<GridView*>(QStringLiteral("tlstBills"));
             ASSERT_NE(list, nullptr);
             typeIntoCell(*list, 0, kPrice, QStringLiteral("15"));
         },
         {"saved 15.00 0.00 5.50"},
         "5.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.bills().clear();
        window.txtpay()->clear();
        const QString k = sell("HQ.plain", "11", "0", "0").k;
        const qint64 ledger = lastLedgerId();
        const int row = addSaved(window, k);
        window.bills().setValue(row, kPay, QVariant::fromValue(money("5.50")));
        window.txtpay()->setText(QStringLiteral("5.50"));
        window.recalc();
        {
            frmPayment other;
            other.show();
            other.setup_by_studentk(m_payer);
            c.change(other, k);
            dialogs().answer(Dialogs::Ok);
            ASSERT_TRUE(other.savetransaction());
        }
        EXPECT_EQ(rows(), c.shown);
        dialogs().answer(Dialogs::Ok);
        ASSERT_TRUE(window.savetransaction());
        EXPECT_EQ(count(QStringLiteral("[payment link] l, [order items] i where i.k = l.[order] "
                                       "and i.cancelled is not null and l.refunded is null")),
                  0)
            << "no money stays with a cancelled item";
        EXPECT_EQ(postedSince(ledger), Currency()) << "the ledger sums to 0";
        EXPECT_EQ(postedSince(0), Currency());
        // What the item no longer takes is given back as change, not kept unasked.
        EXPECT_EQ(Billing::creditof(m_payer), Currency());
        EXPECT_EQ(Currency::fromVariant(
                      db().scalarNative(QStringLiteral("select total(amount) from [payment link] "
                                                       "where [order] = ? and refunded is null"),
                                        {k}))
                      .value_or(Currency()),
                  money(c.linked));
    }
}

#include "PaymentSaveWindowTest.moc"
