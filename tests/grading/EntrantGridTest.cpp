// The events window's member grid: one row per entrant with the grade held, the result, the
// venue and a tick column per check-box requirement, flagged members in red, the venue filter
// on every row, and the day's reload in slices.
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/frmEvent.h"
#include "lists/DragSource.h"
#include "members/ui/StudentUpdater.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "tests/grading/GradingSchool.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/ShownRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

// Checks what the events window's member grid shows against the rows written to the database.
// SetUp enters two members in one event: Ann with an earlier grade, a result, a venue and ticks,
// and Bob with none of these and a blank number, so the filled and the empty form can be compared.
// Tests then change the tables behind an open window and drive it through a reload, a broadcast, a
// drop or a key press. Because window() builds a new window on each call, the outcome can be held
// against one opened afresh, and displayed() turns both into comparable lists.
class EntrantGridTest : public GradingSchool
{
protected:
    void SetUp() override
    {
        GradingSchool::SetUp();
        m_event =
            gradingEvent(QStringLiteral("Spring grading"), QDateTime({2024, 11, 23}, {10, 0}), 60);
        // The levels matter as much as the names: they are what the grid's "level" and
        // "resultsort" values are checked against.
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.yellow', 'HQ.karate', 1, 'Yellow'), ('HQ', 'HQ.green', "
                        "'HQ.karate', 2, 'Green')");
        // Bob's number is a single space, which has to count as blank just as an empty one would.
        db().execNative("INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname) "
                        "VALUES ('HQ', 'HQ.ann', '101', 'Ann', 'Lee'), ('HQ', 'HQ.bob', ' ', "
                        "'Bob', 'Ng')");
        // An open request for information, the other reason for which Bob is flagged.
        db().execNative("INSERT INTO datareq (student, field) VALUES ('HQ.bob', 'Email')");
        // 'HQ.old' belongs to another grading and supplies the grade Ann already holds; her entry
        // in this event has a result of its own. Bob has no earlier grading, no result and no
        // venue.
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result, [dojang applied]) VALUES "
                        "('HQ', 'HQ.old', 'HQ.ann', 'HQ.karate', 'HQ.before', 45000, "
                        "'HQ.yellow', NULL), "
                        "('HQ', 'HQ.e1', 'HQ.ann', 'HQ.karate', ?, 45619, 'HQ.green', 'HQ.north'), "
                        "('HQ', 'HQ.e2', 'HQ.bob', 'HQ.karate', ?, 45619, NULL, NULL)",
                        {m_event, m_event});
        // Two check boxes with a fee between them, so a fee that wrongly took a column would push
        // Forms out of place. Kata gives its width and Forms leaves it NULL.
        db().execNative(
            "INSERT INTO [grading requirements] (db, k, name, [type], [order], grading, "
            "width) VALUES ('HQ', 'HQ.kata', 'Kata', 'cbox', 0, ?, 900), ('HQ', "
            "'HQ.fee', 'Fee', 'fee', 1, ?, NULL), ('HQ', 'HQ.forms', 'Forms', 'cbox', "
            "2, ?, NULL)",
            {m_event, m_event, m_event});
        // Ann has a '1' for Kata and a '2' for Forms, two different tick states. Her value for the
        // fee has no column to go to, and Bob has no submissions at all.
        db().execNative("INSERT INTO [grading submissions] (db, grading, student, item, [value]) "
                        "VALUES ('HQ', ?, 'HQ.ann', 'HQ.kata', '1'), ('HQ', ?, 'HQ.ann', "
                        "'HQ.forms', '2'), ('HQ', ?, 'HQ.ann', 'HQ.fee', '1')",
                        {m_event, m_event, m_event});
    }

    // Shows the window, gives it the event and then finishes its opening, in that order. It does
    // not go through the opener that looks for an existing window, so two calls give two windows
    // on the same event.
    frmEvent* window()
    {
        auto* w = new frmEvent;
        w->show();
        w->setevent(m_event);
        w->inited();
        return w;
    }
    // Gives the first row holding the member's key, or -1 when there is none. Look the row up
    // again after a refill, since the numbers may have moved.
    static int rowOf(const Grid& g, const QString& member)
    {
        for (int row = 0; row < g.rowCount(); ++row) {
            if (g.text(row, "memberk") == member)
                return row;
        }
        return -1;
    }

    // Every row the view shows, in its order, each cell's text and tick; then the status bar.
    static QStringList displayed(const frmEvent& w)
    {
        // The status bar goes last in the list, so a wrong student count fails the comparison just
        // as a wrong cell does.
        return shownRows(*w.listView()->model()) << w.panel(1)->text();
    }

    // Changed behind the window: Ann's result and a tick, Bob's surname.
    void changeEntrants()
    {
        // The three changes lie in three tables, so a reload that skipped one of them would still
        // differ from a fresh window.
        db().execNative("UPDATE gradings SET result = 'HQ.yellow' WHERE k = 'HQ.e1'");
        db().execNative("UPDATE [grading submissions] SET [value] = '0' WHERE student = 'HQ.ann' "
                        "AND item = 'HQ.kata'");
        db().execNative("UPDATE Members SET Surname = 'Nguyen' WHERE k = 'HQ.bob'");
    }

    QString m_event;
};

