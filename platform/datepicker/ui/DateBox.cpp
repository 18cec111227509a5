/*
 * Lets a day be typed as numbers or picked from a popup calendar, and keeps the last accepted day
 * apart from the text. Each edit runs showLook(), which colours and explains the text, then
 * takeText(), which moves m_date only when refusal() returns Taken. readFields() does the reading
 * by position, so the text must line up with m_pattern, which numericPattern() prepares. Text is
 * rewritten in full form when the user leaves the box or when setDate() brings a day the text does
 * not already show.
 */
#include "platform/datepicker/ui/DateBox.h"

#include "platform/base/Clock.h"
#include "platform/base/ShownText.h"
#include "platform/datepicker/ui/DayCalendar.h"
#include "platform/datepicker/ui/FieldText.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Every field in numbers at its full width: "d/M/yy" and "d MMM yyyy" become "dd/MM/yyyy" and
// "dd MM yyyy".
QString numericPattern(const QString& pattern)
{
    QString out = pattern;
    out.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("dd"));
    out.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MM"));
    out.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    // Quotes take a place in the pattern but none in the text that toString() writes, and would
    // shift the fields after them.
    out.remove(QLatin1Char('\''));
    return out;
}

// The numbers of the fields in the text as shown, where each field's place is its letters' in the
// pattern. A day or month may be typed short ("4 /3 /2015" is the 4th of March); a year is typed
// in full, so that a year half typed is never taken. Blanks inside a field or a field left empty
// make no day.
struct Read
{
    // Set when all the fields are empty, whatever separators stand between them; tells an empty
    // text from a wrong one, as day is invalid in both.
    bool blank = false;
    QDate day; // invalid when the fields make no day
};

Read readFields(const QString& shown, const QString& pattern)
{
    int day = -1, month = -1, year = -1;
    bool anyDigit = false;
    bool whole = true;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern.at(i);
        if (letter != u'd' && letter != u'M' && letter != u'y') {
            ++i;
            continue;
        }
        qsizetype end = i;
        // Finds the run of one letter: in "dd/MM/yyyy" the fields are at 0 to 1, 3 to 4 and 6 to
        // 9. A text shorter than the pattern simply gives empty fields at its end.
        while (end < pattern.size() && pattern.at(end) == letter)
            ++end;
        const QString field = shown.mid(i, end - i).trimmed();
        anyDigit = anyDigit || !field.isEmpty();
        bool number = !field.isEmpty();
        // isDigit() also accepts the digits of other scripts; the second test leaves only 0 to 9.
        for (const QChar c : field)
            number = number && c.isDigit() && c.unicode() < 0x80;
        // Only the year must fill its run: "201" in "yyyy" has 3 characters of 4 and fails, so
        // typing 2015 does not pass through the year 201.
        whole = whole && number && (letter != u'y' || field.size() == end - i);
        (letter == u'd' ? day : letter == u'M' ? month : year) = number ? field.toInt() : -1;
        i = end;
    }
    // Comes before the test of whole, because empty fields also fail that one. Any character in a
    // field counts here, so letters make a wrong text and not a blank one.
    if (!anyDigit)
        return {true, {}};
    if (!whole)
        return {};
    // The fields of "31/02/1985" are sound numbers, but QDate makes them invalid, so the text is
    // reported as no day.
    return {false, QDate(year, month, day)};
}

} // namespace

DateBox::DateBox(QWidget* parent) : QWidget(parent)
{
    m_edit = new FieldText(this);
    m_edit->setObjectName(QStringLiteral("dateText"));
    m_drop = new QToolButton(this);
    m_drop->setObjectName(QStringLiteral("calendar"));
    m_drop->setArrowType(Qt::DownArrow);
    m_drop->setToolTip(tr("Pick the day from a calendar"));
    m_drop->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_drop);
    setFocusProxy(m_edit);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_date = Clock::today();
    m_edit->setText(m_date.toString(m_pattern));

    // Connected last, so that filling the box above does not run these slots. left() has two
    // signals leading to it; a second run changes nothing, as it compares the text first.
    connect(m_edit, &FieldText::edited, this, &DateBox::typed);
    connect(m_edit, &QLineEdit::editingFinished, this, &DateBox::left);
    connect(m_edit, &FieldText::left, this, &DateBox::left);
    connect(m_drop, &QToolButton::clicked, this, &DateBox::popUp);
}

