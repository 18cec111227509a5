// The transaction window's bills: unpaid items of a member, a family or an expanded member row,
// order rows handed over by kind, new stock items through the size picker, and the window
// reached through the opener.
#include "billing/cTax.h"
#include "billing/ui/BillingWindows.h"
#include "billing/ui/OrderList.h"
#include "billing/ui/frmPayment.h"
#include "core/DataLinks.h"
#include "core/OrderRows.h"
#include "core/RecordingDialogs.h"
#include "core/RoutinesUser.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "tests/billing/ShownWhole.h"
#include "tests/billing/SizePickerStandIn.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/MoneySchoolTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <gtest/gtest.h>

using namespace BillCells;
using Db::Currency;
using TaxPtr = std::shared_ptr<const Billing::cTax>;

namespace StandIn {

// The grading events window: its member rows are grading entries, keyed apart from the member.
class frmEvent : public QWidget, public KindStandIn<EventWindow>
{
    Q_OBJECT
public:
    // The mark gives the window its kind. The rows of its list say Student, just like those of a
    // member list, so they do not show by that value that they are grading entries.
    frmEvent() { WindowKinds::mark(this, EventKind); }
    GridView* list = new GridView(this);
};

} // namespace StandIn

class PaymentBillsTest : public MoneySchoolTest
{
protected:
    void SetUp() override
    {
        MoneySchoolTest::SetUp();
        StandIn::dlgspecorder::install();
        jane = member(QStringLiteral("Jane"), QStringLiteral("Doe"));
        db().execNative("UPDATE [Members] SET [Membership Number] = '1042', [Family] = 'HQ.f1' "
                        "WHERE k = ?",
                        {jane});
        // One service and one stock item. The isstock value separates lines whose detail can be
        // typed from physical goods, and the uniform's family is passed on to the size picker.
        db().execNative("INSERT INTO [item types] (db, k, name, isstock, family) VALUES "
                        "('HQ', 'HQ.fee', 'Class fee', 0, NULL), "
                        "('HQ', 'HQ.gi', 'Uniform', 1, 'HQ.uniforms')");
        window.show();
    }

    void TearDown() override
    {
        // A picker is a window of its own and outlives the payment window that opened it, so it is
        // found by kind and deleted here.
        for (QWidget* w : WindowFactory::loadedOfKind(SizePickerKind))
            delete w;
        MoneySchoolTest::TearDown();
    }

    QString inFamily(const char* given, const char* surname)
    {
        const QString k = member(QString::fromLatin1(given), QString::fromLatin1(surname));
        db().execNative("UPDATE [Members] SET [Family] = 'HQ.f1' WHERE k = ?", {k});
        return k;
    }

    // The item type matters: an item without one is not taken into the bills, as the first test
    // shows. Tests that expect a bill line therefore use fee or call ofType.
    QString fee(const QString& buyer, const char* price, const QString& taxdetail = {})
    {
        Item item(buyer, price);
        item.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"));
        if (!taxdetail.isEmpty())
            item.taxed(taxdetail);
        return orderItem(item);
    }

    // A member row as the member lists show it, selected.
    static int memberRow(Grid& list, const QString& k, const char* first)
    {
        const int row = list.addRow(k);
        list.setValue(row, kIs, QStringLiteral("Student"));
        list.setValue(row, kKey, k);
        list.setValue(row, kFirst, QString::fromLatin1(first));
        list.setRowSelected(row, true);
        return row;
    }

    // Her member row with its order rows filled in as the order lists fill them: her unpaid
    // items, or with a month her items and payments of that month.
    int memberWithOrders(Grid& list, int month = 0)
    {
        const int row = memberRow(list, jane, "Jane");
        // The mark must be set before filling, because orderlist_fillnode loads nothing for a row
        // that is no longer marked as having children to load.
        list.setChildState(row, Grid::ChildrenToLoad);
        ListCode::orderlist_init(list, list.childLevel(row), true, nullptr);
        ListCode::orderlist_fillnode(list, row, month > 0, month, 2024,
                                     month > 0 ? QStringLiteral("HQ.karate") : QString(), {});
        return row;
    }

    QStringList billKeys() const
    {
        QStringList keys;
        for (int row = 0; row < window.bills().rowCount(); ++row)
            keys << window.bills().text(row, kKey);
        return keys;
    }

    TaxPtr taxOf(int row) const { return window.bills().value(row, kTaxes).value<TaxPtr>(); }

    QString jane;
    frmPayment window;
};

