/*
 * Shows the items in a scrolling widget, lets the mouse choose an item or a range of empty slots,
 * and prints the same week. A change that affects the picture goes through itemsChanged to
 * relayout, which places the items again, resets the scroll bar and asks for a repaint. The scroll
 * bar holds the first minute, which is copied into the layout after each move. A left press starts
 * either a range or a possible drag of an item, and the moves that follow carry on whichever was
 * begun. Printing builds a layout of its own and leaves the one on screen alone.
 */
#include "platform/timetable/ui/WeekTimetable.h"

#include "platform/base/Clock.h"
#include "platform/base/Twips.h"
#include "platform/timetable/TimetablePainter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

namespace {

// 1440 is let through because it is a valid end, the midnight that closes the day.
int inDay(int minute)
{
    return std::clamp(minute, 0, TimetableLayout::kMinutesPerDay);
}

// unit: one screen pixel on the device.
TimetableLayout::Metrics metricsFor(const QFontMetrics& metrics, int unit)
{
    TimetableLayout::Metrics result;
    // The axis is measured by one label, plus 10 units of margin.
    result.axisWidth = metrics.horizontalAdvance(QStringLiteral("12 pm")) + 10 * unit;
    result.headerHeight = metrics.height() * 2 + 6 * unit;
    result.bandRowHeight = metrics.height() + 6 * unit;
    // Room for two lines in half an hour: a half-hour lesson shows its times and its name.
    result.slotHeight = std::max(metrics.lineSpacing() * 2 + 4 * unit, 20 * unit);
    return result;
}

} // namespace

WeekTimetable::WeekTimetable(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a button is held, and mouseMoved would stay silent
    // for a plain hover.
    viewport()->setMouseTracking(true);
    // Gives the layout and the scroll bar sound values before the first item or resize arrives.
    relayout();
}

const QStringList& WeekTimetable::dayNames()
{
    // Sunday comes first to match column 1. The list is built on the first call and shared by
    // later ones.
    static const QStringList names =
        QStringLiteral("Sun;Mon;Tues;Wed;Thur;Fri;Sat").split(QLatin1Char(';'));
    return names;
}

const QStringList& WeekTimetable::monthNames()
{
    static const QStringList names =
        QStringLiteral("Jan,Feb,Mar,April,May,June,July,Aug,Sept,Oct,Nov,Dec")
            .split(QLatin1Char(','));
    return names;
}

void WeekTimetable::setFirstShownDate(const QDate& date)
{
    const QDate before = m_items.firstShownDate();
    m_items.setFirstShownDate(date);
    // An invalid date or another day of the same week leaves the Sunday as it was, and then the
    // items, the current item and the range all stay. A new week has emptied the items, so the old
    // choice has nothing to point at.
    if (m_items.firstShownDate() != before) {
        m_current = 0;
        m_range = {};
        itemsChanged();
    }
}

void WeekTimetable::setDateOrder(DateOrder order, const QString& separator)
{
    m_order = order;
    m_separator = separator;
    viewport()->update();
}

void WeekTimetable::clearItems()
{
    m_items.clear();
    m_current = 0;
    itemsChanged();
}

int WeekTimetable::addItem(int startMinute, int endMinute, const QDate& date, const QString& text)
{
    // Minutes are clamped before the item is stored: an end of 1500 becomes 1440. A result of 0
    // means the date was refused, and nothing is laid out again.
    const int number = m_items.add(inDay(startMinute), inDay(endMinute), date, text);
    if (number > 0)
        itemsChanged();
    return number;
}

// The common path of the setters that change how an item looks or where it lies: an unknown number
// changes nothing and causes no new layout.
void WeekTimetable::editItem(int number, const std::function<void(TimetableItem&)>& change)
{
    if (m_items.edit(number, change))
        itemsChanged();
}

void WeekTimetable::setItemText(int number, const QString& text)
{
    editItem(number, [&](TimetableItem& item) { item.text = text; });
}

void WeekTimetable::setItemSecondText(int number, const QString& text)
{
    editItem(number, [&](TimetableItem& item) { item.secondText = text; });
}

