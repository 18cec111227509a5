/*
 * Renders a value as text under a format pattern. jetFormat has classify turn the variant into a
 * number, a moment or plain text; a text pattern is then laid out by formatText, a named format
 * goes to its own routine, and other patterns are judged number or date by their unquoted
 * characters. Numbers travel as Decimal, a digit string with a point position, so rounding and
 * padding work on decimal digits rather than binary fractions. Dates and numbers turn into each
 * other through the date serial.
 */
#include "platform/db/JetFormat.h"

#include "platform/base/DateFormats.h"
#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/NumberTypes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Db {
namespace {

// The day a bare time is placed on. generalDate recognises it and leaves the date out.
const QDate kSerialBase = serialBaseDate();

// ---------------------------------------------------------------------------------------------
// Values

// A moment to the second.
struct Moment
{
    QDate date;
    QTime time;
};

Moment momentOfSerial(double serial)
{
    const QDateTime dt = fromSerial(serial);
    return {dt.date(), dt.time()};
}

// An exact decimal: value = 0.d1d2...dn x 10^intLen. No leading or trailing zeros in digits;
// zero has no digits. The sign is kept apart because sections format the magnitude.
struct Decimal
{
    // 12.5 is held as digits "125" with intLen 2, 1200 as "12" with intLen 4, and 0.05 as "5" with
    // intLen -1.
    bool negative = false;
    QString digits;
    int intLen = 0;

    bool isZero() const { return digits.isEmpty(); }

    // Restores the form described above after digits have changed. A dropped leading zero moves
    // the point: "0050" with intLen 2 becomes "5" with intLen 0, still 0.5. Trailing zeros leave
    // intLen alone because it counts from the front. Zero gets intLen 0, so it has one form.
    void normalise()
    {
        int lead = 0;
        while (lead < digits.size() && digits.at(lead) == QLatin1Char('0'))
            ++lead;
        digits.remove(0, lead);
        intLen -= lead;
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.isEmpty())
            intLen = 0;
    }

    static Decimal fromDouble(double v)
    {
        Decimal d;
        d.negative = v < 0;
        // Infinity and NaN leave here without digits, so the rest of the code treats them as zero.
        if (v == 0 || !std::isfinite(v))
            return d;
        // A Double is rounded to fifteen significant digits before it is formatted.
        const QString e = QString::asprintf("%.14e", std::fabs(v));
        const int ePos = e.indexOf(QLatin1Char('e'));
        // The text has one digit, a point and fourteen more digits. 1234.5 prints as
        // 1.23450000000000e+03: the point is taken out, and exponent 3 becomes intLen 4, because
        // one digit already stands before the point.
        d.digits = e.left(1) + e.mid(2, ePos - 2);
        d.intLen = e.mid(ePos + 1).toInt() + 1;
        d.normalise();
        return d;
    }

    // Works from the text rather than a double, so a 64-bit integer keeps digits that a double
    // could not hold.
    static Decimal fromInteger(const QString& text)
    {
        Decimal d;
        d.negative = text.startsWith(QLatin1Char('-'));
        d.digits = d.negative ? text.mid(1) : text;
        d.intLen = int(d.digits.size());
        d.normalise();
        return d;
    }

    static Decimal fromCurrency(Currency c)
    {
        Decimal d;
        d.negative = c.raw() < 0;
        // Read from four-decimal text, with the sign taken from the raw amount: -12.5 gives
        // "12.5000", then digits "125000" with intLen 2, then "125".
        const QString text = c.toString(4).remove(QLatin1Char('-'));
        const int point = int(text.indexOf(QLatin1Char('.')));
        d.digits = text.left(point) + text.mid(point + 1);
        d.intLen = point;
        d.normalise();
        return d;
    }

    // Moves the point two places without touching the digits. Zero is skipped because its intLen
    // must stay 0.
    void scaleByHundred()
    {
        if (!isZero())
            intLen += 2;
    }

