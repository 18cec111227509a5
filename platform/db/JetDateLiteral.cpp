/*
 * Turns the body of a date literal into a date serial. A time alone is tried first and lands on
 * day 0; otherwise a date is taken off the front, and what follows it must be blank or a time set
 * off by white space. The parsing helpers answer a mismatch with an empty optional, and
 * dateLiteralSerial turns that into an error quoting the body as it was written.
 */
#include "platform/db/JetDateLiteral.h"

#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QRegularExpression>
#include <optional>

namespace Db::Jet {
namespace {

[[noreturn]] void invalid(const QString& body)
{
    throw DbError(QStringLiteral("Syntax error: #%1# in the query is not a date.").arg(body));
}

// The century is filled in by the count of digits, not the value: "29" gives 2029 and "30" gives
// 1930, while "029" stays 29 and is refused by parseDate.
int fullYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

// Any beginning of an English month name of three letters or more matches, so "sep", "sept" and
// "september" all give 9. Three letters are enough to tell the twelve names apart, hence the
// minimum.
std::optional<int> monthFromName(const QString& word)
{
    static const char* const names[] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
    const QString lower = word.toLower();
    if (lower.size() < 3)
        return std::nullopt;
    for (int i = 0; i < 12; ++i) {
        const QString full = QString::fromLatin1(names[i]);
        if (full.startsWith(lower))
            return i + 1;
    }
    return std::nullopt;
}

// Seconds since midnight, or nothing when `text` is not a time a literal may hold.
std::optional<int> parseTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(AM|PM|A|P)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // On the 12-hour clock 12 AM becomes hour 0, 12 PM stays 12 and 1 PM becomes 13.
        if (half.startsWith(QLatin1Char('A')))
            h = h == 12 ? 0 : h;
        else
            h = h == 12 ? 12 : h + 12;
    }
    if (h > 23 || n > 59 || s > 59)
        return std::nullopt;
    return h * 3600 + n * 60 + s;
}

// The date at the start of `text`; `rest` gets what follows it.
std::optional<QDate> parseDate(const QString& text, QString& rest)
{
    static const QRegularExpression yearFirst(
        QStringLiteral(R"(^(\d{3,4})[-/](\d{1,2})[-/](\d{1,2}))"));
    static const QRegularExpression numeric(
        QStringLiteral(R"(^(\d{1,2})[-/](\d{1,2})[-/](\d{1,4}))"));
    static const QRegularExpression dayMonthName(
        QStringLiteral(R"(^(\d{1,2})[- /]([A-Za-z]+)[- /](\d{1,4}))"));
    static const QRegularExpression monthNameDay(
        QStringLiteral(R"(^([A-Za-z]+)\s+(\d{1,2}),?\s+(\d{1,4}))"));

    int y = 0;
    int m = 0;
    int d = 0;
    QRegularExpressionMatch match;
    if ((match = yearFirst.match(text)).hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else if ((match = numeric.match(text)).hasMatch()) {
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
        y = fullYear(match.captured(3));
        // 25/3/2024 is first read as month 25, so the two are exchanged to give 25 March. If both
        // exceed 12 the exchange does not help and the date check below refuses them.
        if (m > 12)
            std::swap(m, d);
    } else if ((match = dayMonthName.match(text)).hasMatch()) {
        const auto month = monthFromName(match.captured(2));
        if (!month)
            return std::nullopt;
        d = match.captured(1).toInt();
        m = *month;
        y = fullYear(match.captured(3));
    } else if ((match = monthNameDay.match(text)).hasMatch()) {
        const auto month = monthFromName(match.captured(1));
        if (!month)
            return std::nullopt;
        m = *month;
        d = match.captured(2).toInt();
        y = fullYear(match.captured(3));
    } else {
        return std::nullopt;
    }
    // QDate takes a year such as 99 literally and finds it valid, so years below 100 need their
    // own test.
    const QDate date(y, m, d);
    if (y < 100 || !date.isValid())
        return std::nullopt;
    // The patterns are not anchored at the end: "1/2/20245" matches up to 2024 and leaves "5",
    // which the caller refuses because it does not start with a space.
    rest = text.mid(match.capturedLength());
    return date;
}

} // namespace

double dateLiteralSerial(const QString& body)
{
    const QString text = body.trimmed();
    if (const auto time = parseTime(text))
        return serialFromDayAndSeconds(0, *time);
    QString rest;
    const auto date = parseDate(text, rest);
    if (!date)
        invalid(body);
    const double day = toSerial(*date);
    if (rest.trimmed().isEmpty())
        return day;
    if (!rest.at(0).isSpace())
        invalid(body);
    const auto time = parseTime(rest.trimmed());
    if (!time)
        invalid(body);
    return serialFromDayAndSeconds(qint64(day), *time);
}

} // namespace Db::Jet
