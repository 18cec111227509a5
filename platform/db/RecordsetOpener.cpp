/*
 * Runs a recordset's query, reads its rows into the shared data and works out which source each
 * output column comes from. Opening settles the SQL text, adds hidden rowid columns for the
 * sources that can be written, and names the fields after the first step but before the first row
 * is read. Reloading runs the stored text again with the same parameters and keeps the fields and
 * sources as they are. Tables found while choosing writable sources, and column lists found by
 * probing, are kept in members that belong to one query's shape.
 */
#include "platform/db/RecordsetOpener.h"

#include "platform/base/LogCategories.h"
#include "platform/db/CachedStatement.h"
#include "platform/db/DbError.h"
#include "platform/db/JetRewriter.h"
#include "platform/db/NativeSelect.h"
#include "platform/db/SqlNames.h"
#include "platform/db/Statement.h"

#include <algorithm>

namespace Db {

void RecordsetOpener::open()
{
    const Recordset::OpenRequest& request = m_data.request;
    const bool updatable = request.mode != CursorMode::ReadOnly;
    QString sql;
    NativeSelect native;
    std::shared_ptr<const RewrittenStatement> rewritten;
    const SelectShape* shape = nullptr;
    bool jetNames = false;

    if (request.native) {
        // Native text that does not parse still runs as written. The shape then stays null, so no
        // sources are recorded and no row can be written.
        native = NativeSelect::parse(request.text);
        sql = request.text;
        if (native.ok) {
            shape = &native.shape;
            const bool plain = !native.distinct && !native.grouped && !native.compound;
            if (updatable)
                sql = native.withRowids(sql, writableSources(native.shape, native.schemas, plain));
        }
    } else {
        rewritten = JetRewriter::rewrite(request.text);
        if (rewritten->kind != RewrittenStatement::Kind::Plain)
            throw DbError(QStringLiteral("SELECT ... INTO cannot be opened as a recordset"), 0,
                          request.text);
        if (updatable && rewritten->shape.isSelect) {
            // The rewritten text tells whether the rows are the tables' own rows.
            const NativeSelect plainText = NativeSelect::parse(rewritten->sql);
            // Schemas are matched to sources by position, so both parses must count the same
            // number of sources; otherwise a schema could be read for the wrong table.
            const bool plain = plainText.ok && !plainText.distinct && !plainText.grouped &&
                               !plainText.compound && rewritten->sourceFile.isEmpty() &&
                               plainText.schemas.size() == rewritten->shape.sources.size();
            const QStringList qualifiers =
                writableSources(rewritten->shape, plainText.schemas, plain);
            if (!qualifiers.isEmpty()) {
                RewriteOptions options;
                options.rowidSources = qualifiers;
                // The first rewrite was needed to learn the shape; only this second one carries
                // the rowid columns.
                rewritten = JetRewriter::rewrite(request.text, options);
            }
        }
        sql = rewritten->sql;
        // Taken only now, because the second rewrite replaces the object this points into.
        shape = &rewritten->shape;
        jetNames = true;
    }

    m_data.sources.clear();
    if (shape) {
        // Same order as the shape's sources, so one index serves both lists and the keys of
        // m_tables.
        for (const FromSource& s : shape->sources) {
            RecordsetSource source;
            source.qualifier = s.qualifier();
            source.name = s.name;
            m_data.sources.append(source);
        }
        // Tables found by writableSources().
        for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it)
            m_data.sources[it.key()].table = it.value();
    }

    m_data.sql = sql;
    m_data.conn->checkFailureHook(sql);
    CachedStatement stmt(*m_data.conn, sql);
    stmt->bindAll(request.params);
    readRows(*stmt, [&] { nameFields(*stmt, shape, jetNames); });
}

// The stored text already holds the hidden rowid columns, so nothing is rewritten or named again.
void RecordsetOpener::reload()
{
    m_data.conn->checkFailureHook(m_data.sql);
    CachedStatement stmt(*m_data.conn, m_data.sql);
    stmt->bindAll(m_data.request.params);
    readRows(*stmt, {});
}

// Rows gather in a local list and replace the old ones only after the last step, so a DbError
// halfway leaves the former rows in place and not marked gone.
void RecordsetOpener::readRows(Statement& stmt, const std::function<void()>& beforeRows)
{
    std::vector<RowPtr> rows;
    try {
        // A kept statement whose tables changed since is prepared again by its first step;
        // only then do its columns tell the truth.
        bool more = stmt.step();
        // Runs even when the first step gave no row, so an empty result still has its fields.
        if (beforeRows)
            beforeRows();
        for (; more; more = stmt.step())
            rows.push_back(m_data.newReadRow(stmt));
    } catch (const DbError&) {
        m_data.endRead();
        // SQLite can roll back a whole transaction by itself on some errors, so the connection's
        // state is brought up to date before the error goes on.
        m_data.conn->syncTransactionState();
        throw;
    }
    m_data.endRead();
    // Old rows can outlive the list through other shared pointers, so they are marked before it
    // lets them go.
    for (const RowPtr& old : m_data.rows)
        old->gone = true;
    m_data.rows = std::move(rows);
}

