// A save made while the start's check of the whole file still runs is stored at once, the check
// going on, and so is another program's checkpoint, the check reading a copy of the file; once
// the check finds the file damaged, every later save is refused with its words and the file keeps
// what it held.
#include "core/BackgroundCheck.h"
#include "core/WholeFileCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "tests/support/OtherSqlite.h"
#include "tests/support/OutsideSql.h"
#include "tests/support/TalvoraTest.h"

#include <QTest>
#include <chrono>
#include <future>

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

// Another program copies its log into the file (FULL, RESTART and TRUNCATE checkpoints, which
// wait for every reader of the file) between two saves of the program, while the check reads
// (held here until the test lets it end): the check read the file only to copy it, so the
// checkpoint goes through in full, the saves are stored, and the check ends and reports.
TEST_F(SaveDuringCheckTest, AnotherProgramsCheckpointAndTheSavesGoThroughWhileTheCheckReads)
{
    for (const char* mode : {"FULL", "RESTART", "TRUNCATE"}) {
        SCOPED_TRACE(mode);
        OtherSqlite partner(path);
        // A row in the log, so that a reader of the file holds a snapshot a checkpoint waits for.
        partner.run(QStringLiteral("insert into t values ('before');"));
        std::promise<void> reading;
        std::future<void> began = reading.get_future();
        std::promise<void> letGo;
        const std::shared_future<void> released = letGo.get_future().share();
        WholeFileCheck::start(path, [&reading, released](Db::Connection& look) {
            // Its read stays open while the statement is halfway through its rows.
            Db::Statement rows = look.prepare(QStringLiteral("SELECT name FROM t"));
            rows.step();
            reading.set_value();
            released.wait_for(std::chrono::minutes(1));
            return QString();
        });
        ASSERT_EQ(began.wait_for(std::chrono::minutes(1)), std::future_status::ready);

        Db::Connection conn;
        conn.open(path, false);
        conn.execNative(QStringLiteral("INSERT INTO t VALUES ('saved')"));
        // The program's own copy of its log, which would turn the other's away, is over first.
        conn.checkpointsApart();
        // Not busy, and every page of the log copied into the file.
        const QStringList copied =
            partner
                .run(QStringLiteral("insert into t values ('partner'); pragma wal_checkpoint(%1);")
                         .arg(QLatin1String(mode)))
                .split(QLatin1Char('|'));
        ASSERT_EQ(copied.size(), 3);
        EXPECT_EQ(copied[0], QStringLiteral("0"));
        EXPECT_EQ(copied[1], copied[2]);
        try {
            conn.execNative(QStringLiteral("INSERT INTO t VALUES ('saved')"));
        } catch (const Db::DbError& e) {
            ADD_FAILURE() << "the save failed: " << e.message().toStdString();
        }
        EXPECT_TRUE(WholeFileCheck::check()->isRunning());
        EXPECT_EQ(outsideSql(path, QStringLiteral("select count(*) from t where name in "
                                                  "('saved', 'partner')")),
                  QStringLiteral("3"));

        letGo.set_value();
        ASSERT_TRUE(checkEnded());
        EXPECT_EQ(WholeFileCheck::check()->result(), QString());
        conn.close();
        WholeFileCheck::end();
        outsideSql(path, QStringLiteral("delete from t;"));
    }
}

} // namespace