    // Half away from zero, as Format rounds (2.5 -> 3).
    void roundTo(int decimals)
    {
        // The count of stored digits that survive. 12.345 to two decimals keeps four of "12345",
        // and the fifth, a 5, rounds it up to 12.35. When all digits fit, nothing has to be done.
        const int keep = intLen + decimals;
        if (keep >= digits.size())
            return;
        // The first digit lies at least two places beyond the last kept one, as 0.004 does at one
        // decimal, so it cannot round up.
        if (keep < 0) {
            digits.clear();
            intLen = 0;
            return;
        }
        // With keep at 0 the first digit alone decides: 0.05 at one decimal goes through the carry
        // below and becomes 0.1, while 0.04 becomes zero.
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            // Carries through the nines. 9.995 to two decimals keeps "999", which turns into
            // "000"; the carry leaves the front, so a 1 is put before it and the point moves one
            // place, giving 10.
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++intLen;
            }
        }
        normalise();
    }

    // Puts back the trailing zeros that are not stored: "12" with intLen 4 reads 1200. Below one
    // the result is empty, and the caller decides whether to show a 0.
    QString integerDigits() const
    {
        if (intLen <= 0)
            return {};
        return digits.left(intLen).leftJustified(intLen, QLatin1Char('0'));
    }

    // Cuts off without rounding, so roundTo comes first where digits may be lost. Places outside
    // the stored digits read 0: 0.05 asked for three gives "050".
    QString fractionDigits(int count) const
    {
        QString out;
        for (int i = 0; i < count; ++i) {
            const int pos = intLen + i;
            out += pos >= 0 && pos < digits.size() ? digits.at(pos) : QLatin1Char('0');
        }
        return out;
    }
};

// The result of classify. A date fills moment and asDouble but leaves number at zero, so a number
// must be derived from the serial. Text is filled just for values that were read through their
// string form.
struct Value
{
    enum Kind
    {
        Number,
        Date,
        Text
    } kind = Text;
    Decimal number;
    double asDouble = 0; // the number, or the serial of a date
    bool exact = false;  // an integer or a Currency: shown with all its digits
    std::optional<Moment> moment;
    QString text;
};

// The C locale is tried first: "1.234" is a little over one even where the locale groups thousands
// with a dot. Only text it refuses is read by the locale's own rules.
std::optional<double> numberFromText(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = locale.toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Typed values are settled by their type. Everything else goes through its text, tried as a
// number, then as a date, and left as text if it is neither.
Value classify(const QVariant& value, const QLocale& locale)
{
    Value v;
    const int type = value.metaType().id();
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        v.kind = Value::Number;
        v.exact = true;
        v.number = Decimal::fromCurrency(value.value<Currency>());
        v.asDouble = value.value<Currency>().toDouble();
        return v;
    }
    // Whole numbers are marked exact, so that plainNumber shows all their digits instead of the
    // rounded double.
    if (isWholeNumberType(type)) {
        v.kind = Value::Number;
        v.exact = true;
        v.asDouble = value.toDouble();
        v.number = Decimal::fromInteger(value.toString());
        return v;
    }
    switch (type) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        // The moment is read back from the serial, so a typed date and a bare serial number pass
        // through the same conversion. A time is placed on the base day and is therefore shown
        // without a date.
        const double serial = type == QMetaType::QDate   ? toSerial(value.toDate())
                              : type == QMetaType::QTime ? toSerial(kSerialBase, value.toTime())
                                                         : toSerial(value.toDateTime());
        v.kind = Value::Date;
        v.asDouble = serial;
        v.moment = momentOfSerial(serial);
        return v;
    }
    case QMetaType::Bool:
        v.kind = Value::Number;
        v.exact = true;
        // True formats as the number 1, without a minus sign.
        v.asDouble = value.toBool() ? 1 : 0;
        v.number = Decimal::fromInteger(QString::number(v.asDouble));
        return v;
    case QMetaType::Double:
    case QMetaType::Float:
        v.kind = Value::Number;
        v.asDouble = value.toDouble();
        v.number = Decimal::fromDouble(v.asDouble);
        return v;
    default:
        break;
    }
    v.text = value.toString();
    // The number test comes before the date test, so text that could be read as either is a
    // number. Unlike typed integers it is not exact and keeps fifteen significant digits.
    if (const auto n = numberFromText(v.text, locale)) {
        v.kind = Value::Number;
        v.asDouble = *n;
        v.number = Decimal::fromDouble(*n);
    } else if (const auto serial = serialFromText(v.text)) {
        v.kind = Value::Date;
        v.asDouble = *serial;
        v.moment = momentOfSerial(*serial);
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Locale words

QChar separatorOf(const QString& qtFormat, QChar fallback)
{
    bool seenLetter = false;
    for (const QChar c : qtFormat) {
        if (c.isLetter()) {
            seenLetter = true;
        } else if (seenLetter && c != QLatin1Char(' ') && c != QLatin1Char('\'')) {
            return c;
        }
    }
    return fallback;
}

QString dateSeparator(const QLocale& locale)
{
    return separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
}

QString timeSeparator(const QLocale& locale)
{
    return separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
}

// The long time without the time zone, which a date serial does not have.
QString longTimeFormat(const QLocale& locale)
{
    const QString f = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : f) {
        // Quotes are tracked so that a t inside quoted words is kept, while an unquoted t, the
        // zone mark in Qt's patterns, is dropped.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

QString shortDate(const Moment& m, const QLocale& locale)
{
    return locale.toString(m.date, DateFormats::shortPatternFor(locale));
}

QString longDate(const Moment& m, const QLocale& locale)
{
    return locale.toString(m.date, QLocale::LongFormat);
}

QString longTime(const Moment& m, const QLocale& locale)
{
    return locale.toString(m.time, longTimeFormat(locale));
}

// Shows just the parts that carry something: 0.5 gives a time, 45000 a date and 45000.5 both. The
// base day is tested first, so serial 0 shows as midnight rather than as a date.
QString generalDate(const Moment& m, const QLocale& locale)
{
    if (m.date == kSerialBase)
        return longTime(m, locale);
    if (m.time == QTime(0, 0))
        return shortDate(m, locale);
    return shortDate(m, locale) + QLatin1Char(' ') + longTime(m, locale);
}

// ---------------------------------------------------------------------------------------------
// Date patterns

struct DateToken
{
    enum Kind
    {
        Literal,
        Letter,
        DateSep,
        TimeSep,
        AmPm,
        LocaleAmPm
    } kind = Literal;
    QChar letter; // lower case, for Letter
    int count = 0;
    QString text; // Literal; AmPm: the AM word then the PM word as the pattern spells them
    QString pmText;
};

// The letter t is left out because it has a meaning only as "ttttt"; tokeniseDate and customKind
// look for that run themselves.
bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'd':
    case 'w':
    case 'm':
    case 'q':
    case 'y':
    case 'h':
    case 'n':
    case 's':
    case 'c':
        return true;
    default:
        return false;
    }
}

