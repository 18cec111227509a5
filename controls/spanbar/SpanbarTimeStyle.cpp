/*
 * Reads the clock style out of a locale's short time format and builds the bar's patterns from it.
 * The scale shows hours alone, the boxes add minutes, and the tip extends the box pattern with the
 * day half on a 12-hour clock.
 */
#include "controls/spanbar/SpanbarTimeStyle.h"

#include <QRegularExpression>

namespace {

// A locale's short time format ("h:mm AP", "HH:mm", "HH 'h' mm") as the three settings.
SpanbarTimeStyle styleOf(const QString& format)
{
    SpanbarTimeStyle style;
    // The a of an AP or ap marker is what tells a 12-hour format.
    style.clock24 = !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    const qsizetype hourAt = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    // Without an hour the remaining settings keep their defaults.
    if (hourAt < 0)
        return style;
    qsizetype hourEnd = hourAt;
    while (hourEnd < format.size() && format.at(hourEnd).toLower() == QLatin1Char('h'))
        ++hourEnd;
    style.leadingZero = hourEnd - hourAt >= 2;
    const qsizetype minuteAt = format.indexOf(QLatin1Char('m'), hourEnd);
    // What stands between hour and minutes is the separator, less its quotes: "HH 'h' mm" gives "
    // h ". Without minutes it is empty.
    QString between = minuteAt < 0 ? QString() : format.mid(hourEnd, minuteAt - hourEnd);
    between.remove(QLatin1Char('\''));
    style.separator = between;
    return style;
}

// Doubles each % so that SpanbarTimeFormat prints it and does not read it as the start of a code.
QString escaped(const QString& text)
{
    QString copy = text;
    return copy.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

} // namespace

SpanbarTimeStyle SpanbarTimeStyle::fromLocale(const QLocale& locale)
{
    SpanbarTimeStyle style = styleOf(locale.timeFormat(QLocale::ShortFormat));
    style.amText = locale.amText();
    style.pmText = locale.pmText();
    return style;
}

SpanbarTimeFormat SpanbarTimeStyle::scaleFormat() const
{
    const QString pattern = !clock24      ? QStringLiteral("%#I %p")
                            : leadingZero ? QStringLiteral("%H")
                                          : QStringLiteral("%#H");
    return SpanbarTimeFormat(pattern, amText, pmText);
}

SpanbarTimeFormat SpanbarTimeStyle::boxFormat() const
{
    const QString hour = !clock24      ? QStringLiteral("%#I")
                         : leadingZero ? QStringLiteral("%H")
                                       : QStringLiteral("%#H");
    return SpanbarTimeFormat(hour + escaped(separator) + QStringLiteral("%M"), amText, pmText);
}

SpanbarTimeFormat SpanbarTimeStyle::tipFormat() const
{
    const SpanbarTimeFormat box = boxFormat();
    // The box pattern is already escaped, so it is extended as it stands: "%#I:%M" becomes "%#I:%M
    // %p".
    return clock24 ? box : SpanbarTimeFormat(box.pattern() + QStringLiteral(" %p"), amText, pmText);
}
