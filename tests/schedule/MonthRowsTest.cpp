// The month grid's rows: the attendance matrix, ticks in the lessons attended, counts, money,
// the non-member row, cancelled lessons and tag days, a refresh of some members, and cancelling
// a lesson and running it again from its header's menu.
#include "schedule/ui/MonthRows.h"

#include "core/DBCalls.h"
#include "lists/ui/ExpandedList.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusClass.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/popupmenu/PopupMenu.h"
#include "schedule/MonthMembers.h"
#include "schedule/MonthMoney.h"
#include "schedule/ui/ScheduleWindows.h"
#include "schedule/ui/dlgcancelclass.h"
#include "tests/schedule/MonthSchool.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

// Checks the month grid from the stored rows up to what the window shows. A shared setup fills one
// location with three karate pupils and two weekly lessons. The first tests read the attendance
// queries directly, and the others open the month on 20 October 2024 and look at its marks,
// counts, money, headers and status panels. Grid columns are found by caption and rows by name, so
// a test looks a row up again after anything that may have moved it. Data written after the window
// is opened reaches the grid only through a reload, a refresh or a menu command.
class MonthRowsTest : public MonthSchool
{
protected:
    // Leaves Anna with two October lessons, Ben with one and Chloe with none, so the expected
    // counts are 2, 1 and 0. The tests rely on exactly these rows, so one added here changes many
    // of them.
    void SetUp() override
    {
        MonthSchool::SetUp();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        // Weekday 1 is Monday and 3 is Wednesday, and the start is in minutes after midnight: 18 *
        // 60 + 30 = 1110, which the matrix gives back as text and the headers show as 6:30.
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        wednesday = weekly(QStringLiteral("HQ.kids"), 3, 18 * 60 + 30);
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));
        chloe = pupil(QStringLiteral("Chloe"), QStringLiteral("Park"));
        // Another location's member and a judoka of this one are not listed.
        pupil(QStringLiteral("Dev"), QStringLiteral("Singh"), kFar);
        pupil(QStringLiteral("Eve"), QStringLiteral("Judo"), kMain, kJudo);
        attend(anna, wednesday, QDate(2024, 10, 2));
        attend(anna, monday, QDate(2024, 10, 7));
        attend(ben, monday, QDate(2024, 10, 7));
        // Another month's lesson is not this month's.
        attend(ben, monday, QDate(2024, 9, 30));
    }

    // Takes a plain literal so that tests can write a header caption as it is shown, such as "7 Mo
    // 6:30".
    int column(const frmMonth& w, const char* caption) const
    {
        return columnOf(w, QLatin1String(caption));
    }

    // Record keys as the setup helpers returned them, used as SQL parameters and in expected texts
    // instead of fixed values.
    QString monday, wednesday, anna, ben, chloe;
};

TEST_F(MonthRowsTest, MatrixListsTheArtsMembersWithTheirLessons)
{
    // Turns each record into one line and sorts the lines, so the comparison does not depend on
    // the order of the query. It reads the recordset to its end. A member without a lesson has no
    // date, class time or start, which leaves the name and three spaces: "Chloe   ".
    const auto rowsOf = [](Db::Recordset& rs) {
        QStringList rows;
        for (; !rs.eof(); rs.moveNext())
            rows << rs.text(QStringLiteral("Given Names")) + QLatin1Char(' ') +
                        rs.dateValue(QStringLiteral("when")).date().toString(Qt::ISODate) +
                        QLatin1Char(' ') + rs.textOr(QStringLiteral("classtimek"), {}) +
                        QLatin1Char(' ') + rs.textOr(QStringLiteral("Start Time"), {});
        rows.sort();
        return rows;
    };
    // The matrix has one row for each lesson attended, so Anna comes twice, and one empty row for
    // a member who attended none. Ben's lesson of 30 September must not add a row.
    auto rs = Attendance::attendMatrix(QDate(2024, 10, 1), kMain, kKarate);
    const QStringList rows = rowsOf(*rs);
    EXPECT_EQ(rows, QStringList({"Anna 2024-10-02 " + wednesday + " 1110",
                                 "Anna 2024-10-07 " + monday + " 1110",
                                 "Ben 2024-10-07 " + monday + " 1110", "Chloe   "}));
    // The fields are looked up by name, so renaming one in the query fails here with that name in
    // the message.
    for (const char* field : {"k", "membership number", "req", "last photo", "Given Names",
                              "Surname", "Grade", "artk", "beltk", "Level", "when", "Start Time"})
        EXPECT_GE(rs->fieldIndex(QLatin1String(field)), 0) << field;

    // The apostrophe in the second key must not break the statement. That key matches nobody, so
    // Ben's single October lesson is the only record.
    const QStringList keys{ben, QStringLiteral("HQ.o'neil")};
    rs = Attendance::attendMatrix(QDate(2024, 10, 1), kMain, kKarate, &keys);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->text(QStringLiteral("k")), ben);

    // Some members' rows are the whole matrix's rows of those members, whatever the letter case
    // of their keys.
    const QStringList some{anna.toUpper(), chloe, QStringLiteral("HQ.nobody")};
    rs = Attendance::attendMatrix(QDate(2024, 10, 1), kMain, kKarate, &some);
    EXPECT_EQ(rowsOf(*rs), QStringList({"Anna 2024-10-02 " + wednesday + " 1110",
                                        "Anna 2024-10-07 " + monday + " 1110", "Chloe   "}));
}

