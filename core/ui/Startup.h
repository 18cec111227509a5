// The start-up road (database, first-run wizard, splash or login window, background window)
// and the post-login set-up.
#pragma once

#include <QPointer>

class QWidget;
class frmLoadup;

namespace Routines {

// Runs the road up to the splash or login window; false when the program must end (the
// database could not be opened or the first-run wizard was not completed).
bool startup();
// Without a login: the "Instructor" becomes the current user, then the set-up.
void startnologin();
// The post-login set-up; ends by fading the start-up window out.
void afterlogin();

// The window shown last by the set-up; the tip of the day appears over it.
QWidget* gMainWindow();
void setMainWindow(QWidget* window);
// The start-up window while it is open.
frmLoadup* gSplash();

// Tests: forget the windows of a previous road.
void resetStartup();

} // namespace Routines
