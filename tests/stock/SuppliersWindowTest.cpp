// The supplier list window and the order lists of both supplier windows: what the lists show,
// the Active tick and the inactive toggle, report conditions, opening orders by double-click,
// stock items dropped to start an order or to go onto one, the order menu, refreshes after an
// order was saved, and closing the window.
#include "core/RecordingDialogs.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "menus/ui/menusCommands.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "stock/ui/frmSupplier.h"
#include "stock/ui/frmSuppliers.h"
#include "tests/stock/SupplierSchool.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window of the given kind with one list of rows to drag.
template <class Kind> std::unique_ptr<QWidget> dragWindow(const Kind& kind)
{
    // The list and its layout belong to the window through Qt parenthood, so the returned pointer
    // owns them all. A caller has to keep it alive as long as a drag from its list is going on.
    auto window = std::make_unique<QWidget>();
    // The mark is what sets one such window apart from another: the drag-over test fills a library
    // window and a report window with the same rows and expects different answers.
    WindowKinds::mark(window.get(), kind);
    auto* list = new GridView(window.get());
    list->setObjectName(QStringLiteral("tlstIcons"));
    (new QVBoxLayout(window.get()))->addWidget(list);
    return window;
}

// Returns the grid's own row number, not the position among top rows, because the children of an
// opened row take numbers too. The key in column "k" is compared with case, and -1 means no top
// row has it. Look a row up again after a refill, since its number may have changed.
int topRowOf(const Grid& grid, const QString& key)
{
    for (int i = 0; i < grid.topRowCount(); ++i)
        if (grid.text(grid.topRow(i), QStringLiteral("k")) == key)
            return grid.topRow(i);
    return -1;
}

} // namespace

