// The contracts window: member rows from the contracts view, requirement and contract rows on
// expansion, the report parameters, the Active tick, drops from other lists, double-clicks,
// the status bar and caption, the day's reload in slices, and the window as the Windows menu
// opens it.
#include "billing/ui/BillingWindows.h"
#include "billing/ui/frmContracts.h"
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/CoverageEditorOpener.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/cformdefault.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusDispatch.h"
#include "menus/ui/menusServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/billing/PaymentStandIn.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/ShownRows.h"

#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>

// Gives each test two locations, two arts and a user who displays both locations, on top of the
// members the base fixture can add. Windows are made through window() or noted in m_windows, so
// that TearDown can delete them; most tests drive them by emitting the grid's or view's signals
// instead of using the mouse.
class ContractsWindowTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        // Takes this row out so that the lists and the active counts hold just the members a test
        // adds.
        db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Hall'), "
                        "('HQ', 'HQ.far', 'Uptown Hall')");
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                        "('HQ.1', 'HQ.loc'), ('HQ.1', 'HQ.far')");
        db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                        "('HQ', 'HQ.karate', 'Karate', 1), ('HQ', 'HQ.judo', 'Judo', 1)");
        // Has to follow the inserts, so that the reloaded lists hold the new locations and arts;
        // window captions such as "Main Hall-Contracts" need the names.
        DataLinks::reloadlists();
    }

    void TearDown() override
    {
        // Tests leave one of their views set as the drag source, so it is cleared before the
        // windows holding such views are deleted.
        DragSource::clear();
        // A window already deleted leaves a null pointer here, and deleting null does nothing.
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        // Then whatever the factory still lists, such as windows opened from the menu or by a
        // double-click, which m_windows does not hold.
        for (QWidget* w : WindowFactory::loadedInOrder())
            delete w;
        QCoreApplication::processEvents();
        // The opener a test sets captures that test's locals by reference, so it must not outlive
        // the test.
        Routines::setCoverageEditorOpener({});
        WindowFactory::reset();
        StartupHooks::reset();
        ContractSchoolTest::TearDown();
    }

    // Sets the art before the location, because a new window first fills when its location is
    // chosen. The window is not shown, which is enough for tests that read the grid alone.
    frmContracts* window(const QString& location = QStringLiteral("HQ.loc"),
                         const QString& art = QStringLiteral("HQ.karate"))
    {
        auto* w = new frmContracts;
        m_windows << w;
        w->setart(art);
        w->setdojang(location);
        return w;
    }

    // The top row of the member with the first name; -1 when not listed.
    static int memberRow(const Grid& g, const QString& firstName)
    {
        // A refill rebuilds the rows, so tests look a member up again after a tick, a reload or an
        // expansion instead of keeping the old row number.
        for (int i = 0; i < g.topRowCount(); ++i) {
            if (g.text(g.topRow(i), QStringLiteral("firstname")) == firstName)
                return g.topRow(i);
        }
        return -1;
    }

    // The rows under a row, each as "description|coverfrom|coverto" with its own children in
    // brackets after it.
    static QStringList children(const Grid& g, int row)
    {
        QStringList out;
        for (int i = 0; i < g.childCount(row); ++i) {
            const int child = g.childRow(row, i);
            QString line =
                g.text(child, QStringLiteral("description")) + u'|' +
                g.value(child, QStringLiteral("coverfrom")).toDate().toString(Qt::ISODate) + u'|' +
                coverTo(g, child);
            // Calls itself for the next level down, so a member's requirements carry their
            // contracts: "Adult program|2024-09-01| [Yearly|2024-09-01|; Monthly|2024-09-01|]". A
            // row without children gets no brackets.
            const QStringList below = children(g, child);
            if (!below.isEmpty())
                line += QStringLiteral(" [") + below.join(QStringLiteral("; ")) + u']';
            out << line;
        }
        return out;
    }

    // The cell holds either text or a date. Chloe's removed coverage has the text "-", which
    // toDate() would turn into nothing. A missing date also prints as nothing, so an open-ended
    // row ends in a bare bar.
    static QString coverTo(const Grid& g, int row)
    {
        const QVariant to = g.value(row, QStringLiteral("coverto"));
        return to.typeId() == QMetaType::QString ? to.toString()
                                                 : to.toDate().toString(Qt::ISODate);
    }

    // A window on the location and art, shown, so that its view is filled.
    frmContracts* shown()
    {
        frmContracts* w = window();
        w->resize(900, 500);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }

    // Every row the view shows, in its order, each cell's text and tick; then the status bar.
    static QStringList displayed(const frmContracts& w)
    {
        // The status texts go at the end of the same list, so a single comparison covers the rows
        // and the count together.
        return shownRows(*w.tlstContracts()->model())
               << w.sbPanel(1)->text() << w.sbPanel(2)->text();
    }

    // Does by hand what opening a row in the view does. The signal goes first, so that the window
    // loads the children; the grid's own expanded state follows, and a refill uses that state to
    // decide which members come back open.
    static void expand(frmContracts& w, int row)
    {
        emit w.tlstContracts()->rowExpanded(row);
        w.grid().setExpanded(row, true);
    }

    // Guarded pointers, because a window may be gone before TearDown reaches it.
    QList<QPointer<QWidget>> m_windows;
};

