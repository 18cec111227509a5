// The member browser: the search mode as typing, the search button and the combos drive it,
// the hidden rows of each filter value, the status bar, the lists of no location and of a
// member who moved, the promotion pass, and the browser as the program opens, reloads and
// restores it.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/PromotionCheck.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/RoutinesBroadcasts.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "lists/ui/SavedWindows.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "menus/ui/menusDispatch.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCell.h"
#include "platform/grid/GridStyle.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/members/ManualTimer.h"
#include "tests/support/ContractSchoolTest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <algorithm>

namespace {

// What the browser asks of gradings, recorded; it records each answer as gradings does, and
// fails at the member named in failAt.
class RecordingPromotionCheck : public PromotionCheck
{
public:
    struct Call
    {
        QString member, art, belt;
        QDateTime gradeDate;
        int age = 0;
        bool writeAlways = false;
        bool inTransaction = false;
    };

    void reload() override { ++reloads; }
    bool checkperson(const QString& memberKey, const QString& artKey, const QString& beltKey,
                     const QDateTime& gradeDate, int age, bool writeAlways) override
    {
        calls.push_back(
            {memberKey, artKey, beltKey, gradeDate, age, writeAlways, Db::inTransaction()});
        if (memberKey == failAt)
            throw talvora::Error(QStringLiteral("no belt table"));
        const bool due = dueMembers.contains(memberKey);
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
    QStringList dueMembers;
    QString failAt;
};

} // namespace

class MemberBrowserTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        Members::renewStudentUpdater(std::make_unique<ManualTimer>());
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        // The first-run wizard's placeholder is nobody the lists should count.
        db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
        db().execNative("INSERT INTO dojangs (db, k, Dojang) VALUES ('HQ', 'HQ.loc', 'Main Dojo'), "
                        "('HQ', 'HQ.far', 'Uptown Hall')");
        db().execNative("INSERT INTO [Instructor Display] (instructor, dojang) VALUES "
                        "('HQ.1', 'HQ.loc'), ('HQ.1', 'HQ.far')");
        db().execNative("INSERT INTO art (db, k, name, display) VALUES "
                        "('HQ', 'HQ.karate', 'Karate', 1), ('HQ', 'HQ.judo', 'Judo', 1)");
        DataLinks::reloadlists();
    }

    void TearDown() override
    {
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        QCoreApplication::processEvents();
        PromotionCheck::install(nullptr);
        WindowFactory::reset();
        StartupHooks::reset();
        Members::renewStudentUpdater(std::make_unique<ManualTimer>());
        ContractSchoolTest::TearDown();
    }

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
        for (int i = 0; i < g.topRowCount(); ++i) {
            const int row = g.topRow(i);
            if (g.isRowShown(row))
                names << g.text(row, QStringLiteral("firstname"));
        }
        names.sort();
        return names;
    }

    static QStringList listed(const frmStudents& w)
    {
        QStringList names;
        for (int i = 0; i < w.grid().topRowCount(); ++i)
            names << w.grid().text(w.grid().topRow(i), QStringLiteral("firstname"));
        names.sort();
        return names;
    }

    void owes(const QString& member, const char* amount)
    {
        db().execNative("INSERT INTO [order] (db, [membership number], [order date]) "
                        "VALUES ('HQ', ?, 45600)",
                        {member});
        const QString order =
            db().scalarNative("SELECT k FROM [order] ORDER BY id DESC LIMIT 1").toString();
        db().execNative("INSERT INTO [order items] (db, [order], buy) VALUES ('HQ', ?, ?)",
                        {order, QVariant::fromValue(money(amount))});
    }

    void broadcast(const QString& member)
    {
        Members::studentUpdater().add(member, false, true, {});
    }

    QList<QPointer<QWidget>> m_windows;
};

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
    const QStringList mainDojo{"Anna", "Ben"};
    const QStringList everybody{"Anna", "Ben", "Sam"};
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
        case Type:
            w->txtSearch()->setText(text);
            break;
        case Find:
            find->trigger();
            break;
        case Location:
            w->setdojang(text);
            break;
        case AddMember:
            member(text, QStringLiteral("Smith"));
            break;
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

