// The grading event editor: a new event and its checklist stored with their keys, orders kept
// through removals and moves, Cancel storing nothing, the OK rule, requirements dragged in from
// another editor, a failed save that stores nothing, a day that does not exist refused, fee
// requirements, the schedule window showing what OK stored, and the question on closing.
#include "core/ui/ClosingRoad.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "grading/ui/dlgevent.h"
#include "lists/DragSource.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/pickers/ui/DurationEdit.h"
#include "platform/popupmenu/PopupMenu.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ui/frmSched.h"
#include "tests/grading/GradingSchool.h"
#include "tests/support/DragLeave.h"
#include "tests/support/KindStandIns.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <memory>

namespace {

// A window of the member list's kind, whose list a drag may come from.
class MemberListStandIn : public QWidget, public KindStandIn<MemberListWindow>
{
public:
    // Marks the widget with MemberListKind, so a list placed inside it belongs to a window of a
    // different kind from the event editor.
    MemberListStandIn() { WindowKinds::mark(this, MemberListKind); }
};

} // namespace

// Drives the editor through its opener and its named widgets, then reads the tables back with SQL,
// so each test compares what the user sees with what was stored. The helpers fall into three
// groups: those that write rows directly, those that read the tables, and those that stand in for
// the user's typing, clicking and dragging.
class EventEditorTest : public GradingSchool
{
protected:
    // The order matters. The fixture's members outlive TearDown, so the schedule window has to be
    // destroyed here by hand, while the school that the base class takes down is still there.
    void TearDown() override
    {
        // A test that stopped in the middle of a drag could leave its source set for the next
        // test.
        DragSource::clear();
        m_schedule.reset();
        GradingSchool::TearDown();
    }

    // The editor the opener shows for a key ("" for a new event).
    dlgevent* open(const QString& key)
    {
        // Closed editors go before the next command, as the event loop deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The opener hands nothing back, so the editor is looked up among the loaded windows. The
        // last one is taken as the one asked for, which matters when two editors are open at once,
        // as in the drag test.
        Routines::openeventdialog(key, nullptr);
        const QList<QWidget*> editors = WindowFactory::loadedOfKind(EventDialogKind);
        return editors.isEmpty() ? nullptr : qobject_cast<dlgevent*>(editors.last());
    }
    // Writes a checklist row straight into the table, bypassing the editor, and returns its key.
    // Left at their defaults, the arguments give a check box requirement with no width.
    QString requirement(const QString& eventKey, const QString& name, int order,
                        const QVariant& width = {}, const QString& kind = QStringLiteral("cbox"),
                        const QString& value = {})
    {
        db().execNative("INSERT INTO [grading requirements] (db, name, [type], [value], [order], "
                        "grading, width) VALUES ('HQ', ?, ?, ?, ?, ?, ?)",
                        {name, kind, value, order, eventKey, width});
        // The key contains the id, which exists only once the row has been inserted, so it needs a
        // second statement. With site HQ and id 7 it becomes HQ.7. The test for NULL leaves the
        // keys of earlier rows alone.
        db().execNative("UPDATE [grading requirements] SET k = db || '.' || id WHERE k IS NULL");
        return lastKey("[grading requirements]");
    }
    // Makes an event on 23 November 2024 at 10:00 lasting 90 minutes, with a requirement for each
    // name. The orders count from 0 in the order given, so {"Kata", "Forms"} stores Kata as 0 and
    // Forms as 1.
    QString eventWith(const QStringList& names)
    {
        const QString key =
            gradingEvent(QStringLiteral("Spring grading"), QDateTime({2024, 11, 23}, {10, 0}), 90);
        for (int i = 0; i < names.size(); ++i)
            requirement(key, names[i], i);
        return key;
    }

    // Turns each record into one string with its cells joined by bars, so whole results can be
    // compared as lists. NULL becomes the word Null to keep it apart from empty text: a row with
    // an empty value and no width reads "Kata|cbox||0|Null".
    QStringList rows(const QString& sql, const QVariantList& params = {})
    {
        QStringList lines;
        const auto rs = db().openNative(sql, params);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->value(i).isNull() ? QStringLiteral("Null") : rs->value(i).toString());
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
    // Rows that share an order come out by id, which keeps the result the same from run to run.
    QStringList stored(const QString& eventKey)
    {
        return rows("SELECT name, [type], [value], [order], width FROM [grading requirements] "
                    "WHERE grading = ? ORDER BY [order], id",
                    {eventKey});
    }
    // A snapshot to compare before and after an action that must store nothing. It selects all
    // columns, so even a changed time stamp or a row replaced under a new id shows up as a
    // difference.
    QStringList everything()
    {
        return rows("SELECT * FROM [grading calendar] ORDER BY id") +
               rows("SELECT * FROM [grading requirements] ORDER BY id");
    }