void DateBox::setDisplayFormat(const QString& pattern)
{
    m_pattern = numericPattern(pattern);
    // Copied first, so that the text set below is for the day held on entry, whatever setPattern()
    // sets off. A refused text is replaced by that day.
    const QDate shown = m_date;
    m_edit->setPattern(m_pattern);
    m_edit->setText(shown.toString(m_pattern));
    const QFontMetrics metrics(m_edit->font());
    // The sample day has two digits in both day and month, so it fills each field; two average
    // characters are added as room.
    m_edit->setMinimumWidth(metrics.horizontalAdvance(QDate(2000, 12, 28).toString(m_pattern)) +
                            metrics.averageCharWidth() * 2);
    showLook();
}

void DateBox::setDate(const QDate& date)
{
    if (!date.isValid() && !m_blankAllowed)
        return;
    // A text that already reads as the day stays as it is: the user may be typing it.
    const Read read = readFields(m_edit->displayText(), m_pattern);
    // With 4 March 2015 given, "4 /3 /2015" is left alone. Lost typing forces a rewrite even if
    // what remains reads as the right day.
    if (m_edit->typingLost() || read.blank != !date.isValid() || read.day != date) {
        m_edit->setText(date.isValid() ? date.toString(m_pattern) : QString());
        m_edit->forgetLostTyping();
    }
    // Runs before the early return because the text may have changed though the day did not, as
    // when a wrong text gives way to the day already held.
    showLook();
    if (date == m_date)
        return;
    m_date = date;
    emit dateChanged(date);
}

QLineEdit* DateBox::lineEdit() const
{
    return m_edit;
}

QString DateBox::text() const
{
    return m_edit->text();
}

void DateBox::setText(const QString& text)
{
    m_edit->setText(text);
    // The new text replaces the whole content, so a note of lost typing no longer applies to it.
    m_edit->forgetLostTyping();
    showLook();
    takeText();
}

QString DateBox::lostPaste() const
{
    return m_edit->lostPaste();
}

QString DateBox::order() const
{
    // Works on a copy, as replace() changes the string in place. It relies on numericPattern()
    // having made each field exactly "dd", "MM" or "yyyy".
    return QString(m_pattern)
        .replace(QStringLiteral("dd"), tr("day"))
        .replace(QStringLiteral("MM"), tr("month"))
        .replace(QStringLiteral("yyyy"), tr("year"));
}

bool DateBox::holdsADate() const
{
    const QDate day = readFields(m_edit->displayText(), m_pattern).day;
    // The box's own minimum and maximum are left out: a day before the minimum holds a date though
    // refusal() rejects it. An allowed blank is the reverse, taken but no date.
    return !m_edit->typingLost() && day.isValid() && day >= firstKept() && day <= lastKept();
}

bool DateBox::isBlank() const
{
    return readFields(m_edit->displayText(), m_pattern).blank;
}

void DateBox::setBlankAllowed(bool allowed)
{
    m_blankAllowed = allowed;
    showLook();
}

void DateBox::setMinimumDate(const QDate& first)
{
    m_minimum = first;
    showLook();
    // A moved limit can make a refused text acceptable: "01/02/2015" under a minimum of 1 March is
    // taken, and dateChanged raised, once the minimum becomes 1 January 2015.
    takeText();
}

void DateBox::setMaximumDate(const QDate& last)
{
    m_maximum = last;
    showLook();
    takeText();
}

