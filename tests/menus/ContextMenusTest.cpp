// The stock, supplier and report-library commands: the new report folder and its rollback, the
// soft delete of a folder's subtree, the stock categories, and which rows the supplier and
// purchase-order commands act on.
#include "core/DBCalls.h"
#include "core/ui/RecordWindows.h"
#include "menus/ui/menusCommands.h"
#include "menus/ui/menusContext.h"
#include "platform/db/Connection.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/menus/MenuBarFixture.h"

namespace {

using namespace bartest;

// The supplier editor: shows one supplier's orders.
class SupplierEditorStandIn : public QWidget, public SupplierWindow
{
    Q_OBJECT
    Q_INTERFACES(SupplierWindow)
public:
    // The view is a child of this window, so Qt deletes it with the window. The one row is
    // selected from the start, which gives the edit command an order to open without further
    // setup.
    SupplierEditorStandIn() : view(new GridView(this))
    {
        Grid& grid = view->grid();
        const int row = grid.addRow(QStringLiteral("Order"));
        grid.setValue(row, QStringLiteral("k"), QStringLiteral("HQ.p1"));
        grid.setValue(row, QStringLiteral("is"), QStringLiteral("PURCHORDER"));
        grid.setRowSelected(row, true);
    }
    // The order commands take this key as the supplier. It differs from the order's HQ.p1, so the
    // call log shows which value went into which argument.
    QString reuseKey() const override { return QStringLiteral("HQ.s7"); }
    void set_supplier(const QString&) override {}
    GridView* view;
};

class ReportLibraryMenuTest : public MenuBarFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since opening the window and filling the tables
        // both rely on it.
        MenuBarFixture::SetUp();
        library = open<frmReports>();
        Grid& g = library->grid();
        // Folder A > (report R1, folder B > report R2); report R3 at the top.
        folderA = addRow(-1, "Folder A", "folder", "HQ.1");
        r1 = addRow(folderA, "R1", "report", "HQ.11");
        folderB = addRow(folderA, "Folder B", "folder", "HQ.2");
        r2 = addRow(folderB, "R2", "report", "HQ.12");
        r3 = addRow(-1, "R3", "report", "HQ.13");
        Q_UNUSED(g);
        // The tables repeat the tree built above, key for key. The commands work on both, so a row
        // added to one side needs its counterpart on the other.
        db().execScript(QStringLiteral(
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.1','Folder A',null);"
            "insert into reportfolders (db,k,name,parent) values ('HQ','HQ.2','Folder B','HQ.1');"
            "insert into reports (db,k,name,parent) values ('HQ','HQ.11','R1','HQ.1');"
            "insert into reports (db,k,name,parent) values ('HQ','HQ.12','R2','HQ.2');"
            "insert into reports (db,k,name,parent) values ('HQ','HQ.13','R3',null);"));
    }

    // Rows are known by their ids: new rows move the others.
    int addRow(int parentId, const char* text, const char* is, const char* k)
    {
        Grid& g = library->grid();
        // A negative parent id puts the row at the top. Otherwise the id is turned into the
        // parent's current row number, because rows added earlier may have shifted it.
        const int row = parentId < 0 ? g.addRow(QLatin1String(text))
                                     : g.addChildRow(g.rowOfId(parentId), QLatin1String(text));
        g.setValue(row, QStringLiteral("is"), QLatin1String(is));
        g.setValue(row, QStringLiteral("k"), QLatin1String(k));
        return g.rowId(row);
    }

    void select(int id)
    {
        // Clearing first leaves at most one row selected, and a negative id leaves none, which is
        // how the case without a selection is made.
        library->grid().clearSelection();
        if (id >= 0)
            library->grid().setRowSelected(library->grid().rowOfId(id), true);
    }

    QVariant folderParent(const QString& key)
    {
        return db().scalarNative(QStringLiteral("select parent from reportfolders where k=?"),
                                 {key});
    }

    frmReports* library = nullptr;
    int folderA = -1, r1 = -1, folderB = -1, r2 = -1, r3 = -1; // row ids
};

