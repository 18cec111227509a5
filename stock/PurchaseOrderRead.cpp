/*
 * Reads purchase orders and what goes with them from the database, without writing anything.
 * readorder gathers a whole order: the header values, a LoadedRecord of the header from
 * readheader, and open recordsets for its lines, deliveries and payments. The other functions
 * supply item figures and sensible starting values, such as the delivery address of a new order. A
 * missing order raises an error, while missing addresses come back empty and a missing payer gets
 * a placeholder name.
 */
#include "stock/PurchaseOrderRead.h"

#include "core/DBCalls.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QHash>

namespace Stock {

// Defined here, where Recordset is a complete type, because destroying the unique_ptr members that
// hold recordsets requires it.
PoStored::PoStored() = default;
PoStored::~PoStored() = default;
PoStored::PoStored(PoStored&&) noexcept = default;
PoStored& PoStored::operator=(PoStored&&) noexcept = default;

// The filter leaves a single k, so listorder alone decides the order of the lines.
std::unique_ptr<Db::Recordset> readorderlines(const QString& orderKey)
{
    return DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [PO - Report] where k=? order by k,listorder"), {orderKey});
}

// Raises before anything is gathered when the order's row is gone. The recordsets are returned
// open and unread, and the PoStored owns them.
PoStored readorder(const QString& orderKey)
{
    Db::Connection& conn = DBCalls::gConn();
    const auto header =
        conn.openRecordset(QStringLiteral("select * from [purch order] where k=?"), {orderKey});
    if (header->eof())
        throw talvora::Error(QCoreApplication::translate(
            "Stock", "This purchase order is no longer stored: it was deleted elsewhere."));
    PoStored order;
    order.key = orderKey;
    order.supplier = header->textOr(QStringLiteral("Ordered from"), {});
    // A null order date leaves sentDate as PoStored starts it, so an order without a date is not
    // given one.
    if (!header->isNull(QStringLiteral("order date")))
        order.sentDate = header->dateValue(QStringLiteral("order date")).date();
    order.closed = header->boolValue(QStringLiteral("closed"));
    order.number = header->textOr(QStringLiteral("PO"), {});
    // These four are kept as raw values, so a null stays distinguishable from empty text.
    order.locationk = header->value(QStringLiteral("locationk"));
    order.delivery = header->value(QStringLiteral("delivery"));
    order.notes = header->value(QStringLiteral("notes"));
    order.comment = header->value(QStringLiteral("comment"));
    if (!header->isNull(QStringLiteral("shipping")))
        order.shipping = header->currencyValue(QStringLiteral("shipping"));
    // The header is read a second time, as a record of its stored fields that later edits can be
    // compared with.
    order.header = readheader(orderKey);
    order.lines = readorderlines(orderKey);
    // Rows without a supply date are left out. The further sort columns give deliveries of the
    // same day a settled order.
    order.deliveries = conn.openRecordset(
        QStringLiteral("select * from [po - recvd] where k=? and [Supply Date] is not null "
                       "order by [Supply Date], name, listorder"),
        {orderKey});
    order.payments = conn.openRecordset(
        QStringLiteral("select * from [PO - payments] where [order]=? order by stamp, payment"),
        {orderKey});
    return order;
}

// The field list is built once, at the first call, and reused for each order. Each pair is a
// column and the name it goes by for the user.
Db::LoadedRecord readheader(const QString& orderKey)
{
    static const Db::RecordFields fields{
        QStringLiteral("[purch order]"),
        QStringLiteral("k"),
        QStringLiteral("purchase order"),
        QStringLiteral("PO"),
        {{QStringLiteral("[ordered from]"), QStringLiteral("Supplier")},
         {QStringLiteral("closed"), QStringLiteral("Closed")},
         {QStringLiteral("comment"), QStringLiteral("Notes for the supplier")},
         {QStringLiteral("notes"), QStringLiteral("Own notes")},
         {QStringLiteral("[order date]"), QStringLiteral("Sent date")},
         {QStringLiteral("locationk"), QStringLiteral("Location")},
         {QStringLiteral("delivery"), QStringLiteral("Delivery address")},
         {QStringLiteral("shipping"), QStringLiteral("Shipping")},
         {QStringLiteral("PO"), QStringLiteral("PO number")}}};
    return Db::LoadedRecord::read(DBCalls::gConn(), fields, orderKey);
}

// Returns the items in the order of the keys asked for, not in the order the database gives them.
// A key that finds no row is left out, so the result can be shorter than the request and must not
// be matched by position; a key given twice yields its item twice.
QList<PoItem> readpoitems(const QStringList& itemKeys)
{
    // An empty list would produce "in ()", which is not valid SQL.
    if (itemKeys.isEmpty())
        return {};
    QVariantList keys;
    for (const QString& key : itemKeys)
        keys << key;
    // The inner join drops items without a status row, while the left join keeps items that have
    // no size. The list of placeholders grows with the keys: three keys give "?,?,?", each bound
    // as a parameter.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select i.k as itemk, i.name as itemname, z.size as sizetext, z.listorder "
                       "as sizeorder, i.[default buy] as defaultbuy, s.avail, s.waiting, "
                       "s.unsent, s.held from ([item types] as i inner join itemstatus as s on "
                       "i.k = s.itemk) left join sizes as z on i.[size] = z.k where i.k in (%1)")
            .arg(QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        keys);
    // Reads from the row the recordset currently stands on, with a null figure counting as 0.
    const auto figure = [&](const char* field) {
        const QString name = QString::fromLatin1(field);
        return rows->isNull(name) ? QVariant(0) : rows->value(name);
    };
    QHash<QString, PoItem> found;
    for (; !rows->eof(); rows->moveNext()) {
        PoItem item{.key = rows->textOr(QStringLiteral("itemk"), {}),
                    .name = rows->textOr(QStringLiteral("itemname"), {}),
                    .size = rows->value(QStringLiteral("sizetext")),
                    .sizeOrder = rows->textOr(QStringLiteral("sizeorder"), {}),
                    .defaultBuy = rows->currencyValue(QStringLiteral("defaultbuy")),
                    .avail = figure("avail"),
                    .waiting = figure("waiting"),
                    .unsent = figure("unsent"),
                    .held = figure("held")};
        // Keys are lowered both here and in the lookup, so a difference in letter case between the
        // request and the stored key does not lose the item.
        found.insert(item.key.toLower(), item);
    }
    QList<PoItem> items;
    for (const QString& key : itemKeys)
        if (const auto it = found.constFind(key.toLower()); it != found.cend()) {
            items << *it;
            // The key goes back spelled as the caller wrote it, so the caller can compare it
            // exactly.
            items.last().key = key;
        }
    return items;
}

