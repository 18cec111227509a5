// What the instructor records on the entrant grid: the belt reached and the venue, results
// stepped with plus and minus, requirement ticks stored once per entrant and item, and the
// gestures around them: the member menu, column widths, header sorting and the answers the
// window gives a report's parameters.
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/frmEvent.h"
#include "lists/cformdefault.h"
#include "lists/ui/BalloonTip.h"
#include "lists/ui/CTooltipclass.h"
#include "lists/ui/cToolTip.h"
#include "menus/ui/menusStudent.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/grading/GradingSchool.h"
#include "tests/members/ListMenus.h"
#include "tests/support/KindStandIns.h"

#include <QCheckBox>
#include <QTest>
#include <functional>

namespace {

// The member window: records each member and art it is opened on.
class ResultsMemberWindow : public QWidget, public KindStandIn<StudentWindow>
{
public:
    ResultsMemberWindow() { WindowKinds::mark(this, StudentKind); }
    // Static, so the one list is shared by all instances and outlives a test; a test that reads it
    // has to clear it first.
    static inline QStringList opened;
    // Opening Cara in karate is recorded as "HQ.cara|HQ.karate". The second and third arguments
    // are ignored, and the third, a reference, is left unchanged.
    void set_student(const QString& member, const QString&, int&, const QString& art) override
    {
        opened << member + QLatin1Char('|') + art;
    }
};

// A list that shows belts: what each grade broadcast named, with the results stored by then.
class BeltListStandIn : public QWidget, public GradeListener
{
    Q_OBJECT
    Q_INTERFACES(GradeListener)
public:
    // The list is given a function to look results up with, not the results themselves, so the
    // lookup happens at the moment of a broadcast.
    explicit BeltListStandIn(std::function<QString(const QString&)> stored)
        : m_stored(std::move(stored))
    {}
    // Each call adds one string to heard, such as "HQ.ann=HQ.black HQ.cara=HQ.black", so the
    // number of strings is the number of broadcasts. The results are read from the store here and
    // now: a broadcast sent before its write would be recorded with the old result.
    void updategrades(const QStringList& memberKeys) override
    {
        QStringList told;
        for (const QString& member : memberKeys)
            told << member + QLatin1Char('=') + m_stored(member);
        heard << told.join(QLatin1Char(' '));
    }
    QStringList heard;

private:
    std::function<QString(const QString&)> m_stored;
};

} // namespace

