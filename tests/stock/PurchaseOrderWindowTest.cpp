// The purchase order window: an order loaded in each of its states, its lines and Shipping row
// as the list shows them, typed costs and quantities, removing lines, the supplier's catalogue
// marks, the question before leaving, the receive date kept on or after the sent date, what
// the window does when it becomes active, and its splitter bars kept from one login to the next.
#include "billing/Financials.h"
#include "core/DataLinks.h"
#include "core/RecordingDialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/StockLibraryWindows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/cWindowDefaults.h"
#include "menus/ui/menusServices.h"
#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/PurchaseOrderSave.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/StockWindows.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "tests/stock/StockSchool.h"
#include "tests/support/TypedCellInput.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTest>
#include <QTextCharFormat>
#include <memory>
#include <span>

namespace PoLines = Stock::PoLines;

namespace {

// The item library as an order window sees it when it becomes active.
class SupplierWatchingLibrary : public QWidget, public StockLibraryWindow
{
    Q_OBJECT
    Q_INTERFACES(StockLibraryWindow)
public:
    // The kind mark is set in the constructor, so the library can be recognised by its kind from
    // the moment it exists. The test still has to show it and make it active like a real window.
    SupplierWatchingLibrary() { WindowKinds::mark(this, StockLibraryKind); }
    // Keys are appended and repeats are kept, so the list counts the calls as well as naming the
    // suppliers. Two activations of a window on supplier HQ.s1 leave HQ.s1 twice.
    void topSupplier(const QString& supplierKey) override { named << supplierKey; }
    QStringList named;
};

} // namespace

// Fixture for the tests below. order(), line() and listed() write rows straight into the database,
// so they belong before open(), which has the window read them. type(), press(), select() and the
// tab helpers then act on the window held in the fixture, so they need an open one. Rows written
// after open() stand for changes the window has not seen until it reads again.
class PurchaseOrderWindowTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        DataLinks::reloadlists();
        // An ASSERT in SetUp ends it at this point and GoogleTest then skips the test body, so no
        // test runs on half-loaded accounts. The tests that send an order look for its rows in the
        // ledger.
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        // The key is read back rather than written out, so the tests compare with whatever
        // location the base fixture made.
        location = db().scalarNative("select k from [stock locations]").toString();
        db().execNative("insert into [External Suppliers] (db, k, name, active) values "
                        "('HQ', 'HQ.s1', 'Budo Supply', 1), ('HQ', 'HQ.s2', 'Kata Goods', 1)");
        // The two sizes become two items: HQ.gi.1 is the Gi in size 2 and HQ.gi.2 the Gi in size
        // 7. Belt and Pad have no size, so their Size cells are blank.
        family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), 0, {"2", "7"});
        item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .buy = 4.0});
        item({.k = QStringLiteral("HQ.pad"), .name = QStringLiteral("Pad"), .buy = 9.0});
    }
    void TearDown() override
    {
        // The fixture's window goes first, while the database is still there. Windows made through
        // the opener are not owned by this pointer and are closed by the next call. The fixed
        // clock is cleared so that its date does not reach the next test, and the base fixture is
        // taken down last.
        window.reset();
        closeOpenWindows();
        forgetStockWindows();
        Clock::clearFixed();
        StockSchool::TearDown();
    }

    // An order of supplier HQ.s1 at the first location; sent: the order date.
    void order(const QString& key, const QVariant& sent = {}, bool closed = false,
               const QVariant& shipping = 5.0)
    {
        // Every order has the number P1, which the titles and messages show. A null sent date
        // makes an order that has not been sent. A date is given as a day number, for example
        // 45600.0 for 4 November 2024. Shipping is $5.00 unless the test says otherwise.
        db().execNative("insert into [purch order] (db, k, PO, [ordered from], [order date], "
                        "closed, locationk, delivery, shipping) values ('HQ', ?, 'P1', "
                        "'HQ.s1', ?, ?, ?, '12 Dojo Lane', ?)",
                        {key, sent, closed, location, shipping});
    }
    // An ordered line, or a delivery of the item when received is a date.
    void line(const QString& order, const QString& item, int count, double buy,
              const QVariant& received = {})
    {
        // The counter goes up before it is used, so the first line of a test is HQ.l1, the second
        // HQ.l2. Tests that name such a key in SQL depend on the order of their line() calls.
        // Deleting the rows does not reset the counter. A null supply date is what makes the row
        // an ordered line and not a delivery.
        db().execNative("insert into [PO - Items] (db, k, [order], [item type], description, "
                        "[count], buy, [supply date]) values ('HQ', ?, ?, ?, 'x', ?, ?, ?)",
                        {QStringLiteral("HQ.l%1").arg(++lines), order, item, count, buy, received});
    }
    void listed(const QString& supplier, const QString& item, double buy)
    {
        // The key is the supplier's key followed by the item's, so each pair can be listed once.
        // The item is bound twice, the second time to make the supplier code, as in C-HQ.belt.
        db().execNative("insert into [External Supplier Items] (db, k, supplier, item, buy, "
                        "[supplier code]) values ('HQ', ?, ?, ?, ?, 'C-' || ?)",
                        {supplier + item, supplier, item, buy, item});
    }
    frmPurchaseOrder& open(const QString& key, const QString& supplier = {})
    {
        // The new window is built before the assignment destroys the old one, so a reference or
        // widget pointer taken from an earlier open() is dead after this line. An empty key opens
        // a new order for the given supplier, and a key opens the stored order.
        window = std::make_unique<frmPurchaseOrder>();
        window->set_PO(key, supplier);
        return *window;
    }

    // The rows a list shows: "name|size|cost|qty|total|rcvd" (the shown cells' texts).
    static QStringList lines_(const frmPurchaseOrder& w)
    {
        // The cells are joined by bars in the order name, size, cost, quantity, total. A Belt line
        // reads "Belt||$4.00|5|$20.00" with a blank size, and the Shipping row "Shipping||||$5.00"
        // with its amount in the Total column.
        return shownRows(w.tlstorder(), {PoLines::Name, PoLines::Size, PoLines::Cost, PoLines::Qty,
                                         PoLines::Total});
    }
    // Rows of the order list showing a picture in their first column.
    static QStringList pictured(const GridView* view)
    {
        // The grid is refreshed before its model is read. The picture is looked for in column 0,
        // but the name returned comes from the Name column, so the result lists items in row
        // order.
        view->grid().refresh();
        const QAbstractItemModel& model = *view->model();
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            if (!model.index(r, 0).data(Qt::DecorationRole).isNull())
                rows << model.index(r, PoLines::Name).data(Qt::DisplayRole).toString();
        return rows;
    }
    int rowNamed(const QString& name, const QString& size = {}) const
    {
        // Name and size must both match exactly, so a Gi is found only when its size is given too.
        // Of two equal lines the first is returned, and -1 means there is none. The search runs
        // over the grid's own rows, which still include stored lines that were removed from view.
        const Grid& grid = window->orderLines();
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.text(row, QStringLiteral("name")) == name &&
                grid.text(row, QStringLiteral("Size")) == size)
                return row;
        return -1;
    }
    void type(int row, int column, const QVariant& value)
    {
        // This hands the value to the grid as a finished edit, without opening an editor or
        // sending keys. The tests about how text looks while it is being typed use
        // typeIntoOpenEditor() instead. The column is a PoLines number and the row a grid row, as
        // rowNamed() gives it.
        Grid& grid = window->orderLines();
        grid.editorWrote(grid.nodeAt(row), column, value, false);
    }
    void press(int key)
    {
        // sendEvent() delivers the key at once and does not take the event over, so it can live on
        // the stack. The order list gets it whether or not it has the focus, and it acts on the
        // rows chosen by select().
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window->tlstorder(), &down);
    }
    void select(const QList<int>& rows)
    {
        Grid& grid = window->orderLines();
        // The old selection is cleared first, so exactly the given rows are selected when the key
        // is pressed.
        grid.clearSelection();
        for (int row : rows)
            grid.setRowSelected(row, true);
    }

    // Types a quantity into the Rcvd cell of the delivery row of the item.
    void typeReceived(const QString& name, const QVariant& count)
    {
        // The receive list holds the awaited rows and the delivered rows of the order together,
        // told apart by their filter value. Only a row marked Receiving takes a typed quantity, so
        // a past delivery of the same item is passed over.
        Grid& list = window->receiveLines();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.filterValue(row) == PoLines::Receiving &&
                list.text(row, QStringLiteral("name")) == name) {
                list.editorWrote(list.nodeAt(row), PoLines::Rcvd, count, false);
                return;
            }
        // ADD_FAILURE marks the test as failed but lets it run on, so the later checks still
        // report what the window shows.
        ADD_FAILURE() << "no delivery row of " << name.toStdString();
    }
    // What the tab of the index shows: "Name|Qty|Rcvd" on the Receive tab, else "Name|Qty".
    QStringList tabShows(int index)
    {
        // One list serves the Receive tab and the delivery tabs, and choosing a tab changes which
        // of its rows show. The window is left on this tab. Index 1 is taken to be Receive, which
        // holds for a sent and open order but not for a closed one, where the first delivery day
        // stands there.
        window->tabs()->setCurrentIndex(index);
        if (index == 1)
            return shownRows(window->tlstRecvd(), {PoLines::Name, PoLines::Qty, PoLines::Rcvd});
        return shownRows(window->tlstRecvd(), {PoLines::Name, PoLines::Qty});
    }
    QStringList tabNames() const
    {
        // The object names do not depend on the date format of the tab texts: tlstorder for the
        // order list, Receive, and the day as year, month and day for a delivery, such as
        // 20241120.
        QStringList names;
        for (int i = 0; i < window->tabs()->count(); ++i)
            names << window->tabs()->widget(i)->objectName();
        return names;
    }

    QString location;
    int lines = 0;
    // Owned by the fixture and not by a Qt parent, so reset() is what destroys it. Tests that
    // delete the order's rows between cases either reset it first or replace it with the next
    // open().
    std::unique_ptr<frmPurchaseOrder> window;
};

TEST_F(PurchaseOrderWindowTest, ANewOrderStartsWithItsSupplierNoShippingAndTheFirstLocation)
{
    // The address is stored before the window opens, because a new order fills its delivery box
    // from its location while it loads.
    db().execNative("update [stock locations] set Shipping = '1 Warehouse Rd' where k = ?",
                    {location});
    const frmPurchaseOrder& w = open({}, QStringLiteral("HQ.s2"));

    EXPECT_EQ(ComboItems::currentKey(w.cmbVendor()), QStringLiteral("HQ.s2"));
    EXPECT_EQ(ComboItems::currentKey(w.cmbStockLocation()), location);
    EXPECT_EQ(w.txtdelivery()->toPlainText(), QStringLiteral("1 Warehouse Rd"));
    EXPECT_EQ(lines_(w), QStringList{"Shipping||||$0.00"});
    EXPECT_EQ(w.totalPanel(), QStringLiteral("Total cost: $0.00"));
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Order not sent"));
    // Filling in the supplier, location and address does not count as an edit, so a new order can
    // be left without a question. The order has no key until its first save.
    EXPECT_FALSE(w.changed);
    EXPECT_TRUE(w.pok.isEmpty());
}

