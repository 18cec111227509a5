// Everything that belongs to one login: the connection, the current user and whatever modules
// cache for that login (the site code, settings, lookup lists, layouts, the window list). A
// login fills it; closedb ends it, and the next login starts from nothing.
#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

class Session
{
public:
    // The program's one session, or on a thread that made one apart, that one.
    static Session& current();

    // A session of a worker thread's own, current on that thread while it lives: its own
    // connection, so that what the work writes is a transaction of its own that never joins one
    // the windows hold open, and its own module state, loaded again from the file where a module
    // needs it. Made and ended on the worker thread; the caller opens its connection and gives
    // it what it needs of the login.
    class Apart;

    // Ends the session: forgets every module's state, newest first, then closes the connection.
    // closedb calls it; tests call it through their fixtures.
    static void reset();

    // Open between opendb and closedb. The object itself outlives every session, so that a
    // recordset a window still holds fails with a database error instead of using freed memory.
    Db::Connection& connection() { return m_connection; }

    // The member key of whoever is logged in; empty until a login or the splash sets it.
    const QString& user() const { return m_user; }
    void setUser(const QString& memberKey) { m_user = memberKey; }

    // A module's per-login state, made on first use in this session and dropped with it. Modules
    // above core keep theirs here too, so that nothing of a login outlives closedb.
    template <typename State> State& part()
    {
        const std::type_index key(typeid(State));
        for (const auto& [type, held] : m_parts) {
            if (type == key)
                return static_cast<Holder<State>&>(*held).state;
        }
        auto holder = std::make_unique<Holder<State>>();
        State& state = holder->state;
        m_parts.emplace_back(key, std::move(holder));
        return state;
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    Session() = default;
    ~Session();
    void end();

    struct PartBase
    {
        virtual ~PartBase() = default;
    };
    template <typename State> struct Holder : PartBase
    {
        State state{};
    };

    Db::Connection m_connection;
    QString m_user;
    std::vector<std::pair<std::type_index, std::unique_ptr<PartBase>>> m_parts;
};

class Session::Apart
{
public:
    Apart();
    ~Apart();
    Apart(const Apart&) = delete;
    Apart& operator=(const Apart&) = delete;

private:
    Session m_session;
    Session* m_previous;
};
