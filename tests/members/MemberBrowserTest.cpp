// The member browser: the search mode as typing, the search button and the combos drive it,
// the hidden rows of each filter value, the status bar, the lists of no location and of a
// member who moved, the promotion pass, and the browser as the program opens, reloads and
// restores it.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/OrderRows.h"
#include "core/PromotionCheck.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/NotAvailable.h"
#include "core/ui/RecordWindows.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/DragSource.h"
#include "lists/cformdefault.h"
#include "lists/ui/SavedWindows.h"
#include "lists/ui/cWindowDefaults.h"
#include "members/ui/MemberListColumns.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "members/ui/frmstudentpopup.h"
#include "menus/ui/menusDispatch.h"
#include "platform/db/Connection.h"
#include "platform/db/JetFormat.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridItemModel.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/GridStyle.h"
#include "platform/grid/ui/GridHeader.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/lists/GridPoints.h"
#include "tests/lists/SliceTurns.h"
#include "tests/members/MemberListenerStandIns.h"
#include "tests/members/PaymentWindowStandIn.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/HelpKey.h"
#include "tests/support/StartTurns.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>
#include <functional>

namespace {

// What the browser asks of gradings, recorded; it records each answer as gradings does, and
// fails at the member named in failAt.
class RecordingPromotionCheck : public PromotionCheck
{
public:
    // One question put to the check. checkperson() fills it from a braced list, so the order of
    // the fields here must stay the order of the values there.
    struct Call
    {
        QString member, art, belt;
        QDateTime gradeDate;
        int age = 0;
        bool writeAlways = false;
        // Taken while the call runs, since after the pass the transaction is over and could no
        // longer be seen.
        bool inTransaction = false;
    };

    // Counted so that a test can tell how many passes ran: the recommend test expects one reload
    // for each pass, however many members the pass covers.
    void reload() override { ++reloads; }
    // The call is recorded before the failure is raised, so the failing member appears in `calls`
    // but leaves no row of its own. For the others a row is really written to [student art]; that
    // is what lets a test see whether a pass that failed halfway was rolled back.
    bool checkperson(const QString& memberKey, const QString& artKey, const QString& beltKey,
                     const QDateTime& gradeDate, int age, bool writeAlways) override
    {
        calls.push_back(
            {memberKey, artKey, beltKey, gradeDate, age, writeAlways, Db::inTransaction()});
        if (memberKey == failAt)
            throw talvora::Error(QStringLiteral("no belt table"));
        const bool due = dueMembers.contains(memberKey);
        // The old row goes first, so repeated passes keep one row for a member and art instead of
        // piling them up. Nothing else the old row held, such as a rating, is carried over to the
        // new one.
        DBCalls::gConn().execute(
            QStringLiteral("delete from [student art] where memberk=? and artk=?"),
            {memberKey, artKey});
        DBCalls::gConn().execute(QStringLiteral("insert into [student art] (memberk, artk, "
                                                "shouldpromote) values (?, ?, ?)"),
                                 {memberKey, artKey, due});
        return due;
    }

    int reloads = 0;
    std::vector<Call> calls;
    // Members whose keys are listed here are answered as due for promotion; everybody else is
    // answered as not due.
    QStringList dueMembers;
    QString failAt;
};

// The member window, standing in: it records the member and art each opening asks for.
class MemberWindowOpened : public QWidget, public StudentWindow
{
    Q_OBJECT
    Q_INTERFACES(ReusableWindow StudentWindow)
public:
    // Static because the window factory creates these windows and the test holds no pointer to
    // them. The lists therefore outlive a single test, and a test that reads one clears it first.
    static inline QStringList opened;
    QString reuseKey() const override { return {}; }
    void set_student(const QString& memberKey, const QString&, int&, const QString& artKey) override
    {
        opened << memberKey + QLatin1Char('/') + artKey;
    }
    static inline QStringList copied;
    void copystudentdetails(const QString& memberKey) override { copied << memberKey; }
};

} // namespace

// The common ground of the browser tests: one user who sees two locations, Main Dojo (HQ.loc) and
// Uptown Hall (HQ.far), and two arts, Karate and Judo. A member created without a location belongs
// to Main Dojo. Tests change the database directly and then look at whether, and when, an open
// browser takes the change up.
class MemberBrowserTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        // The first-run wizard's placeholder is nobody the lists should count.
        db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Dojo'), "
                        "('HQ', 'HQ.far', 'Uptown Hall')");
        // Which locations the user is offered comes from these rows; the test without locations
        // deletes them and loads the lists again.
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                        "('HQ.1', 'HQ.loc'), ('HQ.1', 'HQ.far')");
        db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                        "('HQ', 'HQ.karate', 'Karate', 1), ('HQ', 'HQ.judo', 'Judo', 1)");
        // Loaded last, because the lists are read from the rows inserted above. A test that
        // changes locations or arts afterwards has to call this again before a browser can offer
        // them.
        DataLinks::reloadlists();
    }

    // Windows go first, while the database and the installed callbacks they may still use exist. A
    // window that a test or the program has already deleted has left a null QPointer, and deleting
    // null does nothing. The events run next so that deletions put off to the event loop happen
    // before the factory is reset.
    void TearDown() override
    {
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        QCoreApplication::processEvents();
        // The windows the browser opened through the stand-ins registered for its openers.
        closeOpenWindows();
        // The check, the order callbacks and the registered window kinds are shared by the whole
        // program. Several of the callbacks capture local variables of a test by reference, so
        // they must not stay installed once that test has returned.
        PromotionCheck::install(nullptr);
        OrderRows::install({});
        OrderRows::installFillNode({});
        WindowFactory::reset();
        StartupHooks::reset();
        ContractSchoolTest::TearDown();
    }

    // Makes a Karate browser of one location without showing it. Choosing an art on a hidden
    // window does not fill the list, so the rows come with setdojang(). The fixture keeps the
    // window and deletes it in TearDown. Tests that need sizes, focus or pointer positions call
    // show() themselves.
    frmStudents* browser(const QString& location = QStringLiteral("HQ.loc"))
    {
        auto* w = new frmStudents;
        m_windows << w;
        w->setart(QStringLiteral("HQ.karate"));
        w->setdojang(location);
        return w;
    }

    // The names of the rows the list shows, sorted.
    static QStringList shown(const frmStudents& w)
    {
        QStringList names;
        const Grid& g = w.grid();
        // A position among the top rows is not a row number. topRow() turns the one into the
        // other, and the cell and state calls take the row number.
        for (int i = 0; i < g.topRowCount(); ++i) {
            const int row = g.topRow(i);
            if (g.isRowShown(row))
                names << g.text(row, QStringLiteral("firstname"));
        }
        names.sort();
        return names;
    }

    // Unlike shown(), this counts rows that a filter has hidden. Together the two tell a member
    // who was read and then hidden from one who was never read into the list.
    static QStringList listed(const frmStudents& w)
    {
        QStringList names;
        for (int i = 0; i < w.grid().topRowCount(); ++i)
            names << w.grid().text(w.grid().topRow(i), QStringLiteral("firstname"));
        names.sort();
        return names;
    }

    // Gives the member a debt of `amount`: an order carrying one item with that price and no
    // payment. Calling it again adds a second order, so the debts sum up.
    void owes(const QString& member, const char* amount)
    {
        db().execNative("INSERT INTO [order] (db, [membership number], [order date]) "
                        "VALUES ('HQ', ?, 45600)",
                        {member});
        // The insert gives the order no key, so it is read back from the newest row, to be stored
        // with the item.
        const QString order =
            db().scalarNative("SELECT k FROM [order] ORDER BY id DESC LIMIT 1").toString();
        db().execNative("INSERT INTO [order items] (db, [order], buy) VALUES ('HQ', ?, ?)",
                        {order, QVariant::fromValue(money(amount))});
    }

    // Tells every open browser to read this member again. Callers look at the browsers straight
    // after this returns, without running the event loop, so they depend on the refresh being done
    // by then. The database has to be changed before the call, since the refresh reads it.
    void broadcast(const QString& member)
    {
        Members::studentUpdater().add(member, false, true, {});
    }

    // Every window a test makes or causes to open is put here to be deleted in TearDown. QPointer
    // is needed because the program may close and delete some of them earlier.
    QList<QPointer<QWidget>> m_windows;
};

TEST_F(MemberBrowserTest, F1OpensTheGuidesContents)
{
    frmStudents* w = browser();
    EXPECT_EQ(HelpKey::contentsAfterF1(w->findChild<GridView*>()), QString());
}

// One browser goes through all the steps, so each begins in the state the one before it left, and
// neither the order of the steps nor a single step can be changed alone. After each step the mode,
// the caption and the rows read are checked together.
TEST_F(MemberBrowserTest, SearchModeFollowsTheTextTheButtonAndTheCombos)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    frmStudents* w = browser();
    QAction* find = w->button(QStringLiteral("find"));

    enum Action
    {
        Type,      // the search box's text becomes `text`
        Find,      // the search button is clicked
        Location,  // `text` is chosen as location
        AddMember, // a member named `text` joins Main Dojo behind the list's back
        HiddenArt, // the art becomes Judo while the window is hidden
    };
    struct Step
    {
        const char* what;
        Action action;
        const char* text;
        bool searchMode;
        const char* caption;
        QStringList listed;
    };
    // Main Dojo's rows, then those of a search. A search reads all locations, which is why Sam of
    // Uptown Hall joins in. These lists name rows read, whether or not they match the text.
    const QStringList mainDojo{"Anna", "Ben"};
    const QStringList everybody{"Anna", "Ben", "Sam"};
    // Smilla shows when the list is really read again. She is added during the search for "s" and
    // is still missing at "Smi", because a longer text marks the rows already there. Clearing the
    // box goes back to the location with a new fill, and she appears. Choosing Uptown Hall later
    // leaves "smi" in the box, so the button can start the same search again without any typing.
    const Step steps[] = {
        {"blanks start nothing", Type, "   ", false, "Main Dojo-Students", mainDojo},
        {"nor does the button over blanks", Find, "", false, "Main Dojo-Students", mainDojo},
        {"the button goes off again", Find, "", false, "Main Dojo-Students", mainDojo},
        {"a hidden art change does nothing", HiddenArt, "", false, "Main Dojo-Students", mainDojo},
        {"the first character searches everywhere", Type, "s", true, "Search for 's'", everybody},
        {"a member added meanwhile", AddMember, "Smilla", true, "Search for 's'", everybody},
        {"further characters only mark", Type, "Smi", true, "Search for 'Smi'", everybody},
        {"the last character gone returns",
         Type,
         "",
         false,
         "Main Dojo-Students",
         {"Anna", "Ben", "Smilla"}},
        {"typing again", Type, "smi", true, "Search for 'smi'", {"Anna", "Ben", "Sam", "Smilla"}},
        {"a location ends the search", Location, "HQ.far", false, "Uptown Hall-Students", {"Sam"}},
        {"the button starts it on kept text",
         Find,
         "",
         true,
         "Search for 'smi'",
         {"Anna", "Ben", "Sam", "Smilla"}},
        {"and ends it", Find, "", false, "Uptown Hall-Students", {"Sam"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QString text = QString::fromLatin1(s.text);
        switch (s.action) {
        // setText() emits the text box's change signal, so the browser has already answered when
        // the call returns.
        case Type:
            w->txtSearch()->setText(text);
            break;
        case Find:
            find->trigger();
            break;
        case Location:
            w->setdojang(text);
            break;
        // The member is written to the database without a broadcast, so the open list cannot know
        // of it.
        case AddMember:
            member(text, QStringLiteral("Smith"));
            break;
        // The window is never shown in this test, and a hidden browser just remembers the art. The
        // last check of the test finds Judo still selected.
        case HiddenArt:
            w->setart(QStringLiteral("HQ.judo"));
            break;
        }
        EXPECT_EQ(w->searchMode(), s.searchMode);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(s.caption));
        EXPECT_EQ(listed(*w), s.listed);
    }
    EXPECT_EQ(w->txtSearch()->text(), QStringLiteral("smi")) << "the text outlives the location";
    EXPECT_EQ(w->selectedart(), QStringLiteral("HQ.judo"));
}

