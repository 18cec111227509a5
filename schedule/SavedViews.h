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

struct Name
{
    QString key;
    QString name;
};
// Names each view again, all or none; a view gone since is refused by its new name.
void rename(const QList<Name>& views);
// Renames the views of `renamed` and stamps those of `removed` deleted, all or none; a view
// deleted elsewhere since is refused by the name given, and nothing is written.
void manage(const QList<Name>& renamed, const QList<Name>& removed);

} // namespace SavedViews
