// The month attendance window: its class list, the lesson columns of a month with their week
// separators, captions, keys, tags, room colours and cancellations, the chosen lesson column,
// stored widths, and the window as F3 and the saved window list open it.
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ComboItems.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/cformdefault.h"
#include "lists/mLocale.h"
#include "lists/ui/SavedWindows.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/frmStudents.h"
#include "menus/ui/menusDispatch.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridHeader.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "schedule/ui/MonthColumns.h"
#include "schedule/ui/ScheduleWindows.h"
#include "schedule/ui/cCancellation.h"
#include "schedule/ui/frmMonth.h"
#include "tests/schedule/MonthSchool.h"
#include "tests/support/HelpKey.h"
#include "tests/support/PasteRoads.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

// Adds nothing to the school: each test stores the classes it needs before it opens the window.
class MonthWindowTest : public MonthSchool
{
};

namespace {
// What the month windows read, as their reads' log category tells it while a test listens.
QStringList& monthReads()
{
    static QStringList reads;
    return reads;
}
void noteMonthRead(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // While this handler is installed, messages of other categories are dropped and not passed on.
    if (qstrcmp(context.category, "talvora.ui.month.reads") == 0)
        monthReads() << text;
}
} // namespace

// --- Lesson columns ------------------------------------------------------------------------------

TEST_F(MonthWindowTest, F1OpensTheGuidesContents)
{
    frmMonth* w = open(QDate(2024, 10, 20));
    EXPECT_EQ(HelpKey::contentsAfterF1(w->findChild<GridView*>()), QString());
}

// Only Wednesday the 2nd falls in October's first short week, and even that week gets its
// separator. From the 7th each week has one separator and two lessons.
TEST_F(MonthWindowTest, LessonsFollowTheDaysWithASeparatorBeforeEachWeek)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    weekly(QStringLiteral("HQ.kids"), 3, 18 * 60 + 30);
    // October 2024 begins on a Tuesday.
    frmMonth* w = open(QDate(2024, 10, 20));
    // Columns 0 to 7 are fixed, so 8 is the first separator, narrow and black, and 9 the first
    // lesson.
    EXPECT_EQ(w->fixedcols, 8);
    EXPECT_EQ(captions(*w), QStringList({"|", "2 We 6:30", "|", "7 Mo 6:30", "9 We 6:30", "|",
                                         "14 Mo 6:30", "16 We 6:30", "|", "21 Mo 6:30",
                                         "23 We 6:30", "|", "28 Mo 6:30", "30 We 6:30"}));
    const GridLevel& level = w->grid().allLevels();
    EXPECT_EQ(level.column(8).width(), 30);
    EXPECT_EQ(w->grid().headerView(8).look.backColour, kBlack);
    EXPECT_EQ(level.column(9).width(), 370);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main Dojo Oct 2024 (Karate:Kids)"));
}

// The title names the location and the month, then in brackets the art and the class chosen,
// only those there are: a school without classes or without arts shows no empty brackets.
TEST_F(MonthWindowTest, TheTitleNamesOnlyTheArtAndClassThereAre)
{
    struct Case
    {
        const char* school;
        bool arts;
        bool classes;
        const char* title;
    };
    // The cases share one database, and deleted arts are not put back, so the case without arts
    // has to stay last.
    for (const Case& c :
         {Case{"an art with a class", true, true, "Main Dojo Oct 2024 (Karate:Kids)"},
          Case{"an art without classes", true, false, "Main Dojo Oct 2024 (Karate)"},
          Case{"no arts", false, false, "Main Dojo Oct 2024"}}) {
        SCOPED_TRACE(c.school);
        // Each pass starts without classes, or those of the pass before would still be named in
        // the title.
        db().execNative("DELETE FROM ClassTimes");
        db().execNative("DELETE FROM Classes");
        if (c.classes) {
            classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
            weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
        }
        if (!c.arts)
            db().execNative("DELETE FROM art");
        // The lists are read again after the changes, before the window is opened; otherwise they
        // would still hold the deleted arts.
        DataLinks::reloadlists();
        EXPECT_EQ(open(QDate(2024, 10, 20))->windowTitle(), QString::fromLatin1(c.title));
    }
}

