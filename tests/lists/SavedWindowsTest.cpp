// The saved window list: writing the open member lists and month windows, keeping the old list
// when the save fails, and opening the windows again after login.
#include "lists/ui/SavedWindows.h"

#include "core/DBCalls.h"
#include "core/RoutinesHash.h"
#include "core/RoutinesUser.h"
#include "core/cmd5.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/ScreenFit.h"
#include "core/ui/Startup.h"
#include "core/ui/StartupHooks.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "core/ui/frmLoadup.h"
#include "core/ui/frmProgress.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/base/Twips.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/lists/LayoutTestWindows.h"
#include "tests/lists/LayoutValues.h"
#include "tests/support/ChildTest.h"
#include "tests/support/PendingEvents.h"
#include "tests/support/SchemaTest.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using ListCode::gWinDefaults;
using namespace layouttest;

namespace {

struct SavedRow
{
    int top, left, height, width, kind;
    QString key;
    QVariant sortcols, sortorders;
    QString maximised;
    QVariant widths;
};

} // namespace

class SavedWindowsTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        WindowFactory::reset();
        Routines::setUser(QStringLiteral("HQ.1"));
        WindowFactory::registerKind(MemberListKind, [this] {
            auto* w = new frmStudents;
            track(w);
            opened << w;
            barValues << (bar ? bar->value() : -1);
            return w;
        });
        WindowFactory::registerKind(MonthKind, [this] {
            auto* w = new frmMonth;
            track(w);
            opened << w;
            barValues << (bar ? bar->value() : -1);
            return w;
        });
    }
    void TearDown() override
    {
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        delete Routines::gSplash();
        QCoreApplication::processEvents();
        WindowFactory::reset();
        StartupHooks::reset();
        Routines::resetStartup();
        SchemaTest::TearDown();
    }

    // A window loaded as the program loads them, through the window factory.
    template <typename W, class Interface> W* window(const WindowKind<Interface>& kind)
    {
        auto* w = qobject_cast<W*>(WindowFactory::create(kind));
        EXPECT_NE(w, nullptr);
        return w;
    }
    void track(QWidget* w) { m_windows << w; }

    // Closes every window of the run, as the program's end does.
    void closeWindows()
    {
        for (const QPointer<QWidget>& w : m_windows)
            delete w.data();
        m_windows.clear();
        opened.clear();
        barValues.clear();
        QCoreApplication::processEvents();
    }

    QList<SavedRow> rowsOf(const QString& user)
    {
        QList<SavedRow> rows;
        auto rs = db().openRecordset(QStringLiteral("select * from windows where k=?"), {user});
        for (; !rs->eof(); rs->moveNext()) {
            rows.append({int(rs->longValue(QStringLiteral("top"))),
                         int(rs->longValue(QStringLiteral("left"))),
                         int(rs->longValue(QStringLiteral("height"))),
                         int(rs->longValue(QStringLiteral("width"))),
                         int(rs->longValue(QStringLiteral("window"))),
                         rs->textOr(QStringLiteral("key"), QString()),
                         rs->value(QStringLiteral("sortcols")),
                         rs->value(QStringLiteral("sortorders")),
                         rs->textOr(QStringLiteral("maximised"), QString()),
                         rs->value(QStringLiteral("widths"))});
        }
        return rows;
    }
    void storeRow(const QString& user, int kind, const QString& key)
    {
        db().execute(QStringLiteral("insert into windows (k,[top],[left],[height],[width],[window],"
                                    "[key],maximised) values (?,150,300,3000,4500,?,?,'False')"),
                     {user, kind, key});
    }

    // Three open windows, loaded in the order member list, month window, member list.
    void openThreeWindows()
    {
        a = window<frmStudents>(MemberListKind);
        a->setart(QStringLiteral("A1"));
        a->setdojang(QStringLiteral("L1"));
        a->inactive()->setChecked(true);
        a->setGeometry(40, 50, 420, 310);
        gWinDefaults().clicksort(a, a->grid(), a->grid().topLevel(), 1, *a->defaults(), false);
        gWinDefaults().colwidth(a, *a->defaults(), 2, 2100);

        m = window<frmMonth>(MonthKind);
        m->setart(QStringLiteral("A1"));
        m->setdojang(QStringLiteral("L1"));
        m->setclass(QStringLiteral("HQ.77"));
        m->vmonth()->setDate(QDate(2024, 3, 5));
        m->setGeometry(60, 70, 500, 330);
        gWinDefaults().clicksort(m, m->grid(), m->grid().topLevel(), 0, *m->defaults(), false);

        b = window<frmStudents>(MemberListKind);
        b->setart(QStringLiteral("A2"));
        b->setdojang(QStringLiteral("L2"));
        b->setGeometry(80, 90, 440, 320);
        b->show();
        // Shown in another order than they loaded in.
        m->show();
        a->show();

        // A window the list leaves out.
        auto* contracts = new frmContracts;
        track(contracts);
        contracts->show();
        QCoreApplication::processEvents();
    }

    // File > "Exit and Save Window Layout" with the three windows open, then the start of the
    // program's next run, up to its splash or login window.
    frmLoadup* exitAndSaveThenStartAgain()
    {
        ListCode::installLayoutHooks();
        openThreeWindows();
        savedMonthGeometry = m->geometry();
        Routines::closeall(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Routines::loadedForms().isEmpty());
        EXPECT_FALSE(db().isOpen());
        opened.clear();
        barValues.clear();

        // closeall ended the session: no user, no layouts, no connection.
        EXPECT_TRUE(Routines::gUser().isEmpty());
        EXPECT_EQ(gWinDefaults().count(), 0);
        EXPECT_TRUE(Routines::startup());
        frmLoadup* splash = Routines::gSplash();
        EXPECT_NE(splash, nullptr);
        bar = splash ? splash->pb() : nullptr;
        return splash;
    }

    void restoresOnTheScreen(bool framed);

    QList<QPointer<QWidget>> m_windows;
    QList<QWidget*> opened;
    QList<int> barValues;
    QProgressBar* bar = nullptr;
    QRect savedMonthGeometry;
    frmStudents* a = nullptr;
    frmStudents* b = nullptr;
    frmMonth* m = nullptr;
};

