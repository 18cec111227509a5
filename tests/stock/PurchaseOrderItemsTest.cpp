// Stock items coming onto a purchase order: rows dragged from the item library, rows handed to a
// new order, and scanned items counted on the order or on the delivery being received.
#include "billing/Financials.h"
#include "core/DataLinks.h"
#include "core/RecordingDialogs.h"
#include "core/ui/ComboItems.h"
#include "core/ui/ScanPicker.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "tests/stock/StockSchool.h"

#include <QAbstractItemModel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace PoLines = Stock::PoLines;

namespace {

// Lets a test play the scanner: scanItem raises the itemscan signal a real picker would raise, so
// the window's own handler does the rest. The two empty overrides keep any device work from
// starting.
class OrderPickerStandIn : public ScanPicker
{
public:
    using ScanPicker::ScanPicker;
    void setup() override {}
    void aquire() override {}
    void scanItem(const QString& key) { emit itemscan(key); }
};

// A window of the given kind with one list of rows to drag.
std::unique_ptr<QWidget> sourceWindow(const WindowKind<QWidget>* kind)
{
    // A null kind leaves the window unmarked. The receive test passes null when the drag starts
    // from the order's own grid and this window goes unused.
    auto window = std::make_unique<QWidget>();
    if (kind)
        WindowKinds::mark(window.get(), *kind);
    // The grid is a Qt child of the window, so it lives as long as the returned pointer and is
    // found again with findChild.
    auto* list = new GridView(window.get());
    list->setObjectName(QStringLiteral("tlstIcons"));
    (new QVBoxLayout(window.get()))->addWidget(list);
    return window;
}

} // namespace

