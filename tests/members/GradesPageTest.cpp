// The Grades page of a real member window: the grading history of the chosen art, edited in
// place and deleted with the Delete key, gradings recorded from the year's events and for
// today, the event opened by a right click, and the save of every art's rows.
#include "members/ui/GradesPage.h"

#include "core/DataLinks.h"
#include "core/ui/ComboItems.h"
#include "core/ui/EventGuard.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "platform/base/Clock.h"
#include "platform/datepicker/ui/DateBox.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/EventWindowStandIn.h"
#include "tests/members/StoredGradings.h"
#include "tests/members/StudentWindowFixture.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Works the Grades page through simulated clicks and keys, then compares the list on the page with
// the rows in the database. The page keeps unsaved rows for each art while the user moves between
// arts, and a save writes them together. Recording an event or today's grading proposes the level
// after the latest earlier grading in the same art. Helpers address rows in the order shown,
// newest first, so an edit that changes a date can change the row number to use next.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Today is 20 May 2026. Hapkido's belts are White, Yellow and Black; Taekwondo's Green, Blue
// and Red. Ann holds White in Hapkido since November 2025 and Yellow since 1 May 2026. The
// calendar has the Spring grading (12 April 2026), the Winter grading (1 July 2026), a
// cancelled one in August 2026, one in 2024, and only a cancelled one in 2027.
class GradesPageTest : public StudentWindowTest
{
protected:
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        // Set after the base SetUp() so that this is the day in force when the windows open. The
        // afternoon hour shows that a grading recorded for today is kept with the time 00:00.
        Clock::setFixed(at(2026, 5, 20, 14, 0));
        Db::Connection& conn = db();
        // Black has level 10 and follows Yellow at 2, so the next belt has to be found by order
        // and not by adding 1.
        conn.execNative(
            QStringLiteral("INSERT INTO belts (db, k, art, level, description) VALUES "
                           "('HQ','HQ.b1','HQ.a1',1,'White'), ('HQ','HQ.b2','HQ.a1',2,'Yellow'), "
                           "('HQ','HQ.b3','HQ.a1',10,'Black'), ('HQ','HQ.t1','HQ.a2',1,'Green'), "
                           "('HQ','HQ.t2','HQ.a2',2,'Blue'), ('HQ','HQ.t3','HQ.a2',3,'Red')"));
        conn.execNative(
            QStringLiteral("INSERT INTO [grading calendar] (db, k, Description, Venue, [date and "
                           "time], cancelled) VALUES "
                           "('HQ','HQ.e1','Spring grading','Glenelg',?,NULL), "
                           "('HQ','HQ.e2','Winter grading','Northside',?,NULL), "
                           "('HQ','HQ.e3','Called off','Glenelg',?,46000), "
                           "('HQ','HQ.e4','Old grading','Glenelg',?,NULL), "
                           "('HQ','HQ.e5','Never held','Glenelg',?,46001)"),
            {at(2026, 4, 12, 10, 30), at(2026, 7, 1, 9, 0), at(2026, 8, 1, 9, 0),
             at(2024, 3, 1, 9, 0), at(2027, 2, 1, 9, 0)});
        // The ids 1 and 2 are taken here, so the tests expect new gradings to be stored from HQ.3
        // on.
        conn.execNative(
            QStringLiteral("INSERT INTO gradings (db, k, id, [membership number], artk, [when], "
                           "result) VALUES ('HQ','HQ.1',1,'HQ.m1','HQ.a1',?,'HQ.b1'), "
                           "('HQ','HQ.2',2,'HQ.m1','HQ.a1',?,'HQ.b2')"),
            {at(2025, 11, 1), at(2026, 5, 1)});
        // The log is static and outlives a test, so entries of an earlier one are dropped.
        EventWindowStandIn::calls.clear();
    }

    // Ann's window on the Grades page, in the art given.
    frmStudent* annGrades(const QString& art = QStringLiteral("HQ.a1"))
    {
        frmStudent* ann = open(annKey(), art);
        ann->selecttab(frmStudent::Grades);
        return ann;
    }
    static GridView* gradings(frmStudent* w) { return child<GridView>(w, "tlstgradings"); }
    static GridView* events(frmStudent* w) { return child<GridView>(w, "tlstevents"); }
    static QComboBox* arts(frmStudent* w) { return child<QComboBox>(w, "cmbArt"); }

    // The list as shown, top to bottom: event, date, level and venue of each row.
    static QStringList listed(frmStudent* w)
    {
        Grid& grid = gradings(w)->grid();
        grid.flushView(); // as the user sees it: sorted
        QStringList rows;
        // Event and level are given as keys, not as shown: a row reads "|2026-05-01 00:00|HQ.b2|",
        // with nothing before the first bar when it has no event.
        for (int row = 0; row < grid.rowCount(); ++row)
            rows << QStringList{grid.text(row, QStringLiteral("grading")),
                                grid.value(row, QStringLiteral("when"))
                                    .toDateTime()
                                    .toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                grid.text(row, QStringLiteral("result")),
                                grid.text(row, QStringLiteral("venue"))}
                        .join(u'|');
        return rows;
    }
    static QStringList eventTexts(frmStudent* w)
    {
        Grid& grid = events(w)->grid();
        QStringList texts;
        for (int row = 0; row < grid.rowCount(); ++row)
            texts << grid.rowText(row);
        return texts;
    }
    QStringList stored() { return storedGradings(db()); }

    static void doubleClickEvent(frmStudent* w, int row)
    {
        GridView* list = events(w);
        // Applies waiting changes to the view first, so that the row's rectangle is the one on
        // screen. The click goes to the viewport, which is where an item view takes its mouse
        // events.
        list->grid().flushView();
        const QModelIndex index = list->grid().itemModel()->indexOfRow(row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    static void today(frmStudent* w) { child<QPushButton>(w, "cmdToday")->click(); }
    static void rightClick(frmStudent* w, const QPoint& point)
    {
        QTest::mousePress(gradings(w)->viewport(), Qt::RightButton, {}, point);
        QTest::mouseRelease(gradings(w)->viewport(), Qt::RightButton, {}, point);
    }
    static QPoint cellPoint(frmStudent* w, int row, int column)
    {
        GridView* list = gradings(w);
        return list->visualRect(list->grid().itemModel()->indexOfRow(row, column)).center();
    }
    // Chooses the item with the key in the cell's own list, as a click on it would.
    static void choose(frmStudent* w, int row, int column, const QString& key)
    {
        GridView* list = gradings(w);
        // The cell editor is created as a child of the viewport, which is how it is found on the
        // next line.
        list->editCell(row, column);
        auto* combo = list->viewport()->findChild<QComboBox*>();
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_NE(combo, nullptr);
        const int index = combo->findData(key);
        // An empty key has to find the blank item of the list, which is how the tests clear a
        // cell.
        ASSERT_GE(index, 0) << key.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a choice by the
        // user, so it is emitted by hand.
        emit combo->activated(index);
        QCoreApplication::processEvents();
        settle();
        // The editor must be gone, or the next call could find this old combo box instead of its
        // own.
        ASSERT_EQ(list->viewport()->findChild<QComboBox*>(), nullptr);
    }
    static void editDate(frmStudent* w, int row, const QDate& day)
    {
        GridView* list = gradings(w);
        // The columns count from 1 for the event, then 2 for the date, 3 for the level and 4 for
        // the venue.
        list->editCell(row, 2);
        auto* edit = list->viewport()->findChild<DateBox*>();
        ASSERT_NE(edit, nullptr);
        edit->setDate(day);
        QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits and closes on the next turn
        settle();
        ASSERT_EQ(list->viewport()->findChild<DateBox*>(), nullptr);
    }
};

TEST_F(GradesPageTest, ListsTheArtNewestFirstAndTheLiveEventsOfTheYear)
{
    frmStudent* ann = annGrades();
    EXPECT_EQ(listed(ann), (QStringList{"|2026-05-01 00:00|HQ.b2|", "|2025-11-01 00:00|HQ.b1|"}));
    // cellView() gives the text as the user reads it, where listed() gives the stored key:
    // "Yellow" here, HQ.b2 there.
    EXPECT_EQ(gradings(ann)->grid().cellView(0, 2).text, QStringLiteral("5/1/2026"));
    EXPECT_EQ(gradings(ann)->grid().cellView(0, 3).text, QStringLiteral("Yellow"));
    // This year has events; the cancelled one is left out.
    auto* years = child<QComboBox>(ann, "cmbyear");
    EXPECT_EQ(years->currentText(), QStringLiteral("2026"));
    // The events come by date, each as day, name and venue, and include one still to come.
    EXPECT_EQ(eventTexts(ann), (QStringList{"4/12/2026 - Spring grading @ Glenelg",
                                            "7/1/2026 - Winter grading @ Northside"}));
    ComboItems::selectKey(years, QStringLiteral("2024"));
    EXPECT_EQ(eventTexts(ann), (QStringList{"3/1/2024 - Old grading @ Glenelg"}));
    ComboItems::selectKey(years, QStringLiteral("2027"));
    EXPECT_EQ(eventTexts(ann), QStringList());

    ComboItems::selectKey(arts(ann), QStringLiteral("HQ.a2"));
    EXPECT_EQ(listed(ann), QStringList());
    // Changing the year or the art only looks at other rows and must not make the window ask for a
    // save.
    EXPECT_FALSE(ann->dirty());
}

// The list has room for an event's name and a level: they show whole, not cut short.
TEST_F(GradesPageTest, AnEventsNameAndALevelShowWhole)
{
    frmStudent* ann = annGrades();
    ann->show();
    // Records the Winter grading, so that the list holds a row with an event's name besides the
    // two without.
    doubleClickEvent(ann, 1);
    GridView* list = gradings(ann);
    Grid& g = list->grid();
    g.flushView();
    ASSERT_EQ(g.rowCount(), 3);
    QStringList cut;
    for (int row = 0; row < g.rowCount(); ++row) {
        for (int column = 1; column <= 4; ++column) {
            const QString text = g.cellView(row, column).text;
            // The text is measured in the list's font against the column's width less 6 pixels.
            if (QFontMetrics(list->font()).horizontalAdvance(text) >
                list->header()->sectionSize(column) - 6)
                cut << text;
        }
    }
    EXPECT_EQ(cut, QStringList());
    // Without this the test could pass on blank cells, since an empty text is never too wide.
    bool named = false;
    for (int row = 0; row < g.rowCount(); ++row)
        named = named || g.cellView(row, 1).text.contains(QStringLiteral("Winter grading"));
    EXPECT_TRUE(named) << "the event recorded shows its name";
}

TEST_F(GradesPageTest, RecordingInTwoArtsKeepsBothAndTheSaveWritesThemKeyedApart)
{
    frmStudent* ann = annGrades();
    // Spring comes before the Yellow of 1 May: the level follows the White before it.
    doubleClickEvent(ann, 0);
    EXPECT_EQ(listed(ann), (QStringList{"|2026-05-01 00:00|HQ.b2|", "HQ.e1|2026-04-12 10:30|HQ.b2|",
                                        "|2025-11-01 00:00|HQ.b1|"}));
    // Recording marks the page as changed and enables the save button, with no other edit made.
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Grades));
    EXPECT_TRUE(child<QPushButton>(ann, "Command1")->isEnabled());
    // An event counts once for each art, so the second double click adds no row.
    doubleClickEvent(ann, 0); // entered already in this art
    EXPECT_EQ(listed(ann).size(), 3);

    ComboItems::selectKey(arts(ann), QStringLiteral("HQ.a2"));
    doubleClickEvent(ann, 0); // the same event in another art
    today(ann);
    today(ann); // follows the first of today
    // The first grading in an art takes its lowest level, Green, and the two of today go on to
    // Blue and Red. These two share a date, and the earlier entry stays above the later one.
    EXPECT_EQ(listed(ann), (QStringList{"|2026-05-20 00:00|HQ.t2|", "|2026-05-20 00:00|HQ.t3|",
                                        "HQ.e1|2026-04-12 10:30|HQ.t1|"}));

    ComboItems::selectKey(arts(ann), QStringLiteral("HQ.a1"));
    // The unsaved Spring row is still there after the visit to the other art.
    EXPECT_EQ(listed(ann).size(), 3);
    today(ann); // after the Yellow of 1 May
    // Follows Yellow and not the Spring row entered last: the dates decide which grading comes
    // before, not the order of entry.
    EXPECT_EQ(listed(ann).first(), QStringLiteral("|2026-05-20 00:00|HQ.b3|"));

    child<QPushButton>(ann, "Command1")->click();
    // One save writes both arts. The keys follow the order of recording across them: HQ.3 in
    // Hapkido, HQ.4 to HQ.6 in Taekwondo, then HQ.7 in Hapkido again.
    EXPECT_EQ(stored(), (QStringList{
                            "HQ.1|HQ.m1|HQ.a1|-|2025-11-01 00:00|HQ.b1|-|live",
                            "HQ.2|HQ.m1|HQ.a1|-|2026-05-01 00:00|HQ.b2|-|live",
                            "HQ.3|HQ.m1|HQ.a1|HQ.e1|2026-04-12 10:30|HQ.b2|-|live",
                            "HQ.4|HQ.m1|HQ.a2|HQ.e1|2026-04-12 10:30|HQ.t1|-|live",
                            "HQ.5|HQ.m1|HQ.a2|-|2026-05-20 00:00|HQ.t2|-|live",
                            "HQ.6|HQ.m1|HQ.a2|-|2026-05-20 00:00|HQ.t3|-|live",
                            "HQ.7|HQ.m1|HQ.a1|-|2026-05-20 00:00|HQ.b3|-|live",
                        }));
}