    // A missing child is reported under its name. The check is an EXPECT because ASSERT can only
    // be used in functions that return nothing.
    template <class T> static T* child(QWidget* w, const char* name)
    {
        auto* found = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QPushButton* button(QWidget* w, const char* name) { return child<QPushButton>(w, name); }
    // Sets the three things the OK rule looks at. The venue is written as free text into the combo
    // box, so it need not be one of its items.
    static void fill(dlgevent* w, const QString& title, const QString& venue, int minutes = 60)
    {
        child<QLineEdit>(w, "txttitle")->setText(title);
        child<QComboBox>(w, "cmbloc")->setEditText(venue);
        child<DurationEdit>(w, "dur")->minutesBox()->setValue(minutes);
    }
    static Grid& list(dlgevent* w) { return w->requirementList()->grid(); }
    // The checklist as it shows: name|type|value|order, with "+k" for a stored row and the width.
    static QStringList listed(dlgevent* w)
    {
        const Grid& grid = list(w);
        QStringList lines;
        for (int row = 0; row < grid.rowCount(); ++row) {
            QString line = QStringList{grid.text(row, "name"), grid.text(row, "type"),
                                       grid.text(row, "value"), grid.text(row, "order")}
                               .join(QLatin1Char('|'));
            // Only a row read from the table has a key. A row added with "+" or dropped in has
            // none until OK stores it, so the mark tells old rows from new ones.
            if (grid.hasValue(row, "k") && !grid.text(row, "k").isEmpty())
                line += QStringLiteral(" +k");
            if (grid.hasValue(row, "width"))
                line += QStringLiteral(" w") + grid.text(row, "width");
            lines << line;
        }
        return lines;
    }
    // Selects rows as a click and Ctrl-clicks do; the last one is current.
    static void select(dlgevent* w, const QList<int>& selected)
    {
        // Starts from nothing selected, so an empty list of rows means no selection at all.
        Grid& grid = list(w);
        grid.clearSelection();
        for (int row : selected) {
            grid.setRowSelected(row, true);
            grid.setCurrentRow(row);
        }
        // Sent once, after the last row is set, so the editor reacts to the finished selection and
        // not to a half-made one.
        emit w->requirementList()->userSelectionChanged();
    }
    // What the in-place editor writes into a cell.
    static void edit(dlgevent* w, int row, int column, const QVariant& value, bool isCheck = false)
    {
        Grid& grid = list(w);
        // The grid wants the row's node and not its index. The columns used by the tests are 1 for
        // the name, 2 for the type and 3 for the value. With isCheck the value is a check state:
        // Qt::Checked in column 3 is then listed and stored as "1".
        grid.editorWrote(grid.nodeAt(row), column, value, isCheck);
    }
    static void click(QWidget* w, const char* name) { button(w, name)->click(); }

    // A drag of the program from `source` taken over `target`'s list: the effect the list takes.
    static Qt::DropAction dragOver(QWidget* source, GridView* target)
    {
        // The data carries nothing but the plain word "rows", so the list can learn where the drag
        // comes from only through DragSource.
        DragSource::set(source);
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        const QPoint at = target->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &enter);
        Qt::DropAction effect = Qt::IgnoreAction;
        // Qt sends move events only to a widget that accepted the enter event, so a refused enter
        // already settles the answer as IgnoreAction.
        if (enter.isAccepted()) {
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            QApplication::sendEvent(target->viewport(), &move);
            effect = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        }
        // Ends the drag for the viewport while the source is still set, so that no half-finished
        // drag is left for the next call.
        leaveDrag(target->viewport());
        DragSource::clear();
        return effect;
    }
    // Lets go of a drag from `source` over the list, whatever the list said while it passed.
    static void dropOn(QWidget* source, GridView* target)
    {
        QMimeData data;
        data.setText(QStringLiteral("rows"));
        DragSource::set(source);
        // Emits the signal directly, skipping the enter and move events. The code that handles the
        // drop therefore has to refuse a wrong source by itself and cannot lean on the refusal
        // given while the drag passed over.
        emit target->dropped(&data, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier, 0, 0);
        DragSource::clear();
    }

    // Filled only by the schedule test. In the others it stays null, and resetting it in TearDown
    // does nothing.
    std::unique_ptr<frmSched> m_schedule;
};

