// The schedule window: the week it shows, what it places on the timetable, the locations it
// lists, and the save of a class time.
#include "core/DataLinks.h"
#include "core/TypedNumbers.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/ComboItems.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ClassTimeStore.h"
#include "schedule/ScheduleWeek.h"
#include "schedule/ui/ClassTimeForm.h"
#include "schedule/ui/ScheduleWindows.h"
#include "schedule/ui/frmSched.h"
#include "tests/schedule/ScheduleSchool.h"

#include <QComboBox>
#include <QTest>
#include <memory>

namespace {

// The class-time editor as the save reads it.
class EditorStandIn : public ClassTimeFields
{
public:
    // A choice holds the text shown, its key and whether it is in the list. Clearing the last
    // makes the read refuse the editor.
    Choice loc{QStringLiteral("Northside"), QStringLiteral("HQ.north"), true};
    Choice cls{QStringLiteral("Junior"), QStringLiteral("HQ.junior"), true};
    Choice rm{QStringLiteral("Hall 1"), QStringLiteral("HQ.hall1"), true};
    QString art = QStringLiteral("HQ.karate");
    // The weekday comes as text. Days count from Sunday as 0, so 3 is Wednesday, which agrees with
    // the first date below, 2024-11-13.
    QString weekday = QStringLiteral("3");
    QString fee;
    // This equals the 255 stored for Junior, while the room colour below differs from the one
    // stored for Hall 1. A save with the defaults thus covers both an unchanged and a changed
    // colour.
    qint32 classCol = 0x0000ff;
    qint32 roomCol = 0x00ff00;
    bool holidays = true;
    QTime start = QTime(18, 30);
    // 5400 seconds are stored as 90 minutes.
    qint64 seconds = 5400;
    QString points = QStringLiteral("1.5 points");
    QDate first = QDate(2024, 11, 13);
    bool hasEnd = false;
    // Set even while hasEnd is false, so a save that ignored the flag would show this date in the
    // row.
    QDate last = QDate(2025, 6, 30);
    int recurtype = 0;
    int recurfreq = 1;
    bool scheduleAccepted = true;
    // Stays empty until a save succeeds, which lets the failure tests see that no key was handed
    // over.
    QString keyGiven;

    Choice location() const override { return loc; }
    Choice className() const override { return cls; }
    Choice room() const override { return rm; }
    QString artKey() const override { return art; }
    QString weekdayKey() const override { return weekday; }
    QString feeKey() const override { return fee; }
    qint32 classColour() const override { return classCol; }
    qint32 roomColour() const override { return roomCol; }
    bool observesHolidays() const override { return holidays; }
    QTime startTime() const override { return start; }
    qint64 durationSeconds() const override { return seconds; }
    QString pointsText() const override { return points; }
    QDate firstDate() const override { return first; }
    bool hasLastDate() const override { return hasEnd; }
    QDate lastDate() const override { return last; }
    // The rule is filled in even when it is refused, so the caller has to go by the result.
    bool getschedule(int& type, int& freq) override
    {
        type = recurtype;
        freq = recurfreq;
        return scheduleAccepted;
    }
    void setClassTimeKey(const QString& key) override { keyGiven = key; }
};

} // namespace

