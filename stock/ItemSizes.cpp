/*
 * Writes and looks up sizes, items and item families directly in the database, keeping no state of
 * its own. Deleting means stamping the row's deleted column, so the lookups of items filter on it.
 * Size edits go through one list of fields that both sizeChanged and renameSize use, so the test
 * for a change and the write agree on what counts as one.
 */
#include "stock/ItemSizes.h"

#include "core/DBCalls.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <vector>

namespace Stock {

QString addSize(const QString& sizeGroup, const QString& name, qint64 listOrder)
{
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into [sizes] (db, sizegroup, [size], listorder) values (?, ?, ?, "
                       "?)"),
        {DBCalls::gDB(), sizeGroup, name, listOrder}, QStringLiteral("[sizes]"), true);
    // An empty key means no row was added, and raising here keeps the caller from going on with a
    // size that has no key.
    if (key.isEmpty())
        throw Db::DbError(QStringLiteral("The size %1 was not added to its size group.").arg(name));
    return key;
}

namespace {

// Each entry pairs a column and its readable name with the value as loaded and the value now. A
// further editable column belongs here, where both the test and the write pick it up.
std::vector<Db::FieldEdit> sizeFields(const SizeEdit& size)
{
    return {{QStringLiteral("[size]"), QStringLiteral("Description"), size.loadedName, size.name},
            {QStringLiteral("listorder"), QStringLiteral("place in the list"), size.loadedOrder,
             size.listOrder}};
}

} // namespace

bool sizeChanged(const SizeEdit& size)
{
    return !Db::changedFields(sizeFields(size)).empty();
}

void renameSize(const SizeEdit& size)
{
    Db::updateChanged(
        DBCalls::gConn(),
        {QStringLiteral("[sizes]"), QStringLiteral("k"), size.key, QStringLiteral("size"), {}},
        sizeFields(size));
}

// The row itself stays, so items still pointing to the size can go on showing its text.
void removeSize(const QString& sizeKey)
{
    Db::updateRecord(DBCalls::gConn(), QStringLiteral("update sizes set deleted=now() where k=?"),
                     {sizeKey}, QStringLiteral("size"));
}

QStringList itemsMadeInSize(const QString& sizeKey, const QString& family)
{
    QStringList names;
    const auto others = DBCalls::gConn().openRecordset(
        QStringLiteral("select distinct name from [item types] where [size] = ? and deleted "
                       "is null and (family is null or family <> ?) order by name"),
        {sizeKey, family});
    for (; !others->eof(); others->moveNext())
        names << others->text(QStringLiteral("name"));
    return names;
}

// A member may have several sizes recorded that the family is made in; the item with the lowest id
// is then taken, so the answer is the same each time.
QString memberSizeItem(const QString& family, const QString& memberKey)
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("select i.k from [item types] i, [member sizes] ms where "
                                     "i.[size] = ms.sizek and i.family = ? and ms.memberk = ? "
                                     "and i.deleted is null and ms.deleted is null order by i.id "
                                     "limit 1"),
                      {family, memberKey})
        .toString();
}

// The item is stamped first, so when it is refused as gone its barcodes are not touched. An item
// without barcodes is fine, as that update may match no row. Barcodes stamped earlier keep their
// own time.
void giveUpItem(const QString& itemKey)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    Db::updateRecord(conn, QStringLiteral("update [item types] set deleted=now() where k=?"),
                     {itemKey}, QStringLiteral("item"));
    conn.execute(QStringLiteral("update [item barcodes] set deleted=now() where item=? and "
                                "deleted is null"),
                 {itemKey});
    transaction.commit();
}

void foundFamily(const QString& itemKey)
{
    Db::updateRecord(DBCalls::gConn(), QStringLiteral("update [item types] set family=? where k=?"),
                     {itemKey, itemKey}, QStringLiteral("item"));
}

// With items of ids 4, 7 and 9, the item with id 4 is returned; once it is given up, the one with
// id 7 takes its place.
QString liveFamilyItem(const QString& family)
{
    return DBCalls::gConn()
        .scalarNative(QStringLiteral("select k from [item types] where family = ? and deleted "
                                     "is null order by id limit 1"),
                      {family})
        .toString();
}

} // namespace Stock
