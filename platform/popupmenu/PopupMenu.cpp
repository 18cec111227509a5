/*
 * Keeps a menu tree as a flat list in which an item names its parent by uid, while callers address
 * items by position from 1. Positions shift when items are removed, so lasting links use uids and
 * are turned back into positions when needed. Nothing is drawn here: choose() and aboutToOpen()
 * only emit signals for the handlers.
 */
#include "platform/popupmenu/PopupMenu.h"

#include "platform/base/Error.h"
#include "platform/popupmenu/MenuCaption.h"

#include <QSet>

PopupMenu::PopupMenu(QObject* parent) : QObject(parent) {}

const PopupMenu::Item& PopupMenu::at(int index) const
{
    if (index < 1 || index > m_items.size())
        throw talvora::Error(QStringLiteral("Invalid menu item index %1").arg(index));
    return m_items.at(index - 1);
}

PopupMenu::Item& PopupMenu::at(int index)
{
    std::as_const(*this).at(index); // raises for a bad index
    return m_items[index - 1];      // detaches from any stored copy
}

int PopupMenu::addItem(const QString& caption, const QString& helpText, int itemData, int parent,
                       int icon, bool checked, bool enabled, const QString& key)
{
    Item item;
    item.uid = m_nextUid++;
    // The parent's uid is recorded because its index may move later. A bad parent raises here,
    // before the append, so the list stays as it was.
    item.parentUid = parent == 0 ? 0 : at(parent).uid;
    item.caption = caption;
    item.helpText = helpText;
    item.itemData = itemData;
    item.icon = icon;
    item.checked = checked;
    item.enabled = enabled;
    item.key = key;
    m_items.append(item);
    return int(m_items.size());
}

int PopupMenu::addLiteralItem(const QString& name, const QString& helpText, int itemData,
                              int parent, int icon, bool checked, bool enabled, const QString& key)
{
    const int index = addItem(name, helpText, itemData, parent, icon, checked, enabled, key);
    m_items[index - 1].literal = true;
    return index;
}

void PopupMenu::removeItem(const QString& key)
{
    // Keys are not checked for duplicates when items are added; the first match is the one
    // removed.
    const int index = indexOfKey(key);
    if (index == 0)
        return;
    // With uid 2 under 1 and uid 3 under 2, removing 1 collects 2 and then 3.
    QSet<int> gone{m_items.at(index - 1).uid};
    // Children were added after their parent, so one pass in order finds every descendant.
    for (const Item& item : std::as_const(m_items)) {
        if (gone.contains(item.parentUid))
            gone.insert(item.uid);
    }
    m_items.removeIf([&gone](const Item& item) { return gone.contains(item.uid); });
}

void PopupMenu::clear()
{
    // Stored trees and m_nextUid are left alone, so an action made for a removed item cannot match
    // one added later.
    m_items.clear();
}

int PopupMenu::indexOfKey(const QString& key) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).key == key)
            return i + 1;
    }
    return 0;
}

QString PopupMenu::keyOfIndex(int index) const
{
    return at(index).key;
}

int PopupMenu::parentOf(int index) const
{
    const int parentUid = at(index).parentUid;
    return parentUid == 0 ? 0 : indexOfUid(parentUid);
}

QList<int> PopupMenu::children(int parent) const
{
    const int parentUid = parent == 0 ? 0 : at(parent).uid;
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).parentUid == parentUid)
            out.append(i + 1);
    }
    return out;
}

QString PopupMenu::caption(int index) const
{
    return at(index).caption;
}

void PopupMenu::setCaption(int index, const QString& caption)
{
    Item& item = at(index);
    item.caption = caption;
    // The new caption is read with the menu syntax, even if the item was added as a literal name.
    item.literal = false;
}

bool PopupMenu::isLiteral(int index) const
{
    return at(index).literal;
}

MenuCaption PopupMenu::shownCaption(int index) const
{
    const Item& item = at(index);
    return item.literal ? MenuCaption::literal(item.caption) : MenuCaption::parse(item.caption);
}

QString PopupMenu::helpText(int index) const
{
    return at(index).helpText;
}

int PopupMenu::itemData(int index) const
{
    return at(index).itemData;
}

int PopupMenu::iconIndex(int index) const
{
    return at(index).icon;
}

bool PopupMenu::isChecked(int index) const
{
    return at(index).checked;
}

void PopupMenu::setChecked(int index, bool checked)
{
    at(index).checked = checked;
}

bool PopupMenu::isEnabled(int index) const
{
    return at(index).enabled;
}

void PopupMenu::setEnabled(int index, bool enabled)
{
    at(index).enabled = enabled;
}

void PopupMenu::store(const QString& name)
{
    m_stored.insert(name, m_items);
}

bool PopupMenu::restore(const QString& name)
{
    auto it = m_stored.constFind(name);
    if (it == m_stored.constEnd())
        return false;
    // The items return with the uids they had when stored, so actions built from that tree find
    // them again. m_nextUid is not wound back, which keeps later items distinct from restored
    // ones.
    m_items = it.value();
    return true;
}

QIcon PopupMenu::icon(int index) const
{
    const int icon = at(index).icon;
    // A negative icon index, the default for new items, or a missing icon source gives an empty
    // icon.
    return icon >= 0 && m_iconSource ? m_iconSource(icon) : QIcon();
}

int PopupMenu::uidOf(int index) const
{
    return at(index).uid;
}

int PopupMenu::indexOfUid(int uid) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).uid == uid)
            return i + 1;
    }
    return 0;
}

bool PopupMenu::choose(int index)
{
    // Unlike the accessors, this refuses a bad index without raising, so the 0 that indexOfUid()
    // returns for a removed item can be passed straight in.
    if (index < 1 || index > m_items.size() || !m_items.at(index - 1).enabled)
        return false;
    emit click(index);
    return true;
}

void PopupMenu::aboutToOpen(int index)
{
    emit initPopupMenu(index);
}