TEST_F(PaymentBillsTest, AMemberDroppedTwiceListsEachUnpaidItemOnce)
{
    const QString first = fee(jane, "60.00");
    const QString second = fee(jane, "50.00");
    const QString paidOff = fee(jane, "5.00");
    allocate(pay(jane, "5.00", {2024, 11, 4}), paidOff, "5.00");
    orderItem(Item(jane, "7.00")); // of no item type: never listed

    Grid list;
    memberRow(list, jane, "Jane");
    // The first drop adds her two unpaid items that have a type. The second meets the same two
    // items already listed and adds nothing, so the count stays at 2.
    window.MY_tlstBills_DragDrop(&list);
    window.MY_tlstBills_DragDrop(&list);

    QStringList keys = billKeys();
    keys.sort();
    QStringList expected{first, second};
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(window.bills().rowCount(), 2);
}

// An expanded row stands for what is listed under it, so its child rows are taken. A collapsed row
// stands for the member, so her unpaid items are read afresh. With second removed from the list,
// the expanded row gives first alone and the collapsed row gives both.
TEST_F(PaymentBillsTest, AnExpandedMemberAddsItsListedRowsACollapsedOneAllUnpaidItems)
{
    const QString first = fee(jane, "60.00");
    const QString second = fee(jane, "50.00");
    for (const bool expanded : {true, false}) {
        SCOPED_TRACE(expanded);
        frmPayment bills;
        bills.show();
        Grid list;
        const int row = memberWithOrders(list);
        ASSERT_EQ(list.childCount(row), 2);
        // The list shows one of her two items, as a month's view would.
        for (int i = 0; i < list.childCount(row); ++i)
            if (list.text(list.childRow(row, i), kKey) == second)
                list.removeRow(list.childRow(row, i));
        list.setExpanded(row, expanded);

        bills.MY_tlstBills_DragDrop(&list);
        QStringList keys;
        for (int r = 0; r < bills.bills().rowCount(); ++r)
            keys << bills.bills().text(r, kKey);
        keys.sort();
        QStringList expected = expanded ? QStringList{first} : QStringList{first, second};
        expected.sort();
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(bills.bills().text(0, kMemberKey), jane);
    }
}

TEST_F(PaymentBillsTest, AnExpandedMemberWithoutOrderRowsAddsNothing)
{
    fee(jane, "60.00");
    Grid list;
    const int row = memberRow(list, jane, "Jane");
    // Expanded but never filled: the row has no children, and the window does not fall back on the
    // database, so Jane's unpaid 60.00 is not added.
    list.setExpanded(row, true);
    window.MY_tlstBills_DragDrop(&list);
    EXPECT_EQ(window.bills().rowCount(), 0);
}

TEST_F(PaymentBillsTest, PaidAndCancelledOrderRowsOfAMonthsListAreAddedOwingNothing)
{
    grade(jane, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);
    Item paidOff(jane, "15.00");
    paidOff.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"));
    const QString paid = orderItem(paidOff);
    allocate(pay(jane, "15.00", {2024, 11, 6}), paid, "15.00");
    Item dropped(jane, "20.00");
    dropped.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"))
        .cancelledOn(QDate(2024, 11, 5));
    const QString cancelled = orderItem(dropped);
    const QString owing = fee(jane, "12.50");

    // Handed over as order rows, or under their member row as it stands expanded.
    for (const bool byMember : {false, true}) {
        SCOPED_TRACE(byMember);
        frmPayment bills;
        bills.show();
        Grid list;
        const int row = memberWithOrders(list, 11);
        list.setExpanded(row, true);
        QStringList shown;
        for (int i = 0; i < list.childCount(row); ++i) {
            const int child = list.childRow(row, i);
            list.setRowSelected(child, !byMember);
            // The month's list also holds the row of the 15.00 payment. It is skipped here, and it
            // adds no bill line either, so both counts below are three and not four.
            if (list.text(child, kIs) == kOrder)
                shown << list.text(child, kOwing);
        }
        list.setRowSelected(row, byMember);
        ASSERT_EQ(shown.size(), 3);
        ASSERT_TRUE(shown.contains("Paid") && shown.contains("Cancelled"))
            << shown.join(u',').toStdString();

        bills.MY_tlstBills_DragDrop(&list);
        ASSERT_EQ(bills.bills().rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            const QString key = bills.bills().text(r, kKey);
            const Currency price = *Currency::fromVariant(bills.bills().value(r, kPrice));
            const Currency before = *Currency::fromVariant(bills.bills().value(r, kPaid));
            // The kPaid value of a bill line is what counts as settled before this transaction.
            // For the paid 15.00 and the cancelled 20.00 it equals the price, so nothing is left
            // to pay; for the 12.50 item it is zero.
            EXPECT_EQ(before, key == owing ? Currency() : price) << key.toStdString();
        }
    }
    EXPECT_NE(paid, cancelled);
}

