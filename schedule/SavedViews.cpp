/*
 * Keeps a user's saved display lists in the views table. Changes to a stored view go through the
 * Db helpers, to which viewRecord describes the row and nameField the name before and after.
 * Removing a view stamps its row instead of deleting it.
 */
#include "schedule/SavedViews.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

namespace SavedViews {
namespace {

Db::EditedRecord viewRecord(const QString& key, const QString& name)
{
    return {QStringLiteral("views"), QStringLiteral("k"), key, QStringLiteral("view"), name};
}

Db::FieldEdit nameField(const QString& shown, const QString& name)
{
    return {QStringLiteral("name"), QStringLiteral("Name"), shown, name};
}

} // namespace

QString add(const QString& user, const QString& name, const QString& displays)
{
    return DBCalls::insertkeyed(
        QStringLiteral("insert into views (db,type,memberk,name,spec) values (?,1,?,?,?)"),
        {DBCalls::gDB(), user, name, displays}, QStringLiteral("views"), true);
}

void replace(const QString& viewKey, const QString& name, const QString& displays)
{
    // The name only words the refusal: the update goes by key and leaves the stored name alone.
    const Db::EditedRecord record = viewRecord(viewKey, name);
    Db::goneByName(record, [&] {
        Db::updateRecord(DBCalls::gConn(),
                         QStringLiteral("update views set spec=?, updated=? where k=?"),
                         {displays, Clock::now(), viewKey}, record.what);
    });
}

void rename(const QList<Name>& views)
{
    manage(views, {});
}

void manage(const QList<Name>& renamed, const QList<Name>& removed)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    for (const Name& named : renamed) {
        // Spaces around the new name are dropped before the comparison, so "Kids " for a view
        // shown as "Kids" is no change.
        Db::updateChanged(conn, viewRecord(named.key, named.name),
                          {nameField(named.shown, named.name.trimmed())});
    }
    const QDateTime now = Clock::now();
    for (const Name& named : removed) {
        const Db::EditedRecord record = viewRecord(named.key, named.name);
        // The same name as old and new value makes this a pure check that the view is still called
        // what the user saw.
        Db::requireAsLoaded(conn, record, {nameField(named.shown, named.shown)});
        Db::goneByName(record, [&] {
            Db::updateRecord(conn, QStringLiteral("update views set deleted=? where k=?"),
                             {now, named.key}, record.what);
        });
    }
    // A refusal in either loop leaves before this line, so earlier renames are undone with the
    // rest.
    transaction.commit();
}

} // namespace SavedViews
