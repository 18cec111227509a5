// What the events window writes for its entrants, failed a statement at a time: a drop of
// members, results stepped with plus and minus and entries removed are stored whole or not at
// all, with one message, and the grid then shows what is stored. A fault after the commit
// leaves the window, and the holiday editor's OK, saying that the change was saved.
#include "grading/EventEntries.h"
#include "grading/ui/frmEvent.h"
#include "lists/DragSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "schedule/ui/dlgHoliday.h"
#include "tests/grading/GradingSchool.h"
#include "tests/support/FailingStatements.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

// Three entrants are on the event and two more members, Fay and Gus, are not. Most tests make the
// nth database statement of an action fail, with n counting up from 1, and compare the stored
// entries and the displayed rows with those from before. A failure must leave both as they were,
// or come after the commit and leave the change saved.
class EntrantWritesTest : public GradingSchool
{
protected:
    void SetUp() override
    {
        GradingSchool::SetUp();
        m_event =
            gradingEvent(QStringLiteral("Summer grading"), QDateTime({2006, 6, 5}, {10, 0}), 60);
        // Blue at level 3 is the highest belt here, so Cara, who holds green, has exactly one step
        // left.
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.yellow', 'HQ.karate', 1, 'Yellow'), "
                        "('HQ', 'HQ.green', 'HQ.karate', 2, 'Green'), "
                        "('HQ', 'HQ.blue', 'HQ.karate', 3, 'Blue')");
        db().execNative("INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname) "
                        "VALUES ('HQ', 'HQ.ann', '1', 'Ann', 'A'), ('HQ', 'HQ.bob', '2', 'Bob', "
                        "'B'), ('HQ', 'HQ.cara', '3', 'Cara', 'C'), ('HQ', 'HQ.fay', '6', 'Fay', "
                        "'F'), ('HQ', 'HQ.gus', '7', 'Gus', 'G')");
        // These are the grades held before the event. One plus on both takes Ann from yellow to
        // green and Cara from green to blue, which makes two result writes; Bob holds none.
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result) VALUES ('HQ', 'HQ.p1', 'HQ.ann', 'HQ.karate', 'HQ.old', 38000, "
                        "'HQ.yellow'), ('HQ', 'HQ.p2', 'HQ.cara', 'HQ.karate', 'HQ.old', 38000, "
                        "'HQ.green')");
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when]) "
                        "VALUES ('HQ', 'HQ.e.ann', 'HQ.ann', 'HQ.karate', ?, 38873), ('HQ', "
                        "'HQ.e.bob', 'HQ.bob', 'HQ.karate', ?, 38873), ('HQ', 'HQ.e.cara', "
                        "'HQ.cara', 'HQ.karate', ?, 38873)",
                        {m_event, m_event, m_event});
    }

    // The event's entries as stored.
    QString entries()
    {
        return db()
            .scalarNative("SELECT group_concat(r, ';') FROM (SELECT [membership number] || '|' || "
                          "ifnull(result, '-') || '|' || (deleted IS NOT NULL) AS r FROM gradings "
                          "WHERE grading = ? ORDER BY id)",
                          {m_event})
            .toString();
    }
    // Every entrant row as the view displays it.
    static QStringList shown(frmEvent* w)
    {
        w->listView()->grid().refresh();
        const QAbstractItemModel& model = *w->listView()->model();
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << model.index(r, c).data(Qt::DisplayRole).toString();
            rows << cells.join(u'|');
        }
        return rows;
    }

    QString m_event;
};

