// The layout cache: loading and saving windowdefaults rows per user, sizes and widths from the
// windows' handlers, and the header-click sorting rules.
#include "lists/ui/cWindowDefaults.h"

#include "core/DBCalls.h"
#include "core/RoutinesUser.h"
#include "core/Session.h"
#include "core/ui/StartupHooks.h"
#include "lists/ui/SavedWindows.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/lists/LayoutTestWindows.h"
#include "tests/lists/LayoutValues.h"
#include "tests/support/SchemaTest.h"

using ListCode::gWinDefaults;
using namespace layouttest;

namespace {

// Row 0 holds the column headings, where the sort direction is drawn. A picture that was never set
// and one set to a null icon both count as no picture, so a heading cleared either way passes the
// same check.
bool hasPicture(GridLevel& level, const QString& key)
{
    return !level.cell(0, key).style().picture.value_or(QIcon()).isNull();
}

} // namespace

// Runs each test on a fresh schema with HQ.1 as the user. The tests work on three levels: the
// record each window holds, the shared record per window name that gWinDefaults caches, and the
// windowdefaults table. Changes reach the table only through savedefaults, so a test that reads
// rows calls it first, or runs the hook that stands for it.
class WindowDefaultsTest : public SchemaTest
{
protected:
    // The user is set after the base set-up and before any window is built, because a window looks
    // up its stored layout for the current user as it is constructed.
    void SetUp() override
    {
        SchemaTest::SetUp();
        Routines::setUser(QStringLiteral("HQ.1"));
    }
    // One test installs the layout hooks, which are global. They are taken out here so that they
    // don't carry over into the next test.
    void TearDown() override
    {
        StartupHooks::reset();
        SchemaTest::TearDown();
    }

    // The condition is pasted into the SQL as it stands, so pass only fixed text from the tests.
    // The default counts the rows of all users, which is how a test notices a row written under
    // another key.
    int rowCount(const QString& where = QStringLiteral("1=1"))
    {
        return db()
            .scalarNative(QStringLiteral("select count(*) from windowdefaults where ") + where)
            .toInt();
    }
    // Matches on user and form together, the pair that identifies one layout. With no such row the
    // recordset comes back at eof, so check that before reading fields when the row may be
    // missing. The caller owns the result.
    std::unique_ptr<Db::Recordset> stored(const QString& user, const QString& form)
    {
        return db().openRecordset(
            QStringLiteral("select * from windowdefaults where userk=? and formname=?"),
            {user, form});
    }
    // Height comes before width, and both are in twips, not pixels. The widths are one text with a
    // slot per column, separated by bars: "0|900" gives column 0 no stored width and column 1 a
    // width of 900. An empty QVariant stores null.
    void storeRow(const QString& user, const QString& form, int height, int width,
                  const QString& maximised, const QVariant& widths)
    {
        db().execute(QStringLiteral("insert into windowdefaults (userk, formname, height, width, "
                                    "maximised, widths) values (?,?,?,?,?,?)"),
                     {user, form, height, width, maximised, widths});
    }
};

