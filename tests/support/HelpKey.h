// F1 pressed as staff press it: in a control of a window made active first, so that the window's
// shortcut keys answer; and what the guide it brought up shows.
#pragma once

#include <QString>

class QWidget;

namespace HelpKey {

// Empty when F1 in `control` showed the guide on its contents; else what it did instead. The
// help is started for the press and closed after it.
QString contentsAfterF1(QWidget* control);

} // namespace HelpKey
