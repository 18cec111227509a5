// A write tried with each of its statements failing in turn (the first, then the second, ...)
// until it runs whole. After each failure the transaction must be over and `afterFailure`
// checks that nothing of the write stands.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <functional>
#include <gtest/gtest.h>

// How many statements were failed before the write ran whole.
inline int failEachStatementInTurn(Db::Connection& conn, const std::function<void()>& write,
                                   const std::function<void(int failing)>& afterFailure)
{
    constexpr int kMost = 500; // far more statements than any one write runs
    for (int failing = 1; failing <= kMost; ++failing) {
        conn.failStatement(failing);
        try {
            write();
        } catch (const Db::DbError&) {
            conn.clearFailure();
            EXPECT_FALSE(conn.inTransaction()) << "statement " << failing;
            afterFailure(failing);
            continue;
        }
        conn.clearFailure();
        return failing - 1;
    }
    conn.clearFailure();
    ADD_FAILURE() << "the write never ran whole";
    return kMost;
}

// Whether the failure set with failStatement(set) never came: the work since ran fewer than
// `set` statements. Found out by running up to `set` statements of no consequence; the hook is
// cleared after.
inline bool failureNeverCame(Db::Connection& conn, int set)
{
    bool pending = false;
    for (int i = 0; i < set && !pending; ++i) {
        try {
            conn.execute(QStringLiteral("select 1"));
        } catch (const Db::DbError&) {
            pending = true;
        }
    }
    conn.clearFailure();
    return pending;
}