// The counterpart of the hidden art change in the test before: here the window is visible, so
// choosing an art fills the list again at once and leaves the search. Sam disappears because the
// list is back to Main Dojo, where the browser was before the search.
TEST_F(MemberBrowserTest, ArtChangeOnAShownBrowserEndsTheSearchAsALocationDoes)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    // Anna has a grade in Judo and none in Karate, so the belt read from her row below can come
    // from nothing but a fill made for the new art.
    grade(anna, QStringLiteral("HQ.judo"), QStringLiteral("HQ.green"), 2);
    frmStudents* w = browser();
    w->show();
    w->button(QStringLiteral("find"))->trigger();
    EXPECT_TRUE(w->txtSearch()->isVisible());
    w->txtSearch()->setText(QStringLiteral("smi"));
    ASSERT_EQ(listed(*w), QStringList({"Anna", "Sam"}));

    w->setart(QStringLiteral("HQ.judo"));
    EXPECT_FALSE(w->searchMode());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Main Dojo-Students"));
    EXPECT_EQ(w->txtSearch()->text(), QStringLiteral("smi"));
    ASSERT_EQ(listed(*w), QStringList({"Anna"}));
    EXPECT_EQ(w->grid().text(w->grid().topRow(0), QStringLiteral("beltk")),
              QStringLiteral("HQ.green"))
        << "the rows show the grade of the art chosen";
}

// The text is looked for inside the names and without regard to case: "sm" finds Smith, Smithers
// and Osmin, and "smith" drops Osmin. Ben is read by the search too, but his row is hidden and not
// counted.
TEST_F(MemberBrowserTest, TypingMarksAndCountsTheMatches)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    member(QStringLiteral("Tom"), QStringLiteral("Osmin"), QStringLiteral("HQ.far"));
    frmStudents* w = browser();
    w->txtSearch()->setText(QStringLiteral("sm"));
    EXPECT_EQ(shown(*w), QStringList({"Anna", "Sam", "Tom"}));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("Found 3 Students"));
    w->txtSearch()->setText(QStringLiteral("smith"));
    EXPECT_EQ(shown(*w), QStringList({"Anna", "Sam"}));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("Found 2 Students"));
}

// A row shows if it passes two tests: the member is active or the toggle is on, and the name
// matches the text, an empty text matching everyone. Dev and Cara are inactive; Anna and Dev are
// the Smiths.
TEST_F(MemberBrowserTest, FilterHidesByInactiveToggleAndSearch)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Dev"), QStringLiteral("Smith"), QStringLiteral("HQ.loc"), false);
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    member(QStringLiteral("Cara"), QStringLiteral("Park"), QStringLiteral("HQ.loc"), false);
    frmStudents* w = browser();
    QAction* inactive = w->button(QStringLiteral("inactive"));

    struct Case
    {
        bool showInactive;
        const char* search;
        QStringList shown;
    };
    const Case cases[] = {
        {false, "", {"Anna", "Ben"}},
        {true, "", {"Anna", "Ben", "Cara", "Dev"}},
        {false, "smith", {"Anna"}},
        {true, "smith", {"Anna", "Dev"}},
    };
    // The cases share one browser, so text and toggle carry over from case to case. Case three
    // types "smith" while inactive members are still shown and then turns the toggle off, which
    // has to take Dev away from a search already running.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + (c.showInactive ? " with inactive" : ""));
        w->txtSearch()->setText(QString::fromLatin1(c.search));
        // trigger() flips the button whatever its state, so it is used just when the state differs
        // from the one wanted.
        if (inactive->isChecked() != c.showInactive)
            inactive->trigger();
        EXPECT_EQ(shown(*w), c.shown);
    }
}

// Dev is inactive and hidden, so the count is of Anna alone. One takes the singular, while zero
// takes the plural, both in a search and in a location without members.
TEST_F(MemberBrowserTest, StatusBarCountsInTheSingularForOne)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Dev"), QStringLiteral("Park"), QStringLiteral("HQ.loc"), false);
    owes(anna, "120.00");
    frmStudents* w = browser();
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("1 Active Student"));
    EXPECT_EQ(w->sbPanel(2)->text(), QStringLiteral("$120.00 owing"));

    struct Case
    {
        const char* search;
        const char* counts;
    };
    // The last case clears the box: the wording has to go back from "Found" to the count of active
    // members of the location.
    const Case cases[] = {
        {"anna", "Found 1 Student"},
        {"zed", "Found 0 Students"},
        {"", "1 Active Student"},
    };
    for (const Case& c : cases) {
        w->txtSearch()->setText(QString::fromLatin1(c.search));
        EXPECT_EQ(w->sbPanel(1)->text(), QString::fromLatin1(c.counts)) << c.search;
    }
    w->setdojang(QStringLiteral("HQ.far"));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("0 Active Students"));
    EXPECT_EQ(w->sbPanel(2)->text(), QStringLiteral("$0.00 owing"));
}

// The total covers the rows the list shows, not those it has read. Main Dojo starts at 20.00 +
// 300.00 = 320.00; the 100.00 Dev owes stays out because he is inactive and therefore hidden.
TEST_F(MemberBrowserTest, TheOwingTotalOfASearchIsWhatTheListedMembersOwe)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString sam =
        member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    const QString dev =
        member(QStringLiteral("Dev"), QStringLiteral("Smith"), QStringLiteral("HQ.loc"), false);
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    owes(anna, "20.00");
    owes(sam, "7.50");
    owes(dev, "100.00");
    owes(ben, "300.00");
    frmStudents* w = browser();
    ASSERT_EQ(w->sbPanel(2)->text(), QStringLiteral("$320.00 owing"));

    // What the rows the list shows owe, read from the rows the view holds.
    const auto listedOwing = [&] {
        // The view takes up changes of the list in the event loop, so pending events are run
        // before its rows are read.
        QCoreApplication::processEvents();
        const QAbstractItemModel* model = w->tlstMonth()->model();
        Db::Currency sum;
        for (int r = 0; r < model->rowCount(); ++r) {
            // The model's row is a position on the screen. The role gives the grid's own row
            // number, which owedOnRow() needs.
            const int row = model->index(r, 0).data(GridItemModel::ListRowRole).toInt();
            sum += ListCode::owedOnRow(w->grid(), row);
        }
        // Formatted as currency in the same way as the status bar writes it, so that the two texts
        // can be compared directly.
        return Db::jetFormat(QVariant::fromValue(sum), QStringLiteral("Currency")).toString() +
               QStringLiteral(" owing");
    };
    struct Case
    {
        const char* search;
        const char* owing;
    };
    // "a" is found in Anna, in Sam and in Park: 20.00 + 7.50 + 300.00 = 327.50. "smith" keeps Anna
    // and Sam, 27.50, and "smithers" keeps Sam, 7.50. The empty text returns to Main Dojo's
    // 320.00.
    const Case cases[] = {
        {"a", "$327.50 owing"},    // a new search: every location
        {"smith", "$27.50 owing"}, // narrowed without a refill; Dev is inactive
        {"smithers", "$7.50 owing"},
        {"", "$320.00 owing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        w->txtSearch()->setText(QString::fromLatin1(c.search));
        EXPECT_EQ(w->sbPanel(2)->text(), QString::fromLatin1(c.owing));
        EXPECT_EQ(w->sbPanel(2)->text(), listedOwing());
    }
    // A broadcast refresh while searching keeps the total of the members found.
    w->txtSearch()->setText(QStringLiteral("smith"));
    // Anna's debt grows to 22.50, and with Sam's 7.50 the search comes to 30.00. If the refresh
    // took the total from the location or from every row read, the sum would differ.
    owes(anna, "2.50");
    broadcast(anna);
    EXPECT_EQ(w->sbPanel(2)->text(), QStringLiteral("$30.00 owing"));
    EXPECT_EQ(w->sbPanel(2)->text(), listedOwing());
}

// The check is installed before the browser is made, so the button has to be right from the
// window's creation. Without a check it is disabled, and its tip is the usual one wrapped by
// notAvailableTip().
TEST_F(MemberBrowserTest, PromotionsWithoutGradingsAreOfferedAsNotAvailableYet)
{
    for (const bool gradings : {false, true}) {
        SCOPED_TRACE(gradings ? "with gradings" : "without gradings");
        auto check = std::make_shared<RecordingPromotionCheck>();
        PromotionCheck::install(gradings ? check : nullptr);
        QAction* recommend = browser()->button(QStringLiteral("recommend"));
        EXPECT_EQ(recommend->isEnabled(), gradings);
        EXPECT_EQ(recommend->toolTip(),
                  gradings
                      ? QStringLiteral("Show Recommended Promotions")
                      : Routines::notAvailableTip(QStringLiteral("Show Recommended Promotions")));
    }
}

// With no location offered there is nothing to pass to setdojang(), so the window is made without
// the helper browser(). The list is expected to be filled once the window is shown and active,
// with the members of both locations.
TEST_F(MemberBrowserTest, WithoutLocationsEveryMemberIsListed)
{
    db().execNative("DELETE FROM [Instructor Display]");
    DataLinks::reloadlists();
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    auto* w = new frmStudents;
    m_windows << w;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(w->selecteddojang(), QString());
    EXPECT_EQ(listed(*w), QStringList({"Anna", "Sam"}));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("2 Active Students"));
}

TEST_F(MemberBrowserTest, BroadcastMovesAMemberBetweenLocationBrowsers)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    owes(anna, "20.00");
    frmStudents* main = browser();
    frmStudents* far = browser(QStringLiteral("HQ.far"));
    ASSERT_EQ(main->sbPanel(2)->text(), QStringLiteral("$20.00 owing"));

    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {anna});
    broadcast(anna);
    EXPECT_EQ(listed(*main), QStringList({"Ben"}));
    EXPECT_EQ(listed(*far), QStringList({"Anna", "Sam"}));
    EXPECT_EQ(main->sbPanel(1)->text(), QStringLiteral("1 Active Student"));
    EXPECT_EQ(main->sbPanel(2)->text(), QStringLiteral("$0.00 owing"));
    EXPECT_EQ(far->sbPanel(1)->text(), QStringLiteral("2 Active Students"));
    EXPECT_EQ(far->sbPanel(2)->text(), QStringLiteral("$20.00 owing"));
}

// Follows the recommend button through its passes: the click, a whole refill and a broadcast each
// put every listed member to the check. Sam is at the other location and is never asked about.
TEST_F(MemberBrowserTest, RecommendChecksEveryListedMemberInOneTransaction)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    db().execNative("UPDATE Members SET DOB = ? WHERE k = ?", {QDate(2000, 12, 31), anna});
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);

    {
        // Made before a check is installed, to show the button disabled. The browser used for the
        // rest of the test is a new one, created after the install.
        frmStudents* without = browser();
        EXPECT_FALSE(without->button(QStringLiteral("recommend"))->isEnabled())
            << "nothing to recommend with until gradings registers its check";
    }
    auto check = std::make_shared<RecordingPromotionCheck>();
    check->dueMembers << anna;
    PromotionCheck::install(check);
    frmStudents* w = browser();
    QAction* recommend = w->button(QStringLiteral("recommend"));
    ASSERT_TRUE(recommend->isEnabled());
    recommend->trigger();
    ASSERT_EQ(check->calls.size(), 2u);

    // Cleared to count the next passes alone: the refill asks about Anna and Ben, and the
    // broadcast of Ben asks about both again, which makes four calls. The reload count is not
    // cleared, so it stands at three, one for the click and one for each of these.
    check->calls.clear();
    w->repopulate();
    db().execNative("UPDATE Members SET Surname = 'Parker' WHERE k = ?", {ben});
    broadcast(ben);
    ASSERT_EQ(check->calls.size(), 4u) << "a refill and a refresh each go over both members";
    EXPECT_EQ(check->reloads, 3);
    for (const auto& call : check->calls) {
        EXPECT_EQ(call.art, QStringLiteral("HQ.karate"));
        EXPECT_TRUE(call.writeAlways);
        EXPECT_TRUE(call.inTransaction);
    }
    const auto annaCall = std::find_if(check->calls.begin(), check->calls.end(),
                                       [&](const auto& c) { return c.member == anna; });
    ASSERT_NE(annaCall, check->calls.end());
    // The age is the difference of the calendar years, 2024 - 2000 = 24, whether or not the
    // birthday has come round. Ben has no birth date and is counted from 1900, giving 124.
    EXPECT_EQ(annaCall->age, 24) << "years counted by the calendar, born on 2000-12-31";
    EXPECT_EQ(annaCall->belt, QStringLiteral("HQ.blue"));
    EXPECT_EQ(annaCall->gradeDate.date(), QDate(2024, 6, 1));
    const auto benCall = std::find_if(check->calls.begin(), check->calls.end(),
                                      [&](const auto& c) { return c.member == ben; });
    EXPECT_EQ(benCall->age, 2024 - 1900) << "no birth date counts from 1900";
    EXPECT_FALSE(benCall->gradeDate.isValid());

    Grid& g = w->grid();
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int row = g.topRow(i);
        // The mark for a due member is a picture in the row's "promote" cell. It may be absent or
        // present but null, and both mean no mark, so the two are tested together before comparing
        // with "this row is Anna's".
        const auto& picture = g.cell(row, QStringLiteral("promote")).style().picture;
        EXPECT_EQ(picture && !picture->isNull(), g.text(row, QStringLiteral("k")) == anna);
    }

    // One member failing leaves no answer of the pass recorded.
    db().execNative("DELETE FROM [student art]");
    check->failAt = ben;
    EXPECT_THROW(w->repopulate(), talvora::Error);
    EXPECT_EQ(rows("SELECT count(*) FROM [student art]"), QStringList({"0"}));
    EXPECT_FALSE(Db::inTransaction());
}