// Returns the qualifiers that get a rowid column; an empty list leaves the set without any. Each
// base table found is noted in m_tables, even when a later test here rules its source out.
QStringList RecordsetOpener::writableSources(const SelectShape& shape, const QStringList& schemas,
                                             bool plainSelect)
{
    QStringList qualifiers;
    if (!plainSelect || shape.sources.isEmpty())
        return qualifiers;
    // Only base tables carry a rowid; views and subqueries are read-only.
    CachedStatement lookup(*m_data.conn,
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND name = ?1 COLLATE NOCASE"));
    QList<int> candidates;
    for (int i = 0; i < shape.sources.size(); ++i) {
        const FromSource& s = shape.sources[i];
        // Writes name the table alone, so only the main database's tables are written.
        const QString schema = schemas.value(i);
        // A subquery has no name. A schema past the end of the list reads as empty and passes like
        // main.
        if (s.name.isEmpty() || !(schema.isEmpty() || sameName(schema, QStringLiteral("main"))))
            continue;
        // SQLite refuses to bind to a statement that has been stepped and not reset.
        lookup->reset();
        lookup->bind(1, s.name);
        if (!lookup->step())
            continue;
        m_tables.insert(i, lookup->columnValue(0).toString());
        candidates.append(i);
    }
    // In a join, a source the select list takes whole (* or q.*) is the one being edited;
    // a source read for a few columns is a lookup and stays read-only.
    if (shape.sources.size() > 1) {
        bool bareStar = false;
        QStringList starred;
        for (const SelectItem& item : shape.items) {
            if (item.kind == SelectItem::Kind::Star)
                bareStar = true;
            else if (item.kind == SelectItem::Kind::QualifiedStar)
                starred << item.qualifier;
        }
        // With "SELECT o.*, c.name FROM orders o, customers c", starred holds o, so o stays a
        // candidate and c is dropped.
        QList<int> kept;
        for (int i : candidates) {
            const QString q = shape.sources[i].qualifier();
            if (bareStar || std::any_of(starred.cbegin(), starred.cend(),
                                        [&](const QString& s) { return sameName(s, q); }))
                kept.append(i);
        }
        candidates = kept;
    }
    // A table joined to itself cannot tell which of its rows a write means.
    for (int i : candidates) {
        // The count includes the source itself, so 1 means no twin. It runs after the star test: a
        // self-join reading "a.*, b.name" keeps a, while "*" keeps neither.
        const int twins = int(std::count_if(candidates.cbegin(), candidates.cend(), [&](int j) {
            return sameName(m_tables.value(i), m_tables.value(j));
        }));
        if (twins == 1)
            qualifiers << shape.sources[i].qualifier();
    }
    return qualifiers;
}

// Qualifiers are tried over all sources before names, so an alias wins: in "FROM a AS b, b AS c",
// b means the first source. It reads m_data.sources, which must be filled first.
int RecordsetOpener::sourceOfQualifier(const QString& qualifier) const
{
    for (int i = 0; i < m_data.sources.size(); ++i) {
        if (sameName(m_data.sources[i].qualifier, qualifier))
            return i;
    }
    for (int i = 0; i < m_data.sources.size(); ++i) {
        if (sameName(m_data.sources[i].name, qualifier))
            return i;
    }
    return -1;
}

// No value means the columns are not known, which differs from an empty list. Failures are cached
// too, so a qualifier is probed once. The key leaves out the FROM clause, so the cache fits one
// shape only.
std::optional<QStringList> RecordsetOpener::sourceColumns(const SelectShape& shape,
                                                          const QString& qualifier)
{
    const QString key = qualifier.toLower();
    auto it = m_probes.constFind(key);
    if (it != m_probes.constEnd())
        return *it;
    std::optional<QStringList> names;
    if (!qualifier.isEmpty() && !shape.fromClause.isEmpty()) {
        // Preparing is enough: the column list is known without running anything.
        try {
            // The query's whole FROM clause is used so that aliases and subqueries resolve as they
            // do in the query itself.
            CachedStatement probe(*m_data.conn,
                                  QStringLiteral("SELECT %1.* FROM %2 LIMIT 0")
                                      .arg(quoteIdentifier(qualifier), shape.fromClause));
            probe->step(); // brings a kept statement up to the present schema
            QStringList list;
            for (int i = 0; i < probe->columnCount(); ++i)
                list << probe->columnName(i);
            names = list;
        } catch (const DbError& e) {
            // A qualifier the probe cannot read has no columns known here.
            qCDebug(lcDb).noquote()
                << "the columns of" << qualifier << "are not known:" << e.message();
            names.reset();
        }
    }
    m_probes.insert(key, names);
    return names;
}

// Splits off the trailing rowid columns, then pairs the visible ones with the select items. The
// pairing holds for all fields or for none: if the counts differ, the statement's own table names
// serve instead.
void RecordsetOpener::nameFields(const Statement& stmt, const SelectShape* shape, bool jetNames)
{
    const int total = stmt.columnCount();
    int visible = total;
    while (visible > 0 && isHiddenRowidName(stmt.columnName(visible - 1)))
        --visible;
    for (int i = visible; i < total; ++i) {
        // The hidden name for an empty qualifier is the bare prefix, so cutting its length leaves
        // the qualifier.
        const QString qualifier = stmt.columnName(i).mid(hiddenRowidName({}).size());
        const int s = sourceOfQualifier(qualifier);
        // This index is what makes a source writable().
        if (s >= 0 && !m_data.sources[s].table.isEmpty())
            m_data.sources[s].rowidColumn = i;
    }

    // Where each output column comes from: the select items expanded in order.
    struct Slot
    {
        QString qualifier;
        int source = -1;
        const SelectItem* item = nullptr;
    };
    // One slot per visible column: "o.*, c.name" with three columns in o gives slots 0 to 2 for o
    // and slot 3 for c.
    QList<Slot> expanded;
    bool fits = false;
    if (shape && shape->isSelect) {
        fits = true;
        for (const SelectItem& item : shape->items) {
            switch (item.kind) {
            case SelectItem::Kind::Star:
                for (int s = 0; s < shape->sources.size() && fits; ++s) {
                    const QString q = shape->sources[s].qualifier();
                    const auto columns = sourceColumns(*shape, q);
                    fits = columns.has_value();
                    // fits is tested first, so an unknown column list is not dereferenced.
                    for (int c = 0; fits && c < columns->size(); ++c)
                        expanded.append({q, s, &item});
                }
                break;
            case SelectItem::Kind::QualifiedStar: {
                const int s = sourceOfQualifier(item.qualifier);
                const auto columns = sourceColumns(*shape, item.qualifier);
                fits = columns.has_value();
                for (int c = 0; fits && c < columns->size(); ++c)
                    expanded.append({item.qualifier, s, &item});
                break;
            }
            case SelectItem::Kind::Column: {
                int s = -1;
                if (!item.qualifier.isEmpty()) {
                    s = sourceOfQualifier(item.qualifier);
                } else {
                    // A bare name belongs to the first source that has such a column.
                    for (int k = 0; k < shape->sources.size() && s < 0; ++k) {
                        const auto columns = sourceColumns(*shape, shape->sources[k].qualifier());
                        if (columns && columns->contains(item.column, Qt::CaseInsensitive))
                            s = k;
                    }
                }
                const QString q = !item.qualifier.isEmpty() ? item.qualifier
                                  : s >= 0                  ? m_data.sources[s].qualifier
                                                            : QString();
                // A column whose source stays unknown still takes its slot, so the items after it
                // keep their positions.
                expanded.append({q, s, &item});
                break;
            }
            case SelectItem::Kind::Expression:
                expanded.append({QString(), -1, &item});
                break;
            }
            // The breaks above leave only the switch; this one ends the walk over the items.
            if (!fits)
                break;
        }
        // A bare star over a USING join shows the shared column once, but the probes count it in
        // both tables: two tables of three columns give 6 slots for 5 columns, so the pairing is
        // dropped.
        fits = fits && expanded.size() == visible;
    }

    m_data.fields.clear();
    m_data.fieldSource.clear();
    for (int i = 0; i < visible; ++i) {
        FieldInfo field;
        field.name = stmt.columnName(i);
        field.originTable = stmt.columnTableName(i);
        field.originColumn = stmt.columnOriginName(i);
        field.declType = stmt.columnDeclType(i);
        int source = -1;
        if (fits) {
            const Slot& slot = expanded[i];
            field.qualifier = slot.qualifier;
            source = slot.source;
            const bool named = slot.item->kind == SelectItem::Kind::Column ||
                               slot.item->kind == SelectItem::Kind::Expression;
            // Columns that come from a star keep the statement's name, since their item stands for
            // several columns.
            if (jetNames && named && !slot.item->jetName.isEmpty())
                field.name = slot.item->jetName;
        } else if (!field.originTable.isEmpty()) {
            // Without the query's shape the base table is the best qualifier there is.
            for (int s = 0; s < m_data.sources.size(); ++s) {
                // The first match gives its index, a second turns it into -2, and further matches
                // leave it there, so an ambiguous table ends up with no source.
                if (sameName(m_data.sources[s].name, field.originTable))
                    source = source == -1 ? s : -2;
            }
            if (source < 0)
                source = -1;
            field.qualifier = source >= 0 ? m_data.sources[source].qualifier : field.originTable;
        }
        m_data.fields.append(field);
        m_data.fieldSource.append(source);
    }
    // Hidden columns count too: five fields and one rowid give 6, with the rowid at index 5.
    m_data.columnCount = total;
}

} // namespace Db
