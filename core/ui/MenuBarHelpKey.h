// F1 in a window that shows a menu bar opens the guide on its contents, as Help > Contents does
// where a window's menus have that item: windows whose menus have no Help menu (the item editor,
// the venues) answer F1 too. The window factory gives it to every window it makes.
#pragma once

class QWidget;

namespace MenuBarHelpKey {

// Watches the window for an F1 that nothing in it took; once per window.
void install(QWidget* window);

} // namespace MenuBarHelpKey
