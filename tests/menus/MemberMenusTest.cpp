// The member context menus: their items, the contract-requirements submenu refilled from the
// database, the member behind a row, the one new-member window, and the member window's,
// custom-field and lesson menus.
#include "core/DBCalls.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/IconTheme.h"
#include "lists/cVBALImageList.h"
#include "menus/menusIcons.h"
#include "menus/ui/menusClass.h"
#include "menus/ui/menusNewStudent.h"
#include "menus/ui/menusRecord.h"
#include "menus/ui/menusRows.h"
#include "menus/ui/menusStudent.h"
#include "platform/db/Connection.h"
#include "platform/db/OneRecord.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/menus/MenuTestWindows.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QPointer>
#include <memory>
#include <vector>

using namespace menutest;

// Fixture for the context menu tests. Windows reach a test in two ways, and TearDown treats them
// differently. Those made with window() belong to m_windows, while those a command opens through
// WindowFactory have no owner here and are found again by their menuTestWindow property. A creator
// registered in a test should therefore set that property.
class MemberMenusTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Member windows other tests left open would count as open member windows here.
        closeMemberWindows();
        // Tests compare the whole log with an exact list, so calls recorded by an earlier test
        // must not remain in it.
        callLog().clear();
        // The static initialiser runs its lambda once per test process, at the first SetUp. Later
        // tests reuse the filled menus::gIcons().
        static const bool iconsLoaded = [] {
            cVBALImageList source;
            IconTheme::fillStandardIcons(source);
            menus::loadMenuIcons(menus::gIcons(), source, menus::gIconCount());
            return true;
        }();
        // The variable exists only for the side effect of its initialiser, so this keeps the
        // compiler from reporting it as unused.
        Q_UNUSED(iconsLoaded);
    }

    void TearDown() override
    {
        // Registered kinds decide which menu items are enabled. One test registers PaymentKind and
        // another expects New Transaction to be off, so without the reset the results would depend
        // on the test order.
        WindowFactory::reset();
        // The handler installed by the mandatory and requested test captures a local list by
        // reference. Replacing it here keeps a dead reference from being called in a later test.
        menus::setFieldHandler({});
        // Windows the factory made are not in m_windows. The property set by their creators
        // separates them from the windows that m_windows still owns, which must not be deleted
        // here as well.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->property("menuTestWindow").toBool())
                delete w;
        }
        // Goes before closeMemberWindows(), because a member window made with window() is still
        // owned here. Deleted there first, it would be deleted a second time by its unique_ptr.
        m_windows.clear();
        closeMemberWindows();
        SchemaTest::TearDown();
    }

    // Works in two passes: the first only collects the top-level windows, the second deletes the
    // member windows among them, so the list being walked does not change under the loop. It runs
    // before and after each test.
    static void closeMemberWindows()
    {
        // Guarded: deleting one window may take windows it owns with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows) {
            // The pointer is tested first because it turns null when its window went away together
            // with an owner deleted earlier in the loop. Kinds are compared by address, so
            // StudentKind itself has to match.
            if (w && WindowKinds::of(w) == &StudentKind)
                delete w.data();
        }
    }

    // Makes a window that lives until TearDown. The pointer returned does not own it, so a test
    // must not delete it. It stays valid when later calls let the vector grow, since only the
    // unique_ptrs move. The window is neither shown nor marked with menuTestWindow.
    template <class Window> Window* window()
    {
        m_windows.push_back(std::make_unique<Window>());
        // The cast back from QWidget is sound because the last element was made as a Window on the
        // line above.
        return static_cast<Window*>(m_windows.back().get());
    }

    // Lets commands open member windows through the factory. Call it before setting up a menu
    // whose New Student items matter, since the items' enabled state depends on the registered
    // kinds.
    static void registerMemberWindows()
    {
        WindowFactory::registerKind(StudentKind, [] {
            auto* w = new frmStudent;
            w->setProperty("menuTestWindow", true);
            return w;
        });
    }

    // Adds a row the way the menus expect to find it: its kind under "is" and its key under the
    // column named by keyName, such as "k" for a Student or "studentk" for an Order. With a parent
    // of 0 or more the row becomes a child of that row; the default of -1 makes it a top-level
    // row.
    static int memberRow(Grid& grid, const QString& kind, const QString& keyName,
                         const QString& key, int parent = -1)
    {
        const int row = parent < 0 ? grid.addRow(kind) : grid.addChildRow(parent, kind);
        grid.setValue(row, QStringLiteral("is"), kind);
        grid.setValue(row, keyName, key);
        return row;
    }

    // "caption|key|icon key|on/off" of the items under a parent.
    static QStringList itemsUnder(const PopupMenu& pop, int parent)
    {
        QStringList items;
        for (int i : pop.children(parent)) {
            // iconIndex() counts from 0 and is negative for an item without an icon, while
            // ItemKey() counts from 1. Index 0 is therefore looked up as key 1, "givestock", and a
            // negative index gives an empty field.
            const int icon = pop.iconIndex(i);
            items << QStringList{pop.caption(i), pop.keyOfIndex(i),
                                 icon < 0 ? QString() : menus::gIcons().ItemKey(icon + 1),
                                 pop.isEnabled(i) ? QStringLiteral("on") : QStringLiteral("off")}
                         .join(QLatin1Char('|'));
        }
        return items;
    }

    void exec(const QString& sql) { db().execNative(sql); }

    // Held as QWidget so that windows of different classes share one list. QWidget's virtual
    // destructor makes deleting them through this type correct.
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