TEST_F(SavedWindowsTest, SavesTheOpenListsInLoadOrderWithTheirStateTexts)
{
    openThreeWindows();
    ASSERT_TRUE(Routines::savelayout(false));

    const QList<SavedRow> rows = rowsOf(QStringLiteral("HQ.1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].kind, 1);
    EXPECT_EQ(rows[0].key, QStringLiteral("A1|L1T"));
    EXPECT_EQ(rows[0].top, twips(a->y()));
    EXPECT_EQ(rows[0].left, twips(a->x()));
    EXPECT_EQ(rows[0].height, twips(310));
    EXPECT_EQ(rows[0].width, twips(420));
    EXPECT_EQ(rows[0].sortcols.toString(), QStringLiteral("lastname"));
    EXPECT_EQ(rows[0].sortorders.toString(), QStringLiteral("0"));
    EXPECT_EQ(rows[0].maximised, QStringLiteral("False"));
    EXPECT_EQ(rows[0].widths.toString(),
              QStringLiteral("0|0|2100|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));

    EXPECT_EQ(rows[1].kind, 2);
    EXPECT_EQ(rows[1].key, QStringLiteral("A1|L1|45356|HQ.77"));
    EXPECT_EQ(rows[1].sortcols.toString(), QStringLiteral("endoflisttag|firstname"));
    EXPECT_EQ(rows[1].sortorders.toString(), QStringLiteral("0|0"));

    EXPECT_EQ(rows[2].kind, 1);
    EXPECT_EQ(rows[2].key, QStringLiteral("A2|L2F"));
    EXPECT_TRUE(rows[2].sortcols.isNull());
    EXPECT_TRUE(rows[2].sortorders.isNull());

    // "Save Window Layout" leaves every window open.
    EXPECT_TRUE(a->isVisible() && m->isVisible() && b->isVisible());
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(SavedWindowsTest, ASaveReplacesOnlyTheUsersOwnRows)
{
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("OLD|OLDF"));
    storeRow(QStringLiteral("HQ.1"), 2, QStringLiteral("OLD|OLD|1|X"));
    storeRow(QStringLiteral("HQ.2"), 1, QStringLiteral("B|BF"));
    b = window<frmStudents>(MemberListKind);
    b->setart(QStringLiteral("A2"));
    b->show();
    ASSERT_TRUE(Routines::savelayout(false));
    const auto mine = rowsOf(QStringLiteral("HQ.1"));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].key, QStringLiteral("A2|F"));
    const auto theirs = rowsOf(QStringLiteral("HQ.2"));
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(theirs[0].key, QStringLiteral("B|BF"));
}

TEST_F(SavedWindowsTest, AFailedSaveKeepsTheOldRowsAndTellsTheUser)
{
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("OLD|L1F"));
    storeRow(QStringLiteral("HQ.1"), 2, QStringLiteral("OLD|L1|45000|C1"));
    openThreeWindows();
    const auto before = rowsOf(QStringLiteral("HQ.1"));

    db().failStatement(3); // the delete and the first insert run; the second insert fails
    EXPECT_FALSE(Routines::savelayout(false));

    const auto after = rowsOf(QStringLiteral("HQ.1"));
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].key, before[0].key);
    EXPECT_EQ(after[1].key, before[1].key);
    EXPECT_FALSE(db().inTransaction());
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages()[0].title, QStringLiteral("Save Window Layout"));
    EXPECT_TRUE(dialogs().messages()[0].text.contains(QStringLiteral("Injected failure")));
}