// With no stored row the window keeps its 400 by 300 pixels, and its record starts from that size
// in twips. The resize updates the cached record, which savedefaults then inserts as the only row.
// The sort fields stay null because nothing was sorted, while widths is written with all 21 slots
// even though no column was resized.
TEST_F(WindowDefaultsTest, FirstVisitKeepsTheDesignedSizeAndInsertsAFullRowAtClose)
{
    frmStudents w;
    EXPECT_EQ(w.size(), QSize(400, 300));
    EXPECT_EQ(w.defaults()->height, twips(300));
    w.show();
    w.resize(520, 410);
    gWinDefaults().savedefaults();

    ASSERT_EQ(rowCount(), 1);
    auto rs = stored(QStringLiteral("HQ.1"), QStringLiteral("frmStudents"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->longValue(QStringLiteral("height")), twips(410));
    EXPECT_EQ(rs->longValue(QStringLiteral("width")), twips(520));
    EXPECT_EQ(rs->text(QStringLiteral("maximised")), QStringLiteral("False"));
    EXPECT_TRUE(rs->isNull(QStringLiteral("sortcols")));
    EXPECT_TRUE(rs->isNull(QStringLiteral("sortorders")));
    EXPECT_EQ(rs->text(QStringLiteral("widths")).split('|').size(), 21);
}

// Goes the full circle: the first window writes its layout and is destroyed, the session is
// replaced, and the second window can only get its values from the table.
TEST_F(WindowDefaultsTest, AWindowReopensAtItsStoredSizeMaximisedWithItsWidths)
{
    {
        frmStudents w;
        w.show();
        w.resize(600, 450);
        w.showMaximized();
        // Lets the change to the maximised state arrive before it is checked and saved.
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.isMaximized());
        // Only slot 1 gets a width. Slot 0 stays at 0, which is read later as "nothing stored", so
        // column 0 falls back to 1200 instead of shrinking to nothing.
        gWinDefaults().colwidth(&w, *w.defaults(), 1, 2400);
        gWinDefaults().savedefaults();
    }
    ASSERT_EQ(rowCount(), 1);
    auto rs = stored(QStringLiteral("HQ.1"), QStringLiteral("frmStudents"));
    EXPECT_EQ(rs->text(QStringLiteral("maximised")), QStringLiteral("True"));
    // The size is read back from the row instead of being fixed here, so the test holds whatever
    // size the window had when it was saved maximised.
    const int width = int(rs->longValue(QStringLiteral("width")));
    const int height = int(rs->longValue(QStringLiteral("height")));

    newSession(QStringLiteral("HQ.1")); // the next run of the program
    frmStudents again;
    EXPECT_EQ(again.size(), QSize(Twips::toPixels(width), Twips::toPixels(height)));
    // Checked before show: the constructor already sets the maximised state, and showing the
    // window must then keep it.
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.grid().topLevel().column(1).width(), 2400);
    EXPECT_EQ(again.grid().topLevel().column(0).width(), 1200); // no stored width: default
    again.show();
    EXPECT_TRUE(again.isMaximized());
}

// Two users have a row for the same form. A save by HQ.1 must change its own row in place, so the
// count stays 2 and the width of 1000 under HQ.2 is untouched.
TEST_F(WindowDefaultsTest, AStoredRowIsUpdatedNotDuplicated)
{
    storeRow(QStringLiteral("HQ.1"), QStringLiteral("frmMonth"), 3000, 4500,
             QStringLiteral("False"), QStringLiteral("0|900"));
    storeRow(QStringLiteral("HQ.2"), QStringLiteral("frmMonth"), 1000, 1000,
             QStringLiteral("False"), QVariant());
    {
        frmMonth w;
        EXPECT_EQ(w.size(), QSize(Twips::toPixels(4500), Twips::toPixels(3000)));
        EXPECT_EQ(w.grid().topLevel().column(1).width(), 900);
        w.show();
        w.resize(300, 200);
    }
    // The window is already gone at this point. The save still sees its last size because the
    // resize went into the cached record, which outlives the window.
    gWinDefaults().savedefaults();
    EXPECT_EQ(rowCount(), 2);
    auto rs = stored(QStringLiteral("HQ.1"), QStringLiteral("frmMonth"));
    EXPECT_EQ(rs->longValue(QStringLiteral("width")), twips(300));
    // The stored widths list was two slots long and stays so.
    EXPECT_EQ(rs->text(QStringLiteral("widths")), QStringLiteral("0|900"));
    auto other = stored(QStringLiteral("HQ.2"), QStringLiteral("frmMonth"));
    EXPECT_EQ(other->longValue(QStringLiteral("width")), 1000);
}

// The row under the empty key differs from the designed layout in size, state and column width, so
// reading it would show in the window. After the resize and the save its width is still 6000 and
// no second row exists, so nothing was written either.
TEST_F(WindowDefaultsTest, AnEmptyUserKeyReadsAndWritesNothing)
{
    storeRow(QString(), QStringLiteral("frmStudents"), 4500, 6000, QStringLiteral("True"),
             QStringLiteral("0|3000"));
    Routines::setUser(QString());
    {
        frmStudents w;
        EXPECT_EQ(w.size(), QSize(400, 300));
        EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w.grid().topLevel().column(1).width(), 1200);
        w.show();
        w.resize(200, 100);
    }
    gWinDefaults().savedefaults();
    EXPECT_EQ(rowCount(), 1);
    auto rs = stored(QString(), QStringLiteral("frmStudents"));
    EXPECT_EQ(rs->longValue(QStringLiteral("width")), 6000);
}

