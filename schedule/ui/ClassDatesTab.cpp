/*
 * Builds two date calendars and a group of three repeat choices, and translates between the
 * choices and a pair of numbers. Type 0 is every n weeks; type 1 is monthly, where a negative
 * number is a week of the month and a positive one a count of months. A date the user picks goes
 * through applyDateLimits, which adjusts the calendars before a signal tells the editor. lockTo
 * keeps the attended span that the locked limits are worked out from. start fills the
 * week-of-month list, so it has to run before setRepeat can choose from it.
 */
#include "schedule/ui/ClassDatesTab.h"

#include "core/Dialogs.h"
#include "core/TypedNumbers.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/TypedBoxes.h"
#include "lists/ui/mLocaleControls.h"
#include "platform/base/LogCategories.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "recurrence/Scheduling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {

// Colours the whole run of days from the first attended to the last, not just the days that had a
// lesson.
const QColor kAttendedDays(255, 200, 200);

// Sunday 0 .. Saturday 6.
int weekdayNumberOf(const QDate& day)
{
    // Qt counts Monday 1 to Sunday 7; the remainder turns Sunday's 7 into 0 and leaves the other
    // days as they are.
    return day.dayOfWeek() % 7;
}

// Both ends are included; a range whose end lies before its start, such as 1 to 0, marks nothing.
void markDays(DateCalendar* calendar, int from, int to, const QColor& colour)
{
    for (int day = from; day <= to; ++day)
        calendar->markDay(day, colour);
}

// The weeks or months between lessons: the number the text begins with ("2 weeks" is 2), one
// at least, as a step of none would never reach the next lesson.
const TypedNumbers::NumberRule kRepeatRule =
    TypedNumbers::NumberRule::leadingCount(1, std::numeric_limits<qint32>::max(), true);

template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

ClassDatesTab::ClassDatesTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pstartend"));
    vstart = named(new DateCalendar(this), "vstart");
    chkEnd = named(new QCheckBox(QStringLiteral("These classes stop after:"), this), "chkEnd");
    vend = named(new DateCalendar(this), "vend");
    auto* first = new QVBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("Date of First Class:"), this));
    first->addWidget(vstart);
    auto* last = new QVBoxLayout;
    last->addWidget(chkEnd);
    last->addWidget(vend);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(first);
    layout->addLayout(last);
    // Has to come before the connections below, which use the boxes that buildRepeat creates.
    layout->addWidget(buildRepeat());

    const auto guarded = [](auto work) { return [work] { EventGuard::run(lcSchedule(), work); }; };
    connect(vstart, &DateCalendar::datePicked, this, [this](int day, int month, int year) {
        EventGuard::run(lcSchedule(), [&] { firstPicked(QDate(year, month, day)); });
    });
    connect(vend, &DateCalendar::datePicked, this, guarded([this] { lastPicked(); }));
    connect(chkEnd, &QCheckBox::clicked, this, guarded([this] { emit changed(); }));
    // Changing the value beside a repeat choice also selects that choice, so the number typed or
    // picked is the one repeat reads. The signals used here come from the user's own input, so
    // filling the boxes from code neither switches the choice nor reports a change.
    const auto choosing = [this, guarded](QRadioButton* option) {
        return guarded([this, option] {
            option->setChecked(true);
            emit changed();
        });
    };
    connect(cmbfreq, &QComboBox::activated, this, choosing(optweekofmonth));
    connect(txtweekcount, &QLineEdit::textEdited, this, choosing(optweek));
    connect(txtmonths, &QLineEdit::textEdited, this, choosing(optmonth));
}

