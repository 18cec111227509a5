// Saved parameter queries of the program: SQL that a subsystem registers by name at start-up
// and opens through a Command with named, typed parameters. The SQL is the project's own
// (native path) and reads its parameters with jetparam('<name>').
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Db {

struct NamedQuery
{
    QString name;
    QString sql;
    QStringList parameters; // every one must be given before the query runs
};

namespace NamedQueries {
// Names match case-insensitively; registering a name again replaces it.
void add(const QString& name, const QString& sql, const QStringList& parameters);
void remove(const QString& name);
std::optional<NamedQuery> find(const QString& name);
} // namespace NamedQueries

} // namespace Db
