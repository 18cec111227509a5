// Members handed to the contract dialogs by drag and drop: only the member browser, the month
// attendance window and the grading events window may hand them over.
#pragma once

#include <functional>

class GridView;
class QEvent;
class QLabel;
class QString;

namespace MemberDrops {

// The member list the program's drag in progress comes from; null when the drag comes from
// another window or from outside the program.
GridView* source();

// Lets a drag into the list only from a member list.
void acceptInto(GridView* list);

// The member of the source list's current row, when there is one, becomes the payer: its key
// into `payerKey`, its name onto `label`.
void takePayer(QString& payerKey, QLabel* label);

// Drag and drop events of a plain control (a label) that takes members: a drag is let in only
// from a member list, and `dropped` runs on its drop. True when the event was one of these.
bool filterDrop(QEvent* event, const std::function<void()>& dropped);

} // namespace MemberDrops
