// Building blocks of the context menus: a popup object made ready for a window with the
// shared icons, items added with an icon by key, the key of a chosen item, menus stored by
// name and items removed by key.
#pragma once

#include <QString>
#include <functional>

class PopupMenu;
class QObject;

namespace menus {

// Empties the popup object and attaches it to the window, drawing icons from gIcons().
void startMenu(PopupMenu& pop, QObject* window);
// Adds an item under parent (0: the top level) with the icon of iconKey ("" for none).
int addItem(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
            const QString& key, bool enabled = true);
// The same for an item whose command needs a window or service the program may not have yet:
// without it the item is disabled and its tip says it is not available yet.
int addCommand(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
               const QString& key, bool available);
// The same for an item named by a record: the name is shown as it stands.
int addNamedCommand(PopupMenu& pop, const QString& name, int parent, const QString& iconKey,
                    const QString& key, bool available);
// The key of the item chosen; "" for index 0 (nothing chosen).
QString chosenKey(const PopupMenu& pop, int index);

// Starts the menu for the window, lets fill add its items at the top level (0) and stores the
// menu under name.
void storeMenu(PopupMenu& pop, QObject* window, const QString& name,
               const std::function<void(PopupMenu&, int)>& fill);
// Removes every item whose key matches, with the items under it.
void removeItems(PopupMenu& pop, const std::function<bool(const QString&)>& matches);

} // namespace menus
