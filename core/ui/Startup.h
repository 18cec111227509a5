// The start-up road (database, first-run wizard, splash or login window, background window)
// and the post-login set-up.
#pragma once

#include <QPointer>
#include <functional>

class BackgroundCheck;
class QWidget;
class frmLoadup;

namespace Routines {

// Runs the road up to the splash or login window; false when the program must end (the
// database could not be opened, the first-run wizard was not completed, or the start-up window
// was closed and everything with it). A failure has then been reported and
// StartupFailure::exitStatus() is not 0; a cancelled wizard or a closed window leaves it 0.
bool startup();
// Without a login: the "Instructor" becomes the current user, then the set-up.
void startnologin();
// The post-login set-up. Its windows come a step at each turn of the event loop; once they are
// shown the rest follows and the start-up window fades out.
void afterlogin();

// The window shown last by the set-up; the tip of the day appears over it.
QWidget* gMainWindow();
void setMainWindow(QWidget* window);
// The start-up window while it is open.
frmLoadup* gSplash();

// The check of the whole database file, which the opening started on a thread of its own (the
// start checked only what it reads and writes), is told to the user from the first window on:
// damage found is shown as "FATAL DB Error" and the program closes as File, Exit does, having
// written nothing to the file. The check ends with the session (closedb) or the program.
void checkWholeFile();
// That check in this session, or nullptr before it started.
BackgroundCheck* wholeFileCheck();

// Runs a step of the set-up; a failure is reported as fatal (shown, logged, on standard
// error, a failing exit status) and gives false: the caller ends the program.
bool runSetup(const std::function<void()>& step);
// True from such a step until the set-up is through: the program's end from outside waits for it
// rather than closing the school under it.
bool setupRunning();
// Ends the program from the event loop, as after a failed set-up.
void endProgramLater();

// Tests: forget the windows of a previous road.
void resetStartup();

} // namespace Routines