// Splits a pattern from left to right, merging neighbouring literals. Whole markers such as AM/PM
// are tried before single letters, since otherwise the m in them would be read as a month and the
// slash as a date separator.
QList<DateToken> tokeniseDate(const QString& p)
{
    QList<DateToken> tokens;
    auto literal = [&](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == DateToken::Literal)
            tokens.last().text += text;
        else
            tokens.append({DateToken::Literal, {}, 0, text, {}});
    };
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                literal(p.at(i + 1));
            i += 2;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is not closed takes the rest of the pattern as literal text.
            const qsizetype stop = end < 0 ? n : end;
            literal(p.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == QLatin1Char('/')) {
            tokens.append({DateToken::DateSep, {}, 0, {}, {}});
            ++i;
        } else if (c == QLatin1Char(':')) {
            tokens.append({DateToken::TimeSep, {}, 0, {}, {}});
            ++i;
        } else if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // The two words are cut from the pattern itself, so "am/pm" writes lower case and
            // "AM/PM" upper case.
            tokens.append({DateToken::AmPm, {}, 0, p.mid(i, 2), p.mid(i + 3, 2)});
            i += 5;
        } else if (p.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            tokens.append({DateToken::AmPm, {}, 0, p.mid(i, 1), p.mid(i + 2, 1)});
            i += 3;
        } else if (p.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            tokens.append({DateToken::LocaleAmPm, {}, 0, {}, {}});
            i += 4;
        } else if (p.mid(i, 5).compare(QLatin1String("ttttt"), Qt::CaseInsensitive) == 0) {
            tokens.append({DateToken::Letter, QLatin1Char('t'), 5, {}, {}});
            i += 5;
        } else if (isDateLetter(c)) {
            const QChar lower = c.toLower();
            qsizetype j = i;
            while (j < n && p.at(j).toLower() == lower)
                ++j;
            tokens.append({DateToken::Letter, lower, int(j - i), {}, {}});
            i = j;
        } else {
            literal(c);
            ++i;
        }
    }
    return tokens;
}

// Weeks start on Sunday, and week 1 is the one holding 1 January, however short. In 2022 that day
// was a Saturday: jan1 is 6, so 2 January gives (1 + 6) / 7 + 1 = 2.
int weekOfYear(const QDate& d)
{
    const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7; // Sunday = 0
    return (d.dayOfYear() - 1 + jan1) / 7 + 1;
}

