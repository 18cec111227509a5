// Routines' closing road: which windows keep the program alive, the exit question, and closing
// everything.
#pragma once

#include <QList>
#include <QStringList>
#include <functional>

class QWidget;

namespace Routines {

// Top-level windows not yet unloaded, in the application's order.
QList<QWidget*> loadedForms();
// Closes a form from code and schedules its deletion; false when it refused to close.
bool unloadForm(QWidget* form);
bool isUnloaded(const QWidget* form);
// For a form that closed itself (its close box, its own buttons) and goes with deleteLater: from
// now on no opener or list of loaded forms finds it.
void markUnloaded(QWidget* form);
// Asks every loaded form that may hold unsaved edits (UnsavedWork) in turn; false at the first
// that the user cancelled or that could not save, the later forms not asked.
bool formsMayClose();

// The loaded windows whose kind keeps the program running (asksExit).
int countmainwindows();
// Unload mode 0: the user closed the window from its close box or control menu.
void confirmexit(int& cancel, int unloadMode);
// The closing check: the program ends once no main window is left. It waits while a box is
// open (boxOpen) or the windows are closing, and then answers false: the caller looks again.
bool endifnowindows();
// Who hears that a window whose kind keeps the program running may have gone (deleted, or
// unloaded), or any window was unloaded, so that the closing check looks again instead of
// looking every so often; one listener at a time, an empty one for none.
void setMainWindowGoneListener(std::function<void()> listener);
void mainWindowMayHaveGone();
// A message box or dialog waits for its answer, or a loop inside the program's own runs (a box,
// a menu, a drag): no window may be deleted under it.
bool boxOpen();
// Closes everything when every form may close (formsMayClose), ends the session, lets the
// single-instance lock go and ends the program's loop (exec) with the exit status; otherwise
// nothing is saved, closed or ended and false is returned.
bool closeall(bool saveWindowList);
// True while closeall closes the windows (it lets events through meanwhile).
bool closing();
// The File menu's exit commands: closeall, run once the command's handler has returned, since
// it deletes the window whose menu is still handling the click, and once no box is open. With
// the question, "Confirm Exit" is asked first and a No keeps everything; once the file takes no
// writes, the one message is which windows' changes cannot be stored, when any.
void closeallLater(bool saveWindowList, bool askFirst);
// Nobody is there to answer (SIGTERM at logout or shutdown): every open box is answered with
// what changes nothing (its Escape, Cancel or No), then everything closes as File, Exit does,
// asking nothing; changes not yet saved go with their windows.
void endWithoutQuestions();
// True from then on, for the session.
bool unattended();

// The program's event loop: runs until the closing road ends it, then gives the exit status.
int exec();

// The school's file is known to take no more writes (found damaged, or gone): `message` is
// shown as fatal under `title`, saying too which windows hold changes that cannot be stored in
// it, and everything closes as File, Exit does, without a question and without saving; the
// program ends as failed.
void endOnUnwritableFile(const QString& title, const QString& message);
// True in this session from then on; true too once the connection has found its file replaced
// or deleted (by a save, or by being asked now).
bool fileTakesNoWrites();
// A record window closed from its own close box with changes that cannot be stored: says so,
// naming it. Nothing while everything closes (closeall says it once for all) or unattended.
void tellChangesCannotBeStored(const QWidget& form);

} // namespace Routines

namespace mMain {
// Releases the single-instance lock; with the flag, closes everything first, and keeps the lock
// and everything else when a form refuses to close.
void shutdown(bool closeAll);
} // namespace mMain