TEST_F(PurchaseOrderWindowTest, AnOpenedOrderShowsItsHeaderLinesStockFiguresAndTotal)
{
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.gi.1"), 2, 10.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.pad"), 0, 9.0); // nothing ordered
    receive(QStringLiteral("HQ.belt"), 3);
    const frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));

    EXPECT_EQ(ComboItems::currentKey(w.cmbVendor()), QStringLiteral("HQ.s1"));
    EXPECT_EQ(ComboItems::currentKey(w.cmbStockLocation()), location);
    EXPECT_EQ(w.txtdelivery()->toPlainText(), QStringLiteral("12 Dojo Lane"));
    // The Pad line of quantity 0 is stored but not listed. The total is 5 x 4.00 for the Belts, 2
    // x 10.00 for the Gi and 5.00 shipping, which makes $45.00.
    EXPECT_EQ(lines_(w),
              (QStringList{"Belt||$4.00|5|$20.00", "Gi|2|$10.00|2|$20.00", "Shipping||||$5.00"}));
    // Stock on hand, on sent orders, on unsent orders, held for members.
    EXPECT_EQ(shownRows(w.tlstorder(),
                        {PoLines::StockCol, PoLines::Waiting, PoLines::Unsent, PoLines::Held}),
              (QStringList{"3|0|5|0", "0|0|2|0", "|||"}));
    EXPECT_EQ(w.totalPanel(), QStringLiteral("Total cost: $45.00"));
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Order not sent"));
    EXPECT_TRUE(pictured(w.tlstorder()).isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PO #P1 - Budo Supply"));
}

TEST_F(PurchaseOrderWindowTest, WhatIsStillAwaitedShowsByStateAndReceipts)
{
    // The order is worth 5 x 4.00 + 1 x 5.00 with no shipping, so a sent one owes $25.00 however
    // much has come in. Only the sent order with 2 of its 5 Belts delivered awaits anything: 5 - 2
    // = 3. Closing the order ends the waiting although the same 3 are missing.
    const struct
    {
        const char* name;
        QVariant sent;
        bool closed;
        int received;
        bool truck;
        QStringList receiveRows; // Qty|Rcvd
        const char* owing;
    } cases[] = {
        {"unsent", {}, false, 0, false, {}, "Order not sent"},
        {"sent, 2 of 5 in", 45600.0, false, 2, true, {"3|0"}, "Owing: $25.00"},
        {"sent, all in", 45600.0, false, 5, false, {}, "Owing: $25.00"},
        {"closed", 45600.0, true, 2, false, {}, "Order Closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an order key of its own, so the orders of earlier cases can stay in the
        // database beside it.
        const QString key = QStringLiteral("HQ.") + QString::fromLatin1(c.name);
        order(key, c.sent, c.closed, 0.0);
        line(key, QStringLiteral("HQ.belt"), 5, 4.0);
        line(key, QStringLiteral("HQ.pad"), 1, 5.0);
        if (c.received)
            line(key, QStringLiteral("HQ.belt"), c.received, 4.0, 45610.0);
        // The one Pad is delivered in every case, so a Pad row on the receive list would show that
        // deliveries were not set off against their own item.
        line(key, QStringLiteral("HQ.pad"), 1, 5.0, 45610.0);
        const frmPurchaseOrder& w = open(key);

        EXPECT_EQ(pictured(w.tlstorder()), c.truck ? QStringList{"Belt"} : QStringList{});
        EXPECT_EQ(shownRows(w.tlstRecvd(), {PoLines::Qty, PoLines::Rcvd}), c.receiveRows);
        EXPECT_EQ(w.owingPanel(), QString::fromLatin1(c.owing));
    }
}

TEST_F(PurchaseOrderWindowTest, EachAwaitedLineIsListedOnceHoweverOftenTheListIsMade)
{
    // The awaited quantity is what was ordered less what was delivered: 10 - 4 = 6 Belts, and 2
    // Pads with none delivered.
    order(QStringLiteral("HQ.o1"), 45600.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 10, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.pad"), 2, 9.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 4, 4.0, 45605.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    const QList<int> columns{PoLines::Name, PoLines::Qty, PoLines::Rcvd};
    const QStringList awaited{"Belt|6|0", "Pad|2|0"};
    EXPECT_EQ(shownRows(w.tlstRecvd(), columns), awaited);

    // Listed again (as each save does), nothing doubles and the typed delivery starts over.
    w.receiveLines().setValue(0, QStringLiteral("Rcvd"), 3);
    // The returned number is the count of awaited lines, not of pieces. The list is made afresh
    // from the stored rows, so the 3 typed into the first row, which was not saved, goes back to
    // 0.
    EXPECT_EQ(w.listoutstanding(), 2);
    EXPECT_EQ(w.listoutstanding(), 2);
    EXPECT_EQ(shownRows(w.tlstRecvd(), columns), awaited);

    // The rest of the belts came: only the pads are awaited; then nothing is.
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 6, 4.0, 45606.0);
    // The delivery was written straight into the database, and the next listing counts it without
    // the order being opened again. With 4 + 6 = 10 the Belts are complete and their line leaves
    // the list.
    EXPECT_EQ(w.listoutstanding(), 1);
    EXPECT_EQ(shownRows(w.tlstRecvd(), columns), QStringList{"Pad|2|0"});
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.pad"), 2, 9.0, 45606.0);
    EXPECT_EQ(w.listoutstanding(), 0);
    EXPECT_EQ(shownRows(w.tlstRecvd(), columns), QStringList{});
}

TEST_F(PurchaseOrderWindowTest, EachDeliveryDayHasItsOwnTabShowingOnlyItsRows)
{
    const QString key = QStringLiteral("HQ.o1");
    order(key, 45600.0);
    line(key, QStringLiteral("HQ.belt"), 10, 4.0);
    line(key, QStringLiteral("HQ.pad"), 3, 9.0);
    // Written out of day order: 24, 9 and 14 November 2024.
    line(key, QStringLiteral("HQ.belt"), 2, 4.0, 45620.0);
    line(key, QStringLiteral("HQ.pad"), 1, 9.0, 45605.0);
    line(key, QStringLiteral("HQ.belt"), 3, 4.0, 45610.0);
    line(key, QStringLiteral("HQ.pad"), 2, 9.0, 45620.0);
    frmPurchaseOrder& w = open(key);
    // The receive date is kept so that it can be compared after the delivery tabs have moved the
    // calendar.
    const QDate receiving = w.receiveDate();
    QTabWidget& tabs = *w.tabs();
    // The header is asked for anew at each call, because its text changes with the tab that is
    // showing.
    const auto qtyHeader = [&] {
        return w.tlstRecvd()->model()->headerData(PoLines::Qty, Qt::Horizontal).toString();
    };

    const struct
    {
        const char* name;
        QDate day;
        QStringList rows; // Name|Qty|Total
    } days[] = {
        {"20241109", {2024, 11, 9}, {"Pad|1|$9.00"}},
        {"20241114", {2024, 11, 14}, {"Belt|3|$12.00"}},
        {"20241124", {2024, 11, 24}, {"Belt|2|$8.00", "Pad|2|$18.00"}},
    };
    // The order list, Receive and one tab for each of the three delivery days. Four delivery rows
    // make three tabs, since a Belt row and a Pad row share 24 November.
    ASSERT_EQ(tabs.count(), 5);
    EXPECT_EQ(tabs.widget(0), w.tlstorder());
    EXPECT_FALSE(tabs.tabIcon(0).isNull());
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("&Receive"));
    EXPECT_TRUE(tabs.tabIcon(1).isNull());
    // The delivery days start at tab 2, after the order list and Receive, and run from the
    // earliest to the latest whatever order the rows were written in. Each tab totals its own
    // quantities, for example 3 x 4.00 = $12.00 on 14 November.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(days[i].name);
        EXPECT_EQ(tabs.widget(i + 2)->objectName(), QString::fromLatin1(days[i].name));
        EXPECT_EQ(tabs.tabText(i + 2), days[i].day.toString(QStringLiteral("M/d/yyyy")))
            << "the program's short date";
        EXPECT_FALSE(tabs.tabIcon(i + 2).isNull());
        tabs.setCurrentIndex(i + 2);
        EXPECT_EQ(shownRows(w.tlstRecvd(), {PoLines::Name, PoLines::Qty, PoLines::Total}),
                  days[i].rows);
        EXPECT_EQ(qtyHeader(), QStringLiteral("Rcvd"));
        EXPECT_EQ(w.ddate()->selectedDate(), days[i].day);
    }

    // A pick on a delivery tab's calendar sets nothing; the Receive tab shows what is awaited.
    tabs.setCurrentIndex(3);
    w.ddate()->setSelectedDate({2024, 11, 20});
    tabs.setCurrentIndex(1);
    EXPECT_EQ(w.receiveDate(), receiving);
    EXPECT_EQ(w.ddate()->selectedDate(), receiving);
    // Of the Belts 10 - 2 - 3 = 5 are awaited. The 3 Pads came as 1 and 2, so they have no row. On
    // this tab Qty is what is still awaited, which is why its header must differ from the one of a
    // delivery tab.
    EXPECT_EQ(shownRows(w.tlstRecvd(), {PoLines::Name, PoLines::Qty, PoLines::Rcvd}),
              QStringList{"Belt|5|0"});
    EXPECT_NE(qtyHeader(), QStringLiteral("Rcvd"));
}