// The tests share one event with five entrants, none of whom has a result yet, and one
// requirement, Kata. They drive the real window by its grid signals, keys and menu, then compare
// what the database holds with what the grid shows. In this grid column 5 is the result, column 6
// the venue and column 7 the Kata tick.
class EntrantResultsTest : public GradingSchool
{
protected:
    void SetUp() override
    {
        GradingSchool::SetUp();
        m_event =
            gradingEvent(QStringLiteral("Summer grading"), QDateTime({2006, 6, 5}, {10, 0}), 60);
        // The levels run from 1 to 4 without a gap, so one step from yellow gives green, and black
        // has nothing above it to step to.
        db().execNative("INSERT INTO belts (db, k, art, level, description) VALUES "
                        "('HQ', 'HQ.yellow', 'HQ.karate', 1, 'Yellow'), "
                        "('HQ', 'HQ.green', 'HQ.karate', 2, 'Green'), "
                        "('HQ', 'HQ.blue', 'HQ.karate', 3, 'Blue'), "
                        "('HQ', 'HQ.black', 'HQ.karate', 4, 'Black')");
        db().execNative("INSERT INTO Members (db, k, [Membership Number], [Given Names], Surname) "
                        "VALUES ('HQ', 'HQ.ann', '1', 'Ann', 'A'), ('HQ', 'HQ.bob', '2', 'Bob', "
                        "'B'), ('HQ', 'HQ.cara', '3', 'Cara', 'C'), ('HQ', 'HQ.dan', '4', 'Dan', "
                        "'D'), ('HQ', 'HQ.eve', '5', 'Eve', 'E')");
        // Grades held before the event: Ann yellow, Cara blue, Dan black, Eve green; Bob none.
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when], "
                        "result) VALUES ('HQ', 'HQ.p1', 'HQ.ann', 'HQ.karate', 'HQ.old', 38000, "
                        "'HQ.yellow'), ('HQ', 'HQ.p2', 'HQ.cara', 'HQ.karate', 'HQ.old', 38000, "
                        "'HQ.blue'), ('HQ', 'HQ.p3', 'HQ.dan', 'HQ.karate', 'HQ.old', 38000, "
                        "'HQ.black'), ('HQ', 'HQ.p4', 'HQ.eve', 'HQ.karate', 'HQ.old', 38000, "
                        "'HQ.green')");
        // One entry is made per member, with its key derived from the member's: substr from the
        // fourth character drops "HQ.", so HQ.ann gets the entry HQ.e.ann. The result is not named
        // in the insert and so stays NULL.
        db().execNative("INSERT INTO gradings (db, k, [membership number], artk, grading, [when]) "
                        "SELECT 'HQ', 'HQ.e.' || substr(k, 4), k, 'HQ.karate', ?, 38873 FROM "
                        "Members WHERE k LIKE 'HQ.%'",
                        {m_event});
        // The requirement belongs to this event and becomes a grid column of its own after the
        // fixed ones. Its width is kept in this row, which is where the resize test looks for it.
        db().execNative("INSERT INTO [grading requirements] (db, k, name, [type], [order], "
                        "grading, width) VALUES ('HQ', 'HQ.kata', 'Kata', 'cbox', 0, ?, 900)",
                        {m_event});
    }

    frmEvent* window() { return openEvent(m_event, 2006); }
    // Reads the store and not the grid, so a test can tell a value that was written from one that
    // is merely displayed. NULL comes back as "-".
    QString result(const char* member)
    {
        const QVariant stored = db().scalarNative(
            "SELECT result FROM gradings WHERE grading = ? AND [membership number] = ?",
            {m_event, QString::fromLatin1(member)});
        return stored.isNull() ? QStringLiteral("-") : stored.toString();
    }
    // Lists the ticks in the order they were inserted, removed ones included, as "HQ.ann HQ.kata
    // 1" or "HQ.ann HQ.kata 0 removed". Keeping the removed rows in the list lets a test see that
    // they were not altered.
    QStringList submissions()
    {
        QStringList lines;
        const auto rs = db().openNative(
            "SELECT student, item, [value], deleted IS NOT NULL FROM [grading submissions] "
            "ORDER BY id");
        for (; !rs->eof(); rs->moveNext())
            lines << QStringLiteral("%1 %2 %3%4")
                         .arg(rs->value(0).toString(), rs->value(1).toString(),
                              rs->value(2).toString(),
                              rs->value(3).toInt() ? QStringLiteral(" removed") : QString());
        return lines;
    }

    // Key of the event made in SetUp. The other helpers bind it into their queries, so it must be
    // set before any of them runs.
    QString m_event;
};

TEST_F(EntrantResultsTest, ABeltChosenInPromotedIsStoredWithItsLevel)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    const int ann = rowOf(g, "HQ.ann");
    // The signal carries just the row and column, so the belt has to be in the cell before it is
    // sent.
    const auto choose = [&](const char* belt) {
        g.setValue(ann, "result", QLatin1String(belt));
        emit g.cellEdited(ann, 5);
    };
    // Blue has level 3 in the belts table, and that level becomes the hidden sort value of the
    // row.
    choose("HQ.blue");
    EXPECT_EQ(result("HQ.ann"), "HQ.blue");
    EXPECT_EQ(g.text(ann, "resultsort"), "3");
    // This key is not in the belts table. It is stored as it stands, and the sort value falls to
    // -1, below the lowest real level.
    choose("HQ.gone");
    EXPECT_EQ(result("HQ.ann"), "HQ.gone");
    EXPECT_EQ(g.text(ann, "resultsort"), "-1");
    choose("");
    EXPECT_EQ(result("HQ.ann"), "HQ.gone") << "an empty choice writes nothing";
}

