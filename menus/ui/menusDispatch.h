// The shared dispatcher of every menu bar: the File, Windows, Settings and Help commands, the
// member commands of the &Student menu, the Print menu's reports and list, the report
// library's &Reports menu and the tutorials; and the refills of the menus that depend on the
// moment (open windows, reports, the update-check tick, tutorials) as they open.
#pragma once

#include <QString>
#include <functional>

class Grid;
class PopupMenu;
class QWidget;

namespace menus {

// The one guard of every menu command: runs it; an error it raises is shown to the user once
// and written to the log (talvora.menus), an open transaction rolled back, and the program
// goes on. False when the command failed. The windows run their own commands through it.
bool runCommand(const std::function<void()>& command);

// Runs the chosen item. parentKey and key give the window the keys for its own commands.
// True for the items of the File, Edit, Windows, Settings, Help and &Reports menus (Edit > Select
// All selects every row of the grid given), and for an item whose command failed (shown and logged
// through runCommand); False for everything else, which the window then tests against its own
// commands.
bool menuClick(PopupMenu& menubar, int index, QString& parentKey, QString& key, QWidget* form,
               Grid* grid, const QString& art, const QString& location);
// A member list's menu bar: menuClick with the list's grid.
void memberListMenuClick(PopupMenu& menubar, int index, QWidget* form, Grid& grid,
                         const QString& art, const QString& location);

// Refills what opens: the Windows menu, the Print menu, the Help menu (update-check tick and
// tutorials) and the contract requirements, guarded as runCommand. Returns the opening item's
// key.
QString menuInitPopup(PopupMenu& menubar, int index, QWidget* form, Grid* grid);

void doFileMenu(PopupMenu& menubar, const QString& key, QWidget* form);
void doWindowMenu(PopupMenu& menubar, const QString& key, QWidget* form, const QString& art,
                  const QString& location);
void doSettingsMenu(PopupMenu& menubar, const QString& key, QWidget* form, const QString& location);
void doHelpMenu(PopupMenu& menubar, const QString& key, QWidget* form);

} // namespace menus