TEST_F(SavedWindowsTest, ExitAndSaveWritesTheRowsThenClosesEveryWindow)
{
    openThreeWindows();
    Routines::savelayout(true);
    EXPECT_EQ(rowsOf(QStringLiteral("HQ.1")).size(), 3);
    QCoreApplication::processEvents();
    for (const QPointer<QWidget>& w : m_windows)
        EXPECT_TRUE(w.isNull() || Routines::isUnloaded(w));
    EXPECT_TRUE(Routines::loadedForms().isEmpty());
}

TEST_F(SavedWindowsTest, TheNextLoginReopensTheSameWindowsInTheSameOrder)
{
    openThreeWindows();
    const QRect aGeometry = a->geometry();
    const QRect mGeometry = m->geometry();
    const QPoint bPos = b->pos();
    ASSERT_TRUE(Routines::savelayout(false));
    closeWindows();
    newSession(QStringLiteral("HQ.1")); // a new run of the program

    QProgressBar progress;
    progress.setValue(0); // as the splash window shows it
    bar = &progress;
    QWidget* last = nullptr;
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    const PendingEvents pending;
    EXPECT_EQ(Routines::restorewindows(&progress, &last), 3);
    EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the restore";

    ASSERT_EQ(opened.size(), 3);
    auto* ra = qobject_cast<frmStudents*>(opened[0]);
    auto* rm = qobject_cast<frmMonth*>(opened[1]);
    auto* rb = qobject_cast<frmStudents*>(opened[2]);
    ASSERT_TRUE(ra && rm && rb);
    EXPECT_EQ(last, rb);

    // The progress bar: 0 of 3 before the first window, then 1 of 3, 2 of 3; 3 of 3 at the end.
    EXPECT_EQ(progress.maximum(), 3);
    EXPECT_EQ(barValues, (QList<int>{0, 1, 2}));
    EXPECT_EQ(progress.value(), 3);

    EXPECT_EQ(ra->calls, (QStringList{"setart:A1", "setdojang:L1", "ShowHide"}));
    EXPECT_TRUE(ra->inactive()->isChecked());
    EXPECT_TRUE(ra->inactiveShown);
    EXPECT_EQ(ra->geometry(), aGeometry);
    EXPECT_TRUE(ra->isVisible());
    Grid& ga = ra->grid();
    EXPECT_EQ(ga.topLevel().sortKey(0), QStringLiteral("lastname"));
    EXPECT_EQ(ga.topLevel().sortKey(1), QStringLiteral("firstname"));
    EXPECT_EQ(ra->defaults()->colwidth(2), 2100);

    // The month window opens on today's month with its saved class.
    EXPECT_EQ(rm->calls, (QStringList{"setart:A1", "setdojang:L1", "newtimes", "setclass:HQ.77"}));
    EXPECT_EQ(rm->vmonth()->date(), QDate(2024, 11, 15));
    EXPECT_EQ(rm->geometry(), mGeometry);
    EXPECT_EQ(rm->grid().topLevel().sortKey(0), QStringLiteral("endoflisttag"));
    EXPECT_EQ(rm->grid().topLevel().sortKey(1), QStringLiteral("firstname"));

    EXPECT_EQ(rb->calls, (QStringList{"setart:A2", "setdojang:L2", "ShowHide"}));
    EXPECT_FALSE(rb->inactive()->isChecked());
    EXPECT_EQ(rb->pos(), bPos);

    // Saving again gives back the same list.
    const auto first = rowsOf(QStringLiteral("HQ.1"));
    ASSERT_TRUE(Routines::savelayout(false));
    const auto second = rowsOf(QStringLiteral("HQ.1"));
    ASSERT_EQ(second.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(second[i].kind, first[i].kind);
        EXPECT_EQ(second[i].top, first[i].top);
        EXPECT_EQ(second[i].left, first[i].left);
        EXPECT_EQ(second[i].sortcols, first[i].sortcols);
        EXPECT_EQ(second[i].widths, first[i].widths);
    }
    EXPECT_EQ(second[0].key, QStringLiteral("A1|L1T"));
    EXPECT_EQ(second[1].key, QStringLiteral("A1|L1|45611|HQ.77")); // now on today's month
    EXPECT_EQ(second[2].key, QStringLiteral("A2|L2F"));
}