TEST_F(MonthWindowTest, LessonsOfOneDayStandTogetherInClassTimeOrder)
{
    classOf(QStringLiteral("HQ.adults"), QStringLiteral("Adults"));
    // Stored out of order: the table orders them by weekday and start time.
    const QString late =
        weekly(QStringLiteral("HQ.adults"), 1, 19 * 60 + 45, QStringLiteral("HQ.hall"));
    const QString early = weekly(QStringLiteral("HQ.adults"), 1, 18 * 60 + 30);
    frmMonth* w = open(QDate(2024, 10, 20));
    EXPECT_EQ(captions(*w),
              QStringList({"|", "7 Mo 6:30", "7 Mo 7:45", "|", "14 Mo 6:30", "14 Mo 7:45", "|",
                           "21 Mo 6:30", "21 Mo 7:45", "|", "28 Mo 6:30", "28 Mo 7:45"}));
    // The cancellation list is indexed by grid column. Column 8 is the separator, so 9 and 10 are
    // the two lessons of the 7th.
    EXPECT_EQ(w->cancellations.classk(9), early);
    EXPECT_EQ(w->cancellations.classk(10), late);
    // Each lesson in its room's colour.
    EXPECT_EQ(w->grid().allLevels().column(9).style().backColour, QColor(255, 0, 0));
    EXPECT_EQ(w->grid().allLevels().column(10).style().backColour, QColor(0, 255, 0));
}

// The caption shows the hour in 12-hour form, while the column's key keeps the 24-hour time with
// seconds.
TEST_F(MonthWindowTest, LessonCaptionKeyAndTag)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    const QString monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    frmMonth* w = open(QDate(2024, 2, 20));
    const int c = columnOf(*w, QStringLiteral("5 Mo 6:30"));
    ASSERT_GT(c, 0);
    const GridLevel& level = w->grid().allLevels();
    EXPECT_EQ(level.column(c).key(), QStringLiteral("5 Mo 18:30:00"));
    // The tag is the day, two spaces and the class time's key. The header and datalist hold the
    // same text, and both are asked by column.
    const QString tag = QStringLiteral("5  ") + monday;
    EXPECT_EQ(w->grid().headerView(c).look.tag, tag);
    EXPECT_EQ(w->datalist.value(c), tag);
    // Here 0 is the position among the class times, not a grid column.
    EXPECT_EQ(w->getitemtime(0), QStringLiteral("18:30:00"));
}

// Hours above 12 lose 12, so 13:05 reads 1:05. Noon keeps its 12, and a quarter past midnight
// stays 0:15.
TEST_F(MonthWindowTest, TimeText12)
{
    const struct
    {
        QTime time;
        const char* text;
    } cases[] = {
        {QTime(13, 5), "1:05"},  {QTime(12, 30), "12:30"}, {QTime(0, 15), "0:15"},
        {QTime(18, 30), "6:30"}, {QTime(9, 0), "9:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListCode::timeText12(c.time), QLatin1String(c.text)) << c.text;
}

TEST_F(MonthWindowTest, WithoutClassTimesOneColumnSaysSo)
{
    // Uptown Hall has no classes: the list stays empty until a build is asked for.
    frmMonth* w = open(QDate(2024, 10, 20), kFar);
    EXPECT_EQ(w->cmbclasses()->count(), 0);
    // The forced build adds one wide column to the 8 fixed ones, without a separator, which makes
    // 9 columns.
    w->reinitstudents(0);
    const GridLevel& level = w->grid().allLevels();
    ASSERT_EQ(level.columnCount(), 9);
    EXPECT_EQ(w->fixedcols, 8);
    const Grid::CellView header = w->grid().headerView(8);
    EXPECT_EQ(header.text, QStringLiteral("NO CLASSES THIS MONTH"));
    EXPECT_TRUE(header.look.bold);
    EXPECT_EQ(level.column(8).width(), 3000);
    EXPECT_EQ(w->grid().headerView(7).text, QStringLiteral("#"));
}

TEST_F(MonthWindowTest, TheMemberColumnsShowTheirCaptionsWhole)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
    frmMonth* w = open(QDate(2024, 10, 20));
    w->show();
    QCoreApplication::processEvents();
    const auto* header = static_cast<const GridHeader*>(w->tlstMonth()->header());
    for (int c = 1; c < w->fixedcols; ++c) {
        SCOPED_TRACE(w->grid().headerView(c).text.toStdString());
        // 0x2026 is the ellipsis, with which a cut caption would end. The window is shown first so
        // that the columns have their real widths.
        EXPECT_FALSE(header->shownText(c).endsWith(QChar(0x2026)))
            << header->shownText(c).toStdString();
    }
}

// The list has room for a belt's name and the names of members: they show whole once the rows
// are in, not cut to the widths their captions needed.
TEST_F(MonthWindowTest, TheMemberColumnsShowTheirValuesWhole)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    // The surname is far longer than its column's caption, so a column sized by the caption alone
    // would cut it.
    const QString anna = pupil(QStringLiteral("Anna"), QStringLiteral("Leigh-Fotheringham"));
    db().execNative("INSERT INTO belts (db, k, art, level, description, colour) VALUES "
                    "('HQ', 'HQ.orange', ?, 1, 'Orange Stripe', 33023)",
                    {kKarate});
    grade(anna, kKarate, QStringLiteral("HQ.orange"), 1);
    frmMonth* w = open(QDate(2024, 10, 20));
    w->show();
    QCoreApplication::processEvents();
    const GridView& view = *w->tlstMonth();
    const int row = rowOf(*w, QStringLiteral("Anna"));
    // Without a row the cell checks below would ask for row -1, so the test stops here.
    ASSERT_GE(row, 0);
    ASSERT_EQ(w->grid().cellView(row, 2).text, QStringLiteral("Orange Stripe"));
    for (int c = 1; c <= 4; ++c) {
        const QString text = w->grid().cellView(row, c).text;
        SCOPED_TRACE(text.toStdString());
        // The text needs 6 pixels beyond its own width to show whole.
        EXPECT_GE(view.header()->sectionSize(c), view.fontMetrics().horizontalAdvance(text) + 6);
    }
}

