// Paying a supplier on the purchase order window: new payment rows from the menu and from a
// ledger window's Transfer button, typed amounts and the owing, the rule that holds Save back,
// saving and cancelling payments with their postings, and the payer's own money left alone.
#include "billing/Financials.h"
#include "billing/PaymentTotals.h"
#include "billing/ui/EditorControls.h"
#include "core/DataLinks.h"
#include "core/RecordingDialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/AccountWindows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "members/ui/frmStudents.h"
#include "menus/ui/menusCommands.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "tests/stock/StockSchool.h"
#include "tests/support/TypedCellInput.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A ledger account window showing one account, with its Transfer button.
class TransferringAccountWindow : public QWidget, public AccountWindow
{
    Q_OBJECT
    Q_INTERFACES(AccountWindow)
public:
    // The button and the list are children of the same window, so a handler has to look at the
    // dragged object itself to tell a transfer from a drag of ledger rows.
    explicit TransferringAccountWindow(QString account) : m_account(std::move(account))
    {
        WindowKinds::mark(this, AccountKind);
        transfer = new QToolButton(this);
        transfer->setObjectName(QStringLiteral("cmdtransfer"));
        list = new GridView(this);
    }
    // The account that a payment started by the Transfer button is expected to be paid from.
    QString selectedAccountKey() const override { return m_account; }
    QToolButton* transfer = nullptr;
    GridView* list = nullptr;

private:
    QString m_account;
};

// Positions of the cells in the payments list, used both to read what is shown and to type into
// it. Counting starts at 1, as the tests do not look at column 0.
enum PaymentColumn
{
    kDate = 1,
    kPaidBy,
    kPayment,
    kAccount
};

} // namespace

class PurchaseOrderPaymentsTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        // New payments are dated from this clock. The day has to agree with today() below, which
        // spells it out as shown.
        Clock::setFixed(QDateTime(QDate(2024, 11, 20), QTime(9, 0)));
        DataLinks::reloadlists();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        db().execNative("insert into accounts (db, k, name, acctype) values "
                        "('HQ', 'HQ.bank', 'Bank', 4), ('HQ', 'HQ.sales2', 'Other Sales', 5)");
        // The test did not choose this account's key, so it is read by the account's name.
        cash = db().scalarNative("select k from accounts where name = 'Cash Register'").toString();
        member(QStringLiteral("HQ.ann"), QStringLiteral("Ann"), QStringLiteral("Ito"));
        // A payment started from the menu is expected to name the current user as its payer, hence
        // "Ann Ito" in the lists below.
        Routines::setUser(QStringLiteral("HQ.ann"));
        db().execNative("insert into [External Suppliers] (db, k, name, active) values "
                        "('HQ', 'HQ.s1', 'Budo Supply', 1)");
        item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .buy = 4.0});
    }
    void TearDown() override
    {
        // The drag source may point into a window, so it is cleared while the windows still exist.
        // The fixed clock is let go after they are closed.
        DragSource::clear();
        window.reset();
        closeOpenWindows();
        Clock::clearFixed();
        StockSchool::TearDown();
    }

    // A sent order of 10 belts at $4.00 with $5.00 shipping: $45.00 in all.
    frmPurchaseOrder& openSent(bool closed = false)
    {
        // The shipping of 5 is part of what is owed: 10 x 4.00 + 5.00 = 45.00. The keys are fixed,
        // so a loop must delete the former order and line before calling this again.
        db().execNative("insert into [purch order] (db, k, PO, [ordered from], [order date], "
                        "closed, locationk, shipping) values ('HQ', 'HQ.o1', 'P1', 'HQ.s1', "
                        "45600, ?, (select k from [stock locations]), 5)",
                        {closed});
        db().execNative("insert into [PO - Items] (db, k, [order], [item type], description, "
                        "[count], buy) values ('HQ', 'HQ.l1', 'HQ.o1', 'HQ.belt', 'Belt', 10, 4)");
        return reopen();
    }
    frmPurchaseOrder& reopen()
    {
        // Loads the order afresh from the database, so what it shows afterwards is what was stored
        // and not what an earlier window still held.
        window = std::make_unique<frmPurchaseOrder>();
        window->set_PO(QStringLiteral("HQ.o1"), {});
        return *window;
    }
    // A stored payment of the order by a payer, from an account (Null: none).
    void paid(const QString& key, const QString& payer, double amount, const QVariant& account)
    {
        // Day 45610 is shown as 11/14/2024. This adds a payment and its link but no ledger
        // postings, and it may be called before the order exists.
        db().execNative("insert into payments (db, k, [membership number], amount, stamp, "
                        "accountk) values ('HQ', ?, ?, ?, 45610, ?)",
                        {key, payer, amount, account});
        db().execNative("insert into [payment link] (db, k, payment, [order], amount) values "
                        "('HQ', ?, ?, 'HQ.o1', ?)",
                        {key + QStringLiteral(".l"), key, amount});
    }

    // The payments as the list shows them: "Date|Paid By|Payment|Account".
    QStringList shownPayments() const
    {
        // Refreshed first so that the model is up to date. Reading the model gives the formatted
        // texts and leaves out hidden rows, so a payment marked for deletion is missing here while
        // it is still in the grid.
        const GridView* view = window->tlstpayments();
        view->grid().refresh();
        const QAbstractItemModel& model = *view->model();
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c : {kDate, kPaidBy, kPayment, kAccount})
                cells << model.index(r, c).data(Qt::DisplayRole).toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    // Writes the value as if an editor had just closed, without opening one. The lock on saved
    // payments is therefore tested through editCell, and real typing through typeIntoCell.
    void type(int row, int column, const QVariant& value)
    {
        Grid& grid = window->payments();
        grid.editorWrote(grid.nodeAt(row), column, value, false);
    }
    // Finds the command by its key, so the tests do not depend on its place in the menu.
    // "delpayment" works on the selected row, which the caller must select first.
    void choose(const char* key)
    {
        PopupMenu& menu = window->paymentMenu();
        menus::doPaymentMenu(menu.indexOfKey(QString::fromLatin1(key)), menu, &window->payments(),
                             window.get());
    }
    // The day the clock is set to, as the tests' locale writes short dates.
    static QString today() { return QStringLiteral("11/20/2024"); }
    // For queries with a single number as their result.
    int count(const char* sql) { return db().scalarNative(QString::fromLatin1(sql)).toInt(); }

    QString cash;
    std::unique_ptr<frmPurchaseOrder> window;
};

