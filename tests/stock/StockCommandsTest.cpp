// The stock library's commands: counted stock levels recorded as adjustments, the item
// commands enabled for the selection, deleting rows, renaming folders, the members waiting for
// an item, and items moved to another folder.
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "menus/ui/menusContext.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "stock/ui/frmStockLibrary.h"
#include "tests/lists/GridPoints.h"
#include "tests/stock/StockSchool.h"
#include "tests/support/KindStandIns.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// A fee editor that is open: it counts the times it was told the folders changed.
class FeeEditorStandIn : public QWidget, public CategoryListener
{
    Q_OBJECT
    Q_INTERFACES(CategoryListener)

public:
    FeeEditorStandIn() = default;
    void refillcategories() override { ++refills; }
    int refills = 0;
};

// The transaction window the outstanding orders open.
class PaymentStandIn : public QWidget, public KindStandIn<PaymentWindow>
{
public:
    // The factory makes this window out of the test's reach, so each payer goes into a list that
    // all instances share. TearDown() empties it, or a later test would still find these payers
    // there.
    void setup(const QString& payer, QObject*, int, const QString&) override { payers << payer; }
    static inline QStringList payers;
};

} // namespace

// The expected numbers rest on one small library: folder Uniforms with the family Gi in three
// sizes, and folder Belts with White belt, 10 on hand at a cost of 2.50, and the fee Grading. That
// makes five item records in two folders. Tests call open() first, since rowNamed(), select(),
// openFamily() and typeQuantity() go through window without checking it.
class StockCommandsTest : public StockSchool
{
protected:
    void SetUp() override
    {
        StockSchool::SetUp();
        newSession(QStringLiteral("HQ.clerk"));
        // The adjustment test takes its expected ledger accounts from gSysAccounts(), so they have
        // to be loaded first. A list that is not empty ends the set-up here, and the test body is
        // not run.
        ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
        DBCalls::settings().gLocation = QStringLiteral("HQ.home");
        db().execNative("delete from [item categories]");
        uniforms = folder(QStringLiteral("Uniforms"));
        belts = folder(QStringLiteral("Belts"));
        family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), uniforms, {"1", "2", "3"});
        item({.k = QStringLiteral("HQ.belt"),
              .name = QStringLiteral("White belt"),
              .parent = belts,
              .buy = 2.5});
        item({.k = QStringLiteral("HQ.fee"),
              .name = QStringLiteral("Grading"),
              .parent = belts,
              .isstock = false});
        receive(QStringLiteral("HQ.belt"), 10);
    }
    // The fixture owns the library window and destroys it before closeOpenWindows() deals with the
    // rest. The registered payment kind and the payers list live outside the fixture, so they are
    // reset here for the tests that follow.
    void TearDown() override
    {
        WindowFactory::unregisterKind(PaymentKind);
        PaymentStandIn::payers.clear();
        window.reset();
        closeOpenWindows();
        StockSchool::TearDown();
    }
    frmStockLibrary& open()
    {
        window = std::make_unique<frmStockLibrary>();
        window->show();
        window->grid().refresh();
        return *window;
    }
    // Returns the first row with that name at that depth, or -1 when there is none. Folders are at
    // depth 0, items and families at 1, sizes at 2; the depth matters because a size carries its
    // family's name. A move can change row numbers, so a row is looked up again after one.
    int rowNamed(const QString& name, int depth) const
    {
        const Grid& grid = window->grid();
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.rowDepth(row) == depth && grid.text(row, QStringLiteral("name")) == name)
                return row;
        return -1;
    }
    // Replaces the selection by these rows. The first in the list, not the topmost, becomes the
    // current row; an empty list clears the selection and sets no current row.
    void select(const QList<int>& rows)
    {
        Grid& grid = window->grid();
        grid.clearSelection();
        for (const int row : rows)
            grid.setRowSelected(row, true);
        if (!rows.isEmpty())
            grid.setCurrentRow(rows.first());
    }
    // Goes through the view's expand(), because the library reads the sizes of a family only when
    // it is opened; tests that use the size rows of a family call this first. The name has to be
    // at depth 1, as a -1 from rowNamed() is passed on unchecked.
    void openFamily(const QString& name)
    {
        const int row = rowNamed(name, 1);
        window->grid().refresh();
        window->tlstIcons()->expand(window->grid().itemModel()->indexOfRow(row));
        window->grid().refresh();
    }
    // Gives the query's single value as a whole number, be it a count or a folder's id. A null
    // comes back as 0, so a check against 0 does not tell the two apart.
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalarNative(sql, params).toLongLong();
    }
    // Types a quantity into an item's stock cell, as an in-place edit ends.
    void typeQuantity(int row, const QString& text)
    {
        // The signal carries only the row and the column, so the new text has to be in the cell
        // before it is sent.
        window->grid().setValue(row, QStringLiteral("qty"), text);
        emit window->grid().cellEdited(row, frmStockLibrary::kQty);
    }

    int uniforms = 0;
    int belts = 0;
    std::unique_ptr<frmStockLibrary> window;
};