TEST_F(PurchaseOrderWindowTest, ADeliveryTypedAndSavedGetsItsDaysTabAndLeavesWhatIsStillAwaited)
{
    Dialogs::RecordingDialogs dialogs;
    // The delivery is dated by the program's clock, so a fixed 20 November 2024 gives the tab name
    // 20241120. The clock must be set before the window opens, as the receive date is chosen on
    // loading.
    Clock::setFixed(QDateTime(QDate(2024, 11, 20), QTime(9, 0)));
    const QString key = QStringLiteral("HQ.o1");
    order(key, 45600.0);
    line(key, QStringLiteral("HQ.belt"), 10, 4.0);
    line(key, QStringLiteral("HQ.pad"), 3, 9.0);
    frmPurchaseOrder& w = open(key);
    ASSERT_EQ(tabShows(1), (QStringList{"Belt|10|0", "Pad|3|0"}));

    typeReceived(QStringLiteral("Belt"), 4);
    EXPECT_TRUE(w.changed);
    ASSERT_TRUE(w.cmdSave()->isEnabled());
    w.cmdSave()->click();
    // The save reads the order back, which adds the day's tab at once. The 4 typed Belts move to
    // it, and the Receive tab starts again at 0 with 10 - 4 = 6 awaited.
    ASSERT_EQ(tabNames(), (QStringList{"tlstorder", "Receive", "20241120"}));
    EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("11/20/2024")); // the program's short date
    EXPECT_EQ(tabShows(2), QStringList{"Belt|4"});
    EXPECT_EQ(tabShows(1), (QStringList{"Belt|6|0", "Pad|3|0"}));

    // The rest of the belts the same day: one row of ten on the day's tab, and the line leaves.
    typeReceived(QStringLiteral("Belt"), 6);
    w.cmdSave()->click();
    EXPECT_EQ(tabNames(), (QStringList{"tlstorder", "Receive", "20241120"}));
    EXPECT_EQ(tabShows(2), QStringList{"Belt|10"});
    EXPECT_EQ(tabShows(1), QStringList{"Pad|3|0"});

    // Nine more than were ordered are taken as they come.
    w.itemscan(QStringLiteral("HQ.belt"));
    // Scanning an item that is no longer awaited brings its row back with 0 awaited and 1
    // received. The 9 typed next replaces that 1, so the day ends with 4 + 6 + 9 = 19 Belts.
    EXPECT_EQ(tabShows(1), (QStringList{"Belt|0|1", "Pad|3|0"}));
    typeReceived(QStringLiteral("Belt"), 9);
    w.cmdSave()->click();
    EXPECT_EQ(tabShows(2), QStringList{"Belt|19"});
    EXPECT_EQ(tabShows(1), QStringList{"Pad|3|0"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The stored deliveries are summed rather than read as one row, so the check holds however
    // many rows the day's Belts are kept in.
    EXPECT_EQ(db().scalarNative("select sum([count]) from [PO - Items] where [order] = ? and "
                                "[item type] = 'HQ.belt' and [supply date] is not null",
                                {key})
                  .toInt(),
              19);
}

TEST_F(PurchaseOrderWindowTest, ADeliveryDatedBeforeTheOthersGetsATabBeforeTheirs)
{
    Clock::setFixed(QDateTime(QDate(2024, 11, 25), QTime(9, 0)));
    const QString key = QStringLiteral("HQ.o1");
    order(key, 45600.0);
    line(key, QStringLiteral("HQ.belt"), 10, 4.0);
    line(key, QStringLiteral("HQ.pad"), 3, 9.0);
    line(key, QStringLiteral("HQ.belt"), 3, 4.0, 45610.0);
    line(key, QStringLiteral("HQ.pad"), 1, 9.0, 45620.0);
    frmPurchaseOrder& w = open(key);
    w.tabs()->setCurrentIndex(1);
    // The pick counts only while the Receive tab is showing, so the tab is chosen first. 9
    // November is after the sent date, 4 November, and is therefore accepted, although it is
    // earlier than both stored deliveries and than the fixed clock.
    w.ddate()->setSelectedDate(QDate(2024, 11, 9));
    ASSERT_EQ(w.receiveDate(), QDate(2024, 11, 9));
    typeReceived(QStringLiteral("Belt"), 2);
    typeReceived(QStringLiteral("Pad"), 1);
    w.cmdSave()->click();

    // The new day takes index 2 and the later days move one place up, so the indexes used below
    // are those after the save. Awaited are 10 - 3 - 2 = 5 Belts and 3 - 1 - 1 = 1 Pad.
    ASSERT_EQ(tabNames(),
              (QStringList{"tlstorder", "Receive", "20241109", "20241114", "20241124"}));
    EXPECT_EQ(tabShows(2), (QStringList{"Belt|2", "Pad|1"}));
    EXPECT_EQ(tabShows(3), QStringList{"Belt|3"});
    EXPECT_EQ(tabShows(4), QStringList{"Pad|1"});
    EXPECT_EQ(tabShows(1), (QStringList{"Belt|5|0", "Pad|1|0"}));
}

TEST_F(PurchaseOrderWindowTest, AClosedOrderLosesItsReceiveTabAndKeepsItsDeliveries)
{
    const QString key = QStringLiteral("HQ.o1");
    order(key, 45600.0, true);
    line(key, QStringLiteral("HQ.belt"), 10, 4.0);
    line(key, QStringLiteral("HQ.belt"), 4, 4.0, 45605.0);
    line(key, QStringLiteral("HQ.belt"), 1, 4.0, 45610.0);
    frmPurchaseOrder& w = open(key);
    QTabWidget& tabs = *w.tabs();

    // Of 10 Belts only 5 came, yet a closed order awaits nothing and has no Receive tab. The
    // delivery days therefore start at index 1 here, so the list is read directly and not through
    // tabShows().
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.widget(1)->objectName(), QStringLiteral("20241109"));
    EXPECT_EQ(tabs.widget(2)->objectName(), QStringLiteral("20241114"));
    tabs.setCurrentIndex(1);
    EXPECT_EQ(shownRows(w.tlstRecvd(), {PoLines::Name, PoLines::Qty}), QStringList{"Belt|4"});
    tabs.setCurrentIndex(2);
    EXPECT_EQ(shownRows(w.tlstRecvd(), {PoLines::Name, PoLines::Qty}), QStringList{"Belt|1"});
}

TEST_F(PurchaseOrderWindowTest, TwoLinesOfOneItemShowAsTwoRowsAndSizesSortAsText)
{
    // The size named 7 gets list order 10 and the size named 2 gets 2. By size name, or by list
    // order as a number, size 2 would come first. Only the list order compared as text puts 7
    // first, because "10" sorts before "2".
    db().execNative("update sizes set listorder = 10 where k = ?", {uniformSize("7")});
    db().execNative("update sizes set listorder = 2 where k = ?", {uniformSize("2")});
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.gi.1"), 1, 10.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.gi.2"), 1, 10.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 2, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 2, 4.0);
    const frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));

    // "Gi 10" sorts before "Gi 2"; the Shipping row comes last.
    EXPECT_EQ(shownRows(w.tlstorder(), {PoLines::Name, PoLines::Size, PoLines::Qty}),
              (QStringList{"Belt||2", "Belt||2", "Gi|7|1", "Gi|2|1", "Shipping||"}));
}

TEST_F(PurchaseOrderWindowTest, TypedCostsAndQuantitiesMakeTheLineTotal)
{
    order(QStringLiteral("HQ.o1"), {}, false, 0.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 12.5);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));

    // The steps build on each other: each keeps what the earlier ones typed. The quantity 4 stays
    // through all the costs, giving 4 x 12.50, 4 x 10.00 and 4 x 1,000.25. Text that is not an
    // amount stays visible in the cell and counts as 0 in the totals.
    const struct
    {
        int column;
        QVariant typed;
        const char* shownLine; // cost|qty|total
        const char* total;
    } steps[] = {
        {PoLines::Qty, 4, "$12.50|4|$50.00", "Total cost: $50.00"},
        {PoLines::Cost, QStringLiteral("10"), "$10.00|4|$40.00", "Total cost: $40.00"},
        {PoLines::Cost, QStringLiteral("abc"), "abc|4|$0.00", "Total cost: $0.00"},
        {PoLines::Cost, QStringLiteral("1,000.25"), "$1,000.25|4|$4,001.00",
         "Total cost: $4,001.00"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shownLine);
        type(rowNamed(QStringLiteral("Belt")), step.column, step.typed);
        // The first shown row is the Belt, since the Shipping row sorts last.
        EXPECT_EQ(shownRows(w.tlstorder(), {PoLines::Cost, PoLines::Qty, PoLines::Total}).first(),
                  QString::fromLatin1(step.shownLine));
        EXPECT_EQ(w.totalPanel(), QString::fromLatin1(step.total));
    }
    type(PoLines::shippingRow(w.orderLines()), PoLines::Total, QStringLiteral("7.5"));
    // A Currency's raw number counts ten-thousandths, so 75000 is 7.50. The Shipping amount is
    // typed into the Total column of its row and joins the total: 4,001.00 + 7.50 = $4,008.50.
    EXPECT_EQ(w.getshipping(), Db::Currency::fromRaw(75000));
    EXPECT_EQ(w.totalPanel(), QStringLiteral("Total cost: $4,008.50"));
    EXPECT_TRUE(w.changed);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("*PO #P1 - Budo Supply"));
}

TEST_F(PurchaseOrderWindowTest, ATypedCostOrShippingIsSavedAsShownOrNamedWithNothingSaved)
{
    Dialogs::RecordingDialogs dialogs;
    // A number of 400 nines is beyond the range of a double, which ends near 1.8 x 10^308. It must
    // be refused like any other bad text and not become infinity.
    const QString fourHundredDigits(400, u'9');
    // What is stored must equal what the cell shows, so 12.505 is kept as 12.50 and 0.004 as 0. A
    // comma is accepted only where it groups thousands: "1,200.00" passes and "12,50" does not. A
    // leading plus and an exponent are refused, although general number parsing would take them.
    const struct
    {
        QString typed;
        const char* shown; // "" when refused: the cell shows what was typed
        double stored;
    } cases[] = {
        {"12.505", "$12.50", 12.5},
        {"1,200.00", "$1,200.00", 1200},
        {"$12.50", "$12.50", 12.5},
        {"0.004", "$0.00", 0},
        {"12,50", "", 0},
        {"abc", "", 0},
        {"12 50", "", 0},
        {"12.50.3", "", 0},
        {"+5", "", 0},
        {"1e3", "", 0},
        {"NaN", "", 0},
        {fourHundredDigits, "", 0},
    };
    // The same texts go through both places where money is typed: the Cost of the Belt line and
    // the Total cell of the Shipping row. The caption is the name the refusal uses for the cell.
    for (const auto& [column, key, caption] : {std::tuple{PoLines::Cost, "cost", "Cost"},
                                               std::tuple{PoLines::Total, "total", "Shipping"}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(caption) + " " + c.typed.left(20).toStdString());
            // Each case starts from an order of 2 Belts at $4.00 with $5.00 shipping. The old rows
            // are deleted so that the key HQ.o1 can be used again.
            db().execNative("delete from [purch order]");
            db().execNative("delete from [PO - Items]");
            order(QStringLiteral("HQ.o1"), {}, false, 5.0);
            line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 2, 4.0);
            frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
            w.show();
            const int row = column == PoLines::Cost ? rowNamed(QStringLiteral("Belt"))
                                                    : PoLines::shippingRow(w.orderLines());
            // The text goes through a real cell editor here, because the refused look belongs to
            // the editor while it is open. A null editor means the cell could not be opened for
            // typing, and nothing after it could be checked.
            QLineEdit* editor =
                typeIntoOpenEditor(*w.tlstorder(), row, QLatin1String(key), c.typed);
            ASSERT_NE(editor, nullptr);
            // The bad-amount look shows while the text is typed, before the edit ends.
            EXPECT_EQ(looksRefused(*editor), !*c.shown);
            commitEditor(editor);
            const QString shown = shownInCell(*w.tlstorder(), row, QLatin1String(key));
            // Earlier messages are dropped, so those counted below come from the save alone.
            dialogs.clear();
            ASSERT_TRUE(w.cmdSave()->isEnabled());
            w.cmdSave()->click();
            const double stored =
                db().scalarNative(column == PoLines::Cost
                                      ? "select buy from [PO - Items] where [order] = 'HQ.o1'"
                                      : "select shipping from [purch order] where k = 'HQ.o1'")
                    .toDouble();
            // A refused text gives exactly one message, which counts rows from 1 while the grid
            // counts from 0. The database then still holds the 4.00 or 5.00 written before the
            // window opened, and the window still counts as edited.
            if (*c.shown) {
                EXPECT_EQ(shown, QLatin1String(c.shown));
                EXPECT_TRUE(dialogs.messages().isEmpty());
                EXPECT_DOUBLE_EQ(stored, c.stored);
            } else {
                EXPECT_EQ(shown, c.typed) << "never dressed as an amount";
                ASSERT_EQ(dialogs.messages().size(), 1);
                EXPECT_TRUE(dialogs.messages().first().text.startsWith(
                    QStringLiteral("\"%1\" in row %2 holds")
                        .arg(QLatin1String(caption))
                        .arg(row + 1)))
                    << dialogs.messages().first().text.toStdString();
                EXPECT_DOUBLE_EQ(stored, column == PoLines::Cost ? 4.0 : 5.0) << "nothing saved";
                EXPECT_TRUE(w.changed);
            }
            // The window goes before the next case deletes the rows it shows. The reference w is
            // dead from here on.
            window.reset();
        }
    }
}

