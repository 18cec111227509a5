/*
 * Converts between a fee's stored row and the plain Fee the editor works with, and writes it back.
 * An editor loads a record, takes a Fee from it, and hands both to save, which needs the loaded
 * record to know what changed. A new fee goes through add instead and has no loaded record. Each
 * write runs in its own transaction.
 */
#include "billing/FeeRecord.h"

#include "core/DBCalls.h"
#include "core/RowKeys.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace FeeRecord {
namespace {

// The column spellings, brackets included, are the ones fee and save use to name the fields, so a
// change here must be made there too.
const Db::RecordFields& feeFields()
{
    static const Db::RecordFields fields{
        QStringLiteral("[item types]"),
        QStringLiteral("k"),
        QStringLiteral("fee"),
        QStringLiteral("name"),
        {{QStringLiteral("name"), QStringLiteral("Fee Description")},
         {QStringLiteral("[default sell]"), QStringLiteral("Total")},
         {QStringLiteral("parent"), QStringLiteral("Category")},
         {QStringLiteral("incTax"), QStringLiteral("Includes Tax")},
         {QStringLiteral("taxgroup"), QStringLiteral("Tax Group")},
         {QStringLiteral("frequency"), QStringLiteral("Frequency")}}};
    return fields;
}

// No tax group is stored as Null, not as empty text, by add and save alike.
QVariant taxGroupValue(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

} // namespace

Db::LoadedRecord load(const QString& feeKey)
{
    return Db::LoadedRecord::read(DBCalls::gConn(), feeFields(), feeKey);
}

// A total that is missing or cannot be read as currency becomes zero, and any nonzero incTax
// counts as true, be it 1 or -1.
Fee fee(const Db::LoadedRecord& loaded)
{
    return {loaded.text(QStringLiteral("name")),
            Db::Currency::tryFromVariant(loaded.value(QStringLiteral("[default sell]")))
                .value_or(Db::Currency()),
            loaded.text(QStringLiteral("parent")),
            loaded.value(QStringLiteral("incTax")).toLongLong() != 0,
            loaded.text(QStringLiteral("taxgroup")),
            loaded.text(QStringLiteral("frequency"))};
}

// Category and frequency are turned into numbers; text that is not a number is stored as 0.
QString add(const Fee& fee)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    conn.execute(QStringLiteral("insert into [item types] (name, [default sell], parent, incTax, "
                                "taxgroup, frequency, db, isstock) "
                                "values (?, ?, ?, ?, ?, ?, ?, False)"),
                 {fee.name, QVariant::fromValue(fee.total), fee.categoryKey.toLongLong(),
                  fee.includesTax, taxGroupValue(fee.taxGroupKey), fee.frequency.toInt(),
                  DBCalls::gDB()});
    // The identity belongs to the latest insert on this connection, so no other insert may come
    // between. Finding the key before the commit means an exception here leaves no fee behind.
    const QString key = RowKeys::keyInserted(conn, QStringLiteral("item types"),
                                             conn.lastIdentity(), DBCalls::gDB());
    tx.commit();
    return key;
}

void save(const Db::LoadedRecord& loaded, const Fee& fee)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    // The frequency is not the editor's to change once the fee is charged by it.
    loaded.save(conn, {{QStringLiteral("name"), fee.name},
                       {QStringLiteral("[default sell]"), QVariant::fromValue(fee.total)},
                       {QStringLiteral("parent"), fee.categoryKey.toLongLong()},
                       {QStringLiteral("incTax"), fee.includesTax},
                       {QStringLiteral("taxgroup"), taxGroupValue(fee.taxGroupKey)}});
    // Reached only when the save above has not thrown.
    tx.commit();
}

} // namespace FeeRecord
