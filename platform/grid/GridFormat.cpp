/*
 * Turns variants into cell text, sort numbers and calendar days. display strips the asterisks from
 * a named format and formats through Db::jetFormat; without a format it falls back on plainText,
 * which picks a form by the value's type and sends dates and times through the same formatting.
 * toDate relies on toNumber for values that are neither dates nor text.
 */
#include "platform/grid/GridFormat.h"

#include "platform/base/LogCategories.h"
#include "platform/db/Currency.h"
#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/JetFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace GridFormat {

namespace {

// Currency is a custom type without a built-in type id to name in a switch, so it is tested apart,
// ahead of the switches below.
bool isCurrency(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Db::Currency>();
}

QString formatted(const QVariant& value, const QString& pattern)
{
    try {
        const QVariant text = Db::jetFormat(value, pattern);
        return text.isNull() ? QString() : text.toString();
    } catch (const Db::DbError& e) {
        // A date beyond the calendar's range shows as it is stored.
        qCDebug(lcGrid).noquote() << "shown unformatted:" << e.message();
        return value.toString();
    }
}

} // namespace

QString plainText(const QVariant& value)
{
    // Most cells hold text: shared as it is, without a conversion.
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    if (!value.isValid() || value.isNull())
        return {};
    if (isCurrency(value))
        return value.value<Db::Currency>().toSqlText();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Db::jetNumberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return formatted(value, QStringLiteral("Short Date"));
    case QMetaType::QDateTime:
        return formatted(value, QStringLiteral("General Date"));
    case QMetaType::QTime:
        return formatted(value, QStringLiteral("Long Time"));
    default:
        return value.toString();
    }
}

QString display(const QVariant& value, const QString& format)
{
    // The size test below keeps a lone "*" from counting as both asterisks; "**" leaves an empty
    // pattern and so shows the plain text.
    QString pattern = format.trimmed();
    // The grid writes named formats between asterisks: "*Currency*".
    if (pattern.size() >= 2 && pattern.startsWith(QLatin1Char('*')) &&
        pattern.endsWith(QLatin1Char('*')))
        pattern = pattern.mid(1, pattern.size() - 2).trimmed();
    if (pattern.isEmpty() || !value.isValid() || value.isNull())
        return plainText(value);
    return formatted(value, pattern);
}

bool toNumber(const QVariant& value, double* number)
{
    // No value leaves number untouched; a failed conversion further down writes 0 to it and still
    // returns false.
    if (!value.isValid() || value.isNull())
        return false;
    if (isCurrency(value)) {
        *number = value.value<Db::Currency>().toDouble();
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        *number = double(value.toDate().toJulianDay());
        return true;
    case QMetaType::QDateTime: {
        // Whole days plus the part of the day gone by: 18:00 adds 64800000 / 86400000 = 0.75.
        const QDateTime moment = value.toDateTime();
        *number =
            double(moment.date().toJulianDay()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
        return true;
    }
    case QMetaType::QTime:
        *number = value.toTime().msecsSinceStartOfDay() / 86400000.0;
        return true;
    case QMetaType::QString: {
        // Text is read in the C locale, with a point as the decimal sign.
        bool ok = false;
        *number = value.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default: {
        bool ok = false;
        *number = value.toDouble(&ok);
        return ok;
    }
    }
}

QDate toDate(const QVariant& value)
{
    double serial = 0;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString: {
        const auto fromText = Db::serialFromText(value.toString());
        if (!fromText)
            return {};
        serial = *fromText;
        break;
    }
    default:
        if (!toNumber(value, &serial))
            return {};
        break;
    }
    // A number from either path counts as a date serial; one that has no date ends as an invalid
    // QDate.
    return Db::tryDateFromSerial(serial).value_or(QDate());
}

} // namespace GridFormat
