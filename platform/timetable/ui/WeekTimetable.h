// The week timetable: seven day columns, Sunday to Saturday, under a time axis, holding
// numbered items (lessons, events, whole-day holidays) that the caller adds. The user picks an
// item or drags a range over empty slots, and can drag an item out to another window; items
// are never moved, resized or edited in place, since the schedule changes only through its
// editors. Prints the week on one page under a title.
#pragma once

#include "platform/base/DateOrder.h"
#include "platform/timetable/TimetableItems.h"
#include "platform/timetable/TimetableLayout.h"

#include <QAbstractScrollArea>
#include <QPixmap>

class QPrinter;

class WeekTimetable : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit WeekTimetable(QWidget* parent = nullptr);

    static const QStringList& dayNames();   // "Sun" .. "Sat"
    static const QStringList& monthNames(); // "Jan" .. "Dec"

    // --- The week. ------------------------------------------------------------------------------
    // Any date shows the Sunday-to-Saturday week that holds it; another week starts empty.
    void setFirstShownDate(const QDate& date);
    QDate firstShownDate() const { return m_items.firstShownDate(); }         // a Sunday
    QDate columnDate(int column) const { return m_items.columnDate(column); } // 1 = Sunday
    void setDateOrder(DateOrder order, const QString& separator);
    DateOrder dateOrder() const { return m_order; }
    QString dateSeparator() const { return m_separator; }

    // --- Items, numbered 1..itemCount(). Setters ignore a number that is not an item. ---------
    void clearItems();
    // The new item's number, or 0 when the date is not in the shown week. Minutes are kept in
    // the day, the end no earlier than the start.
    int addItem(int startMinute, int endMinute, const QDate& date, const QString& text);
    int itemCount() const { return m_items.count(); }
    // An item's settings; an empty item for a number that is not one.
    const TimetableItem& item(int number) const { return m_items.at(number); }
    void setItemText(int number, const QString& text);
    void setItemSecondText(int number, const QString& text);
    void setItemFirstColour(int number, const QColor& colour);
    void setItemSecondColour(int number, const QColor& colour);
    void setItemPicture(int number, int picture); // from addPicture; 0 for none
    void setItemData(int number, qint64 data);
    void setItemMark(int number, ItemMark mark);
    void setItemWholeDay(int number, bool wholeDay);
    void setItemDisplay(int number, ItemDisplayFlags display);
    // False, and the item stays, for a date or column off the shown week.
    bool setItemDate(int number, const QDate& date);
    bool setItemColumn(int number, int column);
    int itemColumn(int number) const { return m_items.column(number); }
    void setItemStartMinute(int number, int minute);
    void setItemEndMinute(int number, int minute);

    // The pictures items show; the new picture's number, from 1.
    int addPicture(const QPixmap& picture);
    int pictureCount() const { return int(m_pictures.size()); }

    // --- The view and the user's choice. -------------------------------------------------------
    // The minute at the top of the day columns. A minute outside the day is refused (false);
    // near the day's end the view stops at midnight.
    bool setFirstVisibleMinute(int minute);
    int firstVisibleMinute() const;
    int currentItem() const { return m_current; } // 0: none
    void setCurrentItem(int number);              // 0, or a number that is not an item: none
    // The span chosen by dragging over empty slots; empty when there is none.
    TimeRange selectedRange() const { return m_range; }
    // The item under a point of the widget, in pixels; 0 for none.
    int hitTest(const QPoint& point) const;
    int timeAxisWidth() const { return m_layout.metrics().axisWidth; }
    const TimetableLayout& layout() const { return m_layout; }

    // --- Printing. ------------------------------------------------------------------------------
    void setPrintTitle(const QString& title) { m_printTitle = title; }
    QString printTitle() const { return m_printTitle; }
    // Minutes of the day the print shows; kept in 0..1440, the end after the start.
    void setPrintRange(int startMinute, int endMinute);
    int printStartMinute() const { return m_printStart; }
    int printEndMinute() const { return m_printEnd; }
    // The week from the print range's start to its end on one page, under the title and the
    // week's dates. False when the printer could not be started.
    bool print(QPrinter& printer) const;

signals:
    void doubleClicked();
    // x and y in twips of the widget.
    void mousePressed(Qt::MouseButtons button, Qt::KeyboardModifiers modifiers, double x, double y);
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x, double y);
    // The user began to drag an item away; the receiver starts the drag with its own data.
    void itemDraggedOut(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TimetableLayout::Metrics screenMetrics() const;
    void relayout();
    void itemsChanged();
    void editItem(int number, const std::function<void(TimetableItem&)>& change);
    // A left press: the item under the point becomes current, or an empty slot starts a range.
    void pick(const QPoint& viewportPoint);
    void extendRange(const QPoint& viewportPoint);
    QPoint toViewport(const QPoint& widgetPoint) const;
    QPoint toWidget(const QPoint& viewportPoint) const;

    TimetableItems m_items;
    TimetableLayout m_layout;
    QList<QPixmap> m_pictures;
    DateOrder m_order = DateOrder::MonthDayYear;
    QString m_separator = QStringLiteral("/");
    int m_current = 0;
    TimeRange m_range;
    // The slot a range drag began on (column 0: no range drag), and the item a drag may take out.
    int m_anchorColumn = 0;
    int m_anchorMinute = 0;
    int m_pressedItem = 0;
    QPoint m_pressPoint;
    bool m_draggedOut = false;
    QString m_printTitle;
    int m_printStart = 0;
    int m_printEnd = TimetableLayout::kMinutesPerDay;
};