TEST_F(ReportLibraryMenuTest, NewFolderGoesBesideTheSelectedReportOrIntoTheSelectedFolder)
{
    struct Case
    {
        const char* name;
        int* selected; // null: nothing selected
        QVariant parentKey;
        const char* parentText; // "" at the top
    };
    // A folder takes the new one inside itself; a report passes on its own parent. So R2 leads to
    // Folder B, the folder around it, while R3 has no parent and the new folder goes to the top.
    const Case cases[] = {
        {"nothing selected", nullptr, QVariant(), ""},
        {"a folder", &folderB, QStringLiteral("HQ.2"), "Folder B"},
        {"a top-level report", &r3, QVariant(), ""},
        {"a report inside a folder", &r2, QStringLiteral("HQ.2"), "Folder B"},
    };
    Grid& g = library->grid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selected ? *c.selected : -1);
        // Counted anew in each pass, because the folders of earlier cases stay: the grid goes from
        // 5 rows to 9 over the four cases.
        const int before = g.rowCount();
        library->choose(QStringLiteral("newfolder"));
        EXPECT_TRUE(library->lastAnswer);
        ASSERT_EQ(g.rowCount(), before + 1);
        const int row = g.lastAddedRow();
        ASSERT_GE(row, 0);
        const QString key = g.text(row, QStringLiteral("k"));
        // The folder just saved has the highest id, and its key is built from that number after
        // the HQ prefix. The key in the grid must therefore match what the database assigned.
        const auto id = db().scalarNative(QStringLiteral("select max(id) from reportfolders"));
        EXPECT_EQ(key, QStringLiteral("HQ.") + id.toString());
        EXPECT_EQ(
            db().scalarNative(QStringLiteral("select name from reportfolders where k=?"), {key})
                .toString(),
            QStringLiteral("New Folder"));
        EXPECT_EQ(folderParent(key).toString(), c.parentKey.toString());
        // Null and an empty string look the same as text, so the null check is needed to show that
        // a top-level folder is stored with no parent at all.
        EXPECT_EQ(folderParent(key).isNull(), c.parentKey.isNull());
        EXPECT_EQ(g.rowText(row), QStringLiteral("New Folder"));
        EXPECT_EQ(g.text(row, QStringLiteral("is")), QStringLiteral("folder"));
        const int parent = g.parentRow(row);
        EXPECT_EQ(parent < 0 ? QString() : g.rowText(parent), QLatin1String(c.parentText));
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(ReportLibraryMenuTest, NewFolderRollsBackWhenEitherStatementFails)
{
    Grid& g = library->grid();
    select(folderA);
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // Messages from the previous pass must go, or the check for exactly one message would fail
        // in the second pass.
        dialogs().clear();
        const int rows = g.rowCount();
        // The passes make the first and then the second statement fail. In both, the count must
        // stay at the two folders from SetUp, so whatever was done before the failure has to be
        // undone.
        db().failStatement(failing);
        library->choose(QStringLiteral("newfolder"));
        // The failure is switched off before the test runs its own queries, so that they cannot be
        // hit by it.
        db().clearFailure();
        EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from reportfolders")).toInt(),
                  2)
            << "nothing of the folder is left";
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(g.rowCount(), rows) << "no row for a folder that was not saved";
        // Redrawing must be on again after a failure too; a grid left with it off would stop
        // showing changes.
        EXPECT_TRUE(g.redraw());
        EXPECT_EQ(dialogs().messages().size(), 1) << "the user is told";
    }
    // The connection works on afterwards.
    library->choose(QStringLiteral("newfolder"));
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from reportfolders")).toInt(), 3);
}

TEST_F(ReportLibraryMenuTest, DeletingAFolderSoftDeletesItsSubtreeAndRemovesTheRows)
{
    Grid& g = library->grid();
    select(folderA);
    // Cancel comes first to show that the question really guards the deletion: all 5 rows stay and
    // no report is marked.
    dialogs().answer(Dialogs::Cancel);
    library->choose(QStringLiteral("deletereport"));
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Confirm Deletion"));
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("Are you sure you wish to delete these items?"));
    EXPECT_EQ(g.rowCount(), 5);
    // Lists the keys marked as deleted, sorted in the inner query so that the text can be
    // compared. When nothing is marked, group_concat gives Null, which reads as an empty string.
    auto deleted = [this](const char* table) {
        return db()
            .scalarNative(QStringLiteral("select group_concat(k) from (select k from %1 where "
                                         "deleted is not null order by k)")
                              .arg(QLatin1String(table)))
            .toString();
    };
    EXPECT_EQ(deleted("reports"), QString());

    dialogs().answer(Dialogs::Ok);
    library->choose(QStringLiteral("deletereport"));
    // Just Folder A is selected, yet Folder B and R2 two levels down are marked as well. R3 lies
    // outside the folder, so HQ.13 must not appear.
    EXPECT_EQ(deleted("reportfolders"), QStringLiteral("HQ.1,HQ.2"));
    EXPECT_EQ(deleted("reports"), QStringLiteral("HQ.11,HQ.12"));
    // Marking a report as deleted also has to stamp its updated column; the deleted column alone
    // is not enough.
    EXPECT_EQ(db().scalarNative(QStringLiteral("select count(*) from reports where k='HQ.11' and "
                                               "updated is not null"))
                  .toInt(),
              1);
    ASSERT_EQ(g.rowCount(), 1);
    // Four of the five rows are gone, so the last one has moved to row 0. Its id still tells that
    // it is R3.
    EXPECT_EQ(g.rowId(0), r3);
}

