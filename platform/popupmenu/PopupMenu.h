// A popup-menu object: one tree of items, each with a caption, help text, item data, parent,
// icon, check mark, enabled flag and key. Items are numbered 1 to count across all levels in
// the order they were added; removing one moves the later ones down. Whole trees can be kept
// under a name and brought back. The object raises Click when an item is chosen and
// InitPopupMenu before an item's submenu opens; PopupMenuView draws it.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

struct MenuCaption;

class PopupMenu : public QObject
{
    Q_OBJECT

public:
    explicit PopupMenu(QObject* parent = nullptr);

    int count() const { return int(m_items.size()); } // items of all levels

    // Adds an item under `parent` (0: the top level); returns its index.
    int addItem(const QString& caption, const QString& helpText = {}, int itemData = 0,
                int parent = 0, int icon = -1, bool checked = false, bool enabled = true,
                const QString& key = {});
    // The same for an item named by data (a record's name, a window's title, a file's name):
    // shown as it stands, never read as a separator, heading, access key or shortcut.
    int addLiteralItem(const QString& name, const QString& helpText = {}, int itemData = 0,
                       int parent = 0, int icon = -1, bool checked = false, bool enabled = true,
                       const QString& key = {});
    void removeItem(const QString& key); // with the items under it; nothing when no such key
    void clear(); // removes every item ("clear all", and "clear -1" before a menu is rebuilt)

    int indexOfKey(const QString& key) const; // 0 when no item has the key
    QString keyOfIndex(int index) const;      // indexes outside 1..count raise talvora::Error
    int parentOf(int index) const;            // 0 for a top-level item
    QList<int> children(int parent) const;    // the items under parent (0: the top level)

    QString caption(int index) const; // as added: the caption, or the name of a literal item
    void setCaption(int index, const QString& caption);
    bool isLiteral(int index) const;
    MenuCaption shownCaption(int index) const; // what the item shows, read as it was added
    QString helpText(int index) const;
    int itemData(int index) const;
    int iconIndex(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    bool isEnabled(int index) const;
    void setEnabled(int index, bool enabled);

    void store(const QString& name);   // keeps a copy of the whole tree under the name
    bool restore(const QString& name); // makes that copy current; false for an unknown name

    // The window the menu belongs to, and where item icons come from (an icon index → icon).
    void setOwnerWindow(QObject* window) { m_owner = window; }
    QObject* ownerWindow() const { return m_owner; }
    void setIconSource(std::function<QIcon(int)> source) { m_iconSource = std::move(source); }
    QIcon icon(int index) const;

    // For the drawing side: stable ids survive removals, indexes do not.
    int uidOf(int index) const;
    int indexOfUid(int uid) const; // 0 when the item is gone
    bool choose(int index);        // raises Click unless the item is disabled or gone
    void aboutToOpen(int index);   // raises InitPopupMenu

signals:
    void click(int itemNumber);
    void initPopupMenu(int parentItemNumber);

private:
    struct Item
    {
        int uid = 0;
        int parentUid = 0;
        QString caption;
        QString helpText;
        int itemData = 0;
        int icon = -1;
        bool checked = false;
        bool enabled = true;
        QString key;
        bool literal = false;
    };

    const Item& at(int index) const;
    Item& at(int index);

    QList<Item> m_items;
    QHash<QString, QList<Item>> m_stored;
    int m_nextUid = 1;
    QPointer<QObject> m_owner;
    std::function<QIcon(int)> m_iconSource;
};
