// How the user's locale writes a time of day (separator, leading zero, 24-hour clock), and the
// three formats the bar builds from it: the scale labels, the interval boxes and the tip.
#pragma once

#include "controls/spanbar/SpanbarExport.h"
#include "controls/spanbar/SpanbarTimeFormat.h"

#include <QLocale>
#include <QString>

struct SPANBAR_EXPORT SpanbarTimeStyle
{
    QString separator = QStringLiteral(":"); // empty: hours and minutes run together
    bool leadingZero = true;
    bool clock24 = true;
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");

    static SpanbarTimeStyle fromLocale(const QLocale& locale);

    SpanbarTimeFormat scaleFormat() const;
    SpanbarTimeFormat boxFormat() const;
    SpanbarTimeFormat tipFormat() const;
};
