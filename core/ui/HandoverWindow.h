// mMain's window side: bringing the running copy's window forward when a second copy hands over.
#pragma once

#include <QString>

class QWidget;

namespace mMain {

// The first visible window shown in the taskbar is restored (when minimised) and raised; no
// other window is touched. Returns that window, or nullptr when none qualifies.
QWidget* handlecommandline(const QString& commandLine);
void restorewindow(QWidget* window);
void bringtofront(QWidget* window);

} // namespace mMain
