// Title-bar icons of the program's windows ("fist", "contracts", "students").
#pragma once

#include <QString>

class QWidget;

namespace appIcon {

// Gives the window its big and small icons. With alsoOwner, the top of the window's owner
// chain and the application itself (the taskbar entry) get them too. False, and nothing
// changed, when no icon has that name.
bool setWindowIcon(QWidget* window, const QString& resourceName, bool alsoOwner = false);

} // namespace appIcon
