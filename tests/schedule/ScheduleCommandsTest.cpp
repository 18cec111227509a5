// The schedule window's commands: what its menus offer for the chosen item, new and edited items
// with their editors, removing and ending class times, printing, the right click's day, dragged
// lessons, the display list and the report parameters.
#include "core/DataLinks.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/mLocale.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ui/frmSched.h"
#include "tests/schedule/ScheduleSchool.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/ParamAnswerRows.h"

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The class-time editor as the window fills it: what it was given, in one line.
class ClassEditorStandIn : public QWidget, public KindStandIn<ClassTimeEditor>
{
    Q_OBJECT
    Q_INTERFACES(ClassTimeFields ClassTimeEditor ScheduleItemEditor ReusableWindow)

public:
    ClassEditorStandIn() { WindowKinds::mark(this, ClassNameKind); }
    // Two editors with the same key count as the same window, so editing a class time again finds
    // this one. A new class leaves the key empty.
    QString reuseKey() const override { return k; }
    bool itsnew() const override { return isNew; }
    void setItsNew(bool value) override { isNew = value; }
    void setClassTimeKey(const QString& key) override { k = key; }
    QWidget* srcform() const override { return owned; }
    void setSrcForm(QWidget* owner) override { owned = owner; }
    void setLocationKey(const QString& key) override { location = key; }
    void setWeekdayKey(const QString& key) override { weekday = key; }
    void setObservesHolidays(bool value) override { holidays = value; }
    void setStartTime(const QTime& time) override { start = time; }
    void setDurationSeconds(qint32 seconds) override { duration = seconds; }
    void setFirstDate(const QDate& day) override { first = day; }
    QTime cstart() const override { return start; }
    qint32 cdur() const override { return duration; }

    // first date|weekday|start|seconds
    QString slot() const
    {
        // A 45-minute lesson on Tuesday 12 November at 17:30 reads "2024-11-12|2|17:30|2700". The
        // weekday key counts from 0 for Sunday, one less than the timetable's column number.
        return QStringLiteral("%1|%2|%3|%4")
            .arg(first.toString(Qt::ISODate), weekday, start.toString(QStringLiteral("hh:mm")))
            .arg(duration);
    }

    QString k, location, weekday;
    bool isNew = false, holidays = false;
    QTime start;
    qint32 duration = 0;
    QDate first;
    QWidget* owned = nullptr;
};

// Records nothing: the tests need a holiday editor to be registered so that the commands for
// holidays are enabled, and do not look at what it is given.
class HolidayEditorStandIn : public QWidget, public KindStandIn<HolidayEditor>
{
    Q_OBJECT
    Q_INTERFACES(HolidayEditor ScheduleItemEditor ReusableWindow)

public:
    HolidayEditorStandIn() { WindowKinds::mark(this, HolidayKind); }
};

// Keeps the event's key, by which an open dialog can be found again, and drops the other
// arguments.
class EventDialogStandIn : public QWidget, public EventDialog
{
    Q_OBJECT
    Q_INTERFACES(EventDialog ReusableWindow)

public:
    EventDialogStandIn() { WindowKinds::mark(this, EventDialogKind); }
    QString reuseKey() const override { return k; }
    void set_event(const QString& key, QWidget*, const QDateTime&, int) override { k = key; }
    QString k;
};

// Notes what it is asked in static lists, so a test can read them without holding the window. They
// outlast the test as well, which is why SetUp empties them.
class LocationEditorStandIn : public QWidget, public DojangWindow
{
    Q_OBJECT
    Q_INTERFACES(DojangWindow)

public:
    LocationEditorStandIn() { WindowKinds::mark(this, DojangKind); }
    void set_dojang(const QString& key, QWidget* caller, QComboBox*) override
    {
        asked << key;
        callers << caller;
    }
    void settab(const QString& tab) override { tabs << tab; }
    static inline QStringList tabs;
    static inline QStringList asked;
    static inline QList<QWidget*> callers;
};

} // namespace

