// Opening the program's windows as a user does, through the member browser's menu bar: for
// tests that have the program's windows registered (ProgramWindows).
#pragma once

#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/ui/MainListFrame.h"
#include "menus/ui/menusDispatch.h"
#include "platform/popupmenu/PopupMenu.h"

#include <stdexcept>
#include <string>

namespace ProgramMenus {

// The last open list window of the kind; raises when there is none.
inline MainListFrame& listOf(const WindowKindBase& kind)
{
    const QList<QWidget*> open = WindowFactory::loadedOfKind(kind);
    auto* frame = open.isEmpty() ? nullptr : dynamic_cast<MainListFrame*>(open.last());
    if (!frame)
        throw std::runtime_error("no window of kind " + kind.name().toStdString());
    return *frame;
}

// The member browser of Main Dojo, opened as Windows > Student Browser opens it unless one is.
inline MainListFrame& browser()
{
    if (WindowFactory::loadedOfKind(MemberListKind).isEmpty()) {
        PopupMenu bar;
        menus::doWindowMenu(bar, QStringLiteral("browse"), nullptr, QString(),
                            QStringLiteral("HQ.loc"));
    }
    return listOf(MemberListKind);
}

// Chooses the item of a window's menu bar as the user does; raises when it is not there or
// not enabled.
inline void choose(MainListFrame& window, const char* key)
{
    PopupMenu& bar = window.menubar();
    const int index = bar.indexOfKey(QLatin1String(key));
    if (index == 0 || !bar.choose(index))
        throw std::runtime_error(std::string("no enabled menu item ") + key);
}

} // namespace ProgramMenus
