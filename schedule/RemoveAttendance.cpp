/*
 * Undoes the recording of one lesson in the database and on the sales ledger. removeAttendance
 * owns the ledger block and has the accounts reloaded once takeBackLesson has committed, while a
 * caller with its own block uses takeBackLesson directly. Inside the transaction the attendance
 * goes first, then chargesOfLesson finds what it had brought due, and the unpaid part is cancelled
 * and booked back.
 */
#include "schedule/RemoveAttendance.h"

#include "billing/cLedgerBlock.h"
#include "billing/cTax.h"
#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "schedule/RecordAttendance.h"

#include <vector>

namespace Attendance {
namespace {

// The member's live items that the recording of this lesson billed: its lesson fees, and the
// period fees of the package whose period now holds no attendance of the member.
std::unique_ptr<Db::Recordset> chargesOfLesson(const QString& member, const QString& classTime,
                                               const QDate& lesson)
{
    // An item with a classk is a lesson fee, matched by class time and supply date. One without is
    // a period fee, matched when the lesson and its own supply date lie in the period, whose end
    // is exclusive: 1 to 8 March takes in a lesson on the 7th, not on the 8th. A payment link that
    // was refunded does not make an item paid.
    return DBCalls::gConn().openNative(
        QStringLiteral(
            "SELECT oi.k, oi.buy, oi.taxdetail, "
            "CASE WHEN oi.classk IS NULL THEN coalesce(oi.description, i.name, oi.[item type]) "
            "ELSE coalesce(i.name, oi.[item type]) || ' (' || coalesce(oi.description, '') || ')' "
            "END AS what, "
            "EXISTS (SELECT 1 FROM [payment link] l WHERE l.[order] = oi.k "
            "AND l.refunded IS NULL) AS paid "
            "FROM [order items] oi INNER JOIN [order] o ON o.k = oi.[order] "
            "LEFT JOIN [item types] i ON i.k = oi.[item type] "
            "WHERE o.[membership number] = ? AND oi.cancelled IS NULL AND oi.suppliercode IS NULL "
            "AND ((oi.classk = ? AND oi.[supply date] = ?) "
            "OR (oi.classk IS NULL AND oi.startdate <= ? AND ? < oi.enddate "
            "AND oi.startdate <= oi.[supply date] AND oi.[supply date] < oi.enddate "
            "AND oi.linkk IN (SELECT linkk FROM [Fee Group Link]) "
            "AND NOT EXISTS (SELECT 1 FROM attendance a WHERE a.member = o.[membership number] "
            "AND a.[when] >= oi.startdate AND a.[when] < oi.enddate))) "
            "ORDER BY oi.id"),
        {member, classTime, lesson, lesson, lesson});
}

} // namespace

QStringList removeAttendance(const QString& member, const QString& classTime, const QDate& lesson)
{
    Billing::cLedgerBlock ledger;
    const QStringList kept = takeBackLesson(member, classTime, lesson, ledger);
    // Reached only after the commit, so the windows read the final state; an error above skips the
    // reload.
    reloadAccountsAfter(ledger, QStringLiteral("an attendance was taken back"));
    return kept;
}

QStringList takeBackLesson(const QString& member, const QString& classTime, const QDate& lesson,
                           Billing::cLedgerBlock& ledger)
{
    Db::Connection& conn = DBCalls::gConn();
    QStringList kept;
    {
        Db::Transaction transaction(conn);
        // Must come before chargesOfLesson: while this row exists it counts as an attendance in
        // the period, and the period fee would never be found.
        conn.execNative(QStringLiteral("DELETE FROM attendance WHERE member = ? AND [when] = ? "
                                       "AND class = ?"),
                        {member, lesson, classTime});
        conn.execNative(QStringLiteral("DELETE FROM [days out of contract] WHERE memberk = ? "
                                       "AND [training date] = ? AND classtimek = ?"),
                        {member, lesson, classTime});
        struct Charge
        {
            QString key, taxdetail;
            Db::Currency buy;
        };
        // The charges are read to the end and their recordset is gone before the first update
        // changes the rows it selects from.
        std::vector<Charge> unpaid;
        for (auto charges = chargesOfLesson(member, classTime, lesson); !charges->eof();
             charges->moveNext()) {
            // One unrefunded payment link is enough to keep the whole charge, whatever amount it
            // covers.
            if (charges->longValue(QStringLiteral("paid")) != 0)
                kept << charges->text(QStringLiteral("what"));
            else
                unpaid.push_back({charges->text(QStringLiteral("k")),
                                  charges->textOr(QStringLiteral("taxdetail"), QString()),
                                  charges->currencyValue(QStringLiteral("buy"))});
        }
        // Read once, so all the charges carry the same cancellation day and ledger time even
        // around midnight.
        const QDateTime now = Clock::now();
        for (const Charge& charge : unpaid) {
            Db::updateRecord(conn,
                             QStringLiteral("UPDATE [order items] SET cancelled = ? "
                                            "WHERE k = ? AND cancelled IS NULL"),
                             {now.date(), charge.key}, QStringLiteral("charge of the lesson"));
            // The tax comes from the detail stored with the item, so the amount booked back
            // follows the charge as it was made.
            Billing::cTax tax;
            tax.setTaxString(charge.taxdetail);
            ledger.cancelOrder(charge.buy, &tax, now);
        }
        // Posted ahead of the commit, so that the ledger entries and the cancelled items are saved
        // or undone together.
        ledger.post();
        transaction.commit();
    }
    return kept;
}

} // namespace Attendance