TEST_F(SavedWindowsTest, ShortStateTextsGiveEmptyKeysAndOtherKindsOpenNothing)
{
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("A1"));
    storeRow(QStringLiteral("HQ.1"), 7, QStringLiteral("whatever"));
    storeRow(QStringLiteral("HQ.1"), 2, QString());
    storeRow(QStringLiteral("HQ.2"), 1, QStringLiteral("B|BF"));
    QWidget* last = nullptr;
    EXPECT_EQ(Routines::restorewindows(nullptr, &last), 3);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(qobject_cast<LayoutListWindow*>(opened[0])->calls,
              (QStringList{"setart:A1", "setdojang:", "ShowHide"}));
    EXPECT_EQ(qobject_cast<LayoutListWindow*>(opened[1])->calls,
              (QStringList{"setart:", "setdojang:", "newtimes", "setclass:"}));
    EXPECT_EQ(last, opened[1]);
    EXPECT_EQ(opened[0]->geometry().size(), QSize(Twips::toPixels(4500), Twips::toPixels(3000)));
}

// A saved place is the frame's, and the program fits every window it shows into the screen. A
// window saved just under the top of the screen comes back there and is saved at the same place
// again; one saved partly above the screen, one just above its bottom edge and one saved on a
// larger screen come back whole, the title bar on the screen: a window the window manager has not
// framed yet when it is shown (a bare screen) is placed with room for the title bar it will add,
// above its client area or above the place given, whichever the window manager takes.
void SavedWindowsTest::restoresOnTheScreen(bool framed)
{
    struct Fitting
    {
        Fitting() { ScreenFit::installForApplication(); }
        ~Fitting() { ScreenFit::uninstallForApplication(); }
    } fitting;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto twips = [](int pixels) { return qRound(Twips::fromPixels(pixels)); };
    const QRect saved[] = {
        {area.topLeft() + QPoint(40, 10), QSize(300, 200)},
        {area.topLeft() + QPoint(60, -50), QSize(300, 200)},
        {area.bottomRight() + QPoint(500, -100), area.size() + QSize(300, 200)},
        {QPoint(area.left() + 80, area.bottom() - 215), QSize(300, 200)},
    };
    for (const QRect& place : saved) {
        db().execute(
            QStringLiteral("insert into windows (k,[top],[left],[height],[width],[window],"
                           "[key],maximised) values ('HQ.1',?,?,?,?,1,'A|LF','False')"),
            {twips(place.y()), twips(place.x()), twips(place.height()), twips(place.width())});
    }
    EXPECT_EQ(Routines::restorewindows(nullptr, nullptr), 4);
    ASSERT_EQ(opened.size(), 4);
    // The first stands where it was saved: its place is its frame's.
    EXPECT_EQ(opened[0]->pos(), saved[0].topLeft());
    EXPECT_EQ(opened[0]->frameGeometry().topLeft(), saved[0].topLeft());
    // The others the fit placed, whole on the screen with their title bar.
    const int titleBar = framed ? 0 : 24; // an ordinary one
    for (const QWidget* window : {opened[1], opened[2], opened[3]}) {
        const QRect frame = window->frameGeometry().adjusted(0, -titleBar, 0, titleBar);
        EXPECT_TRUE(area.contains(frame)) << "frame at " << frame.x() << "," << frame.y() << ", "
                                          << frame.width() << "x" << frame.height();
    }
    if (framed) {
        EXPECT_EQ(opened[1]->frameGeometry().topLeft(), area.topLeft() + QPoint(60, 0));
    }

    ASSERT_TRUE(Routines::savelayout(false));
    const auto rows = rowsOf(QStringLiteral("HQ.1"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(QPoint(rows[0].left, rows[0].top), QPoint(twips(saved[0].x()), twips(saved[0].y())));
}

TEST_F(SavedWindowsTest, ARestoredWindowComesBackWhereItWasSavedOnTheScreen)
{
    restoresOnTheScreen(true);
}

// Run by SavedWindowsOnABareScreen, on a screen whose windows get no frame.
class SavedWindowsOnScreenChild : public SavedWindowsTest
{
protected:
    void SetUp() override
    {
        if (ChildTest::screenSize().isEmpty())
            GTEST_SKIP() << "runs only as a child of SavedWindowsOnABareScreen";
        SavedWindowsTest::SetUp();
    }
};

TEST_F(SavedWindowsOnScreenChild, ARestoredWindowComesBackWhereItWasSavedOnTheScreen)
{
    restoresOnTheScreen(false);
}

TEST(SavedWindowsOnABareScreen, ARestoredWindowComesBackWhereItWasSavedWithRoomForItsTitleBar)
{
    const ChildTest::Outcome child = ChildTest::run(QStringLiteral("SavedWindowsOnScreenChild.*"),
                                                    ChildTest::onScreen(QSize(1280, 720), false));
    EXPECT_TRUE(child.ended) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

TEST_F(SavedWindowsTest, WithoutASplashASmallProgressWindowShowsTheProgress)
{
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("A|LF"));
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("B|LF"));
    QList<int> seen;
    WindowFactory::registerKind(MemberListKind, [&] {
        frmProgress* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<frmProgress*>(w); p && p->isVisible())
                progress = p;
        }
        seen << (progress ? progress->pb()->maximum() * 10 + progress->pb()->value() : -1);
        auto* w = new frmStudents;
        track(w);
        return w;
    });
    EXPECT_EQ(Routines::restorewindows(nullptr, nullptr), 2);
    EXPECT_EQ(seen, (QList<int>{20, 21}));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmProgress*>(w), nullptr);
}