// Checks the two ends of the icon list, which shows both numberings at once: with n icons the
// list's keys run from 1 to n and the menu indexes from 0 to n - 1.
TEST_F(MemberMenusTest, MenuIconsAreLoadedUnderTheirKeysInOrder)
{
    EXPECT_EQ(menus::gIconCount(), IconTheme::menuIconKeys().size());
    EXPECT_EQ(menus::gIcons().ImageCount(), menus::gIconCount());
    EXPECT_EQ(menus::gIcons().ItemKey(1), "givestock");
    EXPECT_EQ(menus::iconIndex(QStringLiteral("wordmail")), menus::gIconCount() - 1);
    // An empty key gives -1, the value that itemsUnder() shows as no icon.
    EXPECT_EQ(menus::iconIndex(QString()), -1);
}

// Compares the whole menu as text, so a change of caption, key, icon, enabled state or order shows
// up as a difference. The same PopupMenu is then set up for a member list and finally restored
// from its stored form.
TEST_F(MemberMenusTest, TheStudentMenuHasItsItemsAndDisablesCommandsWithoutWindows)
{
    registerMemberWindows(); // no transaction or requirement windows yet
    auto* events = window<frmEvent>();
    PopupMenu pop;
    menus::setupStudentMenu(pop, events, events->list);
    // The part of a caption after the tab is the shortcut. Separators are items too, with the
    // caption "-", and the one before Cancel Promotion has no key, so it can't be looked up with
    // indexOfKey(). New Student in this Family starts off although the member window is
    // registered.
    const QStringList top = {
        "&New Student...\tCtrl+N|newstud|newstudent|on",
        "New Student in this &Family...\tCtrl+F|newstudfam|newinfamily|off",
        "&Edit Student...|editstud|editstudent|on",
        "-|studsep1||on",
        "Contract Requirements|contractrelhead||on",
        "-|studsep2||on",
        "New &Transaction...\tCtrl+T|newtrans|money|off",
        "-|||off",
        "&Cancel Promotion|cancelpromotion||on",
    };
    EXPECT_EQ(itemsUnder(pop, 0), top);
    // itemsUnder() lists only the direct children of the parent it is given, so the submenu has to
    // be read through the index of its head.
    const int head = pop.indexOfKey(QStringLiteral("contractrelhead"));
    EXPECT_EQ(
        itemsUnder(pop, head),
        QStringList({"New Contract &Requirement...|newcontractrel||off", "-|contractrelsep1||on"}));
    EXPECT_EQ(pop.ownerWindow(), events->list);

    auto* members = window<ListWindow>();
    menus::setupStudentMenu(pop, members, members->list);
    // mid(0, 7) leaves out the last separator and Cancel Promotion, which the events window gets
    // and the member list does not.
    EXPECT_EQ(itemsUnder(pop, 0), top.mid(0, 7)) << "built again, not added twice";
    pop.clear();
    // The setup also stores the menu under this name, so it can be brought back after clear(). The
    // stored form is the latest one, the member list's, and count() includes submenu items: 7 + 2
    // = 9.
    EXPECT_TRUE(pop.restore(QStringLiteral("StudentMenu")));
    EXPECT_EQ(pop.count(), 9) << "the member list's menu: seven items and the submenu's two";
}

