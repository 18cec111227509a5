/*
 * Changes the look of cells that already exist. The two setcellpicture overloads differ only in
 * finding the column by number or by key, and setrowalert works on whatever style it is handed.
 */
#include "lists/ui/ListCodeCellLooks.h"

#include "lists/ui/ListCode.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"

#include <QIcon>

namespace ListCode {
namespace {
void setPicture(GridStyle& style, const QIcon& picture, int placement)
{
    // Picture and place are set together, so a new picture does not keep the place of an earlier
    // one.
    style.picture = picture;
    style.pictureAlignment = alignmentOf(placement);
}
} // namespace

void setcellpicture(GridLevel& level, int item, int column, const QIcon& picture, int placement)
{
    setPicture(level.cell(item, column).style(), picture, placement);
}

void setcellpicture(GridLevel& level, int item, const QString& column, const QIcon& picture,
                    int placement)
{
    setPicture(level.cell(item, column).style(), picture, placement);
}

void setrowalert(GridStyle& style, bool isOn)
{
    const QColor colour = isOn ? QColor(255, 0, 0) : QColor(Qt::black);
    style.textColour = colour;
    style.selectedTextColour = colour;
    style.bold = isOn;
}

} // namespace ListCode