TEST_F(PurchaseOrderWindowTest, ATypedQuantityIsAWholeNumberInItsRangeOrNamedWithNothingSaved)
{
    Dialogs::RecordingDialogs dialogs;
    struct QtyCase
    {
        const char* typed;
        int stored; // -1: refused, the cell shows what was typed
    };
    // A blank Qty is refused: a line of none would be kept but never shown.
    const QtyCase qtyCases[] = {{"3", 3},    {"1,000", 1000}, {"-5", -1},  {"0", -1},
                                {"1e3", -1}, {"abc", -1},     {"2.5", -1}, {"99999999999", -1},
                                {"", -1},    {"7.5", -1},     {"-1", -1}};
    // Zero is allowed in Rcvd, where nothing has come for the line, but refused in Qty. Negative
    // numbers, fractions and exponents are refused in both.
    const QtyCase rcvdCases[] = {{"3", 3},    {"0", 0},    {"-1", -1},
                                 {"1e3", -1}, {"abc", -1}, {"7.5", -1}};
    // A line of 2 Belts at $4.00 and $5.00 shipping: an unsent order's Qty, a sent one's Rcvd.
    for (const bool sent : {false, true}) {
        // The two tables differ in length, so they are different array types and could not be the
        // two results of one conditional. Wrapped in spans they can share the loop.
        for (const auto& c :
             sent ? std::span<const QtyCase>(rcvdCases) : std::span<const QtyCase>(qtyCases)) {
            const bool refused = c.stored < 0;
            SCOPED_TRACE(std::string(sent ? "Rcvd " : "Qty ") + c.typed);
            db().execNative("delete from [purch order]");
            db().execNative("delete from [PO - Items]");
            // The sent date decides which cell can be typed into: without it the order list's Qty
            // is open, with it the Receive tab exists and its Rcvd is.
            order(QStringLiteral("HQ.o1"), sent ? QVariant(45600.0) : QVariant(), false, 5.0);
            line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 2, 4.0);
            frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
            w.show();
            if (sent)
                w.tabs()->setCurrentIndex(1);
            GridView& view = sent ? *w.tlstRecvd() : *w.tlstorder();
            // The typed column has the key "count" in the receive list and "qty" in the order
            // list.
            const QString key = QLatin1String(sent ? "count" : "qty");
            int row = 0;
            // The receive list and the order list hold different rows, so the Belt is searched for
            // in the one in use. If it were missing, row would end at the row count and the editor
            // check below would stop the case.
            while (row < view.grid().rowCount() && view.grid().text(row, "name") != "Belt")
                ++row;
            QLineEdit* editor = typeIntoOpenEditor(view, row, key, QLatin1String(c.typed));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(looksRefused(*editor), refused) << "the bad-amount look as it is typed";
            commitEditor(editor);
            dialogs.clear();
            ASSERT_TRUE(w.cmdSave()->isEnabled());
            w.cmdSave()->click();
            const int ordered =
                db().scalarNative("select sum([count]) from [PO - Items] where [supply date] is "
                                  "null")
                    .toInt();
            // A sum over no rows is null in SQL, so ifnull turns "nothing received" into 0.
            const int received =
                db().scalarNative("select ifnull(sum([count]), 0) from [PO - Items] where "
                                  "[supply date] is not null")
                    .toInt();
            if (refused) {
                EXPECT_EQ(shownInCell(view, row, key), QLatin1String(c.typed));
                ASSERT_EQ(dialogs.messages().size(), 1);
                EXPECT_TRUE(dialogs.messages().first().text.startsWith(
                    QStringLiteral("\"%1\" in row %2 %3")
                        .arg(QLatin1String(sent ? "Rcvd" : "Qty"))
                        .arg(row + 1)
                        .arg(*c.typed ? QStringLiteral("holds") : QStringLiteral("is empty"))))
                    << dialogs.messages().first().text.toStdString();
                EXPECT_EQ(ordered, 2) << "nothing saved";
                EXPECT_EQ(received, 0) << "nothing saved";
                EXPECT_TRUE(w.changed);
            } else {
                EXPECT_TRUE(dialogs.messages().isEmpty());
                EXPECT_EQ(sent ? received : ordered, c.stored);
            }
            // Read back, the order shows the lines and the total that are stored.
            window.reset();
            frmPurchaseOrder& again = open(QStringLiteral("HQ.o1"));
            // Receiving does not change what was ordered, and a refused text changes nothing, so
            // both leave the 2 Belts. Only an accepted Qty shows its new number: "1,000" gives
            // 1000 x 4.00 + 5.00 = $4,005.00.
            const int qty = sent || refused ? 2 : c.stored;
            EXPECT_EQ(shownRows(again.tlstorder(), {PoLines::Name, PoLines::Qty}),
                      (QStringList{QStringLiteral("Belt|%1").arg(qty), "Shipping|"}));
            EXPECT_EQ(
                again.totalPanel(),
                QStringLiteral("Total cost: %1").arg(QLocale().toCurrencyString(qty * 4.0 + 5.0)));
            window.reset();
        }
    }
}

TEST_F(PurchaseOrderWindowTest, AShippingBeyondWhatAnOrderCanTotalIsRefusedAtEverySave)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"), {}, false, 5.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 2, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    w.show();
    const int row = PoLines::shippingRow(w.orderLines());
    // This is the largest amount a 64-bit count of ten-thousandths can hold, 9223372036854775807
    // of them. It reads as a proper amount by itself, but adding the $8.00 of Belts would go past
    // the range.
    const QString typed = QStringLiteral("922337203685477.5807");
    typeIntoCell(*w.tlstorder(), row, QStringLiteral("total"), typed);
    // The refusal must not wear off. The typed text stays in the cell and the order stays edited,
    // so every further save meets the same amount and must give the same single message.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        dialogs.clear();
        w.cmdSave()->click();
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().first().text.startsWith(
            QStringLiteral("\"Shipping\" in row %1 holds").arg(row + 1)))
            << dialogs.messages().first().text.toStdString();
        EXPECT_DOUBLE_EQ(
            db().scalarNative("select shipping from [purch order] where k = 'HQ.o1'").toDouble(),
            5.0)
            << "never saved";
        EXPECT_TRUE(w.changed);
        EXPECT_EQ(shownInCell(*w.tlstorder(), row, QStringLiteral("total")), typed);
    }
}

TEST_F(PurchaseOrderWindowTest, DeleteHidesStoredLinesDropsNewOnesAndZeroesTheShipping)
{
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.gi.1"), 2, 10.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    // A line added since the order was read has no line key yet.
    Grid& grid = w.orderLines();
    const int added = grid.addRow(QStringLiteral("Pad"));
    grid.setValue(added, QStringLiteral("name"), QStringLiteral("Pad"));
    grid.setValue(added, QStringLiteral("id"), QStringLiteral("HQ.pad"));
    // This is the text the rows sort by: the name, a space and the size's list order. The Pad has
    // no size, so nothing follows the space.
    grid.setValue(added, QStringLiteral("name_sizeorder"), QStringLiteral("Pad "));
    grid.setValue(added, QStringLiteral("Total"),
                  QVariant::fromValue(Db::Currency::fromRaw(90000)));
    // The cells were set directly and not typed, so the total is worked out on request here: 20.00
    // Belts, 20.00 Gi, 9.00 Pad and 5.00 shipping make $54.00.
    w.Retotal(-1, {});
    ASSERT_EQ(w.totalPanel(), QStringLiteral("Total cost: $54.00"));

    select({rowNamed(QStringLiteral("Belt"))});
    press(Qt::Key_Delete);
    EXPECT_EQ(shownRows(w.tlstorder(), {PoLines::Name}), (QStringList{"Gi", "Pad", "Shipping"}));
    EXPECT_EQ(w.totalPanel(), QStringLiteral("Total cost: $34.00"));
    EXPECT_TRUE(w.changed);

    // Several rows, from the last selected to the first.
    select({rowNamed(QStringLiteral("Pad")), PoLines::shippingRow(grid),
            rowNamed(QStringLiteral("Gi"), QStringLiteral("2"))});
    // Backspace removes like Delete. The three rows meet three outcomes: the Pad has no line key
    // and leaves the grid, the stored Gi is only hidden, and the Shipping row stays with its
    // amount set to 0.
    press(Qt::Key_Backspace);
    EXPECT_EQ(lines_(w), QStringList{"Shipping||||$0.00"});
    EXPECT_EQ(w.totalPanel(), QStringLiteral("Total cost: $0.00"));
    EXPECT_EQ(w.getshipping(), Db::Currency());
    // The stored lines stay in the grid, marked for the save to delete.
    EXPECT_EQ(grid.rowCount(), 3);
    // Lines marked as removed do not count as item lines, which is what holds back Save and Send
    // when nothing else is left. The three rows still in the grid are the hidden Belt, the hidden
    // Gi and Shipping.
    EXPECT_FALSE(PoLines::hasItemLine(grid));
}

TEST_F(PurchaseOrderWindowTest, ASentOrderKeepsItsLinesLocked)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"), 45600.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));

    // The refusal comes as a message, and neither the rows nor the edited mark may change.
    select({rowNamed(QStringLiteral("Belt"))});
    press(Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Order Locked"));
    EXPECT_EQ(dialogs.messages().first().text,
              QStringLiteral("You cannot modify an order that has already been sent."));
    EXPECT_EQ(lines_(w), (QStringList{"Belt||$4.00|5|$20.00", "Shipping||||$5.00"}));
    EXPECT_FALSE(w.changed);
    // Neither a line's cost nor the shipping can be typed.
    const Grid& grid = w.orderLines();
    // Every row is checked in each of the three columns, so this covers the Total cell of the
    // Shipping row, which can be typed into while an order is unsent.
    for (int column : {int(PoLines::Cost), int(PoLines::Qty), int(PoLines::Total)})
        for (int row = 0; row < grid.rowCount(); ++row)
            EXPECT_EQ(grid.cellView(row, column).look.editStart, GridEditSettings::Never)
                << row << " " << column;
}