TEST_F(EntrantWritesTest, ADropOfMembersIsEnteredWholeOrNotAtAll)
{
    frmEvent* w = openEvent(m_event, 2006);
    GridView source;
    Grid& rows = source.grid();
    // Fay and Gus are new while Ann, between them, is already entered, so one drop mixes inserts
    // with an update of an existing entry.
    for (const char* member : {"HQ.fay", "HQ.ann", "HQ.gus"}) {
        const int row = rows.addRow(QLatin1String(member));
        rows.setValue(row, "is", "Student");
        rows.setValue(row, "k", QLatin1String(member));
    }
    // The signal carries no data, so the window finds the dragged rows through DragSource, which
    // therefore has to be set before the signal and cleared after it. The rows are selected afresh
    // for each drop.
    const auto drop = [&] {
        for (int row = 0; row < rows.rowCount(); ++row)
            rows.setRowSelected(row, true);
        DragSource::set(&source);
        emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0, 0);
        DragSource::clear();
    };
    const QString before = entries();
    const QStringList shownBefore = shown(w);
    // Fay's insert and key, Ann's venue, Gus's insert and key.
    int failing = 1;
    // Each round fails one statement further on. While the entries stay unchanged the drop was
    // refused and the next statement is tried; the first round that changes them ends the loop,
    // with the drop committed.
    for (;; ++failing) {
        SCOPED_TRACE(failing);
        dialogs().clear();
        db().failStatement(failing);
        drop();
        // The failure is lifted before entries() is called, as that runs a statement too and must
        // not be the one that fails.
        db().clearFailure();
        if (entries() != before)
            break;
        EXPECT_EQ(dialogs().messages().size(), 1) << "one message for the drop";
        EXPECT_EQ(shown(w), shownBefore);
        // Stops the test if no drop ever gets through, where the loop would otherwise run without
        // end.
        ASSERT_LT(failing, 20);
    }
    // With five writes in the drop, rounds 1 to 5 at the least have to be refused, so the first
    // success cannot come before round 6.
    EXPECT_GE(failing, 6) << "each of the five writes failed once";
    // The statement failed in the last round may have been one after the commit, such as a read
    // for the grid, so the event is read again before the rows are counted.
    w->reloadevent();
    // Ann appears once: dropping a member who is already entered does not add a second entry.
    EXPECT_EQ(entries(), "HQ.ann|-|0;HQ.bob|-|0;HQ.cara|-|0;HQ.fay|-|0;HQ.gus|-|0");
    EXPECT_EQ(shown(w).size(), 5);
}

TEST_F(EntrantWritesTest, ADropOntoAnEntryRemovedElsewhereIsRefusedAndTheGridShowsTheStore)
{
    frmEvent* w = openEvent(m_event, 2006);
    // The entry is removed behind the window's back, after it was loaded, so the grid still shows
    // Ann when the drop arrives.
    db().execNative("UPDATE gradings SET deleted = 45000 WHERE k = 'HQ.e.ann'");
    GridView source;
    for (const char* member : {"HQ.fay", "HQ.ann"}) {
        const int row = source.grid().addRow(QLatin1String(member));
        source.grid().setValue(row, "is", "Student");
        source.grid().setValue(row, "k", QLatin1String(member));
        source.grid().setRowSelected(row, true);
    }
    // Taken after the removal, so it already has Ann's entry marked with 1.
    const QString before = entries();
    DragSource::set(&source);
    emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0, 0);
    DragSource::clear();
    EXPECT_EQ(entries(), before) << "Fay is not entered either";
    // Stops here on a wrong count, since the next line takes the first message of the list.
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
        QLatin1String("The grading entry \"Ann A\" was deleted elsewhere")))
        << dialogs().messages().first().text.toStdString();
    // The refusal also makes the window read the event again, and the stale row goes.
    EXPECT_EQ(rowOf(w->listView()->grid(), "HQ.ann"), -1) << "the grid shows what is stored";
}

