/*
 * Finds and chooses items by the key in their item data, and falls back on the text where no key
 * helps. A refill calls shown before it clears the combo and restore after it has filled it, so
 * the choice survives although the indexes may have changed.
 */
#include "core/ui/ComboItems.h"

#include <QComboBox>

namespace ComboItems {

void addItem(QComboBox* combo, const QString& text, const QString& key, const QIcon& icon)
{
    combo->addItem(icon, text, key);
}

QString key(const QComboBox* combo, int index)
{
    return index < 0 ? QString() : combo->itemData(index, KeyRole).toString();
}

QString currentKey(const QComboBox* combo)
{
    return key(combo, combo->currentIndex());
}

int indexOfKey(const QComboBox* combo, const QString& key)
{
    return combo->findData(key, KeyRole, Qt::MatchExactly);
}

bool selectKey(QComboBox* combo, const QString& key)
{
    const int index = indexOfKey(combo, key);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

QString text(const QComboBox* combo)
{
    return combo->currentText();
}

bool inList(const QComboBox* combo)
{
    return combo->findText(combo->currentText(), Qt::MatchFixedString) >= 0;
}

void setText(QComboBox* combo, const QString& text)
{
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    // An empty text clears the choice without a search, even when the combo has a blank item.
    const int index = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly);
    combo->setCurrentIndex(index);
}

Shown shown(const QComboBox* combo)
{
    Shown s;
    s.text = text(combo);
    const int index = combo->currentIndex();
    // Typing in an editable combo can leave the old index in place, so the index counts only while
    // its item's text is what shows.
    if (index >= 0 && combo->itemText(index) == s.text) {
        s.key = key(combo, index);
        s.chosen = true;
    }
    return s;
}

void restore(QComboBox* combo, const Shown& shown)
{
    if (shown.chosen && selectKey(combo, shown.key))
        return;
    setText(combo, shown.text);
}

} // namespace ComboItems
