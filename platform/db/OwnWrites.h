// What the school's file and SQLite's record of its copies of the log into it look like after
// the program's own last write to the file, so that a change made by anything else is told from
// it: a backup copied over the file in place, a truncation. SQLite writes the file itself only
// when it copies the log into it (a checkpoint), and every connection, another program's too,
// records that copy in the log's index before it writes the file (Db::Checkpoints); a copy over
// the file never touches the index.
#pragma once

#include <QString>
#include <optional>

namespace Db {

struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> fileStampOf(const QString& path);

namespace OwnWrites {

// A connection of this program opened `file` (a canonical path; its state now is its own); until
// the matching forget(), its own writes are recorded.
void watch(const QString& file);
void forget(const QString& file);

// The log's index of `file` as SQLite maps it in this process (Db::walIndexOf), named `indexFile`
// as SQLite names it, used while a connection that maps it stays open: until the matching
// dropIndex(), before that connection closes. Without an index, any change of the file is taken
// for one from outside.
void useIndex(const QString& file, const volatile void* index, const QString& indexFile);
void dropIndex(const QString& file);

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

// The state after a commit of the program's own, which wrote the log alone (a change of the
// file found before it is still told).
void record(const QString& path);

// Whether the file at `path` changed (its length, modified or changed time) since the program's
// own last write while the log's index shows no work of SQLite's and no other program copies a
// log into it: something other than SQLite wrote it. A change that came with SQLite's work is
// another SQLite program's checkpoint, and becomes the state to compare with.
bool changedOutside(const QString& path);

// The open file (canonical) that `path` names, itself or one of its journals, by name or as the
// same file; empty when it names none: for whatever writes a file the user chose.
QString openFileNamedBy(const QString& path);

} // namespace OwnWrites
} // namespace Db
