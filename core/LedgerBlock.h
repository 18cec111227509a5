// A block of ledger postings as code below billing needs it: raising a charged line with its
// sale booked, then writing the block once. Billing registers the real block at start-up; until
// then create() refuses, so no charge is raised without its postings.
#pragma once

#include "platform/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LedgerBlock
{
public:
    virtual ~LedgerBlock() = default;

    // Inserts one [order items] row priced `price` (tax included) with the taxes of its item
    // type, and books its sale into this block; a supplied row also books the stock leaving.
    // Returns the new row's key, or "" when nothing was inserted (nothing is booked then). An
    // order date of 0 (or invalid) is booked as now and handed back.
    virtual QString newOrderItemFull(const QString& orderKey, const QString& itemTypeKey,
                                     std::optional<bool> incTax, Db::Currency price,
                                     const QString& supplyTo, const QDateTime& supplyDate,
                                     const QString& linkKey, const QString& locationKey,
                                     const QString& supplierCode, const QString& description,
                                     QDateTime& orderDate) = 0;
    // Writes the lines not yet written; callers hold the save's transaction around it.
    virtual void post() = 0;
    // Asks the open ledger account windows to reload the accounts the block touched; after the
    // commit.
    virtual void reloadaccounts() = 0;

    using Factory = std::function<std::unique_ptr<LedgerBlock>()>;
    // An empty factory removes the registration (tests).
    static void setFactory(Factory factory);
    // A new empty block; talvora::Error when no ledger is registered.
    static std::unique_ptr<LedgerBlock> create();
};
