// The Transactions page of the member window for real, over a fixture view of orders and
// payments and a stand-in for billing's row writer: which records are listed and in what order,
// when the list is filled again, the payment window it opens and the rows it drags out.
#include "members/ui/OrdersTab.h"

#include "core/OrderRows.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/ui/cDrag.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/ListMenus.h"
#include "tests/members/PaymentWindowStandIn.h"
#include "tests/members/StudentWindowFixture.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>

namespace {

using GridPoints::mouse;
using GridPoints::viewportPoint;

// Drives the Orders page of a real frmStudent against rows the tests control. SetUp puts a view
// over zz_orders in place of MonthOrdersAndPayments and installs two OrderRows callbacks: one sets
// up the columns and counts its calls in inits, the other writes one grid row per record. Tests
// select the page, send broadcasts or mouse events, and read the grid back through listed(). Since
// inits rises with each filling of the list, it shows whether the page was filled again even when
// the rows look the same.
class OrdersTabTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // Ann's uniform shows once per art she is graded in; she paid part of it, had a grading
        // fee and was paid out twice without an item; Ben bought gloves.
        db().execNative(QStringLiteral(
            "CREATE TABLE zz_orders (orderitemk TEXT, k TEXT, studentk TEXT, infotype INTEGER, "
            "sortdate REAL, [desc] TEXT)"));
        // The fixture's rows stand in for the database's own view.
        db().execNative(QStringLiteral("DROP VIEW IF EXISTS MonthOrdersAndPayments"));
        // A view, not a copy, so records added later by addRecords() are there the next time the
        // page reads.
        db().execNative(
            QStringLiteral("CREATE VIEW MonthOrdersAndPayments AS SELECT * FROM zz_orders"));
        // Six of the seven records are Ann's. The uniform and the payout each come twice, so four
        // rows should remain, by falling sortdate: 45605, 45601, 45600, 45590. The gloves of HQ.m9
        // must not show up.
        addRecords(QStringLiteral(
            "('HQ.o1','HQ.o1','HQ.m1',1,45600,'Uniform'), ('HQ.o1','HQ.o1','HQ.m1',1,45600,"
            "'Uniform'), ('HQ.o1','HQ.o1','HQ.m1',2,45601,'Part payment'),"
            "('HQ.o2','HQ.o2','HQ.m1',1,45605,'Grading fee'), (NULL,'HQ.o3','HQ.m1',3,45590,"
            "'Payout'), (NULL,'HQ.o3','HQ.m1',3,45590,'Payout'), ('HQ.o9','HQ.o9','HQ.m9',1,"
            "45606,'Gloves')"));
        inits = 0;
        OrderRows::install(
            {[this](Grid& grid, GridLevel& level, bool showPaid, const cformdefault* defaults) {
                 ++inits;
                 EXPECT_EQ(&level, &grid.topLevel());
                 EXPECT_TRUE(showPaid);
                 EXPECT_EQ(defaults, nullptr);
                 level.setColumnCount(3);
                 level.column(1).setKey(QStringLiteral("desc"));
                 level.column(2).setKey(QStringLiteral("is"));
             },
             [](Grid& grid, GridLevel& level, int row, int levelRow, bool monthMode,
                Db::Recordset& records, const QString& keyField) {
                 // Checks the caller's side of the contract: the grid row and the level's own row
                 // number must point at the same item.
                 EXPECT_EQ(level.rowOfItem(levelRow), row);
                 EXPECT_TRUE(monthMode);
                 // The caller names the field that holds the key, so the writer must not assume
                 // one.
                 grid.setValue(row, QStringLiteral("k"), records.value(keyField));
                 grid.setValue(row, QStringLiteral("desc"), records.value(QStringLiteral("desc")));
                 grid.setValue(row, QStringLiteral("sortdate"),
                               records.value(QStringLiteral("sortdate")));
                 const int kind = records.value(QStringLiteral("infotype")).toInt();
                 // Kinds 2 and 3 both read as Payment, which is why the payout, kind 3, is listed
                 // as "Payout/Payment".
                 grid.setValue(row, QStringLiteral("is"),
                               kind == 2 || kind == 3 ? QStringLiteral("Payment")
                                                      : QStringLiteral("Order"));
                 // The writer itself steps to the next record, so a caller that also moved on
                 // would skip records. At the end it leaves the recordset where it is.
                 if (!records.eof())
                     records.moveNext();
             }});
        // The list is static and would otherwise carry setups over from an earlier test.
        PaymentWindowStandIn::setups.clear();
    }

    void TearDown() override
    {
        // Payment windows are top-level widgets that the member window does not delete, so they
        // are collected here. deleteLater() needs the event loop, hence settle() afterwards.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<PaymentWindowStandIn*>(w))
                w->deleteLater();
        }
        settle();
        // The installed callbacks hold this fixture's address and must be gone before it is
        // destroyed.
        OrderRows::install({});
        StudentWindowTest::TearDown();
    }

    void addRecords(const QString& values)
    {
        db().execNative(QStringLiteral("INSERT INTO zz_orders VALUES ") + values);
    }
    static GridView& list(frmStudent* window) { return *child<GridView>(window, "tlstOrders"); }
    // The rows as desc/kind, top to bottom.
    static QStringList listed(frmStudent* window)
    {
        const Grid& grid = list(window).grid();
        QStringList rows;
        for (int row = 0; row < grid.rowCount(); ++row)
            rows << grid.text(row, "desc") + QLatin1Char('/') + grid.text(row, "is");
        return rows;
    }
    // Kept out of SetUp because two tests first check what the page does while no payment window
    // is registered.
    static void registerPayments()
    {
        WindowFactory::registerKind(PaymentKind, [] { return new PaymentWindowStandIn; });
    }

    int inits = 0;
};