// The day's reload reads the event in one slice and shows it in the next: the rows of before
// stay shown between, and then the window shows what one opened afresh shows.
TEST_F(EntrantGridTest, TheDaysReloadReadsThenShowsWhatAFreshWindowShows)
{
    frmEvent* w = window();
    changeEntrants();
    const QStringList before = displayed(*w);
    // The fresh window must differ from the old rows; otherwise the later comparison would pass
    // even if the reload did nothing.
    ASSERT_NE(before, displayed(*window()));

    w->startReload();
    // False means there is more to do: this slice has only read. The true that follows ends the
    // reload.
    EXPECT_FALSE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), before) << "reading the event changes no row";
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), displayed(*window()));
}

// Between the slices, a refill ends the reload; members' rows read again by the member broadcast
// have it read the event again: nothing read before them is shown over them.
TEST_F(EntrantGridTest, WhatTheGridReadsBetweenTheDaysSlicesIsNotWrittenOver)
{
    frmEvent* w = window();
    w->startReload();
    ASSERT_FALSE(w->reloadSlice());
    // Made after the slice has read the event, so what that slice holds is now out of date.
    changeEntrants();
    w->reloadevent();
    const QStringList refilled = displayed(*w);
    // The refill has ended the reload, so the slice reports that it is done and leaves the rows
    // alone. Had it shown what it read earlier, Ann's result would have gone back from yellow to
    // green.
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), refilled);

    w->startReload();
    ASSERT_FALSE(w->reloadSlice());
    // The slice before this read 'HQ.yellow', so the old reading and the new one can be told
    // apart.
    db().execNative("UPDATE gradings SET result = 'HQ.green' WHERE k = 'HQ.e1'");
    cStudentUpdater& updater = Members::studentUpdater();
    updater.add(QStringLiteral("HQ.ann"), true, true, QString());
    // Sends the broadcast for Ann, which reads her row again while the reload is half done.
    updater.doUpdates();
    // An extra false compared with the plain reload: the slice that would have shown the rows
    // reads them once more, and the next one shows them.
    EXPECT_FALSE(w->reloadSlice()) << "the event read again";
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), displayed(*window()));
    // Checked by value as well, because two windows that agree could both be wrong.
    EXPECT_EQ(w->listView()->grid().text(rowOf(w->listView()->grid(), "HQ.ann"), "result"),
              "HQ.green");
}

