/*
 * Collects the grid's selected row indexes and sorts them in descending order, whatever order the
 * grid lists them in.
 */
#include "settings/ui/SelectedRows.h"

#include "platform/grid/Grid.h"

#include <algorithm>
#include <functional>

namespace OptionsLists {

QList<int> selectedLastFirst(const Grid& grid)
{
    QList<int> rows;
    for (int i = 0; i < grid.selectedCount(); ++i)
        rows << grid.selectedRow(i);
    std::sort(rows.begin(), rows.end(), std::greater<>());
    return rows;
}

} // namespace OptionsLists
