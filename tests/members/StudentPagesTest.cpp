// The member window's pages, filled for real from a small school: the load rules, a page
// filled once, the combo lists, the address lookup, the lessons list, the introductory-class
// slots and the help of each page.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/ValuesInUse.h"
#include "core/ui/ComboItems.h"
#include "core/ui/DataLinksCombos.h"
#include "core/ui/HTMLHelp.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/help.h"
#include "lists/DragSource.h"
#include "members/ClassLine.h"
#include "members/ui/IntroSlot.h"
#include "platform/base/Error.h"
#include "platform/datepicker/ui/DatePicker.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "tests/members/ScheduleStandIn.h"
#include "tests/members/StudentWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

// Each test starts from the same rows, added on top of those of StudentWindowTest, and opens real
// member windows on them. The expected texts, keys and counts below follow from these rows, so a
// change to one of them can break several tests.
class StudentPagesTest : public StudentWindowTest
{
protected:
    // The base SetUp runs first because the inserts need its database connection. The rows go in
    // before the closing reloadlists, so that the lists are read again with them present.
    void SetUp() override
    {
        StudentWindowTest::SetUp();
        Db::Connection& conn = db();
        // Only HQ.p1 passes for the fee combo: HQ.p2 has type 2, and HQ.p3 has type 1 but a
        // deleted value that is not Null.
        conn.execNative(
            QStringLiteral("INSERT INTO [Fee Groups] (DB, k, description, type, deleted) VALUES "
                           "('HQ','HQ.p1','Monthly',1,NULL), ('HQ','HQ.p2','Grading',2,NULL), "
                           "('HQ','HQ.p3','Retired',1,46000)"));
        // Brighton stands in two states, so a lookup by suburb alone cannot settle its postcode
        // and the state has to decide. Glenelg has a single row and needs no state.
        conn.execNative(QStringLiteral(
            "INSERT INTO postcodes (suburb, state, country, postcode) VALUES "
            "('Glenelg','SA','Australia','5045'), ('Brighton','SA','Australia','5048'), "
            "('Brighton','VIC','Australia','3186')"));
        // Karate Juniors at Glenelg's Main Hall, and a class time whose room is gone.
        conn.execNative(QStringLiteral("INSERT INTO dojangs (db, k, Dojang) VALUES "
                                       "('HQ','HQ.d3','Glenelg')"));
        conn.execNative(QStringLiteral("INSERT INTO art (db, k, name, display) VALUES "
                                       "('HQ','HQ.a3','Karate',1)"));
        conn.execNative(QStringLiteral("INSERT INTO rooms (db, k, dojang, room) VALUES "
                                       "('HQ','HQ.r1','HQ.d3','Main Hall')"));
        conn.execNative(QStringLiteral("INSERT INTO classes (db, k, dojang, art, description) "
                                       "VALUES ('HQ','HQ.c1','HQ.d3','HQ.a3','Juniors')"));
        // Start times are minutes after midnight: 1125 is 18 * 60 + 45, or 6:45pm, and 630 is
        // 10:30am. HQ.t3 names room HQ.r9, while only HQ.r1 is added above.
        conn.execNative(QStringLiteral(
            "INSERT INTO classtimes (db, k, class, roomk, [start time]) VALUES "
            "('HQ','HQ.t1','HQ.c1','HQ.r1',1125), ('HQ','HQ.t2','HQ.c1','HQ.r1',630), "
            "('HQ','HQ.t3','HQ.c1','HQ.r9',0)"));
        // Bo: keys no list has, a stored digest, a booked introductory class.
        conn.execNative(
            QStringLiteral(
                "INSERT INTO members (db, k, [Membership Number], [Given Names], Surname, "
                "studenttype, fees, [enrolment dojang], [Marital Status], [Passport Issued], "
                "password, introclass1, introdate1) VALUES ('HQ','HQ.m2','1043','Bo','Park',"
                "'adult','HQ.gone','HQ.d9',42,?,'%1','HQ.t1',?)")
                .arg(QString(64, QLatin1Char('a'))),
            {QDate(2025, 7, 1), QDate(2026, 3, 5)});
        // Cho's type is spelled Adult and Bo's adult, which gives the type combo two spellings to
        // fold into one entry.
        conn.execNative(QStringLiteral("INSERT INTO members (db, k, Surname, studenttype) "
                                       "VALUES ('HQ','HQ.m3','Cho','Adult')"));
        // Comes last: lists read before the inserts would lack the new venue, art, room and
        // packages.
        DataLinks::reloadlists();
    }