class ScheduleCommandsTest : public ScheduleSchool
{
protected:
    void SetUp() override
    {
        ScheduleSchool::SetUp();
        DataLinks::reloadlists();
        mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // These lists are static and would otherwise still hold the requests of an earlier test.
        LocationEditorStandIn::asked.clear();
        LocationEditorStandIn::callers.clear();
        LocationEditorStandIn::tabs.clear();
    }
    void TearDown() override
    {
        m_window.reset();
        closeOpenWindows();
        // The hooks are static and hold lambdas that refer to local variables of the test; left in
        // place, a later test would call into variables that no longer exist.
        frmSched::setPrinter({});
        frmSched::setDragRunner({});
        WindowFactory::reset();
        mLocale::reset();
        ScheduleSchool::TearDown();
    }

    // Called by the tests that need editors; one test leaves it out to see the commands without
    // them. The location editor is not included and is registered by the test that uses it.
    void registerEditors()
    {
        WindowFactory::registerKind(ClassNameKind, [] { return new ClassEditorStandIn; });
        WindowFactory::registerKind(HolidayKind, [] { return new HolidayEditorStandIn; });
        WindowFactory::registerKind(EventDialogKind, [] { return new EventDialogStandIn; });
    }

    frmSched& window()
    {
        if (!m_window) {
            m_window = std::make_unique<frmSched>();
            // A fixed size, and the wait for the window to appear, give the timetable a settled
            // layout before points are computed from it.
            m_window->resize(1000, 700);
            m_window->show();
            // EXPECT and not ASSERT, because a function that returns a value cannot contain an
            // ASSERT.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return *m_window;
    }
    WeekTimetable& timetable() { return *window().ctMD(); }

    // The item of that text on that day; 0 for none.
    int itemOn(const QString& text, const QDate& day)
    {
        // Items are numbered from 1, which leaves 0 free for "none". The numbers belong to the
        // current contents, so tests look an item up again after a change.
        for (int n = 1; n <= timetable().itemCount(); ++n) {
            if (timetable().item(n).text.startsWith(text) && timetable().item(n).date == day)
                return n;
        }
        return 0;
    }
    // A point of the timetable widget at a minute of a day column (1 Sunday .. 7 Saturday).
    QPoint at(int column, int minute)
    {
        // The layout measures in the viewport and the result is in the coordinates of the whole
        // widget, so callers map it back before sending a mouse event. One pixel is added so that
        // the point lies inside the slot that begins at the minute, not on its edge. The minute
        // has to be scrolled into view.
        const TimetableLayout& layout = timetable().layout();
        return timetable().viewport()->mapTo(
            &timetable(),
            QPoint(layout.columnBodyRect(column).center().x(), layout.yOfMinute(minute) + 1));
    }
    // Takes points as at() gives them. Press and release on the same point mark a single slot, and
    // the slot under the release belongs to the range.
    void dragRange(const QPoint& from, const QPoint& to)
    {
        QWidget* port = timetable().viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, port->mapFrom(&timetable(), from));
        QTest::mouseMove(port, port->mapFrom(&timetable(), to));
        QTest::mouseRelease(port, Qt::LeftButton, {}, port->mapFrom(&timetable(), to));
    }
    // A right click on the timetable; the menu it opens is closed again.
    void rightClick(const QPoint& point)
    {
        // Queued ahead of the click because the menu may hold up the caller while it is open. If
        // no menu appears the cast gives null and nothing is closed.
        QTimer::singleShot(0, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                menu->close();
        });
        QTest::mouseClick(timetable().viewport(), Qt::RightButton, {},
                          timetable().viewport()->mapFrom(&timetable(), point));
    }
    // Opens the Schedule menu of the menu bar; the state of an item after it.
    struct Shown
    {
        QString caption;
        bool enabled;
    };
    // Reads the state as it stands. openScheduleMenu() has to come first, since captions and
    // enabled states are worked out when the menu opens.
    Shown menuItem(const char* key)
    {
        PopupMenu& bar = window().menubar();
        const int index = bar.indexOfKey(QLatin1String(key));
        return {bar.caption(index), bar.isEnabled(index)};
    }
    void openScheduleMenu()
    {
        PopupMenu& bar = window().menubar();
        bar.aboutToOpen(bar.indexOfKey(QStringLiteral("mnuSchedTOP")));
    }
    // Chooses from the window's popup menu without opening it, so the command runs on whatever
    // item or range is chosen at that moment.
    void command(const char* key)
    {
        PopupMenu& pop = window().pop();
        pop.choose(pop.indexOfKey(QLatin1String(key)));
    }
    // Keeps the order of the registry; the test for new classes relies on it matching the order in
    // which the editors were opened.
    QList<ClassEditorStandIn*> classEditors()
    {
        QList<ClassEditorStandIn*> editors;
        for (QWidget* w : WindowFactory::loadedOfKind(ClassNameKind))
            editors << qobject_cast<ClassEditorStandIn*>(w);
        return editors;
    }

    std::unique_ptr<frmSched> m_window;
};

