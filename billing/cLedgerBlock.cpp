/*
 * Turns sales, stock movements and supplier payments into ledger lines held in memory, and writes
 * them on request. The booking methods work out amounts and pass them to addLedger, which takes
 * the amount from the first account and gives it to the second, so a pair sums to zero. Bookings
 * of several pairs hold an Undo until they finish, so an exception midway leaves no part behind.
 * Call post() before reloadaccounts(): a line is marked once reloaded, and a line reloaded before
 * it was written would not be reloaded again afterwards.
 */
#include "billing/cLedgerBlock.h"

#include "billing/Financials.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace Billing {
namespace {

const QString kMemberOrder = QStringLiteral("Member Order");

// Both an invalid date and one whose serial is 0 count as "no date". Validity is tested first, so
// toSerial is given only valid dates.
bool isZeroDate(const QDateTime& date)
{
    return !date.isValid() || Db::toSerial(date) == 0.0;
}

// A pair between two system accounts; an amount of 0 books nothing and needs no account.
void bookSystem(cLedgerBlock& block, Financials::SysAccount from, Financials::SysAccount to,
                Db::Currency amount, const QDateTime& date, const QString& description)
{
    // addLedger skips 0 as well, but its arguments are evaluated first, so without this test the
    // two account lookups would run even when there is nothing to book.
    if (!amount.isZero())
        block.addLedger(Financials::sysAccount(from), Financials::sysAccount(to), amount, date,
                        description);
}

void requireAccount(const QString& account, const QString& description)
{
    if (account.isEmpty()) {
        throw talvora::Error(
            QStringLiteral("\"%1\" cannot be booked: it has no ledger account to go to. Nothing "
                           "was saved; set the account up, then try again.")
                .arg(description));
    }
}

} // namespace

void cLedgerBlock::addLedger(const QString& account1, const QString& account2, Db::Currency amount,
                             const QDateTime& date, const QString& description)
{
    if (amount.isZero())
        return;
    // Both accounts are checked before either line is touched; otherwise a missing second account
    // would leave half a pair in the block.
    requireAccount(account1, description);
    requireAccount(account2, description);
    // A negative amount simply turns the pair round: -20 gives account1 +20 and account2 -20.
    // Cancellations and price cuts rely on this.
    add(account1, -amount, date, description);
    add(account2, amount, date, description);
}

void cLedgerBlock::add(const QString& account, Db::Currency amount, const QDateTime& date,
                       const QString& description)
{
    // A line already written takes no more: what is added after a post is a line of its own.
    auto line = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line& l) {
        // The date must match to the time of day, so bookings merge only when callers pass the
        // same moment, not merely the same day.
        return !l.posted && l.account == account && l.date == date && l.description == description;
    });
    if (line == m_lines.end()) {
        m_lines.push_back({account, {}, {}, description, date});
        // push_back may move the vector's storage, so the iterator is taken afresh.
        line = std::prev(m_lines.end());
    }
    if (amount > Db::Currency())
        line->positive += amount;
    else
        line->negative += amount;
}

void cLedgerBlock::post()
{
    Db::Transaction transaction(DBCalls::gConn());
    for (const Line& line : m_lines) {
        if (line.posted)
            continue;
        for (const Db::Currency amount : {line.positive, line.negative}) {
            // A line touched on one side only writes one row, and a line with +5 and -3 writes
            // two; the sides are not netted to 2.
            if (!amount.isZero()) {
                Financials::addledgerrow(line.account, m_srctype, m_src, amount, line.description,
                                         line.date);
            }
        }
    }
    transaction.commit();
    // Marked only after the commit, so if a row fails, the lines stay unwritten in the block and a
    // later post() tries all of them again.
    for (Line& line : m_lines)
        line.posted = true;
}

void cLedgerBlock::reloadaccounts()
{
    for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
        if (line->reloaded)
            continue;
        Financials::reloadaccountsfor(line->account);
        // Starts at the line itself, so it is marked along with later lines of the same account:
        // for accounts A, B, A the outer loop reloads A and B once each. The marks follow the
        // call, so an account whose reload throws is still due.
        for (auto same = line; same != m_lines.end(); ++same) {
            if (same->account == line->account)
                same->reloaded = true;
        }
    }
}

