/*
 * Converts between times and vertical pixels using the hour height and label width that
 * RecalcLayout works out. Until that has run the sizes are zero, and PointToTime guards its
 * division against this. TimeToY and PointToTime are inverses apart from rounding and the snap to
 * quarters, so a change to one offset must be made in both.
 */
#include "controls/spanbar/SpanbarScale.h"

#include <algorithm>

SpanbarScale::SpanbarScale(QDate day) : m_day(day) {}

QDateTime SpanbarScale::at(int minuteOfDay) const
{
    // Adding seconds lets 1440 reach the next midnight, which QTime cannot express; in UTC no
    // clock change shifts the result.
    return QDateTime(m_day, QTime(0, 0), Qt::UTC).addSecs(qint64(minuteOfDay) * 60);
}

bool SpanbarScale::isOnDay(const QDateTime& time) const
{
    return time.date() == m_day;
}

int SpanbarScale::minuteOf(const QDateTime& time) const
{
    if (!isOnDay(time))
        return 24 * 60;
    return time.time().hour() * 60 + time.time().minute();
}

void SpanbarScale::RecalcLayout(int width, int height, int labelWidth, int scaleFontHeight)
{
    m_width = width;
    m_height = height;
    m_hourHeight = (height - 30) / 24;
    m_labelWidth = labelWidth;
    m_labelStep = 0;
    for (int step : {1, 2, 3, 4, 6, 8, 12}) {
        // Picks the smallest step that gives a label enough room: height 330 and font height 13
        // need more than 19 pixels, step 1 gives 12, step 2 gives 24. If none fits, 0 means no
        // labels.
        if (scaleFontHeight * 3 / 2 < (height - 20) * step / 25) {
            m_labelStep = step;
            break;
        }
    }
    m_tipThreshold = scaleFontHeight * 2 + 4;
}

QRect SpanbarScale::workingRect() const
{
    return QRect(Margin, Margin, m_width - 2 * Margin, m_height - 2 * Margin);
}

int SpanbarScale::TimeToY(const QDateTime& time) const
{
    const int minutes = minuteOf(time);
    // With 12 pixels an hour, 9:30 lies at 12 + 108 + 6 + 6 = 132.
    return Margin + minutes / 60 * m_hourHeight + minutes % 60 * m_hourHeight / 60 +
           m_hourHeight / 2;
}

QRect SpanbarScale::GetIntervalRect(const CSpanbarInterval& interval) const
{
    const int top = TimeToY(interval.start);
    return QRect(columnLeft(), top, columnRight() - columnLeft(), TimeToY(interval.end) - top);
}

std::optional<QDateTime> SpanbarScale::PointToTime(QPoint point, bool strict) const
{
    QRect area(0, Margin, m_width, m_height - 2 * Margin);
    if (strict) {
        area.setLeft(columnLeft());
        area.setRight(columnRight() - 1);
        if (!area.contains(point))
            return std::nullopt;
    }
    if (m_hourHeight <= 0)
        return strict ? std::nullopt : std::optional<QDateTime>(at(0));
    // Undoes TimeToY: y 132 gives 114, so hour 9 with 6 pixels left, which make 30 minutes.
    const int d = std::max(0, point.y() - m_hourHeight / 2 - area.top());
    const int hour = d / m_hourHeight;
    const int minute = 15 * ((d % m_hourHeight) * 60 / m_hourHeight / 15);
    if (strict && hour > 23 && !(hour == 24 && minute == 0))
        return std::nullopt;
    if (hour >= 24)
        return at(24 * 60);
    return at(hour * 60 + minute);
}
