// The location editor and the location list: a new location and its caption, the name that is
// required, new rooms and classes, the display rows, a class asked for by the class-time dialog,
// the address lookup, a failing save, and the list of locations with its menus.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClassTimeEditors.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/ListWindows.h"
#include "core/ui/RoutinesOpeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "settings/ui/frmDojang.h"
#include "settings/ui/frmDojangs.h"
#include "tests/support/FailingStatements.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// The class-time dialog as the editor sees it: its class combo, its art and its refill.
class ClassTimeCaller : public QDialog, public KindStandIn<ClassTimeEditor>
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow ScheduleItemEditor ClassTimeFields ClassTimeEditor)

public:
    ClassTimeCaller()
    {
        cmbname = new QComboBox(this);
        cmbname->setObjectName(QStringLiteral("cmbname"));
        // Editable, so that it can hold a class name that is not in its list yet. The editor takes
        // that text as the name of the new class.
        cmbname->setEditable(true);
        new QVBoxLayout(this);
        layout()->addWidget(cmbname);
    }
    // The key of the BJJ row that SetUp inserts.
    QString artKey() const override { return QStringLiteral("HQ.bjj"); }
    // Rebuilds the combo from the stored classes, with each key kept beside its description. The
    // editor's new class can then be chosen by key, but only after a refill made once the class is
    // stored.
    void reloadcombo(QComboBox* combo) override
    {
        // Counted so that a test can tell one refill from none or several.
        ++refills;
        combo->clear();
        const auto rows = DBCalls::gConn().openRecordset(
            QStringLiteral("select k, description from classes order by description"));
        for (; !rows->eof(); rows->moveNext())
            ComboItems::addItem(combo, rows->text(QStringLiteral("description")),
                                rows->text(QStringLiteral("k")));
    }
    QComboBox* cmbname;
    int refills = 0;
};

// A member list's location combo, refilled when the display rows change.
class LocationComboWindow : public QWidget, public LocationComboList
{
    Q_OBJECT
    Q_INTERFACES(LocationComboList)

public:
    // The combo is a child of the window, which therefore deletes it.
    LocationComboWindow() : combo(new QComboBox(this)) {}
    QComboBox* locationCombo() const override { return combo; }
    QComboBox* combo;
};

// Runs the real editor against a test database with two members and two arts. Edits go in through
// the widgets and grids, and rows() and scalar() read the tables back with SQL of their own, so a
// check does not depend on what the editor says it saved.
class LocationEditorTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the inserts below need its database.
        SchemaTest::SetUp();
        db().execNative(
            QStringLiteral("INSERT INTO Members (db, k, [Given Names], Surname) VALUES "
                           "('HQ', 'HQ.1', 'Ann', 'Lee'), ('HQ', 'HQ.2', 'Ben', 'Ortiz')"));
        // Karate is inserted before BJJ, so the first art by name differs from the first one
        // inserted.
        db().execNative(QStringLiteral("INSERT INTO art (db, k, name) VALUES "
                                       "('HQ', 'HQ.karate', 'Karate'), ('HQ', 'HQ.bjj', 'BJJ')"));
        // The current user is the member whose display rows the editor adds.
        Routines::setUser(QStringLiteral("HQ.1"));
        DataLinks::reloadlists();
        // opendojang() finds its window through these registrations, and the tests look up the
        // open editor by the same kind.
        WindowFactory::registerKind(DojangKind, [] { return new frmDojang; });
        WindowFactory::registerKind(DojangsKind, [] { return new frmDojangs; });
    }
    void TearDown() override
    {
        // Windows close while the factory and the database still exist. The reverse order would
        // leave open editors without them.
        closeOpenWindows();
        WindowFactory::reset();
        SchemaTest::TearDown();
    }

    // The shared editor as the location list opens it: shown beside the list.
    frmDojang* openEditor(const QString& key = {})
    {
        // An empty key asks for a new location. The null caller opens the editor without blocking,
        // so the test goes on while it is shown.
        Routines::opendojang(key, nullptr);
        const QList<QWidget*> open = WindowFactory::loadedOfKind(DojangKind);
        // Null when no editor is loaded. The window is reused for another location, so a pointer
        // from an earlier call may be the same editor.
        return open.isEmpty() ? nullptr : qobject_cast<frmDojang*>(open.last());
    }
    static void typeName(frmDojang* editor, const QString& name)
    {
        // The selection makes the first key replace the old name. Keys are typed rather than set
        // because setText does not emit textEdited. An empty name sends no key and leaves the old
        // text in place.
        editor->txtname->selectAll();
        QTest::keyClicks(editor->txtname, name);
    }
    QString scalar(const QString& sql)
    {
        const QVariant value = db().scalarNative(sql);
        // A marker for NULL, so that a check can tell it from an empty string.
        return value.isNull() ? QStringLiteral("(null)") : value.toString();
    }
    QStringList rows(const QString& sql)
    {
        // Turns each row into one string with its cells joined by a bar, so a whole result is
        // compared at once. A row of 'Adults', NULL and 1 becomes "Adults|(null)|1".
        QStringList out;
        const auto rs = db().openNative(sql);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->value(i).isNull() ? QStringLiteral("(null)")
                                                : rs->value(i).toString());
            out << cells.join(u'|');
        }
        return out;
    }
    // A stored location with a room and a class of its own.
    void storeNorthHall()
    {
        // The keys are fixed, so a test can name them in its own SQL, and a second call needs the
        // old rows removed first. No display row is added, so the location opens with its display
        // box unticked.
        db().execNative(QStringLiteral("INSERT INTO dojangs (db, k, Dojang, active) VALUES ('HQ', "
                                       "'HQ.north', 'North Hall', 1)"));
        db().execNative(
            QStringLiteral("INSERT INTO Rooms (db, k, dojang, room, color, rent) "
                           "VALUES ('HQ', 'HQ.r1', 'HQ.north', 'Mat Room', 255, 12.5)"));
        db().execNative(
            QStringLiteral("INSERT INTO Classes (db, k, dojang, art, description, color, active) "
                           "VALUES ('HQ', 'HQ.c1', 'HQ.north', 'HQ.karate', 'Adults', 0, 1)"));
    }
};

