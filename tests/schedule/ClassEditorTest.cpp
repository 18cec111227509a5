// The class-time editor: filled by the schedule window, locked by attendance, its weekday and
// first date kept together, its repeat rule read out, its names checked, and saved through OK.
#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/mLocale.h"
#include "platform/calendar/ui/DateCalendar.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/pickers/ui/ColourPicker.h"
#include "platform/pickers/ui/DurationEdit.h"
#include "platform/timetable/ui/WeekTimetable.h"
#include "schedule/ui/dlgClassName.h"
#include "schedule/ui/frmSched.h"
#include "tests/schedule/ClassEditorFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

namespace {

// Takes the place of the venue editor and records the calls made to it, so a test can see what the
// class-time editor asked for without the real window.
class LocationEditorStandIn : public QWidget, public DojangWindow
{
    Q_OBJECT
    Q_INTERFACES(DojangWindow)

public:
    LocationEditorStandIn() { WindowKinds::mark(this, DojangKind); }
    void set_dojang(const QString& key, QWidget*, QComboBox* combo) override
    {
        // The combo may be null, which leaves nothing after the bar. Otherwise its object name
        // shows which box is waiting for the new entry.
        asked << key + "|" + (combo ? combo->objectName() : QString());
    }
    void settab(const QString& tab) override { asked << tab; }
    // Static because the window factory creates the instance and the test holds no pointer to it.
    // Both calls write to this one list, so it also shows their order.
    static inline QStringList asked;
};

} // namespace

class ClassEditorTest : public ClassEditorFixture
{
protected:
    void SetUp() override
    {
        ClassEditorFixture::SetUp();
        // The list is static and outlives a test, so entries from an earlier one have to go first.
        LocationEditorStandIn::asked.clear();
    }
};

// Opens two class times that differ in having attendance and checks each control in both, so a
// control that is disabled for some other reason does not pass as locked.
TEST_F(ClassEditorTest, AClassTimeWithAttendanceOpensLockedButForItsLooksAndEnd)
{
    const QString attended = classTime({.day = 1});
    // The Wednesday class time has no attendance and must open with everything enabled.
    classTime({.classKey = "HQ.adult", .day = 3});
    db().execNative("INSERT INTO Attendance (db, member, class, [when]) VALUES ('HQ', 'HQ.m1', "
                    "?, ?)",
                    {attended, QDate(2024, 11, 4)});
    schedule().add_display("HQ.north", "Northside", "dojang");
    // These settle what is taught, where, when and how often, which recorded attendance depends
    // on.
    const char* lockedControls[] = {"cmbArt",    "cmbname",   "cmbloc",       "cmbroom",
                                    "cmbday",    "starttime", "dur",          "interval",
                                    "frmRepeat", "vstart",    "optweek",      "optweekofmonth",
                                    "optmonth",  "cmbfreq",   "txtweekcount", "txtmonths"};
    // isEnabled is also false for a child of a disabled parent, so this shows too that none of
    // these sits inside a container that gets locked.
    const char* openControls[] = {"clrclass", "clrroom", "chkholiday", "txtpointvalue",
                                  "cmbcost",  "chkEnd",  "vend"};
    // 11 November 2024 is a Monday and so finds the attended class time; the 13th is the Wednesday
    // one.
    for (const auto& [day, locked] :
         {std::pair{QDate(2024, 11, 11), true}, std::pair{QDate(2024, 11, 13), false}}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        dlgClassName* editor = editLesson(day);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->locked(), locked);
        for (const char* name : lockedControls)
            EXPECT_EQ(child<QWidget>(editor, name)->isEnabled(), !locked) << name;
        for (const char* name : openControls)
            EXPECT_TRUE(child<QWidget>(editor, name)->isEnabled()) << name;
        editor->close();
    }
}

// Checks both directions: a chosen weekday moves the first date within its week, and a clicked
// date changes the weekday and the captions of the repeat options.
TEST_F(ClassEditorTest, TheWeekdayAndTheFirstDateFollowEachOther)
{
    dlgClassName editor;
    DateCalendar* vstart = child<DateCalendar>(&editor, "vstart");
    editor.setFirstDate(QDate(2024, 1, 7)); // a Sunday
    editor.show();
    // Weekday keys count from 0 for Sunday, so 3 is Wednesday and Sunday the 7th moves on to the
    // 10th.
    ComboItems::selectKey(combo(&editor, "cmbday"), "3");
    EXPECT_EQ(vstart->date(), QDate(2024, 1, 10));
    EXPECT_EQ(child<QLabel>(&editor, "lblofmonth")->text(), "Wed of each month");
    vstart->setDate(QDate(2024, 1, 13));
    // From Saturday the 13th, Sunday means the 7th and not the 14th: the week runs from Sunday to
    // Saturday, and the date stays within it even when that moves it back.
    ComboItems::selectKey(combo(&editor, "cmbday"), "0");
    EXPECT_EQ(vstart->date(), QDate(2024, 1, 7));

    // A real mouse click is used because the weekday must follow what the user does in the
    // calendar.
    QTest::mouseClick(vstart, Qt::LeftButton, {}, vstart->dayRect(QDate(2024, 1, 21)).center());
    ASSERT_EQ(vstart->date(), QDate(2024, 1, 21));
    EXPECT_EQ(child<QRadioButton>(&editor, "optmonth")->text(), "21st of every");
    EXPECT_EQ(editor.weekdayKey(), "0") << "the 21st is a Sunday";
    QTest::mouseClick(vstart, Qt::LeftButton, {}, vstart->dayRect(QDate(2024, 1, 24)).center());
    EXPECT_EQ(editor.weekdayKey(), "3");
    EXPECT_EQ(combo(&editor, "cmbday")->currentText(), "Wednesday");
    EXPECT_TRUE(editor.changed());
}