// The cache is kept by window name, not by user, so records left from HQ.1 would be handed to
// HQ.2. The new session has to empty it before the next window is built.
TEST_F(WindowDefaultsTest, ANewLoginForgetsTheLayoutsOfTheLast)
{
    storeRow(QStringLiteral("HQ.1"), QStringLiteral("frmStudents"), 4500, 6000,
             QStringLiteral("False"), QStringLiteral("0|3000"));
    {
        frmStudents first;
        EXPECT_EQ(first.size(), QSize(Twips::toPixels(6000), Twips::toPixels(4500)));
    }
    // The window is destroyed but its record stays cached. Without this check the count of 0 below
    // would prove nothing.
    EXPECT_EQ(gWinDefaults().count(), 1);

    newSession(QStringLiteral("HQ.2"));
    EXPECT_EQ(gWinDefaults().count(), 0);
    frmStudents second;
    EXPECT_EQ(second.size(), QSize(400, 300)) << "HQ.2 has no layout of its own";
    EXPECT_EQ(second.grid().topLevel().column(1).width(), 1200);
}

// Both windows have the same name, so they share one cached record and one row. Each also holds a
// record of its own, which a resize leaves alone: after a goes to 350 and b to 380, the cache
// holds 380 and the copy in a still holds 400.
TEST_F(WindowDefaultsTest, TwoWindowsOfAKindShareOneRecordAndTheLastResizeWins)
{
    frmStudents a;
    frmStudents b;
    EXPECT_EQ(gWinDefaults().count(), 1);
    a.show();
    b.show();
    a.resize(350, 250);
    b.resize(380, 280);
    EXPECT_EQ(gWinDefaults().cached(QStringLiteral("frmStudents"))->width, twips(380));
    // The windows' own copies keep the size they started with.
    EXPECT_EQ(a.defaults()->width, twips(400));
    gWinDefaults().savedefaults();
    EXPECT_EQ(rowCount(), 1);
}

// A click sorts through the window's own record only, so the sort is lost with the window and
// sortcols is saved as null. To store a sort, a caller takes a copy with getdefaults, changes it
// and hands it back with setdefaults.
TEST_F(WindowDefaultsTest, ClickedSortsStayInTheWindowButSetDefaultsStoresThem)
{
    {
        frmStudents w;
        GridLevel& level = w.grid().topLevel();
        gWinDefaults().clicksort(&w, w.grid(), level, 1, *w.defaults(), false);
        EXPECT_EQ(w.defaults()->numsort, 1);
        frmMonth m;
        auto copy = gWinDefaults().getdefaults(&m);
        copy->addsort(QStringLiteral("lastname"), 1);
        gWinDefaults().setdefaults(copy);
        // Compares addresses: setdefaults puts the given object itself into the cache, so later
        // changes to it would also be saved.
        EXPECT_EQ(gWinDefaults().cached(QStringLiteral("frmMonth")), copy.get());
    }
    gWinDefaults().savedefaults();
    EXPECT_TRUE(stored(QStringLiteral("HQ.1"), QStringLiteral("frmStudents"))
                    ->isNull(QStringLiteral("sortcols")));
    auto month = stored(QStringLiteral("HQ.1"), QStringLiteral("frmMonth"));
    EXPECT_EQ(month->text(QStringLiteral("sortcols")), QStringLiteral("lastname"));
    EXPECT_EQ(month->text(QStringLiteral("sortorders")), QStringLiteral("1"));
}

