/*
 * Bills a grading entrant for dropped items, or files order lines that are already billed under
 * the entry. The first path opens an order, adds an item per line through one ledger block, posts
 * the block and commits, then hands back a callback for rereading the accounts. The second path
 * restamps existing order items. Both use the same supplier code, and both leave by an exception
 * before the commit when a step fails.
 */
#include "grading/EntryCharges.h"

#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "grading/GradingLog.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Transaction.h"

#include <memory>

namespace Grading {
namespace {

// The entrant query counts an entry's fees by this same text in suppliercode, so changing it here
// alone would take new fees out of that count.
const QString kChargeSupplier = QStringLiteral("grading");

} // namespace

std::function<void()> chargeEntry(const QString& memberKey, const QString& entryKey,
                                  const QDate& eventDay, const QList<ChargeLine>& lines)
{
    // A callback that does nothing, not a null one, so the caller can run the result without
    // testing it.
    if (lines.isEmpty())
        return [] {};
    // Shared because the returned callback outlives this call and still needs the block that was
    // posted.
    auto block = std::make_shared<Billing::cLedgerBlock>();
    Billing::cLedgerBlock& ledger = *block;
    QString order;
    try {
        Db::Transaction transaction(DBCalls::gConn());
        order = DBCalls::neworder(memberKey, Clock::today(), Routines::gUser());
        if (order.isEmpty())
            throw talvora::Error(QStringLiteral("no order was added"));
        const QDateTime supplied(eventDay, QTime(0, 0));
        for (const ChargeLine& line : lines) {
            QDateTime ordered;
            const QString item =
                line.stock ? ledger.newOrderItemFull(order, line.itemType, line.incTax, line.price,
                                                     QString(), QDateTime(), QString(), QString(),
                                                     QString(), QString(), ordered)
                           : ledger.newOrderItemFull(order, line.itemType, line.incTax, line.price,
                                                     QString(), supplied, QString(), entryKey,
                                                     kChargeSupplier, QString(), ordered);
            if (item.isEmpty())
                throw talvora::Error(QStringLiteral("an item was not added"));
        }
        ledger.post();
        transaction.commit();
    } catch (const talvora::Error& e) {
        // The log keeps the real cause, while staff get a general text. An order key that is still
        // empty means the failure came before any item was tried.
        qCWarning(lcGrading).noquote()
            << QStringLiteral("Grading charges for member %1 not saved: %2")
                   .arg(memberKey, e.message());
        throw talvora::Error(
            order.isEmpty()
                ? QStringLiteral("Unable to save orders, please quit and check your disk space")
                : QStringLiteral("Unable to save all new order items, please quit and check "
                                 "your disk space"));
    }
    // The account windows read the new lines once they are committed.
    return [block] { block->reloadaccounts(); };
}

void tieOrderLines(const QString& entryKey, const QStringList& orderItemKeys)
{
    if (orderItemKeys.isEmpty())
        return;
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    // Runs inside one transaction, so a failure on the third key also undoes the first two.
    for (const QString& key : orderItemKeys)
        Db::updateRecord(conn,
                         QStringLiteral("update [order items] set locationk=?, suppliercode=? "
                                        "where k=?"),
                         {entryKey, kChargeSupplier, key},
                         QStringLiteral("charge of the grading entry"));
    transaction.commit();
}

} // namespace Grading
