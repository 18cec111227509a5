#include "lists/ui/cComboHelp.h"

#include "core/ui/ComboItems.h"

#include <QComboBox>

void cComboHelp::setCombo(QComboBox* combo)
{
    m_combo = combo;
}

bool cComboHelp::changed()
{
    if (!m_combo)
        return true;
    if (m_combo->currentIndex() < 0)
        return true;
    const QString key = ComboItems::currentKey(m_combo);
    const bool blank = ComboItems::text(m_combo).trimmed().isEmpty();
    const bool shown = m_combo->window()->isVisible();
    if (shown && !blank && !key.isEmpty() && !m_lastKey.isEmpty() && key == m_lastKey)
        return false;
    m_lastKey = blank ? QString() : key;
    return true;
}
