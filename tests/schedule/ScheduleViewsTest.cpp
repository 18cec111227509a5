// The saved queries the background window reads of the class schedule: the scanner windows the
// check-in looks up, and the class reports due now. Today is Friday 2024-11-15, 14:30.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "tests/schedule/ScheduleSchool.h"

// Checks two saved queries by filling their source tables and comparing what they return as lines
// of text. Each test mixes rows that should appear with rows that break one condition, so a lost
// filter shows up as an extra line. Class times come from the inherited builder, while scanner
// windows, reports and history are inserted directly. The order of the lines comes from the ORDER
// BY in the SQL passed to rows.
class ScheduleViewsTest : public ScheduleSchool
{
protected:
    // Every row of a query as "a|b|c" of the named columns, in key order.
    QStringList rows(const QString& sql, const QStringList& columns)
    {
        QStringList read;
        auto rs = db().openNative(sql);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList values;
            // The text null stands in for a missing value, so it can't be confused with an empty
            // string.
            for (const QString& column : columns)
                values << rs->textOr(column, QStringLiteral("null"));
            read << values.join(QLatin1Char('|'));
        }
        return read;
    }
};

// Of four scanner windows one survives: HQ.side is not in use, HQ.back is deleted, and the last
// belongs to a deleted class time.
TEST_F(ScheduleViewsTest, ClassScannersHoldsTheWindowsInUseOfLiveClassTimes)
{
    const QString live = classTime({.day = 2, .start = 17 * 60, .recurtype = 1, .recurfreq = -2});
    const QString deleted = classTime({});
    db().execNative("UPDATE ClassTimes SET deleted = 45000 WHERE k = ?", {deleted});
    db().execNative("INSERT INTO inputsforclasses (classk, inputk, [use], minutesbeforestart, "
                    "minutes, deleted) VALUES (?1, 'HQ.front', 1, 10, 40, NULL), "
                    "(?1, 'HQ.side', 0, 10, 40, NULL), (?1, 'HQ.back', 1, 10, 40, 45000), "
                    "(?2, 'HQ.front', 1, 5, 20, NULL)",
                    {live, deleted});
    // 1020 is 17:00 in minutes, and 45292 is 2024-01-01 counted in days from 1899-12-30.
    EXPECT_EQ(rows("SELECT * FROM ClassScanners ORDER BY inputk",
                   {"inputk", "classtimek", "start time", "minutesbeforestart", "minutes", "day",
                    "started", "cancelled", "recurtype", "recurfreq"}),
              QStringList({"HQ.front|" + live + "|1020|10|40|2|45292|null|1|-2"}));
}

TEST_F(ScheduleViewsTest, ClassReportsTodayHoldsTheRowsDueNowAndNotYetHandled)
{
    // 15:00 for an hour: due from 14:30 with 30 minutes before, not yet with 20.
    const QString afternoon = classTime({.day = 5, .start = 15 * 60, .duration = 60});
    // This lesson ended at 14:00, so HQ.past stays out although its 120 minutes before began at
    // 11:00.
    const QString over = classTime({.day = 5, .start = 13 * 60, .duration = 60});
    const QString deleted = classTime({.day = 5, .start = 15 * 60});
    db().execNative("UPDATE ClassTimes SET deleted = 45000 WHERE k = ?", {deleted});
    struct Row
    {
        const char* k;
        QString classTime;
        int before;
        bool active;
        QVariant deleted;
        const char* report = "HQ.sheet";
    };
    // Each row that must stay out fails for one reason, with the other conditions met.
    // HQ.unreported, for example, is active and due from 14:00 but names a deleted report.
    const Row sched[] = {
        {"HQ.due", afternoon, 30, true, {}},
        {"HQ.notyet", afternoon, 20, true, {}},
        {"HQ.off", afternoon, 60, false, {}},
        {"HQ.gone", afternoon, 60, true, 45000},
        {"HQ.done", afternoon, 60, true, {}},
        {"HQ.past", over, 120, true, {}},
        {"HQ.dropped", deleted, 60, true, {}},
        {"HQ.again", afternoon, 45, true, {}},
        {"HQ.unreported", afternoon, 60, true, {}, "HQ.old"},
    };
    db().execNative("INSERT INTO reports (db, k, name, deleted) VALUES ('HQ', 'HQ.sheet', "
                    "'Attendance sheet', NULL), ('HQ', 'HQ.old', 'Old sheet', 45000)");
    for (const Row& row : sched)
        db().execNative("INSERT INTO ClassReportSched (db, k, classtimek, reportk, minutesbefore, "
                        "active, printoptions, deleted) VALUES ('HQ', ?, ?, ?, ?, ?, "
                        "'default', ?)",
                        {QLatin1String(row.k), row.classTime, QLatin1String(row.report), row.before,
                         row.active, row.deleted});
    // Handled today already; handled yesterday, so due again.
    db().execNative("INSERT INTO classReportHistory (schedk, classtimek, [when]) VALUES "
                    "('HQ.done', ?1, 45611), ('HQ.again', ?1, 45610)",
                    {afternoon});
    // Day 45611 is 2024-11-15, so HQ.done drops out, while HQ.again was handled on 45610 and is
    // due from 14:15.
    EXPECT_EQ(rows("SELECT * FROM [classReports-Today] ORDER BY k",
                   {"k", "classtimek", "reportk", "printoptions", "day", "started", "cancelled",
                    "recurtype", "recurfreq"}),
              QStringList({"HQ.again|" + afternoon + "|HQ.sheet|default|5|45292|null|0|1",
                           "HQ.due|" + afternoon + "|HQ.sheet|default|5|45292|null|0|1"}));
}