TEST_F(OrdersTabTest, EachItemAndPaymentIsListedOnceNewestFirst)
{
    frmStudent* ann = open(annKey());
    EXPECT_EQ(inits, 0) << "nothing before the page is shown";
    ann->selecttab(frmStudent::Orders);
    EXPECT_EQ(inits, 1);
    // The part payment and the uniform share the key HQ.o1 but both stay, so duplicates can't be
    // told by the key alone; kind, date and text differ.
    EXPECT_EQ(listed(ann), (QStringList{"Grading fee/Order", "Part payment/Payment",
                                        "Uniform/Order", "Payout/Payment"}));
    EXPECT_EQ(list(ann).grid().text(1, "k"), QStringLiteral("HQ.o1"));

    // Shown again, the page keeps its rows.
    addRecords(QStringLiteral("('HQ.o4','HQ.o4','HQ.m1',1,45610,'Patch')"));
    // The new record has the latest date, 45610, and would be a fifth row if coming back to the
    // page filled the list again.
    ann->selecttab(frmStudent::Personal);
    ann->selecttab(frmStudent::Orders);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(listed(ann).size(), 4);
}

TEST_F(OrdersTabTest, OnlyABroadcastNamingTheMemberAfterThePageWasShownListsItAgain)
{
    frmStudent* ann = open(annKey());
    // A broadcast before the first showing must not fill the list early; the page reads its rows
    // when it is selected.
    Members::studentUpdater().add(annKey(), false, true, QString());
    EXPECT_EQ(inits, 0) << "the page was never shown";
    EXPECT_EQ(list(ann).grid().rowCount(), 0);

    ann->selecttab(frmStudent::Orders);
    addRecords(QStringLiteral("('HQ.o4','HQ.o4','HQ.m1',2,45611,'Payment')"));
    // Ann's new payment is already stored, so the count of four shows that a broadcast for another
    // member did not make the page read again.
    Members::studentUpdater().add(QStringLiteral("HQ.m9"), false, true, QString());
    EXPECT_EQ(inits, 1) << "another member";
    EXPECT_EQ(listed(ann).size(), 4);

    // A payment saved elsewhere names Ann among others.
    Members::studentUpdater().add(QStringLiteral("HQ.m9"), true, false, QString());
    // The two add() calls lead to a single refill: inits goes from 1 to 2. The payment dated 45611
    // now stands above the grading fee of 45605.
    Members::studentUpdater().add(annKey(), false, true, QString());
    EXPECT_EQ(inits, 2) << "the columns are set up again";
    EXPECT_EQ(listed(ann).first(), QStringLiteral("Payment/Payment"));
    EXPECT_EQ(listed(ann).size(), 5);
}

TEST_F(OrdersTabTest, ANewMemberListsNothing)
{
    // A new member still gets its columns, so inits is 1 although no row follows.
    frmStudent* nina = open(QString());
    nina->selecttab(frmStudent::Orders);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(list(nina).grid().rowCount(), 0);
}

