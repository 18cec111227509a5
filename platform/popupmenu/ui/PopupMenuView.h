// Draws a PopupMenu with Qt's menus: as a context menu shown at a point, or as the entries of
// a window's menu bar. Submenus are built when they open, after InitPopupMenu, so a handler
// can change them first.
#pragma once

#include <QPoint>

class PopupMenu;
class QMenu;
class QMenuBar;
class QWidget;

namespace PopupMenuView {

// Shows the items as a context menu of `owner` at a point in the owner's coordinates (its
// mouse position). Returns the chosen index, 0 when none; the choice also raises Click.
int show(PopupMenu& menu, QWidget* owner, const QPoint& ownerPos);

// Fills `into` with the items under `parent` (0: the top level).
void fill(PopupMenu& menu, int parent, QMenu* into, bool raiseClicks);

// Puts the top-level items into a menu bar; items with children become its menus. An item's
// shortcut text is also its key anywhere in the bar's window: the key raises InitPopupMenu
// for the menus above the item, then chooses it unless it is disabled. Call once the bar is
// in its window, and again after the top level changes.
void fillMenuBar(PopupMenu& menu, QMenuBar* bar);

} // namespace PopupMenuView
