// Marking attendance on the month window: the keys it reads first, the lookup of a typed or
// scanned code, ticking and unticking a member's cell, the lesson count and the rows taken off.
#include "billing/Financials.h"
#include "core/DBCalls.h"
#include "core/Sha256.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/schedule/MonthSchool.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QLabel>
#include <QTest>

// Drives a frmMonth with key presses and mouse clicks, then compares the Attendance table with
// what the grid, the status panels and the messages show. The fixture opens the window on October
// 2024 with one class of two Monday lessons and three members, and the tests work on the columns
// of the 7th. Typed text goes to whichever lesson is chosen, so selectMonthCol has to come before
// a scan, while a click names its own cell. MonthRatingTest adds a ladder on top and checks that a
// mark and the rung it moves are stored together.
class MonthMarksTest : public MonthSchool
{
protected:
    // Classes, class times and members are stored before the window opens, since it reads them
    // then; the columns can be looked up only afterwards. 18 * 60 + 30 is minutes after midnight,
    // and the heading shows it as 6:30.
    void SetUp() override
    {
        MonthSchool::SetUp();
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        late = weekly(QStringLiteral("HQ.kids"), 1, 19 * 60 + 45, QStringLiteral("HQ.hall"));
        anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));    // number "AL"
        ben = pupil(QStringLiteral("Ben"), QStringLiteral("Okafor"));   // number "BO"
        chloe = pupil(QStringLiteral("Chloe"), QStringLiteral("Park")); // number "CP"
        w = open(QDate(2024, 10, 20));
        w->show();
        early7 = columnOf(*w, QStringLiteral("7 Mo 6:30"));
        late7 = columnOf(*w, QStringLiteral("7 Mo 7:45"));
    }

    void code(const QString& member, const QString& data, bool stamped = false)
    {
        db().execNative("INSERT INTO [other id] (db, member, data, deleted) VALUES ('HQ', ?, ?, ?)",
                        {member, data, stamped ? QVariant(45000) : QVariant()});
    }

    // Types the text into the grid and ends it with Enter.
    void scan(const QString& text)
    {
        // The buffer is not emptied first: whatever earlier keys left there stands in front of the
        // text.
        w->tlstMonth()->setFocus();
        QTest::keyClicks(w->tlstMonth(), text);
        QTest::keyClick(w->tlstMonth(), Qt::Key_Return);
    }

    // Members recorded at the lesson, in key order.
    QStringList attended(const QString& classTime, const QDate& day)
    {
        QStringList out;
        auto rs = db().openNative("SELECT member FROM Attendance WHERE class = ? AND [when] = ? "
                                  "ORDER BY member",
                                  {classTime, day});
        for (; !rs->eof(); rs->moveNext())
            out << rs->text(QStringLiteral("member"));
        return out;
    }

    void click(int row, int column)
    {
        GridView* view = w->tlstMonth();
        // visualRect answers in the viewport's coordinates, so the click has to go to the viewport
        // and not to the view itself.
        const QRect cell = view->visualRect(w->grid().itemModel()->indexOfRow(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // Lets work that the click posted to the event loop finish before the test reads the
        // window.
        QCoreApplication::processEvents();
    }

    // What the member browser's view shows in the column of the member's row.
    static QString shownIn(frmStudents& browser, const QString& firstName, const QString& column)
    {
        // Pending events run first, so a posted refresh is in the view's model before it is read.
        // The row is found by its first name, so no row order is assumed, and "no row" tells a
        // missing member from an empty cell.
        QCoreApplication::processEvents();
        const QAbstractItemModel* model = browser.tlstMonth()->model();
        const GridLevel& level = browser.grid().topLevel();
        const int name = level.columnIndex(QStringLiteral("firstname"));
        const int shown = level.columnIndex(column);
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, name).data().toString() == firstName)
                return model->index(r, shown).data().toString();
        }
        return QStringLiteral("no row");
    }

    // `monday` and `late` are the keys of the 6:30 and 7:45 class times; the other three are
    // member keys.
    QString monday, late, anna, ben, chloe;
    frmMonth* w = nullptr;
    // Grid columns of those two lessons on Monday 7 October.
    int early7 = 0, late7 = 0;
};

// --- What the window reads first ---------------------------------------------------------------

