// The schedule window's saved views: a user's display lists stored under names. A display list
// is its entries joined by "|", each "s" (a member) or "d" (a place) and a key.
#pragma once

#include <QList>
#include <QString>

namespace SavedViews {

// Stores the display list as a new view of the user under the name; its key.
QString add(const QString& user, const QString& name, const QString& displays);
// Stores the display list in place of the view's own; a view gone since is refused by the name
// given.
void replace(const QString& viewKey, const QString& name, const QString& displays);

// A view as named here, and its name as it was shown (read from the file).
struct Name
{
    QString key;
    QString name;
    QString shown;
};
// Names each view again, all or none; a view gone since is refused by its new name.
void rename(const QList<Name>& views);
// Renames the views of `renamed` and stamps those of `removed` deleted, all or none, each on
// condition that its name is still the one shown: a view deleted or renamed elsewhere since is
// refused by the name given, and nothing is written (a view renamed elsewhere to the name given
// here is the same change, and taken).
void manage(const QList<Name>& renamed, const QList<Name>& removed);

} // namespace SavedViews
