/*
 * Shows one month at a time and lets the user pick a day by mouse, keys, arrow buttons or the
 * Today button. Two paths lead to display(), which sets the shown date, the layout's range and the
 * texts and asks for a repaint: setDate() for code, which also moves the day the limit is measured
 * from, and pick() for the user, which obeys the limit and emits datePicked. The grid is painted
 * on this widget itself, in the place the empty child m_days holds, so that child's geometry
 * drives m_layout.
 */
#include "platform/calendar/ui/DateCalendar.h"

#include "platform/base/Clock.h"
#include "platform/calendar/CalendarDays.h"
#include "platform/calendar/CalendarPainter.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace {

const QDate kSerialZero(1899, 12, 30);

// Day 31 in February 2015 becomes min(31, 28) - 1 = 27 days after the 1st, the 28th. A year or
// month that makes no first day gives an invalid date, which setDate() ignores. A day below 1 is
// not caught here, so setDay() refuses it first.
QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.addDays(std::min(day, first.daysInMonth()) - 1) : QDate();
}

} // namespace

DateCalendar::DateCalendar(QWidget* parent)
    : QWidget(parent), m_date(Clock::today()), m_limitFrom(m_date),
      m_previous(new QToolButton(this)), m_next(new QToolButton(this)),
      m_monthTitle(new QLabel(this)), m_days(new QWidget(this)), m_dateText(new QLabel(this)),
      m_today(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_layout.setFirstDayOfWeek(Qt::Sunday);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setAutoRaise(true);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_next->setArrowType(Qt::RightArrow);
    m_next->setAutoRaise(true);
    m_monthTitle->setObjectName(QStringLiteral("monthTitle"));
    m_monthTitle->setAlignment(Qt::AlignCenter);
    QFont bold = m_monthTitle->font();
    bold.setBold(true);
    m_monthTitle->setFont(bold);
    m_dateText->setObjectName(QStringLiteral("dateText"));
    m_today->setObjectName(QStringLiteral("cmdToday"));
    m_today->setText(QStringLiteral("Today"));
    // The days are drawn by this widget; clicks on their place reach it too.
    m_days->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box layout places m_days only later, and again at each resize; the filter tells this
    // widget when the grid must follow.
    m_days->installEventFilter(this);

    auto* navigation = new QHBoxLayout;
    navigation->addWidget(m_previous);
    navigation->addWidget(m_monthTitle, 1);
    navigation->addWidget(m_next);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_dateText, 1);
    foot->addWidget(m_today);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addLayout(navigation);
    column->addWidget(m_days, 1);
    column->addLayout(foot);

    connect(m_previous, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(m_today, &QToolButton::clicked, this, [this] { pick(Clock::today()); });
    // Comes last because it writes to the labels and reads the geometry of m_days.
    display(m_date);
}

const QStringList& DateCalendar::dayNames()
{
    static const QStringList names = QStringLiteral("S,M,T,W,T,F,S").split(QLatin1Char(','));
    return names;
}

const QStringList& DateCalendar::monthNames()
{
    static const QStringList names =
        QStringLiteral("Jan,Feb,Mar,Apr,May,June,July,Aug,Sep,Oct,Nov,Dec").split(QLatin1Char(','));
    return names;
}

void DateCalendar::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    // Must precede display(), whose refreshTexts() enables the Today button by this limit. The new
    // date itself is not checked against the old limit.
    m_limitFrom = date;
    display(date);
}

void DateCalendar::setYear(int year)
{
    // From 29 February 2016, the year 2015 gives 28 February; going back to 2016 then stays on the
    // 28th, as the earlier day is not remembered.
    setDate(dayInMonth(year, month(), day()));
}

void DateCalendar::setMonth(int month)
{
    if (month >= 1 && month <= 12)
        setDate(dayInMonth(year(), month, day()));
}

void DateCalendar::setDay(int day)
{
    if (day >= 1)
        setDate(dayInMonth(year(), month(), day));
}

int DateCalendar::dateSerial() const
{
    // 1 January 1900 gives 2; days before the zero day give negative numbers.
    return int(kSerialZero.daysTo(m_date));
}

void DateCalendar::setDateSerial(int serial)
{
    setDate(kSerialZero.addDays(serial));
}

void DateCalendar::setLimit(DayLimit limit)
{
    m_limit = limit;
    // The user may have moved the shown date since the program set it, so the limit starts afresh
    // from what is shown now.
    m_limitFrom = m_date;
    refreshTexts();
    update();
}

bool DateCalendar::isAvailable(const QDate& date) const
{
    // The day the limit is measured from is itself available in both cases.
    switch (m_limit) {
    case DayLimit::NoLaterDays:
        return date <= m_limitFrom;
    case DayLimit::NoEarlierDays:
        return date >= m_limitFrom;
    case DayLimit::None:
        break;
    }
    return true;
}

void DateCalendar::setUnavailableColour(const QColor& colour)
{
    m_unavailableColour = colour;
    update();
}

void DateCalendar::clearMarks()
{
    m_marks.clear();
    update();
}

bool DateCalendar::markDay(int day, const QColor& colour)
{
    if (day < 1 || day > m_date.daysInMonth())
        return false;
    // The key holds the year and month too, so marks of one month stay while others are shown,
    // until clearMarks(). Marking a day again replaces its colour.
    m_marks.insert(QDate(year(), month(), day).toJulianDay(), colour);
    update();
    return true;
}