// Opens browsers by the roads the program uses instead of constructing them: the start-up hook for
// the first one and the "browse" command of the window menu for the second. registerWindows() has
// to come first, since it provides both the hook and the window kind.
TEST_F(MemberBrowserTest, ProgramOpensReloadsAndCountsBrowsers)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    Members::registerWindows();
    ASSERT_TRUE(StartupHooks::hooks().openFirstMemberList);
    auto* first = qobject_cast<frmStudents*>(StartTurns::firstMemberList());
    ASSERT_NE(first, nullptr);
    m_windows << first;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Main Dojo-Students"));
    EXPECT_EQ(first->sbPanel(1)->text(), QStringLiteral("1 Active Student"));
    EXPECT_EQ(Routines::countmainwindows(), 1);

    PopupMenu menubar;
    // The command takes an art and a location, and the new browser must open with these and not
    // with those of `first`, the window it is called from.
    menus::doWindowMenu(menubar, QStringLiteral("browse"), first, QStringLiteral("HQ.judo"),
                        QStringLiteral("HQ.far"));
    const QList<QWidget*> browsers = WindowFactory::loadedOfKind(MemberListKind);
    ASSERT_EQ(browsers.size(), 2);
    // loadedOfKind() is expected to list the windows in the order they were opened, so the new
    // browser is the last.
    auto* second = qobject_cast<frmStudents*>(browsers.last());
    m_windows << second;
    EXPECT_EQ(second->selecteddojang(), QStringLiteral("HQ.far"));
    EXPECT_EQ(second->selectedart(), QStringLiteral("HQ.judo"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Uptown Hall-Students"));
    EXPECT_EQ(Routines::countmainwindows(), 2);

    // Written without a broadcast, so Ben can get into the list through the reload alone.
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    Routines::reloadwindow(first);
    EXPECT_EQ(listed(*first), QStringList({"Anna", "Ben"}));
}

// The start's first browser, of a kind no one has sized, grows to show its rows: its location is
// read once the window is shown, and the window is sized on the rows read.
TEST_F(MemberBrowserTest, TheFirstBrowserGrowsToShowItsRows)
{
    const QString surname = QStringLiteral("Featherstonehaugh-Wolfe");
    member(QStringLiteral("Anna"), surname);
    Members::registerWindows();
    auto* first = qobject_cast<frmStudents*>(StartTurns::firstMemberList());
    ASSERT_NE(first, nullptr);
    m_windows << first;
    // The rows are read in slices from the event loop, and the column is measured after the last
    // of them.
    SliceTurns::untilFilled(first);
    ASSERT_EQ(listed(*first), QStringList({"Anna"}));
    const GridView& list = *first->tlstMonth();
    // The column is looked up by the caption the view shows. The assertion after the loop stops
    // the test if no column has it, before -1 could be used as a column.
    int lastName = -1;
    for (int c = 0; c < list.model()->columnCount(); ++c) {
        if (list.model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Lastname"))
            lastName = c;
    }
    ASSERT_GE(lastName, 0);
    EXPECT_GE(list.columnWidth(lastName), list.fontMetrics().horizontalAdvance(surname))
        << "the name shows whole";
}

// A round trip through the stored window list with two browsers that differ in art, location and
// toggle, so a value stored for one and given to the other would show.
TEST_F(MemberBrowserTest, SavedBrowsersOpenAgainWithArtLocationAndToggle)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Dev"), QStringLiteral("Park"), QStringLiteral("HQ.loc"), false);
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    Members::registerWindows();
    // Makes the window through the factory so that it is of a registered kind, which the restore
    // later needs to create it again. The inactive toggle starts off in a new window, so one
    // trigger turns it on.
    const auto open = [&](const QString& art, const QString& location, bool inactive) {
        auto* w = qobject_cast<frmStudents*>(WindowFactory::create(MemberListKind));
        m_windows << w;
        w->setart(art);
        w->setdojang(location);
        if (inactive)
            w->button(QStringLiteral("inactive"))->trigger();
        w->show();
    };
    open(QStringLiteral("HQ.judo"), QStringLiteral("HQ.loc"), true);
    open(QStringLiteral("HQ.karate"), QStringLiteral("HQ.far"), false);
    // With `true` the windows are closed as well as saved. The events run afterwards carry out
    // their deletion, and the count of zero makes sure that the browsers found below are restored
    // ones.
    ASSERT_TRUE(Routines::savelayout(true));
    QCoreApplication::processEvents();
    ASSERT_EQ(WindowFactory::loadedOfKind(MemberListKind).size(), 0);

    QWidget* shownLast = nullptr;
    EXPECT_EQ(Routines::restorewindows(nullptr, &shownLast), 2);
    const QList<QWidget*> restored = WindowFactory::loadedOfKind(MemberListKind);
    ASSERT_EQ(restored.size(), 2);
    for (QWidget* w : restored)
        m_windows << w;
    // The browsers come back in the order they were saved, and the last of them is reported as
    // shown last.
    auto* judo = qobject_cast<frmStudents*>(restored.at(0));
    auto* karate = qobject_cast<frmStudents*>(restored.at(1));
    EXPECT_EQ(shownLast, karate);
    EXPECT_EQ(judo->selectedart(), QStringLiteral("HQ.judo"));
    EXPECT_EQ(judo->selecteddojang(), QStringLiteral("HQ.loc"));
    EXPECT_TRUE(judo->button(QStringLiteral("inactive"))->isChecked());
    EXPECT_EQ(shown(*judo), QStringList({"Anna", "Dev"}));
    EXPECT_EQ(karate->selectedart(), QStringLiteral("HQ.karate"));
    EXPECT_EQ(karate->selecteddojang(), QStringLiteral("HQ.far"));
    EXPECT_FALSE(karate->button(QStringLiteral("inactive"))->isChecked());
    EXPECT_EQ(shown(*karate), QStringList({"Sam"}));
    EXPECT_EQ(karate->windowTitle(), QStringLiteral("Uptown Hall-Students"));
}

// --- Commands, drops and the photo popup -------------------------------------------------------

namespace {

// The grid's row number of the member with this given name, hidden rows included, or -1 if nobody
// has it. Where two members share a name the first is taken. The number holds until the list is
// filled again, so tests ask anew after repopulate().
int rowOf(const frmStudents& w, const QString& name)
{
    const Grid& g = w.grid();
    for (int i = 0; i < g.topRowCount(); ++i) {
        if (g.text(g.topRow(i), QStringLiteral("firstname")) == name)
            return g.topRow(i);
    }
    return -1;
}

int nameColumn(const frmStudents& w)
{
    return w.grid().topLevel().columnIndex(QStringLiteral("firstname"));
}

// Replaces the whole selection. The names must be in the list: for an unknown one rowOf() gives
// -1, which is passed on as it is.
void selectRows(frmStudents& w, const QStringList& names)
{
    w.grid().clearSelection();
    for (const QString& name : names)
        w.grid().setRowSelected(rowOf(w, name), true);
}

// Drops what is selected in `from` onto `onto` at a point (twips), as a drag of the program.
void dropFrom(GridView* from, frmStudents& onto, QPointF at = {})
{
    // The text is a mere carrier, since a drag needs some data. Which rows are dropped is learned
    // from DragSource, which has to name the source view while the signal runs and is cleared
    // afterwards, so that a later drop cannot mistake it for its own.
    QMimeData data;
    data.setText(QStringLiteral("rows"));
    DragSource::set(from);
    emit onto.tlstMonth()->dropped(&data, Qt::MoveAction, Qt::LeftButton, Qt::NoModifier, at.x(),
                                   at.y());
    DragSource::clear();
}

} // namespace

// Two fields of the row hold the name: the columns for given name and surname, and the label in
// column 0. The row is found through the first, and then the label is checked, because a refresh
// that wrote the columns alone would leave the old name there.
TEST_F(MemberBrowserTest, ARenamedMemberIsListedAndPrintedUnderTheNewName)
{
    const QString tom = member(QStringLiteral("Tom"), QStringLiteral("Fischer"));
    frmStudents* w = browser();
    db().execNative("UPDATE Members SET [Given Names] = 'Thom' WHERE k = ?", {tom});
    broadcast(tom);
    const int row = rowOf(*w, QStringLiteral("Thom"));
    ASSERT_GE(row, 0);
    // Column 0 is what the list shows and what Print > List prints as the row's label.
    EXPECT_EQ(w->grid().cellView(row, 0).text, QStringLiteral("Thom Fischer"));
    EXPECT_EQ(w->grid().rowText(row), QStringLiteral("Thom Fischer"));
}

// A drop of several members is all or nothing, and is told to the other windows once. The
// database, the listener and the lists are each checked, since a move could be right in one and
// wrong in another.
TEST_F(MemberBrowserTest, DraggedMembersMoveTogetherInOneBroadcast)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    const QString cara = member(QStringLiteral("Cara"), QStringLiteral("Jones"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    frmStudents* north = browser();
    frmStudents* south = browser(QStringLiteral("HQ.far"));
    frmStudents* nowhere = browser();
    // Index -1 leaves the combo without a choice, so this browser has no location to move anybody
    // to.
    nowhere->cmbdojang()->setCurrentIndex(-1);
    auto* listener = new MemberWindowStandIn;
    m_windows << listener;
    // The three locations ordered by member key, always read from the database, since the lists
    // alone could not show a move that was half stored.
    const auto locations = [&] {
        return rows(QStringLiteral("SELECT dojang FROM Members WHERE k IN ('%1','%2','%3') "
                                   "ORDER BY k")
                        .arg(anna, ben, cara));
    };
    const QStringList atNorth{"HQ.loc", "HQ.loc", "HQ.loc"};

    // Onto the browser they come from, or one without a location: nothing.
    selectRows(*north, {"Anna", "Ben", "Cara"});
    dropFrom(north->tlstMonth(), *north);
    dropFrom(north->tlstMonth(), *nowhere);
    EXPECT_EQ(locations(), atNorth);
    EXPECT_TRUE(listener->heard.isEmpty());

    // The second of three moves failing leaves all three where they were and says so.
    db().execNative(QStringLiteral("CREATE TRIGGER nomove BEFORE UPDATE OF dojang ON Members "
                                   "WHEN NEW.k = '%1' BEGIN SELECT RAISE(ABORT, 'locked'); END")
                        .arg(ben));
    // The trigger refuses Ben's update after another member's has gone through, so that first one
    // has to be rolled back too. Since nothing moved, nothing may be broadcast, and the one
    // message has to name the location the drop was meant for.
    dropFrom(north->tlstMonth(), *south);
    EXPECT_EQ(locations(), atNorth);
    EXPECT_TRUE(listener->heard.isEmpty());
    EXPECT_FALSE(Db::inTransaction());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_TRUE(dialogs().messages().at(0).text.contains(QStringLiteral("Uptown Hall")));
    db().execNative("DROP TRIGGER nomove");

    // The same selection is dropped again, now without the trigger. It is still there because the
    // failed drop left the rows alone.
    dropFrom(north->tlstMonth(), *south);
    EXPECT_EQ(locations(), QStringList({"HQ.far", "HQ.far", "HQ.far"}));
    ASSERT_EQ(listener->heard.size(), 1) << "one broadcast for the whole drop";
    // The keys come in one text separated by commas, so two commas stand for three members.
    EXPECT_EQ(listener->heard.at(0).count(QLatin1Char(',')), 2);
    EXPECT_TRUE(listed(*north).isEmpty());
    EXPECT_EQ(listed(*south), QStringList({"Anna", "Ben", "Cara", "Sam"}));
    // The selected rows left this list with their members, and the selection must not pass to
    // whatever rows take their place.
    EXPECT_EQ(north->grid().selectedCount(), 0);
}

TEST_F(MemberBrowserTest, StockDroppedOnAMemberOpensOnePayment)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    WindowFactory::registerKind(PaymentKind, [] { return new PaymentWindowStandIn; });
    PaymentWindowStandIn::setups.clear();
    frmStudents* w = browser();
    w->show();
    // The drop below is aimed at a point on a row, and rows have their places on the screen once
    // the window is laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // A bare grid stands for the stock list. It has just the two columns "is" and "k", and its
    // rows mix single items and a family to show that the kind of stock does not multiply the
    // payments.
    GridView stock;
    Grid& items = stock.grid();
    items.topLevel().setColumnCount(2);
    items.topLevel().column(0).setKey(QStringLiteral("is"));
    items.topLevel().column(1).setKey(QStringLiteral("k"));
    for (const char* kind : {"StockItem", "StockFamily", "StockItem"}) {
        const int row = items.addRow(QString::fromLatin1(kind));
        items.setValue(row, QStringLiteral("is"), QString::fromLatin1(kind));
        items.setRowSelected(row, true);
    }

    // 30000 twips down is far below the single-line rows of the two members, so the drop hits no
    // row and has nobody to charge.
    dropFrom(&stock, *w, QPointF(10, 30000));
    EXPECT_TRUE(PaymentWindowStandIn::setups.isEmpty()) << "dropped where there is no row";

    const int annaRow = rowOf(*w, QStringLiteral("Anna"));
    const QPointF onAnna = GridPoints::twips(*w->tlstMonth(), annaRow, nameColumn(*w));
    // Selected once more so that the second drop does not depend on what the first did to the
    // selection.
    for (int i = 0; i < items.topRowCount(); ++i)
        items.setRowSelected(items.topRow(i), true);
    dropFrom(&stock, *w, onAnna);
    ASSERT_EQ(PaymentWindowStandIn::setups.size(), 1) << "one payment for three stock rows";
    EXPECT_EQ(PaymentWindowStandIn::setups.at(0).payer, anna);
    // The payment window is given the row as well as the member, so both are compared with the row
    // that was hit.
    EXPECT_EQ(PaymentWindowStandIn::setups.at(0).row, annaRow);
    for (QWidget* payment : WindowFactory::loadedOfKind(PaymentKind))
        m_windows << payment;
}

// Ticking is an edit that is saved without any further step. The member then falls under the
// inactive filter, so the row is hidden and the count drops in the same call.
TEST_F(MemberBrowserTest, UntickingActiveWritesAtOnceAndHidesTheMember)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    frmStudents* w = browser();
    ASSERT_EQ(shown(*w), QStringList({"Anna", "Ben"}));
    Grid& g = w->grid();
    const int row = rowOf(*w, QStringLiteral("Anna"));
    g.cell(row, QStringLiteral("active")).setCheck(Qt::Unchecked);
    // Changing the cell in code is not an edit by the user, so the signal that announces one is
    // sent by hand, after the box holds its new state, because the handler reads it from there.
    emit g.cellEdited(row, g.topLevel().columnIndex(QStringLiteral("active")));
    EXPECT_EQ(rows(QStringLiteral("SELECT active FROM Members WHERE k = '%1'").arg(anna)),
              QStringList({"0"}));
    EXPECT_EQ(shown(*w), QStringList({"Ben"}));
    EXPECT_EQ(w->sbPanel(1)->text(), QStringLiteral("1 Active Student"));

    // A write that fails leaves the box showing what is stored.
    db().execNative("CREATE TRIGGER keep BEFORE UPDATE OF active ON Members BEGIN "
                    "SELECT RAISE(ABORT, 'locked'); END");
    const int ben = rowOf(*w, QStringLiteral("Ben"));
    g.cell(ben, QStringLiteral("active")).setCheck(Qt::Unchecked);
    emit g.cellEdited(ben, g.topLevel().columnIndex(QStringLiteral("active")));
    // The trigger made the write fail, so the box has to go back to checked. Otherwise the list
    // would show Ben as inactive while the database still has him as active, and the filter would
    // hide him.
    EXPECT_EQ(g.cell(ben, QStringLiteral("active")).check(), Qt::Checked);
    EXPECT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(shown(*w), QStringList({"Ben"}));
}