class SuppliersWindowTest : public SupplierSchool
{
protected:
    // Builds the data that the expected texts below are worked out from, so a changed price, count
    // or payment here changes those sums. Calm gets no orders, which makes it the row with blank
    // counts and nothing owed.
    void SetUp() override
    {
        SupplierSchool::SetUp();
        item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .buy = 4.0});
        item({.k = QStringLiteral("HQ.pad"), .name = QStringLiteral("Pad"), .buy = 9.0});
        supplier(QStringLiteral("HQ.a"), QStringLiteral("Acme"));
        supplier(QStringLiteral("HQ.b"), QStringLiteral("Budo"), false);
        supplier(QStringLiteral("HQ.c"), QStringLiteral("Calm"));
        // Acme: one unsent order and one sent, owing 20 + 5 - 8. Budo: a sent order paid in
        // full. A stock adjustment and a member's return.
        order(QStringLiteral("HQ.u"), QStringLiteral("P10"), QStringLiteral("HQ.a"), {}, false);
        order(QStringLiteral("HQ.s"), QStringLiteral("P11"), QStringLiteral("HQ.a"), 45600, false,
              5.0);
        order(QStringLiteral("HQ.p"), QStringLiteral("P12"), QStringLiteral("HQ.b"), 45600, false);
        order(QStringLiteral("HQ.adj"), QStringLiteral("ADJ"), QStringLiteral("Adjustment"), 45600,
              true);
        order(QStringLiteral("HQ.ret"), QStringLiteral("RET"), QStringLiteral("Return"), 45600,
              true);
        // The unsent order comes to 1 x 9 = 9, shown as $9.00 for P10.
        line(QStringLiteral("HQ.u"), QStringLiteral("HQ.pad"), 1, 9);
        // 5 x 4 = 20; with the shipping of 5 and the payment of 8 below, P11 is left at $17.00.
        line(QStringLiteral("HQ.s"), QStringLiteral("HQ.belt"), 5, 4);
        line(QStringLiteral("HQ.p"), QStringLiteral("HQ.belt"), 2, 5);
        // The payment of 50 carries a refund date and so must not count: HQ.s stays at 25 - 8 =
        // 17. The payment of 10 covers HQ.p exactly, 2 x 5, so Budo owes nothing.
        db().execNative("insert into [payment link] (db, k, payment, [order], amount, refunded) "
                        "values ('HQ', 'pl1', 'HQ.pay1', 'HQ.s', 8, null), "
                        "('HQ', 'pl2', 'HQ.pay2', 'HQ.s', 50, 45610), "
                        "('HQ', 'pl3', 'HQ.pay3', 'HQ.p', 10, null)");
    }
    void TearDown() override
    {
        // The drag source is set through static calls and belongs to no single test, so it is
        // emptied here before the base class takes down the rest.
        DragSource::clear();
        SupplierSchool::TearDown();
    }

    // An empty variant for the sent date makes the order an unsent one, and shipping may be left
    // out in the same way. The location is read from the stock locations table instead of being
    // passed in.
    void order(const QString& key, const QString& number, const QString& supplier,
               const QVariant& sent, bool closed, const QVariant& shipping = {})
    {
        db().execNative("insert into [purch order] (db, k, PO, [ordered from], [order date], "
                        "closed, shipping, locationk) values ('HQ', ?, ?, ?, ?, ?, ?, "
                        "(select k from [stock locations]))",
                        {key, number, supplier, sent, closed, shipping});
    }
    // The line's key is made of the order and the item, for example HQ.s.HQ.belt, so one item can
    // be added just once to an order without repeating a key. The description is the item key
    // without its first three characters: HQ.belt gives belt.
    void line(const QString& order, const QString& item, int count, double buy)
    {
        db().execNative("insert into [PO - Items] (db, k, [order], [item type], description, "
                        "[count], buy) values ('HQ', ?, ?, ?, ?, ?, ?)",
                        {order + QLatin1Char('.') + item, order, item, item.mid(3), count, buy});
    }

    // Goes through the window factory, as the broadcasts and the lookups by kind do. The result is
    // null if the factory gives no window of this type, so each test asserts it first. Showing the
    // window matters to the tests that ask whether something is visible or measure its size.
    frmSuppliers* openList()
    {
        auto* window = qobject_cast<frmSuppliers*>(WindowFactory::create(SuppliersKind));
        if (window)
            window->show();
        return window;
    }
    // One text for each row, cells joined by a bar: name, unsent orders, sent orders, amount owed.
    // "Budo||1|" is a supplier with no unsent order, one sent order and nothing owed.
    static QStringList suppliersShown(const frmSuppliers* window)
    {
        return shownRows(window->tlstSuppliers(), {1, 2, 3, 4});
    }
    // Order number, amount and Sent date. An unsent order ends in a bare bar, as in "P10|$9.00|".
    static QStringList ordersShown(const GridView* list) { return shownRows(list, {1, 5, 7}); }
    // Stock items of the item library, selected, as a drag from there carries them.
    static GridView* libraryRows(QWidget& library, const QStringList& keys)
    {
        // Takes the first grid view found in the window, which is enough because dragWindow puts
        // in a single one.
        auto* view = library.findChild<GridView*>();
        Grid& grid = view->grid();
        for (const QString& key : keys) {
            // Rows are added to those already there, and earlier selections stay. A second call on
            // the same window therefore drags the old selected rows along with the new ones.
            const int row = grid.addRow(key);
            grid.setValue(row, QStringLiteral("is"), QStringLiteral("StockItem"));
            grid.setValue(row, QStringLiteral("id"), key);
            grid.setValue(row, QStringLiteral("isstock"), true);
            grid.setRowSelected(row, true);
        }
        return view;
    }
    // Drops what the source list has selected on a list at a row (-1: below every row).
    static void dropOn(GridView* target, GridView* source, int row)
    {
        // The grid is refreshed before any cell position is asked for, so that the drop point is
        // worked out from the rows as they are now.
        target->grid().refresh();
        // For -1 the point lies 3 pixels above the bottom of the viewport, which is below the rows
        // only while they leave that part of the list empty. Otherwise it is the middle of the
        // row's cell in column 1.
        const QPoint inViewport =
            row < 0 ? QPoint(20, target->viewport()->height() - 3)
                    : target->visualRect(target->grid().itemModel()->indexOfRow(row, 1)).center();
        // Cell rectangles are relative to the viewport, while the signal gets a position in the
        // list widget, header included, and in twips. Without this mapping the drop would land too
        // high by the header's height.
        const QPoint at = target->viewport()->mapTo(target, inViewport);
        // The signal carries a null data object, so the dragged rows can be reached only through
        // the drag source. It is set just for the time of the emit, and any answer to a question
        // must be queued before this helper is called.
        DragSource::set(source);
        emit target->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier,
                             Twips::fromPixels(at.x()), Twips::fromPixels(at.y()));
        DragSource::clear();
    }
    // The supplier editor with its orders shown.
    frmSupplier* openOrdersOf(const QString& supplierKey)
    {
        // Brings the tab page holding the order list to the front, because a drop is aimed at a
        // place on the list and needs it laid out. This relies on the list being a direct child of
        // its page. A null editor is passed back for the caller to assert.
        frmSupplier* editor = openSupplier(supplierKey);
        if (editor)
            editor->findChild<QTabWidget*>(QStringLiteral("tabs"))
                ->setCurrentWidget(editor->tlstOrders()->parentWidget());
        return editor;
    }
    // Windows that have been unloaded are passed over, because a closed window's object can still
    // exist after close(). The count then means orders the user has open.
    static QList<frmPurchaseOrder*> openOrders()
    {
        QList<frmPurchaseOrder*> orders;
        for (QWidget* w : WindowFactory::loadedOfKind(PurchaseOrderKind))
            if (auto* o = qobject_cast<frmPurchaseOrder*>(w); o && !Routines::isUnloaded(o))
                orders << o;
        return orders;
    }
    // The same column that ordersShown reads last.
    static constexpr int kSent = 7;
    // The order list's last column, Sent, ends inside the list's width.
    static bool sentInView(const GridView* list)
    {
        // The section's position is counted from the viewport's left edge, so its right edge is
        // position plus width. A section at 380 that is 80 wide needs a viewport of at least 460.
        const QHeaderView* header = list->header();
        return header->sectionViewportPosition(kSent) + header->sectionSize(kSent) <=
               header->viewport()->width();
    }
    // The order's Sent date is in view and drawn whole.
    static void sentWhole(const GridView* list, const QString& orderKey)
    {
        const Grid& g = list->grid();
        const int row = topRowOf(g, orderKey);
        // A failed ASSERT leaves just this helper, not the test that called it, which is also why
        // the helper returns void.
        ASSERT_GE(row, 0) << qPrintable(orderKey);
        const Grid::CellView cell = g.cellView(row, kSent);
        ASSERT_FALSE(cell.text.isEmpty());
        const QHeaderView* header = list->header();
        EXPECT_TRUE(sentInView(list)) << "Sent of " << qPrintable(orderKey) << " past the edge";
        // Measured with the font the cell is drawn in, laid over the list's own, since a bold or
        // larger cell needs more room. Six pixels are asked for beyond the text: a date 70 wide
        // needs a column of 76.
        EXPECT_LE(QFontMetrics(cell.look.fontOver(list->font())).horizontalAdvance(cell.text) + 6,
                  header->sectionSize(kSent))
            << qPrintable(cell.text) << " cut";
    }
    // The items on the order's list with their quantities, its shipping row aside.
    static QStringList itemsOn(frmPurchaseOrder* order)
    {
        // Gives texts such as "Beltx1", sorted so that the comparison does not depend on the order
        // in which the lines were added.
        QStringList names;
        Grid& g = order->tlstorder()->grid();
        for (int row = 0; row < g.rowCount(); ++row)
            if (!Stock::PoLines::isShipping(g, row))
                names << g.cell(row, Stock::PoLines::Name).text() + QLatin1Char('x') +
                             g.cell(row, Stock::PoLines::Qty).text();
        names.sort();
        return names;
    }
};

