// The month window as the start restores it from the saved window list: shown at once with its
// columns and first rows, then filled a slice at a time while the event loop runs, ending as a
// month filled whole; and what may happen between two slices.
#include "core/DBCalls.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ComboItems.h"
#include "core/ui/WindowKinds.h"
#include "lists/cformdefault.h"
#include "lists/ui/SavedWindows.h"
#include "lists/ui/SliceRunner.h"
#include "members/ui/StudentUpdater.h"
#include "menus/ui/menusDispatch.h"
#include "platform/base/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/ui/GridView.h"
#include "platform/popupmenu/PopupMenu.h"
#include "tests/lists/SliceTurns.h"
#include "tests/schedule/MonthSchool.h"
#include "tests/support/ShownRows.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <cstdlib>

namespace {

// What the month shows: caption, status panels, column widths and every row in its order.
QStringList monthView(const frmMonth& w)
{
    QStringList view = shownRows(*w.tlstMonth()->model());
    QStringList widths;
    const GridLevel& level = w.grid().allLevels();
    for (int c = 0; c < level.columnCount(); ++c)
        widths << QString::number(level.column(c).width());
    view.prepend(widths.join(QLatin1Char(' ')));
    view.prepend(w.panel(3)->text());
    view.prepend(w.panel(1)->text());
    view.prepend(w.windowTitle());
    return view;
}

// The view without its column widths, which a sliced fill fits to the rows it has then.
QStringList withoutWidths(QStringList view)
{
    constexpr int kWidthsLine = 3;
    view.removeAt(kWidthsLine);
    return view;
}

} // namespace

class MonthRestoreTest : public MonthSchool
{
protected:
    void SetUp() override
    {
        MonthSchool::SetUp();
        WindowFactory::registerKind(MonthKind, [] {
            auto* w = new frmMonth;
            w->setSliceSize(2);
            return w;
        });
        classOf(QStringLiteral("HQ.kids"), QStringLiteral("Kids"));
        classOf(QStringLiteral("HQ.adults"), QStringLiteral("Adults"));
        monday = weekly(QStringLiteral("HQ.kids"), 1, 18 * 60);
        weekly(QStringLiteral("HQ.adults"), 3, 19 * 60);
        const QDate first(Clock::today().year(), Clock::today().month(), 1);
        firstMonday = first.addDays((8 - first.dayOfWeek()) % 7);
        const char* const names[][2] = {{"Nora", "Abbot"}, {"Ivo", "Zeller"}, {"Cleo", "Moss"},
                                        {"Bram", "Quint"}, {"Ada", "Fink"},   {"Olaf", "Berg"},
                                        {"Hana", "Yates"}};
        int i = 0;
        for (const auto& name : names) {
            pupils << pupil(QLatin1String(name[0]), QLatin1String(name[1]));
            if (i % 2 == 0)
                attend(pupils.last(), monday, firstMonday.addDays(7 * (i % 3)));
            if (i % 3 == 0)
                payment(pupils.last(), QString::number(10 + i), firstMonday);
            ++i;
        }
        payment(QVariant(), QStringLiteral("4"), firstMonday);
    }

    void save(const char* sortColumn, int order)
    {
        auto* w = qobject_cast<frmMonth*>(WindowFactory::create(MonthKind));
        w->setart(kKarate);
        w->setdojang(kMain);
        w->setclass(QStringLiteral("HQ.kids"));
        w->defaults()->clearsort();
        w->defaults()->addsort(QLatin1String(sortColumn), order);
        w->show();
        w->resize(1200, 500);
        ASSERT_TRUE(Routines::savelayout(true));
        QCoreApplication::processEvents();
    }

    frmMonth* restore()
    {
        QWidget* shownLast = nullptr;
        EXPECT_EQ(Routines::restorewindows(nullptr, &shownLast), 1);
        auto* w = qobject_cast<frmMonth*>(shownLast);
        m_windows << w;
        return w;
    }

    // The saved month filled whole: a new window of the saved row's place and layout, shown,
    // then given its art, location and class.
    frmMonth* filledWhole(const QString& classKey = QStringLiteral("HQ.kids"))
    {
        const auto row = DBCalls::gConn().openRecordset(
            QStringLiteral("select * from windows where k=?"), {Routines::gUser()});
        auto* w = new frmMonth;
        m_windows << w;
        Routines::applylayout(w, *w, *row);
        w->show();
        w->showSaved(kKarate, kMain, Clock::today(), classKey);
        return w;
    }

    // What a month filled whole for the class shows in a window of the size of `beside`, without
    // the column widths.
    QStringList wholeViewBeside(const frmMonth& beside, const QString& classKey)
    {
        auto* whole = new frmMonth;
        m_windows << whole;
        whole->resize(beside.size());
        whole->show();
        whole->setart(kKarate);
        whole->setdojang(kMain);
        whole->setclass(classKey);
        return withoutWidths(monthView(*whole));
    }