// getschedule returns the rule in two numbers: type 0 counts weeks and type 1 months, and a
// negative count of type 1 stands for a weekday of the month. It returns false, with a warning,
// when the typed count is no whole number of at least one.
TEST_F(ClassEditorTest, TheRepeatRuleIsReadAsStoredAndACountThatIsNotOneOrMoreRefused)
{
    dlgClassName editor;
    editor.show();
    struct Case
    {
        const char* what;
        const char* box;
        QString text;
        int type, freq;
    };
    const Case cases[] = {
        {"2 weeks", "txtweekcount", "2", 0, 2},
        {"2 months", "txtmonths", "2 months", 1, 2},
        {"12 months", "txtmonths", "12", 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No option button is clicked here: typing in a count box is expected to choose its rule
        // as well. The unit may stay in the text, as in "2 months".
        QLineEdit* box = child<QLineEdit>(&editor, c.box);
        box->clear();
        QTest::keyClicks(box, c.text);
        // No case expects -9, so an output that getschedule leaves unset makes the test fail.
        int type = -9, freq = -9;
        ASSERT_TRUE(editor.getschedule(type, freq));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(freq, c.freq);
    }
    QComboBox* freq = combo(&editor, "cmbfreq");
    EXPECT_EQ(items(freq), QStringList({"1st", "2nd", "3rd", "4th", "Last"}));
    freq->setCurrentIndex(4);
    // Setting the index from code does not emit activated, which Qt sends when the user picks an
    // entry, so the test sends it.
    emit freq->activated(4);
    int type = 0, value = 0;
    ASSERT_TRUE(editor.getschedule(type, value));
    // The place in the month is stored negated and counted from one: index 0, "1st", gives -1 and
    // index 4, "Last", gives -5. The sign keeps it apart from "every n months".
    EXPECT_EQ(std::pair(type, value), std::pair(1, -5));

    for (const auto& [box, caption] :
         {std::pair{"txtweekcount", "week(s)"}, std::pair{"txtmonths", "month(s)"}}) {
        // Chooses the rule first, since getschedule reads the box of the chosen option. The name
        // is compared as a std::string because comparing two char pointers would compare
        // addresses.
        child<QRadioButton>(&editor, box == std::string("txtweekcount") ? "optweek" : "optmonth")
            ->click();
        for (const char* typed : {"0", "", "-1", "7.5", "1e3"}) {
            SCOPED_TRACE(std::string(box) + " " + typed);
            QLineEdit* count = child<QLineEdit>(&editor, box);
            count->clear();
            QTest::keyClicks(count, QLatin1String(typed));
            EXPECT_TRUE(count->font().bold()) << "the bad-amount look as typed";
            dialogs().clear();
            EXPECT_FALSE(editor.getschedule(type, value));
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(
                QStringLiteral("\"%1\" ").arg(QLatin1String(caption))));
            // The refused text stays as typed for the user to correct.
            EXPECT_EQ(count->text(), QLatin1String(typed));
        }
    }
}

