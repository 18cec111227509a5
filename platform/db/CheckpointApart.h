// The write-ahead log copied into the file and emptied on a thread and a connection of its own.
// Done inside a commit, on the thread that commits, the copy would make the windows' thread wait
// while the file is written and flushed to disk, a wait of several flushes (hundreds of
// milliseconds on a busy disk). A commit is durable once its log is on disk, so the copy may run
// apart.
#pragma once

#include "platform/db/MovedFile.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace Db {

// Copies the log of the file at `path` into it and empties it, on the caller's thread and a
// connection of its own. A file at the path that is not the one known as `id` (put there since)
// is neither read nor written: a connection's first read would make journals beside it. True
// when a reader or writer at work kept the log.
bool emptyLogOf(const QString& path, const std::optional<FileId>& id);

class CheckpointApart
{
public:
    // The log's length, in pages, past which SQLite would copy it inside the commit.
    static constexpr int Pages = 1000;
    // A log a reader kept from being emptied is tried again after these, doubling in between.
    static constexpr std::chrono::milliseconds FirstRetry{10};
    static constexpr std::chrono::milliseconds LastRetry{1000};

    CheckpointApart() = default;
    ~CheckpointApart() { wait(); }
    CheckpointApart(const CheckpointApart&) = delete;
    CheckpointApart& operator=(const CheckpointApart&) = delete;

    // Copies the log of the file at `path` (known as `id` when it was opened) into it and empties
    // it; a file no longer at the path is left alone. Asked while a copy runs, the copy is made
    // once more after it, so that what the latest commit wrote is copied too; a log that a
    // reader kept is tried again until it is emptied.
    void start(const QString& path, const std::optional<FileId>& id);
    // Until no copy runs or is asked for; a log kept by a reader is not tried again.
    void wait();
    // Whether a copy runs or is asked for.
    bool running() const;
    // How many copies have ended since this was made: for tests.
    int ended() const;

private:
    void copyWhileAsked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    bool m_running = false;
    bool m_again = false;
    bool m_stopRetrying = false;
    QString m_path;
    std::optional<FileId> m_id;
    int m_ended = 0;
};

} // namespace Db
