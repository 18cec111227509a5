#include "core/SchemaUpdates.h"

#include "core/Log.h"
#include "platform/base/Error.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

static void initSchemaUpdatesResource()
{
    Q_INIT_RESOURCE(schema);
}

namespace SchemaUpdates {
namespace {

// Indexes that a later index of tables.sql took over: dropped when that one exists.
struct Retired
{
    const char* index;
    const char* replacement;
};
constexpr Retired kRetired[] = {
    {"Fee Discounts_feek", "Fee Discounts_live_feek"},
    {"PO - Items_item", "PO - Items_item_count"},
    {"order items_order", "order items_order_fee"},
};

// Columns added to a table of tables.sql after databases were made without them.
struct AddedColumn
{
    const char* table;
    const char* column;
    const char* type;
};
constexpr AddedColumn kAddedColumns[] = {
    {"scanned", "refused", "TEXT COLLATE NOCASE"},
};

QString script(const QString& name)
{
    QFile file(QStringLiteral(":/schema/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Tables of figures kept by triggers from one saved query each: the script that makes the table
// and its triggers, and the query the rows are worked out from.
struct Stored
{
    const char* script;
    const char* table;
    const char* query;
};
constexpr Stored kStored[] = {
    {"member_money.sql", "member money", "zz_member_money"},
    {"member_grade.sql", "member grade", "zz_member_grade"},
    {"item_stock.sql", "item stock", "zz_item_stock"},
};

QStringList refillStatements(const Stored& stored)
{
    const QString table = QString::fromLatin1(stored.table);
    return {QStringLiteral("DELETE FROM [%1]").arg(table),
            QStringLiteral("INSERT OR REPLACE INTO [%1] SELECT * FROM [%2] WHERE [k] IS NOT NULL")
                .arg(table, QString::fromLatin1(stored.query))};
}

// The statement as stored, to compare with the one shipped: spacing aside, without its ';'.
QString statementText(QString sql)
{
    sql = sql.simplified();
    if (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql.trimmed();
}

bool exists(Db::Connection& conn, const char* type, const QString& name)
{
    return conn.scalarNative(
                   QStringLiteral(
                       "select count(*) from sqlite_master where type = ?1 and name = ?2"),
                   {QString::fromLatin1(type), name})
               .toInt() > 0;
}

// Runs the statements in a savepoint of their own; false (logged) when the database refuses
// one, and none of them is kept.
bool tryStatement(Db::Connection& conn, const QStringList& statements, const QString& what)
{
    try {
        Db::Transaction step(conn);
        for (const QString& sql : statements)
            conn.execNative(sql);
        step.commit();
        return true;
    } catch (const talvora::Error& error) {
        qCWarning(lcStartup).noquote()
            << "The database keeps its older form of" << what << ":" << error.message();
        return false;
    }
}

// True when a saved query was made or made again.
bool addViews(Db::Connection& conn)
{
    bool changed = false;
    static const QRegularExpression create(
        QStringLiteral("CREATE VIEW (\\[[^\\]]+\\]) AS(.*?);\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    const QStringList files =
        QDir(QStringLiteral(":/schema"))
            .entryList({QStringLiteral("views*.sql")}, QDir::Files, QDir::Name);
    // In file order, so that a view made from another comes after it.
    for (const QString& file : files) {
        auto it = create.globalMatch(script(file));
        while (it.hasNext()) {
            const QRegularExpressionMatch view = it.next();
            const QString name = view.captured(1).mid(1, view.captured(1).size() - 2);
            const QString stored =
                conn.scalarNative(QStringLiteral("select sql from sqlite_master where type = "
                                                 "'view' and name = ?1"),
                                  {name})
                    .toString();
            if (stored.isEmpty())
                changed |= tryStatement(conn, {view.captured(0)}, name);
            else if (statementText(stored) != statementText(view.captured(0)))
                // Made again as this program reads it; kept as it was when refused.
                changed |= tryStatement(
                    conn, {QStringLiteral("DROP VIEW [%1]").arg(name), view.captured(0)}, name);
        }
    }
    return changed;
}

// A stored table: made with its triggers as shipped, and every row worked out again when any of
// them was made, or when a saved query changed, since the figures may have. False when the
// database refused it.
bool addStored(Db::Connection& conn, const Stored& kept, bool queriesChanged)
{
    const QString shipped = script(QString::fromLatin1(kept.script));
    const QString name = QString::fromLatin1(kept.table);
    const QRegularExpression table(
        QStringLiteral("CREATE TABLE %1.*?;")
            .arg(QRegularExpression::escape(QStringLiteral("[%1]").arg(name))),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression trigger(
        QStringLiteral("CREATE TRIGGER \\[([^\\]]+)\\].*?\\bEND;"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList statements;
    const QString shippedTable = table.match(shipped).captured(0);
    const QString storedTable =
        conn.scalarNative(QStringLiteral("select sql from sqlite_master where type = 'table' "
                                         "and name = ?1"),
                          {name})
            .toString();
    if (storedTable.isEmpty())
        statements << shippedTable;
    else if (statementText(storedTable) != statementText(shippedTable))
        // Figures kept in another shape: the table is made again and filled below.
        statements << QStringLiteral("DROP TABLE [%1]").arg(name) << shippedTable;
    for (auto it = trigger.globalMatch(shipped); it.hasNext();) {
        const QRegularExpressionMatch made = it.next();
        const QString stored =
            conn.scalarNative(QStringLiteral("select sql from sqlite_master where type = "
                                             "'trigger' and name = ?1"),
                              {made.captured(1)})
                .toString();
        if (statementText(stored) != statementText(made.captured(0)))
            statements << QStringLiteral("DROP TRIGGER IF EXISTS [%1]").arg(made.captured(1))
                       << made.captured(0);
    }
    if (statements.isEmpty() && !queriesChanged)
        return true;
    statements << refillStatements(kept);
    QElapsedTimer clock;
    clock.start();
    if (!tryStatement(conn, statements, QStringLiteral("[%1]").arg(name)))
        return false;
    qCInfo(lcStartup).noquote() << "The stored rows of" << name << "were worked out again in"
                                << clock.elapsed() << "ms";
    return true;
}

void addColumns(Db::Connection& conn)
{
    for (const AddedColumn& added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        const bool there = conn.scalarNative(QStringLiteral("select count(*) from "
                                                            "pragma_table_xinfo(?1) where name "
                                                            "= ?2 collate nocase"),
                                             {table, column})
                               .toInt() > 0;
        if (!there)
            tryStatement(conn,
                         {QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] %3")
                              .arg(table, column, QString::fromLatin1(added.type))},
                         QStringLiteral("[%1].[%2]").arg(table, column));
    }
}

void addIndexes(Db::Connection& conn)
{
    static const QRegularExpression create(
        QStringLiteral("CREATE (UNIQUE )?INDEX \\[([^\\]]+)\\][^;]*;"));
    auto it = create.globalMatch(script(QStringLiteral("tables.sql")));
    while (it.hasNext()) {
        const QRegularExpressionMatch index = it.next();
        if (!exists(conn, "index", index.captured(2)))
            tryStatement(conn, {index.captured(0)}, index.captured(2));
    }
    for (const Retired& retired : kRetired) {
        const QString name = QString::fromLatin1(retired.index);
        if (exists(conn, "index", name) &&
            exists(conn, "index", QString::fromLatin1(retired.replacement)))
            tryStatement(conn, {QStringLiteral("DROP INDEX [%1]").arg(name)}, name);
    }
}

} // namespace

bool addedLater(const QString& table, const QString& column)
{
    return std::any_of(
        std::begin(kAddedColumns), std::end(kAddedColumns), [&](const AddedColumn& added) {
            return table.compare(QLatin1String(added.table), Qt::CaseInsensitive) == 0 &&
                   column.compare(QLatin1String(added.column), Qt::CaseInsensitive) == 0;
        });
}

void refillStored(Db::Connection& conn)
{
    Db::Transaction tx(conn);
    for (const Stored& kept : kStored)
        for (const QString& sql : refillStatements(kept))
            conn.execNative(sql);
    tx.commit();
}

void apply(Db::Connection& conn)
{
    initSchemaUpdatesResource();
    addColumns(conn);
    // The saved queries and the stored figures change together: queries that read a table not
    // made yet, or rows worked out by queries since replaced, must never be left behind, so a
    // refill the database refuses keeps the older queries too, and the next opening tries again.
    try {
        Db::Transaction together(conn);
        const bool queriesChanged = addViews(conn);
        bool stored = true;
        for (const Stored& kept : kStored)
            stored = addStored(conn, kept, queriesChanged) && stored;
        if (stored)
            together.commit();
        else
            qCWarning(lcStartup).noquote()
                << "The saved queries keep their older form until the stored figures can be "
                   "worked out again";
    } catch (const talvora::Error& error) {
        qCWarning(lcStartup).noquote()
            << "The saved queries keep their older form:" << error.message();
    }
    addIndexes(conn);
}

} // namespace SchemaUpdates
