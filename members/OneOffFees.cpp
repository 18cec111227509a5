/*
 * Reads the one-off fees of a package and books them as a single order for a member. The two steps
 * are separate: ofPackage only reads, and charge takes the list it is given and writes through the
 * caller's ledger block. Errors leave charge as exceptions, so the caller must hold the
 * transaction that undoes a half-written order.
 */
#include "members/OneOffFees.h"

#include "core/DBCalls.h"
#include "core/LedgerBlock.h"
#include "core/RoutinesUser.h"
#include "members/MemberSaveError.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace OneOffFees {
namespace {
const QString kCritical = QStringLiteral("Critical Error");
// What the fee items are recorded as coming from.
const QString kSupplierCode = QStringLiteral("grading");
} // namespace

QList<Fee> ofPackage(const QString& packageKey)
{
    QList<Fee> fees;
    if (packageKey.isEmpty())
        return fees;
    // The link and the item type can each be deleted on their own, so both stamps are tested.
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT [price], [item types].k, [item types].inctax FROM [Fee Group Link] "
                       "INNER JOIN [item types] ON [Fee Group Link].itemk = [item types].k "
                       "WHERE ((([item types].frequency)=2) AND [fee group link].deleted is null "
                       "and [item types].deleted is null and (([Fee Group Link].groupk)=?))"),
        {packageKey});
    for (; !rs->eof(); rs->moveNext()) {
        Fee fee;
        fee.itemTypeKey = rs->text(QStringLiteral("k"));
        // A Null setting leaves incTax without a value, which keeps "not set" apart from a plain
        // false.
        if (!rs->isNull(QStringLiteral("inctax")))
            fee.incTax = rs->boolValue(QStringLiteral("inctax"));
        fee.price = rs->currencyValue(QStringLiteral("price"));
        fees << fee;
    }
    return fees;
}

void charge(const QString& memberKey, const QList<Fee>& fees, LedgerBlock& ledger)
{
    // Without this a package with no one-off fees would raise an order with no items.
    if (fees.isEmpty())
        return;
    const QString order = DBCalls::neworder(memberKey, Clock::today(), Routines::gUser());
    if (order.isEmpty())
        throw MemberSaveError(
            kCritical,
            QStringLiteral("Unable to raise a new order, please quit and check your disk space"));
    for (const Fee& fee : fees) {
        QDateTime booked;
        const QString item = ledger.newOrderItemFull(order, fee.itemTypeKey, fee.incTax, fee.price,
                                                     memberKey, QDateTime(), QString(), QString(),
                                                     kSupplierCode, QString(), booked);
        // An empty key means the item was not booked. Throwing here also skips the post, even if
        // earlier fees already went into the block.
        if (item.isEmpty())
            throw MemberSaveError(kCritical, QStringLiteral("Unable to save new order items, "
                                                            "please quit and check your disk "
                                                            "space"));
    }
    // Posted once, after the last item, so the block holds all the fees by then.
    ledger.post();
}

} // namespace OneOffFees
