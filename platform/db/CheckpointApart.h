// The write-ahead log copied into the file on a thread and a connection of its own. SQLite would
// otherwise do it inside the commit that fills the log, on the thread that commits: the windows'
// thread waits while the file is written and flushed to disk (hundreds of milliseconds on a busy
// disk). A commit is durable once its log is on disk, so the copy may run apart.
#pragma once

#include "platform/db/MovedFile.h"

#include <QString>
#include <atomic>
#include <optional>
#include <thread>

namespace Db {

class CheckpointApart
{
public:
    // The log's length, in pages, past which a commit has it copied (SQLite's own default).
    static constexpr int Pages = 1000;

    CheckpointApart() = default;
    ~CheckpointApart() { wait(); }
    CheckpointApart(const CheckpointApart&) = delete;
    CheckpointApart& operator=(const CheckpointApart&) = delete;

    // Copies the log of the file at `path` (known as `id` when it was opened) into it, unless a
    // copy still runs; a file no longer at the path is left alone.
    void start(const QString& path, const std::optional<FileId>& id);
    // Until the copy running, if any, has ended.
    void wait();
    // How many copies have ended since this was made: for tests.
    int ended() const { return m_ended.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_ended{0};
};

} // namespace Db
