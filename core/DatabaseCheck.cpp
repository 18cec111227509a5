#include "core/DatabaseCheck.h"

#include "core/DatabaseFile.h"
#include "core/Log.h"
#include "core/SchemaUpdates.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/QuickCheck.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteError.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <utility>
#include <vector>

static void initDatabaseCheckResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace DatabaseCheck {
namespace {

struct Table
{
    QString name;
    QStringList columns;
};

// Every table and column a new database is made with, read from the shipped schema itself by
// making it in memory once.
const std::vector<Table>& shippedTables()
{
    static const std::vector<Table> tables = [] {
        initDatabaseCheckResource();
        QFile file(QStringLiteral(":/schema/tables.sql"));
        if (!file.open(QIODevice::ReadOnly))
            throw talvora::Error(QStringLiteral("The database schema 'tables.sql' is missing"));
        Db::Connection shipped;
        shipped.open(QStringLiteral(":memory:"));
        shipped.execScript(QString::fromUtf8(file.readAll()));
        std::vector<Table> made;
        const auto rs = shipped.openNative(
            QStringLiteral("select t.name, c.name from sqlite_master t, pragma_table_info(t.name) "
                           "c where t.type = 'table' and t.name not like 'sqlite%' order by "
                           "t.rowid, c.cid"));
        for (; !rs->eof(); rs->moveNext()) {
            const QString table = rs->value(0).toString();
            if (made.empty() || made.back().name != table)
                made.push_back({table, {}});
            made.back().columns << rs->value(1).toString();
        }
        return made;
    }();
    return tables;
}

// The names of a query's first column, lower-cased: SQLite compares names without case.
QSet<QString> lowerNames(Db::Connection& look, const QString& sql, const QVariantList& params)
{
    QSet<QString> names;
    for (auto rs = look.openNative(sql, params); !rs->eof(); rs->moveNext())
        names.insert(rs->value(0).toString().toLower());
    return names;
}

// System variables that new records are keyed by: made up again, they would give new rows the
// keys of another site.
struct Required
{
    const char* name;
    const char* why;
};
constexpr Required kRequired[] = {
    {"Site Code", "which every record key of the school starts with"},
};

QString listed(QStringList items)
{
    constexpr int kShown = 6;
    if (items.size() > kShown) {
        const qsizetype more = items.size() - kShown;
        items = items.mid(0, kShown);
        items << QStringLiteral("%1 more").arg(more);
    }
    if (items.size() == 1)
        return items.first();
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// "the table [ledger] (problem)": the damaged tables and what the check said first.
QString inTables(const QStringList& damaged, const QString& problem)
{
    if (damaged.isEmpty())
        return problem;
    return QStringLiteral("%1 %2 (%3)")
        .arg(damaged.size() == 1 ? QStringLiteral("the table") : QStringLiteral("the tables"),
             listed(damaged), problem);
}

// The depth of a check: the pages alone, as the start's tables are checked before the first
// window, or the indexes compared with their rows besides, as the whole file is checked while
// nobody waits for it.
using Check = QStringList (*)(Db::Connection&, const QString&);

// What a check of one table, or of the whole file, finds wrong; a check that cannot even be read
// has found damage.
QStringList problemsOf(Db::Connection& look, const QString& table, Check check)
{
    try {
        return check(look, table);
    } catch (const Db::DbError& e) {
        if (!Db::isDamaged(e))
            throw;
        qCWarning(lcStartup).noquote() << "check of" << table << ":" << e.message();
        return {QStringLiteral("its pages cannot be read")};
    }
}

} // namespace

QString damage(Db::Connection& look)
{
    const QStringList problems = problemsOf(look, QString(), &Db::integrityCheck);
    if (problems.isEmpty())
        return {};
    for (const QString& line : problems.mid(0, 20))
        qCWarning(lcStartup).noquote() << "integrity check:" << line;
    // The check names pages and indexes; the user knows tables. Only a damaged file pays for
    // this.
    QStringList damaged;
    const auto rs = look.openNative(
        QStringLiteral("select name from sqlite_master where type = 'table' order by rootpage"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString table = rs->value(0).toString();
        if (!problemsOf(look, table, &Db::integrityCheck).isEmpty())
            damaged << QStringLiteral("[%1]").arg(table);
    }
    return inTables(damaged, problems.first());
}

const QStringList& startTables()
{
    // Read or written before the first window: the settings and site code, the login check and
    // the member browser, the saved window list, and the unclaimed fingerprints the start
    // deletes. Damage elsewhere cannot spread through the start itself.
    static const QStringList tables = {QStringLiteral("System Variables"),
                                       QStringLiteral("members"), QStringLiteral("windows"),
                                       QStringLiteral("other id")};
    return tables;
}

QString startDamage(Db::Connection& look)
{
    QStringList damaged;
    QString first;
    for (const QString& wanted : startTables()) {
        // Stored names, as the user sees them; a missing table is the schema check's to report.
        const QString table = look.scalarNative(QStringLiteral("select name from sqlite_master "
                                                               "where type = 'table' and name = "
                                                               "?1 collate nocase"),
                                                {wanted})
                                  .toString();
        if (table.isEmpty())
            continue;
        const QStringList problems = problemsOf(look, table, &Db::quickCheck);
        for (const QString& line : problems.mid(0, 20))
            qCWarning(lcStartup).noquote() << "quick check of" << table << ":" << line;
        if (problems.isEmpty())
            continue;
        damaged << QStringLiteral("[%1]").arg(table);
        if (first.isEmpty())
            first = problems.first();
    }
    return damaged.isEmpty() ? QString() : inTables(damaged, first);
}

QStringList schemaGaps(Db::Connection& look)
{
    const QSet<QString> tables =
        lowerNames(look, QStringLiteral("select name from sqlite_master where type = 'table'"), {});
    QStringList gaps;
    for (const Table& table : shippedTables()) {
        if (!tables.contains(table.name.toLower())) {
            gaps << QStringLiteral("the table [%1]").arg(table.name);
            continue;
        }
        const QSet<QString> columns = lowerNames(
            look, QStringLiteral("select name from pragma_table_xinfo(?1)"), {table.name});
        for (const QString& column : table.columns) {
            if (!columns.contains(column.toLower()) &&
                !SchemaUpdates::addedLater(table.name, column))
                gaps << QStringLiteral("the column [%1] of the table [%2]").arg(column, table.name);
        }
    }
    return gaps;
}

QStringList missingVariables(Db::Connection& look)
{
    QStringList missing;
    for (const Required& required : kRequired) {
        const QString name = QString::fromLatin1(required.name);
        const QVariant value = look.scalarNative(
            QStringLiteral("select [Value] from [System Variables] where [Variable] = ?1 "
                           "collate nocase and trim([Value]) <> ''"),
            {name});
        if (value.isNull())
            missing << QStringLiteral("the system variable \"%1\", %2")
                           .arg(name, QLatin1String(required.why));
    }
    return missing;
}

namespace {

enum class Scope
{
    WholeFileDamage, // the pages of every table, nothing else
    Start,           // the tables of a start, the schema and the variables
    Everything
};

// The message that refuses the file, or nothing when it passes the checks of `scope`.
QString refusal(const QString& path, Scope scope)
{
    const QString file = QDir::toNativeSeparators(path);
    try {
        Db::Connection look;
        look.openToLook(path);
        const QString damaged = scope == Scope::Start ? startDamage(look) : damage(look);
        if (!damaged.isEmpty())
            return Db::damagedText(path, damaged);
        if (scope == Scope::WholeFileDamage)
            return {};
        if (const QStringList gaps = schemaGaps(look); !gaps.isEmpty()) {
            return QStringLiteral("The database '%1' lacks %2, which this version of Talvora "
                                  "needs. Talvora has left it as it is: open the school's whole "
                                  "database, or restore a copy of it, then start Talvora again.")
                .arg(file, listed(gaps));
        }
        if (const QStringList missing = missingVariables(look); !missing.isEmpty()) {
            return QStringLiteral("The database '%1' lacks %2. Talvora does not make a new one up "
                                  "for a school's database: restore a copy of the database that "
                                  "has it, then start Talvora again.")
                .arg(file, listed(missing));
        }
    } catch (const Db::DbError& e) {
        return DatabaseFile::describe(e, path);
    }
    return {};
}

void raiseUnlessEmpty(const QString& refusal)
{
    if (!refusal.isEmpty())
        throw talvora::Error(refusal);
}

} // namespace

void require(const QString& path)
{
    raiseUnlessEmpty(refusal(path, Scope::Everything));
}

void requireForStart(const QString& path)
{
    raiseUnlessEmpty(refusal(path, Scope::Start));
}

void requireWhole(const QString& path)
{
    raiseUnlessEmpty(refusal(path, Scope::WholeFileDamage));
}

} // namespace DatabaseCheck
