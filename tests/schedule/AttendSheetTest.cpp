// The printed attendance sheet: what the month window writes into attendprint, and what the
// sheet's saved query makes of it.
#include "core/ui/ReportParameters.h"
#include "platform/db/Recordset.h"
#include "tests/schedule/MonthSchool.h"

// Checks the rows behind the printed attendance sheet from both ends. The first two tests open a
// month window, have it rebuild attendprint and read that table back through sheet(). The last one
// fills attendprint by hand and reads the attendmatrix query, so its result does not depend on the
// window. SetUp gives them one Monday class and three members, and the expected lists are built
// from the keys it keeps.
class AttendSheetTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        // The start is given in minutes after midnight: 1110 is 6:30 in the evening, the time in
        // the window's column heading further down.
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));
        chloe = pupil(QStringLiteral("Chloe"), QStringLiteral("Park"));
        // Each member stands for one case: Anna has a grade and no lesson, Ben a lesson and no
        // grade, Chloe both. The apostrophe in Chloe's belt key would end a quoted SQL literal
        // early if the key were spliced in unescaped.
        grade(anna, "HQ.white", kKarate);
        grade(chloe, "HQ.o'belt", kKarate);
        attends(ben, QDate(2024, 10, 14));
        attends(chloe, QDate(2024, 10, 21));
    }

    // The belt key goes into MaxOfResult, and it is this key, not the fixed Level of 1, that the
    // sheet's level column must show.
    void grade(const QString& member, const char* belt, const QString& art)
    {
        db().execNative("INSERT INTO [member grade] (k, MaxOfResult, Level, artk) "
                        "VALUES (?, ?, 1, ?)",
                        {member, QLatin1String(belt), art});
    }

    // The class column takes the key of the weekly class time, not that of the class, so the days
    // passed in are Mondays.
    void attends(const QString& member, const QDate& day)
    {
        db().execNative("INSERT INTO Attendance (db, member, class, [when]) VALUES ('HQ', ?, ?, ?)",
                        {member, monday, day});
    }

    // The sheet's rows as "member level class day attend", in member and day order.
    QStringList sheet()
    {
        QStringList out;
        // The date is stored as a day count; adding 2415018.5 gives the Julian day that SQLite's
        // date() reads, so 45572 becomes 2460590.5, which is 7 October 2024. The text 'null' keeps
        // a missing mark apart from an empty one.
        auto rs = db().openNative(
            "SELECT k, [level], class, CAST(strftime('%d', date([date] + 2415018.5)) AS INTEGER) "
            "AS d, IFNULL(attend, 'null') AS a, [date] = CAST([date] AS INTEGER) AS whole "
            "FROM attendprint ORDER BY k, [date]");
        for (; !rs->eof(); rs->moveNext()) {
            // A time of day left in the date would vanish in the day number above, so each row is
            // checked to hold a whole number.
            EXPECT_EQ(rs->text(QStringLiteral("whole")), QStringLiteral("1"));
            out << QStringList{rs->text(QStringLiteral("k")), rs->text(QStringLiteral("level")),
                               rs->text(QStringLiteral("class")), rs->text(QStringLiteral("d")),
                               rs->text(QStringLiteral("a"))}
                       .join(QLatin1Char(' '));
        }
        return out;
    }

    QString monday, anna, ben, chloe;
};