TEST_F(ReportLibraryMenuTest, ReportWindowCommandsWaitForTheReportWindow)
{
    // No report window in this program yet: its commands are shown disabled, the library's
    // own commands are not.
    PopupMenu& bar = library->menubar;
    for (const char* key : {"newreport", "editreport", "dupreport", "importreports"})
        EXPECT_FALSE(bar.isEnabled(bar.indexOfKey(QLatin1String(key)))) << key;
    for (const char* key : {"newfolder", "deletereport"})
        EXPECT_TRUE(bar.isEnabled(bar.indexOfKey(QLatin1String(key)))) << key;
}

class StockMenuTest : public MenuBarFixture
{
};

TEST_F(StockMenuTest, CategoryOfARowAndNewCategory)
{
    auto* stock = open<frmStockLibrary>();
    Grid& g = stock->grid();
    // Three levels with different ids: category 4, fee row 40, stock row 41. Only the last has
    // isstock set, and that flag decides which editor the edit command opens.
    const int category = g.addRow(QStringLiteral("Uniforms"));
    g.setValue(category, QStringLiteral("id"), 4);
    const int family = g.addChildRow(category, QStringLiteral("Dobok"));
    g.setValue(family, QStringLiteral("id"), 40);
    const int size = g.addChildRow(family, QStringLiteral("Dobok 120"));
    g.setValue(size, QStringLiteral("id"), 41);
    g.setValue(size, QStringLiteral("isstock"), true);
    for (int row : {category, family, size})
        EXPECT_EQ(menus::rowCategoryId(g, row), QStringLiteral("4"));

    // A new stock item goes into the category of the selected row.
    g.setRowSelected(size, true);
    stock->choose(QStringLiteral("newstock"));
    // The first argument is the item and the second the category. A new item has no id yet and
    // gets category 4; editing passes 41 and leaves the category empty.
    EXPECT_TRUE(callLog().contains(QStringLiteral("frmItemEdit.set_icon(,4)")));
    stock->choose(QStringLiteral("edit"));
    EXPECT_TRUE(callLog().contains(QStringLiteral("frmItemEdit.set_icon(41,)")));
    // A fee row opens the fee dialog, a new fee goes into the selected row's category.
    g.clearSelection();
    g.setRowSelected(family, true);
    // The log is compared as a whole list below, so the earlier stock calls have to be removed
    // first.
    callLog().clear();
    stock->choose(QStringLiteral("edit"));
    stock->choose(QStringLiteral("newfee"));
    EXPECT_EQ(callLog(), (QStringList{QStringLiteral("dlgfee.set_fee(40,frmStockLibrary,)"),
                                      QStringLiteral("dlgfee.set_fee(,frmStockLibrary,4)")}));

    callLog().clear();
    stock->choose(QStringLiteral("newcategory"));
    // The database chooses the id, so it is read back by name and then used to build the expected
    // call. Without a saved category the value would be invalid and the test stops.
    const QVariant id = db().scalarNative(
        QStringLiteral("select id from [item categories] where name='New Category'"));
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(
        callLog(),
        QStringList{QStringLiteral("frmStockLibrary.newfolder(%1,New Category)").arg(id.toInt())});
    EXPECT_FALSE(stock->lastAnswer) << "the window's own menu";
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(MenuBarFixture, SupplierCommandsOpenOrdersForTheSelectedRows)
{
    auto* suppliers = open<frmSuppliers>();
    Grid& g = suppliers->grid();
    suppliers->choose(QStringLiteral("newPO"));
    // With no supplier selected the command still opens one order, with both order and supplier
    // left empty.
    EXPECT_EQ(callLog(), QStringList{QStringLiteral("frmPurchaseOrder.set_PO(,)")});

    callLog().clear();
    for (const char* k : {"HQ.1", "HQ.2"}) {
        const int row = g.addRow(QLatin1String(k));
        g.setValue(row, QStringLiteral("k"), QLatin1String(k));
        g.setRowSelected(row, true);
    }
    suppliers->choose(QStringLiteral("newPO"));
    // Each selected supplier gets an order of its own, in row order. The key stands in the second
    // place because it names the supplier, while the first place, for an existing order, is empty.
    EXPECT_EQ(callLog(), (QStringList{QStringLiteral("frmPurchaseOrder.set_PO(,HQ.1)"),
                                      QStringLiteral("frmPurchaseOrder.set_PO(,HQ.2)")}));

    // The supplier editor's order menu opens only the purchase-order rows.
    callLog().clear();
    PopupMenu pop;
    menus::setupPOMenu(pop, suppliers);
    // Both rows are still selected from above, so the type alone decides: row 0 is opened as order
    // HQ.1, and the payment in row 1 is passed over.
    g.setValue(0, QStringLiteral("is"), QStringLiteral("PURCHORDER"));
    g.setValue(1, QStringLiteral("is"), QStringLiteral("Payment"));
    menus::doPOMenu(pop.indexOfKey(QStringLiteral("editPO")), pop, &g);
    EXPECT_EQ(callLog(), QStringList{QStringLiteral("frmPurchaseOrder.set_PO(HQ.1,)")});

    // On the supplier editor, the orders are for the supplier it shows.
    callLog().clear();
    SupplierEditorStandIn editor;
    // The command is handed nothing but the grid, so the supplier has to be found through the
    // window that holds it. The new order then gets HQ.s7, and the edited one gets both its own
    // key and the supplier's.
    menus::doPOMenu(pop.indexOfKey(QStringLiteral("newPO")), pop, &editor.view->grid());
    menus::doPOMenu(pop.indexOfKey(QStringLiteral("editPO")), pop, &editor.view->grid());
    EXPECT_EQ(callLog(), (QStringList{QStringLiteral("frmPurchaseOrder.set_PO(,HQ.s7)"),
                                      QStringLiteral("frmPurchaseOrder.set_PO(HQ.p1,HQ.s7)")}));
}

TEST(ContextMenuSetup, EachMenuIsStoredUnderItsName)
{
    struct Case
    {
        void (*setup)(PopupMenu&, QWidget*);
        const char* stored;
        QStringList keys;
    };
    // Entries without a key are listed as empty strings, because they take up a position and count
    // like the others. The report menu gives its separators keys of their own, so those appear by
    // name.
    const Case cases[] = {
        {menus::setupItemMenu,
         "itemmenu",
         {"newcategory", "newstock", "newfee", "edit", "", "newtrans", "adjuststock", "",
          "delitem"}},
        {menus::setupPaymentMenu, "PaymentMenu", {"newpayment", "delpayment"}},
        {menus::setupSupplierMenu, "SupplierMenu", {"newsupp", "editsupp", "", "newPO"}},
        {menus::setupPOMenu, "POMenu", {"newPO", "editPO"}},
        {menus::setupReportEditMenu,
         "reporteditMenu",
         {"newreport", "editreport", "dupreport", "newfolder", "reporteditsep1", "deletereport",
          "reporteditsep2", "importreports", "exportreports", "restorequerymodel"}},
        {menus::setupPeripheralMenu, "SerialMenu", {"", ""}},
    };
    QWidget window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PopupMenu pop;
        c.setup(pop, &window);
        c.setup(pop, &window); // set up again: nothing twice
        QStringList keys;
        // Menu positions start at 1 and run up to and including the count, unlike the grid rows,
        // which start at 0.
        for (int i = 1; i <= pop.count(); ++i)
            keys << pop.keyOfIndex(i);
        EXPECT_EQ(keys, c.keys);
        // Emptying the menu first makes sure that what is counted next came from the stored copy
        // and is not left over from the setup.
        pop.clear();
        EXPECT_TRUE(pop.restore(QLatin1String(c.stored)));
        EXPECT_EQ(pop.count(), c.keys.size());
    }
}

} // namespace

#include "ContextMenusTest.moc"