TEST_F(SuppliersWindowTest, ListsActiveSuppliersWithTheirOrderCountsAndWhatIsOwedInRed)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Suppliers and Purchase Orders"));
    EXPECT_EQ(suppliersShown(window), (QStringList{"Acme|1|1|$17.00", "Calm|||"}))
        << "the adjustment supplier and inactive Budo are not listed";

    // The model is held by reference across the toggle below, so this test also relies on a refill
    // keeping the same model object.
    const QAbstractItemModel& model = *window->tlstSuppliers()->model();
    const QModelIndex owe = model.index(0, 4);
    EXPECT_EQ(owe.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(owe.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(model.index(0, 2).data(Qt::FontRole).value<QFont>().bold());

    // Triggering the action flips its checked state and fills the list again with inactive
    // suppliers included. Budo comes in between Acme and Calm, so it is row 1 in the colour check
    // below.
    window->inactiveButton()->trigger();
    EXPECT_EQ(suppliersShown(window), (QStringList{"Acme|1|1|$17.00", "Budo||1|", "Calm|||"}))
        << "paid in full: Budo owes nothing";
    EXPECT_NE(model.index(1, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
}

TEST_F(SuppliersWindowTest, TheActiveTickIsStoredAtOnceAndTheToggleHoldsThroughARefill)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    Grid& g = window->tlstSuppliers()->grid();
    const int calm = topRowOf(g, QStringLiteral("HQ.c"));
    // Setting the check changes just the cell; the edit signal sent by hand stands for the user's
    // click and is what leads to the store. Calm then drops out of the list, because it has become
    // inactive while the toggle is off.
    g.cell(calm, frmSuppliers::kSupplierActive).setCheck(Qt::Unchecked);
    emit g.cellEdited(calm, frmSuppliers::kSupplierActive);
    EXPECT_EQ(stored(QStringLiteral("HQ.c"), "active").toInt(), 0);
    EXPECT_EQ(suppliersShown(window), QStringList{"Acme|1|1|$17.00"});

    window->inactiveButton()->trigger();
    // Looked up after the toggle, since the refill has given the rows new numbers.
    const int budo = topRowOf(g, QStringLiteral("HQ.b"));
    g.cell(budo, frmSuppliers::kSupplierActive).setCheck(Qt::Checked);
    emit g.cellEdited(budo, frmSuppliers::kSupplierActive);
    EXPECT_EQ(stored(QStringLiteral("HQ.b"), "active").toInt(), 1);

    // Saved elsewhere: the list is filled again and still shows the inactive suppliers.
    window->repopulate();
    EXPECT_TRUE(window->inactiveButton()->isChecked());
    EXPECT_EQ(suppliersShown(window), (QStringList{"Acme|1|1|$17.00", "Budo||1|", "Calm|||"}));
    // With the toggle off again the stored ticks decide: Budo stays because it was made active
    // above, and Calm goes because it was made inactive.
    window->inactiveButton()->trigger();
    window->repopulate();
    EXPECT_EQ(suppliersShown(window), (QStringList{"Acme|1|1|$17.00", "Budo||1|"}));
}

TEST_F(SuppliersWindowTest, ThePurchaseOrdersTabListsEveryOrderButAdjustmentsWithItsLines)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->tlstPO()->grid().rowCount(), 0) << "filled when first shown";
    window->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(window->tlstPO()->isVisible());
    EXPECT_FALSE(window->tlstSuppliers()->isVisible());
    EXPECT_FALSE(window->inactiveButton()->isEnabled());
    const QStringList orders = ordersShown(window->tlstPO());
    // Five orders are stored and four are listed: P10, P11, P12 and the return. The adjustment is
    // the one left out.
    EXPECT_EQ(orders.size(), 4) << qPrintable(orders.join(u'\n'));
    EXPECT_EQ(orders.first(), QStringLiteral("P10|$9.00|"));
    EXPECT_FALSE(orders.join(u'\n').contains(QStringLiteral("ADJ")));
    EXPECT_TRUE(orders.join(u'\n').contains(QStringLiteral("RET")));

    Grid& g = window->tlstPO()->grid();
    const int sent = topRowOf(g, QStringLiteral("HQ.s"));
    // Opening a row from code is followed by the signal that the view would send for a user's
    // click. The order's lines are counted only after both.
    g.setExpanded(sent, true);
    emit window->tlstPO()->rowExpanded(sent);
    ASSERT_EQ(g.childCount(sent), 1);
    // The capital letter shows where the text comes from: Belt is the stock item's name from
    // SetUp, while the line itself was stored with the description belt.
    EXPECT_EQ(g.text(g.childRow(sent, 0), QStringLiteral("id")), QStringLiteral("Belt"));

    // An order saved since: the list is read again and the opened order stays open.
    line(QStringLiteral("HQ.s"), QStringLiteral("HQ.pad"), 1, 9);
    WindowFactory::broadcast<SupplierOrdersListener>(
        [](SupplierOrdersListener& l) { l.refreshorders(QStringLiteral("HQ.a")); });
    // The refill may have renumbered the rows, so the order is found again by its key before its
    // open state is checked.
    const int again = topRowOf(g, QStringLiteral("HQ.s"));
    EXPECT_TRUE(g.isExpanded(again));
    EXPECT_EQ(g.childCount(again), 2);
    // The broadcast refreshes the supplier list as well: the new pad adds 9 to the 17 owed, which
    // makes 26.
    EXPECT_EQ(suppliersShown(window).first(), QStringLiteral("Acme|1|1|$26.00"));
}

