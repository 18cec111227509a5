// The text a drag of list rows offers to other programs: the selected rows in selection order,
// cells separated by tabs (hidden columns too, the tree column never), rows by CR LF; check
// cells as "Y" (ticked), "-" (blank) or nothing (unticked).
#pragma once

#include <QString>

class Grid;

namespace DragText {

QString dragtext(Grid& grid);

} // namespace DragText