TEST_F(MonthRowsTest, TheMonthsMembersAreReadOnceWithTheirGradeAndLessons)
{
    // Only the karate grade may reach the karate month: Anna shows the blue belt and Ben, graded
    // in judo alone, shows a dash.
    grade(anna, kKarate, QStringLiteral("HQ.blue"), 3);
    grade(ben, kJudo, QStringLiteral("HQ.black"), 9); // another art's grade is not shown
    // A day in the middle of the month is passed, and the lessons of the 2nd and the 7th are still
    // found: the date selects its whole month.
    const Attendance::MonthMembers read =
        Attendance::monthMembers(QDate(2024, 10, 20), kMain, kKarate);
    EXPECT_TRUE(read.complete);
    QStringList members;
    // Each member becomes one text of name, number, belt and lessons. A lesson is the day of the
    // month, two spaces and the class time's key, so Anna's two matrix rows are folded into one
    // member with two lessons.
    for (const Attendance::MonthMember& m : read.members)
        members << m.givenNames + QLatin1Char('|') + m.number.toString() + QLatin1Char('|') +
                       (m.grade ? m.grade->belt : QStringLiteral("-")) + QLatin1Char('|') +
                       m.lessons.join(QLatin1Char(','));
    members.sort();
    EXPECT_EQ(members, QStringList({"Anna|AL|HQ.blue|2  " + wednesday + ",7  " + monday,
                                    "Ben|BO|-|7  " + monday, "Chloe|CP|-|"}));

    const QStringList keys{ben};
    const Attendance::MonthMembers one =
        Attendance::monthMembers(QDate(2024, 10, 20), kMain, kKarate, &keys);
    ASSERT_EQ(one.members.size(), 1u);
    EXPECT_EQ(one.members.front().key, ben);
}

