// The member list of the grading events window: its columns, with drop-downs of the art's
// belts and of the locations, widths and sort keys from the window's layout copy.
#pragma once

#include <QList>
#include <QString>

class Grid;
class cformdefault;

namespace ListCode {

// Sets up the columns of every level. A layout copy without sort keys gets first name, last
// name; its widths win over the defaults, and its sort keys are applied last.
void eventCols(Grid& grid, const QString& artKey, cformdefault& defaults);
// The columns eventCols sets up, member number to venue; the requirements' follow them.
QList<int> eventFixedColumns();

} // namespace ListCode