TEST_F(EntrantGridTest, EachEntrantShowsTheGradeHeldTheResultAndTheTicks)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    GridLevel& level = g.topLevel().columnsOwner();
    // Seven fixed columns, 0 to 6, and the two check boxes at 7 and 8.
    ASSERT_EQ(level.columnCount(), 9); // the fee requirement gets no column
    EXPECT_EQ(level.column(7).caption(), "Kata");
    EXPECT_EQ(level.column(7).width(), 900);
    EXPECT_EQ(level.column(8).caption(), "Forms");
    // Forms has no width of its own and gets 600, where Kata keeps its 900.
    EXPECT_EQ(level.column(8).width(), 600);
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(w->panel(1)->text(), "2 students");

    const int ann = rowOf(g, "HQ.ann");
    ASSERT_GE(ann, 0);
    EXPECT_EQ(g.text(ann, "k"), "HQ.e1");
    // The grade held comes from the earlier grading, not from the green result of this entry.
    EXPECT_EQ(g.text(ann, "grade"), "HQ.yellow");
    EXPECT_EQ(g.text(ann, "level"), "1");
    EXPECT_EQ(g.text(ann, "result"), "HQ.green");
    // The level of the green belt, 2, kept beside the result for sorting.
    EXPECT_EQ(g.text(ann, "resultsort"), "2");
    EXPECT_EQ(g.cell(ann, 7).check(), Qt::Checked);
    EXPECT_EQ(g.cell(ann, 8).check(), Qt::PartiallyChecked); // 2: shown blank
    EXPECT_FALSE(g.cellView(ann, 1).look.bold);

    const int bob = rowOf(g, "HQ.bob");
    ASSERT_GE(bob, 0);
    // Without an earlier grading both the grade and the level are -1, a value and not an empty
    // cell.
    EXPECT_EQ(g.text(bob, "grade"), "-1");
    EXPECT_EQ(g.text(bob, "level"), "-1");
    // A missing result is left unset, while its sort value is -1, which puts it below the levels 1
    // and 2.
    EXPECT_FALSE(g.hasValue(bob, "result"));
    EXPECT_EQ(g.text(bob, "resultsort"), "-1");
    // No grade held means no picture in this column.
    EXPECT_TRUE(g.cellView(bob, 2).picture.isNull());
    // Information is required of Bob and his number is blank.
    EXPECT_EQ(g.cellView(bob, 1).text, "?");
    EXPECT_TRUE(g.cellView(bob, 1).look.bold);
    EXPECT_EQ(g.cellView(bob, 1).look.textColour, QColor(Qt::red));
    // "ALL" shows the entrant without a venue too.
    EXPECT_TRUE(g.isRowShown(bob));
    EXPECT_TRUE(g.isRowShown(ann));
}

