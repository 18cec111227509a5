// A command over saved parameter queries: the views and named queries read their parameters
// with jetparam('<name>'), so the command puts its named values on the connection while its
// statement runs and takes them away again, whatever happens.
#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>

namespace Db {

class Recordset;

class Command
{
public:
    // Jet text, such as "select * from [Attend matrix] where k in ('S.1')".
    Command(Connection& conn, const QString& jetSql);
    // A query of the NamedQueries registry; raises DbError when the name is unknown.
    static Command named(Connection& conn, const QString& name);

    // Dates become date serials, Booleans 1/0, numbers stay numbers, everything else is text.
    // Names are case-insensitive; a name given twice keeps the last value.
    Command& addParameter(const QString& name, const QVariant& value);
    // Keeps only the rows of the query that meet the condition, in its own SQL ("k IN (?, ?)",
    // followed by an ORDER BY where the order matters), whose "?" placeholders take the values
    // in their order.
    Command& narrow(const QString& condition, const QVariantList& values);

    // The rows are read in full before the parameters are taken away.
    std::unique_ptr<Recordset> open(CursorMode mode = CursorMode::ReadOnly);
    qint64 execute();

    const QString& text() const { return m_text; }

private:
    class ParameterScope;
    Command(Connection& conn, const QString& sql, bool native, const QStringList& required);
    void checkRequired() const;

    Connection* m_conn;
    QString m_text;
    bool m_native = false;
    QStringList m_required;
    QList<std::pair<QString, QVariant>> m_parameters;
    QVariantList m_values;
};

} // namespace Db
