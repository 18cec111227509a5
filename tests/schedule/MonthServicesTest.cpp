// The month window's services: month steps and their deferred load, the picker's calendar,
// the inactive and collapse buttons, the refresh of a broadcast's members, the report
// parameters, the class-time questions and the menu bar.
#include "core/DBCalls.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Connection.h"
#include "platform/grid/GridCell.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/schedule/MonthSchool.h"
#include "tests/support/ParamAnswerRows.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

// Kids runs on Mondays and Wednesdays at 18:30. Anna has a tick on 7 October and Ben has none,
// which lets the tests tell active members from inactive ones.
class MonthServicesTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        wednesday = weekly(QStringLiteral("HQ.kids"), 3, 18 * 60 + 30);
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));
        attend(anna, monday, QDate(2024, 10, 7));
        payment(anna, QStringLiteral("30"), QDate(2024, 10, 8));
        payment(ben, QStringLiteral("12.50"), QDate(2024, 10, 9));
        // Opened last so that its first load finds the tick and both payments, 30 + 12.50 = 42.50.
        // The 20th is a Sunday, so no lesson is chosen yet.
        w = open(QDate(2024, 10, 20));
    }

    // Fires the update timer as its 500 ms would, without waiting for them.
    void fireTimer()
    {
        // The event carries the timer's own id, which QTimer compares before it emits its timeout,
        // and sendEvent delivers it before returning. A failed ASSERT leaves only this helper, not
        // the test that called it.
        QTimer* timer = w->tmrUpdateMonth();
        ASSERT_TRUE(timer->isActive());
        QTimerEvent tick(timer->timerId());
        QCoreApplication::sendEvent(timer, &tick);
    }

    // Builds of the lesson columns so far: each build gives the first separator a new
    // identity, so a marker put on it goes.
    bool rebuilt()
    {
        // Asking also sets the marker again, so each call answers for the time since the call
        // before. The first call finds no marker and returns true, which is why tests make one
        // call and drop its result.
        GridStyle& style = w->grid().allLevels().column(w->fixedcols).style();
        const bool gone = style.format != QStringLiteral("marker");
        style.format = QStringLiteral("marker");
        return gone;
    }

    // Queues all the keys first and sends them in one doUpdates(), so the window gets a single
    // refresh for the group.
    void broadcast(const QStringList& keys)
    {
        cStudentUpdater& updater = Members::studentUpdater();
        for (const QString& key : keys)
            updater.add(key, true, false, {});
        updater.doUpdates();
    }

    // The first two are class time keys, the last two member keys.
    QString monday, wednesday, anna, ben;
    // Not owned here: the base TearDown deletes the window through m_windows.
    frmMonth* w = nullptr;
};

// Three steps from 20 October 2024 pass November and December and end on 20 January 2025. The
// picker moves with each step, while the columns wait for the timer.
TEST_F(MonthServicesTest, QuickMonthStepsLoadOnceAfterTheLast)
{
    rebuilt();
    QAction* next = w->button(QStringLiteral("nextmonth"));
    for (int i = 0; i < 3; ++i) {
        next->trigger();
        EXPECT_TRUE(next->isEnabled());
    }
    EXPECT_EQ(w->month(), QDate(2025, 1, 20));
    EXPECT_FALSE(rebuilt()) << "a step loaded before the timer";
    fireTimer();
    EXPECT_TRUE(rebuilt());
    EXPECT_FALSE(w->tmrUpdateMonth()->isActive());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("prevmonth"))->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main Dojo Jan 2025 (Karate:Kids)"));
    // Column fixedcols is the separator, so the next one is the first lesson. 1 January 2025 is a
    // Wednesday.
    EXPECT_EQ(w->grid().headerView(w->fixedcols + 1).text, QStringLiteral("1 We 6:30"));
}