// Ben is deleted without a broadcast, so his row is still listed and can be edited and dragged.
// Both writes have to notice that he is gone, and name him as the row does, since the database no
// longer can.
TEST_F(MemberBrowserTest, AMemberDeletedElsewhereIsNamedAsListedByATickAndADrop)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    frmStudents* north = browser();
    frmStudents* south = browser(QStringLiteral("HQ.far"));
    db().execNative("DELETE FROM Members WHERE k = ?", {ben});
    const QString gone = QStringLiteral("The member \"Ben Park\" was deleted elsewhere since it "
                                        "was shown here, so nothing was saved.");
    // The cases run in this order on the same two browsers. After the tick has failed, Ben must
    // still be listed, or the drop could not select him.
    const struct
    {
        const char* what;
        std::function<void()> write;
        QString said;
    } cases[] = {
        {"the Active box",
         [&] {
             Grid& g = north->grid();
             const int row = rowOf(*north, QStringLiteral("Ben"));
             g.cell(row, QStringLiteral("active")).setCheck(Qt::Unchecked);
             emit g.cellEdited(row, g.topLevel().columnIndex(QStringLiteral("active")));
         },
         gone},
        {"a drop of both",
         [&] {
             selectRows(*north, {"Anna", "Ben"});
             dropFrom(north->tlstMonth(), *south);
         },
         QStringLiteral("No member was moved to Uptown Hall: ") + gone +
             QStringLiteral("\nThe members stay where they were.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The collected messages are cleared so that the expected single message is the one of
        // this case.
        dialogs().clear();
        c.write();
        ASSERT_EQ(dialogs().messages().size(), 1);
        EXPECT_EQ(dialogs().messages().at(0).text, c.said);
        EXPECT_EQ(dialogs().messages().at(0).icon, Dialogs::Icon::Warning);
        // Location and active flag are joined into one text, so "HQ.loc1" reads as HQ.loc and
        // active. For the drop this shows that Anna, who does exist, was not moved without Ben.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT dojang || active FROM Members WHERE k = '%1'").arg(anna)),
            QStringList({"HQ.loc1"}))
            << "nothing is written";
    }
}

// makesqlparam() turns the browser's state into a condition for a report. For members it is built
// from the selected rows; for art and venue it comes from the two combos, whatever is selected.
TEST_F(MemberBrowserTest, ReportParametersComeFromTheSelection)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    frmStudents* w = browser();
    Grid& g = w->grid();
    const QString field = QStringLiteral("Members.[k]");
    selectRows(*w, {"Anna", "Ben"});
    const QString both = QStringLiteral("((Members.[k]) in ('%1','%2'))").arg(anna, ben);
    // The order of the keys in the list has no meaning to SQL, so either order is accepted.
    EXPECT_TRUE(w->makesqlparam(QStringLiteral("Student"), field) == both ||
                w->makesqlparam(QStringLiteral("Student"), field) ==
                    QStringLiteral("((Members.[k]) in ('%2','%1'))").arg(anna, ben));

    // An order row below Anna is selected and no member is. The answer has to be a condition that
    // matches nobody, because a missing one would put every member into the report.
    const int order = g.addChildRow(rowOf(*w, QStringLiteral("Anna")), QStringLiteral("Gi"));
    g.clearSelection();
    g.setRowSelected(order, true);
    EXPECT_EQ(w->makesqlparam(QStringLiteral("Student"), field), QStringLiteral("(FALSE)"));

    // The key is changed in the database and in the row, so that the list agrees with what is
    // stored. A quote within the key has to come out doubled, or it would end the text in the SQL
    // early.
    db().execNative("UPDATE Members SET k = 'HQ.o''k' WHERE k = ?", {anna});
    g.setValue(rowOf(*w, QStringLiteral("Anna")), QStringLiteral("k"), QStringLiteral("HQ.o'k"));
    selectRows(*w, {"Anna"});
    struct Case
    {
        const char* kind;
        const char* field;
        const char* answer;
    };
    // The last two ask for kinds the browser has no answer to and get a condition that is true for
    // everything. "student" in small letters is one of them, so kinds are compared by exact case.
    const Case cases[] = {
        {"Student", "Members.[k]", "((Members.[k]) in ('HQ.o''k'))"},
        {"Art", "Ratings.[artk]", "((Ratings.[artk]) = 'HQ.karate')"},
        {"Venue", "Dojangs.[k]", "((Dojangs.[k]) = 'HQ.loc')"},
        {"Account", "accounts.k", "(True)"},
        {"student", "Members.[k]", "(True)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w->makesqlparam(QLatin1String(c.kind), QLatin1String(c.field)),
                  QLatin1String(c.answer))
            << c.kind;
}

// The items of the Student menu are enabled when the menu is about to open, from the selection of
// that moment. That is why aboutToOpen() is called before each look at them.
TEST_F(MemberBrowserTest, SelectAllAndTheMemberItemsFollowTheSelection)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    frmStudents* w = browser();
    PopupMenu& bar = w->menubar();
    const int students = bar.indexOfKey(QStringLiteral("mnuStudentsTOP"));
    // indexOfKey() answers 0 for a key it does not find, so 0 is ruled out before the index is
    // used.
    ASSERT_NE(students, 0);
    const auto enabled = [&](const char* key) {
        return bar.isEnabled(bar.indexOfKey(QLatin1String(key)));
    };
    selectRows(*w, {"Anna"});
    bar.aboutToOpen(students);
    EXPECT_FALSE(enabled("editstud")) << "no member window to open yet";
    // Registered after the first look on purpose: the edit item has to become available without a
    // new browser being made.
    WindowFactory::registerKind(StudentKind, [] { return new MemberWindowOpened; });

    const int selectAll = bar.indexOfKey(QStringLiteral("selectall"));
    ASSERT_NE(selectAll, 0);
    bar.choose(selectAll);
    EXPECT_EQ(w->grid().selectedCount(), 2);

    struct Case
    {
        QStringList selected;
        bool inFamily, edit;
    };
    // Nobody selected allows neither item. A new member in a family needs exactly one member to
    // take the family from, while editing works with one or several.
    const Case cases[] = {
        {{}, false, false}, {{"Anna"}, true, true}, {{"Anna", "Ben"}, false, true}};
    for (const Case& c : cases) {
        selectRows(*w, c.selected);
        bar.aboutToOpen(students);
        EXPECT_EQ(enabled("newstudfam"), c.inFamily) << c.selected.join(',').toStdString();
        EXPECT_EQ(enabled("editstud"), c.edit) << c.selected.join(',').toStdString();
    }
}

// Covers two broadcasts: a rating that is written straight into the row concerned, and a change of
// the arts, which loads the combo and the list again.
TEST_F(MemberBrowserTest, RatingAndArtBroadcastsReachTheList)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.white"), 1);
    // Lena has no grade yet: the list's fill shows her no rating, and neither may a broadcast.
    const QString lena = member(QStringLiteral("Lena"), QStringLiteral("Berg"));
    frmStudents* w = browser();
    // The cases build on one another, as the ratings stay in the rows. A Judo rating leaves Anna's
    // "Gold" alone, because the list shows Karate. Lena stays empty although the art is right, for
    // she has no grade. "HQ.KARATE" counts as the art shown, so art keys are compared without
    // regard to case.
    const struct
    {
        const QString& member;
        const char* art;
        const char* rating;
        const char* annaShows;
        const char* lenaShows;
    } cases[] = {
        {anna, "HQ.karate", "Gold", "Gold", ""},
        {anna, "HQ.judo", "Silver", "Gold", ""}, // another art than the list shows
        {lena, "HQ.karate", "Regular", "Gold", ""},
        {anna, "HQ.KARATE", "Bronze", "Bronze", ""},
    };
    // Looked up once for all cases. A rating is written into the existing row, so the row numbers
    // stay valid throughout the loop.
    const int annaRow = rowOf(*w, QStringLiteral("Anna"));
    const int lenaRow = rowOf(*w, QStringLiteral("Lena"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        w->update_my_rating(c.member, QLatin1String(c.art), QLatin1String(c.rating), 0x0000FF);
        EXPECT_EQ(w->grid().text(annaRow, QStringLiteral("rating")), QLatin1String(c.annaShows));
        EXPECT_EQ(w->grid().text(lenaRow, QStringLiteral("rating")), QLatin1String(c.lenaShows));
    }
    // A member the list does not hold must change no row. Anna's colour is still the 0x0000FF of
    // her last case, which is red because the lowest byte carries the red part.
    w->update_my_rating(QStringLiteral("HQ.none"), QStringLiteral("HQ.karate"),
                        QStringLiteral("Lead"), 0);
    EXPECT_EQ(w->grid().cell(annaRow, QStringLiteral("rating")).style().textColour,
              QColor(Qt::red));

    db().execNative("INSERT INTO art (db, k, name, display) VALUES ('HQ', 'HQ.aikido', "
                    "'Aikido', 1)");
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    // The combo is filled from the loaded lists and not from the table, so these are read again
    // before the broadcast. Ben, added silently, shows that the broadcast fills the rows again
    // too.
    DataLinks::reloadlists();
    Routines::updateartall();
    EXPECT_GE(w->cmbArt()->findText(QStringLiteral("Aikido")), 0);
    EXPECT_EQ(listed(*w), QStringList({"Anna", "Ben", "Lena"}));
}