// Calls `then` as the window it watches is shown, inside the show.
class OnShow : public QObject
{
public:
    OnShow(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_then();
        return false;
    }

private:
    std::function<void()> m_then;
};

// The start's restore, as it runs from the event loop.
class SavedWindowsInTurnsTest : public SavedWindowsTest
{
protected:
    // Three windows saved, then a new run of the program.
    void SetUp() override
    {
        SavedWindowsTest::SetUp();
        openThreeWindows();
        ASSERT_TRUE(Routines::savelayout(false));
        closeWindows();
        newSession(QStringLiteral("HQ.1"));
        ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
        // A window of its own, as the splash's: the closing may unload it.
        progress = new QProgressBar;
        track(progress);
    }

    // `before` runs as each window is made, and again as it is shown.
    void atEachWindow(std::function<void()> before)
    {
        const auto made = [this, before](QWidget* w) {
            track(w);
            opened << w;
            new OnShow(w, before);
            return w;
        };
        WindowFactory::registerKind(MemberListKind, [before, made] {
            before();
            return static_cast<frmStudents*>(made(new frmStudents));
        });
        WindowFactory::registerKind(MonthKind, [before, made] {
            before();
            return static_cast<frmMonth*>(made(new frmMonth));
        });
    }

    void restore()
    {
        Routines::restorewindowsInTurns(
            progress,
            [this](int count, QWidget* last) {
                restored = count;
                shownLast = last;
            },
            [this] { abandoned = true; });
    }
    bool through() const { return restored >= 0 || abandoned; }

    QPointer<QProgressBar> progress;
    int restored = -1;
    QWidget* shownLast = nullptr;
    bool abandoned = false;
};