TEST_F(StockCommandsTest, ACountedStockLevelIsRecordedAsAnAdjustment)
{
    struct Case
    {
        const char* name;
        const char* typed;
        QVariant defaultBuy;
        int orders;
        int lines;
        QStringList ledger; // "account amount" of the rows written
    };
    const QString adjustments = Financials::gSysAccounts()[Financials::StockAdjustments];
    const QString onHand = Financials::gSysAccounts()[Financials::StockOnHand];
    // The ledger amounts are the difference times the cost: (10 - 7) x 2.5 = 7.5, plus in the
    // adjustments account and minus in the account for stock on hand. A count of 10 leaves no
    // difference to record, and the 2 pieces added by a count of 12 have no cost to enter.
    const Case cases[] = {
        {"7 counted where 10 are on hand",
         "7",
         2.5,
         1,
         1,
         {adjustments + " 7.5", onHand + " -7.5"}},
        {"the same count records nothing", "10", 2.5, 0, 0, {}},
        {"an item without cost: the order and line only", "12", QVariant(), 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the 10 received, without the adjustments before it.
        db().execNative("delete from ledger");
        // The lines go before their orders, because they are found through the order's
        // 'Adjustment' mark, which the next statement removes.
        db().execNative("delete from [PO - Items] where [order] in (select k from [purch order] "
                        "where [ordered from] = 'Adjustment')");
        db().execNative("delete from [purch order] where [ordered from] = 'Adjustment'");
        db().execNative("update [item types] set [default buy] = ? where k = 'HQ.belt'",
                        {c.defaultBuy});
        open();
        const int row = rowNamed(QStringLiteral("White belt"), 1);
        typeQuantity(row, QString::fromLatin1(c.typed));

        EXPECT_EQ(count("select count(*) from [purch order] where [ordered from] = "
                        "'Adjustment' and closed = 1 and [membership number] = 'HQ.clerk'"),
                  c.orders);
        const auto lines = db().openNative(
            "select [count], buy from [PO - Items] l join [purch order] p on l.[order] = p.k "
            "where p.[ordered from] = 'Adjustment' and l.[supply date] is not null");
        EXPECT_EQ(lines->recordCount(), c.lines);
        if (c.lines == 1 && lines->recordCount() == 1) {
            // The line holds the signed difference, 7 - 10 = -3 or 12 - 10 = 2. Its buy price
            // stays 0; the cost shows up only in the ledger.
            EXPECT_EQ(lines->longValue(QStringLiteral("count")),
                      QString::fromLatin1(c.typed).toInt() - 10);
            EXPECT_EQ(lines->doubleValue(QStringLiteral("buy")), 0.0);
        }
        QStringList ledger;
        const auto rows = db().openNative("select account, amt from ledger order by id");
        for (; !rows->eof(); rows->moveNext())
            ledger << rows->text(QStringLiteral("account")) + QLatin1Char(' ') +
                          QString::number(rows->doubleValue(QStringLiteral("amt")));
        EXPECT_EQ(ledger, c.ledger);
        EXPECT_EQ(window->grid().text(row, QStringLiteral("qty")), QString::fromLatin1(c.typed));
        EXPECT_TRUE(dialogs().messages().isEmpty());
        // open() builds a new window before its assignment destroys the old one, so the reset here
        // keeps two libraries from existing at once.
        window.reset();
    }
}

TEST_F(StockCommandsTest, AFailedAdjustmentStoresNothingAndPutsTheStoredLevelBack)
{
    open();
    const int row = rowNamed(QStringLiteral("White belt"), 1);
    // The stock read, the order and its key, then the line fails.
    db().failStatement(4);
    typeQuantity(row, QStringLiteral("7"));
    db().clearFailure();
    // The order had already been written when its line failed, so a 0 here shows that the whole
    // adjustment was taken back.
    EXPECT_EQ(count("select count(*) from [purch order] where [ordered from] = 'Adjustment'"), 0);
    EXPECT_EQ(count("select count(*) from ledger"), 0);
    EXPECT_EQ(window->grid().text(row, QStringLiteral("qty")), QStringLiteral("10"));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().at(0).title, QStringLiteral("Update Error"));
    EXPECT_EQ(dialogs().messages().at(0).text, QStringLiteral("Could not record adjustment item"));
}

