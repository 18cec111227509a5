// The member browser as the start restores it from the saved window list: shown at once with its
// first slice of rows, then filled a slice at a time while the event loop runs, ending as a
// browser filled whole; and what may happen between two slices.
#include "core/DBCalls.h"
#include "core/DataLinks.h"
#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "lists/cformdefault.h"
#include "lists/ui/SavedWindows.h"
#include "lists/ui/SliceRunner.h"
#include "members/ui/MembersWindows.h"
#include "members/ui/StudentUpdater.h"
#include "members/ui/frmStudents.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/lists/SliceTurns.h"
#include "tests/members/TableRows.h"
#include "tests/support/ContractSchoolTest.h"
#include "tests/support/StartTurns.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Members a slice reads here: the school below takes several.
constexpr int kTestSlice = 3;

struct SavedSort
{
    const char* column;
    int order; // 0 ascending, 1 descending
};

constexpr int kWidthsLine = 3;

// What the browser shows: its caption, status panels, the column widths and every row the view
// shows, in its order, as its cells display them.
QStringList viewOf(const frmStudents& w)
{
    QCoreApplication::processEvents();
    QStringList view{w.windowTitle(), w.sbPanel(1)->text(), w.sbPanel(2)->text()};
    const GridLevel& level = w.grid().topLevel();
    QStringList widths;
    for (int c = 0; c < level.columnCount(); ++c)
        widths << QString::number(level.column(c).width());
    view << widths.join(QLatin1Char(' '));
    const QAbstractItemModel* model = w.tlstMonth()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        view << cells.join(QLatin1Char('|'));
    }
    return view;
}

int rowsShown(const frmStudents& w)
{
    QCoreApplication::processEvents();
    return w.tlstMonth()->model()->rowCount();
}

} // namespace

class MemberBrowserRestoreTest : public ContractSchoolTest
{
protected:
    void SetUp() override
    {
        ContractSchoolTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        db().execNative("DELETE FROM Members WHERE k = 'NEWINSTALL'");
        locationsAndArt();
        DataLinks::reloadlists();
        WindowFactory::registerKind(MemberListKind, [] {
            auto* w = new frmStudents;
            w->setSliceSize(kTestSlice);
            return w;
        });
        // Names that sort one way by first name, another by last name, another by key.
        const char* const names[][2] = {
            {"Nora", "Abbot"},
            {"Ivo", "Zeller"},
            {"Cleo", "Moss"},
            {"Bram", "Quint"},
            {"Ada", "Fink"},
            {"Olaf", "Berg"},
            {"Hana", "Yates"},
            {"Emil", "Dorn"},
            {"Uma", "Cole"},
            {"Kai", "Lund"},
            {"Rita", "Voss"},
            {"Finn", "Hale"},
            {"Maximiliane", "Vandenberghe-Oosterhuis"},
        };
        int i = 0;
        for (const auto& name : names) {
            m_members << member(QLatin1String(name[0]), QLatin1String(name[1]));
            if (i % 3 == 0)
                owes(m_members.last(), 10 + i);
            ++i;
        }
        // The inactive members come last in key order: the first slices read none of them.
        m_byKey = m_members;
        m_byKey.sort();
        for (const QString& k : m_byKey.mid(m_byKey.size() - 3))
            db().execNative("UPDATE Members SET active = 0 WHERE k = ?", {k});
        member(QStringLiteral("Sam"), QStringLiteral("Far"), QStringLiteral("HQ.far"));
    }

    void TearDown() override
    {
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        QCoreApplication::processEvents();
        WindowFactory::reset();
        StartupHooks::reset();
        ContractSchoolTest::TearDown();
    }

    void owes(const QString& member, int amount)
    {
        db().execNative("INSERT INTO [order] (db, [membership number], [order date]) "
                        "VALUES ('HQ', ?, 45600)",
                        {member});
        const QString order =
            db().scalarNative("SELECT k FROM [order] ORDER BY id DESC LIMIT 1").toString();
        db().execNative("INSERT INTO [order items] (db, [order], buy) VALUES ('HQ', ?, ?)",
                        {order, QVariant::fromValue(money(QByteArray::number(amount) + ".00"))});
    }