TEST_F(SavedWindowsInTurnsTest, TheDeskAnswersBetweenTheStepsAndNothingRunsInsideOne)
{
    // Armed as each window is made and as it is shown: all three must have run by the time of the
    // next, and none inside a step.
    std::vector<std::unique_ptr<PendingEvents>> armed;
    QList<qsizetype> ranBeforeTheNext;
    atEachWindow([&] {
        if (!armed.empty())
            ranBeforeTheNext << armed.back()->ran().size();
        armed.push_back(std::make_unique<PendingEvents>());
    });
    restore();
    EXPECT_TRUE(opened.isEmpty()) << "a window was made inside the call";
    ASSERT_TRUE(QTest::qWaitFor([this] { return through(); }));

    EXPECT_FALSE(abandoned);
    EXPECT_EQ(restored, 3);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(shownLast, opened[2]);
    EXPECT_EQ(ranBeforeTheNext, (QList<qsizetype>{3, 3, 3, 3, 3}));
    for (const auto& pending : armed)
        EXPECT_FALSE(pending->ranInsideAStep());
    for (QWidget* w : opened)
        EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(progress->value(), 3);
}

TEST_F(SavedWindowsInTurnsTest, AClosingBetweenTheStepsEndsTheRestore)
{
    // File > Exit chosen in the first window while it is on its way.
    atEachWindow([] {
        QMetaObject::invokeMethod(
            qApp, [] { Routines::closeall(false); }, Qt::QueuedConnection);
    });
    restore();
    ASSERT_TRUE(QTest::qWaitFor([this] { return through(); }));
    QCoreApplication::processEvents();

    EXPECT_TRUE(abandoned);
    EXPECT_EQ(restored, -1);
    EXPECT_EQ(opened.size(), 1) << "a window was made after the closing";
    EXPECT_TRUE(Routines::loadedForms().isEmpty());
    EXPECT_FALSE(db().isOpen());
}

// A box, or a menu open on its own (a window shown under an open menu left the menu bar reopening
// it at every close, so that SIGTERM's closing never ended).
TEST_F(SavedWindowsInTurnsTest, NoStepRunsWhileABoxOrAMenuWaitsForItsAnswer)
{
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu" : "box");
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Check"), QStringLiteral("Waiting"));
        QMenu file;
        file.addAction(QStringLiteral("Exit"));
        QWidget* waiting = &box;
        if (menu) {
            file.popup(QPoint(10, 10));
            waiting = &file;
        } else {
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
        }
        restore();
        // Fifty turns of the event loop, well past the restore's first turn.
        int turns = 0;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
        turn.start(2);
        ASSERT_TRUE(QTest::qWaitFor([&turns] { return turns >= 50; }));
        EXPECT_TRUE(waiting->isVisible());
        EXPECT_TRUE(opened.isEmpty()) << "a window was made under it";

        waiting->close();
        ASSERT_TRUE(QTest::qWaitFor([this] { return through(); }));
        EXPECT_EQ(restored, 3);
        EXPECT_EQ(opened.size(), 3);
        closeWindows();
        restored = -1;
    }
}

TEST_F(SavedWindowsTest, AfterExitAndSaveTheNextStartReopensTheWindowsOnTheSplash)
{
    // A school past its first run, where nobody logs in: the instructor is the user.
    db().execNative("update members set k='HQ.1' where k='NEWINSTALL'");
    DBCalls::setsysvar(QStringLiteral("Instructor"), QStringLiteral("HQ.1"));
    QPointer<frmLoadup> splash = exitAndSaveThenStartAgain();
    ASSERT_NE(splash, nullptr);
    // Faded in fully, the splash starts the set-up by itself.
    for (int tick = 0; tick < 20 && splash && !Routines::setupRunning(); ++tick)
        splash->tfade_Timer();
    // The windows come a turn of the event loop each.
    ASSERT_TRUE(QTest::qWaitFor([] { return !Routines::setupRunning(); }));

    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(WindowKinds::of(opened[0]), &MemberListKind);
    EXPECT_EQ(WindowKinds::of(opened[1]), &MonthKind);
    EXPECT_EQ(WindowKinds::of(opened[2]), &MemberListKind);
    EXPECT_EQ(qobject_cast<frmStudents*>(opened[0])->selectedart(), QStringLiteral("A1"));
    EXPECT_EQ(qobject_cast<frmStudents*>(opened[2])->selectedart(), QStringLiteral("A2"));
    EXPECT_EQ(opened[1]->geometry(), savedMonthGeometry);
    EXPECT_EQ(barValues, (QList<int>{0, 1, 2}));
    EXPECT_EQ(Routines::gMainWindow(), opened[2]);
    // The window sizes were kept at the close too.
    EXPECT_EQ(db().scalarNative("select count(*) from windowdefaults where userk='HQ.1'").toInt(),
              2);
}

