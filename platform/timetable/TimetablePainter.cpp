/*
 * Paints the week in layers, taking its positions from the layout and its contents from the items.
 * The grid comes first, then the timed items clipped to the day columns, then the header and the
 * empty band, and last the whole-day items on that band. Items and rectangles are matched by
 * number alone, so the layout must have been placed from the same items. Sizes that should look
 * alike on every device are multiplied by the unit from unitOf.
 */
#include "platform/timetable/TimetablePainter.h"

#include "platform/timetable/TimetableItems.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

const QColor kHeaderBack(0x40, 0x40, 0x40);
const QColor kTodayHeaderBack(0x1f, 0x4e, 0xa8);
const QColor kHourLine(0xc8, 0xc8, 0xc8);
const QColor kHalfHourLine(0xe8, 0xe8, 0xe8);
const QColor kAxisBack(0xf4, 0xf4, 0xf4);
const QColor kRangeShade(0xc8, 0xd8, 0xf8);
const QColor kDefaultItem(0xb0, 0xc4, 0xde);
const QColor kEventGround(0xff, 0xfb, 0xe6);
const QColor kEventFrame(0x80, 0x50, 0x00);
const QColor kHolidayHatch(0x60, 0x60, 0x60);
const QColor kHolidayFrame(0xc0, 0x20, 0x20);
const QColor kCurrentFrame(0x10, 0x10, 0x10);

// One screen pixel on the painter's device, so that frames and gaps keep their weight on paper.
double unitOf(const QPainter& painter)
{
    // 96 dots per inch give 1 and 600 give 6.25; a coarser device still gets a whole pixel.
    return std::max(1.0, painter.device()->logicalDpiY() / 96.0);
}

QColor textOn(const QColor& ground)
{
    // Lightness runs from 0 to 255. The default item colour has 199 and gets black text.
    return ground.lightness() < 110 ? QColor(Qt::white) : QColor(Qt::black);
}

void paintHeader(QPainter& painter, const TimetableLayout& layout, const TimetableItems& items,
                 const TimetablePainter::Labels& labels, const QDate& today)
{
    const QFontMetrics metrics(painter.font());
    QFont bold = painter.font();
    bold.setBold(true);
    const QFont plain = painter.font();
    // The corner above the axis, so that nothing scrolled shows through.
    painter.fillRect(QRect(layout.area().left(), layout.area().top(), layout.metrics().axisWidth,
                           layout.bodyRect().top() - layout.area().top()),
                     kAxisBack);
    for (int column = 1; column <= 7; ++column) {
        const QRect rect = layout.headerRect(column);
        const QDate date = items.columnDate(column);
        // An invalid today matches no column, which is how a caller leaves the day unmarked.
        painter.fillRect(rect, date == today ? kTodayHeaderBack : kHeaderBack);
        painter.setPen(Qt::white);
        const QRect top(rect.left(), rect.top() + 2, rect.width(), metrics.height());
        const QRect bottom(rect.left(), top.bottom() + 1, rect.width(), metrics.height());
        painter.setFont(bold);
        painter.drawText(top, Qt::AlignCenter, labels.dayNames.value(column - 1));
        painter.setFont(plain);
        painter.drawText(bottom, Qt::AlignCenter, TimetablePainter::dayAndMonth(date, labels));
        painter.setPen(kHourLine);
        painter.drawLine(rect.topRight(), rect.bottomRight());
        const QRect band = layout.bandRect(column);
        // Without whole-day items the band has no height and nothing is drawn for it.
        if (!band.isEmpty()) {
            painter.fillRect(band, Qt::white);
            painter.setPen(kHourLine);
            // drawRect draws its right and bottom lines one pixel beyond the rectangle's size, so
            // the size is cut by one to stay inside the band.
            painter.drawRect(band.adjusted(0, 0, -1, -1));
        }
    }
}

