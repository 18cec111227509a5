// The class-time save: the row, its colours, its scanner windows and its reports in one
// transaction, by the key of the class time the editor was opened on, whatever the schedule
// window did to its timetable meanwhile; a class time gone since is refused with a message.
#include "core/ui/WindowFactory.h"
#include "platform/datepicker/ui/TimeBox.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/OneRecord.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/pickers/ui/DurationEdit.h"
#include "schedule/ClassTimeStore.h"
#include "tests/schedule/ClassEditorFixture.h"
#include "tests/support/CountBoxCases.h"
#include "tests/support/PasteRoads.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

// Drives the class-time editor and the store beneath it against a real database, and compares the
// rows before and after each save. Two Monday classes, Junior and Adult, are put in for each test;
// a test opens an editor by selecting a lesson in the timetable, changes the timetable or the
// stored row behind it, edits a control and presses OK. What was written is read back as joined
// strings, while refusals are read from the recorded dialog messages. Order matters throughout: an
// editor must be open before the outside change for that change to count as happening meanwhile,
// and the comparison string is taken after that change and before OK. Cases that share one test
// put the rows back themselves at the end or start of a round.
class ClassTimeSaveTest : public ClassEditorFixture
{
protected:
    // The base SetUp has to run first, since the rows added here go into the database it prepares.
    // The scanner and the report give the editor's two lists something to tick and schedule.
    void SetUp() override
    {
        ClassEditorFixture::SetUp();
        db().execNative("INSERT INTO inputdevices (db, k, name, enabled, port, cashdraw) VALUES "
                        "('HQ', 'HQ.door', 'Door', 1, 'COM1', 0)");
        db().execNative("INSERT INTO reports (db, k, name) VALUES ('HQ', 'HQ.roll', 'Roll')");
        // Junior's last date is the Monday of the week the tests show, so it is listed in the week
        // of 11 November 2024 and missing from the following one. Adult has no last date and
        // stays, which shifts the item numbers between the two weeks.
        m_junior = classTime({.day = 1, .start = 18 * 60, .lastDate = QDate(2024, 11, 11)});
        m_adult = classTime({.classKey = "HQ.adult", .day = 1, .start = 17 * 60});
    }

    // Every row the save may write, to compare before and after.
    QString stored()
    {
        // In SQL a NULL joined with || makes the whole string NULL, and group_concat skips NULLs,
        // so nullable columns go through ifnull to keep their row in the result. The time of
        // update is reduced to whether there is one, and ORDER BY makes the string independent of
        // the order in which rows are stored.
        return db()
            .scalarNative(
                "SELECT group_concat(r, ';') FROM (SELECT k || '|' || day || '|' || [start time] "
                "|| '|' || duration || '|' || class || '|' || ifnull(cancelled, '') || '|' || "
                "(updated IS NOT NULL) || '|' || ifnull(deleted, '') AS r FROM ClassTimes UNION "
                "ALL SELECT k || '|' || ifnull(color, '') || '|' || (updated IS NOT NULL) FROM "
                "Classes UNION ALL SELECT k || '|' || ifnull(color, '') FROM Rooms UNION ALL "
                "SELECT classk || '|' || inputk || '|' || [use] || '|' || minutesbeforestart || "
                "'|' || minutes FROM inputsforclasses UNION ALL SELECT classtimek || '|' || "
                "reportk || '|' || minutesbefore || '|' || ifnull(deleted, '') FROM "
                "ClassReportSched ORDER BY 1)")
            .toString();
    }
    // Gives the day, the start in minutes after midnight and the class, so Junior as set up reads
    // "1|1080|HQ.junior", with 18 * 60 = 1080.
    QString row(const QString& key)
    {
        return db()
            .scalarNative("SELECT day || '|' || [start time] || '|' || class FROM ClassTimes "
                          "WHERE k = ?",
                          {key})
            .toString();
    }

    // Selects the lesson whose text begins with the description on that date and opens the editor
    // on it. Items count from 1 and 0 means no selection, so a lesson that is not found shows as a
    // failed expectation. That expectation does not stop the function: the command is still sent,
    // and callers must check the returned pointer.
    dlgClassName* editNamed(const QString& description, const QDate& day)
    {
        // Northside is added once per test. A test that has to add it earlier, before it changes
        // the database, sets the flag itself so that this step is skipped.
        if (!m_northsideShown)
            schedule().add_display("HQ.north", "Northside", "dojang");
        m_northsideShown = true;
        WeekTimetable& t = *schedule().ctMD();
        // Clearing the selection first keeps an item left over from an earlier call from passing
        // for a match.
        t.setCurrentItem(0);
        for (int n = 1; n <= t.itemCount(); ++n) {
            if (t.item(n).date == day && t.item(n).text.startsWith(description))
                t.setCurrentItem(n);
        }
        EXPECT_GT(t.currentItem(), 0) << description.toStdString();
        return open("edit");
    }
    // Sets the time and then emits the typing signal by hand, so that whatever is connected to it
    // runs as it would after a user's entry.
    static void startAt(dlgClassName* editor, const QTime& time)
    {
        auto* start = child<TimeBox>(editor, "starttime");
        start->setTime(time);
        emit start->timeTyped(time);
    }
    // The Junior class's editor opened from the timetable of the week of 11 November 2024, shown
    // and active.
    dlgClassName* juniorEditor()
    {
        // The explicit reload matters because the tests reset the row by plain SQL just before
        // calling this, which the timetable does not learn of by itself.
        schedule().chooseWeek(QDate(2024, 11, 11));
        schedule().reloadsched(true);
        dlgClassName* editor = editNamed("Junior", QDate(2024, 11, 11));
        // Key presses, focus and clipboard shortcuts need a shown, active window. A null editor is
        // passed on for the caller to assert on.
        if (editor) {
            editor->show();
            QApplication::setActiveWindow(editor);
        }
        return editor;
    }

