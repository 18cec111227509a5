// How a cell value becomes text: plainly (the cell's text, the drag text) or through a display
// format such as "*Currency*", "*Short Date*" or "*h:nn am/pm*".
#pragma once

#include <QString>
#include <QVariant>

namespace GridFormat {

QString plainText(const QVariant& value); // "" for no value
QString display(const QVariant& value, const QString& format);

// A number for sorting and numeric editors: numbers, money, dates (as days), numeric text.
bool toNumber(const QVariant& value, double* number);

} // namespace GridFormat