TEST_F(EventEditorTest, ANewEventIsStoredWithItsKeyAndItsChecklistInOrder)
{
    dlgevent* w = open({});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "New Event");
    // The expected day is the same one that the stamp 45611.6041667 in the moves test stands for,
    // so the tests count on the program's clock standing at 15 November 2024.
    EXPECT_EQ(child<DateBox>(w, "mdate")->date(), QDate(2024, 11, 15));
    EXPECT_EQ(child<TimeBox>(w, "dtime")->time(), QTime(12, 0));
    EXPECT_EQ(child<DurationEdit>(w, "dur")->TotalSeconds(), 3600);
    EXPECT_FALSE(button(w, "OKButton")->isEnabled());

    fill(w, "Spring grading", "Main hall", 90);
    child<DateBox>(w, "mdate")->setDate({2024, 11, 23});
    child<TimeBox>(w, "dtime")->setTime({9, 30, 15});
    for (int i = 0; i < 3; ++i)
        click(w, "cmdplus");
    edit(w, 0, 1, "Kata");
    edit(w, 1, 1, "Sparring");
    edit(w, 2, 1, "Breaking");
    edit(w, 1, 3, Qt::Checked, true);
    EXPECT_EQ(listed(w), QStringList({"Kata|cbox||0", "Sparring|cbox|1|1", "Breaking|cbox||2"}));
    click(w, "OKButton");

    // The comparison of k with the site code and id is done in SQL and comes back as 1 when they
    // match. The type is checked as well, because a key such as 1.5 could otherwise end up as a
    // number.
    const QStringList events = rows("SELECT k = db || '.' || id, typeof(k), db, Description, "
                                    "Venue, [date and time], duration FROM [grading calendar]");
    // Dates are stored as days since 30 December 1899, with the time as a fraction of a day. 23
    // November 2024 is 45619, and 9:30:15 is 34215 of 86400 seconds, about 0.396.
    const double serial = 45619.0 + (9 * 3600 + 30 * 60 + 15) / 86400.0;
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0],
              "1|text|HQ|Spring grading|Main hall|" + QString::number(serial, 'g', 17) + "|90");
    const QString key = db().scalarNative("SELECT k FROM [grading calendar]").toString();
    // The rows are found by the event's key in their grading column, so this also shows that the
    // checklist was given the key of an event created in the same save.
    EXPECT_EQ(stored(key), QStringList({"Kata|cbox||0|Null", "Sparring|cbox|1|1|Null",
                                        "Breaking|cbox||2|Null"}));
    // Each requirement its own text key, made by joining the site code and the id.
    EXPECT_EQ(rows("SELECT count(*) FROM [grading requirements] WHERE typeof(k) = 'text' "
                   "AND k = db || '.' || id AND updated IS NULL"),
              QStringList({"3"}));
    // A closed editor is deleted later by the event loop, so the pending deletions are carried out
    // before counting the editors left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WindowFactory::loadedOfKind(EventDialogKind).isEmpty());
}

TEST_F(EventEditorTest, OrdersKeepTheirGapsAndMovesSwapThem)
{
    // Removing the first two of five leaves their orders alone; a new one follows the last.
    const QString five = eventWith({"A", "B", "C", "D", "E"});
    dlgevent* w = open(five);
    select(w, {0, 1});
    click(w, "cmdminus");
    click(w, "cmdplus");
    // The new row gets 5, one more than the highest order left. Counting the three remaining rows
    // would have given 3, which D already holds.
    EXPECT_EQ(listed(w), QStringList({"C|cbox||2 +k", "D|cbox||3 +k", "E|cbox||4 +k",
                                      "New Requirement|cbox||5"}));
    click(w, "OKButton");
    EXPECT_EQ(stored(five), QStringList({"C|cbox||2|Null", "D|cbox||3|Null", "E|cbox||4|Null",
                                         "New Requirement|cbox||5|Null"}));

    // The middle of three moved up trades orders with the first; only those two are written.
    const QString three = eventWith({"Kata", "Forms", "Sparring"});
    w = open(three);
    select(w, {1});
    click(w, "cmdup");
    // The orders stay 0, 1, 2 by position while the rows change places, and all three keep their
    // keys: a move changes existing rows and adds none.
    EXPECT_EQ(listed(w),
              QStringList({"Forms|cbox||0 +k", "Kata|cbox||1 +k", "Sparring|cbox||2 +k"}));
    click(w, "OKButton");
    EXPECT_EQ(stored(three),
              QStringList({"Forms|cbox||0|Null", "Kata|cbox||1|Null", "Sparring|cbox||2|Null"}));
    // The stamp is 15 November 2024 at 14:30, since 0.6041667 of a day is 14.5 hours. The
    // tolerance of 0.0001 days is under nine seconds. Sparring did not move, so it must not carry
    // the stamp, which leaves two.
    EXPECT_EQ(rows("SELECT count(*) FROM [grading requirements] WHERE grading = ? AND "
                   "abs(updated - 45611.6041667) < 0.0001",
                   {three}),
              QStringList({"2"}));
}

