// The closing road: the exit question, counting main windows and closing everything, with
// small windows that stand in for the main window kinds.
#include "core/ui/ClosingRoad.h"

#include "core/ui/StartupHooks.h"
#include "core/ui/UnsavedWork.h"
#include "core/ui/frmProgress.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/PendingEvents.h"
#include "tests/support/TalvoraTest.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <algorithm>

namespace {
// Asks the exit question the way the main windows do from their close handler.
class ClosingWindow : public QWidget
{
public:
    // Makes the window ignore its close event even when no cancel came back, so close() returns
    // false and the window stays loaded.
    bool refuse = false;
    int unloadMode = 1; // 0 while the user closes it (the windows take it from the event)

protected:
    void closeEvent(QCloseEvent* event) override
    {
        int cancel = 0;
        // The answer comes back through cancel, which has to start at 0: a nonzero value means the
        // window must stay. An ignored event makes close() return false.
        Routines::confirmexit(cancel, unloadMode);
        if (cancel || refuse)
            event->ignore();
        else
            event->accept();
    }
};
} // namespace

class frmStudents : public ClosingWindow, public KindStandIn<MemberListWindow>
{
    Q_OBJECT
public:
    frmStudents() { WindowKinds::mark(this, MemberListKind); }
};
class frmMonth : public ClosingWindow, public KindStandIn<MonthWindow>
{
    Q_OBJECT
public:
    frmMonth() { WindowKinds::mark(this, MonthKind); }
};
// A record window with edits: answers the closing road's question as the test tells it.
class frmRecord : public QWidget, public UnsavedWork
{
    Q_OBJECT
    Q_INTERFACES(UnsavedWork)
public:
    bool agrees = true;
    // Counts the calls of mayclose, so a test can tell how many closing attempts reached this
    // window.
    int asked = 0;
    bool mayclose() override
    {
        ++asked;
        return agrees;
    }
    bool unsavedChanges() const override { return true; }
};
class frmSupplier : public QWidget
{
    Q_OBJECT
public:
    // The mark alone makes this window count as a main one; it has no KindStandIn base and no
    // closing question of its own.
    frmSupplier() { WindowKinds::mark(this, SuppliersKind); }
};
class frmAccount : public QWidget, public KindStandIn<AccountWindow>
{
    Q_OBJECT
public:
    frmAccount() { WindowKinds::mark(this, AccountKind); }
};

class ClosingRoadTest : public TalvoraTest
{
protected:
    // Windows a test left behind would be counted by the next one. The hooks are reset because
    // they hold lambdas that refer to local variables of the finished test.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        StartupHooks::reset();
        TalvoraTest::TearDown();
    }
    // A close from the window's close box.
    static bool userCloses(QWidget* w)
    {
        // Mode 0 tells confirmexit that the user is closing; it goes back to 1 so that a later
        // close() counts as closed by code. The window is looked at again after close(), so it
        // must not be one that is deleted by closing.
        if (auto* closing = dynamic_cast<ClosingWindow*>(w))
            closing->unloadMode = 0;
        const bool closed = w->close();
        if (auto* closing = dynamic_cast<ClosingWindow*>(w))
            closing->unloadMode = 1;
        return closed;
    }
};

TEST_F(ClosingRoadTest, CountsOnlyTheMainKinds)
{
    // None of these windows is shown, so the count goes by what exists, not by what is visible.
    // The label is a top-level widget without a mark and is left out.
    new frmStudents;
    new frmSupplier;
    new frmAccount;
    new QLabel(QStringLiteral("not a main window"));
    EXPECT_EQ(Routines::countmainwindows(), 3);
}