// A new school: the tab is first shown with no orders, and the first sent order comes with a
// refill after its save. The window opened at no size of its own widens to the captions, then
// to the orders, so the Sent date is whole and in view without scrolling sideways.
TEST_F(SuppliersWindowTest, TheFirstOrdersOfANewSchoolShowTheirSentDateWholeInTheWindow)
{
    // Payments and lines go before the orders they point to.
    db().execNative("delete from [payment link]");
    db().execNative("delete from [PO - Items]");
    db().execNative("delete from [purch order]");
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    // As narrow as the Suppliers tab leaves it with the screen's fonts.
    window->resize(420, window->height());
    window->tabs()->setCurrentIndex(1);
    GridView* list = window->tlstPO();
    ASSERT_EQ(list->grid().rowCount(), 0);
    // Lets pending layout and resize events run, so that the header is measured at its final
    // width. The same is done after each fill below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sentInView(list)) << "the empty list's captions are in view";

    order(QStringLiteral("HQ.n"), QStringLiteral("P1"), QStringLiteral("HQ.a"), 46000, false);
    // 250 x 48.5 makes a total of 12,125, wider than the amounts in the other tests, so the
    // columns before Sent take up more of the window.
    line(QStringLiteral("HQ.n"), QStringLiteral("HQ.belt"), 250, 48.5);
    WindowFactory::broadcast<SupplierOrdersListener>(
        [](SupplierOrdersListener& l) { l.refreshorders(QStringLiteral("HQ.a")); });
    QCoreApplication::processEvents();

    sentWhole(list, QStringLiteral("HQ.n"));

    // A later refill with a longer total keeps the window's size, and Sent still in view.
    order(QStringLiteral("HQ.m"), QStringLiteral("P2"), QStringLiteral("HQ.a"), 46001, false);
    line(QStringLiteral("HQ.m"), QStringLiteral("HQ.pad"), 9000, 48.5);
    // Taken after the first orders have widened the window. The next total, 9000 x 48.5 = 436,500,
    // is longer still, yet the size has to stay as it is from here on.
    const QSize widened = window->size();
    window->refreshorders(QStringLiteral("HQ.a"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), widened);
    sentWhole(list, QStringLiteral("HQ.m"));
}