TEST_F(LocationEditorTest, ANewLocationIsActiveAndShownAndItsCaptionFollowsTheName)
{
    frmDojang* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->chkactive->isChecked());
    EXPECT_TRUE(editor->chkdisplay->isChecked());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("New Venue"));
    // Row counts are never negative, so a sum of 0 means that both grids are empty.
    EXPECT_EQ(editor->rooms().rowCount() + editor->classes().rowCount(), 0);

    typeName(editor, QStringLiteral("North Hall"));
    // The star marks edits that are not saved yet.
    EXPECT_EQ(editor->windowTitle(), "*North Hall");
    EXPECT_TRUE(editor->changed());
}

// A name of spaces alone is no name: it would be stored as none.
TEST_F(LocationEditorTest, OKWithoutANameAsksAndWritesNothing)
{
    // The second pair, an empty name answered with Yes, is the one that gives the location up. The
    // two answered with No must leave the window open.
    for (const auto& [blank, answer] :
         {std::pair{"", Dialogs::No}, {"", Dialogs::Yes}, {"   ", Dialogs::No}}) {
        SCOPED_TRACE(std::string("\"") + blank + (answer == Dialogs::No ? "\", No" : "\", Yes"));
        // Closing may delete the editor. A QPointer turns null then, where a plain pointer would
        // dangle in the checks below.
        QPointer<frmDojang> editor = openEditor();
        ASSERT_TRUE(editor);
        typeName(editor, QStringLiteral("x"));
        // Typing a letter and deleting it leaves the name blank but the editor edited, so OK has
        // something to save.
        QTest::keyClick(editor->txtname, Qt::Key_Backspace);
        QTest::keyClicks(editor->txtname, QLatin1String(blank));
        // With a room added, a save that slipped through would leave a row in Rooms as well.
        editor->cmdaddroom->click();
        dialogs().clear();
        // The answer is set before the click, because the question is asked and answered inside
        // it.
        dialogs().answer(answer);
        editor->cmdOK->click();
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Venue name is Mandatory");
        EXPECT_EQ(dialogs().messages().first().buttons, Dialogs::Yes | Dialogs::No);
        if (answer == Dialogs::No) {
            // The QPointer is tested first, so a window already deleted fails the check instead of
            // crashing it.
            ASSERT_TRUE(editor && editor->isVisible());
            EXPECT_EQ(editor->focusWidget(), editor->txtname);
            editor->cmdCancel->click();
        } else {
            EXPECT_TRUE(!editor || !editor->isVisible()) << "Yes closes the window";
            EXPECT_EQ(dialogs().messages().size(), 1) << "and asks nothing more";
        }
        // No event loop runs between the rounds, so windows waiting for deletion are deleted here.
        // Otherwise the next round could meet the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(scalar("SELECT count(*) FROM dojangs"), "0");
        EXPECT_EQ(scalar("SELECT count(*) FROM Rooms"), "0");
    }
}

