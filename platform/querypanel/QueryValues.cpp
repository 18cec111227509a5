/*
 * Converts between the values a condition row holds and the literals put into its SQL.
 * valueLiteral picks the form by ValueClass, which valueClassOf derives from the field's type;
 * valueOfLiteral undoes the quoting and the dateserial form. textInQuotes and likeText prepare
 * text that lands inside quotes or a LIKE pattern. A value that does not fit its class raises
 * QueryError with the condition's name in front.
 */
#include "platform/querypanel/QueryValues.h"

#include "platform/db/DateSerial.h"
#include "platform/querypanel/Query.h"

#include <QDate>
#include <QRegularExpression>

namespace QueryPanel {
namespace {

// Anchored at both ends, with digits required on both sides of a point: -3.50 passes, while .5,
// 1e3 and 1,5 do not.
const QRegularExpression& numberPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    return re;
}

QString dateLiteral(const QString& value, const QString& where)
{
    const QString text = value.trimmed();
    if (numberPattern().match(text).hasMatch())
        return text; // already a serial number
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            moment = QDateTime(day, QTime(0, 0));
    }
    if (!moment.isValid())
        throw QueryError(
            QStringLiteral("%1: \"%2\" is not a date (write it as year-month-day, 2026-03-31).")
                .arg(where, value));
    // A plain date arrives here as midnight: 2026-03-31 gives dateserial(2026,03,31).
    if (moment.time() == QTime(0, 0))
        return QStringLiteral("dateserial(%1,%2,%3)")
            .arg(moment.date().year())
            .arg(moment.date().month(), 2, 10, QLatin1Char('0'))
            .arg(moment.date().day(), 2, 10, QLatin1Char('0'));
    // Fixed notation keeps an exponent out of the SQL, and the padding zeros go: noon's
    // .5000000000 becomes .5.
    return QString::number(Db::toSerial(moment), 'f', 10).remove(QRegularExpression("0+$"));
}

} // namespace

ValueClass valueClassOf(int fieldType)
{
    switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
        return ValueClass::Number;
    case ftBoolean:
        return ValueClass::Boolean;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return ValueClass::Date;
    default:
        return ValueClass::Text; // keys of this database are text too
    }
}

QString textInQuotes(const QString& value)
{
    QString text = value;
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString likeText(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// One pass from left to right undoes likeText: "[%]" was written as "[[][%]]" and comes back as
// "[%]".
QString likeTextValue(const QString& pattern)
{
    static const QRegularExpression listed(QStringLiteral(R"(\[([%_\[])\])"));
    return QString(pattern).replace(listed, QStringLiteral("\\1"));
}

QString valueLiteral(const QString& value, ValueClass kind, const QString& where)
{
    switch (kind) {
    case ValueClass::Text:
        // Text keeps its outer spaces; the other classes are trimmed.
        return QLatin1Char('\'') + textInQuotes(value) + QLatin1Char('\'');
    case ValueClass::Number:
        if (!numberPattern().match(value.trimmed()).hasMatch())
            throw QueryError(QStringLiteral("%1: \"%2\" is not a number.").arg(where, value));
        return value.trimmed();
    case ValueClass::Boolean: {
        const QString v = value.trimmed().toLower();
        // Jet stores True as -1, so that counts as true beside 1.
        if (v == QLatin1String("true") || v == QLatin1String("-1") || v == QLatin1String("1"))
            return QStringLiteral("True");
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return QStringLiteral("False");
        throw QueryError(QStringLiteral("%1: \"%2\" is neither True nor False.").arg(where, value));
    }
    case ValueClass::Date:
        return dateLiteral(value, where);
    }
    return {};
}

QString valueOfLiteral(const QString& literal)
{
    // The length check keeps a lone apostrophe from serving as both the opening and the closing
    // quote.
    if (literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) &&
        literal.endsWith(QLatin1Char('\'')))
        return literal.mid(1, literal.size() - 2)
            .replace(QStringLiteral("''"), QStringLiteral("'"));
    static const QRegularExpression date(QStringLiteral(R"(^dateserial\((\d+),(\d+),(\d+)\)$)"));
    const auto m = date.match(literal);
    if (m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
            .toString(Qt::ISODate);
    // Numbers, True, False and serial numbers stay as written; valueLiteral accepts them again in
    // that form.
    return literal;
}

} // namespace QueryPanel