QWidget* ClassDatesTab::buildRepeat()
{
    // The three radio buttons share this group box as parent, which makes them exclude one
    // another: exactly one rule is in force.
    frmRepeat = named(new QGroupBox(QStringLiteral("Repeat"), this), "frmRepeat");
    optweek = named(new QRadioButton(QStringLiteral("Every"), frmRepeat), "optweek");
    optweek->setChecked(true);
    txtweekcount = named(new QLineEdit(QStringLiteral("1"), frmRepeat), "txtweekcount");
    optweekofmonth = named(new QRadioButton(frmRepeat), "optweekofmonth");
    cmbfreq = named(new QComboBox(frmRepeat), "cmbfreq");
    cmbfreq->setInsertPolicy(QComboBox::NoInsert);
    lblofmonth = named(new QLabel(QStringLiteral("Wed of each month"), frmRepeat), "lblofmonth");
    optmonth = named(new QRadioButton(QStringLiteral("15th of every"), frmRepeat), "optmonth");
    txtmonths = named(new QLineEdit(QStringLiteral("1"), frmRepeat), "txtmonths");
    TypedBoxes::keepNumber(txtweekcount, kRepeatRule);
    TypedBoxes::keepNumber(txtmonths, kRepeatRule);

    auto* repeat = new QGridLayout(frmRepeat);
    repeat->addWidget(optweek, 0, 0);
    repeat->addWidget(txtweekcount, 0, 1);
    repeat->addWidget(new QLabel(QStringLiteral("week(s)"), frmRepeat), 0, 2);
    repeat->addWidget(optweekofmonth, 1, 0);
    repeat->addWidget(cmbfreq, 1, 1);
    repeat->addWidget(lblofmonth, 1, 2);
    repeat->addWidget(optmonth, 2, 0);
    repeat->addWidget(txtmonths, 2, 1);
    repeat->addWidget(new QLabel(QStringLiteral("month(s)"), frmRepeat), 2, 2);
    return frmRepeat;
}

void ClassDatesTab::start(const QDate& today)
{
    cmbfreq->clear();
    // The key of an entry is the repeat number itself, -1 to -5, so a stored number finds its
    // entry without a table in between.
    for (int code = -1; code >= -5; --code)
        ComboItems::addItem(cmbfreq, Scheduling::weekOfMonthName(code), QString::number(code));
    ComboItems::selectKey(cmbfreq, QStringLiteral("-1"));
    mLocale::applyDateLocale(vstart);
    mLocale::applyDateLocale(vend);
    vstart->setDate(today);
    vend->setDate(today);
}

QDate ClassDatesTab::firstDate() const
{
    return vstart->date();
}

bool ClassDatesTab::hasLastDate() const
{
    return chkEnd->isChecked();
}

QDate ClassDatesTab::lastDate() const
{
    return vend->date();
}

void ClassDatesTab::setFirstDate(const QDate& day)
{
    vstart->setDate(day);
    // The monthly rule repeats on the first date's day, so its caption names that day: the 15th
    // gives "15th of every".
    optmonth->setText(Scheduling::ordinalText(day.day()) + QStringLiteral(" of every"));
}

void ClassDatesTab::setLastDate(bool hasLastDate, const QDate& day)
{
    chkEnd->setChecked(hasLastDate);
    if (hasLastDate)
        vend->setDate(day);
}

void ClassDatesTab::setRepeat(int recurtype, int recurfreq)
{
    // For example, 0 with 2 is every 2 weeks, 1 with -3 selects the week entry with key -3, and 1
    // with 3 is every 3 months. The sign alone separates the two monthly rules.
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
}

bool ClassDatesTab::repeat(int& recurtype, int& recurfreq)
{
    // The week of the month comes from a fixed list, so it needs no check and cannot fail, unlike
    // the two typed counts.
    if (optweekofmonth->isChecked()) {
        recurtype = 1;
        recurfreq = ComboItems::currentKey(cmbfreq).toInt();
        return true;
    }
    const bool weekly = optweek->isChecked();
    QLineEdit* box = weekly ? txtweekcount : txtmonths;
    const auto count = TypedBoxes::take(
        box, weekly ? QStringLiteral("week(s)") : QStringLiteral("month(s)"), kRepeatRule);
    // Both results keep the caller's values when the count is refused.
    if (!count)
        return false;
    recurtype = weekly ? 0 : 1;
    recurfreq = count->value.toInt();
    return true;
}

std::optional<std::pair<int, int>> ClassDatesTab::shownRepeat() const
{
    // Gives the same pairs as repeat, but reads the text directly, so it can be called while the
    // user is still typing.
    if (optweekofmonth->isChecked())
        return std::pair{1, ComboItems::currentKey(cmbfreq).toInt()};
    const bool weekly = optweek->isChecked();
    const TypedNumbers::TypedNumber count =
        TypedNumbers::read((weekly ? txtweekcount : txtmonths)->text(), kRepeatRule);
    // A blank box counts as no rule here, not as a count of one.
    if (!count.readable || count.blank)
        return std::nullopt;
    return std::pair{weekly ? 0 : 1, count.value.toInt()};
}

void ClassDatesTab::nameWeekday(const QString& weekdayName)
{
    lblofmonth->setText(weekdayName.left(3) + QStringLiteral(" of each month"));
}

