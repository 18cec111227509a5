/*
 * Builds Qt menus from a PopupMenu and turns the actions picked in them back into item choices. An
 * action made for an item carries its uid, which is looked up again when the action is used.
 * fillItems() and addSubmenu() call each other down the tree, and a submenu is filled again each
 * time it opens, after the handlers have run. A context menu makes its choice from the result of
 * exec(), a menu bar through the triggered signals. For a bar, MenuBarKeys also runs the handlers
 * before a shortcut key is matched.
 */
#include "platform/popupmenu/ui/PopupMenuView.h"

#include "platform/popupmenu/MenuCaption.h"
#include "platform/popupmenu/PopupMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>

namespace PopupMenuView {

namespace {

const char* const kUid = "popupMenuUid";
const char* const kKeys = "popupMenuKeys";

// A menu bar's items answer their shortcut keys anywhere in the bar's window; a context
// menu only shows them.
enum class Keys
{
    Shown,
    Bound
};

void setUpAction(PopupMenu& menu, int index, QAction* action, const MenuCaption& caption,
                 Keys keys = Keys::Shown)
{
    QString text = caption.label;
    if (!caption.shortcut.isEmpty())
        text += QLatin1Char('\t') + caption.shortcut; // shown at the right
    // The text after the tab is only a display; the key works in the window because it is also set
    // as the action's shortcut.
    if (keys == Keys::Bound && !caption.shortcut.isEmpty()) {
        action->setShortcut(QKeySequence::fromString(caption.shortcut, QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setText(text);
    action->setIcon(menu.icon(index));
    action->setStatusTip(menu.helpText(index));
    action->setToolTip(menu.helpText(index)); // a disabled item says why
    action->setEnabled(menu.isEnabled(index));
    // Only a checked item is checkable, and this has to come first because Qt ignores
    // setChecked(true) on an action that is not checkable.
    action->setCheckable(menu.isChecked(index));
    action->setChecked(menu.isChecked(index));
    action->setProperty(kUid, menu.uidOf(index));
}

// Chooses the item an action stands for, by its id: the index may have moved meanwhile.
void chooseAction(PopupMenu& menu, QAction* action)
{
    menu.choose(menu.indexOfUid(action->property(kUid).toInt()));
}

void fillItems(PopupMenu& menu, int parent, QMenu* into, bool raiseClicks, Keys keys);

void addSubmenu(PopupMenu& menu, int index, QMenu* submenu, bool raiseClicks, Keys keys)
{
    // The connection outlives this call, so it keeps the uid rather than the index, which may move
    // before the submenu opens.
    const int uid = menu.uidOf(index);
    QPointer<PopupMenu> guard(&menu);
    QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                     [guard, uid, submenu, raiseClicks, keys] {
                         if (!guard)
                             return;
                         const int at = guard->indexOfUid(uid);
                         if (at == 0)
                             return;
                         guard->aboutToOpen(at);
                         // The handler may have added or removed items, so the index is looked up
                         // again; if the item itself went, the submenu is not refilled.
                         const int now = guard->indexOfUid(uid);
                         if (now != 0)
                             fillItems(*guard, now, submenu, raiseClicks, keys);
                     });
    // Filled at once as well, so that the actions below and their bound keys exist before the menu
    // is first opened.
    fillItems(menu, index, submenu, raiseClicks, keys);
}

// Before a shortcut key reaches its action, the menus above the item are prepared as if they
// were opening (InitPopupMenu), so that the window's own enabling rules decide whether the key
// chooses the item, as they do for a click.
class MenuBarKeys : public QObject
{
public:
    // The bar is the parent and deletes this object with itself; the object name lets
    // fillMenuBar() find and replace it.
    MenuBarKeys(PopupMenu& menu, QMenuBar* bar) : QObject(bar), m_menu(&menu), m_bar(bar)
    {
        setObjectName(QLatin1String(kKeys));
        bar->installEventFilter(this); // follows the bar into the window it is put in
        watchWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar && event->type() == QEvent::ParentChange)
            watchWindow();
        else if (watched == m_window && event->type() == QEvent::ShortcutOverride && m_menu)
            prepare(*static_cast<QKeyEvent*>(event));
        // The filter only prepares the actions; the event goes on, and Qt matches the shortcut
        // afterwards.
        return false;
    }

private:
    void watchWindow()
    {
        // Leaves the previous window first, so that keys pressed there no longer prepare this
        // menu.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = m_bar->window();
        m_window->installEventFilter(this);
    }

    void prepare(const QKeyEvent& key)
    {
        // The keypad flag is dropped so that Ctrl+5 typed on the number pad equals the shortcut
        // "Ctrl+5".
        const QKeySequence pressed(
            QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        // Several actions may carry the same uid; the handlers still run only once for it per key
        // press.
        QSet<int> prepared;
        // The search is recursive, so actions inside nested submenus are found too.
        const auto actions = m_bar->findChildren<QAction*>();
        for (QAction* action : actions) {
            if (action->shortcut().isEmpty() || action->shortcut() != pressed)
                continue;
            const int uid = action->property(kUid).toInt();
            if (m_menu->indexOfUid(uid) == 0) {
                action->setEnabled(false); // the item is gone
                continue;
            }
            if (!prepared.contains(uid)) {
                prepared.insert(uid);
                QList<int> above; // uids, outermost first
                // Walks from the item up to the top level. For an item in Recent under File the
                // list becomes File, Recent, the order in which a user would open them. Uids are
                // kept because each handler may shift the indexes.
                for (int at = m_menu->parentOf(m_menu->indexOfUid(uid)); at != 0;
                     at = m_menu->parentOf(at))
                    above.prepend(m_menu->uidOf(at));
                for (int parentUid : std::as_const(above)) {
                    // A menu that an earlier handler removed is skipped.
                    if (const int at = m_menu->indexOfUid(parentUid))
                        m_menu->aboutToOpen(at);
                    // A handler may also delete the whole menu object.
                    if (!m_menu)
                        return;
                }
            }
            const int index = m_menu->indexOfUid(uid);
            // Handlers change the PopupMenu, not the Qt action, so the state is copied over here
            // before Qt decides whether the key may trigger it.
            action->setEnabled(index != 0 && m_menu->isEnabled(index));
        }
    }

    QPointer<PopupMenu> m_menu;
    QMenuBar* m_bar;
    QPointer<QWidget> m_window;
};

void fillItems(PopupMenu& menu, int parent, QMenu* into, bool raiseClicks, Keys keys)
{
    // QMenu::clear() leaves the submenu objects alive as children, so without this they would pile
    // up with each refill. Deletion waits for the event loop, since a refill can run while menus
    // are opening.
    for (QMenu* old : into->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    into->clear();
    into->setToolTipsVisible(true);
    for (int index : menu.children(parent)) {
        const MenuCaption caption = menu.shownCaption(index);
        if (caption.kind == MenuCaption::Separator) {
            into->addSeparator();
            continue;
        }
        if (caption.kind == MenuCaption::Heading) {
            into->addSection(caption.text);
            continue;
        }
        // An item with children becomes a submenu and is not connected to a choice; its own
        // shortcut text is shown but not bound.
        if (!menu.children(index).isEmpty()) {
            QMenu* submenu = into->addMenu(QString());
            setUpAction(menu, index, submenu->menuAction(), caption);
            addSubmenu(menu, index, submenu, raiseClicks, keys);
            continue;
        }
        QAction* action = into->addAction(QString());
        setUpAction(menu, index, action, caption, keys);
        if (raiseClicks) {
            QPointer<PopupMenu> guard(&menu);
            QObject::connect(action, &QAction::triggered, action, [guard, action] {
                if (guard)
                    chooseAction(*guard, action);
            });
        }
    }
}

} // namespace

void fill(PopupMenu& menu, int parent, QMenu* into, bool raiseClicks)
{
    fillItems(menu, parent, into, raiseClicks, Keys::Shown);
}

int show(PopupMenu& menu, QWidget* owner, const QPoint& ownerPos)
{
    QMenu popup(owner);
    // Clicks are not raised by the actions here, because the choice below would then raise them a
    // second time.
    fill(menu, 0, &popup, false);
    // Submenus chosen from inside the popup come back through exec as well.
    const QPoint global = owner ? owner->mapToGlobal(ownerPos) : ownerPos;
    QAction* chosen = popup.exec(global);
    if (!chosen)
        return 0;
    // Handlers may have changed the tree while the popup was open, so the uid gives the current
    // index; an item that is now gone or disabled counts as no choice.
    const int index = menu.indexOfUid(chosen->property(kUid).toInt());
    return menu.choose(index) ? index : 0;
}

void fillMenuBar(PopupMenu& menu, QMenuBar* bar)
{
    // Removes the filter of an earlier fill, so that one key press does not run the handlers
    // twice.
    delete bar->findChild<QObject*>(QLatin1String(kKeys), Qt::FindDirectChildrenOnly);
    new MenuBarKeys(menu, bar);
    bar->clear();
    for (int index : menu.children(0)) {
        const MenuCaption caption = menu.shownCaption(index);
        // Separators and headings are left out of the bar itself; they appear only inside its
        // menus.
        if (caption.kind != MenuCaption::Item)
            continue;
        if (!menu.children(index).isEmpty()) {
            QMenu* submenu = bar->addMenu(QString());
            setUpAction(menu, index, submenu->menuAction(), caption);
            addSubmenu(menu, index, submenu, true, Keys::Bound);
        } else {
            QAction* action = bar->addAction(QString());
            setUpAction(menu, index, action, caption, Keys::Bound);
            QPointer<PopupMenu> guard(&menu);
            QObject::connect(action, &QAction::triggered, action, [guard, action] {
                if (guard)
                    chooseAction(*guard, action);
            });
        }
    }
}

} // namespace PopupMenuView