    // The drag source and the help window are shared beyond one test, so both are reset here, even
    // when a failed assertion left a test early. The base TearDown comes after them.
    void TearDown() override
    {
        DragSource::clear();
        help::closehelp();
        StudentWindowTest::TearDown();
    }

    static QString bo() { return QStringLiteral("HQ.m2"); }
    // Days read in the program's short date, with its four-digit year (the tests' locale is
    // en_US).
    static QString boIntro()
    {
        // Put together from several rows: the day from introdate1, 6:45pm from the 1125 minutes of
        // HQ.t1, then the art and description, the venue and the room that its keys lead to.
        return QStringLiteral("3/5/2026 6:45pm : Karate Juniors @ Glenelg Main Hall");
    }

    // Drags from the control (null: from outside the program) over the slot and drops there;
    // whether the slot took the drag.
    static bool dragOnto(IntroSlot* slot, QWidget* source)
    {
        // The source is set before the events are sent, because the events themselves carry only
        // the mime data and a position, not the control the drag began in.
        DragSource::set(source);
        // The events keep just a pointer to this object, so it has to outlive both of them.
        QMimeData data;
        data.setText(QStringLiteral("class"));
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slot, &enter);
        // The drop is sent even when the enter was refused. A caller can therefore also check that
        // a refused drag leaves the slot as it was.
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slot, &drop);
        DragSource::clear();
        return enter.isAccepted();
    }
};

// Counts the entries whose whole text equals the given one, ignoring case. A result of 1 shows
// both that the value is offered and that no second spelling of it is.
int entriesLike(const QComboBox* combo, const QString& text)
{
    int found = 0;
    for (int i = 0; i < combo->count(); ++i)
        found += combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return found;
}

TEST_F(StudentPagesTest, PagesLoadNullsAndUnknownKeysAsNothingChosen)
{
    frmStudent* ann = open(annKey());
    frmStudent* park = open(bo());
    ASSERT_TRUE(ann && park);
    for (frmStudent* member : {ann, park})
        member->selecttab(frmStudent::Login);

    // Ann's Nulls: empty texts, nothing chosen, no date, no digest.
    EXPECT_TRUE(child<QComboBox>(ann, "cmbtype")->currentText().isEmpty());
    // The empty text above comes from having no choice, not from a blank entry: the list holds no
    // empty text to find.
    EXPECT_EQ(child<QComboBox>(ann, "cmbtype")->findText(QString()), -1);
    EXPECT_TRUE(child<DatePicker>(ann, "dissued")->isNull());
    EXPECT_FALSE(ann->passwordStored());
    EXPECT_EQ(child<IntroSlot>(ann, "txtintro1desc")->text(), QStringLiteral("NOT SCHEDULED"));
    EXPECT_TRUE(child<IntroSlot>(ann, "txtintro1desc")->classTimeKey().isEmpty());

    // Bo's keys that no entry has leave each combo without a choice, the fee combo not even on
    // its blank entry.
    for (const char* combo : {"cmbfee", "cmbdojang", "cmbMarital"})
        EXPECT_EQ(child<QComboBox>(park, combo)->currentIndex(), -1) << combo;
    EXPECT_EQ(child<DatePicker>(park, "dissued")->date(), QDate(2025, 7, 1));
    // A stored digest shows only through passwordStored. The two password boxes stay empty, so the
    // digest is never put on screen as if it were a typed password.
    EXPECT_TRUE(park->passwordStored());
    EXPECT_TRUE(child<QLineEdit>(park, "txtpass")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(park, "txtconfirm")->text().isEmpty());
    EXPECT_EQ(child<IntroSlot>(park, "txtintro1desc")->text(), boIntro());
    EXPECT_EQ(child<IntroSlot>(park, "txtintro1desc")->toolTip(), boIntro());
    EXPECT_EQ(child<IntroSlot>(park, "txtintro1desc")->classTimeKey(), QStringLiteral("HQ.t1"));
    EXPECT_EQ(child<IntroSlot>(park, "txtintro2desc")->text(), QStringLiteral("NOT SCHEDULED"));
    // Loading is no edit.
    EXPECT_FALSE(park->dirty());
}