TEST_F(MonthWindowTest, ALiveCancellationShowsItsPictureAndReason)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    const QString monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    // Two cancellations of the same class time: the first has NULL in deleted and counts, the
    // second has a value there and is passed over. The lesson of the 21st therefore keeps its
    // ordinary check box and has no cancellation key.
    db().execNative("INSERT INTO [Cancelled Classes] (db, k, classtime, [when], reason, deleted) "
                    "VALUES ('HQ', 'HQ.c1', ?, ?, 'Flooded', NULL), "
                    "('HQ', 'HQ.c2', ?, ?, 'Old news', 45500)",
                    {monday, QDate(2024, 10, 14), monday, QDate(2024, 10, 21)});
    frmMonth* w = open(QDate(2024, 10, 20));
    const int cancelled = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    const int stamped = columnOf(*w, QStringLiteral("21 Mo 6:30"));
    ASSERT_GT(cancelled, 0);
    ASSERT_GT(stamped, 0);
    const GridLevel& level = w->grid().allLevels();
    EXPECT_TRUE(level.column(cancelled).style().edit.checkPicture.has_value());
    EXPECT_EQ(w->cancellations.k(cancelled), QStringLiteral("HQ.c1"));
    EXPECT_EQ(w->cancellations.reason(cancelled), QStringLiteral("Flooded"));
    EXPECT_FALSE(level.column(stamped).style().edit.checkPicture.has_value());
    EXPECT_EQ(w->cancellations.k(stamped), QString());
    EXPECT_EQ(level.column(stamped).style().edit.kind, GridEditSettings::CheckBox);
}

// Reading an index is enough to make the list grow: asking for 40 turns 2 entries into 41,
// numbered 0 to 40. New entries hold an empty text and 0. A negative index throws.
TEST_F(MonthWindowTest, CancellationListGrowsOnUseAndRefusesNegativeIndexes)
{
    cCancellation list;
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.reason(40), QString());
    EXPECT_EQ(list.iz(40), 0);
    EXPECT_EQ(list.count(), 41);
    list.setK(1, QStringLiteral("HQ.c1"));
    list.setIz(41, 1);
    EXPECT_EQ(list.k(1), QStringLiteral("HQ.c1"));
    EXPECT_EQ(list.iz(41), 1);
    EXPECT_THROW(list.k(-1), talvora::Error);
}

// --- The chosen lesson -----------------------------------------------------------------------

