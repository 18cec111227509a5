// What the report definition window does when its query panel asks: a moment entered through
// the "Date/Time" dialog, and a panel error shown and logged.
#pragma once

#include <QString>

class QWidget;
namespace QueryPanel {
struct QueryNode;
}

namespace QueryPanelEvents {

// Edits the value at `valueIndex` of a condition row with the dialog, starting from the moment
// its value holds (a serial number), or now when it holds none. On OK the value becomes the
// moment's serial number as text and the caption its long date and long time; Cancel changes
// nothing.
void editDateTimeValue(QueryPanel::QueryNode& row, int valueIndex, QWidget* owner);

// Code 1 is the panel's own notice and is ignored; any other is shown as "code:message" under
// the program's title, and logged.
void reportPanelError(int code, const QString& message);

} // namespace QueryPanelEvents
