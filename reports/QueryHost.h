// The window an extract's query is built on, as building it sees the window: its query panel,
// the Results page (a label or the grid of the first rows), the SQL page, the design-database
// button whose state keeps the outcome of the last preview, and the window answering the
// report's parameters.
#pragma once

#include <QString>

class ReportParameterSource;
namespace Db {
class Recordset;
}
namespace QueryPanel {
class QuerySource;
}

class QueryHost
{
public:
    virtual ~QueryHost() = default;
    virtual QueryPanel::QuerySource& qp() = 0;
    // The Results page: the label with `text` and the grid hidden.
    virtual void showResultsLabel(const QString& text) = 0;
    // The Results page: the grid shown and the label hidden.
    virtual void showResultsGrid() = 0;
    virtual void setSqlText(const QString& sql) = 0; // txtsql
    virtual bool designDatabaseEnabled() const = 0;  // cmddesigndb
    virtual QString lastSQL() const = 0;
    virtual void setLastSQL(const QString& key) = 0;
    virtual void displayResultsHead(Db::Recordset& rows) = 0;
    virtual void extractEmails(const QString& sql) = 0;
    // The window that answers the report's parameters while its extract is previewed.
    virtual ReportParameterSource& parameterSource() = 0;
};
