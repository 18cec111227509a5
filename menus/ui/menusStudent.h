// The member context menu "StudentMenu" of the member browser, month, grading events and
// contracts windows, with its contract-requirements submenu, and the member commands.
// Commands whose window has not been registered are shown disabled.
#pragma once

#include <QString>

class Grid;
class PopupMenu;
class QWidget;

namespace menus {

// Builds the menu for the member list `window` of `form` and stores it as "StudentMenu"; on
// a window whose kind cancels promotions (the grading events) it ends with "&Cancel Promotion".
void setupStudentMenu(PopupMenu& pop, QWidget* form, QWidget* window);
void addStudentItems(PopupMenu& pop, int parent, bool cancelsPromotion);
void addContractReqMenu(PopupMenu& pop, int parent);
// Called as the submenu "contractrelhead" opens: its requirement items are made again for
// the members of the grid's selected rows (none without a grid).
void fillContractReqMenu(PopupMenu& pop, Grid* grid);

// The member commands a member list offers for its selection: "newstudfam" for exactly one
// selected row, "editstud" for any; both stay off until the member window is registered.
void enableStudentItems(PopupMenu& menu, int selectedRows);

// Runs the chosen item; art and venue are the keys the window has chosen.
void doStudentMenu(int index, PopupMenu& pop, Grid* grid, const QString& art, const QString& venue);

// Clears the result of every selected grading row ("Student" rows of the grading events
// window) in the database and in the list; the lists that show belts are told.
void cancelPromotion(Grid& grid);

} // namespace menus
