// The guard every multi-statement save holds: begins a transaction (a savepoint when one is
// already open), and rolls it back when it leaves scope without commit().
#pragma once

namespace Db {

class Connection;

class Transaction
{
public:
    explicit Transaction(Connection& conn);
    // Rolls back unless committed; never throws (a failure is logged).
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Raises DbError when the database already ended the transaction after an error, or when
    // a transaction begun inside this one is still open: neither may pass for a commit.
    void commit();
    void rollback();
    bool isActive() const { return !m_done; }
    int level() const { return m_level; }

private:
    Connection& m_conn;
    int m_level = 0;
    bool m_done = false;
};

} // namespace Db
