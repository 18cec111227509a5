/*
 * Writes orders, payments and the links between them straight into the test database and hands
 * back the new keys. orderItem() adds an order and then its one item, pay() adds a payment, and
 * allocate() joins the two by the keys these returned. An empty member or account is stored as
 * NULL, not as an empty string.
 */
#include "tests/support/MoneySchoolTest.h"

#include "platform/db/Connection.h"

QString MoneySchoolTest::orderItem(const Item& item)
{
    db().execNative("INSERT INTO [order] (db, [membership number], [order date]) "
                    "VALUES ('HQ', ?, ?)",
                    {item.member.isEmpty() ? QVariant() : QVariant(item.member), item.ordered});
    // Read before anything else is added to the table, since newest() knows only the last row.
    const QString order = newest("order");
    // OR IGNORE lets several items share a type: a key that is already there keeps its first name.
    if (!item.itemType.isEmpty())
        db().execNative("INSERT OR IGNORE INTO [item types] (db, k, name) VALUES ('HQ', ?, ?)",
                        {item.itemType, item.itemName});
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QVariant() : QVariant(text);
    };
    db().execNative(
        "INSERT INTO [order items] (db, [order], [item type], buy, description, [supply date], "
        "cancelled, suppliercode, locationk, taxdetail) VALUES ('HQ', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {order, orNull(item.itemType), QVariant::fromValue(money(item.buy)),
         orNull(item.description), item.supplied, item.cancelled, orNull(item.suppliercode),
         orNull(item.locationk), item.taxdetail});
    return newest("order items");
}

QString MoneySchoolTest::pay(const QString& member, const char* amount, const QDate& on,
                             const QString& account)
{
    const Db::Currency value = money(amount);
    // The sign decides the notes: "-5.00" is below a zero Currency and is stored as 'Payout',
    // while "5.00" gets NULL.
    db().execNative("INSERT INTO [payments] (db, [membership number], amount, notes, stamp, "
                    "accountk) VALUES ('HQ', ?, ?, ?, ?, ?)",
                    {member.isEmpty() ? QVariant() : QVariant(member), QVariant::fromValue(value),
                     value < Db::Currency() ? QVariant(QStringLiteral("Payout")) : QVariant(), on,
                     account.isEmpty() ? QVariant() : QVariant(account)});
    return newest("payments");
}

void MoneySchoolTest::allocate(const QString& payment, const QString& item, const char* amount,
                               const QVariant& refunded)
{
    // The [order] column takes the key of the order item, as orderItem() returns it, not the key
    // of the order.
    db().execNative("INSERT INTO [payment link] (db, payment, [order], amount, refunded) "
                    "VALUES ('HQ', ?, ?, ?, ?)",
                    {payment, item, QVariant::fromValue(money(amount)), refunded});
}

QString MoneySchoolTest::newest(const char* table)
{
    // The inserts above give no k, so it is read back from the row with the highest id. A table
    // name cannot be bound as a parameter, so it goes into the text, in brackets because some
    // names contain spaces.
    return db()
        .scalarNative(QStringLiteral("SELECT k FROM [%1] ORDER BY id DESC LIMIT 1")
                          .arg(QString::fromUtf8(table)))
        .toString();
}
