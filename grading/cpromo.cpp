/*
 * Decides whether a member is due for the next belt and records the verdict. reload fills the belt
 * list in ladder order; checkperson walks it through nextBelt, sums the member's attendance points
 * since the last grading, and hands the verdict to record. Until reload has run, the list is empty
 * and the check finds no belt and writes nothing.
 */
#include "grading/cpromo.h"

#include "core/DBCalls.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

// A member never graded has every attendance counted, and every month since day 0.
const QDate kNoGrading(1899, 12, 30);

double numberOr(const Db::Recordset& rs, const QString& field, double fallback)
{
    return rs.isNull(field) ? fallback : rs.doubleValue(field);
}

} // namespace

std::shared_ptr<cpromo> cpromo::shared()
{
    static const std::shared_ptr<cpromo> check = std::make_shared<cpromo>();
    return check;
}

void cpromo::reload()
{
    m_belts.clear();
    const auto rs =
        DBCalls::gConn().openRecordset(QStringLiteral("select * from belts order by [level], art"));
    for (; !rs->eof(); rs->moveNext()) {
        m_belts.push_back({rs->textOr(QStringLiteral("art"), QString()),
                           rs->textOr(QStringLiteral("k"), QString()),
                           numberOr(*rs, QStringLiteral("points"), 0),
                           qint64(numberOr(*rs, QStringLiteral("time"), 0)),
                           qint64(numberOr(*rs, QStringLiteral("age"), 0)),
                           !rs->isNull(QStringLiteral("deleted"))});
    }
}

// The list holds the belts of all arts ordered by level, so the scan looks for the current belt by
// key and then takes the first later one of the wanted art. A deleted belt is passed over as a
// next step, yet still marks the place of a member who holds it.
const cpromo::Belt* cpromo::nextBelt(const QString& artKey, const QString& beltKey,
                                     bool& found) const
{
    found = false;
    for (const Belt& belt : m_belts) {
        if (!found) {
            found = belt.k == beltKey;
            continue;
        }
        if (belt.art == artKey && !belt.deleted)
            return &belt;
    }
    return nullptr;
}

bool cpromo::checkperson(const QString& memberKey, const QString& artKey, const QString& beltKey,
                         const QDateTime& gradeDate, int age, bool writeAlways)
{
    bool found = false;
    const Belt* next = nextBelt(artKey, beltKey, found);
    if (!next) {
        // A member at the top of the ladder is no longer due, whatever was recorded before.
        if (found && writeAlways)
            record(memberKey, artKey, false);
        return false;
    }

    const QDate graded = gradeDate.isValid() ? gradeDate.date() : kNoGrading;
    // Attendance after the day of the grading, in classes of the art.
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral(
            "SELECT Attendance.Member, Sum(ClassTimes.points) AS SumOfpoints, "
            "Count(ClassTimes.class) AS CountOfclass FROM Attendance INNER JOIN (ClassTimes INNER "
            "JOIN (Classes INNER JOIN Art ON Classes.art = Art.k) ON ClassTimes.class = "
            "Classes.k) ON Attendance.Class = ClassTimes.k Where (((Attendance.[when]) > ?)) and "
            "Attendance.Member=? and Classes.art=? GROUP BY  Attendance.Member"),
        {QDateTime(graded, QTime(0, 0)), memberKey, artKey});
    // Classes without points add nothing.
    const double points = rs->eof() ? 0 : numberOr(*rs, QStringLiteral("SumOfPoints"), 0);
    const QDate today = Clock::today();
    // Calendar months, without regard to the day: graded 31 January and checked 1 February counts
    // as 1 month.
    const int months = (today.year() * 12 + today.month()) - (graded.year() * 12 + graded.month());

    // A requirement left null in the table was read as 0, so having no points or months yet still
    // meets it. Without writeAlways a member who is not due gets no write, and the earlier record
    // stays.
    const bool due = points >= next->points && months >= next->time && age >= next->age;
    if (due || writeAlways)
        record(memberKey, artKey, due);
    return due;
}

// Updates first and inserts only when the update reports no row, so a first verdict for a member
// and art creates the record.
void cpromo::record(const QString& memberKey, const QString& artKey, bool due)
{
    Db::Connection& conn = DBCalls::gConn();
    const qint64 changed = conn.execute(
        QStringLiteral("update [student art] set shouldpromote=? where memberk=? and artk=?"),
        {due, memberKey, artKey});
    if (changed == 0)
        conn.execute(QStringLiteral("insert into [student art] (memberk,artk, shouldpromote) "
                                    "values(?, ?, ?)"),
                     {memberKey, artKey, due});
}
