// A save held by a slow disk keeps the desk drawn, with the busy pointer, and nothing else runs
// while the commit does: a close, a quit, a link's data, queued work, timers, a box opened by
// queued work, the connection closed by it and a window activated all wait until the save has
// returned, then run in the order asked, finding the save stored and settled.
#include "core/ui/DiskWaitNotice.h"

#include "platform/db/Connection.h"
#include "tests/support/flushes/SavesOnASlowDisk.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class DrawnWidget : public QWidget
{
public:
    std::function<void()> painted;
    std::function<void()> leftBehind;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted)
            painted();
    }
    void focusOutEvent(QFocusEvent*) override
    {
        if (leftBehind)
            leftBehind();
    }
};

// Notes the quits asked of the program and keeps them from ending the test.
class QuitsSeen : public QObject
{
public:
    std::function<void()> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning true for a Quit stops it before the application object handles it, so the
        // test's event loop goes on. The callback is called unchecked and has to be set before the
        // filter is installed.
        if (event->type() != QEvent::Quit)
            return false;
        seen();
        return true;
    }
};

// Notes each activation of the window it watches.
class ActivationSeen : public QObject
{
public:
    std::function<void()> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            seen();
        return false;
    }
};

// Stands for work queued with postEvent: a User event runs the callback, and other events still
// get QObject's own handling.
class PostedWork : public QObject
{
public:
    std::function<void()> ran;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ran();
        return true;
    }
};

class DiskWaitNoticeTest : public SavesOnASlowDisk
{
protected:
    void SetUp() override
    {
        SavesOnASlowDisk::SetUp();
        notice.emplace();
        // Drawn while the flush is held, the save cannot have ended; then the flush is let go
        // and still takes its time, so that whatever runs too early finds the save under way.
        drawn.painted = [this] {
            if (!saving)
                return;
            // Counted from inside the paint: during the first save this gives "drawn at 0, busy
            // 1", since the new row is not yet stored.
            seen << QStringLiteral("drawn at %1, busy %2").arg(stored()).arg(busy());
            FlushCounter::letGo();
        };
        // The cast gives both entries the one type that the braced list needs.
        for (QWidget* window : {static_cast<QWidget*>(&drawn), &asked}) {
            window->resize(200, 100);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        }
    }

    // The caller holds the flush and asks drawn for an update first, because the paint is what
    // lets the flush go. The flag is true from before the save is called until it has returned, so
    // a handler that records "saving 0" ran outside the call.
    void saveSlowly(const std::function<void(Db::Connection&)>& save)
    {
        FlushCounter::setDelay(100ms);
        saving = true;
        save(conn);
        saving = false;
        FlushCounter::setDelay({});
    }
    void TearDown() override
    {
        // Cleared first, so a paint during the teardown neither reads the store nor touches the
        // flush. The notice goes before the base fixture is torn down.
        saving = false;
        notice.reset();
        SavesOnASlowDisk::TearDown();
    }

    static bool busy()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }

    std::optional<DiskWaitNotice> notice;
    DrawnWidget drawn;
    QWidget asked;
    // What ran, in the order it ran. A test reads it once right after the save and again after the
    // event loop has run.
    QStringList seen;
    bool saving = false;
};

// Three requests are left pending before each save: a close, a quit and a byte on a pipe that
// stands for a link's data. Right after the save only the drawing may have been recorded; running
// the event loop then lets the three through.
TEST_F(DiskWaitNoticeTest, WindowsAreDrawnWhileTheDiskHoldsTheSaveAndACloseAQuitAndALinkWait)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Declared before the notifier and so destroyed after it: the descriptors stay open as long as
    // it watches them.
    const auto closePipe = qScopeGuard([&] {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    });
    QSocketNotifier link(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(&link, &QSocketNotifier::activated, [&] {
        char byte = 0;
        // The byte has to be taken out, since the notifier fires again for as long as data is left
        // to read.
        if (read(pipeEnds[0], &byte, 1) == 1)
            seen << QStringLiteral("link read, saving %1").arg(saving);
    });
    QuitsSeen quits;
    quits.seen = [&] { seen << QStringLiteral("quit, saving %1").arg(saving); };
    qApp->installEventFilter(&quits);
    const auto removeFilter = qScopeGuard([&] { qApp->removeEventFilter(&quits); });
    int rows = 0;
    for (const auto& save : kSaves) {
        SCOPED_TRACE(save.name);
        asked.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&asked));
        seen.clear();

        FlushCounter::hold();
        QCoreApplication::postEvent(asked.windowHandle(), new QCloseEvent);
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
        drawn.update();
        saveSlowly(save.save);
        ++rows;

        // No event loop has run since the save returned, so an extra entry here would have run
        // during it.
        EXPECT_EQ(seen, QStringList(QStringLiteral("drawn at %1, busy 1").arg(rows - 1)));
        EXPECT_FALSE(busy());
        EXPECT_TRUE(asked.isVisible()) << "closed while the save was under way";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.isVisible() && seen.size() == 3; }));
        // The link and the quit may come in either order. Sorted, "drawn" stands before "link" and
        // "quit", so mid(1) leaves out just the drawing.
        seen.sort();
        EXPECT_EQ(seen.mid(1), QStringList({QStringLiteral("link read, saving 0"),
                                            QStringLiteral("quit, saving 0")}));
        EXPECT_EQ(stored(), rows);
        conn.checkpointsApart();
    }
}

