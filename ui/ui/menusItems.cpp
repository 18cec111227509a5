/*
 * Fills a PopupMenu and reads its choice back by string key; startMenu must come before addItem,
 * since it clears the menu.
 */
#include "ui/ui/menusItems.h"

#include "platform/popupmenu/PopupMenu.h"
#include "ui/cVBALImageList.h"
#include "ui/menusIcons.h"

namespace menus {

void startMenu(PopupMenu& pop, QObject* window)
{
    pop.clear();
    pop.setOwnerWindow(window);
    // The lambda calls gIcons() each time it runs, so no image list is captured.
    pop.setIconSource([](int index) { return gIcons().ItemCopyOfIcon(index); });
}

int addItem(PopupMenu& pop, const QString& caption, int parent, const QString& iconKey,
            const QString& key, bool enabled)
{
    return pop.addItem(caption, QString(), 0, parent, iconIndex(iconKey), false, enabled, key);
}

QString chosenKey(const PopupMenu& pop, int index)
{
    return index == 0 ? QString() : pop.keyOfIndex(index);
}

} // namespace menus
