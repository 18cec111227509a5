// The write gate on a database file whose check has not ended: writes wait for it and go on when
// it opens, are refused with its reason when it shuts, while reads and transactions that write
// nothing never wait; the held file keeps its journal mode, and a journal found beside it.
#include "platform/db/WriteGate.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "tests/support/SchoolFileChanges.h"
#include "tests/support/TalvoraTest.h"

#include <QFile>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace {

QByteArray bytesIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs `work` on a thread with a connection of its own on `path`; the future holds what it
// raised, or nothing.
std::future<QString> onAnotherThread(const QString& path, std::function<void(Db::Connection&)> work)
{
    return std::async(std::launch::async, [path, work = std::move(work)] {
        try {
            Db::Connection conn;
            conn.open(path, false);
            work(conn);
            return QString();
        } catch (const Db::DbError& e) {
            return e.message();
        }
    });
}

constexpr auto kBound = std::chrono::seconds(20);

class WriteGateTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        path = homeFile(QStringLiteral("school.kvd"));
        Db::Connection made;
        made.open(path);
        made.execScript(QStringLiteral("CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('a');"
                                       "PRAGMA journal_mode=DELETE"));
    }

    // The journal the file's header names: 1 a rollback journal, 2 WAL.
    int journalVersion() const { return int(bytesIn(path).at(18)); }

    QString path;
};

TEST_F(WriteGateTest, AWriteWaitsForTheCheckAndGoesOnWhenItPasses)
{
    Db::WriteGate gate(path);
    Db::Connection conn;
    conn.open(path, false);
    EXPECT_EQ(journalVersion(), 1); // the switch waits for the pass
    const QByteArray before = bytesIn(path);

    // Reading, and a transaction that writes nothing, do not wait.
    auto reading = onAnotherThread(path, [](Db::Connection& reader) {
        Db::Transaction tx(reader);
        reader.scalarNative(QStringLiteral("select count(*) from t"));
        tx.commit();
    });
    const bool readWithoutWaiting = reading.wait_for(kBound) == std::future_status::ready;
    // Opened while the file is held, as the program's own connections are.
    auto writer = std::make_shared<Db::Connection>();
    writer->open(path, false);
    std::promise<void> aboutToWrite;
    auto writing = std::async(std::launch::async, [writer, &aboutToWrite] {
        aboutToWrite.set_value();
        try {
            writer->execNative(QStringLiteral("INSERT INTO t VALUES ('b')"));
            return QString();
        } catch (const Db::DbError& e) {
            return e.message();
        }
    });
    aboutToWrite.get_future().wait();
    EXPECT_EQ(writing.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(bytesIn(path), before);

    gate.open();
    EXPECT_TRUE(readWithoutWaiting);
    EXPECT_EQ(reading.get(), QString());
    ASSERT_EQ(writing.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(writing.get(), QString());
    EXPECT_EQ(conn.scalarNative(QStringLiteral("select group_concat(name) from t")), "a,b");
    EXPECT_EQ(journalVersion(), 1);
    conn.completeOpen();
    EXPECT_EQ(journalVersion(), 2);
    // The log made by the switch is the connection's own.
    EXPECT_EQ(conn.fileLoss(), Db::Connection::FileLoss::None);
    conn.execNative(QStringLiteral("INSERT INTO t VALUES ('c')"));
}

TEST_F(WriteGateTest, AShutGateRefusesEveryWriteWithItsReasonAndTheFileKeepsItsBytes)
{
    const struct
    {
        const char* name;
        std::function<void(Db::Connection&)> write;
    } cases[] = {
        {"one statement",
         [](Db::Connection& c) { c.execNative(QStringLiteral("INSERT INTO t VALUES ('b')")); }},
        {"a Jet statement",
         [](Db::Connection& c) { c.execute(QStringLiteral("UPDATE t SET name='c'")); }},
        {"a transaction of two",
         [](Db::Connection& c) {
             Db::Transaction tx(c);
             c.execNative(QStringLiteral("INSERT INTO t VALUES ('b')"));
             c.execNative(QStringLiteral("DELETE FROM t WHERE name='a'"));
             tx.commit();
         }},
        {"a new table",
         [](Db::Connection& c) { c.execScript(QStringLiteral("CREATE TABLE u (x)")); }},
    };
    Db::WriteGate gate(path);
    Db::Connection conn;
    conn.open(path, false);
    const QByteArray before = bytesIn(path);
    const QString why = QStringLiteral("The database is damaged: the table [t].");
    gate.shut(why);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.write(conn);
            ADD_FAILURE() << "written";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), why);
        }
        EXPECT_EQ(conn.transactionLevel(), 0);
        EXPECT_EQ(conn.scalarNative(QStringLiteral("select group_concat(name) from t")), "a");
        EXPECT_EQ(bytesIn(path), before);
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
    conn.close();
    EXPECT_EQ(bytesIn(path), before);
}

// A journal of changes not yet copied into the file, as a copy that ended abruptly leaves it.
TEST_F(WriteGateTest, AJournalFoundBesideAHeldFileIsLeftAsItWas)
{
    {
        Db::Connection writer;
        writer.open(path, false);
        writer.execNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        // Copied by another program: a copy made here would take the writer's locks with it.
        runOutside(QStringLiteral("cp"), {path, path + ".before"});
        writer.execNative(QStringLiteral("INSERT INTO t VALUES ('b')"));
        runOutside(QStringLiteral("cp"), {path + "-wal", path + ".journal"});
    }
    QFile::remove(path);
    QFile::copy(path + ".before", path);
    QFile::copy(path + ".journal", path + "-wal");
    const QByteArray file = bytesIn(path);
    const QByteArray journal = bytesIn(path + "-wal");
    {
        Db::Connection look;
        look.openToLook(path);
        EXPECT_EQ(look.scalarNative(QStringLiteral("select group_concat(name) from t")), "a,b");
    }
    {
        Db::WriteGate gate(path);
        Db::Connection conn;
        conn.open(path, false);
        EXPECT_EQ(conn.scalarNative(QStringLiteral("select group_concat(name) from t")), "a,b");
        gate.shut(QStringLiteral("damaged"));
    }
    EXPECT_EQ(bytesIn(path), file);
    EXPECT_EQ(bytesIn(path + "-wal"), journal);
    // Once nothing holds it, closing copies the journal into the file as SQLite does.
    {
        Db::Connection conn;
        conn.open(path, false);
    }
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    EXPECT_NE(bytesIn(path), file);
}

} // namespace