    void closeAll()
    {
        for (const QPointer<QWidget>& open : std::as_const(m_windows))
            delete open.data();
        m_windows.clear();
    }

    QString monday;
    QDate firstMonday;
    QStringList pupils;
};

// The restore returns with the month's columns and its first rows, not all; the slices then end
// with what a whole fill shows: rows, ticks, money, order as saved, counts and fitted columns.
TEST_F(MonthRestoreTest, TheRestoredMonthShowsItsFirstRowsThenWhatAWholeFillShows)
{
    struct Case
    {
        const char* column;
        int order;
    };
    for (const Case& c : {Case{"lastname", 0}, Case{"firstname", 1}}) {
        SCOPED_TRACE(c.column);
        save(c.column, c.order);
        frmMonth* w = restore();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(ListCode::slicesRunning(w));
        const int first = int(shownRows(*w->tlstMonth()->model()).size());
        EXPECT_GT(first, 0) << "the first rows at once";
        EXPECT_LT(first, pupils.size()) << "not yet all";

        SliceTurns::untilFilled(w);
        const QStringList whole = monthView(*filledWhole());
        EXPECT_EQ(monthView(*w), whole);
        EXPECT_EQ(whole.size(), 4 + pupils.size() + 1) << "every pupil and the money of nobody";
        closeAll();
    }
}