TEST_F(DiskWaitNoticeTest, QueuedWorkAndAFocusChangeWaitUntilTheSaveHasReturnedThenRunInOrder)
{
    PostedWork apart;
    apart.ran = [&] { seen << QStringLiteral("work apart, saving %1").arg(saving); };
    drawn.leftBehind = [&] {
        seen << QStringLiteral("focus left at %1, level %2, saving %3")
                    .arg(stored())
                    .arg(conn.transactionLevel())
                    .arg(saving);
    };
    PostedWork reading;
    reading.ran = [&] {
        const int count = conn.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt();
        seen << QStringLiteral("read %1, level %2, saving %3")
                    .arg(count)
                    .arg(conn.transactionLevel())
                    .arg(saving);
    };
    int rows = 0;
    for (const auto& save : kSaves) {
        SCOPED_TRACE(save.name);
        seen.clear();
        FlushCounter::hold();
        QCoreApplication::postEvent(&apart, new QEvent(QEvent::User));
        drawn.update();
        // Both low-priority events come after the work posted at normal priority, and between
        // themselves in the order posted, which is the order expected below.
        QCoreApplication::postEvent(&drawn, new QFocusEvent(QEvent::FocusOut),
                                    Qt::LowEventPriority);
        QCoreApplication::postEvent(&reading, new QEvent(QEvent::User), Qt::LowEventPriority);
        saveSlowly(save.save);
        ++rows;

        EXPECT_EQ(seen, QStringList(QStringLiteral("drawn at %1, busy 1").arg(rows - 1)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }));
        // After the first save these read "focus left at 1, level 0" and "read 1, level 0": the
        // row that the drawing did not yet count is there, and no transaction is open.
        EXPECT_EQ(seen.mid(1),
                  QStringList({QStringLiteral("work apart, saving 0"),
                               QStringLiteral("focus left at %1, level 0, saving 0").arg(rows),
                               QStringLiteral("read %1, level 0, saving 0").arg(rows)}));
        EXPECT_EQ(stored(), rows);
        conn.checkpointsApart();
    }
}

// Asked while the disk holds the save (from the drawing, the one thing of the program that runs
// then): each runs once the save has returned, and the save is stored whole.
TEST_F(DiskWaitNoticeTest, WhatIsAskedDuringTheWaitRunsOnceTheSaveHasReturned)
{
    QObject context;
    QTimer zeroTimer;
    zeroTimer.setSingleShot(true);
    zeroTimer.setInterval(0);
    QObject::connect(&zeroTimer, &QTimer::timeout, &context,
                     [&] { seen << QStringLiteral("a zero timer ran, saving %1").arg(saving); });
    // Each entry asks for one thing from inside the paint and names the single line it should
    // leave once the save has returned.
    const struct
    {
        const char* name;
        std::function<void()> ask;
        QString ran;
    } asks[] = {
        {"a zero-wait single shot",
         [&] {
             QTimer::singleShot(0, &context, [&] {
                 seen << QStringLiteral("a single shot ran, saving %1").arg(saving);
             });
         },
         QStringLiteral("a single shot ran, saving 0")},
        {"a zero timer", [&] { zeroTimer.start(); }, QStringLiteral("a zero timer ran, saving 0")},
        {"a queued call that opens a box",
         [&] {
             QMetaObject::invokeMethod(
                 &context,
                 [&] {
                     // The timer is started before exec() and fires in the box's own event loop,
                     // where it rejects the box; without it exec() would not return.
                     QDialog box;
                     QTimer answer;
                     answer.setSingleShot(true);
                     QObject::connect(&answer, &QTimer::timeout, &box, &QDialog::reject);
                     answer.start(0);
                     seen << QStringLiteral("a box opened, saving %1").arg(saving);
                     box.exec();
                 },
                 Qt::QueuedConnection);
         },
         QStringLiteral("a box opened, saving 0")},
        {"a queued call that closes the connection",
         [&] {
             QMetaObject::invokeMethod(
                 &context,
                 [&] {
                     seen << QStringLiteral("the connection closed, saving %1").arg(saving);
                     conn.close();
                 },
                 Qt::QueuedConnection);
         },
         QStringLiteral("the connection closed, saving 0")},
        {"another window activated", [&] { asked.activateWindow(); },
         QStringLiteral("a window activated, saving 0")},
    };
    ActivationSeen activations;
    activations.seen = [&] { seen << QStringLiteral("a window activated, saving %1").arg(saving); };
    asked.installEventFilter(&activations);
    int rows = 0;
    for (const auto& ask : asks) {
        SCOPED_TRACE(ask.name);
        // The window to be activated must not be the active one already, or asking for it would
        // bring no activation event.
        drawn.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&drawn));
        seen.clear();
        const std::function<void()> painted = drawn.painted;
        drawn.painted = [&] {
            // Only the first paint of a save asks: painted() adds an entry, so the list is no
            // longer empty at a later one. The asking comes first because painted() lets the flush
            // go.
            if (saving && seen.isEmpty())
                ask.ask();
            painted();
        };
        FlushCounter::hold();
        drawn.update();
        EXPECT_NO_THROW(saveSlowly(kSaves[rows % 2].save));
        ++rows;
        // Put back before the round ends, as the wrapper refers to locals of this round.
        drawn.painted = painted;

        EXPECT_EQ(seen, QStringList(QStringLiteral("drawn at %1, busy 1").arg(rows - 1)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }));
        EXPECT_EQ(seen.mid(1), QStringList(ask.ran));
        // One case closes the connection, and the next round needs it open.
        if (!conn.isOpen())
            conn.open(path);
        EXPECT_EQ(stored(), rows);
        conn.checkpointsApart();
    }
    asked.removeEventFilter(&activations);
}

} // namespace
