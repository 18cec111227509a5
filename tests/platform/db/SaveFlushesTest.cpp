// A save waits for the disk at most twice on the thread that makes it (the log's start and its
// commit) and at least once, so that it is on disk when it says saved; the log is copied into
// the file and emptied on a thread of its own, with flushes of its own.
#include "platform/db/CheckpointApart.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QFileInfo>
#include <functional>

namespace {

class SaveFlushesTest : public TalvoraTest
{
};

struct SaveCase
{
    const char* name;
    int rows;      // each a page of its own
    int saves = 1; // one after another, without waiting for the copies
};

TEST_F(SaveFlushesTest, ASaveWaitsForAtMostTwoFlushesAndTheLogIsStillEmptied)
{
    const SaveCase cases[] = {
        {"one statement", 0},
        {"a transaction of a few pages", 20},
        {"a transaction longer than the log is let grow", 2 * Db::CheckpointApart::Pages},
        {"saves one after another", 3, 10},
    };
    const QString path = homeFile(QStringLiteral("school.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("CREATE TABLE t (v BLOB)"));
    conn.checkpointsApart();
    int stored = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int allBefore = FlushCounter::inAll();
        int desk = 0;
        for (int save = 0; save < c.saves; ++save) {
            const int before = FlushCounter::onThisThread();
            if (c.rows == 0) {
                conn.execNative(QStringLiteral("INSERT INTO t VALUES (randomblob(3000))"));
            } else {
                Db::Transaction transaction(conn);
                for (int row = 0; row < c.rows; ++row)
                    conn.execNative(QStringLiteral("INSERT INTO t VALUES (randomblob(3000))"));
                transaction.commit();
            }
            const int flushes = FlushCounter::onThisThread() - before;
            EXPECT_GE(flushes, 1) << "save " << save;
            EXPECT_LE(flushes, 2) << "save " << save;
            desk += flushes;
            stored += std::max(c.rows, 1);
        }
        conn.checkpointsApart();
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        // The copy into the file was flushed too, on the copy's own thread.
        EXPECT_GT(FlushCounter::inAll() - allBefore, desk);
    }
    Db::Connection other;
    other.open(path, false);
    EXPECT_EQ(other.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), stored);
}

// The first save of a connection opened on an existing school, as the program's first save of a
// session: the log's folder was flushed when the connection made the log, not with the save.
TEST_F(SaveFlushesTest, AConnectionsFirstSaveWaitsForAtMostTwoFlushes)
{
    const QString path = homeFile(QStringLiteral("school.kvd"));
    {
        Db::Connection made;
        made.open(path);
        made.execNative(QStringLiteral("CREATE TABLE t (v BLOB)"));
    }
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    Db::Connection conn;
    conn.open(path, false);
    const int before = FlushCounter::onThisThread();
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (randomblob(3000))"));
    const int flushes = FlushCounter::onThisThread() - before;
    EXPECT_GE(flushes, 1);
    EXPECT_LE(flushes, 2);
}

} // namespace
