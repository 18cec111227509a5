// Row indexes, row ids, the current row and the selection through edits anywhere in the list:
// after every step of a table of mixed edits the grid must agree with a tree built from
// scratch beside it.
#include "platform/grid/Grid.h"
#include "platform/grid/GridItemModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

// A value that counts its living copies, to see when the rows holding it are freed.
struct Tracked
{
    static inline int alive = 0;
    Tracked() { ++alive; }
    Tracked(const Tracked&) { ++alive; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
};
Q_DECLARE_METATYPE(Tracked)

namespace {

const QString kNumber = QStringLiteral("number");

// The reference: each row's id and its children's ids, in order.
struct Reference
{
    std::map<int, std::vector<int>> children; // 0: the top rows
    std::map<int, int> parent;
    std::map<int, int> number;

    std::vector<int> listOrder() const
    {
        std::vector<int> out;
        append(0, out);
        return out;
    }
    void append(int id, std::vector<int>& out) const
    {
        auto it = children.find(id);
        if (it == children.end())
            return;
        for (int child : it->second) {
            out.push_back(child);
            append(child, out);
        }
    }
    void add(int parentId, int id, int value)
    {
        children[parentId].push_back(id);
        parent[id] = parentId;
        number[id] = value;
    }
    void remove(int id)
    {
        auto& siblings = children[parent.at(id)];
        siblings.erase(std::find(siblings.begin(), siblings.end(), id));
        std::vector<int> under = children[id];
        for (int child : under)
            remove(child);
        children.erase(id);
        parent.erase(id);
        number.erase(id);
    }
    void move(int id, int newParentId)
    {
        auto& siblings = children[parent.at(id)];
        siblings.erase(std::find(siblings.begin(), siblings.end(), id));
        children[newParentId].push_back(id);
        parent[id] = newParentId;
    }
    bool isUnder(int id, int ancestor) const
    {
        for (int at = id; at != 0; at = parent.at(at)) {
            if (at == ancestor)
                return true;
        }
        return false;
    }
    void sortDescending()
    {
        for (auto& [id, list] : children) {
            std::stable_sort(list.begin(), list.end(),
                             [this](int a, int b) { return number.at(a) > number.at(b); });
        }
    }
};

enum class Step
{
    AddTop,   // a new top row
    AddChild, // a child under the row at a
    Remove,   // the row at a, with its children
    Move,     // the row at a under the row at b (or to the top when it cannot go there)
    Sort,     // every level by number, highest first
    Select,   // toggles the row at a's selection and makes it the current row
    Clear,    // every row
};

struct Edit
{
    Step step;
    int a = 0; // taken modulo the row count
    int b = 0;
};

class GridRowIndexTest : public ::testing::Test
{
protected:
    void apply(const Edit& edit)
    {
        const int count = grid.rowCount();
        const int a = count > 0 ? edit.a % count : -1;
        const int b = count > 0 ? edit.b % count : -1;
        const int value = (nextValue++ * 37) % 101;
        switch (edit.step) {
        case Step::AddTop: {
            const int row = grid.addRow(QStringLiteral("top"));
            grid.setValue(row, kNumber, value);
            ref.add(0, newId(grid.rowId(row)), value);
            break;
        }
        case Step::AddChild: {
            if (a < 0)
                return;
            const int parentId = grid.rowId(a);
            const int row = grid.addChildRow(a, QStringLiteral("child"));
            grid.setValue(row, kNumber, value);
            ref.add(parentId, newId(grid.rowId(row)), value);
            break;
        }
        case Step::Remove: {
            if (a < 0)
                return;
            const int id = grid.rowId(a);
            grid.removeRow(a);
            ref.remove(id);
            // The row's children went with it, and with them their marks.
            std::erase_if(selected, [this](int s) { return !ref.parent.count(s); });
            if (current != 0 && !ref.parent.count(current))
                current = 0;
            break;
        }
        case Step::Move: {
            if (a < 0)
                return;
            const int id = grid.rowId(a);
            const int target = grid.rowId(b);
            const bool underItself = ref.isUnder(target, id);
            grid.moveRow(a, underItself ? -1 : b);
            ref.move(id, underItself ? 0 : target);
            break;
        }
        case Step::Sort: {
            GridLevel& all = grid.allLevels();
            all.setSortKey(0, kNumber);
            all.setSortOrder(0, GridLevel::Descending);
            all.setSorting(GridLevel::SortingOn);
            all.setSorting(GridLevel::SortingOff);
            ref.sortDescending();
            break;
        }
        case Step::Select: {
            if (a < 0)
                return;
            const int id = grid.rowId(a);
            grid.setRowSelected(a, !grid.isRowSelected(a));
            if (!selected.erase(id))
                selected.insert(id);
            grid.setCurrentRow(a);
            current = id;
            break;
        }
        case Step::Clear:
            grid.clear();
            ref = Reference();
            selected.clear();
            current = 0;
            break;
        }
    }

