/*
 * Finds the header cell of one column, in row 0 of the level, and replaces or removes the picture
 * in its style.
 */
#include "lists/ListCodeSorting.h"

#include "lists/IconTheme.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

namespace ListCode {

void setsorticon(GridLevel& level, const QString& columnKey, const QString& iconKey)
{
    if (columnKey == QLatin1String("endoflisttag"))
        return;
    // These two sort keys differ from the keys of the columns that show them.
    QString key = columnKey;
    if (key == QLatin1String("Level"))
        key = QStringLiteral("Grd");
    else if (key == QLatin1String("resultsort"))
        key = QStringLiteral("result");
    GridStyle& style = level.cell(0, key).style();
    style.picture = iconKey.isEmpty() ? QIcon() : IconTheme::icon(iconKey);
}

} // namespace ListCode