// Orders are not read with the members but when a row is first expanded. The two callbacks
// installed here take the part of the code that sets up the columns and lists the orders, and
// record how they are called.
TEST_F(MemberBrowserTest, ExpandingAMemberListsItsOrdersOnceAndTheyOpenItsPayment)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    owes(anna, "20.00");
    WindowFactory::registerKind(PaymentKind, [] { return new PaymentWindowStandIn; });
    PaymentWindowStandIn::setups.clear();
    struct Init
    {
        bool childLevel, showPaid, defaults;
    };
    std::vector<Init> inits;
    QStringList fills;
    OrderRows::install(
        {[&](Grid& grid, GridLevel& level, bool showPaid, const cformdefault* defaults) {
             // Comparing addresses tells whether the browser asked for the level below the members
             // or for the top level. The two columns are needed, because a double click later
             // reads from them what kind of row was hit.
             inits.push_back({&level != &grid.topLevel(), showPaid, defaults != nullptr});
             level.setColumnCount(2);
             level.column(0).setKey(QStringLiteral("is"));
             level.column(1).setKey(QStringLiteral("k"));
         },
         [](Grid&, GridLevel&, int, int, bool, Db::Recordset&, const QString&) {}});
    OrderRows::installFillNode([&](Grid& grid, int row, bool monthMode, int month, int year,
                                   const QString& art, const QString& grading) {
        fills << QStringLiteral("%1 %2 %3 %4 '%5' '%6'")
                     .arg(grid.text(row, QStringLiteral("k")))
                     .arg(monthMode)
                     .arg(month)
                     .arg(year)
                     .arg(art, grading);
        const int order = grid.addChildRow(row, QStringLiteral("Uniform"));
        grid.setValue(order, QStringLiteral("is"), QStringLiteral("Order"));
        grid.setValue(order, QStringLiteral("k"), QStringLiteral("HQ.item"));
        // Marks the member's orders as loaded. The second expansion below sees this and does not
        // ask for them again.
        grid.setChildState(row, Grid::NoChildrenToLoad);
    });
    frmStudents* w = browser();
    Grid& g = w->grid();
    const int row = rowOf(*w, QStringLiteral("Anna"));
    // Anna owes money, so her row starts with an expander although no order row has been added
    // yet.
    ASSERT_EQ(g.childState(row), Grid::ChildrenToLoad);

    emit w->tlstMonth()->rowExpanded(row);
    emit w->tlstMonth()->rowExpanded(row);
    ASSERT_EQ(inits.size(), 1u) << "loaded on the first expansion only";
    EXPECT_TRUE(inits[0].childLevel);
    EXPECT_FALSE(inits[0].showPaid);
    EXPECT_TRUE(inits[0].defaults);
    // The browser asks for all orders: no month mode, zero for month and year, and neither an art
    // nor a grading to narrow them.
    EXPECT_EQ(fills, QStringList({anna + QStringLiteral(" 0 0 0 '' ''")}));
    ASSERT_EQ(g.childCount(row), 1);

    // The row clicked is the order, not the member, yet the payment has to be opened for its
    // parent, Anna.
    emit w->tlstMonth()->rowDoubleClicked(g.childRow(row, 0), 0);
    ASSERT_EQ(PaymentWindowStandIn::setups.size(), 1);
    EXPECT_EQ(PaymentWindowStandIn::setups.at(0).payer, anna);
    EXPECT_EQ(PaymentWindowStandIn::setups.at(0).source, &g);
    for (QWidget* payment : WindowFactory::loadedOfKind(PaymentKind))
        m_windows << payment;

    // A refill expands the row again through the window and lists its orders anew.
    g.setExpanded(row, true);
    w->repopulate();
    const int again = rowOf(*w, QStringLiteral("Anna"));
    EXPECT_EQ(fills.size(), 2);
    EXPECT_TRUE(g.isExpanded(again));
    EXPECT_EQ(g.childCount(again), 1);
}

// A whole refill selects and expands again exactly what was before: the rows selected at every
// depth, the expanded members with their orders listed again, and nothing of a member gone.
TEST_F(MemberBrowserTest, AWholeRefillSelectsAndExpandsAgainExactlyWhatWasBefore)
{
    // Ben and Cy are created within the loop that gives everybody a debt. Their keys are not
    // needed later, while Anna's and Dev's are.
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString dev = member(QStringLiteral("Dev"), QStringLiteral("Lowe"));
    for (const QString& k : {anna, member(QStringLiteral("Ben"), QStringLiteral("Park")),
                             member(QStringLiteral("Cy"), QStringLiteral("Ross")), dev})
        owes(k, "10.00");
    QStringList listings;
    OrderRows::install({[](Grid& grid, GridLevel& level, bool, const cformdefault*) {
                            if (&level == &grid.topLevel())
                                return;
                            level.setColumnCount(2);
                            level.column(0).setKey(QStringLiteral("is"));
                            level.column(1).setKey(QStringLiteral("k"));
                        },
                        [](Grid&, GridLevel&, int, int, bool, Db::Recordset&, const QString&) {}});
    OrderRows::installFillNode(
        [&](Grid& grid, int row, bool, int, int, const QString&, const QString&) {
            const QString k = grid.text(row, QStringLiteral("k"));
            listings << grid.text(row, QStringLiteral("firstname"));
            // Each order gets a key made of the member's key and a number. It comes out the same
            // at every listing, which is what lets a refill find the order that was selected.
            for (const char* item : {".1", ".2"}) {
                const int order = grid.addChildRow(row, QStringLiteral("Uniform"));
                grid.setValue(order, QStringLiteral("is"), QStringLiteral("Order"));
                grid.setValue(order, QStringLiteral("k"), k + QLatin1String(item));
            }
            grid.setChildState(row, Grid::NoChildrenToLoad);
        });
    frmStudents* w = browser();
    Grid& g = w->grid();
    // Describes selection and expansion as one text, such as "Student|Ben / Anna Cy". Members go
    // by name and orders by key. Row numbers are left out, since a refill may change them, and
    // both parts are sorted so that the order of selecting does not matter.
    const auto state = [&] {
        QStringList selected;
        for (int i = 0; i < g.selectedCount(); ++i) {
            const int row = g.selectedRow(i);
            selected << g.text(row, QStringLiteral("is")) + u'|' +
                            g.text(row, QLatin1String(g.rowDepth(row) == 0 ? "firstname" : "k"));
        }
        QStringList expanded;
        for (int i = 0; i < g.topRowCount(); ++i) {
            if (g.isExpanded(g.topRow(i)))
                expanded << g.text(g.topRow(i), QStringLiteral("firstname"));
        }
        selected.sort();
        expanded.sort();
        return selected.join(u' ') + QStringLiteral(" / ") + expanded.join(u' ');
    };
    w->expandchild(rowOf(*w, QStringLiteral("Anna")));
    w->expandchild(rowOf(*w, QStringLiteral("Cy")));
    selectRows(*w, {QStringLiteral("Ben"), QStringLiteral("Dev")});
    const int annas = rowOf(*w, QStringLiteral("Anna"));
    // Added after selectRows(), which clears the selection first. The row is the second of Anna's
    // orders, the one whose key ends in ".2".
    g.setRowSelected(g.childRow(annas, 1), true);
    ASSERT_EQ(listings, QStringList({"Anna", "Cy"}));
    const QString before = state();
    ASSERT_EQ(before, QStringLiteral("Order|") + anna + QStringLiteral(".2 Student|Ben") +
                          QStringLiteral(" Student|Dev / Anna Cy"))
        << "what the test starts from";

    w->repopulate();
    EXPECT_EQ(state(), before);
    // Each expanded member is listed once before the refill and once after it; Ben and Dev were
    // never expanded and are never asked for.
    EXPECT_EQ(listings, QStringList({"Anna", "Cy", "Anna", "Cy"}));

    // A member gone since leaves nothing selected in its place.
    db().execNative("DELETE FROM Members WHERE k = ?", {dev});
    w->repopulate();
    EXPECT_EQ(state(),
              QStringLiteral("Order|") + anna + QStringLiteral(".2 Student|Ben / Anna Cy"));
}

// A header sends a click when the mouse is released after dragging a column's edge. The browser
// has to swallow that one click and no more, or dragging would sort the list and the next real
// click would be lost.
TEST_F(MemberBrowserTest, AHeaderClickEndingAResizeDoesNotSortTheNextDoes)
{
    frmStudents* w = browser();
    GridLevel& top = w->grid().topLevel();
    const auto firstKey = [&] {
        QString name;
        int order = 0;
        w->defaults()->getsort(0, name, order);
        return name;
    };
    const QString before = firstKey();
    // The column is chosen to differ from the present first sort key, so that a sort caused by the
    // click is certain to show.
    const QString other = before == QLatin1String("lastname") ? QStringLiteral("firstname")
                                                              : QStringLiteral("lastname");
    const int column = top.columnIndex(other);
    ASSERT_GE(column, 0);
    emit w->tlstMonth()->columnResized(&top, column, 100);
    // The view reports pixels and the defaults keep twips, so 100 pixels at 15 twips each are
    // stored as 1500.
    EXPECT_EQ(w->defaults()->colwidth(column), qint32(std::lround(100 * Twips::twipsPerPixel())));
    emit w->tlstMonth()->headerClicked(&top, column, GridHeaderClick::Plain);
    EXPECT_EQ(firstKey(), before) << "the click that ends the resize";
    emit w->tlstMonth()->headerClicked(&top, column, GridHeaderClick::Plain);
    EXPECT_EQ(firstKey(), other);
}

// The captions of the money and mark columns that the list shows past its right edge, as its
// header draws them.
QStringList moneyColumnsOutOfSight(const frmStudents& w)
{
    using namespace ListCode::MemberColumn;
    QStringList out;
    const QHeaderView* header = w.tlstMonth()->header();
    for (int column : {kOrders, kBalance, kActive, kRating}) {
        // The right edge is reckoned within the visible part of the header. A column starting at
        // 600 with a width of 60 ends at 660 and is out of sight in a header 640 wide, even though
        // most of it can be seen.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        if (header->isSectionHidden(column) || right > header->viewport()->width())
            out << header->model()->headerData(column, Qt::Horizontal).toString();
    }
    return out;
}

// What the tip over a member's given name says, as the list shows it on hovering, its lines
// (broken to fit the screen) read as one.
QString firstNameTip(frmStudents& w, const QString& member)
{
    // The three outcomes stay apart: a text for a name that is cut, an empty text where no tip
    // comes up, and "(no row)" for a member who is not listed, so a missing row cannot pass for a
    // name shown whole.
    const Grid& g = w.grid();
    for (int i = 0; i < g.topRowCount(); ++i) {
        const int row = g.topRow(i);
        if (g.text(row, QStringLiteral("k")) == member)
            return GridPoints::tipOver(*w.tlstMonth(), row, ListCode::MemberColumn::kFirstName)
                .remove(QLatin1Char('\n'));
    }
    return QStringLiteral("(no row)");
}

// A click that sorts by a column puts its sort picture beside the caption, which still shows
// whole, every column in sight, on a browser at its first size.
TEST_F(MemberBrowserTest, ASortedColumnShowsItsCaptionWhole)
{
    using namespace ListCode::MemberColumn;
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    frmStudents* w = browser();
    w->show();
    QCoreApplication::processEvents();
    GridLevel& top = w->grid().topLevel();
    auto* header = static_cast<GridHeader*>(w->tlstMonth()->header());
    // Each column is sorted in turn on the same window, so the picture also has to make room for
    // itself when it moves on from another column. The caption is read from the grid before the
    // click and compared with the text the header really draws.
    for (int column :
         {kMemberNumber, kGrade, kFirstName, kLastName, kOrders, kBalance, kActive, kRating}) {
        const QString caption = w->grid().headerView(column).text;
        emit w->tlstMonth()->headerClicked(&top, column, GridHeaderClick::Plain);
        QCoreApplication::processEvents();
        ASSERT_FALSE(w->grid().headerView(column).picture.isNull()) << caption.toStdString();
        EXPECT_EQ(header->shownText(column), caption);
    }
    EXPECT_EQ(moneyColumnsOutOfSight(*w), QStringList());
}