TEST_F(MemberBrowserTest, ArtChangeOnAShownBrowserEndsTheSearchAsALocationDoes)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + (c.showInactive ? " with inactive" : ""));
        w->txtSearch()->setText(QString::fromLatin1(c.search));
        if (inactive->isChecked() != c.showInactive)
            inactive->trigger();
        EXPECT_EQ(shown(*w), c.shown);
    }
}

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

TEST_F(MemberBrowserTest, RecommendChecksEveryListedMemberInOneTransaction)
{
    const QString anna = member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    const QString ben = member(QStringLiteral("Ben"), QStringLiteral("Park"));
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    db().execNative("UPDATE Members SET DOB = ? WHERE k = ?", {QDate(2000, 12, 31), anna});
    grade(anna, QStringLiteral("HQ.karate"), QStringLiteral("HQ.blue"), 3);

    {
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

TEST_F(MemberBrowserTest, ProgramOpensReloadsAndCountsBrowsers)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    Members::registerWindows();
    ASSERT_TRUE(StartupHooks::hooks().openFirstMemberList);
    auto* first = qobject_cast<frmStudents*>(StartupHooks::hooks().openFirstMemberList());
    ASSERT_NE(first, nullptr);
    m_windows << first;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Main Dojo-Students"));
    EXPECT_EQ(first->sbPanel(1)->text(), QStringLiteral("1 Active Student"));
    EXPECT_EQ(Routines::countmainwindows(), 1);

    PopupMenu menubar;
    menus::doWindowMenu(menubar, QStringLiteral("browse"), first, QStringLiteral("HQ.judo"),
                        QStringLiteral("HQ.far"));
    const QList<QWidget*> browsers = WindowFactory::loadedOfKind(QStringLiteral("frmStudents"));
    ASSERT_EQ(browsers.size(), 2);
    auto* second = qobject_cast<frmStudents*>(browsers.last());
    m_windows << second;
    EXPECT_EQ(second->selecteddojang(), QStringLiteral("HQ.far"));
    EXPECT_EQ(second->selectedart(), QStringLiteral("HQ.judo"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Uptown Hall-Students"));
    EXPECT_EQ(Routines::countmainwindows(), 2);

    member(QStringLiteral("Ben"), QStringLiteral("Park"));
    Routines::reloadwindow(first);
    EXPECT_EQ(listed(*first), QStringList({"Anna", "Ben"}));
}

TEST_F(MemberBrowserTest, SavedBrowsersOpenAgainWithArtLocationAndToggle)
{
    member(QStringLiteral("Anna"), QStringLiteral("Smith"));
    member(QStringLiteral("Dev"), QStringLiteral("Park"), QStringLiteral("HQ.loc"), false);
    member(QStringLiteral("Sam"), QStringLiteral("Smithers"), QStringLiteral("HQ.far"));
    Members::registerWindows();
    const auto open = [&](const QString& art, const QString& location, bool inactive) {
        auto* w = qobject_cast<frmStudents*>(WindowFactory::create(QStringLiteral("frmStudents")));
        m_windows << w;
        w->setart(art);
        w->setdojang(location);
        if (inactive)
            w->button(QStringLiteral("inactive"))->trigger();
        w->show();
    };
    open(QStringLiteral("HQ.judo"), QStringLiteral("HQ.loc"), true);
    open(QStringLiteral("HQ.karate"), QStringLiteral("HQ.far"), false);
    ASSERT_TRUE(Routines::savelayout(true));
    QCoreApplication::processEvents();
    ASSERT_EQ(WindowFactory::loadedOfKind(QStringLiteral("frmStudents")).size(), 0);

    QWidget* shownLast = nullptr;
    EXPECT_EQ(Routines::restorewindows(nullptr, &shownLast), 2);
    const QList<QWidget*> restored = WindowFactory::loadedOfKind(QStringLiteral("frmStudents"));
    ASSERT_EQ(restored.size(), 2);
    for (QWidget* w : restored)
        m_windows << w;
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