// At the window's first size the fixed columns show ordinary names, belts and venues whole; a
// name from data never widens the window, a very long one is cut in its cell, whole in its tip,
// and a width the user gave a column stays through a refill.
TEST_F(EntrantGridTest, OrdinaryValuesShowWholeAndNoNameWidensTheWindow)
{
    // A name far wider than any window, to show that the data does not set the size.
    const QString longName(1006, QLatin1Char('W'));
    db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES ('HQ', "
                    "'HQ.orange', 'HQ.karate', 3, 'Orange Stripe Belt')");
    db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.east', "
                    "'Eastside Community Hall')");
    db().execNative("INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname) "
                    "VALUES ('HQ', 'HQ.chris', '10234', 'Christopher', 'Montgomery-Smith'), "
                    "('HQ', 'HQ.long', '10235', ?, 'Lee')",
                    {longName});
    db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                    "result, [dojang applied]) VALUES "
                    "('HQ', 'HQ.c0', 'HQ.chris', 'HQ.karate', NULL, 45000, 'HQ.orange', NULL), "
                    "('HQ', 'HQ.c1', 'HQ.chris', 'HQ.karate', ?, 45619, 'HQ.orange', 'HQ.east'), "
                    "('HQ', 'HQ.l1', 'HQ.long', 'HQ.karate', ?, 45619, NULL, NULL)",
                    {m_event, m_event});
    // Opened by hand and not through window(), because the size has to be taken after showing and
    // before the event fills the grid.
    auto* w = new frmEvent;
    w->show();
    // The size is settled only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QSize size = w->size();
    w->setevent(m_event);
    w->inited();
    GridView& view = *w->listView();
    Grid& g = view.grid();
    // Brings the view up to date with the grid, so that the sizes and tips below are those of the
    // filled rows.
    g.flushView();
    EXPECT_EQ(w->size(), size);

    const int chris = rowOf(g, "HQ.chris");
    ASSERT_GE(chris, 0);
    for (const char* key : {"membernumber", "Grd", "firstname", "lastname", "result", "venue"}) {
        SCOPED_TRACE(key);
        const int column = g.headerLevel().columnIndex(QLatin1String(key));
        // An empty cell would have no tip either, so the text has to be there before the missing
        // tip can mean "shown whole".
        EXPECT_FALSE(g.cellView(chris, column).text.isEmpty());
        EXPECT_EQ(GridPoints::tipOver(view, chris, column), QString()) << "shown whole";
    }
    // The leading column holds the fees' button alone, with no room to show the name a second
    // time, cut.
    EXPECT_LE(view.header()->sectionSize(0), view.indentation());
    const int firstname = g.headerLevel().columnIndex(QStringLiteral("firstname"));
    // The long name shares the column with Christopher, so one width has to show his name whole
    // and cut this one.
    const int cut = rowOf(g, "HQ.long");
    EXPECT_TRUE(GridPoints::tipOver(view, cut, firstname).startsWith(QStringLiteral("WWW")));

    // The user drags the column's right edge to 40 px.
    QHeaderView& header = *view.header();
    const int left = header.sectionViewportPosition(firstname);
    // The last pixel inside the section, where the header takes a press as a grip on its edge.
    const int edge = left + header.sectionSize(firstname) - 1;
    // Sends the event straight to the header's viewport, halfway down its height, with no real
    // pointer involved.
    const auto drag = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPoint at(x, header.height() / 2);
        QMouseEvent event(type, at, header.viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(header.viewport(), &event);
    };
    drag(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    drag(QEvent::MouseMove, left + 40, Qt::LeftButton);
    drag(QEvent::MouseButtonRelease, left + 40, Qt::NoButton);
    // It is 41 and not 40 because the grip was one pixel inside the edge. A section 100 wide is
    // pressed at left + 99 and released at left + 40, so it shrinks by 59.
    ASSERT_EQ(header.sectionSize(firstname), 41);
    // A refill could size the columns afresh; the width set by hand has to survive it.
    w->reloadevent();
    g.flushView();
    EXPECT_EQ(header.sectionSize(firstname), 41) << "the user's width stays";
    EXPECT_EQ(w->size(), size);
}

