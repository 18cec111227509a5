/*
 * Finds the member behind a list row and builds the text that names a member. The row's kind in
 * "is" decides which cell holds the key; for member rows the traits of the grid's window name that
 * cell.
 */
#include "menus/ui/menusRows.h"

#include "core/ui/WindowKind.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"

#include <QWidget>

namespace menus {

QString memberKeyCell(const Grid& grid)
{
    return WindowKinds::traitsOf(GridView::viewOf(grid)).memberKeyCell;
}

QString rowMemberKey(Grid& grid, int row)
{
    const QString kind = grid.text(row, QStringLiteral("is"));
    if (kind == QLatin1String("Student"))
        return grid.text(row, memberKeyCell(grid));
    if (kind == QLatin1String("Order") || kind == QLatin1String("Payment"))
        return grid.text(row, QStringLiteral("studentk"));
    // Only the direct parent is consulted, so rows of other kinds must stand immediately below
    // their member. A negative parent marks a top row.
    const int parent = grid.parentRow(row);
    return parent < 0 ? QString() : grid.text(parent, QStringLiteral("k"));
}

QString rowMemberName(Grid& grid, int row)
{
    return memberDisplayName(grid.text(row, QStringLiteral("membernumber")),
                             grid.text(row, QStringLiteral("Firstname")),
                             grid.text(row, QStringLiteral("lastname")));
}

QString memberDisplayName(const QString& number, const QString& first, const QString& last)
{
    // "Ann", "Lee" and number "17" give "Ann Lee (17)"; without a number the result is "Ann Lee".
    QString name = first + QLatin1Char(' ') + last;
    if (!number.isEmpty())
        name += QStringLiteral(" (") + number + QLatin1Char(')');
    return name;
}

} // namespace menus
