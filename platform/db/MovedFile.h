// Whether the path a connection opened still names the file it holds: staff restore last night's
// copy over the school's file, or remove its folder, while the program runs. Writes to a file
// moved away would be lost with it, and its journal left beside the file now at the path would
// spoil that file; so a connection whose file has moved writes nothing more.
#pragma once

#include <QString>
#include <optional>

struct sqlite3;

namespace Db {

// What the device and inode numbers say of the file at a path.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> fileIdOf(const QString& path);

// Whether the file `db` opened as `path` (known as `opened` then; nothing for a database in
// memory) is no longer the one at the path.
bool hasMoved(sqlite3* db, const QString& path, const std::optional<FileId>& opened);

// What the path names in place of the file opened there: the only fact the words of a moved
// file are picked by. No file: it was moved or deleted (nothing tells which). Another file: one
// was renamed over it, or a link pointed elsewhere.
enum class AtPath
{
    Nothing,
    AnotherFile,
};
// What became of the school's file, in a sentence for the user.
QString whatBecameOfTheFile(AtPath now);
// What a write refused for that reason says.
QString movedText(AtPath now);
// The same where the path was not looked at: the words name every case.
QString movedText();
// What a write refused because the process lost its locks on the file says: another program
// may have written it since, and a write now would undo that.
QString holdLostText();

// A connection whose file moved (or that lost its hold on it): its failing statements raise
// `why`.
void noteMoved(sqlite3* db, const QString& why = movedText());
void forgetMoved(sqlite3* db);
bool isNotedMoved(sqlite3* db);
// Why the connection's writes are refused, once noted.
QString notedMovedText(sqlite3* db);

// Whether this process holds the file at `path` open: the journal of a connection of its own.
bool heldOpenHere(const QString& path);

} // namespace Db
