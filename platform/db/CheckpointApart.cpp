#include "platform/db/CheckpointApart.h"

#include "platform/base/LogCategories.h"
#include "platform/db/OwnWrites.h"

#include <QLoggingCategory>
#include <sqlite3.h>

namespace Db {
namespace {

void copyLog(const QString& path, const std::optional<FileId>& id)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const OwnWrites::Writing copying(path);
    if (rc == SQLITE_OK && !hasMoved(db, path, id) && !copying.fileChangedOutside()) {
        // A connection finds its file's log at its first read; until then it has none to copy.
        rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        // Emptied, the log holds nothing a kill could leave beside another file. Without a busy
        // handler nobody waits: a reader or writer at work keeps the log, copied as far as it
        // may be, and the next save or the watch of the file empties it.
        if (rc == SQLITE_OK)
            rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                           nullptr);
    }
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        qCWarning(lcDb).noquote() << "the write-ahead log of" << path
                                  << "was not copied into the file:"
                                  << QString::fromUtf8(db ? sqlite3_errmsg(db)
                                                          : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
}

} // namespace

void CheckpointApart::start(const QString& path, const std::optional<FileId>& id)
{
    if (m_running.load())
        return;
    wait();
    m_running = true;
    m_thread = std::thread([this, path, id] {
        copyLog(path, id);
        ++m_ended;
        m_running = false;
    });
}

void CheckpointApart::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace Db