TEST_F(MonthMarksTest, TypedKeysGoToTheBufferWhateverHasTheFocus)
{
    // The buffer holds what a member number or a scan can: Tab and a function key add nothing,
    // Escape empties it.
    const struct
    {
        // The steps run on one buffer, each starting from what the last one left. The second
        // Escape meets an empty buffer and must not close the window.
        Qt::Key key;
        const char* buffer;
    } cases[] = {
        {Qt::Key_A, "a"},         {Qt::Key_Tab, "a"},   {Qt::Key_F5, "a"},    {Qt::Key_B, "ab"},
        {Qt::Key_Backspace, "a"}, {Qt::Key_Escape, ""}, {Qt::Key_Escape, ""}, {Qt::Key_C, "c"},
    };
    w->tlstMonth()->setFocus();
    for (const auto& c : cases) {
        QTest::keyClick(w->tlstMonth(), c.key);
        EXPECT_EQ(w->keybuffer(), QLatin1String(c.buffer)) << int(c.key);
        EXPECT_EQ(w->panel(4)->text(), QLatin1String(c.buffer)) << int(c.key);
        EXPECT_TRUE(w->isVisible());
    }
    // The combos do not see typed keys either.
    QTest::keyClick(w->cmbclasses(), Qt::Key_X);
    // The combo has taken nothing: x lands behind the c that the last step left.
    EXPECT_EQ(w->keybuffer(), QStringLiteral("cx"));
}

TEST_F(MonthMarksTest, KeysThatTypeNoCodeBeforeANumberLeaveItWhole)
{
    ListCode::selectMonthCol(w->grid(), early7);
    // A click on the lesson's header leaves the focus on the grid; then stray keys, then a number.
    w->tlstMonth()->setFocus();
    // If one of these put a character in the buffer, BO would not be found as a number and a
    // message would come up.
    for (const Qt::Key stray : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_F7, Qt::Key_Escape})
        QTest::keyClick(w->tlstMonth(), stray);
    scan(QStringLiteral("BO"));
    EXPECT_EQ(dialogs().messages().size(), 0);
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({ben}));
    EXPECT_EQ(w->keybuffer(), QString());

    // A code half typed and given up with Escape leaves nothing in front of the next one.
    QTest::keyClicks(w->tlstMonth(), QStringLiteral("zz"));
    QTest::keyClick(w->tlstMonth(), Qt::Key_Escape);
    scan(QStringLiteral("AL"));
    EXPECT_EQ(dialogs().messages().size(), 0);
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({anna, ben}));
}

TEST_F(MonthMarksTest, ACodeWithoutAChosenLessonSaysSoAndEmptiesTheBuffer)
{
    // Column 0 stands for no chosen lesson.
    ListCode::selectMonthCol(w->grid(), 0);
    scan(QStringLiteral("AL"));
    const QList<Dialogs::Message> said = dialogs().messages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.front().title, QStringLiteral("Class not found"));
    EXPECT_EQ(said.front().text,
              QStringLiteral("You have not selected a valid day and time for this class"));
    // The text is dropped along with the refusal; kept, it would stand in front of the next code.
    EXPECT_EQ(w->keybuffer(), QString());
    EXPECT_EQ(w->panel(4)->text(), QString());
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList());
}

TEST_F(MonthMarksTest, BackspaceOnTheGridEditsTheBufferNotTheRows)
{
    ListCode::selectMonthCol(w->grid(), early7);
    // A selected row gives Backspace something to remove if the grid took the key as a row
    // command; all three rows must remain.
    w->grid().setRowSelected(rowOf(*w, QStringLiteral("Ben")), true);
    w->tlstMonth()->setFocus();
    QTest::keyClicks(w->tlstMonth(), QStringLiteral("BOX"));
    QTest::keyClick(w->tlstMonth(), Qt::Key_Backspace);
    EXPECT_EQ(w->keybuffer(), QStringLiteral("BO"));
    EXPECT_EQ(w->grid().topRowCount(), 3);
}

// --- Looking up what was typed -----------------------------------------------------------------