TEST_F(EntrantGridTest, AMemberWhoseRecordsAreNotTogetherGetsASecondRow)
{
    frmEvent* w = window();
    // Both recordsets are written out as literal rows, so the order of the records is fixed by the
    // test and not by the window's own query.
    auto requirements = db().openNative(
        "SELECT 'cbox' AS [type], 'HQ.kata' AS k, NULL AS width, 'Kata' AS name UNION ALL "
        "SELECT 'cbox', 'HQ.forms', 700, 'Forms'");
    // %1 is used twice, for the sort name and the given names; %2 is the member, %3 the
    // requirement and %4 its value.
    const char* columns =
        "SELECT '%1' AS [first], '%2' AS [grading details.members.k], 'HQ.x' AS gradingk, "
        "'1' AS [Membership Number], 0 AS req, NULL AS [last photo], NULL AS Grade, NULL AS "
        "beltk, NULL AS Level, NULL AS dojang, '%1' AS [Given Names], '' AS Surname, NULL AS "
        "Result, NULL AS Resultsort, 0 AS countorders, '%3' AS item, '%4' AS value";
    // Ann's first two records stand together, Bob's follows, and a third of Ann's comes after his.
    const QString sql =
        QString::fromLatin1(columns).arg("Ann", "HQ.ann", "HQ.kata", "1") + " UNION ALL " +
        QString::fromLatin1(columns).arg("Ann", "HQ.ann", "HQ.forms", "1") + " UNION ALL " +
        QString::fromLatin1(columns).arg("Bob", "HQ.bob", "HQ.kata", "0") + " UNION ALL " +
        QString::fromLatin1(columns).arg("Ann", "HQ.ann", "HQ.none", "1");
    auto details = db().openNative(sql);
    // Called directly, which fills the grid from these records and not from the event.
    w->event_repopulate(*requirements, *details, QStringLiteral("HQ.karate"),
                        QStringLiteral("ALL"));
    Grid& g = w->listView()->grid();
    QStringList rows;
    // The check states appear as numbers: 0 is unchecked and 2 is checked.
    for (int row = 0; row < g.rowCount(); ++row)
        rows << g.rowText(row) + "|" + QString::number(g.cell(row, 7).check()) + "|" +
                    QString::number(g.cell(row, 8).check());
    // Sorted because the number of rows and their ticks matter here, not their order in the grid.
    rows.sort();
    // Neighbouring records of one member are gathered into a row, hence "Ann|2|2". Once Bob's has
    // come between, Ann's next record starts a new row, and its item 'HQ.none' matches no column,
    // so nothing is ticked.
    EXPECT_EQ(rows, QStringList({"Ann|0|0", "Ann|2|2", "Bob|0|0"}));
}

TEST_F(EntrantGridTest, AnEntrysGradingFeesOpenUnderItsRowAndStayOpenThroughAReload)
{
    db().execNative("INSERT INTO [order] (db, k, [membership number], [order date]) VALUES "
                    "('HQ', 'HQ.o1', 'HQ.ann', 45619)");
    // Both items are on the same order of Ann's; only the entry named in locationk decides which
    // of them belongs under this row.
    db().execNative("INSERT INTO [order items] (db, k, [order], buy, description, [supply date], "
                    "suppliercode, locationk) VALUES ('HQ', 'HQ.fee1', 'HQ.o1', 15, 'Grading "
                    "fee', 45619, 'grading', 'HQ.e1'), ('HQ', 'HQ.other', 'HQ.o1', 15, 'Other "
                    "entry', 45619, 'grading', 'HQ.elsewhere')");
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    int ann = rowOf(g, "HQ.ann");
    ASSERT_GE(ann, 0);
    // Before it is opened, the row is only marked as having fees; Bob's has none and must not be
    // marked.
    EXPECT_EQ(g.childState(ann), Grid::ChildrenToLoad);
    EXPECT_NE(g.childState(rowOf(g, "HQ.bob")), Grid::ChildrenToLoad);

    w->expandchild(ann);
    // One and not two: the fee filed under the other entry stays out.
    ASSERT_EQ(g.childCount(ann), 1);
    const int fee = g.childRow(ann, 0);
    EXPECT_EQ(g.text(fee, "is"), "Order");
    EXPECT_EQ(g.text(fee, "k"), "HQ.fee1");

    w->reloadevent();
    // The refill has replaced the rows, so the old row number can no longer be relied on.
    ann = rowOf(g, "HQ.ann");
    ASSERT_GE(ann, 0);
    EXPECT_TRUE(g.isExpanded(ann));
    EXPECT_EQ(g.childCount(ann), 1);
}

