// What the query model says a result column holds, found by the column's name or the display
// name the query panel gives it, so that a date serial or an amount is shown as one.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace ExtractColumns {

enum class Kind
{
    Other,
    Date,
    Time,
    DateTime,
    Money,
    Member, // a member's key, shown and printed as the member's name
    Art     // an art's key, shown and printed as the art's name
};

// By lower-case column and display name (a member's or an art's key by display name only);
// empty (and logged) when the model cannot be read.
QHash<QString, Kind> kinds();
Kind kindOf(const QHash<QString, Kind>& kinds, const QString& column);
// A number of a date, time or money column as the program shows one; other values (a member's
// or an art's key too: KeyNames reads it as a name) as text.
QString shown(const QVariant& value, Kind kind);

} // namespace ExtractColumns
