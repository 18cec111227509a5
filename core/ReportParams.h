// The conditions a window answers a report's parameters with, written from typed values: a
// number bare, a date as a Jet date, a text in quotes. A window never writes the SQL itself.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <variant>

namespace ReportParams {

using Value = std::variant<qint64, QDate, QString>;

// The value as Jet SQL: 2024, dateserial(2024,3,5), 'O''Brien'.
QString literal(const Value& value);
// ((field) = value)
QString equals(const QString& field, const Value& value);
// ((field) in (a,b)); none() when there is no value.
QString in(const QString& field, const QList<Value>& values);
QString in(const QString& field, const QStringList& keys);
// The condition that holds for every row, and the one that holds for none.
QString all();
QString none();
// For the kinds "Selected_Year", "Selected_Month" and "Selected_Day": the field compared with
// that part of `day`; empty text for any other kind.
QString datePart(const QString& kind, const QString& field, const QDate& day);

} // namespace ReportParams