TEST_F(EntrantResultsTest, AVenueTheFilterDoesNotShowHidesTheRowAtOnce)
{
    // Two venues are displayed by two different instructors, so there is one venue to filter on
    // and another that the filter leaves out.
    db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                    "('HQ.ivan', 'HQ.north'), ('HQ.una', 'HQ.south')");
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    w->findChild<QCheckBox*>("chkShowAll")->setChecked(false);
    w->setdojang("HQ.north");
    const int ann = rowOf(g, "HQ.ann");
    // This first edit is the control: the venue matches the filter and the row stays, so it is the
    // value of the second edit, not editing as such, that hides the row.
    g.setValue(ann, "venue", QStringLiteral("HQ.north"));
    emit g.cellEdited(ann, 6);
    EXPECT_TRUE(g.isRowShown(ann));
    g.setValue(ann, "venue", QStringLiteral("HQ.south"));
    emit g.cellEdited(ann, 6);
    EXPECT_EQ(
        db().scalarNative("SELECT [dojang applied] FROM gradings WHERE k = 'HQ.e.ann'").toString(),
        "HQ.south");
    // Nothing reloads the window between the edit and this check, so the edit itself has to apply
    // the filter again.
    EXPECT_FALSE(g.isRowShown(ann));
}

TEST_F(EntrantResultsTest, PlusAndMinusStepEachChosenResultFromItsOwnStart)
{
    struct Case
    {
        const char* name;
        QStringList chosen;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* caraBefore; // Cara's result before the key, "" for none
        QStringList after;      // results of Ann, Bob, Cara, Dan
    };
    // A step starts from the result if there is one, otherwise from the grade held before the
    // event. Ann holds yellow, level 1, so plus gives green, level 2. Cara holds blue, but with
    // green already as her result plus gives blue, not black. At either end the step stays put:
    // Dan's black is stored as his result, and Cara's yellow remains. Bob has nothing to start
    // from and gets nothing.
    const Case cases[] = {
        {"plus from the grade held",
         {"HQ.ann"},
         Qt::Key_Plus,
         Qt::NoModifier,
         "",
         {"HQ.green", "-", "-", "-"}},
        {"equals is plus, at the top belt",
         {"HQ.dan"},
         Qt::Key_Equal,
         Qt::NoModifier,
         "",
         {"-", "-", "-", "HQ.black"}},
        {"keypad minus at the first belt",
         {"HQ.cara"},
         Qt::Key_Minus,
         Qt::KeypadModifier,
         "HQ.yellow",
         {"-", "-", "HQ.yellow", "-"}},
        {"two rows from their own starts",
         {"HQ.ann", "HQ.cara"},
         Qt::Key_Plus,
         Qt::KeypadModifier,
         "HQ.green",
         {"HQ.green", "-", "HQ.blue", "-"}},
        {"minus from a result",
         {"HQ.cara"},
         Qt::Key_Minus,
         Qt::NoModifier,
         "HQ.blue",
         {"-", "-", "HQ.green", "-"}},
        {"neither result nor grade",
         {"HQ.bob"},
         Qt::Key_Plus,
         Qt::NoModifier,
         "",
         {"-", "-", "-", "-"}},
    };
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results left by the previous case are wiped first, or the next step would start from
        // them and not from the grade held.
        db().execNative("UPDATE gradings SET result = NULL WHERE grading = ?", {m_event});
        // nullif turns the empty string of a case into NULL, which means no result; an empty
        // string in the column would be a different thing.
        db().execNative("UPDATE gradings SET result = nullif(?, '') WHERE k = 'HQ.e.cara'",
                        {QString::fromLatin1(c.caraBefore)});
        // The two updates went straight to the database, so the window has to read the event again
        // before its rows are stepped.
        w->reloadevent();
        selectMembers(g, c.chosen);
        QTest::keyClick(w->listView(), c.key, c.modifiers);
        // All four members are compared, chosen or not, so a step that spills over to an
        // unselected row fails as well.
        EXPECT_EQ(
            QStringList({result("HQ.ann"), result("HQ.bob"), result("HQ.cara"), result("HQ.dan")}),
            c.after);
        // The grid must agree with the store for the chosen rows. An empty cell is matched with
        // "-", the way result() gives NULL.
        for (const QString& member : c.chosen) {
            const int row = rowOf(g, member);
            const QString shown = g.text(row, "result");
            EXPECT_EQ(shown.isEmpty() ? QStringLiteral("-") : shown, result(member.toLatin1()))
                << member.toStdString();
        }
    }
}

