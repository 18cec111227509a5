// The sort-direction picture in a list's column headers, shared by every list that shows
// members and by the layout memory's sorting.
#pragma once

#include <QString>

class GridLevel;

namespace ListCode {

// Shows the picture of iconKey ("a2z", "z2a") in the header of the column keyed columnKey, or
// clears it when iconKey is empty. "endoflisttag" is not a column and is ignored; the sort keys
// "Level" and "resultsort" stand for the columns "Grd" and "result". A missing column raises
// GridError.
void setsorticon(GridLevel& level, const QString& columnKey, const QString& iconKey);

} // namespace ListCode