TEST_F(StockCommandsTest, TheItemCommandsFollowTheSelection)
{
    open();
    openFamily(QStringLiteral("Gi"));
    const Grid& grid = window->grid();
    const int gi = rowNamed(QStringLiteral("Gi"), 1);
    struct Case
    {
        const char* name;
        QList<int> rows;
        bool adjust;
        bool edit;
        bool remove;
    };
    // The row numbers are taken once the family is open and hold for the whole loop, which only
    // changes the selection. Of the rows tried, the size alone can have its stock adjusted; the
    // fee can be edited and deleted, the family and the folder only deleted, and the two rows
    // together allow none of the three.
    const Case cases[] = {
        {"a fee", {rowNamed(QStringLiteral("Grading"), 1)}, false, true, true},
        {"a family", {gi}, false, false, true},
        {"a size", {grid.childRow(gi, 0)}, true, true, true},
        {"a folder", {rowNamed(QStringLiteral("Belts"), 0)}, false, false, true},
        {"two rows", {gi, rowNamed(QStringLiteral("White belt"), 1)}, false, false, false},
    };
    // One menu serves all the cases, so a command switched off by one case has to be switched on
    // again by a later one: edit is on for the fee, off for the family and on again for the size.
    PopupMenu menu;
    menus::setupItemMenu(menu, window.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.rows);
        frmStockLibrary::enableitemcommands(menu, grid);
        const auto enabled = [&](const char* key) {
            return menu.isEnabled(menu.indexOfKey(QString::fromLatin1(key)));
        };
        EXPECT_EQ(enabled("adjuststock"), c.adjust);
        EXPECT_EQ(enabled("edit"), c.edit);
        EXPECT_EQ(enabled("delitem"), c.remove);
        EXPECT_TRUE(enabled("newcategory"));
    }
}

TEST_F(StockCommandsTest, DeletingStampsItemsAndFamiliesAndRemovesFolders)
{
    const auto liveItems = [&] {
        return count("select count(*) from [item types] where deleted is null");
    };
    open();
    openFamily(QStringLiteral("Gi"));
    const int gi = rowNamed(QStringLiteral("Gi"), 1);
    select({window->grid().childRow(gi, 0), window->grid().childRow(gi, 2)});

    // The queued Cancel serves the first question only. The later deletions in this test queue no
    // answer and go through.
    dialogs().answer(Dialogs::Cancel);
    window->delete_selected();
    EXPECT_EQ(liveItems(), 5);
    EXPECT_NE(rowNamed(QStringLiteral("Gi"), 1), -1);

    // Two sizes of one family: the family once.
    StatementCounter stamps(db(), QStringLiteral("set deleted=now() where family"));
    window->delete_selected();
    EXPECT_EQ(stamps.count(), 1);
    // 5 less the three sizes of Gi leaves White belt and Grading. Size 2 was not selected, but the
    // family is stamped as a whole.
    EXPECT_EQ(liveItems(), 2);
    EXPECT_EQ(rowNamed(QStringLiteral("Gi"), 1), -1);

    select({rowNamed(QStringLiteral("Belts"), 0)});
    window->delete_selected();
    // Deleting the folder stamps the two items in it, while the folder's own record is removed
    // from its table, as the next check shows.
    EXPECT_EQ(liveItems(), 0);
    EXPECT_EQ(count("select count(*) from [item categories] where id = ?", {belts}), 0);
    EXPECT_EQ(rowNamed(QStringLiteral("Belts"), 0), -1);
    EXPECT_EQ(dialogs().asked().size(), 3);
}

