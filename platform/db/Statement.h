// A prepared SQLite statement with RAII finalisation; values go in and out as QVariant, where an
// invalid QVariant is SQL Null. Used only inside the database layer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace Db {

class Statement
{
public:
    // Prepares one statement; raises DbError on a syntax error or when text follows it.
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    // Binds values to ?1..?n in order. QVariant() binds NULL; bool binds 1/0; QDate/QDateTime
    // bind as date serials; QByteArray binds a BLOB; numbers are never formatted as text.
    void bindAll(const QVariantList& values);
    void bind(int index1, const QVariant& value);
    int parameterCount() const;

    // Steps once: true while a row is available. Raises DbError on failure.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QString columnTableName(int i) const;  // base table, empty for expressions
    QString columnOriginName(int i) const; // base column, empty for expressions
    QString columnDeclType(int i) const;
    QVariant columnValue(int i) const; // NULL -> QVariant(); INTEGER -> qlonglong; REAL -> double
    bool isReadOnly() const;

    const QString& sql() const { return m_sql; }
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Converts a bound value the way every write of the layer does (used by Statement::bind).
QVariant toStorageValue(const QVariant& value);

} // namespace Db