TEST_F(GradesPageTest, DeleteStampsEverySelectedRowAndNeitherComesBack)
{
    frmStudent* ann = annGrades();
    today(ann);
    Grid& grid = gradings(ann)->grid();
    ASSERT_EQ(listed(ann).size(), 3);
    // Today's new row and the White of November.
    grid.clearSelection();
    grid.setRowSelected(0, true);
    grid.setRowSelected(2, true);
    QTest::keyClick(gradings(ann), Qt::Key_Delete);
    EXPECT_EQ(listed(ann), (QStringList{"|2026-05-01 00:00|HQ.b2|"}));

    // Going to the other art and back fills the list again, which would bring deleted rows back if
    // they were only hidden.
    ComboItems::selectKey(arts(ann), QStringLiteral("HQ.a2"));
    ComboItems::selectKey(arts(ann), QStringLiteral("HQ.a1"));
    EXPECT_EQ(listed(ann), (QStringList{"|2026-05-01 00:00|HQ.b2|"}));
    doubleClickEvent(ann, 0);
    // The Spring row, dated 12 April, goes below the Yellow of 1 May and is therefore row 1.
    EXPECT_EQ(listed(ann).size(), 2);
    // Deleting the entry frees the event for entering again.
    grid.clearSelection();
    grid.setRowSelected(1, true);
    // Backspace deletes just as the Delete key does.
    QTest::keyClick(gradings(ann), Qt::Key_Backspace);
    doubleClickEvent(ann, 0);
    // With November's White deleted, nothing earlier counts any more, so Spring starts at White
    // and not at Yellow.
    EXPECT_EQ(listed(ann),
              (QStringList{"|2026-05-01 00:00|HQ.b2|", "HQ.e1|2026-04-12 10:30|HQ.b1|"}));

    ASSERT_TRUE(ann->dosave());
    // Rows deleted before their first save are written too, already stamped: HQ.3 is today's Black
    // and HQ.4 the first entry of the Spring grading.
    EXPECT_EQ(stored(), (QStringList{
                            "HQ.1|HQ.m1|HQ.a1|-|2025-11-01 00:00|HQ.b1|-|stamped",
                            "HQ.2|HQ.m1|HQ.a1|-|2026-05-01 00:00|HQ.b2|-|live",
                            "HQ.3|HQ.m1|HQ.a1|-|2026-05-20 00:00|HQ.b3|-|stamped",
                            "HQ.4|HQ.m1|HQ.a1|HQ.e1|2026-04-12 10:30|HQ.b1|-|stamped",
                            "HQ.5|HQ.m1|HQ.a1|HQ.e1|2026-04-12 10:30|HQ.b1|-|live",
                        }));
}

