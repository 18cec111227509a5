// The families members belong to: creating one, renaming one and reading its name. Names are
// bound, so any text (apostrophes, double quotes) is stored exactly as given.
#pragma once

#include <QString>

namespace Families {

// Adds a family of that name; its key, or "" when no row was added. With ownTransaction the
// row and its key are written together or not at all.
QString create(const QString& name, bool ownTransaction);
// Gives the family shown under `shownName` a new name; a family gone since is refused by the
// name shown.
void rename(const QString& familyKey, const QString& shownName, const QString& name);
// The family's name as stored, trimmed of blanks; "" when no family has the key.
QString storedName(const QString& familyKey);

} // namespace Families