TEST_F(MonthMarksTest, TypedTextFindsTheMemberItNames)
{
    code(ben, QStringLiteral("card-77"));
    code(ben, QStringLiteral("card-78"));
    code(chloe, Sha256::digest(QStringLiteral("legacy-9")).toUpper());
    code(anna, QStringLiteral("shared"));
    code(chloe, QStringLiteral("shared"));
    code(anna, QStringLiteral("revoked"), true);
    db().execNative("UPDATE Members SET [Membership Number] = 'O`Neil' WHERE k = ?", {chloe});
    const struct
    {
        QString typed;
        QString recorded; // empty: nobody
        const char* said; // the message's text, or nullptr for none
    } cases[] = {
        {anna.toLower(), anna, nullptr},      // a key in another case: the stored key
        {QStringLiteral("bo"), ben, nullptr}, // a membership number in another case
        {QStringLiteral("card-78"), ben, nullptr},
        {QStringLiteral("legacy-9"), chloe, nullptr}, // an old digest in upper case
        {QStringLiteral("O'Neil"), chloe, nullptr},   // looked up as O`Neil
        {QStringLiteral("shared"), {}, "Too Many Matches"},
        {QStringLiteral("revoked"), {}, "Person not known, try again"},
        {QStringLiteral("nobody"), {}, "Person not known, try again"},
    };
    ListCode::selectMonthCol(w->grid(), early7);
    for (const auto& c : cases) {
        // Each case starts from an empty table, so the one row found is the one this text made.
        db().execNative("DELETE FROM Attendance");
        // Messages pile up over the cases, so only the growth since this point counts.
        const qsizetype before = dialogs().messages().size();
        scan(c.typed);
        const QList<Dialogs::Message> said = dialogs().messages();
        if (c.said) {
            ASSERT_EQ(said.size(), before + 1) << c.typed.toStdString();
            EXPECT_EQ(said.back().text, QLatin1String(c.said)) << c.typed.toStdString();
            EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList()) << c.typed.toStdString();
        } else {
            EXPECT_EQ(said.size(), before) << c.typed.toStdString();
            EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({c.recorded}))
                << c.typed.toStdString();
        }
    }
    // The last three cases gave one message each, so the one for the shared code is third from the
    // end.
    const Dialogs::Message tooMany = dialogs().messages().at(dialogs().messages().size() - 3);
    EXPECT_EQ(tooMany.icon, Dialogs::Icon::None);
    EXPECT_EQ(tooMany.title, QString());
    EXPECT_EQ(dialogs().messages().back().title, QStringLiteral("No Matches"));
    EXPECT_EQ(dialogs().messages().back().icon, Dialogs::Icon::Critical);
}

TEST_F(MonthMarksTest, ATypedEntryLandsInTheChosenLessonOnce)
{
    ListCode::selectMonthCol(w->grid(), late7);
    scan(QStringLiteral("AL"));
    // The reload after it keeps the lesson chosen.
    EXPECT_EQ(w->selectedLessonColumn(), late7);
    // The same member at the same lesson again is no error: no message and no second row.
    scan(QStringLiteral("AL"));
    EXPECT_EQ(dialogs().messages().size(), 0);
    EXPECT_EQ(attended(late, QDate(2024, 10, 7)), QStringList({anna}));
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList());
    // The window reloaded: the tick shows, and the lesson count.
    EXPECT_EQ(mark(*w, rowOf(*w, QStringLiteral("Anna")), late7), 1);
    EXPECT_EQ(mark(*w, rowOf(*w, QStringLiteral("Anna")), early7), 0);
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("1 student this lesson "));
}

TEST_F(MonthMarksTest, AnInactiveMemberTypedInIsRecordedWithAWarning)
{
    db().execNative("UPDATE Members SET active = 0 WHERE k = ?", {ben});
    ListCode::selectMonthCol(w->grid(), early7);
    scan(QStringLiteral("BO"));
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({ben}));
    const QList<Dialogs::Message> said = dialogs().messages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.front().title, QStringLiteral("Inactive Member"));
    EXPECT_EQ(said.front().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(said.front().text.startsWith(QStringLiteral("Ben Okafor is not an active member.")))
        << said.front().text.toStdString();
}

// --- Ticking on the grid ---------------------------------------------------------------------

TEST_F(MonthMarksTest, TickAndUntickRecordAndRemoveAtOnce)
{
    ListCode::selectMonthCol(w->grid(), early7);
    // Seeded by hand for this very lesson, so that the untick has a row to take away with the
    // attendance.
    db().execNative("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
                    "[training date]) VALUES ('HQ.cc', ?, ?, ?)",
                    {anna, monday, QDate(2024, 10, 7)});
    const int a = rowOf(*w, QStringLiteral("Anna"));
    click(a, early7);
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({anna}));
    EXPECT_EQ(mark(*w, a, early7), 1);
    // This cell of the row counts the ticks: 1 after the tick, 0 after the untick.
    EXPECT_EQ(w->grid().cellView(a, 7).text, QStringLiteral("1"));
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("1 student this lesson "));

    click(a, early7);
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList());
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM [days out of contract]").toInt(), 0);
    EXPECT_EQ(mark(*w, a, early7), 0);
    EXPECT_EQ(w->grid().cellView(a, 7).text, QStringLiteral("0"));
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("0 students this lesson "));
}