TEST_F(GradesPageTest, EditsInPlaceFollowTheEventAndStoreBlanksAsNull)
{
    frmStudent* ann = annGrades();
    // A date left as it was is no edit.
    editDate(ann, 1, QDate(2025, 11, 1));
    // Opening the editor and confirming the same day must leave both the page and the window
    // unchanged.
    EXPECT_FALSE(ann->tabinfo().changed(frmStudent::Grades));
    EXPECT_FALSE(ann->dirty());

    // An event brings its time and leaves the level; the blank event keeps the time.
    choose(ann, 1, 1, QStringLiteral("HQ.e2"));
    // With the event's date of 1 July this row moves from second to first place, so from here on
    // it is row 0.
    EXPECT_EQ(listed(ann).first(), QStringLiteral("HQ.e2|2026-07-01 09:00|HQ.b1|"));
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Grades));
    choose(ann, 0, 1, QString());
    EXPECT_EQ(listed(ann).first(), QStringLiteral("|2026-07-01 09:00|HQ.b1|"));

    choose(ann, 0, 3, QStringLiteral("HQ.b3"));
    choose(ann, 0, 4, QStringLiteral("HQ.d2"));
    choose(ann, 1, 4, QStringLiteral("HQ.d1"));
    // The venue is set and then cleared again, so that the save has to store null, shown as "-",
    // and not an empty text.
    choose(ann, 1, 4, QString());
    editDate(ann, 1, QDate(2026, 4, 30));
    ASSERT_TRUE(ann->dosave());
    // The row of HQ.2 lost a day, from 1 May to 30 April, and kept its level: changing a date
    // works out no new one.
    EXPECT_EQ(stored(), (QStringList{"HQ.1|HQ.m1|HQ.a1|-|2026-07-01 09:00|HQ.b3|HQ.d2|live",
                                     "HQ.2|HQ.m1|HQ.a1|-|2026-04-30 00:00|HQ.b2|-|live"}));
}