TEST_F(EntrantResultsTest, ATickIsStoredOncePerEntrantAndItemAndARemovedOneIsLeftAlone)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    const int ann = rowOf(g, "HQ.ann");
    // Checking the cell changes the grid alone; the signal for column 7 is what leads to the
    // write.
    const auto tick = [&](Qt::CheckState state) {
        g.cell(ann, 7).setCheck(state);
        emit g.cellEdited(ann, 7);
    };
    tick(Qt::Checked);
    EXPECT_EQ(submissions(), QStringList({"HQ.ann HQ.kata 1"}));
    // The second change updates the row written by the first: the list still has one line, now
    // with the value 0.
    tick(Qt::Unchecked);
    EXPECT_EQ(submissions(), QStringList({"HQ.ann HQ.kata 0"}));
    // Once the stored tick is marked as removed, a new one gets a row of its own. The removed row
    // keeps its 0 and its mark.
    db().execNative("UPDATE [grading submissions] SET deleted = 38000");
    tick(Qt::Checked);
    EXPECT_EQ(submissions(), QStringList({"HQ.ann HQ.kata 0 removed", "HQ.ann HQ.kata 1"}));
}

TEST_F(EntrantResultsTest, HideAllOnTheChosenRowsStoresTwoAndShowsTheBlankFace)
{
    frmEvent* w = window();
    GridView& view = *w->listView();
    Grid& g = view.grid();
    selectMembers(g, {"HQ.ann", "HQ.bob", "HQ.cara", "HQ.dan", "HQ.eve"});
    // The click lands on Cara's row, inside the selection, and the choice applies to all five
    // selected rows rather than to hers alone.
    const QStringList items = ListMenus::rightClick(
        view, GridPoints::viewportPoint(view, rowOf(g, "HQ.cara"), 7), "Hide All");
    EXPECT_EQ(items, QStringList({"Set all Checked", "Set all Unchecked", "Hide All"}));
    // The stored 2 is not Qt's number for the state: Qt::PartiallyChecked is 1 and Qt::Checked is
    // 2, whereas the table holds 1 for a tick and 2 for a hidden one. Any conversion between the
    // two has to map them and not cast.
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM [grading submissions] WHERE [value] = '2' "
                                "AND item = 'HQ.kata' AND grading = ?",
                                {m_event})
                  .toInt(),
              5);
    for (int i = 0; i < g.topRowCount(); ++i) {
        const Grid::CellView shown = g.cellView(g.topRow(i), 7);
        EXPECT_EQ(shown.check, Qt::PartiallyChecked);
        EXPECT_TRUE(shown.look.checkPicture.has_value()) << "the blank face, not the box";
    }
    // Ticked again, the box comes back.
    const int cara = rowOf(g, "HQ.cara");
    g.cell(cara, 7).setCheck(Qt::Checked);
    emit g.cellEdited(cara, 7);
    EXPECT_FALSE(g.cellView(cara, 7).look.checkPicture.has_value());
}

