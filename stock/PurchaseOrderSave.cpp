/*
 * Writes a purchase order and its ledger postings to the database in one transaction. saveorder
 * works on a copy of the caller's record and hands it back only after the commit, so an error on
 * the way leaves the caller's record untouched. The header goes first, because the lines,
 * receipts, payments and ledger block all need its key; then come lines, receipts, payments and
 * closing. The steps share that one copy: each leaves new keys, received counts and paid amounts
 * in it for the next. wasSent, wasClosed and becameSent decide which steps do anything.
 */
#include "stock/PurchaseOrderSave.h"

#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/RowKeys.h"
#include "platform/base/Clock.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "stock/PurchaseOrderRead.h"
#include "stock/RefusedByName.h"
#include "stock/Stock.h"

#include <QSet>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace Stock {
namespace {

constexpr qint32 kPurchaseOrderSource = 2;
const QString kPoLineRecord = QStringLiteral("line");
const QString kPoLinesTable = QStringLiteral("[po - items]");

// The order by the number it was read with.
QString orderNumber(const PoHeader& order)
{
    // A stored order keeps the number it was read with even when another has been typed, so a
    // refusal names it as it was shown; the typed number serves only without a stored header.
    return (order.loaded.isStored() ? order.loaded.record().name : order.number).trimmed();
}

// "The line "Gi 140cm" of purchase order P12".
QString lineWords(const QString& name, const QString& size, const PoHeader& order)
{
    // Both markers are filled by one arg call, so a "%2" inside an item name is not taken for a
    // marker. Trimming drops the space left by an empty size.
    return QStringLiteral("The line \"%1\" of purchase order %2")
        .arg((name + QLatin1Char(' ') + size).trimmed(), orderNumber(order));
}

// Says which row a checked read or write is about. Ordered lines and received rows share this
// table; only the received rows are inserted with a supply date.
Db::EditedRecord lineRecord(const QString& key, const QString& name)
{
    return {kPoLinesTable, QStringLiteral("k"), key, kPoLineRecord, name};
}

QVariant poSerial(const QVariant& date)
{
    // A missing or invalid date becomes Null, so the column is stored empty instead of holding a
    // meaningless serial.
    return date.isNull() || !date.toDate().isValid() ? QVariant()
                                                     : QVariant(Db::toSerial(date.toDate()));
}

bool hasLiveLine(const PoSave& order)
{
    return std::any_of(order.lines.cbegin(), order.lines.cend(),
                       [](const PoLine& line) { return !line.removed; });
}

// The header row: a new one gets its key ("c." and the usual key) and, when none is typed, the
// PO number made from it.
void saveHeader(PoSave& order, Db::Connection& conn)
{
    PoHeader& h = order.header;
    // Decided before anything is written, since the order date below and the later steps depend on
    // it. With a sent date and one live line it is true; with the same date and every line removed
    // it is false, and the order date is stored as Null.
    order.becameSent = !h.wasSent && !h.sentDate.isNull() && hasLiveLine(order);
    QStringList columns{QStringLiteral("[ordered from]"), QStringLiteral("closed"),
                        QStringLiteral("comment"), QStringLiteral("notes")};
    // Values match columns by position alone, so whatever is added to one list must be added to
    // the other at the same place.
    QVariantList values{h.supplier.isEmpty() ? QVariant() : QVariant(h.supplier), h.close,
                        h.comment, h.notes};
    // Once an order has been sent, its date, location, delivery address, shipping and user are no
    // longer written by a save.
    if (!h.wasSent) {
        columns << QStringLiteral("[order date]") << QStringLiteral("locationk")
                << QStringLiteral("delivery") << QStringLiteral("[membership number]")
                << QStringLiteral("shipping");
        values << (order.becameSent ? poSerial(h.sentDate) : QVariant()) << h.locationk
               << h.delivery << h.user << QVariant::fromValue(order.shipping);
    }
    if (h.key.isEmpty()) {
        columns << QStringLiteral("db");
        values << DBCalls::gDB();
        // One question mark is made per column: a new unsent order has 4 + 5 + 1 = 10 columns and
        // so 10 marks.
        conn.execNative(
            QStringLiteral("insert into [purch order] (%1) values (%2)")
                .arg(columns.join(QLatin1Char(',')),
                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
        // The key is made from the identity of the row just inserted, so no other insert may come
        // between the two calls.
        h.key = RowKeys::keyInserted(conn, QStringLiteral("purch order"), conn.lastIdentity(),
                                     DBCalls::gDB(), QStringLiteral("c."));
    } else {
        // Only what was changed here is written, each on condition that it is as read.
        QVariantMap changed;
        // The user is left out of the conditional save and written separately below, so that a
        // different user saving is not compared with the one stored before.
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns[i] != QLatin1String("[membership number]"))
                changed.insert(columns[i], values[i]);
        }
        // Clearing the number of a stored order does not leave it blank: it is made from the key
        // again.
        if (h.number.trimmed().isEmpty())
            h.number = ponumber(h.key);
        changed.insert(QStringLiteral("PO"), h.number);
        // A caller that read no header compares with the header as stored now.
        (h.loaded.isStored() ? h.loaded : readheader(h.key)).save(conn, changed);
        if (!h.wasSent)
            Db::updateRecord(conn,
                             QStringLiteral("update [purch order] set [membership number]=? "
                                            "where k=?"),
                             {h.user, h.key}, QStringLiteral("purchase order"));
        return;
    }
    // The default number needs the key, which exists only after the insert, so a new order takes
    // this second statement.
    if (h.number.trimmed().isEmpty())
        h.number = ponumber(h.key);
    Db::updateRecord(conn, QStringLiteral("update [purch order] set PO=? where k=?"),
                     {h.number, h.key}, QStringLiteral("purchase order"));
}

// An order is sent, and booked, as its lines show: a stored line must hold what the save has
// for it, its fields not changed here among them.
void requireLineAsShown(Db::Connection& conn, const PoLine& line, const QString& words)
{
    // Needed because an unchanged field is not written and so not compared. If Qty was read as 5
    // and left alone while another user stored 7, the update passes, but here 7 is compared with 5
    // and the send is refused.
    const QVariantList stored = Db::storedFields(
        conn, lineRecord(line.key, line.name), {QStringLiteral("[count]"), QStringLiteral("buy")});
    const std::pair<QVariant, QString> shown[] = {
        {line.qty, QStringLiteral("Qty")},
        {QVariant::fromValue(line.cost), QStringLiteral("Cost")}};
    // Pairs by index, so the fields asked for above and the shown values must stay in the same
    // order: [count] with Qty, buy with Cost.
    for (qsizetype i = 0; i < qsizetype(std::size(shown)); ++i) {
        if (!Db::sameStored(stored.value(i), shown[i].first))
            throw Db::RecordChangedError(changedByName(words, shown[i].second), shown[i].second,
                                         {});
    }
}

// An order is booked as sent from the lines the window shows: a line put on it elsewhere, which
// the window does not show, refuses the send. The window shows the stored lines with a Qty.
void requireLinesAsShown(Db::Connection& conn, const PoSave& order)
{
    // Runs after savelines, when lines added by this save have their keys; before that they would
    // look like lines put on elsewhere. Lines with no quantity are left out on both sides, here
    // and by qty>0 in the query.
    QSet<QString> shown;
    for (const PoLine& line : order.lines)
        if (!line.removed && line.qty > 0)
            shown.insert(line.key);
    const auto stored = conn.openRecordset(
        QStringLiteral("select linek, name, size from [PO - Report] where k=? and qty>0"),
        {order.header.key});
    for (; !stored->eof(); stored->moveNext()) {
        if (shown.contains(stored->textOr(QStringLiteral("linek"), {})))
            continue;
        const QString line = (stored->textOr(QStringLiteral("name"), {}) + QLatin1Char(' ') +
                              stored->textOr(QStringLiteral("size"), {}))
                                 .trimmed();
        // The first unknown line ends the save. This comes before the posting and the commit, so
        // the header and line writes made so far are undone too.
        throw Db::RecordChangedError(
            QStringLiteral("The purchase order \"%1\" was changed elsewhere since it was shown "
                           "here: the line \"%2\" was put on it, so nothing was saved. It is "
                           "shown now as it is stored; send it again if it is still wanted.")
                .arg(orderNumber(order.header), line),
            QStringLiteral("Lines"), {});
    }
}

// Lines of an unsent order, from the last to the first: removed ones deleted, the Qty and cost
// of stored ones written where they were changed here, new ones added.
void savelines(PoSave& order, Db::Connection& conn)
{
    // The lines of an order that was already sent are fixed; only receipts, payments and closing
    // can follow.
    if (order.header.wasSent)
        return;
    // Going backwards keeps removeAt from upsetting the loop: taking out index 1 of 3 moves only
    // index 2, which has been handled already.
    for (qsizetype i = order.lines.size() - 1; i >= 0; --i) {
        PoLine& line = order.lines[i];
        const QVariant cost = QVariant::fromValue(line.cost);
        if (!line.key.isEmpty() && line.removed) {
            refusedByName(lineWords(line.name, line.size, order.header), [&] {
                Db::updateRecord(conn, QStringLiteral("delete from [po - items] where k=?"),
                                 {line.key}, kPoLineRecord);
            });
            order.lines.removeAt(i);
        } else if (!line.key.isEmpty()) {
            // A line not changed here is not written, but it must still be on the order.
            const QString words = lineWords(line.name, line.size, order.header);
            refusedByName(words, [&] {
                Db::updateChanged(
                    conn, lineRecord(line.key, line.name),
                    {{QStringLiteral("[count]"), QStringLiteral("Qty"), line.loadedQty, line.qty},
                     {QStringLiteral("buy"), QStringLiteral("Cost"), line.loadedCost, cost}});
            });
            if (order.becameSent)
                requireLineAsShown(conn, line, words);
            // The written values become the ones the next save compares with; otherwise it would
            // take this save's own change for someone else's.
            line.loadedQty = line.qty;
            line.loadedCost = cost;
        } else if (!line.removed) {
            // The new key stays in the line, which marks it as stored and lets requireLinesAsShown
            // recognise it.
            line.key = DBCalls::insertkeyed(
                QStringLiteral("insert into [po - items] (db, [order], [item type], description, "
                               "[count], buy) values (?, ?, ?, ?, ?, ?)"),
                {DBCalls::gDB(), order.header.key, line.itemKey, line.name, line.qty, cost},
                QStringLiteral("[po - items]"), false);
            line.loadedQty = line.qty;
            line.loadedCost = cost;
        }
    }
}

// The delivery tab of the receive date: its mark, and whether it is new. A new tab before
// others moves their rows' marks up with them.
std::pair<int, bool> deliverytab(PoSave& order)
{
    // Relies on the days being in ascending order: the scan stops at the same day or the first
    // later one, and a new day is inserted there.
    qsizetype at = 0;
    for (; at < order.deliveryDays.size(); ++at) {
        if (order.deliveryDays.at(at) == order.receiveDate)
            return {PoSave::kFirstDeliveryMark + int(at), false};
        if (order.deliveryDays.at(at) > order.receiveDate)
            break;
    }
    const int mark = PoSave::kFirstDeliveryMark + int(at);
    order.deliveryDays.insert(at, order.receiveDate);
    // With days 1 May (mark 3) and 9 May (mark 4), receiving on 5 May gives mark 4 and moves the 9
    // May rows to 5. Rows being received have mark 2, below any tab, and stay as they are.
    for (PoReceipt& row : order.receipts)
        if (row.mark >= mark)
            ++row.mark;
    return {mark, true};
}

// Credits the whole count to the first live line of the item, even when several lines have that
// item; with no such line nothing is added. outstandingvalue reads the result when the order is
// closed.
void addreceived(PoSave& order, const PoReceipt& row)
{
    for (PoLine& line : order.lines)
        if (line.itemKey == row.itemKey && !line.removed) {
            line.received += row.count;
            return;
        }
}

// Stores one received row, either by raising the day's existing row or by inserting a new one. A
// row added to an existing one keeps the receiving mark, so savereceipts drops it afterwards.
void recordreceipt(PoSave& order, PoReceipt& row, int mark, const QString& existing,
                   Db::Connection& conn, Billing::cLedgerBlock& block)
{
    // An empty list of changes makes this a check only. It has to precede the insert, which
    // replaces the ordered line's key in row.key with that of the new delivery row.
    if (!row.key.isEmpty()) {
        // What comes is received against the ordered line it was listed for, which must still
        // be on the order.
        refusedByName(lineWords(row.name, row.size, order.header),
                      [&] { Db::updateChanged(conn, lineRecord(row.key, row.name), {}); });
    }
    if (!existing.isEmpty()) {
        refusedByName(lineWords(row.name, row.size, order.header), [&] {
            Db::updateRecord(conn,
                             QStringLiteral("update [po - items] set [count]=[count]+? where k=?"),
                             {row.count, existing}, kPoLineRecord);
        });
    } else {
        row.key = DBCalls::insertkeyed(
            QStringLiteral("insert into [po - items] (db, [order], [item type], description, "
                           "[count], buy, [supply date]) values (?, ?, ?, ?, ?, ?, ?)"),
            {DBCalls::gDB(), order.header.key, row.itemKey, row.name, row.count,
             QVariant::fromValue(row.cost), Db::toSerial(order.receiveDate)},
            QStringLiteral("[po - items]"), false);
    }
    // Booked while row.qty still means what is outstanding; the assignment further down changes it
    // to what came.
    block.stockArrived(qint32(row.count), qint32(row.qty), getdefaultbuy(row.itemKey),
                       QDateTime(order.receiveDate, QTime(0, 0)));
    addreceived(order, row);
    // From here the row stands for a stored delivery, so it takes the tab's mark and its own count
    // as quantity.
    if (existing.isEmpty()) {
        row.mark = mark;
        row.qty = row.count;
    }
}

// Each row of the delivery being received with a count above 0 is recorded under the receive
// date's tab, added to that day's row of the item when there is one; the other rows leave.
void savereceipts(PoSave& order, Db::Connection& conn, Billing::cLedgerBlock& block)
{
    if (order.header.wasClosed)
        return;
    // Looked up at the first row that has a count, so a save that receives nothing adds no
    // delivery day.
    std::optional<std::pair<int, bool>> tab;
    for (qsizetype i = order.receipts.size() - 1; i >= 0; --i) {
        if (order.receipts.at(i).mark != PoSave::kReceiving || order.receipts.at(i).count <= 0)
            continue;
        if (!tab)
            tab = deliverytab(order);
        QString existing;
        // A tab made by this save has no earlier rows to add to, so the search is skipped. On an
        // older tab, rows recorded earlier in this loop are found as well.
        if (!tab->second) {
            for (const PoReceipt& other : std::as_const(order.receipts))
                if (other.mark == tab->first && other.itemKey == order.receipts.at(i).itemKey) {
                    existing = other.key;
                    break;
                }
        }
        recordreceipt(order, order.receipts[i], tab->first, existing, conn, block);
    }
    // Removed only after the loop, which works by index.
    order.receipts.removeIf([](const PoReceipt& row) { return row.mark == PoSave::kReceiving; });
}

// Sums the amounts as stored. Payments made in this save count too, because savepayments has by
// then given them a key and an oldAmount.
Db::Currency livePaid(const PoSave& order)
{
    Db::Currency paid;
    for (const PoPayment& payment : order.payments)
        if (!payment.key.isEmpty() && !payment.removed)
            paid += payment.oldAmount;
    return paid;
}

// Cancellations first, then the new payments, each booked against what was paid before it.
void savepayments(PoSave& order, Db::Connection& conn, Billing::cLedgerBlock& block)
{
    // Payments need an order that was sent before this save; one that is only now being sent books
    // none.
    if (!order.header.wasSent || order.header.wasClosed)
        return;
    // Work exists only for a stored payment being cancelled or a new one being kept. A new payment
    // removed again was never stored and needs nothing.
    const bool paying =
        std::any_of(order.payments.cbegin(), order.payments.cend(), [](const PoPayment& payment) {
            const bool stored = !payment.key.isEmpty();
            return stored ? payment.removed : !payment.removed;
        });
    if (!paying)
        return;
    // What is paid is booked against the lines shown here: each must still be on the order.
    for (const PoLine& line : std::as_const(order.lines)) {
        if (line.key.isEmpty() || line.removed)
            continue;
        refusedByName(lineWords(line.name, line.size, order.header),
                      [&] { Db::updateChanged(conn, lineRecord(line.key, line.name), {}); });
    }
    const Db::Currency total = costtotal(order, true);
    // Starts with every stored payment, those to be cancelled included. With a total of 100 and
    // payments of 30 and 20, cancelling the 20 is booked against 50 paid, leaving 30; a new
    // payment of 40 is then booked against 70 owing.
    Db::Currency paid;
    for (const PoPayment& payment : std::as_const(order.payments))
        if (!payment.key.isEmpty())
            paid += payment.oldAmount;
    const QDateTime now = Clock::now();
    for (const PoPayment& payment : std::as_const(order.payments)) {
        if (payment.key.isEmpty() || !payment.removed)
            continue;
        // The payment row itself is not touched: the cancellation is a refund stamp on its link to
        // this order.
        conn.execNative(QStringLiteral("update [payment link] set refunded=? where payment=? "
                                       "and [order]=?"),
                        {Db::toSerial(now), payment.key, order.header.key});
        block.refundSupplier(payment.account, paid, payment.oldAmount, total, now,
                             QStringLiteral("Cancelled Supplier Payment"));
        paid -= payment.oldAmount;
    }
    for (PoPayment& payment : order.payments) {
        if (!payment.key.isEmpty() || payment.removed)
            continue;
        // The payment is inserted before its link, which stores the payment's key.
        payment.key = DBCalls::insertkeyed(
            QStringLiteral("insert into [payments] (db, [membership number], [stamp], [amount], "
                           "accountk) values (?, ?, ?, ?, ?)"),
            {DBCalls::gDB(), payment.payer, Db::toSerial(payment.date),
             QVariant::fromValue(payment.amount), payment.account},
            QStringLiteral("[payments]"), false);
        DBCalls::insertkeyed(
            QStringLiteral("insert into [payment link] (db, payment, [order], "
                           "amount) values (?, ?, ?, ?)"),
            {DBCalls::gDB(), payment.key, order.header.key, QVariant::fromValue(payment.amount)},
            QStringLiteral("[payment link]"), false);
        // What is owed is passed as it stood before this payment, so paid is raised only
        // afterwards.
        block.paySupplier(payment.account, payment.amount, total - paid, now,
                          QStringLiteral("Supplier Payment"));
        paid += payment.amount;
        payment.oldAmount = payment.amount;
    }
    order.payments.removeIf([](const PoPayment& payment) { return payment.removed; });
}

// Only an order that was booked as sent has anything to close on the ledger.
void closeorder(const PoSave& order, Billing::cLedgerBlock& block)
{
    // An order sent and closed in the same save counts as sent, although wasSent is still false.
    if (!order.header.wasSent && !order.becameSent)
        return;
    // The last figure is the value received at default buy prices. With 10 ordered at 2.00 and 4
    // received, 20 is expected and 12 outstanding, so 8 is passed. Receipts and payments must
    // therefore be saved first.
    const Db::Currency expected = expectedvalue(order);
    block.closePurchaseOrder(costtotal(order, true), livePaid(order), expected,
                             expected - outstandingvalue(order));
}

} // namespace

