/*
 * Keeps one pair of date patterns for the whole process; setting and clearing replace both
 * together, and the getters return references into the pair.
 */
#include "platform/base/DateFormats.h"

namespace DateFormats {
namespace {

struct Patterns
{
    QString shortPattern;
    QString longPattern;
};

Patterns& patterns()
{
    static Patterns p;
    return p;
}

} // namespace

void set(const QString& shortPattern, const QString& longPattern)
{
    patterns() = {shortPattern, longPattern};
}

void clear()
{
    patterns() = {};
}

const QString& shortPattern()
{
    return patterns().shortPattern;
}

const QString& longPattern()
{
    return patterns().longPattern;
}

QString shortPatternFor(const QLocale& locale)
{
    if (!patterns().shortPattern.isEmpty())
        return patterns().shortPattern;
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // "d/M/yy" becomes "d/M/yyyy"; without the test, a four-digit year would grow to eight
    // letters.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

} // namespace DateFormats
