// The selected rows of an options list, for commands that remove rows one by one.
#pragma once

#include <QList>

class Grid;

namespace OptionsLists {

// The selected rows from the last to the first, so that removing one leaves the others in place.
QList<int> selectedLastFirst(const Grid& grid);

} // namespace OptionsLists
