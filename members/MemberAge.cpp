/*
 * Turns a birth date into words: the age arithmetic is left to Routines::agefrom, and each count
 * gets its unit with or without the s.
 */
#include "members/MemberAge.h"

#include "core/RoutinesUtil.h"

namespace MemberAge {
namespace {
QString counted(int count, const QString& unit)
{
    // "0 years", as "2 years": only one takes the singular.
    return QString::number(count) + QLatin1Char(' ') + unit +
           (count != 1 ? QStringLiteral("s") : QString());
}
} // namespace

QString describe(const QDate& born)
{
    // No date gives no text, so agefrom only sees valid dates.
    if (!born.isValid())
        return QString();
    int years = 0;
    int months = 0;
    int days = 0;
    Routines::agefrom(QVariant(born), years, months, days);
    return counted(years, QStringLiteral("year")) + QLatin1Char(' ') +
           counted(months, QStringLiteral("month"));
}

} // namespace MemberAge