TEST_F(MonthRowsTest, TicksCountsAndMembersWithoutATick)
{
    // Nothing is changed between opening and the first checks, so they see the plain result of a
    // load.
    frmMonth* w = open(QDate(2024, 10, 20));
    const int a = rowOf(*w, QStringLiteral("Anna"));
    const int b = rowOf(*w, QStringLiteral("Ben"));
    const int c = rowOf(*w, QStringLiteral("Chloe"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    // Three rows prove that the member of the other location and the judoka were left out.
    EXPECT_EQ(w->grid().topRowCount(), 3);
    const int wed2 = column(*w, "2 We 6:30");
    const int mon7 = column(*w, "7 Mo 6:30");
    const int wed9 = column(*w, "9 We 6:30");
    // A mark of 1 is a tick and 0 an empty box; later tests also meet 2, the grey state of a
    // lesson that takes no tick.
    EXPECT_EQ(mark(*w, a, wed2), 1);
    EXPECT_EQ(mark(*w, a, mon7), 1);
    EXPECT_EQ(mark(*w, a, wed9), 0);
    EXPECT_EQ(mark(*w, b, mon7), 1);
    EXPECT_EQ(mark(*w, b, wed2), 0);
    // Column 7 holds the number of lessons the member attended in the month.
    EXPECT_EQ(w->grid().cellView(a, 7).text, QStringLiteral("2"));
    EXPECT_EQ(w->grid().cellView(b, 7).text, QStringLiteral("1"));
    EXPECT_EQ(w->grid().cellView(c, 7).text, QStringLiteral("0"));
    // Counts members with at least one counted lesson, not rows: Chloe is listed but adds nothing.
    EXPECT_EQ(w->studentcount, 2);
    EXPECT_EQ(w->panel(1)->text(), QStringLiteral("2 students this month "));
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("No Payments"));
    // The filter value 1 marks a member without a tick. It hides nothing by itself: Chloe's row
    // stays shown until the button below is checked.
    EXPECT_EQ(w->grid().filterValue(c), 1);
    EXPECT_EQ(w->grid().filterValue(a), 0);
    EXPECT_TRUE(w->grid().isRowShown(c));

    // With the button checked, the reload hides the rows whose filter value is 1. The rows are
    // looked up by name again because the reload may have moved them.
    w->inactiveButton()->setChecked(true);
    w->reloadstudents();
    EXPECT_FALSE(w->grid().isRowShown(rowOf(*w, QStringLiteral("Chloe"))));
    EXPECT_TRUE(w->grid().isRowShown(rowOf(*w, QStringLiteral("Anna"))));
}

TEST_F(MonthRowsTest, AMonthReadInPartSaysSoInTheStatusBar)
{
    frmMonth* w = open(QDate(2024, 10, 20));
    const struct
    {
        int failing; // the statement of the load that fails
        QDate month;
        const char* status;
    } cases[] = {
        // The class times: the month shows its members without lessons.
        {1, QDate(2024, 9, 10),
         "0 students this month (some lessons could not be read, see "
         "talvora.log) "},
        // The members: the grid stays as it was.
        {2, QDate(2024, 8, 10), "The month could not be read (see talvora.log) "},
        {0, QDate(2024, 10, 20), "2 students this month "},
    };
    // The cases share one window and run in order, so the last one, with no failure, also shows
    // that a good load replaces the message left by a failed one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        {
            // Setting the date would otherwise be free to signal a change and start a load before
            // the failure is armed. The blocker ends with this scope, and the load is then started
            // by hand.
            const QSignalBlocker quiet(w->vmonth());
            w->vmonth()->setDate(c.month);
        }
        // Armed directly before the load, so that the count begins with the load's own first
        // statement.
        if (c.failing > 0)
            DBCalls::gConn().failStatement(c.failing);
        w->timeclick();
        // Cleared before anything else runs, so that a failure left over cannot hit the next case.
        DBCalls::gConn().clearFailure();
        // In the first case Ben did attend on 30 September, yet the panel says 0 students, because
        // without the class times his lesson has no column to be ticked in.
        EXPECT_EQ(w->panel(1)->text(), QLatin1String(c.status));
    }
    // A failed load is reported in the status bar alone and opens no message box.
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

TEST_F(MonthRowsTest, ATickOnACancelledLessonIsGreyAndNotCounted)
{
    // Written straight to the table, so Ben's attendance of that day stays stored. The menu
    // command would have deleted it.
    db().execNative("INSERT INTO [Cancelled Classes] (db, k, classtime, [when], reason) "
                    "VALUES ('HQ', 'HQ.c1', ?, ?, 'Flooded')",
                    {monday, QDate(2024, 10, 7)});
    frmMonth* w = open(QDate(2024, 10, 20));
    const int mon7 = column(*w, "7 Mo 6:30");
    const int b = rowOf(*w, QStringLiteral("Ben"));
    const int c = rowOf(*w, QStringLiteral("Chloe"));
    // The whole column is grey, both for Ben, who has attendance there, and for Chloe, who has
    // none.
    EXPECT_EQ(mark(*w, b, mon7), 2);
    EXPECT_EQ(mark(*w, c, mon7), 2);
    // Ben's only October lesson is the cancelled one, so his count falls from 1 to 0. Anna still
    // has Wednesday the 2nd, which leaves one student and the singular in the panel.
    EXPECT_EQ(w->grid().cellView(b, 7).text, QStringLiteral("0"));
    EXPECT_EQ(w->studentcount, 1);
    EXPECT_EQ(w->panel(1)->text(), QStringLiteral("1 student this month "));
    EXPECT_EQ(w->cancellations.iz(mon7), 1);
    EXPECT_EQ(w->cancellations.title(mon7), QStringLiteral("Cancelled Class"));
}

