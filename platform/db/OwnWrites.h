// What the school's file and its log look like after the program's own last write to the file,
// so that a change made by anything else is told from it: a backup copied over the file in place,
// a truncation. SQLite writes the file itself only when it copies the log into it (a
// checkpoint); another program's SQLite does so only after adding to the log, which a copy over
// the file never touches.
#pragma once

#include <QString>
#include <optional>

namespace Db {

struct FileState
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState&) const = default;
};
std::optional<FileState> fileStateOf(const QString& path);

namespace OwnWrites {

// A connection of this program opened `file` (a canonical path; its state now is its own); until
// the matching forget(), its own writes are recorded.
void watch(const QString& file);
void forget(const QString& file);

// Around every write of the program's own to the file itself (a checkpoint, on any thread or
// connection): while one runs no outside change is told, and its end records what it left.
class Writing
{
public:
    explicit Writing(QString path);
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    // The file was changed by something else before this write began: it must not go on.
    bool fileChangedOutside() const { return m_outside; }

private:
    QString m_path;
    bool m_outside = false;
};

// The state after a commit of the program's own, which wrote the log alone.
void record(const QString& path);

// Whether the file at `path` changed (its length, modified or changed time) since the program's
// own last write while its log was not written: something other than SQLite wrote it. A change
// that came with a write of the log is another SQLite writer's, and becomes the state to compare
// with.
bool changedOutside(const QString& path);

} // namespace OwnWrites
} // namespace Db