TEST_F(StockCommandsTest, DeletingItemsStillInStockNamesThemAndWhereTheirValueStays)
{
    open();
    const QString question =
        QStringLiteral("Are you sure you want to delete these items and/or categories?");
    // 10 on hand at 2.50 each are worth 25.00. The belt selected by itself and the folder that
    // holds it have to give this same text.
    const QString beltHeld =
        question + QStringLiteral("\n\nStill in stock:\n    White belt: 10 on hand, worth "
                                  "$25.00\n\nTheir stock value stays in the Inventory account "
                                  "after the deletion. To write it off, set the stock level to 0 "
                                  "with Adjust Stock Level first.");
    const struct
    {
        const char* name;
        int depth;
        QString asked;
    } cases[] = {
        {"White belt", 1, beltHeld},
        {"Belts", 0, beltHeld}, // the folder's items, the fee in it left out
        {"Gi", 1, question},    // a family with nothing on hand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        dialogs().answer(Dialogs::Cancel);
        select({rowNamed(QLatin1String(c.name), c.depth)});
        window->delete_selected();
        ASSERT_EQ(dialogs().asked().size(), 1);
        EXPECT_EQ(dialogs().asked().first().message.text, c.asked);
    }
    EXPECT_EQ(count("select count(*) from [item types] where deleted is not null"), 0);
}

