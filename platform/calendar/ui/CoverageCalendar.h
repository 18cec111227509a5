// The large calendar of the coverage editor: rows of weeks scrolling over a displayed range,
// each day with its cover and alert colours, a mark, a caption and a tip; a current day the
// user moves by mouse and keys; and printing of a range of days with a title and subtitle.
#pragma once

#include "platform/calendar/CalendarDays.h"
#include "platform/calendar/CalendarLayout.h"

#include <QAbstractScrollArea>
#include <QDate>

class QPrinter;

class CoverageCalendar : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CoverageCalendar(QWidget* parent = nullptr);

    // --- The displayed range and the days' looks. ---------------------------------------------
    void setDisplayedRange(const QDate& first, const QDate& last);
    QDate firstDisplayedDay() const { return m_layout.firstDay(); }
    QDate lastDisplayedDay() const { return m_layout.lastDay(); }
    // The locale's by default.
    void setFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek firstDayOfWeek() const { return m_layout.firstDayOfWeek(); }

    const CalendarDays& days() const { return m_days; }
    // Changes the looks; the calendar draws them when the change is done.
    CalendarDays& editDays();
    void clearDays();

    // --- The current day and the view. ---------------------------------------------------------
    QDate currentDay() const { return m_current; }
    // Kept within the displayed range; raises currentDayChanged when it differs.
    void setCurrentDay(const QDate& day);
    void goToToday(); // today becomes current and comes into view
    QDate firstVisibleDay() const { return m_layout.firstVisibleDay(); }
    QDate lastVisibleDay() const { return m_layout.lastVisibleDay(); }
    void bringIntoView(const QDate& day, CalendarLayout::Placement placement);
    // The day under a point of the widget, in pixels; invalid when there is none.
    QDate dayAt(const QPoint& point) const;
    const CalendarLayout& layout() const { return m_layout; }

    // --- Printing. ----------------------------------------------------------------------------
    void setPrintRange(const QDate& first, const QDate& last);
    void setPrintTitle(const QString& title) { m_printTitle = title; }
    void setPrintSubtitle(const QString& subtitle) { m_printSubtitle = subtitle; }
    QDate printFirst() const { return m_printFirst; }
    QDate printLast() const { return m_printLast; }
    QString printTitle() const { return m_printTitle; }
    QString printSubtitle() const { return m_printSubtitle; }
    // The print range in pages of whole weeks, each under the title, subtitle and page number.
    // False when the printer could not be started.
    bool print(QPrinter& printer) const;
    static constexpr int kWeeksPerPage = 6;

signals:
    // The current day changed, by the user or the program.
    void currentDayChanged(const QDate& day);
    // A button went down over the calendar; x and y in twips of the widget.
    void mouseDown(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void syncScrollBar();
    void moveCurrent(qint64 days);

    CalendarDays m_days;
    CalendarLayout m_layout;
    QDate m_current;
    QDate m_printFirst;
    QDate m_printLast;
    QString m_printTitle;
    QString m_printSubtitle;
};
