/*
 * Shows a scrolling coverage calendar, moves a current day by mouse and keyboard, and prints a
 * range of it. The layout owns the scroll position in whole weeks and the scroll bar mirrors it:
 * code changes the layout and then calls syncScrollBar, while the user's scrolling comes back
 * through scrollContentsBy. The current day changes only in setCurrentDay, which keeps it in the
 * range and emits the signal. Printing reads the same days through a layout of its own, so the
 * view on the screen does not move.
 */
#include "platform/calendar/ui/CoverageCalendar.h"

#include "platform/base/Clock.h"
#include "platform/base/ShownText.h"
#include "platform/base/Twips.h"
#include "platform/calendar/CalendarPainter.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

namespace {

// Rows are tall enough for the day number and a caption of two lines.
int minRowHeight(const QFontMetrics& metrics)
{
    return metrics.height() * 4;
}

int headerHeight(const QFontMetrics& metrics)
{
    // Six pixels more than the text, shared above and below it by the centred drawing.
    return metrics.height() + 6;
}

} // namespace

CoverageCalendar::CoverageCalendar(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_layout.setFirstDayOfWeek(QLocale().firstDayOfWeek());
    viewport()->setMouseTracking(true);
    // Gives the layout an area and the bar a range before the first resize arrives.
    relayout();
}

void CoverageCalendar::setDisplayedRange(const QDate& first, const QDate& last)
{
    m_layout.setRange(first, last);
    syncScrollBar();
    // The range must be set by now: setCurrentDay pulls the day into it, and emits only if that
    // moves the day.
    if (m_current.isValid())
        setCurrentDay(m_current);
    viewport()->update();
}

void CoverageCalendar::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_layout.setFirstDayOfWeek(day);
    syncScrollBar();
    viewport()->update();
}

CalendarDays& CoverageCalendar::editDays()
{
    // update only schedules a paint, so changes made through the returned reference before control
    // returns to the event loop are in it. Ask for the reference again for later changes, or
    // nothing repaints.
    viewport()->update();
    return m_days;
}

void CoverageCalendar::clearDays()
{
    m_days.clear();
    viewport()->update();
}

void CoverageCalendar::setCurrentDay(const QDate& day)
{
    // An invalid day passes through unchanged, so it clears the current day, and the signal then
    // carries an invalid date.
    const QDate next = m_layout.firstDay().isValid() ? m_layout.clamped(day) : day;
    if (next == m_current)
        return;
    m_current = next;
    viewport()->update();
    emit currentDayChanged(m_current);
}

void CoverageCalendar::goToToday()
{
    setCurrentDay(Clock::today());
    // Uses m_current rather than today, as the two differ when today lies outside the range.
    bringIntoView(m_current, CalendarLayout::Placement::IfNeeded);
}

void CoverageCalendar::bringIntoView(const QDate& day, CalendarLayout::Placement placement)
{
    m_layout.bringIntoView(day, placement);
    syncScrollBar();
    viewport()->update();
}

QDate CoverageCalendar::dayAt(const QPoint& point) const
{
    // The point is in this widget's coordinates, while the layout works in the viewport's. Mouse
    // and tip events already carry viewport points and skip this step.
    return m_layout.dayAt(viewport()->mapFrom(this, point));
}

void CoverageCalendar::relayout()
{
    const QFontMetrics metrics(font());
    const QRect area = viewport()->rect();
    const int header = headerHeight(metrics);
    // The header's height is taken off first, so only the space left for rows decides how many
    // weeks fit.
    m_layout.setArea(area, header,
                     CalendarLayout::weeksFitting(area.height() - header, minRowHeight(metrics)));
    syncScrollBar();
}

void CoverageCalendar::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    // Without this, setRange or setValue could call scrollContentsBy halfway through and write the
    // bar's old or clamped value into the layout. As no scrolling is reported, callers ask for the
    // repaint themselves.
    const QSignalBlocker quiet(bar);
    // With 52 weeks and 10 visible the bar runs from 0 to 42 and a page is 10.
    bar->setRange(0, m_layout.lastScrollWeek());
    bar->setPageStep(m_layout.visibleWeeks());
    bar->setSingleStep(1);
    bar->setValue(m_layout.firstVisibleWeek());
}

void CoverageCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().window());
    CalendarPainter::paintWeeks(painter, m_layout, m_days, {m_current, Clock::today()});
}

void CoverageCalendar::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CoverageCalendar::scrollContentsBy(int, int)
{
    // The bar counts weeks, so its value is the top row itself and the pixel distances passed in
    // are not needed.
    m_layout.setFirstVisibleWeek(verticalScrollBar()->value());
    viewport()->update();
}

void CoverageCalendar::mousePressEvent(QMouseEvent* event)
{
    // Clicks reach here from the viewport, in its coordinates.
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const QDate day = m_layout.dayAt(point);
        // A press on the header or on a cell without a day keeps the current day, but mouseDown is
        // still emitted below.
        if (day.isValid())
            setCurrentDay(day);
    }
    emit mouseDown(event->button(), event->modifiers(), Twips::fromPixels(point.x()),
                   Twips::fromPixels(point.y()));
}

