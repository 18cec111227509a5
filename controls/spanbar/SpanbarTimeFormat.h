// Formats a time of the bar's day with the codes %H (hour 00-24), %#H (the same without a
// leading zero), %#I (hour 1-12), %M (minutes) and %p (the morning or afternoon text). The bar's
// own: the C library reads '#' differently from one system to the next.
#pragma once

#include "controls/spanbar/SpanbarExport.h"

#include <QString>

class SPANBAR_EXPORT SpanbarTimeFormat
{
public:
    SpanbarTimeFormat() = default;
    SpanbarTimeFormat(const QString& pattern, const QString& amText, const QString& pmText);

    // minuteOfDay runs from 0 to 1440; the day's end reads 24 on a 24-hour clock, as the last
    // line of the scale and an interval that lasts to midnight should.
    QString format(int minuteOfDay) const;
    QString pattern() const { return m_pattern; }

private:
    QString m_pattern;
    QString m_amText;
    QString m_pmText;
};
