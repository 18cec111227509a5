// A member's balance as the member browser shows it, as the member's transaction window works
// it out (the credit it offers less what the member's own bills still owe) and as reports read
// it (MembersBalance): one table of cases, in a family whose parent pays some of the bills.
#include "billing/ui/BillCells.h"
#include "billing/ui/frmPayment.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/WindowFactory.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/MoneySchoolTest.h"

#include <QAbstractItemModel>
#include <functional>
#include <gtest/gtest.h>

using Db::Currency;

class MemberBalancesTest : public MoneySchoolTest
{
protected:
    // Clears the window factory, signs in HQ.1 and gives that user a location to display, which
    // the browser is later set to. The lists are reloaded last, once the new rows are stored.
    void SetUp() override
    {
        MoneySchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main')");
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                        "('HQ.1', 'HQ.loc')");
        db().execNative("INSERT INTO [item types] (db, k, name, isstock) VALUES "
                        "('HQ', 'HQ.fee', 'Class fee', 0)");
        DataLinks::reloadlists();
    }
    void TearDown() override
    {
        // Windows are reset while the database they may use is still there.
        WindowFactory::reset();
        MoneySchoolTest::TearDown();
    }

    // Orders a non-stock item for the buyer and returns its key, leaving it unpaid.
    QString fee(const QString& buyer, const char* price)
    {
        Item item(buyer, price);
        item.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"));
        return orderItem(item);
    }
    // Pays and allocates the same amount, so no credit is left over. The payer need not be the
    // buyer, which is how a parent settles a child's bill.
    QString payFor(const QString& payer, const QString& item, const char* amount)
    {
        const QString payment = pay(payer, amount, paidOn);
        allocate(payment, item, amount);
        return payment;
    }

    // The balance cell of the member's row, as the browser's list shows it.
    static QString browserShows(const frmStudents& browser, const QString& member)
    {
        const QAbstractItemModel* model = browser.tlstMonth()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            // The position in the view can differ from the row in the grid, so the grid row is
            // looked up for comparing keys, while the balance is read from the view as displayed.
            const int row = model->index(r, 0).data(GridItemModel::ListRowRole).toInt();
            if (browser.grid().text(row, QStringLiteral("k")) == member)
                return model->index(r, ListCode::MemberColumn::kBalance).data().toString();
        }
        // A text no balance can have, because an empty result would pass for a balance of 0.
        return QStringLiteral("<not listed>");
    }
    // The credit the member's transaction window offers less what its bills still owe.
    static Currency transactionWindowBalance(const QString& member)
    {
        frmPayment window;
        // The window is set up for the member but not shown; its bills and credit are ready after
        // this call.
        window.setup(member, nullptr, -1, QString());
        Currency owing;
        for (int row = 0; row < window.bills().rowCount(); ++row)
            owing += BillCells::money(window.bills(), row, BillCells::kOwing);
        // With 50.00 billed and 20.00 paid on it, there is no credit and 30.00 owing, which gives
        // -30.00.
        return window.creditavailable - owing;
    }
    Currency reportBalance(const QString& member)
    {
        // A member missing from the view, or one with a null balance, gives a tiny negative amount
        // that none of the cases expects, so it fails the comparison and is not read as 0.
        return Currency::fromVariant(
                   db().scalarNative("SELECT balance FROM MembersBalance WHERE k = ?", {member}))
            .value_or(Currency::fromRaw(-1));
    }
    // A balance of 0 shows as an empty cell.
    static QString shownAs(Currency balance)
    {
        return balance.isZero() ? QString()
                                : GridFormat::display(QVariant::fromValue(balance),
                                                      QStringLiteral("*Currency*"));
    }

    // Earlier than the 8 November on which the returned items are cancelled.
    const QDate paidOn{2024, 11, 5};
};

