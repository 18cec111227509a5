// The list house style and the column helpers.
#include "lists/ui/ListCode.h"

#include "platform/grid/Grid.h"

#include <gtest/gtest.h>

namespace {

// Tests the shared column and list helpers by running each on a real Grid and reading the result
// back from the grid, so no window is needed. The column tests first set the column count on a
// level, call a helper, then compare caption, key, width and styles. The later tests check what
// reaches the finished grid: selected rows, the current row, redraw switching and the look of
// single cells. Several checks concern what a helper must leave alone, such as a neighbouring
// column or row, or a setting that was not given.
class ListCodeTest : public ::testing::Test
{
protected:
    // A column as every setting of it reads.
    struct Snapshot
    {
        QString caption, key, format;
        double width;
        bool visible;
        std::optional<bool> focusable;
        std::optional<int> editKind, editStart;
        std::optional<Qt::Alignment> alignment;
        bool operator==(const Snapshot&) const = default;
    };
    // Reads through a const level, so taking a snapshot uses only const access. A format that was
    // never set reads as "(none)", which keeps it apart from a format set to the empty string.
    Snapshot snapshot(int column)
    {
        const GridColumn& c = std::as_const(grid.allLevels()).column(column);
        return {c.caption(),
                c.key(),
                c.style().format.value_or(QStringLiteral("(none)")),
                c.width(),
                c.isVisible(),
                c.style().focusable,
                c.style().edit.kind,
                c.style().edit.start,
                c.style().textAlignment};
    }

