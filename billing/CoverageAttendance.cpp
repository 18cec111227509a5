/*
 * Reads attendance days from the database for the covered members of one CoverageSchedule, in two
 * separate ways. uncoveredBeyond asks a stored query for the uncovered days outside a range, while
 * attendedDays reads the attendances themselves and tests each one against the coverage other
 * contracts hold for the same member. Both see coverage as it is stored, so edits still held in
 * the schedule's periods make no difference here. Each query binds its members through
 * boundInList.
 */
#include "billing/CoverageAttendance.h"

#include "billing/CoverageSchedule.h"
#include "core/DBCalls.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <algorithm>

namespace CoverageAttendance {

// Parameters are matched to their marks by position, so a caller appends what stands before the
// in-list first, then calls this, then appends what follows the list.
QString boundInList(const QStringList& keys, QVariantList& params)
{
    if (keys.isEmpty()) {
        params << QString();
        return QStringLiteral("?");
    }
    QStringList marks;
    for (const QString& key : keys) {
        marks << QStringLiteral("?");
        params << key;
    }
    return marks.join(QLatin1Char(','));
}

QList<QDate> uncoveredBeyond(const CoverageSchedule& schedule, const QDate& first,
                             const QDate& last)
{
    QVariantList params{schedule.contractconfigk};
    const QString members = boundInList(schedule.members, params);
    // Both bounds are strict in the query, so first and last themselves are left out: for 1 to 30
    // November, 31 October and 1 December can come back.
    params << first << last;
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [contract update - all uncovered days] where "
                       "contractconfigk=? and member in (") +
            members + QStringLiteral(") and ([when]<? or [when] >?) order by [when] asc"),
        params);
    QList<QDate> days;
    for (; !rows->eof(); rows->moveNext())
        days << CoverageSchedule::dayIn(*rows, QStringLiteral("when"));
    return days;
}

namespace {

struct Span
{
    QDate first;
    QDate last;
};

// What the other live contracts of the requirement cover, by member.
QHash<QString, QList<Span>> coverOfOtherContracts(const CoverageSchedule& schedule)
{
    QVariantList params{schedule.contractconfigk, schedule.contractk};
    const QString members = boundInList(schedule.members, params);
    const auto rows = DBCalls::gConn().openRecordset(
        QStringLiteral("select cm.memberk, cv.startdate, cv.enddate from [contract] c, "
                       "[contract members] cm, [contract coverage] cv where cm.contractk=c.k and "
                       "cv.contractk=c.k and c.contractconfigk=? and c.k<>? and c.deleted is null "
                       "and cm.deleted is null and cm.memberk in (") +
            members + QStringLiteral(")"),
        params);
    // Member keys are lower-cased here and again at the lookup in attendedDays; changing one side
    // alone would lose matches between keys that differ only in case.
    QHash<QString, QList<Span>> cover;
    for (; !rows->eof(); rows->moveNext())
        cover[rows->textOr(QStringLiteral("memberk"), QString()).toLower()].append(
            {CoverageSchedule::dayIn(*rows, QStringLiteral("startdate")),
             CoverageSchedule::dayIn(*rows, QStringLiteral("enddate"))});
    return cover;
}

} // namespace

QList<AttendedDay> attendedDays(const CoverageSchedule& schedule)
{
    QVariantList params;
    const QString members = boundInList(schedule.members, params);
    QString sql = QStringLiteral("select member, [when] from attendance where member in (") +
                  members + QStringLiteral(") and [when]>=? and deleted is null");
    params << schedule.requirementFrom;
    // Without a valid requirementTo the requirement has no end, and attendances are read with no
    // upper limit.
    if (schedule.requirementTo.isValid()) {
        sql += QStringLiteral(" and [when]<=?");
        params << schedule.requirementTo;
    }
    sql += QStringLiteral(" order by [when] asc");
    const auto rows = DBCalls::gConn().openRecordset(sql, params);
    const QHash<QString, QList<Span>> elsewhere = coverOfOtherContracts(schedule);
    QList<AttendedDay> days;
    for (; !rows->eof(); rows->moveNext()) {
        const QDate day = CoverageSchedule::dayIn(*rows, QStringLiteral("when"));
        // A member no other contract covers gets an empty list here, for which any_of answers
        // false.
        const QList<Span> spans =
            elsewhere.value(rows->textOr(QStringLiteral("member"), QString()).toLower());
        const bool covered = std::any_of(spans.cbegin(), spans.cend(), [&](const Span& s) {
            return s.first <= day && day <= s.last;
        });
        days.append({day, covered});
    }
    return days;
}

} // namespace CoverageAttendance
