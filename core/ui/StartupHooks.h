// Steps of the start-up and closing roads that belong to higher subsystems. Each subsystem's
// window library installs its step at start-up; a step nobody installed does nothing. This
// keeps core below every subsystem it calls.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace StartupHooks {

struct Hooks
{
    // Start-up.
    std::function<void()> inithelp;
    // The files the program keeps in the home folder, put there once the school's file is open:
    // a start refused before leaves nothing there.
    std::function<void()> installHomeFiles;
    // After login.
    std::function<void()> loadsysaccounts; // system ledger accounts
    std::function<void()> loadmandatory;   // mandatory member fields
    std::function<void()> initLocale;      // date display settings
    // Reopens the user's saved windows a step at each turn of the event loop, then calls `done`
    // with how many rows it went through and the window shown last; `abandoned` instead when the
    // closing ended it first.
    std::function<void(std::function<void(int restored, QWidget* shownLast)> done,
                       std::function<void()> abandoned)>
        restoreWindows;
    // A new member list on the first location, made the same way; `done` is given it (or none).
    std::function<void(std::function<void(QWidget* list)> done, std::function<void()> abandoned)>
        openFirstMemberList;
    std::function<void()> loadCashDrawer;
    // Connects to the scan servers of the session's devices; the session's end closes them.
    std::function<void()> startScanLinks;
    std::function<void()> autocheckupdates;
    std::function<void()> openTodo; // the to-do window, modeless
    std::function<void()> clearchecking;
    std::function<void()> enableupdatecheck;
    // Closing.
    std::function<void()> closehelp;
    std::function<void()> savedefaults;   // window and column layouts of the run
    std::function<void(bool)> savelayout; // the saved window list; unloads the forms
    // The hidden background window (created once by start-up).
    std::function<QWidget*()> createBackgroundWindow;
    // Starts the background window's closing check and tip timers.
    std::function<void()> startBackgroundTimers;
};

Hooks& hooks();
void reset(); // tests

} // namespace StartupHooks
