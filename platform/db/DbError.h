// The error every database failure raises: a description, SQLite's result code and the
// statement that failed.
#pragma once

#include "platform/base/Error.h"

namespace Db {

class DbError : public talvora::Error
{
public:
    explicit DbError(const QString& message, int code = 0, const QString& sql = {})
        : talvora::Error(message, code), m_sql(sql)
    {}

    const QString& sql() const { return m_sql; }
    // Another connection held its lock past the busy timeout (SQLITE_BUSY, SQLITE_LOCKED).
    bool isBusy() const { return primaryCode() == 5 || primaryCode() == 6; }
    // The file is not an SQLite database (SQLITE_NOTADB).
    bool isNotADatabase() const { return primaryCode() == 26; }

private:
    int primaryCode() const { return code() & 0xff; }

    QString m_sql;
};

} // namespace Db