// A grading entry row has the entry's key under kKey and the member's under memberk. The payer,
// the title and the bill line must come from the member, since HQ.g1 is no member key.
TEST_F(PaymentBillsTest, AGradingEntryIsPaidForByItsMember)
{
    fee(jane, "60.00");
    StandIn::frmEvent events;
    Grid& list = events.list->grid();
    const int row = memberRow(list, QStringLiteral("HQ.g1"), "Jane");
    list.setValue(row, QStringLiteral("memberk"), jane);
    list.setValue(row, kLast, QStringLiteral("Doe"));
    list.setValue(row, kNumber, QStringLiteral("1042"));
    list.setCurrentRow(row);

    window.setup({}, events.list, row, {});
    EXPECT_EQ(window.payerk, jane);
    EXPECT_EQ(window.windowTitle(), "Transaction-Jane Doe (1042)");
    ASSERT_EQ(window.bills().rowCount(), 1);
    EXPECT_EQ(window.bills().text(0, kMemberKey), jane);
}

TEST_F(PaymentBillsTest, PaymentAndOtherRowsAddNothing)
{
    fee(jane, "60.00");
    Grid list;
    for (const char* kind : {"Payment", "Ledger"}) {
        const int row = list.addRow(QString());
        list.setValue(row, kIs, QString::fromLatin1(kind));
        list.setValue(row, kKey, QStringLiteral("HQ.p1"));
        // The rows name Jane, who does owe 60.00, so a window that looked up the member behind
        // such a row would add a line and fail the count.
        list.setValue(row, QStringLiteral("studentk"), jane);
        list.setRowSelected(row, true);
    }
    window.MY_tlstBills_DragDrop(&list);
    window.MY_tlstBills_DragDrop(nullptr);
    EXPECT_EQ(window.bills().rowCount(), 0);
}

TEST_F(PaymentBillsTest, AFamilyOfThreeGivesEachLineItsOwnMemberAndTax)
{
    const QString ben = inFamily("Ben", "Doe");
    const QString amy = inFamily("Amy", "Doe");
    const QString stranger = member(QStringLiteral("Sam"), QStringLiteral("Roe"));
    // The tax name carries the first name, as in GST Amy, so a tax object attached to the wrong
    // line shows up in the checks below.
    for (const auto& [who, name] : {std::pair{jane, "Jane"}, {ben, "Ben"}, {amy, "Amy"}})
        fee(who, "11.00", QStringLiteral("HQ.gst|HQ.acct|0.1|1|0|GST %1^").arg(name));
    fee(stranger, "11.00");

    window.setup_by_studentk(jane);
    window.add_all_from_family();

    ASSERT_EQ(window.bills().rowCount(), 3);
    QSet<const Billing::cTax*> objects;
    for (int row = 0; row < 3; ++row) {
        const QString first = window.bills().text(row, kFirst);
        SCOPED_TRACE(first.toStdString());
        const TaxPtr tax = taxOf(row);
        ASSERT_TRUE(tax);
        ASSERT_EQ(tax->count(), 1);
        EXPECT_EQ(tax->components()[0].name, QStringLiteral("GST ") + first);
        EXPECT_EQ(window.bills().text(row, kSort).section(QLatin1Char(' '), 0, 0), first);
        objects.insert(tax.get());
    }
    // Three different addresses: the lines must not share one tax object, even though the rates
    // are the same.
    EXPECT_EQ(objects.size(), 3);
}