// The row's New Orders follow the charges a tick raises and an untick takes back at once, not
// when the broadcast comes a few seconds later.
TEST_F(MonthMarksTest, NewOrdersFollowATickAndAnUntickAtOnce)
{
    // The accounts have to be loaded before the first charge; the test goes no further unless the
    // list returned is empty.
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    db().execNative("INSERT INTO [item types] (db, k, name, frequency, [default sell], isstock) "
                    "VALUES ('HQ', 'HQ.casual', 'Casual Lesson', 5, 15, 0)");
    // With this fee set on the class time, attending the lesson raises an order item for 15.00.
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.casual' WHERE k = ?", {monday});
    ListCode::selectMonthCol(w->grid(), early7);
    const int a = rowOf(*w, QStringLiteral("Anna"));
    const int orders = w->grid().topLevel().columnIndex(QStringLiteral("orders"));
    ASSERT_GE(orders, 0);
    // Goes from grid row to model row at each call, because the view may show the rows in another
    // order.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return w->tlstMonth()
            ->model()
            ->index(w->grid().itemModel()->indexOfRow(a, orders).row(), orders)
            .data()
            .toString();
    };
    // No orders shows as an empty cell, not as 0.
    ASSERT_EQ(shown(), QString());

    click(a, early7);
    ASSERT_EQ(
        db().scalarNative("SELECT count(*) FROM [order items] WHERE cancelled IS NULL").toInt(), 1);
    EXPECT_EQ(shown(), QStringLiteral("1"));
    EXPECT_EQ(mark(*w, a, early7), 1);
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("1 student this lesson "));

    click(a, early7);
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(mark(*w, a, early7), 0);
    // Panel 1 counts the month and panel 2 the chosen lesson.
    EXPECT_EQ(w->panel(1)->text(), QStringLiteral("0 students this month "));
}

// A check-in by typed number and a tick both show their charge in the open member browser at
// once: its Balance column and its total owing, read as the view shows them.
TEST_F(MonthMarksTest, ACheckInShowsItsChargeInTheOpenBrowserAtOnce)
{
    ASSERT_EQ(Financials::loadsysaccounts(), QStringList());
    db().execNative("INSERT INTO [item types] (db, k, name, frequency, [default sell], isstock) "
                    "VALUES ('HQ', 'HQ.casual', 'Casual Lesson', 5, 15, 0)");
    db().execNative("UPDATE ClassTimes SET extrafee = 'HQ.casual' WHERE k = ?", {monday});
    auto* browser = new frmStudents;
    m_windows << browser;
    browser->setart(kKarate);
    browser->setdojang(kMain);
    // Opened before the check-ins, so what it shows later has to reach it as an update.
    browser->show();
    const auto balanceOf = [&](const QString& firstName) {
        return shownIn(*browser, firstName, QStringLiteral("balance"));
    };
    // Owing nothing leaves the Balance cell blank, while the total is written out as $0.00.
    ASSERT_EQ(balanceOf(QStringLiteral("Ben")), QString());
    ASSERT_EQ(browser->sbPanel(2)->text(), QStringLiteral("$0.00 owing"));

    ListCode::selectMonthCol(w->grid(), early7);
    scan(QStringLiteral("BO"));
    ASSERT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({ben}));
    // The 15.00 owed stands in brackets in the member's row and without them in the total, which
    // Anna's tick then raises to $30.00.
    EXPECT_EQ(balanceOf(QStringLiteral("Ben")), QStringLiteral("($15.00)"));
    EXPECT_EQ(browser->sbPanel(2)->text(), QStringLiteral("$15.00 owing"));

    click(rowOf(*w, QStringLiteral("Anna")), early7);
    EXPECT_EQ(balanceOf(QStringLiteral("Anna")), QStringLiteral("($15.00)"));
    EXPECT_EQ(browser->sbPanel(2)->text(), QStringLiteral("$30.00 owing"));
    // The updater's timer is not running, so the figures came with the check-in itself and not
    // from a delayed update.
    EXPECT_FALSE(Members::studentUpdater().tmrAttendance().isActive());
}

