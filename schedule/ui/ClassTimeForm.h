// The class-time editor read back into the class time it stands for, as its save writes it.
#pragma once

#include "core/TypedNumbers.h"
#include "schedule/SchedItem.h"

class ClassTimeFields;

namespace ClassTimeForm {

// The rating points one attended lesson earns, as the Point Value box takes them.
inline const TypedNumbers::NumberRule kPointValueRule = TypedNumbers::NumberRule::decimal(1000);
inline const QString kPointValueCaption = QStringLiteral("Point Value");

// Fills `item` from the editor (its key left as it is): false, and `item` untouched, when the
// location, class or room is not one of its list's entries, the repeat rule or the points are
// refused. A length beyond a whole number of minutes raises.
bool read(ClassTimeFields& dlg, SchedItem& item);

} // namespace ClassTimeForm