TEST_F(PaymentBillsTest, SavedItemsShowTheirSupplyDateOrAnUntickedBox)
{
    Item handed(jane, "40.00");
    handed.ofType(QStringLiteral("HQ.gi"), QStringLiteral("Uniform"))
        .suppliedOn(QDate(2024, 11, 6));
    const QString supplied = orderItem(handed);
    const QString open = fee(jane, "30.00");

    window.setup_by_studentk(jane);
    ASSERT_EQ(window.bills().rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const bool isSupplied = window.bills().text(row, kKey) == supplied;
        SCOPED_TRACE(isSupplied);
        GridCell cell = window.bills().cell(row, kSuppliedColumn);
        // supplyTick has three answers: no value where the supply date is shown in place of a box,
        // false for an unticked box and true for a ticked one. The supplied uniform gives the
        // first and the open fee the second.
        EXPECT_EQ(window.supplyTick(row), isSupplied ? std::nullopt : std::optional(false));
        EXPECT_EQ(cell.value().toDate(), isSupplied ? QDate(2024, 11, 6) : QDate());
        // The supplied item here is also the stock item, so isSupplied doubles as the test for
        // stock. The uniform is physical and its detail cannot be typed; the fee is a service and
        // its detail can.
        EXPECT_EQ(window.bills().value(row, kPhysical).toBool(), isSupplied);
        // Only a service's detail is typed in place.
        EXPECT_EQ(window.bills().cell(row, kDetailColumn).style().edit.kind.has_value(),
                  !isSupplied);
        // Saved items keep the plain row colour. Green, as in the next test, is for units newly
        // taken from stock.
        EXPECT_EQ(window.bills().rowStyle(row).backColour.has_value(), false);
    }
    EXPECT_NE(open, supplied);
}

TEST_F(PaymentBillsTest, ThreeUnitsFromStockAreThreeGreenSuppliedRowsWithTheirOwnTax)
{
    for (const bool forMember : {true, false}) {
        SCOPED_TRACE(forMember);
        frmPayment bills;
        bills.show();
        bills.setup_by_studentk(jane);
        bills.chkfor()->setChecked(forMember);
        // Installed afresh in both passes, so the recorded setups start empty and the count of one
        // below holds the second time too.
        StandIn::dlgspecorder::install();
        StandIn::dlgspecorder::quantity = 3;
        StandIn::dlgspecorder::price = *Currency::fromString(QStringLiteral("12.50"));
        StandIn::dlgspecorder::taxdetail = QStringLiteral("HQ.gst|HQ.acct|0.1|1|0|GST^");

        bills.new_scanitem(QStringLiteral("HQ.gi"));
        ASSERT_EQ(StandIn::dlgspecorder::setups.size(), 1);
        const StandIn::dlgspecorder::Setup& setup = StandIn::dlgspecorder::setups.first();
        EXPECT_EQ(setup.itemKey, "HQ.gi");
        EXPECT_EQ(setup.family, "HQ.uniforms");
        EXPECT_EQ(setup.caption, "Uniform");
        // With the box unticked the sale is not for the member, so the picker gets neither key nor
        // name although Jane is still the payer.
        EXPECT_EQ(setup.memberKey, forMember ? jane : QString());
        EXPECT_EQ(setup.memberName, forMember ? QStringLiteral("Jane Doe") : QString());
        const QList<QWidget*> pickers = WindowFactory::loadedOfKind(SizePickerKind);
        ASSERT_EQ(pickers.size(), 1);
        // doOrder hands the choice back to the payment window, which makes a line for each unit: a
        // quantity of 3 at 12.50 gives three lines of 12.50, not one of 37.50.
        qobject_cast<SizePickerWindow*>(pickers.first())->doOrder();

        ASSERT_EQ(bills.bills().rowCount(), 3);
        QSet<const Billing::cTax*> objects;
        for (int row = 0; row < 3; ++row) {
            Grid& grid = bills.bills();
            EXPECT_EQ(Currency::fromVariant(grid.value(row, kPrice))->toString(2), "12.50");
            EXPECT_EQ(Currency::fromVariant(grid.value(row, kOwing))->toString(2), "12.50");
            EXPECT_EQ(grid.rowStyle(row).backColour, QColor(200, 255, 200));
            EXPECT_EQ(bills.supplyTick(row), std::optional(true));
            EXPECT_EQ(grid.text(row, kKey), QString());
            EXPECT_EQ(grid.text(row, kMemberKey), forMember ? jane : QString());
            EXPECT_EQ(grid.text(row, kFirst), forMember ? QStringLiteral("Jane") : QString());
            const TaxPtr tax = bills.bills().value(row, kTaxes).value<TaxPtr>();
            ASSERT_TRUE(tax);
            EXPECT_EQ(tax->count(), 1);
            objects.insert(tax.get());
        }
        EXPECT_EQ(objects.size(), 3);
        for (QWidget* w : WindowFactory::loadedOfKind(SizePickerKind))
            delete w;
    }
}