void WeekTimetable::setItemFirstColour(int number, const QColor& colour)
{
    editItem(number, [&](TimetableItem& item) { item.firstColour = colour; });
}

void WeekTimetable::setItemSecondColour(int number, const QColor& colour)
{
    editItem(number, [&](TimetableItem& item) { item.secondColour = colour; });
}

void WeekTimetable::setItemPicture(int number, int picture)
{
    editItem(number, [&](TimetableItem& item) { item.picture = picture; });
}

void WeekTimetable::setItemData(int number, qint64 data)
{
    // Goes straight to the items, since neither the layout nor the painter reads the data and no
    // repaint is needed.
    m_items.edit(number, [&](TimetableItem& item) { item.data = data; });
}

void WeekTimetable::setItemMark(int number, ItemMark mark)
{
    editItem(number, [&](TimetableItem& item) { item.mark = mark; });
}

void WeekTimetable::setItemWholeDay(int number, bool wholeDay)
{
    editItem(number, [&](TimetableItem& item) { item.wholeDay = wholeDay; });
}

void WeekTimetable::setItemDisplay(int number, ItemDisplayFlags display)
{
    editItem(number, [&](TimetableItem& item) { item.display = display; });
}

bool WeekTimetable::setItemDate(int number, const QDate& date)
{
    if (!m_items.setDate(number, date))
        return false;
    itemsChanged();
    return true;
}

bool WeekTimetable::setItemColumn(int number, int column)
{
    // A column outside 1..7 gives an invalid date, so the call returns false and the item stays
    // where it is.
    return setItemDate(number, m_items.columnDate(column));
}

void WeekTimetable::setItemStartMinute(int number, int minute)
{
    editItem(number, [&](TimetableItem& item) {
        item.startMinute = inDay(minute);
        // A start moved past the end takes the end with it: 540-600 with a new start of 630
        // becomes 630-630. The length is not kept.
        item.endMinute = std::max(item.endMinute, item.startMinute);
    });
}

// The end cannot go before the current start, so set the start first when moving an item earlier.
// Taking 660-720 to 540-600 with the end first would hold the end at 660 and leave 540-660.
void WeekTimetable::setItemEndMinute(int number, int minute)
{
    editItem(number, [&](TimetableItem& item) {
        item.endMinute = std::max(inDay(minute), item.startMinute);
    });
}

int WeekTimetable::addPicture(const QPixmap& picture)
{
    m_pictures.append(picture);
    // An item may already carry this picture's number, and it shows the picture from now on.
    viewport()->update();
    return pictureCount();
}

bool WeekTimetable::setFirstVisibleMinute(int minute)
{
    if (minute < 0 || minute >= TimetableLayout::kMinutesPerDay)
        return false;
    // The bar limits the value to its range and passes it on through scrollContentsBy. With 600
    // minutes visible the range ends at 840, so asking for 1000 shows 840 and still returns true.
    verticalScrollBar()->setValue(minute);
    return true;
}

int WeekTimetable::firstVisibleMinute() const
{
    return m_layout.firstMinute();
}

void WeekTimetable::setCurrentItem(int number)
{
    // A number that is not an item means no current item, the same as 0.
    const int next = m_items.contains(number) ? number : 0;
    if (next == m_current)
        return;
    m_current = next;
    viewport()->update();
}

int WeekTimetable::hitTest(const QPoint& point) const
{
    // Takes widget coordinates, the same origin as the mouse signals, though those count in twips
    // and this in pixels.
    return m_layout.itemAt(toViewport(point));
}

void WeekTimetable::setPrintRange(int startMinute, int endMinute)
{
    m_printStart = std::clamp(startMinute, 0, TimetableLayout::kMinutesPerDay - 1);
    // The end is at least one minute after the start, so print can divide by the difference.
    m_printEnd = std::clamp(endMinute, m_printStart + 1, TimetableLayout::kMinutesPerDay);
}

