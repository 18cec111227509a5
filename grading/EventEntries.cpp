/*
 * Writes the changes made to an event's entrants, each command going straight to the database by
 * key with no state kept between calls. Updates of an entry carry the condition that it is not
 * deleted, and the wrapper around them turns a missing row into an error that names the entrant.
 * Commands over a list hold one transaction open for the whole loop, so an error on one member
 * leaves the others unwritten too. Requirement values work differently: a row that is not there is
 * added.
 */
#include "grading/EventEntries.h"

#include "core/DBCalls.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

namespace Grading {
namespace {

// The entry in the user's words: one gone since it was shown is named by its entrant.
Db::EditedRecord entryRecord(const Entry& entry)
{
    return {QStringLiteral("gradings"), QStringLiteral("k"), entry.key,
            QStringLiteral("grading entry"), entry.name};
}

} // namespace

void enterMembers(const QString& eventKey, const QString& artKey, const QVariant& venue,
                  const QDate& eventDay, const QList<DroppedMember>& members)
{
    Db::Connection& conn = DBCalls::gConn();
    // An event without a day stores Null in [when]. The details query compares that column with
    // the event's date, which Null never satisfies, so such an entry is not picked there as the
    // grade held.
    const QVariant day = eventDay.isValid() ? QVariant(eventDay) : QVariant();
    Db::Transaction transaction(conn);
    for (const DroppedMember& member : members) {
        // The entry key decides the path: with two members dropped, one holding a key and one
        // without, the first has only its venue changed and the second gets a new row. Art, event
        // and day of an existing entry are not touched.
        if (!member.entry.key.isEmpty())
            Db::goneByName(entryRecord(member.entry), [&] {
                Db::updateRecord(conn,
                                 QStringLiteral("update gradings set [dojang applied]=? where k=? "
                                                "and deleted is null"),
                                 {venue, member.entry.key}, QStringLiteral("grading entry"));
            });
        else
            DBCalls::insertkeyed(QStringLiteral("insert into gradings (db, artk, [membership "
                                                "number], grading, [dojang applied], [when]) "
                                                "values (?, ?, ?, ?, ?, ?)"),
                                 {DBCalls::gDB(), artKey, member.memberKey, eventKey, venue, day},
                                 QStringLiteral("gradings"), true);
    }
    transaction.commit();
}

QDate eventDay(const QString& eventKey)
{
    // A missing event and an event with a Null date both come back as an invalid QDate, which
    // enterMembers() accepts as no day. The time of day is dropped.
    const auto when = DBCalls::gConn().openRecordset(
        QStringLiteral("select [date and time] from [grading calendar] where k=?"), {eventKey});
    if (when->eof() || when->isNull(QStringLiteral("date and time")))
        return {};
    return when->dateValue(QStringLiteral("date and time")).date();
}

void setResults(const Results& results)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    for (const auto& result : results)
        Db::goneByName(entryRecord(result.first), [&] {
            Db::updateRecord(
                conn,
                QStringLiteral("update [gradings] set result=? where k=? and deleted is null"),
                {result.second, result.first.key}, QStringLiteral("grading entry"));
        });
    transaction.commit();
}

void setVenue(const Entry& entry, const QVariant& venue)
{
    // A single statement needs no transaction of its own. A Null venue clears the column.
    Db::goneByName(entryRecord(entry), [&] {
        Db::updateRecord(DBCalls::gConn(),
                         QStringLiteral("update [gradings] set [dojang applied]=? where k=? and "
                                        "deleted is null"),
                         {venue, entry.key}, QStringLiteral("grading entry"));
    });
}

void setSubmissions(const QString& eventKey, const QString& itemKey, int value,
                    const QStringList& memberKeys)
{
    // The value column is written as text, so a tick goes in as "1", both in the update and in the
    // insert.
    const QString text = QString::number(value);
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    for (const QString& member : memberKeys) {
        // Plain execute() is used because finding no row is an ordinary outcome here, not an
        // error. For three members of whom two have a live row, two rows are updated and one is
        // inserted. The deleted condition keeps a removed row from being revived.
        const qint64 updated = conn.execute(
            QStringLiteral("update [grading submissions] set [value]=? where grading=? and "
                           "student=? and item=? and deleted is null"),
            {text, eventKey, member, itemKey});
        if (updated == 0)
            DBCalls::insertkeyed(QStringLiteral("insert into [grading submissions] (db, grading, "
                                                "student, item, [value]) values (?, ?, ?, ?, ?)"),
                                 {DBCalls::gDB(), eventKey, member, itemKey, text},
                                 QStringLiteral("[grading submissions]"), false);
    }
    transaction.commit();
}

void removeEntries(const QList<Entry>& entries)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    // The condition on deleted also protects the first removal's time stamp: an entry already
    // removed elsewhere is refused instead of being stamped again.
    for (const Entry& entry : entries)
        Db::goneByName(entryRecord(entry), [&] {
            Db::updateRecord(
                conn,
                QStringLiteral("update gradings set deleted=now() where k=? and deleted is null"),
                {entry.key}, QStringLiteral("grading entry"));
        });
    transaction.commit();
}

qint64 entrantCount(const QString& eventKey)
{
    // A count without grouping returns exactly one row, even for an unknown event, so the first
    // value is read without an end test.
    return DBCalls::gConn()
        .openRecordset(
            QStringLiteral("select count(*) from gradings where grading=? and deleted is null"),
            {eventKey})
        ->value(0)
        .toLongLong();
}

void cancelEvent(const QString& eventKey)
{
    // An event that is already cancelled matches no row, so its first cancellation time is not
    // overwritten.
    Db::updateRecord(DBCalls::gConn(),
                     QStringLiteral("update [grading calendar] set cancelled=now(), "
                                    "updated=now() where k=? and cancelled is null"),
                     {eventKey}, QStringLiteral("grading event"));
}

void setRequirementWidth(const QString& requirementKey, int twips)
{
    Db::updateRecord(DBCalls::gConn(),
                     QStringLiteral("update [grading requirements] set width=? where k=?"),
                     {twips, requirementKey}, QStringLiteral("requirement of the grading"));
}

} // namespace Grading
