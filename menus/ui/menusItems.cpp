/*
 * Prepares popup menus for the rest of the menus code: a popup is emptied and bound to a window,
 * filled with items whose icons are found by key, and can be stored under a name. Commands are
 * identified by string key, so a chosen index is turned back into its key before anything is run.
 */
#include "menus/ui/menusItems.h"

#include "core/ui/NotAvailable.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "platform/popupmenu/PopupMenu.h"

namespace menus {

void startMenu(PopupMenu& pop, QObject* window)
{
    pop.clear();
    pop.setOwnerWindow(window);
    // The lambda captures nothing, so it stays valid after this call; icons are fetched from
    // gIcons() when the popup asks for them.
    pop.setIconSource([](int index) { return gIcons().ItemCopyOfIcon(index); });
}

int addItem(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
            const QString& key, bool enabled)
{
    return pop.addItem(caption, QString(), 0, parent, iconIndex(iconKey), false, enabled, key);
}

namespace {

// Keeps the disabled state and its tip together: an unavailable command gets both, an available
// one neither.
int addCommandItem(PopupMenu& pop, const QString& caption, bool literal, int parent,
                   const QString& iconKey, const QString& key, bool available)
{
    const QString tip = available ? QString() : Routines::notAvailableTip();
    return literal
               ? pop.addLiteralItem(caption, tip, 0, parent, iconIndex(iconKey), false, available,
                                    key)
               : pop.addItem(caption, tip, 0, parent, iconIndex(iconKey), false, available, key);
}

} // namespace

int addCommand(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
               const QString& key, bool available)
{
    return addCommandItem(pop, caption, false, parent, iconKey, key, available);
}

int addNamedCommand(PopupMenu& pop, const QString& name, int parent, const QString& iconKey,
                    const QString& key, bool available)
{
    return addCommandItem(pop, name, true, parent, iconKey, key, available);
}

QString chosenKey(const PopupMenu& pop, int index)
{
    return index == 0 ? QString() : pop.keyOfIndex(index);
}

void storeMenu(PopupMenu& pop, QObject* window, const QString& name,
               const std::function<void(PopupMenu&, int)>& fill)
{
    startMenu(pop, window);
    fill(pop, 0);
    pop.store(name);
}

void removeItems(PopupMenu& pop, const std::function<bool(const QString&)>& matches)
{
    // From the end: a removal takes only the item and those under it, which come after it.
    for (int i = pop.count(); i >= 1; --i) {
        // Keeps i within the menu after removals. With 5 items, removing item 3 and its child 4
        // leaves 3; the former item 5 is now 3 and was already examined, so the scan goes on at 2.
        if (i > pop.count())
            continue;
        const QString key = pop.keyOfIndex(i);
        if (matches(key))
            pop.removeItem(key);
    }
}

} // namespace menus
