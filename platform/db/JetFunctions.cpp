/*
 * Gives a SQLite connection the functions Jet-style queries call: date arithmetic, formatting,
 * text slicing, LIKE, parameters and the First and Last aggregates. registerJetFunctions adds the
 * plain functions from the kScalars table, then jetparam, first and last, which need user data or
 * a step and final pair. SQLite then calls the fn* callbacks; they read arguments through the *Arg
 * helpers and run inside guarded, which turns a thrown SqlError or DbError into the statement's
 * error. Dates travel as doubles, split for arithmetic into a day number counted from kBase and
 * seconds. Scalars keep no state between calls.
 */
#include "platform/db/JetFunctions.h"

#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Statement.h"

#include <cmath>
#include <sqlite3.h>

namespace Db {
namespace {

// Day 0 of the serial scale. Day numbers convert to calendar dates with kBase.addDays and back
// with kBase.daysTo, so both directions must use this same date.
const QDate kBase = serialBaseDate();

// Raised inside a function body and handed to SQLite as the statement's error.
struct SqlError
{
    QString message;
};

// Call this and its two siblings only from code running under guarded, which alone catches
// SqlError. Being noreturn, it lets numberArg end without a return statement.
[[noreturn]] void mismatch()
{
    throw SqlError{
        QStringLiteral("A value in the query is not a number or date where one is needed.")};
}

[[noreturn]] void invalidCall()
{
    throw SqlError{
        QStringLiteral("A value given to a function of the query is outside what it accepts.")};
}

// For counts and positions, where a Null is an error. A Null in the text or date operand makes the
// result Null instead.
[[noreturn]] void invalidNull()
{
    throw SqlError{
        QStringLiteral("A function of the query was given no value where it needs one.")};
}

// SQLite is C: nothing may be thrown through it.
template <typename Body> void guarded(sqlite3_context* ctx, Body&& body)
{
    // SQLite copies the message during the call, so the local UTF-8 buffer may die right after it.
    auto fail = [ctx](const QString& message) {
        const QByteArray utf8 = message.toUtf8();
        sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
    };
    try {
        body();
    } catch (const SqlError& e) {
        fail(e.message);
    } catch (const DbError& e) {
        fail(e.message());
    } catch (const std::bad_alloc&) {
        // Has to be caught ahead of std::exception, its base class; otherwise the out-of-memory
        // code would be lost and building a message would need yet more memory.
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Used where a single Null operand makes the whole result Null; callers test this before
// converting, since numberArg treats Null as a mismatch.
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

QString rawText(sqlite3_value* v)
{
    // The text call comes first because it may convert the value to UTF-8 in place; the byte count
    // read afterwards then belongs to that converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// The text of a value where text is wanted, as the & operator makes it.
QByteArray textFormUtf8(sqlite3_value* v)
{
    // REAL goes through jetNumberText because SQLite's own conversion would write 2.0 as "2.0",
    // where the joined text needs "2". Integers and text have no such difference.
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return jetNumberText(sqlite3_value_double(v)).toUtf8();
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArray(text, sqlite3_value_bytes(v));
}

QString textForm(sqlite3_value* v)
{
    return QString::fromUtf8(textFormUtf8(v));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; the buffer is a local and is gone when this
    // function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A number argument: INTEGER, REAL or numeric text.
double numberArg(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        bool ok = false;
        // The C locale keeps '.' as the decimal point whatever the user's settings. The finiteness
        // test turns away texts that parse as infinity or NaN. Blobs and Nulls fall through to the
        // mismatch.
        const double d = QLocale::c().toDouble(rawText(v).trimmed(), &ok);
        if (ok && std::isfinite(d))
            return d;
        break;
    }
    default:
        break;
    }
    mismatch();
}

// A whole-number argument; fractions round half to even.
qint64 integerArg(sqlite3_value* v)
{
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double d = std::nearbyint(numberArg(v));
    // Written as a negated comparison so that NaN fails it too. The bound also keeps later
    // products, such as hours * 3600 or years * 12, well inside qint64.
    if (!(std::fabs(d) <= 2147483647.0))
        throw SqlError{QStringLiteral("A number given to a function of the query is too large.")};
    return qint64(d);
}

// A date argument: a serial, numeric text, or ISO or US date text.
double dateArg(sqlite3_value* v)
{
    // Text is tried as a number first, so '45611' is a serial; only text that is no number goes to
    // the date parser. Other types take the plain number route.
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString text = rawText(v);
        bool ok = false;
        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
        if (ok && std::isfinite(d))
            return d;
        if (const auto serial = serialFromText(text))
            return *serial;
        mismatch();
    }
    return numberArg(v);
}

// Division rounding down for negative operands as well: -1 / 12 gives -1, where C++ gives 0. Month
// rollover and boundary counts rely on it, since truncation would make the period around zero
// twice as long. b must not be zero.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// ---------------------------------------------------------------------------------------------
// Dates

void fnDateSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        // Two-digit years are windowed before any rollover: 0 to 29 become 2000 to 2029, and 30 to
        // 99 become 1930 to 1999.
        qint64 year = integerArg(argv[0]);
        const qint64 month = integerArg(argv[1]);
        const qint64 day = integerArg(argv[2]);
        if (year >= 0 && year < 30)
            year += 2000;
        else if (year >= 30 && year < 100)
            year += 1900;
        // Months and days out of range roll into the neighbouring months and years.
        const qint64 months = year * 12 + month - 1;
        // Months are counted from zero, so DateSerial(2024, 14, 0) gives 24301, hence year 2025
        // and month 2. Day 0 then steps back one day from 1 February, to 2025-01-31.
        const qint64 y = floorDiv(months, 12);
        // Year 10000 is let through because a day of 0 or less can bring the date back:
        // DateSerial(10000, 1, 0) is 9999-12-31. The check also has to precede the casts to int
        // below.
        if (y < 1 || y > 10000)
            invalidCall();
        const QDate first(int(y), int(months - y * 12 + 1), 1);
        sqlite3_result_double(ctx, serialFromDayAndSeconds(kBase.daysTo(first) + day - 1, 0));
    });
}

