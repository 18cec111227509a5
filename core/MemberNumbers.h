// Membership numbers: the next free number from the school's pattern, the preview of a pattern,
// and moving the sequence on once a member has been saved with the proposed number.
#pragma once

#include <QDateTime>
#include <QString>

namespace Db {
class Connection;
}

namespace Routines {

// The next free number, or "" when numbering is off, the settings cannot be read, or the pattern
// cannot give a number that is not taken. Taken numbers are skipped by moving the stored
// sequence on, one per number tried.
QString nextmembernumber(Db::Connection& conn);
QString nextmembernumber(); // on the program's connection

// After a member was saved with `number`: moves the sequence on when that number is still the one
// that would be proposed. Writes nothing for a typed or older number. Returns why the sequence
// could not be moved on, empty when it was or had not to be: the member is saved all the same,
// and the next proposal moves past the number it finds taken.
QString commitmembernumber(const QString& number, Db::Connection& conn);
QString commitmembernumber(const QString& number); // on the program's connection

// What `pattern` gives today for `sequence`: every "%date" becomes the current date in
// `dateFormat`, then every "%num" the sequence in `sequenceFormat` (both tokens case-sensitive).
QString formatmembernumber(const QString& pattern, qint64 sequence, const QString& sequenceFormat,
                           const QString& dateFormat);

// Set by every nextmembernumber(): the sequence value and the moment of the last proposal.
qint64 gNextSeq();
QDateTime gLastNumDate();

} // namespace Routines