DateBox::Refusal DateBox::refusal() const
{
    // Asked first, because what is left of the text may read as a good day that the user did not
    // mean.
    if (m_edit->typingLost())
        return Refusal::TypingLost;
    const Read read = readFields(m_edit->displayText(), m_pattern);
    if (m_blankAllowed && read.blank)
        return Refusal::Taken;
    const QDate day = read.day;
    if (!day.isValid())
        return Refusal::NotADay;
    if (day < firstKept() || day > lastKept())
        return Refusal::YearNotKept;
    if (m_minimum.isValid() && day < m_minimum)
        return Refusal::BeforeMinimum;
    // An unset maximum is an invalid QDate, which sorts below each valid day; without the
    // isValid() test no day would pass.
    if (m_maximum.isValid() && day > m_maximum)
        return Refusal::AfterMaximum;
    return Refusal::Taken;
}

void DateBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        showLook();
}

void DateBox::typed()
{
    showLook();
    takeText();
    // Raised after takeText(), so a listener finds date() up to date; dateChanged, if any, comes
    // before it.
    emit textEdited();
}

void DateBox::takeText()
{
    if (refusal() != Refusal::Taken)
        return;
    // An allowed blank also gets this far, and its invalid day becomes m_date.
    const QDate day = readFields(m_edit->displayText(), m_pattern).day;
    if (day != m_date) {
        m_date = day;
        emit dateChanged(day);
    }
}

void DateBox::left()
{
    // A day typed short or in digits alone is shown in the box's own form once the user leaves.
    if (refusal() != Refusal::Taken || isBlank())
        return;
    // takeText() has already made m_date the day the text reads, so only the form changes: "4 /3
    // /2015" becomes "04/03/2015".
    const QString whole = m_date.toString(m_pattern);
    if (m_edit->text() != whole)
        m_edit->setText(whole);
}

void DateBox::showLook()
{
    // A disabled box shows no complaint; changeEvent() calls again when it is enabled, and the
    // refusal returns.
    const Refusal why = isEnabled() ? refusal() : Refusal::Taken;
    m_edit->showRefusal(
        palette().color(QPalette::Text),
        why == Refusal::NotADay         ? tr("\"%1\" is not a date.").arg(m_edit->text())
        : why == Refusal::BeforeMinimum ? tr("\"%1\" is before %2, the first day this box takes.")
                                              .arg(m_edit->text(), m_minimum.toString(m_pattern))
        : why == Refusal::AfterMaximum ? tr("\"%1\" is after %2, the last day this box takes.")
                                             .arg(m_edit->text(), m_maximum.toString(m_pattern))
        : why == Refusal::YearNotKept
            ? tr("\"%1\" has a year that cannot be kept: type it in full, from "
                 "100 to 9999.")
                  .arg(m_edit->text())
        : why == Refusal::TypingLost && !lostPaste().isEmpty()
            ? tr("\"%1\" was pasted, which is no date in this box's order, %2: paste or type "
                 "the date in that order.")
                  .arg(ShownText::oneLine(lostPaste(), ShownText::kQuoteCharacters), order())
        : why == Refusal::TypingLost
            ? tr("\"%1\" is not all that was typed: type the date from the start "
                 "of the box or over its whole text.")
                  .arg(m_edit->text())
            : QString());
}

void DateBox::popUp()
{
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    DayCalendar::pickOnly(calendar);
    if (m_minimum.isValid())
        calendar->setMinimumDate(m_minimum);
    if (m_maximum.isValid())
        calendar->setMaximumDate(m_maximum);
    // A box holding a blank has no day to select, so the calendar opens on today.
    calendar->setSelectedDate(m_date.isValid() ? m_date : Clock::today());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& day) {
        // Closing comes first, so the popup is gone before listeners to dateChanged run. Deletion
        // on close is deferred, which lets the calendar be closed from its own signal.
        calendar->close();
        setDate(day);
    });
    calendar->move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
    calendar->show();
}
