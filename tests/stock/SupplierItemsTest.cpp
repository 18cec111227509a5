// The supplier editor's Stock Items tab: the catalogue's saved query, the tree the list shows,
// prices and codes typed in place, removal with Delete, and stock items and families dropped in
// from the item library, and the open purchase orders told of the change.
#include "lists/DragSource.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "stock/ui/PurchaseOrderLines.h"
#include "stock/ui/frmPurchaseOrder.h"
#include "stock/ui/frmStockLibrary.h"
#include "stock/ui/frmSupplier.h"
#include "tests/stock/SupplierSchool.h"
#include "tests/support/TypedCellInput.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// Each row the list shows, indented two blanks a level, its columns 1 to 4 joined by "|".
void supplierRows(const GridView& view, const QModelIndex& parent, int depth, QStringList& lines)
{
    // Column 0 is left out of the text but is still the one asked for children and expansion,
    // because tree rows hang from it. A Bag row one level down with no size, a cost of 11 and code
    // B-7 reads "  Bag||$11.00|B-7" in a dollar locale.
    const QAbstractItemModel& model = *view.model();
    for (int r = 0; r < model.rowCount(parent); ++r) {
        QStringList cells;
        for (int c = 1; c < frmSupplier::kItemColumns; ++c)
            cells << model.index(r, c, parent).data(Qt::DisplayRole).toString();
        lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(u'|');
        const QModelIndex index = model.index(r, 0, parent);
        // The children of a closed row are skipped, so the lines tell an open folder or family
        // from a closed one.
        if (view.isExpanded(index))
            supplierRows(view, index, depth + 1, lines);
    }
}

} // namespace

// Seeds two folders, a family of three sizes, a stocked bag, a fee that is not stock, and two
// suppliers with nothing listed. Each test adds its own catalogue rows with listed() and then
// opens the editor, so the rows are there when the editor first fills its list.
class SupplierItemsTest : public SupplierSchool
{
protected:
    void SetUp() override
    {
        SupplierSchool::SetUp();
        // The tests compare whole lists, so any folder that is already there would add lines or
        // shift the order.
        db().execNative("delete from [item categories]");
        // Uniforms must be made before Gear: the saved query is expected in id order, which these
        // two names make different from alphabetical order.
        m_uniforms = folder(QStringLiteral("Uniforms"));
        m_gear = folder(QStringLiteral("Gear"));
        family(QStringLiteral("HQ.gi"), QStringLiteral("Gi"), m_uniforms, {"1", "2", "3"});
        // Gives the sizes costs that differ by row, so a dropped size that took another size's
        // cost would be noticed. The family column holds the key of the first size.
        db().execNative("update [item types] set [default buy] = 20 + rowid where family = "
                        "'HQ.gi.1'");
        item({.k = QStringLiteral("HQ.bag"),
              .name = QStringLiteral("Bag"),
              .parent = m_gear,
              .buy = 12.0,
              .sell = 30.0});
        // Here for the drop test, where an item with isstock false must add no catalogue row.
        item({.k = QStringLiteral("HQ.fee"),
              .name = QStringLiteral("Grading fee"),
              .parent = m_gear,
              .buy = 0.0,
              .sell = 40.0,
              .isstock = false});
        supplier(QStringLiteral("HQ.s1"), QStringLiteral("Acme"));
        supplier(QStringLiteral("HQ.s2"), QStringLiteral("Other"));
    }