TEST_F(MemberBalancesTest, TheBrowserTheTransactionWindowAndReportsAgree)
{
    struct Case
    {
        const char* name;
        // Writes the child's and the parent's money; returns nothing.
        std::function<void(const QString& child, const QString& parent)> money;
        // The balances expected for the two people, negative when money is owed.
        const char* child;
        const char* parent;
    };
    // The balance follows whose bill and whose payment it is. Bills stay with the buyer, even if
    // someone else usually pays, and unspent credit stays with the payer.
    const Case cases[] = {
        {"the child pays its own bill",
         [&](const QString& child, const QString&) { payFor(child, fee(child, "30.00"), "30.00"); },
         "0", "0"},
        {"the parent pays the child's bills, one is still open",
         [&](const QString& child, const QString& parent) {
             // The paid 2,340.00 cancels out, so only the open 22.00 counts, and it counts against
             // the child, not the parent.
             payFor(parent, fee(child, "2340.00"), "2340.00");
             fee(child, "22.00");
         },
         "-22.00", "0"},
        {"part-paid",
         [&](const QString& child, const QString&) { payFor(child, fee(child, "50.00"), "20.00"); },
         "-30.00", "0"},
        {"credit left",
         [&](const QString& child, const QString&) {
             // 100.00 paid less 60.00 allocated leaves 40.00 of credit.
             const QString payment = pay(child, "100.00", paidOn);
             allocate(payment, fee(child, "60.00"), "60.00");
         },
         "40.00", "0"},
        {"the parent's credit, partly spent on the child",
         [&](const QString& child, const QString& parent) {
             // The remaining 30.00 belongs to the parent who paid; the child's bill is settled, so
             // the child stands at 0.
             const QString payment = pay(parent, "100.00", paidOn);
             allocate(payment, fee(child, "70.00"), "70.00");
         },
         "0", "30.00"},
        {"a returned item refunded in cash",
         [&](const QString& child, const QString&) {
             // The cancelled item frees the 50.00 that was paid for it, and the payment of -50.00
             // hands it back, which brings the balance to 0.
             Item item(child, "50.00");
             item.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"))
                 .cancelledOn({2024, 11, 8});
             const QString returned = orderItem(item);
             allocate(pay(child, "50.00", paidOn), returned, "50.00", QDate(2024, 11, 8));
             pay(child, "-50.00", {2024, 11, 8});
         },
         "0", "0"},
        {"a returned item kept as credit",
         [&](const QString& child, const QString&) {
             // The same return without the negative payment, so the 50.00 remains as the child's
             // credit.
             Item item(child, "50.00");
             item.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"))
                 .cancelledOn({2024, 11, 8});
             const QString returned = orderItem(item);
             allocate(pay(child, "50.00", paidOn), returned, "50.00", QDate(2024, 11, 8));
         },
         "50.00", "0"},
    };
    struct Family
    {
        QString child, parent;
    };
    // Filled in the order of the cases, so one index finds both a family and what is expected of
    // it.
    std::vector<Family> families;
    int n = 0;
    for (const Case& c : cases) {
        // A separate surname for each case, Family1 and up, since the first names repeat.
        const QString surname = QStringLiteral("Family%1").arg(++n);
        Family f{member(QStringLiteral("Kim"), surname), member(QStringLiteral("Pat"), surname)};
        c.money(f.child, f.parent);
        families.push_back(f);
    }
    // Opened only after the money of all cases is written, so its list is read once in the final
    // state.
    frmStudents browser;
    browser.setdojang(QStringLiteral("HQ.loc"));
    browser.show();
    // Lets events left pending by showing the window run before its list is read.
    QCoreApplication::processEvents();

    for (std::size_t i = 0; i < families.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::pair<QString, const char*> people[] = {{families[i].child, cases[i].child},
                                                          {families[i].parent, cases[i].parent}};
        for (const auto& [who, expected] : people) {
            // Adds the person to the case name in a failure, as both are checked by the same
            // lines.
            SCOPED_TRACE(who == families[i].child ? "child" : "parent");
            const Currency balance = money(expected);
            // The browser is compared as displayed text and the other two as amounts, all against
            // the one expected balance.
            EXPECT_EQ(browserShows(browser, who), shownAs(balance));
            EXPECT_EQ(transactionWindowBalance(who), balance);
            EXPECT_EQ(reportBalance(who), balance);
        }
    }
}