// Follows a resize from the grid into the window's record, the cached record and the sibling child
// levels, then checks which heading clicks count as sorts.
TEST_F(WindowDefaultsTest, ColumnResizesGoToTheirSlotsAndFlowToChildLevels)
{
    frmStudents w;
    Grid& grid = w.grid();
    w.addMember(QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("1"));
    w.addMember(QStringLiteral("Bob"), QStringLiteral("Jones"), QStringLiteral("1"));
    for (int i = 0; i < 2; ++i) {
        // Each member row has a child level of its own. Three columns are needed for column 2 to
        // exist there.
        grid.childLevel(grid.topRow(i)).setColumnCount(3);
        grid.addChildRow(grid.topRow(i), QStringLiteral("order"));
    }
    const int ann = grid.topRow(0);
    const int bob = grid.topRow(1);

    // The new width is passed in pixels and stored in twips. Column 1 of the top level goes to
    // slot 1.
    gWinDefaults().columnresized(&w, *w.defaults(), grid, grid.topLevel(), 1, 100);
    EXPECT_EQ(w.defaults()->colwidth(1), twips(100));
    EXPECT_EQ(gWinDefaults().cached(QStringLiteral("frmStudents"))->colwidth(1), twips(100));

    // Child columns use slots ten further on, so column 2 lands in slot 12 and slot 2, which
    // belongs to the top level, stays 0. The width is also applied to the child level under the
    // other member, so all of them line up.
    gWinDefaults().columnresized(&w, *w.defaults(), grid, grid.childLevel(ann), 2, 60);
    EXPECT_EQ(w.defaults()->colwidth(12), twips(60));
    EXPECT_EQ(gWinDefaults().cached(QStringLiteral("frmStudents"))->colwidth(12), twips(60));
    EXPECT_EQ(w.defaults()->colwidth(2), 0);
    EXPECT_EQ(grid.childLevel(ann).column(2).width(), twips(60));
    EXPECT_EQ(grid.childLevel(bob).column(2).width(), twips(60));

    // The click that ends the resize is not a sort; the next one is.
    EXPECT_FALSE(gWinDefaults().headerclicked(&w, *w.defaults(), grid, grid.topLevel(), 1,
                                              GridHeaderClick::Plain));
    EXPECT_EQ(w.defaults()->numsort, 0);
    EXPECT_FALSE(gWinDefaults().headerclicked(&w, *w.defaults(), grid, grid.topLevel(), 1,
                                              GridHeaderClick::Right));
    EXPECT_FALSE(gWinDefaults().headerclicked(&w, *w.defaults(), grid, grid.childLevel(ann), 1,
                                              GridHeaderClick::Plain));
    EXPECT_TRUE(gWinDefaults().headerclicked(&w, *w.defaults(), grid, grid.topLevel(), 1,
                                             GridHeaderClick::Plain));
    // Ascending shows that none of the three refused clicks sorted by lastname. Had one done so,
    // this click would have found it as the only key and reversed it to 1.
    EXPECT_EQ(sortsOf(*w.defaults()), (Sorts{{"lastname", 0}}));
}

// The save is one transaction: when the second record fails, the row already written for the first
// is rolled back too, which is why the count is 0. The hook reports the failure to the user and
// lets no exception out, so that closing the program can continue.
TEST_F(WindowDefaultsTest, AFailedSaveWritesNoLayoutAndTheCloseRoadGoesOn)
{
    ListCode::installLayoutHooks();
    {
        frmStudents a;
        frmMonth b;
    }
    db().failStatement(4); // the second window's insert
    // Stops the test here if the hook was not installed, before the next line would call an empty
    // function.
    ASSERT_TRUE(StartupHooks::hooks().savedefaults);
    EXPECT_NO_THROW(StartupHooks::hooks().savedefaults());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("could not be saved")));
    EXPECT_FALSE(db().inTransaction());
}

// --- clicksort ------------------------------------------------------------------------------

struct ClickCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char* name;
    // Goes into the record's window field. The value frmMonth brings in the rule that endoflisttag
    // stays the first key.
    const char* window;
    Sorts before;
    const char* column; // the clicked column's key
    // True adds the column to the present keys; false is a plain click, which leaves it as the
    // only chosen key.
    bool add;
    Sorts after;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter. Without
// it the struct would be shown as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClickSortTest : public ::testing::TestWithParam<ClickCase>
{
};

