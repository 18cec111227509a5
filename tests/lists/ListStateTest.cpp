// Lists kept steady across refills: expanded rows (one level, every level, and the member
// lists that fill a member's rows on expanding), selections by kind and key, and the frozen
// grid's sorting, selection, current row and scroll positions.
#include "core/ui/ListWindows.h"
#include "lists/cRedrawSort.h"
#include "lists/cSelections.h"
#include "lists/ui/ExpandedList.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/TalvoraTest.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QScrollBar>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Checks that a list looks the same to the user after its rows are cleared and filled again. A
// list state object, a selection record and a redraw freeze each save their part before the refill
// and put it back afterwards, finding rows mostly by key because row numbers may change. The
// window below runs all three together in the order they need, and the later tests use them singly
// on a bare Grid. The two constants name the columns the rows are identified by: "is" holds the
// kind and "k" the key.
const QString k = QStringLiteral("k");
const QString is = QStringLiteral("is");

struct Member
{
    QString key;
    QString name;
    QStringList orders; // order keys, filled when the member is expanded
};

// Keys count from 1, and each member gets two orders: the third is "1.3" with orders "O.3.1" and
// "O.3.2".
QList<Member> members(int count)
{
    QList<Member> all;
    for (int i = 1; i <= count; ++i)
        all.append({QStringLiteral("1.%1").arg(i),
                    QStringLiteral("Member %1").arg(i),
                    {QStringLiteral("O.%1.1").arg(i), QStringLiteral("O.%1.2").arg(i)}});
    return all;
}

// Searches rows of all depths from the top and returns the first match, or -1. Both kind and key
// must match, since a member and an order may share a key. Tests that never set a kind pass "" for
// it.
int rowOfKey(const Grid& grid, const QString& kind, const QString& key)
{
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.text(row, is) == kind && grid.text(row, k) == key)
            return row;
    }
    return -1;
}

// Goes by each row's own expanded flag, in row order, without asking whether the rows above it are
// expanded too.
QStringList expandedKeys(const Grid& grid)
{
    QStringList keys;
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.isExpanded(row))
            keys << grid.text(row, k);
    }
    return keys;
}

// Entries read "kind|key", such as "Order|O.3.2", in the order the grid lists its selected rows.
QStringList selectedEntries(const Grid& grid)
{
    QStringList entries;
    for (int i = 0; i < grid.selectedCount(); ++i)
        entries << cSelections::entryOf(grid, grid.selectedRow(i), k);
    return entries;
}

void addOrders(Grid& grid, int row, const QStringList& orders)
{
    for (const QString& order : orders) {
        const int child = grid.addChildRow(row, QStringLiteral("Order ") + order);
        // The kind and key must be set on the child as well, or a selected order could not be
        // found again after a refill.
        grid.setValue(child, is, QStringLiteral("Order"));
        grid.setValue(child, k, order);
    }
}

} // namespace

// The member browser: a member's order rows are filled only when the member is expanded.
class frmStudents : public QWidget, public KindStandIn<MemberListWindow>, public ExpandingList
{
    Q_OBJECT
    Q_INTERFACES(ExpandingList)

public:
    frmStudents()
    {
        WindowKinds::mark(this, MemberListKind);
        auto* layout = new QVBoxLayout(this);
        view = new GridView(this);
        view->setObjectName(QStringLiteral("tlstStudents"));
        layout->addWidget(view);
        GridLevel& all = view->grid().allLevels();
        all.setColumnCount(4);
        // At 15 twips to the pixel, four columns of 4000 are over 1000 pixels wide in a window of
        // 400, so the horizontal scroll bar has room to move.
        for (int c = 0; c < 4; ++c)
            all.column(c).setWidth(4000);
        all.column(1).setKey(k);
        resize(400, 300);
    }

    Grid& grid() const { return view->grid(); }