TEST_F(LocationEditorTest, PlusAddsAClassWithTheFirstArtByNameAndARoomWithNoRent)
{
    // The round with arts has to come first, since the other one deletes them for the rest of the
    // test.
    for (const bool withArts : {true, false}) {
        SCOPED_TRACE(withArts ? "arts" : "no arts");
        if (!withArts)
            db().execNative(QStringLiteral("DELETE FROM art"));
        QPointer<frmDojang> editor = openEditor();
        ASSERT_TRUE(editor);
        editor->cmdaddclass->click();
        Grid& classes = editor->classes();
        ASSERT_EQ(classes.rowCount(), 1);
        EXPECT_EQ(classes.cell(0, frmDojang::ClassNameColumn).displayText(), "New Class");
        // BJJ comes before Karate by name although it was inserted second. With no arts the class
        // is still added, and its art is left blank.
        EXPECT_EQ(classes.cell(0, frmDojang::ArtColumn).displayText(), withArts ? "BJJ" : "");
        EXPECT_EQ(classes.cell(0, frmDojang::ClassActiveColumn).check(), Qt::Checked);
        // The colour is optional in the style. The check asks that one is set, not which.
        EXPECT_TRUE(classes.cell(0, frmDojang::ClassColourColumn).style().backColour);

        editor->cmdaddroom->click();
        Grid& rooms = editor->rooms();
        ASSERT_EQ(rooms.rowCount(), 1);
        EXPECT_EQ(rooms.cell(0, frmDojang::RoomNameColumn).displayText(), "New Room");
        // Read by field name rather than by column, and as a number, so the way the cell formats a
        // rent of 0 does not matter.
        EXPECT_EQ(rooms.value(0, QStringLiteral("rent")).toDouble(), 0.0);
        EXPECT_TRUE(rooms.cell(0, frmDojang::RoomColourColumn).style().backColour);
        EXPECT_TRUE(editor->changed());
        editor->cmdCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LocationEditorTest, SavingStoresTheLocationItsRoomsAndClassesWithApostrophes)
{
    frmDojang* editor = openEditor();
    typeName(editor, QStringLiteral("O'Neill Hall"));
    editor->cmdaddroom->click();
    // The apostrophes here and in the location's name would end a quoted SQL string early if the
    // save pasted them in unescaped.
    editor->rooms().setValue(0, QStringLiteral("name"), QStringLiteral("Kid's Room"));
    editor->cmdaddclass->click();
    editor->cmdaddclass->click();
    // Only the second class is renamed and made inactive, so the rows read back show that each
    // class keeps its own values.
    editor->classes().setValue(1, QStringLiteral("name"), QStringLiteral("Teens"));
    editor->classes().cell(1, frmDojang::ClassActiveColumn).setCheck(Qt::Unchecked);
    editor->cmdOK->click();

    // The third column compares the key with db, a dot and the id, as in HQ.1 for id 1, and gives
    // 1 when they match.
    EXPECT_EQ(rows("SELECT Dojang, active, k = db || '.' || id FROM dojangs"),
              QStringList{"O'Neill Hall|1|1"});
    // The key exists only once the save has made it. It is read back to check that the room and
    // the display row point to this location.
    const QString key = scalar("SELECT k FROM dojangs");
    EXPECT_EQ(rows("SELECT dojang, room, rent FROM Rooms"), QStringList{key + "|Kid's Room|0"});
    EXPECT_EQ(rows("SELECT art, description, active FROM Classes ORDER BY id"),
              QStringList({"HQ.bjj|New Class|1", "HQ.bjj|Teens|0"}));
    // The display box of a new location starts ticked, so the save adds a row for the current
    // user, HQ.1.
    EXPECT_EQ(rows("SELECT instructor, dojang FROM [Instructor Display]"),
              QStringList{"HQ.1|" + key});
}

TEST_F(LocationEditorTest, TheDisplayRowsAreKeptOncePerUserAndTheCombosRefilledOnlyWhenTheyChange)
{
    storeNorthHall();
    // Never shown: the refill has to reach it as an existing window with the LocationComboList
    // interface.
    LocationComboWindow memberList;
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    // Unticked because storeNorthHall() adds no display row, so the click below ticks it.
    ASSERT_FALSE(editor->chkdisplay->isChecked());
    editor->chkdisplay->click();
    editor->cmdOK->click();
    EXPECT_EQ(rows("SELECT instructor FROM [Instructor Display] WHERE dojang = 'HQ.north'"),
              QStringList{"HQ.1"});
    EXPECT_NE(memberList.combo->findText(QStringLiteral("North Hall")), -1)
        << "the open lists show the location";

    // A refill replaces the items: a stale one stays only when nothing was refilled.
    memberList.combo->clear();
    ComboItems::addItem(memberList.combo, QStringLiteral("stale"), QStringLiteral("x"));
    editor = openEditor(QStringLiteral("HQ.north"));
    EXPECT_TRUE(editor->chkdisplay->isChecked());
    // The same name typed again makes an edit to save while the display box stays as it was.
    typeName(editor, QStringLiteral("North Hall"));
    editor->cmdOK->click();
    EXPECT_EQ(scalar("SELECT count(*) FROM [Instructor Display]"), "1") << "no second pair";
    EXPECT_EQ(memberList.combo->findText(QStringLiteral("stale")), 0)
        << "no display row changed: no refill";

    // A second member's row, so that unticking the box can be seen to remove more than the current
    // user's own.
    db().execNative(QStringLiteral(
        "INSERT INTO [Instructor Display] (instructor, dojang) VALUES ('HQ.2', 'HQ.north')"));
    editor = openEditor(QStringLiteral("HQ.north"));
    editor->chkdisplay->click();
    editor->cmdOK->click();
    EXPECT_EQ(scalar("SELECT count(*) FROM [Instructor Display]"), "0")
        << "every member's row of the location goes";
    EXPECT_EQ(memberList.combo->findText(QStringLiteral("stale")), -1);
}

TEST_F(LocationEditorTest, TheArtOfAStoredClassCannotBeChanged)
{
    storeNorthHall();
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    editor->settab(QStringLiteral("Classes"));
    // The stored class is row 0 and the added one becomes row 1. The two edits below differ in
    // nothing but that.
    editor->cmdaddclass->click();
    dialogs().clear();
    // Starting the edit is enough to be refused, so no art has to be picked.
    editor->classList()->editCell(0, frmDojang::ArtColumn);
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Cannot change style for classes");
    EXPECT_EQ(dialogs().messages().first().text, "Cannot change the style for this class");
    EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Critical);
    dialogs().clear();
    editor->classList()->editCell(1, frmDojang::ArtColumn);
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "a new class's art can be chosen";
}

