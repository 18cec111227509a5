/*
 * Turns a typed or scanned text into one member, and records or takes back that member's
 * attendance at a lesson. Tick and untick run alike: the attendance and then the rating are
 * written in one transaction, while a ledger local to the call is handed to the attendance step.
 * The accounts are reloaded from that ledger after the commit.
 */
#include "schedule/MonthCheckIn.h"

#include "billing/cLedgerBlock.h"
#include "core/DBCalls.h"
#include "core/Sha256.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "schedule/RecordAttendance.h"
#include "schedule/RemoveAttendance.h"

#include <QStringList>

namespace Attendance {

TypedMember findTypedMember(const QString& text)
{
    const QString key = QStringLiteral("k");
    Db::Connection& conn = DBCalls::gConn();
    // The stored key, whatever case it was typed in.
    QStringList keys;
    // A key match settles the search: membership numbers and codes are tried only when no key
    // matches.
    auto byKey = conn.openRecordset(QStringLiteral("select k from members where k=?"), {text});
    if (!byKey->eof()) {
        keys << byKey->text(key);
    } else {
        // A member matching by number and by code, or by two codes, still comes back once, so two
        // rows always mean two different members.
        auto rs = conn.openRecordset(
            QStringLiteral("select distinct m.k from Members m where m.[Membership Number]=? or "
                           "m.k in (select o.member from [other id] o where o.deleted is null "
                           "and (o.data=? or o.data=?))"),
            {text, text, Sha256::digest(text)});
        for (; !rs->eof(); rs->moveNext())
            keys << rs->text(key);
    }
    TypedMember found;
    if (keys.size() != 1) {
        found.match = keys.isEmpty() ? TypedMember::Match::None : TypedMember::Match::Several;
        return found;
    }
    found.match = TypedMember::Match::One;
    found.key = keys.front();
    auto who = conn.openRecordset(QStringLiteral("select active, [Given Names] & ' ' & Surname as "
                                                 "name from members where k=?"),
                                  {found.key});
    // An empty inactiveName therefore stands for an active member. The trim removes the blank left
    // when one of the two names is missing, and the key stands in when no name can be read.
    if (!who->eof() && !who->boolValue(QStringLiteral("active")))
        found.inactiveName = who->textOr(QStringLiteral("name"), found.key).trimmed();
    return found;
}

TickedLesson tickLesson(const QString& member, const QString& classTime, const QDate& lesson,
                        const QString& art)
{
    // Checked before the transaction opens, so a bad date writes nothing.
    if (!lesson.isValid())
        throw talvora::Error(QStringLiteral("The lesson has no valid date."));
    Billing::cLedgerBlock ledger;
    TickedLesson ticked;
    {
        // One commit, and so one wait for the disk: the rating moves with the lesson or not at
        // all.
        Db::Transaction transaction(DBCalls::gConn());
        ticked.added = recordLesson(member, classTime, lesson, true, ledger);
        // Runs after recordLesson and inside its transaction, so the rating is worked out with the
        // new lesson already stored.
        ticked.rungs = writeMemberRatings(art, member);
        transaction.commit();
    }
    // The account windows see the charges only once they are committed.
    reloadAccountsAfter(ledger, QStringLiteral("a tick on the month grid"));
    return ticked;
}

TickedLesson untickLesson(const QString& member, const QString& classTime, const QDate& lesson,
                          const QString& art)
{
    // Declared outside the block because it must outlive the transaction: it is filled before the
    // commit and read after it.
    Billing::cLedgerBlock ledger;
    TickedLesson unticked;
    {
        Db::Transaction transaction(DBCalls::gConn());
        unticked.paidKept = takeBackLesson(member, classTime, lesson, ledger);
        unticked.rungs = writeMemberRatings(art, member);
        transaction.commit();
    }
    reloadAccountsAfter(ledger, QStringLiteral("an attendance was taken back"));
    return unticked;
}

} // namespace Attendance