TEST_F(EventEditorTest, TheListButtonsFollowTheSelection)
{
    const QString key = eventWith({"Kata", "Forms", "Sparring"});
    dlgevent* w = open(key);
    // Moving needs exactly one selected row with a neighbour on that side: the first of three
    // cannot go up and the last cannot go down. Removing needs at least one row, so with rows 0
    // and 2 selected only "-" is offered.
    const struct
    {
        QList<int> selected;
        bool up, down, minus;
    } cases[] = {
        {{}, false, false, false}, {{0}, false, true, true},     {{1}, true, true, true},
        {{2}, true, false, true},  {{0, 2}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("selected %1").arg(c.selected.size()).toStdString());
        select(w, c.selected);
        EXPECT_EQ(button(w, "cmdup")->isEnabled(), c.up);
        EXPECT_EQ(button(w, "cmddown")->isEnabled(), c.down);
        EXPECT_EQ(button(w, "cmdminus")->isEnabled(), c.minus);
    }
    // An empty list: only "+" does anything.
    dlgevent* blank = open({});
    EXPECT_FALSE(button(blank, "cmdminus")->isEnabled());
    EXPECT_FALSE(button(blank, "cmdup")->isEnabled());
    EXPECT_FALSE(button(blank, "cmddown")->isEnabled());
}

TEST_F(EventEditorTest, CancelStoresNothingAndOkDeletesTheRemovedRows)
{
    const QString key = eventWith({"Kata", "Forms", "Sparring"});
    const QStringList before = everything();
    dlgevent* w = open(key);
    EXPECT_EQ(child<QLineEdit>(w, "txttitle")->text(), "Spring grading");
    EXPECT_EQ(child<QComboBox>(w, "cmbloc")->currentText(), "Main hall");
    EXPECT_EQ(child<DurationEdit>(w, "dur")->TotalSeconds(), 90 * 60);
    child<QLineEdit>(w, "txttitle")->setText("Autumn grading");
    select(w, {0, 2});
    click(w, "cmdminus");
    // The answer has to be waiting before the click, because the question about the changes is
    // asked while the click is still being handled.
    dialogs().answer(Dialogs::No);
    click(w, "CancelButton");
    EXPECT_EQ(everything(), before);

    w = open(key);
    // Opened afresh, the editor shows all three rows again, so the removal lived only in the
    // cancelled editor.
    EXPECT_EQ(listed(w).size(), 3);
    select(w, {0, 2});
    click(w, "cmdminus");
    click(w, "OKButton");
    // Forms keeps order 1 although it is now the only row, since removal does not renumber.
    EXPECT_EQ(stored(key), QStringList({"Forms|cbox||1|Null"}));
    // Counts the whole table and not just this event's rows, so removed rows must really be gone
    // and not merely detached from the event.
    EXPECT_EQ(rows("SELECT count(*) FROM [grading requirements]"), QStringList({"1"}));
}