// A given name of 148 characters cuts itself, never the columns beside it: at the size the
// browser first took, after a refresh and in the next browser opened at the stored size.
TEST_F(MemberBrowserTest, ALongNameNeverPushesTheMoneyColumnsOutOfSight)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Bartholomew"), QStringLiteral("Baker"));
    frmStudents* w = browser();
    w->show();
    QCoreApplication::processEvents();
    // The width taken with ordinary names is the measure for the rest of the test: neither the
    // refill with the long name nor the next browser may be wider.
    const int defaultWidth = w->width();
    EXPECT_EQ(moneyColumnsOutOfSight(*w), QStringList());
    EXPECT_EQ(firstNameTip(*w, ben), QString()) << "a name shown whole has no tip";

    const QString longName = QStringLiteral(
        "Maximiliana Theodora Evangelina Konstantina Wilhelmina Friederike "
        "Alexandrina Josephina Bernadette Gwendolyn Anastasia Clementine Roswitha Ingeborga");
    // Guards the text above against an edit that would shorten it and make the test pass without a
    // name too long for its column.
    ASSERT_EQ(longName.size(), 148);
    const QString max = member(longName, QStringLiteral("Long"));
    w->repopulate();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->width(), defaultWidth);
    EXPECT_EQ(moneyColumnsOutOfSight(*w), QStringList());
    // The name is cut in its column, so a tip has to give it in full. Its absence for Ben above
    // shows that the tip depends on the cut.
    EXPECT_EQ(firstNameTip(*w, max), longName);

    // The next browser opens at the size this one leaves, kept as a resize keeps it.
    ListCode::gWinDefaults().resize_event(w);
    frmStudents* next = browser();
    next->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(next->width(), defaultWidth);
    EXPECT_EQ(moneyColumnsOutOfSight(*next), QStringList());
    EXPECT_EQ(firstNameTip(*next, max), longName);
}

TEST_F(MemberBrowserTest, ARightClickSelectsTheRowAndRunsTheChosenMemberCommand)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    WindowFactory::registerKind(PaymentKind, [] { return new PaymentWindowStandIn; });
    PaymentWindowStandIn::setups.clear();
    frmStudents* w = browser();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // The kind for member windows is registered after the browser has been made and shown, and the
    // menu must still offer the items that need it.
    WindowFactory::registerKind(StudentKind, [] { return new MemberWindowOpened; });
    // Anna is selected first and the click goes to Ben, so the test can see that a right click
    // replaces the selection and does not add to it.
    selectRows(*w, {"Anna"});
    const int ben = rowOf(*w, QStringLiteral("Ben"));
    const QPointF onBen = GridPoints::twips(*w->tlstMonth(), ben, nameColumn(*w));

    QStringList offered;
    // The signal below does not return until the menu has closed. The timer is therefore started
    // beforehand and fires within the menu's own event loop, where it reads the items, chooses one
    // and closes whatever is still open.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                // Qt keeps the shortcut behind a tab in the item's text; the part before the tab
                // is the caption. Disabled items and separators are left out of the comparison.
                if (action->isEnabled() && !action->isSeparator())
                    offered << action->text().section(QLatin1Char('\t'), 0, 0);
                if (action->text().startsWith(QStringLiteral("New &Transaction")))
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        }
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close(); // never leave the test waiting
    });
    emit w->tlstMonth()->mouseDown(Qt::RightButton, Qt::NoModifier, onBen.x(), onBen.y());
    // Had the selection not changed before the menu opened, the command chosen there would have
    // run for Anna.
    EXPECT_EQ(w->grid().selectedCount(), 1) << "the row clicked, alone";
    EXPECT_TRUE(w->grid().isRowSelected(ben));
    EXPECT_EQ(offered,
              QStringList({"&New Student...", "New Student in this &Family...", "&Edit Student...",
                           "Contract Requirements", "New &Transaction..."}));
    ASSERT_EQ(PaymentWindowStandIn::setups.size(), 1);
    EXPECT_EQ(PaymentWindowStandIn::setups.at(0).source, &w->grid());
    for (QWidget* payment : WindowFactory::loadedOfKind(PaymentKind))
        m_windows << payment;
}

// --- The photo popup -----------------------------------------------------------------------------

class MemberPhotoPopupTest : public MemberBrowserTest
{
protected:
    // The popup is a single one for the whole program and no fixture list holds it, so it is
    // closed here, before the browser it was shown for is deleted.
    void TearDown() override
    {
        frmstudentpopup::unload();
        QCoreApplication::processEvents();
        MemberBrowserTest::TearDown();
    }

    // Makes a real encoded picture, because the popup has to decode what it reads from the
    // member's record.
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // The browser shown at the screen's top left, the pointer over the named member's row.
    frmStudents* shownBrowser()
    {
        frmStudents* w = browser();
        // At the top left there is room to the right of and below the pointer, so the popup opens
        // at the pointer itself and is not flipped to its other side.
        w->move(0, 0);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

    // Moves the real pointer, since showstudent() gets no position and looks up the row under the
    // cursor by itself. The browser has to be on the screen before this.
    static void pointAt(frmStudents& w, const QString& name)
    {
        GridView& view = *w.tlstMonth();
        const QPoint at = GridPoints::viewportPoint(view, rowOf(w, name), nameColumn(w));
        QCursor::setPos(view.viewport()->mapToGlobal(at));
    }
};

TEST_F(MemberPhotoPopupTest, CtrlAloneShowsThePhotoOrNoPhoto)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    db().execNative("UPDATE Members SET Picture = ? WHERE k = ?", {png(60, 72), anna});
    frmStudents* w = shownBrowser();
    pointAt(*w, QStringLiteral("Anna"));

    // Neither no key at all nor Ctrl together with Shift or Alt may show the photo, for such
    // combinations belong to shortcuts and to selecting.
    for (Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(), Qt::ShiftModifier | Qt::ControlModifier,
          Qt::ControlModifier | Qt::AltModifier}) {
        frmstudentpopup::showstudent(&w->grid(), w, held);
        EXPECT_EQ(frmstudentpopup::loaded(), nullptr) << held.toInt();
    }
    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    frmstudentpopup* popup = frmstudentpopup::loaded();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), frmstudentpopup::designSize());
    EXPECT_FALSE(popup->dbpic()->pixmap().isNull());
    EXPECT_EQ(popup->pos(), QCursor::pos());

    // Moving on with Ctrl held, as the browser does: closed, then shown for the next row.
    frmstudentpopup::unload();
    pointAt(*w, QStringLiteral("Ben"));
    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    popup = frmstudentpopup::loaded();
    ASSERT_NE(popup, nullptr);
    // Ben has no picture, so the label takes its place and the popup shrinks to it: the label's
    // width, and its height plus 40 twips turned into pixels.
    EXPECT_TRUE(popup->dbpic()->isHidden());
    EXPECT_FALSE(popup->lblnone()->isHidden());
    EXPECT_EQ(popup->size(),
              QSize(popup->lblnone()->width(), popup->lblnone()->height() + Twips::toPixels(40)));

    // Back to a photo: the design size again.
    pointAt(*w, QStringLiteral("Anna"));
    // No unload() this time: the popup that is open is used again for the other row, and so has to
    // get back the size and the picture it gave up for Ben.
    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    ASSERT_EQ(frmstudentpopup::loaded(), popup);
    EXPECT_EQ(popup->size(), frmstudentpopup::designSize());
    EXPECT_TRUE(popup->lblnone()->isHidden());

    // Below the last row there is no row: the popup closes.
    QCursor::setPos(w->tlstMonth()->viewport()->mapToGlobal(
        QPoint(5, w->tlstMonth()->viewport()->height() - 2)));
    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
}

// The popup remembers whose photo it read last, and that memory is apart from the window itself.
// Starting a new session has to clear it, or the next user could be shown a picture read under the
// login before.
TEST_F(MemberPhotoPopupTest, TheNextLoginKeepsNoPhotoOfThisOne)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    db().execNative("UPDATE Members SET Picture = ? WHERE k = ?", {png(60, 72), anna});
    frmStudents* w = shownBrowser();
    pointAt(*w, QStringLiteral("Anna"));
    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    ASSERT_NE(frmstudentpopup::loaded(), nullptr);
    EXPECT_EQ(frmstudentpopup::lastPhotoMember(), anna);
    frmstudentpopup::unload();

    newSession(QStringLiteral("HQ.1"));
    EXPECT_TRUE(frmstudentpopup::lastPhotoMember().isEmpty());
}

TEST_F(MemberPhotoPopupTest, FlipsAtTheScreenEdgesAndClosesOnMovesAndCtrlRelease)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    frmStudents* w = shownBrowser();
    const QRect screen = w->screen()->geometry();
    pointAt(*w, QStringLiteral("Anna"));
    const QPoint row = QCursor::pos();

    // Moving the browser puts the row near the right and bottom edges.
    w->move(screen.right() - row.x() - 10, screen.bottom() - row.y() - 10);
    QCoreApplication::processEvents();
    // The window has moved away from under the pointer, so the pointer is set on the row again and
    // its new position read.
    pointAt(*w, QStringLiteral("Anna"));
    const QPoint pointer = QCursor::pos();
    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    frmstudentpopup* popup = frmstudentpopup::loaded();
    ASSERT_NE(popup, nullptr);
    // Makes sure the popup would not fit to the right of the pointer; otherwise the flipped
    // position below would be tested for nothing.
    ASSERT_TRUE(pointer.x() + popup->width() > screen.right());
    EXPECT_EQ(popup->pos(), QPoint(pointer.x() - popup->width(), pointer.y() - popup->height()));

    // The first move over the picture is its own appearance; the second closes it.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), popup->dbpic()->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(popup->dbpic(), &move);
    EXPECT_EQ(frmstudentpopup::loaded(), popup);
    // The first move takes back the justshown() mark and leaves the popup open. With the mark
    // gone, the same event sent again closes it.
    EXPECT_FALSE(popup->justshown());
    QCoreApplication::sendEvent(popup->dbpic(), &move);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);

    frmstudentpopup::showstudent(&w->grid(), w, Qt::ControlModifier);
    popup = frmstudentpopup::loaded();
    ASSERT_NE(popup, nullptr);
    QTest::keyRelease(popup, Qt::Key_Control);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
}

// The photo shown by Ctrl over a row leaves the keyboard with the list: the rest of a shortcut
// reaches the browser's menu and the photo goes.
TEST_F(MemberPhotoPopupTest, ShortcutsWorkWhileThePhotoShows)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    WindowFactory::registerKind(StudentKind, [] { return new MemberWindowOpened; });
    WindowFactory::registerKind(PaymentKind, [] { return new PaymentWindowStandIn; });
    MemberWindowOpened::copied.clear();
    PaymentWindowStandIn::setups.clear();
    frmStudents* w = shownBrowser();
    // Key presses go to the widget with the focus, and shortcuts work in the active window, so
    // both are set and waited for before any key is sent.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The new family member is made from the selected row, not from the one under the pointer, so
    // Anna has to be selected as well as pointed at.
    w->grid().setRowSelected(rowOf(*w, QStringLiteral("Anna")), true);
    w->tlstMonth()->setFocus();
    pointAt(*w, QStringLiteral("Anna"));

    const struct
    {
        Qt::Key key;
        const char* opens;
    } cases[] = {{Qt::Key_F, "a new member in Anna's family"}, {Qt::Key_T, "a transaction"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opens);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control);
        ASSERT_NE(frmstudentpopup::loaded(), nullptr);
        QCoreApplication::processEvents(); // the time between the keys
        // This is the heart of the test: if the photo took the focus or became the active window,
        // the letter that follows would go to it and the browser's menu would never see the
        // shortcut.
        ASSERT_EQ(QApplication::focusWidget(), w->tlstMonth());
        EXPECT_EQ(QApplication::activeWindow(), w);
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::ControlModifier);
        EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
        // The release goes to whichever widget has the focus now, which may be in the window just
        // opened, as it would with a real keyboard.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control, Qt::ControlModifier);
        for (QWidget* opened : WindowFactory::loadedOfKind(StudentKind))
            m_windows << opened;
        for (QWidget* opened : WindowFactory::loadedOfKind(PaymentKind))
            m_windows << opened;
        // Back to the browser once the window opened has come to the front.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->tlstMonth()->setFocus();
    }
    // Ctrl+F has to reach the member window with Anna's details to copy, and Ctrl+T has to set up
    // one payment. Each happens exactly once, so neither key was handled twice.
    EXPECT_EQ(MemberWindowOpened::copied, QStringList{anna});
    EXPECT_EQ(PaymentWindowStandIn::setups.size(), 1);

    // Ctrl let go anywhere closes the photo.
    QTest::keyPress(w->tlstMonth(), Qt::Key_Control);
    ASSERT_NE(frmstudentpopup::loaded(), nullptr);
    // The release is sent to the art combo and not to the list, so the photo has to be listening
    // for it wherever it arrives.
    QTest::keyRelease(w->cmbArt(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
}

// Drives the popup through events sent to the list instead of calling showstudent(), and so covers
// the browser's own handling: key down, pointer move, key up, leaving the list and hiding the
// window.
TEST_F(MemberPhotoPopupTest, TheBrowsersCtrlKeyAndPointerMovesDriveThePopup)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    frmStudents* w = shownBrowser();
    pointAt(*w, QStringLiteral("Anna"));
    GridView* list = w->tlstMonth();

    // The state before the press, as the platform reports it; the event adds Ctrl itself.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &ctrlDown);
    frmstudentpopup* first = frmstudentpopup::loaded();
    ASSERT_NE(first, nullptr);

    // Every move closes it; one that starts no drag shows it anew while Ctrl is held.
    const QPoint at = list->viewport()->mapFromGlobal(QCursor::pos());
    // The pointer is not really displaced; the event alone counts. With Ctrl in it the old popup
    // is closed and another made, which is why a different one is expected. Without Ctrl nothing
    // follows the closing.
    GridPoints::mouse(*list, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton,
                      Qt::ControlModifier);
    frmstudentpopup* second = frmstudentpopup::loaded();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    GridPoints::mouse(*list, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);

    QCoreApplication::sendEvent(list, &ctrlDown);
    ASSERT_NE(frmstudentpopup::loaded(), nullptr);
    // The key let go is A while Ctrl is still reported as held, so the release of any key is
    // enough to close the photo.
    QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(list, &keyUp);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);

    // Ctrl still held, the pointer goes off the list: the photo goes with it.
    QCoreApplication::sendEvent(list, &ctrlDown);
    ASSERT_NE(frmstudentpopup::loaded(), nullptr);
    const QPoint pointer = QCursor::pos();
    // The pointer is really moved off the list before the leave event is sent, so that the two
    // agree. It is put back straight away, because the last part of the test needs it over Anna's
    // row again.
    QCursor::setPos(list->mapToGlobal(QPoint(-40, -40)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list, &leave);
    QCursor::setPos(pointer);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);

    // The browser hidden with the photo up: the photo goes with it.
    QCoreApplication::sendEvent(list, &ctrlDown);
    ASSERT_NE(frmstudentpopup::loaded(), nullptr);
    w->hide();
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
    // The pointer moves above still carry Ctrl; once they are handled, Ctrl is let go as the
    // platform would report it, so the next test starts with no key held and no photo.
    QCoreApplication::processEvents();
    QTest::keyRelease(list, Qt::Key_Control);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    EXPECT_EQ(frmstudentpopup::loaded(), nullptr);
}