TEST_F(MonthWindowTest, OnlyTheFirstLessonOfThePickersDayIsChosen)
{
    classOf(QStringLiteral("HQ.adults"), QStringLiteral("Adults"));
    weekly(QStringLiteral("HQ.adults"), 1, 18 * 60 + 30);
    weekly(QStringLiteral("HQ.adults"), 1, 19 * 60 + 45, QStringLiteral("HQ.hall"));
    frmMonth* w = open(QDate(2024, 10, 14));
    const int first = columnOf(*w, QStringLiteral("14 Mo 6:30"));
    const int second = columnOf(*w, QStringLiteral("14 Mo 7:45"));
    EXPECT_EQ(blackHeaders(*w), QList<int>({first}));
    EXPECT_EQ(ListCode::chosenMonthCol(w->grid()), first);
    EXPECT_EQ(w->grid().headerView(first).look.textColour, QColor(255, 255, 255));

    // Choosing the second leaves it the only black header.
    ListCode::selectMonthCol(w->grid(), second);
    EXPECT_EQ(blackHeaders(*w), QList<int>({second}));
    // The grid's tag keeps the chosen column as text, and "0" stands for none.
    EXPECT_EQ(w->grid().tag(), QString::number(second));
    ListCode::selectMonthCol(w->grid(), 0);
    EXPECT_EQ(blackHeaders(*w), QList<int>());
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("0 students this lesson "));

    // A Tuesday has no lesson: the new month's build chooses none.
    w->setmonth(QDate(2024, 10, 14));
    // A lesson is chosen by hand first, so that the next build has an old column number to clear.
    ListCode::selectMonthCol(w->grid(), second);
    w->setmonth(QDate(2024, 9, 10));
    EXPECT_EQ(w->grid().tag(), QStringLiteral("0"));
    EXPECT_EQ(blackHeaders(*w), QList<int>());
}

// 1 October is a Tuesday, so no lesson is chosen at the start. Choosing one by its column and
// title marks it and also sets the picker to its day.
TEST_F(MonthWindowTest, ChoosingALessonByItsTitleMovesThePicker)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    frmMonth* w = open(QDate(2024, 10, 1));
    EXPECT_EQ(ListCode::chosenMonthCol(w->grid()), 0);
    const int c = columnOf(*w, QStringLiteral("21 Mo 6:30"));
    w->selectclass(c, QStringLiteral("21 Mo 6:30"));
    EXPECT_EQ(w->month(), QDate(2024, 10, 21));
    EXPECT_EQ(blackHeaders(*w), QList<int>({c}));
}

// --- The class list ------------------------------------------------------------------------------

TEST_F(MonthWindowTest, ClassesListedAreThoseRunningInTheMonth)
{
    classOf(QStringLiteral("HQ.ended"), QStringLiteral("Ended in September"));
    weekly(QStringLiteral("HQ.ended"), 1, 600, QStringLiteral("HQ.mat"), QDate(2024, 9, 30));
    classOf(QStringLiteral("HQ.first"), QStringLiteral("Ends on the first"));
    weekly(QStringLiteral("HQ.first"), 2, 600, QStringLiteral("HQ.mat"), QDate(2024, 10, 1));
    classOf(QStringLiteral("HQ.judo"), QStringLiteral("Judo class"), kMain, kJudo);
    weekly(QStringLiteral("HQ.judo"), 3, 600);
    frmMonth* w = open(QDate(2024, 10, 1));
    EXPECT_EQ(classes(*w), QStringList({"Ends on the first"}));
    // The last day itself still has its lesson, at 600 minutes or 10:00. The later Tuesdays of the
    // month have none.
    EXPECT_EQ(captions(*w), QStringList({"|", "1 Tu 10:00"}));
    EXPECT_TRUE(w->tlstMonth()->isEnabled());

    // November has no class of the art: the list is cleared, hidden and disabled.
    w->setmonth(QDate(2024, 11, 5));
    EXPECT_EQ(w->cmbclasses()->count(), 0);
    EXPECT_FALSE(w->cmbclasses()->isEnabled());
    EXPECT_FALSE(w->tlstMonth()->isEnabled());
    EXPECT_TRUE(w->tlstMonth()->isHidden());
    EXPECT_EQ(w->grid().rowCount(), 0);

    // Opening the empty class list says why it is empty.
    w->cmbclasses()->showPopup();
    // The class list is opened from code as a user would open it, and exactly one message is
    // expected.
    const QList<Dialogs::Message> said = dialogs().messages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.front().title, QStringLiteral("No Classes"));
    EXPECT_EQ(said.front().text, QStringLiteral("This style has no scheduled classes"));
    EXPECT_EQ(said.front().icon, Dialogs::Icon::Warning);
}

