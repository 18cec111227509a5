// Between saves the write-ahead log holds nothing: a program killed then leaves no log that could
// be applied to a file put at the path meanwhile (an older copy, another school's file).
#include "platform/db/CheckpointApart.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

namespace {

class EmptiedLogTest : public TalvoraTest
{
protected:
    qint64 logSize(const QString& path) const
    {
        return QFileInfo(path + QStringLiteral("-wal")).size();
    }
};

TEST_F(EmptiedLogTest, EachSaveLeavesTheLogEmpty)
{
    const QString path = homeFile(QStringLiteral("school.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("CREATE TABLE t (v BLOB)"));
    // One statement, a transaction of a few pages, and one long enough to be copied apart.
    for (const int rows : {1, 20, 2 * Db::CheckpointApart::Pages}) {
        SCOPED_TRACE(rows);
        Db::Transaction transaction(conn);
        for (int row = 0; row < rows; ++row)
            conn.execNative(QStringLiteral("INSERT INTO t VALUES (randomblob(3000))"));
        transaction.commit();
        conn.checkpointsApart();
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_EQ(logSize(path), 0);
    }
    Db::Connection other;
    other.open(path, false);
    EXPECT_EQ(other.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(),
              1 + 20 + 2 * Db::CheckpointApart::Pages);
}

TEST_F(EmptiedLogTest, ALogAReaderHeldIsEmptiedOnceItHasGone)
{
    const QString path = homeFile(QStringLiteral("school.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("CREATE TABLE t (v)"));
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (1)"));
    // Another program in the middle of a read.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    conn.execNative(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_GT(logSize(path), 0);
    conn.emptyLog();
    conn.checkpointsApart();
    EXPECT_GT(logSize(path), 0);

    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // Nothing is copied under a transaction of the connection's own.
    conn.beginTrans();
    conn.emptyLog();
    conn.checkpointsApart();
    EXPECT_GT(logSize(path), 0);
    conn.rollbackTrans();
    conn.emptyLog();
    conn.checkpointsApart();
    EXPECT_EQ(logSize(path), 0);
    Db::Connection other;
    other.open(path, false);
    EXPECT_EQ(other.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

// The save's own copy tries again once the reader has let go, with no later save or look.
TEST_F(EmptiedLogTest, ALogAReaderKeptAtTheSaveIsEmptiedWhenTheReaderLetsGo)
{
    const QString path = homeFile(QStringLiteral("school.kvd"));
    Db::Connection conn;
    conn.open(path);
    conn.execNative(QStringLiteral("CREATE TABLE t (v)"));
    conn.checkpointsApart();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const int copies = conn.checkpointsApart();
    conn.execNative(QStringLiteral("INSERT INTO t VALUES (1)"));
    // Tried at least once while the reader holds the log.
    EXPECT_TRUE(QTest::qWaitFor([&] { return conn.checkpointsTried() > copies; }));
    EXPECT_GT(logSize(path), 0);

    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logSize(path) == 0; }));
    Db::Connection other;
    other.open(path, false);
    EXPECT_EQ(other.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

} // namespace