TEST_F(EntrantGridTest, DroppedMembersAreEnteredOrGivenTheChosenVenue)
{
    db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                    "('HQ.ivan', 'HQ.north'), ('HQ.una', 'HQ.south')");
    // Cara is a member without an entry, so dropping her has to make one.
    db().execNative("INSERT INTO Members (db, k, [Given Names], Surname) VALUES ('HQ', 'HQ.cara', "
                    "'Cara', 'Diaz')");
    frmEvent* w = window();
    GridView source;
    Grid& rows = source.grid();
    // These rows keep their key in "k" for the stock item too; only the member rows are meant to
    // be used here.
    const auto add = [&](const char* is, const char* key) {
        const int row = rows.addRow(QLatin1String(key));
        rows.setValue(row, "is", QLatin1String(is));
        rows.setValue(row, "k", QLatin1String(key));
        return row;
    };
    const int cara = add("Student", "HQ.cara");
    const int ann = add("Student", "HQ.ann");
    const int item = add("StockItem", "HQ.belt");
    const auto drop = [&](const QList<int>& selected) {
        rows.clearSelection();
        for (int row : selected)
            rows.setRowSelected(row, true);
        // The signal carries no data itself, so the source is set around it and cleared
        // afterwards.
        DragSource::set(&source);
        emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0, 0);
        DragSource::clear();
    };
    // Lists the entries that are not deleted, in the order they were made. A missing venue reads
    // 'Null' and the last part is 1 when the entry has a key.
    const auto entries = [&] {
        QStringList lines;
        const auto rs = db().openNative(
            "SELECT [membership number], artk, ifnull([dojang applied], 'Null'), [when], "
            "k IS NOT NULL FROM gradings WHERE grading = ? AND deleted IS NULL ORDER BY id",
            {m_event});
        for (; !rs->eof(); rs->moveNext())
            lines << QStringList{rs->value(0).toString(), rs->value(1).toString(),
                                 rs->value(2).toString(), rs->value(3).toString(),
                                 rs->value(4).toString()}
                         .join(QLatin1Char('|'));
        return lines;
    };

    // One venue chosen: Cara is entered there, Ann (entered already) moves there; the item is
    // passed over.
    w->findChild<QCheckBox*>("chkShowAll")->setChecked(false);
    w->setdojang("HQ.north");
    drop({cara, ann, item});
    // Ann's line still comes first, so her entry was changed in place. Bob was not dropped and
    // stays without a venue, and Cara's new entry takes the art and the day of the event.
    EXPECT_EQ(entries(),
              QStringList({"HQ.ann|HQ.karate|HQ.north|45619|1", "HQ.bob|HQ.karate|Null|45619|1",
                           "HQ.cara|HQ.karate|HQ.north|45619|1"}));
    // The key is the database name, a dot and the row's own id, so it can be completed only once
    // the id is known.
    EXPECT_EQ(db().scalarNative("SELECT k = db || '.' || id FROM gradings WHERE "
                                "[membership number] = 'HQ.cara'")
                  .toInt(),
              1);
    EXPECT_EQ(rows.selectedCount(), 0);
    // Cara's new row is in the grid straight after the drop, with no reload asked for.
    EXPECT_EQ(w->listView()->grid().rowCount(), 3);

    // Two venues chosen: Ann's entry keeps no venue, and no second entry is made.
    w->setdojang("HQ.south");
    drop({ann});
    // Ann is entered already, so dropping her again must not add a fourth entry.
    EXPECT_EQ(entries().size(), 3);
    // With two venues chosen there is no single one to write, so the HQ.north of the first drop is
    // taken off again.
    EXPECT_EQ(entries()[0], "HQ.ann|HQ.karate|Null|45619|1");
}

TEST_F(EntrantGridTest, ADropWithoutAnEventWritesNothing)
{
    // Cancels every event in the calendar, which leaves the window with none to enter members for.
    db().execNative("UPDATE [grading calendar] SET cancelled = 45000");
    frmEvent* w = window();
    GridView source;
    const int row = source.grid().addRow(QStringLiteral("Cara"));
    source.grid().setValue(row, "is", "Student");
    source.grid().setValue(row, "k", "HQ.ann");
    // The row is a valid, chosen member, so only the missing event can stop the drop.
    source.grid().setRowSelected(row, true);
    const qint64 before = db().scalarNative("SELECT count(*) FROM gradings").toLongLong();
    DragSource::set(&source);
    emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0, 0);
    DragSource::clear();
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "No event selected");
    // The user is told and the number of entries is the same as before.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM gradings").toLongLong(), before);
}

