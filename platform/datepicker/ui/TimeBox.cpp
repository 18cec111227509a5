/*
 * Reads and shows a time of day in a masked text box, keeping the last accepted time apart from
 * the text. The display format is widened so that a letter's index in the pattern is also its
 * character's place in the text, and reading relies on that. A user edit refreshes the look,
 * stores the time if the text gives a new one, then raises the signals. A program's time rewrites
 * the text only where the two disagree, and leaving the box tidies a short but accepted text.
 */
#include "platform/datepicker/ui/TimeBox.h"

#include "platform/base/ShownText.h"
#include "platform/datepicker/ui/FieldText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QRegularExpression>

namespace {

// Every field at its full width: "h:mm AP" becomes "hh:mm AP".
QString fullWidth(const QString& pattern)
{
    QString out = pattern;
    out.replace(QRegularExpression(QStringLiteral("h+")), QStringLiteral("hh"));
    out.replace(QRegularExpression(QStringLiteral("H+")), QStringLiteral("HH"));
    out.replace(QRegularExpression(QStringLiteral("m+")), QStringLiteral("mm"));
    out.replace(QRegularExpression(QStringLiteral("s+")), QStringLiteral("ss"));
    // Capitals whatever the format asks: read() looks for 'A' and compares with "AM" and "PM".
    out.replace(QRegularExpression(QStringLiteral("AP|ap")), QStringLiteral("AP"));
    return out;
}

} // namespace

TimeBox::TimeBox(QWidget* parent) : QWidget(parent)
{
    m_edit = new FieldText(this);
    m_edit->setObjectName(QStringLiteral("timeText"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    // Must be valid before setDisplayFormat(), which writes it into the box.
    m_time = QTime(0, 0);
    setDisplayFormat(QStringLiteral("HH:mm"));
    connect(m_edit, &FieldText::edited, this, &TimeBox::typed);
    // Losing the focus may raise both signals; the second call finds the text already whole and
    // changes nothing.
    connect(m_edit, &QLineEdit::editingFinished, this, &TimeBox::left);
    connect(m_edit, &FieldText::left, this, &TimeBox::left);
}

void TimeBox::setDisplayFormat(const QString& pattern)
{
    m_format = pattern;
    m_pattern = fullWidth(pattern);
    // The pattern goes first, since its mask decides how the text set next is laid out.
    m_edit->setPattern(m_pattern, true);
    m_edit->setText(m_time.toString(m_pattern));
    const QFontMetrics metrics(m_edit->font());
    m_edit->setMinimumWidth(metrics.horizontalAdvance(QTime(20, 58, 58).toString(m_pattern)) +
                            metrics.averageCharWidth() * 2);
    showLook();
}

QString TimeBox::form() const
{
    return QString(m_format).replace(QRegularExpression(QStringLiteral("AP|ap")),
                                     QStringLiteral("AM/PM"));
}

void TimeBox::setTime(const QTime& time)
{
    if (!time.isValid())
        return;
    // A text that already reads as the time stays as it is: the user may be typing it.
    if (m_edit->typingLost() || read() != time) {
        m_edit->setText(time.toString(m_pattern));
        m_edit->forgetLostTyping();
    }
    m_time = time;
    showLook();
}

QString TimeBox::text() const
{
    return m_edit->text();
}

QLineEdit* TimeBox::lineEdit() const
{
    return m_edit;
}

QString TimeBox::lostPaste() const
{
    return m_edit->lostPaste();
}

// The fields of the text as shown, where each field's place is its letters' in the pattern; an
// hour or minute may be typed short ("5 :30 PM"). Invalid when the fields make no time of day.
QTime TimeBox::read() const
{
    // The displayed text keeps the mask's blanks, so the fields stay at their pattern places;
    // text() would drop them and shift what follows.
    const QString shown = m_edit->displayText();
    // A pattern without seconds reads as second 0, while one without an hour or minute leaves -1
    // and so gives an invalid time.
    int hour = -1, minute = -1, second = 0;
    QString half;
    bool twelveHours = false;
    for (qsizetype i = 0; i < m_pattern.size();) {
        const QChar letter = m_pattern.at(i);
        if (!FieldText::isField(letter)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (FieldText::isFieldAt(m_pattern, end))
            ++end;
        const QString field = shown.mid(i, end - i).trimmed();
        i = end;
        if (letter == u'A') {
            half = field;
            twelveHours = true;
            continue;
        }
        bool number = !field.isEmpty();
        for (const QChar c : field)
            number = number && c.isDigit() && c.unicode() < 0x80;
        if (!number)
            return {};
        (letter == u'm' ? minute : letter == u's' ? second : hour) = field.toInt();
    }
    if (twelveHours) {
        if (hour < 1 || hour > 12 || (half != u"AM" && half != u"PM"))
            return {};
        // 12 AM becomes 0 and 12 PM becomes 12; "5 :30 PM" gives 5 % 12 + 12 = 17, so 17:30.
        hour = hour % 12 + (half == u"PM" ? 12 : 0);
    }
    // QTime does the remaining range check: hour 24 or minute 60 comes out invalid.
    return QTime(hour, minute, second);
}

TimeBox::Refusal TimeBox::refusal() const
{
    // Tested before the text is read, because a text with a key left out may still read as a valid
    // time.
    if (m_edit->typingLost())
        return Refusal::TypingLost;
    return read().isValid() ? Refusal::Taken : Refusal::NotATime;
}

void TimeBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        showLook();
}

void TimeBox::typed()
{
    showLook();
    const QTime time = refusal() == Refusal::Taken ? read() : QTime();
    if (time.isValid() && time != m_time) {
        // Stored before the signal, so a slot calling time() gets the new value.
        m_time = time;
        emit timeTyped(time);
    }
    emit textEdited();
}

void TimeBox::left()
{
    // A time typed short is shown in the box's own form once the user leaves.
    if (refusal() != Refusal::Taken)
        return;
    const QString whole = m_time.toString(m_pattern);
    if (m_edit->text() != whole)
        m_edit->setText(whole);
}

void TimeBox::showLook()
{
    // A disabled box shows no refusal, which is why changeEvent() refreshes the look.
    const Refusal why = isEnabled() ? refusal() : Refusal::Taken;
    // The plain colour comes from this widget's palette, as the text box's own may already be red.
    m_edit->showRefusal(
        palette().color(QPalette::Text),
        why == Refusal::NotATime
            ? tr("\"%1\" is not a time of day: type it as %2.").arg(m_edit->text(), form())
        : why == Refusal::TypingLost && !lostPaste().isEmpty()
            ? tr("\"%1\" was pasted, which is no time of day as %2.")
                  .arg(ShownText::oneLine(lostPaste(), ShownText::kQuoteCharacters), form())
        : why == Refusal::TypingLost
            ? tr("\"%1\" is not all that was typed: type the time again as %2.")
                  .arg(m_edit->text(), form())
            : QString());
}
