// The saved window list: the open member lists and month windows of the current user, written
// to table windows on request and opened again after the next login, each with its place, its
// art, location and class and its list layout.
//
// What a saved window offers is its kind's interface: MemberListWindow and MonthWindow
// (core/ui/ListWindows.h).
#pragma once

#include <functional>

class QProgressBar;
class SavedListWindow;
class QWidget;

namespace Db {
class Recordset;
}

namespace Routines {

// Window kinds of the windows table; the windows themselves are made through the window
// factory (MemberListKind, MonthKind). A kind nobody registered opens nothing.
enum SavedWindowKind
{
    MemberListWindow = 1,
    MonthWindow = 2,
};

// Replaces the current user's rows by the open member lists and month windows, in the order
// they loaded, in one transaction. On failure the rows saved before are kept and the user
// is told; returns false then. With closeForms every loaded form is unloaded afterwards.
bool savelayout(bool closeForms);

// Position, size and list layout of a row of windows applied to the form.
void applylayout(QWidget* form, const SavedListWindow& list, const Db::Recordset& row);

// Opens the current user's saved windows in their saved order, advancing the progress bar (a
// small progress window when none is given). A list that fills in slices (SlicedFill) is shown
// with its first slice of rows and reads the rest while the event loop runs. Returns how many
// rows it went through; the window shown last goes to shownLast. An error ends the restore,
// keeping the windows shown so far and unloading the one of the failing row; once a month
// window has been opened, a failing step is passed over instead.
int restorewindows(QProgressBar* bar, QWidget** shownLast);
// The same as the start does it: each window made, set up, shown and given its first rows at a
// turn of the event loop of its own, then `done` with the rows gone through and the window shown
// last. A restore the closing or a closed file ends calls `abandoned` instead.
void restorewindowsInTurns(QProgressBar* bar, std::function<void(int, QWidget*)> done,
                           std::function<void()> abandoned);

} // namespace Routines

namespace ListCode {

// Installs the layout steps of the start-up and closing roads: the restore of the saved
// windows (on the splash window's progress bar), savedefaults and savelayout.
void installLayoutHooks();

} // namespace ListCode
