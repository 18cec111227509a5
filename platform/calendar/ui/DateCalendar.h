// A month calendar to pick one date: the shown day of the shown month, a "Today" button, day
// marks in colours, and a limit that keeps the user's picks on or before (or on or after) the
// day the program last set. Only the user's picks are reported; dates set by code are not.
#pragma once

#include "platform/base/DateOrder.h"
#include "platform/calendar/CalendarLayout.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QWidget>

class QLabel;
class QToolButton;

// Which days the user may not pick, measured from the day the program set.
enum class DayLimit
{
    None = 0,
    NoLaterDays = 1,   // days after it are unavailable
    NoEarlierDays = 2, // days before it are unavailable
};

class DateCalendar : public QWidget
{
    Q_OBJECT

public:
    explicit DateCalendar(QWidget* parent = nullptr);

    static const QStringList& dayNames();   // "S" .. "S", Sunday first
    static const QStringList& monthNames(); // "Jan" .. "Dec"

    // --- The shown date, set by code: never reported as a pick. ---------------------------------
    QDate date() const { return m_date; }
    void setDate(const QDate& date); // an invalid date changes nothing
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }
    // A day beyond the month's end becomes its last day; a month or day below 1, or a month
    // above 12, changes nothing.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    // Days since 30 December 1899, as dates are counted in the database.
    int dateSerial() const;
    void setDateSerial(int serial);

    // --- Limit and marks. ----------------------------------------------------------------------
    // The limit is measured from the shown date when it is set, and from each date set by code.
    void setLimit(DayLimit limit);
    DayLimit limit() const { return m_limit; }
    bool isAvailable(const QDate& date) const;
    QColor unavailableColour() const { return m_unavailableColour; }
    void setUnavailableColour(const QColor& colour);
    void clearMarks();
    // Marks a day of the shown month; false for a day the month does not have.
    bool markDay(int day, const QColor& colour);
    QColor markOf(const QDate& date) const; // invalid: not marked

    // --- How dates are written. -----------------------------------------------------------------
    void setDateOrder(DateOrder order, const QString& separator);
    DateOrder dateOrder() const { return m_order; }
    QString dateSeparator() const { return m_separator; }

    // Where a day of the shown month is drawn, in the widget's pixels; null for another month.
    QRect dayRect(const QDate& date) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked a date: a day clicked, the month stepped, "Today" or a key.
    void datePicked(int day, int month, int year);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The width at which each day's number fits its cell with spareEachDay pixels to spare.
    int widthForDays(int spareEachDay) const;
    void display(const QDate& date);
    // A pick by the user: refused when unavailable, else shown and reported.
    void pick(const QDate& date);
    void stepMonth(int months);
    void relayout();
    void refreshTexts();

    QDate m_date;
    QDate m_limitFrom;
    DayLimit m_limit = DayLimit::None;
    QColor m_unavailableColour = QColor(0xc8, 0xc8, 0xc8);
    QHash<qint64, QColor> m_marks; // by Julian day
    DateOrder m_order = DateOrder::MonthDayYear;
    QString m_separator = QStringLiteral("/");
    CalendarLayout m_layout;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_monthTitle;
    QWidget* m_days; // holds the place the days are drawn in
    QLabel* m_dateText;
    QToolButton* m_today;
};
