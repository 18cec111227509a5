// Commands whose window or device this program does not have yet: they stay where the user
// expects them, disabled, with a tip that says they are not available yet.
#pragma once

#include <QString>

class QAction;
class QWidget;

namespace Routines {

// The command's own tip, if any, with the note on a line of its own that it is not available
// yet.
QString notAvailableTip(const QString& tip = {});

// Enables the control when its command is available; otherwise disables it and gives it the
// note. Its own tip is kept, so that it may be offered again later.
void offerCommand(QWidget& control, bool available);
void offerCommand(QAction& action, bool available);

} // namespace Routines
