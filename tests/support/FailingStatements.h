// A write tried with each of its statements failing in turn (the first, then the second, ...)
// until it runs whole. After each failure the transaction must be over and `afterFailure`
// checks that nothing of the write stands.
#pragma once

#include "core/RecordingDialogs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>
#include <algorithm>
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

// A save of a window whose statements are failed in turn until it runs whole. A failure before
// its commit is other tests' concern; after it, the change is stored, and the window must say
// so: no "Error", any warning says what was saved "but" what could not be read, and
// `expectShown` checks what the window shows. Returns how many failures came after the commit.
struct SaveAfterCommit
{
    std::function<void()> reset;            // the change undone, the window ready to save it
    std::function<void()> save;             // as the user saves it
    std::function<QString()> stored;        // what the save changes, as stored
    std::function<void()> expectShown = {}; // after a stored save
    // Among the failures after the commit is the save's own reading back: one of them at least
    // must be told as saved, "... was saved, but ...", not only logged.
    bool toldWhenUnread = false;
    // Stricter: every failure after the commit is of a reading that follows the save (its own
    // reading back, the lists and windows brought up to date), and each is told so.
    bool eachUnreadTold = false;
};

inline int failEachStatementAfterTheCommit(Db::Connection& conn, Dialogs::RecordingDialogs& dialogs,
                                           const SaveAfterCommit& window)
{
    int afterCommit = 0;
    bool toldUnread = false;
    for (int failing = 1; failing <= 500; ++failing) {
        SCOPED_TRACE(failing);
        dialogs.clear();
        window.reset();
        const QString before = window.stored();
        conn.failStatement(failing);
        window.save();
        const bool ranWhole = failureNeverCame(conn, failing);
        if (window.stored() == before) {
            if (ranWhole) {
                ADD_FAILURE() << "the save stored nothing";
                return afterCommit;
            }
            continue;
        }
        for (const Dialogs::Message& message : dialogs.messages()) {
            EXPECT_NE(message.title, QStringLiteral("Error")) << message.text.toStdString();
            if (message.icon == Dialogs::Icon::Warning) {
                EXPECT_TRUE(message.text.contains(QLatin1String(" but ")))
                    << message.text.toStdString();
            }
        }
        if (window.expectShown)
            window.expectShown();
        if (ranWhole) {
            // Whole, the save tells no failure: one that always warns would pass for told.
            for (const Dialogs::Message& message : dialogs.messages()) {
                EXPECT_NE(message.icon, Dialogs::Icon::Warning)
                    << "run whole: " << message.text.toStdString();
            }
            if (window.toldWhenUnread && afterCommit > 0) {
                EXPECT_TRUE(toldUnread) << "a reading back failed after the commit, told to nobody";
            }
            return afterCommit;
        }
        const QList<Dialogs::Message> said = dialogs.messages();
        const bool told = std::any_of(said.cbegin(), said.cend(), [](const Dialogs::Message& m) {
            return m.icon == Dialogs::Icon::Warning &&
                   m.text.contains(QLatin1String(" saved, but "));
        });
        EXPECT_TRUE(told || !window.eachUnreadTold)
            << "a reading failed after the commit, told to nobody";
        toldUnread = toldUnread || told;
        ++afterCommit;
    }
    ADD_FAILURE() << "the save never ran whole";
    return afterCommit;
}