TEST_F(SuppliersWindowTest, AnOrderThatCannotBeReadLeavesTheListIncompleteAndTheStatusSaysSo)
{
    // A sent date no one can read: the fill stops there with the orders read before it.
    db().execNative("update [purch order] set [order date] = 'a day' where k = 'HQ.p'");
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    window->tabs()->setCurrentIndex(1);
    // The test asks for fewer than four instead of an exact number, so it does not depend on how
    // many orders are read before the bad one.
    EXPECT_LT(ordersShown(window->tlstPO()).size(), 4);
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("listNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(),
              QStringLiteral("Not all the purchase orders could be read; the list is incomplete."));
    EXPECT_TRUE(qobject_cast<QStatusBar*>(notice->parentWidget()))
        << "said in the window's status bar";

    // Mended and read again: the whole list, and the notice gone.
    db().execNative("update [purch order] set [order date] = 45600 where k = 'HQ.p'");
    WindowFactory::broadcast<SupplierOrdersListener>(
        [](SupplierOrdersListener& l) { l.refreshorders(QStringLiteral("HQ.b")); });
    EXPECT_EQ(ordersShown(window->tlstPO()).size(), 4);
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(SuppliersWindowTest, ReportConditionsFollowTheTabAndTheSelectionInItsOrder)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    // The orders tab is filled when first shown, so it is visited once before its rows are looked
    // up. The test then goes back to the suppliers.
    window->tabs()->setCurrentIndex(1);
    window->tabs()->setCurrentIndex(0);
    Grid& suppliers = window->tlstSuppliers()->grid();
    Grid& orders = window->tlstPO()->grid();
    const int sent = topRowOf(orders, QStringLiteral("HQ.s"));
    // HQ.s is opened so that there is a line row for the cases marked -1. The table below stores
    // row numbers once, so nothing in the loop may refill or renumber either list.
    orders.setExpanded(sent, true);
    emit window->tlstPO()->rowExpanded(sent);

    const struct
    {
        const char* name;
        int tab;
        QList<int> supplierRows;
        QList<int> orderRows; // -1: the line under HQ.s
        const char* kind;
        const char* want;
    } cases[] = {
        {"vendors, in list order",
         0,
         {topRowOf(suppliers, "HQ.c"), topRowOf(suppliers, "HQ.a")},
         {},
         "Vendor",
         "((s.k) in ('HQ.a','HQ.c'))"},
        {"no vendor selected", 0, {}, {}, "Vendor", "(FALSE)"},
        {"orders asked on the suppliers tab",
         0,
         {topRowOf(suppliers, "HQ.a")},
         {},
         "PURCHORDER",
         "(False)"},
        {"orders, lines passed over",
         1,
         {},
         {-1, topRowOf(orders, "HQ.p"), sent},
         "PURCHORDER",
         "((s.k) in ('HQ.s','HQ.p'))"},
        {"only a line selected", 1, {}, {-1}, "PURCHORDER", "(FALSE)"},
        {"vendors asked on the orders tab",
         1,
         {topRowOf(suppliers, "HQ.a")},
         {},
         "Vendor",
         "(TRUE)"},
        {"anything else", 0, {}, {}, "Member", "(True)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->tabs()->setCurrentIndex(c.tab);
        // Both lists keep their selection when the tab changes, so both are cleared; otherwise one
        // case would leak into the next.
        suppliers.clearSelection();
        orders.clearSelection();
        // Calm is selected before Acme in the first case, yet the condition must name HQ.a first:
        // the keys follow the list, not the order of selecting.
        for (int row : c.supplierRows)
            suppliers.setRowSelected(row, true);
        for (int row : c.orderRows)
            orders.setRowSelected(row < 0 ? orders.childRow(sent, 0) : row, true);
        // Compared with case, which keeps two answers apart: "(FALSE)" when nothing usable is
        // selected on the right tab, "(False)" when orders are asked for on the suppliers tab.
        EXPECT_EQ(window->makesqlparam(QString::fromLatin1(c.kind), QStringLiteral("s.k")),
                  QString::fromLatin1(c.want));
    }
}

TEST_F(SuppliersWindowTest, ItemsDroppedOnASupplierAskOnceAndStartOneOrderWithThemAll)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    auto library = dragWindow(StockLibraryKind);
    GridView* items = libraryRows(*library, {"HQ.belt", "HQ.pad"});
    Grid& g = window->tlstSuppliers()->grid();

    // Queued before the drop, because the question is asked while the drop signal is being
    // handled.
    dialogs().answer(Dialogs::No);
    dropOn(window->tlstSuppliers(), items, topRowOf(g, QStringLiteral("HQ.c")));
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(openOrders().isEmpty());

    dialogs().clear();
    dialogs().answer(Dialogs::Yes);
    dropOn(window->tlstSuppliers(), items, topRowOf(g, QStringLiteral("HQ.c")));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("New Purchase Order?"));
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("Create a new Purchase Order for Supplier Calm ?"));
    const QList<frmPurchaseOrder*> orders = openOrders();
    ASSERT_EQ(orders.size(), 1);
    // Both items land on the one new order, with a quantity of 1 each.
    EXPECT_EQ(itemsOn(orders.first()), (QStringList{"Beltx1", "Padx1"}));

    // Rows that are no stock items, or a drop below the suppliers, ask nothing.
    dialogs().clear();
    Grid& dragged = items->grid();
    // Changing the kind leaves the selection alone, so the second selected row is still found at
    // index 1 in the next statement. What remains to drag is a single row that is no stock item.
    dragged.setValue(dragged.selectedRow(0), QStringLiteral("is"), QStringLiteral("StockFamily"));
    dragged.setRowSelected(dragged.selectedRow(1), false);
    dropOn(window->tlstSuppliers(), items, topRowOf(g, QStringLiteral("HQ.c")));
    // Adds a selected stock item beside the family row, so this drop does carry something that
    // could be ordered. The silence must then come from the place of the drop.
    libraryRows(*library, {"HQ.belt"});
    dropOn(window->tlstSuppliers(), items, -1);
    EXPECT_TRUE(dialogs().asked().isEmpty());
    // The one order still open is from the earlier Yes.
    EXPECT_EQ(openOrders().size(), 1);
}