TEST_F(GradesPageTest, AWhenThatIsNoDayStaysAsTypedIsNamedAtTheSaveAndNothingIsStored)
{
    frmStudent* ann = annGrades();
    GridView* list = gradings(ann);
    // Taken before the first edit; the stored rows have to equal it after every refused save.
    const QStringList before = stored();
    // Typed into the November White's date, in the column's own form.
    // Typed into the November White's date, in the column's own form; no day clears the box.
    const auto typeWhen = [&](const char* day, const char* month, const char* year = "2027") {
        list->editCell(1, 2);
        auto* box = list->viewport()->findChild<DateBox*>();
        // EXPECT and a plain return are used here because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(box, nullptr);
        if (!box)
            return QString();
        // The text is built from the box's own format, so the test holds whatever order of day,
        // month and year the column uses. A null day gives an empty text.
        const QString typed = day ? QString(box->displayFormat())
                                        .replace(QStringLiteral("dd"), QLatin1String(day))
                                        .replace(QStringLiteral("MM"), QLatin1String(month))
                                        .replace(QStringLiteral("yyyy"), QLatin1String(year))
                                  : QString();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        // Only the digits are typed, yet the cell is expected to show the text with its
        // separators.
        QTest::keyClicks(box->lineEdit(), QString(typed).remove(QRegularExpression("\\D")));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits and closes on the next turn
        settle();
        return typed;
    };

    // One case for each way to refuse: a day that does not exist, an emptied cell, and a real day
    // in the year 24, which has a title and advice of its own.
    const struct
    {
        const char* day;
        const char* month;
        const char* year;
        const char* title;
        QString said; // after "The "When" in row 2 ", up to what to type
        QString type;
    } refused[] = {
        {"31", "02", "2027", "Not a date", QStringLiteral("holds \"%1\", which is not a date."),
         QStringLiteral("Type a day of the calendar or pick one from the calendar.")},
        {nullptr, "02", "2027", "Not a date", QStringLiteral("is empty."),
         QStringLiteral("Type a day of the calendar or pick one from the calendar.")},
        // A day of the calendar, but of a year no stored date can be.
        {"05", "03", "0024", "Year not kept",
         QStringLiteral("holds \"%1\": it has a year before 100, which no date can be kept "
                        "with."),
         QStringLiteral("Type the year with all its digits or pick the day from the calendar.")}};
    // The cases share one window, so each types over the text the refused save before it left in
    // the cell.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.day ? c.year : "cleared");
        const QString typed = typeWhen(c.day, c.month, c.year);
        EXPECT_EQ(list->grid().cellView(1, 2).text, typed) << "shown as typed";
        dialogs().clear();
        EXPECT_FALSE(ann->dosave());
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QLatin1String(c.title));
        EXPECT_EQ(dialogs().messages().first().icon, Dialogs::Icon::Warning);
        // The message counts rows from 1, so grid row 1 is "row 2". The typed text is put in only
        // where there is one, as "is empty." has no place for it.
        EXPECT_EQ(dialogs().messages().first().text, QStringLiteral("The \"When\" in row 2 ") +
                                                         (c.day ? c.said.arg(typed) : c.said) +
                                                         u' ' + c.type);
        // The refusal stops the whole save, and the old date stays in the database.
        EXPECT_EQ(stored(), before);
    }

    typeWhen("28", "02");
    dialogs().clear();
    // A good day in the same cell is all it takes: the refusals leave nothing behind that blocks
    // the save.
    ASSERT_TRUE(ann->dosave());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(stored().first(), QStringLiteral("HQ.1|HQ.m1|HQ.a1|-|2027-02-28 00:00|HQ.b1|-|live"));
}

