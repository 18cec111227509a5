// The main list window frame, through a small window built on it: the kind's size limit, the
// saved layout from one login to the next, columns fitted at the first show, row tips, a drop
// that fails, Ctrl over a window without photos, and the close with and without the exit question.
#include "lists/ui/MainListFrame.h"

#include "core/RoutinesUser.h"
#include "core/ui/ClosingRoad.h"
#include "lists/DragSource.h"
#include "lists/cformdefault.h"
#include "lists/ui/BalloonTip.h"
#include "lists/ui/CTooltipclass.h"
#include "lists/ui/cToolTip.h"
#include "lists/ui/cWindowDefaults.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/base/Twips.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridLevel.h"
#include "platform/grid/ui/GridView.h"
#include "tests/core/LoggedTest.h"
#include "tests/lists/ContractQueryStandIns.h"
#include "tests/lists/GridPoints.h"
#include "tests/support/KindStandIns.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>

namespace {

// A member list of its own: two columns of names, Anna and Ben, and drops it records.
class frmSmallList : public MainListFrame, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    // Turns tips on and asks for a design size of 500 by 400, one status panel and a list named
    // tlstSmall. Anna gets row 0 and Ben row 1, and the tests rely on that order.
    frmSmallList()
        : MainListFrame(MemberListKind, lcMembers(),
                        {.listName = QStringLiteral("tlstSmall"),
                         .size = {500, 400},
                         .panels = {QStringLiteral("sbCount")},
                         .tips = true})
    {
        WindowKinds::mark(this, MemberListKind);
        GridLevel& top = grid().topLevel();
        top.setColumnCount(3);
        top.column(1).setKey(QStringLiteral("firstname"));
        top.column(2).setKey(QStringLiteral("lastname"));
        for (const auto& [key, first, last] :
             {std::tuple{"HQ.1", "Anna", "Smith"}, std::tuple{"HQ.2", "Ben", "Park"}}) {
            const int row = grid().addRow(QStringLiteral("Student"));
            grid().setValue(row, QStringLiteral("is"), QStringLiteral("Student"));
            grid().setValue(row, QStringLiteral("k"), QString::fromLatin1(key));
            grid().setValue(row, QStringLiteral("firstname"), QString::fromLatin1(first));
            grid().setValue(row, QStringLiteral("lastname"), QString::fromLatin1(last));
            // Both rows carry the same value here, so it cannot be what makes the tip test treat
            // Anna and Ben differently.
            grid().setValue(row, QStringLiteral("req"), 1);
        }
    }

    // Makes the frame's own defaults object reachable for the tests, which read the restored
    // column widths from it.
    cformdefault* defaults() const override { return MainListFrame::defaults(); }

    QStringList drops;
    bool failingDrops = false;
    int closings = 0;

protected:
    // Either throws, to play a drop that fails half-way, or records the text with the button and
    // modifier it came with. "HQ.3 left shift" therefore shows that all three reached the window
    // unchanged.
    void listDropped(const QMimeData* data, Qt::DropAction, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers, double, double) override
    {
        if (failingDrops)
            throw talvora::Error(QStringLiteral("Nobody was moved: the location is gone."));
        drops << data->text() + (buttons == Qt::LeftButton ? QStringLiteral(" left") : QString()) +
                     (modifiers == Qt::ShiftModifier ? QStringLiteral(" shift") : QString());
    }
    void closed() override { ++closings; }
};

class MainListFrameTest : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        // The user is set after the base set-up and before any window is built.
        Routines::setUser(QStringLiteral("HQ.1"));
    }
    void TearDown() override
    {
        // Windows left open by a test are closed first, while what the base class set up for them
        // still exists.
        closeOpenWindows();
        LoggedTest::TearDown();
    }

    // Closes the window as its close box does; whether it closed.
    static bool userCloses(QWidget& window)
    {
        // A close from the window system arrives as a spontaneous event, whereas close() sends one
        // that is not. The flag is set by hand and the event goes through notify, because
        // sendEvent would reset the flag. An event still accepted afterwards means the window
        // agreed to close.
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(&window, &event);
        return event.isAccepted();
    }
    // Rows of another list of the program dropped on the window's first row.
    static void dropOn(frmSmallList& w, const QString& text)
    {
        // A list other than the window's own is named as the source, so the drop counts as coming
        // from elsewhere. The source is local to this function, so it is cleared before the
        // function ends and no pointer to it remains.
        GridView source;
        DragSource::set(&source);
        QMimeData data;
        data.setText(text);
        // The drop signal takes its position in twips; this one lies on row 0, column 1.
        const QPointF at = GridPoints::twips(*w.list(), 0, 1);
        emit w.list()->dropped(&data, Qt::CopyAction, Qt::LeftButton, Qt::ShiftModifier, at.x(),
                               at.y());
        DragSource::clear();
    }
};

} // namespace

