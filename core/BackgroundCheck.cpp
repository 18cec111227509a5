#include "core/BackgroundCheck.h"

#include "core/DatabaseCheck.h"
#include "core/Log.h"
#include "platform/base/BackgroundPriority.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Interrupt.h"
#include "platform/db/SqliteError.h"

#include <QDir>
#include <QMetaObject>
#include <chrono>

namespace {
// How long a check that gave way to a write waits before it starts again: the write, and the
// other program's checkpoint it waited behind, go first.
constexpr auto kAgainAfter = std::chrono::seconds(1);

// A file that could not be checked is not known sound: it is written no more, as a damaged one.
QString uncheckedText(const QString& path, bool busy)
{
    const QString file = QDir::toNativeSeparators(path);
    if (busy)
        return QStringLiteral("Talvora could not check the database '%1': another program kept "
                              "it busy too long, so nothing is written to it now. Close Talvora "
                              "and the other programs that use the file, then start Talvora "
                              "again.")
            .arg(file);
    return QStringLiteral("Talvora could not read the whole of the database '%1' to check it, so "
                          "nothing is written to it now. Close Talvora, check the disk that "
                          "holds the file, then start Talvora again.")
        .arg(file);
}
} // namespace

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent) {}

BackgroundCheck::~BackgroundCheck()
{
    stop();
}

void BackgroundCheck::start(const QString& path, Job job, Decided decided)
{
    if (m_running)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_stopping = false;
    m_running = true;
    if (!job)
        job = [](Db::Connection& look) { return DatabaseCheck::damage(look); };
    m_result.reset();
    m_thread = std::thread([this, path, job = std::move(job), decided = std::move(decided)] {
        BackgroundPriority::yieldToTheDesk();
        run(path, job, decided);
    });
}

void BackgroundCheck::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    {
        std::unique_lock lock(m_mutex);
        m_wake.notify_all();
        // An interrupt that falls between two statements is lost, so it is repeated until the
        // thread has ended.
        while (m_running) {
            if (m_look)
                Db::interrupt(*m_look);
            m_ended.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    m_thread.join();
}

void BackgroundCheck::waitUntilEnded()
{
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundCheck::run(const QString& path, const Job& job, const Decided& decided)
{
    std::optional<QString> found = check(path, job);
    while (!found && !m_stopping) {
        qCInfo(lcStartup).noquote()
            << "the check of the whole database" << path << "gave way to a write; it starts again";
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, kAgainAfter, [this] { return m_stopping.load(); }))
                break;
        }
        found = check(path, job);
    }
    const QString damage = found.value_or(QString());
    // Told here, not through the event loop: damage shuts the file's writes before the next
    // commit, not a turn of the loop later.
    if (decided && !m_stopping)
        decided(damage);
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_ended.notify_all();
    if (m_stopping)
        return;
    // Queued to this object: dropped with it when it goes first.
    QMetaObject::invokeMethod(
        this,
        [this, damage] {
            if (m_stopping)
                return;
            m_result = damage;
            emit finished(damage);
        },
        Qt::QueuedConnection);
}

std::optional<QString> BackgroundCheck::check(const QString& path, const Job& job)
{
    Db::Connection look;
    const auto forget = [this] {
        const std::lock_guard lock(m_mutex);
        m_look = nullptr;
    };
    try {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return std::nullopt;
            look.openToLook(path);
            m_look = &look;
        }
        const Db::GivesWayToWrites givesWay(look);
        const QString damage = job(look);
        forget();
        if (damage.isEmpty()) {
            qCInfo(lcStartup).noquote() << "the whole database" << path << "is sound";
            return QString();
        }
        return Db::damagedText(path, damage);
    } catch (const Db::DbError& e) {
        forget();
        if (Db::isInterrupted(e))
            return std::nullopt; // stopped, or gave way
        if (Db::isDamaged(e))
            return e.message(); // names the file and says what to do
        qCWarning(lcStartup).noquote()
            << "the database" << path << "could not be checked:" << e.message();
        return uncheckedText(path, e.isBusy());
    } catch (const std::exception& e) {
        // Nothing may leave the thread.
        forget();
        qCWarning(lcStartup).noquote()
            << "the check of the database" << path << "failed:" << e.what();
        return uncheckedText(path, false);
    }
}