TEST_F(GradesPageTest, ARightClickOpensTheRowsEventAtItsYearForTheMember)
{
    WindowFactory::registerKind(EventKind, [] { return new EventWindowStandIn; });
    // The event is held in 2026 while the row keeps its date in November 2025, so the two years
    // can be told apart below.
    db().execNative(QStringLiteral("UPDATE gradings SET grading='HQ.e1' WHERE k='HQ.1'"));
    db().execNative(QStringLiteral("INSERT INTO gradings (db, k, [membership number], artk) "
                                   "VALUES ('HQ','HQ.9','HQ.m1','HQ.a1')"));
    frmStudent* ann = annGrades();
    ASSERT_EQ(listed(ann).size(), 3);
    Grid& grid = gradings(ann)->grid();
    grid.clearSelection();
    // Another row than the one clicked is selected, to show that a right click leaves the
    // selection alone.
    grid.setRowSelected(0, true);

    rightClick(ann, cellPoint(ann, 1, 1));
    // The year is 2025, from the row's own date and not from the event's. It has to be set before
    // the event is chosen, as the log records the year at that moment.
    EXPECT_EQ(EventWindowStandIn::calls,
              (QStringList{"setevent(HQ.e1) in 2025", "inited", "highlightstudent(HQ.m1)"}));
    EventWindowStandIn::calls.clear();
    // The row without a date is listed last. It opens the window with an empty event key.
    rightClick(ann, cellPoint(ann, 2, 1)); // no date: this year, no event
    EXPECT_EQ(EventWindowStandIn::calls,
              (QStringList{"setevent() in 2026", "inited", "highlightstudent(HQ.m1)"}));
    EventWindowStandIn::calls.clear();
    GridView* list = gradings(ann);
    // There is no row under this point, so no window may be asked for anything.
    rightClick(ann, QPoint(10, list->viewport()->height() - 3)); // below the last row
    EXPECT_EQ(EventWindowStandIn::calls, QStringList());
    // The selection stays where it was.
    EXPECT_EQ(grid.selectedCount(), 1);
    EXPECT_TRUE(grid.isRowSelected(0));
}