// With location, art, class and day unchanged, timeclick() keeps the columns as they are, even
// though a class time was added since.
TEST_F(MonthWindowTest, TheSameChoiceAgainDoesNotReload)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    frmMonth* w = open(QDate(2024, 10, 20));
    const QStringList before = captions(*w);
    // A new class time shows only once something is chosen anew.
    weekly(QStringLiteral("HQ.kids"), 3, 18 * 60 + 30);
    w->timeclick();
    EXPECT_EQ(captions(*w), before);
    w->setmonth(QDate(2024, 10, 21));
    // The new day loads the Wednesdays too: 9 lessons and 5 separators make 14 entries, where
    // Mondays alone gave 4 and 4.
    EXPECT_EQ(captions(*w).size(), 14);
}

// HQ.b does not run at the other location, so the window takes the class there. Coming back, it
// takes the first in the list, HQ.a, and not the HQ.b chosen earlier.
TEST_F(MonthWindowTest, ChangingTheLocationKeepsTheClassWhereItRuns)
{
    classOf(QStringLiteral("HQ.a"), QStringLiteral("Adults"));
    weekly(QStringLiteral("HQ.a"), 1, 600);
    classOf(QStringLiteral("HQ.b"), QStringLiteral("Beginners"));
    weekly(QStringLiteral("HQ.b"), 3, 600);
    classOf(QStringLiteral("HQ.far1"), QStringLiteral("Uptown"), kFar);
    weekly(QStringLiteral("HQ.far1"), 5, 600);
    frmMonth* w = open(QDate(2024, 10, 20));
    w->setclass(QStringLiteral("HQ.b"));
    EXPECT_EQ(w->selectedclass(), QStringLiteral("HQ.b"));
    EXPECT_EQ(captions(*w).at(1), QStringLiteral("2 We 10:00"));

    w->setdojang(kFar);
    EXPECT_EQ(w->selectedclass(), QStringLiteral("HQ.far1"));
    EXPECT_EQ(captions(*w).at(1), QStringLiteral("4 Fr 10:00"));
    w->setdojang(kMain);
    EXPECT_EQ(w->selectedclass(), QStringLiteral("HQ.a"));
    EXPECT_EQ(captions(*w).at(1), QStringLiteral("7 Mo 10:00"));
}

// --- Layout --------------------------------------------------------------------------------------

TEST_F(MonthWindowTest, StoredWidthsForMemberColumnsAndLessons)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    frmMonth* w = open(QDate(2024, 10, 20));
    const GridLevel& level = w->grid().allLevels();
    // Taken before any width is stored, to compare with after a zero has been stored for this
    // column.
    const double ownFirstname = level.column(3).width();
    EXPECT_EQ(level.column(2).width(), 1200);
    // The default, or wider where the caption beside a sort picture needs it.
    EXPECT_GE(level.column(7).width(), 400);

    cformdefault& layout = *w->defaults();
    // Member columns use their own number as the slot, while all lessons share one slot. A width
    // of 0 counts as none stored, so column 3 keeps its own.
    layout.Setcolwidth(2, 900);
    layout.Setcolwidth(3, 0);
    layout.Setcolwidth(4, -5);
    layout.Setcolwidth(7, 250);
    layout.Setcolwidth(ListCode::kLessonWidthSlot, 500);
    // Stored widths take effect at the reload, not when they are set.
    w->reloadstudents();
    EXPECT_EQ(level.column(2).width(), 900);
    EXPECT_EQ(level.column(3).width(), ownFirstname);
    // A stored width wins even when it is narrower than the default of 400.
    EXPECT_EQ(level.column(7).width(), 250);
    EXPECT_EQ(level.column(columnOf(*w, QStringLiteral("7 Mo 6:30"))).width(), 500);
    // The lessons' slot does not touch the separators, which stay at 30.
    EXPECT_EQ(level.column(8).width(), 30);

    layout.Setcolwidth(ListCode::kLessonWidthSlot, 0);
    w->reloadstudents();
    EXPECT_EQ(level.column(columnOf(*w, QStringLiteral("7 Mo 6:30"))).width(), 370);
    // The default sorts put the members before the end-of-list row.
    QString key;
    int order = -1;
    // getsort fills key and order for the first of the three sorts. Being first, endoflisttag
    // outranks the two that follow.
    layout.getsort(0, key, order);
    EXPECT_EQ(key, QStringLiteral("endoflisttag"));
    EXPECT_EQ(layout.numsort, 3);
}