// Calls the static fill directly on rows the test has read itself, so that members graded in
// several arts, or only in another one, pass through it.
TEST_F(ContractsWindowTest, OneMemberRowPerMemberWithItsMarksGradeAndActiveFlag)
{
    const School& s = school();
    // Anna's three view rows: graded in three arts.
    grade(s.anna, QStringLiteral("HQ.judo"), QStringLiteral("HQ.judo-white"), 1);
    grade(s.anna, QStringLiteral("HQ.aikido"), QStringLiteral("HQ.aikido-white"), 1);
    const QString eve = member(QStringLiteral("Eve"), QStringLiteral("Moss"));
    grade(eve, QStringLiteral("HQ.judo"), QStringLiteral("HQ.judo-white"), 1);
    const QString finn =
        member(QStringLiteral("Finn"), QStringLiteral("Ray"), QStringLiteral("HQ.loc"), false);
    requireDatum(finn, QStringLiteral("Email"));
    // Finn is inactive, has a datum requested and has no membership number. His case below
    // therefore expects an unticked box, "?" in a bold cell and no place in the count.
    db().execNative("UPDATE Members SET [Membership Number] = NULL WHERE k = ?", {finn});

    frmContracts* w = window();
    Grid& g = w->grid();
    // The window has already filled its grid with the karate list; without this the rows read
    // below would be added to those.
    g.clear();
    // Every art's rows, so that grades in other arts reach the fill.
    const auto view = DBCalls::gConn().openRecordset(
        QStringLiteral("select * from [Contracts View] where Dojang=?"),
        {QStringLiteral("HQ.loc")});
    // Starts at a value no count can have, so that the 4 below shows the fill sets the count:
    // adding four to -1 would give 3.
    qint32 count = -1;
    frmContracts::contracts_repopulate(g, *view, count, QStringLiteral("HQ.karate"));

    ASSERT_EQ(g.topRowCount(), 5);
    EXPECT_EQ(count, 4); // Finn is not active

    struct Case
    {
        const char* name;
        const char* grade;
        // A member with no grade in the chosen art has "-1" as grade and -1 as level, whether
        // ungraded or graded elsewhere like Eve.
        int level;
        bool needsAction; // the contracts icon on the last name
        bool inactive;
        const char* number;
        // Tested through the bold style of the number cell; a cell whose bold was never set counts
        // as false.
        bool red;
    };
    const Case cases[] = {
        {"Anna", "HQ.blue", 3, true, false, "AL", false}, // nearing end and a day out
        {"Ben", "-1", -1, true, false, "BO", false},      // needs signing
        {"Chloe", "-1", -1, false, false, "CP", false},   // removed from the program
        {"Eve", "-1", -1, false, false, "EM", false},     // graded in judo only
        {"Finn", "-1", -1, false, true, "?", true},       // inactive, data requested
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = memberRow(g, QString::fromLatin1(c.name));
        ASSERT_GE(row, 0);
        EXPECT_EQ(g.text(row, QStringLiteral("is")), QStringLiteral("Student"));
        EXPECT_EQ(g.text(row, QStringLiteral("grade")), QString::fromLatin1(c.grade));
        EXPECT_EQ(g.value(row, QStringLiteral("level")).toInt(), c.level);
        // On a member row the mark is 4 or 0, while requirement and contract rows carry 1 or 0, as
        // the expansion test shows.
        EXPECT_EQ(g.value(row, QStringLiteral("needsaction")).toInt(), c.needsAction ? 4 : 0);
        EXPECT_EQ(g.cell(row, QStringLiteral("lastname")).style().picture.has_value(),
                  c.needsAction);
        // Masked with the flag, so that other bits of the filter value cannot upset the
        // comparison.
        EXPECT_EQ(g.filterValue(row) & frmContracts::kInactiveFlag, c.inactive ? 1 : 0);
        EXPECT_EQ(g.cell(row, QStringLiteral("active")).check(),
                  c.inactive ? Qt::Unchecked : Qt::Checked);
        EXPECT_EQ(g.text(row, QStringLiteral("membernumber")), QString::fromLatin1(c.number));
        EXPECT_EQ(g.cell(row, QStringLiteral("membernumber")).style().bold.value_or(false), c.red);
    }
    // Anna, with three view rows, is one row named after her.
    EXPECT_EQ(g.rowText(memberRow(g, QStringLiteral("Anna"))), QStringLiteral("Anna Lee"));
}

