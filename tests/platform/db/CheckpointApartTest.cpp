// A commit that leaves the write-ahead log long has it copied into the file on a thread of its
// own, not inside the commit: the log is then written again from its start, so that it stays
// about one copy long however much is written, and nothing committed is lost. The log emptied
// apart after a save keeps no save waiting while the disk flushes the copy.
#include "platform/db/CheckpointApart.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QFileInfo>

namespace {

class CheckpointApartTest : public TalvoraTest
{
protected:
    void TearDown() override
    {
        FlushCounter::letGo();
        TalvoraTest::TearDown();
    }
};

TEST_F(CheckpointApartTest, TheLogIsCopiedApartAndStaysShort)
{
    const QString path = homeFile(QStringLiteral("school.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("CREATE TABLE t (v BLOB)"));
    // Each commit long enough to be copied apart; a shorter one empties the log itself.
    constexpr int Commits = 6;
    constexpr int RowsACommit = Db::CheckpointApart::Pages + 200; // a page each
    for (int i = 0; i < Commits; ++i) {
        Db::Transaction transaction(conn);
        for (int row = 0; row < RowsACommit; ++row)
            conn.execNative(QStringLiteral("INSERT INTO t VALUES (randomblob(3000))"));
        transaction.commit();
        // The copy, when one began, ends before the next commit, which then starts the log anew.
        conn.checkpointsApart();
    }
    const int pages = Commits * RowsACommit;
    EXPECT_GE(conn.checkpointsApart(), pages / Db::CheckpointApart::Pages - 1);
    const qint64 pageSize = conn.scalarNative(QStringLiteral("PRAGMA page_size")).toLongLong();
    EXPECT_LT(QFileInfo(path + QStringLiteral("-wal")).size(),
              2 * Db::CheckpointApart::Pages * pageSize);

    Db::Connection other;
    other.open(path, false);
    EXPECT_EQ(other.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), pages);
}

TEST_F(CheckpointApartTest, ASaveWhileTheLogIsEmptiedApartDoesNotWaitForTheCopysFlushes)
{
    const QString path = homeFile(QStringLiteral("school.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("CREATE TABLE t (v TEXT)"));
    conn.checkpointsApart();

    // The save's own flushes go on; the copy's are held on its thread.
    FlushCounter::holdOthers();
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('first')"));
    ASSERT_TRUE(FlushCounter::awaitHeld(1)) << "the log was not emptied apart";
    for (const char* value : {"second", "third"}) {
        Db::Transaction transaction(conn);
        conn.execNative(QStringLiteral("INSERT INTO t VALUES (?)"), {QString::fromLatin1(value)});
        transaction.commit();
    }
    FlushCounter::letGo();
    conn.checkpointsApart();

    Db::Connection other;
    other.open(path, false);
    EXPECT_EQ(other.scalarNative(QStringLiteral("SELECT group_concat(v) FROM t")).toString(),
              QStringLiteral("first,second,third"));
}

} // namespace
