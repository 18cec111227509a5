#include "platform/datepicker/ui/FieldText.h"

#include "platform/datepicker/ui/PasteMenu.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>

namespace {

bool isLetterField(QChar c)
{
    return c == u'A' || c == u'P' || c == u'a' || c == u'p';
}

// A digit for each place of a numeric field, a capital letter for each of an AM/PM field; the
// separators as they are, escaped where the mask reads them.
QString maskOf(const QString& pattern)
{
    static const QString special = QStringLiteral("90AaNnXxDdHhBb#><!\\[]{}");
    QString mask;
    bool inLetters = false;
    for (const QChar c : pattern) {
        if (isLetterField(c) != inLetters)
            mask += inLetters ? QLatin1Char('!') : QLatin1Char('>');
        inLetters = isLetterField(c);
        if (inLetters)
            mask += QLatin1Char('A');
        else if (FieldText::isField(c))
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

bool FieldText::isField(QChar c)
{
    return QStringLiteral("dMyhHms").contains(c) || isLetterField(c);
}

bool FieldText::isFieldAt(const QString& pattern, qsizetype place)
{
    return place >= 0 && place < pattern.size() && isField(pattern.at(place));
}

FieldText::FieldText(QWidget* parent) : QLineEdit(parent)
{
    // A key typed is told of once, after it lands; other edits (cutting, undoing) as they come.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_keying)
            emit edited();
    });
}

void FieldText::setPattern(const QString& pattern, bool byField)
{
    m_pattern = pattern;
    m_byField = byField;
    setInputMask(maskOf(pattern));
    forgetLostTyping();
}

void FieldText::forgetLostTyping()
{
    m_lost = false;
    m_pasted.clear();
    m_runEnd = -1;
}

bool FieldText::isSeparatorAt(qsizetype place) const
{
    return place >= 0 && place < m_pattern.size() && !isField(m_pattern.at(place));
}

qsizetype FieldText::separatorFrom(qsizetype place, QChar c) const
{
    for (qsizetype i = place; i < m_pattern.size(); ++i) {
        if (isSeparatorAt(i) && m_pattern.at(i) == c)
            return i;
    }
    return -1;
}

QChar FieldText::ownSeparator(QChar key, qsizetype place) const
{
    if (!QStringLiteral("/-.").contains(key) || m_pattern.contains(key))
        return key;
    if (isSeparatorAt(place - 1))
        return m_pattern.at(place - 1);
    for (qsizetype i = place; i < m_pattern.size(); ++i) {
        if (isSeparatorAt(i))
            return m_pattern.at(i);
    }
    return key;
}

void FieldText::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    if (!isTyping(*event)) {
        // Deleting or cutting edits what the box shows: a key lost before is given up. A key
        // that moves or edits nothing (Shift on its own, before a capital) leaves the run as it is.
        const QString before = displayText();
        const int from = cursorPosition();
        QLineEdit::keyPressEvent(event);
        if (displayText() != before)
            m_lost = false;
        if (displayText() != before || cursorPosition() != from)
            m_runEnd = -1;
        return;
    }
    event->accept();
    type(event->text().at(0));
    emit edited();
}

bool FieldText::type(QChar key)
{
    const QScopedValueRollback<bool> keying(m_keying, true);
    if (hasSelectedText() || cursorPosition() != m_runEnd) {
        m_lost = false;
        if (!m_pasting)
            m_pasted.clear();
        if (!hasSelectedText() && m_byField && key.isLetterOrNumber())
            selectFieldAt(cursorPosition());
        else if (!hasSelectedText() && !m_byField && cursorPosition() == 0)
            selectAll();
    }
    // Typed over: the selection goes first, so that a key with no place is known as lost.
    if (hasSelectedText())
        del();
    const int at = cursorPosition();
    key = ownSeparator(key, at);
    // The separator just stepped over, typed as well ("04/" after "04"), is taken as it.
    const bool steppedOver = isSeparatorAt(at - 1) && m_pattern.at(at - 1) == key;
    if (!isSeparatorAt(at) && !steppedOver) {
        // A separator inside a field ends it: what followed in the field goes.
        if (const qsizetype next = separatorFrom(at, key); next > at) {
            setSelection(at, int(next - at));
            del();
        }
    }
    const QString before = displayText();
    insert(QString(key));
    m_runEnd = cursorPosition();
    if (displayText() == before && cursorPosition() == at && !steppedOver) {
        m_lost = true;
        return false;
    }
    return true;
}

void FieldText::selectFieldAt(qsizetype place)
{
    qsizetype start = isFieldAt(m_pattern, place) ? place : place - 1;
    if (!isFieldAt(m_pattern, start))
        return;
    while (isFieldAt(m_pattern, start - 1))
        --start;
    qsizetype end = start;
    while (isFieldAt(m_pattern, end))
        ++end;
    setSelection(int(start), int(end - start));
}

void FieldText::showRefusal(const QColor& plain, const QString& why)
{
    QPalette look = palette();
    look.setColor(QPalette::Text, why.isEmpty() ? plain : QColor(Qt::red));
    setPalette(look);
    setToolTip(why);
}

void FieldText::pasteText(const QString& text)
{
    const QString typed = text.trimmed();
    if (isReadOnly() || typed.isEmpty())
        return;
    // Longer than any text the box shows, it is no date or time: refused as it lands, none of it
    // typed, and the box shows what it showed.
    if (typed.size() > m_pattern.size()) {
        m_lost = true;
        m_pasted = typed;
        m_runEnd = -1;
        emit edited();
        return;
    }
    {
        const QScopedValueRollback<bool> pasting(m_pasting, true);
        m_pasted = typed;
        selectAll();
        for (const QChar key : typed) {
            if (!type(key))
                break;
        }
    }
    emit edited();
}

void FieldText::pasteFrom(QClipboard::Mode mode)
{
    pasteText(QGuiApplication::clipboard()->text(mode));
}

void FieldText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PasteMenu::takeOver(*menu, *this, [this] { pasteFrom(QClipboard::Clipboard); });
    menu->popup(event->globalPos());
}

void FieldText::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        pasteFrom(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FieldText::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText() || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    pasteText(event->mimeData()->text());
    event->acceptProposedAction();
}

void FieldText::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit left();
}
