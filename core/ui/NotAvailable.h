// Commands that cannot act now stay where the user expects them, disabled, with a tip that says
// why: a window or device this program does not have yet, or a box still to be filled.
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

// Enables the control when nothing stands in its way; otherwise disables it and adds the reason
// (which box wants what) to its own tip.
void allowCommand(QWidget& control, const QString& whyNot);

} // namespace Routines