TEST_F(PurchaseOrderWindowTest, LinesAreMarkedAgainstTheChosenSuppliersCatalogue)
{
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.belt"), 3.0);
    listed(QStringLiteral("HQ.s2"), QStringLiteral("HQ.pad"), 8.0);
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.pad"), 1, 9.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));

    // A supplier key limits the marking to orders of that supplier, so a change to another
    // supplier's catalogue leaves this order as it was.
    w.marksupplieritems(QStringLiteral("HQ.s2")); // not this order's supplier
    EXPECT_TRUE(pictured(w.tlstorder()).isEmpty());

    w.marksupplieritems({});
    // An empty key marks the lines whatever the supplier. HQ.s1 lists only the Belt, so the Pad
    // gets the picture and the red name. It stands in row 1, after the Belt.
    EXPECT_EQ(pictured(w.tlstorder()), QStringList{"Pad"});
    const QAbstractItemModel& model = *w.tlstorder()->model();
    EXPECT_EQ(model.index(1, PoLines::Name).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));

    ComboItems::selectKey(w.cmbVendor(), QStringLiteral("HQ.s2"));
    // With the supplier changed the marks turn round: HQ.s2 lists the Pad, whose name goes back to
    // black, and not the Belt. The catalogue's own prices, 3.00 and 8.00, do not touch the costs
    // on the order.
    w.marksupplieritems(QStringLiteral("HQ.s2"));
    EXPECT_EQ(pictured(w.tlstorder()), QStringList{"Belt"});
    EXPECT_EQ(model.index(1, PoLines::Name).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 0, 0));
    // Costs stay as ordered.
    EXPECT_EQ(lines_(w),
              (QStringList{"Belt||$4.00|1|$4.00", "Pad||$9.00|1|$9.00", "Shipping||||$5.00"}));
}

TEST_F(PurchaseOrderWindowTest, LeavingAnEditedOrderAsksFirst)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    EXPECT_TRUE(w.checksave());
    EXPECT_TRUE(dialogs.asked().isEmpty());

    type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 3);
    // The answer has to be set before the question is raised, because the recording dialogs reply
    // at once and do not wait for a user.
    dialogs.answer(Dialogs::Cancel);
    w.show();
    // close() returns false when the window refuses its close event, so Cancel keeps it open with
    // its edits.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Save Changes"));
    EXPECT_EQ(dialogs.messages().first().text,
              QStringLiteral("Save changes to this purchase order?"));
    dialogs.answer(Dialogs::No);
    // No lets the window close and writes nothing: the stored quantity is still 1 although 3 was
    // typed.
    EXPECT_TRUE(w.mayclose());
    EXPECT_EQ(db().scalarNative("select [count] from [PO - Items]").toInt(), 1);

    // Without a stock location the order cannot be saved: only letting the edits go is offered.
    w.cmbStockLocation()->setCurrentIndex(-1);
    dialogs.answer(Dialogs::Cancel);
    EXPECT_FALSE(w.checksave());
    EXPECT_EQ(dialogs.messages().last().title, QStringLiteral("Discard Changes"));
    EXPECT_EQ(dialogs.messages().last().text,
              QStringLiteral("Are you sure you wish to discard changes?"));
    dialogs.answer(Dialogs::Ok);
    EXPECT_TRUE(w.checksave());
    // hide() raises no close event, so the test ends without another question.
    w.hide();
}

TEST_F(PurchaseOrderWindowTest, TheReceiveDateStaysOnOrAfterTheSentDate)
{
    const QDate sent(2026, 6, 10);
    // The database keeps a date as its count of days since 30 December 1899, so 10 June 2026 is
    // stored as 46183.
    order(QStringLiteral("HQ.o1"), QVariant(QDate(1899, 12, 30).daysTo(sent)));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);

    // Sent later than today: the delivery is dated the sent day, not today.
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(9, 0)));
    open(QStringLiteral("HQ.o1"));
    QCalendarWidget* calendar = window->ddate();
    EXPECT_EQ(calendar->selectedDate(), sent);

    // Turning to a month before the sent one is undone to the earliest allowed page. From March
    // 2026 the calendar returns to June. From August 2025 only the year has to move, since August
    // 2026 already lies after the sent date.
    calendar->setCurrentPage(2026, 3);
    EXPECT_EQ(calendar->monthShown(), 6);
    calendar->setCurrentPage(2025, 8);
    EXPECT_EQ(calendar->yearShown(), 2026);
    EXPECT_EQ(calendar->monthShown(), 8);
    // A day before the sent date cannot be picked, and the calendar falls back to the sent date
    // itself. The forbidden days are tinted up to the day before, while the sent day has no
    // background of its own.
    calendar->setSelectedDate(QDate(2026, 6, 5));
    EXPECT_EQ(calendar->selectedDate(), sent);
    for (int day : {1, 9})
        EXPECT_EQ(calendar->dateTextFormat(QDate(2026, 6, day)).background().color(),
                  QColor(255, 200, 200))
            << day;
    EXPECT_EQ(calendar->dateTextFormat(sent).background().style(), Qt::NoBrush);

    // Sent before today: today.
    Clock::setFixed(QDateTime(QDate(2026, 7, 2), QTime(9, 0)));
    // The receive date is chosen when the order loads, so the order is opened again after the
    // clock has moved. That destroys the first window together with the calendar pointer above,
    // which is why the calendar is fetched anew.
    open(QStringLiteral("HQ.o1"));
    EXPECT_EQ(window->ddate()->selectedDate(), QDate(2026, 7, 2));
}

TEST_F(PurchaseOrderWindowTest, SavingANewOrderStoresItAndLeavesTheWindowUnchanged)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 2, 4.0);
    frmPurchaseOrder& w = open({}, QStringLiteral("HQ.s1"));
    // A new order without item lines has nothing to save yet.
    EXPECT_FALSE(w.cmdSave()->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("New Purchase Order - Budo Supply"));
    // A line as the item drops add it: no line key yet.
    Grid& grid = w.orderLines();
    const int added = grid.addRow(QStringLiteral("Pad"));
    // The type of the first pair is written out because the others are plain braces, from which
    // the loop could not work out a type.
    for (const auto& [key, value] : {std::pair<const char*, QVariant>{"name", "Pad"},
                                     {"id", "HQ.pad"},
                                     {"is", "StockItem"},
                                     {"Qty", 2},
                                     {"Cost", QVariant::fromValue(Db::Currency::fromRaw(80000))}})
        grid.setValue(added, QString::fromLatin1(key), value);
    // The quantity is typed over the 2 set above. This goes the way of a user's edit, so it marks
    // the order as changed, puts the star in the title and lets Save be pressed.
    type(rowNamed(QStringLiteral("Pad")), PoLines::Qty, 3);
    ASSERT_TRUE(w.cmdSave()->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("*New Purchase Order - Budo Supply"));

    w.cmdSave()->click();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_FALSE(w.changed);
    // The first save gives the order its key, and the number shown in the box and the title is
    // made from that key by ponumber(). Until then the title says "New Purchase Order".
    ASSERT_TRUE(w.pok.startsWith(QStringLiteral("c.HQ.")));
    const QString number = Stock::ponumber(w.pok);
    EXPECT_EQ(w.txtPO()->text(), number);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PO #") + number + QStringLiteral(" - Budo Supply"));
    // The typed quantity 3 is stored, not the 2 first set, and the raw cost 80000 arrives as 8.0.
    EXPECT_EQ(db().scalarNative("select [count] || '|' || buy from [PO - Items] where [order] = ?",
                                {w.pok})
                  .toString(),
              QStringLiteral("3|8.0"));
    // The line read back from the database now has its key.
    EXPECT_FALSE(grid.text(rowNamed(QStringLiteral("Pad")), QStringLiteral("k")).isEmpty());
}

TEST_F(PurchaseOrderWindowTest, SendingAsksThenBooksAndLocksTheOrder)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    EXPECT_FALSE(w.cmdsent()->isEnabled());          // no sent date yet
    EXPECT_EQ(tabNames(), QStringList{"tlstorder"}); // nothing to receive yet
    // The date alone enables Send, because the order already has a supplier, a location and a
    // line.
    w.dsent()->setDate(QDate(2026, 3, 2));
    ASSERT_TRUE(w.cmdsent()->isEnabled());

    dialogs.answer(Dialogs::Cancel);
    // Cancel must stop the sending before anything is written: the order stays unsent and the
    // ledger empty.
    w.cmdsent()->click();
    EXPECT_FALSE(w.issent);
    EXPECT_EQ(db().scalarNative("select count(*) from ledger").toInt(), 0);

    dialogs.answer(Dialogs::Ok);
    w.cmdsent()->click();
    // The two messages are the same question asked twice, once cancelled and once accepted. An
    // error from the save or the booking would be a third.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(1).title, QStringLiteral("Confirm sent order"));
    EXPECT_TRUE(w.issent);
    EXPECT_FALSE(w.changed);
    EXPECT_TRUE(w.cmdsent()->isHidden());
    EXPECT_EQ(tabNames(), (QStringList{"tlstorder", "Receive"}));
    // These boxes are locked once the order has gone out, while the notes stay open. The list
    // names its element type because the four pointers have different types.
    for (QWidget* header :
         std::initializer_list<QWidget*>{w.txtPO(), w.cmbVendor(), w.cmbStockLocation(), w.dsent()})
        EXPECT_FALSE(header->isEnabled()) << header->objectName().toStdString();
    EXPECT_TRUE(w.txtmynotes()->isEnabled());
    // Sending turns "Order not sent" into the amount owed, 5 x 4.00 + 5.00. The Receive tab
    // appears, and all 5 Belts are awaited at once without the order being opened again.
    EXPECT_EQ(w.owingPanel(), QStringLiteral("Owing: $25.00"));
    EXPECT_EQ(pictured(w.tlstorder()), QStringList{"Belt"});
    EXPECT_EQ(shownRows(w.tlstRecvd(), {PoLines::Qty, PoLines::Rcvd}), QStringList{"5|0"});
    EXPECT_EQ(db().scalarNative("select count(*) from ledger where description = 'New Purchase "
                                "Order' and src = 'HQ.o1'")
                  .toInt(),
              2);
}