// Escape (the Cancel key) or Cancel after typing asks before the editor goes: No drops what was
// typed, Cancel keeps the editor as it was, Yes stores it as OK does. Without typing nothing is
// asked.
TEST_F(EventEditorTest, ClosingAfterTypingAsksToSave)
{
    // The last field is the title the table must hold after the answer. Only Yes lets the typed
    // title through, and only Cancel leaves the editor open.
    const struct
    {
        const char* how;
        Dialogs::Button answer;
        bool closes;
        const char* stored;
    } cases[] = {
        {"escape", Dialogs::No, true, "Spring grading"},
        {"escape", Dialogs::Cancel, false, "Spring grading"},
        {"escape", Dialogs::Yes, true, "Autumn grading"},
        {"cancel", Dialogs::No, true, "Spring grading"},
        {"cancel", Dialogs::Cancel, false, "Spring grading"},
    };
    const QString key = eventWith({"Kata"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(int(c.answer)));
        // The case answered with Yes stores "Autumn grading". Without putting the title back,
        // typing the same words in the next case would change nothing, and no question would be
        // due.
        db().execNative("UPDATE [grading calendar] SET Description = 'Spring grading'");
        dialogs().clear();
        dlgevent* w = open(key);
        w->show();
        w->activateWindow();
        // The Escape key is sent to the window and reaches its widgets only while that window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        child<QLineEdit>(w, "txttitle")->setText("Autumn grading");
        dialogs().answer(c.answer);
        if (std::string(c.how) == "escape") {
            // The key presses Cancel as a click that ends a moment later.
            QSignalSpy pressed(button(w, "CancelButton"), &QPushButton::clicked);
            QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
            ASSERT_TRUE(pressed.wait());
        } else {
            click(w, "CancelButton");
        }
        // The question names the event by the title as typed, not by the one stored.
        EXPECT_TRUE(dialogs().wasAsked("Save changes to 'Autumn grading'?"));
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(rows("SELECT Description FROM [grading calendar]"),
                  QStringList({QString::fromLatin1(c.stored)}));
        if (!c.closes) {
            EXPECT_EQ(child<QLineEdit>(w, "txttitle")->text(), "Autumn grading");
            // The editor that was kept open must go before the next case. Opening the same key
            // again would otherwise bring this one forward, with its edits, instead of loading the
            // event anew.
            dialogs().answer(Dialogs::No);
            w->close();
        }
    }

    dialogs().clear();
    dlgevent* untouched = open(key);
    untouched->show();
    click(untouched, "CancelButton");
    EXPECT_FALSE(untouched->isVisible());
    EXPECT_TRUE(dialogs().messages().isEmpty());

    // Yes on an event OK would refuse says what is missing and keeps the editor.
    dialogs().clear();
    dlgevent* fresh = open({});
    fresh->show();
    // Only the title is missing, so the refusal can be about nothing else.
    fill(fresh, "", "Main hall");
    dialogs().answer(Dialogs::Yes);
    fresh->close();
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_TRUE(dialogs().wasAsked("Type the Event Title."));
    // The one event is the one made at the start of the test; the refused one has added nothing.
    EXPECT_EQ(rows("SELECT count(*) FROM [grading calendar]"), QStringList({"1"}));
    dialogs().answer(Dialogs::No);
    fresh->close();
    EXPECT_FALSE(fresh->isVisible());

    // Leaving the program asks too, before anything closes.
    dialogs().clear();
    dlgevent* leaving = open(key);
    child<QLineEdit>(leaving, "txttitle")->setText("Autumn grading");
    dialogs().answer(Dialogs::Cancel);
    // Cancel at the question vetoes leaving the program. The editor is still open afterwards, so
    // the test closes it with No below.
    EXPECT_FALSE(Routines::formsMayClose());
    EXPECT_TRUE(dialogs().wasAsked("Save changes to 'Autumn grading'?"));
    dialogs().answer(Dialogs::No);
    leaving->close();
}

TEST_F(EventEditorTest, OkNeedsATitleAVenueAndALength)
{
    // A title or venue of spaces alone counts as missing, and so does a length of zero. The last
    // case is allowed with an empty checklist, so requirements are no part of the rule.
    const struct
    {
        const char* title;
        const char* venue;
        int minutes;
        bool ok;
    } cases[] = {
        {"", "Main hall", 60, false},
        {"   ", "Main hall", 60, false},
        {"Spring grading", "", 60, false},
        {"Spring grading", "  ", 60, false},
        {"Spring grading", "Main hall", 0, false},
        {"Spring grading", "Main hall", 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + "/" + c.venue + "/" + std::to_string(c.minutes));
        dlgevent* w = open({});
        fill(w, QString::fromLatin1(c.title), QString::fromLatin1(c.venue), c.minutes);
        EXPECT_EQ(button(w, "OKButton")->isEnabled(), c.ok);
        // What was filled in counts as an edit, so closing raises the question, and No lets the
        // editor go without storing anything.
        dialogs().answer(Dialogs::No);
        w->close();
    }

    // Text is stored exactly as typed, apostrophes and leading spaces included.
    dlgevent* w = open({});
    // Spaces are ignored only when deciding whether a title is there, not when storing it. An
    // apostrophe would end an SQL string if the text were pasted into the statement, so each of
    // the three texts has one.
    fill(w, "  Teacher's grading", "O'Brien hall");
    click(w, "cmdplus");
    edit(w, 0, 1, "Teacher's kata");
    EXPECT_EQ(w->windowTitle(), "*11/15/2024:  Teacher's grading"); // the program's short date
    click(w, "OKButton");
    EXPECT_EQ(rows("SELECT Description, Venue FROM [grading calendar]"),
              QStringList({"  Teacher's grading|O'Brien hall"}));
    EXPECT_EQ(rows("SELECT name FROM [grading requirements]"), QStringList({"Teacher's kata"}));
}

