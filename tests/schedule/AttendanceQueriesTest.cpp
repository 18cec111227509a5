// The saved queries of attendance: the fees an attendance brings due, and the attendance that
// class reports join.
#include "platform/db/Command.h"
#include "platform/db/Recordset.h"
#include "tests/schedule/AttendanceSchool.h"

// Checks what the saved fee queries and report_attendance return for a small school. Each test
// first writes its fees, packages, orders or deletions with the helpers of AttendanceSchool, then
// reads the result back as lines joined by bars and compares whole lists. The fee test works in
// stages on one database, so each expectation depends on the rows written before it. Nothing here
// records an attendance; the queries are tested alone.
class AttendanceQueriesTest : public AttendanceSchool
{
protected:
    // The rows of both fee queries together, each as price|frequency|itemk|linkk|name|duration.
    QStringList feesDue(const QString& member, const QString& classTime, const QDate& day)
    {
        auto rs = Db::Command::named(db(), Attendance::feesDueQuery)
                      .addParameter("memberk", member)
                      .addParameter("classk", classTime)
                      .addParameter("thedate", day)
                      .open();
        QStringList columns;
        for (int i = 0; i < rs->fieldCount(); ++i)
            columns << rs->field(i).name;
        // The rows below are joined by position, so the names and their order are checked first; a
        // moved column would otherwise show up only as puzzling values.
        EXPECT_EQ(columns,
                  QStringList({"price", "frequency", "itemk", "linkk", "name", "duration"}));
        QStringList out;
        for (; !rs->eof(); rs->moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->value(i).toString();
            out << fields.join('|');
        }
        // The sort is by text, not by price: "12|" comes before "50|", and "8|" comes last.
        // Expected lists must be written in that order.
        out.sort();
        return out;
    }
};

TEST_F(AttendanceQueriesTest, TheFeesDueAreTheLessonFeesAndThePeriodsNotYetBilled)
{
    const School& s = school();
    fee("HQ.lesson", "Lesson", 5);
    fee("HQ.monthly", "Monthly training", 1);
    fee("HQ.once", "Joining fee", 2);
    fee("HQ.gone", "Old fee", 5);
    fee("HQ.mat", "Mat fee", 5, 8.0);
    // The deletion is on the item, while its package link at 5 stays, so this shows that a live
    // link does not make a deleted item due.
    db().execNative("UPDATE [item types] SET deleted = 45000 WHERE k = 'HQ.gone'");
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.mat', duration = 45 WHERE k = ?",
                    {s.monday});
    package("HQ.pkg", {{"HQ.lesson", 12}, {"HQ.monthly", 50}, {"HQ.once", 30}, {"HQ.gone", 5}},
            {s.ben});
    package("HQ.other", {{"HQ.lesson", 99}}, {});
    // The price comes from the package link and the duration from the class time. The one-off fee
    // of frequency 2 is expected in none of the lists.
    const QString lesson = "12|5|HQ.lesson|" + linkOf("HQ.lesson") + "|Lesson|45";
    const QString monthly = "50|1|HQ.monthly|" + linkOf("HQ.monthly") + "|Monthly training|45";
    // The class time's own fee has no package link: its price is the item's default sell of 8,
    // frequency and itemk are empty, and the item key stands in the linkk column.
    const QString mat = "8|||HQ.mat|Mat fee|45";

    EXPECT_EQ(feesDue(s.ben, s.monday, {2024, 11, 18}), QStringList({lesson, monthly, mat}));
    EXPECT_EQ(feesDue(s.chloe, s.monday, {2024, 11, 18}), QStringList({mat}))
        << "a member without a package owes only the class time's fee";
    EXPECT_EQ(feesDue(s.ben, s.wednesday, {2024, 11, 18}),
              QStringList({"12|5|HQ.lesson|" + linkOf("HQ.lesson") + "|Lesson|60",
                           "50|1|HQ.monthly|" + linkOf("HQ.monthly") + "|Monthly training|60"}));

    // November billed (and a cancelled December, which does not count).
    db().execNative("INSERT INTO [order] (db, [membership number]) VALUES ('HQ', ?)", {s.ben});
    // The insert gives the order no key, so it is read back by row id. This must directly follow
    // the insert, because another insert on the connection would change last_insert_rowid().
    const QString order =
        db().scalarNative("SELECT k FROM [order] WHERE id = last_insert_rowid()").toString();
    // Serial 45597 is 1 November 2024, 45627 is 1 December and 45658 is 1 January 2025. ?1 binds
    // the one order key into both rows.
    db().execNative("INSERT INTO [order items] (db, [order], [item type], buy, startdate, "
                    "enddate, cancelled) VALUES ('HQ', ?1, 'HQ.monthly', 50, 45597, 45627, NULL), "
                    "('HQ', ?1, 'HQ.monthly', 50, 45627, 45658, 45600)",
                    {order});
    // 30 November is serial 45626, still below the end date 45627, so the monthly fee is covered;
    // one day later it is due again.
    EXPECT_EQ(feesDue(s.ben, s.monday, {2024, 11, 30}), QStringList({lesson, mat}));
    EXPECT_EQ(feesDue(s.ben, s.monday, {2024, 12, 1}), QStringList({lesson, monthly, mat}))
        << "the period ends on the first day after it";
}

TEST_F(AttendanceQueriesTest, ReportAttendanceGivesTheAttendanceThatStands)
{
    const School& s = school();
    db().execNative("UPDATE Attendance SET deleted = 45600 WHERE member = ?", {s.dev});
    auto rs = db().openNative("SELECT * FROM report_attendance WHERE Member = ? ORDER BY [When]",
                              {s.ben});
    QStringList columns;
    for (int i = 0; i < rs->fieldCount(); ++i)
        columns << rs->field(i).name;
    EXPECT_EQ(columns, QStringList({"k", "When", "Member", "Class"}));
    // Dates are day serials, and adding 2415018.5 makes a Julian day that SQLite's date() reads:
    // 45537 becomes 2024-09-02. Dev is asked for too, so his absence from the result proves that
    // deleted attendance is left out.
    EXPECT_EQ(rows("SELECT date([When] + 2415018.5), Member, Class FROM report_attendance "
                   "WHERE Member IN (?, ?) ORDER BY [When]",
                   {s.ben, s.dev}),
              QStringList({"2024-09-02|" + s.ben + "|" + s.monday,
                           "2024-09-04|" + s.ben + "|" + s.wednesday}));
    EXPECT_EQ(count("report_attendance WHERE k IS NULL"), 0);
}