TEST_F(GradesPageTest, WithNoArtChosenNothingCanBeRecorded)
{
    frmStudent* ann = annGrades();
    auto* todayButton = child<QPushButton>(ann, "cmdToday");
    EXPECT_TRUE(todayButton->isEnabled());
    // An index of -1 leaves the combo with no art, and a grading has to belong to one.
    arts(ann)->setCurrentIndex(-1);
    EXPECT_FALSE(todayButton->isEnabled());
    EXPECT_FALSE(events(ann)->isEnabled());
    EXPECT_EQ(listed(ann), QStringList());
    // Choosing an art again enables both ways of recording.
    ComboItems::selectKey(arts(ann), QStringLiteral("HQ.a2"));
    EXPECT_TRUE(todayButton->isEnabled());
    EXPECT_TRUE(events(ann)->isEnabled());
}

TEST_F(GradesPageTest, ANewMembersGradingsTakeItsKeyAndAFailedSaveLosesNone)
{
    frmStudent* nina = open(QString());
    QTest::keyClicks(child<QLineEdit>(nina, "txtgiven"), QStringLiteral("Nina"));
    QTest::keyClicks(child<QLineEdit>(nina, "txtsurname"), QStringLiteral("Nguyen"));
    chooseFamily(nina, QStringLiteral("HQ.f1"));
    nina->selecttab(frmStudent::Grades);
    EXPECT_EQ(listed(nina), QStringList());
    ComboItems::selectKey(arts(nina), QStringLiteral("HQ.a1"));
    today(nina);
    // Spring lies before today's row, so nothing precedes it and it takes White as well.
    doubleClickEvent(nina, 0);
    ComboItems::selectKey(arts(nina), QStringLiteral("HQ.a2"));
    today(nina);
    Grid& grid = gradings(nina)->grid();
    // Deletes the only grading of the second art before any save, so the save also has to store a
    // stamped row for a member without a key.
    grid.setRowSelected(0, true);
    QTest::keyClick(gradings(nina), Qt::Key_Delete);

    const QStringList before = stored();
    int failing = 1;
    // Fails statement 1 of the save, then statement 2 and so on, one for each round, until a save
    // gets through. Each round tries again with the same unsaved gradings, so a row lost by one
    // failure would be missing at the end.
    for (;; ++failing) {
        // Ends the loop if the save never succeeds, which would otherwise run forever.
        ASSERT_LT(failing, 80) << "the save never got through";
        SCOPED_TRACE(failing);
        db().failStatement(failing);
        bool saved = false;
        // The guard takes the error a failed statement raises, so saved stays false and the loop
        // goes on.
        EventGuard::run([&] { saved = nina->dosave(); });
        // Switched off before stored() runs, since that reads the database too.
        db().clearFailure();
        if (saved)
            break;
        EXPECT_EQ(stored(), before);
        // The member must not keep a key from a save that was taken back, or the next try would
        // treat it as stored.
        EXPECT_EQ(nina->k(), QString());
    }
    // At least three rounds have to fail, or the loop would have tested next to nothing.
    EXPECT_GT(failing, 3);
    const QString key = nina->k();
    ASSERT_FALSE(key.isEmpty());
    // The first two rows belong to the other member and are skipped. Numbering still starts at
    // HQ.3, so the failed tries used up no keys.
    EXPECT_EQ(
        stored().mid(2),
        (QStringList{QStringLiteral("HQ.3|%1|HQ.a1|-|2026-05-20 00:00|HQ.b1|-|live").arg(key),
                     QStringLiteral("HQ.4|%1|HQ.a1|HQ.e1|2026-04-12 10:30|HQ.b1|-|live").arg(key),
                     QStringLiteral("HQ.5|%1|HQ.a2|-|2026-05-20 00:00|HQ.t1|-|stamped").arg(key)}));
}

