/*
 * Checks a transaction, asks about the change due, and then writes its lines, payments, refunds
 * and ledger entries in a single database transaction. A Saver works through shared references to
 * the money, the lines and one ledger block. Its stale-data checks come first, then the items,
 * which gives new lines the keys that the payment links need, then the money. The block gathers
 * the bookings along the way and is posted just before the commit. A failure at any step is
 * thrown, so the rollback happens before a message box opens, and the caller's lines are restored
 * from a copy.
 */
#include "billing/TransactionSave.h"

#include "billing/Financials.h"
#include "billing/PaymentAllocation.h"
#include "billing/PaymentTotals.h"
#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/Dialogs.h"
#include "core/RoutinesUser.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QLoggingCategory>
#include <algorithm>

namespace Billing {

using Db::Currency;

namespace {

const QString kCriticalError = QStringLiteral("Critical Error");
const QString kReturnUpdateError = QStringLiteral("Return Update Error");
const QString kTransactionItem = QStringLiteral("item of the transaction");
const QString kTransactionChanged = QStringLiteral("Transaction Changed");
// An order item as stored, with what is paid on it now.
const QString kStoredItem =
    QStringLiteral("SELECT i.[buy] AS [buy], i.[taxdetail] AS [taxdetail], i.[cancelled] AS "
                   "[cancelled], i.[supply date] AS [supplied], (SELECT TOTAL(l.[amount]) FROM "
                   "[payment link] l INNER JOIN [zz_member_payments] p ON p.[k] = l.[payment] "
                   "WHERE l.[order] = i.[k] AND l.[refunded] IS NULL) AS [paid] FROM [order "
                   "items] i WHERE i.[k] = ?");
const QString kChangedMeanwhile =
    QStringLiteral("The bills or the credit of this transaction were changed by another save "
                   "since they were shown. Nothing was saved; check the amounts read again and "
                   "save once more.");

// Added to the message for general errors. Failures caused by a change elsewhere leave it out,
// because those ask the user to look at the amounts again before retrying.
const QString kKeptForAnotherTry =
    QStringLiteral("\r\n\r\nNothing of this transaction was saved; its lines and amounts are "
                   "kept, so it can be saved again.");

// A failure with the message the user is told once everything is rolled back.
class SaveFailure : public talvora::Error
{
public:
    // The text travels as the base error's message. The flag ends up in
    // SaveResult::changedMeanwhile and turns the box from an error into a warning. Because this
    // derives from talvora::Error, its handler must stand before the one for the base class.
    SaveFailure(const QString& title, const QString& text, bool changedMeanwhile = false)
        : talvora::Error(text), m_title(title), m_changed(changedMeanwhile)
    {}
    const QString& title() const { return m_title; }
    bool changedMeanwhile() const { return m_changed; }

private:
    QString m_title;
    bool m_changed;
};

QString transactionMoneyText(Currency amount)
{
    return Db::jetFormat(QVariant::fromValue(amount), QStringLiteral("Currency")).toString();
}

QVariant money(Currency amount)
{
    return QVariant::fromValue(amount);
}

// Opens a message box, so call it only when no database transaction is open: the save would
// otherwise wait on the user with its transaction held.
void refuse(const QString& title, const QString& text, Dialogs::Icon icon = Dialogs::Icon::Critical)
{
    Dialogs::ask({title, text, icon, Dialogs::Ok});
}

// Declared ahead because checktransaction() calls it, while its body needs the complete Saver
// class defined further down.
SaveCheck checkedAsShown(const TransactionMoney& money, const std::vector<BillLine>& lines);

} // namespace

SaveCheck checktransaction(const TransactionMoney& m, const std::vector<BillLine>& lines)
{
    // Each side is added up first and rounded once, so fractions of a cent cannot refuse a save.
    // With 50.00 received and 10.00 credit, retaining 5.00 and allocating 55.00 passes (60.00
    // against 60.00), while allocating 56.00 is refused.
    if ((m.retained + m.allocated).roundCents() > (m.received + m.creditavailable).roundCents()) {
        refuse(QStringLiteral("Not enough funds"),
               QStringLiteral("Cannot allocate more funds than are available."));
        return SaveCheck::NotEnoughFunds;
    }
    // Reached by a negative payment only when credit hides it from the funds check: -5.00 received
    // with 20.00 credit and 10.00 allocated passes above as 10.00 against 15.00.
    if (m.received < Currency()) {
        refuse(QStringLiteral("Invalid Payment"), QStringLiteral("Negative payments not allowed."));
        return SaveCheck::InvalidPayment;
    }
    // A negative retained amount would loosen the funds check: -10.00 retained and 60.00 allocated
    // add up to just 50.00. This test closes that gap.
    if (m.retained < Currency()) {
        refuse(QStringLiteral("Invalid Retained Credit"),
               QStringLiteral("A negative retained credit is not allowed."));
        return SaveCheck::InvalidRetainedCredit;
    }
    // A member's transaction may leave items to be handed over later; one without a member may
    // not.
    if (!m.forMember && !checksupplied(lines))
        return SaveCheck::UnsuppliedItems;
    // Rounding keeps a remainder such as 0.004 from raising a question about change of nothing.
    // With no change due the early look at the database is skipped, as writetransaction() makes
    // the same comparisons itself.
    if (m.change.roundCents() > Currency()) {
        // A save the write would refuse is refused before the change is asked for.
        if (const SaveCheck read = checkedAsShown(m, lines); read != SaveCheck::Passed)
            return read;
        // A till is worked with Enter: it pays the change the box offers.
        const Dialogs::Button answer =
            Dialogs::ask({QStringLiteral("Change Required"),
                          transactionMoneyText(m.change) + QStringLiteral(" change required."),
                          Dialogs::Icon::Information, Dialogs::Ok | Dialogs::Cancel, Dialogs::Ok});
        // Anything but Ok stops the save, and nothing has been written at this point.
        if (answer != Dialogs::Ok)
            return SaveCheck::ChangeDeclined;
    }
    return SaveCheck::Passed;
}

namespace {

// Falls back to the type key when the type has no row or a blank name, so that a message can still
// point at the item.
QString itemName(const QString& type)
{
    const QString name = DBCalls::gConn()
                             .scalarNative(QStringLiteral("SELECT [name] FROM [item types] WHERE "
                                                          "[k] = ?"),
                                           {type})
                             .toString();
    return name.isEmpty() ? type : name;
}

// The line's stored item in the user's words: one gone since it was shown is named as the list
// shows it.
Db::EditedRecord itemRecord(const BillLine& line)
{
    return {QStringLiteral("[order items]"), QStringLiteral("k"), line.k, kTransactionItem,
            line.name.isEmpty() ? itemName(line.type) : line.name};
}

// What the save gives back on a line: all that was paid on a cancelled or returned one, the
// negative Pay of one repriced below what was paid.
Currency givenBack(const BillLine& line)
{
    // A positive result means money to return; zero or less means none. An unmarked line with Pay
    // -10.00 and 30.00 paid gives back 10.00, one with Pay 25.00 yields -25.00 and so gives
    // nothing. The cap at the paid amount keeps a refund from exceeding what is on the line.
    return line.mark != BillLine::Mark::None ? line.paid : std::min(-line.pay, line.paid);
}

bool givesBack(const BillLine& line)
{
    return givenBack(line) > Currency();
}

// The line's price as stored; an item deleted outright is refused by name, as the update of one
// stamped would be.
Currency storedPrice(const BillLine& line)
{
    // saveitems() must call this before it updates the row, since the ledger needs the old price
    // next to the new one. A null price counts as zero.
    const auto row = DBCalls::gConn().openNative(
        QStringLiteral("SELECT [buy] FROM [order items] WHERE [k] = ?"), {line.k});
    if (row->eof())
        throw Db::RecordGoneError(Db::recordGoneMessage(itemRecord(line)));
    return Currency::fromVariant(row->value(QStringLiteral("buy"))).value_or(Currency());
}

// The work inside the one database transaction.
class Saver
{
public:
    // Money, lines and block are held by reference and must outlive the Saver. Ledger entries
    // carry the start of the transaction's date, not the moment of saving.
    Saver(const TransactionMoney& money, std::vector<BillLine>& lines, cLedgerBlock& block)
        : m_money(money), m_lines(lines), m_block(block), m_when(money.date.startOfDay())
    {}

