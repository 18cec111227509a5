// A save made while the start's check of the whole file still reads it is stored at once, the
// check going on, or, when another program's checkpoint waits for the check's read and holds the
// write lock meanwhile, the check giving way and starting again; once the check finds the file
// damaged, every later save is refused with its words and the file keeps what it held.
#include "core/BackgroundCheck.h"
#include "core/DatabaseCheck.h"
#include "core/WholeFileCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Transaction.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/ProcessLocks.h"
#include "tests/support/TalvoraTest.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <sqlite3.h>

namespace {

class SaveDuringCheckTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        path = homeFile(QStringLiteral("school.kvd"));
        Db::Connection made;
        made.open(path);
        made.execScript(QStringLiteral("CREATE TABLE t (name TEXT)"));
    }
    void TearDown() override
    {
        WholeFileCheck::end();
        TalvoraTest::TearDown();
    }

    static bool checkEnded()
    {
        return QTest::qWaitFor([] { return WholeFileCheck::check()->result().has_value(); }, 20000);
    }

    QString path;
};

TEST_F(SaveDuringCheckTest, ASaveWhileTheCheckReadsIsStoredAtOnce)
{
    std::promise<void> letGo;
    const std::shared_future<void> released = letGo.get_future().share();
    // The check reads until the test lets it end: a minute at most, so that a save that waits
    // for it fails here instead of hanging.
    WholeFileCheck::start(path, [released](Db::Connection&) {
        released.wait_for(std::chrono::minutes(1));
        return QString();
    });
    Db::Connection conn;
    conn.open(path, false);
    {
        Db::Transaction tx(conn);
        conn.execNative(QStringLiteral("INSERT INTO t VALUES ('saved')"));
        tx.commit();
    }
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('again')"));
    EXPECT_TRUE(WholeFileCheck::check()->isRunning());
    EXPECT_EQ(outsideSql(path, QStringLiteral("select group_concat(name) from t")),
              QStringLiteral("saved,again"));

    letGo.set_value();
    ASSERT_TRUE(checkEnded());
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('after')"));
    EXPECT_EQ(outsideSql(path, QStringLiteral("select count(*) from t")), QStringLiteral("3"));
}

TEST_F(SaveDuringCheckTest, DamageTheCheckFindsRefusesEveryLaterSaveWithItsWords)
{
    Db::Connection conn;
    conn.open(path, false);
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('before')"));
    WholeFileCheck::start(path, [](Db::Connection&) { return QStringLiteral("the table [t]"); });
    ASSERT_TRUE(checkEnded());
    for (const char* sql : {"INSERT INTO t VALUES ('after')", "DELETE FROM t"}) {
        SCOPED_TRACE(sql);
        try {
            conn.execNative(QString::fromLatin1(sql));
            ADD_FAILURE() << "written";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), Db::damagedText(path, QStringLiteral("the table [t]")));
        }
    }
    EXPECT_EQ(outsideSql(path, QStringLiteral("select group_concat(name) from t")),
              QStringLiteral("before"));
}

// Whether process `pid` holds SQLite's write lock and checkpoint lock on the log index of
// `path`: bytes 120 and 121 of the -shm file, which the kernel may list as one range.
bool checkpointHeld(qint64 pid, const QString& path)
{
    bool write = false;
    bool checkpoint = false;
    for (const QString& lock : locksHeld(pid, path + QStringLiteral("-shm"))) {
        const QStringList f = lock.split(QLatin1Char(' '));
        if (f[0] != QLatin1String("WRITE"))
            continue;
        const auto covers = [&](int byte) {
            return f[1].toLongLong() <= byte &&
                   (f[2] == QLatin1String("EOF") || f[2].toLongLong() >= byte);
        };
        write = write || covers(120);
        checkpoint = checkpoint || covers(121);
    }
    return write && checkpoint;
}

void signalReading(sqlite3_context* context, int, sqlite3_value**)
{
    static_cast<std::promise<void>*>(sqlite3_user_data(context))->set_value();
    sqlite3_result_int(context, 1);
}

TEST_F(SaveDuringCheckTest, TheCheckGivesWayToASaveThatAnotherProgramsCheckpointHoldsUp)
{
    for (const char* mode : {"FULL", "RESTART", "TRUNCATE"}) {
        SCOPED_TRACE(mode);
        OtherSqlite partner(path);
        // A row in the log, so that the check reads a snapshot of it that a checkpoint waits for.
        partner.run(QStringLiteral(".timeout 30000\ninsert into t values ('before');"));
        std::promise<void> reading;
        std::future<void> began = reading.get_future();
        std::atomic_int checks = 0;
        // The first check holds its read, in SQL that runs until it is interrupted; the one
        // made again is the whole file's.
        WholeFileCheck::start(path, [&](Db::Connection& look) {
            if (checks++ > 0)
                return DatabaseCheck::damage(look);
            sqlite3_create_function(look.handle(), "reading", 0, SQLITE_UTF8, &reading,
                                    &signalReading, nullptr, nullptr);
            look.scalarNative(QStringLiteral(
                "WITH RECURSIVE c(x) AS (SELECT reading() + (SELECT count(*) FROM t) UNION ALL "
                "SELECT x + 1 FROM c) "
                "SELECT count(*) FROM c"));
            return QString();
        });
        ASSERT_EQ(began.wait_for(std::chrono::minutes(1)), std::future_status::ready);

        partner.send(QStringLiteral("insert into t values ('partner'); pragma wal_checkpoint(%1);")
                         .arg(QLatin1String(mode)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return checkpointHeld(partner.pid(), path); }, 30000));
        Db::Connection conn;
        conn.open(path, false);
        try {
            conn.execNative(QStringLiteral("INSERT INTO t VALUES ('saved')"));
        } catch (const Db::DbError& e) {
            ADD_FAILURE() << "the save failed: " << e.message().toStdString();
        }
        // The checkpoint went through in full once the check's read had ended.
        EXPECT_TRUE(partner.answer().startsWith(QLatin1String("0|")));

        ASSERT_TRUE(checkEnded());
        EXPECT_EQ(WholeFileCheck::check()->result(), QString());
        EXPECT_EQ(checks, 2);
        conn.close();
        WholeFileCheck::end();
    }
    EXPECT_EQ(outsideSql(path, QStringLiteral("select count(*) from t where name = 'saved'")),
              QStringLiteral("3"));
}

} // namespace