    // Writes a catalogue row straight to the table, past the editor. The key is supplier and item
    // joined by a bar, such as HQ.s1|HQ.bag, and a removed row gets a further |x, so a live and a
    // removed row of the same pair can stand side by side. An empty code is stored as null.
    void listed(const QString& supplierKey, const QString& itemKey, double buy,
                const QString& code = {}, bool removed = false)
    {
        db().execNative(QStringLiteral("insert into [External Supplier Items] (db, k, supplier, "
                                       "item, buy, [supplier code], deleted) values ('HQ', ?, ?, "
                                       "?, ?, ?, ?)"),
                        {supplierKey + QLatin1Char('|') + itemKey +
                             (removed ? QStringLiteral("|x") : QString()),
                         supplierKey, itemKey, buy, code.isEmpty() ? QVariant() : QVariant(code),
                         removed ? QVariant(45000.0) : QVariant()});
    }
    // Counts the rows whose deleted is null. A count rather than a yes or no lets a test catch an
    // item listed twice.
    int liveRows(const QString& supplierKey, const QString& itemKey)
    {
        return db()
            .scalarNative(QStringLiteral("select count(*) from [External Supplier Items] where "
                                         "supplier = ? and item = ? and deleted is null"),
                          {supplierKey, itemKey})
            .toInt();
    }
    static QStringList shown(const frmSupplier& editor)
    {
        QStringList lines;
        // The grid is refreshed before its model is read, so that changes made just before the
        // call are in the lines.
        editor.tlstItems()->grid().refresh();
        supplierRows(*editor.tlstItems(), {}, 0, lines);
        return lines;
    }
    // The depth is needed because a family and its sizes share a name: "Gi" is the family at depth
    // 1 and a size at depth 2. Gives the first match, or -1 when there is none, so a caller should
    // check the result before using it as a row.
    static int rowNamed(const Grid& grid, const QString& name, int depth)
    {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.rowDepth(row) == depth && grid.text(row, QStringLiteral("name")) == name)
                return row;
        return -1;
    }
    static void expand(GridView& view, int row)
    {
        // Refreshed before the row is turned into a model index, so that the index fits the
        // current rows, and again afterwards so that the sizes brought in by the expansion can be
        // read.
        view.grid().refresh();
        view.expand(view.grid().itemModel()->indexOfRow(row));
        view.grid().refresh();
    }
    // Formats with the default locale, so the expected text follows the machine's currency format
    // instead of a fixed dollar sign.
    static QString money(double amount) { return QLocale().toCurrencyString(amount); }

    // Drags the library's selected rows over the catalogue and drops them; whether it was taken.
    static bool dropFromLibrary(frmStockLibrary& library, frmSupplier& editor)
    {
        // No real drag runs, so the source list is registered by hand before the first event. The
        // mime text "rows" names no item; what is dropped has to come from the rows selected in
        // the source.
        DragSource::set(library.tlstIcons());
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        QWidget* target = editor.tlstItems()->viewport();
        const QPoint at(5, 5);
        // The events go in the order Qt gives them in a real drag: enter, move, drop. sendEvent
        // returns after the event is handled, so the mime data on the stack outlives its use.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // Read from the move, before the drop is sent, so it tells whether the list offers to take
        // the drag and not whether a row was added. The drop is sent whatever the answer.
        const bool taken = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Forgets the source again, so that a later event does not find the library's list still
        // registered.
        DragSource::clear();
        return taken;
    }

    int m_uniforms = 0;
    int m_gear = 0;
};

TEST_F(SupplierItemsTest, TheCatalogueQueryGivesOneRowPerFamilyOrItemOfTheSupplier)
{
    // Two live sizes, one removed size, and a size listed by the other supplier. The family must
    // count 2 children: neither the removed row nor HQ.s2's row may be added in.
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.1"), 19.5);
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.2"), 19.5);
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.3"), 19.5, {}, true);
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag"), 11.0, QStringLiteral("B-7"));
    listed(QStringLiteral("HQ.s2"), QStringLiteral("HQ.gi.3"), 18.0);

    const auto rows = db().openNative(
        QStringLiteral("select * from [supplier - item folder count] where supplier = 'HQ.s1'"));
    QStringList columns;
    for (int i = 0; i < rows->fieldCount(); ++i)
        columns << rows->field(i).name;
    // Names and order are both compared, so adding, renaming or moving a column of the saved query
    // fails here.
    EXPECT_EQ(columns, QStringList({"supplier", "id", "cat", "item", "ficon", "children", "fk",
                                    "fsizek", "fsize", "fsizeorder", "fbuy", "fsell", "inctax",
                                    "sumofavail", "sumofbackorder", "firstofextk", "fsupcode"}));
    QStringList got;
    // The family row has children 2 and leaves key, prices and code blank. The single item fills
    // them: fbuy is 12, the item's own cost, while fsell is 11, the cost this supplier lists, not
    // the item's sell price of 30. The firstofextk value HQ.s1|HQ.bag holds a bar of its own, so
    // that line has one bar more than the family's.
    for (; !rows->eof(); rows->moveNext())
        got << QStringList({rows->textOr("cat", ""), rows->textOr("item", ""),
                            rows->textOr("children", ""), rows->textOr("fk", ""),
                            rows->textOr("fbuy", ""), rows->textOr("fsell", ""),
                            rows->textOr("firstofextk", ""), rows->textOr("fsupcode", "")})
                   .join(u'|');
    // Folders in id order: Uniforms was made first.
    EXPECT_EQ(got, QStringList({"Uniforms|Gi|2|||||", "Gear|Bag|1|HQ.bag|12|11|HQ.s1|HQ.bag|B-7"}));
}