// A grading edited here and deleted elsewhere is refused by name as a warning, nothing is
// written, and the page shows the gradings as stored.
TEST_F(GradesPageTest, AGradingDeletedElsewhereIsRefusedAsAWarningAndThePageShowsWhatIsStored)
{
    // The row is once stamped as deleted and once removed altogether; both have to be refused with
    // the same words.
    for (const char* elsewhere : {"UPDATE gradings SET deleted = 46100 WHERE k = 'HQ.1'",
                                  "DELETE FROM gradings WHERE k = 'HQ.1'"}) {
        SCOPED_TRACE(elsewhere);
        frmStudent* ann = annGrades();
        choose(ann, 1, 3, QStringLiteral("HQ.b3"));
        {
            // A second connection to the same database plays the other user, so the open window is
            // not told of the change.
            Db::Connection other;
            other.open(db().connectionString());
            other.execNative(QLatin1String(elsewhere));
        }
        // Read after the deletion elsewhere, so that only a write by the refused save could make a
        // difference.
        const QStringList before = stored();
        EXPECT_EQ(refusedElsewhere(ann),
                  QLatin1String("This grading was deleted elsewhere since it was "
                                "shown here, so nothing was saved."));
        EXPECT_EQ(stored(), before) << "nothing is written";
        // The refused edit is dropped with its row, and the list shows the one grading left.
        EXPECT_EQ(listed(ann), (QStringList{"|2026-05-01 00:00|HQ.b2|"}));
        // Closed before the row is put back, so that the next round opens a window that reads it
        // afresh.
        ann->close();
        settle();
        // The first round leaves a stamped row and the second leaves none, so the key is cleared
        // before the insert.
        db().execNative("DELETE FROM gradings WHERE k = 'HQ.1'");
        db().execNative("INSERT INTO gradings (db, k, id, [membership number], artk, [when], "
                        "result) VALUES ('HQ','HQ.1',1,'HQ.m1','HQ.a1',?,'HQ.b1')",
                        {at(2025, 11, 1)});
    }
}