QString ponumber(const QString& orderKey)
{
    // remove edits the string in place, so it works on a copy of the key.
    return QString(orderKey).remove(QLatin1Char('.')).toUpper();
}

Db::Currency costtotal(const PoSave& order, bool withShipping)
{
    Db::Currency total = withShipping ? order.shipping : Db::Currency();
    for (const PoLine& line : order.lines)
        if (!line.removed)
            total += line.cost * line.qty;
    return total;
}

Db::Currency expectedvalue(const PoSave& order)
{
    Db::Currency total;
    // Uses the item's default buy price, not the cost on the line, so the result can differ from
    // costtotal even without shipping.
    for (const PoLine& line : order.lines)
        if (!line.removed)
            total += getdefaultbuy(line.itemKey) * line.qty;
    return total;
}

Db::Currency outstandingvalue(const PoSave& order)
{
    Db::Currency total;
    // An over-delivered line counts as 0: with 5 ordered and 7 received, -2 would otherwise lower
    // what other lines still have outstanding.
    for (const PoLine& line : order.lines)
        if (!line.removed)
            total += getdefaultbuy(line.itemKey) * std::max<qint64>(0, line.qty - line.received);
    return total;
}

void saveorder(PoSave& order)
{
    Db::Connection& conn = DBCalls::gConn();
    PoSave work = order;
    // Declared outside the inner block because its accounts are reloaded after the transaction has
    // ended.
    Billing::cLedgerBlock block;
    {
        Db::Transaction tx(conn);
        // Sets the key and becameSent, which the rest of the sequence reads.
        saveHeader(work, conn);
        block.setSrctype(kPurchaseOrderSource);
        block.setSrc(work.header.key);
        // Booked from the lines in memory before they are written. The checks in savelines and
        // requireLinesAsShown then refuse the save if the stored lines differ from those figures.
        if (work.becameSent)
            block.newStockOrder(1, expectedvalue(work), costtotal(work, true),
                                QDateTime(work.header.sentDate.toDate(), QTime(0, 0)),
                                QStringLiteral("New Purchase Order"));
        savelines(work, conn);
        if (work.becameSent)
            requireLinesAsShown(conn, work);
        savereceipts(work, conn, block);
        savepayments(work, conn, block);
        if (work.header.close)
            closeorder(work, block);
        // Posted inside the transaction, so the order and its ledger lines are committed together
        // or not at all.
        block.post();
        tx.commit();
    }
    // Reached only after the commit; this is where the caller's record first changes.
    work.closed = work.header.close;
    order = std::move(work);
    block.reloadaccounts();
}

QString whySaveNot(const PoSaveReadiness& order)
{
    // The first reason that applies is the one given, so the order of the tests matters: a stale
    // or closed order is reported before any missing box. When all pass, the payments text is the
    // answer, and if empty the order can be saved.
    if (order.stale)
        return QStringLiteral("The order is shown again at your next action.");
    if (order.closed)
        return QStringLiteral("The order is closed.");
    if (!order.changed)
        return QStringLiteral("Nothing has been changed.");
    if (!order.supplier)
        return QStringLiteral("Choose a Supplier.");
    if (!order.location)
        return QStringLiteral("Choose a Stock Location.");
    if (!order.itemLine)
        return QStringLiteral("Add an item to the order.");
    return order.payments;
}

} // namespace Stock