TEST_F(OrdersTabTest, WithoutTheRowWriterThePageListsNothingAndNeedsNoView)
{
    OrderRows::install({});
    // With the view gone, a query on it would fail, so an empty message list shows that the page
    // didn't try to read. The page still counts as inited.
    db().execNative(QStringLiteral("DROP VIEW MonthOrdersAndPayments"));
    frmStudent* ann = open(annKey());
    ann->selecttab(frmStudent::Orders);
    EXPECT_EQ(list(ann).grid().rowCount(), 0);
    EXPECT_TRUE(ann->tabinfo().inited(frmStudent::Orders));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(OrdersTabTest, ADoubleClickOpensTheMembersPaymentWindowEvenOnAnEmptyList)
{
    db().execNative(QStringLiteral("DELETE FROM zz_orders"));
    frmStudent* ann = open(annKey());
    ann->selecttab(frmStudent::Orders);
    GridView& view = list(ann);
    ASSERT_EQ(view.grid().rowCount(), 0);
    // The click lands below the rows, so the window must open without a row to act on. That is
    // also why setup() is given row -1 further down.
    mouse(view, QEvent::MouseButtonDblClick, ListMenus::belowRows(view), Qt::LeftButton,
          Qt::LeftButton);
    EXPECT_TRUE(PaymentWindowStandIn::setups.isEmpty()) << "no payment window to open yet";

    registerPayments();
    mouse(view, QEvent::MouseButtonDblClick, ListMenus::belowRows(view), Qt::LeftButton,
          Qt::LeftButton);
    ASSERT_EQ(PaymentWindowStandIn::setups.size(), 1);
    const PaymentWindowStandIn::Setup& setup = PaymentWindowStandIn::setups.first();
    EXPECT_EQ(setup.payer, annKey());
    EXPECT_EQ(setup.source, &view.grid());
    EXPECT_EQ(setup.row, -1);
    EXPECT_EQ(setup.fixedPayer, QString());
}

TEST_F(OrdersTabTest, NewTransactionIsOfferedOnceThePaymentWindowIsThere)
{
    frmStudent* ann = open(annKey());
    ann->selecttab(frmStudent::Orders);
    GridView& view = list(ann);
    // The entry is greyed out rather than left out while the payment window is not registered, and
    // choosing it opens nothing.
    EXPECT_EQ(ListMenus::rightClick(view, ListMenus::belowRows(view),
                                    QStringLiteral("New Transaction...")),
              QStringList{"New Transaction... (off)"});
    EXPECT_TRUE(PaymentWindowStandIn::setups.isEmpty());

    registerPayments();
    // The same view now offers the entry, so whether it is enabled must be decided when the menu
    // opens, not when the window is built.
    EXPECT_EQ(ListMenus::rightClick(view, ListMenus::belowRows(view),
                                    QStringLiteral("New Transaction...")),
              QStringList{"New Transaction..."});
    ASSERT_EQ(PaymentWindowStandIn::setups.size(), 1);
    EXPECT_EQ(PaymentWindowStandIn::setups.first().payer, annKey());
}

TEST_F(OrdersTabTest, SelectedRowsDragOutAsTextFromTheList)
{
    frmStudent* ann = open(annKey());
    ann->selecttab(frmStudent::Orders);
    GridView& view = list(ann);
    view.grid().setRowSelected(0, true);
    QString carried;
    QObject* source = nullptr;
    cDrag* drag = nullptr;
    // A window can hold several cDrag objects; the one wanted is tied to this list.
    for (cDrag* candidate : ann->findChildren<cDrag*>()) {
        if (candidate->tlist() == &view)
            drag = candidate;
    }
    ASSERT_NE(drag, nullptr);
    // Takes the place of a real drag, since QDrag::exec() would run its own event loop and wait
    // for a drop. It emits the same two signals by hand: dragStarting, in which the text is put on
    // the drag, and dragCompleted, which ends it.
    drag->setDragStarter([&](GridView& grid) {
        // Read while the drag is running, because the source is expected to be cleared once it is
        // over.
        source = DragSource::current();
        QDrag drag(&grid);
        drag.setMimeData(new QMimeData);
        Qt::DropActions allowed;
        emit grid.dragStarting(&drag, &allowed);
        carried = drag.mimeData()->text();
        emit grid.dragCompleted(Qt::CopyAction);
    });
    const QPoint press = viewportPoint(view, 0, 1);
    mouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Twenty pixels is more than Qt's default start distance of 10, so the move counts as a drag
    // and not as a shaky click.
    mouse(view, QEvent::MouseMove, press + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, press + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(source, &view);
    EXPECT_TRUE(carried.startsWith(QStringLiteral("Grading fee\tOrder"))) << carried.toStdString();
    EXPECT_FALSE(DragSource::inProgress());
}

} // namespace