    // A new row's id is one no row had before.
    int newId(int id)
    {
        EXPECT_GT(id, lastId);
        lastId = id;
        return id;
    }

    void expectAgrees(int step)
    {
        SCOPED_TRACE(::testing::Message() << "after step " << step);
        const std::vector<int> ids = ref.listOrder();
        ASSERT_EQ(grid.rowCount(), int(ids.size()));
        std::map<int, int> rowOf;
        for (size_t row = 0; row < ids.size(); ++row)
            rowOf[ids[row]] = int(row);
        for (int id = 0; id <= lastId + 1; ++id) {
            if (!rowOf.count(id)) {
                ASSERT_EQ(grid.rowOfId(id), -1) << "id " << id << " of no row";
            }
        }
        // Backwards first, so that no row is found by stepping on from the one before.
        for (int row = int(ids.size()) - 1; row >= 0; --row) {
            const int id = ids[size_t(row)];
            ASSERT_EQ(grid.rowId(row), id) << "row " << row;
            ASSERT_EQ(grid.rowOfId(id), row) << "id " << id;
            const int parentId = ref.parent.at(id);
            ASSERT_EQ(grid.parentRow(row), parentId == 0 ? -1 : rowOf.at(parentId));
            const std::vector<int>& children = ref.children[id];
            ASSERT_EQ(grid.childCount(row), int(children.size()));
            for (size_t i = 0; i < children.size(); ++i)
                ASSERT_EQ(grid.childRow(row, int(i)), rowOf.at(children[i]));
            ASSERT_EQ(grid.value(row, kNumber).toInt(), ref.number.at(id));
        }
        const std::vector<int>& tops = ref.children[0];
        ASSERT_EQ(grid.topRowCount(), int(tops.size()));
        for (size_t i = 0; i < tops.size(); ++i)
            ASSERT_EQ(grid.topRow(int(i)), rowOf.at(tops[i]));
        EXPECT_EQ(grid.currentRow(), current == 0 ? -1 : rowOf.at(current));
        std::vector<int> selectedRows;
        for (int id : selected)
            selectedRows.push_back(rowOf.at(id));
        std::sort(selectedRows.begin(), selectedRows.end());
        ASSERT_EQ(grid.selectedCount(), int(selectedRows.size()));
        for (size_t i = 0; i < selectedRows.size(); ++i)
            EXPECT_EQ(grid.selectedRow(int(i)), selectedRows[i]);
    }

    void run(const std::vector<Edit>& edits)
    {
        for (size_t i = 0; i < edits.size(); ++i) {
            apply(edits[i]);
            expectAgrees(int(i));
            if (HasFatalFailure())
                return;
        }
    }