TEST_F(ClosingRoadTest, ExitQuestionOnlyForTheLastWindowClosedByTheUser)
{
    struct Case
    {
        const char* name;
        int windows;
        bool byUser;
        Dialogs::Button answer;
        bool asked;
        bool stays;
    };
    // The question needs both conditions: one main window left and a close by the user. In the
    // first row the answer No sets cancel, the event is ignored and close() returns false, so the
    // window stays. In the last row the queued No is not used, because a second main window
    // exists.
    const Case cases[] = {
        {"last window, user, No", 1, true, Dialogs::No, true, true},
        {"last window, user, Yes", 1, true, Dialogs::Yes, true, false},
        {"last window, closed by code", 1, false, Dialogs::No, false, false},
        {"two windows, user", 2, true, Dialogs::No, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().clear();
        dialogs().answer(c.answer);
        auto* first = new frmStudents;
        // Null in the one-window rows, where the delete below then does nothing.
        QPointer<frmMonth> second = c.windows > 1 ? new frmMonth : nullptr;
        const bool closed = c.byUser ? userCloses(first) : first->close();
        EXPECT_EQ(dialogs().wasAsked(QStringLiteral("Are you sure you want to exit Talvora?")),
                  c.asked);
        EXPECT_EQ(!closed, c.stays);
        if (c.asked) {
            EXPECT_EQ(dialogs().messages().first().title, QStringLiteral("Confirm Exit"));
        }
        delete first;
        delete second;
    }
}

TEST_F(ClosingRoadTest, SupplierEditorAndLedgerCountSoTheListClosesWithoutAsking)
{
    // They never ask themselves, but they keep the program alive: the member list closed
    // beside one of them is not the last window.
    for (const bool supplier : {true, false}) {
        SCOPED_TRACE(supplier ? "supplier editor" : "ledger account");
        // The cast gives both branches one type; pointers to frmSupplier and frmAccount do not
        // convert to each other.
        QWidget* other = supplier ? static_cast<QWidget*>(new frmSupplier) : new frmAccount;
        auto* list = new frmStudents;
        EXPECT_TRUE(userCloses(list));
        EXPECT_TRUE(dialogs().asked().isEmpty());
        delete list;
        delete other;
    }
}

TEST_F(ClosingRoadTest, CloseAllUnloadsEveryFormAndSavesFirst)
{
    QStringList steps;
    auto& h = StartupHooks::hooks();
    h.closehelp = [&] { steps << QStringLiteral("closehelp"); };
    h.savedefaults = [&] { steps << QStringLiteral("savedefaults"); };
    h.savelayout = [&](bool) { steps << QStringLiteral("savelayout"); };

    QPointer<QWidget> a = new frmStudents;
    QPointer<QWidget> b = new frmMonth;
    // A window that is neither shown nor of a main kind has to be closed as well.
    QPointer<QWidget> hidden = new QWidget;
    a->show();
    ASSERT_TRUE(PendingEvents::glibDispatcher()) << "the tests run on Qt's default dispatcher";
    // Watches for queued events that are handled during the closing. closeall must return without
    // letting them run, since they would meet windows that are half-way gone.
    const PendingEvents pending;
    Routines::closeall(true);
    EXPECT_EQ(pending.ran(), QStringList()) << "ran inside the closing";
    EXPECT_EQ(steps, (QStringList{QStringLiteral("closehelp"), QStringLiteral("savedefaults"),
                                  QStringLiteral("savelayout")}));
    EXPECT_TRUE(Routines::loadedForms().isEmpty());
    EXPECT_TRUE(dialogs().asked().isEmpty()); // closed by code: never asks
    // Forms count as unloaded as soon as closeall returns, though their objects may still wait for
    // deferred deletion. No event loop runs here, so that deletion has to be sent by hand before
    // the pointers turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull() && b.isNull() && hidden.isNull());
}

TEST_F(ClosingRoadTest, CloseAllWithoutSavingSkipsTheWindowList)
{
    bool saved = false;
    StartupHooks::hooks().savelayout = [&](bool) { saved = true; };
    new frmStudents;
    // False leaves out the window layout; savedefaults still runs with it, as the test of the
    // closing check below shows.
    Routines::closeall(false);
    EXPECT_FALSE(saved);
}

TEST_F(ClosingRoadTest, CloseAllGivesUpOnAFormThatNeverCloses)
{
    auto* stubborn = new frmStudents;
    stubborn->refuse = true;
    new frmMonth;
    Routines::closeall(false); // must return
    // The other window is closed all the same, and the refusing one is left for TearDown to
    // delete.
    EXPECT_EQ(Routines::loadedForms(), QList<QWidget*>{stubborn});
}

TEST_F(ClosingRoadTest, TheClosingCheckDoesNotStartTheRoadAgainWhileItRuns)
{
    // A form that takes its time to close: the background window's closing check ticks
    // meanwhile and finds no main window left.
    class SlowForm : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent* event) override
        {
            // SlowForm is of no main kind, so this check would start a second round from inside
            // the first, and the counters below would reach 2.
            Routines::endifnowindows();
            event->accept();
        }
    };
    int helpClosed = 0;
    int saved = 0;
    auto& h = StartupHooks::hooks();
    h.closehelp = [&] { ++helpClosed; };
    h.savedefaults = [&] { ++saved; };
    new SlowForm;
    Routines::closeall(false);
    EXPECT_EQ(helpClosed, 1);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(Routines::loadedForms().isEmpty());
}