// Fills go down before lines: white, the tints of whole-day items, the chosen range, then the slot
// lines, which would be hidden if they were drawn earlier.
void paintGrid(QPainter& painter, const TimetableLayout& layout, const TimetableItems& items,
               const TimetablePainter::Highlights& highlights)
{
    const QRect body = layout.bodyRect();
    painter.fillRect(body, Qt::white);
    // A whole-day item tints its day, so the day reads as a holiday all the way down.
    for (const TimetableItem& item : items.all()) {
        const int column = items.columnOf(item.date);
        if (item.wholeDay && column > 0 && item.firstColour.isValid()) {
            QColor tint = item.firstColour;
            // 60 of 255 is a little under a quarter, so several whole-day items on one day add
            // their tints together.
            tint.setAlpha(60);
            painter.fillRect(layout.columnBodyRect(column), tint);
        }
    }
    for (int column = 1; column <= 7; ++column) {
        const QRect shade = layout.rangeRect(column, highlights.range);
        if (!shade.isEmpty())
            painter.fillRect(shade, kRangeShade);
    }
    const QRect axis = layout.axisRect();
    painter.fillRect(axis, kAxisBack);
    const QFontMetrics metrics(painter.font());
    for (int minute = 0; minute <= TimetableLayout::kMinutesPerDay;
         minute += TimetableLayout::kSlotMinutes) {
        const int y = layout.yOfMinute(minute);
        // yOfMinute also answers for minutes scrolled out of sight; their lines would run across
        // the header or below the body.
        if (y < body.top() || y > body.bottom())
            continue;
        const bool hour = minute % 60 == 0;
        painter.setPen(hour ? kHourLine : kHalfHourLine);
        painter.drawLine(body.left(), y, body.right(), y);
        // The line that closes the day at 1440 gets no label, as hourText would call it "12 am"
        // again.
        if (hour && minute < TimetableLayout::kMinutesPerDay) {
            painter.setPen(Qt::black);
            const QRect label(axis.left(), y + 1, axis.width() - 4, metrics.height());
            painter.drawText(label, Qt::AlignRight | Qt::AlignTop,
                             TimetablePainter::hourText(minute / 60));
        }
    }
    painter.setPen(kHourLine);
    for (int column = 1; column <= 7; ++column) {
        const QRect rect = layout.columnBodyRect(column);
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    painter.drawLine(axis.topRight(), axis.bottomRight());
}

// Diagonal lines drawn one by one: a pattern brush shrinks to a grey wash on paper.
void paintHatch(QPainter& painter, const QRect& rect, double unit)
{
    painter.save();
    // Narrows the clip that paint has set to the day columns. Replacing it would let the hatch of
    // a half-scrolled item run out of the body.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(QPen(kHolidayHatch, unit));
    // The unit is at least 1, so the step is at least 8 and the loop moves on.
    const int step = int(8 * unit);
    // Each line climbs as far as it goes right, so the first starts one height left of the
    // rectangle; otherwise the upper left corner would stay bare.
    for (int x = rect.left() - rect.height(); x < rect.right(); x += step)
        painter.drawLine(x, rect.bottom(), x + rect.height(), rect.top());
    painter.restore();
}

// Later steps cover earlier ones: ground, stripe, hatch, frame, picture, text, and the current
// item's frame on top. The text rectangle shrinks from the left as the stripe and the picture take
// their room.
void paintItem(QPainter& painter, const QRect& rect, const TimetableItem& item,
               const QList<QPixmap>& pictures, bool current)
{
    const double unit = unitOf(painter);
    const int gap = int(2 * unit);
    const bool event = item.display.testFlag(ItemDisplay::EventLook);
    // Events keep their colour only as a pale ground, so they never pass for a lesson.
    const QColor own = item.firstColour.isValid() ? item.firstColour : kDefaultItem;
    // Hue and saturation are kept while the lightness is raised to at least 225: a colour of 120
    // goes up to 225, one of 240 stays as it is.
    const QColor ground =
        event ? (item.firstColour.isValid() ? QColor::fromHsl(own.hslHue(), own.hslSaturation(),
                                                              std::max(own.lightness(), 225))
                                            : kEventGround)
              : own;
    painter.fillRect(rect, ground);
    QRect text = rect.adjusted(gap + 1, 1, -gap, -1);
    if (item.secondColour.isValid() && !event) {
        // At most a quarter of the item, so a narrow lane keeps room for text: 12 pixels wide
        // gives a stripe of 3, not 5.
        const int stripe = std::min(int(5 * unit), rect.width() / 4);
        painter.fillRect(QRect(rect.left(), rect.top(), stripe, rect.height()), item.secondColour);
        text.setLeft(rect.left() + stripe + gap);
    }
    if (item.mark == ItemMark::OnHoliday)
        paintHatch(painter, rect, unit);
    // A pen two units wide spreads one unit to each side of its line, so the frame is set in by
    // one unit to stay within the item.
    const QRect frame = rect.adjusted(int(unit), int(unit), -int(unit), -int(unit));
    if (event) {
        painter.setPen(QPen(kEventFrame, 2 * unit, Qt::DashLine));
        painter.drawRect(frame);
    } else if (item.mark == ItemMark::OnHoliday) {
        painter.setPen(QPen(kHolidayFrame, 2 * unit));
        painter.drawRect(frame);
    } else {
        painter.setPen(QPen(ground.darker(150), unit));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }

    const QFontMetrics metrics(painter.font());
    // Picture number 0 asks for index -1, and value answers that or a number past the end with a
    // null pixmap, so no picture is drawn.
    const QPixmap picture = pictures.value(item.picture - 1);
    if (!picture.isNull()) {
        // The picture is a square one text line high, made smaller when the item has less room
        // than that.
        const int size = std::min({metrics.height(), text.width(), text.height()});
        painter.drawPixmap(QRect(text.left(), text.top() + 1, size, size), picture);
        text.setLeft(text.left() + size + gap);
    }
    QStringList lines;
    if (!item.display.testFlag(ItemDisplay::NoTimes) && !item.wholeDay)
        lines << TimetablePainter::clockText(item.startMinute) + QStringLiteral(" - ") +
                     TimetablePainter::clockText(item.endMinute);
    QString body = item.text;
    // Windows line ends are made single, so that no carriage return is left at the end of a line.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines << body.split(QLatin1Char('\n'));
    if (item.display.testFlag(ItemDisplay::SecondText) && !item.secondText.isEmpty())
        lines << item.secondText;
    QFont font = painter.font();
    font.setBold(event);
    painter.save();
    painter.setFont(font);
    painter.setPen(event ? kEventFrame : textOn(ground));
    // Text is not wrapped or shortened; what does not fit is cut at the item's edge.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
    painter.restore();
    if (current) {
        painter.setPen(QPen(kCurrentFrame, 2 * unit));
        painter.drawRect(frame);
    }
}

} // namespace