TEST_F(ContractsWindowTest, ListsTheLocationAndArtAndCountsActiveMembers)
{
    // The school puts Anna, Ben and Chloe at the Main Hall and Dev, who is not active, at the
    // Uptown Hall. Eve is added to tell the two arts apart.
    school();
    const QString eve = member(QStringLiteral("Eve"), QStringLiteral("Moss"));
    grade(eve, QStringLiteral("HQ.judo"), QStringLiteral("HQ.judo-white"), 1);
    frmContracts* w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main Hall-Contracts"));
    // Eve, graded in judo alone, is no member of the karate list.
    EXPECT_EQ(w->grid().topRowCount(), 3);
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("3 Active Students"));
    EXPECT_EQ(w->sbPanel(2)->text(), QString());

    w->setart(QStringLiteral("HQ.judo"));
    EXPECT_EQ(memberRow(w->grid(), QStringLiteral("Eve")) >= 0, true);
    EXPECT_EQ(w->grid().text(memberRow(w->grid(), QStringLiteral("Eve")), "grade"),
              QStringLiteral("HQ.judo-white"));

    w->setdojang(QStringLiteral("HQ.far"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Uptown Hall-Contracts"));
    // Dev is listed here but counts for nothing until he is made active.
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("0 Active Students"));
    db().execNative("UPDATE Members SET active = 1 WHERE dojang = 'HQ.far'");
    // The statement above goes straight to the store and tells no window, so the refill has to be
    // asked for. The count of one also checks the singular "Student".
    w->repopulate();
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("1 Active Student"));

    // No location: the judo list of every location, Anna (karate alone) not among them.
    w->cmbdojang()->setCurrentIndex(-1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("-Contracts"));
    // Ben, Chloe and Eve from the Main Hall plus Dev, active since the update above, make four.
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("4 Active Students"));
    EXPECT_EQ(memberRow(w->grid(), QStringLiteral("Anna")), -1);
    EXPECT_GE(memberRow(w->grid(), QStringLiteral("Dev")), 0);
}

// The day's reload reads the list in one slice and shows it in the next: the rows of before stay
// shown between, and then the window shows what one opened afresh shows.
TEST_F(ContractsWindowTest, TheDaysReloadReadsThenShowsWhatAFreshWindowShows)
{
    const School& s = school();
    frmContracts* w = shown();
    // What the day's jobs and the desk changed meanwhile: a new member, one no longer active.
    member(QStringLiteral("Eve"), QStringLiteral("Moss"));
    db().execNative("UPDATE Members SET active = 0 WHERE k = ?", {s.ben});
    const QStringList before = displayed(*w);
    // Makes sure the changes are visible at all: if a fresh window looked the same as this one,
    // the comparisons below would pass even without a reload.
    ASSERT_NE(before, displayed(*shown()));

    w->startReload();
    // Returns false while a slice is still to come and true once the reload is over, so the caller
    // repeats the call until it gets true.
    EXPECT_FALSE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), before) << "reading the list changes no row";
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), displayed(*shown()));
    // Eve joins and Ben drops out, 3 + 1 - 1 = 3, so the count alone could not show that the
    // reload happened; the row comparison above does that.
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("3 Active Students"));
}

// A refill between the slices (a member-change broadcast, another location) ends the reload:
// the list it read is older and is not shown over the refill.
TEST_F(ContractsWindowTest, ARefillBetweenTheDaysSlicesEndsTheReload)
{
    school();
    frmContracts* w = shown();
    w->startReload();
    // This slice reads the list while Eve is not yet in the store, which makes it the older list
    // of the two.
    ASSERT_FALSE(w->reloadSlice());
    member(QStringLiteral("Eve"), QStringLiteral("Moss"));
    w->repopulate();
    const QStringList refilled = displayed(*w);
    // Reports the end at once, since nothing is left to show; the caller stops as it would after a
    // full reload.
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayed(*w), refilled);
    // Showing the list read in the first slice would have taken Eve out again.
    EXPECT_GE(memberRow(w->grid(), QStringLiteral("Eve")), 0);
}

