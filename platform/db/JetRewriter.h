// Turns Jet SQL, as the program's modules and stored reports write it, into SQLite SQL with the
// same meaning: & concatenation, Yes/No, double-quoted literals, #dates#, TOP, IsNull(),
// keyword names, collation of ORDER BY/GROUP BY, SELECT ... INTO ... IN, DELETE t.* FROM joins,
// and the rest. Results are cached per text and options. Unsupported constructs raise DbError
// ("Jet construct not supported: ...").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace Db {

// One item of the top-level select list, as written.
struct SelectItem
{
    enum class Kind
    {
        Star,
        QualifiedStar,
        Column,
        Expression
    };
    Kind kind = Kind::Expression;
    QString qualifier; // QualifiedStar and Column: the qualifier as written, unbracketed
    QString column;    // Column: the column name, unbracketed
    QString alias;     // AS alias, unbracketed; empty when none
    QString jetName;   // the name of the result column (alias, column, SumOfx, Expr1000)
};

// One source of the top-level FROM clause.
struct FromSource
{
    QString name;  // table or view name, unbracketed; empty for a subquery
    QString alias; // empty when none
    QString qualifier() const { return alias.isEmpty() ? name : alias; }
};

struct SelectShape
{
    bool isSelect = false;
    QList<SelectItem> items;
    QList<FromSource> sources; // in FROM order, joins flattened
    QString fromClause;        // the rewritten text after FROM up to WHERE/GROUP/ORDER/end
};

struct RewrittenStatement
{
    enum class Kind
    {
        Plain,            // run `sql` as it is
        SelectIntoFile,   // CREATE TABLE <intoAlias>.[intoTable] AS <sql> in an attached file
        SelectIntoFormat, // run `sql` and hand the rows to the writer for `intoFormat`
        SelectIntoMain,   // CREATE TABLE main.[intoTable] AS <sql>, reading sourceFile if set
    };
    Kind kind = Kind::Plain;
    QString sql;        // SQLite text (for SELECT INTO: the SELECT that gives the rows)
    SelectShape shape;  // of the top-level SELECT, for field naming
    QString intoTable;  // SELECT ... INTO [intoTable]
    QString intoFile;   // ... IN '<intoFile>'
    QString intoFormat; // ... IN '<file>' '<format>', e.g. "Excel 8.0;", "Text;", "HTML Export;"
    QString sourceFile; // FROM [<sourceFile>].[table]: `sql` reads it as jet_src.[table]
    static constexpr const char* kIntoAlias = "jet_into";
    static constexpr const char* kSourceAlias = "jet_src";
};

struct RewriteOptions
{
    // Qualifiers of base-table sources whose rowid the select list must carry, as
    // `<q>.rowid AS "__rowid_<q>"` appended to the top-level list (updatable recordsets).
    QStringList rowidSources;
};

class JetRewriter
{
public:
    // Cached per (text, options), each thread its own cache. Raises DbError on an unsupported
    // construct.
    static std::shared_ptr<const RewrittenStatement> rewrite(const QString& jetSql,
                                                             const RewriteOptions& options = {});
    // This thread's cache.
    static void clearCache();
};

} // namespace Db
