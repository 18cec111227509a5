// Whether a list accepts what is dragged over it, by the window the list sits on, the drag's
// source and what an outside drag carries. Windows are named by their class names.
#pragma once

#include <QString>
#include <Qt>

class QObject;

namespace DropRules {

// The member lists that take a photo dropped from another program: member browser, month
// attendance and grading event.
bool takesOutsidePictures(const QString& windowKind);

struct Verdict
{
    int highlight = 0; // the list's drop-target highlighting: 2 on, 0 off
    Qt::DropAction effect = Qt::IgnoreAction;
};

struct DragOver
{
    QString targetWindow;            // the window of the list under the pointer
    const QObject* target = nullptr; // that list
    const QObject* source = nullptr; // the drag's source; null for a drag from another program
    QString sourceWindow;            // the window of the source
    bool onePictureFile = false;     // outside data: exactly one local picture file
    bool allowSelf = false;          // the list takes rows dragged from itself
};

// The first rule that applies: outside data (one picture file over a member list only); a
// list's own rows (refused unless allowed); anything from the account window over a member
// list (refused); everything else is copied.
Verdict dragOver(const DragOver& drag);

} // namespace DropRules
