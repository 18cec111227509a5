/*
 * Derives the program's date settings from a locale's short date format and keeps them in one
 * shared State. initLocale stores the format, its field order and its separator, then calls
 * setDateFormat, which picks the display format and hands both patterns to DateFormats. The
 * separator must be stored before that call, because entryPattern builds on it. An order given to
 * setLocaleOrder reaches the formats when setDateFormat next runs.
 */
#include "lists/mLocale.h"

#include "platform/base/DateFormats.h"

namespace mLocale {

namespace {

struct State
{
    QString shortDate;
    int localeOrder = 0;
    // The order in force: it follows localeOrder in setDateFormat, and only for 0 to 2.
    int dateOrder = 0;
    QString dateFormat;
    QString dateSep;
    QLocale locale = QLocale::c();
};

State& state()
{
    // The text getters return references into this object, so a reference held by a caller shows
    // new text after initLocale or reset.
    static State s;
    return s;
}

bool isField(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y';
}

// The short format without its quoted literals, so that only pattern letters remain letters.
QString unquoted(const QString& pattern)
{
    QString out;
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else
            out += quoted ? QChar(u' ') : c;
    }
    return out;
}

QString orderOf(const QString& pattern)
{
    // The first field letter decides: "dd/MM/yyyy" gives "1" and "yyyy-MM-dd" gives "2".
    for (const QChar c : unquoted(pattern)) {
        if (c == u'M')
            return QStringLiteral("0");
        if (c == u'd')
            return QStringLiteral("1");
        if (c == u'y')
            return QStringLiteral("2");
    }
    return {};
}

QString separatorOf(const QString& pattern)
{
    const QString plain = unquoted(pattern);
    // Skips to the first field, then past it, and collects what stands before the second:
    // "dd.MM.yyyy" gives ".".
    qsizetype i = 0;
    while (i < plain.size() && !isField(plain.at(i)))
        ++i;
    while (i < plain.size() && isField(plain.at(i)))
        ++i;
    QString between;
    while (i < plain.size() && !isField(plain.at(i)))
        between += plain.at(i++);
    // A format that spells the month out ("d MMM yyyy") has only blanks between its fields;
    // dates in numbers then take the slash.
    const QString trimmed = between.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("/") : trimmed;
}

QString quoted(const QString& literal)
{
    // An empty pair of quotes would mean a literal apostrophe in a Qt pattern, so an empty
    // separator must stay empty.
    if (literal.isEmpty())
        return {};
    QString escaped = literal;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

} // namespace

QString localeInfo(const QLocale& locale, int item)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    switch (item) {
    case LOCALE_SSHORTDATE:
        return shortFormat;
    case LOCALE_IDATE:
        return orderOf(shortFormat);
    case LOCALE_SDATE:
        return separatorOf(shortFormat);
    default:
        return {};
    }
}

void initLocale()
{
    initLocale(QLocale());
}

void initLocale(const QLocale& locale)
{
    State& s = state();
    s.locale = locale;
    s.shortDate = localeInfo(locale, LOCALE_SSHORTDATE);
    // A format without field letters gives an empty text, which toInt reads as 0, month first.
    s.localeOrder = localeInfo(locale, LOCALE_IDATE).toInt();
    s.dateSep = localeInfo(locale, LOCALE_SDATE);
    setDateFormat();
}

namespace {

// Every date box and date cell of the program writes dates the same two ways.
void publishFormats()
{
    DateFormats::set(entryPattern(), displayPattern());
}

} // namespace

void setDateFormat()
{
    // By date order: month-day-year, day-month-year, year-month-day.
    static const char* const formats[] = {"mmm d yyyy", "d mmm yyyy", "yyyy mmm d"};
    State& s = state();
    // This also guards the index into formats; the earlier order, format and published patterns
    // stay in force.
    if (s.localeOrder < 0 || s.localeOrder > 2)
        return;
    s.dateOrder = s.localeOrder;
    s.dateFormat = QString::fromLatin1(formats[s.localeOrder]);
    publishFormats();
}

const QString& gShortDate()
{
    return state().shortDate;
}

int gLocaleOrder()
{
    return state().localeOrder;
}

void setLocaleOrder(int order)
{
    state().localeOrder = order;
}

int gDateOrder()
{
    return state().dateOrder;
}

const QString& gDateFormat()
{
    return state().dateFormat;
}

const QString& gDateSep()
{
    return state().dateSep;
}

void reset()
{
    state() = State();
    DateFormats::clear();
}

QString displayPattern()
{
    // In Qt patterns a lower-case m stands for minutes, so the month must be written MMM.
    QString pattern = state().dateFormat;
    pattern.replace(QStringLiteral("mmm"), QStringLiteral("MMM"));
    return pattern;
}

QString formatDate(const QDate& date)
{
    const State& s = state();
    // Before initLocale there is no display format, so the default locale's short format is used.
    if (s.dateFormat.isEmpty())
        return QLocale().toString(date, QLocale::ShortFormat);
    return s.locale.toString(date, displayPattern());
}

QString entryPattern()
{
    const State& s = state();
    // Quoted, so that a letter in the separator is not read as a field: "/" with order 1 gives
    // dd'/'MM'/'yyyy.
    const QString sep = quoted(s.dateSep);
    switch (s.dateOrder) {
    case 1:
        return QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
    case 2:
        return QStringLiteral("yyyy") + sep + QStringLiteral("MM") + sep + QStringLiteral("dd");
    default:
        return QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + QStringLiteral("yyyy");
    }
}

} // namespace mLocale