TEST_F(EventEditorTest, RequirementsDraggedFromAnotherEditorAreCopiedAsNewRows)
{
    const QString lastTerm =
        gradingEvent(QStringLiteral("Last term"), QDateTime({2024, 6, 1}, {10, 0}), 60);
    requirement(lastTerm, "Kata", 0, 900, "cbox", "1");
    requirement(lastTerm, "Sparring", 1, QVariant(), "cbox", "0");
    requirement(lastTerm, "Forms", 2, 700);
    const QString next =
        gradingEvent(QStringLiteral("Next"), QDateTime({2024, 11, 23}, {10, 0}), 60);
    requirement(next, "Warm-up", 0);
    // The gap between 0 and 3 is deliberate: dropped rows must follow the highest order and not
    // fill the gap or go by the number of rows.
    requirement(next, "Etiquette", 3);

    dlgevent* from = open(lastTerm);
    dlgevent* onto = open(next);
    ASSERT_NE(from, onto);
    select(from, {0, 1});
    EXPECT_FALSE(button(onto, "OKButton")->isEnabled());

    EXPECT_NE(dragOver(from->requirementList(), onto->requirementList()), Qt::IgnoreAction);
    dropOn(from->requirementList(), onto->requirementList());
    // The copies take orders 4 and 5 in place of their own 0 and 1. Name, type and width come
    // along, but the value does not: Kata held "1" and arrives with none. They have no key yet,
    // since OK will store them as new rows.
    EXPECT_EQ(listed(onto), QStringList({"Warm-up|cbox||0 +k", "Etiquette|cbox||3 +k",
                                         "Kata|cbox||4 w900", "Sparring|cbox||5"}));
    EXPECT_TRUE(button(onto, "OKButton")->isEnabled());
    click(onto, "OKButton");
    EXPECT_EQ(stored(next), QStringList({"Warm-up|cbox||0|Null", "Etiquette|cbox||3|Null",
                                         "Kata|cbox||4|900", "Sparring|cbox||5|Null"}));
    // The drag copies and does not move, so the source event still has all its rows.
    EXPECT_EQ(stored(lastTerm).size(), 3);

    // A list's own rows, and rows of a list on another kind of window, are refused.
    dlgevent* again = open(next);
    select(again, {0});
    EXPECT_EQ(dragOver(again->requirementList(), again->requirementList()), Qt::IgnoreAction);
    dropOn(again->requirementList(), again->requirementList());
    MemberListStandIn members;
    // The window owns the list and deletes it when it goes out of scope at the end of the test.
    auto* memberList = new GridView(&members);
    memberList->grid().addRow(QStringLiteral("Anna"));
    // The row is made to look like a requirement, so the refusal has to rest on the kind of window
    // it comes from and not on what the row holds.
    memberList->grid().setValue(0, "is", "Requirement");
    memberList->grid().setValue(0, "name", "Anna");
    memberList->grid().setRowSelected(0, true);
    members.show();
    EXPECT_EQ(dragOver(memberList, again->requirementList()), Qt::IgnoreAction);
    dropOn(memberList, again->requirementList());
    // The four are the rows stored above. OK staying disabled shows that a refused drop does not
    // count as an edit either.
    EXPECT_EQ(listed(again).size(), 4);
    EXPECT_FALSE(button(again, "OKButton")->isEnabled());
}

TEST_F(EventEditorTest, AFailedSaveStoresNothingAndKeepsTheEditorOpen)
{
    // Each statement of the save failing in turn: nothing stored, the editor open with its
    // edits, and the next OK stores everything once.
    const QString key = eventWith({"Kata", "Forms"});
    const QStringList before = everything();
    dlgevent* w = open(key);
    // The title change, the removal and the added row give the save an update, a delete and an
    // insert to carry out, so a failure can strike between different kinds of work.
    child<QLineEdit>(w, "txttitle")->setText("Autumn grading");
    select(w, {0});
    click(w, "cmdminus");
    click(w, "cmdplus");
    int failures = 0;
    // Each round lets the failure strike one statement later. Once n is past the last statement
    // the save succeeds, the editor closes and the loop ends. The limit of 30 stops a save that
    // never succeeds from looping forever.
    for (int n = 1; w->isVisible() && n < 30; ++n) {
        SCOPED_TRACE(n);
        dialogs().clear();
        db().failStatement(n);
        click(w, "OKButton");
        // Has to come before everything() reads the tables, because those reads run on the same
        // connection.
        db().clearFailure();
        if (!w->isVisible())
            break;
        ++failures;
        EXPECT_EQ(everything(), before);
        EXPECT_TRUE(dialogs().wasAsked("could not be saved"));
        EXPECT_TRUE(button(w, "OKButton")->isEnabled());
    }
    // Guards against a loop that proves nothing: if the first save had simply succeeded, none of
    // the checks inside would have run.
    EXPECT_GE(failures, 5);
    EXPECT_EQ(rows("SELECT Description FROM [grading calendar]"), QStringList({"Autumn grading"}));
    // There is one new row despite all the failed attempts before it. Its order is 2, following
    // Forms at 1.
    EXPECT_EQ(stored(key), QStringList({"Forms|cbox||1|Null", "New Requirement|cbox||2|Null"}));

    // A new event whose third statement fails; then OK twice stores it once.
    dlgevent* fresh = open({});
    fill(fresh, "Winter grading", "Main hall");
    click(fresh, "cmdplus");
    const QStringList beforeNew = everything();
    db().failStatement(3);
    click(fresh, "OKButton");
    db().clearFailure();
    EXPECT_EQ(everything(), beforeNew);
    EXPECT_TRUE(fresh->isVisible());
    click(fresh, "OKButton");
    // The editor closed on the first click but is deleted only when the event loop gets to it, so
    // the button can still be clicked and must not store the event again.
    click(fresh, "OKButton");
    // min() over the comparison is 1 only if every row found has a proper key.
    EXPECT_EQ(rows("SELECT count(*), min(k = db || '.' || id) FROM [grading calendar] WHERE "
                   "Description = 'Winter grading'"),
              QStringList({"1|1"}));
    EXPECT_EQ(rows("SELECT count(*) FROM [grading requirements] r JOIN [grading calendar] c ON "
                   "r.grading = c.k WHERE c.Description = 'Winter grading'"),
              QStringList({"1"}));
}