TEST_F(LocationEditorTest, AStoredClassWithoutAnArtMayBeGivenOne)
{
    // A class made before the school had any art.
    storeNorthHall();
    db().execNative("UPDATE Classes SET art = NULL WHERE k = 'HQ.c1'");
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    editor->settab(QStringLiteral("Classes"));
    dialogs().clear();
    editor->classList()->editCell(0, frmDojang::ArtColumn);
    // What locks the art is that the stored class already has one, not that the class is stored.
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // Writing the value straight into the grid goes past the cell editor, so the change has to be
    // reported by hand on the next line.
    editor->classes().setValue(0, QStringLiteral("art"), QStringLiteral("HQ.bjj"));
    editor->setchanged(); // as the committed cell edit does
    editor->cmdOK->click();
    EXPECT_EQ(scalar("SELECT art FROM Classes WHERE k = 'HQ.c1'"), "HQ.bjj");
}

TEST_F(LocationEditorTest, ABlankRoomNameKeepsTheWindowOpenAndNothingIsWritten)
{
    storeNorthHall();
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    editor->rooms().setValue(0, QStringLiteral("name"), QStringLiteral("  "));
    // A valid edit beside the blank room name. The class count below stays at 1 because the
    // refusal covers the whole save.
    editor->cmdaddclass->click();
    editor->cmdOK->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->tabs->currentIndex(), 1) << "the rooms are shown";
    editor->cmdCancel->click();
    EXPECT_TRUE(editor->isVisible()) << "Cancel cannot close it either";
    EXPECT_EQ(scalar("SELECT count(*) FROM Classes"), "1");
    EXPECT_EQ(scalar("SELECT room FROM Rooms"), "Mat Room");
}

TEST_F(LocationEditorTest, AColourChosenInTheDialogColoursTheCellAndIsStored)
{
    storeNorthHall();
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    // An empty answer stands for a colour dialog that was cancelled.
    dialogs().answerColour(std::nullopt);
    editor->chooseColour(editor->rooms(), 0);
    EXPECT_FALSE(editor->changed()) << "a cancelled dialog changes nothing";
    ASSERT_EQ(dialogs().asked().size(), 1);
    EXPECT_EQ(dialogs().asked().first().message.text, "255") << "it starts at the cell's colour";

    // Green is the middle byte of the number, so it reads as green whether red or blue is the
    // lowest byte. It is stored as the plain number 65280.
    dialogs().answerColour(0x00ff00);
    editor->chooseColour(editor->rooms(), 0);
    EXPECT_EQ(editor->rooms().cell(0, frmDojang::RoomColourColumn).style().backColour,
              QColor(0, 255, 0));
    editor->cmdOK->click();
    EXPECT_EQ(scalar("SELECT color FROM Rooms"), QString::number(0x00ff00));
}

