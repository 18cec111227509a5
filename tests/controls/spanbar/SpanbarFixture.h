// A bar on a fixed day with a 24-hour clock without leading zeros, and helpers that speak in
// minutes of that day.
#pragma once

#include "controls/spanbar/Spanbar.h"
#include "controls/spanbar/SpanbarTestAccess.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline SpanbarTimeStyle clock24NoZero()
{
    SpanbarTimeStyle style;
    style.leadingZero = false;
    return style;
}

class SpanbarFixture : public ::testing::Test
{
protected:
    static QDate barDay() { return QDate(2024, 11, 15); }

    // A bar of the given height; multiple turns MultiplySelection on and empties it.
    std::unique_ptr<Spanbar> makeBar(int height = 750, bool multiple = true,
                                     const SpanbarTimeStyle& style = clock24NoZero())
    {
        auto bar = std::make_unique<Spanbar>(barDay(), style);
        SpanbarTestAccess::setSize(*bar, 160, height);
        if (multiple) {
            bar->setMultiplySelection(true);
            SpanbarTestAccess::ResetIntervals(*bar);
        }
        return bar;
    }

    static QDateTime at(int hour, int minute = 0, int second = 0)
    {
        return QDateTime(barDay(), QTime(0, 0), Qt::UTC)
            .addSecs(hour * 3600 + minute * 60 + second);
    }
};