// Cancelled or deleted outright from another computer while the editor was open: OK stores
// nothing, names the event, shows what is stored and is offered no more.
TEST_F(EventEditorTest, AnEventCancelledOrDeletedElsewhereIsToldByNameAndSavesNoMore)
{
    // A cancelled event is still in the table, so the editor goes back to showing its stored
    // title. A deleted one has nothing left to read, so the typed title stays.
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* title; // shown once refused
        const char* how;   // as the refusal tells it
    } cases[] = {
        {"cancelled", "UPDATE [grading calendar] SET cancelled = 46000 WHERE k = ?",
         "Spring grading", "cancelled"},
        {"deleted outright", "DELETE FROM [grading calendar] WHERE k = ?", "Autumn grading",
         "deleted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = eventWith({"Kata"});
        dlgevent* w = open(key);
        child<QLineEdit>(w, "txttitle")->setText("Autumn grading");
        {
            // A second connection to the same database plays the other computer. It is gone at the
            // end of the block, before the test reads the tables.
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QString::fromLatin1(c.elsewhere), {key});
        }
        // Taken after the outside change, so the comparison covers only what OK does.
        const QStringList before = everything();
        dialogs().clear();
        click(w, "OKButton");
        EXPECT_EQ(everything(), before);
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().front().title, "Changed Elsewhere");
        // The message names the event by the title and day it was loaded with, not by the title
        // typed since.
        EXPECT_EQ(dialogs().messages().front().text,
                  QStringLiteral("The grading event \"Spring grading on 11/23/2024\" was %1 "
                                 "elsewhere since it was shown here, so nothing was saved.")
                      .arg(QLatin1String(c.how)));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(child<QLineEdit>(w, "txttitle")->text(), QString::fromLatin1(c.title));
        EXPECT_FALSE(button(w, "OKButton")->isEnabled());
        child<QLineEdit>(w, "txttitle")->setText("Winter grading");
        EXPECT_FALSE(button(w, "OKButton")->isEnabled()) << "typing on offers no save";
        w->close();
        EXPECT_EQ(dialogs().messages().size(), 1) << "closing asks nothing of a gone event";
        QCoreApplication::processEvents();
    }
}

TEST_F(EventEditorTest, ADayThatDoesNotExistIsRefusedAtOkAndNeverTurnedIntoAnother)
{
    const QString key = eventWith({QStringLiteral("Kata")});
    const QStringList before = rows("SELECT [date and time] FROM [grading calendar]");
    dlgevent* w = open(key);
    ASSERT_NE(w, nullptr);
    auto* date = child<DateBox>(w, "mdate");
    date->lineEdit()->selectAll();
    // Only the digits are typed; the box sets the slashes itself. Rolled over, the 31st of
    // February 2027 would become 3 March, which is the silent change this test rules out.
    QTest::keyClicks(date->lineEdit(), QStringLiteral("02312027"));
    EXPECT_EQ(date->text(), QStringLiteral("02/31/2027"));
    ASSERT_TRUE(button(w, "OKButton")->isEnabled()) << "a typed day is an edit to refuse at OK";
    click(w, "OKButton");
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Not a date"));
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("The Date \"02/31/2027\" is not a date. Type a day of the calendar "
                             "or pick one from the calendar."));
    EXPECT_EQ(rows("SELECT [date and time] FROM [grading calendar]"), before);
    EXPECT_EQ(date->text(), QStringLiteral("02/31/2027")) << "the text stays as typed";
    ASSERT_FALSE(WindowFactory::loadedOfKind(EventDialogKind).isEmpty());

    // Put right, the day is stored as typed.
    date->lineEdit()->selectAll();
    QTest::keyClicks(date->lineEdit(), QStringLiteral("02162027"));
    click(w, "OKButton");
    EXPECT_EQ(dialogs().messages().size(), 1);
    // The cast cuts off the time of day and leaves the whole days, here 46434 for 16 February
    // 2027.
    EXPECT_EQ(rows("SELECT CAST([date and time] AS INTEGER) FROM [grading calendar]"),
              QStringList({QString::number(QDate(1899, 12, 30).daysTo(QDate(2027, 2, 16)))}));
}