TEST_F(SupplierItemsTest, OneListedSizeIsAnItemRowAndMoreAFamilyWhoseSizesComeOnExpanding)
{
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.1"), 19.5, QStringLiteral("G-1"));
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.3"), 21.0, QStringLiteral("G-3"));
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag"), 11.0, QStringLiteral("B-7"));
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    GridView& view = *editor->tlstItems();
    Grid& grid = view.grid();
    // The editor puts Gear before Uniforms, unlike the saved query. Two sizes of Gi are listed, at
    // 19.5 and 21, so its row is a closed family with no size, cost or code of its own.
    EXPECT_EQ(shown(*editor),
              QStringList({"Gear|||", "  Bag||" + money(11) + "|B-7", "Uniforms|||", "  Gi|||"}));
    const int gi = rowNamed(grid, QStringLiteral("Gi"), 1);
    ASSERT_GE(gi, 0);
    // Bold type sets a family row apart from an item row, and the hidden "is" column below tells
    // them apart for code.
    EXPECT_TRUE(grid.cellView(gi, frmSupplier::kItemName).look.bold);
    EXPECT_EQ(grid.text(rowNamed(grid, QStringLiteral("Bag"), 1), QStringLiteral("is")),
              QStringLiteral("StockItem"));
    // Size 2 is not listed by this supplier, so opening the family must show sizes 1 and 3 alone.
    expand(view, gi);
    EXPECT_EQ(shown(*editor),
              QStringList({"Gear|||", "  Bag||" + money(11) + "|B-7", "Uniforms|||", "  Gi|||",
                           "    Gi|1|" + money(19.5) + "|G-1", "    Gi|3|" + money(21) + "|G-3"}));

    // A refill keeps the open family, the closed folder and the current row.
    grid.setExpanded(rowNamed(grid, QStringLiteral("Gear"), 0), false);
    // The row number gi was read before Gear was closed, so this relies on folding to leave row
    // numbers alone. Child 1 is the second size shown, HQ.gi.3.
    grid.setCurrentRow(grid.childRow(gi, 1));
    // The new size sorts between the two shown, so HQ.gi.3 moves from second to third child. A
    // refill that restored the current row by position would land on HQ.gi.2.
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.2"), 20.0);
    editor->repopulate_items();
    EXPECT_EQ(shown(*editor),
              QStringList({"Gear|||", "Uniforms|||", "  Gi|||", "    Gi|1|" + money(19.5) + "|G-1",
                           "    Gi|2|" + money(20) + "|", "    Gi|3|" + money(21) + "|G-3"}));
    ASSERT_GE(grid.currentRow(), 0);
    EXPECT_EQ(grid.text(grid.currentRow(), QStringLiteral("id")), QStringLiteral("HQ.gi.3"));
}

TEST_F(SupplierItemsTest, TypedCostsAndCodesAreStoredAsShownOrNamedWithNothingStored)
{
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag"), 11.0);
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    GridView& view = *editor->tlstItems();
    const int bag = rowNamed(view.grid(), QStringLiteral("Bag"), 1);
    ASSERT_GE(bag, 0);
    // The order of the cases matters. The third stores 12.5 over the 1200 of the second, and the
    // four refused ones then expect that 12.5 to be still there. A cost is stored as it is shown,
    // so 12.505 becomes 12.5. A comma is taken in 1,200.00 but not in 12,50, and a quote or hash
    // in a code must be stored unchanged.
    const struct
    {
        const char* key;
        const char* typed;
        const char* column_name;
        QVariant stored;
        const char* shown;
        bool refused;
    } cases[] = {
        {"price", "12.505", "buy", 12.5, "$12.50", false},
        {"price", "1,200.00", "buy", 1200.0, "$1,200.00", false},
        {"price", "$12.50", "buy", 12.5, "$12.50", false},
        {"price", "12.5 each", "buy", 12.5, "$12.50", true},
        {"price", "call us", "buy", 12.5, "$12.50", true},
        {"price", "12,50", "buy", 12.5, "$12.50", true},
        {"price", "+5", "buy", 12.5, "$12.50", true},
        {"catcode", "O'Neil's #4", "supplier code", QStringLiteral("O'Neil's #4"), "O'Neil's #4",
         false},
    };
    // The list's tab is brought to the front first, since the cell has to be visible to be typed
    // into.
    auto* tabs = child<QTabWidget>(editor, "tabs");
    tabs->setCurrentIndex(tabs->indexOf(child<QWidget>(editor, "pitems")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each case, so the message count below belongs to this case alone.
        dialogs().clear();
        view.grid().setCurrentRow(bag);
        typeIntoCell(view, bag, QLatin1String(c.key), QString::fromUtf8(c.typed));
        // A column name cannot be bound as a parameter, so it is put into the text, in brackets
        // because "supplier code" holds a blank.
        EXPECT_EQ(db().scalarNative(QStringLiteral("select [%1] from [External Supplier Items] "
                                                   "where k = 'HQ.s1|HQ.bag'")
                                        .arg(QLatin1String(c.column_name))),
                  c.stored);
        // A refused cost is named and the stored one shown again.
        EXPECT_EQ(shownInCell(view, bag, QLatin1String(c.key)), QLatin1String(c.shown));
        // An assertion that stops the test, because first() below must not be called on an empty
        // list.
        ASSERT_EQ(dialogs().messages().size(), c.refused ? 1 : 0);
        if (c.refused) {
            // Only the start is compared: the column's caption, the item's name and the text as
            // typed, such as "12,50".
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(
                QStringLiteral("\"Default Cost\" of \"Bag\" holds \"%1\"")
                    .arg(QLatin1String(c.typed))))
                << dialogs().messages().first().text.toStdString();
        }
    }
}

