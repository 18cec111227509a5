/*
 * Finds out whether two class times would hold the same minutes on one scan device, and saves the
 * windows edited for a class time. findClash lets the database pick the windows whose minutes
 * overlap, then tests the dates: clashesAtOnce answers from the repeat patterns alone, and
 * findSharedDate walks both series with nextLesson where that is not enough. clashDescription
 * words the result for the user. saveRows compares the edited rows with the loaded ones and writes
 * the differences in one transaction.
 */
#include "schedule/ScannerWindows.h"

#include "core/RoutinesUtil.h"
#include "core/TypedNumbers.h"
#include "platform/db/ChangedFields.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "recurrence/Scheduling.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ScannerWindows {
namespace {

// A class time without a last class is walked up to this day.
const QDate kNoEnd(2050, 1, 1);
// A second guard on the walk: more steps than a week at a time takes over two centuries.
constexpr int kStepCap = 12000;

QVariantList dateParts(const QDate& day)
{
    return {day.year(), day.month(), day.day()};
}

int intOr(const Db::Recordset& rs, const QString& field, int fallback)
{
    return rs.isNull(field) ? fallback : int(rs.longValue(field));
}

// The text ends inside an open quote, which clashDescription closes after the room's name: kind 1
// with freq -2 on a Monday gives "the second Monday in '".
QString recurrenceText(const Db::Recordset& rs)
{
    const int kind = intOr(rs, QStringLiteral("recurtype"), 0);
    const int freq = intOr(rs, QStringLiteral("recurfreq"), 1);
    const QString weekday = Scheduling::weekdayName(intOr(rs, QStringLiteral("day"), 0));
    if (kind == 0)
        return weekday + QStringLiteral(" in '");
    if (freq < 0) {
        static const char* const weeks[] = {"the first ", "the second ", "the third ",
                                            "the fourth "};
        // Code -1 reads index 0 and -4 index 3; anything lower is "the last", which also keeps the
        // index inside the array.
        const QString week =
            freq >= -4 ? QLatin1String(weeks[-freq - 1]) : QStringLiteral("the last ");
        return week + weekday + QStringLiteral(" in '");
    }
    const QDate started = rs.dateValue(QStringLiteral("started")).date();
    return QStringLiteral("the ") + Scheduling::ordinalText(started.day()) +
           QStringLiteral(" of the month in '");
}

// The device's row as the editor loaded it: unticked and not stored when it had none.
Row loadedWindow(const QList<Row>& loaded, const QString& deviceKey)
{
    // Keys are compared without regard to case. A device missing from the list comes back with
    // `stored` false, which sends saveRows to insertWindow.
    for (const Row& row : loaded) {
        if (row.deviceKey.compare(deviceKey, Qt::CaseInsensitive) == 0)
            return row;
    }
    Row none;
    none.deviceKey = deviceKey;
    return none;
}

// The minutes of a loaded cell as stored: Null for an empty one.
QVariant storedMinutes(const QString& cell)
{
    // Null and 0 must stay apart: writeWindow tests a Null with "is null", and a 0 in its place
    // would not match the stored row.
    return cell.isEmpty() ? QVariant() : QVariant(minutesOf(cell));
}

// The minutes of a cell to store: as stored while its text is as loaded (an empty cell stays
// Null), else as typed.
QVariant typedMinutes(const QString& cell, const QString& loaded)
{
    // A cell loaded empty and left empty stays Null, while one loaded as "15" and then cleared
    // becomes 0.
    return cell == loaded ? storedMinutes(loaded) : QVariant(minutesOf(cell));
}

Db::RecordChangedError windowChanged(const Row& row, const QString& sql)
{
    return Db::RecordChangedError(
        QStringLiteral("The scanner window of this class on \"%1\" was changed elsewhere since "
                       "it was shown here, so nothing was saved. It is shown now as it is stored; "
                       "make your change again if it is still wanted.")
            .arg(row.deviceName.isEmpty() ? row.deviceKey : row.deviceName),
        row.deviceName, sql);
}

// The changed fields of a stored window, each on condition it is as loaded.
void writeWindow(Db::Connection& conn, const QString& classTimeKey, const Row& row,
                 const std::vector<Db::FieldEdit>& fields)
{
    // `fields` must hold at least one entry, or the statement would have an empty set list;
    // saveRows sees to that.
    QStringList sets;
    QStringList conditions;
    QVariantList params;
    QVariantList conditionParams;
    for (const Db::FieldEdit& field : fields) {
        sets << field.column + QStringLiteral("=?");
        params << field.value;
        // Tested against 0 instead of bound as a value, so any nonzero number stored for true
        // counts as ticked.
        if (field.loaded.metaType().id() == QMetaType::Bool) {
            conditions << field.column + (field.loaded.toBool() ? QStringLiteral("<>0")
                                                                : QStringLiteral("=0"));
        } else if (field.loaded.isNull()) {
            // In SQL "=?" with a Null matches no row, so Null needs its own test, which takes no
            // parameter.
            conditions << field.column + QStringLiteral(" is null");
        } else {
            conditions << field.column + QStringLiteral("=?");
            conditionParams << field.loaded;
        }
    }
    // The parameters follow the question marks: new values, the two keys, then the loaded values.
    // A duration changed from 45 to 60 binds 60, class time, device, 45.
    params << classTimeKey << row.deviceKey << conditionParams;
    try {
        Db::updateRecord(
            conn,
            QStringLiteral("update inputsforclasses set %1 where classk=? and "
                           "inputk=? and %2")
                .arg(sets.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" and "))),
            params, QStringLiteral("scanner window"));
    } catch (const Db::RecordGoneError& gone) {
        // No row met the conditions, so the window was deleted or one of these fields changed; the
        // user gets the message naming the device.
        throw windowChanged(row, gone.sql());
    }
}