TEST_F(AttendSheetTest, TheFirstRowGivesEveryLessonOthersTheirAttendanceTheMissingEveryLesson)
{
    // Listed in the window without a lesson, each has every lesson: Dev, graded in two arts
    // (his karate grade shown), Eve, inactive, and Hal, without a grade. Ida, graded in judo
    // only, is not in the karate window but an active graded member of the location. Fay, of
    // another location, and Gus, without a grade or the art, are not on the sheet.
    const QString hal = pupil(QStringLiteral("Hal"), QStringLiteral("Young"));
    const QString dev = member(QStringLiteral("Dev"), QStringLiteral("Rao"));
    // Judo goes in before karate, so a lookup that took the first grade inserted would give
    // HQ.judo1 where HQ.kara1 is expected.
    grade(dev, "HQ.judo1", kJudo);
    grade(dev, "HQ.kara1", kKarate);
    const QString eve = member(QStringLiteral("Eve"), QStringLiteral("Sato"));
    grade(eve, "HQ.white", kKarate);
    db().execNative("UPDATE Members SET active = 0 WHERE k = ?", {eve});
    grade(member(QStringLiteral("Fay"), QStringLiteral("Ito"), kFar), "HQ.white", kKarate);
    member(QStringLiteral("Gus"), QStringLiteral("Hale"));
    const QString ida = member(QStringLiteral("Ida"), QStringLiteral("Voss"));
    grade(ida, "HQ.judo1", kJudo);

    frmMonth* w = open(QDate(2024, 10, 20));
    // Anna has to be on the first row, or the lines expected for her would not test the first-row
    // case.
    ASSERT_EQ(w->grid().text(w->grid().topRow(0), QStringLiteral("k")), anna);
    auto* source = qobject_cast<AttendanceMatrixSource*>(w);
    ASSERT_TRUE(source);
    // A row left from an earlier sheet: the rebuild must clear it, as no expected line has this
    // key.
    db().execNative("INSERT INTO attendprint (k, class) VALUES ('HQ.stale', 'x')");
    source->rebuildAttendMatrix();

    const auto line = [](const QString& member, const char* level, const QString& classTime,
                         int day, const char* attend) {
        return QStringList{member, QLatin1String(level), classTime, QString::number(day),
                           QLatin1String(attend)}
            .join(QLatin1Char(' '));
    };
    QStringList expected;
    // October 2024 has four Mondays, so five members give 20 lines without a mark. Ben and Chloe
    // add one line each, only for the lesson they came to, which makes 22.
    for (const int day : {7, 14, 21, 28}) {
        expected << line(anna, "HQ.white", monday, day, "null")
                 << line(dev, "HQ.kara1", monday, day, "null")
                 << line(eve, "HQ.white", monday, day, "null")
                 << line(hal, "-", monday, day, "null")
                 << line(ida, "HQ.judo1", monday, day, "null");
    }
    expected << line(ben, "-", monday, 14, "X") << line(chloe, "HQ.o'belt", monday, 21, "X");
    // Days are compared as numbers because as text "14" would sort before "7". The split relies on
    // keys without spaces, so that the day is the fourth part.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        const QStringList x = a.split(QLatin1Char(' ')), y = b.split(QLatin1Char(' '));
        return x[0] != y[0] ? x[0] < y[0] : x[3].toInt() < y[3].toInt();
    });
    EXPECT_EQ(sheet(), expected);
    EXPECT_EQ(w->datalist.value(columnOf(*w, QStringLiteral("14 Mo 6:30"))),
              QStringLiteral("14  ") + monday);
}

TEST_F(AttendSheetTest, AMonthWithoutLessonsLeavesOnlyAnEmptySheet)
{
    frmMonth* w = open(QDate(2023, 10, 20)); // before the class began
    // The members and their grades are still there, so the empty result shows that rows come from
    // lessons: without one, not even unmarked rows are written.
    w->rebuildAttendMatrix();
    EXPECT_EQ(sheet(), QStringList());
}

TEST_F(AttendSheetTest, TheSavedQueryNamesTheMembersLessonsAndGrades)
{
    db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                    "('HQ', 'HQ.white', 'HQ.karate', 3, 'White')");
    // Three cases: a known belt and class time, a "-" in place of a belt, and a class key that
    // matches nothing.
    db().execNative("INSERT INTO attendprint (k, [level], class, [date], attend) VALUES "
                    "(?, 'HQ.white', ?, 45572, 'X'), (?, '-', ?, 45579, NULL), "
                    "(?, 'HQ.white', 'x', 45579, NULL)",
                    {anna, monday, ben, monday, chloe});
    QStringList rows;
    // In SQL a NULL operand makes the whole concatenation NULL, so the columns that may lack a
    // value are wrapped in IFNULL.
    auto rs = db().openNative(
        "SELECT [Given Names] || ' ' || Surname || '|' || IFNULL([Level], '') || '|' || beltk || "
        "'|' || [date] || '|' || IFNULL(Attend, '') || '|' || IFNULL([Description], '') || '|' "
        "|| IFNULL(Dojang, '') || '|' || IFNULL(artk, '') AS r FROM attendmatrix ORDER BY k");
    for (; !rs->eof(); rs->moveNext())
        rows << rs->text(QStringLiteral("r"));
    // A failed lookup must leave its columns empty and still keep the row: Ben has no level
    // number, Chloe no class description or location.
    QStringList expected{
        QStringLiteral("Anna Lee|3|HQ.white|45572.0|X|Kids|Main Dojo|HQ.karate"),
        QStringLiteral("Ben Okafor||-|45579.0||Kids|Main Dojo|HQ.karate"),
        QStringLiteral("Chloe Park|3|HQ.white|45579.0||||HQ.karate"),
    };
    // In member key order.
    std::sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        // The row text holds no member key, so it is found from the first name; a row that starts
        // with neither Anna nor Ben counts as Chloe's.
        const auto key = [&](const QString& r) {
            return r.startsWith(QLatin1String("Anna"))  ? anna
                   : r.startsWith(QLatin1String("Ben")) ? ben
                                                        : chloe;
        };
        return key(a) < key(b);
    });
    EXPECT_EQ(rows, expected);
}