void fnTimeSerial(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        // Parts may be negative or exceed their usual range, since only the sum counts:
        // TimeSerial(1, -15, 0) is 2700 seconds, a quarter to one at night.
        const qint64 seconds =
            integerArg(argv[0]) * 3600 + integerArg(argv[1]) * 60 + integerArg(argv[2]);
        sqlite3_result_double(ctx, serialFromDayAndSeconds(0, seconds));
    });
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] { sqlite3_result_double(ctx, toSerial(Clock::now())); });
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] { sqlite3_result_double(ctx, toSerial(Clock::today())); });
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Pairing the time with the base date leaves the day part at zero, so the result is a bare
    // time of day.
    guarded(ctx, [&] { sqlite3_result_double(ctx, toSerial(kBase, Clock::now().time())); });
}

enum class Part
{
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Weekday
};

// One body serves Year to Weekday; P is fixed at compile time, so each instantiation has the plain
// signature SQLite expects and needs no user data.
template <Part P> void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const double serial = dateArg(argv[0]);
        const QDate date = dateFromSerial(serial);
        const QTime time = timeFromSerial(serial);
        int value = 0;
        switch (P) {
        case Part::Year:
            value = date.year();
            break;
        case Part::Month:
            value = date.month();
            break;
        case Part::Day:
            value = date.day();
            break;
        case Part::Hour:
            value = time.hour();
            break;
        case Part::Minute:
            value = time.minute();
            break;
        case Part::Second:
            value = time.second();
            break;
        case Part::Weekday:
            // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 and the added 1
            // gives Sunday 1, Monday 2, Saturday 7.
            value = date.dayOfWeek() % 7 + 1; // Sunday = 1
            break;
        }
        sqlite3_result_int(ctx, value);
    });
}

// Makes interval codes insensitive to case and surrounding blanks. Callers rule out Null first and
// reject unknown codes themselves.
QString intervalArg(sqlite3_value* v)
{
    return rawText(v).trimmed().toLower();
}

void fnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const QString interval = intervalArg(argv[0]);
        const qint64 n = integerArg(argv[1]);
        const double serial = dateArg(argv[2]);
        // Day and seconds are kept apart so that adding days or months leaves the time of day
        // untouched, and adding hours works on exact whole seconds instead of fractions of a
        // double.
        qint64 day = dayNumberOfSerial(serial);
        qint64 seconds = secondsOfSerial(serial);
        if (interval == QLatin1String("d") || interval == QLatin1String("y") ||
            interval == QLatin1String("w")) {
            // All three codes add plain days here, "w" included; a week is "ww".
            day += n;
        } else if (interval == QLatin1String("ww")) {
            day += 7 * n;
        } else if (interval == QLatin1String("m") || interval == QLatin1String("q") ||
                   interval == QLatin1String("yyyy")) {
            // addMonths keeps the day within the month: 31 January + 1 month is 28/29 February.
            const qint64 months = n * (interval == QLatin1String("m")   ? 1
                                       : interval == QLatin1String("q") ? 3
                                                                        : 12);
            // The limit is 10,000 years in months. It keeps the cast to int below from
            // overflowing, as n * 12 can be far larger than an int.
            if (std::abs(months) > 120000)
                invalidCall();
            day = kBase.daysTo(kBase.addDays(day).addMonths(int(months)));
        } else if (interval == QLatin1String("h")) {
            // The sum may go below zero or past a day's end; it is handed on as it is, together
            // with the day number, to be combined into one serial.
            seconds += n * 3600;
        } else if (interval == QLatin1String("n")) {
            seconds += n * 60;
        } else if (interval == QLatin1String("s")) {
            seconds += n;
        } else {
            invalidCall();
        }
        sqlite3_result_double(ctx, serialFromDayAndSeconds(day, seconds));
    });
}

void fnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        const QString interval = intervalArg(argv[0]);
        const double s1 = dateArg(argv[1]);
        const double s2 = dateArg(argv[2]);
        const qint64 day1 = dayNumberOfSerial(s1);
        const qint64 day2 = dayNumberOfSerial(s2);
        // Whole seconds from the base date, negative for dates before it. That is why the hour and
        // minute counts use floorDiv: 10:59 to 11:01 crosses one hour boundary on either side of
        // the base.
        const qint64 t1 = day1 * 86400 + secondsOfSerial(s1);
        const qint64 t2 = day2 * 86400 + secondsOfSerial(s2);
        const QDate d1 = kBase.addDays(day1);
        const QDate d2 = kBase.addDays(day2);
        // From 31 December to 1 January "yyyy", "q" and "m" all give 1. "w" counts full sevens of
        // days and drops the rest, so 13 days give 1, while "ww" from Saturday, day 7, to Sunday,
        // day 8, gives 1 - 0 = 1. The result is negative when the second date is the earlier one.
        qint64 result = 0;
        // Calendar boundaries crossed, not whole periods elapsed.
        if (interval == QLatin1String("yyyy"))
            result = d2.year() - d1.year();
        else if (interval == QLatin1String("q"))
            result = (d2.year() - d1.year()) * 4 + (d2.month() - 1) / 3 - (d1.month() - 1) / 3;
        else if (interval == QLatin1String("m"))
            result = (d2.year() - d1.year()) * 12 + d2.month() - d1.month();
        else if (interval == QLatin1String("d") || interval == QLatin1String("y"))
            result = day2 - day1;
        else if (interval == QLatin1String("w"))
            result = (day2 - day1) / 7;
        else if (interval == QLatin1String("ww")) // Sundays crossed; day 1 is a Sunday
            result = floorDiv(day2 - 1, 7) - floorDiv(day1 - 1, 7);
        else if (interval == QLatin1String("h"))
            result = floorDiv(t2, 3600) - floorDiv(t1, 3600);
        else if (interval == QLatin1String("n"))
            result = floorDiv(t2, 60) - floorDiv(t1, 60);
        else if (interval == QLatin1String("s"))
            result = t2 - t1;
        else
            invalidCall();
        sqlite3_result_int64(ctx, result);
    });
}

// ---------------------------------------------------------------------------------------------
// Text

QVariant variantOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return {};
    default:
        return rawText(v);
    }
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // A Null pattern counts as an omitted one, and both reach jetFormat as an empty string.
        // Only a Null value makes the result Null before formatting.
        const QString pattern = argc > 1 && !isNull(argv[1]) ? rawText(argv[1]) : QString();
        const QVariant text = jetFormat(variantOf(argv[0]), pattern);
        if (text.isNull())
            return sqlite3_result_null(ctx);
        resultText(ctx, text.toString());
    });
}

// The & operator: Null only when every operand is Null, otherwise Null counts as ''.
void fnJetCat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // Joined as UTF-8 bytes, which spares text operands a trip through UTF-16. 'a' & Null &
        // 2.0 gives 'a2'; with no operands at all the result is Null.
        QByteArray joined;
        bool allNull = true;
        for (int i = 0; i < argc; ++i) {
            if (isNull(argv[i]))
                continue;
            allNull = false;
            joined += textFormUtf8(argv[i]);
        }
        if (allNull)
            return sqlite3_result_null(ctx);
        sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
    });
}