// A month of many lessons leaves the member columns no room to grow: a belt's name still shows
// whole in the Grd column at the window's first size.
TEST_F(MonthWindowTest, ABeltsNameShowsWholeBesideAMonthOfLessons)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    // Five weekdays in October 2024 make 23 lesson columns, enough to use up the room beside the
    // members.
    for (int day = 1; day <= 5; ++day)
        weekly(QStringLiteral("HQ.kids"), day, 18 * 60);
    const QString anna = pupil(QStringLiteral("Anna"), QStringLiteral("Lee"));
    // The belt is passed by a name for which this test adds no belts row, and the cell is expected
    // to show that same text.
    grade(anna, kKarate, QStringLiteral("Yellow Belt"), 2);
    frmMonth* w = open(QDate(2024, 10, 20));
    w->show();
    w->grid().flushView();
    const GridView& view = *w->list();
    const int grd = 2;
    const Grid::CellView cell = view.grid().cellView(view.grid().topRow(0), grd);
    ASSERT_EQ(cell.text, QStringLiteral("Yellow Belt"));
    // Measured in the font the cell is drawn with, its own look laid over the view's, since
    // another font would give another width.
    EXPECT_LE(QFontMetrics(cell.look.fontOver(view.font())).horizontalAdvance(cell.text),
              view.header()->sectionSize(grd) - 6)
        << "in " << view.header()->sectionSize(grd) << " px";
}

// --- Opening and restoring -----------------------------------------------------------------------

TEST_F(MonthWindowTest, F3FromTheMemberBrowserOpensOnItsArtAndLocation)
{
    classOf(QStringLiteral("HQ.far1"), QStringLiteral("Uptown"), kFar, kJudo);
    weekly(QStringLiteral("HQ.far1"), 5, 600);
    // Both kinds are registered before anything is created, as the browser and the month window
    // are each made by kind.
    Members::registerWindows();
    Schedule::registerWindows();
    auto* browser = qobject_cast<frmStudents*>(WindowFactory::create(MemberListKind));
    m_windows << browser;
    browser->setart(kJudo);
    browser->setdojang(kFar);
    PopupMenu& bar = browser->menubar();
    const int attend = bar.indexOfKey(QStringLiteral("attend"));
    ASSERT_NE(attend, 0);
    EXPECT_TRUE(bar.isEnabled(attend));
    QString parentKey, key;
    // The click is given the browser's art and location, and these are what the month window has
    // to open on, not karate at Main Dojo.
    menus::menuClick(bar, attend, parentKey, key, browser, &browser->grid(), browser->selectedart(),
                     browser->selecteddojang());

    const QList<QWidget*> months = WindowFactory::loadedOfKind(MonthKind);
    ASSERT_EQ(months.size(), 1);
    auto* month = qobject_cast<frmMonth*>(months.front());
    ASSERT_NE(month, nullptr);
    // This window was made by the menu and not by open(), so it is added here for TearDown to
    // delete.
    m_windows << month;
    EXPECT_TRUE(month->isVisible());
    EXPECT_EQ(month->selectedart(), kJudo);
    EXPECT_EQ(month->selecteddojang(), kFar);
    EXPECT_EQ(month->selectedclass(), QStringLiteral("HQ.far1"));
    // The click passes no date, so the window opens on the tests' current day.
    EXPECT_EQ(month->month(), QDate(2024, 11, 15));
    // Today, Friday the 15th, has its lesson chosen.
    const int today = columnOf(*month, QStringLiteral("15 Fr 10:00"));
    EXPECT_EQ(ListCode::chosenMonthCol(month->grid()), today);
    EXPECT_EQ(month->windowTitle(), QStringLiteral("Uptown Hall Nov 2024 (Judo:Uptown)"));
}