TEST_F(PaymentBillsTest, ASecondStockRowRecordsThePickerLeftShowing)
{
    StandIn::dlgspecorder::quantity = 1;
    StandIn::dlgspecorder::price = *Currency::fromString(QStringLiteral("20"));
    GridView view;
    Grid& list = view.grid();
    for (const char* kind : {"StockItem", "StockFamily"}) {
        const int row = list.addRow(QString());
        list.setValue(row, kIs, QString::fromLatin1(kind));
        list.setValue(row, QStringLiteral("id"), QStringLiteral("HQ.gi"));
        list.setValue(row, QStringLiteral("name"), QString::fromLatin1(kind));
        list.setValue(row, QStringLiteral("family"), QStringLiteral("HQ.uniforms"));
        list.setRowSelected(row, true);
    }
    // Both rows arrive in one drop. Before the picker is set up for the second row, the window
    // records what it shows for the first, one unit at 20.00. The second setup is left showing and
    // not yet ordered, so it adds no line.
    window.MY_tlstBills_DragDrop(&view);

    ASSERT_EQ(StandIn::dlgspecorder::setups.size(), 2);
    EXPECT_EQ(StandIn::dlgspecorder::setups[0].itemKey, "HQ.gi");
    EXPECT_EQ(StandIn::dlgspecorder::setups[1].itemKey, QString()); // a family: the user picks
    EXPECT_EQ(StandIn::dlgspecorder::setups[1].caption, "StockFamily");
    EXPECT_EQ(window.bills().rowCount(), 1); // the first, recorded as it was shown
}

TEST_F(PaymentBillsTest, AWindowThatGoesClosesItsPicker)
{
    auto bills = std::make_unique<frmPayment>();
    bills->show();
    bills->new_scanitem(QStringLiteral("HQ.gi"));
    const QList<QWidget*> pickers = WindowFactory::loadedOfKind(SizePickerKind);
    ASSERT_EQ(pickers.size(), 1);
    const QPointer<QWidget> picker = pickers.first();
    ASSERT_TRUE(picker->isVisible());

    bills.reset();
    // The QPointer would be null if the picker had been deleted with its window. It must still
    // exist, but hidden and without an owner, so that it does not point at a window that is gone.
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(qobject_cast<SizePickerWindow*>(picker.data())->owner(), nullptr);
}

TEST_F(PaymentBillsTest, AnUnknownScannedItemIsReportedAndAddsNothing)
{
    Dialogs::RecordingDialogs dialogs;
    // The quotes are part of the key. Pasted into the SQL text, the OR condition would be true for
    // every item type and an item would be found; as a plain value the key matches none.
    window.new_scanitem(QStringLiteral("HQ.gi' OR '1'='1"));

    ASSERT_EQ(dialogs.messages().size(), 1);
    const Dialogs::Message message = dialogs.messages().first();
    EXPECT_EQ(message.title, "Item Scanning Error");
    EXPECT_EQ(message.text, "Item not found.");
    EXPECT_EQ(message.icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(StandIn::dlgspecorder::setups.isEmpty());
    EXPECT_EQ(window.bills().rowCount(), 0);
}

// Adds the route through the opener: registerWindows connects billing to the window factory and to
// OrderRows, after which Routines::openpayment can make payment windows and find them again.
class PaymentOpenerTest : public PaymentBillsTest
{
protected:
    void SetUp() override
    {
        PaymentBillsTest::SetUp();
        Billing::registerWindows();
    }
    void TearDown() override
    {
        // The opened windows go first, while what was registered is still in place. The installed
        // functions and the factory's entries outlive a test, so they are cleared next.
        qDeleteAll(open());
        OrderRows::install({});
        OrderRows::installFillNode({});
        WindowFactory::reset();
        PaymentBillsTest::TearDown();
    }
    // The windows the opener made, the fixture's own left aside.
    QList<QWidget*> open()
    {
        QList<QWidget*> opened = WindowFactory::loadedOfKind(PaymentKind);
        // The fixture's window is of the same kind but is a member object, not one made with new,
        // so TearDown must not delete it through this list. It would also upset the counts of
        // opened windows.
        opened.removeAll(&window);
        return opened;
    }
};

TEST_F(PaymentOpenerTest, TheSamePayerAndFixedKeyReuseTheWindowAnotherFixedKeyOpensASecond)
{
    Routines::openpayment(jane, nullptr, -1, nullptr, {});
    Routines::openpayment(jane, nullptr, -1, nullptr, {});
    ASSERT_EQ(open().size(), 1);
    auto* plain = qobject_cast<frmPayment*>(open().first());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->chkfor()->isEnabled());

    // A window is matched by payer and fixed key together. Jane with HQ.g1 does not match her
    // plain window, so a second one opens, and the repeated call finds that one again.
    Routines::openpayment(jane, nullptr, -1, nullptr, QStringLiteral("HQ.g1"));
    Routines::openpayment(jane, nullptr, -1, nullptr, QStringLiteral("HQ.g1"));
    ASSERT_EQ(open().size(), 2);
    auto* fixed = qobject_cast<frmPayment*>(open().last());
    EXPECT_EQ(fixed->fixedpayerk, "HQ.g1");
    EXPECT_FALSE(fixed->chkfor()->isEnabled());
    EXPECT_FALSE(fixed->lblPayer()->isEnabled());
}