template <bool Upper> void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textForm(argv[0]);
        resultText(ctx, Upper ? text.toUpper() : text.toLower());
    });
}

// A length for the slicing functions: Null and negatives raise an error, zero is allowed and gives
// empty text.
qint64 lengthArg(sqlite3_value* v)
{
    if (isNull(v))
        invalidNull();
    const qint64 n = integerArg(v);
    if (n < 0)
        invalidCall();
    return n;
}

template <bool Right> void fnSide(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // The length is checked before the Null test on the text, so a bad length is an error even
        // when the text is Null. A length beyond the end yields the whole text.
        const qint64 n = lengthArg(argv[1]);
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textForm(argv[0]);
        resultText(ctx, Right ? text.right(n) : text.left(n));
    });
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[1]))
            invalidNull();
        const qint64 start = integerArg(argv[1]);
        if (start < 1)
            invalidCall();
        // QString::mid reads -1 as "up to the end", which covers the two-argument form. lengthArg
        // rejects negatives, so a query cannot pass -1 itself.
        const qint64 count = argc > 2 ? lengthArg(argv[2]) : -1;
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // Positions start at 1 in SQL and at 0 in QString: Mid('abcdef', 3, 2) becomes mid(2, 2),
        // which is 'cd'.
        resultText(ctx, textForm(argv[0]).mid(start - 1, count));
    });
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // Measures the text form, so 2.0 has length 1 and 12.5 has length 4. The unit is the
        // UTF-16 code unit, as in fnSide and fnMid, which keeps lengths and positions consistent
        // with each other.
        sqlite3_result_int64(ctx, textForm(argv[0]).size());
    });
}

