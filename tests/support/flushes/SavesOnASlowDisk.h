// A school file of one table for saves held by a slow disk: the two kinds of save, and a count of
// the rows stored read on a thread of its own (on the saver's thread a connection would wait for
// a commit still under way).
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "tests/support/TalvoraTest.h"
#include "tests/support/flushes/FlushCounter.h"

#include <functional>
#include <future>

class SavesOnASlowDisk : public TalvoraTest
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
        FlushCounter::letGo();
        FlushCounter::setDelay({});
        conn.close();
        TalvoraTest::TearDown();
    }

    int stored()
    {
        return std::async(
                   std::launch::async,
                   [this] {
                       Db::Connection reader;
                       reader.open(path, false);
                       return reader.scalarNative(QStringLiteral("SELECT count(*) FROM t")).toInt();
                   })
            .get();
    }

    struct Save
    {
        const char* name;
        std::function<void(Db::Connection&)> save;
    };
    // A row written by one statement, and by a transaction.
    static inline const Save kSaves[] = {
        {"one statement",
         [](Db::Connection& c) { c.execNative(QStringLiteral("INSERT INTO t VALUES ('a')")); }},
        {"a transaction",
         [](Db::Connection& c) {
             Db::Transaction transaction(c);
             c.execNative(QStringLiteral("INSERT INTO t VALUES ('a')"));
             transaction.commit();
         }},
    };

    QString path;
    Db::Connection conn;
};
