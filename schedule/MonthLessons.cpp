/*
 * Handles whole lessons of the month grid: looks up what stops them, cancels them or lets them run
 * again, and records several members at one. Lookups return plain values, with exceptions hashed
 * by day so that the grid can find them per cell. Cancelling and group recording each do all their
 * writes in one transaction, going through the same attendance functions as a single member's tick
 * or untick.
 */
#include "schedule/MonthLessons.h"

#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/RowKeys.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "schedule/RecordAttendance.h"
#include "schedule/RemoveAttendance.h"

#include <memory>

namespace Attendance {

// Should several live cancellations exist for the lesson, the first row read is the one returned.
LessonException lessonCancellation(const QString& classTime, const QDate& day)
{
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select k, reason from [Cancelled Classes] where [classtime]=? and "
                       "[when]=dateserial(?,?,?) and deleted is null"),
        {classTime, day.year(), day.month(), day.day()});
    if (rs->eof())
        return {};
    return {rs->textOr(QStringLiteral("k"), QString()), QStringLiteral("Cancelled Class"),
            rs->textOr(QStringLiteral("reason"), QString())};
}

MonthExceptions monthExceptions(const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    // Stepping back from the next month's first day gives the right length: February 2024 ends on
    // the 29th.
    const QDate last = first.addMonths(1).addDays(-1);
    const QVariantList range{first.year(), first.month(), first.day(),
                             last.year(),  last.month(),  last.day()};
    MonthExceptions found;
    Db::Connection& conn = DBCalls::gConn();
    auto rs = conn.openRecordset(
        QStringLiteral("select *, day([when]) as theday from [cancelled classes] "
                       "where [when]>=dateserial(?,?,?) and [when]<=dateserial(?,?,?) "
                       "and deleted is null order by [when]"),
        range);
    // The fifth of the month with class time "AB1" is stored under "5  ab1", so a lookup must
    // build its key the same way, without a leading zero. Inserting an existing key replaces it:
    // of two cancellations of one lesson the last read stays.
    for (; !rs->eof(); rs->moveNext())
        found.cancelled.insert(rs->text(QStringLiteral("theday")) + QStringLiteral("  ") +
                                   rs->text(QStringLiteral("classtime")).toLower(),
                               {rs->text(QStringLiteral("k")), QStringLiteral("Cancelled Class"),
                                rs->textOr(QStringLiteral("reason"), QString())});
    rs = conn.openRecordset(
        QStringLiteral("select [tagdays].k, [tagdays].name as dayname, [tagtypes].name as "
                       "typename, day([when]) as theday from [tagdays], tagtypes "
                       "where [when]>=dateserial(?,?,?) and [when]<=dateserial(?,?,?) "
                       "and tagdays.deleted is null and tagtypes.deleted is null "
                       "and tagdays.[type] = tagtypes.k order by [when]"),
        range);
    // The key is the day alone, so of two tag days on one date only the last read is kept. A tag
    // day whose type is deleted is not listed at all.
    for (; !rs->eof(); rs->moveNext())
        found.tagged.insert(rs->text(QStringLiteral("theday")),
                            {rs->text(QStringLiteral("k")),
                             rs->textOr(QStringLiteral("typename"), {}),
                             rs->textOr(QStringLiteral("dayname"), {})});
    return found;
}

CancelledLesson cancelLesson(const QString& classTime, const QDate& day, const QString& reason)
{
    Db::Connection& conn = DBCalls::gConn();
    CancelledLesson done;
    Db::Transaction transaction(conn);
    conn.execute(QStringLiteral("insert into [cancelled classes] (db, classtime, [when], "
                                "reason) values (?, ?, dateserial(?,?,?), ?)"),
                 {DBCalls::gDB(), classTime, day.year(), day.month(), day.day(), reason});
    // The identity is that of the connection's latest insert, so this must come before any other
    // insert on it.
    done.key = RowKeys::keyInserted(conn, QStringLiteral("cancelled classes"), conn.lastIdentity(),
                                    DBCalls::gDB());
    QStringList members;
    // The members are gathered in full and the recordset released before any attendance is
    // removed, so the loop does not read rows it is deleting. DISTINCT has each member handled
    // once.
    auto attended = conn.openNative(
        QStringLiteral("SELECT DISTINCT member FROM attendance WHERE class = ? AND [when] = ?"),
        {classTime, day});
    for (; !attended->eof(); attended->moveNext())
        members << attended->text(QStringLiteral("member"));
    attended.reset();
    for (const QString& member : members)
        done.paidKept << removeAttendance(member, classTime, day);
    // Counts members, not attendance rows: two rows of one member add 1.
    done.removed = members.size();
    // Days listed out of contract for members whose attendance was already gone.
    conn.execNative(QStringLiteral("DELETE FROM [days out of contract] WHERE [training date] = ? "
                                   "AND classtimek = ?"),
                    {day, classTime});
    transaction.commit();
    return done;
}

// The row is deleted outright, not stamped. Attendances that cancelLesson took back are not
// restored.
bool uncancelLesson(const QString& cancellationKey)
{
    return DBCalls::gConn().execute(QStringLiteral("delete from [cancelled classes] where k=?"),
                                    {cancellationKey}) > 0;
}

RecordedMembers recordMembers(const QStringList& members, const QString& classTime,
                              const QDate& day, const QString& art)
{
    // Shared because the readAccounts function returned below holds on to the ledger after this
    // function has ended.
    auto ledger = std::make_shared<Billing::cLedgerBlock>();
    RecordedMembers recorded;
    {
        Db::Transaction transaction(DBCalls::gConn());
        for (const QString& member : members) {
            // The result is not looked at: a member already recorded at the lesson does not stop
            // the group, and still gets the rating written.
            recordLesson(member, classTime, day, true, *ledger);
            recorded.rungs.emplace_back(member, writeMemberRatings(art, member));
        }
        transaction.commit();
    }
    // Left for the caller to run, so that a failure to read the accounts is not mistaken for a
    // failure to save.
    recorded.readAccounts = [ledger] { ledger->reloadaccounts(); };
    return recorded;
}

} // namespace Attendance
