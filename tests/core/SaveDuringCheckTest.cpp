// A save made while the start's check of the whole file still reads it is stored at once, the
// check going on; once the check finds the file damaged, every later save is refused with its
// words and the file keeps what it held.
#include "core/BackgroundCheck.h"
#include "core/WholeFileCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqliteError.h"
#include "platform/db/Transaction.h"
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
    EXPECT_FALSE(WholeFileCheck::passed());
    EXPECT_EQ(outsideSql(path, QStringLiteral("select group_concat(name) from t")),
              QStringLiteral("saved,again"));

    letGo.set_value();
    ASSERT_TRUE(checkEnded());
    EXPECT_TRUE(WholeFileCheck::passed());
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
    EXPECT_FALSE(WholeFileCheck::passed());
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

} // namespace
