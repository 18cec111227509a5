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

private:
    QString m_sql;
};

} // namespace Db