TEST_F(LocationEditorTest, TheClassComboOfTheClassTimeDialogGetsItsNewClassChosen)
{
    // This test passes a caller and its combo, which makes opendojang() run the editor modally.
    // The caller's typed text becomes a new class. Once OK stores it, the combo is refilled and
    // that class is chosen in it.
    storeNorthHall();
    ClassTimeCaller caller;
    caller.show();
    caller.cmbname->setEditText(QStringLiteral("Kids BJJ"));
    bool looked = false;
    // Queued before the editor opens, because opendojang() does not return until it closes. The
    // timer fires inside the modal loop and plays the user's part. Capturing locals by reference
    // works because they outlive that loop.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<frmDojang*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves the lambda alone and not the test, which is why looked is checked
        // again after the call.
        ASSERT_NE(editor, nullptr) << "the editor runs modally";
        looked = true;
        EXPECT_EQ(editor->tabs->currentIndex(), 2) << "the classes are shown";
        Grid& classes = editor->classes();
        // The stored class, Adults, and one row added from the text in the combo.
        ASSERT_EQ(classes.rowCount(), 2);
        EXPECT_EQ(classes.cell(1, frmDojang::ClassNameColumn).displayText(), "Kids BJJ");
        EXPECT_EQ(classes.cell(1, frmDojang::ArtColumn).displayText(), "BJJ");
        // The star shows that the added class already counts as an edit, so OK saves it without
        // more typing.
        EXPECT_EQ(editor->windowTitle(), "*North Hall");
        editor->cmdOK->click();
    });
    Routines::opendojang(QStringLiteral("HQ.north"), &caller, caller.cmbname);
    EXPECT_TRUE(looked);

    const QString added = scalar("SELECT k FROM Classes WHERE description = 'Kids BJJ'");
    EXPECT_EQ(scalar("SELECT art FROM Classes WHERE description = 'Kids BJJ'"), "HQ.bjj");
    EXPECT_EQ(caller.refills, 1);
    // The refill clears the combo, so the new class must be chosen after it, and by the key that
    // the save gave it.
    EXPECT_EQ(ComboItems::currentKey(caller.cmbname), added);
    EXPECT_EQ(caller.cmbname->currentText(), "Kids BJJ");
}

TEST_F(LocationEditorTest, TheSuburbFillsTheAddressFromItsPostcodesRowWhateverItsText)
{
    // The suburb contains a double quote, which would end a string delimited by double quotes if
    // the name were pasted into the query.
    db().execNative(QStringLiteral("INSERT INTO postcodes (suburb, state, country, postcode) "
                                   "VALUES ('O\"Brien Park', 'VIC', 'Australia', '3999')"));
    frmDojang* editor = openEditor();
    editor->populateregion(QStringLiteral("O\"Brien Park"), QString(), QString());
    EXPECT_EQ(editor->cmbstates->currentText(), "VIC");
    EXPECT_EQ(editor->cmbcountry->currentText(), "Australia");
    EXPECT_EQ(editor->txtpostcode->text(), "3999");

    // Changed by hand first, so that a lookup that wrongly found the row again would show by
    // putting 3999 back.
    editor->txtpostcode->setText(QStringLiteral("1000"));
    // Pasted between double quotes, this text would make a condition true for each row. Taken as a
    // plain value it matches no suburb, and the address stays as it was.
    editor->populateregion(QStringLiteral("Nowhere\" or \"1\"=\"1"), QString(), QString());
    EXPECT_EQ(editor->txtpostcode->text(), "1000") << "no row changes nothing";
    EXPECT_EQ(editor->cmbstates->currentText(), "VIC");
}

TEST_F(LocationEditorTest, AFailingClassInsertWritesNothingAndKeepsTheEdits)
{
    // The trigger makes each insert into Classes fail with this text. The location and the room
    // are valid, so the save has to undo whatever it wrote before it reached the class.
    db().execNative(QStringLiteral("CREATE TEMP TRIGGER refuse_classes BEFORE INSERT ON Classes "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    frmDojang* editor = openEditor();
    typeName(editor, QStringLiteral("North Hall"));
    editor->cmdaddroom->click();
    editor->cmdaddclass->click();
    editor->cmdOK->click();
    // Dropped before the second OK below, which has to succeed with the same edits.
    db().execNative(QStringLiteral("DROP TRIGGER refuse_classes"));

    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("disk full")));
    EXPECT_EQ(editor->windowTitle(), "*North Hall");
    // Still empty after the failure, so the editor goes on treating the location as new. A key
    // kept from the undone insert would point to a row that does not exist.
    EXPECT_TRUE(editor->locationKey().isEmpty());
    EXPECT_EQ(editor->rooms().rowCount() + editor->classes().rowCount(), 2);
    for (const char* table : {"dojangs", "Rooms", "Classes", "[Instructor Display]"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), "0")
            << table;
    editor->cmdOK->click();
    EXPECT_EQ(scalar("SELECT count(*) FROM Classes"), "1") << "a second OK stores it";
}