// While the calendar is open, choosing a date only moves the picker. Hiding it loads the last date
// chosen, so the 16th is marked and not the 9th.
TEST_F(MonthServicesTest, ADateChosenInTheCalendarLoadsOnceWhenItCloses)
{
    w->show();
    rebuilt();
    QWidget* popup = w->vmonth()->calendarWidget()->window();
    popup->show();
    w->setmonth(QDate(2024, 9, 9));
    w->setmonth(QDate(2024, 9, 16));
    // This check puts the marker back, so the one after hide() can only see a build made by the
    // closing.
    EXPECT_FALSE(rebuilt());
    popup->hide();
    EXPECT_TRUE(rebuilt());
    EXPECT_EQ(w->grid().headerView(ListCode::chosenMonthCol(w->grid())).text,
              QStringLiteral("16 Mo 6:30"));
}

// A step keeps the day unless the new month is too short for it: from 31 March the step back gives
// 29 February in 2024 and 28 February in 2025. The picker is read straight after the step, without
// firing the timer.
TEST_F(MonthServicesTest, ClampDayUsesTheMonthsRealLength)
{
    const struct
    {
        QDate from;
        int step;
        QDate to;
    } cases[] = {
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},  {QDate(2025, 3, 31), -1, QDate(2025, 2, 28)},
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},   {QDate(2024, 12, 31), 1, QDate(2025, 1, 31)},
        {QDate(2024, 1, 15), -1, QDate(2023, 12, 15)},
    };
    for (const auto& c : cases) {
        w->setmonth(c.from);
        w->button(c.step < 0 ? QStringLiteral("prevmonth") : QStringLiteral("nextmonth"))
            ->trigger();
        EXPECT_EQ(w->month(), c.to) << c.from.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(frmMonth::clampDay(0, 31, 2024), 31);  // December of the year before
    EXPECT_EQ(frmMonth::clampDay(13, 31, 2024), 31); // January of the year after
    // 2100 divides by 100 but not by 400, so it is no leap year and February ends on the 28th.
    EXPECT_EQ(frmMonth::clampDay(2, 30, 2100), 28);
}

// The button works as a toggle, so each pair of triggers ends where it began. Ben is the row to
// watch, as he has no tick in October.
TEST_F(MonthServicesTest, TheInactiveButtonShowsOrHidesRowsWithoutATick)
{
    QAction* inactive = w->button(QStringLiteral("inactive"));
    const int b = rowOf(*w, QStringLiteral("Ben"));
    ASSERT_TRUE(w->grid().isRowShown(b));
    inactive->trigger();
    EXPECT_FALSE(w->grid().isRowShown(b));
    EXPECT_FALSE(w->grid().isFilterHidden(10)); // the month has a member
    inactive->trigger();
    EXPECT_TRUE(w->grid().isRowShown(b));
    EXPECT_FALSE(w->grid().isFilterHidden(10));

    // A month without attendance: one row and none counted hides filter 10 while checked.
    w->setmonth(QDate(2024, 9, 20));
    // Deleting Ben leaves Anna as the only member, and her tick is in October, so September counts
    // nobody. The row goes straight from the table, so the window drops it only at the reload.
    db().execNative("DELETE FROM Members WHERE k = ?", {ben});
    w->reloadstudents();
    ASSERT_EQ(w->grid().rowCount(), 1);
    ASSERT_EQ(w->studentcount, 0);
    inactive->trigger();
    EXPECT_TRUE(w->grid().isFilterHidden(10));
    inactive->trigger();
    EXPECT_TRUE(w->grid().isFilterHidden(10)); // unchecked: the count alone
}

TEST_F(MonthServicesTest, CollapseAllCollapsesEveryRow)
{
    const int a = rowOf(*w, QStringLiteral("Anna"));
    // Anna gets a child row and is expanded first, as otherwise there would be nothing for the
    // button to close.
    w->grid().addChildRow(a, QStringLiteral("order"));
    w->grid().setExpanded(a, true);
    w->button(QStringLiteral("collapse"))->trigger();
    EXPECT_FALSE(w->grid().isExpanded(a));
}