// Runs one click on a bare grid without a window, then checks three results against the case: the
// keys in the record, the sort keys of the grid level and the pictures in the headings.
TEST_P(ClickSortTest, FollowsTheSortRules)
{
    const ClickCase& c = GetParam();
    Grid grid;
    GridLevel& level = grid.topLevel();
    // Level, resultsort and endoflisttag are sort keys without a column here, so columnIndex gives
    // a negative number for them. The picture check at the end relies on that.
    const QStringList keys{"firstname", "lastname", "Grd", "result", "fees"};
    level.setColumnCount(int(keys.size()));
    for (int i = 0; i < keys.size(); ++i)
        level.column(i).setKey(keys[i]);

    cformdefault d;
    d.window = QString::fromLatin1(c.window);
    for (const auto& [name, order] : c.before)
        d.addsort(name, order);
    d.setsorting(grid, level); // the window's list as it was loaded

    ListCode::gWinDefaults().clicksort(nullptr, grid, level, level.columnIndex(c.column), d, c.add);

    EXPECT_EQ(sortsOf(d), c.after);
    // The grid sorts by the record's keys, then first name and last name.
    for (int i = 0; i < c.after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(level.sortKey(i), c.after[i].first);
        EXPECT_EQ(level.sortOrder(i), c.after[i].second);
    }
    // The two tie-breaks are added even when the clicked key is one of them. For a plain click on
    // firstname the level sorts by firstname, firstname, lastname, which makes 1 + 2 = 3 keys,
    // while the record holds just the one.
    EXPECT_EQ(level.sortKey(int(c.after.size())), QStringLiteral("firstname"));
    EXPECT_EQ(level.sortOrder(int(c.after.size())), 0);
    EXPECT_EQ(level.sortKey(int(c.after.size()) + 1), QStringLiteral("lastname"));
    EXPECT_EQ(level.sortOrder(int(c.after.size()) + 1), 0);
    EXPECT_EQ(level.sortKeyCount(), int(c.after.size()) + 2);
    EXPECT_EQ(level.sorting(), int(GridLevel::SortingOn));
    EXPECT_TRUE(grid.redraw());

    // The clicked column shows its direction; a key no longer used shows none.
    const int clickedOrder = [&] {
        // Looks up the expected direction of the clicked column. Two columns sort by another key
        // than their own, Grd by Level and result by resultsort, so the names are matched across.
        for (const auto& [name, order] : c.after) {
            if (name == QLatin1String(c.column) ||
                (name == QLatin1String("Level") &&
                 QLatin1String(c.column) == QLatin1String("Grd")) ||
                (name == QLatin1String("resultsort") &&
                 QLatin1String(c.column) == QLatin1String("result")))
                return order;
        }
        // Reached only when the expected list lacks the clicked column. The assertion below then
        // stops the test, as the case itself would be wrong.
        return -1;
    }();
    ASSERT_GE(clickedOrder, 0);
    EXPECT_TRUE(hasPicture(level, QString::fromLatin1(c.column)));
    for (const auto& [name, order] : c.before) {
        // The binding is captured under a new name because C++17 does not let a lambda capture a
        // structured binding directly.
        const bool kept = std::any_of(c.after.begin(), c.after.end(),
                                      [&own = name](const auto& s) { return s.first == own; });
        // Keys without a column have no heading to check. With lastname and fees before and a
        // plain click on firstname, both old headings must have lost their picture.
        if (!kept && level.columnIndex(name) >= 0) {
            EXPECT_FALSE(hasPicture(level, name)) << name.toStdString();
        }
    }
}

