// A prepared statement borrowed from its connection's cache: prepared only when the cache holds
// none for the text, and handed back, reset, when it leaves scope without an error passing
// through. Private to the database layer.
#pragma once

#include "platform/db/Statement.h"

#include <exception>
#include <memory>

namespace Db {

class Connection;

class CachedStatement
{
public:
    CachedStatement(Connection& conn, const QString& sqliteText);
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    Statement& operator*() const { return *m_statement; }
    Statement* operator->() const { return m_statement.get(); }

private:
    Connection& m_conn;
    std::unique_ptr<Statement> m_statement;
    int m_exceptions = std::uncaught_exceptions();
};

} // namespace Db
