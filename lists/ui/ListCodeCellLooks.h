// Looks of single list cells shared by every list that shows members: a picture in a cell, and
// the alert look (red and bold) of a membership number, a balance or open orders.
#pragma once

#include <QString>

class GridLevel;
class GridStyle;
class QIcon;

namespace ListCode {

// The picture of one cell: item counts the level's rows from 1; placement is an alignment
// code (2 left, 5 centred, 8 right). A missing column or item raises GridError.
void setcellpicture(GridLevel& level, int item, int column, const QIcon& picture, int placement);
void setcellpicture(GridLevel& level, int item, const QString& column, const QIcon& picture,
                    int placement);

// On: red text (also when selected) in bold. Off: black and plain, whatever the style showed
// before it was switched on.
void setrowalert(GridStyle& style, bool isOn);

} // namespace ListCode