TEST_F(SavedWindowsTest, AfterExitAndSaveTheNextLoginReopensTheWindowsOfWhoLogsIn)
{
    // Members log in here; the instructor has a saved list of their own.
    db().execNative("update members set k='HQ.1', canlogin=1, username='Ann', password=? "
                    "where k='NEWINSTALL'",
                    {Routines::gHash().SHA256(QStringLiteral("secret"))});
    DBCalls::setsysvar(QStringLiteral("Instructor"), QStringLiteral("HQ.2"));
    storeRow(QStringLiteral("HQ.2"), 2, QStringLiteral("B|L|45000|C"));
    QPointer<frmLoadup> splash = exitAndSaveThenStartAgain();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->isLoginMode());
    for (int tick = 0; tick < 20 && splash->opacity() < 255; ++tick)
        splash->tfade_Timer();
    EXPECT_TRUE(opened.isEmpty()); // the login window waits for the user

    splash->findChild<QLineEdit*>(QStringLiteral("txtuser"))->setText(QStringLiteral("Ann"));
    splash->findChild<QLineEdit*>(QStringLiteral("txtpass"))->setText(QStringLiteral("secret"));
    QTest::mouseClick(splash->findChild<QPushButton*>(QStringLiteral("cmdlogin")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Routines::setupRunning(); }));

    EXPECT_EQ(Routines::gUser(), QStringLiteral("HQ.1"));
    ASSERT_EQ(opened.size(), 3);
    auto* ra = qobject_cast<frmStudents*>(opened[0]);
    auto* rm = qobject_cast<frmMonth*>(opened[1]);
    auto* rb = qobject_cast<frmStudents*>(opened[2]);
    ASSERT_TRUE(ra && rm && rb);
    EXPECT_EQ(ra->calls, (QStringList{"setart:A1", "setdojang:L1", "ShowHide"}));
    EXPECT_TRUE(ra->inactive()->isChecked());
    EXPECT_EQ(rm->selectedclass(), QStringLiteral("HQ.77"));
    EXPECT_EQ(rm->geometry(), savedMonthGeometry);
    EXPECT_EQ(rb->selectedart(), QStringLiteral("A2"));
    EXPECT_EQ(barValues, (QList<int>{0, 1, 2}));
    EXPECT_EQ(Routines::gMainWindow(), rb);
    // The instructor's saved list is neither opened nor touched.
    const auto theirs = rowsOf(QStringLiteral("HQ.2"));
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(theirs[0].key, QStringLiteral("B|L|45000|C"));
    EXPECT_TRUE(dialogs().asked().isEmpty());
}

TEST_F(SavedWindowsTest, AnErrorBeforeTheFirstMonthWindowEndsTheRestore)
{
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("A|LF"));
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("B|LF"));
    // A member list window whose steps fail.
    WindowFactory::registerKind(MemberListKind, [this] {
        auto* w = new frmStudents;
        w->failing = true;
        track(w);
        opened << w;
        return w;
    });
    QWidget* last = nullptr;
    EXPECT_EQ(Routines::restorewindows(nullptr, &last), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(last, nullptr);
    // The window of the failing row is not left behind hidden, where it would keep the program
    // from ending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_windows.last().isNull() || Routines::isUnloaded(m_windows.last()));
    EXPECT_TRUE(Routines::loadedForms().isEmpty());
}

TEST_F(SavedWindowsTest, AfterTheFirstMonthWindowFailingStepsArePassedOver)
{
    storeRow(QStringLiteral("HQ.1"), 2, QStringLiteral("A|L|45000|C"));
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("A|LF"));
    storeRow(QStringLiteral("HQ.1"), 1, QStringLiteral("B|LF"));
    int made = 0;
    WindowFactory::registerKind(MemberListKind, [&] {
        auto* w = new frmStudents;
        w->failing = ++made == 1;
        track(w);
        opened << w;
        return w;
    });
    QWidget* last = nullptr;
    EXPECT_EQ(Routines::restorewindows(nullptr, &last), 3);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[1]->isVisible()); // shown though its steps failed
    EXPECT_EQ(qobject_cast<frmStudents*>(opened[2])->calls,
              (QStringList{"setart:B", "setdojang:L", "ShowHide"}));
    EXPECT_EQ(last, opened[2]);
}