TEST_F(ScheduleCommandsTest, TheMenuOffersWhatTheChosenItemAllows)
{
    registerEditors();
    // The lessons fall in the week of 10 to 16 November 2024, with Friday the 15th as today:
    // Junior on Monday the 11th, Adult on Wednesday the 13th and Saturday the 16th, one on either
    // side of today.
    const QString attended = classTime({.day = 1});
    classTime({.classKey = "HQ.adult", .day = 3});
    classTime({.classKey = "HQ.adult", .day = 6});
    // The class is bound once and used in both rows. The later date, 11 November, is the last
    // attendance and matches the Junior lesson shown.
    db().execNative("INSERT INTO Attendance (db, member, class, [when]) VALUES ('HQ', 'HQ.m1', "
                    "?1, ?2), ('HQ', 'HQ.m1', ?1, ?3)",
                    {attended, QDate(2024, 11, 11), QDate(2024, 11, 4)});
    const QString graded =
        gradingEvent("Grading", QDateTime(QDate(2024, 11, 12), QTime(10, 0)), 60);
    // A row in gradings is what makes the first event a graded one, which can be edited but not
    // deleted.
    db().execNative("INSERT INTO gradings (db, grading) VALUES ('HQ', ?)", {graded});
    gradingEvent("Open day", QDateTime(QDate(2024, 11, 14), QTime(10, 0)), 60);
    holiday("Founders Day", QDate(2024, 11, 14));
    window().add_display("HQ.north", "Northside", "dojang");

    struct Case
    {
        const char* what;
        // 0 stands for no chosen item.
        int item;
        const char* edit;
        bool editOn;
        const char* remove;
        bool removeOn;
        bool setLastOn;
    };
    // Item numbers are looked up while the table is built. They stay good through the loop, which
    // chooses items and opens the menu but changes no data.
    const Case cases[] = {
        {"nothing chosen", 0, "&Edit Class...", false, "&Delete Class", false, false},
        {"a lesson on its last attendance", itemOn("Junior", {2024, 11, 11}), "&Edit Class...",
         true, "&Delete Class...", false, true},
        {"a lesson before today without attendance", itemOn("Adult", {2024, 11, 13}),
         "&Edit Class...", true, "&Delete Class...", true, false},
        {"a lesson from today on", itemOn("Adult", {2024, 11, 16}), "&Edit Class...", true,
         "&Delete Class...", true, true},
        {"a graded event", itemOn("Grading", {2024, 11, 12}), "&Edit Event...", true,
         "&Delete Event...", false, false},
        {"an event without gradings", itemOn("Open day", {2024, 11, 14}), "&Edit Event...", true,
         "&Delete Event...", true, false},
        {"a holiday", itemOn("Founders Day", {2024, 11, 14}), "&Edit Holiday...", true,
         "&Delete Holiday...", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A lesson that was not found would also give 0 and quietly test the state with nothing
        // chosen.
        ASSERT_TRUE(c.item > 0 || QLatin1String(c.what) == QLatin1String("nothing chosen"));
        timetable().setCurrentItem(c.item);
        openScheduleMenu();
        EXPECT_EQ(menuItem("edit").caption, c.edit);
        EXPECT_EQ(menuItem("edit").enabled, c.editOn);
        EXPECT_EQ(menuItem("delete").caption, c.remove);
        EXPECT_EQ(menuItem("delete").enabled, c.removeOn);
        EXPECT_EQ(menuItem("setlast").enabled, c.setLastOn);
        EXPECT_TRUE(menuItem("add").enabled);
    }
}

TEST_F(ScheduleCommandsTest, CommandsOfEditorsNotThereYetStayDisabled)
{
    // registerEditors() is left out on purpose, so no window kind stands behind the commands.
    classTime({.day = 1});
    window().add_display("HQ.north", "Northside", "dojang");
    timetable().setCurrentItem(1);
    openScheduleMenu();
    for (const char* key : {"add", "addevent", "addholiday", "edit"})
        EXPECT_FALSE(menuItem(key).enabled) << key;
    // A greyed entry does not show what the command behind it does, so the command and the double
    // click on an empty slot are both tried directly.
    command("add");
    QTest::mouseDClick(timetable().viewport(), Qt::LeftButton, {},
                       timetable().viewport()->mapFrom(&timetable(), at(5, 15 * 60)));
    EXPECT_TRUE(WindowFactory::loadedOfKind(ClassNameKind).isEmpty());
}

TEST_F(ScheduleCommandsTest, SetLastClassEndsAMonthlyClassTimeOnTheChosenLesson)
{
    // On the 15th of each month: Friday 15 November, not its stored weekday's column.
    const QString monthly =
        classTime({.day = 1, .started = QDate(2024, 1, 15), .recurtype = 1, .recurfreq = 1});
    window().add_display("HQ.north", "Northside", "dojang");
    const int lesson = itemOn("Junior", {2024, 11, 15});
    ASSERT_GT(lesson, 0);
    timetable().setCurrentItem(lesson);
    // The No round comes first and must leave the column empty; after Yes the class time would
    // already be ended.
    dialogs().answer(Dialogs::No);
    command("setlast");
    EXPECT_TRUE(
        db().scalarNative("SELECT cancelled FROM ClassTimes WHERE k = ?", {monthly}).isNull());

    // The item is looked up again, as its number may not survive the first command.
    timetable().setCurrentItem(itemOn("Junior", {2024, 11, 15}));
    dialogs().answer(Dialogs::Yes);
    command("setlast");
    EXPECT_EQ(dialogs().messages().last().title, "Confirm Class Cancellation");
    // The column holds days counted from 30 December 1899, and adding 2415018.5 turns them into
    // the Julian day that SQLite's date() reads: 45611 becomes 2460629.5, which is 15 November
    // 2024.
    EXPECT_EQ(db().scalarNative("SELECT date(cancelled + 2415018.5) FROM ClassTimes WHERE k = ?",
                                {monthly})
                  .toString(),
              "2024-11-15");
    EXPECT_GT(itemOn("Junior", {2024, 11, 15}), 0) << "the chosen lesson is the last";
    // The next monthly date, Sunday 15 December, falls in this week, so an empty timetable shows
    // that the series has ended.
    window().chooseWeek(QDate(2024, 12, 15));
    EXPECT_EQ(timetable().itemCount(), 0);
}

TEST_F(ScheduleCommandsTest, DeletingAsksThenStampsTheRowWhateverItsKind)
{
    const QString lesson = classTime({.day = 1});
    const QString event = gradingEvent("Grading", QDateTime(QDate(2024, 11, 12), QTime(10, 0)), 60);
    const QString day = holiday("Founders Day", QDate(2024, 11, 14));
    window().add_display("HQ.north", "Northside", "dojang");
    struct Case
    {
        const char* text;
        QDate day;
        const char* question;
        const char* stamp;
    };
    // Classes and holidays are stamped in deleted and events in cancelled; in all three the row
    // stays and its updated column is set too.
    const Case cases[] = {
        {"Junior",
         {2024, 11, 11},
         "Are you sure you want to delete this class?",
         "SELECT deleted IS NOT NULL AND updated IS NOT NULL FROM ClassTimes"},
        {"Grading",
         {2024, 11, 12},
         "Are you sure you want to cancel this event?",
         "SELECT cancelled IS NOT NULL AND updated IS NOT NULL FROM [grading calendar]"},
        {"Founders Day",
         {2024, 11, 14},
         "Are you sure you want to remove this holiday?",
         "SELECT deleted IS NOT NULL AND updated IS NOT NULL FROM tagdays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        timetable().setCurrentItem(itemOn(c.text, c.day));
        // No is tried before Yes on the same row: no stamp may be written and the item must still
        // be shown.
        dialogs().answer(Dialogs::No);
        command("delete");
        EXPECT_EQ(db().scalarNative(c.stamp).toInt(), 0);
        EXPECT_GT(itemOn(c.text, c.day), 0);
        // Chosen afresh by text and day, so the second attempt does not depend on the first one
        // leaving the choice or the numbering alone.
        timetable().setCurrentItem(itemOn(c.text, c.day));
        dialogs().answer(Dialogs::Yes);
        command("delete");
        EXPECT_EQ(dialogs().messages().last().text, c.question);
        EXPECT_EQ(dialogs().messages().last().title, "Confirm deletion");
        EXPECT_EQ(db().scalarNative(c.stamp).toInt(), 1);
        EXPECT_EQ(itemOn(c.text, c.day), 0);
    }
    Q_UNUSED(lesson);
    Q_UNUSED(event);
    Q_UNUSED(day);
}

TEST_F(ScheduleCommandsTest, ANewClassTakesTheChosenItemOrRangeOrTheDefaults)
{
    registerEditors();
    classTime({.day = 2, .start = 17 * 60 + 30, .duration = 45});
    window().add_display("HQ.north", "Northside", "dojang");
    const QDate sunday(2024, 11, 10);

    // Tuesday 12 November. A chosen item hands its own start and length to the new class: 17:30
    // and 45 minutes, or 2700 seconds.
    timetable().setCurrentItem(itemOn("Junior", sunday.addDays(2)));
    command("add");
    // Scrolls so that the hours dragged over below lie inside the viewport; at() computes points
    // from the current scroll position.
    timetable().setFirstVisibleMinute(8 * 60);
    dragRange(at(2, 10 * 60), at(2, 11 * 60 + 15)); // Monday 10:00 to 11:30
    command("add");
    // A range over two days runs on through the night: from Monday 10:00 to Tuesday 11:30 is 25.5
    // hours, or 91800 seconds.
    dragRange(at(2, 10 * 60), at(3, 11 * 60 + 15)); // on to Tuesday
    command("add");
    // Column 1 is Sunday, whose weekday key is "0"; one slot gives 30 minutes, or 1800 seconds.
    dragRange(at(1, 9 * 60), at(1, 9 * 60)); // one half-hour slot on the Sunday
    command("add");
    rightClick(at(5, 14 * 60)); // the context date: Thursday
    timetable().setFirstVisibleMinute(0);
    // With the range ignored, the new class falls back on noon for one hour, on the Thursday
    // chosen by the right click and not on the Wednesday dragged over.
    dragRange(at(4, 0), at(4, 45)); // from midnight: ignored
    command("add");

    QStringList given;
    for (ClassEditorStandIn* editor : classEditors()) {
        given << editor->slot();
        EXPECT_TRUE(editor->isNew);
        EXPECT_TRUE(editor->holidays) << "a new class observes holidays";
        EXPECT_EQ(editor->location, "HQ.north");
        EXPECT_EQ(editor->owned, &window());
        EXPECT_TRUE(editor->isVisible());
    }
    // In the order of the commands: the chosen item, the range within a day, the range over two
    // days, the single slot and the defaults. Five separate editors also show that new classes do
    // not share one.
    EXPECT_EQ(given, QStringList({"2024-11-12|2|17:30|2700", "2024-11-11|1|10:00|5400",
                                  "2024-11-11|1|10:00|91800", "2024-11-10|0|09:00|1800",
                                  "2024-11-14|4|12:00|3600"}));
}

TEST_F(ScheduleCommandsTest, AnEmptySlotDoubleClickedOpensANewClassOnTodayWithoutAContextDate)
{
    registerEditors();
    window().add_display("HQ.north", "Northside", "dojang");
    timetable().setFirstVisibleMinute(0);
    // The click is on Tuesday at midnight, a start that is not taken over. No right click has set
    // a day, so the defaults apply: today, Friday 15 November, at noon for one hour.
    QTest::mouseDClick(timetable().viewport(), Qt::LeftButton, {},
                       timetable().viewport()->mapFrom(&timetable(), at(3, 0)));
    ASSERT_EQ(classEditors().size(), 1);
    EXPECT_EQ(classEditors().first()->slot(), "2024-11-15|5|12:00|3600");
}

TEST_F(ScheduleCommandsTest, EditingAClassTimeTwiceBringsItsEditorForward)
{
    registerEditors();
    const QString key = classTime({.day = 1});
    window().add_display("HQ.north", "Northside", "dojang");
    const int lesson = itemOn("Junior", {2024, 11, 11});
    // The item's rectangle is already in viewport coordinates, so unlike the points from at() it
    // needs no mapping.
    const QPoint point = timetable().layout().itemRect(lesson).center();
    QTest::mouseDClick(timetable().viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(classEditors().size(), 1);
    ClassEditorStandIn* first = classEditors().first();
    EXPECT_EQ(first->k, key);
    EXPECT_FALSE(first->isNew);
    EXPECT_EQ(first->owned, &window());
    timetable().setCurrentItem(itemOn("Junior", {2024, 11, 11}));
    // The command reaches the same class time by another way than the double click; the editor
    // already open has that key, so no second one may appear.
    command("edit");
    EXPECT_EQ(classEditors(), QList<ClassEditorStandIn*>({first}));
}

TEST_F(ScheduleCommandsTest, AClassTooLongForTheEditorIsRefusedWithoutAnEditor)
{
    registerEditors();
    // The length is in minutes and the editor takes seconds in 32 bits: 40000000 times 60 is
    // 2400000000, beyond the limit of 2147483647.
    classTime({.day = 1, .duration = 40000000});
    window().add_display("HQ.north", "Northside", "dojang");
    timetable().setCurrentItem(itemOn("Junior", {2024, 11, 11}));
    command("edit");
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().first().text.contains("40000000 minutes"));
    // A window given up with deleteLater() exists until this event is handled. Sending it now
    // keeps an editor that is merely waiting to be deleted from being counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(classEditors().isEmpty());
}

TEST_F(ScheduleCommandsTest, ThePrintCoversTheItemsWithHalfAnHourAround)
{
    QList<std::pair<int, int>> ranges;
    QStringList titles;
    // Takes the place of the printer and notes the range and title the window has set on the
    // timetable by the time it prints.
    frmSched::setPrinter([&](WeekTimetable& t) {
        ranges << std::pair{t.printStartMinute(), t.printEndMinute()};
        titles << t.printTitle();
    });
    window().add_display("HQ.north", "Northside", "dojang");
    window().add_display("HQ.south", "Southside", "dojang");
    // With no items the range is a fixed one, 510 to 1050, or 8:30 to 17:30.
    command("print");
    classTime({.day = 1, .start = 7 * 60, .duration = 15 * 60});
    // The class time went straight into the database, so the window has to read the schedule again
    // before it prints.
    window().reloadsched(true);
    command("print");
    classTime(
        {.classKey = "HQ.teens", .room = "HQ.hall2", .day = 2, .start = 23 * 60, .duration = 50});
    window().reloadsched(true);
    command("print");
    // The second range is 7:00 to 22:00 widened by 30 minutes each way: 420 - 30 = 390 and 1320 +
    // 30 = 1350. In the third the late lesson ends at 1430, and 1460 is cut to 1440, the end of
    // the day.
    EXPECT_EQ(ranges, (QList<std::pair<int, int>>{{510, 1050}, {390, 1350}, {390, 1440}}));
    EXPECT_EQ(titles.first(), "NorthsideSouthside");
}

TEST_F(ScheduleCommandsTest, ARightClickSetsTheDayUnderItAndChoosesTheItem)
{
    classTime({.day = 2});
    window().add_display("HQ.north", "Northside", "dojang");
    // Column 3 is Tuesday 12 November. The point misses the lesson, so the day is set while no
    // item is chosen.
    rightClick(at(3, 10 * 60));
    EXPECT_EQ(window().contextDate(), QDate(2024, 11, 12));
    EXPECT_EQ(timetable().currentItem(), 0);
    const QRect lesson = timetable().layout().itemRect(1);
    rightClick(timetable().viewport()->mapTo(&timetable(), lesson.center()));
    EXPECT_EQ(timetable().currentItem(), 1);
    // The time axis lies left of the Sunday column, and a click there counts as the day before
    // Sunday 10 November.
    const QRect axis = timetable().layout().axisRect();
    rightClick(timetable().viewport()->mapTo(&timetable(), axis.center()));
    EXPECT_EQ(window().contextDate(), QDate(2024, 11, 9)) << "the time axis: the day before";
}

TEST_F(ScheduleCommandsTest, ADraggedLessonTellsTheDropWhichLessonItIs)
{
    const QString key = classTime({.day = 3});
    window().add_display("HQ.north", "Northside", "dojang");
    QString k;
    QDate day;
    // Without a chosen lesson there is nothing to hand over, and the call says so by returning
    // false.
    EXPECT_FALSE(window().extractClassDetails(k, day)) << "nothing chosen";

    QObject* sourceDuringDrag = nullptr;
    QString keyDuringDrag;
    // Replaces the drag loop, which would wait for a real drop. What the lambda sees is what a
    // drop target would see while the drag is under way.
    frmSched::setDragRunner([&](QDrag&) {
        sourceDuringDrag = DragSource::current();
        // Goes the way a drop target would: from the source widget to its window, and from there
        // to the interface that names the lesson.
        auto* source =
            qobject_cast<ClassSource*>(qobject_cast<QWidget*>(DragSource::current())->window());
        source->extractClassDetails(keyDuringDrag, day);
    });
    const QPoint lesson =
        timetable().viewport()->mapTo(&timetable(), timetable().layout().itemRect(1).center());
    QWidget* port = timetable().viewport();
    // The press lands on the lesson, and the moves of 40 and 80 pixels carry the pointer far
    // enough to count as a drag and not as a click.
    QTest::mousePress(port, Qt::LeftButton, {}, port->mapFrom(&timetable(), lesson));
    QTest::mouseMove(port, port->mapFrom(&timetable(), lesson + QPoint(40, 0)));
    QTest::mouseMove(port, port->mapFrom(&timetable(), lesson + QPoint(80, 0)));
    QTest::mouseRelease(port, Qt::LeftButton, {}, port->mapFrom(&timetable(), lesson));
    // The source is the display list, although the lesson was picked up in the timetable.
    EXPECT_EQ(sourceDuringDrag, window().tlstdisplay());
    EXPECT_EQ(keyDuringDrag, key);
    EXPECT_EQ(day, QDate(2024, 11, 13));
    EXPECT_EQ(DragSource::current(), nullptr) << "cleared after the drop";
}

TEST_F(ScheduleCommandsTest, TheDisplayListLosesItsSelectedRowsAndOpensOnlyLocations)
{
    WindowFactory::registerKind(DojangKind, [] { return new LocationEditorStandIn; });
    // One lesson at each of the two locations, so the timetable's count follows which rows are in
    // the display list.
    classTime({.day = 1});
    classTime({.classKey = "HQ.teens", .room = "HQ.hall2", .day = 2});
    window().add_display("HQ.north", "Northside", "dojang");
    window().add_display("HQ.ivan", "Ivan Petrov", "student");
    window().add_display("HQ.south", "Southside", "dojang");
    window().add_display("HQ.una", "Una Moss", "student");
    Grid& g = window().grid();
    ASSERT_EQ(timetable().itemCount(), 2);

    g.setRowSelected(1, true);
    // The signal is emitted directly in place of a real double click. Row 1 is a member, for whom
    // no location window may open.
    emit window().tlstdisplay()->rowDoubleClicked(1, 0);
    EXPECT_TRUE(LocationEditorStandIn::asked.isEmpty()) << "an instructor is no location";
    g.clearSelection();
    g.setRowSelected(2, true);
    emit window().tlstdisplay()->rowDoubleClicked(2, 0);
    EXPECT_EQ(LocationEditorStandIn::asked, QStringList({"HQ.south"}));
    EXPECT_EQ(LocationEditorStandIn::callers, QList<QWidget*>({&window()}));
    EXPECT_EQ(LocationEditorStandIn::tabs, QStringList({"Location"}));

    g.clearSelection();
    // The rows lie on both sides of Ivan's. Removing one shifts those below it, so if old row
    // numbers were used from the top down the wrong rows would go.
    for (int row : {0, 2, 3})
        g.setRowSelected(row, true);
    QTest::keyClick(window().tlstdisplay(), Qt::Key_Delete);
    ASSERT_EQ(g.rowCount(), 1);
    EXPECT_EQ(g.text(0, "k"), "HQ.ivan");
    EXPECT_EQ(timetable().itemCount(), 1) << "Ivan's location stays shown";
}

TEST_F(ScheduleCommandsTest, ReportParametersFromTheChosenItemOrTheCalendarSelectMatchingRows)
{
    ParamAnswerRows::create();
    // Rows that carry keys are dated 1 January 2023, so they match none of the months, days and
    // years asked for below and turn up for their keys alone.
    for (const char* key : {"HQ.junior", "HQ.north", "HQ.karate"})
        ParamAnswerRows::add(QLatin1String(key), QDate(2023, 1, 1));
    ParamAnswerRows::add("Feb 28", QDate(2024, 2, 28));
    ParamAnswerRows::add("Mar 5", QDate(2024, 3, 5));
    ParamAnswerRows::add("Mar 28", QDate(2024, 3, 28));
    // Asks the window for the parameter of that kind and returns the names of the rows whose field
    // matches its answer.
    const auto rows = [&](const char* kind, const char* field) {
        return ParamAnswerRows::selected(window(), QLatin1String(kind), QLatin1String(field));
    };

    classTime({.day = 3, .started = QDate(2024, 1, 1)});
    gradingEvent("Grading", QDateTime(QDate(2024, 2, 28), QTime(10, 0)), 60);
    window().add_display("HQ.north", "Northside", "dojang");
    window().ctd()->setDate(QDate(2024, 3, 5));
    // With nothing chosen, the date parameters come from the calendar, 5 March 2024, while class
    // and location have no value and select nothing.
    timetable().setCurrentItem(0);
    EXPECT_EQ(rows("Selected_Month", "Month([When])"), QStringList({"Mar 28", "Mar 5"}));
    EXPECT_EQ(rows("Selected_Year", "Year([When])"), QStringList({"Feb 28", "Mar 28", "Mar 5"}));
    EXPECT_EQ(rows("Class", "k"), QStringList());
    EXPECT_EQ(rows("Venue", "k"), QStringList());

    window().chooseWeek(QDate(2024, 2, 28));
    // 28 February 2024 is a Wednesday, so the weekly lesson and the grading event share the day.
    // The chosen item now outranks the calendar as the source of the date.
    timetable().setCurrentItem(itemOn("Junior", {2024, 2, 28}));
    EXPECT_EQ(rows("Selected_Month", "Month([When])"), QStringList({"Feb 28"}));
    // The day of the month alone is compared, so 28 also finds the row in March.
    EXPECT_EQ(rows("Selected_Day", "Day([When])"), QStringList({"Feb 28", "Mar 28"}));
    EXPECT_EQ(rows("Class", "k"), QStringList({"HQ.junior"}));
    EXPECT_EQ(rows("Venue", "k"), QStringList({"HQ.north"}));
    EXPECT_EQ(rows("Art", "k"), QStringList({"HQ.karate"}));
    // A kind the window does not know selects no rows, even with a lesson chosen.
    EXPECT_EQ(rows("Other", "k"), QStringList());

    // A grading event has no location of its own: it selects nothing.
    timetable().setCurrentItem(itemOn("Grading", {2024, 2, 28}));
    EXPECT_EQ(rows("Venue", "k"), QStringList());
}

#include "ScheduleCommandsTest.moc"
