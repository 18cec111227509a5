#include "lists/RoutinesGrid.h"

#include "platform/grid/Grid.h"

namespace Routines {

bool rowmatchesmember(const Grid& grid, int row, const QString& text)
{
    // Only member rows take part; the row's filter value is the list's own business.
    if (grid.rowDepth(row) >= 1 || grid.text(row, QStringLiteral("is")) != u"Student")
        return false;
    for (const char* key : {"firstname", "lastname", "membernumber"}) {
        if (grid.text(row, QLatin1String(key)).toLower().contains(text))
            return true;
    }
    return false;
}

bool anyexpanded(const Grid& grid)
{
    for (int i = 0; i < grid.topRowCount(); ++i) {
        if (grid.isExpanded(grid.topRow(i)))
            return true;
    }
    return false;
}

} // namespace Routines
