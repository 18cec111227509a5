// Each road that closes the program, asked while a save waits for a slow disk and just after it,
// before the save's handler has told the windows (the member broadcast): the handler's window
// and model are there until it has returned, the save is stored, and then the road closes the
// window and ends the program's loop with success.
#include "core/ui/ClosingRoad.h"
#include "core/ui/DiskWaitNotice.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/WindowKinds.h"
#include "members/ui/StudentUpdater.h"
#include "tests/members/MemberListenerStandIns.h"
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
#include <QWindow>
#include <csignal>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each asks from any thread, as the window system, a signal or another thread asks.
struct Road
{
    const char* name;
    std::function<void(QWindow* window)> ask;
    bool asksExit; // "Confirm Exit" is asked, and answered Yes
};

const Road kRoads[] = {
    {"SIGTERM", [](QWindow*) { std::raise(SIGTERM); }, false},
    {"the close box", [](QWindow* window) { QCoreApplication::postEvent(window, new QCloseEvent); },
     true},
    {"File, Exit", [](QWindow*) { Routines::closeallLater(false, true); }, true},
    {"the session's end",
     [](QWindow*) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }, false},
    {"a quit",
     [](QWindow*) {
         QMetaObject::invokeMethod(
             qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
     },
     false},
};

enum class Moment
{
    DuringTheSave,
    JustAfter
};

struct Case
{
    Road road;
    Moment moment;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Road& road : kRoads)
        for (const Moment moment : {Moment::DuringTheSave, Moment::JustAfter})
            all.push_back({road, moment});
    return all;
}

// The member browser in small: a button stands for a row's Active box, whose handler saves and
// then tells the windows.
class TickingList : public MemberWindowStandIn, public KindStandIn<MemberListWindow>
{
public:
    std::function<void()> closed;

    TickingList()
    {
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

class ClosingDuringSaveTest : public SavesOnASlowDisk, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        SavesOnASlowDisk::SetUp();
        // As the program runs: only its closing road ends it.
        QApplication::setQuitOnLastWindowClosed(false);
        WindowFactory::reset();
        WindowFactory::registerKind(MemberListKind, [] { return new TickingList; });
    }
    void TearDown() override
    {
        WindowFactory::reset();
        QApplication::setQuitOnLastWindowClosed(true);
        Routines::setMainWindowGoneListener({});
        SavesOnASlowDisk::TearDown();
    }
};

TEST_P(ClosingDuringSaveTest, TheRoadClosesOnceTheSaveHasReturnedAndTheProgramEndsWithSuccess)
{
    const Road& road = GetParam().road;
    const Moment moment = GetParam().moment;
    const DiskWaitNotice notice;
    // The closing check, as the background window runs it once a main window has gone; a check
    // still asked when the test ends goes with it.
    QObject closingCheck;
    Routines::setMainWindowGoneListener([&closingCheck] {
        QTimer::singleShot(0, &closingCheck, [] { Routines::endifnowindows(); });
    });
    QStringList seen;
    bool saving = false;
    QPointer<TickingList> window = static_cast<TickingList*>(WindowFactory::create(MemberListKind));
    // A second window that hears the broadcast, as a member window would.
    QPointer<MemberWindowStandIn> member = new MemberWindowStandIn;
    QStringList heard;
    member->duringCall = [&heard] { heard << Members::studentUpdater().keylist(); };
    window->resize(300, 200);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWindow* const shown = window->windowHandle();
    QPointer<QStandardItemModel> model = window->model;
    const auto state = [&] {
        return QStringLiteral("window shown %1, model there %2")
            .arg(window && window->isVisible())
            .arg(!model.isNull());
    };
    window->duringCall = [&] { seen << QStringLiteral("told, ") + state(); };
    window->closed = [&] { seen << QStringLiteral("closed, saving %1").arg(saving); };
    QObject::connect(window->tick, &QPushButton::clicked, window, [&] {
        saving = true;
        std::thread asker;
        if (moment == Moment::DuringTheSave) {
            FlushCounter::hold();
            // Asked while the commit's flush is held, the windows' thread waiting for it.
            asker = std::thread([&] {
                if (FlushCounter::awaitHeld(1))
                    road.ask(shown);
                FlushCounter::letGo();
            });
        }
        kSaves[1].save(conn);
        if (asker.joinable())
            asker.join();
        if (moment == Moment::JustAfter)
            road.ask(shown);
        Members::studentUpdater().add(QStringLiteral("S1"), false, true, QString());
        saving = false;
        seen << QStringLiteral("saved, ") + state();
        if (model)
            model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    });
    QTimer::singleShot(0, window, [&] { QTest::mouseClick(window->tick, Qt::LeftButton); });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    stuck.start(30s);

    const int status = Routines::exec();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen, QStringList({QStringLiteral("told, window shown 1, model there 1"),
                                 QStringLiteral("saved, window shown 1, model there 1"),
                                 QStringLiteral("closed, saving 0")}));
    EXPECT_EQ(heard, QStringList(QStringLiteral("'S1'")));
    EXPECT_EQ(stored(), 1);
    QStringList asked;
    for (const auto& question : dialogs().asked())
        asked << question.message.title;
    EXPECT_EQ(asked, road.asksExit ? QStringList(QStringLiteral("Confirm Exit")) : QStringList());
    Routines::setMainWindowGoneListener({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    delete window;
    delete member;
}

INSTANTIATE_TEST_SUITE_P(Roads, ClosingDuringSaveTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.index);
                         });

} // namespace