TEST_F(MainListFrameTest, TheKindsMinimumSizeHoldsUntilTheWindowCloses)
{
    auto* w = new frmSmallList;
    // The kind's limit is given in twips. At 15 to the pixel, 3000 by 5000 comes to 200 by 333
    // pixels.
    const QSize minimum(qRound(3000 / Twips::twipsPerPixel()),
                        qRound(5000 / Twips::twipsPerPixel()));
    EXPECT_EQ(w->minimumSize(), minimum);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmStudents"));
    w->show();
    w->resize(50, 50);
    // Asking for 50 by 50 must stop at the minimum, which shows that the limit is enforced and not
    // just stored.
    EXPECT_EQ(w->size(), minimum);
    EXPECT_TRUE(w->close());
    // Closing takes the limit off again, back to no minimum. This is read before the delete, while
    // the window object still exists.
    EXPECT_EQ(w->minimumSize(), QSize(0, 0));
    delete w;
    EXPECT_TRUE(dialogs().messages().isEmpty()) << "the limit was set up and let go once each";
}

TEST_F(MainListFrameTest, SizeAndColumnWidthsComeBackAtTheNextLogin)
{
    {
        // The block ends the first window's life before the next login, so the second window can
        // get its size and widths only from what was saved.
        frmSmallList w;
        EXPECT_EQ(w.size(), QSize(500, 400)) << "nothing stored: the design size";
        w.show();
        w.resize(640, 560);
        // Plays a user dragging column 1 to 150 pixels. Widths are kept in twips, so at 15 to the
        // pixel the value read back after the login is 2250.
        emit w.list()->columnResized(&w.grid().topLevel(), 1, 150);
        // Saves before the session ends; the new login reads its defaults afresh and would
        // otherwise find nothing.
        ListCode::gWinDefaults().savedefaults();
    }
    newSession(QStringLiteral("HQ.1"));
    frmSmallList again;
    EXPECT_EQ(again.size(), QSize(640, 560));
    ASSERT_NE(again.defaults(), nullptr);
    EXPECT_EQ(again.defaults()->colwidth(1), qRound(Twips::fromPixels(150)));
}

TEST_F(MainListFrameTest, AtTheFirstShowEveryColumnShowsItsCaptionAndValuesWhole)
{
    frmSmallList w;
    GridLevel& top = w.grid().topLevel();
    top.column(1).setCaption(QStringLiteral("Member Given Names"));
    top.column(2).setCaption(QStringLiteral("Surname"));
    for (int c : {1, 2})
        top.column(c).setWidth(300); // 20 pixels: narrower than either caption
    // In column 2 the value is longer than the caption, while in column 1 the caption is longer
    // than the names. Together they show that both are measured and the wider one decides.
    w.grid().setValue(0, QStringLiteral("lastname"), QStringLiteral("Featherstonehaugh-Smythe"));
    // Makes the window wide enough that both columns can have their full width.
    w.resize(1280, 720);
    w.show();
    w.grid().flushView();

    const QHeaderView* header = w.list()->header();
    const QFontMetrics captions(header->font());
    const QFontMetrics values(w.list()->font());
    // Strictly greater, because a section exactly as wide as its text would leave no room for the
    // margins and would cut the text off.
    EXPECT_GT(header->sectionSize(1),
              captions.horizontalAdvance(QStringLiteral("Member Given Names")));
    EXPECT_GT(header->sectionSize(2),
              values.horizontalAdvance(QStringLiteral("Featherstonehaugh-Smythe")));
    EXPECT_EQ(w.list()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Member Given Names"))
        << "the header shows the whole caption";

    // Later shows leave widths to the user.
    top.column(1).setWidth(300);
    // Hiding and showing again sends a second show event. The column stays at 300, too narrow for
    // its caption, because fitting happens at the first show only.
    w.hide();
    w.show();
    EXPECT_EQ(top.column(1).width(), 300);
}

// A window that hides its list (the month window without a class) keeps its bars together at
// the top and its status bar at the bottom, instead of spreading them over the room.
TEST_F(MainListFrameTest, AHiddenListLeavesTheBarsAtTheTopAndTheStatusBarAtTheBottom)
{
    frmSmallList w;
    w.resize(600, 500);
    w.show();
    w.list()->hide();
    // Hiding the list only posts a request for a new layout. Activating it here places the widgets
    // at once, so the positions read below are the final ones.
    w.layout()->activate();
    const QWidget* bars = w.findChild<QWidget*>(QStringLiteral("cbar"));
    const QWidget* status = w.findChild<QWidget*>(QStringLiteral("sb"));
    ASSERT_TRUE(bars && status);
    EXPECT_EQ(bars->height(), bars->sizeHint().height());
    EXPECT_LE(bars->y(), 1);
    // QRect counts its bottom edge inside the rectangle, so in a window 500 high the lowest line
    // is 499.
    EXPECT_EQ(status->geometry().bottom(), w.height() - 1);
    EXPECT_EQ(status->height(), status->sizeHint().height());
}

TEST_F(MainListFrameTest, HoveringANameShowsItsTipAndTheRestShowNone)
{
    // The tip's text comes from the database, so the queries it needs are put in place before the
    // window is built. Only Ben (HQ.2) gets an outstanding item.
    standInContractQueries(db());
    db().execScript(QStringLiteral("INSERT INTO datareq (student, field, fieldk, src) "
                                   "VALUES ('HQ.2', 'Email', 'HQ.20', 1);"));
    frmSmallList w;
    w.show();
    // Sends the mouse move that the list would send over the middle of a cell, and returns the
    // balloon now on show, or null if there is none.
    const auto hover = [&](int row, int column) -> BalloonTip* {
        const QPointF at = GridPoints::twips(*w.list(), row, column);
        emit w.list()->mouseMove(Qt::NoButton, Qt::NoModifier, at.x(), at.y());
        return w.findChild<cToolTip*>()->tooltip().window();
    };
    // The member list's names are in column 2; Anna owes nothing.
    EXPECT_EQ(hover(0, 2), nullptr);
    // Ben does owe something, but column 1 is not the column that shows tips, so the pointer there
    // brings up none.
    EXPECT_EQ(hover(1, 1), nullptr);
    BalloonTip* tip = hover(1, 2);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->title(), QStringLiteral("Info Required for Ben Park"));
    EXPECT_EQ(tip->text(), QStringLiteral("Email"));
}