    // Presses OK and then delivers pending deferred deletions, which do not happen without an
    // event loop. After this an editor that saved and closed is destroyed, so a caller may touch
    // its pointer again only if the save was refused, and tells the two apart with a QPointer.
    static void ok(dlgClassName* editor)
    {
        child<QPushButton>(editor, "OKButton")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Builds the item as an editor would hand it to the store, without opening one. The start is
    // in minutes after midnight, so 1140 moves Junior from 6 PM to 7 PM while the day, length,
    // class and room match the stored row.
    static SchedItem juniorAt(const QString& key, int start)
    {
        SchedItem item;
        item.k = key;
        item.day = 1;
        item.start = start;
        item.duration = 60;
        item.classk = QStringLiteral("HQ.junior");
        item.roomk = QStringLiteral("HQ.hall1");
        item.classcolor = 7;
        item.roomcolor = 8;
        item.started = QDate(2024, 1, 1);
        item.recurfreq = 1;
        return item;
    }

    // Keys of the two class times made in SetUp: Junior at 6 PM and Adult at 5 PM, both on Monday.
    QString m_junior;
    QString m_adult;
};

// Each case opens Junior's editor, lets the timetable change under it, and only then edits and
// saves. A save that went by item number instead of key would hit Adult or nothing at all in at
// least the first case.
TEST_F(ClassTimeSaveTest, TheEditorSavesItsOwnClassTimeWhateverTheTimetableDidMeanwhile)
{
    const struct
    {
        const char* what;
        // Runs between opening the editor and saving it.
        std::function<void()> meanwhile;
    } cases[] = {
        {"another week chosen",
         [this] {
             schedule().chooseWeek(QDate(2024, 11, 20)); // Junior ended: Adult is item 1
         }},
        {"a holiday saved",
         [this] {
             holiday("Founders Day", QDate(2024, 11, 10));
             schedule().reloadsched(true);
         }},
        {"another class time saved",
         [this] {
             // Opens a second editor while Junior's is still open. The ASSERT leaves only this
             // lambda, not the test, and needs it to return void.
             dlgClassName* adult = editNamed("Adult", QDate(2024, 11, 11));
             ASSERT_TRUE(adult);
             startAt(adult, QTime(16, 0));
             ok(adult);
         }},
        {"the timetable rebuilt shorter",
         [this] {
             // Day 46000 counts from 30 December 1899 and is 9 December 2025, long after the week
             // shown, so Adult drops out at the reload and the list gets shorter.
             db().execNative("UPDATE ClassTimes SET started = 46000 WHERE k = ?", {m_adult});
             schedule().reloadsched(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        schedule().chooseWeek(QDate(2024, 11, 11));
        dlgClassName* editor = editNamed("Junior", QDate(2024, 11, 11));
        ASSERT_TRUE(editor);
        // The key is checked before anything happens meanwhile, so a later mismatch can only come
        // from the change or the save.
        ASSERT_EQ(editor->reuseKey(), m_junior);
        c.meanwhile();
        // Taken after the change, not before it, because two of the cases alter Adult's row
        // themselves.
        const QString adultAfterMeanwhile = row(m_adult);
        QPointer<dlgClassName> watched = editor;
        startAt(editor, QTime(19, 0));
        // Ticking the scanner and filling in its minutes makes the save write a row into a second
        // table, which must carry the edited class time's key too.
        child<GridView>(editor, "tlstscan")->grid().cell(0, "use").setCheck(Qt::Checked);
        child<GridView>(editor, "tlstscan")->grid().setValue(0, "before", "10");
        child<GridView>(editor, "tlstscan")->grid().setValue(0, "duration", "30");
        ok(editor);
        EXPECT_TRUE(dialogs().messages().isEmpty());
        EXPECT_TRUE(watched.isNull()) << "saved and closed";
        // 7 PM is 19 * 60 = 1140.
        EXPECT_EQ(row(m_junior), "1|1140|HQ.junior");
        EXPECT_EQ(row(m_adult), adultAfterMeanwhile) << "only the edited class time changes";
        EXPECT_EQ(db().scalarNative("SELECT group_concat(classk || '|' || minutes) FROM "
                                    "inputsforclasses")
                      .toString(),
                  m_junior + "|30")
            << "the scanner window goes under the edited key";
        // Undoes the save and whatever the case did: Junior back to 1080 (6 PM), Adult back to
        // 1020 (5 PM) and to a start on day 45292, 1 January 2024.
        db().execNative("DELETE FROM inputsforclasses");
        db().execNative("UPDATE ClassTimes SET [start time] = 1080 WHERE k = ?", {m_junior});
        db().execNative("UPDATE ClassTimes SET [start time] = 1020, started = 45292 WHERE k = ?",
                        {m_adult});
        dialogs().clear();
    }
}

TEST_F(ClassTimeSaveTest, ThePointValueIsTheNumberTypedFirstAndLettersAreRefusedAtOk)
{
    // Declared outside the lambdas because it must outlive one case: the opening step of the next
    // case looks here for an editor that a refusal left open. It turns null by itself when a save
    // closed the editor.
    QPointer<dlgClassName> editor;
    expectCountBox(
        {.caption = QStringLiteral("Point Value"),
         .open =
             [&] {
                 // The editor of the last case holds a refused text: it is given up unsaved.
                 if (editor) {
                     // The answer is queued before the click, since the question about unsaved
                     // changes is asked while the click is being handled.
                     dialogs().answer(Dialogs::No);
                     child<QPushButton>(editor, "CancelButton")->click();
                     dialogs().clear();
                 }
                 // The old editor has to be destroyed before the next is opened, so that the
                 // lesson gets a fresh one with nothing typed in it.
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 // Puts the points back to 1 so that a value stored by the previous case cannot
                 // pass for the result of this one; the reload follows for the same reason.
                 db().execNative("UPDATE ClassTimes SET points = 1 WHERE k = ?", {m_junior});
                 schedule().chooseWeek(QDate(2024, 11, 11));
                 schedule().reloadsched(true);
                 editor = editNamed("Junior", QDate(2024, 11, 11));
                 return editor ? child<QLineEdit>(editor, "txtpointvalue") : nullptr;
             },
         .ok = [&] { ok(editor); },
         .stored =
             [&] {
                 // Read straight from the table, so the check sees the stored number and not the
                 // text in the box.
                 return db().scalarNative("SELECT points FROM ClassTimes WHERE k = ?", {m_junior});
             }},
        {{"abc", nullptr},
         {"", nullptr},
         {"-1", nullptr},
         {"1e3", nullptr},
         {"12 points", "12", "12"},
         {"2.5", "2.5"},
         {"7.5", "7.5"},
         {"1001", nullptr}},
        dialogs());
}

// The "add" editor is opened in one week and saved after another was chosen. The new row must not
// land on an item of the rebuilt timetable, so both existing rows are compared as well.
TEST_F(ClassTimeSaveTest, ANewClassTimeIsInsertedOnceWhenTheTimetableWasRebuilt)
{
    schedule().add_display("HQ.north", "Northside", "dojang");
    schedule().chooseWeek(QDate(2024, 11, 11));
    dlgClassName* editor = open("add");
    ASSERT_TRUE(editor);
    schedule().chooseWeek(QDate(2024, 11, 20));
    choose(editor, "cmbloc", "Northside");
    choose(editor, "cmbname", "Adult");
    choose(editor, "cmbroom", "Hall 1");
    ComboItems::selectKey(combo(editor, "cmbday"), "2");
    startAt(editor, QTime(9, 0));
    // Both rows are recorded just before OK, so the later comparison covers the save alone.
    const QString junior = row(m_junior);
    const QString adult = row(m_adult);
    ok(editor);
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Two class times from SetUp and the new one; a fourth would mean a double insert.
    ASSERT_EQ(count("ClassTimes"), 3);
    // The new key is not known beforehand, so the row is found by the highest id. Its start of 9
    // AM is 9 * 60 = 540.
    const QString key =
        db().scalarNative("SELECT k FROM ClassTimes ORDER BY id DESC LIMIT 1").toString();
    EXPECT_EQ(row(key), "2|540|HQ.adult");
    EXPECT_EQ(row(m_junior), junior);
    EXPECT_EQ(row(m_adult), adult);
}

TEST_F(ClassTimeSaveTest, AClassTimeDeletedElsewhereIsRefusedOnceThenOffersNoSaveAndClosesQuietly)
{
    // A class time can go in two ways, marked as deleted with its row kept or removed from the
    // table, and the editor must answer both alike.
    for (const char* elsewhere : {"UPDATE ClassTimes SET deleted = 45600 WHERE k = ?",
                                  "DELETE FROM ClassTimes WHERE k = ?"}) {
        SCOPED_TRACE(elsewhere);
        dlgClassName* editor = editNamed("Junior", QDate(2024, 11, 11));
        ASSERT_TRUE(editor);
        {
            // A second connection plays another workstation. The block closes it before the save,
            // so it holds nothing open while the editor writes.
            Db::Connection second;
            second.open(db().connectionString());
            second.execNative(QString::fromLatin1(elsewhere), {m_junior});
        }
        // Taken after the deletion, so every later comparison shows only what the editor itself
        // wrote.
        const QString before = stored();
        startAt(editor, QTime(19, 0));
        QPointer<dlgClassName> watched = editor;
        ok(editor);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const Dialogs::Message refusal = dialogs().messages().first();
        EXPECT_EQ(refusal.title, QLatin1String("Changed Elsewhere"));
        EXPECT_EQ(refusal.icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(
            refusal.text.startsWith("The class time \"Junior on Monday at 6:00 PM\" was deleted "
                                    "elsewhere"))
            << refusal.text.toStdString();
        // The editor must still exist before its controls are read in the lines that follow, hence
        // ASSERT and not EXPECT.
        ASSERT_FALSE(watched.isNull()) << "the editor stays with what the user typed";
        EXPECT_EQ(child<TimeBox>(editor, "starttime")->time(), QTime(19, 0));
        auto* okButton = child<QPushButton>(editor, "OKButton");
        EXPECT_FALSE(okButton->isEnabled()) << "no save is offered that cannot succeed";
        EXPECT_EQ(okButton->toolTip(), QLatin1String("This class time was deleted elsewhere, so "
                                                     "there is nothing to save it to."));

        // Edits after it offer no save; a second OK asks and writes nothing.
        startAt(editor, QTime(20, 0));
        // Typing normally offers a save, so a further edit checks that the refusal outlasts it.
        EXPECT_FALSE(okButton->isEnabled());
        // A click on a disabled button does nothing in Qt, so the message count stays at 1 and the
        // tables stay as they were.
        ok(editor);
        EXPECT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(stored(), before);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull()) << "the editor closes";
        EXPECT_EQ(dialogs().messages().size(), 1) << "nothing is asked about a gone class time";
        EXPECT_EQ(stored(), before);
        dialogs().clear();
        // In the first round the row is still there with its deleted mark, in the second it is
        // gone. Removing it first lets one INSERT restore both without a duplicate key.
        db().execNative("DELETE FROM ClassTimes WHERE k = ?", {m_junior});
        // Rebuilds Junior as SetUp made it: 1080 is 6 PM, 45292 is 1 January 2024 and 45607 is 11
        // November 2024, its last date.
        db().execNative("INSERT INTO ClassTimes (db, k, class, roomk, day, [start time], "
                        "duration, started, cancelled, recurfreq, recurtype, holidays, points) "
                        "VALUES ('HQ', ?, 'HQ.junior', 'HQ.hall1', 1, 1080, 60, 45292, 45607, 1, "
                        "0, 0, 1)",
                        {m_junior});
        schedule().reloadsched(true);
    }
}

TEST_F(ClassTimeSaveTest, EachFailingStatementOfTheSaveLeavesEverythingAsStored)
{
    // The report row is inserted without a key and then given its office and id joined by a dot,
    // after which that key is read back. This must happen before the load and the snapshot, so
    // that both include the row.
    const QString reportKey = [&] {
        db().execNative("INSERT INTO ClassReportSched (db, classtimek, reportk, minutesbefore, "
                        "active, printoptions) VALUES ('HQ', ?, 'HQ.roll', 5, 1, 'default')",
                        {m_junior});
        db().execNative("UPDATE ClassReportSched SET k = db || '.' || id WHERE k IS NULL");
        return lastKey("ClassReportSched");
    }();
    // Loaded once for all rounds. It stays valid because every failed round must leave the stored
    // rows exactly as they were.
    const auto loaded = ClassTimeStore::load(m_junior);
    ASSERT_TRUE(loaded);
    const QString before = stored();
    int failing = 1;
    // Fails the first statement, then the second, and so on, until a save runs through with no
    // statement left to fail. The number of statements therefore need not be known here.
    for (;; ++failing) {
        // Built anew in each round, so nothing a failed save did to it carries over. It touches
        // every table at once: a new start time, both colours, a scanner with no loaded
        // counterpart, a loaded report going from 5 to 15 minutes, and a second report without a
        // key, which is new and is looked for below by its 20 minutes.
        ClassTimeStore::Edit edit{.item = juniorAt(m_junior, 1140),
                                  .shown = ClassTimeStore::values(loaded->item),
                                  .stored = loaded->stored,
                                  .classColour = {"HQ.junior", "Junior", 255, 7},
                                  .roomColour = {"HQ.hall1", "Hall 1", 16711680, 8},
                                  .scanners = {{"HQ.door", true, "10", "30"}},
                                  .loadedScanners = {},
                                  .reports = {{reportKey, "HQ.roll", true, "15", "screen", true},
                                              {QString(), "HQ.roll", true, "20", "default", false}},
                                  .loadedReports = {{reportKey, "HQ.roll", true, "5", "default"}}};
        db().failStatement(failing);
        try {
            ClassTimeStore::save(edit);
        } catch (const Db::DbError&) {
            // The failure is lifted before the tables are read, so that it cannot strike the query
            // of the check itself.
            db().clearFailure();
            EXPECT_EQ(stored(), before) << "statement " << failing;
            // A transaction left open would make the next round run inside the failed one.
            EXPECT_FALSE(db().inTransaction());
            continue;
        }
        db().clearFailure();
        break;
    }
    // The loop ends one past the last number that made the save fail, so this guards against a
    // save that passes early because the failures never reached its later statements.
    EXPECT_GE(failing, 7) << "the row, two colours, the scanner and three report statements";
    // The successful round is checked too: the row at 1140, the new report and the scanner's 30
    // minutes all came from the same save.
    EXPECT_EQ(row(m_junior), "1|1140|HQ.junior");
    EXPECT_EQ(db().scalarNative("SELECT count(*) FROM ClassReportSched WHERE deleted IS NULL AND "
                                "minutesbefore = 20 AND classtimek = ?",
                                {m_junior})
                  .toInt(),
              1);
    EXPECT_EQ(db().scalarNative("SELECT minutes FROM inputsforclasses WHERE classk = ?", {m_junior})
                  .toInt(),
              30);
}

TEST_F(ClassTimeSaveTest, TheScheduleCommandsRefuseAnItemGoneElsewhereAndShowWhatIsStored)
{
    // Both commands act on the selected lesson straight from the schedule window, with no editor
    // between.
    for (const char* command : {"delete", "setlast"}) {
        SCOPED_TRACE(command);
        schedule().add_display("HQ.north", "Northside", "dojang");
        schedule().chooseWeek(QDate(2024, 11, 11));
        WeekTimetable& t = *schedule().ctMD();
        for (int n = 1; n <= t.itemCount(); ++n) {
            if (t.item(n).text.startsWith("Adult"))
                t.setCurrentItem(n);
        }
        ASSERT_GT(t.currentItem(), 0);
        {
            // The timetable is not reloaded after this, so it still lists Adult and the command is
            // given on a lesson that is already gone.
            Db::Connection second;
            second.open(db().connectionString());
            second.execNative("UPDATE ClassTimes SET deleted = 45600 WHERE k = ?", {m_adult});
        }
        const QString before = stored();
        // Each command asks first, so the Yes must be waiting before it is sent. The count of 2
        // below is that question and the refusal after it.
        dialogs().answer(Dialogs::Yes);
        open(command);
        EXPECT_EQ(stored(), before);
        ASSERT_EQ(dialogs().messages().size(), 2) << "the question, then the refusal";
        EXPECT_TRUE(dialogs().messages().last().text.contains(
            Db::recordGoneMessage(QStringLiteral("class time"))));
        // The test does no reload of its own, so Adult can only have left the list because the
        // refused command read the store again.
        for (int n = 1; n <= t.itemCount(); ++n)
            EXPECT_FALSE(t.item(n).text.startsWith("Adult")) << "the timetable shows the store";
        // Brings the row back for the second command; the display and week calls at the top of the
        // loop come after it.
        db().execNative("UPDATE ClassTimes SET deleted = NULL WHERE k = ?", {m_adult});
        dialogs().clear();
    }
}

TEST_F(ClassTimeSaveTest, RoomsAndClassesWithoutAKeyAreKeyedTogetherOrNotAtAll)
{
    db().execNative("INSERT INTO Rooms (db, dojang, room) VALUES ('HQ', 'HQ.north', 'Mat 3')");
    db().execNative("INSERT INTO Classes (db, dojang, art, description, active) VALUES ('HQ', "
                    "'HQ.north', 'HQ.karate', 'Seniors', 1)");
    // As rows stored by an older version: without their keys.
    db().execNative("UPDATE Rooms SET k = NULL WHERE room = 'Mat 3'");
    db().execNative("UPDATE Classes SET k = NULL WHERE description = 'Seniors'");
    // Counts rooms and classes without a key, as "rooms|classes". It reads "1|1" here with just
    // the two rows above unkeyed.
    const auto unkeyed = [&] {
        return db()
            .scalarNative("SELECT (SELECT count(*) FROM Rooms WHERE k IS NULL) || '|' || "
                          "(SELECT count(*) FROM Classes WHERE k IS NULL)")
            .toString();
    };
    // Each round fails one statement further on. When the second fails, the rooms have already
    // been dealt with, and "1|1" shows that this was undone with it.
    int failing = 1;
    for (;; ++failing) {
        db().failStatement(failing);
        try {
            ClassTimeStore::keyRoomsAndClasses();
        } catch (const Db::DbError&) {
            db().clearFailure();
            EXPECT_EQ(unkeyed(), "1|1") << "statement " << failing;
            continue;
        }
        db().clearFailure();
        break;
    }
    // Ending at 3 or more means that at least statements 1 and 2 were failed in turn and rolled
    // back.
    EXPECT_GE(failing, 3) << "rooms and classes";
    EXPECT_EQ(unkeyed(), "0|0");
    // The key is the office and the row's id joined by a dot, so a room of HQ with id 5 would get
    // "HQ.5".
    EXPECT_EQ(
        db().scalarNative("SELECT k = db || '.' || id FROM Rooms WHERE room = 'Mat 3'").toInt(), 1);
}

TEST_F(ClassTimeSaveTest, TheColourOfAClassOrRoomIsWhatIsStoredAndNoneWithoutOne)
{
    // One row has a colour and the other NULL, so the lookups below can tell a stored colour from
    // none. A key that belongs to the other table and an empty key must also give no value instead
    // of an error or a default.
    db().execNative("UPDATE Classes SET color = 255 WHERE k = 'HQ.junior'");
    db().execNative("UPDATE Rooms SET color = NULL WHERE k = 'HQ.hall1'");
    using ClassTimeStore::Colour;
    EXPECT_EQ(ClassTimeStore::colourOf(Colour::Class, "HQ.junior"), std::optional<qint32>(255));
    EXPECT_EQ(ClassTimeStore::colourOf(Colour::Room, "HQ.hall1"), std::nullopt);
    EXPECT_EQ(ClassTimeStore::colourOf(Colour::Class, "HQ.hall1"), std::nullopt)
        << "a room's key names no class";
    EXPECT_EQ(ClassTimeStore::colourOf(Colour::Room, ""), std::nullopt);
}

TEST_F(ClassTimeSaveTest, TheScheduleWindowsDeleteOrLastClassUnderAnOpenEditorIsReckonedWith)
{
    // The three cases mark where a conflict begins: a deletion is refused, the same field changed
    // on both sides is refused, and different fields changed on both sides are merged.
    const struct
    {
        const char* command;
        bool endHere;     // the editor gives the class time a last date of its own
        const char* said; // the refusal; none when the save goes through
    } cases[] = {
        {"delete", false, "The class time \"Adult on Monday at 5:00 PM\" was deleted elsewhere"},
        {"setlast", true,
         "The class time \"Adult on Monday at 5:00 PM\" was changed elsewhere since it was shown "
         "here: its Date of Last Class "},
        {"setlast", false, nullptr},
    };
    schedule().chooseWeek(QDate(2024, 11, 11));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.endHere ? " and an end here" : ""));
        QPointer<dlgClassName> editor = editNamed("Adult", QDate(2024, 11, 11));
        ASSERT_TRUE(editor);
        auto* points = child<QLineEdit>(editor, "txtpointvalue");
        // Selecting the text first makes the typed 3 replace the stored 1 instead of joining it.
        points->selectAll();
        QTest::keyClicks(points, "3");
        if (c.endHere)
            child<QCheckBox>(editor, "chkEnd")->click();
        // The schedule window's own command on the same lesson, the editor still open.
        dialogs().answer(Dialogs::Yes);
        // Called again to make Adult the current item, because the command that follows acts on
        // the selection.
        ASSERT_TRUE(editNamed("Adult", QDate(2024, 11, 11)));
        open(c.command);
        // Taken after the command, so its deletion or last date counts as stored and only the
        // editor's own writes would differ.
        const QString before = stored();
        // Drops the command's question, so that the messages counted below come from the save
        // alone.
        dialogs().clear();
        ok(editor);

        if (c.said) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(c.said)))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(stored(), before) << "nothing is written";
            ASSERT_TRUE(editor);
            // After the refused last date the editor shows the stored row: the typed 3 is gone,
            // and the end box stays ticked because the schedule window has set a last date as
            // well.
            if (c.endHere) {
                EXPECT_EQ(points->text(), "1") << "the editor shows what is stored";
                EXPECT_TRUE(child<QCheckBox>(editor, "chkEnd")->isChecked());
            }
            editor->close();
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
            EXPECT_TRUE(editor.isNull()) << "saved and closed";
            // Adding 2415018.5 turns the stored day number into a Julian day for SQLite: 45607
            // gives 2460625.5, which is 11 November 2024. The editor changed the points alone, so
            // the date set by the command must survive beside them.
            EXPECT_EQ(db().scalarNative("SELECT points || '|' || date(cancelled + 2415018.5) FROM "
                                        "ClassTimes WHERE k = ?",
                                        {m_adult})
                          .toString(),
                      "3.0|2024-11-11")
                << "the last class set in the schedule window stays beside the points";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs().clear();
        // Clears the deletion, the last date and the points so that the next case starts from the
        // same row, and reloads because the timetable does not see plain SQL.
        db().execNative("UPDATE ClassTimes SET deleted = NULL, cancelled = NULL, points = 1 "
                        "WHERE k = ?",
                        {m_adult});
        schedule().reloadsched(true);
    }
}