bool WeekTimetable::print(QPrinter& printer) const
{
    printer.setDocName(m_printTitle);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont body = font();
    body.setPointSizeF(8);
    QFont title = body;
    title.setPointSizeF(16);
    title.setBold(true);
    // Measured for the printer, whose resolution differs from the screen's; screen metrics would
    // give the wrong heights on paper.
    const QFontMetrics titleMetrics(title, &printer);
    const QFontMetrics bodyMetrics(body, &printer);

    const QRect page = painter.viewport();
    painter.setPen(Qt::black);
    painter.setFont(title);
    painter.drawText(QRect(page.left(), page.top(), page.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_printTitle);
    painter.setFont(body);
    const QString week = DateOrders::numericDate(columnDate(1), m_order, m_separator) +
                         QStringLiteral(" - ") +
                         DateOrders::numericDate(columnDate(7), m_order, m_separator);
    painter.drawText(
        QRect(page.left(), page.top() + titleMetrics.height(), page.width(), bodyMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, week);

    TimetableLayout sheet;
    // Leaves the title, the line with the week and one blank line above the timetable.
    const QRect area = page.adjusted(0, titleMetrics.height() + bodyMetrics.height() * 2, 0, 0);
    TimetableLayout::Metrics metrics =
        metricsFor(bodyMetrics, std::max(1, printer.logicalDpiY() / 96));
    sheet.setArea(area, metrics);
    // Placing comes before the slot height is worked out, because the band's rows decide how much
    // height the body has left. Lanes and rows do not depend on the slot height, so one placing is
    // enough.
    sheet.place(m_items);
    // The print range fills the height left under the header and the whole-day band.
    metrics.slotHeight = double(sheet.bodyRect().height()) * TimetableLayout::kSlotMinutes /
                         (m_printEnd - m_printStart);
    sheet.setArea(area, metrics);
    sheet.setFirstMinute(m_printStart);
    // Paper shows no current item, no chosen range and no mark for today.
    TimetablePainter::paint(painter, sheet, m_items, m_pictures,
                            {dayNames(), monthNames(), m_order}, {0, {}, QDate()});
    return painter.end();
}

TimetableLayout::Metrics WeekTimetable::screenMetrics() const
{
    return metricsFor(QFontMetrics(font()), 1);
}

void WeekTimetable::relayout()
{
    m_layout.setArea(viewport()->rect(), screenMetrics());
    // Must come before visibleMinutes, which needs the band's height.
    m_layout.place(m_items);
    QScrollBar* bar = verticalScrollBar();
    const int visible = std::min(m_layout.visibleMinutes(), TimetableLayout::kMinutesPerDay);
    // A new range can move the bar's value. With its signals held back, scrollContentsBy does not
    // run halfway through, and the first minute is copied by hand below.
    const QSignalBlocker quiet(bar);
    // The greatest value puts midnight at the bottom: 600 visible minutes give 0 to 840. When the
    // whole day fits, the range is 0 to 0.
    bar->setRange(0, TimetableLayout::kMinutesPerDay - visible);
    bar->setPageStep(std::max(visible, 1));
    bar->setSingleStep(TimetableLayout::kSlotMinutes);
    m_layout.setFirstMinute(bar->value());
    viewport()->update();
}

void WeekTimetable::itemsChanged()
{
    // Item numbers are positions, so after the list is emptied the old number may belong to
    // nothing.
    if (!m_items.contains(m_current))
        m_current = 0;
    // The whole-day band may have grown or shrunk, which moves the day columns.
    relayout();
}

void WeekTimetable::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The seven columns are whole pixels wide and can leave a strip at the right that the painter
    // does not cover.
    painter.fillRect(viewport()->rect(), Qt::white);
    TimetablePainter::paint(painter, m_layout, m_items, m_pictures,
                            {dayNames(), monthNames(), m_order},
                            {m_current, m_range, Clock::today()});
}

void WeekTimetable::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void WeekTimetable::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // The axis, header, band and slots are all measured from the font.
    if (event->type() == QEvent::FontChange)
        relayout();
}

// Repaints everything instead of shifting pixels, since the header and the band stay still while
// the day columns move.
void WeekTimetable::scrollContentsBy(int, int)
{
    m_layout.setFirstMinute(verticalScrollBar()->value());
    viewport()->update();
}