TEST_F(PaymentOpenerTest, DoubleClickingHerOrderRowInTheMemberBrowserOpensHerTransaction)
{
    Routines::setUser(QStringLiteral("HQ.1"));
    db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
    db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Dojo')");
    db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                    "('HQ.1', 'HQ.loc')");
    db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                    "('HQ', 'HQ.karate', 'Karate', 1)");
    // The lists are loaded again once the location, its display entry and the art are in the
    // database, and before the browser that uses them is made.
    DataLinks::reloadlists();
    const QString ben = inFamily("Ben", "Doe");
    const QString hers = fee(jane, "60.00");
    const QString his = fee(ben, "50.00");
    // 220.00 paid less 150.00 allocated leaves 70.00, the amount lblinitial shows below. The
    // 150.00 item is covered in full and so is missing from both the order rows and the bills.
    allocate(pay(jane, "220.00", {2024, 11, 4}), fee(jane, "150.00"), "150.00");

    frmStudents browser;
    browser.setart(QStringLiteral("HQ.karate"));
    browser.setdojang(QStringLiteral("HQ.loc"));
    Grid& g = browser.grid();
    int row = -1;
    for (int i = 0; i < g.topRowCount(); ++i)
        if (g.text(g.topRow(i), kKey) == jane)
            row = g.topRow(i);
    ASSERT_GE(row, 0);
    // The signal is sent by hand in place of a real click, and the browser answers it by loading
    // her order rows. Ben's item is not among them, since it belongs under his own row.
    emit browser.tlstMonth()->rowExpanded(row);
    ASSERT_EQ(g.childCount(row), 1);
    const int order = g.childRow(row, 0);
    // A double-click first makes the row the current and selected one.
    g.setCurrentRow(order);
    g.setRowSelected(order, true);

    for (int click = 0; click < 2; ++click)
        emit browser.tlstMonth()->rowDoubleClicked(order, 0);
    ASSERT_EQ(open().size(), 1);
    auto* transaction = qobject_cast<frmPayment*>(open().first());
    ASSERT_TRUE(transaction);
    EXPECT_EQ(transaction->windowTitle(), "Transaction-Jane Doe (1042)");
    EXPECT_EQ(transaction->lblinitial()->text(), "$70.00");
    QStringList keys;
    for (int r = 0; r < transaction->bills().rowCount(); ++r)
        keys << transaction->bills().text(r, kKey);
    keys.sort();
    // The window is opened from one order row but lists the unpaid items of the family, so Ben's
    // 50.00 is expected beside her 60.00.
    QStringList expected{hers, his};
    expected.sort();
    EXPECT_EQ(keys, expected);
}

#include "PaymentBillsTest.moc"

TEST_F(PaymentBillsTest, AFirstFillShowsEachShownColumnsCaptionAndBillsWhole)
{
    Item item(jane, "12345.00");
    item.ofType(QStringLiteral("HQ.fee"), QStringLiteral("Class fee"))
        .describedAs(QStringLiteral("Twelve months of unlimited classes"));
    orderItem(item);
    window.setup(jane, nullptr, 0, {});
    // Pending layout and resize events have to run first; measuring before that could read widths
    // from before the fill.
    QCoreApplication::processEvents();

    auto* view = window.findChild<GridView*>(QStringLiteral("tlstBills"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(cutColumns(*view), QStringList());
    // The window grows to show every column, as far as the screen allows.
    const int screenWidth = window.screen()->availableGeometry().width();
    // Either the columns fit into the viewport or the window is already as wide as the screen
    // allows. The second condition keeps the test from failing on a narrow screen.
    EXPECT_TRUE(view->viewport()->width() >= shownColumnsWidth(*view) ||
                window.width() == screenWidth)
        << view->viewport()->width() << " for " << shownColumnsWidth(*view);
}
