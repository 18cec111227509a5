/*
 * Runs a query whose SQL reads named values from the connection. A caller starts from Jet text or
 * a registered query, chains calls that collect named values and extra conditions, then opens or
 * executes it. Nothing reaches the connection until that last step, which checks the required
 * names, sets the values for the length of the call and picks the native or the Jet route.
 */
#include "platform/db/Command.h"

#include "platform/db/DbError.h"
#include "platform/db/NamedQueries.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlNames.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <sqlite3.h>

namespace Db {

// Puts the command's values on the connection for its lifetime.
class Command::ParameterScope
{
public:
    ParameterScope(Connection& conn, const QList<std::pair<QString, QVariant>>& values)
        : m_conn(conn)
    {
        // Cleared first, so that a value set earlier cannot stand in for one this command was not
        // given.
        m_conn.clearParameters();
        for (const auto& [name, value] : values)
            m_conn.setParameter(name, value);
    }
    // Clears and does not restore: values set on the connection before the command are gone
    // afterwards.
    ~ParameterScope() { m_conn.clearParameters(); }
    ParameterScope(const ParameterScope&) = delete;
    ParameterScope& operator=(const ParameterScope&) = delete;

private:
    Connection& m_conn;
};

Command::Command(Connection& conn, const QString& jetSql) : m_conn(&conn), m_text(jetSql) {}

Command::Command(Connection& conn, const QString& sql, bool native, const QStringList& required)
    : m_conn(&conn), m_text(sql), m_native(native), m_required(required)
{}

Command Command::named(Connection& conn, const QString& name)
{
    const std::optional<NamedQuery> query = NamedQueries::find(name);
    if (!query)
        throw DbError(QStringLiteral("The query '%1' is not defined.").arg(name), SQLITE_ERROR);
    return Command(conn, query->sql, true, query->parameters);
}

Command& Command::addParameter(const QString& name, const QVariant& value)
{
    const QVariant stored = toStorageValue(value);
    for (auto& [existing, old] : m_parameters) {
        if (sameName(existing, name)) {
            old = stored;
            return *this;
        }
    }
    m_parameters.append({name, stored});
    return *this;
}

// Only presence counts, so a Null that was given passes. Jet text has no required names and always
// passes.
void Command::checkRequired() const
{
    for (const QString& required : m_required) {
        const bool given =
            std::any_of(m_parameters.begin(), m_parameters.end(),
                        [&](const auto& parameter) { return sameName(parameter.first, required); });
        if (!given)
            throw DbError(QStringLiteral("The query needs a value for its parameter %1; none was "
                                         "given.")
                              .arg(required),
                          SQLITE_ERROR, m_text);
    }
}

Command& Command::narrow(const QString& condition, const QVariantList& values)
{
    // Narrowing Q by "k IN (?, ?)" gives SELECT * FROM (Q) WHERE k IN (?, ?). A second call wraps
    // the first, so its placeholders and values both come last.
    m_text = QStringLiteral("SELECT * FROM (") + m_text + QStringLiteral(") WHERE ") + condition;
    m_values += values;
    return *this;
}

std::unique_ptr<Recordset> Command::open(CursorMode mode)
{
    checkRequired();
    // Must be a named local: a temporary would clear the values before the statement runs.
    ParameterScope scope(*m_conn, m_parameters);
    return m_native ? m_conn->openNative(m_text, m_values, mode)
                    : m_conn->openRecordset(m_text, m_values, mode);
}

qint64 Command::execute()
{
    checkRequired();
    ParameterScope scope(*m_conn, m_parameters);
    return m_native ? m_conn->execNative(m_text, m_values) : m_conn->execute(m_text, m_values);
}

} // namespace Db