TEST_F(MonthRowsTest, TwoClassTimesAtOneHourKeepTheirAttendanceApart)
{
    // A second Monday lesson at 18:30 in another room gives two columns with the same caption,
    // which only the class time's key can tell apart.
    const QString hall =
        weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30, QStringLiteral("HQ.hall"));
    attend(chloe, hall, QDate(2024, 10, 7));
    frmMonth* w = open(QDate(2024, 10, 20));
    // Room order puts the hall's first: both read "7 Mo 6:30".
    const int hallColumn = column(*w, "7 Mo 6:30");
    // Searching by caption finds the first of the two columns, so the other is taken as its
    // neighbour. The asserts on the class time keys confirm which is which before any mark is
    // checked.
    const int matColumn = hallColumn + 1;
    ASSERT_EQ(w->cancellations.classk(hallColumn), hall);
    ASSERT_EQ(w->cancellations.classk(matColumn), monday);
    ASSERT_EQ(w->grid().headerView(matColumn).text, QStringLiteral("7 Mo 6:30"));
    const GridLevel& level = w->grid().allLevels();
    // Column keys must differ even where captions are equal: the first column keeps the plain day
    // and time, and the second has its class time's key added.
    EXPECT_EQ(level.column(hallColumn).key(), QStringLiteral("7 Mo 18:30:00"));
    EXPECT_EQ(level.column(matColumn).key(), QStringLiteral("7 Mo 18:30:00 ") + monday);
    const int b = rowOf(*w, QStringLiteral("Ben"));
    const int c = rowOf(*w, QStringLiteral("Chloe"));
    // Ben's tick belongs to the first lesson and Chloe's to the hall's. Matching attendance by day
    // and hour alone would tick both columns for both of them.
    EXPECT_EQ(mark(*w, b, matColumn), 1);
    EXPECT_EQ(mark(*w, b, hallColumn), 0);
    EXPECT_EQ(mark(*w, c, matColumn), 0);
    EXPECT_EQ(mark(*w, c, hallColumn), 1);
}

TEST_F(MonthRowsTest, MoneyOfTheMonthKeepsItsCents)
{
    // A null member makes this a payment by nobody, which the grid shows on the Non-Member row.
    payment(QVariant(), QStringLiteral("45.50"), QDate(2024, 10, 3));
    payment(anna, QStringLiteral("20.25"), QDate(2024, 10, 12));
    payment(anna, QStringLiteral("99"), QDate(2024, 9, 12)); // September's
    frmMonth* w = open(QDate(2024, 10, 20));
    const int nobody = rowOf(*w, QStringLiteral("Non-Member"));
    ASSERT_GE(nobody, 0);
    EXPECT_EQ(w->grid().cellView(nobody, 6).text, QStringLiteral("$45.50"));
    // 45.50 + 20.25 = 65.75: the non-member's money is part of the total, and September's 99 is
    // not.
    EXPECT_EQ(w->paymentsTotal(), Db::Currency::fromDouble(65.75));
    EXPECT_EQ(w->grid().cellView(rowOf(*w, QStringLiteral("Anna")), 6).text,
              QStringLiteral("$20.25"));
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("$65.75 Recvd"));
    // Nobody is ticked on the non-member row, and it sorts last.
    EXPECT_EQ(mark(*w, nobody, column(*w, "2 We 6:30")), 2);
    // The position on screen is turned into a row index here, because the sorted order need not be
    // the order of the indexes.
    EXPECT_EQ(w->grid().topRow(w->grid().topRowCount() - 1), nobody);
}

TEST_F(MonthRowsTest, ALessonCancelledAndOnATagDayEndsAsTheTagDay)
{
    // The same Monday gets both a tag day and a cancellation, to show which of the two the column
    // ends with.
    db().execNative("INSERT INTO tagtypes (db, k, name) VALUES ('HQ', 'HQ.hol', 'Holiday')");
    db().execNative("INSERT INTO tagdays (db, k, [when], name, [type]) VALUES "
                    "('HQ', 'HQ.t1', ?, 'Thanksgiving', 'HQ.hol')",
                    {QDate(2024, 10, 14)});
    db().execNative("INSERT INTO [Cancelled Classes] (db, k, classtime, [when], reason) "
                    "VALUES ('HQ', 'HQ.c1', ?, ?, 'Flooded')",
                    {monday, QDate(2024, 10, 14)});
    frmMonth* w = open(QDate(2024, 10, 20));
    const int mon14 = column(*w, "14 Mo 6:30");
    // The tag day wins: the value is 0 where a cancelled class has 1, the key is the tag day's,
    // the title comes from its type and the reason from its own name. The text "Flooded" appears
    // nowhere.
    EXPECT_EQ(w->cancellations.iz(mon14), 0);
    EXPECT_EQ(w->cancellations.k(mon14), QStringLiteral("HQ.t1"));
    EXPECT_EQ(w->cancellations.title(mon14), QStringLiteral("Holiday"));
    EXPECT_EQ(w->cancellations.reason(mon14), QStringLiteral("Thanksgiving"));
    EXPECT_EQ(mark(*w, rowOf(*w, QStringLiteral("Anna")), mon14), 2);
    // The next Monday has neither record, so its key is empty.
    EXPECT_EQ(w->cancellations.k(column(*w, "21 Mo 6:30")), QString());
}

