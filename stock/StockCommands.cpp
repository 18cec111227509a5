/*
 * Carries out the writes behind the item library, the stock count, member sizes and supplier
 * catalogues, all on the connection from DBCalls::gConn(). Commands over several rows open a
 * Db::Transaction, do their steps and commit last, so an error on the way skips the commit. Most
 * of them then pass the error to failCommand, which puts the command's own sentence before the
 * database's. Deleting items or catalogue rows only stamps their "deleted" field, and the queries
 * for live records leave stamped rows out.
 */
#include "stock/StockCommands.h"

#include "billing/Financials.h"
#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "stock/Stock.h"
#include "stock/StockLog.h"

#include <QCoreApplication>

namespace Stock {
namespace {

// The English text is itself the key of the translation in the "Stock" context, so rewording a
// message at its call also needs a new translation.
QString commandText(const char* text)
{
    return QCoreApplication::translate("Stock", text);
}

// The error of a whole command, with what the database said.
[[noreturn]] void failCommand(const char* what, const talvora::Error& cause)
{
    // Called from a catch block, when the transaction object of the try has already been destroyed
    // without a commit. The messages that say nothing was changed rest on that order.
    throw talvora::Error(commandText(what) + QStringLiteral("\n\n") + cause.message());
}

// A non-empty family takes precedence over the item key. Its update skips sizes that are already
// stamped, so they keep the time of their first deletion.
void stampGroup(Db::Connection& conn, const ItemGroup& group)
{
    if (group.family.isEmpty())
        Db::updateRecord(conn, QStringLiteral("update [item types] set deleted=now() where k=?"),
                         {group.itemKey}, QStringLiteral("item"));
    else
        conn.execute(QStringLiteral("update [item types] set deleted=now() where family=? and "
                                    "deleted is null"),
                     {group.family});
}

// Returns 1 for a row added and 0 for one skipped, so callers can sum the results. An empty item
// key is skipped like an item already listed.
int addOne(const QString& supplierKey, const QString& itemKey, const QVariant& buy)
{
    if (itemKey.isEmpty() || cataloguelists(supplierKey, itemKey))
        return 0;
    DBCalls::insertkeyed(QStringLiteral("insert into [External Supplier Items] "
                                        "(db,supplier,item,buy) values(?,?,?,?)"),
                         {DBCalls::gDB(), supplierKey, itemKey, buy},
                         QStringLiteral("[External Supplier Items]"), false);
    return 1;
}

} // namespace

void movetofolder(const QList<ItemGroup>& groups, qint64 folderId)
{
    Db::Connection& conn = DBCalls::gConn();
    try {
        Db::Transaction tx(conn);
        // A family moves as a whole, deleted sizes included, since its update does not filter on
        // "deleted".
        for (const ItemGroup& group : groups) {
            if (group.family.isEmpty())
                Db::updateRecord(conn, QStringLiteral("update [item types] set parent=? where k=?"),
                                 {folderId, group.itemKey}, QStringLiteral("item"));
            else
                conn.execute(QStringLiteral("update [item types] set parent=? where family=?"),
                             {folderId, group.family});
        }
        tx.commit();
    } catch (const talvora::Error& e) {
        failCommand("The items could not be moved, and none was moved.", e);
    }
}

QList<HeldStock> heldstock(const QList<ItemGroup>& groups)
{
    Db::Connection& conn = DBCalls::gConn();
    QList<HeldStock> held;
    for (const ItemGroup& group : groups) {
        const bool family = !group.family.isEmpty();
        // A column name cannot be bound as a parameter, so it is put into the text from two fixed
        // words, while the key itself is bound. The result is sorted by name within each group,
        // not across groups.
        const auto rows = conn.openNative(
            QStringLiteral("SELECT t.k, t.name, s.avail FROM [item types] t JOIN [item stock] s "
                           "ON s.k = t.k WHERE t.%1 = ? AND t.deleted IS NULL AND t.isstock <> 0 "
                           "AND s.avail > 0 ORDER BY t.name, t.id")
                .arg(family ? QStringLiteral("family") : QStringLiteral("k")),
            {family ? group.family : group.itemKey});
        for (; !rows->eof(); rows->moveNext()) {
            // The columns are read by position: 0 is the key, 1 the name, 2 the stock. Five pieces
            // at a unit cost of 3.00 are held at 15.00.
            const qint64 count = rows->value(2).toLongLong();
            held << HeldStock{rows->value(1).toString(), count,
                              getdefaultbuy(rows->value(0).toString()) * count};
        }
    }
    return held;
}

void deletefromlibrary(const QList<ItemGroup>& groups, const QList<qint64>& folders)
{
    Db::Connection& conn = DBCalls::gConn();
    try {
        Db::Transaction tx(conn);
        // Nothing here looks up what a folder contains. A group the caller leaves out would stay
        // live with a parent that no longer exists.
        for (const ItemGroup& group : groups)
            stampGroup(conn, group);
        for (const qint64 folder : folders)
            Db::updateRecord(conn, QStringLiteral("delete from [item categories] where id=?"),
                             {folder}, QStringLiteral("folder"));
        tx.commit();
    } catch (const talvora::Error& e) {
        failCommand("The items and folders could not be deleted, and nothing was changed.", e);
    }
}

bool renamefolder(qint64 folderId, const QString& name)
{
    Db::Connection& conn = DBCalls::gConn();
    const QVariant stored = conn.scalarNative(
        QStringLiteral("select name from [item categories] where id=?"), {folderId});
    // The comparison is case-sensitive, so "belts" to "Belts" is written as a change. A folder
    // that is not found goes on to the update.
    if (stored.isValid() && stored.toString() == name)
        return false;
    Db::updateRecord(conn, QStringLiteral("update [item categories] set name=? where id=?"),
                     {name, folderId}, QStringLiteral("folder"));
    return true;
}

// The stock level is not overwritten: the difference is stored as a line of a closed order of its
// own, and its value is posted to the ledger.
bool adjuststock(const QString& itemKey, qint64 counted)
{
    Db::Connection& conn = DBCalls::gConn();
    const auto stock = conn.openRecordset(
        QStringLiteral("select * from [stock - available] where k=?"), {itemKey});
    if (stock->eof())
        return false;
    const qint64 current =
        stock->isNull(QStringLiteral("avail")) ? 0 : stock->longValue(QStringLiteral("avail"));
    if (current == counted)
        return true;
    // With 7 on record, a count of 10 gives 3 and a count of 4 gives -3. At a unit cost of 2.50
    // the ledger amounts are 7.50 and -7.50.
    const qint64 difference = counted - current;
    Billing::cLedgerBlock ledger;
    // Holds the message for the step under way and is changed as the work proceeds. The catch
    // raises this text, while the database's own message goes only to the log.
    QString failure = commandText("Could not record adjustment");
    try {
        Db::Transaction tx(conn);
        // The order is dated and closed from the start, so orderopenforlines refuses it further
        // lines. Its key is needed by the line below, which is why an empty key ends the attempt.
        const QString order = DBCalls::insertkeyed(
            QStringLiteral("insert into [purch order] (db, [membership number], [order date], "
                           "[ordered from], closed) values (?,?,Date(),'Adjustment',True)"),
            {DBCalls::gDB(), Routines::gUser()}, QStringLiteral("[purch order]"), false);
        if (order.isEmpty())
            throw talvora::Error(failure);
        failure = commandText("Could not record adjustment item");
        const QString line = DBCalls::insertkeyed(
            QStringLiteral("insert into [PO - Items] (db, [order], [item type], [count], buy, "
                           "[supply date]) values (?,?,?,?,0,date())"),
            {DBCalls::gDB(), order, itemKey, difference}, QStringLiteral("[PO - Items]"), false);
        if (line.isEmpty())
            throw talvora::Error(failure);
        const auto& accounts = Financials::gSysAccounts();
        ledger.addLedger(accounts[Financials::StockAdjustments], accounts[Financials::StockOnHand],
                         getdefaultbuy(itemKey) * difference, Clock::now(),
                         QStringLiteral("Stock Level Adjustment"));
        // Posted before the commit, so a ledger that cannot be posted also keeps the order and its
        // line from being committed.
        ledger.post();
        tx.commit();
    } catch (const talvora::Error& e) {
        qCWarning(lcStock).noquote()
            << "stock adjustment of" << itemKey << "not stored:" << e.message();
        throw talvora::Error(failure);
    }
    // Declared before the try so that it can be used here, where the code arrives only after a
    // successful commit.
    ledger.reloadaccounts();
    return true;
}

void keepmembersize(const QString& memberKey, const QString& sizeGroup, const QString& sizeKey)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    // The update comes first, and its row count decides whether a new record is inserted; both run
    // in one transaction. Errors reach the caller as raised, without a sentence of this command.
    const qint64 updated = conn.execute(
        QStringLiteral("update [member sizes] set sizek = ? where memberk = ? and sizegroup = ? "
                       "and deleted is null"),
        {sizeKey, memberKey, sizeGroup});
    if (updated == 0)
        DBCalls::insertkeyed(QStringLiteral("insert into [member sizes] (db, memberk, sizegroup, "
                                            "sizek) values (?, ?, ?, ?)"),
                             {DBCalls::gDB(), memberKey, sizeGroup, sizeKey},
                             QStringLiteral("[member sizes]"), false);
    tx.commit();
}