TEST_F(ContractsWindowTest, ExpansionLoadsRequirementsOverTheirContractsOncePerRefill)
{
    const School& s = school();
    // Two requirements whose contracts were signed in the other order than they were made.
    const QString ben = s.ben;
    // The key returned here ties a contract to its requirement. As the contracts are stored in the
    // reverse order, pairing rows by position would put Term B under Kids A.
    const QString first =
        requirement(QStringLiteral("Kids A"), QDate(2024, 1, 1), QDate(2024, 12, 31), {ben});
    const QString second =
        requirement(QStringLiteral("Kids B"), QDate(2024, 1, 1), QDate(2024, 12, 31), {ben});
    contract(second, {ben}, QStringLiteral("Term B"), QDate(2024, 1, 1), QDate(2024, 6, 30));
    contract(first, {ben}, QStringLiteral("Term A"), QDate(2024, 1, 1), QDate(2024, 6, 30));

    frmContracts* w = window();
    Grid& g = w->grid();
    struct Case
    {
        const char* name;
        QStringList rows;
    };
    // A contract row shows the cover dates of its requirement: Term A is made with 2024-06-30 as
    // its last date, yet reads 2024-12-31 like Kids A above it.
    const Case cases[] = {
        {"Anna",
         {"Adult program|2024-09-01| [Yearly|2024-09-01|; Monthly|2024-09-01|]",
          "Summer intensive|2024-07-01|2024-08-31"}},
        {"Ben",
         {"Adult program|2024-09-01|",
          "Kids A|2024-01-01|2024-12-31 [Term A|2024-01-01|2024-12-31]",
          "Kids B|2024-01-01|2024-12-31 [Term B|2024-01-01|2024-12-31]"}},
        {"Chloe", {"Adult program||-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = memberRow(g, QString::fromLatin1(c.name));
        ASSERT_GE(row, 0);
        expand(*w, row);
        // Built from a fresh lookup of the member, as the expansion has just put rows into the
        // grid.
        QStringList got = children(g, memberRow(g, QString::fromLatin1(c.name)));
        EXPECT_EQ(got, c.rows);
        // A second expansion adds nothing.
        expand(*w, memberRow(g, QString::fromLatin1(c.name)));
        EXPECT_EQ(children(g, memberRow(g, QString::fromLatin1(c.name))).size(), c.rows.size());
    }

    // Chloe's removed coverage shows the delete picture; Anna's program needs action.
    const int chloe = memberRow(g, QStringLiteral("Chloe"));
    EXPECT_TRUE(
        g.cell(g.childRow(chloe, 0), QStringLiteral("coverfrom")).style().picture.has_value());
    const int anna = memberRow(g, QStringLiteral("Anna"));
    const int adults = g.childRow(anna, 0);
    EXPECT_EQ(g.text(adults, QStringLiteral("is")), QStringLiteral("Contractrel"));
    EXPECT_EQ(g.text(adults, QStringLiteral("k")), s.adults);
    // Of the two contracts below only Monthly needs action, and the requirement over it is marked
    // too.
    EXPECT_EQ(g.value(adults, QStringLiteral("needsaction")).toInt(), 1);
    const int monthly = g.childRow(adults, 1);
    EXPECT_EQ(g.text(monthly, QStringLiteral("is")), QStringLiteral("Contract"));
    EXPECT_EQ(g.text(monthly, QStringLiteral("contractk")), s.monthly);
    EXPECT_EQ(g.value(monthly, QStringLiteral("needsaction")).toInt(), 1);
    EXPECT_EQ(g.value(g.childRow(adults, 0), QStringLiteral("needsaction")).toInt(), 0);

    // A refill brings the expanded members back, each filled once.
    g.setExpanded(memberRow(g, QStringLiteral("Chloe")), false);
    w->repopulate();
    EXPECT_TRUE(g.isExpanded(memberRow(g, QStringLiteral("Anna"))));
    // The same rows as after the first expansion: a refill that loaded the children twice would
    // list each requirement twice.
    EXPECT_EQ(children(g, memberRow(g, QStringLiteral("Anna"))), cases[0].rows);
    EXPECT_TRUE(g.isExpanded(memberRow(g, QStringLiteral("Ben"))));
    EXPECT_EQ(children(g, memberRow(g, QStringLiteral("Ben"))).size(), 3);
    EXPECT_FALSE(g.isExpanded(memberRow(g, QStringLiteral("Chloe"))));
    // A closed member comes back without her children, which wait for the next expansion to be
    // read.
    EXPECT_EQ(g.childState(memberRow(g, QStringLiteral("Chloe"))), Grid::ChildrenToLoad);
}

// makesqlparam turns a kind and a field name into a condition for a report's query: the selected
// members, the chosen art or the chosen location.
TEST_F(ContractsWindowTest, ReportParametersComeFromTheSelectionArtAndLocation)
{
    const School& s = school();
    frmContracts* w = window();
    Grid& g = w->grid();
    // With no member selected the condition matches no record, so the report comes out empty
    // instead of covering everybody.
    EXPECT_EQ(w->makesqlparam(QStringLiteral("Student"), QStringLiteral("members.k")),
              QStringLiteral("(FALSE)"));
    const int anna = memberRow(g, QStringLiteral("Anna"));
    expand(*w, anna);
    // Chloe is selected before Anna, yet the expected text names Anna first: the keys follow the
    // order of the rows, not that of the selecting.
    g.setRowSelected(memberRow(g, QStringLiteral("Chloe")), true);
    g.setRowSelected(g.childRow(memberRow(g, QStringLiteral("Anna")), 0), true); // not a member
    g.setRowSelected(memberRow(g, QStringLiteral("Anna")), true);

    struct Case
    {
        const char* kind;
        QString expected;
    };
    // A kind the window does not know, here "Year", puts no limit on the report. Kinds are matched
    // by case, so "student" counts as unknown too.
    const Case cases[] = {
        {"Student", "((members.k) in ('" + s.anna + "','" + s.chloe + "'))"},
        {"Art", "((members.k) = 'HQ.karate')"},
        {"Venue", "((members.k) = 'HQ.loc')"},
        {"Year", "(True)"},
        {"student", "(True)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->makesqlparam(QString::fromLatin1(c.kind), QStringLiteral("members.k")),
                  c.expected)
            << c.kind;

    w->cmbArt()->setCurrentIndex(-1);
    // Without an art the condition is still a comparison, not the (True) of an unknown kind.
    EXPECT_EQ(w->makesqlparam(QStringLiteral("Art"), QStringLiteral("f")),
              QStringLiteral("((f) = '')"));
}

TEST_F(ContractsWindowTest, ActiveTickWritesTheMemberAndReloads)
{
    const School& s = school();
    frmContracts* w = window();
    Grid& g = w->grid();
    ASSERT_EQ(w->sbPanel(1)->text(), QStringLiteral("3 Active Students"));

    int ben = memberRow(g, QStringLiteral("Ben"));
    // A user's click changes the box and then reports the edit; both steps are made here, as the
    // handler reads the new state from the cell.
    g.cell(ben, frmContracts::kActive).setCheck(Qt::Unchecked);
    emit g.cellEdited(ben, frmContracts::kActive);
    EXPECT_EQ(rows("SELECT active FROM Members WHERE k = ?", {s.ben}), QStringList({"0"}));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("2 Active Students"));
    // The edit has reloaded the list, so Ben's row is looked up anew before it is used again.
    ben = memberRow(g, QStringLiteral("Ben"));
    EXPECT_EQ(g.filterValue(ben), frmContracts::kInactiveFlag);

    g.cell(ben, frmContracts::kActive).setCheck(Qt::Checked);
    emit g.cellEdited(ben, frmContracts::kActive);
    EXPECT_EQ(rows("SELECT active FROM Members WHERE k = ?", {s.ben}), QStringList({"1"}));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("3 Active Students"));
}

TEST_F(ContractsWindowTest, DropsMoveMembersHereAndSellStockToTheMemberDroppedOn)
{
    const School& s = school();
    // Stands in for the payment window, so that a sale is only recorded. Its two records are
    // static and outlast a test, hence the resets below.
    WindowFactory::registerKind(PaymentKind, [] { return new PaymentStandIn; });
    PaymentStandIn::payers.clear();
    PaymentStandIn::drops = 0;
    frmContracts* w = window();
    frmContracts* far = window(QStringLiteral("HQ.far"));
    Grid& farGrid = far->grid();
    // Dev alone, the one member of the Uptown Hall.
    ASSERT_EQ(farGrid.topRowCount(), 1);

    // Another list holding Dev, and two stock items.
    GridView source;
    Grid& src = source.grid();
    const int dev = src.addRow(QStringLiteral("Dev Singh"));
    // The drop learns from these two cells what a row is and which record it stands for: a Student
    // is moved, a StockItem is sold.
    src.setValue(dev, QStringLiteral("is"), QStringLiteral("Student"));
    src.setValue(dev, QStringLiteral("k"), s.dev);
    for (const char* item : {"HQ.gi", "HQ.belt"}) {
        const int row = src.addRow(QString::fromLatin1(item));
        src.setValue(row, QStringLiteral("is"), QStringLiteral("StockItem"));
        src.setValue(row, QStringLiteral("k"), QString::fromLatin1(item));
    }
    QMimeData data;
    // Carries no key at all; the dropped rows are the ones selected in the view that DragSource
    // names.
    data.setText(QStringLiteral("rows"));

    // From its own list: nothing.
    DragSource::set(far->tlstContracts());
    farGrid.setRowSelected(farGrid.topRow(0), true);
    far->tlstContracts_Drop(&data, Qt::CopyAction, Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(rows("SELECT dojang FROM Members WHERE k = ?", {s.dev}), QStringList({"HQ.far"}));

    // Without a location: nothing.
    DragSource::set(&source);
    src.setRowSelected(dev, true);
    // A list of every location has no place to move a member to, so the same drop that works below
    // must change nothing here.
    w->cmbdojang()->setCurrentIndex(-1);
    w->tlstContracts_Drop(&data, Qt::CopyAction, Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(rows("SELECT dojang FROM Members WHERE k = ?", {s.dev}), QStringList({"HQ.far"}));

    w->setdojang(QStringLiteral("HQ.loc"));
    // The point 0, 0 will do, since a move depends on the window's location and not on the row
    // under the pointer.
    w->tlstContracts_Drop(&data, Qt::CopyAction, Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(rows("SELECT dojang FROM Members WHERE k = ?", {s.dev}), QStringList({"HQ.loc"}));
    // After a move that was stored the source loses its selection; the next test shows that a
    // failed move keeps it.
    EXPECT_EQ(src.selectedCount(), 0);
    EXPECT_EQ(farGrid.topRowCount(), 0); // every list reloaded
    EXPECT_TRUE(PaymentStandIn::payers.isEmpty());

    // Two stock items dropped on Anna: one transaction window, once.
    w->show();
    const int anna = memberRow(w->grid(), QStringLiteral("Anna"));
    // Drop positions are passed in twips, not pixels.
    const QPointF onAnna = GridPoints::twips(*w->tlstContracts(), anna, 1);
    src.setRowSelected(src.topRow(1), true);
    src.setRowSelected(src.topRow(2), true);
    w->tlstContracts_Drop(&data, Qt::CopyAction, Qt::LeftButton, {}, onAnna.x(), onAnna.y());
    EXPECT_EQ(PaymentStandIn::payers, QStringList({s.anna}));
    // Both items reach the one window in a single drop; handling them row by row would give 2.
    EXPECT_EQ(PaymentStandIn::drops, 1);
}

// Repeats the same move of two members, making the first statement fail, then the second and so
// on, until a pass runs through untouched. Whichever statement fails, the store must hold both
// members or neither at the new location, and the message must say which.
TEST_F(ContractsWindowTest, AMoveFailingAtAnyStatementMovesNoMemberAndTheListsShowTheStore)
{
    const School& s = school();
    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {s.ben});
    frmContracts* w = window();
    frmContracts* far = window(QStringLiteral("HQ.far"));
    GridView source;
    Grid& src = source.grid();
    for (const QString& key : {s.dev, s.ben}) {
        const int row = src.addRow(key);
        src.setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
        src.setValue(row, QStringLiteral("k"), key);
    }
    QMimeData data;
    data.setText(QStringLiteral("rows"));
    DragSource::set(&source);
    // Tells for a window which of the two it lists, with "-" in place of a missing one: {"Dev",
    // "-"} would mean only Ben had moved away.
    const auto listed = [](frmContracts* in) {
        return QStringList{memberRow(in->grid(), QStringLiteral("Dev")) >= 0 ? "Dev" : "-",
                           memberRow(in->grid(), QStringLiteral("Ben")) >= 0 ? "Ben" : "-"};
    };
    ASSERT_EQ(listed(far), (QStringList{"Dev", "Ben"}));
    int failing = 1;
    for (; failing < 40; ++failing) {
        SCOPED_TRACE(failing);
        // Every pass starts from the same state: both members at the Uptown Hall, the lists read
        // again, both rows selected and no message left over. A pass that stored its move has
        // changed all of these.
        db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k IN (?, ?)", {s.dev, s.ben});
        Routines::reloadall();
        for (int i = 0; i < src.rowCount(); ++i)
            src.setRowSelected(i, true);
        dialogs().clear();
        // Set only after the preparations, so that the count starts with the drop's own
        // statements.
        db().failStatement(failing);
        emit w->tlstContracts()->dropped(&data, Qt::CopyAction, Qt::LeftButton, {}, 0, 0);
        // Lifted before the checks, which run statements of their own.
        db().clearFailure();
        // No message means the drop needed fewer statements than the number chosen, so nothing
        // failed and the members have moved.
        if (dialogs().messages().isEmpty())
            break; // every statement of the move and of the reload has failed once
        ASSERT_EQ(dialogs().messages().size(), 1);
        const QString said = dialogs().messages().first().text;
        // The title tells the two outcomes apart. Here the commit went through and a later read
        // failed, so the store must already hold the new location.
        if (dialogs().messages().first().title == QLatin1String("Members Moved")) {
            // Stored, then a list could not be read again: told as that, never as a failure.
            EXPECT_TRUE(said.startsWith(QLatin1String("The members were moved to Main Hall, but "
                                                      "the lists could not be read again")))
                << said.toStdString();
            EXPECT_EQ(rows("SELECT dojang FROM Members WHERE k IN (?, ?)", {s.dev, s.ben}),
                      (QStringList{"HQ.loc", "HQ.loc"}));
            continue;
        }
        EXPECT_TRUE(said.startsWith(QLatin1String("No member was moved to Main Hall")))
            << said.toStdString();
        // Both must still be at the old location. One HQ.loc among them would mean the first
        // update had outlived the failure of the second.
        EXPECT_EQ(rows("SELECT dojang FROM Members WHERE k IN (?, ?)", {s.dev, s.ben}),
                  (QStringList{"HQ.far", "HQ.far"}));
        EXPECT_EQ(listed(w), (QStringList{"-", "-"}));
        EXPECT_EQ(listed(far), (QStringList{"Dev", "Ben"}));
        EXPECT_EQ(src.selectedCount(), 2) << "the drop can be made again";
    }
    // The loop ends one past the last statement that can fail. Two updates and a commit alone
    // would end it at 4.
    EXPECT_GE(failing, 4) << "each member's update, the commit and the reload";
    // Leaving through the limit would mean that even the last pass still failed.
    EXPECT_LT(failing, 40);
    // The state left by the pass without a failure, so the move itself is checked here as well.
    EXPECT_EQ(rows("SELECT dojang FROM Members WHERE k IN (?, ?)", {s.dev, s.ben}),
              (QStringList{"HQ.loc", "HQ.loc"}));
    EXPECT_EQ(listed(w), (QStringList{"Dev", "Ben"}));
    EXPECT_EQ(listed(far), (QStringList{"-", "-"}));
}

TEST_F(ContractsWindowTest, AnActiveTickThatFailsLeavesTheBoxShowingTheStore)
{
    const School& s = school();
    frmContracts* w = window();
    Grid& g = w->grid();
    const int ben = memberRow(g, QStringLiteral("Ben"));
    // Done behind the window's back: the row stays listed while the record it would update is
    // gone.
    db().execNative("DELETE FROM Members WHERE k = ?", {s.ben});
    g.cell(ben, frmContracts::kActive).setCheck(Qt::Unchecked);
    emit g.cellEdited(ben, frmContracts::kActive);
    ASSERT_EQ(dialogs().messages().size(), 1);
    // Named as the list shows it.
    EXPECT_EQ(dialogs().messages().first().text,
              QStringLiteral("The member \"Ben Okafor\" was deleted elsewhere since it was shown "
                             "here, so nothing was saved."));
    // The box goes back to the state last read, and the filter value with it, so that the row does
    // not show a change that was never stored.
    EXPECT_EQ(g.cell(ben, frmContracts::kActive).check(), Qt::Checked);
    EXPECT_EQ(g.filterValue(ben), 0);
}

TEST_F(ContractsWindowTest, DoubleClickOpensTheCoverageEditorThenReloadsEveryList)
{
    const School& s = school();
    frmContracts* w = window();
    // Never clicked itself; it is there to show that the reload reaches the other lists too.
    frmContracts* other = window();
    Grid& g = w->grid();
    QStringList opened;
    // Takes the place of the real editor: it notes the contract it was opened for and changes the
    // store as a saving user would, without telling any window.
    const auto editor = [&](const QString& contract, QWidget* owner) {
        EXPECT_EQ(owner, w);
        opened << contract;
        // What the editor saves shows in every list once it has closed.
        DBCalls::gConn().execute(QStringLiteral("UPDATE Members SET active = 0 WHERE k = ?"),
                                 {s.ben});
    };
    expand(*w, memberRow(g, QStringLiteral("Anna")));
    const int adults = g.childRow(memberRow(g, QStringLiteral("Anna")), 0);
    const int yearly = g.childRow(adults, 0);

    // Empty space opens nothing; the requirement row opens its requirement dialog alone.
    Billing::registerWindows();
    // Set after registerWindows, so that this opener is the one in force whatever that call sets.
    Routines::setCoverageEditorOpener(editor);
    // Stands for a double-click below the last row.
    w->tlstContracts_DblClick(-1);
    emit w->tlstContracts()->rowDoubleClicked(adults, 1);
    EXPECT_TRUE(opened.isEmpty());
    const QList<QWidget*> dialogs = WindowFactory::loadedOfKind(ContractConfigKind);
    ASSERT_EQ(dialogs.size(), 1);
    // The dialog is known by the key of its requirement, which shows that it was opened for the
    // row clicked.
    EXPECT_EQ(WindowFactory::offerOf(ContractConfigKind, dialogs.first())->reuseKey(), s.adults);

    emit w->tlstContracts()->rowDoubleClicked(yearly, 1);
    EXPECT_EQ(opened, QStringList({s.yearly}));
    // Ben was made inactive inside the opener, so 2 can appear only if the lists are read after
    // the opener returns.
    EXPECT_EQ(other->sbPanel(1)->text(), QStringLiteral("2 Active Students"));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("2 Active Students"));
}

TEST_F(ContractsWindowTest, NewWindowFillsOnceItsOpenerHasChosenArtAndLocation)
{
    school();
    auto* w = new frmContracts;
    m_windows << w;
    // The art alone fills nothing yet: the location comes next.
    w->setart(QStringLiteral("HQ.karate"));
    EXPECT_EQ(w->grid().topRowCount(), 0);
    w->setdojang(QStringLiteral("HQ.loc"));
    EXPECT_EQ(w->grid().topRowCount(), 3);

    // Shown without any choice: the first art's (judo's) members of every location, Anna,
    // graded in karate alone, not among them.
    auto* bare = new frmContracts;
    m_windows << bare;
    // Showing is what fills a window whose opener has chosen nothing.
    bare->show();
    EXPECT_EQ(bare->selectedart(), QStringLiteral("HQ.judo"));
    EXPECT_EQ(bare->windowTitle(), QStringLiteral("-Contracts"));
    // Ben and Chloe, who have no grade; Dev is listed as well but is not active.
    EXPECT_EQ(bare->sbPanel(1)->text(), QStringLiteral("2 Active Students"));
}

TEST_F(ContractsWindowTest, WindowsMenuOpensANewWindowOnTheCallersArtAndLocation)
{
    school();
    Billing::registerWindows();
    EXPECT_TRUE(menus::commandAvailable(QStringLiteral("contracts")));
    PopupMenu menubar;
    // Asked for twice, because the command opens another window each time and does not bring the
    // first one forward.
    for (int i = 0; i < 2; ++i)
        menus::doWindowMenu(menubar, QStringLiteral("contracts"), nullptr,
                            QStringLiteral("HQ.karate"), QStringLiteral("HQ.loc"));
    const QList<QWidget*> opened = WindowFactory::loadedOfKind(ContractsKind);
    ASSERT_EQ(opened.size(), 2);
    auto* w = qobject_cast<frmContracts*>(opened.first());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main Hall-Contracts"));
    EXPECT_EQ(w->selectedart(), QStringLiteral("HQ.karate"));
    EXPECT_EQ(w->grid().topRowCount(), 3);
    EXPECT_EQ(Routines::countmainwindows(), 2);

    // The member-change broadcast and the reloads rebuild the list.
    member(QStringLiteral("Eve"), QStringLiteral("Moss"));
    // Reaches each open window that listens for member changes. Eve has no grade, so she belongs
    // to the karate list and makes four.
    WindowFactory::broadcast<MemberListener>([](MemberListener& l) { l.updateMembers(); });
    EXPECT_EQ(w->grid().topRowCount(), 4);

    // Closed by the program rather than the user, the last one goes without a question.
    delete opened.last();
    // Fatal if it fails, as the close below is meant to test the last main window.
    ASSERT_EQ(Routines::countmainwindows(), 1);
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    EXPECT_EQ(Routines::countmainwindows(), 0);
}

// The two lower levels share one set of stored widths, kept under 10 plus the column number, apart
// from the widths of the member level.
TEST_F(ContractsWindowTest, LowerLevelsTakeTheStoredWidthsAndAResizeFlowsToEveryLevel)
{
    const School& s = school();
    frmContracts* w = window();
    Grid& g = w->grid();
    // Stored before the first expansion, because the lower levels take their widths when they are
    // loaded.
    w->defaults()->Setcolwidth(10 + frmContracts::kDescription, 4000);
    expand(*w, memberRow(g, QStringLiteral("Anna")));
    const int anna = memberRow(g, QStringLiteral("Anna"));
    const int adults = g.childRow(anna, 0);
    ASSERT_EQ(g.text(adults, QStringLiteral("k")), s.adults);
    GridLevel& requirements = g.childLevel(anna);
    GridLevel& contracts = g.childLevel(adults);
    EXPECT_EQ(requirements.column(frmContracts::kDescription).width(), 4000);
    // Nothing is stored for this column, so it has the default of 2000.
    EXPECT_EQ(requirements.column(frmContracts::kPrice).width(), 2000);
    // The contract rows line up under their requirement.
    EXPECT_EQ(contracts.column(frmContracts::kDescription).width(), 4000);

    // A requirement column dragged wider is stored for the lower levels and reaches Ben's too.
    expand(*w, memberRow(g, QStringLiteral("Ben")));
    // The view reports the drag as 200 while the stored figure passes 2000, so the two use
    // different units. The levels are therefore compared with the figure read back, not with a
    // fixed one.
    emit w->tlstContracts()->columnResized(&requirements, frmContracts::kCoverFrom, 200);
    const qint32 stored = w->defaults()->colwidth(10 + frmContracts::kCoverFrom);
    EXPECT_GT(stored, 2000);
    // The member level's own width for that column stays unset, though the number of the column is
    // the same.
    EXPECT_EQ(w->defaults()->colwidth(frmContracts::kCoverFrom), 0);
    EXPECT_EQ(
        g.childLevel(memberRow(g, QStringLiteral("Ben"))).column(frmContracts::kCoverFrom).width(),
        stored);
    EXPECT_EQ(contracts.column(frmContracts::kCoverFrom).width(), stored);
}

TEST_F(ContractsWindowTest, CtrlOverAMemberShowsThePhotoUntilItIsLetGo)
{
    school();
    frmContracts* w = window();
    w->move(0, 0);
    w->show();
    // The pointer is placed by screen position, which can be relied on only once the window is
    // really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const int anna = memberRow(w->grid(), QStringLiteral("Anna"));
    ASSERT_GE(anna, 0);
    GridView& view = *w->tlstContracts();
    QCursor::setPos(view.viewport()->mapToGlobal(GridPoints::viewportPoint(view, anna, 1)));

    // The state before the press, as the platform reports it; the event adds Ctrl itself.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &ctrlDown);
    EXPECT_NE(frmstudentpopup::loaded(), nullptr);
    // The photo goes on this release although the event names the A key and still reports Ctrl as
    // held.
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &ctrlUp);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
    // Clears the photo away even when a check above has failed, so that it does not stay for the
    // next test.
    frmstudentpopup::unload();
}