TEST_F(MainListFrameTest, AFailedDropIsShownOnceAndLoggedAndTheWindowGoesOn)
{
    frmSmallList w;
    w.failingDrops = true;
    // The error is thrown inside a slot called by the signal. The frame has to catch it there,
    // show it and log it, because nothing further up in this call handles it.
    dropOn(w, QStringLiteral("HQ.3"));
    ASSERT_EQ(dialogs().messages().size(), 1);
    EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs().messages().first().text.contains(QStringLiteral("location is gone")));
    EXPECT_TRUE(logText().contains("Nobody was moved: the location is gone."));

    w.failingDrops = false;
    // The same window takes a second drop after the failure, and the message count stays at 1, so
    // the first error has left nothing behind.
    dropOn(w, QStringLiteral("HQ.3"));
    EXPECT_EQ(w.drops, QStringList{QStringLiteral("HQ.3 left shift")});
    EXPECT_EQ(dialogs().messages().size(), 1);
}

// The month and schedule windows show no photo, filter their list themselves and hand every
// event on to the frame: Ctrl alone and Ctrl shortcuts over their list must find no photo to show.
TEST_F(MainListFrameTest, CtrlOverTheListOfAWindowWithoutPhotosShowsNothingAndGoesOn)
{
    frmSmallList w;
    // The window becomes a filter on its own list, which is the arrangement in which key events
    // pass through the frame's handler.
    w.list()->installEventFilter(&w);
    w.show();
    w.list()->setFocus();
    // The click puts the mouse and the current row on a real row, so the Ctrl presses that follow
    // are over a member and not over empty space.
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      GridPoints::viewportPoint(*w.list(), 0, 1));
    QTest::keyPress(w.list(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(w.list(), Qt::Key_Control, Qt::ControlModifier);
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_C})
        QTest::keyClick(w.list(), key, Qt::ControlModifier);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dialogs().messages().isEmpty());
    // An error in an event handler may be logged without any message, so an empty message list
    // alone would not show that the keys were handled without one.
    EXPECT_FALSE(logText().contains("error in an event handler"));
}

TEST_F(MainListFrameTest, OnlyTheUsersCloseOfTheLastMainWindowAsksToExit)
{
    struct Case
    {
        const char* name;
        bool byUser;
        Dialogs::Button answer;
        bool asked;
        bool closes;
    };
    const Case cases[] = {
        {"close box, No", true, Dialogs::No, true, false},
        {"close box, Yes", true, Dialogs::Yes, true, true},
        {"closed by the program", false, Dialogs::No, false, true},
    };
    // Who closes decides whether the question is asked, and the answer then decides whether the
    // window closes. The last case is set to answer No and still closes, because the program's own
    // close never asks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        dialogs().answer(c.answer);
        // QPointer becomes null when the window is deleted, which lets the checks below tell a
        // closed window from a kept one.
        QPointer<frmSmallList> w = new frmSmallList;
        w->show();
        const bool closed = c.byUser ? userCloses(*w) : w->close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(dialogs().wasAsked(QStringLiteral("Are you sure you want to exit Talvora?")),
                  c.asked);
        // The window must outlive its own close: deletion is only scheduled, so closings can still
        // be read here.
        ASSERT_TRUE(w);
        EXPECT_EQ(w->closings, c.closes ? 1 : 0);
        EXPECT_EQ(Routines::countmainwindows(), c.closes ? 0 : 1);
        // No event loop is running, so the scheduled deletion is carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.isNull(), c.closes) << "a closed window is deleted, a kept one stays";
        // Removes the window kept by the No case, so the next case again starts with no main
        // window open. For the closed ones the pointer is already null and this does nothing.
        delete w;
    }
}

#include "MainListFrameTest.moc"
