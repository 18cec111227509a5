// The class-time editor's start-and-end tab: the weekday and the first date kept together, the
// repeat rule's lists, and what the two calendars let the user pick.
#include "core/ui/ComboItems.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "recurrence/Scheduling.h"
#include "schedule/ui/dlgClassName.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Shown over the span from the first to the last attended day, and only while the class time is
// locked.
const QColor kAttended(255, 200, 200);

// Sunday 0 .. Saturday 6.
int weekdayOf(const QDate& day)
{
    // Qt counts Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and leaves the other
    // days as they are.
    return day.dayOfWeek() % 7;
}

// Both ends are marked. A span that ends before it starts marks nothing, which the caller relies
// on when the first date is the 1st (days 1 to 0).
void markDays(DateCalendar* calendar, int from, int to, const QColor& colour)
{
    for (int day = from; day <= to; ++day)
        calendar->markDay(day, colour);
}

} // namespace

// The keys are the values the repeat rule uses. Weeks of the month run from -1 to -5, and the
// minus sign is what lets setRepeat tell them from a plain count of months.
void dlgClassName::fillRecurrenceCombos()
{
    cmbfreq->clear();
    for (int code = -1; code >= -5; --code)
        ComboItems::addItem(cmbfreq, Scheduling::weekOfMonthName(code), QString::number(code));
    ComboItems::selectKey(cmbfreq, QStringLiteral("-1"));
    cmbday->clear();
    for (int day = 0; day <= 6; ++day)
        ComboItems::addItem(cmbday, Scheduling::weekdayName(day), QString::number(day));
    ComboItems::selectKey(cmbday, QStringLiteral("0"));
}

void dlgClassName::setMonthOfEachLabel()
{
    lblofmonth->setText(cmbday->currentText().left(3) + QStringLiteral(" of each month"));
}

// Moves the first date to the chosen weekday, forward or back, without leaving its week. With a
// first date on Wednesday (3), choosing Monday (1) adds -2 days and choosing Saturday (6) adds 3.
// An invalid first date is left alone.
void dlgClassName::cmbday_Click()
{
    markChanged();
    setMonthOfEachLabel();
    const QDate first = vstart->date();
    const int chosen = ComboItems::currentKey(cmbday).toInt();
    // Within the first date's own Sunday-to-Saturday week.
    if (first.isValid() && weekdayOf(first) != chosen)
        vstart->setDate(first.addDays(chosen - weekdayOf(first)));
    retitle();
}

void dlgClassName::vstart_DatePicked(const QDate& day)
{
    applyDateLimits();
    optmonth->setText(Scheduling::ordinalText(day.day()) + QStringLiteral(" of every"));
    {
        // The weekday follows the date; it does not move the date again.
        const QSignalBlocker quiet(cmbday);
        ComboItems::selectKey(cmbday, QString::number(weekdayOf(day)));
    }
    setMonthOfEachLabel();
    retitle();
    markChanged();
}

// Picking an end date also ticks the end box. Until the editor is on screen this does nothing, so
// a date set while it is being filled neither ticks the box nor counts as a change.
void dlgClassName::vend_DatePicked()
{
    if (!isVisible())
        return;
    applyDateLimits();
    chkEnd->setChecked(true);
    markChanged();
}

void dlgClassName::setFirstDate(const QDate& day)
{
    vstart->setDate(day);
    optmonth->setText(Scheduling::ordinalText(day.day()) + QStringLiteral(" of every"));
}

// Without a last date the end calendar keeps the day it had; the unticked box is what says there
// is no end.
void dlgClassName::setLastDate(bool hasLastDate, const QDate& day)
{
    chkEnd->setChecked(hasLastDate);
    if (hasLastDate)
        vend->setDate(day);
}

// Type 0 repeats every recurfreq weeks. For other types the sign decides: -2 selects the week of
// the month keyed -2, while 3 means the same day of the month every 3 months.
void dlgClassName::setRepeat(int recurtype, int recurfreq)
{
    if (recurtype == 0) {
        optweek->setChecked(true);
        txtweekcount->setText(QString::number(recurfreq));
    } else if (recurfreq < 0) {
        optweekofmonth->setChecked(true);
        ComboItems::selectKey(cmbfreq, QString::number(recurfreq));
    } else {
        optmonth->setChecked(true);
        txtmonths->setText(QString::number(recurfreq));
    }
    setMonthOfEachLabel();
}

// Keeps the two calendars consistent after either one moves. Unlocked, the end date may not fall
// before the first date. Locked, the first date may not pass the first attended day and the end
// date may not fall before the last attended one.
void dlgClassName::applyDateLimits()
{
    if (!m_locked) {
        vstart->setLimit(DayLimit::None);
        vend->setLimit(DayLimit::None);
        vend->clearMarks();
        if (vend->date() < vstart->date())
            vend->setDate(vstart->date());
        // Days before the first date are greyed only when both calendars show the same month: a
        // first date of the 10th greys 1 to 9.
        const QDate first = vstart->date();
        if (vend->year() == first.year() && vend->month() == first.month())
            markDays(vend, 1, first.day() - 1, vend->unavailableColour());
        return;
    }
    const QDate f = m_firstattended;
    const QDate l = m_lastattended;
    const bool oneMonth = f.year() == l.year() && f.month() == l.month();
    // Year, then month, then day: each part is compared only once the larger ones agree. With a
    // first attendance on 12 May, 3 June is pulled back to 3 May and 20 May to 12 May.
    if (vstart->year() > f.year())
        vstart->setYear(f.year());
    if (vstart->year() == f.year() && vstart->month() > f.month())
        vstart->setMonth(f.month());
    if (vstart->year() == f.year() && vstart->month() == f.month()) {
        if (vstart->day() > f.day())
            vstart->setDay(f.day());
        vstart->setLimit(DayLimit::NoLaterDays);
        // Attendance from 12 May to 4 June marks 12 to 31 on this calendar and 1 to 4 on the end
        // calendar; within one month both show the same span.
        markDays(vstart, f.day(), oneMonth ? l.day() : 31, kAttended);
    } else {
        // The month shown is now before the first attended one, so each of its days may be picked.
        vstart->setLimit(DayLimit::None);
    }
    // The mirror of the steps above: the end date is pushed forward to the last attended day,
    // again from year to day.
    if (vend->year() < l.year())
        vend->setYear(l.year());
    if (vend->year() == l.year() && vend->month() < l.month())
        vend->setMonth(l.month());
    if (vend->year() == l.year() && vend->month() == l.month()) {
        if (vend->day() < l.day())
            vend->setDay(l.day());
        vend->setLimit(DayLimit::NoEarlierDays);
        markDays(vend, oneMonth ? f.day() : 1, l.day(), kAttended);
    } else {
        vend->setLimit(DayLimit::None);
    }
}