// A window for a device that had none when the editor loaded: refused when one was made
// elsewhere meanwhile.
void insertWindow(Db::Connection& conn, const QString& classTimeKey, const Row& row, int before,
                  int minutes)
{
    const QString present = QStringLiteral("select inputk from inputsforclasses where classk=? "
                                           "and inputk=? and deleted is null");
    // A window marked deleted does not count as present, so the device can be given a new one.
    if (!conn.openRecordset(present, {classTimeKey, row.deviceKey})->eof())
        throw windowChanged(row, present);
    conn.execute(QStringLiteral("insert into inputsforclasses (classk, inputk, use, "
                                "minutesbeforestart, minutes) values (?,?,true,?,?)"),
                 {classTimeKey, row.deviceKey, before, minutes});
}

} // namespace

void nextWeekOfMonthDate(QDate& date, int weekCode)
{
    // Qt counts Monday 1 to Sunday 7; the remainder turns that into 0 for Sunday to 6 for
    // Saturday.
    const int weekday = date.dayOfWeek() % 7;
    // Counted from the first of the month, so a late day cannot be cut short by a shorter month.
    // From Monday 8 January 2024 with code -2 this is 1 February, and the result is Monday 12
    // February.
    const QDate nextMonth = QDate(date.year(), date.month(), 1).addMonths(1);
    date = Scheduling::nthWeekdayDate(weekday, nextMonth, std::clamp(weekCode, -5, -1));
}

void nextLesson(QDate& date, int kind, int freq)
{
    // A stored count of 0 or less is taken as 1; otherwise the date would stand still or run
    // backwards and the walk would not advance.
    if (kind == 0) {
        date = date.addDays(7 * std::max(freq, 1));
        return;
    }
    if (freq < 0) {
        nextWeekOfMonthDate(date, freq);
        return;
    }
    // A month without the day (the 31st in April) is stepped over.
    const int months = std::max(freq, 1);
    // addMonths cuts a missing day back to the month's last, so a changed day marks a month to
    // skip: 31 March tries 30 April, then takes 31 May. Each try counts from the original date,
    // which keeps the 31. The fourth is taken as it is, so the date always moves; it also brings a
    // yearly 29 February from 2024 to 2028.
    for (int times = 1; times <= 4; ++times) {
        const QDate next = date.addMonths(months * times);
        if (next.day() == date.day() || times == 4) {
            date = next;
            return;
        }
    }
}

