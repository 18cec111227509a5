// Writes the member browser makes straight from its rows: moving members to a location and the
// active mark. Values are bound; several members move together or not at all.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Grid;

namespace Db {
class Connection;
}

namespace Members {

// A member as a list row shows it: its key, and its name for a message about it.
struct ListedMember
{
    QString key;
    QString name;
};
// The member of the row whose key is `key`, named by the row's first and last name.
ListedMember listedMember(const Grid& grid, int row, const QString& key);

// Every member of `members` trains at `locationKey` from now on, in one transaction, or none
// does: the error then names the location by `locationName` and says that no member was moved;
// a member deleted elsewhere is named as listed, and the error is a Db::RecordGoneError.
void moveToLocation(Db::Connection& conn, const QList<ListedMember>& members,
                    const QString& locationKey, const QString& locationName);
// Db::RecordGoneError naming the member as listed when it was deleted elsewhere.
void setActive(Db::Connection& conn, const ListedMember& member, bool active);

// The report condition on `field` for the parameter `kind` of a member list: the selected
// "Student" rows for "Student" ("(FALSE)" without one), the chosen art or location for "Art"
// and "Venue", "(TRUE)" otherwise. The answers are SQL text, so the keys are quoted.
QString listParam(const Grid& grid, const QString& kind, const QString& field,
                  const QString& artKey, const QString& locationKey);

} // namespace Members