TEST_F(PurchaseOrderWindowTest, ASentDateTypedAsNoDayHoldsSaveBackNamingTheBox)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    // The day-first format is set by the test, so the digits typed below are read as day, month
    // and year whatever the machine's own format. 31022026 then becomes 31/02/2026, a day that
    // does not exist.
    w.dsent()->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    w.dsent()->setDate(QDate(2026, 3, 2));
    type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 7);
    auto* typed = w.dsent()->findChild<DateBox*>()->lineEdit();
    // The whole text is selected first, so the typed digits replace the date and are not put in
    // between its parts.
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("31022026"));

    const QString why = QStringLiteral("The Sent \"31/02/2026\" is not a date. Type a day of the "
                                       "calendar or pick one from the calendar.");
    EXPECT_FALSE(w.cmdSave()->isEnabled());
    EXPECT_TRUE(w.cmdSave()->toolTip().contains(
        QStringLiteral("The Sent box holds no day of the calendar")))
        << w.cmdSave()->toolTip().toStdString();
    EXPECT_FALSE(w.cmdsent()->isEnabled()) << "the day it holds is not the day typed";
    // A save asked for otherwise (the close question's Yes) is refused, naming the box.
    EXPECT_FALSE(w.saveGuarded());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().at(0).title, QStringLiteral("Not a date"));
    EXPECT_EQ(dialogs.messages().at(0).text, why);
    // The stored 5 shows that nothing was written, not even the quantity 7, which has no fault of
    // its own. It is saved only after the date is mended.
    EXPECT_EQ(db().scalarNative("select [count] from [PO - Items]").toInt(), 5);
    EXPECT_TRUE(w.changed);

    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("28022026"));
    ASSERT_TRUE(w.cmdSave()->isEnabled());
    EXPECT_FALSE(w.cmdSave()->toolTip().contains(QStringLiteral("no day")));
    w.cmdSave()->click();
    EXPECT_EQ(db().scalarNative("select [count] from [PO - Items]").toInt(), 7);
    // Still the one message from the refused save: the save with a proper date raised none.
    EXPECT_EQ(dialogs.messages().size(), 1);
}

TEST_F(PurchaseOrderWindowTest, AFailedSaveKeepsTheEditsAndSaysSo)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 7);
    w.dsent()->setDate(QDate(2026, 3, 2));

    // The header is written, then the line update fails.
    db().failStatement(4);
    // Ok answers the question before sending. The failure then comes from the save that sending
    // makes first, so the booking must not be reached.
    dialogs.answer(Dialogs::Ok);
    w.cmdsent()->click();
    // The failure is cleared before the checks, which run statements of their own on the same
    // connection.
    db().clearFailure();
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages().at(1).title, QStringLiteral("Purchase Order Save Failure"));
    EXPECT_EQ(dialogs.messages().at(1).text,
              QStringLiteral("The Purchase Order could not be saved, so it has not been recorded "
                             "as sent."));
    // The whole save is undone, the header with the lines: no order date, no ledger rows and 5
    // Belts in the database. The window keeps the typed 7 with its total of $28.00, so nothing the
    // user entered is lost.
    EXPECT_TRUE(w.changed);
    EXPECT_FALSE(w.issent);
    EXPECT_EQ(lines_(w).first(), QStringLiteral("Belt||$4.00|7|$28.00"));
    EXPECT_EQ(db().scalarNative("select count(*) from ledger").toInt(), 0);
    EXPECT_TRUE(
        db().scalarNative("select [order date] from [purch order] where k = 'HQ.o1'").isNull());
    EXPECT_EQ(db().scalarNative("select [count] from [PO - Items] where [order] = 'HQ.o1'").toInt(),
              5);

    // Leaving offers the save; Yes saves.
    dialogs.answer(Dialogs::Yes);
    EXPECT_TRUE(w.checksave());
    EXPECT_EQ(dialogs.messages().last().title, QStringLiteral("Save Changes"));
    EXPECT_FALSE(w.changed);
    EXPECT_EQ(db().scalarNative("select [count] from [PO - Items] where [order] = 'HQ.o1'").toInt(),
              7);
}

TEST_F(PurchaseOrderWindowTest, SendAndSaveWaitForASupplierALocationAndAnItemLine)
{
    const struct
    {
        const char* name;
        const char* supplier;
        bool location;
        bool removeLine;
        bool sendable;
    } cases[] = {
        {"complete", "HQ.s1", true, false, true},
        {"no supplier", "", true, false, false},
        {"no location", "HQ.s1", false, false, false},
        {"only removed lines and Shipping", "HQ.s1", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from [PO - Items]");
        db().execNative("delete from [purch order]");
        order(QStringLiteral("HQ.o1"));
        // An empty supplier name in the table becomes a null in the order, which opens with no
        // supplier chosen.
        db().execNative("update [purch order] set [ordered from] = ?",
                        {*c.supplier ? QVariant(QString::fromLatin1(c.supplier)) : QVariant()});
        line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
        frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
        if (!c.location)
            w.cmbStockLocation()->setCurrentIndex(-1);
        if (c.removeLine) {
            select({rowNamed(QStringLiteral("Belt"))});
            press(Qt::Key_Delete);
        }
        // Setting the sent date supplies what Send needs besides the three things under test, and
        // it makes the order edited. A disabled button is therefore due to the missing supplier,
        // location or line alone.
        w.dsent()->setDate(QDate(2026, 3, 2));
        EXPECT_EQ(w.cmdsent()->isEnabled(), c.sendable);
        // Save waits for the same three things as Send. The edits remain marked even when they
        // cannot be saved, so leaving can still ask about them.
        EXPECT_EQ(w.cmdSave()->isEnabled(), c.sendable);
        EXPECT_TRUE(w.changed);
    }
}

TEST_F(PurchaseOrderWindowTest, AChosenLocationFillsOnlyABlankDeliveryBox)
{
    db().execNative("insert into [stock locations] (db, k, name, Shipping) values "
                    "('HQ', 'HQ.loc2', 'Annex', '9 Annex Way'), ('HQ', 'HQ.loc3', 'Yard', null)");
    // The lists are read again so that the two new locations are known before the window opens.
    DataLinks::reloadlists();
    frmPurchaseOrder& w = open({}, QStringLiteral("HQ.s1"));
    QComboBox* location = w.cmbStockLocation();
    EXPECT_EQ(ComboItems::text(location), QStringLiteral("Annex")); // the first by name

    // The location is changed twice with a typed address in the box, once away and once back, and
    // neither change may overwrite it. The fixture's key needs this-> because the combo box here
    // has the same name.
    w.txtdelivery()->setPlainText(QStringLiteral("Typed address"));
    ComboItems::selectKey(location, QStringLiteral("HQ.loc2"));
    ComboItems::selectKey(location, this->location);
    EXPECT_EQ(w.txtdelivery()->toPlainText(), QStringLiteral("Typed address"));

    w.txtdelivery()->setPlainText(QStringLiteral("  "));
    // A box holding only spaces counts as blank, so the new location's address replaces them.
    ComboItems::selectKey(location, QStringLiteral("HQ.loc2"));
    EXPECT_EQ(w.txtdelivery()->toPlainText(), QStringLiteral("9 Annex Way"));

    // A location without an address leaves a cleared box empty.
    w.txtdelivery()->clear();
    ComboItems::selectKey(location, QStringLiteral("HQ.loc3"));
    EXPECT_EQ(w.txtdelivery()->toPlainText(), QString());
    EXPECT_TRUE(w.changed);
}

TEST_F(PurchaseOrderWindowTest, AReportChosenWithUnsavedEditsOffersTheSaveFirst)
{
    Dialogs::RecordingDialogs dialogs;
    // One report ticked for purchase orders.
    db().execNative(
        "insert into reports (db, k, name, file) values ('HQ','HQ.r1','Order','order.rpt')");
    db().execNative("insert into reportwindows (k, appliesto) values ('HQ.r1','purchorder')");
    const auto runner = menus::services().runreport;
    QStringList ran;
    menus::services().runreport = [&](const QString& key, QWidget*, ReportParameterSource&, bool) {
        ran << key + QLatin1Char('|') +
                   db().scalarNative("select [count] from [PO - Items]").toString();
    };
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    const auto choose = [&] {
        // The print menu is told it is about to open before the report is looked up in it, as
        // happens when a user opens the menu.
        w.menubar.aboutToOpen(w.menubar.indexOfKey(QStringLiteral("mnuPrintTOP")));
        w.menubar.choose(w.menubar.indexOfKey(QStringLiteral("report.HQ.r1")));
    };
    choose(); // nothing unsaved: runs at once
    type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 6);
    // Cancel runs no report. No runs it on the stored quantity 1 and keeps the edits, so the next
    // round asks again. Yes saves first, and the report sees 6.
    for (Dialogs::Button answer : {Dialogs::Cancel, Dialogs::No, Dialogs::Yes}) {
        dialogs.answer(answer);
        choose();
    }
    menus::services().runreport = runner;

    EXPECT_EQ(ran, (QStringList{"HQ.r1|1", "HQ.r1|1", "HQ.r1|6"}));
    ASSERT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Save Changes?"));
    EXPECT_FALSE(w.changed);

    // The parameter's name is matched whatever its case, as PURCHORDER here and purchorder
    // elsewhere. A name this window does not know gives (True), a condition that leaves the report
    // unfiltered.
    EXPECT_EQ(w.makesqlparam(QStringLiteral("PURCHORDER"), QStringLiteral("PO_Main.[k]")),
              QStringLiteral("((PO_Main.[k]) = 'HQ.o1')"));
    EXPECT_EQ(w.makesqlparam(QStringLiteral("Vendor"), QStringLiteral("x")),
              QStringLiteral("(True)"));
    frmPurchaseOrder& fresh = open({}, QStringLiteral("HQ.s1"));
    EXPECT_EQ(fresh.makesqlparam(QStringLiteral("purchorder"), QStringLiteral("PO_Main.[k]")),
              QStringLiteral("((PO_Main.[k]) = '')"));
}

TEST_F(PurchaseOrderWindowTest, TheWindowKeepsItsMinimumSize)
{
    frmPurchaseOrder& w = open({}, QStringLiteral("HQ.s1"));
    w.show();
    w.resize(10, 10);
    QCoreApplication::processEvents();
    // A twip is 1/1440 inch, so at 96 dots per inch the least width of 7590 twips is 506 pixels.
    // The limits are converted here too, so the check follows the resolution in use.
    EXPECT_GE(w.width(), Twips::toPixels(7590));
    EXPECT_GE(w.height(), Twips::toPixels(5000));
    // Even at its smallest, Save and the scanner picker sit side by side within the window, and
    // the notes stand beside the lines.
    const auto placed = [&](const char* name) {
        // The widgets sit in different parents, so their positions are mapped to the window before
        // they are compared.
        const auto* widget = w.findChild<QWidget*>(QString::fromLatin1(name));
        return QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size());
    };
    EXPECT_FALSE(placed("cmdSave").intersects(placed("sa")));
    EXPECT_TRUE(w.rect().contains(placed("cmdSave")));
    EXPECT_TRUE(w.rect().contains(placed("sa")));
    EXPECT_GE(placed("txtmynotes").left(), placed("tabs").right());
    w.hide();
}

TEST_F(PurchaseOrderWindowTest, TheOpenerReusesTheOrdersWindowAndCatalogueChangesReachIt)
{
    Stock::registerWindows();
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.belt"), 3.0);
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.pad"), 1, 9.0);
    Routines::openpurchaseorder(QStringLiteral("HQ.o1"), {}, nullptr);
    // The second call for the same key must find the window of the first and not make another.
    // These windows are not held by the fixture's pointer, and TearDown closes them with
    // closeOpenWindows().
    Routines::openpurchaseorder(QStringLiteral("HQ.o1"), {}, nullptr);
    const QList<QWidget*> open = WindowFactory::loadedOfKind(PurchaseOrderKind);
    ASSERT_EQ(open.size(), 1);
    auto* w = qobject_cast<frmPurchaseOrder*>(open.first());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(pictured(w->tlstorder()).isEmpty());

    // The broadcast reaches open windows through the listener interface, without the sender
    // knowing which they are. This order is HQ.s1's, so the call marks the Pad, which that
    // supplier does not list.
    WindowFactory::broadcast<SupplierCatalogueListener>(
        [](SupplierCatalogueListener& order) { order.marksupplieritems(QStringLiteral("HQ.s1")); });
    EXPECT_EQ(pictured(w->tlstorder()), QStringList{"Pad"});
}

