/*
 * Builds the condition texts for reports from typed values. Everything goes through literal, which
 * picks the SQL form by the type the value holds; equals and in put the field in front of it, and
 * datePart reduces a day to a number first. The field is inserted as given, without quoting, so
 * the caller must pass a valid SQL expression.
 */
#include "core/ReportParams.h"

#include "core/RoutinesSql.h"
#include "platform/db/SqlNames.h"

namespace ReportParams {

QString literal(const Value& value)
{
    if (const qint64* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    if (const QDate* date = std::get_if<QDate>(&value))
        return Routines::sqldateserial(*date);
    return Db::textLiteral(std::get<QString>(value));
}

QString equals(const QString& field, const Value& value)
{
    return QStringLiteral("((") + field + QStringLiteral(") = ") + literal(value) +
           QLatin1Char(')');
}

QString in(const QString& field, const QList<Value>& values)
{
    // SQL has no empty "in ()" list, so an empty choice becomes the condition that no row meets.
    if (values.isEmpty())
        return none();
    QStringList items;
    items.reserve(values.size());
    for (const Value& value : values)
        items << literal(value);
    // The numbers 2 and 5 for the field f give "((f) in (2,5))".
    return QStringLiteral("((") + field + QStringLiteral(") in (") + items.join(QLatin1Char(',')) +
           QStringLiteral("))");
}

QString in(const QString& field, const QStringList& keys)
{
    QList<Value> values;
    values.reserve(keys.size());
    for (const QString& key : keys)
        values << Value(key);
    return in(field, values);
}

QString all()
{
    return QStringLiteral("(True)");
}

QString none()
{
    return QStringLiteral("(FALSE)");
}

QString datePart(const QString& kind, const QString& field, const QDate& day)
{
    if (kind == QLatin1String("Selected_Year"))
        return equals(field, qint64(day.year()));
    // For 5 March 2024 and the field m this gives "((m) = 3)", a bare number without a leading
    // zero.
    if (kind == QLatin1String("Selected_Month"))
        return equals(field, qint64(day.month()));
    if (kind == QLatin1String("Selected_Day"))
        return equals(field, qint64(day.day()));
    return {};
}

} // namespace ReportParams