// Each write to an entry removed elsewhere (by another events window) names it by its entrant.
TEST_F(EntrantWritesTest, AnEntryRemovedElsewhereIsNamedByItsEntrantAndNothingIsWritten)
{
    frmEvent* w = openEvent(m_event, 2006);
    Grid& g = w->listView()->grid();
    GridView source;
    // The dragged row is built once and belongs to a grid of its own, so reloading the events
    // window does not disturb it.
    const int dragged = source.grid().addRow(QStringLiteral("HQ.ann"));
    source.grid().setValue(dragged, "is", "Student");
    source.grid().setValue(dragged, "k", QStringLiteral("HQ.ann"));
    const struct
    {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"a belt chosen in Promoted",
         [&] {
             // The row is looked up when the case runs, not beforehand, because the reload before
             // each case may place Ann elsewhere.
             const int ann = rowOf(g, "HQ.ann");
             g.setValue(ann, "result", QStringLiteral("HQ.blue"));
             emit g.cellEdited(ann, 5);
         }},
        {"a venue chosen",
         [&] {
             const int ann = rowOf(g, "HQ.ann");
             g.setValue(ann, "venue", QStringLiteral("HQ.north"));
             emit g.cellEdited(ann, 6);
         }},
        {"the result stepped with plus",
         [&] {
             selectMembers(g, {"HQ.ann"});
             QTest::keyClick(w->listView(), Qt::Key_Plus);
         }},
        {"the entrant removed",
         [&] {
             selectMembers(g, {"HQ.ann"});
             // The answer has to be in place before the key is pressed, since removing entrants
             // asks for confirmation.
             dialogs().answer(Dialogs::Ok);
             QTest::keyClick(w->listView(), Qt::Key_Delete);
         }},
        {"the member dropped on the event again",
         [&] {
             source.grid().setRowSelected(dragged, true);
             DragSource::set(&source);
             emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0,
                                         0);
             DragSource::clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: the entry is restored, the window loads it, and only then is it
        // removed in the database. The grid is left with a row that the store no longer counts,
        // which is the state each write has to notice.
        db().execNative("UPDATE gradings SET deleted = NULL WHERE k = 'HQ.e.ann'");
        w->reloadevent();
        ASSERT_GE(rowOf(g, "HQ.ann"), 0);
        db().execNative("UPDATE gradings SET deleted = 45000 WHERE k = 'HQ.e.ann'");
        // Taken after the outside removal, so the comparison below shows just what the window
        // itself wrote.
        const QString stored = entries();
        dialogs().clear();
        c.write();
        ASSERT_FALSE(dialogs().messages().isEmpty());
        // The last message is read because the removal case puts its question first; the others
        // may have just the one.
        const QString said = dialogs().messages().last().text;
        EXPECT_TRUE(said.startsWith(QLatin1String("The grading entry \"Ann A\" was deleted "
                                                  "elsewhere since it was shown here")))
            << said.toStdString();
        EXPECT_EQ(entries(), stored) << "nothing is written";
        EXPECT_EQ(rowOf(g, "HQ.ann"), -1) << "the grid shows what is stored";
    }
}

TEST_F(EntrantWritesTest, SteppedResultsRolledBackLeaveTheGridShowingWhatIsStored)
{
    frmEvent* w = openEvent(m_event, 2006);
    Grid& g = w->listView()->grid();
    const QString before = entries();
    const QStringList shownBefore = shown(w);
    int failing = 1;
    for (;; ++failing) {
        SCOPED_TRACE(failing);
        dialogs().clear();
        // The rows are selected again in each round, as the refusal of the previous one may have
        // rebuilt the grid.
        selectMembers(g, {"HQ.ann", "HQ.cara"});
        db().failStatement(failing);
        QTest::keyClick(w->listView(), Qt::Key_Plus);
        db().clearFailure();
        if (entries() != before)
            break;
        EXPECT_EQ(dialogs().messages().size(), 1);
        // The whole display is compared, so a result already stepped in the grid has to be taken
        // back when its write is undone.
        EXPECT_EQ(shown(w), shownBefore) << "no result shown that is not stored";
        ASSERT_LT(failing, 20);
    }
    // Two results are written, so rounds 1 and 2 at the least must be refused. If the second
    // fails, the first has to be undone with it.
    EXPECT_GE(failing, 3) << "both results failed once";
    EXPECT_EQ(entries(), "HQ.ann|HQ.green|0;HQ.bob|-|0;HQ.cara|HQ.blue|0");
    // Unlike the drop test there is no reload before this check: the grid has to show the new
    // results by itself.
    EXPECT_EQ(g.text(rowOf(g, "HQ.ann"), "result"), "HQ.green");
    EXPECT_EQ(g.text(rowOf(g, "HQ.cara"), "result"), "HQ.blue");

    // An entry removed elsewhere refuses the step of every chosen row.
    db().execNative("UPDATE gradings SET deleted = 45000 WHERE k = 'HQ.e.cara'");
    const QString stored = entries();
    dialogs().clear();
    selectMembers(g, {"HQ.ann", "HQ.cara"});
    QTest::keyClick(w->listView(), Qt::Key_Plus);
    EXPECT_EQ(entries(), stored);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.startsWith(
        QLatin1String("The grading entry \"Cara C\" was deleted elsewhere")))
        << dialogs().messages().first().text.toStdString();
    EXPECT_EQ(rowOf(g, "HQ.cara"), -1);
    EXPECT_EQ(g.text(rowOf(g, "HQ.ann"), "result"), "HQ.green");
}