TEST_F(PurchaseOrderWindowTest, BecomingActiveReadsTheListsAgainAndNamesTheSupplierToTheLibrary)
{
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
    SupplierWatchingLibrary library;
    library.show();
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    w.show();
    // Becoming active depends on the window system and takes time, so the result is waited for and
    // returned. A test that went on without it would read the lists too early.
    const auto activate = [](QWidget& window) {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    };
    ASSERT_TRUE(activate(w));
    EXPECT_EQ(library.named, QStringList{"HQ.s1"});

    // A supplier and a location added, the chosen supplier renamed, while another window works.
    ASSERT_TRUE(activate(library));
    db().execNative("insert into [External Suppliers] (db, k, name, active) values "
                    "('HQ', 'HQ.s3', 'Aardvark Arms', 1)");
    db().execNative("update [External Suppliers] set name = 'Budo Supply Co' where k = 'HQ.s1'");
    db().execNative("insert into [stock locations] (db, k, name) values ('HQ', 'HQ.zz', 'Annex')");
    ASSERT_TRUE(activate(w));
    const auto texts = [](const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    };
    // The lists are sorted by name, so the new Aardvark Arms pushes Budo Supply Co from the first
    // place to the second. The choice must follow the key HQ.s1 and not the position, or the order
    // would change its supplier by itself.
    EXPECT_EQ(texts(w.cmbVendor()), (QStringList{"Aardvark Arms", "Budo Supply Co", "Kata Goods"}));
    EXPECT_TRUE(texts(w.cmbStockLocation()).contains(QStringLiteral("Annex")));
    EXPECT_EQ(ComboItems::currentKey(w.cmbVendor()), QStringLiteral("HQ.s1"));
    EXPECT_EQ(ComboItems::currentKey(w.cmbStockLocation()), location);
    // Refilling the lists is not an edit. The title takes the supplier's new name, and the library
    // is told the supplier at each of the two activations.
    EXPECT_FALSE(w.changed);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PO #P1 - Budo Supply Co"));
    EXPECT_EQ(library.named, (QStringList{"HQ.s1", "HQ.s1"}));
    w.hide();
    library.hide();
}

TEST_F(PurchaseOrderWindowTest, TheSplitterBarsComeBackWhereTheUserLeftThem)
{
    // The bar positions are kept for a user between logins, so the test begins with a login of its
    // own and later logs the same user in again.
    newSession(QStringLiteral("HQ.1"));
    order(QStringLiteral("HQ.o1"), 45600.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 1, 4.0);
    const auto split = [](const frmPurchaseOrder& w, const char* name) {
        return w.findChild<QSplitter*>(QString::fromLatin1(name));
    };
    // The first pane's share of the room, in per cent.
    const auto share = [](const QSplitter* splitter) {
        const QList<int> sizes = splitter->sizes();
        // Sizes of 750 and 250 give 75. A share, unlike a count of pixels, can be compared between
        // windows of different size.
        return sizes.at(0) * 100.0 / (sizes.at(0) + sizes.at(1));
    };
    // Drags the bar to `fraction` of the splitter's length.
    const auto drag = [](QSplitter* splitter, double fraction) {
        // Handle 1 is the bar between the first two panes. Qt numbers a hidden handle 0 before the
        // first pane.
        QSplitterHandle* bar = splitter->handle(1);
        const QPoint grip = bar->rect().center();
        const bool across = splitter->orientation() == Qt::Horizontal;
        const int length = across ? splitter->width() : splitter->height();
        // The bar is held at the grip, which stays the same distance from its edge.
        const int at = int(length * fraction);
        const QPoint to = splitter->mapToGlobal(across ? QPoint(at + grip.x(), grip.y())
                                                       : QPoint(grip.x(), at + grip.y()));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(bar->mapToGlobal(grip)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // A move reports no button of its own but the left one as held, and the release reports
        // the left button with none held any more. The positions differ by receiver: the first is
        // within the bar, the second on the screen.
        QMouseEvent move(QEvent::MouseMove, QPointF(bar->mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(bar->mapFromGlobal(to)),
                            QPointF(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        for (QMouseEvent* event : {&press, &move, &release})
            QCoreApplication::sendEvent(bar, event);
    };

    {
        frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
        w.resize(1000, 700);
        w.show();
        QCoreApplication::processEvents();
        // Where the bars start: the notes a quarter of the width, the payments 30 per cent.
        EXPECT_NEAR(share(split(w, "notessplit")), 75, 3);
        EXPECT_NEAR(share(split(w, "orderpanes")), 70, 3);
        drag(split(w, "notessplit"), 0.6);
        drag(split(w, "orderpanes"), 0.58);
        EXPECT_NEAR(share(split(w, "notessplit")), 60, 3);
        EXPECT_NEAR(share(split(w, "orderpanes")), 58, 3);
        EXPECT_NEAR(w.notesSplitShare(), 60, 3);
        EXPECT_NEAR(w.paymentsSplitShare(), 58, 3);
        // The shares are written when the defaults are saved, and the window is destroyed before
        // the next login. What the second window shows can then only come from what was stored.
        ListCode::gWinDefaults().savedefaults();
        window.reset();
    }
    newSession(QStringLiteral("HQ.1"));
    frmPurchaseOrder& again = open(QStringLiteral("HQ.o1"));
    // The second window has another size, so equal pixels would not pass: 60 per cent is about 600
    // of 1000 but about 540 of 900. The tolerance of 3 leaves room for the bar's own width and
    // rounding.
    again.resize(900, 720);
    again.show();
    QCoreApplication::processEvents();
    EXPECT_NEAR(share(split(again, "notessplit")), 60, 3);
    EXPECT_NEAR(share(split(again, "orderpanes")), 58, 3);
    again.hide();
}

#include "PurchaseOrderWindowTest.moc"

TEST_F(PurchaseOrderWindowTest, ASaveFailedAtEachStatementShowsWhatIsStoredAndNeverSavesAHalfWindow)
{
    Dialogs::RecordingDialogs dialogs;
    // Gives the stored shipping and quantities as one text, such as "5.00|5" before the save and
    // "5.00|7" after it.
    const auto stored = [this](const QString& key) {
        return db()
            .scalarNative("select printf('%.2f', p.shipping) || '|' || (select "
                          "group_concat(i.[count]) from [PO - Items] i where i.[order] = p.k) "
                          "from [purch order] p where p.k = ?",
                          {key})
            .toString();
    };
    int failing = 1;
    // Each round lets one more statement succeed before the failure, so the fault moves through
    // the save and then through the read-back. Every round uses a new order, since the one before
    // may have been saved.
    for (; failing < 100; ++failing) {
        SCOPED_TRACE(failing);
        const QString key = QStringLiteral("HQ.o%1").arg(failing);
        order(key);
        line(key, QStringLiteral("HQ.belt"), 5, 4.0);
        frmPurchaseOrder& w = open(key);
        type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 7);
        const QStringList shownBefore = lines_(w);
        const qsizetype asked = dialogs.messages().size();

        db().failStatement(failing);
        w.cmdSave()->click();
        db().clearFailure();
        // No new message means the save ran to its end before the chosen statement was reached.
        // The limit of 100 only keeps the loop from running on for ever.
        if (dialogs.messages().size() == asked)
            break; // every statement of the save and of its read-back has failed once
        ASSERT_EQ(dialogs.messages().size(), asked + 1);
        const QString said = dialogs.messages().last().title;
        if (said == QLatin1String("Purchase Order Save Failure")) {
            // A failure inside the save leaves the old quantity 5 stored and the typed 7 on
            // screen, still marked as edited.
            EXPECT_EQ(stored(key), QStringLiteral("5.00|5"));
            EXPECT_EQ(lines_(w), shownBefore);
            EXPECT_TRUE(w.changed);
            continue;
        }
        // Saved, then the read-back failed: the window says so and cannot save what it shows.
        EXPECT_EQ(said, QStringLiteral("Purchase Order Saved"));
        EXPECT_EQ(stored(key), QStringLiteral("5.00|7"));
        // The save itself stood, so the rows on screen can no longer be trusted to match it. Save
        // is off, and leaving asks nothing because no edit is waiting.
        EXPECT_FALSE(w.cmdSave()->isEnabled());
        EXPECT_TRUE(w.checksave());
        // The next action shows the order as stored, Shipping row included, and a save from
        // there keeps the stored shipping.
        w.Form_Activate();
        // Becoming active reads the order again. The Shipping row must be back with its 5.00, or
        // the next save would store an order without shipping.
        EXPECT_EQ(lines_(w), (QStringList{"Belt||$4.00|7|$28.00", "Shipping||||$5.00"}));
        type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 8);
        w.cmdSave()->click();
        EXPECT_EQ(stored(key), QStringLiteral("5.00|8"));
        EXPECT_EQ(dialogs.messages().size(), asked + 1);
    }
    // Guards the loop itself: if the failures stopped taking effect, it would end in its first
    // round without having checked anything.
    EXPECT_GT(failing, 5);
    EXPECT_LT(failing, 100);
}

TEST_F(PurchaseOrderWindowTest, ASaveOfAnOrderOrLineDeletedElsewhereSaysSoAndChangesNothing)
{
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* said;
        QStringList shown; // after the message; none: the edits as they were typed
    } cases[] = {
        {"the order",
         "delete from [purch order] where k = 'HQ.o1'",
         "The purchase order \"P1\" was deleted elsewhere",
         {}},
        {"its line",
         "delete from [PO - Items] where [order] = 'HQ.o1'",
         "The line \"Belt\" of purchase order P1 was deleted elsewhere",
         {"Shipping||||$5.00"}},
        {"its line cancelled",
         "update [PO - Items] set cancelled = 46000 where [order] = 'HQ.o1'",
         "The line \"Belt\" of purchase order P1 was cancelled elsewhere",
         {"Shipping||||$5.00"}},
        {"its line under another key",
         "update [PO - Items] set k = 'HQ.moved'",
         "The line \"Belt\" of purchase order P1 was deleted elsewhere",
         {"Belt||$4.00|5|$20.00", "Shipping||||$5.00"}},
    };
    Dialogs::RecordingDialogs dialogs;
    // Gives the notes and the quantities as one text, with "-" for notes that are null. After the
    // order alone is deleted it reads "no order|5", as the line stays behind.
    const auto stored = [this] {
        return db()
            .scalarNative("select coalesce((select ifnull(notes, '-') from [purch order] where k = "
                          "'HQ.o1'), 'no order') || '|' || coalesce((select group_concat([count]) "
                          "from [PO - Items]), 'no line')")
            .toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        order(QStringLiteral("HQ.o1"));
        line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
        frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
        type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 7);
        // The note is a change to the header, typed beside the change to the line. It shows
        // whether the header's part of the save is undone when the line is refused.
        w.txtmynotes()->setPlainText(QStringLiteral("call first"));
        const QStringList typed = lines_(w);
        db().execNative(QString::fromLatin1(c.elsewhere));
        // Taken after the change from elsewhere, so the comparison below allows that change and
        // nothing written by the window.
        const QString before = stored();
        dialogs.clear();

        w.cmdSave()->click();

        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Changed Elsewhere"));
        EXPECT_EQ(dialogs.messages().first().icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(dialogs.messages().first().text.startsWith(QLatin1String(c.said)))
            << dialogs.messages().first().text.toStdString();
        // The header written before the line is rolled back with it; no second order is made.
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(db().scalarNative("select count(*) from [purch order]").toInt(),
                  before.startsWith(QLatin1String("no order")) ? 0 : 1);
        if (c.shown.isEmpty()) {
            // Nothing is stored to show: the window keeps what was typed, with nothing to save
            // it to and nothing to ask on closing.
            EXPECT_FALSE(w.cmdSave()->isEnabled());
            EXPECT_FALSE(w.changed);
            EXPECT_EQ(lines_(w), typed);
            EXPECT_EQ(w.txtmynotes()->toPlainText(), QStringLiteral("call first"));
        } else {
            // Another try would fail the same way: the window shows the order as stored.
            EXPECT_FALSE(w.changed);
            // A line that is gone or cancelled leaves only Shipping. The line moved to another key
            // is reported as deleted, because its old key finds nothing, but it shows again with
            // its stored 5 once the order is read back.
            EXPECT_EQ(lines_(w), c.shown);
            EXPECT_EQ(w.txtmynotes()->toPlainText(), QString());
        }
    }
}

TEST_F(PurchaseOrderWindowTest, ALineSavesOnlyWhatWasTypedHereAndAFieldChangedElsewhereRefusesIt)
{
    Dialogs::RecordingDialogs dialogs;
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.gi.1"), 2, 9.0);
    // A connection of its own makes the change, as another workstation would. It is closed when
    // the call returns, so it holds nothing open while the window saves.
    const auto elsewhere = [this](const char* sql) {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QString::fromLatin1(sql));
    };
    const auto stored = [this] {
        return db()
            .scalarNative("select group_concat(k || ':' || [count] || '@' || buy, ' ') from "
                          "(select * from [PO - Items] order by k)")
            .toString();
    };
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));

    // Another field of the line typed here, and a line not touched here, changed meanwhile.
    elsewhere("update [PO - Items] set buy = 4.5 where k = 'HQ.l1'");
    elsewhere("update [PO - Items] set [count] = 6 where k = 'HQ.l2'");
    type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 7);
    w.cmdSave()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().value(0).text.toStdString();
    // The line's save writes the typed quantity alone, so the cost 4.5 set elsewhere survives
    // beside the 7 typed here. The Gi was not touched here and keeps the other side's 6, although
    // the window still showed 2.
    EXPECT_EQ(stored(), QStringLiteral("HQ.l1:7@4.5 HQ.l2:6@9.0"));
    EXPECT_EQ(lines_(w),
              (QStringList{"Belt||$4.50|7|$31.50", "Gi|2|$9.00|6|$54.00", "Shipping||||$5.00"}));

    // The same field changed meanwhile: the line is named, nothing is written.
    elsewhere("update [PO - Items] set [count] = 3 where k = 'HQ.l2'");
    type(rowNamed(QStringLiteral("Gi"), QStringLiteral("2")), PoLines::Qty, 4);
    // The Belt edit has no conflict of its own. It is typed to show that one refused line holds
    // back the whole save.
    type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 8);
    w.cmdSave()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Changed Elsewhere"));
    EXPECT_EQ(dialogs.messages().first().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(dialogs.messages().first().text.startsWith(
        QStringLiteral("The line \"Gi 2\" of purchase order P1 was changed elsewhere since it was "
                       "shown here: its Qty is no longer what was shown")))
        << dialogs.messages().first().text.toStdString();
    // The Belt stays at 7 and the Gi at the other side's 3. The window then shows the stored
    // order, 3 x 9.00 = $27.00, and both typed quantities are gone.
    EXPECT_EQ(stored(), QStringLiteral("HQ.l1:7@4.5 HQ.l2:3@9.0"));
    EXPECT_FALSE(w.changed);
    EXPECT_EQ(lines_(w),
              (QStringList{"Belt||$4.50|7|$31.50", "Gi|2|$9.00|3|$27.00", "Shipping||||$5.00"}));
}

