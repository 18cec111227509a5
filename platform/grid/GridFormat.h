// How a cell value becomes text: plainly (the cell's text, the drag text) or through a display
// format such as "*Currency*", "*Short Date*" or "*h:nn am/pm*".
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace GridFormat {

QString plainText(const QVariant& value); // "" for no value
QString display(const QVariant& value, const QString& format);

// A number for sorting and numeric editors: numbers, money, dates (as days), numeric text.
bool toNumber(const QVariant& value, double* number);

// The calendar day of a date, a date and time, a date text or a date serial; an invalid date
// for anything else, a serial out of range included.
QDate toDate(const QVariant& value);

} // namespace GridFormat