    // A browser saved with this sort and toggle, the windows closed.
    void save(SavedSort sort, bool inactiveShown)
    {
        auto* w = qobject_cast<frmStudents*>(WindowFactory::create(MemberListKind));
        w->setart(QStringLiteral("HQ.karate"));
        w->setdojang(QStringLiteral("HQ.loc"));
        w->setShowsInactive(inactiveShown);
        w->ShowHide();
        w->defaults()->clearsort();
        w->defaults()->addsort(QLatin1String(sort.column), sort.order);
        w->show();
        w->resize(1400, 500); // room for the columns to grow into
        ASSERT_TRUE(Routines::savelayout(true));
        QCoreApplication::processEvents();
    }

    frmStudents* restore()
    {
        QWidget* shownLast = nullptr;
        EXPECT_EQ(Routines::restorewindows(nullptr, &shownLast), 1);
        auto* w = qobject_cast<frmStudents*>(shownLast);
        m_windows << w;
        return w;
    }

    // The saved browser filled whole: a new window of the saved row's place and layout, shown,
    // then given its art, location (or this one) and toggle.
    frmStudents* filledWhole(const QString& location = {})
    {
        const auto row = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from windows where k=?"), {Routines::gUser()});
        auto* w = new frmStudents;
        m_windows << w;
        Routines::applylayout(w, *w, *row);
        w->show();
        const QString key = row->textOr(QStringLiteral("key"), QString());
        const QStringList parts = key.split(QLatin1Char('|'));
        w->setart(parts.value(0));
        w->setdojang(location.isEmpty() ? parts.value(1).chopped(1) : location);
        w->setShowsInactive(key.endsWith(QLatin1Char('T')));
        w->ShowHide();
        return w;
    }

    static void runSlices(const frmStudents* w) { SliceTurns::untilFilled(w); }

    QStringList m_members;
    QStringList m_byKey;
    QList<QPointer<QWidget>> m_windows;
};

// The restore returns with the first slice shown, not the whole list; the slices then end with
// what a whole fill shows: rows, order as saved, counts, money owing and fitted columns.
TEST_F(MemberBrowserRestoreTest, TheRestoredBrowserShowsItsFirstRowsThenWhatAWholeFillShows)
{
    struct Case
    {
        SavedSort sort;
        bool inactiveShown;
    };
    const Case cases[] = {
        {{"lastname", 0}, false},
        {{"firstname", 1}, true},
        {{"balance", 1}, false},
        {{"membernumber", 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sort.column) + (c.inactiveShown ? " inactive shown" : ""));
        save(c.sort, c.inactiveShown);
        frmStudents* w = restore();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(ListCode::slicesRunning(w));
        bool filled = false;
        ListCode::afterSlices([&filled] { filled = true; });
        EXPECT_FALSE(filled) << "told only once the last slice is in";
        const int first = rowsShown(*w);
        EXPECT_GT(first, 0) << "the first rows at once";
        EXPECT_LT(first, c.inactiveShown ? 13 : 10) << "not yet all";

        runSlices(w);
        EXPECT_TRUE(filled);
        const QStringList whole = viewOf(*filledWhole());
        EXPECT_EQ(viewOf(*w), whole);
        EXPECT_EQ(whole.size(), 4 + (c.inactiveShown ? 13 : 10)) << "every member listed";
        for (const QPointer<QWidget>& open : std::as_const(m_windows))
            delete open.data();
        m_windows.clear();
    }
}

