// Why the disk refused the school's file, found by looking at the file, its journals, its folder
// and its disk once SQLite has failed: so that a message names the real cause (a journal that is
// a folder, a link or someone else's, a path too long, a nearly full disk) and what to do about
// it, rather than SQLite's "unable to open database file".
#pragma once

#include <QString>

namespace Db {

// What was found beside the database at `path`.
struct FileState
{
    qsizetype pathBytes = 0; // the longest of its files' paths, in bytes
    QString journal = {};    // the journal (-wal, -shm) found in the way; empty for none
    bool journalIsFolder = false;
    bool journalIsLink = false;
    bool journalUnwritable = false;
    bool folderUnwritable = false;
    qint64 freeBytes = -1; // on its disk; -1 when unknown
    int sysErrno = 0;      // the system's last error of the failed call, when known
};

// The longest path, in bytes, that SQLite opens.
inline constexpr qsizetype kLongestPathBytes = 512;
// Below this much free space a failed write is put down to the full disk.
inline constexpr qint64 kNearlyFullBytes = 1024 * 1024;

FileState fileStateOf(const QString& path, int sysErrno);

// The cause found, in the user's words, naming the file and what to do, in sentences that each
// end in one full stop; empty when the state shows none.
QString troubleText(const QString& path, const FileState& state);

} // namespace Db