// --- Sales and stock ---------------------------------------------------------------------------

void cLedgerBlock::newOrdrItem(Db::Currency inclusive, const cTax* tax, const QDateTime& date,
                               const QString& description)
{
    using namespace Financials;
    // taxOnOrder can be refused after the sale's own pair has been added; the Undo then takes that
    // pair out again.
    Undo undo(*this);
    // The first argument says that the price includes tax. If 110 splits into 100 and 10 of tax,
    // this pair books 100 and taxOnOrder the rest; without a tax object the whole 110 is booked
    // here.
    const Db::Currency exclusive = tax ? tax->applytaxes(true, inclusive).exclusive : inclusive;
    addLedger(sysAccount(Sales), sysAccount(SalesOwed), exclusive, date, description);
    if (tax)
        tax->taxOnOrder(inclusive, *this, date);
    undo.keep();
}

QString cLedgerBlock::newOrderItemFull(const QString& orderKey, const QString& itemTypeKey,
                                       std::optional<bool> incTax, Db::Currency price,
                                       cLedgerBlock& supplyBlock, std::unique_ptr<cTax>& tax,
                                       const QString& supplyTo, QDateTime supplyDate,
                                       const QString& linkKey, const QString& locationKey,
                                       const QString& supplierCode, const QString& description,
                                       QDateTime& orderDate)
{
    // The price is always taken as tax-inclusive, so the override changes nothing on the books.
    Q_UNUSED(incTax);
    // The moment goes back to the caller through the reference. Passing the same variable for the
    // next item gives both sales one date, which lets their lines merge.
    if (isZeroDate(orderDate))
        orderDate = Clock::now();
    // A tax object passed in is used without comparing it with itemTypeKey, so a caller moving on
    // to another item type must pass an empty pointer or the right tax.
    if (!tax) {
        tax = std::make_unique<cTax>();
        tax->setItemk(itemTypeKey);
    }
    // A sale that cannot be booked leaves no item behind and nothing booked.
    Db::Transaction transaction(DBCalls::gConn());
    Undo undoSale(*this);
    // Both copies are taken before anything is booked. When supplyBlock is this same block, as in
    // the shorter overload, they are equal, so the order in which they are put back does not
    // matter.
    Undo undoSupply(supplyBlock);
    // A row the insert writes as supplied comes back with its supply date, and is booked so.
    const QString key =
        DBCalls::neworderitem(orderKey, itemTypeKey, price, tax.get(), supplyTo, supplyDate,
                              linkKey, locationKey, supplierCode, description);
    // Leaves before the commit and before either block has been changed.
    if (key.isEmpty())
        return key;
    newOrdrItem(price, tax.get(), orderDate, kMemberOrder);
    // supplyDate only decides whether the stock is booked out; the lines themselves are dated with
    // the present moment.
    if (!isZeroDate(supplyDate))
        supplyBlock.supplyOrderItem(itemTypeKey, Clock::now(), kMemberOrder);
    // This commits the order item, not the ledger: the lines stay in memory until the caller posts
    // the blocks. The Undos are released afterwards, so a failed commit also takes the lines back.
    transaction.commit();
    undoSale.keep();
    undoSupply.keep();
    return key;
}

QString cLedgerBlock::newOrderItemFull(const QString& orderKey, const QString& itemTypeKey,
                                       std::optional<bool> incTax, Db::Currency price,
                                       const QString& supplyTo, const QDateTime& supplyDate,
                                       const QString& linkKey, const QString& locationKey,
                                       const QString& supplierCode, const QString& description,
                                       QDateTime& orderDate)
{
    // The tax object made for the item lives only for this call, so each call makes its own. Sale
    // and supply both go into this block.
    std::unique_ptr<cTax> tax;
    return newOrderItemFull(orderKey, itemTypeKey, incTax, price, *this, tax, supplyTo, supplyDate,
                            linkKey, locationKey, supplierCode, description, orderDate);
}

void cLedgerBlock::supplyOrderItem(const QString& itemTypeKey, const QDateTime& date,
                                   const QString& description)
{
    using namespace Financials;
    // The buy price is looked up at the time of the call, whatever date is passed. A price of 0
    // books nothing.
    addLedger(sysAccount(StockOnHand), sysAccount(GoodsHandedOver),
              DBCalls::getdefaultbuy(itemTypeKey), date, description);
}