TEST_F(ClassTimeSaveTest, OnlyTheScannerWindowsAndReportsChangedHereAreWrittenEachAsStored)
{
    // Two reports and a scanner window of the class time, as stored before each case.
    const auto seed = [this] {
        // Wipes both tables first, so rows written by the previous case cannot reach the next. The
        // second report has no minutes on purpose, to show that a save does not turn NULL into a
        // number.
        db().execNative("DELETE FROM ClassReportSched");
        db().execNative("DELETE FROM inputsforclasses");
        db().execNative("INSERT INTO ClassReportSched (db, k, classtimek, reportk, "
                        "minutesbefore, active, printoptions) VALUES ('HQ', 'HQ.rs1', ?, "
                        "'HQ.roll', 5, 1, 'default'), ('HQ', 'HQ.rs2', ?, 'HQ.roll', NULL, 1, "
                        "'default')",
                        {m_adult, m_adult});
        db().execNative("INSERT INTO inputsforclasses (classk, inputk, use, minutesbeforestart, "
                        "minutes) VALUES (?, 'HQ.door', 1, 10, 30)",
                        {m_adult});
    };
    // Joins reports and scanner windows into one ordered string. NULL minutes are spelled "null"
    // to keep them apart from 0, and the last part of a report is 1 once it has been updated, so a
    // 0 there shows that the save left that row alone.
    const auto rows = [this] {
        return db()
            .scalarNative("SELECT group_concat(r, ';') FROM (SELECT k || '|' || "
                          "ifnull(minutesbefore, 'null') || "
                          "'|' || printoptions || '|' || (updated IS NOT NULL) AS r FROM "
                          "ClassReportSched UNION ALL SELECT inputk || '|' || use || '|' || "
                          "minutesbeforestart || '|' || minutes FROM inputsforclasses ORDER BY 1)")
            .toString();
    };
    // Each case pairs a change made elsewhere with one cell edited here. In the first, minutes
    // become 20 elsewhere and the output becomes "screen" here, giving "HQ.rs1|20|screen|1" with
    // both kept. Two changes to the same report field, or a scanner window touched on both sides,
    // are refused.
    const struct
    {
        const char* what;
        const char* elsewhere;
        const char* list;   // the list edited here
        const char* column; // and its cell
        const char* value;
        const char* said; // the refusal; none when the save goes through
        const char* after;
        // Defaults to the first row, so only the case that edits the second report, HQ.rs2, has to
        // name it.
        int row = 0; // of the list
    } cases[] = {
        {"another field of the report",
         "UPDATE ClassReportSched SET minutesbefore = 20 WHERE k = "
         "'HQ.rs1'",
         "tlstreports", "output", "screen", nullptr,
         "HQ.door|1|10|30;HQ.rs1|20|screen|1;HQ.rs2|null|default|0"},
        {"a report stored without minutes",
         "UPDATE ClassReportSched SET minutesbefore = 20 "
         "WHERE k = 'HQ.rs1'",
         "tlstreports", "output", "screen", nullptr,
         "HQ.door|1|10|30;HQ.rs1|20|default|0;HQ.rs2|null|screen|1", 1},
        {"the report's output twice",
         "UPDATE ClassReportSched SET printoptions = 'screen' WHERE "
         "k = 'HQ.rs1'",
         "tlstreports", "output", "printer",
         "The scheduled report \"Roll\" was changed elsewhere since it was shown here: its Output ",
         nullptr},
        {"the report deleted", "UPDATE ClassReportSched SET deleted = 46000 WHERE k = 'HQ.rs1'",
         "tlstreports", "output", "printer", "The scheduled report \"Roll\" was deleted elsewhere",
         nullptr},
        {"the scanner window's minutes", "UPDATE inputsforclasses SET minutes = 45", "tlstscan",
         "duration", "40", "The scanner window of this class on \"Door\" was changed elsewhere",
         nullptr},
        {"the scanner window deleted", "UPDATE inputsforclasses SET deleted = 46000", "tlstscan",
         "before", "12", "The scanner window of this class on \"Door\" was changed elsewhere",
         nullptr},
    };
    schedule().chooseWeek(QDate(2024, 11, 11));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeding comes before the editor opens, since the editor must load these rows as its
        // starting point for the change made elsewhere to be noticed.
        seed();
        QPointer<dlgClassName> editor = editNamed("Adult", QDate(2024, 11, 11));
        ASSERT_TRUE(editor);
        {
            Db::Connection second;
            second.open(db().connectionString());
            second.execNative(QString::fromLatin1(c.elsewhere));
        }
        // Read after the change made elsewhere, which a refused save must leave standing.
        const QString before = rows();
        Grid& list = child<GridView>(editor, c.list)->grid();
        list.setValue(c.row, QLatin1String(c.column), QLatin1String(c.value));
        dialogs().clear();
        ok(editor);

        if (c.said) {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(c.said)))
                << dialogs().messages().first().text.toStdString();
            EXPECT_EQ(rows(), before) << "nothing is written";
            ASSERT_TRUE(editor);
            editor->close();
        } else {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
            // The whole string is compared, so a write to a row that was not edited here fails the
            // case as well.
            EXPECT_EQ(rows(), QLatin1String(c.after));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs().clear();
    }
}

