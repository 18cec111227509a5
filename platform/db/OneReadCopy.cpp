#include "platform/db/OneReadCopy.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace Db {
namespace {

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

// A file too large for its disk, or for this process, wants room as a full disk does.
bool wantsRoom(int code, int sysErrno)
{
    return (code & 0xff) == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EFBIG;
}

// Makes the copy's file, readable by this user alone and never one that was there already; says
// why it could not.
QString makeEmpty(const QString& to)
{
    const int fd =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return QStringLiteral("the copy %1 could not be made: %2")
            .arg(to, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    return {};
}

// Copies every page of `from` into the empty file at `to`; SQLite's result code.
int copyPages(sqlite3* from, const QString& to, sqlite3*& copy)
{
    int rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(copy, 1);
    // Scratch: nothing to roll back and nothing to keep after a crash.
    rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr,
                      nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", from, "main");
    if (!backup)
        return sqlite3_extended_errcode(copy);
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        return finished != SQLITE_OK ? finished : stepped;
    if (finished != SQLITE_OK)
        return finished;
    // The pages say the file is in a write-ahead log's keeping, as the original is: a plain file
    // is read with no journal made beside it.
    return sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

} // namespace

QString copyInOneRead(Connection& from, const QString& to)
{
    const char* named = sqlite3_db_filename(from.handle(), "main");
    const QString source = named ? QString::fromUtf8(named) : from.path();
    const qint64 size = QFileInfo(source).size();
    const QString folder = QFileInfo(to).absolutePath();
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < size) {
        return QStringLiteral("the folder %1 has %2 free, and the file takes %3")
            .arg(folder, megabytes(disk.bytesAvailable()), megabytes(size));
    }
    if (const QString notMade = makeEmpty(to); !notMade.isEmpty())
        return notMade;
    sqlite3* copy = nullptr;
    const int rc = copyPages(from.handle(), to, copy);
    const int sysErrno = copy ? sqlite3_system_errno(copy) : 0;
    const QString words = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    sqlite3_close(copy);
    if (rc == SQLITE_OK)
        return {};
    removeCopy(to);
    if (wantsRoom(rc, sysErrno)) {
        const QString cause =
            sysErrno != 0
                ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(sysErrno)))
                : QString();
        return QStringLiteral("the copy %1 did not fit: %2%3").arg(to, words, cause);
    }
    throw DbError(QStringLiteral("copying %1 into %2 failed: %3").arg(source, to, words), rc);
}

void removeCopy(const QString& copy)
{
    for (const char* ending : {"", "-journal", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(ending));
}

} // namespace Db
