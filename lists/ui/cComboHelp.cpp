/*
 * Watches one combo box and its line edit through an event filter, and turns key presses and focus
 * changes into the two signals. Apart from that, changed() compares the current item's key with
 * the one kept from the last counted choice. The filter sees events only after setCombo, and
 * changed() must be asked once per selection event, since a true answer may store the new key.
 */
#include "lists/ui/cComboHelp.h"

#include "core/ui/ComboItems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

cComboHelp::cComboHelp(QObject* parent) : QObject(parent) {}

void cComboHelp::setCombo(QComboBox* combo)
{
    if (m_combo) {
        m_combo->removeEventFilter(this);
        if (m_combo->lineEdit())
            m_combo->lineEdit()->removeEventFilter(this);
    }
    m_combo = combo;
    if (!combo)
        return;
    combo->installEventFilter(this);
    // The line edit is taken as it is now, so an editable combo must be made editable before it is
    // handed over.
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
}

bool cComboHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_combo && m_combo->isEditable()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool popupShown = m_combo->view() && m_combo->view()->isVisible();
        // With the list open, Enter belongs to the list and picks its item.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !popupShown) {
            if (!m_combo->currentText().trimmed().isEmpty() && !ComboItems::inList(m_combo)) {
                // The question it asks takes the focus from the combo: that is no leaving.
                const QScopedValueRollback entering(m_entering, true);
                emit enteredUnlisted();
                return true;
            }
        }
    }
    if (event->type() == QEvent::FocusOut && m_combo && !m_entering) {
        // The combo's own list taking the focus is no leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already moved the focus when FocusOut arrives, so a step between the combo and
        // its line edit is recognised here and not reported.
        QWidget* next = QApplication::focusWidget();
        const bool inside = next && (next == m_combo || m_combo->isAncestorOf(next));
        if (reason != Qt::PopupFocusReason && !inside)
            emit lostFocus();
    }
    return QObject::eventFilter(watched, event);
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
    // In a shown window, key 5 chosen twice gives true, then false. If an item with blank text
    // comes between, the stored key is emptied and 5 counts again.
    if (shown && !blank && !key.isEmpty() && !m_lastKey.isEmpty() && key == m_lastKey)
        return false;
    m_lastKey = blank ? QString() : key;
    return true;
}
