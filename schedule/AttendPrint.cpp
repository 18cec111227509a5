/*
 * Fills attendprint in two steps, with the table itself as the state they share. writeSheet
 * empties it and writes the marks it is handed; addUnlistedMembers then reads which members have
 * lines and adds lessons for the others. The order matters, because writeSheet deletes every line,
 * including those addUnlistedMembers put in. Both write through insertMark, and each commits its
 * own transaction.
 */
#include "schedule/AttendPrint.h"

#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSet>

namespace Attendance {
namespace {

// Only the year and month of `month` count; the date is put together from them and `day`. An
// unattended lesson is stored with Null in attend.
void insertMark(const QDate& month, const QString& member, const QString& level,
                const QString& classTime, int day, bool attended)
{
    DBCalls::gConn().execute(
        QStringLiteral("insert into attendprint (k,[level],class,[date],attend) "
                       "values(?, ?, ?, dateserial(?,?,?), ?)"),
        {member, level.isEmpty() ? QStringLiteral("-") : level, classTime, month.year(),
         month.month(), day, attended ? QVariant(QStringLiteral("X")) : QVariant()});
}

} // namespace

bool splitLessonTag(const QString& tag, int& day, QString& classTimeKey)
{
    const qsizetype blank = tag.indexOf(QLatin1Char(' '));
    // No blank gives -1 and a leading blank gives 0; either way there is no day to read.
    if (blank <= 0)
        return false;
    bool ok = false;
    day = tag.left(blank).toInt(&ok);
    // Steps over both blanks: in "12  A7" the first blank is at 2, so the key starts at 4.
    classTimeKey = tag.mid(blank + 2);
    return ok && !classTimeKey.isEmpty();
}

void writeSheet(const QDate& month, const std::vector<SheetMark>& marks)
{
    // A member the window lists who would have no line (nothing attended, not the first row)
    // gets every lesson, graded or not: the sheet lists whom the window lists.
    QSet<QString> lined;
    // This pass must finish before the first insert, since a member's only attended mark may come
    // after their unattended ones.
    for (const SheetMark& m : marks) {
        if (m.attended || m.firstRow)
            lined.insert(m.member);
    }
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    conn.execute(QStringLiteral("delete from attendprint"));
    for (const SheetMark& m : marks) {
        if (m.attended || m.firstRow || !lined.contains(m.member))
            insertMark(month, m.member, m.level, m.classTime, m.day, m.attended);
    }
    transaction.commit();
}

void addUnlistedMembers(const QString& location, const QString& art, const QDate& month,
                        const QStringList& lessonTags)
{
    Db::Connection& conn = DBCalls::gConn();
    Db::Transaction transaction(conn);
    // The inner query leaves out Null keys because a single Null in the list would stop NOT IN
    // from being true for any member.
    auto rs = conn.openRecordset(
        QStringLiteral("SELECT Members.k AS k, g.MaxOfResult AS l, g.artk AS artk "
                       "FROM [Member - Current Grade] g INNER JOIN Members ON g.k = Members.k "
                       "WHERE Members.Dojang = ? AND Members.Active <> 0 AND Members.k NOT IN "
                       "(SELECT attendprint.k FROM attendprint WHERE attendprint.k IS NOT "
                       "Null) ORDER BY Members.k"),
        {location});
    // Each member once, with the grade in the art when there is one.
    QStringList members;
    QHash<QString, QString> levels;
    for (; !rs->eof(); rs->moveNext()) {
        const QString member = rs->text(QStringLiteral("k"));
        if (!levels.contains(member))
            members << member;
        // The first row sets a level and a later row replaces it only when its art matches, so
        // another art's grade never displaces the right one.
        if (!levels.contains(member) ||
            rs->text(QStringLiteral("artk")).compare(art, Qt::CaseInsensitive) == 0)
            levels.insert(member, rs->textOr(QStringLiteral("l"), QString()));
    }
    // The query reads attendprint, so its recordset is released before the inserts below change
    // that table.
    rs.reset();
    for (const QString& member : members) {
        for (const QString& tag : lessonTags) {
            int day = 0;
            QString classTime;
            if (splitLessonTag(tag, day, classTime))
                insertMark(month, member, levels.value(member), classTime, day, false);
        }
    }
    transaction.commit();
}

} // namespace Attendance
