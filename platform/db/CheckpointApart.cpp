#include "platform/db/CheckpointApart.h"

#include "platform/base/LogCategories.h"

#include <QLoggingCategory>
#include <algorithm>
#include <pthread.h>
#include <sqlite3.h>

namespace Db {

bool emptyLogOf(const QString& path, const std::optional<FileId>& id)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK && !hasMoved(db, path, id)) {
        // A connection finds its file's log at its first read; until then it has none to copy.
        rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        // Emptied, the log holds nothing a kill could leave beside another file. Without a busy
        // handler nobody waits: a reader or writer at work keeps the log, copied as far as it
        // may be, and the copy is tried again.
        // The read opened the log at the path: a file put there meanwhile keeps its log.
        // The log is copied and flushed first without the write lock, so that the program's
        // next save need not wait for the disk's flushes; emptying it then takes an instant.
        if (rc == SQLITE_OK && !hasMoved(db, path, id))
            rc =
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc == SQLITE_OK && !hasMoved(db, path, id))
            rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                           nullptr);
    }
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        qCWarning(lcDb).noquote() << "the write-ahead log of" << path
                                  << "was not copied into the file:"
                                  << QString::fromUtf8(db ? sqlite3_errmsg(db)
                                                          : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return rc == SQLITE_BUSY;
}

void CheckpointApart::start(const QString& path, const std::optional<FileId>& id)
{
    std::unique_lock lock(m_mutex);
    m_path = path;
    m_id = id;
    if (m_running) {
        m_again = true;
        m_changed.notify_all();
        return;
    }
    m_running = true;
    m_stopRetrying = false;
    // The last copy's thread has ended its work; only its end is left to join.
    std::thread ended = std::move(m_thread);
    lock.unlock();
    if (ended.joinable())
        ended.join();
    lock.lock();
    m_thread = std::thread([this] { copyWhileAsked(); });
}

void CheckpointApart::copyWhileAsked()
{
    pthread_setname_np(pthread_self(), "log copy");
    std::unique_lock lock(m_mutex);
    std::chrono::milliseconds pause = FirstRetry;
    for (;;) {
        m_again = false;
        const QString path = m_path;
        const std::optional<FileId> id = m_id;
        lock.unlock();
        const bool kept = emptyLogOf(path, id);
        lock.lock();
        ++m_ended;
        if (m_again)
            continue;
        // Kept by a reader, which lets go soon as a rule: tried again, less often the longer
        // it holds, until the connection waits for the copy (it closes, say).
        if (!kept || m_stopRetrying)
            break;
        m_changed.wait_for(lock, pause, [this] { return m_again || m_stopRetrying; });
        if (m_stopRetrying && !m_again)
            break;
        pause = std::min(pause * 2, LastRetry);
    }
    m_running = false;
    m_changed.notify_all();
}

void CheckpointApart::wait()
{
    std::unique_lock lock(m_mutex);
    m_stopRetrying = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_running; });
    std::thread ended = std::move(m_thread);
    lock.unlock();
    if (ended.joinable())
        ended.join();
}

bool CheckpointApart::running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

int CheckpointApart::ended() const
{
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

} // namespace Db