// Whatever the desk does between two slices, the list ends as a whole fill shows it: a member
// saved elsewhere, the location or the toggle changed, the day's reload starting over.
TEST_F(MemberBrowserRestoreTest, WhatHappensBetweenSlicesEndsInTheWholeList)
{
    enum Meanwhile
    {
        Broadcast,  // a new member and one not yet read renamed, both broadcast
        Location,   // the other location chosen
        Toggle,     // inactive members shown
        DaysReload, // the day's reload starts over while inactive members are hidden
    };
    struct Case
    {
        const char* what;
        Meanwhile meanwhile;
    };
    const Case cases[] = {
        {"broadcast", Broadcast},
        {"location", Location},
        {"toggle", Toggle},
        {"day's reload", DaysReload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save({"lastname", 0}, false);
        frmStudents* w = restore();
        ASSERT_TRUE(w);
        ASSERT_TRUE(ListCode::slicesRunning(w));
        switch (c.meanwhile) {
        case Broadcast: {
            const QString late = m_byKey.at(m_byKey.size() - 4); // active, not read yet
            db().execNative("UPDATE Members SET Surname = 'Aardvark' WHERE k = ?", {late});
            const QString added = member(QStringLiteral("Zia"), QStringLiteral("Ames"));
            for (const QString& k : {late, added})
                Members::studentUpdater().add(k, false, true, {});
            break;
        }
        case Location:
            w->setdojang(QStringLiteral("HQ.far"));
            break;
        case Toggle:
            w->button(QStringLiteral("inactive"))->trigger();
            break;
        case DaysReload:
            w->startReload();
            ASSERT_FALSE(w->reloadSlice());
            break;
        }
        runSlices(w);
        frmStudents* whole =
            filledWhole(c.meanwhile == Location ? QStringLiteral("HQ.far") : QString());
        if (c.meanwhile == Toggle)
            whole->button(QStringLiteral("inactive"))->trigger();
        QStringList shown = viewOf(*w);
        QStringList wholeShown = viewOf(*whole);
        if (c.meanwhile == Location) {
            // Its columns are as a refill of a shown list fits them, measured on what it showed.
            shown.removeAt(kWidthsLine);
            wholeShown.removeAt(kWidthsLine);
        }
        EXPECT_EQ(shown, wholeShown);
        EXPECT_EQ(shown.removeDuplicates(), 0) << "nobody listed twice";
        if (c.meanwhile == DaysReload) {
            for (frmStudents* browser : {w, whole})
                browser->button(QStringLiteral("inactive"))->trigger();
            EXPECT_EQ(viewOf(*w), viewOf(*whole)) << "the inactive members read too";
        }
        for (const QPointer<QWidget>& open : std::as_const(m_windows))
            delete open.data();
        m_windows.clear();
    }
}

// A browser closed between slices reads no more; the program closed between slices saves the
// window's own layout, as it was restored.
TEST_F(MemberBrowserRestoreTest, NoSliceRunsOnAClosedBrowserAndItsLayoutIsSavedAsItWas)
{
    save({"firstname", 1}, true);
    const QStringList saved =
        TableRows::read(db(), "SELECT [key], sortcols, sortorders, widths FROM windows");
    frmStudents* w = restore();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Routines::savelayout(false));
    EXPECT_EQ(TableRows::read(db(), "SELECT [key], sortcols, sortorders, widths FROM windows"),
              saved);

    // Closed: as between its closing and its deletion.
    const int rows = w->grid().topRowCount();
    Routines::markUnloaded(w);
    SliceTurns::turns(5);
    EXPECT_EQ(w->grid().topRowCount(), rows);
    EXPECT_FALSE(ListCode::slicesRunning(w));
    delete w;

    // A second restore opens it again, its slices from the start.
    frmStudents* again = restore();
    ASSERT_TRUE(again);
    runSlices(again);
    EXPECT_EQ(viewOf(*again), viewOf(*filledWhole()));
}