    Grid grid;
};

TEST_F(ListCodeTest, AddColWithNoAndMinusOneChangesOnlyVisibilityAndFocus)
{
    GridLevel& level = grid.allLevels();
    level.setColumnCount(3);
    // Sets every field to something other than what the second call leaves out, so a setting lost
    // later shows up as a difference in the snapshot.
    ListCode::addCol(level, {.column = 1,
                             .caption = QStringLiteral("Price"),
                             .key = QStringLiteral("price"),
                             .width = 900,
                             .visible = true,
                             .focusable = 1,
                             .format = QStringLiteral("*Currency*"),
                             .editorKind = 0,
                             .editStart = 3,
                             .alignment = 8});
    const Snapshot before = snapshot(1);
    EXPECT_EQ(before.caption, QStringLiteral("Price"));
    EXPECT_EQ(before.key, QStringLiteral("price"));
    EXPECT_EQ(before.width, 900);
    EXPECT_EQ(before.format, QStringLiteral("*Currency*"));
    EXPECT_EQ(before.editStart, 3);
    EXPECT_EQ(before.editKind, 0);
    EXPECT_EQ(before.alignment, ListCode::alignmentOf(8));

    // Only visible and focusable are given here. The fields left out must mean "leave as it is",
    // so the expected value is the earlier snapshot with those two changed, and one comparison
    // covers the other seven settings.
    ListCode::addCol(level, {.column = 1, .visible = false, .focusable = 0});
    Snapshot expected = before;
    expected.visible = false;
    expected.focusable = false;
    EXPECT_EQ(snapshot(1), expected);
    EXPECT_EQ(snapshot(2).caption, QString()); // the neighbour is untouched

    // An empty format is a setting (it clears the format); 0 leaves the alignment.
    ListCode::addCol(level, {.column = 1, .format = QString(), .editorKind = 1, .editStart = 2});
    EXPECT_EQ(snapshot(1).format, QString());
    EXPECT_EQ(snapshot(1).editKind, 1);
    EXPECT_EQ(snapshot(1).alignment, ListCode::alignmentOf(8));
    // Three columns are numbered 0 to 2, so column 3 does not exist. addCol throws instead of
    // adding it, and callers must set the column count first.
    EXPECT_THROW(ListCode::addCol(level, {.column = 3}), GridError); // count first
}

TEST_F(ListCodeTest, AddKeyColKeepsColumnOneWithoutAKey)
{
    GridLevel& level = grid.topLevel();
    level.setColumnCount(3);
    // Column 1 is given the key "qty" and still reads back an empty key, while column 2 keeps
    // "item". Code that looks up values by key cannot count on column 1 having one after this
    // call.
    ListCode::addKeyCol(level, 1, QStringLiteral("Qty"), QStringLiteral("qty"), 600, 8);
    ListCode::addKeyCol(level, 2, QStringLiteral("Item"), QStringLiteral("item"), 0, 2);
    EXPECT_EQ(level.column(1).key(), QString());
    EXPECT_EQ(level.column(2).key(), QStringLiteral("item"));
    EXPECT_EQ(level.column(1).caption(), QStringLiteral("Qty"));
    EXPECT_EQ(level.column(1).width(), 600);
    EXPECT_EQ(level.column(2).width(), GridColumn::kDefaultWidth); // 0 keeps the width
    EXPECT_EQ(level.column(1).style().textAlignment, ListCode::alignmentOf(8));
    // The alignment code is applied to the header as well as to the cells.
    EXPECT_EQ(level.column(1).headerStyle().textAlignment, ListCode::alignmentOf(8));
    EXPECT_EQ(level.column(2).style().backColour, QColor(255, 255, 255));
}

TEST_F(ListCodeTest, AddHeadColGivesTheHouseHeaderColours)
{
    GridLevel& level = grid.allLevels();
    level.setColumnCount(2);
    ListCode::addHeadCol(level, 1, QStringLiteral("Date"), QStringLiteral("date"));
    EXPECT_EQ(level.column(1).caption(), QStringLiteral("Date"));
    EXPECT_EQ(level.column(1).key(), QStringLiteral("date"));
    EXPECT_EQ(level.column(1).width(), 1000);
    const GridStyle& header = level.column(1).headerStyle();
    EXPECT_EQ(header.backColour, QColor(64, 64, 64));
    EXPECT_EQ(header.selectedBackColour, QColor(64, 64, 64));
    EXPECT_EQ(header.textColour, QColor(255, 255, 255));
    EXPECT_EQ(header.selectedTextColour, QColor(255, 255, 255));
    EXPECT_EQ(level.column(1).style().backColour, QColor(255, 255, 255));
    // The style checks above read what was stored; this one reads the look the grid works out for
    // the header, so a style that is set but overruled would fail here.
    EXPECT_EQ(grid.headerView(1).look.backColour, QColor(64, 64, 64));
}

TEST_F(ListCodeTest, SetColWidthTakesStoredThenDefault)
{
    // A stored width above zero wins, then a default above zero, then the grid's own default
    // width. So 900 with 1200 gives 900, 0 with 1200 gives 1200, and -5 with 700 gives 700 because
    // a negative stored width counts as none.
    struct Case
    {
        int stored, defaultWidth;
        double expected;
    };
    for (const Case& c : {Case{0, 1200, 1200}, Case{0, 0, GridColumn::kDefaultWidth},
                          Case{900, 0, 900}, Case{900, 1200, 900}, Case{-5, 700, 700}}) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.defaultWidth);
        // Each case gets a new grid, so a width set by the case before cannot pass for the
        // expected one.
        Grid g;
        g.allLevels().setColumnCount(2);
        ListCode::setColWidth(g.allLevels(), c.stored, 1, c.defaultWidth);
        EXPECT_EQ(g.allLevels().column(1).width(), c.expected);
    }
}

TEST_F(ListCodeTest, NextColCountsInPlace)
{
    int counter = 0;
    // The counter is raised first and then returned, so a counter starting at 0 gives column 1 and
    // column 0 is passed over.
    EXPECT_EQ(ListCode::nextCol(counter), 1);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(ListCode::nextCol(counter), 2);
}