// A save that fails after the gradings were written leaves the edit pending and still checked:
// deleted elsewhere before the next save, it is refused and nothing is written.
TEST_F(GradesPageTest, AGradingEditKeptByAFailedSaveIsStillRefusedOnceDeletedElsewhere)
{
    db().execNative("DELETE FROM sizes");
    db().execNative("DELETE FROM sizegroups");
    db().execNative("INSERT INTO sizegroups (db, k, Description) VALUES ('HQ','HQ.g1','Uniforms')");
    db().execNative("INSERT INTO sizes (db, k, sizegroup, size, listorder) VALUES "
                    "('HQ','HQ.s1','HQ.g1','M',1)");
    // The sizes were written straight to the tables, so the lists are loaded again before the
    // window opens.
    DataLinks::reloadlists();
    frmStudent* ann = annGrades();
    choose(ann, 1, 3, QStringLiteral("HQ.b3"));
    // The sizes are written after the gradings: their failure takes the gradings' writes back.
    ann->selecttab(frmStudent::Sizes);
    Grid& sizes = child<GridView>(ann, "tlstsizes")->grid();
    sizes.flushView();
    // Chooses a size in the model, which gives the save a row to insert into the table the trigger
    // guards.
    sizes.itemModel()->setData(sizes.itemModel()->indexOfRow(0, 2), QStringLiteral("HQ.s1"),
                               Qt::EditRole);
    // A temporary trigger belongs to this connection alone, the one the window saves through.
    // ABORT makes the insert fail with an error.
    db().execNative("CREATE TEMP TRIGGER no_sizes BEFORE INSERT ON [member sizes] BEGIN "
                    "SELECT RAISE(ABORT, 'sizes are out'); END");
    const QStringList before = stored();
    dialogs().clear();
    EXPECT_FALSE(ann->dosave());
    // The grading had been written by then, so equal rows show that its write was taken back
    // together with the sizes.
    EXPECT_EQ(stored(), before);
    // Removed so that the next save can be refused only because of the deleted grading.
    db().execNative("DROP TRIGGER no_sizes");

    {
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative("UPDATE gradings SET deleted = 46100 WHERE k = 'HQ.1'");
    }
    // The deletion elsewhere has changed the rows, so a new state is taken to compare with.
    const QStringList stamped = stored();
    // No second edit is made: the level chosen before the failed save is still waiting and is
    // compared with the stored row again.
    EXPECT_EQ(refusedElsewhere(ann),
              QLatin1String("This grading was deleted elsewhere since it was "
                            "shown here, so nothing was saved."));
    EXPECT_EQ(stored(), stamped) << "nothing is written";
    // The refusal covers the whole save: the size, which could now be inserted, is not written
    // either.
    EXPECT_EQ(db().openRecordset("select count(*) from [member sizes]")->value(0).toInt(), 0);
}

} // namespace
