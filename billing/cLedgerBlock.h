// One business operation's ledger postings, gathered in memory and written together: balanced
// pairs on ledger accounts, merged per account, moment and description, then posted once. Sales,
// payments and stock movements book through it and never write ledger rows themselves.
#pragma once

#include "core/LedgerBlock.h"
#include "platform/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace Billing {

class cTax;

class cLedgerBlock final : public ::LedgerBlock
{
public:
    // Positive and negative amounts are kept apart, so a line that got +5 and -3 writes two
    // rows: the ledger keeps both movements.
    struct Line
    {
        QString account;
        Db::Currency positive;
        Db::Currency negative;
        QString description;
        QDateTime date; // compared with its time of day
        bool posted = false;
        bool reloaded = false;
    };

    // Written into src and srctype of every row; empty and -1 write Null.
    const QString& src() const { return m_src; }
    void setSrc(const QString& src) { m_src = src; }
    qint32 srctype() const { return m_srctype; }
    void setSrctype(qint32 srctype) { m_srctype = srctype; }

    const std::vector<Line>& lines() const { return m_lines; }

    // Puts the block's lines back as they were when it was made, unless keep() ran: a booking
    // refused halfway adds nothing.
    class Undo
    {
    public:
        explicit Undo(cLedgerBlock& block) : m_block(block), m_lines(block.m_lines) {}
        ~Undo()
        {
            if (!m_kept)
                m_block.m_lines = std::move(m_lines);
        }
        void keep() { m_kept = true; }
        Undo(const Undo&) = delete;
        Undo& operator=(const Undo&) = delete;

    private:
        cLedgerBlock& m_block;
        std::vector<Line> m_lines;
        bool m_kept = false;
    };

    // account1 gets -amount and account2 +amount; 0 adds nothing. An amount for an account key
    // that is empty raises talvora::Error and changes nothing.
    void addLedger(const QString& account1, const QString& account2, Db::Currency amount,
                   const QDateTime& date, const QString& description);
    // Writes every line not yet written, in the order first touched, the positive row first,
    // all in one transaction (a savepoint within the caller's); a second post writes nothing new.
    void post() override;
    // Once for each account the block touched, in the order first touched.
    void reloadaccounts() override;

    // --- Sales and stock ----------------------------------------------------------------------

    // The sale of one line priced `inclusive` (tax included): its part without tax from sales
    // to what members owe, and each tax from the tax's account to the tax not yet paid.
    void newOrdrItem(Db::Currency inclusive, const cTax* tax, const QDateTime& date,
                     const QString& description);
    // Raises one order item and books it (see LedgerBlock). Without a tax object, one is made
    // for the item type and handed back. A row written as supplied books the stock leaving into
    // supplyBlock, at the item type's default buy price.
    QString newOrderItemFull(const QString& orderKey, const QString& itemTypeKey,
                             std::optional<bool> incTax, Db::Currency price,
                             cLedgerBlock& supplyBlock, std::unique_ptr<cTax>& tax,
                             const QString& supplyTo, QDateTime supplyDate, const QString& linkKey,
                             const QString& locationKey, const QString& supplierCode,
                             const QString& description, QDateTime& orderDate);
    QString newOrderItemFull(const QString& orderKey, const QString& itemTypeKey,
                             std::optional<bool> incTax, Db::Currency price,
                             const QString& supplyTo, const QDateTime& supplyDate,
                             const QString& linkKey, const QString& locationKey,
                             const QString& supplierCode, const QString& description,
                             QDateTime& orderDate) override;
    // Stock handed over, at the item type's default buy price.
    void supplyOrderItem(const QString& itemTypeKey, const QDateTime& date,
                         const QString& description);
    // Goods taken back or cancelled, back into stock.
    void restock(Db::Currency amount, const QDateTime& date);
    // A line sold at `price` cancelled or returned: its sale booked back, the part without tax
    // and each tax as the sale booked them.
    void cancelOrder(Db::Currency price, const cTax* tax, const QDateTime& date);
    // A line's price changed: the difference between the two sales.
    void repriceItem(Db::Currency oldPrice, Db::Currency newPrice, const cTax* tax,
                     const QDateTime& date);

    // --- Purchases and suppliers ----------------------------------------------------------
    // Stock on order and on hand are carried at standard cost (the items' default buy price),
    // what suppliers are owed at the order's prices; the differences go to purchase
    // differences. Each operation books all of its pairs or, when one is refused, none.

    // An order sent to a supplier: count units at `price`, carried at `standard`.
    void newStockOrder(qint32 count, Db::Currency standard, Db::Currency price,
                       const QDateTime& date, const QString& description);
    // Units received against an order line with `outstanding` still to come, at standard
    // `cost`; what comes beyond the order is a stock adjustment.
    void stockArrived(qint32 received, qint32 outstanding, Db::Currency cost,
                      const QDateTime& date);
    // A payment from `account` on an order that is owed `owed`; the part beyond it is an
    // overpayment.
    void paySupplier(const QString& account, Db::Currency amount, Db::Currency owed,
                     const QDateTime& date, const QString& description);
    // A supplier payment of `refund` cancelled back to `account`, on an order of `total` on which
    // `paid` had been paid: the overpaid part first, the rest makes the supplier owed again.
    void refundSupplier(const QString& account, Db::Currency paid, Db::Currency refund,
                        Db::Currency total, const QDateTime& date, const QString& description);
    // An order closed before it was complete, dated now: total and paid at the order's prices,
    // the values ordered and received at standard cost.
    void closePurchaseOrder(Db::Currency total, Db::Currency paid, Db::Currency orderedValue,
                            Db::Currency receivedValue);
    // An item's standard cost changed by `change`: its stock on hand and on sent, open orders
    // are revalued.
    void recost(const QString& itemTypeKey, Db::Currency change, const QDateTime& date);

private:
    void bookSaleChange(Db::Currency oldPrice, Db::Currency newPrice, const cTax* tax,
                        const QDateTime& date, const QString& description);
    void add(const QString& account, Db::Currency amount, const QDateTime& date,
             const QString& description);

    QString m_src;
    qint32 m_srctype = -1;
    std::vector<Line> m_lines;
};

} // namespace Billing