TEST_F(LocationEditorTest, ALocationRoomOrClassGoneOrChangedElsewhereIsNamedAndNothingIsSaved)
{
    // The three edits cover a room, a class and the location itself. The first two write to a grid
    // directly and must call setchanged(), while typing the name marks the editor as changed by
    // itself.
    const auto renameRoom = [](frmDojang* editor) {
        editor->rooms().setValue(0, QStringLiteral("name"), QStringLiteral("Big Mat"));
        editor->setchanged();
    };
    const auto renameClass = [](frmDojang* editor) {
        editor->classes().setValue(0, QStringLiteral("name"), QStringLiteral("Seniors"));
        editor->setchanged();
    };
    const auto rename = [](frmDojang* editor) { typeName(editor, QStringLiteral("South Hall")); };
    // Each case pairs a statement run elsewhere with an edit of the same row and the start of the
    // message expected. A row with its deleted column set counts as gone, just like a row that was
    // removed.
    const struct
    {
        const char* elsewhere;
        std::function<void(frmDojang*)> edit;
        const char* said;
        bool shownAgain; // the location as stored; else the edits stay
    } cases[] = {
        {"DELETE FROM dojangs", rename, "The location \"North Hall\" was deleted elsewhere", false},
        {"DELETE FROM Rooms", renameRoom, "The room \"Mat Room\" was deleted elsewhere", true},
        {"UPDATE Rooms SET deleted = 46000", renameRoom,
         "The room \"Mat Room\" was deleted elsewhere", true},
        {"DELETE FROM Classes", renameClass, "The class \"Adults\" was deleted elsewhere", true},
        {"UPDATE Rooms SET room = 'Dojo Room'", renameRoom,
         "The room \"Mat Room\" was changed elsewhere since it was shown here: its Name ", true},
        {"UPDATE Classes SET description = 'Teens'", renameClass,
         "The class \"Adults\" was changed elsewhere since it was shown here: its Name ", true},
    };
    // The names still stored: the location first, then rooms and classes that are not marked as
    // deleted. With nothing changed it gives North Hall, Mat Room and Adults.
    const auto stored = [this] {
        return rows("SELECT Dojang FROM dojangs UNION ALL SELECT room FROM Rooms WHERE deleted "
                    "IS NULL UNION ALL SELECT description FROM Classes WHERE deleted IS NULL");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        // storeNorthHall() uses fixed keys, so the rows of the last round must go before it runs
        // again.
        for (const char* table : {"dojangs", "Rooms", "Classes"})
            db().execNative(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        storeNorthHall();
        frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
        ASSERT_NE(editor, nullptr);
        c.edit(editor);
        // Runs after the editor has read the rows and before it saves, which is the moment the
        // save has to notice.
        db().execNative(QString::fromLatin1(c.elsewhere));
        // Taken after the change elsewhere, so any difference found later comes from the save.
        const QStringList before = stored();
        dialogs().clear();

        editor->cmdOK->click();

        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, "Changed Elsewhere");
        EXPECT_TRUE(dialogs().messages().first().text.startsWith(QLatin1String(c.said)))
            << dialogs().messages().first().text.toStdString();
        EXPECT_EQ(stored(), before);
        ASSERT_TRUE(editor->isVisible());
        if (c.shownAgain) {
            EXPECT_EQ(editor->windowTitle(), "North Hall");
            EXPECT_EQ(editor->txtname->text(), "North Hall");
            // One is taken off for the location's own row. After DELETE FROM Rooms, stored() gives
            // North Hall and Adults, so one grid row is left.
            EXPECT_EQ(editor->rooms().rowCount() + editor->classes().rowCount(), before.size() - 1)
                << "the rooms and classes as stored";
            EXPECT_TRUE(editor->cmdOK->isEnabled());
        } else {
            // What was typed stays in sight, with nothing to save it to.
            EXPECT_EQ(editor->windowTitle(), "South Hall");
            EXPECT_EQ(editor->txtname->text(), "South Hall");
            EXPECT_FALSE(editor->cmdOK->isEnabled());
        }
        editor->cmdCancel->click();
    }
}

TEST_F(LocationEditorTest, RoomsAndClassesLeftAsShownAreNotWrittenBack)
{
    // A save writes what was edited here and leaves the rest to others. The room's rent is edited
    // while its colour changes elsewhere, and the class is not touched at all, so its deletion
    // must neither be reported nor undone.
    storeNorthHall();
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    ASSERT_NE(editor, nullptr);
    // Elsewhere: the room recoloured (as the class-time editor does), the class deleted.
    db().execNative("UPDATE Rooms SET color = 65280");
    db().execNative("DELETE FROM Classes");
    // The rent goes from 12.5 to 15 without marking the editor as changed. The name typed next
    // does that for both.
    editor->rooms().setValue(0, QStringLiteral("rent"), 15.0);
    typeName(editor, QStringLiteral("North Dojo"));
    editor->cmdOK->click();

    // value(0) gives an empty message when the list has none, so the failure text can be built in
    // either case.
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().value(0).text.toStdString();
    EXPECT_EQ(rows("SELECT Dojang FROM dojangs"), QStringList{"North Dojo"});
    EXPECT_EQ(rows("SELECT room, color, rent FROM Rooms"), QStringList{"Mat Room|65280|15"})
        << "the rent changed here, the colour changed elsewhere";
    EXPECT_EQ(scalar("SELECT count(*) FROM Classes"), "0") << "the class left alone stays gone";
}