TEST_F(EntrantGridTest, DeleteRemovesTheSelectedEntriesAfterAskingAndKeepsTheirFees)
{
    db().execNative("INSERT INTO [order] (db, k, [membership number], [order date]) VALUES "
                    "('HQ', 'HQ.o1', 'HQ.ann', 45619)");
    db().execNative("INSERT INTO [order items] (db, k, [order], buy, suppliercode, locationk) "
                    "VALUES ('HQ', 'HQ.fee1', 'HQ.o1', 15, 'grading', 'HQ.e1')");
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    // The row is looked up on each call, so the same helper works before and after the cancelled
    // attempt.
    const auto select = [&] {
        g.clearSelection();
        g.setRowSelected(rowOf(g, "HQ.ann"), true);
    };
    select();
    // The answer is set before the key is pressed, because the question is asked while the key is
    // being handled.
    dialogs().answer(Dialogs::Cancel);
    QTest::keyClick(w->listView(), Qt::Key_Delete);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, "Confirm Removal");
    // After Cancel both entrants are still there.
    EXPECT_EQ(g.rowCount(), 2);

    select();
    dialogs().answer(Dialogs::Ok);
    // Backspace has to work as Delete does, so the second attempt uses the other key.
    QTest::keyClick(w->listView(), Qt::Key_Backspace);
    // The record is kept and stamped: 45611.6041667 is 14:30 on 15 November 2024. The tolerance of
    // 0.0001 of a day is about nine seconds.
    EXPECT_EQ(db().scalarNative("SELECT abs(deleted - 45611.6041667) < 0.0001 FROM gradings "
                                "WHERE k = 'HQ.e1'")
                  .toInt(),
              1);
    EXPECT_EQ(g.rowCount(), 1);
    EXPECT_EQ(rowOf(g, "HQ.ann"), -1);
    // The result, the ticks and the fee stay where they were.
    EXPECT_EQ(db().scalarNative("SELECT result FROM gradings WHERE k = 'HQ.e1'").toString(),
              "HQ.green");
    // All three of Ann's submissions are still there, as SetUp wrote them.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM [grading submissions]").toInt(), 3);
    EXPECT_EQ(
        db().scalarNative("SELECT count(*) FROM [order items] WHERE locationk = 'HQ.e1'").toInt(),
        1);
}

// A member's grading record opens the event with that member chosen, the window filled before the
// choice is made; asking again for the same event brings the same window forward.
TEST_F(EntrantGridTest, OpeningTheEventFromAMembersRecordChoosesThatMember)
{
    Routines::openevent(m_event, 2024, QStringLiteral("HQ.bob"));
    // Found by kind and event key, which is also how a second request has to find it.
    auto* w = qobject_cast<frmEvent*>(WindowFactory::findByReuseKey(EventKind, m_event));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const Grid& g = w->listView()->grid();
    // Both rows must be there already, since a member can be chosen only in a filled grid.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_TRUE(g.isRowSelected(rowOf(g, "HQ.bob")));
    EXPECT_FALSE(g.isRowSelected(rowOf(g, "HQ.ann")));

    Routines::openevent(m_event, 2024, QStringLiteral("HQ.ann"));
    // The same window is found again, so the grid reference taken above is still good.
    EXPECT_EQ(WindowFactory::findByReuseKey(EventKind, m_event), w);
    EXPECT_TRUE(g.isRowSelected(rowOf(g, "HQ.ann")));
    // The new choice replaces the old one and is not added to it.
    EXPECT_FALSE(g.isRowSelected(rowOf(g, "HQ.bob")));
}