// The figures are traced by hand: 42.50 received, plus Ben's 7.50 and Chloe's 5, makes 55.00, and
// taking Chloe out again makes 50.00. The student count goes from 1 to 2 for Ben's tick only,
// because Chloe paid but did not train.
TEST_F(MonthServicesTest, ABroadcastRefreshesItsMembersAsAFullLoadWould)
{
    ASSERT_EQ(w->panel(3)->text(), QStringLiteral("$42.50 Recvd"));
    ASSERT_EQ(w->panel(1)->text(), QStringLiteral("1 student this month "));
    const QString chloe = pupil(QStringLiteral("Chloe"), QStringLiteral("Park"));
    // Elsewhere: Ben ticked and paid more, and Chloe joined and paid.
    attend(ben, wednesday, QDate(2024, 10, 9));
    payment(ben, QStringLiteral("7.50"), QDate(2024, 10, 10));
    payment(chloe, QStringLiteral("5"), QDate(2024, 10, 11));
    const int untouched = rowOf(*w, QStringLiteral("Anna"));
    // The marker is a value of the test's own on a member outside the broadcast. Finding it
    // afterwards shows that her row was left alone and not loaded anew.
    w->grid().setValue(untouched, QStringLiteral("marker"), 1);
    broadcast({ben, chloe});
    EXPECT_EQ(w->grid().value(rowOf(*w, QStringLiteral("Anna")), QStringLiteral("marker")), 1);
    EXPECT_EQ(mark(*w, rowOf(*w, QStringLiteral("Ben")), columnOf(*w, QStringLiteral("9 We 6:30"))),
              1);
    EXPECT_GE(rowOf(*w, QStringLiteral("Chloe")), 0);
    EXPECT_EQ(w->studentcount, 2);
    EXPECT_EQ(w->panel(1)->text(), QStringLiteral("2 students this month "));
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("$55.00 Recvd"));

    // Chloe, who trained nowhere this month, left for the other location.
    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {chloe});
    broadcast({chloe});
    EXPECT_EQ(rowOf(*w, QStringLiteral("Chloe")), -1);
    EXPECT_EQ(w->studentcount, 2);
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("$50.00 Recvd"));
    const QString partial = w->panel(3)->text();
    // The full load works the total out from the tables, so equal texts show that the broadcast's
    // sum did not drift.
    w->reloadstudents();
    EXPECT_EQ(w->panel(3)->text(), partial);
}