// Each requirement row tests one reason to be listed or left out for HQ.1. r1 and r2 have HQ.1 as
// a member, and r3 is listed because HQ.1 pays for it. r4 is deleted, r5 ended at 45500, r6 starts
// at 45700, r7 belongs to others, and HQ.1 was removed from r8.
TEST_F(MemberMenusTest, TheContractRequirementsSubmenuOpenedTwiceListsEachRequirementOnce)
{
    // Requirements in effect since 2023-02-28 (45000); today is 45611.
    exec("INSERT INTO [Contract Config] (contractconfigk, contracttypek, Description, billtok, "
         "effectivefrom, effectiveto, deleted) VALUES "
         "('HQ.r1', 'HQ.t1', 'Adult Program', 'HQ.9', 45000, NULL, NULL),"
         "('HQ.r2', 'HQ.t1', 'Junior', 'HQ.9', 45000, NULL, NULL),"
         "('HQ.r3', 'HQ.t1', 'Family Plan', 'HQ.1', 45000, NULL, NULL),"
         "('HQ.r4', 'HQ.t1', 'Deleted', 'HQ.1', 45000, NULL, 45100),"
         "('HQ.r5', 'HQ.t1', 'Ended', 'HQ.1', 45000, 45500, NULL),"
         "('HQ.r6', 'HQ.t1', 'Later', 'HQ.1', 45700, NULL, NULL),"
         "('HQ.r7', 'HQ.t1', 'Others', 'HQ.9', 45000, NULL, NULL),"
         "('HQ.r8', 'HQ.t1', 'Removed', 'HQ.9', 45000, NULL, NULL)");
    // HQ.2 is a member of r2 only and pays for nothing, which the later check on the order row
    // relies on. The 45200 in the r8 row marks the membership itself as deleted, while the
    // requirement r8 stays in effect.
    exec("INSERT INTO [Contract Config Members] (contractconfigk, memberk, deleted) VALUES "
         "('HQ.r1', 'HQ.1', NULL), ('HQ.r2', 'HQ.1', NULL), ('HQ.r2', 'HQ.2', NULL),"
         "('HQ.r3', 'HQ.3', NULL), ('HQ.r4', 'HQ.1', NULL), ('HQ.r5', 'HQ.1', NULL),"
         "('HQ.r6', 'HQ.1', NULL), ('HQ.r7', 'HQ.5', NULL), ('HQ.r8', 'HQ.1', 45200)");
    // HQ.1 is under contract for r1 today but trained outside it twice; HQ.3 for r3. Nobody
    // has signed r2.
    exec("INSERT INTO [Contract] (k, contractconfigk, billtok) VALUES "
         "('HQ.c1', 'HQ.r1', 'HQ.9'), ('HQ.c3', 'HQ.r3', 'HQ.1')");
    exec("INSERT INTO [Contract Members] (contractk, memberk) VALUES "
         "('HQ.c1', 'HQ.1'), ('HQ.c3', 'HQ.3')");
    // Both coverages include today: 45611 lies in 45300 to 46000 for c1 and in 45000 to 46000 for
    // c3. The icon expected on Adult Program therefore comes from the training days below and not
    // from a lack of cover.
    exec("INSERT INTO [Contract Coverage] (coveragek, contractk, StartDate, EndDate) VALUES "
         "('HQ.v1', 'HQ.c1', 45300, 46000), ('HQ.v3', 'HQ.c3', 45000, 46000)");
    // Both training dates, 45200 and 45207, lie before the coverage of c1 begins at 45300.
    exec("INSERT INTO [days out of contract] (contractconfigk, memberk, classtimek, "
         "[training date]) VALUES ('HQ.r1', 'HQ.1', 'HQ.ct', 45200), "
         "('HQ.r1', 'HQ.1', 'HQ.ct', 45207)");

    auto* members = window<ListWindow>();
    Grid& grid = members->grid();
    const int anna =
        memberRow(grid, QStringLiteral("Student"), QStringLiteral("k"), QStringLiteral("HQ.1"));
    const int order = memberRow(grid, QStringLiteral("Order"), QStringLiteral("studentk"),
                                QStringLiteral("HQ.2"), anna);
    grid.setRowSelected(anna, true);

    PopupMenu pop;
    menus::setupStudentMenu(pop, members, members->list);
    const int head = pop.indexOfKey(QStringLiteral("contractrelhead"));
    // Requirements come in order of description and not of key, so r3 stands between r1 and r2. An
    // item's key is "crel." followed by the requirement's key. The contracts icon marks the two
    // with something open: days out of contract for r1 and no contract at all for r2. Family Plan
    // is covered and has none.
    const QStringList expected = {
        "New Contract &Requirement...|newcontractrel||off",
        "-|contractrelsep1||on",
        "Adult Program|crel.HQ.r1|contracts|off",
        "Family Plan|crel.HQ.r3||off",
        "Junior|crel.HQ.r2|contracts|off",
    };
    menus::fillContractReqMenu(pop, &grid);
    EXPECT_EQ(itemsUnder(pop, head), expected);
    // The second fill has to replace the requirement items of the first. If it only added to them,
    // the three requirements would be listed twice.
    menus::fillContractReqMenu(pop, &grid);
    EXPECT_EQ(itemsUnder(pop, head), expected);
    EXPECT_EQ(itemsUnder(pop, 0).size(), 7) << "the rest of the menu is untouched";

    // The order row stands for its member, HQ.2.
    grid.clearSelection();
    grid.setRowSelected(order, true);
    menus::fillContractReqMenu(pop, &grid);
    // mid(1) skips the New item, which stays in the submenu whatever is selected. Only r2 is left,
    // the one requirement with HQ.2 in it.
    EXPECT_EQ(itemsUnder(pop, head).mid(1),
              QStringList({"-|contractrelsep1||on", "Junior|crel.HQ.r2|contracts|off"}));

    grid.clearSelection();
    menus::fillContractReqMenu(pop, &grid);
    // With no row selected there is no member to look up, so only the New item remains.
    EXPECT_EQ(itemsUnder(pop, head), expected.mid(0, 1)) << "no separator without requirements";
}