TEST_F(MonthRowsTest, ARefreshRewritesTheMembersItIsGiven)
{
    // Opened before the changes below, so the grid still holds the old rows when the refresh
    // reaches it.
    frmMonth* w = open(QDate(2024, 10, 20));
    const int mon7 = column(*w, "7 Mo 6:30");
    // Elsewhere: Anna's Monday goes, Chloe comes to Wednesday, a new member joins.
    db().execNative("DELETE FROM Attendance WHERE member = ? AND class = ?", {anna, monday});
    attend(chloe, wednesday, QDate(2024, 10, 9));
    const QString finn = pupil(QStringLiteral("Finn"), QStringLiteral("Moss"));
    attend(finn, monday, QDate(2024, 10, 7));

    // Ben is left out on purpose: his row must come through the refresh unchanged.
    const QStringList keys{anna, chloe, finn};
    const QDate month(2024, 10, 1);
    // Members and money are read for the same keys, so the fill gets matching parts of the month.
    const Attendance::MonthMembers members = Attendance::monthMembers(month, kMain, kKarate, &keys);
    const Attendance::MonthMoney money = Attendance::monthMoney(month, &keys);
    Db::Currency total;
    ExpandedList expanded;
    ListCode::monthlist_fill(w->grid(), {members, money}, *w, total, expanded, false,
                             w->studentcount, true);
    const int a = rowOf(*w, QStringLiteral("Anna"));
    const int c = rowOf(*w, QStringLiteral("Chloe"));
    const int f = rowOf(*w, QStringLiteral("Finn"));
    ASSERT_GE(f, 0);
    // The three listed members are rewritten in place and only Finn adds a row: 3 + 1 = 4.
    EXPECT_EQ(w->grid().topRowCount(), 4);
    EXPECT_EQ(mark(*w, a, mon7), 0);
    // Anna loses Monday the 7th but keeps Wednesday the 2nd, so her count goes from 2 to 1.
    EXPECT_EQ(w->grid().cellView(a, 7).text, QStringLiteral("1"));
    EXPECT_EQ(mark(*w, c, column(*w, "9 We 6:30")), 1);
    EXPECT_EQ(mark(*w, f, mon7), 1);
    EXPECT_EQ(mark(*w, rowOf(*w, QStringLiteral("Ben")), mon7), 1);
    // The count covers the whole grid and not just the refreshed keys: Anna and Ben counted
    // before, and Chloe and Finn now join them.
    EXPECT_EQ(w->studentcount, 4);
}

// --- Cancelling and running a lesson again ----------------------------------------------------

class MonthCancelTest : public MonthRowsTest
{
protected:
    // Adds Chloe to Monday the 7th, so that all three pupils have an attendance and a contract row
    // for the lesson to be cancelled. The window is opened after these inserts, so its first load
    // already shows them.
    void SetUp() override
    {
        MonthRowsTest::SetUp();
        Schedule::registerWindows();
        attend(chloe, monday, QDate(2024, 10, 7));
        for (const QString& m : {anna, ben, chloe})
            db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, "
                            "classtimek, [training date]) VALUES ('HQ.cc', ?, ?, ?)",
                            {m, monday, QDate(2024, 10, 7)});
        w = open(QDate(2024, 10, 20));
        w->show();
        mon7 = columnOf(*w, QStringLiteral("7 Mo 6:30"));
        menus::setupClassMenu(pop, w);
    }

    // Runs the lesson menu's command; the cancel dialog is answered with the reason.
    void command(const char* storedMenu, const char* key, const QString& lessonKey,
                 const QString& reason = {})
    {
        // Brings back the stored menu that holds the wanted command, since the key is looked up in
        // the current menu below.
        pop.restore(QLatin1String(storedMenu));
        QString caption;
        // Must be queued before the command: the dialog is modal and holds the call until it is
        // closed, so only a timer firing in its event loop can fill in the reason and press OK.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<dlgcancelclass*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            dialog->txtreason()->setText(reason);
            dialog->OKButton()->click();
        });
        // What the lesson key stands for depends on the command: cancelling takes the class time's
        // key, and running again takes the key of the cancellation.
        menus::doClassMenu(pop.indexOfKey(QLatin1String(key)), pop, w->grid(), mon7, lessonKey,
                           QDate(2024, 10, 7), QStringLiteral("7 Mo 6:30"));
        dialogCaption = caption;
    }

    // Reads a single number, for queries that return one count.
    qint64 count(const char* sql) { return db().scalarNative(QLatin1String(sql)).toLongLong(); }

    frmMonth* w = nullptr;
    int mon7 = 0;
    PopupMenu pop;
    QString dialogCaption;
};