// The first half opens a class time with two attendances, the second a new one without any, where
// the end just has to stay on or after the start.
TEST_F(ClassEditorTest, TheCalendarsShowTheAttendedSpanOrKeepTheEndAfterTheStart)
{
    const QString key = classTime({.day = 1});
    // The numbered parameters let both rows share the key, which is bound once.
    db().execNative("INSERT INTO Attendance (db, member, class, [when]) VALUES ('HQ', 'HQ.m1', "
                    "?1, ?2), ('HQ', 'HQ.m1', ?1, ?3)",
                    {key, QDate(2024, 6, 10), QDate(2024, 6, 24)});
    dlgClassName editor;
    DateCalendar* vstart = child<DateCalendar>(&editor, "vstart");
    DateCalendar* vend = child<DateCalendar>(&editor, "vend");
    // Both dates start off wrong, and even in reverse order, so neither can match the attended
    // span unless retrievelimits moves it.
    vstart->setDate(QDate(2024, 6, 20));
    vend->setDate(QDate(2024, 6, 12));
    editor.setClassTimeKey(key);
    editor.retrievelimits();
    EXPECT_EQ(vstart->date(), QDate(2024, 6, 10));
    EXPECT_EQ(vend->date(), QDate(2024, 6, 24));
    const QColor pink(255, 200, 200);
    for (DateCalendar* calendar : {vstart, vend}) {
        EXPECT_EQ(calendar->markOf(QDate(2024, 6, 10)), pink);
        EXPECT_EQ(calendar->markOf(QDate(2024, 6, 24)), pink);
        // The days on either side of the span, the 9th and the 25th, stay unmarked.
        EXPECT_FALSE(calendar->markOf(QDate(2024, 6, 9)).isValid());
        EXPECT_FALSE(calendar->markOf(QDate(2024, 6, 25)).isValid());
    }
    // The start can still move earlier and the end later, but neither can cut off an attended
    // lesson.
    EXPECT_EQ(vstart->limit(), DayLimit::NoLaterDays);
    EXPECT_EQ(vend->limit(), DayLimit::NoEarlierDays);

    dlgClassName fresh;
    fresh.show();
    DateCalendar* start = child<DateCalendar>(&fresh, "vstart");
    DateCalendar* end = child<DateCalendar>(&fresh, "vend");
    start->setDate(QDate(2024, 6, 20));
    end->setDate(QDate(2024, 6, 25));
    // A click on the 12th, before the start on the 20th, is not ignored: the end goes to the
    // nearest day allowed, the 20th.
    QTest::mouseClick(end, Qt::LeftButton, {}, end->dayRect(QDate(2024, 6, 12)).center());
    EXPECT_EQ(end->date(), QDate(2024, 6, 20)) << "the end never before the start";
    EXPECT_TRUE(child<QCheckBox>(&fresh, "chkEnd")->isChecked());
}

