// Whether a list accepts what is dragged over it, by what the window the list sits on takes, the
// drag's source and what an outside drag carries.
#pragma once

#include <QString>
#include <Qt>

class QObject;

namespace DropRules {

struct Verdict
{
    int highlight = 0; // the list's drop-target highlighting: 2 on, 0 off
    Qt::DropAction effect = Qt::IgnoreAction;
};

struct DragOver
{
    bool targetTakesPictures = false; // the list under the pointer is a member list that takes
                                      // a photo dropped from another program
    const QObject* target = nullptr;  // that list
    const QObject* source = nullptr;  // the drag's source; null for a drag from another program
    bool sourceIsAccount = false;     // the source sits on a ledger account window
    bool onePictureFile = false;      // outside data: exactly one local picture file
    bool allowSelf = false;           // the list takes rows dragged from itself
};

// The first rule that applies: outside data (one picture file over a list that takes pictures); a
// list's own rows (refused unless allowed); anything from the account window over a member
// list (refused); everything else is copied.
Verdict dragOver(const DragOver& drag);

} // namespace DropRules
