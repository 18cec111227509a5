// A ledger block standing in for billing's: it raises the order items for real, so that the
// database shows what a save charged, and records what it was asked to book and post.
#pragma once

#include "core/DBCalls.h"
#include "core/LedgerBlock.h"

#include <QStringList>

class RecordingLedger : public LedgerBlock
{
public:
    // What every block made since the last reset was asked, in order.
    static inline QStringList calls;

    QString newOrderItemFull(const QString& orderKey, const QString& itemTypeKey,
                             std::optional<bool> incTax, Db::Currency price,
                             const QString& supplyTo, const QDateTime& supplyDate,
                             const QString& linkKey, const QString& locationKey,
                             const QString& supplierCode, const QString& description,
                             QDateTime& orderDate) override
    {
        QDateTime supplied = supplyDate;
        const QString key =
            DBCalls::neworderitem(orderKey, itemTypeKey, price, nullptr, supplyTo, supplied,
                                  linkKey, locationKey, supplierCode, description);
        calls << QStringLiteral("item %1 %2 tax:%3 to:%4 code:%5")
                     .arg(itemTypeKey, price.toString(),
                          QLatin1String(incTax ? (*incTax ? "yes" : "no") : "-"), supplyTo,
                          supplierCode);
        orderDate = supplied;
        return key;
    }
    void post() override { calls << QStringLiteral("post"); }
    void reloadaccounts() override { calls << QStringLiteral("reloadaccounts"); }
};
