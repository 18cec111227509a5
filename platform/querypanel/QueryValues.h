// Condition values as SQL literals: text between single quotes with its apostrophes doubled,
// numbers and Booleans bare, dates as dateserial(yyyy,mm,dd), moments with a time of day as
// their serial number. A value that is not of its field's type is refused, never spliced.
#pragma once

#include <QString>

namespace QueryPanel {

enum class ValueClass
{
    Text,
    Number,
    Boolean,
    Date
};

ValueClass valueClassOf(int fieldType);

// `where` names the condition in the message of a refusal.
QString valueLiteral(const QString& value, ValueClass kind, const QString& where);
// Text to stand inside quotes the template already writes.
QString textInQuotes(const QString& value);
// A typed value inside a LIKE pattern, its wildcards and "[" matched as typed ("5[%]"), and back.
QString likeText(const QString& value);
QString likeTextValue(const QString& pattern);
// The value that valueLiteral turned into `literal`.
QString valueOfLiteral(const QString& literal);

} // namespace QueryPanel