// Runs a real schedule window against the school's rows. Helpers turn the timetable, the list of
// locations and instructors, and the stored rows into lines of text, so a test can compare a whole
// state at once.
class ScheduleWindowTest : public ScheduleSchool
{
protected:
    // The lists are reloaded after the school's rows are in, and the locale is set before a window
    // exists. Both have to come before the first call of window().
    void SetUp() override
    {
        ScheduleSchool::SetUp();
        DataLinks::reloadlists();
        mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Undoes the setup in reverse: the window goes first, while the locale, the factory and the
    // database it may use are still there.
    void TearDown() override
    {
        m_window.reset();
        mLocale::reset();
        WindowFactory::reset();
        ScheduleSchool::TearDown();
    }

    // Built on first use, so a test can insert rows or register things before the window exists.
    // Later calls in the same test give the same window.
    frmSched& window()
    {
        if (!m_window)
            m_window = std::make_unique<frmSched>();
        return *m_window;
    }

    // The timetable as shown: "date start-end text|second text" per item, in item order.
    QStringList shown()
    {
        QStringList lines;
        const WeekTimetable& t = *window().ctMD();
        // Timetable items are numbered from 1, so the loop runs up to and including the count.
        for (int n = 1; n <= t.itemCount(); ++n) {
            const TimetableItem& i = t.item(n);
            // The item's texts go in through one two-argument call, so a percent sign in the first
            // is not taken for a placeholder. The line break between class and room becomes a
            // slash, as in 2024-12-08 540-600 Junior/Hall 1|Northside.
            lines << QStringLiteral("%1 %2-%3 %4|%5")
                         .arg(i.date.toString(Qt::ISODate))
                         .arg(i.startMinute)
                         .arg(i.endMinute)
                         .arg(QString(i.text).replace(QStringLiteral("\r\n"), QStringLiteral("/")),
                              i.secondText);
        }
        return lines;
    }
    // The number of the item with that text; 0 for none.
    int itemNamed(const QString& text, const QDate& day)
    {
        const WeekTimetable& t = *window().ctMD();
        // The text must match in full, line break included. If two items match, the first one
        // counts.
        for (int n = 1; n <= t.itemCount(); ++n) {
            if (t.item(n).text == text && t.item(n).date == day)
                return n;
        }
        return 0;
    }
    // A day picked on the calendar, as the user clicks it.
    void pick(const QDate& day)
    {
        DateCalendar* ctd = window().ctd();
        // Days 1 to 15 move to 11 to 25 and days 16 to 31 to 6 to 21, so the shift stays inside
        // every month. The calendar then shows the month that holds the day to click.
        ctd->setDate(day.addDays(day.day() > 15 ? -10 : 10)); // the same month, another day
        QTest::mouseClick(ctd, Qt::LeftButton, {}, ctd->dayRect(day).center());
        // A failed assertion here leaves this helper but not the test that called it.
        ASSERT_EQ(ctd->date(), day);
    }
    // One line per grid row: the text shown, then the key and type columns, as in
    // Northside|HQ.north|dojang.
    QStringList displayed()
    {
        QStringList rows;
        const Grid& g = window().grid();
        for (int r = 0; r < g.rowCount(); ++r)
            rows << g.rowText(r) + QLatin1Char('|') + g.text(r, QStringLiteral("k")) +
                        QLatin1Char('|') + g.text(r, QStringLiteral("type"));
        return rows;
    }
    QStringList classTimeRows()
    {
        QStringList rows;
        // Stored dates count days from 1899-12-30, and adding 2415018.5 makes them the Julian days
        // that date() reads: 45292 becomes 2460310.5, or 2024-01-01. The update stamp is reduced
        // to 0 or 1, so the lines don't depend on the clock. Deleted class times are included.
        auto rs = db().openNative(
            "SELECT k, db, day, [start time], duration, date(started + 2415018.5), "
            "ifnull(date(cancelled + 2415018.5), 'null'), recurtype, recurfreq, class, roomk, "
            "holidays, points, ifnull(extrafee, 'null'), updated IS NOT NULL FROM ClassTimes "
            "ORDER BY id");
        for (; !rs->eof(); rs->moveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << rs->value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Classes come first, then rooms, each as key, colour and whether the row has an update stamp.
    // The stamp tells a colour written back unchanged from one left alone.
    QStringList colours()
    {
        QStringList rows;
        auto rs = db().openNative("SELECT k, ifnull(color, 'null'), updated IS NOT NULL FROM "
                                  "Classes UNION ALL SELECT k, ifnull(color, 'null'), updated "
                                  "IS NOT NULL FROM Rooms");
        for (; !rs->eof(); rs->moveNext())
            rows << rs->value(0).toString() + QLatin1Char('|') + rs->value(1).toString() +
                        QLatin1Char('|') + rs->value(2).toString();
        return rows;
    }

    // The colour the editor's picker shows for the class or room, as stored, and as it is now.
    static ClassTimeStore::ColourEdit colourEdit(ClassTimeStore::Colour owner, const QString& key,
                                                 qint32 now)
    {
        const std::optional<qint32> stored = ClassTimeStore::colourOf(owner, key);
        // The stored colour travels beside the new one so the save can compare them. An owner
        // without a colour passes a null value, not 0, which would be black.
        return {key, key, stored ? QVariant(*stored) : QVariant(), now};
    }
    // The editor's save as OK runs it: read, then written under the record's key, against the
    // class time as stored and shown.
    static bool save(EditorStandIn& editor, SchedItem& record)
    {
        ClassTimeStore::Edit edit;
        // The key is set before the read because it decides what happens next: an empty one makes
        // a new class time, a known one an update.
        edit.item.k = record.k;
        // A refused editor returns before any write, and the caller's record is untouched because
        // the read filled a separate item.
        if (!ClassTimeForm::read(editor, edit.item))
            return false;
        // For a new class time there is nothing to load, and stored and shown keep their defaults.
        if (const auto loaded = ClassTimeStore::load(record.k)) {
            edit.stored = loaded->stored;
            edit.shown = ClassTimeStore::values(loaded->item);
        }
        // The colours follow the class and room just read from the editor, so changing the class
        // compares with the new class's colour.
        edit.classColour =
            colourEdit(ClassTimeStore::Colour::Class, edit.item.classk, edit.item.classcolor);
        edit.roomColour =
            colourEdit(ClassTimeStore::Colour::Room, edit.item.roomk, edit.item.roomcolor);
        ClassTimeStore::save(edit);
        // Comes after the write: if the save throws, neither the record nor the editor gets a key.
        // On success the item carries the key of a newly inserted row.
        record = edit.item;
        editor.setClassTimeKey(record.k);
        return true;
    }

    // Null until window() is first called in a test.
    std::unique_ptr<frmSched> m_window;
};

// --- The saved queries ---------------------------------------------------------------------

TEST_F(ScheduleWindowTest, TheClassTimeViewsGiveOneRowPerClassTimeWithItsPlaces)
{
    const QString junior = classTime({});
    const QString teens = classTime({.classKey = "HQ.teens", .room = "HQ.hall2", .day = 2});
    const QString gone = classTime({.classKey = "HQ.adult"});
    db().execNative("UPDATE ClassTimes SET deleted = 45600 WHERE k = ?", {gone});

    // The query names more columns than are compared below, so a column missing from the view
    // fails the test as well.
    auto q = db().openNative("SELECT k, Day, [Start Time], Duration, Description, dojang, dname, "
                             "points, roomname, holidays, roomk, class, art, artname, started, "
                             "cancelled, classcolor, extrafee, roomcolor, recurtype, recurfreq, "
                             "instructor, deleted FROM qclasstimes ORDER BY id");
    QStringList rows;
    for (; !q->eof(); q->moveNext())
        rows << QStringList{q->value("k").toString(),         q->value("Description").toString(),
                            q->value("dname").toString(),     q->value("roomname").toString(),
                            q->value("artname").toString(),   q->value("classcolor").toString(),
                            q->value("roomcolor").toString(), q->value("instructor").toString(),
                            q->value("deleted").toString()}
                    .join(QLatin1Char('|'));
    // The third line ends in 45600, its deletion date, and so shows that this view keeps deleted
    // class times. Missing colours come out as empty fields.
    EXPECT_EQ(rows, QStringList({junior + "|Junior|Northside|Hall 1|Karate|255|16711680|HQ.ivan|",
                                 teens + "|Teens|Southside|Hall 2|Karate|65280||HQ.una|",
                                 gone + "|Adult|Northside|Hall 1|Karate||16711680|HQ.ivan|45600"}))
        << "the timetable filters deleted class times itself";

    auto month = db().openNative("SELECT ClassTimek, Description, dname FROM MonthClasses "
                                 "ORDER BY ClassTimek");
    QStringList live;
    for (; !month->eof(); month->moveNext())
        live << month->value(0).toString() + "|" + month->value(1).toString();
    // Unlike the view above, this one leaves the deleted Adult class time out.
    EXPECT_EQ(live.size(), 2);
    EXPECT_FALSE(live.join(",").contains(gone));

    auto summary =
        db().openNative("SELECT * FROM Report_ClassSummary WHERE [ClassTimes.k] = ?", {teens});
    QStringList columns;
    for (int i = 0; i < summary->fieldCount(); ++i)
        columns << summary->field(i).name;
    // The column names, dots included, and their order are part of what is checked here.
    EXPECT_EQ(columns, QStringList({"ClassTimes.k", "Day", "Start Time", "Duration", "Description",
                                    "Classes.k", "art", "artname", "room", "Rooms.k", "Dojangs.k",
                                    "Dojangs.dojang"}));
    ASSERT_FALSE(summary->eof());
    EXPECT_EQ(summary->value("Dojangs.dojang").toString(), "Southside");
    EXPECT_EQ(summary->value("room").toString(), "Hall 2");
}

// --- Where a class time falls in a week ----------------------------------------------------

TEST(ScheduleWeekTest, AClassTimeFallsOnTheDayItHasALessonThatWeek)
{
    // One week and one recurrence rule per case. A null last date means the class time has no end.
    struct Case
    {
        const char* what;
        QDate sunday;
        // Type 0 repeats every recurfreq weeks on the given day. Type 1 with a positive count
        // repeats by months on the date's day number and leaves the weekday out: the case for 30
        // January has day 0, yet that date is a Tuesday. With -5 it takes the last such weekday of
        // the month.
        int day, recurtype, recurfreq;
        QDate started, last;
        QDate expected; // null: no lesson that week
    };
    // The fortnightly rule starts on Monday 1 January 2024, so 8 January is skipped and 15 January
    // has a lesson. The week from 28 January reaches into February, so both day 30 and day 2 fall
    // in it. April has no 31st, and the rule must not spill over to 1 May. November 2024 has four
    // Wednesdays, and -5 still finds the 27th.
    const Case cases[] = {
        {"weekly on Monday", {2024, 11, 10}, 1, 0, 1, {2024, 1, 1}, {}, {2024, 11, 11}},
        {"fortnightly, off week", {2024, 1, 7}, 1, 0, 2, {2024, 1, 1}, {}, {}},
        {"fortnightly, accepted week", {2024, 1, 14}, 1, 0, 2, {2024, 1, 1}, {}, {2024, 1, 15}},
        {"before its first date", {2023, 12, 24}, 1, 0, 1, {2024, 1, 1}, {}, {}},
        {"after its last date", {2024, 11, 10}, 1, 0, 1, {2024, 1, 1}, {2024, 11, 10}, {}},
        {"monthly on the 15th", {2024, 3, 10}, 5, 1, 1, {2024, 1, 15}, {}, {2024, 3, 15}},
        {"monthly on the 15th, other week", {2024, 3, 17}, 5, 1, 1, {2024, 1, 15}, {}, {}},
        {"month end: day 30 in January", {2024, 1, 28}, 0, 1, 1, {2023, 12, 30}, {}, {2024, 1, 30}},
        {"month end: day 2 in February", {2024, 1, 28}, 0, 1, 1, {2023, 12, 2}, {}, {2024, 2, 2}},
        {"1 May is not the 31st", {2024, 4, 28}, 0, 1, 1, {2024, 3, 31}, {}, {}},
        {"every two months, off month", {2024, 2, 11}, 0, 1, 2, {2024, 1, 15}, {}, {}},
        {"a stored month count of 0", {2024, 3, 10}, 0, 1, 0, {2024, 1, 15}, {}, {2024, 3, 15}},
        {"last Wednesday of the month", {2024, 11, 24}, 3, 1, -5, {2024, 1, 1}, {}, {2024, 11, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchedItem item;
        item.day = c.day;
        item.recurtype = c.recurtype;
        item.recurfreq = c.recurfreq;
        item.started = c.started;
        // The end applies through this flag, so it has to agree with the date set on the next
        // line.
        item.hasend = c.last.isValid();
        item.cancelled = c.last;
        EXPECT_EQ(ScheduleWeek::lessonDate(item, c.sunday), c.expected);
    }
}

// The running minimum begins at 65000, beyond the 1440 minutes of a day, so the first item
// replaces it. Each step feeds its result to the next: 600 gives 570, 500 gives 470, 520 would
// give 490 and changes nothing. A start at minute 30 or earlier is used as it is, so 30 stays 30
// while 31 becomes 1.
TEST(ScheduleWeekTest, TheTimetableOpensHalfAnHourBeforeTheEarliestItem)
{
    int minute = 65000;
    for (const auto& [start, expected] : {std::pair{600, 570}, {500, 470}, {520, 470}, {20, 20}}) {
        minute = ScheduleWeek::earlierStart(minute, start);
        EXPECT_EQ(minute, expected) << start;
    }
    EXPECT_EQ(ScheduleWeek::earlierStart(65000, 30), 30);
    EXPECT_EQ(ScheduleWeek::earlierStart(65000, 31), 1);
}

// Reading skips a leading blank and stops at the first character that can't continue the number,
// so 1,5 gives 1. Text that doesn't begin with a number gives 0.
TEST(ScheduleWeekTest, PointsAreTheNumberTheTextBeginsWith)
{
    for (const auto& [text, expected] : {std::pair{"1.5 points", 1.5},
                                         {" 2", 2.0},
                                         {"-.5", -0.5},
                                         {"abc", 0.0},
                                         {"", 0.0},
                                         {"1,5", 1.0}}) {
        EXPECT_DOUBLE_EQ(TypedNumbers::leadingNumber(QString::fromLatin1(text)), expected) << text;
    }
}

// --- The window ----------------------------------------------------------------------------

TEST_F(ScheduleWindowTest, APickedDayShowsTheSundayToSaturdayWeekHoldingIt)
{
    // Lessons on day 0 and day 6 mark both ends of the week, so a week shifted by one day would
    // lose or misplace one of them.
    classTime({.day = 0, .start = 9 * 60});
    classTime({.day = 6, .start = 10 * 60});
    window().add_display("HQ.north", "Northside", "dojang");
    EXPECT_EQ(window().ctMD()->firstShownDate(), QDate(2024, 11, 10)) << "today's week at first";

    pick(QDate(2024, 12, 8)); // a Sunday
    EXPECT_EQ(window().ctMD()->firstShownDate(), QDate(2024, 12, 8));
    EXPECT_EQ(shown(), QStringList({"2024-12-08 540-600 Junior/Hall 1|Northside",
                                    "2024-12-14 600-660 Junior/Hall 1|Northside"}));
    EXPECT_EQ(window().windowTitle(), "Schedule:Dec 8 2024");

    // Saturday is the last day of its week, so the view goes back six days to Sunday the 15th.
    pick(QDate(2024, 12, 21)); // a Saturday
    EXPECT_EQ(window().ctMD()->firstShownDate(), QDate(2024, 12, 15));
    EXPECT_EQ(shown(), QStringList({"2024-12-15 540-600 Junior/Hall 1|Northside",
                                    "2024-12-21 600-660 Junior/Hall 1|Northside"}));
}

TEST_F(ScheduleWindowTest, AWeekCrossingAMonthEndShowsWhatStartsInTheNextMonth)
{
    // Thursday 1 Feb 2024 is the first lesson; the event is on the Friday.
    classTime({.day = 4, .start = 17 * 60, .started = QDate(2024, 2, 1)});
    gradingEvent("Spring grading", QDateTime(QDate(2024, 2, 2), QTime(10, 0)), 120);
    gradingEvent("Cancelled grading", QDateTime(QDate(2024, 2, 3), QTime(10, 0)), 60);
    // This event lies on Saturday 3 February, still inside the week shown, so being cancelled is
    // what keeps it out.
    db().execNative("UPDATE [grading calendar] SET cancelled = 45000 WHERE Description = "
                    "'Cancelled grading'");
    window().add_display("HQ.north", "Northside", "dojang");
    // The week of 30 January runs from Sunday 28 January to Saturday 3 February.
    pick(QDate(2024, 1, 30));
    EXPECT_EQ(shown(), QStringList({"2024-02-01 1020-1080 Junior/Hall 1|Northside",
                                    "2024-02-02 600-720 Spring grading|Main hall"}));
    const TimetableItem& event = window().ctMD()->item(2);
    EXPECT_TRUE(event.display.testFlag(ItemDisplay::EventLook));
    // An item's data is the number of its record in the window, which is how a timetable item
    // leads back to what it stands for.
    EXPECT_EQ(window().item(int(event.data)).kind, SchedItem::GradingEvent);
}

TEST_F(ScheduleWindowTest, LessonsShowInClassAndRoomColoursWithTheirPlace)
{
    const QString junior = classTime({.day = 1});
    classTime({.classKey = "HQ.adult", .day = 2});
    classTime({.classKey = "HQ.teens", .room = "HQ.hall2", .day = 3});
    window().add_display("HQ.north", "Northside", "dojang");
    const WeekTimetable& t = *window().ctMD();
    ASSERT_EQ(t.itemCount(), 2) << "Southside is not shown";
    // The stored 255 has its low byte set and means red. The room's 16711680 is 0xff0000 and comes
    // out blue.
    EXPECT_EQ(t.item(1).firstColour, QColor(255, 0, 0));
    EXPECT_EQ(t.item(1).secondColour, QColor(0, 0, 255));
    EXPECT_FALSE(t.item(2).firstColour.isValid()) << "a class without a colour";
    EXPECT_EQ(t.item(1).picture, 0) << "no art icons are installed";
    const SchedItem& record = window().item(int(t.item(1).data));
    EXPECT_EQ(record.k, junior);
    EXPECT_EQ(record.artname, "Karate");
    EXPECT_EQ(record.classk, "HQ.junior");
}

TEST_F(ScheduleWindowTest, AnInstructorAndALocationShownTogetherListEachClassTimeOnce)
{
    classTime({.day = 1});
    classTime({.classKey = "HQ.teens", .room = "HQ.hall2", .day = 2});
    window().add_display("HQ.north", "Northside", "dojang");
    window().add_display("HQ.ivan", "Ivan Petrov", "student");
    // Ivan is the instructor of Northside, so the Junior class time matches both entries but must
    // appear once.
    EXPECT_EQ(shown().size(), 1);
    // Una teaches at Southside, whose class time now shows although that location itself was not
    // added.
    window().add_display("HQ.una", "Una Moss", "student");
    EXPECT_EQ(shown(), QStringList({"2024-11-11 1080-1140 Junior/Hall 1|Northside",
                                    "2024-11-12 1080-1140 Teens/Hall 2|Southside"}));
    // Adding entries that are listed already must leave both the list and the timetable as they
    // are.
    window().add_display("HQ.north", "Northside", "dojang");
    window().add_display("HQ.una", "Una Moss", "student");
    EXPECT_EQ(displayed(), QStringList({"Northside|HQ.north|dojang", "Ivan Petrov|HQ.ivan|student",
                                        "Una Moss|HQ.una|student"}));
    EXPECT_EQ(window().itemCount(), 2);
}

TEST_F(ScheduleWindowTest, TheLocationComboAddsWithEnterOnlyOnce)
{
    classTime({.day = 1});
    QComboBox* combo = window().dojangCombo();
    ASSERT_EQ(combo->count(), 2);
    ASSERT_TRUE(ComboItems::selectKey(combo, "HQ.north"));
    EXPECT_TRUE(displayed().isEmpty()) << "choosing by code adds nothing";
    // Enter adds the chosen location, and the second press finds it there and adds no other row.
    QTest::keyClick(combo, Qt::Key_Return);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(displayed(), QStringList({"Northside|HQ.north|dojang"}));
    EXPECT_EQ(shown().size(), 1);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(displayed().size(), 1) << "moving through the closed list adds nothing";
}

TEST_F(ScheduleWindowTest, AHolidayMarksTheLessonsOfObservingClassTimesOnItsDay)
{
    // Three lessons separate the conditions: one observes holidays on the holiday, one doesn't
    // observe them, and one observes them but falls on Monday.
    classTime({.day = 3, .start = 17 * 60, .holidays = true});
    classTime({.classKey = "HQ.adult", .day = 3, .start = 19 * 60, .holidays = false});
    classTime({.day = 1, .holidays = true});
    holiday("Founders Day", QDate(2024, 11, 13));
    holiday("Staff Day", QDate(2024, 11, 13));
    holiday("Old holiday", QDate(2024, 11, 14));
    db().execNative("UPDATE tagdays SET deleted = 45000 WHERE name = 'Old holiday'");
    window().add_display("HQ.north", "Northside", "dojang");
    const WeekTimetable& t = *window().ctMD();
    // Items are looked up by text and day because the holidays take numbers on the same timetable.
    const int observing = itemNamed("Junior\r\nHall 1", QDate(2024, 11, 13));
    const int notObserving = itemNamed("Adult\r\nHall 1", QDate(2024, 11, 13));
    const int monday = itemNamed("Junior\r\nHall 1", QDate(2024, 11, 11));
    // A lookup that failed gives 0, which is no item number, so the test stops before using it.
    ASSERT_TRUE(observing && notObserving && monday);
    EXPECT_EQ(t.item(observing).mark, ItemMark::OnHoliday);
    EXPECT_EQ(t.item(notObserving).mark, ItemMark::None);
    EXPECT_EQ(t.item(monday).mark, ItemMark::None);
    const int founders = itemNamed("Founders Day", QDate(2024, 11, 13));
    const int staff = itemNamed("Staff Day", QDate(2024, 11, 13));
    ASSERT_TRUE(founders && staff) << "both holidays of the day show";
    EXPECT_TRUE(t.item(founders).wholeDay);
    EXPECT_EQ(t.item(founders).secondText, "Public Holiday");
    EXPECT_EQ(itemNamed("Old holiday", QDate(2024, 11, 14)), 0);
    EXPECT_EQ(window().item(int(t.item(staff).data)).kind, SchedItem::Holiday);
}

TEST_F(ScheduleWindowTest, TheTimetableScrollsToHalfAnHourBeforeItsFirstItemOrStays)
{
    window().add_display("HQ.south", "Southside", "dojang");
    // Taken while Southside has no class times, as the position an empty reload must keep.
    const int before = window().ctMD()->firstVisibleMinute();
    window().reloadsched(true); // nothing shown: no scroll and no error
    EXPECT_EQ(window().ctMD()->firstVisibleMinute(), before);
    EXPECT_TRUE(dialogs().asked().isEmpty());

    classTime({.classKey = "HQ.teens", .room = "HQ.hall2", .day = 1, .start = 600});
    // 8:20 is minute 500, earlier than the lesson at 600, so the view scrolls to 470. Grading
    // events count for the first item as lessons do.
    gradingEvent("Early grading", QDateTime(QDate(2024, 11, 12), QTime(8, 20)), 60);
    window().reloadsched(true);
    EXPECT_EQ(window().ctMD()->firstVisibleMinute(), 470);
}

// --- Saving a class time -------------------------------------------------------------------

TEST_F(ScheduleWindowTest, ANewClassTimeIsInsertedAndShownWithItsLocation)
{
    // The record has no key, so this save takes the insert path.
    SchedItem record;
    EditorStandIn editor;
    ASSERT_TRUE(save(editor, record));
    // The window learns of the location from the record, which the save has filled from the
    // editor.
    window().add_display(record.dojang, record.dname, "dojang");
    const QStringList rows = classTimeRows();
    ASSERT_EQ(rows.size(), 1);
    // The database gives the key, so it is taken from the row and used to build the expected line.
    const QString key = rows.first().section('|', 0, 0);
    EXPECT_EQ(rows.first(),
              key + "|HQ|3|1110|90|2024-11-13|null|0|1|HQ.junior|HQ.hall1|1|1.5|null|0")
        << "no stamp on insert";
    EXPECT_EQ(editor.keyGiven, key);
    EXPECT_EQ(displayed(), QStringList({"Northside|HQ.north|dojang"}));
    EXPECT_EQ(shown(), QStringList({"2024-11-13 1110-1200 Junior/Hall 1|Northside"}));
    EXPECT_EQ(window().item(1).k, key);
    EXPECT_EQ(record.k, key);
    // Hall 1 goes from 16711680 to 65280 and is stamped. Junior keeps 255 without a stamp.
    EXPECT_EQ(colours(), QStringList({"HQ.junior|255|0", "HQ.adult|null|0", "HQ.teens|65280|0",
                                      "HQ.hall1|65280|1", "HQ.hall2|null|0"}))
        << "the class colour as stored is not written back";
}

TEST_F(ScheduleWindowTest, AnUpdateWritesTheChangedColumnsAndStampsIt)
{
    // Stored with a last date of its own, so the first save has one to replace and the second one
    // to clear.
    const QString key = classTime({.day = 1, .lastDate = QDate(2025, 1, 1)});
    db().execNative("INSERT INTO [item types] (db, k, name, frequency) VALUES ('HQ', 'HQ.mat', "
                    "'Mat fee', 5)");
    window().add_display("HQ.north", "Northside", "dojang");
    ASSERT_EQ(window().itemCount(), 1);
    EditorStandIn editor;
    editor.cls = {"Adult", "HQ.adult", true};
    editor.weekday = "2";
    editor.seconds = 2730; // 45.5 minutes: halves go to even
    editor.points = "2";
    editor.fee = "HQ.mat";
    editor.hasEnd = true;
    editor.recurtype = 1;
    editor.recurfreq = -2;
    editor.first = QDate(2024, 11, 12);
    // A copy of the window's record brings its key along, which makes the save an update of that
    // row.
    SchedItem record = window().item(1);
    ASSERT_TRUE(save(editor, record));
    // The save writes to the database without telling the window, so the timetable has to be
    // reloaded to show it.
    window().reloadsched(false);
    // 2730 seconds are 45.5 minutes and give 46. The final 1 is the update stamp that an insert
    // leaves out.
    EXPECT_EQ(classTimeRows(),
              QStringList({key + "|HQ|2|1110|46|2024-11-12|2025-06-30|1|-2|HQ.adult|HQ.hall1|1|2|"
                                 "HQ.mat|1"}));
    EXPECT_EQ(editor.keyGiven, key);
    EXPECT_EQ(displayed().size(), 1) << "its location was shown already";
    // 2024-11-12 is the second Tuesday of November and holds a lesson under the new monthly rule.
    // The end, 1156, is 1110 plus the rounded 46.
    EXPECT_EQ(shown(), QStringList({"2024-11-12 1110-1156 Adult/Hall 1|Northside"}));

    // An end or fee taken away in the editor must be written as null, not left at its former
    // value.
    editor.hasEnd = false;
    editor.fee.clear();
    // 46.5 also gives 46, where rounding halves up would give 47. The two durations together
    // settle the rounding rule.
    editor.seconds = 2790; // 46.5
    ASSERT_TRUE(save(editor, record));
    EXPECT_EQ(
        classTimeRows(),
        QStringList({key + "|HQ|2|1110|46|2024-11-12|null|1|-2|HQ.adult|HQ.hall1|1|2|null|1"}));
}

TEST_F(ScheduleWindowTest, AnEditorWithoutListEntriesOrARefusedRuleWritesNothing)
{
    SchedItem record;
    // Each round starts with a fresh editor and spoils one thing: location, class, room or
    // recurrence rule. The record is shared, so a change made by any round would still show at the
    // end.
    for (int field = 0; field < 4; ++field) {
        EditorStandIn editor;
        if (field == 0)
            editor.loc.inList = false;
        else if (field == 1)
            editor.cls.inList = false;
        else if (field == 2)
            editor.rm.inList = false;
        else
            editor.scheduleAccepted = false;
        EXPECT_FALSE(save(editor, record)) << field;
        EXPECT_TRUE(editor.keyGiven.isEmpty());
    }
    EXPECT_TRUE(classTimeRows().isEmpty());
    EXPECT_TRUE(record.description.isEmpty()) << "the record is left as it was";
}

TEST_F(ScheduleWindowTest, AFailureMidSaveWritesNothing)
{
    // Read once before the loop, as every failed save must leave the colours exactly like this.
    const QStringList coloursBefore = colours();
    // The insert, its key, the class colour, the room colour.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        SchedItem record;
        EditorStandIn editor;
        db().failStatement(failing);
        EXPECT_THROW(save(editor, record), Db::DbError);
        // Cleared before the checks, because they run statements on the same connection.
        db().clearFailure();
        EXPECT_TRUE(classTimeRows().isEmpty());
        EXPECT_EQ(colours(), coloursBefore);
        // An empty key matters as much as the missing row: a record that kept one would make the
        // next save look like an update.
        EXPECT_TRUE(record.k.isEmpty());
        EXPECT_TRUE(editor.keyGiven.isEmpty());
        // A transaction left open would also hold up the next round's save.
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(ScheduleWindowTest, TheRegisteredWindowOpensForTheScheduleKind)
{
    classTime({.day = 1});
    // The factory can make the window only after this registration, and TearDown resets it for the
    // next test.
    Schedule::registerWindows();
    WindowFactory::NewWindow schedule(ScheduleKind);
    ASSERT_TRUE(schedule);
    schedule->add_display("HQ.north", "Northside", "dojang");
    // The factory hands out a general window, so the cast both proves its type and gives access to
    // the timetable.
    auto* w = qobject_cast<frmSched*>(schedule.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ctMD()->itemCount(), 1);
    EXPECT_GE(w->minimumWidth(), 1) << "the kind's minimum size applies";
}
