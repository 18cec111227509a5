#include "schedule/ClassFees.h"

#include "billing/cLedgerBlock.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <optional>

namespace Attendance {
namespace {

const QString kMemberOrder = QStringLiteral("Member Order");

QVariant dateOrNull(const QDate& day)
{
    return day.isValid() ? QVariant(day) : QVariant();
}

FeeRow feeRow(const Db::Recordset& rs)
{
    FeeRow row;
    row.price = rs.currencyValue(QStringLiteral("price"));
    if (!rs.isNull(QStringLiteral("frequency")))
        row.frequency = int(rs.longValue(QStringLiteral("frequency")));
    row.itemk = rs.value(QStringLiteral("itemk")).toString();
    row.linkk = rs.value(QStringLiteral("linkk")).toString();
    row.name = rs.value(QStringLiteral("name")).toString();
    row.duration = int(rs.longValue(QStringLiteral("duration")));
    return row;
}

std::optional<Db::Currency> money(const Db::Recordset& rs, const char* column)
{
    const QString name = QLatin1String(column);
    if (rs.isNull(name))
        return std::nullopt;
    return rs.currencyValue(name);
}

} // namespace

void chargeClassFees(const QString& member, const QString& classTime, const QDate& lesson,
                     Billing::cLedgerBlock& ledger)
{
    // The package first: a fee that is both in the member's package and the class time's fee
    // is charged once, at the member's own price.
    QString orderKey;
    for (const QString& query : {packageFeesQuery, classFeesQuery}) {
        auto fees = Db::Command::named(DBCalls::gConn(), query)
                        .addParameter(QStringLiteral("memberk"), member)
                        .addParameter(QStringLiteral("classk"), classTime)
                        .addParameter(QStringLiteral("thedate"), lesson)
                        .open();
        for (; !fees->eof(); fees->moveNext())
            addClassFeeItem(member, classTime, orderKey, lesson, feeRow(*fees), ledger);
    }
    ledger.post();
}

bool alreadyCharged(const QString& member, const ClassFeeItem& item, const QDate& lesson)
{
    // The member's own orders first (the join's order is fixed), then their items of the fee
    // (the other columns, with their "+", kept out of every index): the cost is the member's
    // history, not the school's.
    const QString live = QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM [order] o CROSS JOIN [order items] oi ON oi.[order] = o.k "
        "WHERE o.[membership number] = ? AND oi.[item type] = ? AND oi.cancelled IS NULL ");
    Db::Connection& conn = DBCalls::gConn();
    if (!item.classTime.isNull()) {
        return conn.scalarNative(
                       live + QStringLiteral("AND +oi.classk = ? AND +oi.[supply date] = ?)"),
                       {member, item.itemType, item.classTime, lesson})
                   .toLongLong() > 0;
    }
    if (item.start.isValid()) {
        return conn.scalarNative(live +
                                     QStringLiteral("AND +oi.startdate <= ? AND ? < +oi.enddate)"),
                                 {member, item.itemType, lesson, lesson})
                   .toLongLong() > 0;
    }
    return false;
}

void addClassFeeItem(const QString& member, const QString& classTime, QString& orderKey,
                     const QDate& lesson, const FeeRow& row, Billing::cLedgerBlock& ledger)
{
    const ClassFeeItem item = classFeeItem(row, classTime, lesson);
    if (alreadyCharged(member, item, lesson))
        return;
    const Db::Currency price =
        feeDiscount(member, item.itemType, item.price, item.start, item.end, item.classTime);
    if (price <= Db::Currency())
        return;
    if (orderKey.isEmpty())
        orderKey = DBCalls::neworder(member, lesson, Routines::gUser());
    Billing::cTax tax;
    tax.setItemk(item.itemType);
    const Billing::cTax::Totals totals = tax.applytaxes(tax.incTax(), price);
    // The bill carries what the ledger books: the price with its tax, and the tax's parts,
    // which later payments on the line book from.
    DBCalls::insertkeyed(
        QStringLiteral("Insert into [order items] (db, [order], [item type], description, buy, "
                       "cost, startdate, enddate, [supply date], linkk, classk, taxdetail) "
                       "values (?,?,?,?,?,0,?,?,?,?,?,?)"),
        {DBCalls::gDB(), orderKey, item.itemType, item.description,
         QVariant::fromValue(totals.inclusive), dateOrNull(item.start), dateOrNull(item.end),
         lesson, item.link, item.classTime, tax.taxString()},
        QStringLiteral("[order items]"), false);
    ledger.newOrdrItem(totals.inclusive, &tax, QDateTime(lesson, QTime(0, 0)), kMemberOrder);
}

