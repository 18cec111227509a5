// Every road a write of a connection takes (a statement, a transaction, a second connection on
// its file), each expected to be refused with one message.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

inline void expectEveryWriteRefused(Db::Connection& conn, const QString& write, const QString& why)
{
    for (const auto& road : std::vector<std::function<void()>>{[&] { conn.execNative(write); },
                                                               [&] {
                                                                   Db::Transaction tx(conn);
                                                                   conn.execNative(write);
                                                                   tx.commit();
                                                               },
                                                               [&] { Db::openAux(conn); }}) {
        try {
            road();
            ADD_FAILURE() << "a write went through";
        } catch (const Db::DbError& e) {
            EXPECT_EQ(e.message(), why);
        }
    }
    EXPECT_FALSE(conn.inTransaction());
}