// Each answer row has a key and a date, and rows() lists the keys that the window's answer for a
// parameter lets through. The key rows are dated in 2023 so that the date parameters leave them
// out.
TEST_F(MonthServicesTest, ReportParametersFromTheSelectionSelectTheMatchingRows)
{
    ParamAnswerRows::create();
    for (const QString& key :
         {anna, ben, monday, QStringLiteral("HQ.loc"), QStringLiteral("HQ.karate"),
          QStringLiteral("HQ.kids"), QStringLiteral("HQ.o1")})
        ParamAnswerRows::add(key, QDate(2023, 1, 1));
    ParamAnswerRows::add(QStringLiteral("Oct 7"), QDate(2024, 10, 7));
    ParamAnswerRows::add(QStringLiteral("Oct 8"), QDate(2024, 10, 8));
    ParamAnswerRows::add(QStringLiteral("Mar 5"), QDate(2024, 3, 5));
    const auto rows = [&](const char* kind, const char* field) {
        return ParamAnswerRows::selected(*w, QLatin1String(kind), QLatin1String(field));
    };
    const auto sorted = [](QStringList keys) {
        keys.sort();
        return keys;
    };

    // The 7th is a Monday, so this also chooses the Monday lesson that the Classtime parameter
    // answers with.
    w->setmonth(QDate(2024, 10, 7));
    const int order =
        w->grid().addChildRow(rowOf(*w, QStringLiteral("Anna")), QStringLiteral("order"));
    // The rows are looked up after the child row is in, since adding a row can shift the numbers.
    const int a = rowOf(*w, QStringLiteral("Anna"));
    const int b = rowOf(*w, QStringLiteral("Ben"));
    w->grid().setValue(order, QStringLiteral("is"), QStringLiteral("Order"));
    w->grid().setValue(order, QStringLiteral("k"), QStringLiteral("HQ.o1"));
    // The order row is selected along with the members to show that the Student parameter passes
    // over rows that are not members.
    for (int row : {a, order, b})
        w->grid().setRowSelected(row, true);
    EXPECT_EQ(rows("Student", "k"), sorted({anna, ben}));
    w->grid().clearSelection();
    EXPECT_EQ(rows("Student", "k"), QStringList());
    ASSERT_GT(ListCode::chosenMonthCol(w->grid()), 0);
    EXPECT_EQ(rows("Classtime", "k"), QStringList{monday});
    // Column 0 stands for no chosen lesson, and the parameter then selects nothing.
    ListCode::selectMonthCol(w->grid(), 0);
    EXPECT_EQ(rows("Classtime", "k"), QStringList());

    EXPECT_EQ(rows("Venue", "k"), QStringList{"HQ.loc"});
    EXPECT_EQ(rows("Art", "k"), QStringList{"HQ.karate"});
    EXPECT_EQ(rows("Class", "k"), QStringList{"HQ.kids"});
    // The shown month's numbers, compared as numbers.
    EXPECT_EQ(rows("Selected_Year", "Year([When])"), sorted({"Mar 5", "Oct 7", "Oct 8"}));
    // The three dated rows all lie in 2024, two of them in October and one on the 7th, so each
    // parameter narrows the answer further.
    EXPECT_EQ(rows("Selected_Month", "Month([When])"), sorted({"Oct 7", "Oct 8"}));
    EXPECT_EQ(rows("Selected_Day", "Day([When])"), QStringList{"Oct 7"});
    // A kind the window does not answer leaves all the rows in: seven keys and three dates.
    EXPECT_EQ(rows("Anything", "k").size(), 10);
    w->setmonth(QDate(2024, 3, 5));
    EXPECT_EQ(rows("Selected_Month", "Month([When])"), QStringList{"Mar 5"});
}

TEST_F(MonthServicesTest, ClassTimeQuestions)
{
    weekly(QStringLiteral("HQ.kids"), 5, 600);
    weekly(QStringLiteral("HQ.kids"), 6, 600);
    // One day on in the same month is enough of a new choice to read the two class times just
    // added.
    w->setmonth(QDate(2024, 10, 21));
    ASSERT_EQ(w->numtimes(), 4);
    EXPECT_TRUE(w->isclass(QDate(2024, 10, 7)));
    EXPECT_FALSE(w->isclass(QDate(2024, 10, 8)));
    // An index outside the list, too high or negative, gives an empty string and does not fail.
    EXPECT_EQ(w->getitemk(99), QString());
    EXPECT_EQ(w->getitemk(0), monday);
    // The colour comes back as stored, in text: 255 is the Mat's number in the Rooms table.
    EXPECT_EQ(w->getroomcolor(0), QStringLiteral("255"));
    EXPECT_EQ(w->getitemtime(-1), QString());
}

TEST_F(MonthServicesTest, SelectAllSelectsTheVisibleRowsOnly)
{
    w->button(QStringLiteral("inactive"))->trigger(); // Ben, without a tick, hides
    PopupMenu& bar = w->menubar();
    // The index 0 means that the bar has no such key, so it is checked before the click is
    // emitted.
    const int selectAll = bar.indexOfKey(QStringLiteral("selectall"));
    ASSERT_NE(selectAll, 0);
    emit bar.click(selectAll);
    EXPECT_TRUE(w->grid().isRowSelected(rowOf(*w, QStringLiteral("Anna"))));
    EXPECT_FALSE(w->grid().isRowSelected(rowOf(*w, QStringLiteral("Ben"))));
    // The count would also catch a selected row that is neither Anna's nor Ben's.
    EXPECT_EQ(w->grid().selectedCount(), 1);
}