TEST_F(MonthCancelTest, CancellingDeletesTheLessonsAttendanceAndRunningAgainTakesTicks)
{
    // Makes sure Chloe's tick was there beforehand, so that its absence later is the work of the
    // command.
    ASSERT_EQ(w->grid().cellView(rowOf(*w, QStringLiteral("Chloe")), 7).text, QStringLiteral("1"));
    command("running", "cancel", monday, QStringLiteral("Coach's day off"));
    EXPECT_EQ(dialogCaption, QStringLiteral("Cancel 7 Mo 6:30?"));
    EXPECT_EQ(count("SELECT count(*) FROM [Cancelled Classes]"), 1);
    const QString key = db().scalarNative("SELECT k FROM [Cancelled Classes] WHERE reason = ?",
                                          {QStringLiteral("Coach's day off")})
                            .toString();
    // The cancellation's key is built from the id of its own row, with the prefix HQ and a dot.
    const qint64 id = db().scalarNative("SELECT id FROM [Cancelled Classes]").toLongLong();
    EXPECT_EQ(key, QStringLiteral("HQ.%1").arg(id));
    // Dates are stored as day numbers: 45572 is 7 October 2024, counted from 30 December 1899.
    EXPECT_EQ(count("SELECT count(*) FROM Attendance WHERE [when] = 45572"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM [days out of contract]"), 0);
    // Five attendances were stored and the three of this lesson are gone, so 5 - 3 = 2 are left.
    EXPECT_EQ(count("SELECT count(*) FROM Attendance"), 2); // Anna's 2nd, Ben's September
    // The open window takes over the cancellation without a reload by the test, and its column
    // turns grey for each pupil.
    EXPECT_EQ(w->cancellations.k(mon7), key);
    for (const char* name : {"Anna", "Ben", "Chloe"})
        EXPECT_EQ(mark(*w, rowOf(*w, QLatin1String(name)), mon7), 2) << name;

    command("cancelled", "run", key);
    EXPECT_EQ(count("SELECT count(*) FROM [Cancelled Classes]"), 0);
    EXPECT_EQ(w->cancellations.k(mon7), QString());
    // The boxes come back empty, not ticked: running the lesson again removes the cancellation but
    // does not restore the deleted attendance.
    for (const char* name : {"Anna", "Ben", "Chloe"})
        EXPECT_EQ(mark(*w, rowOf(*w, QLatin1String(name)), mon7), 0) << name;
}

TEST_F(MonthCancelTest, AFailedDeleteChangesNothing)
{
    // The insert, the key, then the delete of the attendance fails.
    DBCalls::gConn().failStatement(3);
    command("running", "cancel", monday, QStringLiteral("Storm"));
    DBCalls::gConn().clearFailure();
    // The insert had already run when the delete failed, so an empty table shows that it was
    // undone along with the rest.
    EXPECT_EQ(count("SELECT count(*) FROM [Cancelled Classes]"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Attendance WHERE [when] = 45572"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM [days out of contract]"), 3);
    // The window must agree with the database: the column carries no cancellation and Anna keeps
    // her tick.
    EXPECT_EQ(w->cancellations.k(mon7), QString());
    EXPECT_EQ(mark(*w, rowOf(*w, QStringLiteral("Anna")), mon7), 1);
    // Unlike a failed load of the month, a failed command tells the user in a message.
    EXPECT_FALSE(dialogs().messages().isEmpty());
}
