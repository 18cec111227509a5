// Each road that closes the program, taken while a save waits for a slow disk: the member list's
// tick saves twice (its row, then its log), each save held by the disk, with the progress
// repainted after each, and the road is asked during the first wait. The handler's window and model
// are there until it has returned, both saves are stored, and then the road closes the window and
// ends the program's loop with success.
#include "core/ui/ClosingRoad.h"
#include "core/ui/DiskWaitNotice.h"
#include "core/ui/EndingFromOutside.h"
#include "core/ui/WindowKinds.h"
#include "tests/support/KindStandIns.h"
#include "tests/support/flushes/SavesOnASlowDisk.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct Road
{
    const char* name;
    std::function<void(QWidget& window)> ask;
    bool asksExit; // "Confirm Exit" is asked, and answered Yes
};

const Road kRoads[] = {
    {"SIGTERM", [](QWidget&) { ::kill(::getpid(), SIGTERM); }, false},
    {"the close box",
     [](QWidget& window) { QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent); },
     true},
    {"File, Exit", [](QWidget&) { Routines::closeallLater(false, true); }, true},
    {"the session's end",
     [](QWidget&) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }, false},
    {"a quit", [](QWidget&) { QCoreApplication::quit(); }, false},
};

// The member list in small: a button stands for a row's Active box, whose handler saves.
class TickingList : public QWidget, public KindStandIn<MemberListWindow>
{
public:
    std::function<void()> painted;
    std::function<void()> closed;

    TickingList()
    {
        WindowKinds::mark(this, MemberListKind);
        model = new QStandardItemModel(1, 1, this);
        auto* view = new QTableView(this);
        view->setModel(model);
        tick = new QPushButton(QStringLiteral("Active"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(view);
        layout->addWidget(tick);
    }

    QStandardItemModel* model;
    QPushButton* tick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted)
            painted();
    }
    void closeEvent(QCloseEvent* event) override
    {
        int cancel = 0;
        Routines::confirmexit(cancel, event->spontaneous() || !Routines::closing() ? 0 : 1);
        if (cancel) {
            event->ignore();
            return;
        }
        closed();
        Routines::markUnloaded(this);
        deleteLater();
    }
};

class DiskWaitRoadsTest : public SavesOnASlowDisk, public ::testing::WithParamInterface<Road>
{
protected:
    void SetUp() override
    {
        SavesOnASlowDisk::SetUp();
        // As the program runs: only its closing road ends it.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override
    {
        QApplication::setQuitOnLastWindowClosed(true);
        Routines::setMainWindowGoneListener({});
        SavesOnASlowDisk::TearDown();
    }
};

TEST_P(DiskWaitRoadsTest, TheRoadClosesOnceTheSaveHasReturnedAndTheProgramEndsWithSuccess)
{
    const Road& road = GetParam();
    const DiskWaitNotice notice;
    // The closing check, as the background window runs it once a main window has gone; a check
    // still asked when the test ends goes with it.
    QObject closingCheck;
    Routines::setMainWindowGoneListener([&closingCheck] {
        QTimer::singleShot(0, &closingCheck, [] { Routines::endifnowindows(); });
    });
    QStringList seen;
    bool saving = false;
    QPointer<TickingList> window = new TickingList;
    window->resize(300, 200);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->painted = [&] {
        if (!saving || !seen.isEmpty())
            return;
        seen << QStringLiteral("drawn while saving");
        road.ask(*window);
        FlushCounter::letGo();
    };
    window->closed = [&] { seen << QStringLiteral("closed, saving %1").arg(saving); };
    QPointer<QStandardItemModel> model = window->model;
    QObject::connect(window->tick, &QPushButton::clicked, window, [&] {
        saving = true;
        FlushCounter::setDelay(100ms);
        window->update();
        kSaves[1].save(conn);
        // The progress shown between the steps, as a long save shows it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        conn.execNative(QStringLiteral("INSERT INTO t VALUES ('log')"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FlushCounter::setDelay({});
        saving = false;
        seen << QStringLiteral("saved, window shown %1, model there %2")
                    .arg(window && window->isVisible())
                    .arg(!model.isNull());
        if (model)
            model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    });
    FlushCounter::hold();
    QTimer::singleShot(0, window, [&] { QTest::mouseClick(window->tick, Qt::LeftButton); });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    stuck.start(30s);

    const int status = Routines::exec();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen, QStringList({QStringLiteral("drawn while saving"),
                                 QStringLiteral("saved, window shown 1, model there 1"),
                                 QStringLiteral("closed, saving 0")}));
    EXPECT_EQ(stored(), 2);
    QStringList asked;
    for (const auto& question : dialogs().asked())
        asked << question.message.title;
    EXPECT_EQ(asked, road.asksExit ? QStringList(QStringLiteral("Confirm Exit")) : QStringList());
    Routines::setMainWindowGoneListener({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    delete window;
}

INSTANTIATE_TEST_SUITE_P(Roads, DiskWaitRoadsTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::to_string(info.index);
                         });

} // namespace
