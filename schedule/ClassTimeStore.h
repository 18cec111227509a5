// Writing a class time of the timetable to the database: the row itself, and the colours of its
// class and room, which every class time of that class and room shows.
#pragma once

#include "schedule/SchedItem.h"

#include <QString>

namespace ClassTimeStore {

// Inserts the class time when it has no key yet (then gives it its new key), else rewrites every
// column and stamps `updated`; then stores its colours on its class and room. One transaction:
// when a statement fails, nothing is written, the item keeps the key it had, and the error
// reaches the caller.
void save(SchedItem& item);

// The number a typed text begins with, "." as the decimal point ("1.5 points" 1.5); 0 when it
// begins with none.
double leadingNumber(const QString& text);

} // namespace ClassTimeStore
