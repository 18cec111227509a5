/*
 * Probes the file system around a database and turns what it finds into one message for the user.
 * fileStateOf gathers facts into a FileState and changes nothing on the disk; troubleText then
 * reports the first cause that applies, so the order of its tests is their order of precedence.
 * The wording depends on the path and the FileState alone. That state is a snapshot: a journal or
 * the free space may have changed since the call that failed.
 */
#include "platform/db/FileTrouble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Db {
namespace {
// The endings are tried in this order, and the first journal found in trouble is the one reported.
const char* const kJournalEndings[] = {"-wal", "-shm", "-journal"};

// Whether this user may write the file at `name` by its mode and the kernel's say.
bool mayWrite(const QByteArray& name)
{
    // access answers for the real user of the process and also fails when the file is missing, so
    // callers rule that out first.
    return ::access(name.constData(), W_OK) == 0;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

FileState fileStateOf(const QString& path, int sysErrno)
{
    FileState state;
    // Handed in by the caller, because the system calls below may overwrite errno.
    state.sysErrno = sysErrno;
    const QByteArray file = QFile::encodeName(path);
    // The longest ending decides whether the path fits: 505 bytes give 513, one over
    // kLongestPathBytes, while 504 give 512 and still fit. The encoded name is measured because
    // the limit is in bytes, not characters.
    state.pathBytes = file.size() + qsizetype(std::strlen("-journal"));
    for (const char* ending : kJournalEndings) {
        const QByteArray journal = file + ending;
        struct stat st
        {
        };
        // lstat looks at a link itself, so a link that points nowhere is still found. A journal
        // that does not exist is no trouble.
        if (::lstat(journal.constData(), &st) != 0)
            continue;
        const bool link = S_ISLNK(st.st_mode);
        const bool folder = S_ISDIR(st.st_mode);
        // Links and folders are not tested for writing, so exactly one of the three flags is set
        // for the journal reported.
        const bool unwritable = !link && !folder && !mayWrite(journal);
        if (!link && !folder && !unwritable)
            continue;
        state.journal = QFile::decodeName(journal);
        state.journalIsLink = link;
        state.journalIsFolder = folder;
        state.journalUnwritable = unwritable;
        break;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // A folder that does not exist fails the first test and so is not called read-only.
    state.folderUnwritable = ::access(folder.constData(), F_OK) == 0 && !mayWrite(folder);
    struct statvfs disk
    {
    };
    // f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize. If the
    // call fails, freeBytes stays -1.
    if (::statvfs(folder.constData(), &disk) == 0)
        state.freeBytes = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    return state;
}

QString troubleText(const QString& path, const FileState& s)
{
    const QString file = native(path);
    if (s.pathBytes > kLongestPathBytes || s.sysErrno == ENAMETOOLONG) {
        return QStringLiteral("The path of the database '%1' is longer than Talvora can use (at "
                              "most %2 bytes with its journal's ending): nothing was saved. Move "
                              "the home folder (or the database) to a folder with a shorter path, "
                              "then start Talvora again.")
            .arg(file)
            .arg(kLongestPathBytes);
    }
    if (s.journalIsFolder) {
        return QStringLiteral("The journal '%2' of the database '%1' is a folder: nothing was "
                              "saved. Move that folder out of the way, then start Talvora again.")
            .arg(file, native(s.journal));
    }
    if (s.journalIsLink) {
        return QStringLiteral("The journal '%2' of the database '%1' is a symbolic link, and "
                              "Talvora writes its journal only to a file of its own: nothing was "
                              "saved. Delete the link (not what it points to), then start Talvora "
                              "again.")
            .arg(file, native(s.journal));
    }
    if (s.journalUnwritable) {
        return QStringLiteral("The journal '%2' of the database '%1' is read-only or belongs to "
                              "another user: nothing was saved. Make that file writable for you, "
                              "then start Talvora again.")
            .arg(file, native(s.journal));
    }
    if (s.folderUnwritable) {
        return QStringLiteral("The folder '%2' is read-only, so Talvora cannot keep the journal "
                              "of the database '%1' there: nothing was saved. Make the folder "
                              "writable for you, then start Talvora again.")
            .arg(file, native(QFileInfo(path).absolutePath()));
    }
    // An unknown size of -1 does not count as full by itself. With ENOSPC it does, and the message
    // then shows 0 KB; 524288 free bytes show as 512 KB.
    if (s.sysErrno == ENOSPC || (s.freeBytes >= 0 && s.freeBytes < kNearlyFullBytes)) {
        return QStringLiteral("The disk that holds the database '%1' is full (%2 KB free): "
                              "nothing was saved. Free some space on that disk, then try again.")
            .arg(file)
            .arg(qMax<qint64>(s.freeBytes, 0) / 1024);
    }
    if (s.sysErrno == EROFS) {
        return QStringLiteral("The disk that holds the database '%1' can only be read: nothing "
                              "was saved. Put the database on a disk Talvora may write to, then "
                              "start Talvora again.")
            .arg(file);
    }
    return {};
}

} // namespace Db