// Names are typed key by key, as matching happens while the user types. A match chooses the entry,
// while an unknown room turns its label red and blocks OK until the user leaves the box and is
// asked about it.
TEST_F(ClassEditorTest, NamesAreMatchedAsTypedAndAnUnknownRoomIsAskedFor)
{
    dlgClassName* editor = open("add");
    ASSERT_TRUE(editor);
    // The venue comes first because choosing it refills the lists of classes and rooms.
    choose(editor, "cmbloc", "Northside");
    QComboBox* name = combo(editor, "cmbname");
    name->setEditText(QString());
    QTest::keyClicks(name->lineEdit(), "junior");
    // "junior" finds Junior: case does not matter.
    EXPECT_EQ(editor->className().key, "HQ.junior") << "the typed name is chosen";
    EXPECT_EQ(child<QLabel>(editor, "Label1")->palette().color(QPalette::WindowText),
              QColor(Qt::black));
    QComboBox* room = combo(editor, "cmbroom");
    room->setEditText(QString());
    QTest::keyClicks(room->lineEdit(), "Dojo 9");
    EXPECT_EQ(child<QLabel>(editor, "Label5")->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    EXPECT_FALSE(child<QPushButton>(editor, "OKButton")->isEnabled());

    // Has to be registered before the room box is left with Yes, since that is when the venue
    // editor is opened.
    WindowFactory::registerKind(DojangKind, [] { return new LocationEditorStandIn; });
    // The question comes up inside leave(), so its answer must be set beforehand.
    dialogs().answer(Dialogs::No);
    leave(room, child<QLineEdit>(editor, "txtpointvalue"));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Centre does not exist");
    EXPECT_EQ(dialogs().messages().first().text,
              "Room 'Dojo 9' not found, do you want to create a new room?");
    EXPECT_TRUE(LocationEditorStandIn::asked.isEmpty());
    // In an editable combo box the focus may rest on the box or on its inner line edit, so either
    // will do.
    EXPECT_TRUE(room->hasFocus() || room->lineEdit()->hasFocus()) << "No returns the focus";

    dialogs().answer(Dialogs::Yes);
    leave(room, child<QLineEdit>(editor, "txtpointvalue"));
    // The editor is first told the venue and the box to fill, then turned to its Rooms tab.
    EXPECT_EQ(LocationEditorStandIn::asked, QStringList({"HQ.north|cmbroom", "Rooms"}));
}

TEST_F(ClassEditorTest, AVenueChosenRefillsItsRoomsAndTheClassesOfItsStyle)
{
    dlgClassName* editor = open("add");
    ASSERT_TRUE(editor);
    choose(editor, "cmbloc", "Southside");
    EXPECT_EQ(items(combo(editor, "cmbroom")), QStringList({"Hall 2"}));
    EXPECT_EQ(items(combo(editor, "cmbname")), QStringList({"Teens"}));
    // Going back to Northside shows that the lists are replaced and that no Southside entry stays
    // behind.
    choose(editor, "cmbloc", "Northside");
    EXPECT_EQ(items(combo(editor, "cmbroom")), QStringList({"Hall 1"}));
    EXPECT_EQ(items(combo(editor, "cmbname")), QStringList({"Adult", "Junior"}));
}

TEST_F(ClassEditorTest, OKSavesANewClassTimeAndCancelWritesNothing)
{
    schedule().add_display("HQ.north", "Northside", "dojang");
    dlgClassName* cancelled = open("add");
    ASSERT_TRUE(cancelled);
    choose(cancelled, "cmbname", "Junior");
    // A name was chosen, so Cancel asks whether to save; No discards it.
    dialogs().answer(Dialogs::No);
    child<QPushButton>(cancelled, "CancelButton")->click();
    EXPECT_EQ(count("ClassTimes"), 0);

    dlgClassName* editor = open("add");
    ASSERT_TRUE(editor);
    choose(editor, "cmbloc", "Northside");
    choose(editor, "cmbname", "Junior");
    choose(editor, "cmbroom", "Hall 1");
    ComboItems::selectKey(combo(editor, "cmbday"), "4");
    child<TimeBox>(editor, "starttime")->setTime(QTime(17, 15));
    // Sent by hand to stand for a time typed by the user.
    emit child<TimeBox>(editor, "starttime")->timeTyped(QTime(17, 15));
    child<DurationEdit>(editor, "dur")->minutesBox()->setValue(45);
    // A QPointer turns null when its object is deleted, which makes it safe to test after the
    // editor has closed.
    QPointer<dlgClassName> watched = editor;
    ASSERT_TRUE(child<QPushButton>(editor, "OKButton")->isEnabled());
    child<QPushButton>(editor, "OKButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "the editor closes";
    ASSERT_EQ(count("ClassTimes"), 1);
    const QString key = db().scalarNative("SELECT k FROM ClassTimes").toString();
    // The start time is stored as minutes after midnight: 17:15 is 17 × 60 + 15 = 1035. Day 4 is
    // Thursday.
    EXPECT_EQ(db().scalarNative("SELECT day || '|' || [start time] || '|' || duration || '|' || "
                                "class || '|' || roomk FROM ClassTimes")
                  .toString(),
              "4|1035|45|HQ.junior|HQ.hall1");
    EXPECT_EQ(schedule().item(1).k, key);
    // The saved class time also appears in the schedule window, on Thursday 14 November 2024, the
    // date of weekday 4 in the week shown.
    EXPECT_EQ(schedule().ctMD()->item(1).date, QDate(2024, 11, 14));
}

// Cancel after a change asks first: No closes and writes nothing, Cancel keeps the editor with
// what was chosen, Yes stores the class time as OK does. Without a change nothing is asked.
TEST_F(ClassEditorTest, CancelAfterAChangeAsksToSave)
{
    schedule().add_display("HQ.north", "Northside", "dojang");
    // The stored count is a running total, since the table is not emptied between the cases. Yes
    // has to stay last: its row would be counted in any case after it.
    const struct
    {
        Dialogs::Button answer;
        bool closes;
        int stored;
    } cases[] = {{Dialogs::No, true, 0}, {Dialogs::Cancel, false, 0}, {Dialogs::Yes, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        dialogs().clear();
        dlgClassName* editor = open("add");
        ASSERT_TRUE(editor);
        QPointer<dlgClassName> watched = editor;
        choose(editor, "cmbloc", "Northside");
        choose(editor, "cmbname", "Junior");
        choose(editor, "cmbroom", "Hall 1");
        // Set before the click, because the question is asked while the click is being handled.
        dialogs().answer(c.answer);
        child<QPushButton>(editor, "CancelButton")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialogs().wasAsked("Save changes to this class time?"));
        EXPECT_EQ(watched.isNull(), c.closes);
        EXPECT_EQ(count("ClassTimes"), c.stored);
        if (!c.closes) {
            EXPECT_EQ(combo(editor, "cmbname")->currentText(), "Junior");
            // The editor still holds the change and would ask again on closing; No lets it go
            // without storing a row.
            dialogs().answer(Dialogs::No);
            editor->close();
        }
    }

    // The questions from the loop are still recorded and would fail the last check, that an
    // untouched editor asks nothing.
    dialogs().clear();
    dlgClassName* untouched = open("add");
    ASSERT_TRUE(untouched);
    QPointer<dlgClassName> watched = untouched;
    child<QPushButton>(untouched, "CancelButton")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(dialogs().messages().isEmpty());
}

#include "ClassEditorTest.moc"
