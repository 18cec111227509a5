// The bar's day and its vertical scale: which pixel a time lies on and which time a point
// means, from the layout worked out when the bar is sized.
#pragma once

#include "controls/spanbar/CSpanbarInterval.h"
#include "controls/spanbar/SpanbarExport.h"

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <optional>

class SPANBAR_EXPORT SpanbarScale
{
public:
    // The margin around the working area, in pixels.
    static constexpr int Margin = 12;

    explicit SpanbarScale(QDate day);

    QDate day() const { return m_day; }
    // The bar's day at minuteOfDay; 1440 is 24:00, the next day's 00:00.
    QDateTime at(int minuteOfDay) const;
    bool isOnDay(const QDateTime& time) const;
    // Hour × 60 + minute of a time on the bar's day; any other day counts as 24:00.
    int minuteOf(const QDateTime& time) const;

    void RecalcLayout(int width, int height, int labelWidth, int scaleFontHeight);
    int hourHeight() const { return m_hourHeight; }
    int labelWidth() const { return m_labelWidth; }
    int labelStep() const { return m_labelStep; }
    int tipThreshold() const { return m_tipThreshold; }
    // The client area less the margin on every side.
    QRect workingRect() const;
    // The column the intervals stand in, right of the labels.
    int columnLeft() const { return Margin + m_labelWidth; }
    int columnRight() const { return m_width - Margin; }

    int TimeToY(const QDateTime& time) const;
    QRect GetIntervalRect(const CSpanbarInterval& interval) const;
    // Strict: only points inside the interval column count, and none past 24:00. Loose: any
    // point, held to 00:00 and 24:00. Times snap down to the quarter hour.
    std::optional<QDateTime> PointToTime(QPoint point, bool strict) const;

private:
    QDate m_day;
    int m_width = 0;
    int m_height = 0;
    int m_hourHeight = 0;
    int m_labelWidth = 0;
    int m_labelStep = 0;
    int m_tipThreshold = 0;
};