    // Loads the orders at the first expand only. Once they are added the row is marked as having
    // nothing more to load, so a second call just expands it and does not add the orders twice.
    // Each call is noted, even when nothing is loaded.
    void expandchild(int row) override
    {
        const QString key = grid().text(row, k);
        expandchildCalls << key;
        if (grid().childState(row) == Grid::ChildrenToLoad) {
            addOrders(grid(), row, m_orders.value(key));
            grid().setChildState(row, Grid::NoChildrenToLoad);
        }
        grid().setExpanded(row, true);
    }

    // eager: members whose rows are filled at once, without waiting for an expand.
    void fill(const QList<Member>& list, const QStringList& eager = {})
    {
        Grid& g = grid();
        g.clear();
        for (const Member& member : list) {
            // The orders are kept by key for expandchild to fetch later, because a row waiting to
            // be loaded holds none of them itself.
            m_orders.insert(member.key, member.orders);
            const int row = g.addRow(member.name);
            g.setValue(row, is, QStringLiteral("Student"));
            g.setValue(row, k, member.key);
            if (eager.contains(member.key))
                addOrders(g, row, member.orders);
            else if (!member.orders.isEmpty())
                g.setChildState(row, Grid::ChildrenToLoad);
        }
    }

    // The member browser's full refill.
    void refill(const QList<Member>& list, const QStringList& eager = {})
    {
        // The order matters. The freeze comes first, so that it stores the scroll position and
        // selection before anything changes, and enable comes last, once the rows are back.
        // Expansion and selection are both recorded before fill clears the grid.
        cRedrawSort freeze;
        freeze.storedisable(grid());
        int currentRow = -1;
        m_expanded.recordListState(grid(), currentRow, k);
        cSelections selections;
        selections.record(grid(), k);
        // Cleared after recording, so the list then holds only the calls made while the expansion
        // is being restored.
        expandchildCalls.clear();
        fill(list, eager);
        m_expanded.resetListState(grid(), currentRow, k);
        // Must follow resetListState: a selected order such as O.3.2 has no row until its member
        // is expanded and expandchild has loaded it.
        selections.reselect(grid(), k);
        freeze.enable();
    }

    GridView* view;
    QStringList expandchildCalls;

private:
    ExpandedList m_expanded;
    QHash<QString, QStringList> m_orders;
};

class ListStateTest : public TalvoraTest
{
};

