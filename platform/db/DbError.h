// The error every database failure raises, as ADO raised errors: a description, SQLite's
// result code and the statement that failed.
#pragma once

#include <QString>
#include <stdexcept>

namespace Db {

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message, int code = 0, const QString& sql = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code), m_sql(sql)
    {
    }

    const QString& message() const { return m_message; }
    int code() const { return m_code; }
    const QString& sql() const { return m_sql; }

private:
    QString m_message;
    int m_code;
    QString m_sql;
};

} // namespace Db