// The pair of supplyOrderItem turned round. The amount comes from the caller, so it cancels the
// handover exactly only if it equals what was booked then.
void cLedgerBlock::restock(Db::Currency amount, const QDateTime& date)
{
    using namespace Financials;
    addLedger(sysAccount(GoodsHandedOver), sysAccount(StockOnHand), amount, date,
              QStringLiteral("Cancelled/Returned Goods"));
}

void cLedgerBlock::cancelOrder(Db::Currency price, const cTax* tax, const QDateTime& date)
{
    // A cancellation is a change to a price of 0. For a sale of 100 without tax the difference is
    // -100, so Sales gets +100 and SalesOwed -100.
    bookSaleChange(price, Db::Currency(), tax, date, QStringLiteral("Cancelled Order"));
}

void cLedgerBlock::repriceItem(Db::Currency oldPrice, Db::Currency newPrice, const cTax* tax,
                               const QDateTime& date)
{
    bookSaleChange(oldPrice, newPrice, tax, date, QStringLiteral("Repriced Order"));
}

void cLedgerBlock::bookSaleChange(Db::Currency oldPrice, Db::Currency newPrice, const cTax* tax,
                                  const QDateTime& date, const QString& description)
{
    using namespace Financials;
    // Both sales worked out as newOrdrItem books them, so the difference undoes the old one to
    // the cent.
    const auto exclusive = [tax](Db::Currency price) {
        return tax ? tax->applytaxes(true, price).exclusive : price;
    };
    // Covers the tax pairs too: a component with an empty account is refused after earlier pairs
    // may already be in the block.
    Undo undo(*this);
    addLedger(sysAccount(Sales), sysAccount(SalesOwed), exclusive(newPrice) - exclusive(oldPrice),
              date, description);
    if (tax) {
        // One pair for each tax, described by the tax's own name and not by the description passed
        // in, so tax lines do not say whether the order was cancelled or repriced.
        for (const auto& c : tax->components()) {
            addLedger(c.accountk, sysAccount(TaxUnpaid),
                      tax->taxComponent(true, newPrice, c.rate) -
                          tax->taxComponent(true, oldPrice, c.rate),
                      date, c.name);
        }
    }
    undo.keep();
}

// --- Purchases and suppliers -----------------------------------------------------------------

void cLedgerBlock::newStockOrder(qint32 count, Db::Currency standard, Db::Currency price,
                                 const QDateTime& date, const QString& description)
{
    using namespace Financials;
    Undo undo(*this);
    // The second pair brings stock on order from the order's price to standard cost. For 10 units
    // at 9 with a standard of 10, the first books 90 and the second 10, leaving 100 on order and
    // 90 owed. A standard below the price makes the second pair negative.
    bookSystem(*this, OwedToSuppliers, StockOnOrder, price * count, date, description);
    bookSystem(*this, PurchaseDifferences, StockOnOrder, (standard - price) * count, date,
               description + QStringLiteral(" Adjustment"));
    undo.keep();
}

void cLedgerBlock::stockArrived(qint32 received, qint32 outstanding, Db::Currency cost,
                                const QDateTime& date)
{
    using namespace Financials;
    Undo undo(*this);
    qint32 againstOrder = 0;
    // With 12 received, 10 outstanding and a cost of 5, 50 leaves stock on order and 10 comes from
    // adjustments. If nothing was outstanding, againstOrder stays 0 and all the units received are
    // additional.
    if (outstanding > 0) {
        againstOrder = std::min(received, outstanding);
        bookSystem(*this, StockOnOrder, StockOnHand, cost * againstOrder, date,
                   QStringLiteral("Purchase Order Items Received"));
    }
    if (received > outstanding) {
        bookSystem(*this, StockAdjustments, StockOnHand, cost * (received - againstOrder), date,
                   QStringLiteral("PO Order Items Received (Additional)"));
    }
    undo.keep();
}