TEST_F(StudentPagesTest, CombosListWhatIsInUseOncePackagesAfterABlankAndDeleteChoosesNone)
{
    frmStudent* park = open(bo());
    ASSERT_NE(park, nullptr);
    auto* type = child<QComboBox>(park, "cmbtype");
    // Bo's adult and Cho's Adult are one entry, whichever spelling the list keeps. The next check
    // compares exactly, so Bo's own spelling has to be the one displayed.
    EXPECT_EQ(entriesLike(type, QStringLiteral("adult")), 1);
    EXPECT_EQ(type->currentText(), QStringLiteral("adult"));

    auto* fee = child<QComboBox>(park, "cmbfee");
    ASSERT_EQ(fee->count(), 2); // the blank, then the live type-1 package
    EXPECT_TRUE(fee->itemText(0).isEmpty());
    EXPECT_EQ(ComboItems::key(fee, 1), QStringLiteral("HQ.p1"));

    // Choosing a package marks the Personal page as changed, which also ties the fee combo to that
    // page's edits.
    ComboItems::selectKey(fee, QStringLiteral("HQ.p1"));
    EXPECT_TRUE(park->tabinfo().changed(frmStudent::Personal));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // The package is chosen again on each pass, because the key of the pass before has already
        // cleared it. Without this the Delete pass would hold whatever the key did.
        ComboItems::selectKey(fee, QStringLiteral("HQ.p1"));
        QTest::keyClick(fee, key);
        // No choice is index -1, which differs from index 0, the blank entry that the list also
        // has.
        EXPECT_EQ(fee->currentIndex(), -1) << key;
    }

    // A package added later reaches the open window through its listener, keeping no choice.
    db().execNative(QStringLiteral("INSERT INTO [Fee Groups] (DB, k, description) VALUES "
                                   "('HQ','HQ.p4','Annual')"));
    // The window is reached through the listener interface, as code that knows nothing of member
    // windows would do it. The new row names no type, yet its package is expected in the list.
    qobject_cast<PackageListener*>(park)->refillfees();
    EXPECT_NE(ComboItems::indexOfKey(fee, QStringLiteral("HQ.p4")), -1);
}