QColor DateCalendar::markOf(const QDate& date) const
{
    return m_marks.value(date.toJulianDay());
}

void DateCalendar::setDateOrder(DateOrder order, const QString& separator)
{
    m_order = order;
    m_separator = separator;
    refreshTexts();
}

QRect DateCalendar::dayRect(const QDate& date) const
{
    return m_layout.dayRect(date);
}

// A day's number is drawn 4 pixels inside its cell on either side; the cells share the width
// left by the calendar's own margins.
int DateCalendar::widthForDays(int spareEachDay) const
{
    const QFontMetrics metrics(font());
    const QMargins margins =
        contentsMargins() + (layout() ? layout()->contentsMargins() : QMargins());
    // With "00" 14 pixels wide and 6 to spare, a cell is 14 + 8 + 6 = 28 pixels and the seven take
    // 196, before the margins are added.
    return 7 * (metrics.horizontalAdvance(QStringLiteral("00")) + 8 + spareEachDay) +
           margins.left() + margins.right();
}

QSize DateCalendar::sizeHint() const
{
    return {widthForDays(6), QFontMetrics(font()).height() * 12};
}

QSize DateCalendar::minimumSizeHint() const
{
    return {widthForDays(1), QFontMetrics(font()).height() * 10};
}

void DateCalendar::display(const QDate& date)
{
    m_date = date;
    // The range goes in before relayout(), which asks the layout for its week count.
    m_layout.setRange(QDate(date.year(), date.month(), 1),
                      QDate(date.year(), date.month(), date.daysInMonth()));
    relayout();
    refreshTexts();
    update();
}

void DateCalendar::pick(const QDate& date)
{
    // Each pick by the user passes here, so this one check enforces the limit. m_limitFrom stays
    // put: picks cannot shift the limit along with them. Picking the day already shown is reported
    // again.
    if (!date.isValid() || !isAvailable(date))
        return;
    display(date);
    emit datePicked(date.day(), date.month(), date.year());
}

void DateCalendar::stepMonth(int months)
{
    // addMonths() shortens the day where needed: 31 January plus one month is the last day of
    // February.
    QDate next = m_date.addMonths(months);
    // The limit lies between the shown date and an unavailable step: go as far as it.
    if (!isAvailable(next))
        next = m_limitFrom;
    // Already at the limit, the step leads back to the shown date and is dropped without a report.
    // For example, with no days after 10 May allowed, 20 April steps to 10 May, and a further step
    // does nothing.
    if (next != m_date)
        pick(next);
}

void DateCalendar::relayout()
{
    const QFontMetrics metrics(font());
    // The geometry of m_days is in this widget's coordinates, the same ones that painting and
    // mouse presses use.
    m_layout.setArea(m_days->geometry(), metrics.height() + 4, m_layout.weekCount());
}

void DateCalendar::refreshTexts()
{
    const QString monthName = monthNames().value(m_date.month() - 1);
    const QString year = QString::number(m_date.year());
    m_monthTitle->setText(m_order == DateOrder::YearMonthDay ? year + QLatin1Char(' ') + monthName
                                                             : monthName + QLatin1Char(' ') + year);
    m_dateText->setText(DateOrders::numericDate(m_date, m_order, m_separator));
    // Must be refreshed whenever the limit or its starting day changes, or the button would offer
    // a day that pick() refuses.
    m_today->setEnabled(isAvailable(Clock::today()));
}

void DateCalendar::paintEvent(QPaintEvent*)
{
    CalendarDays looks;
    for (QDate day = m_layout.firstDay(); day <= m_layout.lastDay(); day = day.addDays(1)) {
        // A mark wins over the unavailable colour, so a marked day beyond the limit looks marked
        // but still cannot be picked.
        const QColor mark = markOf(day);
        if (mark.isValid())
            looks.setCoverColour(day, mark);
        else if (!isAvailable(day))
            looks.setCoverColour(day, m_unavailableColour);
    }
    QPainter painter(this);
    CalendarPainter::paintWeeks(painter, m_layout, looks, {m_date, Clock::today()},
                                {dayNames(), false});
}

bool DateCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // A move matters as much as a resize, since the grid is drawn at the child's position. The
    // event is only watched and goes on to the child.
    if (watched == m_days && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void DateCalendar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QDate day = m_layout.dayAt(event->position().toPoint());
    if (day.isValid())
        pick(day);
}

void DateCalendar::keyPressEvent(QKeyEvent* event)
{
    // Day and week steps may cross into another month. One that would pass the limit is refused
    // outright, while the page keys go through stepMonth() and stop at the limit.
    switch (event->key()) {
    case Qt::Key_Left:
        pick(m_date.addDays(-1));
        break;
    case Qt::Key_Right:
        pick(m_date.addDays(1));
        break;
    case Qt::Key_Up:
        pick(m_date.addDays(-7));
        break;
    case Qt::Key_Down:
        pick(m_date.addDays(7));
        break;
    case Qt::Key_PageUp:
        stepMonth(-1);
        break;
    case Qt::Key_PageDown:
        stepMonth(1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