TEST_F(SuppliersWindowTest, OnlyTheItemLibrarysRowsMayBeDraggedOverTheSuppliers)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    auto library = dragWindow(StockLibraryKind);
    auto other = dragWindow(ReportsKind);
    const struct
    {
        const char* name;
        QWidget* from;
        bool taken;
    } cases[] = {{"the item library", library.get(), true},
                 {"the report library", other.get(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are the same in both cases, so the kind of the window they come from is the
        // only difference.
        GridView* items = libraryRows(*c.from, {"HQ.belt"});
        DragSource::set(items);
        // The handler answers through this pointer. It starts as a copy, so a refusal shows up as
        // a change to IgnoreAction, and any other action counts as accepted.
        Qt::DropAction effect = Qt::CopyAction;
        emit window->tlstSuppliers()->dragOver(nullptr, &effect, Qt::LeftButton, Qt::NoModifier,
                                               200, 400, GridView::DragPhase::Over);
        DragSource::clear();
        EXPECT_EQ(effect != Qt::IgnoreAction, c.taken);
    }
}

TEST_F(SuppliersWindowTest, ADoubleClickOpensTheOrderOfTheRowOrBringsItsWindowForward)
{
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    window->tabs()->setCurrentIndex(1);
    Grid& g = window->tlstPO()->grid();
    const int sent = topRowOf(g, QStringLiteral("HQ.s"));
    g.setExpanded(sent, true);
    emit window->tlstPO()->rowExpanded(sent);

    // The row clicked is a line under the order, and it must open the order it belongs to.
    emit window->tlstPO()->rowDoubleClicked(g.childRow(sent, 0), 1);
    ASSERT_EQ(openOrders().size(), 1);
    frmPurchaseOrder* order = openOrders().first();
    EXPECT_EQ(order->reuseKey(), QStringLiteral("HQ.s"));
    emit window->tlstPO()->rowDoubleClicked(topRowOf(g, QStringLiteral("HQ.s")), 1);
    // Comparing the window pointers shows that the second double-click brought back the same
    // window and did not replace it with a new one.
    EXPECT_EQ(openOrders(), QList<frmPurchaseOrder*>{order});
    emit window->tlstPO()->rowDoubleClicked(-1, 1);
    EXPECT_EQ(openOrders().size(), 1) << "away from the rows nothing opens";

    // A supplier row opens its editor.
    emit window->tlstSuppliers()->rowDoubleClicked(
        topRowOf(window->tlstSuppliers()->grid(), QStringLiteral("HQ.a")), 1);
    ASSERT_EQ(WindowFactory::loadedOfKind(SupplierKind).size(), 1);
    EXPECT_EQ(
        qobject_cast<frmSupplier*>(WindowFactory::loadedOfKind(SupplierKind).first())->reuseKey(),
        QStringLiteral("HQ.a"));
}

TEST_F(SuppliersWindowTest, TheEditorListsItsSuppliersOrdersAndOpensThemFromItsMenu)
{
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.a"));
    ASSERT_NE(editor, nullptr);
    // 45600 counts days from 30 December 1899, which gives 4 November 2024. The expected text is
    // made with the same short date format, so the test holds under any regional date setting.
    const QString sentOn =
        Db::jetFormat(QDate(2024, 11, 4), QStringLiteral("Short Date")).toString();
    EXPECT_EQ(ordersShown(editor->tlstOrders()),
              (QStringList{"P10|$9.00|", "P11|$17.00|" + sentOn}));
    Grid& g = editor->tlstOrders()->grid();
    PopupMenu& menu = editor->poMenu();
    const int open = menu.indexOfKey(QStringLiteral("editPO"));
    ASSERT_GT(open, 0);
    // The menu's state is worked out from the selection at the moment of this call, so it has to
    // be called again after the selection changes. With nothing selected the entry is off.
    editor->enablePOMenu();
    EXPECT_FALSE(menu.isEnabled(open));

    // Only order rows open: a line row alone opens nothing.
    const int sent = topRowOf(g, QStringLiteral("HQ.s"));
    g.setExpanded(sent, true);
    emit editor->tlstOrders()->rowExpanded(sent);
    g.setRowSelected(g.childRow(sent, 0), true);
    editor->enablePOMenu();
    // A selected line is enough to enable the entry, although choosing it then opens nothing. The
    // two rules are separate.
    EXPECT_TRUE(menu.isEnabled(open));
    menus::doPOMenu(open, menu, &g);
    EXPECT_TRUE(openOrders().isEmpty());
    // The line row stays selected beside its order, and still just one window opens.
    g.setRowSelected(sent, true);
    menus::doPOMenu(open, menu, &g);
    ASSERT_EQ(openOrders().size(), 1);
    EXPECT_EQ(openOrders().first()->reuseKey(), QStringLiteral("HQ.s"));

    // Saved orders of another supplier leave the list alone; this supplier's refill it.
    line(QStringLiteral("HQ.u"), QStringLiteral("HQ.belt"), 1, 4);
    // The new line is already stored, so P10 still showing $9.00 proves that a call for another
    // supplier does not read the list again.
    editor->refreshorders(QStringLiteral("HQ.b"));
    EXPECT_EQ(ordersShown(editor->tlstOrders()).first(), QStringLiteral("P10|$9.00|"));
    // The key is matched without regard to case. Now the list is read again, and P10 becomes 9 + 1
    // x 4 = 13.
    editor->refreshorders(QStringLiteral("hq.A"));
    EXPECT_EQ(ordersShown(editor->tlstOrders()).first(), QStringLiteral("P10|$13.00|"));
    EXPECT_TRUE(g.isExpanded(topRowOf(g, QStringLiteral("HQ.s")))) << "kept open by number";
}

TEST_F(SuppliersWindowTest, ItemsDroppedOnTheEditorsOrdersStartAnOrderOrGoOntoAnUnsentOne)
{
    const struct
    {
        const char* name;
        const char* orderKey; // "": below the orders
        Dialogs::Button answer;
        const char* question;  // "": none asked
        const char* openedKey; // "": a new order; nullptr: none opened
        QStringList items;
    } cases[] = {
        {"below, No", "", Dialogs::No, "Create a New Purchase Order ?", nullptr, {}},
        {"below, Yes", "", Dialogs::Yes, "Create a New Purchase Order ?", "", {"Beltx1", "Padx1"}},
        {"an unsent order",
         "HQ.u",
         Dialogs::Yes,
         "Add these 2 items to Purchase Order P10 ?",
         "HQ.u",
         {"Beltx1", "Padx1"}}, // the pad it had stays one line
        {"an unsent order, No",
         "HQ.u",
         Dialogs::No,
         "Add these 2 items to Purchase Order P10 ?",
         nullptr,
         {}},
        {"a sent order", "HQ.s", Dialogs::Yes, "", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmSupplier* editor = openOrdersOf(QStringLiteral("HQ.a"));
        ASSERT_NE(editor, nullptr);
        auto library = dragWindow(StockLibraryKind);
        GridView* items = libraryRows(*library, {"HQ.belt", "HQ.pad"});
        const Grid& orders = editor->tlstOrders()->grid();
        dialogs().clear();
        dialogs().answer(c.answer);
        // An empty order key becomes -1, the place below the rows where a new order is offered.
        dropOn(editor->tlstOrders(), items,
               *c.orderKey ? topRowOf(orders, QString::fromLatin1(c.orderKey)) : -1);
        if (*c.question) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().text, QString::fromLatin1(c.question));
        } else {
            EXPECT_TRUE(dialogs().asked().isEmpty());
        }
        const QList<frmPurchaseOrder*> opened = openOrders();
        // A null key and an empty one mean different things here: null expects no order window,
        // empty expects one whose reuse key is still empty because the order is new.
        ASSERT_EQ(opened.size(), c.openedKey ? 1 : 0);
        if (c.openedKey) {
            EXPECT_EQ(opened.first()->reuseKey(), QString::fromLatin1(c.openedKey));
            EXPECT_EQ(itemsOn(opened.first()), c.items);
        }
        // The case's windows are closed before the next round, so that openOrders counts only what
        // the next drop opens.
        library.reset();
        closeOpenWindows();
    }
}