    Grid grid;
    Reference ref;
    std::set<int> selected;
    int current = 0;
    int nextValue = 1;
    int lastId = 0;
};

TEST_F(GridRowIndexTest, TableOfMixedEditsKeepsIndexesIdsAndMarks)
{
    run({
        {Step::AddTop},      {Step::AddTop},      {Step::AddTop},      {Step::AddChild, 0},
        {Step::AddChild, 0}, {Step::AddChild, 1}, {Step::AddChild, 4}, {Step::Select, 2},
        {Step::Select, 6},   {Step::AddChild, 0}, {Step::Remove, 1},   {Step::AddTop},
        {Step::Move, 5, 0},  {Step::Move, 0, 3},  {Step::Sort},        {Step::Select, 3},
        {Step::Remove, 0},   {Step::AddChild, 2}, {Step::Remove, 4},   {Step::Sort},
        {Step::Clear},       {Step::AddTop},      {Step::AddChild, 0}, {Step::Select, 1},
        {Step::Remove, 1},   {Step::AddTop},      {Step::Move, 1, 0},  {Step::Remove, 0},
    });
}

TEST_F(GridRowIndexTest, LongRunOfEditsAnywhereKeepsIndexesIdsAndMarks)
{
    // Enough rows for the balanced trees under the rows to reshape many times.
    std::vector<Edit> edits;
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) & 0xffff);
    };
    for (int i = 0; i < 600; ++i) {
        const int pick = next() % 20;
        const Step step = pick < 6    ? Step::AddTop
                          : pick < 12 ? Step::AddChild
                          : pick < 16 ? Step::Remove
                          : pick < 18 ? Step::Move
                          : pick < 19 ? Step::Select
                                      : (i % 7 == 0 ? Step::Sort : Step::Select);
        edits.push_back({step, next(), next()});
    }
    run(edits);
}

TEST_F(GridRowIndexTest, RowsRemovedFromTheFrontAndMiddleLeaveTheirIdsFindingNothing)
{
    std::vector<Edit> edits(40, {Step::AddTop});
    edits.insert(edits.end(), 30, {Step::Remove, 0});
    edits.insert(edits.end(), 10, {Step::AddChild, 3});
    for (int i = 0; i < 12; ++i)
        edits.push_back({Step::Remove, 2 * i + 1});
    edits.insert(edits.end(), 5, {Step::AddTop});
    run(edits);
}

TEST_F(GridRowIndexTest, ItemModelStaysSoundThroughEditsInTheMiddle)
{
    QAbstractItemModelTester tester(grid.itemModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 6; ++i)
        grid.addRow(QStringLiteral("top %1").arg(i));
    grid.addChildRow(2, QStringLiteral("child"));
    grid.removeRow(0);
    grid.moveRow(grid.topRow(3), grid.topRow(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.itemModel()->rowCount(), 4);
    EXPECT_EQ(grid.itemModel()->rowCount(grid.itemModel()->indexOfRow(grid.topRow(0))), 1);
}

TEST(GridRowFreeing, RowsTheWidgetNeverShowedGoAtOnceWhateverTheRedrawState)
{
    const QString key = QStringLiteral("tracked");
    Grid grid;
    grid.setValue(grid.addRow(QStringLiteral("shown")), key, QVariant::fromValue(Tracked()));
    QCoreApplication::processEvents(); // the widget's rows now hold the first row
    ASSERT_EQ(Tracked::alive, 1);

    grid.setRedraw(false);
    for (int round = 0; round < 3; ++round) {
        grid.clear();
        for (int i = 0; i < 5; ++i)
            grid.setValue(grid.addRow(QStringLiteral("hidden")), key,
                          QVariant::fromValue(Tracked()));
        grid.removeRow(2);
        // The shown row stays for the widget's next paint; of the new ones, only those left.
        EXPECT_EQ(Tracked::alive, 1 + 4) << "round " << round;
    }
    grid.clear();
    EXPECT_EQ(Tracked::alive, 1);

    grid.setRedraw(true);
    QCoreApplication::processEvents(); // the widget lets go of the shown row
    EXPECT_EQ(Tracked::alive, 1) << "the list is drawn before its old rows are freed";
    QCoreApplication::processEvents();
    EXPECT_EQ(Tracked::alive, 0);
}

} // namespace
