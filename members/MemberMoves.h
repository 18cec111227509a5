// Writes the member browser makes straight from its rows: moving members to a location and the
// active mark. Values are bound; several members move together or not at all.
#pragma once

#include <QString>
#include <QStringList>

class Grid;

namespace Db {
class Connection;
}

namespace Members {

// Every member of `keys` trains at `locationKey` from now on, in one transaction, or none does:
// the error then names the location by `locationName` and says that no member was moved.
void moveToLocation(Db::Connection& conn, const QStringList& keys, const QString& locationKey,
                    const QString& locationName);
void setActive(Db::Connection& conn, const QString& key, bool active);

// The report condition on `field` for the parameter `kind` of a member list: the selected
// "Student" rows for "Student" ("(FALSE)" without one), the chosen art or location for "Art"
// and "Venue", "(TRUE)" otherwise. The answers are SQL text, so the keys are quoted.
QString listParam(const Grid& grid, const QString& kind, const QString& field,
                  const QString& artKey, const QString& locationKey);

} // namespace Members