// The kind of row decides where the member key comes from. A Student row uses "k", or "memberk" in
// the events window, whose rows are gradings. Order and Payment rows use "studentk", a Requirement
// row takes the key of the Student above it, and a family row has no member and gives an empty
// key.
TEST_F(MemberMenusTest, RowMemberKeyFollowsTheRowKindAndTheWindow)
{
    auto* members = window<ListWindow>();
    auto* events = window<frmEvent>();
    Grid bare;
    // The three grids get the same five rows in the same order, so a row number means the same in
    // each of them: 0 Student, 1 Order, 2 Payment, 3 Requirement, 4 family. The Student row
    // carries both "k" and "memberk" so that a wrong choice shows.
    for (Grid* grid : {&members->grid(), &events->grid(), &bare}) {
        const int student = memberRow(*grid, QStringLiteral("Student"), QStringLiteral("k"),
                                      QStringLiteral("HQ.1"));
        grid->setValue(student, QStringLiteral("memberk"), QStringLiteral("HQ.m1"));
        memberRow(*grid, QStringLiteral("Order"), QStringLiteral("studentk"),
                  QStringLiteral("HQ.2"), student);
        memberRow(*grid, QStringLiteral("Payment"), QStringLiteral("studentk"),
                  QStringLiteral("HQ.3"), student);
        memberRow(*grid, QStringLiteral("Requirement"), QStringLiteral("k"), QStringLiteral("HQ.x"),
                  student);
        memberRow(*grid, QStringLiteral("family"), QStringLiteral("k"), QStringLiteral("HQ.f"));
    }
    struct Case
    {
        Grid* grid;
        int row;
        const char* key;
    };
    // Row 0 gives HQ.m1 only in the events window; the grid without a window behaves like the
    // member list. Row 3 gives HQ.1 in the events window too, which is the "k" of its Student and
    // not the "memberk". Its own key, HQ.x, must not be returned.
    const Case cases[] = {
        {&members->grid(), 0, "HQ.1"}, {&events->grid(), 0, "HQ.m1"}, {&bare, 0, "HQ.1"},
        {&members->grid(), 1, "HQ.2"}, {&events->grid(), 1, "HQ.2"},  {&members->grid(), 2, "HQ.3"},
        {&events->grid(), 3, "HQ.1"},  {&members->grid(), 3, "HQ.1"}, {&members->grid(), 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(menus::rowMemberKey(*c.grid, c.row), QLatin1String(c.key));
    }
}

// The number is added in brackets only when there is one; without it no empty brackets may be left
// behind. The last check reads the same three parts from the columns of a grid row.
TEST_F(MemberMenusTest, MembersAreNamedWithTheirNumberWhenTheyHaveOne)
{
    EXPECT_EQ(menus::memberDisplayName(QStringLiteral("KD-0042"), QStringLiteral("Anna"),
                                       QStringLiteral("O'Brien")),
              "Anna O'Brien (KD-0042)");
    EXPECT_EQ(menus::memberDisplayName(QString(), QStringLiteral("Anna"), QStringLiteral("Lee")),
              "Anna Lee");
    Grid grid;
    const int row = grid.addRow(QStringLiteral("Anna"));
    grid.setValue(row, QStringLiteral("firstname"), QStringLiteral("Anna"));
    grid.setValue(row, QStringLiteral("lastname"), QStringLiteral("Lee"));
    grid.setValue(row, QStringLiteral("membernumber"), QStringLiteral("7"));
    EXPECT_EQ(menus::rowMemberName(grid, row), "Anna Lee (7)");
}

// There is at most one new-member window, held in menus::gNewStudent(). While it is visible a
// second New Student is refused with a warning, so half-entered details are not lost. Once hidden
// it is loaded blank and shown again.
TEST_F(MemberMenusTest, ASecondNewStudentWarnsAndKeepsTheFirstWindowsEntries)
{
    registerMemberWindows();
    auto* members = window<ListWindow>();
    PopupMenu pop;
    menus::setupStudentMenu(pop, members, members->list);
    const int newStudent = pop.indexOfKey(QStringLiteral("newstud"));

    menus::doStudentMenu(newStudent, pop, &members->grid(), QStringLiteral("HQ.art"),
                         QStringLiteral("HQ.d1"));
    auto* form = qobject_cast<frmStudent*>(menus::gNewStudent());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // The first argument, the member key, is empty for a new member. The location and the art
    // passed to the menu are handed on.
    EXPECT_EQ(callLog(), QStringList({"set_student(,HQ.d1,0,HQ.art)"}));
    // Stands for details the user has begun to type. Loading the window again would wipe them, so
    // the later check of this text proves that it was left alone.
    form->surname->setText(QStringLiteral("Nguyen"));

    menus::doStudentMenu(newStudent, pop, &members->grid(), QStringLiteral("HQ.art"),
                         QStringLiteral("HQ.d1"));
    ASSERT_EQ(dialogs().messages().size(), 1);
    const Dialogs::Message warning = dialogs().messages().first();
    EXPECT_EQ(warning.title, "Multiple new students");
    EXPECT_EQ(warning.text, "Please complete entering this students details first.");
    EXPECT_EQ(warning.buttons, Dialogs::Ok);
    EXPECT_EQ(form->surname->text(), "Nguyen");
    EXPECT_EQ(menus::gNewStudent(), form);
    EXPECT_EQ(WindowFactory::loadedOfKind(StudentKind).size(), 1);

    // Closed, the same window is loaded blank again.
    form->hide();
    menus::newStudent(QStringLiteral("HQ.d2"), QString());
    EXPECT_EQ(menus::gNewStudent(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->surname->text().isEmpty());
    EXPECT_EQ(dialogs().messages().size(), 1);
}

// The selected row is an Order of HQ.4 below the Student HQ.1. The copied details must be those of
// HQ.4, the member the selected row stands for, and not those of its parent row.
TEST_F(MemberMenusTest, NewStudentInFamilyCopiesTheDetailsOfTheSelectedRowsMember)
{
    registerMemberWindows();
    auto* members = window<ListWindow>();
    Grid& grid = members->grid();
    const int anna =
        memberRow(grid, QStringLiteral("Student"), QStringLiteral("k"), QStringLiteral("HQ.1"));
    const int order = memberRow(grid, QStringLiteral("Order"), QStringLiteral("studentk"),
                                QStringLiteral("HQ.4"), anna);
    grid.setRowSelected(order, true);

    menus::newStudentInFamily(&grid, QStringLiteral("HQ.d1"), QString());
    auto* form = qobject_cast<frmStudent*>(menus::gNewStudent());
    ASSERT_NE(form, nullptr);
    // The order matters: set_student loads the window blank, so details copied before it would be
    // lost.
    EXPECT_EQ(callLog(), QStringList({"set_student(,HQ.d1,0,)", "copystudentdetails(HQ.4)"}));
    EXPECT_EQ(form->surname->text(), "family of HQ.4");
    EXPECT_TRUE(form->isVisible());

    // The window is still visible from the first call, so the family command is refused in the
    // same way as New Student and the copied surname stays.
    menus::newStudentInFamily(&grid, QStringLiteral("HQ.d1"), QString());
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Multiple new students")));
    EXPECT_EQ(form->surname->text(), "family of HQ.4");
}

// Each Student row has a grading key in "k", such as HQ.g-HQ.1, and the member's key in "memberk".
// The log shows that the second one is used, with one window loaded for each selected member.
TEST_F(MemberMenusTest, EditStudentOpensTheMemberOfEachSelectedRow)
{
    registerMemberWindows();
    auto* events = window<frmEvent>();
    Grid& grid = events->grid();
    for (const char* member : {"HQ.1", "HQ.2"}) {
        const int row = memberRow(grid, QStringLiteral("Student"), QStringLiteral("k"),
                                  QStringLiteral("HQ.g-") + QLatin1String(member));
        grid.setValue(row, QStringLiteral("memberk"), QLatin1String(member));
        grid.setRowSelected(row, true);
    }
    const int family =
        memberRow(grid, QStringLiteral("family"), QStringLiteral("k"), QStringLiteral("HQ.f"));
    grid.setRowSelected(family, true);

    PopupMenu pop;
    menus::setupStudentMenu(pop, events, events->list);
    menus::doStudentMenu(pop.indexOfKey(QStringLiteral("editstud")), pop, &grid,
                         QStringLiteral("HQ.art"), QString());
    // The calls come in row order. The second argument is empty because no location was passed to
    // the command.
    EXPECT_EQ(callLog(),
              QStringList({"set_student(HQ.1,,0,HQ.art)", "set_student(HQ.2,,0,HQ.art)"}))
        << "the family row has no member to edit";
}

// Only selected Student rows count as gradings. The database is checked as well as the grid, since
// the command has to change both in step.
TEST_F(MemberMenusTest, CancelPromotionClearsTheResultsOfTheSelectedGradingsOnly)
{
    exec("INSERT INTO [gradings] (k, [membership number], result) VALUES "
         "('HQ.g1', 'HQ.1', 'Pass'), ('HQ.g2', 'HQ.2', 'Pass'), ('HQ.g3', 'HQ.3', 'Pass')");
    auto* events = window<frmEvent>();
    Grid& grid = events->grid();
    QList<int> rows;
    for (const char* key : {"HQ.g1", "HQ.g2", "HQ.g3"}) {
        const int row =
            memberRow(grid, QStringLiteral("Student"), QStringLiteral("k"), QLatin1String(key));
        grid.setValue(row, QStringLiteral("result"), QStringLiteral("Pass"));
        grid.setValue(row, QStringLiteral("resultsort"), 3);
        rows << row;
    }
    // A trap: this selected row is an Order, yet it carries the key of grading HQ.g3. A command
    // that took the key of any selected row would clear that grading too.
    const int note = memberRow(grid, QStringLiteral("Order"), QStringLiteral("k"),
                               QStringLiteral("HQ.g3"), rows.at(1));
    grid.setValue(note, QStringLiteral("result"), QStringLiteral("kept"));
    grid.setRowSelected(rows.at(0), true);
    grid.setRowSelected(note, true);

    PopupMenu pop;
    menus::setupStudentMenu(pop, events, events->list);
    menus::doStudentMenu(pop.indexOfKey(QStringLiteral("cancelpromotion")), pop, &grid, QString(),
                         QString());

    auto rs = db().openNative(QStringLiteral("SELECT k, result FROM gradings ORDER BY k"));
    QStringList stored;
    // A null result turns into an empty string here, so a cleared grading reads "HQ.g1=".
    for (; !rs->eof(); rs->moveNext())
        stored << rs->value(0).toString() + QLatin1Char('=') + rs->value(1).toString();
    EXPECT_EQ(stored, QStringList({"HQ.g1=", "HQ.g2=Pass", "HQ.g3=Pass"}));
    // The cell loses its value altogether and the sort value falls from 3 to -1, so the row no
    // longer sorts by its old result.
    EXPECT_FALSE(grid.hasValue(rows.at(0), QStringLiteral("result")));
    EXPECT_EQ(grid.value(rows.at(0), QStringLiteral("resultsort")).toInt(), -1);
    EXPECT_EQ(grid.text(note, QStringLiteral("result")), "kept");
    EXPECT_EQ(grid.text(rows.at(1), QStringLiteral("result")), "Pass");
    // Drawing must be on again after the command, or the grid would go on showing its old content.
    EXPECT_TRUE(grid.redraw());
}

// What clearing means depends on the cell: a check box is unticked and any other field is emptied.
// The window is told of each changed row, and then once of the change as a whole.
TEST_F(MemberMenusTest, ClearFieldEmptiesTheSelectedFieldsAndMarksThemChanged)
{
    auto* member = window<frmStudent>();
    Grid& grid = member->grid();
    // Columns: the field's name, its kind, its value.
    grid.topLevel().setColumnCount(3);
    for (int c = 0; c < 3; ++c)
        grid.topLevel().column(c).setKey(QStringLiteral("c%1").arg(c));
    const int yesNo = grid.addRow(QStringLiteral("Has a car"));
    const int text = grid.addRow(QStringLiteral("Car"));
    const int other = grid.addRow(QStringLiteral("Bike"));
    // The kind of editor in the value column, column 2, is what makes this a yes/no field.
    grid.cell(yesNo, 2).style().edit.kind = GridEditSettings::CheckBox;
    grid.cell(yesNo, 2).setCheck(Qt::Checked);
    grid.cell(text, 2).setValue(QStringLiteral("Volvo"));
    grid.cell(other, 2).setValue(QStringLiteral("BMX"));
    grid.setRowSelected(yesNo, true);
    grid.setRowSelected(text, true);

    PopupMenu pop;
    menus::setupFieldMenu(pop, member->list);
    // New, Mandatory and Requested are off here because no field handler is installed.
    EXPECT_EQ(itemsUnder(pop, 0),
              QStringList({"&New Field...|newfield|field|off", "&Clear Field|clearfield||on",
                           "-|||off", "&Mandatory|mandatory||off", "&Requested|requested||off",
                           "&Delete Field|delfield|delete|on"}));
    menus::doFieldMenu(pop.indexOfKey(QStringLiteral("clearfield")), pop, grid);
    EXPECT_EQ(grid.cell(yesNo, 2).check(), Qt::Unchecked);
    EXPECT_EQ(grid.cell(text, 2).text(), "");
    EXPECT_EQ(grid.cell(other, 2).text(), "BMX");
    // One customchanged call for each selected row, in row order, and a single change call after
    // them.
    EXPECT_EQ(callLog(), QStringList({QStringLiteral("customchanged(%1)").arg(yesNo),
                                      QStringLiteral("customchanged(%1)").arg(text), "change(8)"}));
}

// Three passes over the same command: refused by the user, confirmed, and attempted on a field
// that is already gone. Deleting stamps the deleted column, so rows stay in the tables and the
// counts look only at those not stamped.
TEST_F(MemberMenusTest, DeleteFieldAsksFirstAndStampsTheFieldForEveryMember)
{
    exec("INSERT INTO [meta-field] (metak, name) VALUES ('HQ.m1', 'Car'), ('HQ.m2', 'Bike')");
    exec("INSERT INTO [meta-data] (memberk, metak, value) VALUES ('HQ.1', 'HQ.m1', 'Volvo'), "
         "('HQ.2', 'HQ.m1', 'Saab'), ('HQ.1', 'HQ.m2', 'BMX')");
    auto* member = window<frmStudent>();
    Grid& grid = member->grid();
    const int car =
        memberRow(grid, QStringLiteral("field"), QStringLiteral("k"), QStringLiteral("HQ.m1"));
    memberRow(grid, QStringLiteral("field"), QStringLiteral("k"), QStringLiteral("HQ.m2"));
    grid.setRowSelected(car, true);
    PopupMenu pop;
    menus::setupFieldMenu(pop, member->list);
    const int deleteField = pop.indexOfKey(QStringLiteral("delfield"));
    // Gives "values/fields" still live. The start is 3/2; deleting Car stamps its two values, of
    // HQ.1 and HQ.2, and the field itself, which leaves 1/1.
    const auto liveRows = [&] {
        return db()
            .scalarNative(QStringLiteral("SELECT (SELECT count(*) FROM [meta-data] WHERE "
                                         "deleted IS NULL) || '/' || (SELECT count(*) "
                                         "FROM [meta-field] WHERE deleted IS NULL)"))
            .toString();
    };

    dialogs().answer(Dialogs::Cancel);
    menus::doFieldMenu(deleteField, pop, grid);
    EXPECT_EQ(liveRows(), "3/2");
    EXPECT_EQ(grid.rowCount(), 2);
    const Dialogs::Message question = dialogs().messages().first();
    EXPECT_EQ(question.title, "Confirm Field Deletion");
    EXPECT_EQ(question.buttons, Dialogs::Ok | Dialogs::Cancel);

    dialogs().answer(Dialogs::Ok);
    menus::doFieldMenu(deleteField, pop, grid);
    EXPECT_EQ(liveRows(), "1/1");
    // An ASSERT, because the next line and the last part of the test use row 0.
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.text(0, QStringLiteral("k")), "HQ.m2");

    // Deleted from another computer meanwhile: refused, and its values are not stamped here.
    {
        // A second connection to the same database plays the other computer. Its own block closes
        // it before the command runs.
        Db::Connection other;
        other.open(db().connectionString());
        other.execNative(QStringLiteral("UPDATE [meta-field] SET deleted = 45000 WHERE metak = "
                                        "'HQ.m2'"));
    }
    grid.setRowSelected(0, true);
    EXPECT_THROW(menus::doFieldMenu(deleteField, pop, grid), Db::RecordGoneError);
    // The other connection stamped the field, so no field is live, but Bike's one value still is:
    // the refused command wrote nothing.
    EXPECT_EQ(liveRows(), "1/0");
}

// The setup stores two forms of the menu by name, and restore() swaps one in before the menu is
// shown. It returns false for a form it can't bring back, hence the ASSERTs.
TEST_F(MemberMenusTest, TheLessonMenuKeepsARunningAndACancelledForm)
{
    auto* month = window<frmMonth>();
    PopupMenu pop;
    menus::setupClassMenu(pop, month->list);
    ASSERT_TRUE(pop.restore(QStringLiteral("running")));
    EXPECT_EQ(itemsUnder(pop, 0), QStringList({"&Cancel this Class...|cancel|delete|off"}));
    ASSERT_TRUE(pop.restore(QStringLiteral("cancelled")));
    EXPECT_EQ(itemsUnder(pop, 0), QStringList({"&Run this Class|run|attend|on"}));

    // The index of "run" is looked up after the cancelled form was restored, since that command is
    // not in the running form. The log shows that the 4 and the lesson's key are passed on.
    menus::doClassMenu(pop.indexOfKey(QStringLiteral("run")), pop, month->grid(), 4,
                       QStringLiteral("HQ.cc1"), QDate(2024, 11, 12), QStringLiteral("Juniors"));
    EXPECT_EQ(callLog(), QStringList({"uncancelclass(4,HQ.cc1)"}));
}

TEST_F(MemberMenusTest, ResultCommandsReachTheMemberWindow)
{
    auto* member = window<frmStudent>();
    PopupMenu pop;
    menus::setupResultMenu(pop, member, member->list);
    EXPECT_EQ(itemsUnder(pop, 0), QStringList({"&New Results|addresult|trophy|on",
                                               "&Delete Results|delresult|delete|on"}));
    menus::doResultMenu(pop.indexOfKey(QStringLiteral("delresult")), pop, member->grid());
    // Index 0 is the root of the menu and not a command, so this call must leave the log as it is.
    menus::doResultMenu(0, pop, member->grid());
    EXPECT_EQ(callLog(), QStringList({"delselectedresults"}));
}

// The grids get object names so that the log can show which one was passed on. The first payment
// has its payer from the member window; the second has none, as several members may be selected in
// a list.
TEST_F(MemberMenusTest, NewTransactionOpensAPaymentForTheMemberShownOrFromTheList)
{
    // Registered before either menu is set up, or New Transaction would be disabled.
    WindowFactory::registerKind(PaymentKind, [] {
        auto* w = new frmPayment;
        w->setProperty("menuTestWindow", true);
        return w;
    });
    auto* member = window<frmStudent>();
    member->k = QStringLiteral("HQ.7");
    member->grid().setObjectName(QStringLiteral("orders"));
    PopupMenu trans;
    menus::setupTransMenu(trans, member->list);
    EXPECT_EQ(itemsUnder(trans, 0), QStringList({"New &Transaction...|newtrans|money|on"}));
    menus::doTransMenu(trans.indexOfKey(QStringLiteral("newtrans")), trans, member->grid());

    // From a member list the window takes its payer from the list itself.
    auto* members = window<ListWindow>();
    members->grid().setObjectName(QStringLiteral("members"));
    PopupMenu pop;
    menus::setupStudentMenu(pop, members, members->list);
    menus::doStudentMenu(pop.indexOfKey(QStringLiteral("newtrans")), pop, &members->grid(),
                         QStringLiteral("HQ.art"), QStringLiteral("HQ.d1"));
    EXPECT_EQ(callLog(), QStringList({"payment(HQ.7,orders,-1,)", "payment(,members,-1,)"}));
    // Unlike the new-member window, a payment window is made anew for each command.
    EXPECT_EQ(WindowFactory::loadedOfKind(PaymentKind).size(), 2);
}

// The item's tick shows the present mark and the command asks for its opposite: ticked Mandatory
// passes 0 and unticked Requested passes 1. Boat lies between the selected rows and must not be
// reported.
TEST_F(MemberMenusTest, MandatoryAndRequestedGiveEachSelectedFieldTheOppositeOfTheirMark)
{
    QStringList toggles;
    // Has to be in place before setupFieldMenu(), which enables the two items only when their
    // handlers exist. The third handler is left empty, as this test does not use it.
    menus::setFieldHandler(
        {[&toggles](QWidget* member, Grid&, int row, bool refresh, bool mandatory) {
             toggles << QStringLiteral("mandatory(%1,%2,%3,%4)")
                            .arg(WindowFactory::kindOf(member))
                            .arg(row)
                            .arg(int(refresh))
                            .arg(int(mandatory));
         },
         [&toggles](QWidget* member, Grid&, int row, bool requested) {
             toggles << QStringLiteral("requested(%1,%2,%3)")
                            .arg(WindowFactory::kindOf(member))
                            .arg(row)
                            .arg(int(requested));
         },
         {}});
    auto* member = window<frmStudent>();
    Grid& grid = member->grid();
    const int car = grid.addRow(QStringLiteral("Car"));
    grid.addRow(QStringLiteral("Boat"));
    const int bike = grid.addRow(QStringLiteral("Bike"));
    grid.setRowSelected(car, true);
    grid.setRowSelected(bike, true);

    PopupMenu pop;
    menus::setupFieldMenu(pop, member->list);
    const int mandatory = pop.indexOfKey(QStringLiteral("mandatory"));
    const int requested = pop.indexOfKey(QStringLiteral("requested"));
    ASSERT_TRUE(pop.isEnabled(mandatory));
    ASSERT_TRUE(pop.isEnabled(requested));
    pop.setChecked(mandatory, true); // the fields shown are mandatory now
    // Choosing the command does not untick the item or redraw the field here; both are left to the
    // handler, which this one only records.
    menus::doFieldMenu(mandatory, pop, grid);
    menus::doFieldMenu(requested, pop, grid);
    EXPECT_EQ(toggles, QStringList({QStringLiteral("mandatory(frmStudent,%1,0,0)").arg(car),
                                    QStringLiteral("mandatory(frmStudent,%1,0,0)").arg(bike),
                                    QStringLiteral("requested(frmStudent,%1,1)").arg(car),
                                    QStringLiteral("requested(frmStudent,%1,1)").arg(bike)}));
}