void CoverageCalendar::moveCurrent(qint64 days)
{
    // Without a current day there is nothing to count from, so the key does nothing.
    if (!m_current.isValid())
        return;
    // The range stops the move: seven days on from two days before the end lands on the last day.
    setCurrentDay(m_current.addDays(days));
    bringIntoView(m_current, CalendarLayout::Placement::IfNeeded);
}

void CoverageCalendar::keyPressEvent(QKeyEvent* event)
{
    // Whole weeks keep the weekday: six visible weeks move by 42 days.
    const qint64 page = qint64(m_layout.visibleWeeks()) * 7;
    switch (event->key()) {
    case Qt::Key_Left:
        moveCurrent(-1);
        break;
    case Qt::Key_Right:
        moveCurrent(1);
        break;
    case Qt::Key_Up:
        moveCurrent(-7);
        break;
    case Qt::Key_Down:
        moveCurrent(7);
        break;
    case Qt::Key_PageUp:
        moveCurrent(-page);
        break;
    case Qt::Key_PageDown:
        moveCurrent(page);
        break;
    default:
        // Other keys go to the base class, which would otherwise never see them.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

bool CoverageCalendar::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QDate day = m_layout.dayAt(help->pos());
        const QString tip = day.isValid() ? m_days.tip(day) : QString();
        // Moving from a day with a tip to one without must take the old tip away.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(),
                               ShownText::tipAt(tip, QToolTip::font(), help->globalPos()),
                               viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CoverageCalendar::setPrintRange(const QDate& first, const QDate& last)
{
    m_printFirst = first;
    m_printLast = last;
}

bool CoverageCalendar::print(QPrinter& printer) const
{
    CalendarLayout pages;
    pages.setFirstDayOfWeek(m_layout.firstDayOfWeek());
    // Each end falls back to the displayed range on its own, so a print range may set just one of
    // them.
    pages.setRange(m_printFirst.isValid() ? m_printFirst : m_layout.firstDay(),
                   m_printLast.isValid() ? m_printLast : m_layout.lastDay());
    // Set before begin, which starts the print job.
    printer.setDocName(m_printTitle);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont body = font();
    body.setPointSizeF(9);
    QFont title = body;
    title.setPointSizeF(16);
    title.setBold(true);
    QFont subtitle = body;
    subtitle.setPointSizeF(11);

    const QRect page = painter.viewport();
    // Metrics made for the printer give heights in its own pixels, which are usually much finer
    // than the screen's.
    const QFontMetrics titleMetrics(title, &printer);
    const QFontMetrics subtitleMetrics(subtitle, &printer);
    const QFontMetrics bodyMetrics(body, &printer);
    const int top = titleMetrics.height() + subtitleMetrics.height() + bodyMetrics.height();
    // Leaves room for the title, the subtitle and a blank line above, and for two lines below, the
    // lower of which holds the page number.
    const QRect weeks = page.adjusted(0, top, 0, -bodyMetrics.height() * 2);
    const int header = headerHeight(bodyMetrics);
    // Rounds up, so one week beyond a full page makes another page. No weeks give 0 pages, and the
    // loop draws nothing.
    const int pageCount = (pages.weekCount() + kWeeksPerPage - 1) / kWeeksPerPage;
    for (int index = 0; index < pageCount; ++index) {
        if (index > 0)
            printer.newPage();
        // The last page keeps the rows' height and shows only the weeks left.
        const int rows = std::min(kWeeksPerPage, pages.weekCount() - index * kWeeksPerPage);
        QRect area = weeks;
        // Only the part below the header shrinks with the rows: half the rows take half the body,
        // so a row stays as high as on a full page, give or take rounding.
        area.setHeight(header + (weeks.height() - header) * rows / kWeeksPerPage);
        pages.setArea(area, header, rows);
        // Must follow setArea, because the week is clamped by the number of visible rows. With the
        // rows left on the last page the limit is exactly this week; with a full page's rows it
        // would be earlier, and weeks already printed would show again.
        pages.setFirstVisibleWeek(index * kWeeksPerPage);
        painter.setPen(Qt::black);
        painter.setFont(title);
        painter.drawText(QRect(page.left(), page.top(), page.width(), titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_printTitle);
        painter.setFont(subtitle);
        painter.drawText(QRect(page.left(), page.top() + titleMetrics.height(), page.width(),
                               subtitleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_printSubtitle);
        // paintWeeks below draws in the painter's font, and the header height was measured for
        // this one.
        painter.setFont(body);
        painter.drawText(QRect(page.left(), page.bottom() - bodyMetrics.height(), page.width(),
                               bodyMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount));
        // The null current day matches no cell, so paper shows no selection frame, while today's
        // number is still bold.
        CalendarPainter::paintWeeks(painter, pages, m_days, {QDate(), Clock::today()});
    }
    return painter.end();
}