Db::Currency feeDiscount(const QString& member, const QString& itemType, Db::Currency price,
                         const QDate& start, const QDate& end, const QVariant& classTime)
{
    Db::Connection& conn = DBCalls::gConn();
    auto discounts = conn.openNative(
        QStringLiteral("SELECT [Discount Rows].[member number], [Discount Rows].subtract, "
                       "[Discount Rows].charge, [Discount Rows].minimum, [Discount Rows].maximum, "
                       "[Discount Rows].[family maximum] "
                       "FROM [Discount Rows] INNER JOIN [Fee Discounts] "
                       "ON [Discount Rows].FeeDiscount = [Fee Discounts].k "
                       "WHERE [Fee Discounts].feek = ? AND [Discount Rows].deleted IS NULL "
                       "AND [Fee Discounts].deleted IS NULL "
                       "ORDER BY [Discount Rows].[member number]"),
        {itemType});
    if (discounts->eof())
        return price;

    QVariantList params{member, itemType, dateOrNull(start), dateOrNull(end)};
    if (!classTime.isNull())
        params << classTime;
    auto family = conn.openNative(
        // The family's members, their orders, then those orders' items of the fee, in that
        // order and by the fee alone ("+" keeps the rest out of every index): the cost is the
        // family's history, not the school's items of the fee.
        QStringLiteral("SELECT Count(oi.id) AS paycount, Sum(oi.Buy) AS totalpaid "
                       "FROM Members AS m CROSS JOIN Members AS m1 ON m1.Family = m.Family "
                       "CROSS JOIN [Order] AS o ON o.[Membership Number] = m1.k "
                       "CROSS JOIN [Order Items] AS oi ON oi.[order] = o.k "
                       "WHERE m.k = ? AND oi.[Item Type] = ? AND +oi.StartDate = ? "
                       "AND +oi.Enddate = ? AND oi.cancelled IS NULL AND +oi.classk") +
            sqlEquals(classTime),
        params);
    const qint64 paycount = family->longValue(QStringLiteral("paycount"));
    std::optional<Db::Currency> totalpaid = money(*family, "totalpaid");
    // Items keep their price with tax; a fee with tax added is priced, and limited, without it.
    if (totalpaid) {
        Billing::cTax tax;
        tax.setItemk(itemType);
        if (!tax.incTax())
            totalpaid = tax.applytaxes(true, *totalpaid).exclusive;
    }

    // The place of the highest number not above the member's.
    std::optional<qint64> place;
    for (; !discounts->eof(); discounts->moveNext()) {
        if (discounts->longValue(QStringLiteral("member number")) > paycount + 1)
            break;
        place = discounts->bookmark();
    }
    if (!place)
        return price;
    discounts->setBookmark(*place);
    const Db::Recordset& row = *discounts;
    if (const auto charge = money(row, "charge"))
        price = *charge;
    else if (const auto subtract = money(row, "subtract"))
        price -= *subtract;
    if (const auto maximum = money(row, "maximum"); maximum && price > *maximum)
        price = *maximum;
    if (const auto minimum = money(row, "minimum"); minimum && price < *minimum)
        price = *minimum;
    if (const auto familyMaximum = money(row, "family maximum")) {
        const Db::Currency paid = totalpaid.value_or(Db::Currency());
        if (price + paid > *familyMaximum)
            price = *familyMaximum - paid;
    }
    return price;
}

QString sqlEquals(const QVariant& value)
{
    return value.isNull() ? QStringLiteral(" is null") : QStringLiteral("=?");
}

} // namespace Attendance