TEST_F(EntrantWritesTest, EntriesRemovedAreGoneFromTheGridEvenWhenTheReloadFails)
{
    // A failing statement can fall on either side of the commit. Both outcomes must be met, and
    // the flags keep the loop going until they have been.
    bool sawRefused = false;
    bool sawUnread = false;
    for (int failing = 1; failing < 20 && !(sawRefused && sawUnread); ++failing) {
        SCOPED_TRACE(failing);
        // A previous round may have removed the entries for good, so the marks are cleared before
        // a new window loads them.
        db().execNative("UPDATE gradings SET deleted = NULL");
        frmEvent* w = openEvent(m_event, 2006);
        Grid& g = w->listView()->grid();
        const QString before = entries();
        const QStringList shownBefore = shown(w);
        dialogs().clear();
        selectMembers(g, {"HQ.ann", "HQ.bob"});
        dialogs().answer(Dialogs::Ok);
        db().failStatement(failing);
        QTest::keyClick(w->listView(), Qt::Key_Delete);
        db().clearFailure();
        const QList<Dialogs::Message> messages = dialogs().messages();
        ASSERT_EQ(messages.size(), 2) << "the question, then what happened";
        // The store decides which side of the commit the failure was on. Unchanged entries mean a
        // refusal, and the grid must then look as before.
        if (entries() == before) {
            sawRefused = true;
            EXPECT_EQ(shown(w), shownBefore);
        } else {
            // Here the removal was committed and a later statement failed. The message has to say
            // that it was saved, and the removed rows have to leave the grid even though the event
            // could not be read again.
            sawUnread = true;
            EXPECT_EQ(entries(), "HQ.ann|-|1;HQ.bob|-|1;HQ.cara|-|0");
            EXPECT_EQ(messages.last().title, "Students Removed");
            EXPECT_TRUE(messages.last().text.contains("students from this event was saved, but"));
            EXPECT_EQ(shown(w).size(), 1) << "only Cara's row is left";
            EXPECT_EQ(rowOf(g, "HQ.cara"), g.topRow(0));
        }
        // The next round opens its own window, so this one, which may show an incomplete load,
        // must not linger.
        delete w;
    }
    // Without these two checks the loop could run out at 20 having tested just one of the
    // outcomes.
    EXPECT_TRUE(sawRefused);
    EXPECT_TRUE(sawUnread);
}