TEST_F(MonthMarksTest, AFailedTickRevertsTheCellAndTheCounts)
{
    ListCode::selectMonthCol(w->grid(), early7);
    const int b = rowOf(*w, QStringLiteral("Ben"));
    // Ben is stored first, so the count has to fall back to 1; from an empty lesson a wrong reset
    // to 0 would go unnoticed.
    click(b, early7);
    const int a = rowOf(*w, QStringLiteral("Anna"));
    // Fails the first statement the click runs. It is disarmed before the checks, whose own
    // queries would count as statements too.
    DBCalls::gConn().failStatement(1);
    click(a, early7);
    DBCalls::gConn().clearFailure();
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({ben}));
    EXPECT_EQ(mark(*w, a, early7), 0);
    EXPECT_EQ(w->grid().cellView(a, 7).text, QStringLiteral("0"));
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("1 student this lesson "));
    ASSERT_FALSE(dialogs().messages().isEmpty());
    EXPECT_TRUE(dialogs().messages().back().text.contains(QStringLiteral("Anna Lee")));
}

TEST_F(MonthMarksTest, AGreyedCellKeepsItsValue)
{
    w->classenable(early7, false);
    const int a = rowOf(*w, QStringLiteral("Anna"));
    click(a, early7);
    // 2 is the mark of a greyed cell; a click must neither tick nor clear it.
    EXPECT_EQ(mark(*w, a, early7), 2);
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList());
}

TEST_F(MonthMarksTest, TheLessonCountFollowsTheTicks)
{
    ListCode::selectMonthCol(w->grid(), 0);
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("0 students this lesson "));
    ListCode::selectMonthCol(w->grid(), early7);
    const QStringList expected{"1 student this lesson ", "2 students this lesson ",
                               "3 students this lesson "};
    int n = 0;
    for (const char* name : {"Anna", "Ben", "Chloe"}) {
        click(rowOf(*w, QLatin1String(name)), early7);
        EXPECT_EQ(w->panel(2)->text(), expected.at(n++));
    }
    // Asked for directly, the count must agree with the one reached tick by tick.
    w->updatelessoncount();
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("3 students this lesson "));
}

TEST_F(MonthMarksTest, RemovingSelectedRowsNeedsAChosenLesson)
{
    const int b = rowOf(*w, QStringLiteral("Ben"));
    w->grid().setRowSelected(b, true);
    ListCode::selectMonthCol(w->grid(), 0);
    w->removeselected();
    // Without a chosen lesson nothing is taken off, although a row is selected.
    EXPECT_EQ(w->grid().topRowCount(), 3);
    ListCode::selectMonthCol(w->grid(), early7);
    w->removeselected();
    EXPECT_EQ(w->grid().topRowCount(), 2);
    EXPECT_EQ(rowOf(*w, QStringLiteral("Ben")), -1);
    // Only the grid row goes; the member stays stored.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM Members WHERE k = ?", {ben}).toInt(), 1);
}

// --- A mark that moves the member's rung ---------------------------------------------------

class MonthRatingTest : public MonthMarksTest
{
protected:
    // The ladder is written after the base SetUp has opened the window, so the marks must use
    // ratings stored since then. With one point a lesson, 0 points mean White and the first
    // lesson's 1 point means Yellow.
    void SetUp() override
    {
        MonthMarksTest::SetUp();
        // One lesson takes a member from White to Yellow.
        db().execNative("UPDATE art SET ratingdays = 3650 WHERE k = ?", {kKarate});
        db().execNative("UPDATE ClassTimes SET points = 1");
        db().execNative("INSERT INTO ratings (db, k, artk, name, points, font) VALUES "
                        "('HQ', 'HQ.white', ?, 'White', 0, 0), "
                        "('HQ', 'HQ.yellow', ?, 'Yellow', 1, 255)",
                        {kKarate, kKarate});
        db().execNative("UPDATE [student art] SET ratingk = 'HQ.white'");
        ListCode::selectMonthCol(w->grid(), early7);
    }

    // The stored rung, read past the window. A member without a rating gives an empty text.
    QString rungOf(const QString& member)
    {
        return db()
            .scalarNative("SELECT r.name FROM [student art] sa JOIN ratings r ON r.k = sa.ratingk "
                          "WHERE sa.memberk = ? AND sa.artk = ?",
                          {member, kKarate})
            .toString();
    }
};

