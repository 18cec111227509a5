#include "platform/popupmenu/ui/PopupMenuView.h"

#include "platform/popupmenu/MenuCaption.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace PopupMenuView {

namespace {

const char* const kUid = "popupMenuUid";

void setUpAction(PopupMenu& menu, int index, QAction* action, const MenuCaption& caption)
{
    QString text = caption.label;
    if (!caption.shortcut.isEmpty())
        text += QLatin1Char('\t') + caption.shortcut; // shown at the right, not a key binding
    action->setText(text);
    action->setIcon(menu.icon(index));
    action->setStatusTip(menu.helpText(index));
    action->setEnabled(menu.isEnabled(index));
    action->setCheckable(menu.isChecked(index));
    action->setChecked(menu.isChecked(index));
    action->setProperty(kUid, menu.uidOf(index));
}

// Chooses the item an action stands for, by its id: the index may have moved meanwhile.
void chooseAction(PopupMenu& menu, QAction* action)
{
    menu.choose(menu.indexOfUid(action->property(kUid).toInt()));
}

void addSubmenu(PopupMenu& menu, int index, QMenu* submenu, bool raiseClicks)
{
    const int uid = menu.uidOf(index);
    QPointer<PopupMenu> guard(&menu);
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [guard, uid, submenu, raiseClicks] {
        if (!guard)
            return;
        const int at = guard->indexOfUid(uid);
        if (at == 0)
            return;
        guard->aboutToOpen(at);
        const int now = guard->indexOfUid(uid);
        if (now != 0)
            fill(*guard, now, submenu, raiseClicks);
    });
    fill(menu, index, submenu, raiseClicks);
}

} // namespace

void fill(PopupMenu& menu, int parent, QMenu* into, bool raiseClicks)
{
    for (QMenu* old : into->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    into->clear();
    for (int index : menu.children(parent)) {
        const MenuCaption caption = MenuCaption::parse(menu.caption(index));
        if (caption.kind == MenuCaption::Separator) {
            into->addSeparator();
            continue;
        }
        if (caption.kind == MenuCaption::Heading) {
            into->addSection(caption.text);
            continue;
        }
        if (!menu.children(index).isEmpty()) {
            QMenu* submenu = into->addMenu(QString());
            setUpAction(menu, index, submenu->menuAction(), caption);
            addSubmenu(menu, index, submenu, raiseClicks);
            continue;
        }
        QAction* action = into->addAction(QString());
        setUpAction(menu, index, action, caption);
        if (raiseClicks) {
            QPointer<PopupMenu> guard(&menu);
            QObject::connect(action, &QAction::triggered, action, [guard, action] {
                if (guard)
                    chooseAction(*guard, action);
            });
        }
    }
}

int show(PopupMenu& menu, QWidget* owner, const QPoint& ownerPos)
{
    QMenu popup(owner);
    fill(menu, 0, &popup, false);
    // Submenus chosen from inside the popup come back through exec as well.
    const QPoint global = owner ? owner->mapToGlobal(ownerPos) : ownerPos;
    QAction* chosen = popup.exec(global);
    if (!chosen)
        return 0;
    const int index = menu.indexOfUid(chosen->property(kUid).toInt());
    return menu.choose(index) ? index : 0;
}

void fillMenuBar(PopupMenu& menu, QMenuBar* bar)
{
    bar->clear();
    for (int index : menu.children(0)) {
        const MenuCaption caption = MenuCaption::parse(menu.caption(index));
        if (caption.kind != MenuCaption::Item)
            continue;
        if (!menu.children(index).isEmpty()) {
            QMenu* submenu = bar->addMenu(QString());
            setUpAction(menu, index, submenu->menuAction(), caption);
            addSubmenu(menu, index, submenu, true);
        } else {
            QAction* action = bar->addAction(QString());
            setUpAction(menu, index, action, caption);
            QPointer<PopupMenu> guard(&menu);
            QObject::connect(action, &QAction::triggered, action, [guard, action] {
                if (guard)
                    chooseAction(*guard, action);
            });
        }
    }
}

} // namespace PopupMenuView