TEST_F(EntrantWritesTest, EveryFaultAfterACommitLeavesTheWindowSayingTheChangeWasSaved)
{
    frmEvent* w = openEvent(m_event, 2006);
    Grid& g = w->listView()->grid();
    GridView source;
    // Empties the source grid first, so a repeated try drags the named members once and not the
    // rows of earlier tries as well.
    const auto dropMembers = [&](const QStringList& members) {
        source.grid().clear();
        for (const QString& member : members) {
            const int row = source.grid().addRow(member);
            source.grid().setValue(row, "is", "Student");
            source.grid().setValue(row, "k", member);
            source.grid().setRowSelected(row, true);
        }
        DragSource::set(&source);
        emit w->listView()->dropped(nullptr, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0, 0);
        DragSource::clear();
    };
    // Counts the entrants still on the event, leaving out removed ones, for comparison with the
    // number of rows in the grid.
    const auto storedEntrants = [&] {
        return db()
            .scalarNative("SELECT count(*) FROM gradings WHERE grading = ? AND deleted IS NULL",
                          {m_event})
            .toInt();
    };
    int tried = 0; // the holiday of each try is a new one, with a grouping of its own
    const auto holidayName = [&] { return QStringLiteral("Camp %1").arg(tried); };
    // A QPointer turns null by itself when the editor is destroyed, which is how the case tells
    // that OK closed it.
    QPointer<dlgHoliday> holiday;

    struct Case
    {
        const char* name;
        SaveAfterCommit window;
    };
    // Each case gives a preparation, the gesture, a reading of the store and the checks made once
    // the change is saved. The cases share one window and one database, and the preparation is
    // repeated for each try, so it has to undo whatever an earlier try saved.
    const Case cases[] = {
        {"holiday editor OK",
         {[&] {
              if (holiday) // left open by a refused save
                  holiday->CancelButton()->click();
              ++tried;
              holiday = new dlgHoliday;
              holiday->setholiday({}, QDate(2006, 12, 25));
              holiday->txtname()->setText(holidayName());
              holiday->cmbtypes()->setEditText(QStringLiteral("Group %1").arg(tried));
          },
          [&] {
              holiday->OKButton()->click();
              // A dialog deleted with deleteLater goes when its deferred delete event is handled.
              // No event loop runs here, so those events are delivered by hand; otherwise the
              // pointer would still be set after a proper close.
              QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          },
          [&] {
              // Reads the days and their grouping as one string, "0|0" before the save, so a
              // change to either table shows up.
              return db()
                  .scalarNative("SELECT count(*) || '|' || (SELECT count(*) FROM tagtypes WHERE "
                                "name = ?) FROM tagdays WHERE name = ?",
                                {QStringLiteral("Group %1").arg(tried), holidayName()})
                  .toString();
          },
          [&] {
              EXPECT_TRUE(holiday.isNull()) << "OK closed the editor: no second OK to press";
              // The grouping typed into the box is new as well, and it must have been stored
              // exactly once.
              EXPECT_EQ(db().scalarNative("SELECT count(*) FROM tagtypes WHERE name = ?",
                                          {QStringLiteral("Group %1").arg(tried)})
                            .toInt(),
                        1);
          }}},
        {"results stepped with +",
         {[&] {
              // Clearing the results makes each try start from the grades held: yellow to green
              // for Ann, green to blue for Cara. Without it a second try would take Ann on to
              // blue.
              db().execNative("UPDATE gradings SET result = NULL WHERE grading = ?", {m_event});
              w->reloadevent();
              selectMembers(g, {"HQ.ann", "HQ.cara"});
          },
          [&] { QTest::keyClick(w->listView(), Qt::Key_Plus); }, [&] { return entries(); },
          [&] {
              EXPECT_EQ(g.text(rowOf(g, "HQ.ann"), "result"), "HQ.green");
              EXPECT_EQ(g.text(rowOf(g, "HQ.cara"), "result"), "HQ.blue");
          }}},
        {"members dropped",
         {[&] {
              // The rows are deleted outright and not marked as removed, so the drop has to enter
              // Fay and Gus anew in each try.
              db().execNative("DELETE FROM gradings WHERE grading = ? AND [membership number] IN "
                              "('HQ.fay', 'HQ.gus')",
                              {m_event});
              w->reloadevent();
          },
          [&] {
              dropMembers({QStringLiteral("HQ.fay"), QStringLiteral("HQ.gus")});
          },
          [&] { return entries(); },
          [&] {
              // The grid is held against the store's own count, so it must be complete although a
              // statement after the commit failed.
              EXPECT_EQ(g.topRowCount(), storedEntrants()) << "no entrant left out";
              EXPECT_NE(rowOf(g, "HQ.gus"), -1);
          },
          true, true}},
        {"entries removed",
         {[&] {
              // Brings back the entries that an earlier try removed, and the reload shows them
              // again so that they can be selected.
              db().execNative("UPDATE gradings SET deleted = NULL");
              w->reloadevent();
              selectMembers(g, {"HQ.ann", "HQ.bob"});
              dialogs().answer(Dialogs::Ok);
          },
          [&] { QTest::keyClick(w->listView(), Qt::Key_Delete); }, [&] { return entries(); },
          [&] {
              EXPECT_EQ(rowOf(g, "HQ.ann"), -1);
              EXPECT_EQ(rowOf(g, "HQ.bob"), -1);
          },
          true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper's count must be at least 1; a gesture with no statement after its commit
        // would otherwise pass without having tested anything.
        EXPECT_GE(failEachStatementAfterTheCommit(db(), dialogs(), c.window), 1)
            << "a statement after the commit was failed";
    }
}
