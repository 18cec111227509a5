/*
 * Reads a contract requirement into a plain struct and writes it back with its list of covered
 * members. Loading runs a join for the live rows and a second read that keeps the stored fields as
 * they were; saving hands that snapshot back, so changes are judged against what the caller saw. A
 * save settles the requirement row first, because its key ties the member rows, and then the days
 * out of contract, which depend on who is covered. All of this happens before one commit, and a
 * new requirement gets its key on the way.
 */
#include "billing/ContractRequirement.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/DaysOutOfContract.h"

#include <QStringList>
#include <QVariantList>

namespace ContractRequirement {
namespace {

// An invalid date is bound as a null, which is how an open-ended requirement is stored.
QVariant dateOrNull(const QDate& day)
{
    return day.isValid() ? QVariant(day) : QVariant();
}

// The column names listed here are the ones writeRequirement passes back to save, so a field added
// to one belongs in the other too.
Db::LoadedRecord readRequirement(const QString& key)
{
    static const Db::RecordFields fields{
        QStringLiteral("[Contract Config]"),
        QStringLiteral("contractconfigk"),
        QStringLiteral("contract requirement"),
        QStringLiteral("description"),
        {{QStringLiteral("contracttypek"), QStringLiteral("Contract Type")},
         {QStringLiteral("description"), QStringLiteral("Description")},
         {QStringLiteral("billtok"), QStringLiteral("Payer")},
         {QStringLiteral("effectivefrom"), QStringLiteral("Effective From")},
         {QStringLiteral("effectiveto"), QStringLiteral("Effective To")}}};
    return Db::LoadedRecord::read(DBCalls::gConn(), fields, key);
}

// An empty key means a first save and leads to an insert; otherwise the existing row is updated
// through its snapshot. Either way the key to use for the member rows is returned.
QString writeRequirement(Db::Connection& conn, const Requirement& r)
{
    if (!r.key.isEmpty()) {
        // A caller that loaded nothing compares with the requirement as stored now.
        (r.loaded.isStored() ? r.loaded : readRequirement(r.key))
            .save(conn, {{QStringLiteral("contracttypek"), r.typeKey},
                         {QStringLiteral("description"), r.description},
                         {QStringLiteral("billtok"), r.payer.key},
                         {QStringLiteral("effectivefrom"), r.from},
                         {QStringLiteral("effectiveto"), dateOrNull(r.to)}});
        return r.key;
    }
    const QString key = DBCalls::insertkeyed(
        QStringLiteral("insert into [Contract Config] (db, contracttypek, description, billtok, "
                       "effectivefrom, effectiveto) values (?, ?, ?, ?, ?, ?)"),
        {DBCalls::gDB(), r.typeKey, r.description, r.payer.key, r.from, dateOrNull(r.to)},
        QStringLiteral("[Contract Config]"), false, QStringLiteral("contractconfigk"));
    // The member rows need this key, so an empty one stops the save before its commit.
    if (key.isEmpty())
        throw Db::DbError(QStringLiteral("The new contract requirement was given no key."));
    return key;
}

} // namespace

std::optional<Requirement> load(const QString& key)
{
    // Gives one row for each covered member, with the requirement's and payer's columns repeated
    // on each. Members is the covered person and Members_1 the payer, so the unaliased name
    // columns are the payer's and the cover ones the member's. The inner joins yield no row at all
    // when nobody live is covered.
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral(
            "SELECT [Contract Config].*, Members_1.[Membership Number], Members_1.[Given Names], "
            "Members_1.Surname, [Contract Config Members].memberk AS coverk, "
            "Members.[Given Names] AS covergiven, Members.Surname AS coversurname, "
            "Members.[Membership Number] AS covernum FROM (([Contract Config Members] INNER JOIN "
            "Members ON [Contract Config Members].memberk = Members.k) INNER JOIN "
            "[Contract Config] ON [Contract Config Members].contractconfigk = "
            "[Contract Config].contractconfigk) INNER JOIN Members AS Members_1 ON "
            "[Contract Config].billtok = Members_1.k where [Contract Config].contractconfigk=? "
            "and [Contract Config Members].deleted is null and [Contract Config].deleted is null "
            "order by Members.[Given Names], Members.Surname, Members.[Membership Number]"),
        {key});
    if (rows->eof())
        return std::nullopt;
    Requirement r;
    r.key = key;
    // Kept for the later save, which compares the edited fields with this snapshot instead of with
    // a fresh read.
    r.loaded = readRequirement(key);
    r.typeKey = rows->textOr(QStringLiteral("contracttypek"), {});
    r.description = rows->textOr(QStringLiteral("description"), {});
    r.payer = {rows->textOr(QStringLiteral("billtok"), {}),
               rows->textOr(QStringLiteral("Membership Number"), {}),
               rows->textOr(QStringLiteral("Given Names"), {}),
               rows->textOr(QStringLiteral("Surname"), {})};
    r.from = rows->dateValue(QStringLiteral("effectivefrom")).date();
    r.to = rows->dateValue(QStringLiteral("effectiveto")).date();
    // The recordset still stands on its first row, whose shared columns were just read, so the
    // loop takes the first member from that same row.
    for (; !rows->eof(); rows->moveNext())
        r.members.append({rows->text(QStringLiteral("coverk")),
                          rows->textOr(QStringLiteral("covernum"), {}),
                          rows->textOr(QStringLiteral("covergiven"), {}),
                          rows->textOr(QStringLiteral("coversurname"), {})});
    return r;
}

QString save(const Requirement& r)
{
    // Checked before anything is written; an empty list would also leave the "not in" condition
    // below with nothing to exclude, so it would match every covered row.
    if (r.members.isEmpty())
        throw Db::DbError(QStringLiteral("A contract requirement must cover at least one member."));
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    const QString key = writeRequirement(conn, r);

    QStringList marks;
    QVariantList listed;
    for (const Person& member : r.members) {
        // The count of updated rows doubles as the test for a live row. A member whose earlier row
        // is stamped deleted matches nothing and gets a new row, while one listed twice finds the
        // row made on the first pass.
        if (conn.execute(QStringLiteral("update [Contract Config Members] set updated=now() "
                                        "where contractconfigk=? and memberk=? and deleted is "
                                        "null"),
                         {key, member.key}) == 0)
            conn.execute(QStringLiteral("insert into [Contract Config Members] (contractconfigk, "
                                        "memberk) values (?, ?)"),
                         {key, member.key});
        marks << QStringLiteral("?");
        listed << member.key;
    }
    // Shared by the two statements below. For members A and B it ends in "not in (?,?)", and the
    // parameters are the key, A, B: the key must stay first to match its placeholder.
    const QString notListed = QStringLiteral("contractconfigk=? and memberk not in (%1)")
                                  .arg(marks.join(QLatin1Char(',')));
    const QVariantList params = QVariantList{key} + listed;

    // Stamped first, so that the days-out upkeep below no longer counts them as covered.
    conn.execute(QStringLiteral("update [Contract Config Members] set updated=now(), "
                                "deleted=now() where ") +
                     notListed + QStringLiteral(" and deleted is null"),
                 params);
    conn.execute(QStringLiteral("delete from [Days out of contract] where ") + notListed, params);
    // Both calls need the member rows as they now stand, so they come after the stamping and
    // inserts, and before the commit so that they belong to the same save.
    Attendance::purgeDaysOutOfContract(false, key);
    Attendance::addDaysOutOfContract(false, key);
    transaction.commit();
    return key;
}

} // namespace ContractRequirement