// The combos of values members have in a column offer each once, whatever its case, as a
// grouping of the whole table lists them, read by the column's index alone.
TEST_F(StudentPagesTest, InUseCombosOfferWhatMembersHaveReadFromTheColumnsIndex)
{
    // Bo's Radio and the RADIO of HQ.m5 differ only in case, as do the two spellings of Australia
    // further down. Each pair has to end up as one entry.
    db().execNative(QStringLiteral("UPDATE members SET [found out thru] = 'Radio' WHERE k = ?"),
                    {bo()});
    db().execNative(
        QStringLiteral("INSERT INTO members (db, k, Surname, studenttype, [found out thru]) VALUES "
                       "('HQ','HQ.m4','Dee','Child','web'), ('HQ','HQ.m5','Eve','child','RADIO')"));
    db().execNative(QStringLiteral("UPDATE members SET country = 'Australia', nationality = "
                                   "'Irish', salutation = 'Ms', occupation = 'Nurse' WHERE k = ?"),
                    {bo()});
    db().execNative(QStringLiteral("UPDATE members SET country = 'australia', nationality = "
                                   "'Greek', salutation = 'Dr' WHERE k = 'HQ.m4'"));
    // Opened only after all the rows are in place, so that the combos are filled from the finished
    // table.
    frmStudent* park = open(bo());
    ASSERT_NE(park, nullptr);
    // Case is folded away because which of several spellings is kept does not matter here: Radio
    // and RADIO both become radio. The order of the entries is kept, so comparing the results
    // checks the order too.
    const auto folded = [](const QComboBox& combo) {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i).toCaseFolded();
        return texts;
    };
    // One combo, the members column behind it, and the folded texts expected in ascending order.
    struct Case
    {
        const char* combo;
        QString column;
        QStringList offered;
    };
    const Case cases[] = {
        {"cmbtype", QStringLiteral("studenttype"), {"adult", "child"}},
        {"cmbfoundout", QStringLiteral("found out thru"), {"radio", "web"}},
        {"cmbcountry", QStringLiteral("country"), {"australia"}},
        {"cmbnationality", QStringLiteral("nationality"), {"greek", "irish"}},
        {"cmbsalutation", QStringLiteral("salutation"), {"dr", "ms"}},
        {"cmboccupation", QStringLiteral("occupation"), {"nurse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        const QComboBox& shown = *child<QComboBox>(park, c.combo);
        EXPECT_EQ(folded(shown), c.offered);
        // The reference list: a plain grouping of the whole table fills a second combo, and the
        // window's combo has to match it entry for entry.
        QComboBox grouped;
        DataLinks::fillcombo(
            &grouped,
            *db().openRecordset(
                QStringLiteral("select [%1],[%1] from members group by [%1]").arg(c.column)),
            false);
        EXPECT_EQ(folded(shown), folded(grouped));

        // EXPLAIN QUERY PLAN describes how SQLite would run the statement without running it, one
        // row for each step. The steps counted below therefore do not grow with the number of
        // members.
        const auto plan = db().openNative(QStringLiteral("EXPLAIN QUERY PLAN ") +
                                          DataLinks::valuesInUseSql(c.column));
        int searches = 0;
        for (; !plan->eof(); plan->moveNext()) {
            // Column 3 of a plan row is its readable detail text. A SCAN of members would mean
            // walking through all the rows, while a covering index yields the values without
            // touching the table.
            const QString step = plan->value(3).toString();
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN members"))) << step.toStdString();
            searches += step.startsWith(QStringLiteral("SEARCH members USING COVERING INDEX"));
        }
        // Exactly two index searches are expected. Together with the ban on scans, this fails if
        // the column's index is dropped or the query is changed so that it cannot use it.
        EXPECT_EQ(searches, 2);
    }
}

TEST_F(StudentPagesTest, APageChosenAgainRunsNoQueryAndKeepsItsEdits)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    // The first choice of the page fills it, and that filling must not count as an edit. Only the
    // typing below marks the page as changed.
    ann->selecttab(frmStudent::Contact);
    EXPECT_FALSE(ann->tabinfo().changed(frmStudent::Contact));
    auto* street = child<QLineEdit>(ann, "txtstreet");
    QTest::keyClicks(street, QStringLiteral("1 Jetty Rd"));
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Contact));

    ann->selecttab(frmStudent::Personal);
    // Arms a failure for the next statement. If choosing Contact again ran a query, that query
    // would use up the failure, and the probe below would no longer throw.
    db().failStatement(1);
    ann->selecttab(frmStudent::Contact);
    // Still armed: nothing ran in between.
    EXPECT_THROW(db().scalarNative(QStringLiteral("SELECT 1")), talvora::Error);
    // Disarmed so that later statements, those of the teardown included, cannot run into the
    // failure.
    db().clearFailure();
    EXPECT_EQ(street->text(), QStringLiteral("1 Jetty Rd"));
    EXPECT_EQ(ann->currentTab(), int(frmStudent::Contact));
}

// What is typed before the suburb, then the suburb, then what the address has to hold afterwards.
// An empty expected text means that the field stays empty.
struct LookupCase
{
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and the like, without spaces.
    const char* name;
    const char* typedState;
    const char* typedPostcode;
    const char* suburb;
    const char* state;
    const char* country;
    const char* postcode;
};

// Adds the parameter to the school fixture, so each lookup case runs against a freshly filled
// database and its own window.
class AddressLookupTest : public StudentPagesTest, public ::testing::WithParamInterface<LookupCase>
{
};

TEST_P(AddressLookupTest, ASuburbCompletesTheAddress)
{
    const LookupCase& c = GetParam();
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    ann->selecttab(frmStudent::Contact);
    // State and postcode go in before the suburb, so that the suburb's change finds them in place.
    // With VIC and 9999 typed, Brighton keeps VIC and gets 3186, not the 5048 of the South
    // Australian row.
    ComboItems::setText(child<QComboBox>(ann, "cmbstates"), QString::fromUtf8(c.typedState));
    child<QLineEdit>(ann, "txtpostcode")->setText(QString::fromUtf8(c.typedPostcode));
    ComboItems::setText(child<QComboBox>(ann, "cmbsuburb"), QString::fromUtf8(c.suburb));
    EXPECT_EQ(ComboItems::text(child<QComboBox>(ann, "cmbstates")), QString::fromUtf8(c.state));
    EXPECT_EQ(ComboItems::text(child<QComboBox>(ann, "cmbcountry")), QString::fromUtf8(c.country));
    EXPECT_EQ(child<QLineEdit>(ann, "txtpostcode")->text(), QString::fromUtf8(c.postcode));
    // Holds for the case without a match as well, since setting the suburb and postcode is itself
    // an edit of the page.
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Contact));
}

