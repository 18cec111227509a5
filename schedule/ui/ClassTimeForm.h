// The class-time editor read back into the class time it stands for, as its save writes it.
#pragma once

#include "schedule/SchedItem.h"

class ClassTimeFields;

namespace ClassTimeForm {

// Fills `item` from the editor (its key left as it is): false, and `item` untouched, when the
// location, class or room is not one of its list's entries or the repeat rule is refused. A
// length beyond a whole number of minutes raises.
bool read(ClassTimeFields& dlg, SchedItem& item);

} // namespace ClassTimeForm