std::optional<QDate> findSharedDate(const Repeat& mine, const Repeat& other)
{
    QDate d1 = mine.start;
    QDate d2 = other.start;
    if (!d1.isValid() || !d2.isValid())
        return std::nullopt;
    const QDate end1 = mine.end.isValid() ? mine.end : kNoEnd;
    const QDate end2 = other.end.isValid() ? other.end : kNoEnd;
    // Only the earlier date moves on, so no shared date can be jumped over. Every two weeks from 1
    // January 2024 against every three from 8 January: the first goes to the 15th, the second to
    // the 29th, the first to the 29th, and they meet.
    for (int step = 0; step < kStepCap; ++step) {
        if (d1 == d2)
            return d1;
        if (d1 < d2)
            nextLesson(d1, mine.kind, mine.freq);
        else
            nextLesson(d2, other.kind, other.freq);
        // The last class itself still counts, as only a date past it ends the search. Checking
        // both dates is enough, for once one series is over nothing can be shared.
        if (!d1.isValid() || !d2.isValid() || d1 > end1 || d2 > end2)
            return std::nullopt;
    }
    return std::nullopt;
}

bool clashesAtOnce(int kind, int freq, int weekday, int otherKind, int otherFreq, int otherDay)
{
    // Only the patterns are judged here; findClash's query has already compared the start and end
    // dates. Weekly against the first Monday of the month is true at once, while every second
    // against every third week is false and left to the walk.
    if (kind != 0 || otherDay != weekday)
        return false;
    if (otherKind != 0 && otherFreq >= 0)
        return false;
    // A week count below 2 is every week.
    return freq <= 1 || (otherKind == 0 && otherFreq <= 1);
}

QString timeText(int minutes)
{
    return QLocale().toString(Routines::minutestotime(minutes), QStringLiteral("h:mm AP"));
}

int minutesOf(const QString& text)
{
    return TypedNumbers::countOf(text, kMinutesRule);
}

std::optional<Clash> findClash(Db::Connection& conn, const QString& deviceKey,
                               const ClassTime& mine, int from, int to)
{
    // Deleted class times and windows take no minutes any more.
    QString sql = QStringLiteral("select *, c.[start time] - i.minutesbeforestart as startt, "
                                 "c.[start time] - i.minutesbeforestart + i.minutes as endt "
                                 "from inputsforclasses i, classtimes c "
                                 "where i.classk = c.k and i.inputk=? and i.use and i.classk<>? "
                                 "and i.deleted is null and c.deleted is null "
                                 "and (c.cancelled is null or c.cancelled>dateserial(?,?,?)) ");
    QVariantList params{deviceKey, mine.k};
    params << dateParts(mine.repeat.start);
    // The condition and its parameters are added together, so that the question marks and values
    // stay in step.
    if (mine.repeat.end.isValid()) {
        sql += QStringLiteral("and c.started < dateserial(?,?,?) ");
        params << dateParts(mine.repeat.end);
    }
    // Both ranges exclude their end. A class at 6:00 PM (1080) with 15 minutes before and a
    // duration of 45 holds 1065 to 1110: a window from 1110 is free, one from 1109 overlaps. A
    // window with Null minutes compares as Null and is not picked.
    sql += QStringLiteral("and c.[start time] - i.minutesbeforestart<? "
                          "and c.[start time] - i.minutesbeforestart + i.minutes>?");
    // `to` comes first because the first comparison is with the other window's start.
    params << to << from;
    auto rs = conn.openRecordset(sql, params);
    for (; !rs->eof(); rs->moveNext()) {
        Repeat other;
        other.kind = intOr(*rs, QStringLiteral("recurtype"), 0);
        other.freq = intOr(*rs, QStringLiteral("recurfreq"), 1);
        other.start = rs->dateValue(QStringLiteral("started")).date();
        if (!rs->isNull(QStringLiteral("cancelled")))
            other.end = rs->dateValue(QStringLiteral("cancelled")).date();
        // A missing day becomes -1, which equals no weekday, so the decision falls to the walk
        // over the dates.
        const int otherDay = intOr(*rs, QStringLiteral("day"), -1);
        // The cheap test stands first; the walk runs only when it says no.
        if (clashesAtOnce(mine.repeat.kind, mine.repeat.freq, mine.weekday, other.kind, other.freq,
                          otherDay) ||
            findSharedDate(mine.repeat, other))
            return Clash{rs->text(QStringLiteral("k")),
                         int(rs->longValue(QStringLiteral("startt"))),
                         int(rs->longValue(QStringLiteral("endt")))};
    }
    return std::nullopt;
}