TEST_F(ListStateTest, ARefillKeepsExpansionSelectionCurrentRowAndScroll)
{
    frmStudents window;
    window.fill(members(120));
    window.show();
    QApplication::processEvents();
    Grid& grid = window.grid();
    // Member 1.3 is on row 2, so its orders take rows 3 and 4. That moves 1.7 from row 6 to row 8,
    // and its own orders move 1.10 on to row 13.
    window.expandchild(rowOfKey(grid, "Student", "1.3"));
    window.expandchild(rowOfKey(grid, "Student", "1.7"));
    grid.clearSelection();
    grid.setRowSelected(rowOfKey(grid, "Student", "1.10"), true);
    grid.setRowSelected(rowOfKey(grid, "Order", "O.3.2"), true);
    grid.setCurrentRow(rowOfKey(grid, "Student", "1.20"));
    QApplication::processEvents();
    window.view->verticalScrollBar()->setValue(30);
    window.view->horizontalScrollBar()->setValue(50);
    // Makes sure the scroll bars really reached the grid (A is vertical, B horizontal). Otherwise
    // the checks after the refill could pass with nothing having been scrolled.
    ASSERT_EQ(grid.scrollPositionA(), 30);
    ASSERT_EQ(grid.scrollPositionB(), 50);
    // The order comes first although it was selected last, because its row lies above that of
    // 1.10.
    ASSERT_EQ(selectedEntries(grid), QStringList({"Order|O.3.2", "Student|1.10"}));

    // The keys stay the same and only the names change, so a row found again with its new name
    // proves that it was refilled and matched by key, not by text.
    QList<Member> renamed = members(120);
    for (Member& member : renamed)
        member.name += QStringLiteral(" (renamed)");
    window.refill(renamed);
    QApplication::processEvents();

    EXPECT_EQ(window.expandchildCalls, QStringList({"1.3", "1.7"}));
    EXPECT_EQ(expandedKeys(grid), QStringList({"1.3", "1.7"}));
    EXPECT_EQ(selectedEntries(grid), QStringList({"Order|O.3.2", "Student|1.10"}));
    ASSERT_GE(grid.currentRow(), 0);
    EXPECT_EQ(grid.text(grid.currentRow(), k), "1.20");
    EXPECT_EQ(grid.rowText(grid.currentRow()), "Member 20 (renamed)");
    EXPECT_EQ(window.view->verticalScrollBar()->value(), 30);
    EXPECT_EQ(window.view->horizontalScrollBar()->value(), 50);
    EXPECT_TRUE(grid.redraw());
    // The wait cursor is an application-wide override, so one left behind would stay over every
    // window.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ListStateTest, LazyListsCallExpandchildOnlyForRecordedRowsThatCanExpand)
{
    frmStudents window;
    QList<Member> list{{"A", "Anna", {"O.A"}},
                       {"B", "Ben", {}}, // nothing to expand
                       {"C", "Cleo", {"O.C"}},
                       {"D", "Dora", {"O.D"}},
                       {"E", "Eli", {"O.E"}}};
    // E alone has its orders from the start; A, C and D wait to be expanded, and B has none.
    window.fill(list, {"E"});
    Grid& grid = window.grid();
    window.expandchild(rowOfKey(grid, "Student", "A"));
    grid.setExpanded(rowOfKey(grid, "Student", "B"), true);
    window.expandchild(rowOfKey(grid, "Student", "D"));
    grid.setExpanded(rowOfKey(grid, "Student", "E"), true);

    // A new member comes first, D has gone, E's rows are filled at once this time.
    QList<Member> after{{"X", "Xena", {"O.X"}}, list[0], list[1], list[2], list[4]};
    window.refill(after, {"E"});

    // A is loaded again and E is called too, though its rows are already there; its state is not
    // ChildrenToLoad, so nothing is added twice. B has nothing to show, C was never expanded, D no
    // longer exists and X is new, so none of them is called.
    EXPECT_EQ(window.expandchildCalls, QStringList({"A", "E"}));
    EXPECT_EQ(expandedKeys(grid), QStringList({"A", "E"}));
    EXPECT_EQ(grid.rowText(grid.childRow(rowOfKey(grid, "Student", "A"), 0)), "Order O.A");
}

TEST_F(ListStateTest, AStudentAndAnOrderWithTheSameKeyAreToldApart)
{
    struct Case
    {
        const char* selectedKind;
        QStringList expected;
    };
    const Case cases[] = {{"Order", {"Order|1.5"}}, {"Student", {"Student|1.5"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedKind);
        Grid grid;
        // Gives row 0 the member 1.2, row 1 its order 1.5 and row 2 the member 1.5. Two rows share
        // the key, and only their kind tells them apart.
        auto build = [&grid] {
            grid.clear();
            const int parent = grid.addRow(QStringLiteral("Member 1.2"));
            grid.setValue(parent, is, QStringLiteral("Student"));
            grid.setValue(parent, k, QStringLiteral("1.2"));
            addOrders(grid, parent, {QStringLiteral("1.5")});
            const int other = grid.addRow(QStringLiteral("Member 1.5"));
            grid.setValue(other, is, QStringLiteral("Student"));
            grid.setValue(other, k, QStringLiteral("1.5"));
        };
        build();
        grid.setRowSelected(rowOfKey(grid, c.selectedKind, "1.5"), true);
        cSelections selections;
        selections.record(grid, k);
        // The rebuild drops the selection with the rows, so whatever is selected afterwards came
        // from reselect.
        build();
        selections.reselect(grid, k);
        EXPECT_EQ(selectedEntries(grid), c.expected);
    }
}

TEST_F(ListStateTest, EnableSkipsASelectedRowRemovedMeanwhile)
{
    Grid grid;
    GridLevel& top = grid.topLevel();
    top.setSortKey(0, k);
    top.setSorting(GridLevel::SortingOn);
    for (const char* key : {"c", "a", "d", "b"}) {
        const int row = grid.addRow(QString::fromLatin1(key));
        grid.setValue(row, k, QString::fromLatin1(key));
    }
    // Sorts at once, so the rows stand as a, b, c, d before any are selected or made current.
    grid.sortNow();
    const auto rowOf = [&grid](const char* key) { return rowOfKey(grid, "", key); };
    grid.setRowSelected(rowOf("a"), true);
    grid.setRowSelected(rowOf("b"), true);
    grid.setRowSelected(rowOf("d"), true);
    grid.setCurrentRow(rowOf("d"));
    grid.setScrollPositionA(2);

    cRedrawSort freeze;
    // Saves the sorting, selection, current row and scroll position, then turns redraw and sorting
    // off and shows the wait cursor. The four checks that follow confirm the frozen state before
    // the rows change.
    freeze.storedisable(grid);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(grid.redraw());
    EXPECT_EQ(top.sorting(), GridLevel::SortingNone);
    grid.removeRow(rowOf("b"));
    const int added = grid.addRow(QStringLiteral("0"));
    grid.setValue(added, k, QStringLiteral("0"));
    // This row is selected during the freeze, so it is not part of the stored selection and must
    // be unselected again after enable.
    grid.setRowSelected(added, true);
    grid.setScrollPositionA(0);
    freeze.enable();

    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(grid.redraw());
    EXPECT_EQ(top.sorting(), GridLevel::SortingOn);
    // Key "0" sorts before "a", so finding it on row 0 shows that sorting was not merely switched
    // on again but applied to the new row.
    EXPECT_EQ(grid.text(0, k), "0"); // the list sorts again
    QStringList selected;
    for (int i = 0; i < grid.selectedCount(); ++i)
        selected << grid.text(grid.selectedRow(i), k);
    // Row b was removed and is passed over without an error. a and d are found although sorting in
    // the new row has shifted them.
    EXPECT_EQ(selected, QStringList({"a", "d"}));
    EXPECT_EQ(grid.text(grid.currentRow(), k), "d");
    EXPECT_EQ(grid.scrollPositionA(), 2);
}

TEST_F(ListStateTest, ARefillThatFailsPartWayLeavesTheListDrawingAndSorting)
{
    Grid grid;
    GridLevel& top = grid.topLevel();
    top.setSorting(GridLevel::SortingOn);
    // enable is never reached: the throw leaves the block, and destroying the freeze object must
    // restore the grid and the cursor on its own.
    try {
        cRedrawSort freeze;
        freeze.storedisable(grid);
        ASSERT_FALSE(grid.redraw());
        throw std::runtime_error("the query failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(grid.redraw());
    EXPECT_EQ(top.sorting(), GridLevel::SortingOn);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- ExpandedList on a list that holds all its rows ------------------------------------------

class ExpandedListTest : public TalvoraTest
{
protected:
    // A (children), B (children), C (marked expandable, nothing loaded), D (nothing).
    static void build(Grid& grid)
    {
        grid.clear();
        for (const char* key : {"A", "B", "C", "D"}) {
            const int row = grid.addRow(QString::fromLatin1(key));
            grid.setValue(row, k, QString::fromLatin1(key));
            // A and B get one order each, keyed "A.1" and "B.1", so the rows run A, A.1, B, B.1,
            // C, D on 0 to 5.
            if (key[0] == 'A' || key[0] == 'B')
                addOrders(grid, row, {QStringLiteral("%1.1").arg(key)});
            if (key[0] == 'C')
                grid.setChildState(row, Grid::ChildrenToLoad);
        }
    }
};

TEST_F(ExpandedListTest, ResetExpandsRecordedRowsThatHaveRowsToShowAndCollapsesTheRest)
{
    Grid grid;
    build(grid);
    ExpandedList list;
    list.add("A");
    list.add("C");
    list.add("D");
    // B is expanded but not in the list, so the reset has to collapse it.
    grid.setExpanded(rowOfKey(grid, "", "B"), true);
    list.resetListState(grid, -1, k);
    // C counts as having rows to show because it is marked as still to be loaded. D has neither
    // children nor that mark and stays collapsed although it was recorded.
    EXPECT_EQ(expandedKeys(grid), QStringList({"A", "C"}));
    EXPECT_FALSE(list.lookup("a")); // letter case counts
    // The reset reads the list without using it up, so the same record can serve again.
    EXPECT_EQ(list.count(), 3);
}

TEST_F(ExpandedListTest, NothingExpandedRecordsNoCurrentRowAndTheResetLeavesItAlone)
{
    Grid grid;
    build(grid);
    grid.setCurrentRow(2);
    ExpandedList list;
    // Starts at 99, so the -1 below can only have been written by recordListState.
    int currentRow = 99;
    list.recordListState(grid, currentRow, k);
    EXPECT_EQ(currentRow, -1);
    EXPECT_EQ(list.count(), 0);
    build(grid);
    grid.setCurrentRow(1);
    // A current row of -1 means none was recorded. The row set after the rebuild must therefore
    // stay current, not be cleared.
    list.resetListState(grid, currentRow, k);
    EXPECT_EQ(grid.currentRow(), 1);
}

TEST_F(ExpandedListTest, TheCurrentRowComesBackWhenARowWasExpanded)
{
    Grid grid;
    build(grid);
    // One expanded row is enough for the current row to be recorded as well; without it the result
    // would be -1, as in the test before.
    grid.setExpanded(0, true);
    grid.setCurrentRow(3);
    ExpandedList list;
    int currentRow = -1;
    list.recordListState(grid, currentRow, k);
    EXPECT_EQ(currentRow, 3);
    build(grid);
    list.resetListState(grid, currentRow, k);
    EXPECT_EQ(grid.currentRow(), 3);
    // A list that has become shorter keeps what it has.
    grid.clear();
    // The recorded row 3 no longer exists in the empty grid, and the reset must pass over it
    // without throwing.
    EXPECT_NO_THROW(list.resetListState(grid, currentRow, k));
}

TEST_F(ExpandedListTest, TheDeepVariantsWorkThroughEveryLevel)
{
    Grid grid;
    // Builds three levels for each letter: A, A1, A11, then B, B1, B11, where only the last of
    // each has no children.
    auto build = [&grid] {
        grid.clear();
        for (const char* key : {"A", "B"}) {
            const int row = grid.addRow(QString::fromLatin1(key));
            grid.setValue(row, k, QString::fromLatin1(key));
            const int child = grid.addChildRow(row, QString::fromLatin1(key) + "1");
            grid.setValue(child, k, QString::fromLatin1(key) + "1");
            const int grandchild = grid.addChildRow(child, QString::fromLatin1(key) + "11");
            grid.setValue(grandchild, k, QString::fromLatin1(key) + "11");
        }
    };
    build();
    grid.setExpanded(rowOfKey(grid, "", "A"), true);
    grid.setExpanded(rowOfKey(grid, "", "A1"), true);
    grid.setExpanded(rowOfKey(grid, "", "B1"), true); // below a collapsed row: not visited
    ExpandedList list;
    int currentRow = -1;
    // Goes down only through expanded rows: A leads to A1, but B is collapsed, so B1 below it is
    // left out even though its own flag is set.
    list.recordListStateDeep(grid, currentRow, k);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.key(0), "A");
    EXPECT_EQ(list.key(1), "A1");

    build();
    list.add("B11"); // recorded, but it has nothing to show
    list.resetListStateDeep(grid, currentRow, k);
    EXPECT_EQ(expandedKeys(grid), QStringList({"A", "A1"}));
}

#include "ListStateTest.moc"
