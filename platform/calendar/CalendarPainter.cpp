/*
 * Paints the weekday header and then each visible cell, row by row, taking all positions from the
 * layout and all looks from the days. Within a cell later steps lie over earlier ones: cover, past
 * shade, dots, alert frame, number, caption and the frame of the current day. Sizes follow the
 * painter's font metrics, so the same code suits a screen and a printer. Pen, brush and font carry
 * over from one step to the next, so each step sets what it needs.
 */
#include "platform/calendar/CalendarPainter.h"

#include "platform/calendar/CalendarDays.h"
#include "platform/calendar/CalendarLayout.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace {

const QColor kHeaderBack(0x40, 0x40, 0x40);
const QColor kGridLine(0xc8, 0xc8, 0xc8);
const QColor kOffRange(0xf0, 0xf0, 0xf0);
// Mostly transparent, so the cover colour still shows through the shade.
const QColor kPastShade(0, 0, 0, 40);
const QColor kPaymentMark(0xd4, 0xa0, 0x17);
const QColor kAttendedMark(0x1f, 0x4e, 0xa8);
const QColor kCurrentFrame(0x10, 0x10, 0x80);

// The combined marks answer yes to two of these three tests, which is how one mark gives both an
// attended dot and a payment dot or shade.
bool isPast(DayMark mark)
{
    return mark == DayMark::Past || mark == DayMark::AttendedOnPastDay;
}

bool isAttended(DayMark mark)
{
    return mark == DayMark::Attended || mark == DayMark::AttendedOnPaymentDay ||
           mark == DayMark::AttendedOnPastDay;
}

bool isPaymentDue(DayMark mark)
{
    return mark == DayMark::PaymentDue || mark == DayMark::AttendedOnPaymentDay;
}

void paintHeader(QPainter& painter, const CalendarLayout& layout, const QStringList& names)
{
    const QLocale locale;
    for (int column = 0; column < 7; ++column) {
        const QRect rect = layout.headerRect(column);
        painter.fillRect(rect, kHeaderBack);
        painter.setPen(Qt::white);
        // Gives Qt's weekday number for the column: with weeks from Sunday (7), column 0 is (6 +
        // 0) % 7 + 1 = 7 and column 1 is (6 + 1) % 7 + 1 = 1, Monday.
        const int weekday = (int(layout.firstDayOfWeek()) - 1 + column) % 7 + 1;
        // A list of any length but seven falls back to the locale's names, so at() stays within
        // the list.
        painter.drawText(rect, Qt::AlignCenter,
                         names.size() == 7 ? names.at(column)
                                           : locale.dayName(weekday, QLocale::ShortFormat));
    }
}

// A dot of the mark's colour in a corner of the cell.
void paintDot(QPainter& painter, const QRect& cell, const QColor& colour, bool top, int size)
{
    const int x = cell.right() - size - 3;
    const int y = top ? cell.top() + 3 : cell.bottom() - size - 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(x, y, size, size));
    // A brush left set would make the later drawRect calls fill the cell instead of framing it.
    painter.setBrush(Qt::NoBrush);
}

void paintDay(QPainter& painter, const QRect& cell, const QDate& day, const DayLook& look,
              const CalendarPainter::Highlights& highlights, bool monthOnFirstDay)
{
    painter.fillRect(cell, look.cover.isValid() ? look.cover : QColor(Qt::white));
    if (isPast(look.mark))
        painter.fillRect(cell, kPastShade);
    // Measured before the number turns bold, so dots and captions have the same size and place on
    // today's cell as on others.
    const QFontMetrics metrics(painter.font());
    const int dot = std::max(4, metrics.height() / 2);
    // Payment sits at the top right and attendance at the bottom right, so a day with both shows
    // two dots.
    if (isPaymentDue(look.mark))
        paintDot(painter, cell, kPaymentMark, true, dot);
    if (isAttended(look.mark))
        paintDot(painter, cell, kAttendedMark, false, dot);
    if (look.alert.isValid()) {
        painter.setPen(QPen(look.alert, 3));
        // The inset of 2 keeps a pen 3 wide, centred on the line, inside the cell.
        painter.drawRect(cell.adjusted(2, 2, -2, -2));
    }

    QFont number = painter.font();
    number.setBold(day == highlights.today);
    painter.setFont(number);
    painter.setPen(look.alert.isValid() ? look.alert : QColor(Qt::black));
    const QRect text = cell.adjusted(4, 2, -4, -2);
    const QString label = day.day() == 1 && monthOnFirstDay
                              ? QLocale().toString(day, QStringLiteral("d MMM"))
                              : QString::number(day.day());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, label);
    // The painter keeps its font, so bold comes off before the caption and the next day's metrics.
    number.setBold(false);
    painter.setFont(number);
    if (!look.caption.isEmpty()) {
        painter.setPen(Qt::black);
        // Starts one text line lower, under the day number.
        painter.drawText(text.adjusted(0, metrics.height(), 0, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.caption);
    }
    if (day == highlights.current) {
        painter.setPen(QPen(kCurrentFrame, 2));
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
    }
}

} // namespace

namespace CalendarPainter {

void paintWeeks(QPainter& painter, const CalendarLayout& layout, const CalendarDays& days,
                const Highlights& highlights, const Names& names)
{
    // Paired with the restore below, so the caller gets its pen, brush and font back.
    painter.save();
    paintHeader(painter, layout, names.dayNames);
    for (int row = 0; row < layout.visibleWeeks(); ++row) {
        for (int column = 0; column < 7; ++column) {
            const QRect cell = layout.cellRect(row, column);
            const QDate day = layout.dayAt(layout.firstVisibleWeek() + row, column);
            if (day.isValid())
                paintDay(painter, cell, day, days.look(day), highlights, names.monthOnFirstDay);
            else
                painter.fillRect(cell, kOffRange);
            // Set again for every cell because paintDay leaves its own pen behind. The outline
            // comes after the fill, which would otherwise cover it.
            painter.setPen(kGridLine);
            painter.drawRect(cell);
        }
    }
    painter.restore();
}

} // namespace CalendarPainter
