// A commit on the thread that installed a notice runs on a thread of its own while the saver
// waits for it: a slow disk's wait is told to the saver while the commit still runs, and the save
// is stored once the wait is over; a quick one tells nothing; what the commit raises is raised to
// the saver; other threads commit in place.
#include "platform/db/DiskWait.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriteGate.h"
#include "tests/support/flushes/SavesOnASlowDisk.h"

#include <QStringList>
#include <future>

namespace {

using namespace std::chrono_literals;

class DiskWaitTest : public SavesOnASlowDisk
{
protected:
    void TearDown() override
    {
        Db::DiskWait::setNotice({}, {});
        SavesOnASlowDisk::TearDown();
    }

    // Installs a notice that notes the rows stored as the wait is told and once it is over; the
    // disk, held, is let go in between.
    void noteWords(std::chrono::milliseconds after)
    {
        Db::DiskWait::setNotice(
            [this](const std::function<void()>& awaitEnd) {
                words << QStringLiteral("told at %1").arg(stored());
                FlushCounter::letGo();
                awaitEnd();
                words << QStringLiteral("ended at %1").arg(stored());
            },
            after);
    }

    QStringList words;
};

TEST_F(DiskWaitTest, ASlowDisksWaitIsToldWhileTheCommitRunsAndAQuickOneTellsNothing)
{
    int rows = 0;
    for (const auto& save : kSaves) {
        SCOPED_TRACE(save.name);
        words.clear();
        noteWords(20ms);
        FlushCounter::hold();
        const int deskFlushes = FlushCounter::onThisThread();
        save.save(conn);
        ++rows;
        EXPECT_EQ(words, QStringList({QStringLiteral("told at %1").arg(rows - 1),
                                      QStringLiteral("ended at %1").arg(rows)}));
        EXPECT_EQ(conn.transactionLevel(), 0);
        // The saver waited while another thread asked for the flushes.
        EXPECT_EQ(FlushCounter::onThisThread(), deskFlushes);
        conn.checkpointsApart();

        words.clear();
        noteWords(10s);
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