void ClassDatesTab::followWeekday(int weekday, const QString& weekdayName)
{
    nameWeekday(weekdayName);
    // From a Wednesday (3), choosing Monday (1) moves the date 2 days back and Saturday (6) moves
    // it 3 days on. Both numbers lie in 0 to 6 counted from Sunday, so the move cannot leave the
    // week.
    const QDate first = vstart->date();
    // Within the first date's own Sunday-to-Saturday week.
    if (first.isValid() && weekdayNumberOf(first) != weekday)
        vstart->setDate(first.addDays(weekday - weekdayNumberOf(first)));
}

void ClassDatesTab::lockTo(bool locked, const QDate& firstAttended, const QDate& lastAttended)
{
    // The span is stored first because applyDateLimits reads it. When unlocked the two dates are
    // not looked at, so they may be null.
    m_locked = locked;
    m_firstAttended = firstAttended;
    m_lastAttended = lastAttended;
    // The last date and its tick box are not in this list: a class time with attendance can still
    // be ended, on or after its last attended day.
    for (QWidget* control :
         std::initializer_list<QWidget*>{frmRepeat, vstart, optweek, optweekofmonth, optmonth,
                                         cmbfreq, txtweekcount, txtmonths})
        control->setEnabled(!locked);
    applyDateLimits();
}

void ClassDatesTab::firstPicked(const QDate& day)
{
    applyDateLimits();
    optmonth->setText(Scheduling::ordinalText(day.day()) + QStringLiteral(" of every"));
    emit firstDatePicked(day);
}

void ClassDatesTab::lastPicked()
{
    // A pick reported while the window is not showing does not come from the user, and must not
    // tick the end box or report a change.
    if (!window()->isVisible())
        return;
    applyDateLimits();
    // Picking a last date implies that the classes stop, so the user need not tick the box as
    // well.
    chkEnd->setChecked(true);
    emit changed();
}

void ClassDatesTab::applyDateLimits()
{
    if (m_locked) {
        applyLockedLimits();
        return;
    }
    // Takes off the limits an earlier lock may have left on the calendars.
    vstart->setLimit(DayLimit::None);
    vend->setLimit(DayLimit::None);
    vend->clearMarks();
    // The last date may not come before the first. An earlier day can still be clicked, but
    // lastPicked runs this again and moves the date up to the first one.
    if (vend->date() < vstart->date())
        vend->setDate(vstart->date());
    const QDate first = vstart->date();
    // Greys the days before the first date when both calendars show the same month: a first date
    // on the 15th greys 1 to 14, one on the 1st greys none.
    if (vend->year() == first.year() && vend->month() == first.month())
        markDays(vend, 1, first.day() - 1, vend->unavailableColour());
}

void ClassDatesTab::applyLockedLimits()
{
    const QDate f = m_firstAttended;
    const QDate l = m_lastAttended;
    const bool oneMonth = f.year() == l.year() && f.month() == l.month();
    // Year, month and day are pulled back in that order, each compared only when the larger parts
    // are equal. With 10 March 2024 as first attended day, 20 May 2025 becomes May 2024, then
    // March, then the 10th, while December 2023 stays, being earlier already.
    if (vstart->year() > f.year())
        vstart->setYear(f.year());
    if (vstart->year() == f.year() && vstart->month() > f.month())
        vstart->setMonth(f.month());
    if (vstart->year() == f.year() && vstart->month() == f.month()) {
        if (vstart->day() > f.day())
            vstart->setDay(f.day());
        vstart->setLimit(DayLimit::NoLaterDays);
        // A span from 10 March to 20 April marks 10 to 31 here and 1 to 20 on the other calendar;
        // one from 10 to 20 March marks 10 to 20 on both.
        markDays(vstart, f.day(), oneMonth ? l.day() : 31, kAttendedDays);
    } else {
        vstart->setLimit(DayLimit::None);
    }
    // The mirror image of the steps above: the last date is pushed forward until it is no earlier
    // than the last attended day.
    if (vend->year() < l.year())
        vend->setYear(l.year());
    if (vend->year() == l.year() && vend->month() < l.month())
        vend->setMonth(l.month());
    if (vend->year() == l.year() && vend->month() == l.month()) {
        if (vend->day() < l.day())
            vend->setDay(l.day());
        vend->setLimit(DayLimit::NoEarlierDays);
        markDays(vend, oneMonth ? f.day() : 1, l.day(), kAttendedDays);
    } else {
        vend->setLimit(DayLimit::None);
    }
}