    void checkShownLines();
    void checkSavedLines();
    void checkUnchanged();
    void saveitems();
    void savepayments();

private:
    QString payer() const { return m_money.forMember ? m_money.payerk : QString(); }
    QVariant payerValue() const
    {
        // Without a member this is a null value, which leaves the payment's member column empty
        // and makes the comparison in paidByAnother() look for payments that do have a member.
        return m_money.forMember ? QVariant(m_money.payerk) : QVariant();
    }
    void saveNewItem(BillLine& line);
    void cancelItem(const BillLine& line);
    void recordReturn(const BillLine& line);
    void refund(BillLine& line, Currency back);
    void allocateMoney();
    void storeTaxes(const BillLine& line);
    bool paidByAnother(const BillLine& line) const;

    const TransactionMoney& m_money;
    std::vector<BillLine>& m_lines;
    cLedgerBlock& m_block;
    const QDateTime m_when;
    // Empty until the first new item needs an order; the other new items of this save then join
    // the same one. m_returnOrder works the same way for returned goods.
    QString m_order;
    QString m_returnOrder;
};

// Every saved line meets its item as the window showed it: anything paid, cancelled, repriced,
// handed over or deleted since would make this save's amounts wrong, so none of it is written
// and each changed item is named.
void Saver::checkShownLines()
{
    Db::Connection& conn = DBCalls::gConn();
    QStringList changed;
    for (const BillLine& line : m_lines) {
        // A line without a key is new, so there is no stored row it could disagree with.
        if (line.k.isEmpty())
            continue;
        const auto row = conn.openNative(kStoredItem, {line.k});
        const QString name = line.name.isEmpty() ? itemName(line.type) : line.name;
        if (row->eof()) {
            changed << QStringLiteral("%1: deleted, so it leaves this transaction").arg(name);
            continue;
        }
        // This also catches a line marked for cancellation here that another save cancelled first,
        // which would otherwise be refunded a second time.
        if (!row->isNull(QStringLiteral("cancelled"))) {
            changed << QStringLiteral("%1: cancelled, so it leaves this transaction").arg(name);
            continue;
        }
        QStringList what;
        const Currency buy = row->currencyValue(QStringLiteral("buy"));
        // The comparison uses the price last read, not the one typed. Shown 20.00, typed 25.00 and
        // stored 20.00 is no conflict; stored 22.00 is. A line with no shown price skips the test.
        if (line.shownPrice && *line.shownPrice != buy)
            what << QStringLiteral("repriced to %1 (shown here as %2)")
                        .arg(transactionMoneyText(buy), transactionMoneyText(*line.shownPrice));
        const Currency paid = row->currencyValue(QStringLiteral("paid"));
        if (paid != line.paid)
            what << QStringLiteral("paid %1 in all (shown here as %2)")
                        .arg(transactionMoneyText(paid), transactionMoneyText(line.paid));
        // A hand-over made elsewhere matters only if this save would hand the item over again;
        // otherwise it does not stop the save.
        if (line.toSupplyNow() && !row->isNull(QStringLiteral("supplied")))
            what << QStringLiteral("handed over already");
        if (!what.isEmpty())
            changed << name + QStringLiteral(": ") + what.join(QStringLiteral(", "));
    }
    if (changed.isEmpty())
        return;
    // Thrown after the loop so that one message lists all the changed items. The final argument
    // marks the failure as a change made elsewhere.
    throw SaveFailure(
        kTransactionChanged,
        (changed.size() == 1
             ? QStringLiteral("Since this transaction showed it, this item was changed elsewhere:")
             : QStringLiteral("Since this transaction showed them, these items were changed "
                              "elsewhere:")) +
            QStringLiteral("\r\n\r\n%1\r\n\r\nNothing was saved. The lines now show what is "
                           "stored, keeping what was typed here where it still applies. Check the "
                           "amounts and save again.")
                .arg(changed.join(QStringLiteral("\r\n"))),
        true);
}

// A refund goes out as this transaction's change, so it must be this payer's money.
void Saver::checkSavedLines()
{
    for (const BillLine& line : m_lines) {
        if (line.k.isEmpty())
            continue;
        // The query runs only for lines that return money. One foreign payment is enough to
        // refuse, whatever the size of the refund: with 20.00 from this payer and 10.00 from
        // another, giving back 5.00 is still turned down.
        if (givesBack(line) && paidByAnother(line)) {
            throw SaveFailure(
                QStringLiteral("Paid by Someone Else"),
                QStringLiteral("The %1 on this transaction was paid by someone other than the "
                               "payer of this transaction, so its refund cannot be paid out here. "
                               "Nothing was saved; open the transaction of whoever paid for it "
                               "(the member who paid, or no member for a cash sale) and refund it "
                               "there.")
                    .arg(itemName(line.type)));
        }
    }
}

// Any money still counted on the line that came from a payment not of this payer (for no
// member: a payment with a member).
bool Saver::paidByAnother(const BillLine& line) const
{
    // IS NOT compares nulls as ordinary values. For a member it matches payments of other members
    // and payments with no member; for a null payer it matches those that name one. A plain <>
    // would miss every row where either side is null.
    const QVariant found = DBCalls::gConn().scalarNative(
        QStringLiteral("SELECT COUNT(*) FROM [payment link] l INNER JOIN [zz_member_payments] p "
                       "ON p.[k] = l.[payment] WHERE l.[order] = ? AND l.[refunded] IS NULL "
                       "AND p.[membership number] IS NOT ?"),
        {line.k, payerValue()});
    return found.toLongLong() > 0;
}

void Saver::saveitems()
{
    Db::Connection& conn = DBCalls::gConn();
    for (BillLine& line : m_lines) {
        // Noted before saveNewItem() fills in the key. Tested afterwards, a new line would look
        // like a stored one and could go through the reprice step as well.
        const bool wasSaved = !line.k.isEmpty();
        if (!wasSaved) {
            saveNewItem(line);
        } else if (line.mark != BillLine::Mark::None) {
            cancelItem(line);
            // A cancelled or returned line takes no further step here, even if its supply box is
            // ticked or its price was edited. Its money goes back later, in savepayments().
            continue;
        }
        // A new line has its key by now, so it is handed over by the same update as a stored one.
        if (line.toSupplyNow()) {
            Db::goneByName(itemRecord(line), [&] {
                Db::updateRecord(
                    conn, QStringLiteral("update [order items] set [supply date]=? where k=?"),
                    {m_money.date, line.k}, kTransactionItem);
            });
            m_block.supplyOrderItem(line.type, m_when, QStringLiteral("Supplied Order"));
            // The line moves from tick box to date, so saving it again later will not supply it
            // twice. A failed save undoes this through the snapshot.
            line.supplyTick.reset();
            line.supplied = m_money.date;
        }
        if (wasSaved && line.reprice) {
            const Currency before = storedPrice(line);
            // The taxes must take the new price before the update, because taxString() is stored
            // with it and the ledger call below reads the same object.
            if (line.taxes)
                line.taxes->setTotals(line.taxes->applytaxes(true, line.price));
            Db::goneByName(itemRecord(line), [&] {
                // Price and tax detail go out in one statement, so the row does not hold a new
                // price beside old taxes.
                if (line.taxes)
                    Db::updateRecord(conn,
                                     QStringLiteral("update [order items] set [buy]=?, "
                                                    "taxdetail=? where k=?"),
                                     {money(line.price), line.taxes->taxString(), line.k},
                                     kTransactionItem);
                else
                    Db::updateRecord(conn,
                                     QStringLiteral("update [order items] set [buy]=? where k=?"),
                                     {money(line.price), line.k}, kTransactionItem);
            });
            m_block.repriceItem(before, line.price, line.taxes.get(), m_when);
            // Clearing the flag and moving shownPrice along lets checkUnchanged() accept this
            // save's own reprice. The refund survives the re-read: 30.00 paid on a price lowered
            // to 20.00 has Pay -10.00 and owing 0.00, and the smaller of the two is still -10.00.
            line.reprice = false;
            if (line.shownPrice)
                line.shownPrice = line.price;
        }
    }
}

void Saver::saveNewItem(BillLine& line)
{
    // The order is created on demand, so a save that only touches stored items adds no empty
    // order.
    if (m_order.isEmpty()) {
        m_order = DBCalls::neworder(payer(), m_money.date, Routines::gUser());
        if (m_order.isEmpty())
            throw SaveFailure(kCriticalError,
                              QStringLiteral("Unable to save orders, please quit and check your "
                                             "disk space"));
    }
    QDateTime orderDate = m_when;
    line.k = m_block.newOrderItemFull(
        m_order, line.type, std::nullopt, line.price, m_block, line.taxes, QString(), QDateTime(),
        QString(), m_money.fixedpayerk, QStringLiteral("grading"), QString(), orderDate);
    // An empty key has to stop the save: the supply update and the payment links find the item by
    // it.
    if (line.k.isEmpty())
        throw SaveFailure(kCriticalError,
                          QStringLiteral("Unable to save all new order items, please quit and "
                                         "check your disk space"));
}

void Saver::cancelItem(const BillLine& line)
{
    Db::Connection& conn = DBCalls::gConn();
    // Price and supply date are read before the row is stamped, since both the return and the
    // ledger entry depend on them. A row that is gone is left for the update below to report by
    // name.
    const auto item = conn.openNative(
        QStringLiteral("SELECT [buy], [supply date] FROM [order items] WHERE [k] = ?"), {line.k});
    const Currency price = item->eof() ? Currency() : item->currencyValue(QStringLiteral("buy"));
    // Goods never handed over cannot come back: a return of them is a cancellation.
    const bool handedOver = !item->eof() && !item->isNull(QStringLiteral("supply date"));
    Db::goneByName(itemRecord(line), [&] {
        Db::updateRecord(conn, QStringLiteral("update [order items] set [cancelled]=? where k=?"),
                         {m_money.date, line.k}, kTransactionItem);
    });
    if (line.mark == BillLine::Mark::Return && handedOver)
        recordReturn(line);
    // The full stored price is cancelled here, paid or not. What had been paid is handled apart,
    // by refund().
    m_block.cancelOrder(price, line.taxes.get(), m_when);
}

void Saver::recordReturn(const BillLine& line)
{
    const QString& db = DBCalls::gDB();
    // All goods returned in one save share a single purchase order, which is inserted already
    // closed.
    if (m_returnOrder.isEmpty()) {
        m_returnOrder = DBCalls::insertkeyed(
            QStringLiteral("insert into [purch order] (db, [membership number], [order date], "
                           "[ordered from], closed) values (?,?,?,'Return',True)"),
            {db, line.k, m_money.date}, QStringLiteral("[purch order]"), false);
        if (m_returnOrder.isEmpty())
            throw SaveFailure(kReturnUpdateError,
                              QStringLiteral("Could not record return transaction"));
    }
    const QString item = DBCalls::insertkeyed(
        QStringLiteral("insert into [PO - Items] (db, [order], [item type], [count], buy, "
                       "[supply date]) values (?,?,?,1,0,date())"),
        {db, m_returnOrder, line.type}, QStringLiteral("[PO - Items]"), false);
    if (item.isEmpty())
        throw SaveFailure(kReturnUpdateError, QStringLiteral("Could not record returned item"));
    // The goods re-enter stock at the type's default buy value, not at the price on the line; the
    // item row above carries a price of zero.
    m_block.restock(DBCalls::getdefaultbuy(line.type), m_when);
}

void Saver::savepayments()
{
    // Must run before the first insert below, as the payments, refunds and links written here
    // would themselves alter the credit and paid amounts being compared.
    checkUnchanged();
    const QString& db = DBCalls::gDB();
    const auto insertPayment = [&](Currency amount, const QVariant& notes) {
        DBCalls::insertkeyed(QStringLiteral("insert into payments (db, [membership number], "
                                            "amount, notes, stamp) values(?,?,?,?,?)"),
                             {db, payerValue(), money(amount), notes, m_money.date},
                             QStringLiteral("payments"), false);
    };
    using namespace Financials;
    // Nothing received means no payment row and no ledger entry; the lines can then still be paid
    // from credit.
    if (m_money.received > Currency()) {
        insertPayment(m_money.received, QVariant());
        m_block.addLedger(sysAccount(MemberFunds), sysAccount(CashReceived), m_money.received,
                          m_when, QStringLiteral("Payment"));
    }
    // Change is given in whole cents, as it was asked for.
    const Currency change = m_money.change.roundCents();
    if (change > Currency()) {
        // Change is stored as a payment of its own with a negative amount, and its ledger accounts
        // are swapped against those of the receipt. Taking 50.00 and giving 12.50 back leaves rows
        // of 50.00 and -12.50, a net 37.50.
        insertPayment(-change, QStringLiteral("Payout"));
        m_block.addLedger(sysAccount(CashReceived), sysAccount(MemberFunds), change, m_when,
                          QStringLiteral("Change/Refund"));
    }
    // Refunds go before the allocation: they stamp the old links as refunded before
    // allocateMoney() asks which payments have money left.
    for (BillLine& line : m_lines) {
        const Currency back = givenBack(line);
        if (back > Currency())
            refund(line, back);
    }
    allocateMoney();
}

// The figures the checks and the question ran on must still hold: another save may have paid
// these bills or spent the payer's credit since the window last read them.
void Saver::checkUnchanged()
{
    struct Shown
    {
        Currency paid, pay;
        std::optional<Currency> price;
        bool operator==(const Shown&) const = default;
    };
    // Copied first because reverify() overwrites the lines themselves. If another save paid 10.00
    // on a 25.00 item, Pay drops from 25.00 to the 15.00 still owing, and the difference from this
    // copy gives the change away.
    std::vector<Shown> before;
    for (const BillLine& line : m_lines)
        before.push_back({line.paid, line.pay, line.shownPrice});
    const std::size_t count = m_lines.size();
    // Keep is needed here: saveitems() has already stamped this save's own cancellations, and
    // dropping those lines would lose their refunds and look like a change made elsewhere.
    const Currency credit =
        reverify(m_lines, m_money.forMember, m_money.payerk, MarkedCancelled::Keep);
    // Compared in whole cents. For a transaction without a member reverify() returns zero, so the
    // credit passed in must round to zero too.
    if (credit.roundCents() != m_money.creditavailable.roundCents()) {
        throw SaveFailure(
            kTransactionChanged,
            QStringLiteral("The credit of this payer is now %1; this transaction showed %2, so "
                           "another save has spent or added to it. Nothing was saved; the "
                           "amounts have been read again: check them and save once more.")
                .arg(transactionMoneyText(credit), transactionMoneyText(m_money.creditavailable)),
            true);
    }
    // The count is tested first because a dropped line shifts those after it; once it differs, the
    // loop never indexes into the shorter list.
    bool same = m_lines.size() == count;
    for (std::size_t i = 0; same && i < count; ++i) {
        const BillLine& line = m_lines[i];
        // A line the window never read from the file has no stored price to compare.
        same = before[i] ==
               Shown{line.paid, line.pay, before[i].price ? line.shownPrice : std::nullopt};
    }
    if (!same) {
        throw SaveFailure(kTransactionChanged, kChangedMeanwhile, true);
    }
}

// Money given back on a line stays with the member: the line's links count no more (they stay
// as a record), what it keeps is linked again to the same payments, earliest link first, and
// what had been booked as paid is booked back.
void Saver::refund(BillLine& line, Currency back)
{
    Db::Connection& conn = DBCalls::gConn();
    std::vector<std::pair<QString, Currency>> kept;
    // When everything goes back, nothing has to be linked again and the list stays empty.
    // Otherwise the links must be read before the update below, which stamps them and would hide
    // them from this query.
    if (back < line.paid) {
        const auto links = conn.openNative(
            QStringLiteral("SELECT l.[payment] AS [payment], l.[amount] AS [amount] "
                           "FROM [payment link] l INNER JOIN [zz_member_payments] p "
                           "ON p.[k] = l.[payment] WHERE l.[order] = ? AND l.[refunded] IS NULL "
                           "ORDER BY l.[id]"),
            {line.k});
        for (; !links->eof(); links->moveNext())
            kept.emplace_back(links->text(QStringLiteral("payment")),
                              links->currencyValue(QStringLiteral("amount")));
    }
    // The whole set of links is retired, not just the refunded part; the loop below then rebuilds
    // what remains. Links to a payment that has an accountk are not stamped.
    conn.execute(
        QStringLiteral("update [payment link] set refunded=? where [order]=? and refunded is null "
                       "and exists (select 1 from payments p where p.k = [payment link].payment "
                       "and p.accountk is null)"),
        {Clock::now(), line.k});
    // With 30.00 paid and 12.00 going back, 18.00 is kept. Over links of 10.00 and 20.00 that
    // becomes new links of 10.00 and 8.00; over links of 20.00 and 10.00 it is one link of 18.00,
    // and the loop stops.
    Currency keep = line.paid - back;
    for (const auto& [payment, amount] : kept) {
        if (keep <= Currency())
            break;
        const Currency part = std::min(amount, keep);
        conn.execute(QStringLiteral("insert into [payment link] (db, payment, [order], amount) "
                                    "values (?,?,?,?)"),
                     {DBCalls::gDB(), payment, line.k, money(part)});
        keep -= part;
    }
    using namespace Financials;
    // With taxes the tax object makes the bookings and its changed detail is stored again. Without
    // them, a single entry reverses the one allocateMoney() makes for a payment.
    if (line.taxes) {
        line.taxes->refundPayment(back, m_block, m_when);
        storeTaxes(line);
    } else {
        m_block.addLedger(sysAccount(MemberFunds), sysAccount(SalesOwed), back, m_when,
                          QStringLiteral("Purchase"));
    }
    line.paid -= back;
}

void Saver::allocateMoney()
{
    std::vector<Currency> pays;
    Currency needed;
    // Each line gets a place in pays, refunds included, so positions match m_lines. Only positive
    // amounts count towards the need: Pay of 25.00, -10.00 and 15.00 asks for 40.00.
    for (const BillLine& line : m_lines) {
        pays.push_back(line.pay);
        needed += std::max(line.pay, Currency());
    }
    const std::vector<AvailablePayment> payments = availablePayments(payer(), needed);
    Currency unallocated;
    const std::vector<AllocatedPart> parts = allocate(payments, pays, unallocated);
    // Last guard on the funds: the payments actually found must cover the lines. Throwing here
    // also undoes the payments, refunds and items written earlier in this save.
    if (unallocated > Currency()) {
        throw SaveFailure(QStringLiteral("Not enough funds"),
                          QStringLiteral("The payments at hand do not cover %1 of the amounts to "
                                         "pay. Nothing was saved.")
                              .arg(transactionMoneyText(unallocated)));
    }
    const QString& db = DBCalls::gDB();
    // One line may be fed by several payments. Flagging it lets its tax detail be written once at
    // the end, after all parts are counted.
    std::vector<bool> taxed(m_lines.size(), false);
    using namespace Financials;
    for (const AllocatedPart& part : parts) {
        // A part refers to its line and payment by position, so neither list may be reordered or
        // shortened between allocate() and this loop.
        BillLine& line = m_lines[part.line];
        DBCalls::gConn().execute(QStringLiteral("insert into [payment link] (db, payment, [order], "
                                                "amount) values (?,?,?,?)"),
                                 {db, payments[part.payment].k, line.k, money(part.amount)});
        if (line.taxes) {
            line.taxes->alterPaymentTotal(part.amount, m_block, m_when);
            taxed[part.line] = true;
        } else {
            m_block.addLedger(sysAccount(SalesOwed), sysAccount(MemberFunds), part.amount, m_when,
                              QStringLiteral("Purchase"));
        }
        line.paid += part.amount;
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (taxed[i])
            storeTaxes(m_lines[i]);
    }
}

// Call this only for a line that has taxes, as the pointer is used unchecked; refund() and
// allocateMoney() both make sure of that.
void Saver::storeTaxes(const BillLine& line)
{
    // A line this save cancelled still books the taxes of what it gives back.
    Db::goneByName(itemRecord(line), [&] {
        // cancelItem() has already stamped such a row as cancelled, which is why it takes the
        // update meant for stamped records.
        if (line.mark != BillLine::Mark::None)
            Db::updateStampedRecord(
                DBCalls::gConn(), QStringLiteral("update [order items] set taxdetail=? where k=?"),
                {line.taxes->taxString(), line.k}, kTransactionItem);
        else
            Db::updateRecord(DBCalls::gConn(),
                             QStringLiteral("update [order items] set taxdetail=? where k=?"),
                             {line.taxes->taxString(), line.k}, kTransactionItem);
    });
}

} // namespace

// The taxes are cloned, so work on one copy cannot reach the other; both the rollback snapshot and
// the early check rely on that. A field added to BillLine must be added here too, or it will
// silently come back with its default value after a failed save.
BillLine::BillLine(const BillLine& other)
    : row(other.row), k(other.k), type(other.type), name(other.name), price(other.price),
      taxes(other.taxes ? other.taxes->clone() : nullptr), memberk(other.memberk),
      supplyTick(other.supplyTick), supplied(other.supplied), mark(other.mark),
      reprice(other.reprice), shownPrice(other.shownPrice), pay(other.pay), paid(other.paid),
      owing(other.owing), physical(other.physical)
{}

BillLine& BillLine::operator=(const BillLine& other)
{
    if (this != &other) {
        // The copy is built first and then moved in, so if cloning the taxes throws, this line
        // keeps its old contents.
        BillLine copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool checksupplied(const std::vector<BillLine>& lines)
{
    // One visible, unticked box is enough to refuse. A line without a tick box passes, and so does
    // an empty list.
    const bool unsupplied =
        std::any_of(lines.begin(), lines.end(), [](const BillLine& l) { return l.unsupplied(); });
    if (unsupplied)
        refuse(QStringLiteral("Transaction Error"),
               QStringLiteral("Transactions with no listed member cannot have unsupplied items, "
                              "please ensure all items on this transaction are supplied."));
    return !unsupplied;
}

Currency reverify(std::vector<BillLine>& lines, bool forMember, const QString& payerk,
                  MarkedCancelled marked)
{
    Db::Connection& conn = DBCalls::gConn();
    for (auto line = lines.begin(); line != lines.end();) {
        // Unsaved lines have nothing to read again, so they keep their place and amounts.
        if (line->k.isEmpty()) {
            ++line;
            continue;
        }
        const auto row = conn.openNative(kStoredItem, {line->k});
        const bool keepCancelled =
            marked == MarkedCancelled::Keep && line->mark != BillLine::Mark::None;
        if (row->eof() || (!keepCancelled && !row->isNull(QStringLiteral("cancelled")))) {
            // erase() returns the line that follows, so the loop goes on without advancing;
            // stepping forward as well would skip one.
            line = lines.erase(line);
            continue;
        }
        const Currency buy = row->currencyValue(QStringLiteral("buy"));
        // The stored price is noted even when the user typed another, so later comparisons run
        // against the database while the typed price stays in place.
        line->shownPrice = buy;
        if (!line->reprice)
            line->price = buy;
        line->paid = row->currencyValue(QStringLiteral("paid"));
        // Owing follows the stored price, not a typed one, and stops at zero: a price of 20.00
        // with 30.00 paid owes nothing.
        line->owing = std::max(buy - line->paid, Currency());
        if (line->mark != BillLine::Mark::None) {
            // A line taken back gives back exactly what is paid on it now, never more.
            line->pay = -line->paid;
        } else if (line->reprice) {
            // The price typed here meets what is paid now: below it, the difference goes back.
            Currency price = line->price;
            // Price and owing are passed as local copies, so whatever clamppay() does to them,
            // only the line's Pay takes its result. A typed 20.00 against 30.00 paid gives Pay
            // -10.00.
            Currency owing;
            clamppay(price, line->paid, owing, line->pay);
        } else {
            // Pay can only shrink here. If 15.00 is now owing, a Pay of 25.00 becomes 15.00, while
            // one of 5.00 stays.
            line->pay = std::min(line->pay, line->owing);
        }
        // Handed over elsewhere: the tick box gives way to the date.
        if (line->supplyTick && !row->isNull(QStringLiteral("supplied"))) {
            line->supplyTick.reset();
            line->supplied = row->dateValue(QStringLiteral("supplied")).date();
        }
        // The paid parts of the taxes follow what is paid now, or a later payment or refund
        // would book its tax share from a stale figure.
        if (line->taxes && !row->isNull(QStringLiteral("taxdetail")))
            line->taxes->oldorder(row->text(QStringLiteral("taxdetail")), line->price,
                                  line->price - line->paid);
        ++line;
    }
    return forMember ? creditof(payerk) : Currency();
}

namespace {

// Whether a line or the credit changed since the window showed them, said as the write would say
// it; read on a copy of the lines, in a transaction that writes nothing.
SaveCheck checkedAsShown(const TransactionMoney& money, const std::vector<BillLine>& lines)
{
    // reverify() rewrites and may drop lines, so it works on a copy and the caller's list stays as
    // shown.
    std::vector<BillLine> read = lines;
    cLedgerBlock block;
    try {
        // Never committed: it only spans the reads. The block is likewise never posted.
        Db::Transaction reading(DBCalls::gConn());
        Saver saver(money, read, block);
        // Run before checkUnchanged() so that a changed item is reported by name, not by the
        // general message.
        saver.checkShownLines();
        saver.checkUnchanged();
    } catch (const SaveFailure& e) {
        // Leaving the try block has already ended the reading transaction, so the box does not
        // hold it open.
        refuse(e.title(), e.message(), Dialogs::Icon::Warning);
        return SaveCheck::ChangedMeanwhile;
    } catch (const talvora::Error& e) {
        qCWarning(lcBilling) << "transaction not saved: its lines could not be read:"
                             << e.message();
        refuse(kCriticalError, e.message() + kKeptForAnotherTry);
        return SaveCheck::NotRead;
    }
    return SaveCheck::Passed;
}

} // namespace

SaveResult savetransaction(const TransactionMoney& money, std::vector<BillLine>& lines)
{
    const SaveCheck check = checktransaction(money, lines);
    if (check != SaveCheck::Passed) {
        SaveResult refused;
        refused.check = check;
        // Sets the same flag a rolled-back write would, so the caller can treat a change found
        // early or late alike.
        refused.changedMeanwhile = check == SaveCheck::ChangedMeanwhile;
        return refused;
    }
    return writetransaction(money, lines);
}

SaveResult writetransaction(const TransactionMoney& money, std::vector<BillLine>& lines,
                            const std::function<void()>& beforeTelling)
{
    SaveResult result;
    // Taken before any work, as saving edits the lines in place: keys, supply states, prices and
    // paid amounts all move along the way.
    const std::vector<BillLine> snapshot = lines;
    cLedgerBlock block;
    QString title;
    QString failure;
    try {
        Db::Transaction transaction(DBCalls::gConn());
        Saver saver(money, lines, block);
        saver.checkShownLines();
        saver.checkSavedLines();
        saver.saveitems();
        saver.savepayments();
        // Posted inside the transaction, so the ledger and the rows it describes are committed or
        // rolled back together.
        block.post();
        transaction.commit();
    } catch (const SaveFailure& e) {
        title = e.title();
        failure = e.message();
        result.changedMeanwhile = e.changedMeanwhile();
    } catch (const Db::RecordGoneError& e) {
        // Nothing is booked for a row that was not written: the update raised before its
        // ledger lines, and the whole save is rolled back.
        title = kTransactionChanged;
        failure = e.message() + QStringLiteral(" The lines have been read again: check them and "
                                               "save once more.");
        result.changedMeanwhile = true;
    } catch (const talvora::Error& e) {
        title = kCriticalError;
        failure = e.message() + kKeptForAnotherTry;
    } catch (const std::exception& e) {
        title = kCriticalError;
        failure = QString::fromLocal8Bit(e.what()) + kKeptForAnotherTry;
    }
    // The text doubles as the sign of failure, so a handler that left it empty would let the save
    // be reported as done.
    if (!failure.isEmpty()) {
        // The transaction is rolled back by now, so the message holds nothing open.
        qCWarning(lcBilling) << "transaction save rolled back:" << failure;
        // Without this a new line would keep the key of a row that was rolled back, and the next
        // attempt would take it for a stored item that had been deleted.
        lines = snapshot;
        // Runs after the lines are restored and before the box opens, so the caller can already
        // work with the restored values.
        if (beforeTelling)
            beforeTelling();
        // Something changed elsewhere is the user's to look at again, not a fault.
        refuse(title, failure,
               result.changedMeanwhile ? Dialogs::Icon::Warning : Dialogs::Icon::Critical);
        return result;
    }

    result.saved = true;
    // Left until after the commit, so that the accounts are reloaded from figures that are final.
    block.reloadaccounts();
    if (money.forMember && !money.payerk.isEmpty())
        result.members << money.payerk;
    // Members are not made unique: one named on two lines, or who is also the payer, appears more
    // than once.
    for (const BillLine& line : lines) {
        if (!line.memberk.isEmpty())
            result.members << line.memberk;
    }
    return result;
}

} // namespace Billing
