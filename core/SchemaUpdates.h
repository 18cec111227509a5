// Brings a stored database up to the schema this program ships: the saved queries and the
// indexes added since the file was made are created when missing, a saved query stored in
// another form is made again in the shipped one, columns added to a table since are added, and
// indexes that a newer one replaced are
// dropped once their replacement stands. The members' stored money and grades are made when
// missing and worked out again when their definitions may have changed; other tables and data
// are never changed.
#pragma once

class QString;

namespace Db {
class Connection;
}

namespace SchemaUpdates {

// Runs on a database that opened and may be written. An index that the stored rows refuse
// (a unique index over rows that repeat) is left out and logged, and the one it would replace
// stays; the program then works as before on that file.
void apply(Db::Connection& conn);

// True for a column that apply() adds to a database made before the column was: a database
// without it is not missing a part.
bool addedLater(const QString& table, const QString& column);

// Works every member's stored money and grades out again from the orders, payments and
// gradings: for a writer that set the triggers aside.
void refillStored(Db::Connection& conn);

} // namespace SchemaUpdates
