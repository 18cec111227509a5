// A commit on the thread that installed a notice runs on a thread of its own: a slow disk's wait
// is shown while the commit still runs and taken back once it is stored; a quick one shows
// nothing; what the commit raises is raised to the saver; other threads commit in place. While
// the wait is shown, any use of a connection on the waiting thread first waits for the commit
// and finds the connection settled, and a save asked for then runs in place.
#include "platform/db/DiskWait.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriteGate.h"
#include "tests/support/flushes/SavesOnASlowDisk.h"

#include <QStringList>
#include <functional>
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

    // Installs a notice that notes each word with the rows stored and the saver's level then.
    void noteWords(std::chrono::milliseconds after)
    {
        Db::DiskWait::setNotice(
            [this](Db::DiskWait::Wait& wait) {
                words << QStringLiteral("shown at %1").arg(stored());
                wait.finish();
                words << QStringLiteral("finished at %1, level %2")
                             .arg(stored())
                             .arg(conn.transactionLevel());
            },
            after);
    }

    QStringList words;
};

// Saves `rows` rows, more than one in a transaction; how many it wrote.
QString save(Db::Connection& c, int rows)
{
    if (rows == 1)
        return QString::number(c.execNative(QStringLiteral("INSERT INTO t VALUES ('b')")));
    Db::Transaction transaction(c);
    qint64 written = 0;
    for (int i = 0; i < rows; ++i)
        written += c.execNative(QStringLiteral("INSERT INTO t VALUES ('c')"));
    transaction.commit();
    return QString::number(written);
}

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
                                      QStringLiteral("finished at %1, level 0").arg(rows)}));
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

TEST_F(DiskWaitTest, AConnectionUsedOnTheWaitingThreadFindsTheSaveSettledAndSavesInPlace)
{
    const struct
    {
        const char* name;
        std::function<QString(Db::Connection&)> use;
        int saves;
    } uses[] = {
        {"a read on the saver's connection",
         [](Db::Connection& c) {
             return c.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toString();
         },
         0},
        {"a read on another connection",
         [this](Db::Connection&) {
             Db::Connection other;
             other.open(path, false);
             return other.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toString();
         },
         0},
        {"the file's loss looked at",
         [](Db::Connection& c) { return QString::number(c.fileMoved()); }, 0},
        {"a save on the saver's connection", [](Db::Connection& c) { return save(c, 1); }, 1},
        {"a transaction on the saver's connection", [](Db::Connection& c) { return save(c, 2); },
         2},
    };
    int rows = 0;
    for (const auto& saveFirst : kSaves) {
        for (const auto& use : uses) {
            SCOPED_TRACE(std::string(saveFirst.name) + ", then " + use.name);
            QString found;
            int levelAfter = -1;
            int flushesHere = 0;
            Db::DiskWait::setNotice(
                [&](Db::DiskWait::Wait&) {
                    const int before = FlushCounter::onThisThread();
                    found = use.use(conn);
                    levelAfter = conn.transactionLevel();
                    flushesHere = FlushCounter::onThisThread() - before;
                },
                20ms);
            // The use comes while the first flush still takes its time.
            FlushCounter::setDelay(60ms);
            saveFirst.save(conn);
            FlushCounter::setDelay({});
            rows += 1 + use.saves;
            EXPECT_EQ(levelAfter, 0);
            EXPECT_EQ(conn.transactionLevel(), 0);
            EXPECT_EQ(stored(), rows);
            if (use.saves > 0) {
                EXPECT_EQ(found, QString::number(use.saves));
                EXPECT_GE(flushesHere, 1) << "not saved in place";
            } else if (QString(use.name).startsWith(QLatin1String("a read"))) {
                EXPECT_EQ(found, QString::number(rows));
            } else {
                EXPECT_EQ(found, QStringLiteral("0"));
            }
            conn.checkpointsApart();
        }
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