void cLedgerBlock::paySupplier(const QString& account, Db::Currency amount, Db::Currency owed,
                               const QDateTime& date, const QString& description)
{
    using namespace Financials;
    Undo undo(*this);
    Db::Currency onOwed;
    // Paying 120 when 100 is owed books 100 against the debt and 20 as a purchase difference. When
    // owed is 0 or negative, onOwed stays 0 and the whole payment is overpaid.
    if (owed > Db::Currency()) {
        onOwed = std::min(amount, owed);
        addLedger(account, sysAccount(OwedToSuppliers), onOwed, date, description);
    }
    const Db::Currency overpaid = amount - onOwed;
    if (overpaid > Db::Currency())
        addLedger(account, sysAccount(PurchaseDifferences), overpaid, date, description);
    undo.keep();
}

void cLedgerBlock::refundSupplier(const QString& account, Db::Currency paid, Db::Currency refund,
                                  Db::Currency total, const QDateTime& date,
                                  const QString& description)
{
    using namespace Financials;
    Undo undo(*this);
    // `paid` must still include the payment being refunded. With 120 paid on a total of 100 and a
    // refund of 50, 20 comes out of the overpayment and the other 30 is owed again, reversing the
    // split that paySupplier made.
    const Db::Currency surplus = paid - total;
    Db::Currency overpaid;
    if (surplus > Db::Currency()) {
        overpaid = std::min(refund, surplus);
        addLedger(sysAccount(PurchaseDifferences), account, overpaid, date, description);
    }
    const Db::Currency owedAgain = refund - overpaid;
    if (owedAgain > Db::Currency())
        addLedger(sysAccount(OwedToSuppliers), account, owedAgain, date, description);
    undo.keep();
}

void cLedgerBlock::closePurchaseOrder(Db::Currency total, Db::Currency paid,
                                      Db::Currency orderedValue, Db::Currency receivedValue)
{
    using namespace Financials;
    const QString adjustment = QStringLiteral("Purchase Order Closed Adjustment");
    const QDateTime now = Clock::now();
    Undo undo(*this);
    Db::Currency owed = total - paid;
    const Db::Currency notReceived = orderedValue - receivedValue;
    if (notReceived > Db::Currency()) {
        Db::Currency settled;
        if (owed > Db::Currency()) {
            // What never arrived first cancels what is still owed, up to the smaller of the two.
            // With 30 owed and 40 not received, 30 is settled and 10 goes to purchase differences.
            settled = std::min(owed, notReceived);
            bookSystem(*this, StockOnOrder, OwedToSuppliers, settled, now,
                       QStringLiteral("Purchase Order Closed (Not Received)"));
            owed -= settled;
        }
        if (notReceived - settled > Db::Currency())
            bookSystem(*this, StockOnOrder, PurchaseDifferences, notReceived - settled, now,
                       adjustment);
    }
    // Taken after the settlement, so at most one of the two adjustments is booked. With 80 owed
    // and 30 not received, 30 is settled and the remaining 50 is booked here.
    if (owed > Db::Currency())
        bookSystem(*this, PurchaseDifferences, OwedToSuppliers, owed, now, adjustment);
    undo.keep();
}

void cLedgerBlock::recost(const QString& itemTypeKey, Db::Currency change, const QDateTime& date)
{
    using namespace Financials;
    const QString description = QStringLiteral("Item Cost Change");
    Undo undo(*this);
    // `change` is the difference per unit, not the new cost: a rise of 2 with 10 units on hand
    // adds 20. The quantities are those of the moment of the call, even if `date` is another day.
    bookSystem(*this, StockAdjustments, StockOnHand, change * DBCalls::stockavailable(itemTypeKey),
               date, description);
    // Ordered lines count up and lines already received count down; only sent orders were
    // booked to stock on order, so only their lines are revalued.
    const auto onOrder = DBCalls::gConn().openRecordset(
        QStringLiteral("select sum(iif(isnull([supply date]), i.count, -i.count)) "
                       "from [po - items] i, [purch order] p where [item type]=? and "
                       "i.cancelled is null and not closed and p.[order date] is not null "
                       "and p.k=i.order"),
        {itemTypeKey});
    // A sum over no matching rows yields a row holding null rather than no row, so both cases are
    // tested and mean that nothing is on order.
    const QVariant units = onOrder->eof() ? QVariant() : onOrder->value(0);
    if (units.isValid() && !units.isNull())
        bookSystem(*this, PurchaseDifferences, StockOnOrder, change * units.toLongLong(), date,
                   description);
    undo.keep();
}

} // namespace Billing