TEST_F(ListCodeTest, SelectAllRowsSkipsHiddenRowsAndMakesTheFirstCurrent)
{
    grid.allLevels().setColumnCount(2);
    // The child added under row 2 takes row 3 and pushes the later rows down. The loop values 0 to
    // 4 therefore land on rows 0, 1, 2, 4 and 5, and the filter value 1 goes to rows 1 and 4.
    for (int i = 0; i < 5; ++i) {
        const int row = grid.addRow(QStringLiteral("m%1").arg(i));
        grid.setFilterValue(row, i % 2); // rows 1 and 3 inactive
        if (i == 2)
            grid.addChildRow(row, QStringLiteral("order"));
    }
    grid.setFilterValue(0, 1); // the first row is hidden too
    // Hides the rows whose filter value is 1: rows 0, 1 and 4. Rows 2 and 5 are the only top rows
    // left to select, hence the count of 2 below.
    grid.setFilterHidden(1, true);
    int redrawOffs = 0;
    // Counts only the switches to off. One count together with redraw being on afterwards shows
    // that drawing was stopped once for the whole selection and then resumed.
    QObject::connect(&grid, &Grid::redrawChanged, [&](bool on) { redrawOffs += on ? 0 : 1; });

    ListCode::selectAllRows(grid);
    EXPECT_EQ(redrawOffs, 1);
    EXPECT_TRUE(grid.redraw());
    EXPECT_EQ(grid.currentRow(), 0); // the first node, though hidden
    EXPECT_FALSE(grid.isRowSelected(0));
    EXPECT_FALSE(grid.isRowSelected(1));
    EXPECT_TRUE(grid.isRowSelected(2));
    EXPECT_FALSE(grid.isRowSelected(3)); // the child row of row 2
    EXPECT_FALSE(grid.isRowSelected(4));
    EXPECT_TRUE(grid.isRowSelected(5));
    EXPECT_EQ(grid.selectedCount(), 2);

    // With no rows there is no first node to make current: the current row stays -1, and redraw
    // must still end up on.
    Grid empty;
    ListCode::selectAllRows(empty);
    EXPECT_EQ(empty.currentRow(), -1);
    EXPECT_TRUE(empty.redraw());
}

TEST_F(ListCodeTest, SetTreeStyleMakesABlankLockedCell)
{
    grid.allLevels().setColumnCount(3);
    // The column itself is a check box that starts editing on a single click. The cell style has
    // to overrule that start for one row, while the other row keeps the column's setting.
    GridEditSettings& edit = grid.allLevels().column(2).style().edit;
    edit.kind = GridEditSettings::CheckBox;
    edit.start = GridEditSettings::SingleClick;
    const int row = grid.addRow(QStringLiteral("folder"));
    const int other = grid.addRow(QStringLiteral("report"));
    ListCode::setTreeStyle(grid.cell(row, 2));

    const Grid::CellView view = grid.cellView(row, 2);
    EXPECT_EQ(view.check, Qt::PartiallyChecked);
    EXPECT_EQ(view.look.editKind, GridEditSettings::CheckBox);
    EXPECT_EQ(view.look.editStart, GridEditSettings::Never);
    // The picture must be set and null at once: a null picture is a setting that draws nothing,
    // whereas no picture at all is what the untouched row has.
    ASSERT_TRUE(view.look.checkPicture.has_value());
    EXPECT_TRUE(view.look.checkPicture->isNull());
    EXPECT_EQ(grid.cellView(other, 2).look.editStart, GridEditSettings::SingleClick);
    EXPECT_FALSE(grid.cellView(other, 2).look.checkPicture.has_value());
}

TEST_F(ListCodeTest, ListStyleStylesTheChosenLevel)
{
    // The second argument picks the level: false styles all levels and leaves the top level
    // without columns of its own.
    ListCode::listStyle(grid, false, true);
    EXPECT_EQ(grid.allLevels().column(0).width(), 300);
    EXPECT_EQ(grid.allLevels().style().backColour, QColor(255, 255, 255));
    EXPECT_FALSE(grid.topLevel().hasOwnColumns());
    EXPECT_EQ(grid.accentColour(), QColor(220, 220, 255));
    EXPECT_EQ(grid.backColour(), QColor(255, 255, 255));
    EXPECT_EQ(grid.dropHighlight(), Grid::HighlightDropRow);

    // Defined on all levels, columns keep column 0's width.
    grid.allLevels().setColumnCount(10);
    EXPECT_EQ(grid.allLevels().column(0).width(), 300);

    Grid top;
    // With the last argument false the top level gets its colours but no columns of its own. The
    // call with true then gives it its own columns, with column 0 at 300.
    ListCode::listStyle(top, true, false);
    EXPECT_FALSE(top.topLevel().hasOwnColumns());
    EXPECT_EQ(top.topLevel().style().backColour, QColor(255, 255, 255));
    ListCode::listStyle(top, true, true);
    EXPECT_TRUE(top.topLevel().hasOwnColumns());
    EXPECT_EQ(top.topLevel().column(0).width(), 300);
}

} // namespace
