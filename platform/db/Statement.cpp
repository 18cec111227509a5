/*
 * Runs one SQL statement through SQLite's C interface and carries values between QVariant and
 * SQLite's storage classes. The constructor prepares, bind() or bindAll() fills the parameters,
 * step() moves from row to row, and columnValue() reads the row step() stopped at; reset() readies
 * the statement for another round. Values on the way in pass through toStorageValue(), so bind()
 * has only four kinds and Null to tell apart.
 */
#include "platform/db/Statement.h"

#include "platform/db/DateSerial.h"
#include "platform/db/DbError.h"
#include "platform/db/NumberTypes.h"
#include "platform/db/SqliteError.h"

#include <sqlite3.h>

namespace Db {

// Narrows a value to Null, qlonglong, double, bytes or text. The original type is not restored on
// reading: true is stored as 1 and comes back as qlonglong 1.
QVariant toStorageValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isWholeNumberType(value.metaType().id()))
        return value.toLongLong();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return qlonglong(value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        // A date never set is Null, as an empty date box is.
        return value.toDate().isValid() ? QVariant(toSerial(value.toDate())) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(toSerial(value.toDateTime())) : QVariant();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value;
    default:
        break;
    }
    // The bound at User keeps built-in types out: the text "12" also converts to double, yet must
    // stay text.
    if (value.canConvert<double>() && value.metaType().id() >= QMetaType::User) {
        // Project value types (Currency) convert themselves to double.
        return value.toDouble();
    }
    return value.toString();
}

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        // Copied before the finalize, since a later call on the connection may replace the
        // message.
        QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw sqliteError(db, rc, msg, sql);
    }
    if (tail) {
        QByteArray rest = QByteArray(tail).trimmed();
        // Trailing semicolons and blanks are allowed: "SELECT 1; ;" leaves " ;" and then nothing.
        // "SELECT 1; SELECT 2" is refused, and so is a comment after the semicolon.
        while (rest.startsWith(';'))
            rest = rest.mid(1).trimmed();
        if (!rest.isEmpty()) {
            // The destructor does not run for a constructor that throws, so the prepared handle is
            // released here.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DbError(QStringLiteral("Only one statement may be run at a time"), SQLITE_MISUSE,
                          sql);
        }
    }
    // SQLite prepares blank or comment-only text without an error but gives no handle.
    if (!m_stmt)
        throw DbError(QStringLiteral("Empty statement"), SQLITE_MISUSE, sql);
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql))
{
    // The moved-from object must lose the handle, or both destructors would finalize it.
    other.m_stmt = nullptr;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

void Statement::bindAll(const QVariantList& values)
{
    // Fewer values than parameters are accepted; the rest keep what they had, which is NULL on a
    // fresh or reset statement.
    if (values.size() > parameterCount())
        throw DbError(QStringLiteral("Too many values for the statement's parameters"),
                      SQLITE_RANGE, m_sql);
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

void Statement::bind(int index1, const QVariant& raw)
{
    const QVariant value = toStorageValue(raw);
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index1);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index1, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which go out of scope before step()
            // runs.
            rc = sqlite3_bind_blob64(m_stmt, index1, bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index1, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw sqliteError(m_db, rc, QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
}

bool Statement::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw sqliteError(m_db, rc, msg, m_sql);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset() keeps the bound values; without this, a parameter left out next time would
    // reuse its old one.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::columnTableName(int i) const
{
    // SQLite gives a null pointer for an expression, which fromUtf8() turns into an empty string.
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, i));
}

QString Statement::columnOriginName(int i) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, i));
}

QString Statement::columnDeclType(int i) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
}

QVariant Statement::columnValue(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, i);
    case SQLITE_BLOB: {
        // A zero-length BLOB arrives as a null pointer and 0 bytes: it becomes an empty byte
        // array, still a valid QVariant and so distinct from Null.
        const void* data = sqlite3_column_blob(m_stmt, i);
        return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, i));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        // The byte count is passed so that text with an embedded NUL is not cut short there.
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i));
    }
    }
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

} // namespace Db