// LIKE with % and _ and Jet's character lists ([abc], [a-z], [!abc]; "[%]" is a literal %),
// case-folded over all of Unicode (SQLite folds only A-Z).
// like(pattern, text[, escape]) is how SQLite calls it for "text LIKE pattern".
bool likeMatch(const QList<uint>& pattern, const QList<uint>& text, std::optional<uint> escape)
{
    enum Kind
    {
        Literal,
        Any,
        One,
        List
    };
    // One compiled pattern element. Any never matches a character through matches(); the loop
    // below handles it, because it can span a run of any length.
    struct Item
    {
        Kind kind;
        uint ch = 0;
        bool negated = false;
        QList<std::pair<uint, uint>> ranges = {};
        bool matches(uint c) const
        {
            if (kind == One)
                return true;
            if (kind == Literal)
                return ch == c;
            if (kind != List)
                return false;
            bool in = false;
            // Both bounds are inclusive, and a single character is stored as a range from itself
            // to itself. A range written backwards, such as z-a, holds nothing.
            for (const auto& [low, high] : ranges)
                in = in || (c >= low && c <= high);
            return in != negated;
        }
    };
    QList<Item> items;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const uint c = pattern.at(i);
        // The search starts two places on, so a list has at least one member and "[]]" is a list
        // holding ']'. Without a closing bracket the result is -1 and the '[' is matched
        // literally.
        const qsizetype close = c == '[' ? pattern.indexOf(uint(']'), i + 2) : -1;
        // Tested ahead of the wildcards so that an escaped %, _ or [ becomes a literal. An escape
        // character at the very end has nothing to escape and is read like any other character.
        if (escape && c == *escape && i + 1 < pattern.size()) {
            items.append(Item{Literal, pattern.at(++i)});
        } else if (c == '%') {
            items.append(Item{Any});
        } else if (c == '_') {
            items.append(Item{One});
        } else if (close > 0) {
            Item list{List};
            qsizetype at = i + 1;
            // '!' negates only when something follows it inside the brackets; "[!]" is a list that
            // matches an exclamation mark.
            if (pattern.at(at) == '!' && at + 1 < close) {
                list.negated = true;
                ++at;
            }
            for (; at < close; ++at) {
                const uint low = pattern.at(at);
                // A '-' forms a range only with a character on both sides. In "[a-]" the condition
                // fails, so 'a' and '-' are two separate members.
                if (at + 2 < close && pattern.at(at + 1) == '-') {
                    list.ranges.append({low, pattern.at(at + 2)});
                    at += 2;
                } else {
                    list.ranges.append({low, low});
                }
            }
            items.append(list);
            // Resumes at the closing bracket; the loop's own increment then steps past it.
            i = close;
        } else {
            items.append(Item{Literal, c});
        }
    }
    // p walks the items and s the text. starP is the latest % seen, -1 for none, and starS the
    // text position where that % currently stops.
    qsizetype p = 0, s = 0, starP = -1, starS = 0;
    while (s < text.size()) {
        if (p < items.size() && items.at(p).kind != Any && items.at(p).matches(text.at(s))) {
            ++p;
            ++s;
        } else if (p < items.size() && items.at(p).kind == Any) {
            starP = p++;
            starS = s;
        } else if (starP >= 0) {
            // On a mismatch the latest % swallows one more character and matching restarts behind
            // it. For '%ab' on 'aab', 'b' fails against the second 'a', so the % takes the first
            // 'a' and the rest fits. Earlier % signs need no retry, as the latest one can absorb
            // whatever they could.
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    // With the text used up, only % items may remain, since they alone match nothing. This also
    // makes '%' match an empty text.
    while (p < items.size() && items.at(p).kind == Any)
        ++p;
    return p == items.size();
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (anyNull(argc, argv))
            return sqlite3_result_null(ctx);
        std::optional<uint> escape;
        if (argc > 2) {
            // The escape character is folded like the pattern, or an escape given as a capital
            // letter would never be found in it.
            const QList<uint> e = rawText(argv[2]).toCaseFolded().toUcs4();
            if (e.size() != 1)
                throw SqlError{QStringLiteral("ESCAPE expression must be a single character")};
            escape = e.first();
        }
        // Converting to UCS-4 makes one list element a whole code point, so _ matches a character
        // outside the basic plane as one. Folding the pattern also folds its lists: [A-Z] acts as
        // [a-z].
        const QList<uint> pattern = rawText(argv[0]).toCaseFolded().toUcs4();
        const QList<uint> text = rawText(argv[1]).toCaseFolded().toUcs4();
        sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------------------------
// Parameters of saved parameter queries

void fnJetParam(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        const auto* params = static_cast<const Connection*>(sqlite3_user_data(ctx));
        // The optional tells a parameter that was never set, which is an error, from one set to
        // Null, which is a valid value and becomes SQL Null below.
        std::optional<QVariant> value;
        if (params && !isNull(argv[0]))
            value = params->parameter(rawText(argv[0]));
        if (!value)
            throw SqlError{QStringLiteral("The query needs a value for its parameter %1; none was "
                                          "given.")
                               .arg(isNull(argv[0]) ? QString() : rawText(argv[0]))};
        const QVariant stored = toStorageValue(*value);
        // The four cases map to SQLite's Null, INTEGER, REAL and BLOB; a value of any other type
        // is passed as its text.
        switch (stored.metaType().id()) {
        case QMetaType::UnknownType:
            sqlite3_result_null(ctx);
            break;
        case QMetaType::LongLong:
            sqlite3_result_int64(ctx, stored.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_result_double(ctx, stored.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = stored.toByteArray();
            sqlite3_result_blob(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            resultText(ctx, stored.toString());
            break;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// First and Last: the value of the first (last) row fed to the group, Null included.

struct Kept
{
    // An owned copy made by sqlite3_value_dup. A Null row still gives a non-null pointer here, so
    // a null pointer means that no copy is held.
    sqlite3_value* value;
    bool seen;
};

template <bool Last> void stepKeep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // SQLite allocates this once per group and fills it with zeros, so the first row finds value
    // null and seen false. No constructor runs, so Kept must stay a plain struct for which all
    // zeros is a valid start.
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (!kept)
        return sqlite3_result_error_nomem(ctx);
    if (kept->seen && !Last)
        return;
    // Last replaces its copy on every row, so the old one is released first; freeing a null
    // pointer does nothing. The argument itself is valid only during this call, hence the
    // duplicate.
    sqlite3_value_free(kept->value);
    kept->value = sqlite3_value_dup(argv[0]);
    kept->seen = true;
    if (!kept->value)
        sqlite3_result_error_nomem(ctx);
}

void finalKeep(sqlite3_context* ctx)
{
    // Size 0 asks for the existing state without allocating any. It is null when the group
    // received no rows, and the result is then Null.
    auto* kept = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
    if (!kept || !kept->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, kept->value);
    // The result holds its own copy by now, so the kept one can go. SQLite also runs the final
    // step when a statement is abandoned, so the copy is released then too.
    sqlite3_value_free(kept->value);
    kept->value = nullptr;
}

// ---------------------------------------------------------------------------------------------

using ScalarFn = void (*)(sqlite3_context*, int, sqlite3_value**);

// One row per name and argument count. SQLite treats the same name with another count as a
// separate function, which is why format, mid and like appear twice; -1 accepts any count.
struct Scalar
{
    const char* name;
    int argc;
    bool deterministic;
    ScalarFn fn;
};

// The flag promises SQLite the same result for the same arguments, letting it evaluate constant
// calls just once. Functions that read the clock must have false. The "like" entries take over the
// LIKE operator itself, the three-argument one being its ESCAPE form.
const Scalar kScalars[] = {
    {"dateserial", 3, true, fnDateSerial},
    {"timeserial", 3, true, fnTimeSerial},
    // The zero-argument forms only: date('now') and time('now') stay SQLite's own.
    {"now", 0, false, fnNow},
    {"date", 0, false, fnDate},
    {"time", 0, false, fnTime},
    {"year", 1, true, fnDatePart<Part::Year>},
    {"month", 1, true, fnDatePart<Part::Month>},
    {"day", 1, true, fnDatePart<Part::Day>},
    {"hour", 1, true, fnDatePart<Part::Hour>},
    {"minute", 1, true, fnDatePart<Part::Minute>},
    {"second", 1, true, fnDatePart<Part::Second>},
    {"weekday", 1, true, fnDatePart<Part::Weekday>},
    {"dateadd", 3, true, fnDateAdd},
    {"datediff", 3, true, fnDateDiff},
    // Replaces SQLite's format(), which is printf and would give '45000' for format(45000,'mmdd').
    {"format", 1, true, fnFormat},
    {"format", 2, true, fnFormat},
    {"jetcat", -1, true, fnJetCat},
    {"lcase", 1, true, fnCase<false>},
    {"ucase", 1, true, fnCase<true>},
    {"jetleft", 2, true, fnSide<false>},
    {"jetright", 2, true, fnSide<true>},
    {"mid", 2, true, fnMid},
    {"mid", 3, true, fnMid},
    {"len", 1, true, fnLen},
    {"like", 2, true, fnLike},
    {"like", 3, true, fnLike},
};

// Reads the error text straight after the failing call, before another call on the handle can
// replace it. Throwing is fine here, as no SQLite frame lies beneath.
void check(sqlite3* db, int rc, const char* name)
{
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Could not register the SQL function %1: %2")
                          .arg(QLatin1String(name), QString::fromUtf8(sqlite3_errmsg(db))),
                      rc);
}

} // namespace

// Applies to this one database handle, so each new connection needs its own call. params is not
// owned and is read whenever jetparam runs, so it must outlive the handle's use; if it is null,
// each jetparam call fails with the missing-value error. A failure throws and leaves the functions
// registered so far in place.
void registerJetFunctions(sqlite3* db, const Connection* params)
{
    Currency::registerMetaType();
    // Innocuous: views may call them whatever the trusted_schema setting.
    constexpr int base = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    for (const Scalar& f : kScalars) {
        const int flags = base | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        check(db,
              sqlite3_create_function_v2(db, f.name, f.argc, flags, nullptr, f.fn, nullptr, nullptr,
                                         nullptr),
              f.name);
    }
    // Parameter values change between runs of the same statement.
    check(db,
          sqlite3_create_function_v2(db, "jetparam", 1, base, const_cast<Connection*>(params),
                                     fnJetParam, nullptr, nullptr, nullptr),
          "jetparam");
    // Aggregates pass null for the scalar callback and supply step and final instead. With no
    // window callbacks, first and last cannot be used with OVER. They lack the deterministic flag,
    // as their result depends on the order in which rows arrive.
    check(db,
          sqlite3_create_function_v2(db, "first", 1, base, nullptr, nullptr, stepKeep<false>,
                                     finalKeep, nullptr),
          "first");
    check(db,
          sqlite3_create_function_v2(db, "last", 1, base, nullptr, nullptr, stepKeep<true>,
                                     finalKeep, nullptr),
          "last");
}

} // namespace Db