TEST_F(ClassTimeSaveTest, TheEditorOpensOnTheClassTimeAsStoredNotAsTheTimetableKeptIt)
{
    schedule().chooseWeek(QDate(2024, 11, 11));
    schedule().add_display("HQ.north", "Northside", "dojang");
    // Northside is added here, before the other connection writes, so that the timetable holds the
    // old values. The flag keeps editNamed from adding it again after the write.
    m_northsideShown = true;
    {
        Db::Connection second;
        second.open(db().connectionString());
        // Changes two fields the timetable has already read, with no reload after it.
        second.execNative("UPDATE ClassTimes SET points = 4, duration = 45 WHERE k = ?", {m_adult});
    }
    dlgClassName* editor = editNamed("Adult", QDate(2024, 11, 11));
    ASSERT_TRUE(editor);
    EXPECT_EQ(child<QLineEdit>(editor, "txtpointvalue")->text(), "4");
    // The control counts seconds, so 45 minutes are 2700, not the length the timetable read
    // earlier.
    EXPECT_EQ(child<DurationEdit>(editor, "dur")->TotalSeconds(), 45 * 60);
    startAt(editor, QTime(16, 0));
    ok(editor);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().value(0).text.toStdString();
    // Only the start was edited, to 16 * 60 = 960. The 45 minutes and 4 points must come through
    // the save, where an editor filled from the timetable's old copy would have written the
    // earlier values back.
    EXPECT_EQ(db().scalarNative("SELECT [start time] || '|' || duration || '|' || points FROM "
                                "ClassTimes WHERE k = ?",
                                {m_adult})
                  .toString(),
              "960|45|4.0");
}