TEST_F(MonthWindowTest, SavedMonthWindowsOpenAgainOnTheirClass)
{
    classOf(QStringLiteral("HQ.a"), QStringLiteral("Adults"));
    weekly(QStringLiteral("HQ.a"), 1, 600);
    classOf(QStringLiteral("HQ.b"), QStringLiteral("Beginners"));
    weekly(QStringLiteral("HQ.b"), 3, 600);
    classOf(QStringLiteral("HQ.far1"), QStringLiteral("Uptown"), kFar, kJudo);
    weekly(QStringLiteral("HQ.far1"), 5, 600);
    Schedule::registerWindows();
    // Art, location and class are set in that order, since the classes on offer depend on the
    // first two. No month is set, so the windows stay on the current day.
    const auto create = [&](const QString& art, const QString& location, const QString& cls) {
        auto* w = qobject_cast<frmMonth*>(WindowFactory::create(MonthKind));
        m_windows << w;
        w->setart(art);
        w->setdojang(location);
        w->setclass(cls);
        w->show();
    };
    create(kKarate, kMain, QStringLiteral("HQ.b"));
    create(kJudo, kFar, QStringLiteral("HQ.far1"));
    ASSERT_TRUE(Routines::savelayout(true));
    QCoreApplication::processEvents();
    // Saving the layout has also closed both windows once the events are handled. The windows
    // found later can therefore only be restored ones.
    ASSERT_EQ(WindowFactory::loadedOfKind(MonthKind).size(), 0);

    QWidget* shownLast = nullptr;
    monthReads().clear();
    // Turns the info messages of this one category on, so that the handler receives a line for
    // each month read.
    QLoggingCategory::setFilterRules(QStringLiteral("talvora.ui.month.reads.info=true"));
    const QtMessageHandler before = qInstallMessageHandler(&noteMonthRead);
    // An EXPECT and not an ASSERT: returning from the test here would leave the handler and the
    // filter rules in place for later tests.
    EXPECT_EQ(Routines::restorewindows(nullptr, &shownLast), 2);
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    // Each reads its month once, for its own class: not first for the art's or the location's
    // first class on the way.
    ASSERT_EQ(monthReads().size(), 2) << monthReads().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(monthReads().at(0).contains(QLatin1String("|HQ.b|")))
        << monthReads().at(0).toStdString();
    EXPECT_TRUE(monthReads().at(1).contains(QLatin1String("|HQ.far1|")))
        << monthReads().at(1).toStdString();
    // The windows come back in the order they were created, karate first, and the last one
    // restored is the one reported in shownLast.
    const QList<QWidget*> restored = WindowFactory::loadedOfKind(MonthKind);
    ASSERT_EQ(restored.size(), 2);
    for (QWidget* w : restored)
        m_windows << w;
    auto* karate = qobject_cast<frmMonth*>(restored.at(0));
    auto* judo = qobject_cast<frmMonth*>(restored.at(1));
    ASSERT_TRUE(karate && judo);
    EXPECT_EQ(shownLast, judo);
    EXPECT_EQ(karate->selectedart(), kKarate);
    EXPECT_EQ(karate->selecteddojang(), kMain);
    EXPECT_EQ(karate->selectedclass(), QStringLiteral("HQ.b"));
    EXPECT_EQ(captions(*karate).at(1), QStringLiteral("6 We 10:00"));
    EXPECT_EQ(judo->selectedart(), kJudo);
    EXPECT_EQ(judo->selecteddojang(), kFar);
    EXPECT_EQ(judo->selectedclass(), QStringLiteral("HQ.far1"));
    EXPECT_EQ(judo->windowTitle(), QStringLiteral("Uptown Hall Nov 2024 (Judo:Uptown)"));
}

// Until the calendar closes, the columns stay on October, whose first Monday is the 7th. Closing
// it loads September, whose first Monday is the 2nd, and marks the 16th.
TEST_F(MonthWindowTest, ADateChosenInTheDroppedDownCalendarActsWhenItCloses)
{
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    frmMonth* w = open(QDate(2024, 10, 20));
    w->show();
    QWidget* popup = w->vmonth()->calendarWidget()->window();
    popup->show();
    w->setmonth(QDate(2024, 9, 16));
    EXPECT_EQ(captions(*w).at(1), QStringLiteral("7 Mo 6:30"));
    popup->hide();
    EXPECT_EQ(captions(*w).at(1), QStringLiteral("2 Mo 6:30"));
    EXPECT_EQ(ListCode::chosenMonthCol(w->grid()), columnOf(*w, QStringLiteral("16 Mo 6:30")));
}

