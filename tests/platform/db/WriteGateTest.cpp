// The write gate on a database file whose check found damage: every kind of write is refused
// with its reason, rolled back, and the file keeps its bytes.
#include "platform/db/WriteGate.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"

#include <QFile>
#include <QProcess>
#include <functional>

namespace {

// Read by another program: a descriptor of the file opened and closed here would take the
// connection's locks with it.
QByteArray bytesIn(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("cat"), {path});
    reader.waitForFinished(30000);
    return reader.exitCode() == 0 ? reader.readAllStandardOutput() : QByteArray("<missing>");
}

class WriteGateTest : public TalvoraTest
{
protected:
    void SetUp() override
    {
        TalvoraTest::SetUp();
        path = homeFile(QStringLiteral("school.kvd"));
        Db::Connection made;
        made.open(path);
        made.execScript(QStringLiteral("CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('a')"));
    }

    QString path;
};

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

} // namespace
