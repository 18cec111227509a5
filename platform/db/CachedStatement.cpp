#include "platform/db/CachedStatement.h"

#include "platform/db/Connection.h"

namespace Db {

CachedStatement::CachedStatement(Connection& conn, const QString& sqliteText)
    : m_conn(conn), m_statement(conn.takeStatement(sqliteText))
{}

CachedStatement::~CachedStatement()
{
    // A statement an error left half-run is not worth keeping.
    if (std::uncaught_exceptions() == m_exceptions)
        m_conn.keepStatement(std::move(m_statement));
}

} // namespace Db