TEST_F(ClosingRoadTest, CloseAllCopesWithAFormThatTakesOthersWithIt)
{
    // A window whose tool windows go with it; they may come after it in the list of forms.
    class Owner : public QWidget
    {
    public:
        // Guarded pointers, because a companion may be closed and deleted before its owner gets
        // its own close event.
        QList<QPointer<QWidget>> companions;

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            for (const QPointer<QWidget>& companion : companions) {
                if (companion)
                    companion->deleteLater();
            }
            event->accept();
        }
    };
    auto* owner = new Owner;
    QList<QPointer<QWidget>> all = {owner};
    // Eight companions make it likely that some stand behind the owner in the list, where closeall
    // reaches them after their deletion has been scheduled.
    for (int i = 0; i < 8; ++i)
        all << (owner->companions << new QWidget).last();
    Routines::closeall(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(std::all_of(all.cbegin(), all.cend(), [](const auto& w) { return w.isNull(); }));
}

TEST_F(ClosingRoadTest, EndIfNoWindowsClosesOnlyWhenNoneIsLeft)
{
    bool helpClosed = false;
    StartupHooks::hooks().closehelp = [&] { helpClosed = true; };
    auto* list = new frmStudents;
    // The list is not shown, yet its existence is enough to keep the program going.
    Routines::endifnowindows();
    EXPECT_FALSE(helpClosed);
    EXPECT_FALSE(Routines::isUnloaded(list));
    delete list;
    auto* background = new QWidget; // the hidden background window does not keep it alive
    Routines::endifnowindows();
    EXPECT_TRUE(helpClosed);
    EXPECT_TRUE(Routines::isUnloaded(background));
}

TEST_F(ClosingRoadTest, ProgressWindowShowsTheStep)
{
    frmProgress progress;
    progress.pb()->setMaximum(10);
    progress.nextstep(4, QStringLiteral("Restoring windows"));
    EXPECT_EQ(progress.pb()->value(), 4);
    EXPECT_EQ(progress.lblmsg()->text(), QStringLiteral("Restoring windows"));
    // QProgressBar ignores a value above its maximum, so 40 passed on unchanged would leave the
    // bar at 4; nextstep limits it to 10.
    progress.nextstep(40, QStringLiteral("past the end"));
    EXPECT_EQ(progress.pb()->value(), 10);
}

#include "ClosingRoadTest.moc"