// Every other road to a list longer than a slice fills it the same way once the browser is shown:
// the default start, a location chosen, a search typed (the list before emptied, the first rows
// a turn later), the same list refilled (in place: the rows stay listed meanwhile). The slices
// end with what a whole fill shows.
TEST_F(MemberBrowserRestoreTest, EveryRoadToALongListShowsItsFirstRowsThenWhatAWholeFillShows)
{
    enum Road
    {
        DefaultStart,
        LocationChosen,
        SearchTyped,
        Refill,
    };
    struct Case
    {
        const char* what;
        Road road;
        SavedSort sort;
        bool inactiveShown;
    };
    const Case cases[] = {
        {"default start", DefaultStart, {}, false},
        {"location, by last name", LocationChosen, {"lastname", 0}, false},
        {"location, by balance, inactive shown", LocationChosen, {"balance", 1}, true},
        {"search, by first name", SearchTyped, {"firstname", 1}, false},
        {"refill, by member number, inactive shown", Refill, {"membernumber", 0}, true},
        {"refill, by last name", Refill, {"lastname", 1}, false},
    };
    // The default start's browser is made by the window factory, as the program makes it.
    Members::registerWindows();
    WindowFactory::registerKind(MemberListKind, [] {
        auto* w = new frmStudents;
        w->setSliceSize(kTestSlice);
        return w;
    });
    const auto sortAndToggle = [](frmStudents& w, const Case& c) {
        if (c.sort.column) {
            w.defaults()->clearsort();
            w.defaults()->addsort(QLatin1String(c.sort.column), c.sort.order);
            w.defaults()->setsorting(w.grid(), w.grid().headerLevel());
        }
        w.setShowsInactive(c.inactiveShown);
    };
    const auto search = [](frmStudents& w) {
        w.button(QStringLiteral("find"))->trigger();
        w.txtSearch()->setText(QStringLiteral("a"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmStudents* w = nullptr;
        QStringList before;
        if (c.road == DefaultStart) {
            w = qobject_cast<frmStudents*>(StartTurns::firstMemberList());
            ASSERT_TRUE(w);
            m_windows << w;
            ASSERT_EQ(w->selecteddojang(), QStringLiteral("HQ.loc")) << "the longer list";
        } else {
            w = qobject_cast<frmStudents*>(WindowFactory::create(MemberListKind));
            m_windows << w;
            w->resize(900, 500);
            w->show();
            w->setart(QStringLiteral("HQ.karate"));
            sortAndToggle(*w, c);
            w->setdojang(QLatin1String(c.road == Refill ? "HQ.loc" : "HQ.far"));
            runSlices(w);
            // Changed behind the list's back: a refill reads it.
            db().execNative("UPDATE Members SET Surname = ? WHERE k = ?",
                            {QStringLiteral("Aardvark ") + QLatin1String(c.what), m_byKey.at(4)});
            before = viewOf(*w);
            before.removeAt(kWidthsLine);
            switch (c.road) {
            case LocationChosen:
                w->setdojang(QStringLiteral("HQ.loc"));
                break;
            case SearchTyped:
                search(*w);
                break;
            default:
                w->repopulate();
            }
        }
        EXPECT_TRUE(ListCode::slicesRunning(w));
        if (c.road == LocationChosen || c.road == SearchTyped) {
            // Letting go of the rows shown before is a turn of its own: no rows read with it.
            EXPECT_EQ(w->grid().topRowCount(), 0) << "the list before emptied, nothing read yet";
            SliceTurns::turns(1);
        }
        if (c.road == Refill) {
            EXPECT_EQ(rowsShown(*w), before.size() - 3) << "the rows stay listed meanwhile";
        } else {
            const int first = rowsShown(*w);
            EXPECT_GT(first, 0) << "the first rows at once";
            EXPECT_LT(first, 10) << "not yet all";
        }

        runSlices(w);
        auto* whole = new frmStudents;
        m_windows << whole;
        whole->resize(w->size());
        whole->show();
        whole->setart(w->selectedart());
        if (c.road != DefaultStart)
            sortAndToggle(*whole, c);
        whole->setdojang(QStringLiteral("HQ.loc"));
        if (c.road == SearchTyped)
            search(*whole);
        QStringList shown = viewOf(*w);
        QStringList wholeShown = viewOf(*whole);
        // Its columns are fitted on its first rows, then as a refill of a shown list fits them.
        shown.removeAt(kWidthsLine);
        wholeShown.removeAt(kWidthsLine);
        EXPECT_EQ(shown, wholeShown);
        EXPECT_GE(wholeShown.size(), 3 + 3 * kTestSlice) << "a list of several slices";
        if (c.road == Refill) {
            EXPECT_NE(shown, before) << "read again";
        }
        for (const QPointer<QWidget>& open : std::as_const(m_windows))
            delete open.data();
        m_windows.clear();
    }
}

// The restore's slices wait while slices are held (the start's own steps), and the restore
// itself lets them go a turn of the event loop after it returns.
TEST_F(MemberBrowserRestoreTest, HeldSlicesWaitAndTheRestoreLetsThemGo)
{
    save({"lastname", 0}, true);
    frmStudents* w = restore();
    ASSERT_TRUE(w);
    const int first = w->grid().topRowCount();
    SliceTurns::turns(3);
    const int afterTurns = w->grid().topRowCount();
    EXPECT_GT(afterTurns, first) << "the slices go on once the restore is over";

    ListCode::holdSlices(true);
    SliceTurns::turns(5);
    EXPECT_EQ(w->grid().topRowCount(), afterTurns) << "no slice while held";
    EXPECT_TRUE(ListCode::slicesRunning(w));
    ListCode::holdSlices(false);
    runSlices(w);
    EXPECT_EQ(viewOf(*w), viewOf(*filledWhole()));
}
