/*
 * Builds the one-line text for a class time from a single joined query, with startTime turning the
 * stored minutes into a 12-hour clock time.
 */
#include "members/ClassLine.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Recordset.h"

#include <QLocale>
#include <QTime>

namespace ClassLine {

QString startTime(qint64 minutes)
{
    const QTime time = Routines::minutestotime(minutes);
    // Hours 0 and 12 both leave remainder 0 and must show as 12. So 0 minutes gives "12:00am", 720
    // gives "12:00pm", and 1125 is 18:45, shown as "6:45pm".
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2%3")
        .arg(hour12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString describe(const QString& classTimeKey, const QDate& day)
{
    const QString date = Db::jetFormat(day, QStringLiteral("Short Date")).toString();
    // Inner joins drop the row when any linked record is absent, so one eof test covers every
    // case. A field that is merely Null leaves a gap in the line instead.
    const auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("SELECT Classes.Description, Dojangs.Dojang, ClassTimes.[Start Time], "
                       "Art.name, Rooms.room FROM (((ClassTimes INNER JOIN Classes ON "
                       "ClassTimes.class = Classes.k) INNER JOIN Dojangs ON Classes.Dojang = "
                       "Dojangs.k) INNER JOIN Art ON Classes.art = Art.k) INNER JOIN Rooms ON "
                       "ClassTimes.roomk = Rooms.k where classtimes.k=?"),
        {classTimeKey});
    if (rs->eof())
        return date + QLatin1Char(' ') + kMissing;
    return date + QLatin1Char(' ') + startTime(rs->longValue(QStringLiteral("Start Time"))) +
           QStringLiteral(" : ") + rs->textOr(QStringLiteral("name"), {}) + QLatin1Char(' ') +
           rs->textOr(QStringLiteral("Description"), {}) + QStringLiteral(" @ ") +
           rs->textOr(QStringLiteral("Dojang"), {}) + QLatin1Char(' ') +
           rs->textOr(QStringLiteral("room"), {});
}

} // namespace ClassLine