QString formatDate(const Moment& m, const QString& pattern, const QLocale& locale)
{
    const QList<DateToken> tokens = tokeniseDate(pattern);
    // Found before writing begins, because an AM/PM marker usually stands after the hour it
    // changes.
    bool twelveHour = false;
    for (const DateToken& t : tokens)
        twelveHour |= t.kind == DateToken::AmPm || t.kind == DateToken::LocaleAmPm;

    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const bool pm = m.time.hour() >= 12;
    QString out;
    // Tells whether m means minutes. It is set by an hour, survives literals and separators, and
    // is cleared by any other field: in "hh:mm" the mm is minutes, in "hh:ss mm" it is the month.
    bool afterHour = false;
    for (const DateToken& t : tokens) {
        bool isHour = false;
        switch (t.kind) {
        case DateToken::Literal:
            out += t.text;
            continue; // literals leave "after an hour" as it was: "h:mm" reads minutes
        case DateToken::DateSep:
            out += dateSeparator(locale);
            continue;
        case DateToken::TimeSep:
            out += timeSeparator(locale);
            continue;
        case DateToken::AmPm:
            out += pm ? t.pmText : t.text;
            break;
        case DateToken::LocaleAmPm:
            out += pm ? locale.pmText() : locale.amText();
            break;
        case DateToken::Letter: {
            const int k = t.count;
            switch (t.letter.unicode()) {
            case 'd':
                // One or two letters give the day number, three or four its name, five the short
                // date and more the long date.
                if (k <= 2)
                    out += k == 1 ? QString::number(m.date.day()) : two(m.date.day());
                else if (k <= 4)
                    out += locale.dayName(m.date.dayOfWeek(),
                                          k == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                else
                    out += k == 5 ? shortDate(m, locale) : longDate(m, locale);
                break;
            case 'w':
                // Qt counts Monday as 1 and Sunday as 7; the remainder turns this into Sunday 1 to
                // Saturday 7. Two or more letters give the week of the year.
                out += QString::number(k == 1 ? m.date.dayOfWeek() % 7 + 1 : weekOfYear(m.date));
                break;
            case 'm':
                if (k <= 2 && afterHour)
                    out += k == 1 ? QString::number(m.time.minute()) : two(m.time.minute());
                else if (k <= 2)
                    out += k == 1 ? QString::number(m.date.month()) : two(m.date.month());
                else
                    out += locale.monthName(m.date.month(),
                                            k == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                break;
            case 'q':
                out += QString::number((m.date.month() - 1) / 3 + 1);
                break;
            case 'y':
                // A single y is the day of the year, yy and yyy the last two digits of the year,
                // and longer runs the whole year.
                if (k == 1)
                    out += QString::number(m.date.dayOfYear());
                else if (k < 4)
                    out += two(m.date.year() % 100);
                else
                    out += QString::number(m.date.year());
                break;
            case 'h': {
                int hour = m.time.hour();
                // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
                if (twelveHour)
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                out += k == 1 ? QString::number(hour) : two(hour);
                isHour = true;
                break;
            }
            case 'n':
                out += k == 1 ? QString::number(m.time.minute()) : two(m.time.minute());
                break;
            case 's':
                out += k == 1 ? QString::number(m.time.second()) : two(m.time.second());
                break;
            case 'c':
                out += generalDate(m, locale);
                break;
            case 't':
                out += longTime(m, locale);
                break;
            }
            break;
        }
        }
        afterHour = isHour;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Number patterns

QString groupDigits(const QString& digits, const QLocale& locale)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: "1234567"
        // gets one before the 2 and one before the 5. Groups are three long in every locale.
        if (i > 0 && (n - i) % 3 == 0)
            out += locale.groupSeparator();
        out += digits.at(i);
    }
    return out;
}

// One piece of a number section. Commas produce no piece, since they merely switch grouping on.
struct NumberToken
{
    enum Kind
    {
        Literal,
        Digit,
        Point,
        Percent
    } kind = Literal;
    QString text;      // Literal
    bool zero = false; // Digit: '0' (always shown) rather than '#'
    bool fraction = false;
};

// One section of a number pattern, formatted for the magnitude of `value`.
QString formatSection(Decimal value, const QString& section, const QLocale& locale)
{
    // The work goes in three steps: split the section into tokens, count its digit slots to scale
    // and round the value, then walk the tokens and fill them. The sign is ignored here and left
    // to formatNumber.
    QList<NumberToken> tokens;
    bool grouping = false;
    bool pointSeen = false;
    bool percent = false;
    auto literal = [&](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().kind == NumberToken::Literal)
            tokens.last().text += text;
        else
            tokens.append({NumberToken::Literal, text, false, false});
    };
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                literal(section.at(i + 1));
            i += 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            literal(section.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            tokens.append({NumberToken::Digit, {}, c == QLatin1Char('0'), pointSeen});
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
            tokens.append({NumberToken::Point, {}, false, false});
        } else if (c == QLatin1Char(',')) {
            // Where the comma stands does not matter as long as it comes before the point; one
            // after the point is dropped.
            if (!pointSeen)
                grouping = true;
        } else if (c == QLatin1Char('%')) {
            percent = true;
            tokens.append({NumberToken::Percent, {}, false, false});
        } else {
            literal(c);
        }
        ++i;
    }

    // The outermost zeros set the least number of digits shown. "#,##0.0#" has four integer slots
    // with the first zero at 3, and two fraction slots with the last zero at 0.
    int intSlots = 0, firstIntZero = -1, fracSlots = 0, lastFracZero = -1;
    for (const NumberToken& t : tokens) {
        if (t.kind != NumberToken::Digit)
            continue;
        if (t.fraction) {
            if (t.zero)
                lastFracZero = fracSlots;
            ++fracSlots;
        } else {
            if (t.zero && firstIntZero < 0)
                firstIntZero = intSlots;
            ++intSlots;
        }
    }

    // Scaling must come before rounding: 0.1234 under "0.0%" becomes 12.34 and then 12.3, whereas
    // rounding first would give 10.0.
    if (percent)
        value.scaleByHundred();
    value.roundTo(fracSlots);
    QString intDigits = value.integerDigits();
    // Slots from the first 0 on must be filled: "#000" requires three digits, so 7 shows as 007.
    const int required = firstIntZero < 0 ? 0 : intSlots - firstIntZero;
    if (intDigits.size() < required)
        intDigits = intDigits.rightJustified(required, QLatin1Char('0'));
    QString frac = value.fractionDigits(fracSlots);
    // Drops trailing zeros that fall on # slots. Under "0.0#" 2.5 gives "50", then "5", and 2
    // keeps a single "0". Without a 0 slot all of them may go, yet the point is still written.
    while (frac.size() > lastFracZero + 1 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    int intIndex = 0, fracIndex = 0;
    // Negative when there are fewer digits than slots; slots in front of the number then write
    // nothing.
    const qsizetype excess = intDigits.size() - intSlots; // digits beyond the slots go first
    for (const NumberToken& t : tokens) {
        switch (t.kind) {
        case NumberToken::Literal:
            out += t.text;
            break;
        case NumberToken::Percent:
            out += locale.percent();
            break;
        case NumberToken::Point:
            // With no slot before the point the integer digits have no place of their own, so they
            // go here: 12.5 under ".00" is 12.50.
            if (intSlots == 0)
                out += intDigits;
            out += locale.decimalPoint();
            break;
        case NumberToken::Digit:
            if (t.fraction) {
                if (fracIndex < frac.size())
                    out += frac.at(fracIndex);
                ++fracIndex;
            } else if (grouping) {
                // A grouped number is written whole at its first slot, and the remaining integer
                // slots add nothing.
                if (intIndex == 0)
                    out += groupDigits(intDigits, locale);
                ++intIndex;
            } else {
                // The first slot also takes the excess. 12345678 under "000-0000" has eight digits
                // for seven slots: the first writes "12", the next two "3" and "4", and the result
                // is 1234-5678.
                const qsizetype from = intIndex == 0 ? 0 : excess + intIndex;
                const qsizetype to = excess + intIndex + 1;
                if (to > 0)
                    out += intDigits.mid(qMax<qsizetype>(from, 0), to - qMax<qsizetype>(from, 0));
                ++intIndex;
            }
            break;
        }
    }
    return out;
}

// Cuts the pattern at semicolons that are neither quoted nor escaped. Quotes and backslashes stay
// in the pieces, because formatSection reads them again. At least one section is returned, so
// callers may take the first without a check.
QList<QString> splitSections(const QString& pattern)
{
    QList<QString> sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && !quoted && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

QString formatNumber(const Decimal& value, const QString& pattern, const QLocale& locale)
{
    const QList<QString> sections = splitSections(pattern);
    // Sections receive the magnitude. A negative section brings its own sign or brackets, and the
    // minus sign is added here only when the first section has to serve a negative value.
    Decimal magnitude = value;
    magnitude.negative = false;
    // Called for every number a list draws: no pattern is compiled for it.
    const auto showsOnlyZeros = [](const QString& text) {
        return std::none_of(text.begin(), text.end(),
                            [](QChar c) { return c >= u'1' && c <= u'9'; });
    };
    bool zero = value.isZero();
    if (value.negative && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        const QString text = formatSection(magnitude, sections.at(1), locale);
        // A negative that rounds to zero is shown as zero, without its brackets or sign.
        if (!showsOnlyZeros(text))
            return text;
        // Sends the value on to the zero section or, without one, to the first section with no
        // minus: -0.001 under "0.00;(0.00)" shows 0.00.
        zero = true;
    }
    // A fresh zero is passed so that nothing of a tiny remainder is rounded again. An empty zero
    // section falls back to the first. A small positive value does not come here, even if it
    // rounds to zero.
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatSection(Decimal(), sections.at(2), locale);
    const QString text = formatSection(magnitude, sections.at(0), locale);
    // A value that rounds to zero shows no minus sign.
    return value.negative && !zero && !showsOnlyZeros(text) ? locale.negativeSign() + text : text;
}

// The locale's own currency layout around the digits, for a positive and a negative amount: what
// comes before and after them. Asked of the locale once for a run of amounts in one locale.
struct CurrencyLayout
{
    QLocale locale;
    QString before[2];
    QString after[2];
};

const CurrencyLayout& currencyLayoutOf(const QLocale& locale)
{
    // Keeps one layout per thread, so no lock is needed. The returned reference points into it and
    // holds until the same thread asks for another locale.
    thread_local std::optional<CurrencyLayout> kept;
    if (kept && kept->locale == locale)
        return *kept;
    CurrencyLayout layout{locale, {}, {}};
    const QString one = locale.toString(1.0, 'f', 2);
    // Formats 1.00 as a sample and takes what surrounds it. If a locale writes a negative as
    // ($1.00), "($" goes before and ")" after. The bool serves as the array index, 0 for positive
    // and 1 for negative.
    for (const bool negative : {false, true}) {
        const QString shown = locale.toCurrencyString(negative ? -1.0 : 1.0, QString(), 2);
        const qsizetype at = shown.indexOf(one);
        // The locale did not write the sample's digits as expected, so the symbol is simply put in
        // front, after the minus sign if there is one.
        if (at < 0) {
            layout.before[negative] =
                (negative ? locale.negativeSign() : QString()) + locale.currencySymbol();
        } else {
            layout.before[negative] = shown.left(at);
            layout.after[negative] = shown.mid(at + one.size());
        }
    }
    kept = std::move(layout);
    return *kept;
}

QString formatCurrency(const Decimal& value, const QLocale& locale)
{
    // The second section repeats the first so that formatNumber adds no minus sign; the layout
    // supplies it instead.
    const QString digits = formatNumber(value, QStringLiteral("#,##0.00;#,##0.00"), locale);
    Decimal rounded = value;
    rounded.roundTo(2);
    // Decided on the rounded amount, so -0.001 takes the positive layout.
    const bool negative = value.negative && !rounded.isZero();
    // The locale's own currency layout, with our exactly rounded digits put in its place.
    const CurrencyLayout& layout = currencyLayoutOf(locale);
    return layout.before[negative] + digits + layout.after[negative];
}

// ---------------------------------------------------------------------------------------------
// Named formats and pattern kinds

enum class NamedKind
{
    None,
    Date,
    Number
};

// Names match whatever their case and outer spaces. A name added here also needs a branch in
// formatNamedDate or formatNamedNumber, since the last return of each stands for the one name it
// does not test.
NamedKind namedKind(const QString& pattern)
{
    static const QStringList dates = {QStringLiteral("general date"), QStringLiteral("long date"),
                                      QStringLiteral("medium date"),  QStringLiteral("short date"),
                                      QStringLiteral("long time"),    QStringLiteral("medium time"),
                                      QStringLiteral("short time")};
    static const QStringList numbers = {
        QStringLiteral("general number"), QStringLiteral("currency"),
        QStringLiteral("fixed"),          QStringLiteral("standard"),
        QStringLiteral("percent"),        QStringLiteral("scientific"),
        QStringLiteral("yes/no"),         QStringLiteral("true/false"),
        QStringLiteral("on/off")};
    const QString key = pattern.trimmed().toLower();
    if (dates.contains(key))
        return NamedKind::Date;
    if (numbers.contains(key))
        return NamedKind::Number;
    return NamedKind::None;
}

QString formatNamedDate(const Moment& m, const QString& key, const QLocale& locale)
{
    if (key == QLatin1String("general date"))
        return generalDate(m, locale);
    if (key == QLatin1String("long date"))
        return longDate(m, locale);
    if (key == QLatin1String("medium date")) {
        // Once the program has its long date, a medium date is written the same way.
        const QString& program = DateFormats::longPattern();
        return program.isEmpty() ? formatDate(m, QStringLiteral("dd-mmm-yy"), locale)
                                 : locale.toString(m.date, program);
    }
    if (key == QLatin1String("short date"))
        return shortDate(m, locale);
    if (key == QLatin1String("long time"))
        return longTime(m, locale);
    if (key == QLatin1String("medium time"))
        return formatDate(m, QStringLiteral("hh:nn AM/PM"), locale);
    return formatDate(m, QStringLiteral("hh:nn"), locale); // short time: 24-hour clock
}

// "1.23E+03": two decimals and a signed exponent of at least two digits.
QString formatScientific(const Decimal& value, const QLocale& locale)
{
    Decimal mantissa = value;
    int exponent = 0;
    if (!value.isZero()) {
        // 1234 has intLen 4, so the exponent is 3 and the mantissa 1.234; 0.05 has intLen -1,
        // which gives 5.00E-02. Zero skips this and shows 0.00E+00.
        exponent = value.intLen - 1;
        mantissa.intLen = 1;
        mantissa.roundTo(2);
        if (mantissa.intLen > 1) { // 9.995 became 10.00
            mantissa.intLen -= 1;
            exponent += 1;
        }
    }
    const QString digits =
        mantissa.integerDigits().isEmpty() ? QStringLiteral("0") : mantissa.integerDigits();
    QString text = digits + locale.decimalPoint() + mantissa.fractionDigits(2) + QLatin1Char('E') +
                   (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                   QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    return value.negative && !value.isZero() ? locale.negativeSign() + text : text;
}

// The digits as they are, with the locale's decimal point and no grouping.
QString formatGeneralNumber(const Decimal& value, const QLocale& locale)
{
    QString text = value.integerDigits();
    if (text.isEmpty())
        text = QStringLiteral("0");
    // Stored digits beyond the point: 12.5 gives 3 - 2 = 1 and 0.05 gives 1 + 1 = 2. For 1200 it
    // is negative, so no point is written.
    const int decimals = int(value.digits.size()) - value.intLen;
    if (decimals > 0)
        text += locale.decimalPoint() + value.fractionDigits(decimals);
    return value.negative && !value.isZero() ? locale.negativeSign() + text : text;
}

QString formatNamedNumber(const Decimal& value, const QString& key, const QLocale& locale)
{
    if (key == QLatin1String("general number"))
        return formatGeneralNumber(value, locale);
    if (key == QLatin1String("scientific"))
        return formatScientific(value, locale);
    if (key == QLatin1String("yes/no"))
        return value.isZero() ? QStringLiteral("No") : QStringLiteral("Yes");
    if (key == QLatin1String("true/false"))
        return value.isZero() ? QStringLiteral("False") : QStringLiteral("True");
    if (key == QLatin1String("on/off"))
        return value.isZero() ? QStringLiteral("Off") : QStringLiteral("On");
    if (key == QLatin1String("currency"))
        return formatCurrency(value, locale);
    if (key == QLatin1String("fixed"))
        return formatNumber(value, QStringLiteral("0.00"), locale);
    if (key == QLatin1String("standard"))
        return formatNumber(value, QStringLiteral("#,##0.00"), locale);
    return formatNumber(value, QStringLiteral("0.00%"), locale); // percent
}

// The pattern's characters that are not literal text ("\x" and "..." taken out).
QString patternCodes(const QString& pattern)
{
    QString codes;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            // The loop's increment then steps over the closing quote, or ends the scan when there
            // is none.
            i = end < 0 ? pattern.size() : end;
        } else {
            codes += c;
        }
    }
    return codes;
}

// What a custom pattern formats: digit placeholders make it a number pattern, date letters a
// date pattern.
NamedKind customKind(const QString& pattern)
{
    const QString codes = patternCodes(pattern);
    bool date = false;
    for (const QChar c : codes) {
        // A digit placeholder decides at once, even after date letters, while a date letter is
        // only noted until the end. A pattern with neither is taken for a number pattern.
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return NamedKind::Number;
        date |= isDateLetter(c) || c == QLatin1Char('/') || c == QLatin1Char(':');
    }
    date |= codes.contains(QLatin1String("ttttt"), Qt::CaseInsensitive);
    return date ? NamedKind::Date : NamedKind::Number;
}

// A text pattern: "@" (a character or a blank) and "&" (a character or nothing) placeholders,
// "<" and ">" for lower and upper case, "!" to fill the placeholders from the left.
bool isTextPattern(const QString& pattern)
{
    bool textMark = false;
    bool placeholder = false;
    for (const QChar c : patternCodes(pattern)) {
        if (c == QLatin1Char('@') || c == QLatin1Char('&'))
            placeholder = true;
        else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!'))
            textMark = true;
        else if (c == QLatin1Char('0') || c == QLatin1Char('#') || isDateLetter(c))
            return placeholder;
    }
    return placeholder || textMark;
}

QString formatText(QString text, const QString& pattern)
{
    struct Piece
    {
        bool placeholder = false;
        bool blank = false; // '@': a blank when there is no character for it
        QString literal;
    };
    // The pattern is read through before anything is written, because a "!" or a case mark applies
    // to the whole text wherever it stands, and the filling needs the number of placeholders.
    QList<Piece> pieces;
    bool fromLeft = false;
    int placeholders = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size())
                pieces.append({false, false, pattern.at(++i)});
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            pieces.append({false, false, pattern.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == QLatin1Char('@') || c == QLatin1Char('&')) {
            pieces.append({true, c == QLatin1Char('@'), {}});
            ++placeholders;
        } else if (c == QLatin1Char('<')) {
            text = text.toLower();
        } else if (c == QLatin1Char('>')) {
            text = text.toUpper();
        } else if (c == QLatin1Char('!')) {
            fromLeft = true;
        } else {
            pieces.append({false, false, QString(c)});
        }
    }
    // Characters beyond the placeholders go before them (after them when filled from the left).
    const qsizetype extra = qMax<qsizetype>(0, text.size() - placeholders);
    const QString over = fromLeft ? text.mid(text.size() - extra) : text.left(extra);
    const QString fill = fromLeft ? text.left(text.size() - extra) : text.mid(extra);
    // The first placeholder that gets a character. Filling is from the right by default: "1234"
    // under "@@@-@@@@" has four characters for seven places, so it starts at 3 and shows three
    // blanks, the dash and 1234.
    const qsizetype firstFilled = fromLeft ? 0 : placeholders - fill.size();
    QString out;
    int slot = 0;
    for (const Piece& piece : pieces) {
        if (!piece.placeholder) {
            out += piece.literal;
            continue;
        }
        if (slot == 0 && !fromLeft)
            out += over;
        const qsizetype at = slot - firstFilled;
        if (at >= 0 && at < fill.size())
            out += fill.at(at);
        else if (piece.blank)
            out += QLatin1Char(' ');
        ++slot;
        if (slot == placeholders && fromLeft)
            out += over;
    }
    // Without placeholders the whole text counts as beyond them and no slot has written it, so it
    // goes before the literals.
    return placeholders == 0 ? over + out : out;
}

