// A write of one record refused because the record was changed or deleted elsewhere, told by
// the record's own name in the user's words, where the layer knows only its kind.
#pragma once

#include <QString>
#include <functional>

namespace Stock {

// "The line "Belt" of purchase order P1 was changed elsewhere ...: its Qty is no longer what
// was shown ...".
QString changedByName(const QString& record, const QString& field);

// Runs the write; a Db::RecordChangedError or Db::RecordGoneError it raises is raised again of
// the same kind with a message that starts with `record` ("The line "Belt" of purchase order
// P1").
void refusedByName(const QString& record, const std::function<void()>& write);

} // namespace Stock