// Every statement after the save's commit failed in turn: the location is stored, and a failed
// reading of it again is told as saved.
TEST_F(LocationEditorTest, ALocationSavedIsToldAsSavedWhenItCannotBeReadAgain)
{
    storeNorthHall();
    // Declared outside the lambdas because they share it. Each reset replaces the editor, and the
    // QPointer turns null if the last one was deleted.
    QPointer<frmDojang> editor;
    const int afterCommit = failEachStatementAfterTheCommit(
        db(), dialogs(),
        {.reset =
             [&] {
                 if (editor) {
                     // Answers a question about saving with No, so that edits left from the last
                     // round are dropped and not stored.
                     dialogs().answer(Dialogs::No);
                     editor->close();
                 }
                 // Deletes the closed editor now, so that the next one opens fresh and reads the
                 // name restored below.
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 db().execNative("UPDATE dojangs SET Dojang = 'North Hall'");
                 editor = openEditor(QStringLiteral("HQ.north"));
                 ASSERT_TRUE(editor);
                 typeName(editor, QStringLiteral("North Dojo"));
             },
         .save = [&] { editor->cmdOK->click(); },
         .stored = [&] { return scalar("SELECT Dojang FROM dojangs"); },
         .toldWhenUnread = true});
    // Without this check the test would pass untried if the save ran no statement after its
    // commit.
    EXPECT_GE(afterCommit, 1) << "a statement after the commit was failed";
}

TEST_F(LocationEditorTest, RoomsAndClassesDeletedBeforeItOpensAreNotListedAndRefuseNoSave)
{
    storeNorthHall();
    // The rows stay in their tables and are only marked as deleted, so the editor has to filter
    // them out when it reads.
    db().execNative("UPDATE Rooms SET deleted = 46000");
    db().execNative("UPDATE Classes SET deleted = 46000");
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->rooms().rowCount(), 0);
    EXPECT_EQ(editor->classes().rowCount(), 0);

    typeName(editor, QStringLiteral("North Dojo"));
    editor->cmdOK->click();
    EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().value(0).text.toStdString();
    EXPECT_EQ(rows("SELECT Dojang FROM dojangs"), QStringList{"North Dojo"});
    // The mark is unchanged, so the save did not touch the room. It reads 46000.0 because SQLite
    // keeps the value as a real number.
    EXPECT_EQ(rows("SELECT room || '|' || deleted FROM Rooms"), QStringList{"Mat Room|46000.0"});
}

TEST_F(LocationEditorTest, AnotherLocationAskedForWhileEditingAsksToSaveFirst)
{
    storeNorthHall();
    db().execNative(QStringLiteral(
        "INSERT INTO dojangs (db, k, Dojang, active) VALUES ('HQ', 'HQ.south', 'South Hall', 1)"));
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    typeName(editor, QStringLiteral("North Hall 2"));

    dialogs().answer(Dialogs::Cancel);
    // The result is ignored because the editor already open is asked to change location. On Cancel
    // it keeps North Hall and its edits.
    openEditor(QStringLiteral("HQ.south"));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, "Confirmation");
    // The question uses the name as typed, not the one still stored.
    EXPECT_EQ(dialogs().messages().first().text, "Do you want to save changes to North Hall 2?");
    EXPECT_EQ(editor->txtname->text(), "North Hall 2") << "Cancel keeps the edits";

    dialogs().answer(Dialogs::Yes);
    openEditor(QStringLiteral("HQ.south"));
    // Yes saves the first location before the second is loaded into the same window. Loading first
    // would lose the edits.
    EXPECT_EQ(scalar("SELECT Dojang FROM dojangs WHERE k = 'HQ.north'"), "North Hall 2");
    EXPECT_EQ(editor->txtname->text(), "South Hall");
    EXPECT_EQ(editor->windowTitle(), "South Hall");
}

// The location editor open beside the lists: leaving the program asks it first.
TEST_F(LocationEditorTest, LeavingTheProgramAsksAChangedEditorFirst)
{
    storeNorthHall();
    frmDojang* editor = openEditor(QStringLiteral("HQ.north"));
    typeName(editor, QStringLiteral("North Hall 2"));
    dialogs().answer(Dialogs::Cancel);
    // Cancel has to stop the whole program from closing, not just keep this window open. After Yes
    // the edits are saved and closing may go on.
    EXPECT_FALSE(Routines::formsMayClose());
    EXPECT_TRUE(dialogs().wasAsked("Do you want to save changes to North Hall 2?"));
    EXPECT_EQ(editor->txtname->text(), "North Hall 2");
    dialogs().answer(Dialogs::Yes);
    EXPECT_TRUE(Routines::formsMayClose());
    EXPECT_EQ(scalar("SELECT Dojang FROM dojangs WHERE k = 'HQ.north'"), "North Hall 2");
}

