/*
 * Ties one transaction level of a Connection to a scope. The constructor begins the level and
 * remembers its number; commit() and rollback() call syncTransactionState() first, then compare
 * the connection's level with that number. Once m_done is set the guard leaves the connection
 * alone.
 */
#include "platform/db/Transaction.h"

#include "platform/base/LogCategories.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QLoggingCategory>
#include <sqlite3.h>

namespace Db {

Transaction::Transaction(Connection& conn) : m_conn(conn)
{
    m_level = m_conn.beginTrans();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        rollback();
    } catch (const DbError& e) {
        qCWarning(lcDb) << "rolling back failed:" << e.message();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "rolling back failed:" << e.what();
    }
}

void Transaction::commit()
{
    if (m_done)
        throw DbError(QStringLiteral("The transaction has already ended."), SQLITE_MISUSE);
    m_conn.syncTransactionState();
    const int level = m_conn.transactionLevel();
    if (level < m_level) {
        m_done = true;
        throw DbError(QStringLiteral("The transaction was rolled back after an error; nothing "
                                     "was saved."),
                      SQLITE_ABORT);
    }
    // m_done stays false here, so the destructor still rolls back: with m_level 1 and the
    // connection at 2, both levels go.
    if (level > m_level)
        throw DbError(QStringLiteral("A transaction begun inside this one is still open."),
                      SQLITE_MISUSE);
    m_conn.commitTrans();
    m_done = true;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    // Set first, so that a rollback that throws is not tried again by the destructor.
    m_done = true;
    m_conn.syncTransactionState();
    // Inner levels left open go with this one; levels below belong to the callers.
    while (m_conn.isOpen() && m_conn.transactionLevel() >= m_level)
        m_conn.rollbackTrans();
}

} // namespace Db
