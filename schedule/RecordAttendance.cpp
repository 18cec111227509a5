/*
 * Records a member's attendance at a class time on a day, together with what follows from it:
 * class fees, days out of contract and, when an art is named, the member's rating.
 * recordAttendance wraps recordLesson and the rating in one outer transaction and turns errors
 * into a logged false. The ledger gathers the charges meanwhile, and its accounts are reloaded
 * only after the commit, either at once or by a callback handed to the caller.
 */
#include "schedule/RecordAttendance.h"

#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/Log.h"
#include "platform/base/Error.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/DaysOutOfContract.h"
#include "schedule/ClassFees.h"
#include "schedule/Ratings.h"

#include <memory>

namespace Attendance {

bool recordLesson(const QString& member, const QString& classTime, const QDate& lesson,
                  bool raiseCharges, Billing::cLedgerBlock& ledger)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    const qint64 recorded =
        conn.scalarNative(QStringLiteral("select count(*) from attendance where member = ? and "
                                         "[when] = ? and class = ?"),
                          {member, lesson, classTime})
            .toLongLong();
    // The same member, class time and day are recorded once. Leaving here, before the fees, keeps
    // a repeated call from charging the lesson a second time.
    if (recorded > 0)
        return false;
    if (raiseCharges)
        chargeClassFees(member, classTime, lesson, ledger);
    DBCalls::insertkeyed(QStringLiteral("Insert into Attendance (db, member, class, [when]) "
                                        "values (?, ?, ?, ?)"),
                         {DBCalls::gDB(), member, classTime, lesson}, QStringLiteral("Attendance"),
                         false);
    checkContractDays(member, classTime, lesson);
    transaction.commit();
    return true;
}

bool recordAttendance(const QString& member, const QString& classTime, int day, int month, int year,
                      bool raiseCharges, std::function<void()>* readAfter, const QString& ratedArt)
{
    const QDate lesson(year, month, day);
    // Shared because the callback given out through readAfter may run after this function has
    // returned, and must keep the ledger alive until then.
    auto ledger = std::make_shared<Billing::cLedgerBlock>();
    try {
        // A day such as 31 February fails here, before any write. The message spells out the three
        // numbers because an invalid QDate prints as an empty string in the log line below.
        if (!lesson.isValid())
            throw talvora::Error(
                QStringLiteral("%1-%2-%3 is not a date").arg(year).arg(month).arg(day));
        // One commit, and so one wait for the disk, for the lesson and the rating it moves.
        Db::Transaction transaction(DBCalls::gConn());
        const bool added = recordLesson(member, classTime, lesson, raiseCharges, *ledger);
        if (!ratedArt.isEmpty())
            writeMemberRatings(ratedArt, member);
        // Committed even when the lesson was already there, since the rating may have been written
        // anew. That case still counts as success, but it raised no charges, so it returns without
        // a reload and leaves readAfter untouched.
        transaction.commit();
        if (!added)
            return true;
    } catch (const talvora::Error& e) {
        qCWarning(lcErrors).noquote()
            << QStringLiteral("Attendance of %1 at class time %2 on %3 not recorded: %4")
                   .arg(member, classTime, lesson.toString(Qt::ISODate), e.message());
        return false;
    }
    // The account windows see the charges only once they are committed.
    if (readAfter)
        *readAfter = [ledger] { ledger->reloadaccounts(); };
    else
        reloadAccountsAfter(*ledger, QStringLiteral("an attendance"));
    return true;
}

void reloadAccountsAfter(Billing::cLedgerBlock& ledger, const QString& after)
{
    // By now the attendance is committed, so a failed reload is logged and not passed on;
    // otherwise the caller would take a stored lesson for a failed one.
    try {
        ledger.reloadaccounts();
    } catch (const talvora::Error& e) {
        qCWarning(lcErrors).noquote()
            << QStringLiteral("Accounts not reloaded after %1: %2").arg(after, e.message());
    }
}

void checkContractDays(const QString& member, const QString& classTime, const QDate& day)
{
    Db::Connection& conn = DBCalls::gConn();
    auto uncovered = Db::Command::named(conn, requiredButUnsignedQuery)
                         .addParameter(QStringLiteral("themember"), member)
                         .addParameter(QStringLiteral("thedate"), day)
                         .open();
    // One row is written for each contract configuration the query returns, so a single lesson can
    // add several, or none. Called from recordLesson, these rows share its transaction, and an
    // error here undoes the attendance too.
    for (; !uncovered->eof(); uncovered->moveNext()) {
        conn.execNative(
            QStringLiteral("Insert into [days out of contract] "
                           "(contractconfigk, memberk, classtimek, [training date]) "
                           "values (?, ?, ?, ?)"),
            {uncovered->value(QStringLiteral("contractconfigk")), member, classTime, day});
    }
}

} // namespace Attendance