void setsupplieractive(const QString& supplierKey, bool active)
{
    Db::updateRecord(DBCalls::gConn(),
                     QStringLiteral("update [external suppliers] set active=? where k=?"),
                     {active ? 1 : 0, supplierKey}, QStringLiteral("supplier"));
}

bool orderopenforlines(const QString& orderKey)
{
    const auto state = DBCalls::gConn().openRecordset(
        QStringLiteral("select [order date], closed from [purch order] where k=?"), {orderKey});
    // A missing order counts as not open, and that is tested first because there is then no record
    // to read. An order date or the closed mark alone is enough to refuse lines.
    return !state->eof() && state->isNull(QStringLiteral("order date")) &&
           !state->boolValue(QStringLiteral("closed"));
}

// Rows stamped as deleted do not count, so an item taken off the list can be added again as a new
// row.
bool cataloguelists(const QString& supplierKey, const QString& itemKey)
{
    return !DBCalls::gConn()
                .openRecordset(QStringLiteral("select k from [External Supplier Items] where "
                                              "supplier=? and item=? and deleted is null"),
                               {supplierKey, itemKey})
                ->eof();
}

int addtocatalogue(const QString& supplierKey, const QList<CatalogueDrop>& dropped)
{
    Db::Connection& conn = DBCalls::gConn();
    int added = 0;
    try {
        Db::Transaction tx(conn);
        for (const CatalogueDrop& drop : dropped) {
            // With a family given, the drop's own item key and cost are ignored. A family of four
            // live sizes, one of them already listed, adds 3 to the result.
            if (drop.family.isEmpty()) {
                added += addOne(supplierKey, drop.itemKey, drop.buy);
                continue;
            }
            // Each size at its own cost, as a single item dropped.
            const auto sizes = conn.openRecordset(
                QStringLiteral("select a.[k],a.[default buy] from [item types] a where "
                               "a.family=? and deleted is null"),
                {drop.family});
            for (; !sizes->eof(); sizes->moveNext())
                added += addOne(supplierKey, sizes->textOr(QStringLiteral("k"), {}),
                                sizes->value(QStringLiteral("default buy")));
        }
        tx.commit();
    } catch (const talvora::Error& e) {
        failCommand("The items were not added to the supplier's list, and none was added.", e);
    }
    return added;
}