TEST_F(EntrantResultsTest, TheMemberMenuFollowsTheSelection)
{
    WindowFactory::registerKind(StudentKind, [] { return new ResultsMemberWindow; });
    frmEvent* w = window();
    GridView& view = *w->listView();
    Grid& g = view.grid();
    // Keeps the three items under test and strips the shortcut text, so the expected strings hold
    // just the wording and the "(off)" that marks a disabled item.
    const auto offered = [&](const QPoint& at) {
        QStringList wanted;
        for (const QString& item : ListMenus::rightClick(view, at)) {
            if (item.startsWith("New Student in this Family") || item.startsWith("Edit Student") ||
                item.startsWith("Cancel Promotion"))
                wanted << QString(item).remove(QStringLiteral("\tCtrl+F"));
        }
        return wanted;
    };
    // With nothing selected and the click below the rows, the menu still lists the three items,
    // but all are disabled.
    g.clearSelection();
    EXPECT_EQ(offered(ListMenus::belowRows(view)),
              QStringList({"New Student in this Family... (off)", "Edit Student... (off)",
                           "Cancel Promotion (off)"}));
    selectMembers(g, {"HQ.ann"});
    EXPECT_EQ(
        offered(GridPoints::viewportPoint(view, rowOf(g, "HQ.ann"), 3)),
        QStringList({"New Student in this Family...", "Edit Student...", "Cancel Promotion"}));
    // A family is taken from one member, so the first item goes off with two rows selected, while
    // editing and cancelling stay available.
    selectMembers(g, {"HQ.ann", "HQ.bob"});
    EXPECT_EQ(offered(GridPoints::viewportPoint(view, rowOf(g, "HQ.bob"), 3)),
              QStringList(
                  {"New Student in this Family... (off)", "Edit Student...", "Cancel Promotion"}));
}

TEST_F(EntrantResultsTest, WidthsAreKeptAndTheClickEndingAResizeDoesNotSort)
{
    frmEvent* w = window();
    GridView& view = *w->listView();
    Grid& g = view.grid();
    GridLevel& level = g.topLevel().columnsOwner();
    // The signal gives pixels and the stored width is 15 times that: 100 becomes 1500. Column 3 is
    // a fixed column, so its width goes to the window's defaults.
    emit view.columnResized(&level, 3, 100);
    EXPECT_EQ(w->defaults()->colwidth(3), 1500);

    // Column 7 belongs to a requirement, so its width goes to that requirement's row instead: 80
    // pixels times 15 is 1200, replacing the 900 from SetUp.
    emit view.columnResized(&level, 7, 80);
    EXPECT_EQ(
        db().scalarNative("SELECT width FROM [grading requirements] WHERE k = 'HQ.kata'").toInt(),
        1200);
    // Another computer's load of the event reads the same width.
    frmEvent* other = window();
    EXPECT_EQ(other->listView()->grid().topLevel().columnsOwner().column(7).width(), 1200);

    const auto firstName = [&] { return g.text(g.topRow(0), "firstname"); };
    const QString before = firstName();
    // This click follows a resize and is swallowed. The order alone would not prove it, since
    // ascending order also has Ann on top.
    emit view.headerClicked(&level, 4, GridHeaderClick::Plain);
    EXPECT_EQ(firstName(), before) << "the click that ends the resize";
    // Two more clicks sort by last name ascending and then descending, which brings Eve E to the
    // top. Had the swallowed click sorted too, these would have ended in ascending order with Ann
    // on top again.
    emit view.headerClicked(&level, 4, GridHeaderClick::Plain);
    emit view.headerClicked(&level, 4, GridHeaderClick::Plain);
    EXPECT_NE(firstName(), before) << "sorted by last name, descending";
}

TEST_F(EntrantResultsTest, ReportParametersAnswerFromTheEventArtAndEntrants)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    struct Case
    {
        const char* kind;
        QStringList chosen;
        QString answer;
    };
    // The answers are SQL conditions on the expression passed in. With no entrant chosen the
    // answer is "(FALSE)", as an empty IN list would not do. The kind is compared with its case:
    // "student" is not "Student" and puts no condition on the report, even with Ann selected.
    const Case cases[] = {
        {"Student", {"HQ.ann", "HQ.cara"}, "((m.k) in ('HQ.ann','HQ.cara'))"},
        {"Student", {}, "(FALSE)"},
        {"Selected_Year", {}, "((m.k) = 2006)"},
        {"Selected_Month", {}, "((m.k) = 6)"},
        {"Selected_Day", {}, "((m.k) = 5)"},
        {"Art", {}, "((m.k) = 'HQ.karate')"},
        {"Event", {}, "((m.k) = '" + m_event + "')"},
        {"student", {"HQ.ann"}, "(True)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        selectMembers(g, c.chosen);
        EXPECT_EQ(w->makesqlparam(QLatin1String(c.kind), "m.k"), c.answer);
    }

    // The year's answer as a report runs it.
    gradingEvent(QStringLiteral("Winter grading"), QDateTime({2007, 1, 20}, {10, 0}), 60);
    const auto events =
        db().openRecordset("SELECT Description FROM [grading calendar] WHERE " +
                           w->makesqlparam("Selected_Year", "Year([date and time])"));
    ASSERT_FALSE(events->eof());
    EXPECT_EQ(events->text("Description"), "Summer grading");
    events->moveNext();
    EXPECT_TRUE(events->eof());

    // The window is still open on the event, but its row is gone. The date can no longer be
    // answered, and the report then finds nothing instead of everything.
    db().execNative("DELETE FROM [grading calendar] WHERE k = ?", {m_event});
    EXPECT_EQ(w->makesqlparam("Selected_Day", "Day(x)"), "(FALSE)");
}