TEST_F(EventEditorTest, AFeeRequirementChoosesAFeeGroupUntilItBecomesACheckBox)
{
    // Two groups fit and two must stay out of the list: HQ.p has another type and HQ.old is marked
    // deleted. HQ.g2 is inserted before HQ.g1, so the expected list cannot come from the order of
    // insertion.
    db().execNative("INSERT INTO [fee groups] (db, k, Description, type, deleted) VALUES "
                    "('HQ', 'HQ.g2', 'Grading fee', 2, NULL), ('HQ', 'HQ.g1', 'Black belt fee', "
                    "2, NULL), ('HQ', 'HQ.p', 'Monthly', 1, NULL), ('HQ', 'HQ.old', 'Old fee', "
                    "2, 45000)");
    const QString key =
        gradingEvent(QStringLiteral("Black belt"), QDateTime({2024, 12, 7}, {9, 0}), 180);
    requirement(key, "Fee", 0, QVariant(), "fee", "HQ.g2");
    dlgevent* w = open(key);
    Grid& grid = list(w);
    const GridLook look = grid.cellView(0, 3).look;
    // These two checks stop the test on failure, because the list is read through its pointer just
    // below.
    ASSERT_EQ(look.editKind, GridEditSettings::DropDown);
    ASSERT_NE(look.list, nullptr);
    QStringList items;
    for (int i = 0; i < look.list->count(); ++i)
        items << look.list->item(i).key + "=" + look.list->item(i).text;
    EXPECT_EQ(items, QStringList({"HQ.g1=Black belt fee", "HQ.g2=Grading fee"}));
    // The cell holds the group's key, HQ.g2, and shows its description.
    EXPECT_EQ(grid.cell(0, 3).displayText(), "Grading fee");

    edit(w, 0, 2, "cbox");
    // The look is asked for again because the one taken above describes the cell before the type
    // changed. Only the way of editing changes: the old key stays in the value and is stored with
    // the row.
    EXPECT_EQ(grid.cellView(0, 3).look.editKind, GridEditSettings::CheckBox);
    EXPECT_EQ(grid.text(0, "value"), "HQ.g2");
    EXPECT_TRUE(button(w, "OKButton")->isEnabled());
    click(w, "OKButton");
    EXPECT_EQ(stored(key), QStringList({"Fee|cbox|HQ.g2|0|Null"}));
}

TEST_F(EventEditorTest, TheScheduleShowsAnEventAsSoonAsOkStoresIt)
{
    m_schedule = std::make_unique<frmSched>();
    m_schedule->resize(1000, 700);
    m_schedule->show();
    m_schedule->add_display("HQ.north", "Northside", "dojang");
    PopupMenu& pop = m_schedule->pop();
    pop.choose(pop.indexOfKey(QStringLiteral("addevent")));
    const QList<QWidget*> editors = WindowFactory::loadedOfKind(EventDialogKind);
    ASSERT_EQ(editors.size(), 1);
    auto* w = qobject_cast<dlgevent*>(editors.first());
    fill(w, "Saturday grading", "Main hall", 120);
    // The Saturday after the tests' Friday, 15 November, so it falls in the same week.
    child<DateBox>(w, "mdate")->setDate({2024, 11, 16});
    child<TimeBox>(w, "dtime")->setTime({10, 0});
    click(w, "OKButton");

    const WeekTimetable& t = *m_schedule->ctMD();
    QStringList shown;
    // Items are numbered from 1. Times are minutes since midnight, so 10:00 for 120 minutes reads
    // 600-720. The test does not refresh the schedule after OK, so the entry has to get there
    // through the save itself.
    for (int n = 1; n <= t.itemCount(); ++n)
        shown << QStringLiteral("%1 %2-%3 %4")
                     .arg(t.item(n).date.toString(Qt::ISODate))
                     .arg(t.item(n).startMinute)
                     .arg(t.item(n).endMinute)
                     .arg(t.item(n).text);
    EXPECT_TRUE(shown.contains("2024-11-16 600-720 Saturday grading"))
        << shown.join(", ").toStdString();

    // The same stored event asked for again brings its open editor forward.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString key = db().scalarNative("SELECT k FROM [grading calendar]").toString();
    dlgevent* first = open(key);
    dlgevent* second = open(key);
    EXPECT_EQ(first, second);
    EXPECT_EQ(WindowFactory::loadedOfKind(EventDialogKind).size(), 1);
}