class PurchaseOrderItemsTest : public StockSchool
{
protected:
    // The base class goes first because the steps below write through db(). A failed ASSERT in
    // here makes GoogleTest skip the test body.
    void SetUp() override
    {
        StockSchool::SetUp();
        DataLinks::reloadlists();
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        ScanPickers::registerFactory(
            [](QWidget* parent) { return new OrderPickerStandIn(parent); });
        db().execNative("insert into [External Suppliers] (db, k, name, active) values "
                        "('HQ', 'HQ.s1', 'Budo Supply', 1)");
        // The supplier's belt price of 3.5 differs from the item's own 4.0, so a shown price tells
        // which of the two was used. The pad has no such row and falls back to its own 9.0.
        db().execNative("insert into [External Supplier Items] (db, k, supplier, item, buy, "
                        "[supplier code]) values ('HQ', 'HQ.x1', 'HQ.s1', 'HQ.belt', 3.5, 'B-7')");
        item({.k = QStringLiteral("HQ.belt"), .name = QStringLiteral("Belt"), .buy = 4.0});
        item({.k = QStringLiteral("HQ.pad"), .name = QStringLiteral("Pad"), .buy = 9.0});
        item({.k = QStringLiteral("HQ.fee"), .name = QStringLiteral("Grading"), .isstock = false});
        item({.k = QStringLiteral("HQ.gone"), .name = QStringLiteral("Old bag"), .buy = 2.0});
        // A day number in the deleted column marks the item as given up. The row stays in the
        // table, so a scan of its key must be turned down by that mark and not by a missing
        // record.
        db().execNative("update [item types] set deleted = 45000 where k = 'HQ.gone'");
        // The apostrophe in the key would end an SQL text literal early if the key were pasted
        // into a statement. The scan test needs this item to be found like any other.
        item({.k = QStringLiteral("HQ.o'k"), .name = QStringLiteral("Odd key"), .buy = 1.0});
    }
    void TearDown() override
    {
        // The drag source is static and may point at a list inside the window, so it is cleared
        // before the window goes. The factory is emptied after that, and the base class comes
        // last.
        DragSource::clear();
        window.reset();
        ScanPickers::registerFactory({});
        closeOpenWindows();
        StockSchool::TearDown();
    }
    // An order of supplier HQ.s1 with a line of 2 belts; sent or closed as asked.
    frmPurchaseOrder& open(const QVariant& sent = {}, bool closed = false)
    {
        // A null `sent` leaves the order date empty, which is what makes the order unsent. The
        // keys are fixed, so a test that calls this in a loop must first delete the rows of the
        // round before.
        db().execNative("insert into [purch order] (db, k, PO, [ordered from], [order date], "
                        "closed, locationk) values ('HQ', 'HQ.o1', 'P1', 'HQ.s1', ?, ?, "
                        "(select k from [stock locations]))",
                        {sent, closed});
        db().execNative("insert into [PO - Items] (db, k, [order], [item type], description, "
                        "[count], buy) values ('HQ', 'HQ.l1', 'HQ.o1', 'HQ.belt', 'Belt', 2, 3.5)");
        // The new window is built before the assignment destroys the old one, so in a looping test
        // both exist for a moment.
        window = std::make_unique<frmPurchaseOrder>();
        window->set_PO(QStringLiteral("HQ.o1"), {});
        return *window;
    }
    // Rows of the source list, selected: "is" and "id" of each.
    static Grid& rows(QWidget& source, const QList<std::pair<const char*, const char*>>& rows)
    {
        Grid& grid = source.findChild<GridView*>()->grid();
        // The key also serves as the row's text, and isstock is set on family rows too, so "is" is
        // what tells a family from an item.
        for (const auto& [is, id] : rows) {
            const int row = grid.addRow(QString::fromLatin1(id));
            grid.setValue(row, QStringLiteral("is"), QString::fromLatin1(is));
            grid.setValue(row, QStringLiteral("id"), QString::fromLatin1(id));
            grid.setValue(row, QStringLiteral("isstock"), true);
            grid.setRowSelected(row, true);
        }
        return grid;
    }
    void drop(QWidget& source)
    {
        // The signal carries no data object, so the dragged rows can reach the handler only
        // through DragSource. It must be set before the emit and is cleared after it.
        DragSource::set(source.findChild<GridView*>());
        emit window->tlstorder()->dropped(nullptr, Qt::MoveAction, Qt::LeftButton, Qt::NoModifier,
                                          0, 0);
        DragSource::clear();
    }
    QStringList orderShown() const
    {
        // One text per shown row, its columns joined by a bar: "Belt|$3.50|2|$7.00|" is 2 belts at
        // 3.50 with an empty supplier code. The shipping row is listed as well.
        return shownRows(window->tlstorder(), {PoLines::Name, PoLines::Cost, PoLines::Qty,
                                               PoLines::Total, PoLines::Code});
    }
    void scan(const QString& key) { window->findChild<OrderPickerStandIn*>()->scanItem(key); }

    std::unique_ptr<frmPurchaseOrder> window;
};

TEST_F(PurchaseOrderItemsTest, LibraryRowsAreAddedOnceEachAtTheSuppliersPrice)
{
    Dialogs::RecordingDialogs dialogs;
    open();
    auto library = sourceWindow(&StockLibraryKind);
    rows(*library, {{"StockItem", "HQ.belt"}, {"StockFamily", "HQ.gi"}, {"StockItem", "HQ.pad"}});
    // Starts as the refusal, so a MoveAction afterwards must have been set by the handler.
    Qt::DropAction effect = Qt::IgnoreAction;
    DragSource::set(library->findChild<GridView*>());
    emit window->tlstorder()->dragOver(nullptr, &effect, Qt::LeftButton, Qt::NoModifier, 0, 0,
                                       GridView::DragPhase::Over);
    DragSource::clear();
    EXPECT_EQ(effect, Qt::MoveAction);

    drop(*library);
    // The belt was on the order already; the pad is not listed by the supplier.
    EXPECT_EQ(orderShown(),
              (QStringList{"Belt|$3.50|2|$7.00|", "Pad|$9.00|1|$9.00|", "Shipping|||$0.00|"}));
    // One message covers the whole drop, though two of its three rows, the belt and the family,
    // added no line.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Some item(s) not added"));
    EXPECT_TRUE(window->changed);
    // 2 x 3.50 for the belts, 9.00 for the pad and nothing for shipping.
    EXPECT_EQ(window->totalPanel(), QStringLiteral("Total cost: $16.00"));
    // Row 1 is the pad, between the belt and the shipping row. Red text and a picture in the first
    // column mark the item that the supplier does not list.
    const QAbstractItemModel& model = *window->tlstorder()->model();
    EXPECT_EQ(model.index(1, PoLines::Name).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isNull());
}