// A number with no pattern: CStr's text, in the locale's decimal point.
QString plainNumber(const Value& v, const QLocale& locale)
{
    QString text;
    // Exact values are written from their digits, since the fifteen digits of jetNumberText would
    // shorten a long integer. Both branches use a dot and a plain minus, which are exchanged for
    // the locale's signs below.
    if (v.exact) {
        const Decimal& d = v.number;
        text = d.integerDigits();
        if (text.isEmpty())
            text = QStringLiteral("0");
        const int decimals = int(d.digits.size()) - d.intLen;
        if (decimals > 0)
            text += QLatin1Char('.') + d.fractionDigits(decimals);
        if (d.negative && !d.isZero())
            text.prepend(QLatin1Char('-'));
    } else {
        text = jetNumberText(v.asDouble);
    }
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

} // namespace

QString jetNumberText(double value)
{
    // Whole values go through an integer, which also writes negative zero as 0; the bound keeps
    // the cast within range. Others get fifteen significant digits, so 0.1 + 0.2 reads 0.3, and
    // 1e15 becomes 1E+15.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::asprintf("%.15G", value);
}

QVariant jetFormat(const QVariant& value, const QString& pattern, const QLocale& locale)
{
    if (!value.isValid() || value.isNull())
        return {};
    const Value v = classify(value, locale);
    // Text patterns come first and accept any kind of value. A number or date is written in its
    // plain form and then laid out, so 42 under "@@@@" gives two blanks and 42.
    if (!pattern.isEmpty() && isTextPattern(pattern)) {
        if (v.kind == Value::Text)
            return formatText(v.text, pattern);
        return formatText(v.kind == Value::Date ? generalDate(*v.moment, locale)
                                                : plainNumber(v, locale),
                          pattern);
    }
    // Text that is neither a number nor a date comes back unchanged from a number or date pattern.
    if (v.kind == Value::Text)
        return v.text;

    const QString key = pattern.trimmed().toLower();
    NamedKind kind = namedKind(pattern);
    const bool named = kind != NamedKind::None;
    if (pattern.isEmpty()) {
        if (v.kind == Value::Date)
            return generalDate(*v.moment, locale);
        return plainNumber(v, locale);
    }
    // The names must be ruled out first: "Fixed" and "Standard" contain date letters and would
    // otherwise be read as date patterns.
    if (!named)
        kind = customKind(pattern);

    if (kind == NamedKind::Date) {
        // A number under a date pattern is taken as a serial.
        const Moment m = v.moment ? *v.moment : momentOfSerial(v.asDouble);
        return named ? formatNamedDate(m, key, locale) : formatDate(m, pattern, locale);
    }
    // The reverse case: a date under a number pattern shows its serial, built here because
    // classify leaves the number of a date empty.
    const Decimal number = v.kind == Value::Number ? v.number : Decimal::fromDouble(v.asDouble);
    return named ? formatNamedNumber(number, key, locale) : formatNumber(number, pattern, locale);
}

} // namespace Db