// Order 0 is ascending and 1 descending. A plain click reverses the column if it is the only key;
// otherwise it becomes the only key, keeping its direction if it was among several and starting at
// 0 if new. An added click reverses a key in its place or appends it at 0. For frmMonth,
// endoflisttag does not count as a key here: {endoflisttag 0, lastname 0} still reverses lastname
// to 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClickSortTest,
    ::testing::Values(
        ClickCase{"PlainOnTheOnlyKeyReverses",
                  "frmStudents",
                  {{"lastname", 0}},
                  "lastname",
                  false,
                  {{"lastname", 1}}},
        ClickCase{"PlainOnTheOnlyKeyReversesBack",
                  "frmStudents",
                  {{"lastname", 1}},
                  "lastname",
                  false,
                  {{"lastname", 0}}},
        ClickCase{"PlainOnANewColumnMakesItTheOnlyKey",
                  "frmStudents",
                  {{"lastname", 1}, {"fees", 0}},
                  "firstname",
                  false,
                  {{"firstname", 0}}},
        ClickCase{"PlainOnOneOfSeveralKeepsItsDirection",
                  "frmStudents",
                  {{"lastname", 0}, {"fees", 1}},
                  "fees",
                  false,
                  {{"fees", 1}}},
        ClickCase{"PlainWithNoKeysSortsAscending", "frmStudents", {}, "fees", false, {{"fees", 0}}},
        ClickCase{"GradeSortsByLevel", "frmStudents", {}, "Grd", false, {{"Level", 0}}},
        ClickCase{"ResultSortsByResultSort",
                  "frmStudents",
                  {{"resultsort", 0}},
                  "result",
                  false,
                  {{"resultsort", 1}}},
        ClickCase{"AddAppendsAscending",
                  "frmStudents",
                  {{"lastname", 1}},
                  "fees",
                  true,
                  {{"lastname", 1}, {"fees", 0}}},
        ClickCase{"AddReversesAKeyWhereItStands",
                  "frmStudents",
                  {{"lastname", 0}, {"fees", 0}},
                  "lastname",
                  true,
                  {{"lastname", 1}, {"fees", 0}}},
        ClickCase{"AddReversesADescendingKey",
                  "frmStudents",
                  {{"lastname", 0}, {"fees", 1}},
                  "fees",
                  true,
                  {{"lastname", 0}, {"fees", 0}}},
        ClickCase{"MonthKeepsEndOfListFirst",
                  "frmMonth",
                  {},
                  "lastname",
                  false,
                  {{"endoflisttag", 0}, {"lastname", 0}}},
        ClickCase{"MonthPlainOnTheOnlyKeyReverses",
                  "frmMonth",
                  {{"endoflisttag", 0}, {"lastname", 0}},
                  "lastname",
                  false,
                  {{"endoflisttag", 0}, {"lastname", 1}}},
        ClickCase{"MonthPlainOnANewColumnReplacesTheKey",
                  "frmMonth",
                  {{"endoflisttag", 0}, {"lastname", 1}},
                  "fees",
                  false,
                  {{"endoflisttag", 0}, {"fees", 0}}},
        ClickCase{"MonthPlainOnOneOfSeveralKeepsItsDirection",
                  "frmMonth",
                  {{"endoflisttag", 0}, {"lastname", 1}, {"fees", 1}},
                  "lastname",
                  false,
                  {{"endoflisttag", 0}, {"lastname", 1}}},
        ClickCase{"MonthAddAppends",
                  "frmMonth",
                  {{"endoflisttag", 0}, {"lastname", 1}},
                  "fees",
                  true,
                  {{"endoflisttag", 0}, {"lastname", 1}, {"fees", 0}}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Checks the order of real rows, where the rule cases check only keys. The clicks build on each
// other, so their order matters: each expected list depends on the sort left by the click before.
TEST(ClickSort, RowsFollowTheClicksWithFirstAndLastNameTieBreaks)
{
    Session::reset(); // no user, so no stored layout to read
    frmStudents w;
    w.addMember(QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("2"));
    w.addMember(QStringLiteral("Bob"), QStringLiteral("Adams"), QStringLiteral("1"));
    w.addMember(QStringLiteral("Ann"), QStringLiteral("Adams"), QStringLiteral("2"));
    w.addMember(QStringLiteral("Ann"), QStringLiteral("Brown"), QStringLiteral("1"));
    Grid& grid = w.grid();
    GridLevel& level = grid.topLevel();
    // Changes the window's own record, so the keys are carried from one call to the next.
    auto click = [&](const char* key, bool add) {
        gWinDefaults().clicksort(&w, grid, level, level.columnIndex(key), *w.defaults(), add);
    };

    click("Grd", false); // grade up; equal grades by first name, then last name
    EXPECT_EQ(w.shownOrder(), (QStringList{"Ann Brown", "Bob Adams", "Ann Adams", "Ann Smith"}));
    click("Grd", false); // reversed; the tie-breaks stay ascending
    EXPECT_EQ(w.shownOrder(), (QStringList{"Ann Adams", "Ann Smith", "Ann Brown", "Bob Adams"}));
    click("lastname", true); // grade down, then last name up
    // The two members of grade 2 were already in last name order through the tie-break. Only grade
    // 1 changes: Bob Adams now comes before Ann Brown, because last name is compared ahead of
    // first name.
    EXPECT_EQ(w.shownOrder(), (QStringList{"Ann Adams", "Ann Smith", "Bob Adams", "Ann Brown"}));
    click("lastname", true); // last name now down
    EXPECT_EQ(w.shownOrder(), (QStringList{"Ann Smith", "Ann Adams", "Ann Brown", "Bob Adams"}));
    EXPECT_TRUE(hasPicture(level, QStringLiteral("Grd")));
    // A plain click drops both earlier keys, so their headings lose the picture. The three members
    // named Ann are then ordered by the last name tie-break, ascending again although lastname was
    // descending as a chosen key.
    click("firstname", false);
    EXPECT_EQ(w.shownOrder(), (QStringList{"Ann Adams", "Ann Brown", "Ann Smith", "Bob Adams"}));
    EXPECT_FALSE(hasPicture(level, QStringLiteral("Grd")));
    EXPECT_FALSE(hasPicture(level, QStringLiteral("lastname")));
}