TEST_F(ClassTimeSaveTest, ALessonWhoseClassTimeIsGoneOpensNoEditorAndTheTimetableShowsTheStore)
{
    schedule().chooseWeek(QDate(2024, 11, 11));
    schedule().add_display("HQ.north", "Northside", "dojang");
    m_northsideShown = true;
    // The order matters: the marked row can be restored by the UPDATE at the top of the second
    // round, while the removed one cannot, so the removal comes last.
    for (const char* elsewhere : {"UPDATE ClassTimes SET deleted = 45600 WHERE k = ?",
                                  "DELETE FROM ClassTimes WHERE k = ?"}) {
        SCOPED_TRACE(elsewhere);
        // Does nothing in the first round; in the second it lifts the mark left by the first, and
        // the reload then puts Adult back on the timetable.
        db().execNative("UPDATE ClassTimes SET deleted = NULL WHERE k = ?", {m_adult});
        schedule().reloadsched(true);
        {
            Db::Connection second;
            second.open(db().connectionString());
            second.execNative(QString::fromLatin1(elsewhere), {m_adult});
        }
        dialogs().clear();
        // The returned pointer is ignored on purpose. Whether an editor stayed open is asked of
        // the window list instead, once deferred deletions have been delivered.
        editNamed("Adult", QDate(2024, 11, 11));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(WindowFactory::loadedOfKind(ClassNameKind).isEmpty());
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(
            "The class time \"Adult on Monday at 5:00 PM\" was deleted elsewhere"))
            << dialogs().messages().first().text.toStdString();
        const WeekTimetable& t = *schedule().ctMD();
        for (int n = 1; n <= t.itemCount(); ++n)
            EXPECT_FALSE(t.item(n).text.startsWith("Adult")) << "the timetable shows the store";
    }
}

