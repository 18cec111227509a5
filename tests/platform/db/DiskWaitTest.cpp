// A commit on the thread that installed a notice runs on a thread of its own: a slow disk's wait
// is shown while the commit still runs and taken back once it is stored; a quick one shows
// nothing; what the commit raises is raised to the saver; other threads commit in place.
#include "platform/db/DiskWait.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriteGate.h"
#include "tests/support/TalvoraTest.h"
#include "tests/support/flushes/FlushCounter.h"

#include <QStringList>
#include <functional>
#include <future>

namespace {

using namespace std::chrono_literals;

class DiskWaitTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        path = homeFile(QStringLiteral("school.kvd"));
        conn.open(path);
        conn.execNative(QStringLiteral("CREATE TABLE t (name TEXT)"));
        conn.checkpointsApart();
    }
    void TearDown() override
    {
        Db::DiskWait::setNotice({}, {});
        FlushCounter::setDelay({});
        conn.close();
        TalvoraTest::TearDown();
    }

    int stored()
    {
        Db::Connection reader;
        reader.open(path, false);
        return reader.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt();
    }

    // Installs a notice that notes each word with the rows stored then.
    void noteWords(std::chrono::milliseconds after)
    {
        Db::DiskWait::setNotice(
            [this](bool waiting) {
                words << QStringLiteral("%1 at %2").arg(waiting ? "shown" : "hidden").arg(stored());
            },
            after);
    }

    QString path;
    Db::Connection conn;
    QStringList words;
};

const struct
{
    const char* name;
    std::function<void(Db::Connection&)> save;
} kSaves[] = {
    {"one statement",
     [](Db::Connection& c) { c.execNative(QStringLiteral("INSERT INTO t VALUES ('a')")); }},
    {"a transaction",
     [](Db::Connection& c) {
         Db::Transaction transaction(c);
         c.execNative(QStringLiteral("INSERT INTO t VALUES ('a')"));
         transaction.commit();
     }},
};

TEST_F(DiskWaitTest, ASlowDisksWaitIsShownWhileTheCommitRunsAndAQuickOneShowsNothing)
{
    int rows = 0;
    for (const auto& save : kSaves) {
        SCOPED_TRACE(save.name);
        words.clear();
        noteWords(20ms);
        FlushCounter::setDelay(200ms);
        const int deskFlushes = FlushCounter::onThisThread();
        save.save(conn);
        ++rows;
        EXPECT_EQ(words, QStringList({QStringLiteral("shown at %1").arg(rows - 1),
                                      QStringLiteral("hidden at %1").arg(rows)}));
        // The saver waited while another thread asked for the flushes.
        EXPECT_EQ(FlushCounter::onThisThread(), deskFlushes);
        conn.checkpointsApart();

        words.clear();
        noteWords(10s);
        FlushCounter::setDelay({});
        save.save(conn);
        ++rows;
        EXPECT_EQ(words, QStringList());
        EXPECT_EQ(stored(), rows);
        conn.checkpointsApart();
    }
}

TEST_F(DiskWaitTest, WhatTheCommitRaisesIsRaisedToTheSaverAndNothingIsStored)
{
    Db::WriteGate gate(path);
    const QString why = QStringLiteral("The database is damaged: the table [t].");
    gate.shut(why);
    noteWords(20ms);
    for (const auto& save : kSaves) {
        SCOPED_TRACE(save.name);
        try {
            save.save(conn);
            ADD_FAILURE() << "saved";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), why);
        }
        EXPECT_EQ(conn.transactionLevel(), 0);
        EXPECT_EQ(stored(), 0);
    }
}

TEST_F(DiskWaitTest, AnotherThreadCommitsInPlace)
{
    noteWords(0ms);
    const int flushes = std::async(std::launch::async, [this] {
                            Db::Connection other;
                            other.open(path, false);
                            const int before = FlushCounter::onThisThread();
                            other.execNative(QStringLiteral("INSERT INTO t VALUES ('b')"));
                            return FlushCounter::onThisThread() - before;
                        }).get();
    EXPECT_GE(flushes, 1);
    EXPECT_EQ(words, QStringList());
    EXPECT_EQ(stored(), 1);
}

} // namespace
