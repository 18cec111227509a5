/*
 * Collects the keys of changed members and tells the loaded windows about them in batches. add()
 * may recompute ratings, queues the key, and then broadcasts, starts the wait or leaves the key
 * held. The timer and direct callers meet in doUpdates, which allows one running broadcast and
 * turns nested calls into another round. broadcastQueue moves the queue into m_batch and m_keylist
 * before calling the listeners, which read them during the call. One updater serves a login and
 * belongs to both the session and the application.
 */
#include "members/ui/StudentUpdater.h"

#include "core/DBCalls.h"
#include "core/RatingHook.h"
#include "core/Session.h"
#include "core/ui/ClosingRoad.h"
#include "core/ui/EventGuard.h"
#include "core/ui/RefreshListeners.h"
#include "core/ui/WindowFactory.h"
#include "core/ui/frmProgress.h"
#include "platform/base/Error.h"
#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlNames.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <exception>
#include <utility>

namespace {

// Single shot, as the interface asks for one tick per wait. The callback is tested at each tick
// because the updater clears it when it lets the timer go.
class QtWaitTimer final : public StudentUpdaterTimer
{
public:
    QtWaitTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (timeout)
                timeout();
        });
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// Repeated keys stay repeated, and an empty list gives an empty string.
QString inList(const QStringList& keys)
{
    QStringList quoted;
    quoted.reserve(keys.size());
    for (const QString& k : keys)
        quoted << Db::textLiteral(k);
    return quoted.join(QLatin1Char(','));
}

// The broadcast of one login: keys queued or broadcast under a login are not handed to the next.
// Owned by the application, so that its timer never outlives the event loop; the session drops
// it at the end of the login.
struct HeldUpdater
{
    QPointer<cStudentUpdater> updater;
    // If the application deleted the updater first, the QPointer is null and the delete does
    // nothing.
    ~HeldUpdater() { delete updater.data(); }
};

} // namespace

cStudentUpdater::cStudentUpdater(QObject* parent) : cStudentUpdater(nullptr, parent) {}

cStudentUpdater::cStudentUpdater(std::unique_ptr<StudentUpdaterTimer> timer, QObject* parent)
    : QObject(parent), m_timer(timer ? std::move(timer) : std::make_unique<QtWaitTimer>())
{
    listenToTimer();
}

void cStudentUpdater::listenToTimer()
{
    // The tick is an event of its own: its errors stop here.
    m_timer->timeout = [this] { EventGuard::run(lcMembers(), [this] { tmrAttendance_Timer(); }); };
}

cStudentUpdater::~cStudentUpdater()
{
    // The callback captures this, so it is cleared before the members it would use are destroyed.
    m_timer->timeout = nullptr;
}

void cStudentUpdater::add(const QString& k, bool hold, bool now, const QString& art)
{
    // Also ends a running wait when hold is set: keys queued earlier then wait for doUpdates or
    // for a later add without hold.
    m_timer->stop();
    // Keys queued before this one must not be stranded by a failing recompute.
    std::exception_ptr ratingFailure;
    if (!art.isEmpty()) {
        try {
            RatingHook::updateMemberRatings(art, k, false);
        } catch (...) {
            ratingFailure = std::current_exception();
        }
    }
    // Queued after the recompute, so a broadcast started below finds it done.
    m_queue << k;
    if (!hold) {
        if (now)
            doUpdates();
        else
            m_timer->start(kWaitMs);
    }
    // Raised last, once the key is queued and the broadcast or wait has been dealt with.
    if (ratingFailure)
        std::rethrow_exception(ratingFailure);
}

void cStudentUpdater::doUpdates()
{
    if (m_queue.isEmpty())
        return;
    if (m_broadcasting) {
        m_goAgain = true;
        return;
    }
    m_broadcasting = true;
    // Resets the flag even if a round throws; left set, it would make every later call return
    // early.
    const auto done = qScopeGuard([this] { m_broadcasting = false; });
    do {
        // Cleared before each round, so only a doUpdates call made during that round asks for
        // another. If a window adds k2 with now while k1 is broadcast, the nested call returns and
        // the second round carries k2.
        m_goAgain = false;
        broadcastQueue();
    } while (m_goAgain && !m_queue.isEmpty());
}

void cStudentUpdater::doUpdatesOrRaise()
{
    m_firstFailure = QString();
    doUpdates();
    // Tests for null rather than empty, so a failure with an empty message still counts. The
    // exchange leaves nothing behind for the next call.
    if (const QString failure = std::exchange(m_firstFailure, QString()); !failure.isNull())
        throw talvora::Error(failure);
}

void cStudentUpdater::broadcastQueue()
{
    std::unique_ptr<frmProgress> progress;
    if (m_queue.size() >= kProgressFrom) {
        const int windows = int(Routines::loadedForms().size());
        progress = std::make_unique<frmProgress>();
        progress->setWindowTitle(QStringLiteral("Updating Windows"));
        // Progress counts the windows to go through, not the keys.
        progress->pb()->setRange(0, windows);
        progress->show();
        progress->nextstep(0, QString());
    }

    // Emptying the queue first lets keys added by the called windows gather for a later batch
    // without altering this one.
    m_batch = std::exchange(m_queue, {});
    m_keylist = inList(m_batch);

    // A snapshot of guarded pointers: a called window may close others, and windows opened
    // meanwhile are not called in this round.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : WindowFactory::loadedInOrder())
        windows << w;
    for (const QPointer<QWidget>& window : windows) {
        // Closed while earlier windows were called.
        if (!window || Routines::isUnloaded(window))
            continue;
        if (auto* listener = qobject_cast<MemberListener*>(window.data())) {
            QString failure;
            EventGuard::runLogged(
                lcMembers(),
                QStringLiteral("the member broadcast in %1").arg(WindowFactory::kindOf(window)),
                [listener] { listener->updateMembers(); }, &failure);
            if (m_firstFailure.isNull())
                m_firstFailure = failure;
        }
        // Drawn in place: no event runs between the save and the handler's return.
        if (progress && progress->pb()->maximum() > progress->pb()->value())
            progress->nextstep(progress->pb()->value() + 1, QString());
    }
}

// The old timer is unhooked and stopped before it is replaced. Queued keys stay queued, but no
// wait is running for them until the next add without hold.
void cStudentUpdater::setTimer(std::unique_ptr<StudentUpdaterTimer> timer)
{
    m_timer->timeout = nullptr;
    m_timer->stop();
    m_timer = std::move(timer);
    listenToTimer();
}

void cStudentUpdater::refillRemoved()
{
    m_removed = m_batch;
}

void cStudentUpdater::dropRemoved(const QString& k)
{
    m_removed.removeAll(k);
}

void cStudentUpdater::tmrAttendance_Timer()
{
    m_timer->stop();
    doUpdates();
}

namespace Members {

cStudentUpdater& studentUpdater()
{
    HeldUpdater& held = Session::current().part<HeldUpdater>();
    // Also makes a new updater if the earlier one has been deleted.
    if (!held.updater)
        held.updater = new cStudentUpdater(QCoreApplication::instance());
    return *held.updater;
}

} // namespace Members