TEST_F(StockCommandsTest, TheDeleteKeyDeletesAndOtherKeysLeaveTheListAlone)
{
    open();
    select({rowNamed(QStringLiteral("White belt"), 1)});
    GridView& view = *window->tlstIcons();
    QTest::keyClick(&view, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(dialogs().asked().isEmpty());
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Confirm Deletion")));
    EXPECT_EQ(count("select count(*) from [item types] where k = 'HQ.belt' and deleted is null"),
              0);
}

TEST_F(StockCommandsTest, AFailedDeletionLeavesEverythingAsItWas)
{
    open();
    select({rowNamed(QStringLiteral("Belts"), 0)});
    // The folder's two items are stamped, then deleting the folder fails.
    db().failStatement(3);
    // A failed adjustment ends in a message, but a failed deletion throws on to the caller.
    EXPECT_THROW(window->delete_selected(), talvora::Error);
    db().clearFailure();
    // Both stamps came before the statement that failed, so 5 live items show that they were
    // undone.
    EXPECT_EQ(count("select count(*) from [item types] where deleted is null"), 5);
    EXPECT_EQ(count("select count(*) from [item categories]"), 2);
    EXPECT_NE(rowNamed(QStringLiteral("Belts"), 0), -1);
    EXPECT_NE(rowNamed(QStringLiteral("White belt"), 1), -1);
}

TEST_F(StockCommandsTest, RenamingAFolderStoresItOnceItDiffersFromTheStoredName)
{
    FeeEditorStandIn editor;
    open();
    const int row = rowNamed(QStringLiteral("Belts"), 0);
    const auto rename = [&](const QString& name) {
        window->grid().setValue(row, QStringLiteral("name"), name);
        emit window->grid().cellEdited(row, frmStockLibrary::kName);
    };
    const auto stored = [&] {
        return db()
            .scalarNative("select name from [item categories] where id = ?", {belts})
            .toString();
    };
    rename(QStringLiteral("Belts"));
    EXPECT_EQ(editor.refills, 0) << "the same name writes nothing";
    rename(QStringLiteral("Sash 'n' belt"));
    EXPECT_EQ(stored(), QStringLiteral("Sash 'n' belt"));
    EXPECT_EQ(window->grid().rowText(row), QStringLiteral("Sash 'n' belt"));
    EXPECT_EQ(editor.refills, 1);
    // Going back to the earlier name is stored as well, since the comparison is with the name
    // stored at that moment, here B. The two writes bring the refills from 1 to 3.
    rename(QStringLiteral("B"));
    rename(QStringLiteral("Sash 'n' belt"));
    EXPECT_EQ(stored(), QStringLiteral("Sash 'n' belt"));
    EXPECT_EQ(editor.refills, 3);
}

TEST_F(StockCommandsTest, TheOutstandingOrdersListEachMemberOnceAndOpenTheirTransaction)
{
    member(QStringLiteral("HQ.ana"), QStringLiteral("Ana"), QStringLiteral("Ito"));
    member(QStringLiteral("HQ.ben"), QStringLiteral("Ben"), QStringLiteral("Park"));
    // Ana has two orders with three lines for HQ.gi.2, Ben one order with one line. Ana still gets
    // a single entry, dated by her earlier order, 45600.
    db().execNative("insert into [order] (db, k, [membership number], [order date]) values "
                    "('HQ', 'HQ.o1', 'HQ.ana', 45600), ('HQ', 'HQ.o2', 'HQ.ana', 45610), "
                    "('HQ', 'HQ.o3', 'HQ.ben', 45605)");
    db().execNative("insert into [order items] (db, k, [order], [item type], buy) values "
                    "('HQ', 'i1', 'HQ.o1', 'HQ.gi.2', 50), ('HQ', 'i2', 'HQ.o1', 'HQ.gi.2', 50), "
                    "('HQ', 'i3', 'HQ.o2', 'HQ.gi.2', 50), ('HQ', 'i4', 'HQ.o3', 'HQ.gi.2', 50)");
    WindowFactory::registerKind(PaymentKind, [] { return new PaymentStandIn; });
    open();
    openFamily(QStringLiteral("Gi"));
    Grid& grid = window->grid();
    const int gi = rowNamed(QStringLiteral("Gi"), 1);
    const int waited = grid.childRow(gi, 1);
    ASSERT_EQ(grid.text(waited, QStringLiteral("id")), QStringLiteral("HQ.gi.2"));
    select({gi, waited, grid.childRow(gi, 0)});

    // The serials count days from 30 December 1899, so 45600 gives 11/4/2024.
    const auto date = [](int serial) {
        // The program's short date: four-digit years (the tests' locale is en_US).
        return QDate(1899, 12, 30).addDays(serial).toString(QStringLiteral("M/d/yyyy"));
    };
    QStringList offered;
    // The menu runs its own event loop inside the mouseDown signal, so code after the emit would
    // come too late to use it. The timer fires in that loop, notes the entries and picks Ben's
    // with Return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                offered << action->text() + (action->isEnabled() ? "" : " (off)");
            for (QAction* action : menu->actions())
                if (action->text().contains(QStringLiteral("Ben")))
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        // A popup left open would keep the emit below from returning, so whatever is still there
        // gets closed.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    const QPointF at = GridPoints::twips(*window->tlstIcons(), waited, frmStockLibrary::kOrders);
    emit window->tlstIcons()->mouseDown(Qt::RightButton, Qt::NoModifier, at.x(), at.y());

    EXPECT_EQ(grid.selectedCount(), 1) << "the row clicked, alone";
    EXPECT_TRUE(grid.isRowSelected(waited));
    // The heading stands over the members as the menu's section title.
    EXPECT_EQ(offered, (QStringList{"Outstanding Orders", date(45600) + " - Ana Ito  x 2",
                                    date(45605) + " - Ben Park"}));
    EXPECT_EQ(PaymentStandIn::payers, QStringList{"HQ.ben"});
    // The registered lambda makes these windows with new and gives them no parent, so the test
    // deletes them itself.
    for (QWidget* payment : WindowFactory::loadedOfKind(PaymentKind))
        delete payment;

    // No order asks for HQ.gi.1. The menu's entries count from 1, so entry 2 is the last of the
    // two, a disabled line in place of the members.
    window->pop_outstanding(QStringLiteral("HQ.gi.1"));
    ASSERT_EQ(window->pop().count(), 2);
    EXPECT_EQ(window->pop().caption(2), QStringLiteral("No Outstanding Orders"));
    EXPECT_FALSE(window->pop().isEnabled(2));
}

TEST_F(StockCommandsTest, MovingASizeMovesItsFamilyAndOwnFolderDropsMoveNothing)
{
    family(QStringLiteral("HQ.pants"), QStringLiteral("Pants"), uniforms, {"1", "2"});
    open();
    Grid& grid = window->grid();
    GridView& view = *window->tlstIcons();
    openFamily(QStringLiteral("Gi"));
    // Plays the end of a drag. The drop carries no data, so the rows to move are the selected
    // ones, and source names the widget the drag began in. The drop point lies on the target row's
    // name cell. The source is cleared afterwards so that it does not reach a later drop.
    const auto dropOn = [&](const QList<int>& rows, int target, QObject* source) {
        select(rows);
        DragSource::set(source);
        const QPointF at = GridPoints::twips(view, target, frmStockLibrary::kName);
        emit view.dropped(nullptr, Qt::MoveAction, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
        DragSource::clear();
        grid.refresh();
    };
    const auto parentOf = [&](const QString& key) {
        return count("select parent from [item types] where k = ?", {key});
    };

    // Onto its own folder, and a folder onto another: nothing moves.
    const int gi = rowNamed(QStringLiteral("Gi"), 1);
    dropOn({gi}, rowNamed(QStringLiteral("Uniforms"), 0), &view);
    dropOn({rowNamed(QStringLiteral("Belts"), 0)}, rowNamed(QStringLiteral("Uniforms"), 0), &view);
    EXPECT_EQ(parentOf(QStringLiteral("HQ.gi.1")), uniforms);
    EXPECT_EQ(grid.rowDepth(rowNamed(QStringLiteral("Belts"), 0)), 0);

    // A drag from another list is refused.
    QWidget elsewhere;
    // The target lies in another folder, so what stops this move is the foreign source. The same
    // drop with the view as its source goes through further down.
    dropOn({grid.childRow(gi, 0)}, rowNamed(QStringLiteral("White belt"), 1), &elsewhere);
    EXPECT_EQ(parentOf(QStringLiteral("HQ.gi.1")), uniforms);

    // A size dropped on an item of another folder moves its whole family there.
    dropOn({grid.childRow(rowNamed(QStringLiteral("Gi"), 1), 0)},
           rowNamed(QStringLiteral("White belt"), 1), &view);
    for (const char* key : {"HQ.gi.1", "HQ.gi.2", "HQ.gi.3"})
        EXPECT_EQ(parentOf(QString::fromLatin1(key)), belts) << key;
    const int moved = rowNamed(QStringLiteral("Gi"), 1);
    EXPECT_EQ(grid.parentRow(moved), rowNamed(QStringLiteral("Belts"), 0));

    // A family moved before it was ever opened reads its sizes from its new folder.
    dropOn({rowNamed(QStringLiteral("Pants"), 1)}, rowNamed(QStringLiteral("Belts"), 0), &view);
    EXPECT_EQ(parentOf(QStringLiteral("HQ.pants.1")), belts);
    openFamily(QStringLiteral("Pants"));
    const int pants = rowNamed(QStringLiteral("Pants"), 1);
    ASSERT_EQ(grid.childCount(pants), 2);
    EXPECT_EQ(grid.text(grid.childRow(pants, 0), QStringLiteral("id")),
              QStringLiteral("HQ.pants.1"));
}

#include "StockCommandsTest.moc"