QPoint WeekTimetable::toViewport(const QPoint& widgetPoint) const
{
    return viewport()->mapFrom(this, widgetPoint);
}

QPoint WeekTimetable::toWidget(const QPoint& viewportPoint) const
{
    return viewport()->mapTo(this, viewportPoint);
}

void WeekTimetable::mousePressEvent(QMouseEvent* event)
{
    // Mouse events reach here from the viewport, in its coordinates.
    const QPoint point = event->position().toPoint();
    // Any press, whatever the button, ends a gesture still under way; pick then sets the anchor or
    // the pressed item anew.
    m_anchorColumn = 0;
    m_pressedItem = 0;
    m_draggedOut = false;
    if (event->button() == Qt::LeftButton)
        pick(point);
    // Sent after the pick, so a receiver already finds the new current item. Positions are counted
    // from the widget's corner, not the viewport's.
    const QPoint widgetPoint = toWidget(point);
    emit mousePressed(event->button(), event->modifiers(), Twips::fromPixels(widgetPoint.x()),
                      Twips::fromPixels(widgetPoint.y()));
}

// An item wins over the slot beneath it and clears the range; an empty slot clears the current
// item and starts a range of one slot. A press on the header, the axis or an empty part of the
// band leaves both as they were.
void WeekTimetable::pick(const QPoint& point)
{
    const int number = m_layout.itemAt(point);
    int column = 0;
    int slot = 0;
    if (number > 0) {
        setCurrentItem(number);
        m_range = {};
        m_pressedItem = number;
        m_pressPoint = point;
    } else if (m_layout.slotAt(point, column, slot)) {
        setCurrentItem(0);
        m_anchorColumn = column;
        m_anchorMinute = slot;
        extendRange(point);
    }
    viewport()->update();
}

void WeekTimetable::extendRange(const QPoint& viewportPoint)
{
    int column = 0;
    int slot = 0;
    m_layout.nearestSlot(viewportPoint, column, slot);
    // The range runs forward in time whichever way the mouse went.
    const int anchor = m_anchorColumn * TimetableLayout::kMinutesPerDay + m_anchorMinute;
    const int here = column * TimetableLayout::kMinutesPerDay + slot;
    const int from = std::min(anchor, here);
    const int to = std::max(anchor, here);
    m_range.firstColumn = from / TimetableLayout::kMinutesPerDay;
    m_range.startMinute = from % TimetableLayout::kMinutesPerDay;
    m_range.lastColumn = to / TimetableLayout::kMinutesPerDay;
    // The slot's length is added after the remainder is taken; a last slot from 1410 then ends at
    // 1440 and does not turn into minute 0.
    m_range.endMinute = to % TimetableLayout::kMinutesPerDay + TimetableLayout::kSlotMinutes;
    viewport()->update();
}

void WeekTimetable::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->buttons().testFlag(Qt::LeftButton)) {
        // A press sets either the anchor or the pressed item, so a move extends a range or drags
        // an item, not both. The range keeps following the mouse outside the columns.
        if (m_anchorColumn > 0) {
            extendRange(point);
        } else if (m_pressedItem > 0 && !m_draggedOut &&
                   (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            // Set before the signal, so that moves handled while a receiver is still busy do not
            // send it again; one press drags out once.
            m_draggedOut = true;
            emit itemDraggedOut(m_pressedItem);
        }
    }
    const QPoint widgetPoint = toWidget(point);
    emit mouseMoved(event->buttons(), event->modifiers(), Twips::fromPixels(widgetPoint.x()),
                    Twips::fromPixels(widgetPoint.y()));
}

void WeekTimetable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the gesture ends; the current item and the range stay chosen.
        m_anchorColumn = 0;
        m_pressedItem = 0;
    }
}

void WeekTimetable::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The press before it has picked already; a double-click that arrives alone picks too.
    pick(event->position().toPoint());
    // pick has begun a gesture like a press does. It is dropped here, so moving with the button
    // still down neither stretches the range nor drags the item.
    m_anchorColumn = 0;
    m_pressedItem = 0;
    emit doubleClicked();
}
