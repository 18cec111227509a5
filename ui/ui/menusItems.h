// Building blocks of the context menus: a popup object made ready for a window with the
// shared icons, items added with an icon by key, and the key of a chosen item.
#pragma once

#include <QString>

class PopupMenu;
class QObject;

namespace menus {

// Empties the popup object and attaches it to the window, drawing icons from gIcons().
void startMenu(PopupMenu& pop, QObject* window);
// Adds an item under parent (0: the top level) with the icon of iconKey ("" for none).
int addItem(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
            const QString& key, bool enabled = true);
// The key of the item chosen; "" for index 0 (nothing chosen).
QString chosenKey(const PopupMenu& pop, int index);

} // namespace menus