TEST_F(PurchaseOrderItemsTest, ALineRemovedComesBackAndHandedRowsJoinANewOrder)
{
    open();
    // Puts the stored belt line in the state of a removed one, so that the drop finds the item on
    // the order but hidden.
    window->orderLines().setRowSelected(0, true);
    window->orderLines().setFilterValue(0, PoLines::Removed); // as Delete leaves it
    auto library = sourceWindow(&StockLibraryKind);
    rows(*library, {{"StockItem", "HQ.belt"}});
    // The view is handed over directly, so no DragSource is needed here.
    window->addDropItems(library->findChild<GridView*>());
    // The line returns with a count of 1 and not its former 2. Its price and code are the
    // supplier's, 3.50 and B-7, although the stored line held no code.
    EXPECT_EQ(orderShown(), (QStringList{"Belt|$3.50|1|$3.50|B-7", "Shipping|||$0.00|"}));
}

TEST_F(PurchaseOrderItemsTest, DropsFromOtherWindowsOrOnASentOrderAreRefused)
{
    const struct
    {
        const char* name;
        bool fromLibrary;
        QVariant sent;
    } cases[] = {
        {"rows of another window", false, {}},
        {"a sent order", true, 45600.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // open() inserts the same keys in each round, so the former order and its line must go
        // first.
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        open(c.sent);
        auto source = sourceWindow(c.fromLibrary ? &StockLibraryKind : &SuppliersKind);
        rows(*source, {{"StockItem", "HQ.pad"}});
        const QStringList before = orderShown();
        // Starts as accepted, the reverse of the library test, so that the refusal must be written
        // by the handler.
        Qt::DropAction effect = Qt::MoveAction;
        DragSource::set(source->findChild<GridView*>());
        emit window->tlstorder()->dragOver(nullptr, &effect, Qt::LeftButton, Qt::NoModifier, 0, 0,
                                           GridView::DragPhase::Over);
        EXPECT_EQ(effect, Qt::IgnoreAction);
        // Dropped although the drag was refused, because the drop handler has to refuse by itself
        // as well.
        drop(*source);
        EXPECT_EQ(orderShown(), before);
        EXPECT_FALSE(window->changed);
    }
}

TEST_F(PurchaseOrderItemsTest, TheReceiveListTakesLibraryRowsOnlyWhileItsTabShows)
{
    const struct
    {
        const char* name;
        const WindowKind<QWidget>* from;
        bool onReceiveTab;
        bool closed;
        // More than one row here also means that the drop is expected to be taken; see `taken`
        // below.
        QStringList receiving; // Name|Qty|Rcvd
    } cases[] = {
        {"library rows on the Receive tab",
         &StockLibraryKind,
         true,
         false,
         {"Belt|2|0", "Pad|0|1"}},
        {"library rows on another tab", &StockLibraryKind, false, false, {"Belt|2|0"}},
        {"rows of another window", &SuppliersKind, true, false, {"Belt|2|0"}},
        {"the order's own lines", nullptr, true, false, {"Belt|2|0"}},
        {"a closed order", &StockLibraryKind, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execNative("delete from [purch order]");
        db().execNative("delete from [PO - Items]");
        open(45600.0, c.closed);
        auto* tabs = window->findChild<QTabWidget*>();
        // Tab 1 is the Receive tab and tab 0 the order's lines.
        tabs->setCurrentIndex(c.onReceiveTab ? 1 : 0);
        auto source = sourceWindow(c.from);
        rows(*source, {{"StockItem", "HQ.pad"}});
        // No kind: the order grid's own line is dragged.
        GridView* from = source->findChild<GridView*>();
        if (!c.from) {
            from = window->tlstorder();
            from->grid().setRowSelected(0, true);
        }
        Qt::DropAction effect = Qt::IgnoreAction;
        DragSource::set(from);
        emit window->tlstRecvd()->dragOver(nullptr, &effect, Qt::LeftButton, Qt::NoModifier, 0, 0,
                                           GridView::DragPhase::Over);
        // Sent whatever dragOver answered, so the cases check both handlers.
        emit window->tlstRecvd()->dropped(nullptr, Qt::MoveAction, Qt::LeftButton, Qt::NoModifier,
                                          0, 0);
        DragSource::clear();
        // The order has one line of its own, so two rows mean the pad was taken. One row, or none
        // on the closed order, means a refusal.
        const bool taken = c.receiving.size() > 1;
        EXPECT_EQ(effect, taken ? Qt::MoveAction : Qt::IgnoreAction);
        EXPECT_EQ(window->changed, taken);
        // The list is read with its tab showing, also in the cases that dropped while the other
        // tab was in front.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(shownRows(window->tlstRecvd(), {PoLines::Name, PoLines::Qty, PoLines::Rcvd}),
                  c.receiving);
    }
}

TEST_F(PurchaseOrderItemsTest, ScansCountTheOrderWhileUnsent)
{
    open();
    // Starts on the Receive tab, so that ending on tab 0 shows that the scan itself moved to the
    // order's lines.
    window->findChild<QTabWidget*>()->setCurrentIndex(1);
    scan(QStringLiteral("HQ.belt"));
    scan(QStringLiteral("HQ.pad"));
    // Keys from the scanner are bound, whatever they hold; fees and items given up are no stock.
    for (const char* key : {"HQ.none", "HQ.o'k", "HQ.fee", "HQ.gone"})
        scan(QString::fromLatin1(key));
    EXPECT_EQ(window->findChild<QTabWidget*>()->currentIndex(), 0);
    // The odd key was scanned after the pad but stands before it, as the lines are shown by name
    // with shipping last. The belt went from 2 to 3, and 10.50 + 1.00 + 9.00 gives the total of
    // 20.50.
    EXPECT_EQ(orderShown(), (QStringList{"Belt|$3.50|3|$10.50|", "Odd key|$1.00|1|$1.00|",
                                         "Pad|$9.00|1|$9.00|", "Shipping|||$0.00|"}));
    EXPECT_EQ(window->totalPanel(), QStringLiteral("Total cost: $20.50"));
}

TEST_F(PurchaseOrderItemsTest, ScansReceiveOnASentOrderAndAreRefusedOnAClosedOne)
{
    Dialogs::RecordingDialogs dialogs;
    open(45600.0);
    scan(QStringLiteral("HQ.belt"));
    scan(QStringLiteral("HQ.belt"));
    scan(QStringLiteral("HQ.pad"));
    // The test never touches the tabs, so the scans brought the Receive tab to the front.
    EXPECT_EQ(window->findChild<QTabWidget*>()->currentIndex(), 1);
    // Two scans receive both ordered belts. The pad was not ordered, so it gets a row with 0
    // ordered and 1 received, and no question is asked.
    EXPECT_EQ(shownRows(window->tlstRecvd(), {PoLines::Name, PoLines::Qty, PoLines::Rcvd}),
              (QStringList{"Belt|2|2", "Pad|0|1"}));
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // The order is closed in the database, so a fresh window is needed to load it as closed. What
    // the first window had received was not saved and goes with it.
    db().execNative("update [purch order] set closed = 1");
    window = std::make_unique<frmPurchaseOrder>();
    window->set_PO(QStringLiteral("HQ.o1"), {});
    scan(QStringLiteral("HQ.belt"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Scanned item not recorded"));
    EXPECT_EQ(dialogs.messages().first().text,
              QStringLiteral("You cannot add items or receive items on a closed purchase order"));
    EXPECT_FALSE(window->changed);
}