// Whatever happens between two slices, the month ends as a whole fill shows it.
TEST_F(MonthRestoreTest, WhatHappensBetweenSlicesEndsInTheWholeMonth)
{
    enum Meanwhile
    {
        Broadcast,  // a new pupil attends, and one not yet read pays; both broadcast
        Class,      // another class chosen
        DaysReload, // the day's reload starts over
    };
    struct Case
    {
        const char* what;
        Meanwhile meanwhile;
    };
    const Case cases[] = {
        {"broadcast", Broadcast},
        {"class", Class},
        {"day's reload", DaysReload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save("lastname", 0);
        frmMonth* w = restore();
        ASSERT_TRUE(w);
        ASSERT_TRUE(ListCode::slicesRunning(w));
        QString classKey = QStringLiteral("HQ.kids");
        switch (c.meanwhile) {
        case Broadcast: {
            const QString added = pupil(QStringLiteral("Zia"), QStringLiteral("Ames"));
            attend(added, monday, firstMonday);
            payment(pupils.last(), QStringLiteral("7"), firstMonday);
            for (const QString& k : {added, pupils.last()})
                Members::studentUpdater().add(k, false, true, {});
            break;
        }
        case Class:
            classKey = QStringLiteral("HQ.adults");
            w->setclass(classKey);
            break;
        case DaysReload:
            w->startReload();
            ASSERT_FALSE(w->reloadSlice());
            break;
        }
        SliceTurns::untilFilled(w);
        QStringList shown = monthView(*w);
        EXPECT_EQ(shown, monthView(*filledWhole(classKey)));
        EXPECT_EQ(shown.removeDuplicates(), 0) << "nobody listed twice";
        closeAll();
    }
}

// A month closed between slices reads no more; a second restore fills it from the start.
TEST_F(MonthRestoreTest, NoSliceRunsOnAClosedMonth)
{
    save("lastname", 0);
    frmMonth* w = restore();
    ASSERT_TRUE(w);
    // Closed: as between its closing and its deletion.
    const int rows = w->grid().topRowCount();
    Routines::markUnloaded(w);
    SliceTurns::turns(5);
    EXPECT_EQ(w->grid().topRowCount(), rows);
    EXPECT_FALSE(ListCode::slicesRunning(w));
    delete w;

    frmMonth* again = restore();
    ASSERT_TRUE(again);
    SliceTurns::untilFilled(again);
    EXPECT_EQ(monthView(*again), monthView(*filledWhole()));
}

// The other roads to a month longer than a slice, once the window is shown: a class chosen, or a
// location chosen in the location box, shows its first rows at once, the same month read again
// keeps its rows meanwhile; the slices end with what a whole fill shows.
TEST_F(MonthRestoreTest, EveryRoadToALongMonthShowsItsRowsThenWhatAWholeFillShows)
{
    enum Road
    {
        ClassChosen,
        ReadAgain,
        LocationChosen,
    };
    struct Case
    {
        const char* what;
        Road road;
        QString location; // where the window is before
        QString classKey;
        QString endClass; // the class the road ends on
    };
    // Another location with a class and a pupil of its own, whose rows the choice replaces.
    classOf(QStringLiteral("HQ.farkids"), QStringLiteral("Far Kids"), kFar);
    weekly(QStringLiteral("HQ.farkids"), 2, 17 * 60);
    pupil(QStringLiteral("Uma"), QStringLiteral("Vance"), kFar);
    const Case cases[] = {
        {"class chosen", ClassChosen, kMain, QStringLiteral("HQ.adults"),
         QStringLiteral("HQ.kids")},
        {"read again", ReadAgain, kMain, QStringLiteral("HQ.kids"), QStringLiteral("HQ.kids")},
        // The location's first class, by name.
        {"location chosen", LocationChosen, kFar, QStringLiteral("HQ.farkids"),
         QStringLiteral("HQ.adults")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = qobject_cast<frmMonth*>(WindowFactory::create(MonthKind));
        m_windows << w;
        w->resize(1200, 500);
        w->show();
        w->setart(kKarate);
        w->setdojang(c.location);
        w->setclass(c.classKey);
        SliceTurns::untilFilled(w);
        // Changed behind the window's back: the next read shows it.
        const QString late = pupil(QStringLiteral("Zia"), QStringLiteral("Ames"));
        attend(late, monday, firstMonday);
        payment(pupils.first(), QStringLiteral("3"), firstMonday);
        const int before = int(shownRows(*w->tlstMonth()->model()).size());
        switch (c.road) {
        case ClassChosen:
            w->setclass(QStringLiteral("HQ.kids"));
            break;
        case ReadAgain:
            w->reloadstudents();
            break;
        case LocationChosen: {
            // As staff choose it: the next or previous entry of the box, by key.
            QComboBox* box = w->locationCombo();
            const int main = ComboItems::indexOfKey(box, kMain);
            ASSERT_EQ(std::abs(main - box->currentIndex()), 1);
            QTest::keyClick(box, main < box->currentIndex() ? Qt::Key_Up : Qt::Key_Down);
            EXPECT_EQ(w->selecteddojang(), kMain);
            break;
        }
        }
        EXPECT_EQ(w->selectedclass(), c.endClass);
        EXPECT_TRUE(ListCode::slicesRunning(w));
        const int first = int(shownRows(*w->tlstMonth()->model()).size());
        if (c.road == ReadAgain) {
            EXPECT_EQ(first, before) << "the rows stay listed meanwhile";
        } else {
            EXPECT_GT(first, 0) << "the first rows at once";
            EXPECT_LT(first, pupils.size()) << "not yet all";
        }
        SliceTurns::untilFilled(w);

        const QStringList wholeShown = wholeViewBeside(*w, c.endClass);
        EXPECT_EQ(withoutWidths(monthView(*w)), wholeShown);
        EXPECT_TRUE(wholeShown.join(QLatin1Char('\n')).contains(QStringLiteral("Ames")));
        closeAll();
        db().execNative("DELETE FROM Members WHERE k = ?", {late});
    }
}

// The month opened from a window's Attendance... command (the browser's Windows menu): shown with
// its columns and no member read in the command's own turn, then its rows a slice at a time,
// ending with the rows, ticks, money and counts a whole fill of the same month shows.
TEST_F(MonthRestoreTest, TheMonthOpenedFromTheMenuIsReadInSlicesAndEndsAsAWholeFill)
{
    PopupMenu menubar;
    menus::doWindowMenu(menubar, QStringLiteral("attend"), nullptr, kKarate, kMain);
    const QList<QWidget*> opened = WindowFactory::loadedOfKind(MonthKind);
    ASSERT_EQ(opened.size(), 1);
    auto* w = qobject_cast<frmMonth*>(opened.first());
    ASSERT_TRUE(w);
    m_windows << w;
    w->resize(1200, 500);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ListCode::slicesRunning(w));
    EXPECT_TRUE(shownRows(*w->tlstMonth()->model()).isEmpty()) << "nothing read in its turn";
    EXPECT_EQ(w->selecteddojang(), kMain);
    EXPECT_EQ(w->selectedart(), kKarate);

    // One turn at a time until the first slice is in: on a busy machine a fixed number of turns
    // may find several slices due.
    int first = 0;
    for (int turn = 0; turn < 1000 && first == 0 && ListCode::slicesRunning(w); ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        first = int(shownRows(*w->tlstMonth()->model()).size());
    }
    EXPECT_GT(first, 0) << "the first rows at the next turns";
    EXPECT_LT(first, pupils.size()) << "not yet all";
    SliceTurns::untilFilled(w);

    const QStringList wholeShown = wholeViewBeside(*w, w->selectedclass());
    EXPECT_EQ(withoutWidths(monthView(*w)), wholeShown);
    EXPECT_EQ(wholeShown.size(), 3 + pupils.size() + 1)
        << "title, panels, every pupil and the money of nobody";
}
