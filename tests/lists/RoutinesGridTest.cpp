// Member search over list rows and the expanded-row test.
#include "lists/RoutinesGrid.h"

#include "platform/grid/Grid.h"
#include "tests/support/TalvoraTest.h"

using namespace Routines;

namespace {

// A negative parent adds a top row, otherwise the row goes under the given parent. The returned
// row number serves as the parent for a later call. The kind defaults to Student for child rows
// too.
int memberRow(Grid& grid, int parent, const QString& first, const QString& last,
              const QString& number, const QString& kind = QStringLiteral("Student"))
{
    const int row = parent < 0 ? grid.addRow(first) : grid.addChildRow(parent, first);
    grid.setValue(row, QStringLiteral("is"), kind);
    grid.setValue(row, QStringLiteral("firstname"), first);
    grid.setValue(row, QStringLiteral("lastname"), last);
    grid.setValue(row, QStringLiteral("membernumber"), number);
    return row;
}

} // namespace

TEST(RoutinesGrid, OnlyTopMemberRowsMatchTheSearch)
{
    Grid grid;
    const int anna = memberRow(grid, -1, QStringLiteral("Anna"), QStringLiteral("O'Brien"),
                               QStringLiteral("KD-0042"));
    // It has the kind and the first name of a matching member, so only its place under another row
    // can keep it out of the search.
    const int child = memberRow(grid, anna, QStringLiteral("Anna"), QStringLiteral("Junior"),
                                QStringLiteral("KD-0043"));
    // This one is a top row with a matching first name, so only its kind can rule it out.
    const int order = memberRow(grid, -1, QStringLiteral("Anna"), QStringLiteral("Order"),
                                QStringLiteral("1"), QStringLiteral("Order"));
    grid.setFilterValue(anna, 3); // the list's own marks do not matter

    // The cases for anna reach each searched column: "ann" the first name, "o'b" the last name,
    // "0042" the middle of the number. An empty search text matches a member row.
    const std::tuple<int, const char*, bool> cases[] = {
        {anna, "ann", true},
        {anna, "o'b", true},
        {anna, "0042", true},
        {anna, "kd-", true},
        {anna, "Ann", false}, // the caller lower-cases
        {anna, "smith", false},
        {anna, "", true},
        {child, "ann", false}, // a child row is not a
                               // member row
        {order, "ann", false}, // nor is an order row
    };
    for (const auto& [row, text, matches] : cases) {
        SCOPED_TRACE(std::to_string(row) + " " + text);
        EXPECT_EQ(rowmatchesmember(grid, row, QString::fromUtf8(text)), matches);
    }
}

TEST(RoutinesGrid, AnyExpandedLooksAtTheTopRows)
{
    Grid grid;
    EXPECT_FALSE(anyexpanded(grid));
    const int first = grid.addRow(QStringLiteral("a"));
    grid.addChildRow(first, QStringLiteral("a.1"));
    const int second = grid.addRow(QStringLiteral("b"));
    grid.addChildRow(second, QStringLiteral("b.1"));
    EXPECT_FALSE(anyexpanded(grid));
    // Expanding the second row rather than the first shows that the search goes past the first top
    // row.
    grid.setExpanded(second, true);
    EXPECT_TRUE(anyexpanded(grid));
    grid.setExpanded(second, false);
    EXPECT_FALSE(anyexpanded(grid));
}