TEST_F(ClosingRoadTest, AFormKeepingItsEditsStopsTheRoadBeforeAnythingIsSavedOrClosed)
{
    QStringList steps;
    auto& h = StartupHooks::hooks();
    h.closehelp = [&] { steps << QStringLiteral("closehelp"); };
    h.savedefaults = [&] { steps << QStringLiteral("savedefaults"); };
    h.savelayout = [&](bool) { steps << QStringLiteral("savelayout"); };
    auto* first = new frmRecord;
    auto* keeping = new frmRecord;
    // One refusal stops both closeall and shutdown. The forms are asked before the first hook
    // runs, so nothing is saved and the record that agreed is still loaded.
    keeping->agrees = false;
    auto* list = new frmStudents;

    EXPECT_FALSE(Routines::closeall(true));
    mMain::shutdown(true);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(Routines::loadedForms().size(), 3); // the one that agreed stays too
    // Once for closeall and once for shutdown.
    EXPECT_EQ(keeping->asked, 2);

    keeping->agrees = true;
    EXPECT_TRUE(Routines::closeall(true));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("closehelp"), QStringLiteral("savedefaults"),
                                  QStringLiteral("savelayout")}));
    EXPECT_TRUE(Routines::loadedForms().isEmpty());
    Q_UNUSED(first);
    Q_UNUSED(list);
}

TEST_F(ClosingRoadTest, ExitAsksThenClosesOnlyOnceTheCommandHasReturned)
{
    for (const Dialogs::Button answer : {Dialogs::No, Dialogs::Yes}) {
        SCOPED_TRACE(answer == Dialogs::No ? "No" : "Yes");
        dialogs().clear();
        dialogs().answer(answer);
        bool helpClosed = false;
        StartupHooks::hooks().closehelp = [&] { helpClosed = true; };
        // On Yes the closing may already have deleted these windows, on No they remain; guarded
        // pointers let the deletes below serve both cases, so that the next round starts with two
        // windows again.
        QPointer<QWidget> list = new frmStudents;
        QPointer<QWidget> month = new frmMonth;

        // The call just queues the work, which runs in processEvents below. The second argument
        // asks for the exit question.
        Routines::closeallLater(false, true);
        // Still inside the command: nothing asked, nothing closed.
        EXPECT_TRUE(dialogs().asked().isEmpty());
        EXPECT_EQ(Routines::loadedForms().size(), 2);
        QCoreApplication::processEvents();
        // Asked although another main window is open: the whole program goes.
        EXPECT_TRUE(dialogs().wasAsked(QStringLiteral("Are you sure you want to exit Talvora?")));
        EXPECT_EQ(helpClosed, answer == Dialogs::Yes);
        EXPECT_EQ(Routines::loadedForms().isEmpty(), answer == Dialogs::Yes);
        delete list;
        delete month;
    }
}

// A box waits for its answer over the last window (its parent): neither the closing check nor
// File > Exit deletes anything under it; both go on once it has returned.
TEST_F(ClosingRoadTest, NoClosingRunsWhileABoxWaitsForItsAnswer)
{
    for (const bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "File > Exit" : "the closing check");
        int helpClosed = 0;
        StartupHooks::hooks().closehelp = [&] { ++helpClosed; };
        // A plain window is of no main kind, so without the box the closing check would go ahead
        // at once.
        QPointer<QWidget> record = new QWidget;
        QPointer<QDialog> box = new QDialog(record);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        ASSERT_TRUE(Routines::boxOpen());

        if (byExit)
            Routines::closeallLater(false, false);
        else
            Routines::endifnowindows();
        QCoreApplication::processEvents();
        EXPECT_EQ(helpClosed, 0);
        EXPECT_FALSE(Routines::isUnloaded(record));

        box->hide();
        EXPECT_FALSE(Routines::boxOpen());
        // The exit command resumes by itself once the box is gone, while the closing check has to
        // be called again.
        if (!byExit)
            Routines::endifnowindows(); // its next tick
        // The moment at which the exit resumes is not fixed, so the test waits up to 5 seconds for
        // it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return helpClosed == 1; }, 5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(record.isNull());
    }
}