TEST_F(PurchaseOrderWindowTest, NothingIsReceivedAgainstALineCancelledOrDeletedElsewhere)
{
    Dialogs::RecordingDialogs dialogs;
    for (const char* gone : {"update [PO - Items] set cancelled = 46000 where k = ?",
                             "delete from [PO - Items] where k = ?"}) {
        SCOPED_TRACE(gone);
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        order(QStringLiteral("HQ.o2"), 45600.0);
        line(QStringLiteral("HQ.o2"), QStringLiteral("HQ.belt"), 5, 4.0);
        // line() has just raised the counter, so this is the key of the Belt line written above.
        // The counter is not reset between the two rounds.
        const QString lineKey = QStringLiteral("HQ.l%1").arg(lines);
        const qint64 ledgerRows = db().scalarNative("select count(*) from ledger").toLongLong();
        frmPurchaseOrder& w = open(QStringLiteral("HQ.o2"));
        {
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(gone), {lineKey});
        }
        typeReceived(QStringLiteral("Belt"), 2);
        dialogs.clear();
        w.cmdSave()->click();

        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Changed Elsewhere"));
        // Called off is told as cancelled, removed as deleted.
        const QString how = QLatin1String(gone).contains(QLatin1String("cancelled"))
                                ? QStringLiteral("cancelled")
                                : QStringLiteral("deleted");
        EXPECT_TRUE(dialogs.messages().first().text.startsWith(
            QStringLiteral("The line \"Belt\" of purchase order P1 was %1 elsewhere").arg(how)))
            << dialogs.messages().first().text.toStdString();
        EXPECT_EQ(db().scalarNative("select count(*) from [PO - Items] where [supply date] is not "
                                    "null")
                      .toInt(),
                  0);
        // A receipt that is refused must leave neither a delivery row nor a booking, so the ledger
        // is compared with its count from before the window opened.
        EXPECT_EQ(db().scalarNative("select count(*) from ledger").toLongLong(), ledgerRows);
        EXPECT_EQ(tabShows(1), QStringList()) << "nothing is awaited any more";
    }
}

TEST_F(PurchaseOrderWindowTest, AnOrderIsSentOnlyAsItsLinesShowIt)
{
    const struct
    {
        const char* what;
        bool padOrdered; // a line of pads on the order when the window opens
        const char* elsewhere;
        const char* said;
        QStringList shown; // after the refusal: the order as stored
    } cases[] = {
        {"a line's cost changed",
         true,
         "update [PO - Items] set buy = 9.5 where k = 'HQ.l2'",
         "The line \"Pad\" of purchase order P1 was changed elsewhere since it was shown here: "
         "its Cost is no longer what was shown",
         {"Belt||$4.00|5|$20.00", "Pad||$9.50|2|$19.00", "Shipping||||$5.00"}},
        {"a line put on the order",
         false,
         "insert into [PO - Items] (db, k, [order], [item type], description, [count], buy) "
         "values ('HQ', 'HQ.other', 'HQ.o1', 'HQ.pad', 'x', 2, 9.0)",
         "The purchase order \"P1\" was changed elsewhere since it was shown here: the line "
         "\"Pad\" was put on it, so nothing was saved",
         {"Belt||$4.00|5|$20.00", "Pad||$9.00|2|$18.00", "Shipping||||$5.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        db().execNative("delete from [PO - Items]");
        db().execNative("delete from [purch order]");
        // The counter starts again for each case, so the Belt line is HQ.l1 and the Pad line
        // HQ.l2, the keys that the SQL in the table and the checks below name.
        lines = 0;
        Dialogs::RecordingDialogs dialogs;
        order(QStringLiteral("HQ.o1"));
        line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.belt"), 5, 4.0);
        if (c.padOrdered)
            line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.pad"), 2, 9.0);
        frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
        {
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(c.elsewhere));
        }
        // Only the Belt is edited here, and the change from elsewhere concerns the Pad. A plain
        // save lets such a change stand, but sending commits to the whole order, so any line that
        // is not as shown refuses it.
        type(rowNamed(QStringLiteral("Belt")), PoLines::Qty, 6);
        w.dsent()->setDate(QDate(2026, 3, 2));
        dialogs.answer(Dialogs::Ok);
        w.cmdsent()->click();

        // The first message is the question before sending, the second the refusal.
        ASSERT_EQ(dialogs.messages().size(), 2);
        EXPECT_EQ(dialogs.messages().at(1).title, QStringLiteral("Changed Elsewhere"));
        EXPECT_EQ(dialogs.messages().at(1).icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(dialogs.messages().at(1).text.startsWith(QString::fromLatin1(c.said)))
            << dialogs.messages().at(1).text.toStdString();
        EXPECT_TRUE(dialogs.messages().at(1).text.endsWith(
            QStringLiteral("It has not been recorded as sent.")));
        EXPECT_FALSE(w.issent);
        EXPECT_EQ(db().scalarNative("select count(*) from ledger").toInt(), 0) << "nothing booked";
        EXPECT_TRUE(
            db().scalarNative("select [order date] from [purch order] where k = 'HQ.o1'").isNull());
        // The Belt's typed 6 is held back together with the sending, so the database keeps 5 and
        // the window shows the order as stored.
        EXPECT_EQ(db().scalarNative("select [count] from [PO - Items] where k = 'HQ.l1'").toInt(),
                  5);
        EXPECT_EQ(lines_(w), c.shown);
    }
}

TEST_F(PurchaseOrderWindowTest, AtItsFirstSizeTheOrderShowsEachLinesQuantityAndTotal)
{
    order(QStringLiteral("HQ.o1"));
    line(QStringLiteral("HQ.o1"), QStringLiteral("HQ.gi.1"), 2, 10.0);
    frmPurchaseOrder& w = open(QStringLiteral("HQ.o1"));
    w.show();
    // The columns get their first widths when the window is laid out, so the test waits until it
    // is on screen before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const GridView& view = *w.tlstorder();
    for (const int column : {PoLines::Qty, PoLines::Total}) {
        SCOPED_TRACE(column);
        // The column's right edge in viewport coordinates is its left edge plus its width. If that
        // lies beyond the viewport, the column is cut off or needs scrolling.
        const int right =
            view.header()->sectionViewportPosition(column) + view.header()->sectionSize(column);
        EXPECT_LE(right, view.viewport()->width());
    }
}