// Orders without a delivery address are filtered out, so the newest order that has one supplies
// it. Only the first row is read.
QString lastdelivery(const QString& userKey)
{
    const auto last = DBCalls::gConn().openRecordset(
        QStringLiteral("select delivery from [purch order] where delivery is not null and "
                       "[membership number]=? order by created desc"),
        {userKey});
    return last->eof() ? QString() : last->textOr(QStringLiteral("delivery"), {});
}

QString locationaddress(const QString& locationKey)
{
    const auto place = DBCalls::gConn().openRecordset(
        QStringLiteral("select Shipping from [stock locations] where k=?"), {locationKey});
    return place->eof() ? QString() : place->textOr(QStringLiteral("Shipping"), {});
}

// The location's own address wins, and one made up only of spaces counts as none. Trimming serves
// the test alone: the address is returned as stored. With no location key the query is skipped,
// and lastdelivery may still come back empty.
QString newOrderDelivery(const QString& userKey, const QString& firstLocationKey)
{
    const QString own = firstLocationKey.isEmpty() ? QString() : locationaddress(firstLocationKey);
    return own.trimmed().isEmpty() ? lastdelivery(userKey) : own;
}

// A payer that is not found and one with both names null get the same placeholder, matching the
// text poPaidByName puts in the payments list.
QString payername(const QString& payerKey)
{
    const auto payer = DBCalls::gConn().openRecordset(
        QStringLiteral("select [Given Names], Surname from members where k=?"), {payerKey});
    if (payer->eof() ||
        (payer->isNull(QStringLiteral("Given Names")) && payer->isNull(QStringLiteral("Surname"))))
        return QCoreApplication::translate("Stock", "? Unknown User");
    return payer->textOr(QStringLiteral("Given Names"), {}) + QLatin1Char(' ') +
           payer->textOr(QStringLiteral("Surname"), {});
}

} // namespace Stock