TEST_F(LocationEditorTest, MakesqlparamHoldsForEveryRowWithTheField)
{
    frmDojang* editor = openEditor();
    // A field compared with itself is true for each row that has a value. For NULL, SQL gives NULL
    // and not true, so a row without the field is left out.
    EXPECT_EQ(editor->makesqlparam(QStringLiteral("Venue"), QStringLiteral("Dojangs.[k]")),
              "((Dojangs.[k]) = (Dojangs.[k]))");
}

// Adds the list of locations to the editor's fixture, so that a test can go from the list's menus
// to the editor and back with the same database and helpers.
class LocationListTest : public LocationEditorTest
{
protected:
    frmDojangs* openList()
    {
        // Created through the factory like the editor, and so dependent on the registration in
        // SetUp.
        auto* list = qobject_cast<frmDojangs*>(WindowFactory::create(DojangsKind));
        list->show();
        return list;
    }
    static QStringList shown(frmDojangs* list)
    {
        QStringList names;
        // Reads the rows in the order of the grid, so a comparison checks the sorting as well as
        // the names.
        const Grid& grid = list->list()->grid();
        for (int row = 0; row < grid.rowCount(); ++row)
            names << grid.rowText(row);
        return names;
    }
};

TEST_F(LocationListTest, InactiveLocationsAreGreyAndHiddenUntilAskedForAndIdZeroNeverShows)
{
    // Nowhere is active but has id 0, so nothing but its id can keep it out of the list. The
    // others are inserted as West, East, Annex to show that the list sorts by name.
    db().execNative(QStringLiteral(
        "INSERT INTO dojangs (db, id, k, Dojang, active) VALUES ('HQ', 0, 'HQ.0', 'Nowhere', 1), "
        "('HQ', 5, 'HQ.5', 'West', 0), ('HQ', 6, 'HQ.6', 'East', 1), ('HQ', 7, 'HQ.7', 'Annex', "
        "1)"));
    frmDojangs* list = openList();
    EXPECT_EQ(list->windowTitle(), "Venues");
    EXPECT_EQ(shown(list), QStringList({"Annex", "East"}));
    EXPECT_EQ(list->mnuInactive->text(), "Show &Inactive");
    // The text names what the next click will do, so it reads Show while the inactive locations
    // are hidden.
    EXPECT_FALSE(list->medven->isEnabled());
    // No row is current yet, and both actions need one to work on.
    EXPECT_FALSE(list->mactive->isEnabled());

    list->mnuInactive->trigger();
    EXPECT_EQ(shown(list), QStringList({"Annex", "East", "West"}));
    EXPECT_EQ(list->mnuInactive->text(), "Hide &Inactive");
    const QColor grey = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    Grid& grid = list->list()->grid();
    // Row 2 is West, the inactive one. An active row carries no text colour of its own, so the
    // optional is empty for East in row 1.
    EXPECT_EQ(grid.rowStyle(2).textColour, grey);
    EXPECT_FALSE(grid.rowStyle(1).textColour);

    // The Active tick follows the current row, so moving from West to East turns it on without a
    // click.
    grid.setCurrentRow(2);
    EXPECT_TRUE(list->medven->isEnabled());
    EXPECT_FALSE(list->mactive->isChecked());
    grid.setCurrentRow(1);
    EXPECT_TRUE(list->mactive->isChecked());

    list->mnuInactive->trigger();
    EXPECT_EQ(shown(list), QStringList({"Annex", "East"}));
    EXPECT_EQ(list->mnuInactive->text(), "Show &Inactive");
}

TEST_F(LocationListTest, TheEditorsOKRefillsTheListWithTheNewLocation)
{
    frmDojangs* list = openList();
    EXPECT_TRUE(shown(list).isEmpty());
    // Editing with no current row must do nothing. Opening an editor with an empty key would offer
    // a new location instead.
    list->medven->trigger();
    EXPECT_TRUE(WindowFactory::loadedOfKind(DojangKind).isEmpty()) << "no row: no editor";

    list->maddven->trigger();
    // value(0) gives null for an empty list and the cast passes it on, so a missing editor fails
    // the check below instead of crashing.
    auto* editor = qobject_cast<frmDojang*>(WindowFactory::loadedOfKind(DojangKind).value(0));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(list->isVisible()) << "the list stays usable beside the editor";
    typeName(editor, QStringLiteral("North Hall"));
    editor->cmdaddroom->click();
    editor->cmdaddroom->click();
    // Three classes against two rooms, so that counts stored in the wrong table would show.
    for (int n = 0; n < 3; ++n)
        editor->cmdaddclass->click();
    editor->cmdOK->click();
    // Nothing here asks the list to reload. The editor's OK has to refill it while both windows
    // are open.
    EXPECT_EQ(shown(list), QStringList{"North Hall"});
    EXPECT_EQ(scalar("SELECT count(*) FROM Rooms"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM Classes"), "3");
}

} // namespace

#include "LocationEditorTest.moc"
