#include "platform/datepicker/ui/DateText.h"

#include <QKeyEvent>

namespace {

bool isField(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y';
}

// A digit for each field letter; the separators as they are, escaped where the mask reads them.
QString maskOf(const QString& pattern)
{
    static const QString special = QStringLiteral("90AaNnXxDdHhBb#><!\\[]{}");
    QString mask;
    for (const QChar c : pattern) {
        if (isField(c))
            mask += QLatin1Char('9');
        else if (special.contains(c))
            mask += QLatin1Char('\\') + c;
        else
            mask += c;
    }
    return mask;
}

bool isTyping(const QKeyEvent& event)
{
    const QString typed = event.text();
    return typed.size() == 1 && typed.at(0).isPrint() &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

DateText::DateText(QWidget* parent) : QLineEdit(parent) {}

void DateText::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    setInputMask(maskOf(pattern));
    forgetLostTyping();
}

void DateText::forgetLostTyping()
{
    m_lost = false;
    m_runEnd = -1;
}

bool DateText::isSeparatorAt(qsizetype place) const
{
    return place >= 0 && place < m_pattern.size() && !isField(m_pattern.at(place));
}

qsizetype DateText::separatorFrom(qsizetype place, QChar c) const
{
    for (qsizetype i = place; i < m_pattern.size(); ++i) {
        if (isSeparatorAt(i) && m_pattern.at(i) == c)
            return i;
    }
    return -1;
}

void DateText::keyPressEvent(QKeyEvent* event)
{
    if (!isTyping(*event)) {
        // Deleting, cutting or pasting edits what the box shows: a key lost before is given up.
        const QString before = displayText();
        QLineEdit::keyPressEvent(event);
        if (displayText() != before)
            m_lost = false;
        m_runEnd = -1;
        return;
    }
    const QChar key = event->text().at(0);
    if (hasSelectedText() || cursorPosition() != m_runEnd) {
        m_lost = false;
        if (!hasSelectedText() && cursorPosition() == 0)
            selectAll();
    }
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    // The separator just stepped over, typed as well ("04/" after "04"), is taken as it.
    const bool steppedOver = isSeparatorAt(at - 1) && m_pattern.at(at - 1) == key;
    if (!hasSelectedText() && !isSeparatorAt(at) && !steppedOver) {
        // A separator inside a field ends it: what followed in the field goes.
        if (const qsizetype next = separatorFrom(at, key); next > at) {
            setSelection(at, int(next - at));
            del();
        }
    }
    const QString before = displayText();
    QLineEdit::keyPressEvent(event);
    m_runEnd = cursorPosition();
    if (displayText() == before && cursorPosition() == at && !steppedOver && !hasSelectedText()) {
        m_lost = true;
        emit keyLost();
    }
}

void DateText::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit left();
}
