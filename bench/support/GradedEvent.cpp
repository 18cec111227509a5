/*
 * Adds one grading event, with its requirements, entrants and their submissions, to the school
 * open on the shared connection. write inserts the calendar row and the requirements first, then
 * reads members of the school's first art and gives each an entry and a set of submissions. The
 * rows find each other through the event key and the BENCH.req keys, so both loops over the
 * requirements must build those keys alike.
 */
#include "bench/support/GradedEvent.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

namespace GradedEvent {

QString write(const LargeSchoolKeys& keys)
{
    const QString event = QStringLiteral("BENCH.event");
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction tx(conn);
    conn.execNative(QStringLiteral("INSERT INTO [grading calendar] (db, k, Description, Venue, "
                                   "[date and time], duration) VALUES (?, ?, 'Summer grading', "
                                   "'Main hall', ?, 120)"),
                    {keys.siteCode, event, kDay});
    for (int r = 0; r < kRequirements; ++r)
        conn.execNative(QStringLiteral("INSERT INTO [grading requirements] (db, k, name, [type], "
                                       "[order], grading, width) VALUES (?, ?, ?, 'cbox', ?, ?, "
                                       "NULL)"),
                        {keys.siteCode, QStringLiteral("BENCH.req%1").arg(r),
                         QStringLiteral("Item %1").arg(r + 1), r, event});
    const QString art = keys.arts.value(0);
    const auto members =
        conn.openNative(QStringLiteral("SELECT memberk FROM [student art] WHERE artk = ? LIMIT ?"),
                        {art, kEntrants});
    int n = 0;
    for (; !members->eof(); members->moveNext(), ++n) {
        const QString member = members->text(QStringLiteral("memberk"));
        // Entrants go round the locations in turn: with 8 locations, entrant 9 gets the one at
        // index 1. The remainder needs at least one location in keys.
        conn.execNative(QStringLiteral("INSERT INTO gradings (db, k, [membership number], artk, "
                                       "grading, [when], [dojang applied]) VALUES (?, ?, ?, ?, "
                                       "?, ?, ?)"),
                        {keys.siteCode, QStringLiteral("BENCH.entry%1").arg(n), member, art, event,
                         kDay.date(), keys.locations.value(n % keys.locations.size())});
        // The value runs through 0, 1 and 2: entrant 4 at requirement 3 gets 7 % 3, which is 1.
        for (int r = 0; r < kRequirements; ++r)
            conn.execNative(QStringLiteral("INSERT INTO [grading submissions] (db, grading, "
                                           "student, item, [value]) VALUES (?, ?, ?, ?, ?)"),
                            {keys.siteCode, event, member, QStringLiteral("BENCH.req%1").arg(r),
                             QString::number((n + r) % 3)});
    }
    tx.commit();
    return event;
}

} // namespace GradedEvent
