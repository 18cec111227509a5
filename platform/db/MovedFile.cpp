/*
 * Identifies a file by its device and inode numbers, and uses that to check whether an opened
 * database file is still the one at its path and whether this process has a given file open. The
 * sentences for refused writes are built here too. Connections noted as moved are kept with their
 * reason in one process-wide map behind a mutex, keyed by the handle's address. An entry lasts
 * until forgetMoved drops it, so that has to happen before another connection can be given the
 * same address.
 */
#include "platform/db/MovedFile.h"

#include <QFile>
#include <QHash>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>

namespace Db {
namespace {

struct MovedHandles
{
    std::mutex mutex;
    QHash<const sqlite3*, QString> handles;
};

MovedHandles& movedHandles()
{
    // Built once, on the first call, even when several threads make it together; after that, each
    // use of the map has to hold the mutex.
    static MovedHandles m;
    return m;
}

FileId idOf(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

std::optional<FileId> fileIdOf(const QString& path)
{
    struct stat st
    {
    };
    // stat follows symbolic links, so a link turned to another file gives a different id. A
    // failure of whatever kind, not just a missing file, gives nullopt.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return idOf(st);
}

bool hasMoved(sqlite3* db, const QString& path, const std::optional<FileId>& opened)
{
    // A database in memory has no file to lose.
    if (!opened)
        return false;
    int moved = 0;
    // An error from the file control is no answer, so it falls through to the comparison of ids
    // below.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return true;
    // SQLite compares the inode alone; a folder made again may sit on another device.
    const std::optional<FileId> now = fileIdOf(path);
    // A path that names nothing now counts as moved, and so does one whose stat fails for another
    // reason.
    return !now || *now != *opened;
}

QString whatBecameOfTheFile(AtPath now)
{
    return now == AtPath::Nothing
               ? QStringLiteral("The school's file was moved or deleted while Talvora was open")
               : QStringLiteral("Another file was put in the place of the school's file while "
                                "Talvora was open (renamed over it, as a backup put back is, or a "
                                "link pointed to it)");
}

QString movedText(AtPath now)
{
    return whatBecameOfTheFile(now) +
           (now == AtPath::Nothing
                ? QStringLiteral(": this change was not saved. Close Talvora and start it again "
                                 "once the school's file is back in its place.")
                : QStringLiteral(": this change was not saved, so that the file now there stays "
                                 "as it was put there. Close Talvora and start it again to work "
                                 "with that file."));
}

QString movedText()
{
    return QStringLiteral("The school's file was moved, renamed over or deleted while Talvora "
                          "was open: this change was not saved, so that a file put in its place "
                          "stays as it was put there. Close Talvora and start it again.");
}

QString holdLostText()
{
    return QStringLiteral("Talvora lost its hold on the school's file while it was open (its "
                          "locks on the file were dropped, or its journals taken away), so "
                          "another program may have written the file since: this change was not "
                          "saved, so that nothing another program saved meanwhile is undone. "
                          "Close Talvora and start it again.");
}

void noteMoved(sqlite3* db, const QString& why)
{
    MovedHandles& m = movedHandles();
    const std::lock_guard lock(m.mutex);
    // Noting a handle a second time replaces its earlier reason.
    m.handles.insert(db, why);
}

QString notedMovedText(sqlite3* db)
{
    MovedHandles& m = movedHandles();
    const std::lock_guard lock(m.mutex);
    // A handle that was not noted gets the general words, not an empty reason.
    return m.handles.value(db, movedText());
}

void forgetMoved(sqlite3* db)
{
    MovedHandles& m = movedHandles();
    const std::lock_guard lock(m.mutex);
    m.handles.remove(db);
}

bool isNotedMoved(sqlite3* db)
{
    MovedHandles& m = movedHandles();
    const std::lock_guard lock(m.mutex);
    return m.handles.contains(db);
}

bool heldOpenHere(const QString& path)
{
    const std::optional<FileId> wanted = fileIdOf(path);
    if (!wanted)
        return false;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool held = false;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat st
        {
        };
        // Only an entry whose whole name is a number counts, which leaves out "." and ".."; "12"
        // is checked as descriptor 12. Comparing ids instead of names also finds the file when it
        // was opened through a link.
        if (end != entry->d_name && *end == '\0' && ::fstat(int(fd), &st) == 0 &&
            idOf(st) == *wanted) {
            held = true;
            break;
        }
    }
    ::closedir(fds);
    return held;
}

} // namespace Db
