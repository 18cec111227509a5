/*
 * Builds the member list's columns from one table. Each entry becomes a ColumnSpec that is added
 * to the grid's levels, after which the window's layout settles its width; the layout's sort keys
 * are applied last, when the columns they refer to exist.
 */
#include "members/ui/MemberListColumns.h"

#include "lists/IconTheme.h"
#include "lists/cformdefault.h"
#include "lists/ui/ListCode.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"

#include <array>

namespace ListCode {
namespace {

// One entry of kColumns, kept to plain constants so that the table is built at compile time;
// memberlist_init turns the texts into QString.
struct MemberColumnSpec
{
    int column;
    const char* caption;
    const char* key;
    const char* format;  // nullptr: none
    int alignment;       // 0: left as it is
    qint16 defaultWidth; // 0: only a stored width applies
};

constexpr std::array<MemberColumnSpec, 9> kColumns{{
    {MemberColumn::kPromote, "", "promote", nullptr, 0, 500},
    {MemberColumn::kMemberNumber, "Member", "membernumber", nullptr, 5, 0},
    // Wide enough for a belt's name ("Yellow Belt"), shown where the belt has no picture.
    {MemberColumn::kGrade, "Grd", "Grd", nullptr, 2, 1200},
    {MemberColumn::kFirstName, "Firstname", "firstname", nullptr, 2, 800},
    {MemberColumn::kLastName, "Lastname", "lastname", nullptr, 0, 0},
    {MemberColumn::kOrders, "Orders", "orders", nullptr, 5, 900},
    {MemberColumn::kBalance, "Balance", "balance", "*Currency*", 8, 900},
    {MemberColumn::kActive, "Active", "active", nullptr, 8, 700},
    {MemberColumn::kRating, "Rating", "rating", nullptr, 0, 800},
}};

// A grid without a view counts as not shown, so memberlist_init hides its promotion column; on a
// visible window it does not hide the column.
bool windowShown(const Grid& grid)
{
    const GridView* view = GridView::viewOf(grid);
    return view && view->window()->isVisible();
}

} // namespace

void memberlist_init(Grid& grid, cformdefault& layout)
{
    listStyle(grid, false, true);
    grid.clear();
    // The default keys go into the layout itself, so this has to happen before setsorting passes
    // the layout's keys to the grid.
    if (layout.numsort == 0) {
        layout.addsort(QStringLiteral("firstname"), 0);
        layout.addsort(QStringLiteral("lastname"), 0);
    }

    GridLevel& level = grid.allLevels();
    level.setColumnCount(MemberColumn::kCount);
    for (const MemberColumnSpec& spec : kColumns) {
        ColumnSpec column;
        column.column = spec.column;
        column.caption = QString::fromLatin1(spec.caption);
        column.key = QString::fromLatin1(spec.key);
        if (spec.format)
            column.format = QString::fromLatin1(spec.format);
        column.alignment = spec.alignment;
        // The active mark is a check box whose editing starts with one click; the other columns
        // keep the editor a ColumnSpec starts with.
        if (spec.column == MemberColumn::kActive) {
            column.editorKind = GridEditSettings::CheckBox;
            column.editStart = GridEditSettings::SingleClick;
        }
        addCol(level, column);
        layout.setgridcolwidth(level, spec.column, spec.defaultWidth);
    }

    GridColumn& promote = level.column(MemberColumn::kPromote);
    promote.style().pictureAlignment = alignmentOf(5);
    // The column's caption is empty, so the icon in its header is what names it.
    level.headerCell(MemberColumn::kPromote).style().picture =
        IconTheme::icon(QStringLiteral("promoteicon"));
    // The browser shows the column with its promotions toggle once it is on screen.
    if (!windowShown(grid))
        promote.setVisible(false);
    level.headerCell(MemberColumn::kGrade).style().pictureAlignment = alignmentOf(5);

    layout.setsorting(grid, level);
}

} // namespace ListCode