TEST_F(EntrantResultsTest, RestingOnAFlaggedMemberShowsWhatIsRequiredOfThatMember)
{
    // One missing item is recorded, for Bob alone. Its field name is what the balloon lists.
    db().execNative("INSERT INTO datareq (student, field, fieldk, src) VALUES ('HQ.bob', "
                    "'Email', 'HQ.20', 1)");
    frmEvent* w = window();
    GridView& view = *w->listView();
    const QPoint onNumber = GridPoints::viewportPoint(view, rowOf(view.grid(), "HQ.bob"), 1);
    // A move without any button pressed stands for the pointer resting on column 1, Bob's number.
    GridPoints::mouse(view, QEvent::MouseMove, onNumber, Qt::NoButton, Qt::NoButton);
    auto* tips = w->findChild<cToolTip*>();
    ASSERT_NE(tips, nullptr);
    BalloonTip* tip = tips->tooltip().window();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->title(), "Info Required for Bob B");
    EXPECT_EQ(tip->text(), "Email");
}

TEST_F(EntrantResultsTest, DoubleClickOpensTheMemberInTheWindowsArt)
{
    WindowFactory::registerKind(StudentKind, [] { return new ResultsMemberWindow; });
    // The list is static, so openings from an earlier test have to be dropped before this one
    // counts its own.
    ResultsMemberWindow::opened.clear();
    frmEvent* w = window();
    GridView& view = *w->listView();
    const QPoint onCara = GridPoints::viewportPoint(view, rowOf(view.grid(), "HQ.cara"), 3);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onCara);
    EXPECT_EQ(ResultsMemberWindow::opened, QStringList({"HQ.cara|HQ.karate"}));
}

// A result chosen, stepped or cancelled is told to the lists that show belts once it is stored,
// naming the members whose grade it changes.
TEST_F(EntrantResultsTest, StoredResultsAreToldToTheListsThatShowBelts)
{
    frmEvent* w = window();
    Grid& g = w->listView()->grid();
    // The list is not handed to the window; it is reached as a widget that implements
    // GradeListener. It reads results through result(), so what it hears is what the database held
    // at that moment.
    BeltListStandIn list([&](const QString& member) { return result(member.toLatin1()); });

    const int ann = rowOf(g, "HQ.ann");
    g.setValue(ann, "result", QStringLiteral("HQ.blue"));
    emit g.cellEdited(ann, 5);
    // Ann steps from the blue just chosen and Cara from the blue she held before the event, so
    // both reach black. One key gives one broadcast naming both.
    selectMembers(g, {"HQ.ann", "HQ.cara"});
    QTest::keyClick(w->listView(), Qt::Key_Plus);
    selectMembers(g, {"HQ.cara"});
    // Cancelling clears Cara's stored result, so the list hears "-" for her. Ann is not selected
    // and is not named.
    menus::cancelPromotion(g);
    EXPECT_EQ(list.heard,
              QStringList({"HQ.ann=HQ.blue", "HQ.ann=HQ.black HQ.cara=HQ.black", "HQ.cara=-"}));
}

#include "EntrantResultsTest.moc"