TEST_F(PurchaseOrderPaymentsTest, ANewPaymentWaitsForAnAmountAboveNothingAndAnAccount)
{
    const struct
    {
        const char* name;
        // The order of typing counts: the first two cases make the same entries in opposite orders
        // and must both end with Save enabled.
        QList<std::pair<int, QVariant>> steps; // typed cells, in order
        bool saves;
        const char* tip; // what the disabled Save says
    } cases[] = {
        {"amount, then account", {{kPayment, "30"}, {kAccount, "HQ.bank"}}, true, ""},
        {"account, then amount", {{kAccount, "HQ.bank"}, {kPayment, "30"}}, true, ""},
        {"amount only",
         {{kPayment, "30"}},
         false,
         "Payment 1: choose the Account it is paid from."},
        {"account only", {{kAccount, "HQ.bank"}}, false, "Payment 1: type a Payment above 0."},
        {"an amount of 0",
         {{kAccount, "HQ.bank"}, {kPayment, "0"}},
         false,
         "Payment 1: type a Payment above 0."},
        {"a negative amount",
         {{kAccount, "HQ.bank"}, {kPayment, "-5"}},
         false,
         "Payment 1: type a Payment above 0."},
        // Offered, so that Save can name it.
        {"a text that is no amount", {{kAccount, "HQ.bank"}, {kPayment, "abc"}}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round opens the same order key with a new window, and the round before saved
        // nothing.
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        frmPurchaseOrder& w = openSent();
        choose("newpayment");
        // A fresh payment has the day and the payer but no amount or account, so Save is held back
        // before anything is typed.
        ASSERT_EQ(shownPayments(), QStringList{today() + "|Ann Ito|$0.00|"});
        EXPECT_TRUE(w.changed);
        EXPECT_FALSE(w.cmdSave()->isEnabled());
        for (const auto& [column, value] : c.steps)
            type(0, column, value);
        EXPECT_EQ(w.cmdSave()->isEnabled(), c.saves);
        if (c.saves)
            EXPECT_FALSE(w.cmdSave()->toolTip().contains(QStringLiteral("Payment 1")));
        else
            EXPECT_TRUE(w.cmdSave()->toolTip().endsWith(QLatin1String(c.tip)))
                << w.cmdSave()->toolTip().toStdString();
    }

    // A payment removed before it was saved no longer holds Save back.
    window->payments().setRowSelected(0, true);
    choose("delpayment");
    EXPECT_TRUE(shownPayments().isEmpty());
    EXPECT_TRUE(window->cmdSave()->isEnabled());
}

TEST_F(PurchaseOrderPaymentsTest, TypedAmountsShowAsMoneyAndLowerWhatIsOwing)
{
    const struct
    {
        const char* typed;
        const char* shown;
        // The raw value counts ten-thousandths: 325000 is 32.50, what is left of 45.00 after
        // 12.50. The last case pays 5.00 too much, so its owing is negative.
        Db::Currency owing;
    } cases[] = {
        {"12.5", "$12.50", Db::Currency::fromRaw(325000)},
        {"45", "$45.00", Db::Currency()},
        {"50", "$50.00", -Db::Currency::fromRaw(50000)},
    };
    frmPurchaseOrder& w = openSent();
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Owing: $45.00"));
    // Added once, and each case types over the same amount. The owing must therefore follow the
    // latest entry and not add them up: after 12.5 and then 45 it is zero.
    w.addPayment(QStringLiteral("HQ.ann"), QStringLiteral("HQ.bank"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(0, kPayment, QString::fromLatin1(c.typed));
        EXPECT_EQ(shownPayments(), QStringList{today() + "|Ann Ito|" + c.shown + "|Bank"});
        EXPECT_EQ(w.owingPanel(), c.owing.isZero()
                                      ? QStringLiteral("Fully Paid")
                                      : "Owing: " + EditorControls::currencyText(c.owing));
    }
    // The last case leaves the order overpaid, and the panel has to name the 5.00 and not just
    // call it paid.
    EXPECT_TRUE(w.owingPanel().contains(QStringLiteral("5.00")));
}

TEST_F(PurchaseOrderPaymentsTest, ATypedPaymentIsSavedAsShownOrNamedWithNothingSaved)
{
    Dialogs::RecordingDialogs dialogs;
    const struct
    {
        const char* typed;
        const char* shown; // "" when refused
        // The stored amount must equal the one shown. For 12.505 that is 12.5, so the database
        // never holds a fraction that the user did not see.
        double stored;
    } cases[] = {
        {"12.505", "$12.50", 12.5},
        {"1,000", "$1,000.00", 1000},
        {"12,50", "", 0},
        {"abc", "", 0},
        {"1e3", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        // Payments and links are emptied as well, because the queries below read the whole
        // payments table and expect no row but this round's.
        db().execNative("delete from [payment link]");
        db().execNative("delete from payments");
        frmPurchaseOrder& w = openSent();
        w.show();
        w.addPayment(QStringLiteral("HQ.ann"), QStringLiteral("HQ.bank"));
        // Typed through the view and not through type(), as the point is how the cell treats the
        // text.
        typeIntoCell(*w.tlstpayments(), 0, QStringLiteral("payment"), QLatin1String(c.typed));
        // Read before the click, so it is what the user saw when choosing to save.
        const QString shown = shownInCell(*w.tlstpayments(), 0, QStringLiteral("payment"));
        // Drops the messages of earlier rounds, so that the counts below concern this save.
        dialogs.clear();
        w.cmdSave()->click();
        if (*c.shown) {
            EXPECT_EQ(shown, QLatin1String(c.shown));
            EXPECT_TRUE(dialogs.messages().isEmpty());
            EXPECT_DOUBLE_EQ(db().scalarNative("select amount from payments").toDouble(), c.stored);
        } else {
            // The refused text stays in the cell as typed, so the user can correct it. The message
            // counts rows from 1, so grid row 0 is called row 1.
            EXPECT_EQ(shown, QLatin1String(c.typed));
            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_TRUE(dialogs.messages().first().text.startsWith(
                QStringLiteral("\"Payment\" in row 1 holds")))
                << dialogs.messages().first().text.toStdString();
            EXPECT_EQ(count("select count(*) from payments"), 0);
        }
    }
}

TEST_F(PurchaseOrderPaymentsTest, SavedPaymentsArePostedLockedAndCancelledByTheNextSave)
{
    frmPurchaseOrder& w = openSent();
    w.addPayment(QStringLiteral("HQ.ann"), cash);
    type(0, kPayment, "30");
    ASSERT_TRUE(w.cmdSave()->isEnabled());
    w.cmdSave()->click();
    EXPECT_FALSE(w.changed);
    EXPECT_EQ(shownPayments(), QStringList{today() + "|Ann Ito|$30.00|Cash Register"});
    // 45.00 less the 30.00 just saved.
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Owing: $15.00"));
    // Joins four columns into one text, so a single comparison covers the amount, account and
    // payer of the payment and the amount on its link.
    EXPECT_EQ(db().scalarNative("select p.amount || '|' || p.accountk || '|' || "
                                "p.[membership number] || '|' || l.amount from payments p "
                                "join [payment link] l on l.payment = p.k where l.[order] = "
                                "'HQ.o1' and l.refunded is null")
                  .toString(),
              "30.0|" + cash + "|HQ.ann|30.0");
    // One payment makes two ledger rows, and both carry the order's key in src.
    EXPECT_EQ(count("select count(*) from ledger where description = 'Supplier Payment' and "
                    "src = 'HQ.o1'"),
              2);

    // A saved payment cannot be typed over.
    w.tlstpayments()->editCell(0, kPayment);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Cannot edit"));
    EXPECT_EQ(dialogs().messages().at(0).text, QStringLiteral("You cannot edit saved Payments"));

    // Deleted, it only hides until the save cancels it.
    w.payments().setRowSelected(0, true);
    choose("delpayment");
    EXPECT_TRUE(shownPayments().isEmpty());
    // The database still has the payment in force at this point; leaving without saving would keep
    // it.
    EXPECT_EQ(count("select count(*) from [payment link] where refunded is null"), 1);
    ASSERT_TRUE(w.cmdSave()->isEnabled());
    w.cmdSave()->click();
    // The row count includes hidden rows, so 0 means that the save really took the row out of the
    // grid.
    EXPECT_EQ(w.payments().rowCount(), 0);
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Owing: $45.00"));
    // The link is stamped as refunded and not deleted, so the record of the payment remains.
    EXPECT_EQ(count("select count(*) from [payment link] where refunded is not null"), 1);
    // Cancelling posts two rows of its own under another description.
    EXPECT_EQ(count("select count(*) from ledger where description = 'Cancelled Supplier "
                    "Payment' and src = 'HQ.o1'"),
              2);
    // A new window has to leave out the refunded link it finds in the database.
    reopen();
    EXPECT_TRUE(shownPayments().isEmpty());
}

TEST_F(PurchaseOrderPaymentsTest, APaymentOnALineDeletedElsewhereIsRefusedNamingTheLine)
{
    Dialogs::RecordingDialogs dialogs;
    const struct
    {
        // What happens to the order's line behind the window's back, followed by the word the
        // message must use for it. Each is tried with a new payment and with a cancelled one, four
        // rounds in all.
        const char* sql;
        const char* told;
    } elsewhere[] = {
        {"delete from [PO - Items] where k = 'HQ.l1'", "deleted"},
        {"update [PO - Items] set cancelled = 46000 where k = 'HQ.l1'", "cancelled"},
    };
    for (const auto& [sql, told] : elsewhere) {
        for (const bool cancelling : {false, true}) {
            SCOPED_TRACE(std::string(sql) + (cancelling ? " / cancel a payment" : " / pay"));
            for (const char* table :
                 {"[purch order]", "[PO - Items]", "[payment link]", "payments", "ledger"})
                db().execNative(QStringLiteral("delete from %1").arg(QLatin1String(table)));
            // Every round starts with one stored payment of 10.00, which gives the cancelling
            // rounds something to cancel.
            paid(QStringLiteral("HQ.p1"), QStringLiteral("HQ.ann"), 10, cash);
            frmPurchaseOrder& w = openSent();
            w.show();
            if (cancelling) {
                w.payments().setRowSelected(0, true);
                choose("delpayment");
            } else {
                w.addPayment(QStringLiteral("HQ.ann"), QStringLiteral("HQ.bank"));
                // The stored payment is row 0, so the new one is row 1.
                type(1, kPayment, "20");
            }
            // Done after the window has loaded the order, so the window still believes in the line
            // and offers Save. The save itself has to notice the change.
            db().execNative(QString::fromLatin1(sql));
            dialogs.clear();
            ASSERT_TRUE(w.cmdSave()->isEnabled());
            w.cmdSave()->click();

            ASSERT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.messages().first().icon, Dialogs::Icon::Warning);
            // The message has to name the line by its description and the order by its number, so
            // that the user knows which line was touched.
            EXPECT_TRUE(dialogs.messages().first().text.startsWith(
                QStringLiteral("The line \"Belt\" of purchase order P1 was %1 elsewhere")
                    .arg(QLatin1String(told))))
                << dialogs.messages().first().text.toStdString();
            // Whether paying or cancelling, the tables are as before: one payment, still in force,
            // and no posting. A save that failed halfway would show up in one of these three
            // counts.
            EXPECT_EQ(count("select count(*) from payments"), 1);
            EXPECT_EQ(count("select count(*) from [payment link] where refunded is null"), 1);
            EXPECT_EQ(count("select count(*) from ledger"), 0);
            // After the refusal the list is back to what is stored: the added payment is gone, and
            // the one marked for deletion is visible again.
            EXPECT_EQ(shownPayments(), QStringList{"11/14/2024|Ann Ito|$10.00|Cash Register"})
                << "the payments as stored";
        }
    }
}

TEST_F(PurchaseOrderPaymentsTest, StoredPaymentsShowTheirPayerAndAccountEvenWhenUnknown)
{
    member(QStringLiteral("HQ.bo"), QStringLiteral("Bo"), QStringLiteral("Lee"));
    paid(QStringLiteral("HQ.p1"), QStringLiteral("HQ.bo"), 10, QStringLiteral("HQ.bank"));
    // No member has this key and there is no account. The payment must still be listed and
    // counted, or the owing would come out too high.
    paid(QStringLiteral("HQ.p2"), QStringLiteral("HQ.gone"), 7, QVariant());
    frmPurchaseOrder& w = openSent();
    const QString day = QStringLiteral("11/14/2024");
    EXPECT_EQ(shownPayments(),
              (QStringList{day + "|Bo Lee|$10.00|Bank", day + "|? Unknown User|$7.00|"}));
    // 45.00 - 10.00 - 7.00.
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Owing: $28.00"));
    // A new payment by someone who is not a member.
    w.addPayment(QStringLiteral("HQ.nobody"));
    EXPECT_EQ(shownPayments().last(), today() + "|? Unknown User|$0.00|");
}

TEST_F(PurchaseOrderPaymentsTest, ATransferButtonDroppedStartsAPaymentFromItsAccount)
{
    const struct
    {
        const char* name;
        bool transferButton;
        bool closed;
        QStringList payments;
        // The title of the expected message, empty when none may appear.
        const char* message;
    } cases[] = {
        {"the Transfer button", true, false, {today() + "|Ann Ito|$0.00|Bank"}, ""},
        {"rows of the account's list", false, false, {}, ""},
        {"a closed order", true, true, {}, "Purchase Order Closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        frmPurchaseOrder& w = openSent(c.closed);
        TransferringAccountWindow ledger(QStringLiteral("HQ.bank"));
        // The fixture's dialogs keep their messages from one case to the next, so the count is
        // taken relative to this.
        const qsizetype before = dialogs().messages().size();
        // The casts give both sides the common type that the conditional operator needs.
        DragSource::set(c.transferButton ? static_cast<QObject*>(ledger.transfer)
                                         : static_cast<QObject*>(ledger.list));
        Qt::DropAction effect = Qt::IgnoreAction;
        emit w.tlstpayments()->dragOver(nullptr, &effect, Qt::LeftButton, Qt::NoModifier, 0, 0,
                                        GridView::DragPhase::Over);
        // Sent even where dragOver refused, so that the drop handler is checked by itself.
        emit w.tlstpayments()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0,
                                       0);
        DragSource::clear();
        // The drag looks at what is dragged and not at the state of the order. A closed order
        // still shows the copy cursor and refuses at the drop, where it can give its reason.
        EXPECT_EQ(effect, c.transferButton ? Qt::CopyAction : Qt::IgnoreAction);
        EXPECT_EQ(shownPayments(), c.payments);
        if (*c.message) {
            ASSERT_EQ(dialogs().messages().size(), before + 1);
            EXPECT_EQ(dialogs().messages().last().title, QString::fromLatin1(c.message));
            EXPECT_EQ(dialogs().messages().last().text,
                      QStringLiteral("This Purchase Order is closed, no more payments are "
                                     "possible"));
        } else {
            EXPECT_EQ(dialogs().messages().size(), before);
        }
    }
}

TEST_F(PurchaseOrderPaymentsTest, ThePayersOwnMoneyStaysAsItWas)
{
    // Ann's own $50 payment at the till, not yet spent.
    db().execNative("insert into payments (db, k, [membership number], amount, stamp) values "
                    "('HQ', 'HQ.till', 'HQ.ann', 50, 45600)");
    // Reads Ann's money in two ways, as her credit and as the balance in the members' view, since
    // either could wrongly take in a payment made to a supplier.
    const auto money = [&] {
        return QStringLiteral("%1|%2").arg(
            Billing::creditof(QStringLiteral("HQ.ann")).toString(),
            db().scalarNative("select balance from MembersBalance where k = 'HQ.ann'").toString());
    };
    const QString before = money();
    // Makes sure that the till payment counts at all; without it, an unchanged result later would
    // prove nothing.
    ASSERT_EQ(before, QStringLiteral("50.00|50"));

    frmPurchaseOrder& w = openSent();
    choose("newpayment");
    // The saved payment carries Ann's membership number just as her till payment does. What sets
    // it apart is that it is an order's payment from an account.
    type(0, kPayment, "30");
    type(0, kAccount, "HQ.bank");
    w.cmdSave()->click();
    // Confirms that the payment really was stored. The till payment has no account and is not
    // counted here.
    ASSERT_EQ(count("select count(*) from payments where accountk = 'HQ.bank'"), 1);
    EXPECT_EQ(money(), before);

    w.payments().setRowSelected(0, true);
    choose("delpayment");
    w.cmdSave()->click();
    ASSERT_EQ(count("select count(*) from [payment link] where refunded is not null"), 1);
    // Cancelling must not hand the 30 to Ann as credit either.
    EXPECT_EQ(money(), before);
}

#include "PurchaseOrderPaymentsTest.moc"

// F2 on a payment's cell opens the cell's editor, as on every list, before the member browser
// that the window's menu bar gives the same key.
TEST_F(PurchaseOrderPaymentsTest, F2OnAPaymentsAccountOpensItsListAndNoMemberBrowser)
{
    // Without a registered browser F2 could not open one, and its absence below would prove
    // nothing.
    WindowFactory::registerKind(MemberListKind, [] { return new frmStudents; });
    frmPurchaseOrder& w = openSent();
    choose("newpayment");
    w.show();
    w.activateWindow();
    // Keyboard focus is given to the active window, so the key and focus checks have to wait for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    GridView* view = w.tlstpayments();
    ASSERT_TRUE(view->isVisible());
    Grid& grid = w.payments();
    // Brings the view up to date with the new row before the cell's place on the screen is asked
    // for.
    grid.flushView();
    const QModelIndex account = grid.itemModel()->indexOfRow(0, kAccount);
    // The click moves to the account cell without opening its editor, as the next line makes sure.
    // The editor seen later is therefore the work of F2.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(account).center());
    ASSERT_FALSE(view->editing());

    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_TRUE(view->editing()) << "F2 opened no editor";
    // Being in edit mode is not enough: the drop-down list itself must have the focus, so that
    // typing goes into it.
    EXPECT_NE(qobject_cast<QComboBox*>(QApplication::focusWidget()), nullptr)
        << "the account's list has not the focus";
    EXPECT_TRUE(WindowFactory::loadedOfKind(MemberListKind).isEmpty())
        << "F2 opened a member browser";
    // Sent to the focused editor, which must close and leave the view out of edit mode.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view->editing());
    // The registration is static and would otherwise carry over into later tests.
    WindowFactory::unregisterKind(MemberListKind);
}