// A tick, an untick and a typed code each store the lesson and the rung it moves in one commit:
// the desk waits for the disk at most twice (the log's start and the commit), and the member
// browser shows the rung.
TEST_F(MonthRatingTest, AMarkThatMovesTheRungWaitsForTwoFlushesAtMost)
{
    for (const QString& m : {anna, ben})
        grade(m, kKarate, QStringLiteral("HQ.belt1"), 1);
    auto* browser = new frmStudents;
    m_windows << browser;
    browser->setart(kKarate);
    browser->setdojang(kMain);
    browser->show();
    const auto shownRung = [&](const QString& firstName) {
        return shownIn(*browser, firstName, QStringLiteral("rating"));
    };
    const int a = rowOf(*w, QStringLiteral("Anna"));
    // The order matters: the untick takes back the tick before it, and the typed code needs Ben
    // still on White.
    const struct
    {
        const char* mark;
        std::function<void()> make;
        QString member;
        const char* firstName;
        const char* rung;
    } cases[] = {
        {"a tick", [&] { click(a, early7); }, anna, "Anna", "Yellow"},
        {"an untick", [&] { click(a, early7); }, anna, "Anna", "White"},
        {"a typed code", [&] { scan(QStringLiteral("BO")); }, ben, "Ben", "Yellow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        // Without this check a mark that moved nothing would pass with fewer flushes and a rung
        // that was right already.
        ASSERT_NE(rungOf(c.member), QLatin1String(c.rung)) << "the mark moves the rung";
        db().checkpointsApart(); // the log emptied, as between a user's clicks
        // The counter runs on, so only the difference across the mark is its cost.
        const int before = FlushCounter::onThisThread();
        c.make();
        const int flushes = FlushCounter::onThisThread() - before;
        EXPECT_GE(flushes, 1) << "stored on disk";
        EXPECT_LE(flushes, 2);
        EXPECT_EQ(rungOf(c.member), QLatin1String(c.rung));
        EXPECT_EQ(shownRung(QLatin1String(c.firstName)), QLatin1String(c.rung));
    }
    // Anna's tick and untick cancel out, which leaves Ben's typed one.
    EXPECT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList({ben}));
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

// The lesson and the rung it moves are stored together or not at all, whichever statement of
// the tick fails, and the window then shows what is stored.
TEST_F(MonthRatingTest, ATickIsStoredWithItsRungOrNotAtAll)
{
    const int a = rowOf(*w, QStringLiteral("Anna"));
    int failures = 0;
    // Round 1 breaks the tick's first statement, round 2 its second, and so on; 200 bounds the
    // loop if the failure keeps coming.
    for (int failing = 1; failing <= 200; ++failing) {
        SCOPED_TRACE(failing);
        // Each round has to start from nothing stored and White, or its outcome would say nothing
        // about this failure.
        ASSERT_EQ(attended(monday, QDate(2024, 10, 7)), QStringList());
        ASSERT_EQ(rungOf(anna), QStringLiteral("White"));
        db().failStatement(failing);
        click(a, early7);
        // True once the tick needs fewer statements than `failing`, so that none broke; this round
        // must then have stored everything, and it ends the loop.
        const bool whole = failureNeverCame(db(), failing);
        // The table decides which outcome is right, and the rung, the cell, the row's count and
        // the panel must all agree with it. A broken statement can still leave the lesson stored,
        // if it comes after the commit.
        const bool stored = attended(monday, QDate(2024, 10, 7)) == QStringList({anna});
        EXPECT_EQ(rungOf(anna), stored ? QStringLiteral("Yellow") : QStringLiteral("White"));
        EXPECT_EQ(mark(*w, a, early7), stored ? 1 : 0);
        EXPECT_EQ(w->grid().cellView(a, 7).text,
                  stored ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(w->panel(2)->text(), stored ? QStringLiteral("1 student this lesson ")
                                              : QStringLiteral("0 students this lesson "));
        if (whole) {
            EXPECT_TRUE(stored);
            break;
        }
        // Counts only rounds that left nothing stored; the others are clicked again to untick the
        // lesson.
        if (!stored)
            ++failures;
        else
            click(a, early7); // taken back for the next round
        // Emptied so that messages of broken rounds do not pile up.
        dialogs().clear();
    }
    // The lesson's statements and the rating's each failed once at least.
    EXPECT_GT(failures, 4);
}