namespace TimetablePainter {

QString dayAndMonth(const QDate& date, const Labels& labels)
{
    if (!date.isValid())
        return {};
    // value gives an empty name when the list is too short, where an index would run past its end.
    const QString month = labels.monthNames.value(date.month() - 1);
    const QString day = QString::number(date.day());
    return labels.order == DateOrder::DayMonthYear ? day + QLatin1Char(' ') + month
                                                   : month + QLatin1Char(' ') + day;
}

QString hourText(int hour)
{
    // Hours 0, 12 and 24 all show as 12; the half of the day is taken from the hour within 24, so
    // 0 is "12 am" and 13 is "1 pm".
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(shown) +
           (hour % 24 < 12 ? QStringLiteral(" am") : QStringLiteral(" pm"));
}

QString clockText(int minute)
{
    const int hour = minute / 60 % 12 == 0 ? 12 : minute / 60 % 12;
    // Minutes are padded to two digits, so 545 reads "9:05". There is no am or pm here: 0 and 720
    // both read "12:00".
    return QStringLiteral("%1:%2").arg(hour).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

void paint(QPainter& painter, const TimetableLayout& layout, const TimetableItems& items,
           const QList<QPixmap>& pictures, const Labels& labels, const Highlights& highlights)
{
    painter.save();
    paintGrid(painter, layout, items, highlights);
    painter.save();
    // A timed item may reach above or below the visible minutes, as itemRect gives its full
    // height; the clip cuts it at the body's edge.
    painter.setClipRect(layout.bodyRect());
    for (int number = 1; number <= items.count(); ++number) {
        const TimetableItem& item = items.at(number);
        const QRect rect = layout.itemRect(number);
        if (!item.wholeDay && !rect.isEmpty())
            paintItem(painter, rect, item, pictures, number == highlights.currentItem);
    }
    painter.restore();
    // Comes after the clip is lifted, since the header lies outside the body, and before the
    // whole-day items, since it fills the band with white.
    paintHeader(painter, layout, items, labels, highlights.today);
    for (int number = 1; number <= items.count(); ++number) {
        const TimetableItem& item = items.at(number);
        const QRect rect = layout.itemRect(number);
        if (item.wholeDay && !rect.isEmpty())
            paintItem(painter, rect, item, pictures, number == highlights.currentItem);
    }
    painter.restore();
}

} // namespace TimetablePainter