// A belt name its column is too narrow for, as a stored layout may keep it, shows whole in the
// cell's tip.
TEST_F(MemberBrowserTest, ABeltNameCutShortShowsWholeInItsTip)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    db().execNative("INSERT INTO belts (db, k, art, level, description, colour) VALUES "
                    "('HQ', 'HQ.orange', 'HQ.karate', 1, 'Orange Stripe', 33023)");
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.orange"), 1);
    frmStudents* w = browser();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    GridLevel& level = w->grid().headerLevel();
    const int belt = level.columnIndex(QStringLiteral("Grd"));
    // 600 twips are 40 pixels at 15 twips each, too few for "Orange Stripe". The assertion on the
    // widths below confirms this for the font in use.
    level.column(belt).setWidth(600);
    // Brings the new width to the view at once, so that the header can be measured without waiting
    // for the event loop.
    w->grid().flushView();
    GridView& view = *w->tlstMonth();
    const int row = rowOf(*w, QStringLiteral("Anna"));
    ASSERT_EQ(w->grid().cellView(row, belt).text, QStringLiteral("Orange Stripe"));
    ASSERT_LT(view.header()->sectionSize(belt),
              view.fontMetrics().horizontalAdvance(QStringLiteral("Orange Stripe")));

    const QPoint at = GridPoints::viewportPoint(view, row, belt);
    // A help event is what Qt sends when the pointer rests on a widget. Sending it directly saves
    // the wait and does not depend on where the real pointer is.
    QHelpEvent tip(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &tip);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Orange Stripe"));
    // The tip is shared by the whole program and would otherwise still be up for the next test
    // that asks whether one is visible.
    QToolTip::hideText();
}

// A first belt given after the list was filled (a new school's first grading) widens its column.
TEST_F(MemberBrowserTest, AFirstBeltGivenAfterTheFillShowsWhole)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    db().execNative("INSERT INTO belts (db, k, art, level, description, colour) VALUES "
                    "('HQ', 'HQ.orange', 'HQ.karate', 1, 'Orange Stripe Belt', 33023)");
    frmStudents* w = browser();
    w->resize(1000, 400); // room for it beside the other columns
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Anna is graded after the list has been filled and shown, when the column was still without
    // any belt name to be fitted to. The broadcast that names her has to widen it.
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.orange"), 1);
    Routines::updategradesall({anna});
    w->grid().flushView();
    const int belt = w->grid().headerLevel().columnIndex(QStringLiteral("Grd"));
    const int row = rowOf(*w, QStringLiteral("Anna"));
    ASSERT_EQ(w->grid().cellView(row, belt).text, QStringLiteral("Orange Stripe Belt"));
    GridView& view = *w->tlstMonth();
    EXPECT_GE(view.header()->sectionSize(belt),
              view.fontMetrics().horizontalAdvance(QStringLiteral("Orange Stripe Belt")));
}

// A new school's first gradings, given after the browser took its size at its default widths:
// the usual belt names show whole, each in its own row, without a wider window.
TEST_F(MemberBrowserTest, FirstBeltsGivenAtTheDefaultSizeShowWhole)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Okafor"));
    db().execNative("INSERT INTO belts (db, k, art, level, description, colour) VALUES "
                    "('HQ', 'HQ.white', 'HQ.karate', 1, 'White Belt', 16777215), "
                    "('HQ', 'HQ.yellow', 'HQ.karate', 2, 'Yellow Belt', 65535)");
    frmStudents* w = browser();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    // Taken before the grades are given. The names have to fit into the width the column has by
    // default or can gain inside the window, because the window itself must not grow.
    const QSize size = w->size();
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.white"), 1);
    grade(ben, QStringLiteral("HQ.karate"), QStringLiteral("HQ.yellow"), 2);
    Routines::updategradesall({anna, ben});
    w->grid().flushView();
    const int belt = w->grid().headerLevel().columnIndex(QStringLiteral("Grd"));
    GridView& view = *w->tlstMonth();
    // An empty tip is used as the proof that a name is shown whole, since a tip comes up for text
    // that is cut. Checking each name against its own row would also show two belts that were
    // swapped.
    for (const auto& [name, beltName] : {std::pair{"Anna", "White Belt"}, {"Ben", "Yellow Belt"}}) {
        SCOPED_TRACE(name);
        const int row = rowOf(*w, QLatin1String(name));
        ASSERT_EQ(w->grid().cellView(row, belt).text, QLatin1String(beltName));
        EXPECT_EQ(GridPoints::tipOver(view, row, belt), QString()) << "shown whole, no tip";
    }
    EXPECT_EQ(w->size(), size);
}

TEST_F(MemberBrowserTest, DoubleClickOpensTheMemberOnTheChosenArt)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    WindowFactory::registerKind(StudentKind, [] { return new MemberWindowOpened; });
    MemberWindowOpened::opened.clear();
    frmStudents* w = browser();
    // The window is hidden, so this changes the chosen art without filling the list again. The
    // member still has to open on Judo: the art is taken from the combo and not from the rows.
    w->setart(QStringLiteral("HQ.judo"));
    emit w->tlstMonth()->rowDoubleClicked(rowOf(*w, QStringLiteral("Anna")), 0);
    EXPECT_EQ(MemberWindowOpened::opened, QStringList{anna + QStringLiteral("/HQ.judo")});
    for (QWidget* opened : WindowFactory::loadedOfKind(StudentKind))
        m_windows << opened;
}

TEST_F(MemberBrowserTest, AClickOnTheStatusBarShowsTheMenuBarAsAPopup)
{
    frmStudents* w = browser();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QStringList menus;
    // As with a right click, the popup keeps the call below from returning, so the timer started
    // here reads the menu and closes it from inside.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                menus << action->text();
        }
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mouseClick(w->sbPanel(2), Qt::LeftButton);
    EXPECT_TRUE(menus.contains(QStringLiteral("&Student"))) << menus.join(',').toStdString();
}

// --- The day's reload ------------------------------------------------------------------------

namespace {

// Every row the list shows in its order, as its member, grade, name, money and rating columns
// display them.
QStringList rowsInOrder(const frmStudents& w)
{
    // Reads through the view's model, so hidden rows are left out, the order is the one on the
    // screen, and the cells give their display text. The columns are found by key and do not
    // depend on their positions.
    QCoreApplication::processEvents();
    const QAbstractItemModel* model = w.tlstMonth()->model();
    const GridLevel& level = w.grid().topLevel();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (const char* key :
             {"membernumber", "Grd", "firstname", "lastname", "orders", "balance", "rating"})
            cells << model->index(r, level.columnIndex(QLatin1String(key))).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The same, sorted.
QStringList displayedRows(const frmStudents& w)
{
    // For comparing which rows are shown where their order is not in question.
    QStringList rows = rowsInOrder(w);
    rows.sort();
    return rows;
}

} // namespace

// The day's reload of a list longer than a slice: money, ratings, belts, members gone, moved,
// new, gone inactive and active again show as a browser opened afresh shows them, in its order;
// the selection and the totals follow, and a broadcast between slices is kept. Hidden inactive
// members are passed over and read when they are shown.
TEST_F(MemberBrowserTest, TheDaysReloadInSlicesShowsWhatAFreshBrowserShows)
{
    db().execNative("INSERT INTO ratings (db, k, artk, name, points, font) VALUES "
                    "('HQ', 'HQ.gold', 'HQ.karate', 'Gold', 10, 255), "
                    "('HQ', 'HQ.lead', 'HQ.karate', 'Lead', 1, 0)");
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    const QString cy = member(QStringLiteral("Cy"), QStringLiteral("Ono"));
    const QString dev = member(QStringLiteral("Dev"), QStringLiteral("Roy"));
    const QString sam =
        member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    const QString gil = member(QStringLiteral("Gil"), QStringLiteral("Hart"));
    const QString hal =
        member(QStringLiteral("Hal"), QStringLiteral("Ives"), QStringLiteral("HQ.loc"), false);
    const QString ina =
        member(QStringLiteral("Ina"), QStringLiteral("Moss"), QStringLiteral("HQ.loc"), false);
    // With 20 members more than a slice holds, the reload cannot be done in one call. Their
    // numbers are padded to three digits, M000, M001 and so on, so that they sort as text in the
    // order they were made.
    for (int i = 0; i < frmStudents::kReloadSlice + 20; ++i)
        member(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Many"));
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.white"), 1);
    grade(cy, QStringLiteral("HQ.karate"), QStringLiteral("HQ.white"), 1);
    db().execNative("INSERT INTO [student art] (memberk, artk, ratingk) VALUES "
                    "(?, 'HQ.karate', 'HQ.gold'), (?, 'HQ.karate', 'HQ.lead')",
                    {anna, cy});
    owes(anna, "20.00");
    // An expanded member's orders, as the billing layer lists them: one row a listing.
    QStringList listings;
    OrderRows::install({[](Grid& grid, GridLevel& level, bool, const cformdefault*) {
                            if (&level != &grid.topLevel())
                                level.setColumnCount(1);
                        },
                        [](Grid&, GridLevel&, int, int, bool, Db::Recordset&, const QString&) {}});
    OrderRows::installFillNode(
        [&](Grid& grid, int row, bool, int, int, const QString&, const QString&) {
            listings << grid.text(row, QStringLiteral("firstname"));
            grid.addChildRow(row, QStringLiteral("Uniform"));
            grid.setChildState(row, Grid::NoChildrenToLoad);
        });
    frmStudents* w = browser();
    // Dev is selected and is then deleted further down, and Anna is expanded and gets a new debt.
    // The reload has to let go of the first and keep the second.
    selectRows(*w, {QStringLiteral("Dev")});
    w->expandchild(rowOf(*w, QStringLiteral("Anna")));
    ASSERT_EQ(listings, QStringList({"Anna"}));

    // What the day's jobs and the office changed meanwhile.
    owes(anna, "5.00");
    owes(ben, "12.00");
    grade(cy, QStringLiteral("HQ.karate"), QStringLiteral("HQ.yellow"), 2);
    db().execNative("UPDATE [student art] SET ratingk = 'HQ.lead' WHERE memberk = ?", {anna});
    db().execNative("UPDATE [student art] SET ratingk = NULL WHERE memberk = ?", {cy});
    db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {ben});
    db().execNative("UPDATE Members SET dojang = 'HQ.loc' WHERE k = ?", {sam});
    db().execNative("DELETE FROM Members WHERE k = ?", {dev});
    const QString eve = member(QStringLiteral("Eve"), QStringLiteral("Lane"));
    // The first name sorts Gil last and Hal first among the members ever listed.
    db().execNative("UPDATE Members SET active = 0, [Given Names] = 'Zed' WHERE k = ?", {gil});
    db().execNative("UPDATE Members SET active = 1, [Given Names] = 'Aaron' WHERE k = ?", {hal});
    owes(ina, "7.00");

    w->startReload();
    // Counts the calls that answered "not finished", the one asserted next included. The loop
    // below ends with the call that answers "finished", and after 100 rounds at the latest, so
    // that a reload that never ends fails the test and does not hang it.
    int slices = 1;
    ASSERT_FALSE(w->reloadSlice());
    // A member the office adds between two slices is broadcast, and stays.
    const QString zoe = member(QStringLiteral("Zoe"), QStringLiteral("Ward"));
    broadcast(zoe);
    while (!w->reloadSlice() && slices < 100)
        ++slices;
    EXPECT_GE(slices, 2);

    // A browser filled now from the same database is the measure. Comparing rows in order also
    // checks that Zed and Aaron moved to their new places and were not rewritten where they stood.
    frmStudents* fresh = browser();
    EXPECT_EQ(rowsInOrder(*w), rowsInOrder(*fresh));
    EXPECT_TRUE(listed(*w).contains(QStringLiteral("Zoe")));
    EXPECT_TRUE(listed(*w).contains(QStringLiteral("Eve")));
    EXPECT_FALSE(listed(*w).contains(QStringLiteral("Ben")));
    EXPECT_EQ(w->sbPanel(1)->text(), fresh->sbPanel(1)->text());
    // Anna's 20.00 and 5.00. Ben's 12.00 went to Uptown Hall with him, and the 7.00 of Ina stays
    // out as long as she is hidden.
    EXPECT_EQ(w->sbPanel(2)->text(), QStringLiteral("$25.00 owing"));
    EXPECT_EQ(w->grid().selectedCount(), 0) << "the selected member is gone";
    EXPECT_TRUE(w->grid().isExpanded(rowOf(*w, QStringLiteral("Anna"))));
    EXPECT_EQ(listings, QStringList({"Anna", "Anna"})) << "listed again once, with her slice";
    for (frmStudents* browser : {w, fresh})
        browser->button(QStringLiteral("inactive"))->trigger();
    // The reload passed over hidden inactive members, so turning the toggle on has to read them
    // first. Ina's 7.00, owed since after the first fill, shows that her row is not the old one.
    EXPECT_EQ(rowsInOrder(*w), rowsInOrder(*fresh));
    EXPECT_TRUE(rowsInOrder(*w)
                    .filter(QStringLiteral("Ina|Moss"))
                    .value(0)
                    .contains(QStringLiteral("7.00")));
    for (frmStudents* browser : {w, fresh})
        browser->button(QStringLiteral("inactive"))->trigger();

    // A refill meanwhile ends the reload: the list is as fresh as it would make it.
    selectRows(*w, {QStringLiteral("Anna")});
    w->startReload();
    w->repopulate();
    // "Finished" on the very first call means that repopulate() ended the reload started before
    // it. Going on would read every member a second time for nothing.
    EXPECT_TRUE(w->reloadSlice());
    EXPECT_EQ(displayedRows(*w), displayedRows(*fresh));
    EXPECT_EQ(w->grid().selectedCount(), 1);
}

// A grading result stored elsewhere shows in the open browser at once: the members named are read
// again, the others left as they were.
TEST_F(MemberBrowserTest, ANewBeltShowsWhenTheGradeBroadcastNamesTheMember)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    for (const QString& m : {anna, ben})
        grade(m, QStringLiteral("HQ.karate"), QStringLiteral("HQ.white"), 1);
    frmStudents* w = browser();
    // Reads the text the list displays for the belt. No belts are stored in this test, so the
    // belt's key itself stands in the cell, and a change of grade can be read from it.
    const auto belt = [&](const char* name) {
        QCoreApplication::processEvents();
        const int column = w->grid().topLevel().columnIndex(QStringLiteral("Grd"));
        return w->grid()
            .itemModel()
            ->indexOfRow(rowOf(*w, QLatin1String(name)), column)
            .data()
            .toString();
    };
    ASSERT_EQ(belt("Anna"), QStringLiteral("HQ.white"));

