/*
 * Reads what the timetable shows and turns each row into a SchedItem: class times, grading events
 * and holidays. A week is named by its Sunday and runs up to, but not including, the next one.
 * classTimes picks the class times whose span from start to end touches the week; whether one has
 * a lesson in it, and on which day, is for lessonDate to say. classTimes and classTime fill their
 * items through the same classTimeOf.
 */
#include "schedule/ScheduleWeek.h"

#include "core/DBCalls.h"
#include "core/RoutinesUtil.h"
#include "platform/db/Connection.h"
#include "platform/db/DateSerial.h"
#include "platform/db/Recordset.h"
#include "recurrence/Scheduling.h"

#include <QVariant>

namespace ScheduleWeek {
namespace {

QString text(const Db::Recordset& rs, const char* field)
{
    return rs.value(QLatin1String(field)).toString();
}

int whole(const Db::Recordset& rs, const char* field)
{
    return rs.value(QLatin1String(field)).toInt();
}

QDate date(const Db::Recordset& rs, const char* field)
{
    const QVariant value = rs.value(QLatin1String(field));
    // Null has to be caught first: converted to a number it would be 0 and come out as a real
    // date.
    return value.isNull() ? QDate() : Db::dateFromSerial(value.toDouble());
}

// " in (?, ?, ?)" for the keys, which join the parameters.
QString inList(const QString& column, const QStringList& keys, QVariantList& params)
{
    // The keys are appended in the order of their marks, so filters must be built in the order
    // they stand in the statement.
    QStringList marks;
    for (const QString& key : keys) {
        marks << QStringLiteral("?");
        params << key;
    }
    return column + QStringLiteral(" in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

SchedItem classTimeOf(const Db::Recordset& rs)
{
    SchedItem item;
    item.k = text(rs, "k");
    item.kind = SchedItem::ClassTime;
    item.day = whole(rs, "Day");
    item.start = whole(rs, "Start Time");
    item.duration = whole(rs, "Duration");
    item.description = text(rs, "Description");
    item.dojang = text(rs, "dojang");
    item.dname = text(rs, "dname");
    item.points = rs.value(QStringLiteral("points")).toDouble();
    item.roomname = text(rs, "roomname");
    item.holidays = whole(rs, "holidays") != 0;
    item.roomk = text(rs, "roomk");
    item.classk = text(rs, "class");
    item.art = text(rs, "art");
    item.artname = text(rs, "artname");
    item.started = date(rs, "started");
    // `hasend` rests on the same column as `cancelled`, so an item without an end has an invalid
    // date there.
    item.hasend = !rs.isNull(QStringLiteral("cancelled"));
    item.cancelled = date(rs, "cancelled");
    item.classcolor = whole(rs, "classcolor");
    item.roomcolor = whole(rs, "roomcolor");
    item.extrafee = text(rs, "extrafee");
    item.recurtype = whole(rs, "recurtype");
    item.recurfreq = whole(rs, "recurfreq");
    return item;
}

} // namespace

QList<SchedItem> classTimes(const QStringList& instructors, const QStringList& locations,
                            const QDate& sunday)
{
    QVariantList params;
    QStringList filters;
    if (!instructors.isEmpty())
        filters << inList(QStringLiteral("instructor"), instructors, params);
    if (!locations.isEmpty())
        filters << inList(QStringLiteral("[dojang]"), locations, params);
    // The filters are joined by "or", so either an instructor or a location brings a class time
    // in. With neither chosen the brackets would be empty and the statement invalid.
    if (filters.isEmpty())
        return {};
    // Bound after the keys, as their marks come last. For Sunday 3 March 2024 a class time must
    // start before 10 March and, if it ends, end on 3 March or later.
    params << sunday.addDays(7) << sunday;
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from qclasstimes where (") + filters.join(QStringLiteral(" or ")) +
            QStringLiteral(") and started < ? and deleted is null and (cancelled is null or "
                           "cancelled >= ?) order by id"),
        params);
    QList<SchedItem> items;
    for (; !rs->eof(); rs->moveNext())
        items << classTimeOf(*rs);
    return items;
}

std::optional<SchedItem> classTime(const QString& key)
{
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from qclasstimes where k=? and deleted is null"), {key});
    if (rs->eof())
        return std::nullopt;
    return classTimeOf(*rs);
}

QDate lessonDate(const SchedItem& classTime, const QDate& sunday)
{
    // For weekly and week code repeats this is the one possible day; a repeat by day of the month
    // replaces it below.
    QDate lesson = sunday.addDays(classTime.day);
    // A stored count of 0 is every month, as the recurrence rule takes it.
    if (classTime.recurtype == 1 && classTime.recurfreq >= 0) {
        if (!classTime.started.isValid())
            return {};
        const int s = classTime.started.day();
        // The week's first day sets the month, unless the day of the month lies past the end of
        // the week in the month after it.
        QDate month(sunday.year(), sunday.month(), 1);
        // In the week of Sunday 28 January 2024 a class started on a 2nd belongs to February,
        // since 2 is below 28, and one started on a 30th stays in January.
        if (sunday.addDays(7).month() != sunday.month() && s < sunday.day())
            month = month.addMonths(1);
        lesson = month.addDays(s - 1); // past the month's end it rolls into the next
        // The day of the month usually lies in another week, and then this one has no lesson.
        if (lesson < sunday || lesson > sunday.addDays(6))
            return {};
    }
    // The date found is only a candidate: start, end and the repeat count are left to occursOn.
    const bool occurs =
        Scheduling::occursOn(lesson, classTime.day, classTime.started, classTime.hasend,
                             classTime.cancelled, classTime.recurtype, classTime.recurfreq);
    return occurs ? lesson : QDate();
}

// Folds the starts of several items into one early edge with half an hour to spare. From 600, a
// start at 540 gives 510, and a later 520 leaves that 510. A start of 30 or less is taken without
// the margin, so the result does not fall below midnight.
int earlierStart(int current, int start)
{
    if (current < start)
        return current;
    return start > 30 ? start - 30 : start;
}

QList<SchedItem> gradingEvents(const QDate& sunday)
{
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [grading calendar] where [Date and Time] < ? and "
                       "cancelled is null and [Date and Time] >= ? order by [Date and Time], id"),
        {sunday.addDays(7), sunday});
    QList<SchedItem> items;
    for (; !rs->eof(); rs->moveNext()) {
        SchedItem item;
        // One stored serial holds day and time, split here into `started` and `start`. `day` keeps
        // its default 0, so the weekday of an event has to come from `started`.
        const QDateTime when =
            Db::fromSerial(rs->value(QStringLiteral("date and time")).toDouble());
        item.k = text(*rs, "k");
        item.kind = SchedItem::GradingEvent;
        item.started = when.date();
        item.start = Routines::timetominutes(when.time());
        item.duration = whole(*rs, "Duration");
        item.description = text(*rs, "description");
        item.dname = text(*rs, "venue");
        items << item;
    }
    return items;
}

QList<HolidayRow> holidays(const QDate& month)
{
    // Any day of the month may be passed. The range takes in the neighbouring days too: for March
    // 2024 it runs from 20 February to 9 April, the upper bound of 10 April being exclusive.
    const QDate first(month.year(), month.month(), 1);
    auto rs = DBCalls::gConn().openRecordset(
        QStringLiteral("select d.k, d.[when], d.name, d.[type], t.name as typename, t.color "
                       "from tagdays d, tagtypes t where d.[type] = t.k and d.[when] < ? and "
                       "d.deleted is null and d.[when] >= ? order by d.[when], d.id"),
        {first.addMonths(1).addDays(9), first.addMonths(-1).addDays(19)});
    QList<HolidayRow> rows;
    for (; !rs->eof(); rs->moveNext()) {
        HolidayRow row;
        row.item.k = text(*rs, "k");
        row.item.kind = SchedItem::Holiday;
        row.item.started = date(*rs, "when");
        row.item.description = text(*rs, "name");
        row.item.classk = text(*rs, "type");
        row.typeName = text(*rs, "typename");
        row.colour = whole(*rs, "color");
        rows << row;
    }
    return rows;
}

} // namespace ScheduleWeek