TEST_F(SupplierItemsTest, DeleteRemovesOnlyTheSelectedItemRowsAndRefills)
{
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.1"), 19.5);
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.2"), 19.5);
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag"), 11.0);
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    GridView& view = *editor->tlstItems();
    Grid& grid = view.grid();
    grid.clearSelection();
    // Selects a folder, a family and an item together. Removal must act on the item row and pass
    // over the other two, or the sizes under Gi would go as well.
    for (const auto& [name, depth] : {std::pair{"Uniforms", 0}, {"Gi", 1}, {"Bag", 1}})
        grid.setRowSelected(rowNamed(grid, QString::fromUtf8(name), depth), true);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(liveRows(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag")), 0);
    EXPECT_EQ(liveRows(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.1")), 1);
    EXPECT_EQ(liveRows(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.2")), 1);
    // The row is kept with its removal time in deleted; it is not erased from the table.
    EXPECT_EQ(db().scalarNative("select deleted from [External Supplier Items] where k = "
                                "'HQ.s1|HQ.bag'")
                  .toDouble(),
              db().scalarNative("select now()").toDouble());
    // Gear held nothing but the bag, so the folder goes from the list with its last item.
    EXPECT_EQ(shown(*editor), QStringList({"Uniforms|||", "  Gi|||"}));
    EXPECT_TRUE(dialogs().asked().isEmpty()) << "removal asks nothing";
}

TEST_F(SupplierItemsTest, DropsAddEachLiveUnlistedItemOnceAtItsCostAndTellTheOpenOrders)
{
    // Three states for the drops to tell apart: size 1 is listed already, the bag was listed but
    // removed, and size 3 is itself deleted from the stock items. That leaves size 2 as the one
    // size a drop of the family may add.
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.1"), 19.5);
    listed(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag"), 11.0, {}, true);
    db().execNative("update [item types] set deleted = 45000 where k = 'HQ.gi.3'");
    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    auto library = std::make_unique<frmStockLibrary>();
    library->show();
    Grid& items = library->grid();

    // Run in this order on one catalogue: the second drop of Bag adds nothing because the first
    // has just listed it.
    const struct
    {
        const char* name;
        const char* row;
        int depth;
        int inserted;
    } cases[] = {
        {"a fee adds nothing", "Grading fee", 1, 0},
        {"a removed item gets a new row", "Bag", 1, 1},
        {"an item listed already adds nothing", "Bag", 1, 0},
        {"a family adds its live unlisted sizes", "Gi", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts removed rows too. Bag must raise the count by one, which shows that a new row is
        // written and the removed one is not revived.
        const int before =
            db().scalarNative("select count(*) from [External Supplier Items]").toInt();
        items.clearSelection();
        items.setRowSelected(rowNamed(items, QString::fromUtf8(c.row), c.depth), true);
        // Taken even when nothing is added, since the fee and the bag already listed are sorted
        // out at the drop and not refused during the drag.
        EXPECT_TRUE(dropFromLibrary(*library, *editor));
        EXPECT_EQ(db().scalarNative("select count(*) from [External Supplier Items]").toInt(),
                  before + c.inserted);
        // The drop clears the library's selection, so dropping again does not repeat the same
        // rows.
        EXPECT_EQ(items.selectedCount(), 0);
    }
    EXPECT_EQ(liveRows(QStringLiteral("HQ.s1"), QStringLiteral("HQ.bag")), 1);
    // The cost is the item's own 12, not the 11 that the removed row still holds.
    EXPECT_EQ(db().scalarNative("select buy from [External Supplier Items] where supplier = "
                                "'HQ.s1' and item = 'HQ.bag' and deleted is null")
                  .toDouble(),
              12.0);
    // The family's size 2 at its own cost, not its sell price; the removed size 3 stays out.
    EXPECT_EQ(
        db().scalarNative("select buy from [External Supplier Items] where item = 'HQ.gi.2'")
            .toDouble(),
        db().scalarNative("select [default buy] from [item types] where k = 'HQ.gi.2'").toDouble());
    EXPECT_EQ(liveRows(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.3")), 0);
    EXPECT_EQ(liveRows(QStringLiteral("HQ.s1"), QStringLiteral("HQ.gi.1")), 1);
    // A dropped row is keyed by "HQ." and its own id, unlike the supplier and item keys that
    // listed() makes up.
    EXPECT_EQ(db().scalarNative("select k from [External Supplier Items] where item = 'HQ.gi.2'")
                  .toString(),
              QStringLiteral("HQ.") + db().scalarNative("select id from [External Supplier "
                                                        "Items] where item = 'HQ.gi.2'")
                                          .toString());
    EXPECT_EQ(shown(*editor),
              QStringList({"Gear|||", "  Bag||" + money(12) + "|", "Uniforms|||", "  Gi|||"}));
}

TEST_F(SupplierItemsTest, ADropReMarksTheOpenOrdersOfThisSupplierOnly)
{
    const QString location = db().scalarNative("select k from [stock locations]").toString();
    // The bag is listed by HQ.s2 alone, while both suppliers get an open order with a line for it.
    // The same line is therefore marked on one order and not on the other.
    listed(QStringLiteral("HQ.s2"), QStringLiteral("HQ.bag"), 11.0);
    for (const char* supplier : {"HQ.s1", "HQ.s2"}) {
        const QString order = QString::fromLatin1(supplier) + QStringLiteral(".o");
        db().execNative("insert into [purch order] (db, k, PO, [ordered from], closed, "
                        "locationk) values ('HQ', ?, 'P1', ?, 0, ?)",
                        {order, QString::fromLatin1(supplier), location});
        db().execNative("insert into [PO - Items] (db, k, [order], [item type], description, "
                        "[count], buy) values ('HQ', ?, ?, 'HQ.bag', 'x', 1, 9)",
                        {order + QStringLiteral(".l"), order});
    }
    // Both order windows stay open through the drop and the removal, because the test is about
    // windows already on screen being told.
    std::vector<std::unique_ptr<frmPurchaseOrder>> orders;
    for (const char* supplier : {"HQ.s1", "HQ.s2"}) {
        orders.push_back(std::make_unique<frmPurchaseOrder>());
        orders.back()->set_PO(QString::fromLatin1(supplier) + QStringLiteral(".o"),
                              QString::fromLatin1(supplier));
        orders.back()->show();
        // Works out the marks once for the starting state. The test does not call it again, so
        // later changes of the marks must come from the editor.
        orders.back()->marksupplieritems({});
    }
    // The order lines that show the mark of an item the supplier does not list.
    const auto marked = [](const frmPurchaseOrder& order) {
        // The mark is the picture in column 0; the rows that have one are given by name.
        order.tlstorder()->grid().refresh();
        const QAbstractItemModel& model = *order.tlstorder()->model();
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r)
            if (!model.index(r, 0).data(Qt::DecorationRole).isNull())
                rows << model.index(r, Stock::PoLines::Name).data().toString();
        return rows;
    };
    // The starting marks are asserted, because the empty list expected after the drop would prove
    // nothing if the bag had never been marked.
    ASSERT_EQ(marked(*orders[0]), QStringList({"Bag"}));
    ASSERT_EQ(marked(*orders[1]), QStringList());

    frmSupplier* editor = openSupplier(QStringLiteral("HQ.s1"));
    ASSERT_NE(editor, nullptr);
    auto library = std::make_unique<frmStockLibrary>();
    library->show();
    Grid& items = library->grid();
    items.clearSelection();
    items.setRowSelected(rowNamed(items, QStringLiteral("Bag"), 1), true);
    ASSERT_TRUE(dropFromLibrary(*library, *editor));
    EXPECT_EQ(marked(*orders[0]), QStringList());
    EXPECT_EQ(marked(*orders[1]), QStringList());
    // Removing it again marks the line once more.
    Grid& catalogue = editor->tlstItems()->grid();
    catalogue.clearSelection();
    catalogue.setRowSelected(rowNamed(catalogue, QStringLiteral("Bag"), 1), true);
    // Calls the removal directly; the Delete key has its own test above.
    editor->removeitems();
    EXPECT_EQ(marked(*orders[0]), QStringList({"Bag"}));
}