    for (const QString& m : {anna, ben})
        grade(m, QStringLiteral("HQ.karate"), QStringLiteral("HQ.yellow"), 2);
    // Both members have a new grade in the database but only Anna is named. Ben's old belt is
    // expected to stay, which shows that the broadcast reads the members it names and does not
    // fill the list again.
    Routines::updategradesall({anna});
    EXPECT_EQ(belt("Anna"), QStringLiteral("HQ.yellow"));
    EXPECT_EQ(belt("Ben"), QStringLiteral("HQ.white")) << "not named";
    EXPECT_EQ(listed(*w), QStringList({"Anna", "Ben"}));
}

// The rows as the list shows them, top to bottom: given name, surname and balance.
QStringList rowsShown(const frmStudents& w)
{
    using namespace ListCode::MemberColumn;
    // The view's model holds the rows in screen order once pending events have run; a row reads
    // like "Ben/Park/" followed by the balance as displayed.
    QCoreApplication::processEvents();
    const QAbstractItemModel* model = w.tlstMonth()->model();
    QStringList rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList cells;
        for (int column : {kFirstName, kLastName, kBalance})
            cells << model->index(i, column).data().toString();
        rows << cells.join(QLatin1Char('/'));
    }
    return rows;
}

// One way to sort the list and one change that has to move a member within it. The first sort key
// listed is the main one; later ones decide among equal values.
struct BroadcastPlacement
{
    const char* name;
    std::vector<std::pair<const char*, int>> sortKeys; // column key, 1 for descending
    const char* change; // an UPDATE of Members naming the changed member as ?, or "owes"
};

// A member changed by a broadcast goes where a whole refill would put it, whatever the sort:
// one key or several, ascending or descending, within a group of equal values or into
// another group.
TEST_F(MemberBrowserTest, ABroadcastMemberTakesThePlaceAFreshRefillGivesIt)
{
    // By surname and then given name, Cara Smith is sixth of seven, after the Lees, the Parks and
    // Anna; as Cara Lee she comes first. By balance she has 5.00, ahead of Ben's 20.00 and Dan's
    // 40.00; a further 90.00 makes 95.00 and puts her last, or first when descending.
    const std::vector<BroadcastPlacement> cases{
        {"given name, renamed to the end",
         {{"firstname", 0}},
         "UPDATE Members SET [Given Names] = 'Zed' WHERE k = ?"},
        {"given name descending, renamed to the top",
         {{"firstname", 1}},
         "UPDATE Members SET [Given Names] = 'Zed' WHERE k = ?"},
        {"surname groups, moved to another family",
         {{"lastname", 0}, {"firstname", 0}},
         "UPDATE Members SET Surname = 'Lee' WHERE k = ?"},
        {"surname groups descending, renamed within its family",
         {{"lastname", 1}, {"firstname", 1}},
         "UPDATE Members SET [Given Names] = 'Aaron' WHERE k = ?"},
        {"balance, now owing most", {{"balance", 0}, {"lastname", 0}}, "owes"},
        {"balance descending, now owing most", {{"balance", 1}}, "owes"},
    };
    const QString cara = member(QStringLiteral("Cara"), QStringLiteral("Smith"));
    QStringList others;
    for (const auto& [given, surname] : {std::pair{"Anna", "Smith"},
                                         {"Ben", "Park"},
                                         {"Dan", "Lee"},
                                         {"Eve", "Park"},
                                         {"Finn", "Smith"},
                                         {"Gus", "Lee"}})
        others << member(QLatin1String(given), QLatin1String(surname));
    owes(cara, "5.00");
    owes(others.at(1), "20.00"); // Ben
    owes(others.at(2), "40.00"); // Dan
    for (const BroadcastPlacement& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts Cara back to her starting name and takes away the 90.00 item an earlier case may
        // have added, so that all cases begin with the same seven rows.
        db().execNative("UPDATE Members SET [Given Names] = 'Cara', Surname = 'Smith' WHERE k = ?",
                        {cara});
        db().execNative("DELETE FROM [order items] WHERE buy = 90");
        frmStudents* w = browser();
        w->defaults()->clearsort();
        for (const auto& [key, order] : c.sortKeys)
            w->defaults()->addsort(QLatin1String(key), order);
        // The sort keys have so far been entered in the defaults alone; this hands them to the
        // grid, which then orders its rows by them.
        w->defaults()->setsorting(w->grid(), w->grid().allLevels());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const QStringList before = rowsShown(*w);
        ASSERT_EQ(before.size(), 7) << before.join(QLatin1Char(' ')).toStdString();

        if (QLatin1String(c.change) == QLatin1String("owes"))
            owes(cara, "90.00");
        else
            db().execNative(QLatin1String(c.change), {cara});
        broadcast(cara);
        const QStringList placed = rowsShown(*w);
        // The refill supplies the expected order: it reads the same data afresh, so the row placed
        // by the broadcast has to be where the refill puts it.
        w->repopulate();
        const QStringList refilled = rowsShown(*w);

        EXPECT_EQ(placed, refilled) << placed.join(QLatin1Char(' ')).toStdString();
        // The pattern has to match a whole row, hence the ".*" after the name. Cara may now be
        // called Zed or Aaron, so all three are looked for. If her position were the same as
        // before, the case would prove nothing about placing a row.
        EXPECT_NE(placed.indexOf(QRegularExpression(QStringLiteral("(Cara|Zed|Aaron)/.*"))),
                  before.indexOf(QRegularExpression(QStringLiteral("Cara/.*"))))
            << "the change moves the member";
        // Deleted within the loop so that the next case's broadcast goes to its own browser alone.
        // The QPointer kept by the fixture becomes null, and TearDown passes over it.
        delete w;
    }
}

#include "MemberBrowserTest.moc"

// A broadcast finds its members' rows in a map of the list kept between broadcasts: whatever
// made the list before (a whole refill, a search, the day's reload, a broadcast that added the
// member), the member's row is rewritten, never listed a second time, and a member who leaves
// the location leaves the list.
TEST_F(MemberBrowserTest, ABroadcastRewritesTheOneRowWhateverMadeTheListBefore)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    // Four ways to change the list after its map has been made. The first two leave Ben out of the
    // list, so the later broadcast has to add him. The last two bring him in, by different roads,
    // so it has to find the row he has.
    const struct
    {
        const char* before;
        std::function<void(frmStudents&, const QString&)> make;
    } cases[] = {
        {"a whole refill",
         [this](frmStudents& w, const QString& m) {
             broadcast(m);
             w.repopulate();
         }},
        {"a search and its end",
         [](frmStudents& w, const QString&) {
             w.txtSearch()->setText(QStringLiteral("a"));
             w.txtSearch()->clear();
         }},
        {"the day's reload, which added the member",
         [this](frmStudents& w, const QString& m) {
             db().execNative("UPDATE Members SET dojang = 'HQ.loc' WHERE k = ?", {m});
             w.startReload();
             // The limit of ten keeps a reload that never finishes from blocking the test; the two
             // members need far fewer slices.
             for (int slices = 0; !w.reloadSlice() && slices < 10; ++slices) {
             }
         }},
        {"a broadcast that added the member",
         [this](frmStudents&, const QString& m) {
             db().execNative("UPDATE Members SET dojang = 'HQ.loc' WHERE k = ?", {m});
             broadcast(m);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // Ben starts each case elsewhere, so that a broadcast can add him.
        db().execNative("UPDATE Members SET dojang = 'HQ.far', Surname = 'Park' WHERE k = ?",
                        {ben});
        frmStudents* w = browser();
        // The cases that add Ben mean something only if he is absent at the start.
        ASSERT_FALSE(listed(*w).contains(QStringLiteral("Ben")));
        broadcast(anna); // the map is made
        c.make(*w, ben);
        // A new surname in each round, Park1, Park2 and so on. The comparison with a fresh browser
        // then fails if Ben's row was found but not rewritten.
        const QString surname = QStringLiteral("Park%1").arg(++round);
        db().execNative("UPDATE Members SET dojang = 'HQ.loc', Surname = ? WHERE k = ?",
                        {surname, ben});
        broadcast(ben);
        // Anna has not changed. Her broadcast checks that the map still leads to her own row after
        // Ben's came in, and that she is not listed again.
        broadcast(anna);
        frmStudents* fresh = browser();
        EXPECT_EQ(rowsInOrder(*w), rowsInOrder(*fresh));
        // The separators around the name make this a match of the whole given-name cell. A map
        // that had missed Ben's row would lead to a second one here.
        EXPECT_EQ(rowsInOrder(*w).filter(QStringLiteral("|Ben|")).size(), 1);
        EXPECT_EQ(w->sbPanel(1)->text(), fresh->sbPanel(1)->text());

        db().execNative("UPDATE Members SET dojang = 'HQ.far' WHERE k = ?", {ben});
        // Ben's row is now looked up in order to be removed, the other use of the map. Leaving the
        // location has to take him off the list, whichever way he got there.
        broadcast(ben);
        EXPECT_EQ(rowsInOrder(*w).filter(QStringLiteral("|Ben|")).size(), 0);
        // Closed so that the browsers of this round do not take part in the broadcasts of the
        // next.
        for (frmStudents* open : {w, fresh})
            open->close();
    }
}