INSTANTIATE_TEST_SUITE_P(
    Suburbs, AddressLookupTest,
    ::testing::Values(LookupCase{"FillsAnEmptyState", "", "", "Glenelg", "SA", "Australia", "5045"},
                      LookupCase{"KeepsATypedStateAndReplacesThePostcode", "VIC", "9999",
                                 "Brighton", "VIC", "Australia", "3186"},
                      LookupCase{"NoMatchChangesNothing", "", "1234", "Nowhere", "", "", "1234"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudentPagesTest, OnAHiddenWindowOnlyACountryChangeLooksUp)
{
    // Filled through set_student but never shown. The assertion below guards this, since on a
    // visible window the suburb alone would already start the lookup.
    frmStudent hidden;
    int tab = frmStudent::Contact;
    hidden.set_student(annKey(), QString(), tab, QString());
    ASSERT_FALSE(hidden.isVisible());
    auto* postcode = child<QLineEdit>(&hidden, "txtpostcode");
    ComboItems::setText(child<QComboBox>(&hidden, "cmbsuburb"), QStringLiteral("Glenelg"));
    ComboItems::setText(child<QComboBox>(&hidden, "cmbstates"), QStringLiteral("SA"));
    EXPECT_TRUE(postcode->text().isEmpty());
    // By now suburb and state are both set, and the postcode is still empty. The country's change
    // is what brings in 5045.
    ComboItems::setText(child<QComboBox>(&hidden, "cmbcountry"), QStringLiteral("Australia"));
    EXPECT_EQ(postcode->text(), QStringLiteral("5045"));
}

TEST_F(StudentPagesTest, LessonsListMonthsNewestFirstWithoutDeletedAttendance)
{
    db().execNative(
        QStringLiteral(
            "INSERT INTO attendance (db, k, member, class, [when], deleted) VALUES "
            "('HQ','HQ.x1','HQ.m1','HQ.t1',?,NULL), ('HQ','HQ.x2','HQ.m1','HQ.t2',?,NULL),"
            "('HQ','HQ.x3','HQ.m1','HQ.t1',?,46000), ('HQ','HQ.x4','HQ.m1','HQ.t2',?,NULL),"
            "('HQ','HQ.x5','HQ.m2','HQ.t1',?,NULL)"),
        {QDate(2026, 1, 12), QDate(2026, 2, 9), QDate(2026, 2, 16), QDate(2026, 3, 2),
         QDate(2026, 3, 9)});
    // Ann has four rows: HQ.x3 is in February but deleted, so HQ.x2 alone stands for that month.
    // HQ.x5 is Bo's and must not show up here.
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    ann->selecttab(frmStudent::Lessons);
    const Grid& grid = child<GridView>(ann, "tlstlessons")->grid();
    QStringList months;
    QStringList lessons;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // The list is a tree laid out in rows: one without a parent is a month heading, and one
        // with a parent is a lesson. Sorting them into two lists lets headings and lessons be
        // checked apart.
        if (grid.parentRow(row) < 0)
            months << grid.value(row, QStringLiteral("date")).toString();
        else
            lessons << grid.value(row, QStringLiteral("k")).toString();
    }
    EXPECT_EQ(months, QStringList({"Mar 2026", "Feb 2026", "Jan 2026"}));
    EXPECT_EQ(lessons, QStringList({"HQ.x4", "HQ.x2", "HQ.x1"}));
}

TEST_F(StudentPagesTest, AClassLineTellsTheStartAsAClockReads)
{
    // Midnight and noon are the edge cases: 0 and 720 both read as 12:00, told apart only by am
    // and pm, where plain division by 60 would give 0 for midnight.
    const std::pair<qint64, const char*> starts[] = {
        {1125, "6:45pm"}, {630, "10:30am"}, {0, "12:00am"}, {720, "12:00pm"}};
    for (const auto& [minutes, shown] : starts)
        EXPECT_EQ(ClassLine::startTime(minutes), QString::fromLatin1(shown)) << minutes;
    // A class time without its room is no class to describe.
    EXPECT_EQ(ClassLine::describe(QStringLiteral("HQ.t3"), QDate(2026, 3, 5)),
              QStringLiteral("3/5/2026 ") + ClassLine::kMissing);
}

TEST_F(StudentPagesTest, AClassDroppedFromTheScheduleFillsASlotAndAMemberRowDoesNot)
{
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    frmSched schedule;
    // The dragged data is just the text "class", so the key and day that the slot ends up with
    // have to come from the schedule's current choice.
    schedule.chosenKey = QStringLiteral("HQ.t2");
    schedule.chosenDay = QDate(2026, 3, 7);
    MemberBrowserStandIn members;
    auto* second = child<IntroSlot>(ann, "txtintro2desc");
    auto* first = child<IntroSlot>(ann, "txtintro1desc");

    // Two refusals: a drag from the member list, and one with no source control. Neither may
    // change the slot's text or mark the window as edited, although the drop is sent each time.
    EXPECT_FALSE(dragOnto(second, members.list));
    EXPECT_FALSE(dragOnto(second, nullptr));
    EXPECT_EQ(second->text(), QStringLiteral("NOT SCHEDULED"));
    EXPECT_FALSE(ann->dirty());

    EXPECT_TRUE(dragOnto(second, schedule.timetable));
    EXPECT_EQ(second->classTimeKey(), QStringLiteral("HQ.t2"));
    EXPECT_EQ(second->day(), QDate(2026, 3, 7));
    EXPECT_EQ(second->text(), QStringLiteral("3/7/2026") +
                                  QStringLiteral(" 10:30am : Karate Juniors @ Glenelg Main Hall"));
    // Only the slot dropped on is filled. The first stays unscheduled, which would fail if both
    // slots wrote to the same place.
    EXPECT_EQ(first->text(), QStringLiteral("NOT SCHEDULED"));
    EXPECT_TRUE(ann->tabinfo().changed(frmStudent::Personal));

    QTest::keyClick(second, Qt::Key_Delete);
    EXPECT_EQ(second->text(), QStringLiteral("NOT SCHEDULED"));
    EXPECT_TRUE(second->classTimeKey().isEmpty());
}

TEST_F(StudentPagesTest, ThePlannerButtonsNeedAScheduleWindowAndShowTheEnrolmentVenue)
{
    frmStudent* park = open(bo());
    ASSERT_NE(park, nullptr);
    // No schedule window has been registered yet in this test, so the planner button has nothing
    // to open and is disabled.
    EXPECT_FALSE(child<QPushButton>(park, "cmdIntro1")->isEnabled());
    park->close();
    settle();

    // Registered only after the first window is closed and settled. The button is then tried on a
    // member window opened with the schedule kind already known.
    WindowFactory::registerKind(ScheduleKind, [] { return new frmSched; });
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    ComboItems::selectKey(child<QComboBox>(ann, "cmbdojang"), QStringLiteral("HQ.d3"));
    QTest::mouseClick(child<QPushButton>(ann, "cmdIntro1"), Qt::LeftButton);
    const QList<QWidget*> shown = WindowFactory::loadedOfKind(ScheduleKind);
    ASSERT_EQ(shown.size(), 1);
    auto* schedule = qobject_cast<frmSched*>(shown.first());
    EXPECT_TRUE(schedule->isVisible());
    EXPECT_EQ(schedule->displayed, QStringList({"HQ.d3|Glenelg|dojang"}));
    // The click created this window through the factory, and no local object owns it, so it is
    // deleted here to keep it out of later tests.
    delete schedule;
}

TEST_F(StudentPagesTest, F1OpensTheHelpOfThePageShown)
{
    help::inithelp();
    frmStudent* ann = open(annKey());
    ASSERT_NE(ann, nullptr);
    ann->selecttab(frmStudent::Contact);
    // Active, as at the desk: its menu bar's F1 (Help > Contents) answers there too.
    ann->show();
    ann->activateWindow();
    // Shortcuts are answered only in the active window, and activation can arrive late, so the key
    // is held back until it has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ann));
    QTest::keyClick(ann, Qt::Key_F1);
    HelpWindow* window = nullptr;
    // The help window is not handed back by the key press, so it is looked for among the program's
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<HelpWindow*>(w))
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->currentPage().fileName(), QStringLiteral("member.html"));
    // The fragment is what proves that the shown page counts: the file is the member window's
    // help, and contact is the place in it for the tab chosen above.
    EXPECT_EQ(window->currentPage().fragment(), QStringLiteral("contact"));
}

} // namespace
