// Combo boxes whose items carry a key: the key sits under KeyRole of each item, so windows
// select and read items by key, and the fillers keep a selection across a refill.
#pragma once

#include <QIcon>
#include <QString>

class QComboBox;

namespace ComboItems {

constexpr int KeyRole = Qt::UserRole;

void addItem(QComboBox* combo, const QString& text, const QString& key, const QIcon& icon = {});
QString key(const QComboBox* combo, int index);
// The key of the chosen item; "" when none is chosen.
QString currentKey(const QComboBox* combo);
int indexOfKey(const QComboBox* combo, const QString& key); // -1 when no item has it
// Chooses the item with that key; false (and nothing changes) when no item has it.
bool selectKey(QComboBox* combo, const QString& key);

// The text the combo shows: what is typed in an editable combo, else the chosen item's text.
QString text(const QComboBox* combo);
// Whether the text the combo shows is the text of one of its items (case as typed aside).
bool inList(const QComboBox* combo);
// An editable combo shows the text as typed; any other chooses the item of that text, or
// shows nothing when no item has it.
void setText(QComboBox* combo, const QString& text);

// What a refill keeps: the text shown, and the key of the chosen item when that item is what
// the combo shows (typed text in an editable combo wins over a stale choice).
struct Shown
{
    QString text;
    QString key;
    bool chosen = false;
};
Shown shown(const QComboBox* combo);
// Chooses the remembered item again when it is still there, otherwise restores the text.
void restore(QComboBox* combo, const Shown& shown);

} // namespace ComboItems
