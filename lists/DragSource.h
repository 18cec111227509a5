// The list (or other control) that a drag started inside the program comes from, while that
// drag lasts. Drop handlers read it to find the rows that travel; with no source, a drag comes
// from another program.
#pragma once

#include <QPointer>

class QObject;

namespace DragSource {

// The source of the drag in progress, or null when no drag of the program is running.
QObject* current();
bool inProgress();

// Every drag of the program sets its source before the drag starts (the drag loop blocks).
void set(QObject* source);
// A drag has completed: from now on dragged data comes from outside again.
void clear();

// The one holder behind the calls above; the background window shows it as its dragsource.
QPointer<QObject>& holder();

} // namespace DragSource