// A start time typed or pasted as staff do it is kept as typed and stored, or the box is named and
// nothing stored; the time bar never sets it back while it is typed.
TEST_F(ClassTimeSaveTest, AStartTimeTypedIsStoredAsTypedOrItsBoxIsNamed)
{
    // How the text gets into the box: typed from a caret between the hour digits, typed from the
    // start, typed over a full selection, or pasted at a caret in the middle.
    enum class Way
    {
        AfterAClickOnTheHour,
        AfterHome,
        OverTheWholeText,
        PastedInTheMiddle
    };
    // The box starts at "06:00 PM" in every case. A 5 typed after the first digit gives 05:00 PM,
    // stored as 17 * 60 = 1020, and "1:15" keeps the PM and is stored as 795. Where a text is
    // refused, or nothing is typed, the expected value is the old 18 * 60 = 1080.
    const struct
    {
        Way way;
        const char* typed;
        int stored;            // minutes into the day
        const char* refusedAs; // the message's title; null when taken
    } cases[] = {
        {Way::AfterAClickOnTheHour, "5", 17 * 60, nullptr},
        {Way::AfterHome, "0400PM", 16 * 60, nullptr},
        {Way::OverTheWholeText, "4:00 PM", 16 * 60, nullptr},
        {Way::OverTheWholeText, "9:05 am", 9 * 60 + 5, nullptr},
        {Way::AfterHome, "1:15", 13 * 60 + 15, nullptr}, // the half of the day as it was
        {Way::PastedInTheMiddle, "4:45 PM", 16 * 60 + 45, nullptr},
        {Way::OverTheWholeText, "13:00 PM", 18 * 60, "Not a time"},
        {Way::AfterAClickOnTheHour, "", 18 * 60, nullptr},
        {Way::OverTheWholeText, "4", 18 * 60, "Not a time"},
        {Way::OverTheWholeText, "4:000 PM", 18 * 60, "Not the time typed"},
        {Way::PastedInTheMiddle, "4 o'clock", 18 * 60, "Not the time pasted"},
    };
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    // The clipboard belongs to the whole desktop session. The guard puts its text back even when
    // an ASSERT leaves the test early.
    const auto clipboardBack =
        qScopeGuard([&] { QGuiApplication::clipboard()->setText(clipboardBefore); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Resets the start before the editor opens, because an accepted case has stored another
        // one.
        db().execNative("UPDATE ClassTimes SET [start time] = 1080 WHERE k = ?", {m_junior});
        dialogs().clear();
        QPointer<dlgClassName> editor = juniorEditor();
        ASSERT_TRUE(editor);
        QLineEdit* edit = child<TimeBox>(editor, "starttime")->lineEdit();
        ASSERT_EQ(edit->text(), "06:00 PM");
        edit->setFocus();
        switch (c.way) {
        case Way::AfterAClickOnTheHour: {
            // Finds the spot by asking the box which caret position each pixel gives, moving right
            // from the edge until it reaches 1. This holds for whatever font and margins the
            // machine uses.
            QPoint onTheHour(0, edit->height() / 2);
            while (edit->cursorPositionAt(onTheHour) < 1)
                onTheHour.rx()++;
            QTest::mouseClick(edit, Qt::LeftButton, {}, onTheHour);
            ASSERT_EQ(edit->cursorPosition(), 1) << "between the digits of the hour";
            break;
        }
        case Way::AfterHome:
            QTest::keyClick(edit, Qt::Key_Home);
            break;
        case Way::OverTheWholeText:
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            break;
        case Way::PastedInTheMiddle:
            // The click in the middle puts the caret inside the old text with nothing selected, so
            // the paste has to work as a whole time and not as an insertion.
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
            QGuiApplication::clipboard()->setText(QLatin1String(c.typed));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        // As a keyboard sends them: Shift pressed on its own before a capital.
        for (const QChar key : QLatin1String(c.typed)) {
            // The paste has already put the text in, so typing it as well would enter it twice.
            if (c.way == Way::PastedInTheMiddle)
                break;
            if (key.isUpper())
                QTest::keyPress(edit, Qt::Key_Shift);
            QTest::keyClick(edit, key.toLatin1(),
                            key.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
            if (key.isUpper())
                QTest::keyRelease(edit, Qt::Key_Shift, Qt::ShiftModifier);
        }
        // Recorded before OK, to show that a refusal leaves the box as the user left it.
        const QString shown = edit->text();
        ok(editor);
        if (!c.refusedAs) {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
            EXPECT_TRUE(editor.isNull()) << "saved and closed";
        } else {
            ASSERT_EQ(dialogs().messages().size(), 1);
            EXPECT_EQ(dialogs().messages().first().title, QLatin1String(c.refusedAs));
            EXPECT_TRUE(
                dialogs().messages().first().text.startsWith(QStringLiteral("The Start Time ")))
                << dialogs().messages().first().text.toStdString();
            // Must come before the box is read again: it belongs to the editor and would be gone
            // with it.
            ASSERT_FALSE(editor.isNull()) << "the editor stays with what was typed";
            EXPECT_EQ(edit->text(), shown);
            // Answers the question about unsaved changes that Cancel raises, so the editor closes
            // without storing and the next case can open its own.
            dialogs().answer(Dialogs::No);
            child<QPushButton>(editor, "CancelButton")->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Checked for accepted and refused cases alike; after a refusal this is 1080, the start
        // set at the top of the round.
        EXPECT_EQ(row(m_junior), QStringLiteral("1|%1|HQ.junior").arg(c.stored));
    }
}

// A paste longer than any time (a megabyte of separators, of digits) is refused as it lands, none
// of it typed: the box shows what it showed, the box is named with the paste quoted short, so that
// the reason shows whole, and nothing is stored.
TEST_F(ClassTimeSaveTest, APasteLongerThanAnyTimeIsRefusedAtOnceByNameWithItsReasonWhole)
{
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    const auto clipboardBack =
        qScopeGuard([&] { QGuiApplication::clipboard()->setText(clipboardBefore); });
    const qsizetype megabyte = 1 << 20;
    // Two pastes are 1,048,576 characters long. The third has only 11, three more than "04:30 PM",
    // so a slight excess is tested as well as a huge one. Each goes in by a different way of
    // pasting.
    const struct
    {
        const char* what;
        QString pasted;
        PasteRoads::Road road;
    } cases[] = {
        {"separators", QString(megabyte, u':'), PasteRoads::Road::CtrlV},
        {"digits", QString(megabyte, u'4'), PasteRoads::Road::ContextMenu},
        {"a time too many", QStringLiteral("04:30 PM PM"), PasteRoads::Road::ShiftInsert},
    };
    // Once before the loop is enough, since no case may store anything; the check at the end of
    // each round confirms it.
    db().execNative("UPDATE ClassTimes SET [start time] = 1080 WHERE k = ?", {m_junior});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs().clear();
        QPointer<dlgClassName> editor = juniorEditor();
        ASSERT_TRUE(editor);
        QLineEdit* edit = child<TimeBox>(editor, "starttime")->lineEdit();
        edit->setFocus();
        PasteRoads::paste(*edit, c.road, c.pasted);
        EXPECT_EQ(edit->text(), "06:00 PM") << "none of the paste typed";
        // The limit shows that the tooltip does not carry the whole paste, which would run to a
        // million characters.
        EXPECT_LT(edit->toolTip().size(), 200) << edit->toolTip().toStdString();
        ok(editor);
        ASSERT_EQ(dialogs().messages().size(), 1);
        const QString said = dialogs().messages().first().text;
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Not the time pasted"));
        // Only the first 8 characters of the paste are looked for, as the message may cut the
        // quotation after that. For the third case they are "04:30 PM".
        EXPECT_TRUE(
            said.startsWith(QStringLiteral("The Start Time box cannot take \"") + c.pasted.left(8)))
            << said.toStdString();
        // The end is checked apart from the beginning, because an overlong quotation would push
        // the reason out of sight.
        EXPECT_TRUE(said.endsWith(QStringLiteral(
            "as pasted: it is no time of day as h:mm AM/PM. Paste or type the time in that form.")))
            << said.toStdString();
        EXPECT_LT(said.size(), 200) << said.toStdString();
        ASSERT_FALSE(editor.isNull()) << "the editor stays";
        dialogs().answer(Dialogs::No);
        child<QPushButton>(editor, "CancelButton")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(row(m_junior), QStringLiteral("1|1080|HQ.junior")) << "nothing stored";
    }
}