// A day pasted into the month box, by the keys or the context menu, is read whole in the box's
// order: the window shows its month, or the box is named and the window keeps its month; never a
// day made of the old text and the pasted one.
TEST_F(MonthWindowTest, ADayPastedIntoTheMonthShowsItsMonthOrTheBoxIsNamed)
{
    const QString clipboardBefore = QGuiApplication::clipboard()->text();
    // Scope guards put the clipboard and the locale back on every way out, including a failed
    // ASSERT. The clipboard belongs to the whole desktop, not just to this test.
    const auto clipboardBack =
        qScopeGuard([&] { QGuiApplication::clipboard()->setText(clipboardBefore); });
    const auto localeBack = qScopeGuard([] { mLocale::reset(); });
    // The fixture's American order is replaced before a window is opened. Day first, 04/03/2015 is
    // 4 March and not 3 April.
    mLocale::initLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
    weekly(QStringLiteral("HQ.kids"), 1, 18 * 60 + 30);
    using PasteRoads::Road;
    // Missing zeros, dots or hyphens as separators and blanks around the text are accepted. The
    // year first, month names, a day that does not exist, and years of two or five digits are
    // refused. An empty date marks a refusal.
    const struct
    {
        const char* pasted;
        Road road;
        QDate shown; // the day the box holds after, its month shown; invalid when refused
    } cases[] = {
        {"04/03/2015", Road::CtrlV, {2015, 3, 4}},
        {"4/3/2015", Road::ShiftInsert, {2015, 3, 4}},
        {" 15-06-2017\n", Road::ContextMenu, {2017, 6, 15}},
        {"15.06.2017", Road::CtrlV, {2017, 6, 15}},
        {"2015-03-04", Road::ShiftInsert, {}},
        {"March 2027", Road::ContextMenu, {}},
        {"Mar 2027", Road::CtrlV, {}},
        {"31/02/2015", Road::ShiftInsert, {}},
        {"04/03/20155", Road::ContextMenu, {}},
        {"04/03/15", Road::CtrlV, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("\"%1\" by %2")
                         .arg(QLatin1String(c.pasted), QLatin1String(PasteRoads::nameOf(c.road)))
                         .toStdString());
        // Each case gets a new window on 21 October, so what one paste leaves behind cannot decide
        // the next.
        frmMonth* w = open(QDate(2024, 10, 21));
        w->show();
        // A widget gets the keyboard focus only in the active window, and two of the three ways to
        // paste are key presses.
        QApplication::setActiveWindow(w);
        QDateEdit* month = w->vmonth();
        ASSERT_EQ(month->text(), QStringLiteral("21/10/2024")) << "day first";
        month->setFocus();
        // Drops the message of the case before, since a refusal is checked by finding exactly one.
        dialogs().clear();
        PasteRoads::paste(*month, c.road, QLatin1String(c.pasted));
        // Delivers what the paste has posted before the box and the messages are looked at.
        QCoreApplication::sendPostedEvents();
        if (c.shown.isValid()) {
            EXPECT_TRUE(dialogs().messages().isEmpty())
                << dialogs().messages().value(0).text.toStdString();
            EXPECT_EQ(month->date(), c.shown);
            EXPECT_EQ(month->text(), c.shown.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_TRUE(w->windowTitle().contains(c.shown.toString(QStringLiteral("MMM yyyy"))))
                << w->windowTitle().toStdString();
            continue;
        }
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Not the date pasted"));
        EXPECT_EQ(dialogs().messages().first().text,
                  QStringLiteral("The Month box cannot take \"%1\" as pasted: it is no date as "
                                 "the box shows one, \"21/10/2024\". Paste or type the date in "
                                 "that form, or pick one from the calendar.")
                      .arg(QString::fromLatin1(c.pasted).trimmed()));
        // After a refusal the box, the title and the lesson columns all have to be as before, so a
        // half-applied paste would show in one of them.
        EXPECT_EQ(month->date(), QDate(2024, 10, 21));
        EXPECT_EQ(month->text(), QStringLiteral("21/10/2024"));
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Oct 2024")))
            << w->windowTitle().toStdString();
        EXPECT_EQ(captions(*w).at(1), QStringLiteral("7 Mo 6:30"));
    }
}