QString clashDescription(Db::Connection& conn, const QString& classTimeKey, int from, int to)
{
    // Named columns: the location's name and the class's and room's location keys share a name.
    auto rs = conn.openRecordset(
        QStringLiteral("select d.dojang as dname, ct.[start time] as classstart, "
                       "c.description as description, ct.day as day, ct.started as started, "
                       "ct.recurtype as recurtype, ct.recurfreq as recurfreq, r.room as room "
                       "from classtimes ct, classes c, dojangs d, rooms r where ct.k=? and "
                       "ct.class=c.k and d.k=c.dojang and ct.roomk=r.k"),
        {classTimeKey});
    // The joins are inner, so a class time whose class, location or room has no row gives "" too.
    if (rs->eof())
        return {};
    return rs->textOr(QStringLiteral("dname"), {}) + QLatin1Char(' ') +
           timeText(intOr(*rs, QStringLiteral("classstart"), 0)) + QLatin1Char(' ') +
           rs->textOr(QStringLiteral("description"), {}) + QStringLiteral(" class on ") +
           recurrenceText(*rs) + rs->textOr(QStringLiteral("room"), {}) +
           QStringLiteral("' (scanning from ") + timeText(from) + QStringLiteral(" to ") +
           timeText(to) + QLatin1Char(')');
}

void saveRows(Db::Connection& conn, const QString& classTimeKey, const QList<Row>& rows,
              const QList<Row>& loaded)
{
    Db::Transaction transaction(conn);
    for (const Row& row : rows) {
        const Row was = loadedWindow(loaded, row.deviceKey);
        // Minutes typed in an unticked row are ignored: only `use` is written, and only if the
        // loaded window was ticked.
        if (!row.use) {
            if (was.stored && was.use)
                writeWindow(conn, classTimeKey, row,
                            {{QStringLiteral("[use]"), QStringLiteral("Use"), true, false}});
            continue;
        }
        if (!was.stored) {
            // With no loaded text to compare, a blank cell is stored as 0 here and not as Null.
            insertWindow(conn, classTimeKey, row, minutesOf(row.before), minutesOf(row.duration));
            continue;
        }
        // Ticking a stored window again shows up as a change of `use` alone, and its old minutes
        // remain unless they were edited too.
        std::vector<Db::FieldEdit> fields = Db::changedFields(
            {{QStringLiteral("[use]"), QStringLiteral("Use"), was.use, true},
             {QStringLiteral("minutesbeforestart"), QStringLiteral("From (Minutes Before)"),
              storedMinutes(was.before), typedMinutes(row.before, was.before)},
             {QStringLiteral("minutes"), QStringLiteral("Duration (Minutes)"),
              storedMinutes(was.duration), typedMinutes(row.duration, was.duration)}});
        // An untouched row has no changed field and is not written, so a change made to it
        // elsewhere does not stop this save.
        if (!fields.empty())
            writeWindow(conn, classTimeKey, row, fields);
    }
    transaction.commit();
}

} // namespace ScannerWindows