TEST_F(SuppliersWindowTest, ItemsDroppedOnAnOpenUnsentOrderGoIntoItsWindow)
{
    frmSupplier* editor = openOrdersOf(QStringLiteral("HQ.a"));
    ASSERT_NE(editor, nullptr);
    // The order is opened before the drop, so the item has to reach a window that is already
    // there. The count of one after the drop shows that no second window was made for HQ.u.
    Routines::openpurchaseorder(QStringLiteral("HQ.u"), QString(), nullptr);
    ASSERT_EQ(openOrders().size(), 1);
    auto library = dragWindow(StockLibraryKind);
    GridView* items = libraryRows(*library, {"HQ.belt"});
    dialogs().answer(Dialogs::Yes);
    dropOn(editor->tlstOrders(), items,
           topRowOf(editor->tlstOrders()->grid(), QStringLiteral("HQ.u")));
    // With one item the question says "this item", where two items give "these 2 items".
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("Add this item to Purchase Order P10 ?"));
    ASSERT_EQ(openOrders().size(), 1);
    EXPECT_EQ(itemsOn(openOrders().first()), (QStringList{"Beltx1", "Padx1"}));
}

TEST_F(SuppliersWindowTest, ClosingAsksNothingAndEndsTheProgramOnlyAsTheLastMainWindow)
{
    int ended = 0;
    // The hook is replaced by a counter, so the end of the program can be seen without happening.
    // The lambda holds a reference to a local variable, so the hooks must be reset before the test
    // returns.
    StartupHooks::hooks().closehelp = [&] { ++ended; };
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.a"));
    ASSERT_NE(editor, nullptr);
    frmSuppliers* window = openList();
    ASSERT_NE(window, nullptr);
    window->close();
    // The pointer is still used after close(): the window counts as unloaded while its object
    // exists.
    EXPECT_TRUE(Routines::isUnloaded(window));
    EXPECT_EQ(ended, 0) << "the supplier editor keeps the program running";

    editor->close();
    ASSERT_TRUE(Routines::isUnloaded(editor));
    // The first window is gone and the editor is closed, so this new list is the last main window,
    // and closing it must fire the hook exactly once.
    window = openList();
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_EQ(ended, 1) << "the last main window ends the program";
    EXPECT_TRUE(dialogs().asked().isEmpty());
    StartupHooks::reset();
    newSession(QString());
}