// Takes the keys of the catalogue rows themselves, not item keys, so the same item on another
// supplier's list is unaffected.
void removefromcatalogue(const QStringList& catalogueKeys)
{
    Db::Connection& conn = DBCalls::gConn();
    try {
        Db::Transaction tx(conn);
        for (const QString& key : catalogueKeys)
            Db::updateRecord(
                conn,
                QStringLiteral("update [External Supplier Items] set deleted=now() where k=?"),
                {key}, QStringLiteral("item on the supplier's list"));
        tx.commit();
    } catch (const talvora::Error& e) {
        failCommand("The items were not removed from the supplier's list, and none was removed.",
                    e);
    }
}

// Changes the cost on this one catalogue row; the item type's own [default buy] stays as it is.
void setcataloguecost(const QString& catalogueKey, Db::Currency cost)
{
    Db::updateRecord(
        DBCalls::gConn(), QStringLiteral("update [external supplier items] set buy=? where k=?"),
        {QVariant::fromValue(cost), catalogueKey}, QStringLiteral("item on the supplier's list"));
}

// Addresses the row by its catalogue key, like setcataloguecost. setsuppliercost later copies this
// code into an order line's "code" cell.
void setcataloguecode(const QString& catalogueKey, const QString& code)
{
    Db::updateRecord(
        DBCalls::gConn(),
        QStringLiteral("update [external supplier items] set [supplier code]=? where k=?"),
        {code, catalogueKey}, QStringLiteral("item on the supplier's list"));
}

} // namespace Stock
